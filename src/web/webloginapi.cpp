/*
 * Adds the routes by which a browser learns its login state, logs in and logs out. A login passes
 * through size, password-set, content-type, origin and JSON checks before the password reaches
 * WebAuth; success returns the CSRF token in the body and the session id in a cookie. The page
 * sends that token back with each change, and after a reload it gets it again from /api/session.
 * Session and login are open routes, as they must work without a login, while logout is registered
 * as a session change.
 */
#include "web/webloginapi.h"

#include "web/weblog.h"
#include "web/webreply.h"
#include "web/webroutes.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;
using Method = QHttpServerRequest::Method;

void addLoginRoutes(WebRoutes &routes)
{
    const WebGuard &guard = routes.guard();
    WebAuth &auth = guard.auth();
    routes.open(
        QStringLiteral("/api/session"), Method::Get, [&guard, &auth](const QHttpServerRequest &r) {
            const QByteArray session = guard.sessionOf(r);
            const bool in = auth.validSession(session);
            // The token is given only for a valid session; otherwise the field is present but
            // empty, so the page can read it either way.
            return jsonReply({{QStringLiteral("loggedIn"), in},
                              {QStringLiteral("passwordSet"), auth.hasPassword()},
                              {QStringLiteral("publicPages"), guard.publicPages()},
                              {QStringLiteral("csrf"),
                               in ? QString::fromLatin1(auth.csrfToken(session)) : QString()}});
        });
    routes.open(QStringLiteral("/api/login"), Method::Post, [&auth](const QHttpServerRequest &r) {
        // An open route does not get refuse's size check, so the limit is applied here, before the
        // body is parsed.
        if (r.body().size() > WebGuard::maxBody)
            return errorReply(Status::PayloadTooLarge, QStringLiteral("The request is too large"));
        if (!auth.hasPassword())
            return errorReply(
                Status::ServiceUnavailable,
                QStringLiteral("No password is set: set one with guidepostd "
                               "--set-web-password as the user the program runs as (for "
                               "the installed service, as root: runuser -u guidepost -- "
                               "guidepostd --set-web-password), then restart it"));
        // Only as the page sends it: a form of another site can send neither
        // this type (without a preflight nobody answers) nor our Origin.
        const QByteArray type = r.value("content-type").split(';').first().trimmed().toLower();
        // Parameters and case were stripped above, so "Application/JSON; charset=utf-8" passes. An
        // absent type is refused, whereas an absent Origin is accepted by sameOrigin.
        if (type != "application/json" || !WebGuard::sameOrigin(r.value("origin"), r.value("host")))
            return errorReply(Status::Forbidden, QStringLiteral("Log in from the console's page"));
        const auto body = jsonBody(r);
        if (!body)
            return WebRoutes::notJson();
        const QString source = r.remoteAddress().toString();
        const WebAuth::LoginResult result = auth.login(
            body->value(QStringLiteral("password")).toString(), source);
        // Tested before ok, because an attempt turned away for waiting would otherwise be reported
        // as a wrong password.
        if (result.retryAfterSeconds > 0) {
            QHttpServerResponse resp = errorReply(
                Status::TooManyRequests, QStringLiteral("Too many failed logins: try again in %1 s")
                                             .arg(result.retryAfterSeconds));
            // The same seconds as in the text, in the standard header, for clients that do not
            // read the message.
            resp.setHeader("Retry-After", QByteArray::number(result.retryAfterSeconds));
            return resp;
        }
        if (!result.ok) {
            qCWarning(lcWeb).noquote() << "Failed web login from" << source;
            return errorReply(Status::Unauthorized, QStringLiteral("Wrong password"));
        }
        QHttpServerResponse resp = jsonReply(
            {{QStringLiteral("loggedIn"), true},
             {QStringLiteral("csrf"), QString::fromLatin1(auth.csrfToken(result.sessionId))}});
        // HttpOnly keeps the id from the page's scripts, which is why the CSRF token travels in
        // the body instead. Without Max-Age or Expires the cookie lasts until the browser ends its
        // own session.
        resp.setHeader("Set-Cookie", WebGuard::cookieName + '=' + result.sessionId
                                         + "; Path=/; HttpOnly; SameSite=Strict");
        return resp;
    });
    routes.sessionChange(QStringLiteral("/api/logout"), [&guard,
                                                         &auth](const QHttpServerRequest &r) {
        // Ends the session on the server as well; clearing the cookie alone would leave the id
        // valid for whoever still holds it.
        auth.logout(guard.sessionOf(r));
        QHttpServerResponse resp = jsonReply({{QStringLiteral("loggedIn"), false}});
        // Name and path must equal those set at login, or the browser would keep the old cookie;
        // Max-Age=0 makes it expire at once.
        resp.setHeader("Set-Cookie",
                       WebGuard::cookieName + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
        return resp;
    });
}

} // namespace guidepost
