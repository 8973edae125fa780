#pragma once
// The web console's /metrics: the information point's counters and gauges
// in the Prometheus text format, for monitoring tools.

#include <QByteArray>
#include <QDateTime>

class QHttpServer;

namespace guidepost {

class History;
class HistoryRecorder;
class Runtime;
class WebGuard;

// started: when the console started, for the uptime.
QByteArray metricsText(Runtime &runtime, const HistoryRecorder &recorder, const History *history,
                       const QDateTime &started);

// GET /metrics: a login's cookie, or the password by Basic authentication
// for tools that cannot keep a cookie.
void addMetricsRoutes(QHttpServer &server, const WebGuard &guard, Runtime &runtime,
                      const HistoryRecorder &recorder, const History *history, const QDateTime &started);

} // namespace guidepost
