/*
 * Loads, creates and rewrites the station's settings file, and reads the callsign and coordinates
 * alone for callers that need no more. Reading goes through forEachEntry, which hands over
 * section, key and value; loading lays those values over the settings the caller passes in.
 * Writing goes the other way: sectionsOf lists what should stand in the file, and
 * rewriteStationSettings merges that list into the old lines, so that foreign sections, unknown
 * keys and remarks survive. Creating and saving both end in writeStationFile.
 */
#include "station/common/stationsettings.h"

#include "base/atomicfile.h"
#include "base/files.h"
#include "station/common/stationlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

#include <functional>

namespace guidepost {

namespace {

// Given to the atomic write and set once more on the finished file.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// One entry of the file: the section it stands in ("[STATION]"), its key
// (the text before "=", after leading blanks) and its value as it stands,
// with "|" read back as ",".
struct Entry
{
    QString section;
    QString key;
    QString value;
};

// Reads LF and CRLF files alike. Latin-1 maps each byte to one character and back, so lines that
// are only passed through keep their bytes when rewritten. "A\r\nB\r\n" gives "A" and "B"; only
// one empty piece is dropped at the end, so a blank last line stays.
QStringList fileLines(const QByteArray &bytes)
{
    QStringList lines;
    for (QByteArray raw : bytes.split('\n')) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        lines << QString::fromLatin1(raw);
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    return lines;
}

// No closing bracket is asked for here. Callers compare the trimmed line with the full section
// name, letter case included, so "[station]" opens a section that matches none of ours.
bool isHeader(const QString &line)
{
    return line.size() > 1 && line.startsWith(u'[');
}

// The key of a line that holds "KEY=..." after leading blanks, else empty.
QString keyOf(const QString &line, QString *value = nullptr)
{
    qsizetype start = 0;
    while (start < line.size() && (line.at(start) == u' ' || line.at(start) == u'\t'))
        ++start;
    const qsizetype eq = line.indexOf(u'=', start);
    // Covers both a line without "=" (eq is -1) and one with nothing before it. The value is left
    // untouched then.
    if (eq <= start)
        return {};
    if (value)
        *value = line.mid(eq + 1);
    // "  PATH=A=B" gives the key "PATH" and the value "A=B". Blanks before the "=" stay in the
    // key, so "PATH =A" does not match "PATH".
    return line.mid(start, eq - start);
}

// Walks the file's entries in order. Every header line opens its section;
// a line that only starts with a blank is no header.
void forEachEntry(const QByteArray &bytes, const std::function<void(const Entry &)> &take)
{
    // Entries ahead of the first header are handed over with an empty section.
    QString section;
    for (QString line : fileLines(bytes)) {
        // Undoes what sectionsOf does when it stores commas as "|". A file that holds plain commas
        // reads the same.
        line.replace(u'|', u',');
        if (isHeader(line)) {
            section = line.trimmed();
            continue;
        }
        Entry e;
        e.key = keyOf(line, &e.value);
        if (e.key.isEmpty())
            continue;
        e.section = section;
        take(e);
    }
}

// The error text is optional: with a null pointer only the result tells of the failure.
bool readFile(const QString &path, QByteArray &bytes, QString *error)
{
    const FileRead r = readWholeFile(path, bytes);
    if (!r && error)
        *error = QStringLiteral("Cannot read the station settings %1: %2").arg(path, r.why);
    return r.ok;
}

// Every write of the station's file goes through here: whole and atomic,
// and readable by its owner alone (it may hold the APRS-IS passcode).
bool writeStationFile(const QString &path, const QByteArray &bytes, QString *error)
{
    if (QString why; !writeFileAtomically(path, bytes, &why, ownerOnly)) {
        if (error)
            *error = QStringLiteral("Cannot write the station settings %1: %2").arg(path, why);
        return false;
    }
    // When this fails the new content is already in place, so false does not mean that the old
    // file is still there.
    if (!QFile::setPermissions(path, ownerOnly)) {
        if (error)
            *error = QStringLiteral("Cannot make the station settings %1 private to their owner")
                         .arg(path);
        return false;
    }
    return true;
}

// The keys of each of our sections, in the order a new file gets them.
struct Section
{
    QString name;
    QList<QPair<QString, QString>> keys; // key, value as written (commas as "|")
    // Keys at their defaults that a file lacking them does not get; a
    // section whose keys are all left out is not added either.
    QSet<QString> leftOut = {};
};

// Marks the keys that equal a default-constructed HttpSettings as left out. That only keeps them
// from being added: a key already in the file is still rewritten, so going back to a default
// replaces the old value.
Section httpSection(const HttpSettings &h)
{
    const HttpSettings d;
    Section http{QStringLiteral("[HTTP]"),
                 {{QStringLiteral("LISTEN"), h.listen},
                  {QStringLiteral("PUBLIC"),
                   h.publicPages ? QStringLiteral("TRUE") : QStringLiteral("FALSE")},
                  {QStringLiteral("PASSWORD"), h.passwordHash},
                  {QStringLiteral("HISTORY_DAYS"), QString::number(h.historyDays)},
                  {QStringLiteral("HISTORY_MB"), QString::number(h.historyMegabytes)},
                  {QStringLiteral("HOSTS"), h.hosts.join(u',')},
                  {QStringLiteral("TILES"), h.tiles}}};
    if (h.listen == d.listen)
        http.leftOut.insert(QStringLiteral("LISTEN"));
    if (h.publicPages == d.publicPages)
        http.leftOut.insert(QStringLiteral("PUBLIC"));
    if (h.passwordHash == d.passwordHash)
        http.leftOut.insert(QStringLiteral("PASSWORD"));
    if (h.historyDays == d.historyDays)
        http.leftOut.insert(QStringLiteral("HISTORY_DAYS"));
    if (h.hosts.isEmpty())
        http.leftOut.insert(QStringLiteral("HOSTS"));
    if (h.historyMegabytes == d.historyMegabytes)
        http.leftOut.insert(QStringLiteral("HISTORY_MB"));
    if (h.tiles == d.tiles)
        http.leftOut.insert(QStringLiteral("TILES"));
    return http;
}

// The order here is the order of sections and keys in a new file. RECONNECT_MS, ENDWAIT_MS and
// LOGINWAIT are read but not listed, so a rewrite treats them as unknown keys and keeps their
// lines as they stand. A key added here needs its counterpart in loadStationSettings.
QList<Section> sectionsOf(const StationSettings &s)
{
    auto stored = [](QString v) { return v.replace(u',', u'|'); };
    Section ports{QStringLiteral("[PORTS]"), {}};
    // Ports are numbered by their place in the list, from 1 and without gaps, whatever numbers the
    // file had.
    for (int i = 0; i < s.ports.size(); ++i)
        ports.keys.append({QStringLiteral("PORT%1").arg(i + 1), stored(s.ports.at(i))});
    ports.keys.append({QStringLiteral("PATH"), stored(s.path)});
    return {
        {QStringLiteral("[STATION]"),
         {{QStringLiteral("CALLSIGN"), stored(s.callsign)},
          {QStringLiteral("LATITUDE"), stored(s.latitude)},
          {QStringLiteral("LONGITUDE"), stored(s.longitude)}}},
        ports,
        {QStringLiteral("[BEACON]"),
         {{QStringLiteral("SYMBOL"), stored(s.symbol)},
          {QStringLiteral("STATUS"), stored(s.status)}}},
        {QStringLiteral("[APRS-IS]"),
         {{QStringLiteral("PASSCODE"), stored(s.aprsIsPasscode)},
          {QStringLiteral("FILTER"), stored(s.aprsIsFilter)}}},
        {QStringLiteral("[MAP]"), {{QStringLiteral("FILE"), stored(s.mapFile)}}},
        {QStringLiteral("[MESSAGES]"),
         {{QStringLiteral("MAXWAIT"), QString::number(s.messageMaxWaitMinutes)},
          {QStringLiteral("MAXQUEUED"), QString::number(s.messageQueueLimit)}}},
        {QStringLiteral("[LOOPGUARD]"),
         {{QStringLiteral("ANSWERS"), QString::number(s.loopAnswers)},
          {QStringLiteral("WINDOW"), QString::number(s.loopWindowSeconds)},
          {QStringLiteral("QUICK"), QString::number(s.loopQuickSeconds)}}},
        httpSection(s.http),
    };
}

bool isPortKey(const QString &key)
{
    bool ok = false;
    // True for "PORT1" and "PORT12", false for "PORT", "PORT0" and "PORTX". ok is tested last
    // because toInt has to set it first.
    return key.startsWith(QLatin1String("PORT")) && key.mid(4).toInt(&ok) > 0 && ok;
}

} // namespace

QString stationSettingsPath(const QString &hostFolder)
{
    // Like the add-on, find the file whatever the case of its name.
    const QString found = findFileAnyCase(hostFolder, QStringLiteral("uiview32.ini"));
    // The fallback path names a file that was not found, so callers must be ready for it not to
    // exist.
    return found.isEmpty() ? QDir(hostFolder).filePath(QStringLiteral("uiview32.ini")) : found;
}

bool loadStationSettings(const QString &path, StationSettings &s, QString *error)
{
    // A missing file is no error: the settings stay as the caller passed them.
    if (!QFileInfo::exists(path))
        return true;
    QByteArray bytes;
    if (!readFile(path, bytes, error))
        return false;
    // Only a warning; the file is loaded all the same.
    if (QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        // The file may hold the APRS-IS passcode.
        qCWarning(lcStation).noquote()
            << "The station settings" << path
            << "can be read by other users; chmod 600 keeps the APRS-IS passcode private";
    }
    // Sorted by number, not by place in the file or by text: PORT10 comes after PORT2. Gaps close
    // up, so PORT1 and PORT3 become a list of two.
    QMap<int, QString> numberedPorts;
    // Entries are applied in file order, so the last of several equal keys wins. Sections and keys
    // must match in letter case; what matches nothing is passed over.
    forEachEntry(bytes, [&](const Entry &e) {
        const QString value = e.value.trimmed();
        if (e.section == QLatin1String("[STATION]")) {
            if (e.key == QLatin1String("CALLSIGN"))
                s.callsign = value.toUpper();
            else if (e.key == QLatin1String("LATITUDE"))
                s.latitude = value;
            else if (e.key == QLatin1String("LONGITUDE"))
                s.longitude = value;
        } else if (e.section == QLatin1String("[PORTS]")) {
            // Takes a value only within low and high, both included; otherwise the target keeps
            // what it held and a warning names the key. RECONNECT_MS=5 is below 10 and changes
            // nothing.
            const auto milliseconds = [&](int &into, int low, int high) {
                bool ok = false;
                const int n = value.toInt(&ok);
                if (ok && n >= low && n <= high)
                    into = n;
                else
                    qCWarning(lcStation).noquote()
                        << QStringLiteral("%1: %2=%3 in [PORTS] is not a number of milliseconds "
                                          "from %4 to %5, the default is kept")
                               .arg(path, e.key, value)
                               .arg(low)
                               .arg(high);
            };
            if (e.key == QLatin1String("PATH"))
                s.path = value;
            else if (e.key == QLatin1String("RECONNECT_MS"))
                milliseconds(s.reconnectMs, 10, 60000);
            else if (e.key == QLatin1String("ENDWAIT_MS"))
                milliseconds(s.endWaitMs, 100, 600000);
            else if (isPortKey(e.key) && !value.isEmpty())
                numberedPorts.insert(e.key.mid(4).toInt(), value);
        } else if (e.section == QLatin1String("[BEACON]")) {
            // A value that is not exactly two characters long leaves the symbol as it was.
            if (e.key == QLatin1String("SYMBOL") && value.size() == 2)
                s.symbol = value;
            else if (e.key == QLatin1String("STATUS"))
                s.status = value;
        } else if (e.section == QLatin1String("[APRS-IS]")) {
            if (e.key == QLatin1String("PASSCODE"))
                s.aprsIsPasscode = value;
            else if (e.key == QLatin1String("FILTER"))
                s.aprsIsFilter = value;
            else if (e.key == QLatin1String("LOGINWAIT")) {
                bool ok = false;
                const int n = value.toInt(&ok);
                if (ok && n >= 1 && n <= 600)
                    s.aprsIsLoginWaitSeconds = n;
                else
                    qCWarning(lcStation).noquote()
                        << QStringLiteral("%1: LOGINWAIT=%2 in [APRS-IS] is not a number of "
                                          "seconds from 1 to 600, the default is kept")
                               .arg(path, value);
            }
        } else if (e.section == QLatin1String("[MAP]") && e.key == QLatin1String("FILE")) {
            // A relative name is taken from the settings file's folder, not from the working
            // directory. saveStationSettings turns such a path back into a relative one.
            s.mapFile = value.isEmpty() || QFileInfo(value).isAbsolute()
                            ? value
                            : QFileInfo(path).dir().filePath(value);
        } else if (e.section == QLatin1String("[MESSAGES]")) {
            bool ok = false;
            const int n = value.toInt(&ok);
            // Zero, negative and unreadable numbers are passed over without a warning.
            if (ok && n > 0 && e.key == QLatin1String("MAXWAIT"))
                s.messageMaxWaitMinutes = n;
            else if (ok && n > 0 && e.key == QLatin1String("MAXQUEUED"))
                s.messageQueueLimit = n;
        } else if (e.section == QLatin1String("[HTTP]")) {
            if (e.key == QLatin1String("LISTEN")) {
                s.http.listen = value;
            } else if (e.key == QLatin1String("PUBLIC")) {
                // TRUE in any letter case turns it on; any other value, "1" and "yes" included,
                // turns it off.
                s.http.publicPages = value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
            } else if (e.key == QLatin1String("PASSWORD")) {
                s.http.passwordHash = value;
            } else if (e.key == QLatin1String("TILES")) {
                s.http.tiles = value;
            } else if (e.key == QLatin1String("HISTORY_DAYS")) {
                bool ok = false;
                const int days = value.toInt(&ok);
                if (ok && days >= 1 && days <= 3650)
                    s.http.historyDays = days;
                else
                    qCWarning(lcStation).noquote()
                        << QStringLiteral("%1: HISTORY_DAYS=%2 in [HTTP] is not a number of days "
                                          "from 1 to 3650, the default is kept")
                               .arg(path, value);
            } else if (e.key == QLatin1String("HOSTS")) {
                // Cleared first so that the line replaces the list instead of adding to it; an
                // empty value leaves no hosts.
                s.http.hosts.clear();
                // Because "|" was already read as ",", "a|b" gives two names.
                for (const QString &name : value.split(u',', Qt::SkipEmptyParts))
                    s.http.hosts << name.trimmed().toLower();
            } else if (e.key == QLatin1String("HISTORY_MB")) {
                bool ok = false;
                const int mb = value.toInt(&ok);
                // The upper bound is 1024 * 1024 MB, one terabyte.
                if (ok && mb >= 16 && mb <= 1048576)
                    s.http.historyMegabytes = mb;
                else
                    qCWarning(lcStation).noquote()
                        << QStringLiteral("%1: HISTORY_MB=%2 in [HTTP] is not a size in MB from 16 "
                                          "to 1048576, the default is kept")
                               .arg(path, value);
            }
        } else if (e.section == QLatin1String("[LOOPGUARD]")) {
            bool ok = false;
            const int n = value.toInt(&ok);
            // Zero is accepted here, unlike in [MESSAGES]. The number is checked before the key,
            // so an unknown key with an unreadable value is warned about too.
            if (!ok || n < 0) {
                qCWarning(lcStation).noquote()
                    << QStringLiteral("%1: %2=%3 in [LOOPGUARD] is not a number of 0 or more, "
                                      "the default is kept")
                           .arg(path, e.key, value);
            } else if (e.key == QLatin1String("ANSWERS")) {
                s.loopAnswers = n;
            } else if (e.key == QLatin1String("WINDOW")) {
                s.loopWindowSeconds = n;
            } else if (e.key == QLatin1String("QUICK")) {
                s.loopQuickSeconds = n;
            }
        }
    });
    // Unlike the other settings, the ports are replaced outright: a file without a usable port
    // line leaves the list empty, whatever the caller passed in.
    s.ports = numberedPorts.values();
    return true;
}

bool createStationSettings(const QString &path, QString *error)
{
    // An existing file is left alone, so this can be called at each start.
    if (QFileInfo::exists(path))
        return true;
    StationSettings d;
    d.latitude = QStringLiteral("0000.00N");
    d.longitude = QStringLiteral("00000.00W");
    d.ports = QStringList{QStringLiteral("loopback")};
    // With no old bytes the merge has no lines to keep and writes the wanted sections from
    // scratch.
    return writeStationFile(path, rewriteStationSettings(QByteArray(), d), error);
}

// Walks the old lines once, copying what is not ours and putting the new value where one of our
// keys stood. finishSection adds the missing keys as each section ends, and sections that did not
// turn up follow at the end. The written set ties these steps together: a key found in it is not
// put out again.
QByteArray rewriteStationSettings(const QByteArray &old, const StationSettings &settings)
{
    const QList<Section> wanted = sectionsOf(settings);
    QStringList out;
    QSet<QString> seenSections;
    QSet<QString> written; // "[SECTION]KEY"
    int current = -1; // index into wanted, -1 for a section of someone else's

    auto emitKey = [&](int section, const QPair<QString, QString> &kv) {
        out << kv.first + u'=' + kv.second;
        written.insert(wanted.at(section).name + kv.first);
    };
    auto finishSection = [&](int section) {
        if (section < 0)
            return;
        // Keys the file lacked go to the end of their section, before its
        // trailing empty lines.
        qsizetype at = out.size();
        // For a section of "KEY=1" and an empty line, at stops just behind "KEY=1": the missing
        // keys go there and the empty line is put back after them. For a newly added section at
        // stops behind its header.
        while (at > 0 && out.at(at - 1).trimmed().isEmpty())
            --at;
        QStringList tail = out.mid(at);
        out.resize(at);
        for (const auto &kv : wanted.at(section).keys)
            if (!written.contains(wanted.at(section).name + kv.first)
                && !wanted.at(section).leftOut.contains(kv.first))
                emitKey(section, kv);
        out << tail;
    };

    for (const QString &line : fileLines(old)) {
        if (isHeader(line)) {
            // Must run before the new header is put out, or the missing keys would land in the
            // next section.
            finishSection(current);
            const QString name = line.trimmed();
            current = -1;
            for (int i = 0; i < wanted.size(); ++i)
                if (wanted.at(i).name == name)
                    current = i;
            if (current >= 0)
                seenSections.insert(name);
            out << line;
            continue;
        }
        // Lines of foreign sections get an empty key on purpose, so they take the copying branch
        // together with remarks and blank lines.
        const QString key = current >= 0 ? keyOf(line) : QString();
        if (key.isEmpty()) {
            out << line;
            continue;
        }
        const Section &section = wanted.at(current);
        // With PORT1 to PORT3 in the file and one port in the settings, the first line becomes the
        // new PORT1 and the other two are dropped. With no ports in the settings all three go.
        if (section.name == QLatin1String("[PORTS]") && isPortKey(key)) {
            // The ports are one list: written whole where the first stood.
            for (const auto &kv : section.keys)
                if (isPortKey(kv.first) && !written.contains(section.name + kv.first))
                    emitKey(current, kv);
            continue;
        }
        bool ours = false;
        for (const auto &kv : section.keys) {
            if (kv.first != key)
                continue;
            ours = true;
            // A repeated key is dropped after its first place. Loading lets the last one win, so a
            // stale copy further down would override the new value.
            if (!written.contains(section.name + key))
                emitKey(current, kv);
        }
        if (!ours)
            out << line; // a key of our section we do not know
    }
    // The last section has no header after it to close it. For an empty file current is still -1
    // and nothing happens.
    finishSection(current);
    for (int i = 0; i < wanted.size(); ++i) {
        if (seenSections.contains(wanted.at(i).name))
            continue;
        if (wanted.at(i).leftOut.size() == wanted.at(i).keys.size())
            continue; // nothing but defaults: the file does not grow for them
        out << wanted.at(i).name;
        finishSection(i);
    }

    QByteArray bytes;
    // All lines get CRLF, also those of a file that came with bare LF.
    for (const QString &l : std::as_const(out))
        bytes += l.toLatin1() + "\r\n";
    return bytes;
}

bool saveStationSettings(const QString &path, const StationSettings &settings, QString *error)
{
    QByteArray old;
    // Stops when the old file exists but cannot be read: writing on would lose the lines in it
    // that are not ours.
    if (QFileInfo::exists(path) && !readFile(path, old, error))
        return false;
    // The map path is shortened in a copy, so the caller's settings keep the full path.
    StationSettings s = settings;
    // A map beside the settings is named relative to them, as a new file has it.
    if (!s.mapFile.isEmpty()) {
        const QString relative = QFileInfo(path).dir().relativeFilePath(s.mapFile);
        // With the settings in /a/b, the map /a/b/maps/m becomes "maps/m", while /a/c/m would be
        // "../c/m" and stays as it was. The path can still be absolute when the map is on another
        // Windows drive.
        if (!relative.startsWith(QLatin1String("..")) && !QFileInfo(relative).isAbsolute())
            s.mapFile = relative;
    }
    return writeStationFile(path, rewriteStationSettings(old, s), error);
}

// Tries the name as given, then the same name in any letter case in its folder. Unlike in
// loadStationSettings, a file that cannot be found is a failure here, reported by readFile.
FileResult loadUIView32Params(const QString &filename, QString &callsign, QString &lat,
                              QString &lon)
{
    QString path = filename;
    if (!QFileInfo(path).isFile()) {
        const QFileInfo info(filename);
        if (const QString found = findFileAnyCase(info.path(), info.fileName()); !found.isEmpty())
            path = found;
    }
    QByteArray bytes;
    QString why;
    if (!readFile(path, bytes, &why))
        return FileResult::failure(why);
    parseUIView32Params(bytes, callsign, lat, lon);
    return {};
}

// Hands the values over as they stand, neither trimmed nor put in upper case as
// loadStationSettings does. An output whose key is absent keeps what it held, and the last of
// several equal keys wins.
void parseUIView32Params(const QByteArray &bytes, QString &callsign, QString &lat, QString &lon)
{
    forEachEntry(bytes, [&](const Entry &e) {
        if (e.section != QLatin1String("[STATION]"))
            return;
        if (e.key == QLatin1String("CALLSIGN"))
            callsign = e.value;
        else if (e.key == QLatin1String("LATITUDE"))
            lat = e.value;
        else if (e.key == QLatin1String("LONGITUDE"))
            lon = e.value;
    });
}

} // namespace guidepost
