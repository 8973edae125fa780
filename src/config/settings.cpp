/*
 * Reads, checks and rewrites a settings file made of KEY=value lines. Bytes read from it go
 * through splitLines, which also finds the encoding, and keyAtStart picks out the keys; text to be
 * written goes through joinLines, which ends each line in CR LF, and then writeWhole. A comma in a
 * value is stored as "|" by rewriteConfig and turned back by parseParams, so the two must change
 * together. The functions that take bytes touch no file; those that take a folder find the file
 * there first, in any letter case.
 */
#include "config/settings.h"

#include "base/atomicfile.h"
#include "base/encoding.h"
#include "base/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace guidepost {

namespace {

const QString settingsName = QStringLiteral("guidepost.ini");

// The file's lines, read as UTF-8 when the file is valid UTF-8, else as
// Windows-1252 (encoding receives which); CR LF and LF both end a line, and the
// line break after the last line adds none.
QStringList splitLines(const QByteArray &bytes, TextEncoding *encoding = nullptr)
{
    QStringList lines;
    const TextEncoding e = detectEncoding(bytes);
    if (encoding)
        *encoding = e;
    if (bytes.isEmpty())
        return lines;
    const QList<QByteArray> raw = bytes.split('\n');
    for (qsizetype i = 0; i < raw.size(); ++i) {
        QByteArray line = raw.at(i);
        // Bytes ending in LF split into one piece too many: "A\r\nB\r\n" gives "A\r", "B\r" and an
        // empty one, which is passed over. Empty lines further up are kept, so a rewrite does not
        // lose them.
        if (i == raw.size() - 1 && line.isEmpty())
            break;
        if (line.endsWith('\r'))
            line.chop(1);
        // The byte order mark is three bytes at the very start; left in, it would keep the first
        // key from opening its line. encodeFile puts it back on writing.
        if (i == 0 && e == TextEncoding::Utf8WithBom)
            line.remove(0, 3);
        lines << decodeAs(line, e);
    }
    return lines;
}

// The lines in the encoding the file was read in (UTF-8 for a new file).
QByteArray joinLines(const QStringList &lines, TextEncoding readAs = TextEncoding::Utf8)
{
    QString text;
    for (const QString &line : lines) {
        text += line;
        text += QStringLiteral("\r\n");
    }
    // The encoding is chosen for the whole text, so one character that Windows-1252 lacks moves
    // every line to UTF-8.
    return encodeFile(text, encodingForWriting(text, readAs));
}

// A key counts only where it opens the line, after leading blanks; value
// receives what follows it.
bool keyAtStart(const QString &line, const QString &key, QString *value = nullptr)
{
    qsizetype i = 0;
    while (i < line.size() && (line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t')))
        ++i;
    // Letter case counts, and the keys listed in this file carry their "=", so "CALLSIGN =X" is no
    // match. Without a match value is left untouched.
    if (QStringView(line).mid(i).startsWith(key)) {
        if (value)
            *value = line.mid(i + key.size());
        return true;
    }
    return false;
}

FileResult writeWhole(const QString &path, const QByteArray &bytes)
{
    QString why;
    if (!writeFileAtomically(path, bytes, &why))
        return FileResult::failure(QStringLiteral("Cannot write %1: %2").arg(path, why));
    return {};
}

FileResult readWhole(const QString &path, QByteArray &bytes)
{
    if (const FileRead r = readWholeFile(path, bytes); !r)
        return FileResult::failure(
            QStringLiteral("Cannot read the settings file %1: %2").arg(path, r.why));
    return {};
}

} // namespace

// Gives a path even when there is no file, so a new one gets the standard name while an existing
// one is rewritten under the name it has.
QString settingsFilePath(const QString &applicationDir)
{
    const QString found = findFileAnyCase(applicationDir, settingsName);
    return found.isEmpty() ? QDir(applicationDir).filePath(settingsName) : found;
}

bool settingsFilePresent(const QString &applicationDir)
{
    return !findFileAnyCase(applicationDir, settingsName).isEmpty();
}

// A file already there is replaced whole, with any other keys it held.
FileResult writeDefaultSettings(const QString &applicationDir)
{
    const QStringList lines = {
        QStringLiteral("AS_MILES=TRUE"),
        QStringLiteral("CALLSIGN=NOCALL"),
        QStringLiteral("INFO_OBJECT_CALL=GUIDEPOST"),
        QStringLiteral("BROADCAST_ENABLED=TRUE"),
        QStringLiteral("INFO_OBJECT_TEXT=Msg ?INFO to $CALLSIGN for commands"),
    };
    return writeWhole(settingsFilePath(applicationDir), joinLines(lines));
}

// A field whose key is absent keeps what settings held on entry; when a key stands twice, the last
// line wins.
void parseParams(const QByteArray &bytes, Settings &settings)
{
    struct Key
    {
        QString text;
        QString Settings::*field;
    };
    const Key keys[] = {
        {QStringLiteral("CALLSIGN="), &Settings::CALLSIGN},
        {QStringLiteral("DEFAULT_PATH="), &Settings::DEFAULT_PATH},
        {QStringLiteral("GUIDEPOST_LAT="), &Settings::GUIDEPOST_LAT},
        {QStringLiteral("GUIDEPOST_LON="), &Settings::GUIDEPOST_LON},
        {QStringLiteral("INFO_OBJECT_CALL="), &Settings::INFO_OBJECT_CALL},
        {QStringLiteral("BROADCAST_ENABLED="), &Settings::BROADCAST_ENABLED},
        {QStringLiteral("INFO_OBJECT_TEXT="), &Settings::INFO_OBJECT_TEXT},
    };
    for (QString line : splitLines(bytes)) {
        // Done on the whole line, so a "|" in the file reaches no field as itself: "a|b" is read
        // as "a,b".
        line.replace(QLatin1Char('|'), QLatin1Char(','));
        for (const Key &key : keys) {
            QString value;
            if (keyAtStart(line, key.text, &value))
                settings.*key.field = value;
        }
    }
    settings.BROADCAST_ENABLED = settings.BROADCAST_ENABLED.toUpper();
}

// The result follows the order of known, not of the file, and names a key once however often it
// occurs.
QStringList settingsKeys(const QByteArray &bytes)
{
    static const QStringList known = {
        QStringLiteral("AS_MILES="),          QStringLiteral("CALLSIGN="),
        QStringLiteral("DEFAULT_PATH="),      QStringLiteral("GUIDEPOST_LAT="),
        QStringLiteral("GUIDEPOST_LON="),     QStringLiteral("INFO_OBJECT_CALL="),
        QStringLiteral("BROADCAST_ENABLED="), QStringLiteral("INFO_OBJECT_TEXT="),
    };
    QStringList keys;
    const QStringList lines = splitLines(bytes);
    for (const QString &key : known)
        for (const QString &line : lines)
            if (keyAtStart(line, key)) {
                keys << key;
                break;
            }
    return keys;
}

QString tornSettings(const QByteArray &bytes, const QString &path, const QStringList &keysInUse)
{
    if (bytes.trimmed().isEmpty())
        return QStringLiteral("The settings file %1 is empty").arg(path);
    const QStringList lines = splitLines(bytes);
    if (!bytes.endsWith('\n') && !lines.isEmpty() && !lines.last().contains(QLatin1Char('=')))
        return QStringLiteral("The settings file %1 is cut short in line %2 (\"%3\")")
            .arg(path)
            .arg(lines.size())
            .arg(lines.last().left(40));
    const QStringList present = settingsKeys(bytes);
    QStringList lost;
    // Keys are compared as whole texts, so keysInUse must spell them as settingsKeys does, "="
    // included.
    for (const QString &key : keysInUse)
        if (!present.contains(key))
            lost << key;
    if (!lost.isEmpty())
        return QStringLiteral("The settings file %1 has lost %2 (it ends in line %3)")
            .arg(path, lost.join(QStringLiteral(", ")))
            .arg(lines.size());
    return {};
}

FileResult loadParams(const QString &applicationDir, Settings &settings)
{
    // Reset before anything can fail, so after a failure settings holds the defaults and not
    // values from an earlier load.
    settings = Settings{};
    const QString path = findFileAnyCase(applicationDir, settingsName);
    if (path.isEmpty())
        return FileResult::failure(QStringLiteral("The settings file %1 is missing.")
                                       .arg(QDir(applicationDir).filePath(settingsName)));
    QByteArray bytes;
    if (const FileResult r = readWhole(path, bytes); !r)
        return r;

    parseParams(bytes, settings);
    return {};
}

QByteArray rewriteConfig(const QByteArray &bytes, const QString &key, const QString &value,
                         bool upCase)
{
    QString prepared = value;
    prepared.replace(QLatin1Char(','), QLatin1Char('|'));
    if (upCase)
        prepared = prepared.toUpper();

    TextEncoding encoding = TextEncoding::Utf8;
    QStringList lines = splitLines(bytes, &encoding);
    bool replaced = false;
    // Every line with the key is changed, not just the first: parseParams takes the last one, so
    // an old duplicate further down would otherwise stay in force. Blanks before the key are
    // dropped.
    for (QString &line : lines) {
        if (keyAtStart(line, key)) {
            line = key + prepared;
            replaced = true;
        }
    }
    // Also the way a new file begins: empty bytes give no lines, and the result is this one line.
    if (!replaced)
        lines << key + prepared;
    return joinLines(lines, encoding);
}

FileResult changeConfig(const QString &applicationDir, const QString &key, const QString &value,
                        bool upCase)
{
    // An empty key would match at the start of every line, and rewriteConfig would then overwrite
    // the whole file with the value.
    if (key.isEmpty())
        return FileResult::failure(QStringLiteral("No settings key was given."));
    // A missing file is begun afresh; one that exists but cannot be read is
    // left alone rather than replaced by a file holding one key.
    const QString path = settingsFilePath(applicationDir);
    QByteArray bytes;
    if (QFileInfo::exists(path)) {
        if (const FileResult r = readWhole(path, bytes); !r)
            return r;
    }

    return writeWhole(path, rewriteConfig(bytes, key, value, upCase));
}

} // namespace guidepost
