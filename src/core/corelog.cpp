/*
 * Defines the category whose messages are filtered as "guidepost.core".
 */
#include "core/corelog.h"
namespace guidepost {
Q_LOGGING_CATEGORY(lcCore, "guidepost.core")
}
