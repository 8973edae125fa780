#pragma once
// The logging category of the web console.
#include <QLoggingCategory>
namespace guidepost {
Q_DECLARE_LOGGING_CATEGORY(lcWeb)
} // namespace guidepost
