#pragma once
// Finding the host's folder through the per-user settings store (a QSettings
// INI file under the XDG config folder: "Peak Systems"/"UI-View32"/"Program
// Folder"), registering the add-on there, and reading the station section of
// the host's uiview32.ini.

#include "base/fileresult.h"

#include <QString>

namespace guidepost {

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
    // the XDG data folder with a uiview32.ini holding a [STATION] section and
    // records it. Returns the host folder in use.
    QString ensureHostFolder(QString *error = nullptr) const;

private:
    QString override_;
};

// Writes Guidepost.XTR into the host folder unless one is there already.
// executablePath is the real path of the running program.
FileResult registerAddOn(const HostLocator &locator, const QString &executablePath);

// Reads CALLSIGN, LATITUDE and LONGITUDE of [STATION]; a key not found leaves
// its argument unchanged.
FileResult loadUIView32Params(const QString &filename, QString &callsign, QString &lat,
                              QString &lon);

// The reading of loadUIView32Params over the file's bytes.
void parseUIView32Params(const QByteArray &bytes, QString &callsign, QString &lat, QString &lon);

} // namespace guidepost
