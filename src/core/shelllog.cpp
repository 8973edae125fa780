/*
 * Defines the logging category lcShell under the name guidepost.shell, by which logging rules can
 * filter it.
 */
#include "core/shelllog.h"
namespace guidepost {
Q_LOGGING_CATEGORY(lcShell, "guidepost.shell")
}
