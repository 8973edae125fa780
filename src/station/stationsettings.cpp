/*
 * Finds, reads and creates the INI file with the station's settings. The loader goes through the
 * lines once, remembering the section it is in, and sets the fields of the caller's struct whose
 * keys it meets, so values already there serve as defaults; the port list alone is replaced after
 * each full read. The creator writes the defaults in the form the loader takes: Latin-1 text, CRLF
 * line ends, '|' for the commas of a path. A file that is absent when loading, or present when
 * creating, counts as success.
 */
#include "station/stationsettings.h"

#include "station/stationlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace guidepost {

// Returns the name as it is spelled on disk, since a case-sensitive file system would not open
// another spelling. With no match it gives the lower-case name, a path where a new file can be
// created.
QString stationSettingsPath(const QString &hostFolder)
{
    // Like the add-on, find the file whatever the case of its name.
    const QDir dir(hostFolder);
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString &n : names)
        if (n.toUpper() == QLatin1String("UIVIEW32.INI"))
            return dir.filePath(n);
    return dir.filePath(QStringLiteral("uiview32.ini"));
}

bool loadStationSettings(const QString &path, StationSettings &s, QString *error)
{
    QFile f(path);
    // A missing file leaves s untouched, its port list included.
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read the station settings %1: %2")
                         .arg(path, f.errorString());
        return false;
    }
    if (f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        // The file may hold the APRS-IS passcode.
        qCWarning(lcStation).noquote()
            << "The station settings" << path
            << "can be read by other users; chmod 600 keeps the APRS-IS passcode private";
    }
    QString section;
    QStringList ports;
    // A QMap gives its values by ascending key: PORT2 comes before PORT10 whatever their order in
    // the file, and a repeated number keeps its last value.
    QMap<int, QString> numberedPorts;
    while (!f.atEnd()) {
        QString line = QString::fromLatin1(f.readLine());
        while (line.endsWith(u'\n') || line.endsWith(u'\r'))
            line.chop(1);
        // Done on the whole line before it is split: WIDE1-1|WIDE2-1 is read as WIDE1-1,WIDE2-1,
        // and a '|' in another value becomes a comma too.
        line.replace(u'|', u',');
        // Unlike a key, a section must start in the first column. Its name is compared with the
        // brackets and by exact case, so keys under an unknown section are passed over.
        if (line.size() > 1 && line.startsWith(u'[')) {
            section = line.trimmed();
            continue;
        }
        QString l = line;
        while (l.startsWith(u' ') || l.startsWith(u'\t'))
            l.remove(0, 1);
        const qsizetype eq = l.indexOf(u'=');
        if (eq <= 0)
            continue;
        // Blanks before the '=' stay part of the key, so "PATH =" does not match PATH.
        const QString key = l.left(eq);
        const QString value = l.mid(eq + 1);
        if (section == QLatin1String("[STATION]")) {
            if (key == QLatin1String("CALLSIGN"))
                s.callsign = value.trimmed().toUpper();
            else if (key == QLatin1String("LATITUDE"))
                s.latitude = value.trimmed();
            else if (key == QLatin1String("LONGITUDE"))
                s.longitude = value.trimmed();
        } else if (section == QLatin1String("[PORTS]")) {
            if (key == QLatin1String("PATH")) {
                s.path = value.trimmed();
            } else if (key.startsWith(QLatin1String("PORT"))) {
                bool ok = false;
                // PORT3 gives 3; a key such as PORTX fails the conversion and is skipped, as is a
                // port with an empty value.
                const int n = key.mid(4).toInt(&ok);
                if (ok && n > 0 && !value.trimmed().isEmpty())
                    numberedPorts.insert(n, value.trimmed());
            }
        } else if (section == QLatin1String("[BEACON]")) {
            // A symbol of another length keeps the default, while an empty STATUS= replaces its
            // default with nothing.
            if (key == QLatin1String("SYMBOL") && value.trimmed().size() == 2)
                s.symbol = value.trimmed();
            else if (key == QLatin1String("STATUS"))
                s.status = value.trimmed();
        } else if (section == QLatin1String("[APRS-IS]")) {
            if (key == QLatin1String("PASSCODE"))
                s.aprsIsPasscode = value.trimmed();
            else if (key == QLatin1String("FILTER"))
                s.aprsIsFilter = value.trimmed();
        } else if (section == QLatin1String("[MAP]")) {
            if (key == QLatin1String("FILE")) {
                const QString v = value.trimmed();
                // A relative name is taken from the folder of the settings file, not from the
                // working directory; an empty one stays empty, meaning no file is named.
                s.mapFile = v.isEmpty() || QFileInfo(v).isAbsolute()
                                ? v
                                : QFileInfo(path).dir().filePath(v);
            }
        } else if (section == QLatin1String("[LOOPGUARD]")) {
            bool ok = false;
            // The number is checked before the key, so a bad value is reported under an unknown
            // key as well.
            const int n = value.trimmed().toInt(&ok);
            if (!ok || n < 0) {
                qCWarning(lcStation).noquote()
                    << QStringLiteral("%1: %2=%3 in [LOOPGUARD] is not a number of 0 or more, "
                                      "the default is kept")
                           .arg(path, key, value.trimmed());
            } else if (key == QLatin1String("ANSWERS")) {
                s.loopAnswers = n;
            } else if (key == QLatin1String("WINDOW")) {
                s.loopWindowSeconds = n;
            } else if (key == QLatin1String("QUICK")) {
                s.loopQuickSeconds = n;
            }
        }
    }
    // Gaps close up: PORT1 and PORT3 alone give a list of two, so a place in the list is not the
    // number in the key.
    s.ports = numberedPorts.values();
    return true;
}

bool createStationSettings(const QString &path, QString *error)
{
    if (QFileInfo::exists(path))
        return true;
    const StationSettings d;
    QByteArray text;
    auto line = [&text](const QString &l) { text += l.toLatin1() + "\r\n"; };
    line(QStringLiteral("[STATION]"));
    line(QStringLiteral("CALLSIGN=") + d.callsign);
    line(QStringLiteral("LATITUDE=0000.00N"));
    line(QStringLiteral("LONGITUDE=00000.00W"));
    line(QStringLiteral("[PORTS]"));
    line(QStringLiteral("PORT1=loopback"));
    line(QStringLiteral("PATH=") + QString(d.path).replace(u',', u'|'));
    line(QStringLiteral("[BEACON]"));
    line(QStringLiteral("SYMBOL=") + d.symbol);
    line(QStringLiteral("STATUS=") + d.status);
    line(QStringLiteral("[APRS-IS]"));
    line(QStringLiteral("PASSCODE="));
    line(QStringLiteral("FILTER="));
    line(QStringLiteral("[MAP]"));
    line(QStringLiteral("FILE="));
    line(QStringLiteral("[LOOPGUARD]"));
    line(QStringLiteral("ANSWERS=%1").arg(d.loopAnswers));
    line(QStringLiteral("WINDOW=%1").arg(d.loopWindowSeconds));
    line(QStringLiteral("QUICK=%1").arg(d.loopQuickSeconds));

    // QSaveFile writes to a temporary file and renames it in commit(), so a failed write leaves no
    // half-written settings under the real name.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Cannot create the station settings %1: %2")
                         .arg(path, f.errorString());
        return false;
    }
    // Narrowed before the text goes in, so that the contents are not readable by others while they
    // are being written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(text);
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("Cannot write the station settings %1: %2")
                         .arg(path, f.errorString());
        return false;
    }
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace guidepost
