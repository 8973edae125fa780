#pragma once
// Logging categories of the station: general, per transport, and the
// traffic log of every packet heard or sent.
#include <QLoggingCategory>
namespace guidepost {
Q_DECLARE_LOGGING_CATEGORY(lcStation)
Q_DECLARE_LOGGING_CATEGORY(lcStationTraffic)
Q_DECLARE_LOGGING_CATEGORY(lcStationKiss)
Q_DECLARE_LOGGING_CATEGORY(lcStationAprsIs)
Q_DECLARE_LOGGING_CATEGORY(lcStationStdio)
} // namespace guidepost
