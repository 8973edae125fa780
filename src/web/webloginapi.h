#pragma once
// The web console's login: whether the browser is logged in (and its CSRF
// token), logging in with the password, which sets the session's cookie,
// and logging out.

namespace guidepost {

class WebRoutes;

// GET /api/session, POST /api/login, POST /api/logout
void addLoginRoutes(WebRoutes &routes);

} // namespace guidepost
