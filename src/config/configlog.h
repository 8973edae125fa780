#pragma once
// The logging category of the configuration: the settings file, the station
// folder and the registration.
#include <QLoggingCategory>
namespace guidepost {
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
}
