#pragma once
// The station's settings in the host folder's uiview32.ini: [STATION] (the
// callsign and position the add-on reads too) and sections of our own for
// the ports, the beacon, APRS-IS and the map. The one reader and writer of
// that file: the station, the add-on's Setup and the station's Setup window
// all go through here.

#include "config/settings.h" // FileResult

#include <QString>
#include <QStringList>

namespace guidepost {

// [HTTP]: the web console of both programs.
struct HttpSettings
{
    QString listen; // LISTEN=, "127.0.0.1:8073"; empty: the console is off
    bool publicPages = false; // PUBLIC=TRUE: the read-only pages need no login
    QString passwordHash; // PASSWORD=, a salted PBKDF2 hash, never shown or logged
    int historyDays = 30; // HISTORY_DAYS=, how long the history keeps packets (1 to 3650)
    // HOSTS=, names the console is reached by besides this machine's own
    // names and addresses (a reverse proxy's, say); public pages answer no
    // other Host.
    QStringList hosts;
    int historyMegabytes = 1024; // HISTORY_MB=, the history file's bound (16 to 1048576)
    // TILES=, a map tile URL template ("https://tile.example.org/{z}/{x}/{y}.png")
    // under the console's map; empty: the station's own map image only
    QString tiles;
};

struct StationSettings
{
    // [STATION]
    QString callsign = QStringLiteral("NOCALL");
    QString latitude; // APRS text, "5241.00N"
    QString longitude; // APRS text, "00230.00W"
    // [PORTS]: PORT1=, PORT2=, ... in order; PATH= the station's own path
    QStringList ports;
    QString path = QStringLiteral("WIDE1-1,WIDE2-1");
    // RECONNECT_MS= the first reconnect delay of a port, which doubles up to
    // 60 times it (10 to 60000); ENDWAIT_MS= how long the ports may take at
    // the end to pass on what was sent (100 to 600000). Read only, a
    // hand-set line stays as it is.
    int reconnectMs = 1000;
    int endWaitMs = 5000;
    // [BEACON]
    QString symbol = QStringLiteral("/-"); // table and code of the station's position
    QString status = QStringLiteral("UI-Guidepost information point");
    // [APRS-IS]; the passcode is a secret: never logged or shown
    QString aprsIsPasscode;
    QString aprsIsFilter;
    // LOGINWAIT= seconds a server may take to answer the login (1 to 600);
    // read only, a hand-set line stays as it is
    int aprsIsLoginWaitSeconds = 30;
    // [MAP]: FILE= an image, relative names from the host folder
    QString mapFile;
    // [MESSAGES]: MAXWAIT= minutes a message may wait for its turn before it
    // is dropped; MAXQUEUED= messages the outgoing queue holds at most
    int messageMaxWaitMinutes = 30;
    int messageQueueLimit = 5000;
    // [LOOPGUARD]: ANSWERS= messages of one sender handed to the add-on in
    // WINDOW= seconds; a message that follows its sender's ack of ours within
    // QUICK= seconds is an answer to an answer. 0 turns a rule off.
    int loopAnswers = 12;
    int loopWindowSeconds = 120;
    int loopQuickSeconds = 5;
    // [HTTP]; a file gets the section only once a key differs from its default
    HttpSettings http;
};

// The station settings file of a host folder, found in any letter case, or
// the name a new one gets.
QString stationSettingsPath(const QString &hostFolder);

// Reads the file; keys match at the start of a line after blanks, in the
// section they belong to. A missing key keeps its default. Returns false
// with error set when the file exists but cannot be read.
bool loadStationSettings(const QString &path, StationSettings &settings, QString *error);

// Writes a new settings file with the defaults, readable by its owner only.
// Never replaces an existing file. The one place the default file is made.
bool createStationSettings(const QString &path, QString *error);

// Writes settings into the file, key by key in place: lines, keys and
// sections it does not know are kept, ports are written as PORT1..PORTn.
// [HTTP] and its keys are added only where they differ from the defaults.
// Atomic, and the file is readable by its owner only afterwards.
bool saveStationSettings(const QString &path, const StationSettings &settings, QString *error);

// The bytes saveStationSettings writes over a file holding old.
QByteArray rewriteStationSettings(const QByteArray &old, const StationSettings &settings);

// The [STATION] keys as the add-on's Setup reads them: CALLSIGN, LATITUDE and
// LONGITUDE as they stand in the file (no trimming, no change of case); a key
// not found leaves its argument unchanged.
FileResult loadUIView32Params(const QString &filename, QString &callsign, QString &lat,
                              QString &lon);

// The reading of loadUIView32Params over the file's bytes.
void parseUIView32Params(const QByteArray &bytes, QString &callsign, QString &lat, QString &lon);

} // namespace guidepost
