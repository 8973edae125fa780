/*
 * Defines the logging category lcConfig, which the header only declares.
 */
#include "config/configlog.h"
namespace guidepost {
Q_LOGGING_CATEGORY(lcConfig, "guidepost.config")
}
