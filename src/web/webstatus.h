#pragma once
// What the information point is doing now, for the web console: the Status
// page's JSON (ports, objects on the air, messages waiting, counters) and
// /health for service monitors, which names what is down.

#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace guidepost {

class History;
class HistoryRecorder;
class Runtime;
class WebRoutes;

// What the status and the metrics are read from: the runtime's station and
// core, the recorder's counts, the history (nullptr without one) and when
// the console started, for the uptime.
struct WebReadings
{
    Runtime &runtime;
    const HistoryRecorder &recorder;
    const History *history;
    QDateTime started;
};

QJsonObject statusJson(const WebReadings &from);

// GET /health (open to all: it tells no more than up or what is down) and
// GET /api/status
void addStatusRoutes(WebRoutes &routes, const WebReadings &from);

} // namespace guidepost
