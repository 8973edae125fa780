#include "web/webguard.h"

#include <QUrl>

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;

const QByteArray WebGuard::cookieName = "gp_session";

QByteArray WebGuard::sessionOf(const QHttpServerRequest &request) const
{
    // Cookie: a=b; c=d
    for (const QByteArray &part : request.value("cookie").split(';')) {
        const QByteArray p = part.trimmed();
        if (p.startsWith(cookieName + '='))
            return p.mid(cookieName.size() + 1);
    }
    return {};
}

std::unique_ptr<QHttpServerResponse> WebGuard::refuse(const QHttpServerRequest &request,
                                                      bool change) const
{
    const QByteArray session = sessionOf(request);
    const bool loggedIn = auth_.validSession(session);
    if (!change) {
        if (loggedIn || publicPages_)
            return nullptr;
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Unauthorized, QStringLiteral("Log in first")));
    }
    if (!loggedIn)
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Unauthorized, QStringLiteral("Log in first: changes need a login")));
    if (!auth_.csrfMatches(session, request.value("x-csrf-token")))
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::Forbidden,
                       QStringLiteral("The request has no valid CSRF token; reload the page")));
    const qsizetype limit = request.url().path() == QLatin1String("/api/objects/import") ? maxUpload
                                                                                         : maxBody;
    if (request.body().size() > limit)
        return std::make_unique<QHttpServerResponse>(
            errorReply(Status::PayloadTooLarge,
                       QStringLiteral("The request is too large (at most %1 bytes)").arg(limit)));
    return nullptr;
}

} // namespace guidepost
