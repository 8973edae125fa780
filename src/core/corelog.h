/*
 * Gives the core sources one shared logging category, lcCore.
 */
#pragma once
#include <QLoggingCategory>
namespace guidepost {
Q_DECLARE_LOGGING_CATEGORY(lcCore)
}
