#pragma once
// The web console's Statistics page: queries per hour and per day, per
// command and the stations heard, read from the history.

namespace guidepost {

class History;
class WebRoutes;

// GET /api/statistics; without a history it says why there are none.
void addStatisticsRoutes(WebRoutes &routes, History *writer, History *reader);
// GET /api/statistics/stations: queries per station, packets per port.
void addStationStatisticsRoutes(WebRoutes &routes, History *writer, History *reader);

} // namespace guidepost
