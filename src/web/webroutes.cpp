/*
 * Holds the parts of WebRoutes that need no template: the answer cut down for HEAD and two
 * ready-made refusals.
 */
#include "web/webroutes.h"

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse WebRoutes::forMethod(const QHttpServerRequest &r, QHttpServerResponse &&resp)
{
    if (r.method() != Method::Head)
        return std::move(resp);
    QHttpServerResponse head(resp.mimeType(), QByteArray(), resp.statusCode());
    // The new answer starts without the handler's headers, so a header that HEAD must show has to
    // be listed here. Values are added one by one because Set-Cookie may occur several times.
    for (const QByteArray &name :
         {QByteArrayLiteral("Set-Cookie"), QByteArrayLiteral("Retry-After"),
          QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Content-Disposition")})
        for (const QByteArray &value : resp.headers(name))
            head.addHeader(name, value);
    return head;
}

QHttpServerResponse WebRoutes::stationBusy()
{
    QHttpServerResponse r = errorReply(Status::ServiceUnavailable,
                                       QStringLiteral("The station does not answer; try again"));
    r.setHeader("Retry-After", "5");
    return r;
}

QHttpServerResponse WebRoutes::notJson()
{
    return errorReply(Status::BadRequest, QStringLiteral("The request is not a JSON object"));
}

} // namespace guidepost
