#pragma once
// The web console's /metrics: the information point's counters and gauges
// in the Prometheus text format, for monitoring tools.

#include "web/webstatus.h"

#include <QByteArray>

namespace guidepost {

class WebRoutes;

QByteArray metricsText(const WebReadings &from);

// GET /metrics: a login's cookie, or the password by Basic authentication
// for tools that cannot keep a cookie.
void addMetricsRoutes(WebRoutes &routes, const WebReadings &from);

} // namespace guidepost
