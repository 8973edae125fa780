#pragma once
// Finding the host's folder through the per-user settings store (a QSettings
// INI file under the XDG config folder: "Peak Systems"/"UI-View32"/"Program
// Folder") and registering the add-on there. The station's own settings
// file in that folder belongs to the station (station/stationsettings.h).

#include "base/fileresult.h"

#include <QLoggingCategory>
#include <QString>

namespace guidepost {

Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)

class HostLocator
{
public:
    // A folder named for this run (--host-dir) wins over the recorded one.
    void setOverride(const QString &hostDir);

    // The host folder ending in "/", or an empty text when none is known.
    QString findUIView32() const;

    // Records dir as the host folder in the per-user store.
    void recordHostFolder(const QString &dir) const;

    // When no host folder is known, makes the station's default folder under
    // the XDG data folder and records it; the station writes its settings
    // file there when it opens. Returns the host folder in use.
    QString ensureHostFolder(QString *error = nullptr) const;

private:
    QString override_;
};

// Writes Guidepost.XTR into the host folder unless one there already names
// executablePath, the real path of the running program (a file naming
// another program, or none, is written afresh).
FileResult registerAddOn(const HostLocator &locator, const QString &executablePath);

// The registration file's bytes for executablePath.
QByteArray registrationText(const QString &executablePath);

} // namespace guidepost
