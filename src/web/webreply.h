#pragma once
// The web console's JSON answers: an object with its status, an error with
// its message, the outcome of an edit of the objects; and a request's JSON
// body.

#include "web/webobjects.h"

#include <QHttpServerResponse>
#include <QJsonObject>

#include <optional>

class QHttpServerRequest;

namespace guidepost {

QHttpServerResponse jsonReply(const QJsonObject &o, QHttpServerResponder::StatusCode status
                                                    = QHttpServerResponder::StatusCode::Ok);
// {"error": message}
QHttpServerResponse errorReply(QHttpServerResponder::StatusCode status, const QString &message);
// {"message": ...}, with "error" as well when the edit was refused.
QHttpServerResponse editReply(const WebEdit &e);

// The body as a JSON object; nothing when it is not one.
std::optional<QJsonObject> jsonBody(const QHttpServerRequest &request);

} // namespace guidepost
