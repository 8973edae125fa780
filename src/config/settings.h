#pragma once
// The add-on's settings file guidepost.ini: the seven settings, the default
// file, reading it at start-up and rewriting one key for the Setup dialog.

#include "base/fileresult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace guidepost {

struct Settings
{
    QString CALLSIGN = QStringLiteral("NOCALL");
    QString GUIDEPOST_LAT = QStringLiteral("0000.00N");
    QString GUIDEPOST_LON = QStringLiteral("00000.00W");
    QString INFO_OBJECT_CALL = QStringLiteral("GUIDEPOST");
    QString BROADCAST_ENABLED = QStringLiteral("TRUE");
    QString INFO_OBJECT_TEXT = QStringLiteral("Msg ?INFO to $CALLSIGN for commands");
    QString DEFAULT_PATH = QStringLiteral("WIDE1-1");
};

// The settings file of the program folder: the guidepost.ini found in any
// letter case, or the name a new one gets.
QString settingsFilePath(const QString &applicationDir);

// True when the program folder holds guidepost.ini in any letter case.
bool settingsFilePresent(const QString &applicationDir);

// Writes the five default lines, replacing any file of that name.
FileResult writeDefaultSettings(const QString &applicationDir);

// Defaults first, then the file's values. On a read failure the settings
// keep their defaults and the result says why.
FileResult loadParams(const QString &applicationDir, Settings &settings);

// The reading of loadParams over the file's bytes, on top of what settings holds.
void parseParams(const QByteArray &bytes, Settings &settings);

// The keys of the settings (and AS_MILES=) that lines of the file open.
QStringList settingsKeys(const QByteArray &bytes);

// Why bytes cannot be a settings file as this program leaves it (it writes
// whole lines and never drops a key): empty, a last line cut short before
// its "=", or without keys that the file in use (keysInUse) held. The text
// names the file (path) and the line; empty when the file is whole.
QString tornSettings(const QByteArray &bytes, const QString &path,
                     const QStringList &keysInUse = {});

// Rewrites the file with Key set to Value (commas stored as "|"), atomically.
// On failure the file is left as it was.
FileResult changeConfig(const QString &applicationDir, const QString &key, const QString &value,
                        bool upCase);

// The file's bytes as changeConfig leaves them.
QByteArray rewriteConfig(const QByteArray &bytes, const QString &key, const QString &value,
                         bool upCase);

} // namespace guidepost
