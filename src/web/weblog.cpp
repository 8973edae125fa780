/*
 * Defines lcWeb, so that the console's messages can be filtered as guidepost.web.
 */
#include "web/weblog.h"

namespace guidepost {
Q_LOGGING_CATEGORY(lcWeb, "guidepost.web")
} // namespace guidepost
