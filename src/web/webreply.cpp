/*
 * Builds the console's JSON answers and reads a request's JSON body, so that the handlers share
 * one shape for results and errors.
 */
#include "web/webreply.h"

#include <QHttpServerRequest>
#include <QJsonDocument>

namespace guidepost {

using Status = QHttpServerResponder::StatusCode;

QHttpServerResponse jsonReply(const QJsonObject &o, Status status)
{
    return QHttpServerResponse(o, status);
}

QHttpServerResponse errorReply(Status status, const QString &message)
{
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), message}}, status);
}

QHttpServerResponse editReply(const WebEdit &e)
{
    QJsonObject o{{QStringLiteral("message"), e.message}};
    // A refused edit carries its text under both keys; a client can test for "error" alone.
    if (!e.ok())
        o.insert(QStringLiteral("error"), e.message);
    return QHttpServerResponse(o, static_cast<Status>(e.status));
}

std::optional<QJsonObject> jsonBody(const QHttpServerRequest &request)
{
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &err);
    // An empty body or an array gives nothing, while {} is a valid object without fields.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace guidepost
