#pragma once
// The station's settings in the host folder's uiview32.ini: [STATION] (the
// callsign and position the add-on reads too) and sections of our own for
// the ports, the beacon, APRS-IS and the map.

#include <QString>
#include <QStringList>

namespace guidepost {

struct StationSettings
{
    // [STATION]
    QString callsign = QStringLiteral("NOCALL");
    QString latitude;  // APRS text, "5241.00N"
    QString longitude; // APRS text, "00230.00W"
    // [PORTS]: PORT1=, PORT2=, ... in order; PATH= the station's own path
    QStringList ports;
    QString path = QStringLiteral("WIDE1-1,WIDE2-1");
    // [BEACON]
    QString symbol = QStringLiteral("/-"); // table and code of the station's position
    QString status = QStringLiteral("UI-Guidepost information point");
    // [APRS-IS]; the passcode is a secret: never logged or shown
    QString aprsIsPasscode;
    QString aprsIsFilter;
    // [MAP]: FILE= an image, relative names from the host folder
    QString mapFile;
    // [LOOPGUARD]: ANSWERS= messages of one sender handed to the add-on in
    // WINDOW= seconds; a message that follows its sender's ack of ours within
    // QUICK= seconds is an answer to an answer. 0 turns a rule off.
    int loopAnswers = 12;
    int loopWindowSeconds = 120;
    int loopQuickSeconds = 5;
};

QString stationSettingsPath(const QString &hostFolder);

// Reads the file; keys match at the start of a line after blanks, in the
// section they belong to. A missing key keeps its default. Returns false
// with error set when the file exists but cannot be read.
bool loadStationSettings(const QString &path, StationSettings &settings, QString *error);

// Writes a new settings file with the defaults, readable by its owner only.
// Never replaces an existing file.
bool createStationSettings(const QString &path, QString *error);

} // namespace guidepost
