/*
 * Defines the map code's logging category, which Qt's logging rules can filter by name.
 */
#include "map/maplog.h"
namespace guidepost {
Q_LOGGING_CATEGORY(lcMap, "guidepost.map")
}
