#pragma once
// The program's name and version as the windows, the About box and
// --version show them.

#include <QString>

namespace guidepost {

// "2.4.1"
inline QString versionNumber()
{
    return QStringLiteral("%1.%2.%3")
        .arg(GUIDEPOST_VERSION_MAJOR)
        .arg(GUIDEPOST_VERSION_MINOR)
        .arg(GUIDEPOST_VERSION_PATCH);
}

// "UI-Guidepost V2.4.1"
inline QString versionText()
{
    return QStringLiteral("UI-Guidepost V") + versionNumber();
}

} // namespace guidepost
