#pragma once
// The web console's Statistics page: queries per hour and per day, per
// command and the stations heard, read from the history.

class QHttpServer;

namespace guidepost {

class History;
class WebGuard;

// GET /api/statistics; without a history it says why there are none.
void addStatisticsRoutes(QHttpServer &server, const WebGuard &guard, History *history);
// GET /api/statistics/stations: queries per station, packets per port.
void addStationStatisticsRoutes(QHttpServer &server, const WebGuard &guard, History *history);

} // namespace guidepost
