#pragma once
// Conversations with one station and the reply box: GET /api/conversation
// lists what a station sent the station and what went back (with copies,
// acks and rejects), POST /api/message sends a message through the
// station's message queue, as the add-on sends its replies.

#include <QAtomicInteger>
#include <QString>

class QHttpServer;

namespace guidepost {

class History;
class Runtime;
class WebGuard;

// Why the station may not send a message now; empty when it may.
QString whyNotTransmitting(Runtime &runtime);

// GET /api/conversation?call=, POST /api/message {"to", "text"}. sent counts
// the messages sent from the console.
void addMessageRoutes(QHttpServer &server, const WebGuard &guard, Runtime &runtime,
                      History *history, QAtomicInteger<quint64> &sent);

} // namespace guidepost
