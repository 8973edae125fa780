/*
 * Defines the lcService category, through which the service's warnings are logged.
 */
#include "service/servicelog.h"
namespace guidepost {
Q_LOGGING_CATEGORY(lcService, "guidepost.service")
}
