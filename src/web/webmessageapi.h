#pragma once
// Conversations with one station and the reply box: GET /api/conversation
// lists what a station sent the station and what went back (with copies,
// acks and rejects), POST /api/message sends a message through the
// station's message queue, as the add-on sends its replies.

#include <QAtomicInteger>
#include <QString>

namespace guidepost {

class History;
class Runtime;
class WebRoutes;

// Why the station may not send a message now; empty when it may. On the
// station's thread.
QString whyNotTransmitting(Runtime &runtime);

// GET /api/conversation?call= (the lines from reader, the history's
// connection of the web's thread), POST /api/message {"to", "text"}. sent
// counts the messages sent from the console.
void addMessageRoutes(WebRoutes &routes, Runtime &runtime, History *writer, History *reader,
                      QAtomicInteger<quint64> &sent);

} // namespace guidepost
