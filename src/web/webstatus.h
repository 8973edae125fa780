#pragma once
// What the information point is doing now, for the web console: the Status
// page's JSON (ports, objects on the air, messages waiting, counters) and
// /health for service monitors, which names what is down.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class QHttpServer;

namespace guidepost {

class History;
class HistoryRecorder;
class Runtime;
class WebGuard;

// True when the port's state says it moves packets now.
bool portStateIsUp(const QString &state);

// started: when the console started, for the uptime.
QJsonObject statusJson(Runtime &runtime, const HistoryRecorder &recorder, const History *history,
                       const QDateTime &started);

// GET /health (open to all: it tells no more than up or what is down) and
// GET /api/status
void addStatusRoutes(QHttpServer &server, const WebGuard &guard, Runtime &runtime,
                     const HistoryRecorder &recorder, const History *history, const QDateTime &started);

} // namespace guidepost
