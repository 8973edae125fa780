#pragma once
// The web console's login: whether the browser is logged in (and its CSRF
// token), logging in with the password, which sets the session's cookie,
// and logging out.

class QHttpServer;

namespace guidepost {

class WebGuard;

// GET /api/session, POST /api/login, POST /api/logout
void addLoginRoutes(QHttpServer &server, const WebGuard &guard);

} // namespace guidepost
