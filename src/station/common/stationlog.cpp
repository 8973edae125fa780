/*
 * Defines the logging categories that the header declares, each with the name by which logging
 * rules can switch it.
 */
#include "station/common/stationlog.h"
namespace guidepost {
Q_LOGGING_CATEGORY(lcStation, "guidepost.station")
Q_LOGGING_CATEGORY(lcStationTraffic, "guidepost.station.traffic")
Q_LOGGING_CATEGORY(lcStationKiss, "guidepost.station.kiss")
Q_LOGGING_CATEGORY(lcStationAprsIs, "guidepost.station.aprsis")
Q_LOGGING_CATEGORY(lcStationStdio, "guidepost.station.stdio")
} // namespace guidepost
