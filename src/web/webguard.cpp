#include "web/webguard.h"

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;

const QByteArray WebGuard::cookieName = "gp_session";

QByteArray WebGuard::sessionOfCookie(const QByteArray &cookieHeader)
{
    // Cookie: a=b; c=d
    for (const QByteArray &part : cookieHeader.split(';')) {
        const QByteArray p = part.trimmed();
        if (p.startsWith(cookieName + '='))
            return p.mid(cookieName.size() + 1);
    }
    return {};
}

QByteArray WebGuard::sessionOf(const QHttpServerRequest &request) const
{
    return sessionOfCookie(request.value("cookie"));
}

bool WebGuard::sameOrigin(const QByteArray &origin, const QByteArray &host)
{
    return origin.isEmpty() || origin == "http://" + host || origin == "https://" + host;
}

std::unique_ptr<QHttpServerResponse> WebGuard::refuse(const QHttpServerRequest &request, Kind kind,
                                                      qsizetype limit) const
{
    if (kind == Open)
        return nullptr;
    const QByteArray session = sessionOf(request);
    const bool loggedIn = auth_.validSession(session);
    if (kind == Page) {
        if (loggedIn || publicPages_)
            return nullptr;
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Unauthorized, QStringLiteral("Log in first")));
    }
    if (!loggedIn)
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Unauthorized, QStringLiteral("Log in first: changes need a login")));
    if (!sameOrigin(request.value("origin"), request.value("host")))
        return std::make_unique<QHttpServerResponse>(errorReply(
            Status::Forbidden, QStringLiteral("Changes come only from this console's pages")));
    if (!auth_.csrfMatches(session, request.value("x-csrf-token")))
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Forbidden,
                       QStringLiteral("The request has no valid CSRF token; reload the page")));
    if (request.body().size() > limit)
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::PayloadTooLarge,
                       QStringLiteral("The request is too large (at most %1 bytes)").arg(limit)));
    return nullptr;
}

} // namespace guidepost
