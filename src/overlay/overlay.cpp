/*
 * Writes the store's objects as an overlay text file and reads such files into the store. Both
 * directions work on pairs of lines: a position line with name, "!", latitude, longitude and text,
 * then a name line. Export asks for a file name, checks it and writes into the folder that
 * getOverlayPath() gives. Import gathers the new entries in a list, hands them to the store in one
 * step and then builds the operator's message. Neither direction saves the object file.
 */
#include "overlay/overlay.h"

#include "base/atomicfile.h"
#include "base/encoding.h"
#include "base/files.h"
#include "base/prompter.h"
#include "base/text.h"
#include "config/discovery.h"
#include "map/positions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace guidepost {

Q_LOGGING_CATEGORY(lcOverlay, "guidepost.overlay")

namespace {

const QByteArray crlf("\r\n");

// Lines of a text file: LF or CR LF ends a line; a last line without an
// end counts, an end at the very end of the file opens no further line.
QStringList splitLines(const QByteArray &bytes)
{
    // split() returns at least one element even for empty input, so last() is valid; an empty file
    // ends up as an empty list.
    QStringList lines = decodeText(bytes).split(QLatin1Char('\n'));
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QString &l : lines) {
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    }
    return lines;
}

QString countLine(int imported)
{
    return QString::number(imported) + QStringLiteral(" New Objects Imported");
}

} // namespace

// Falls back to the home folder when no station folder is found. Both results end in a slash,
// because the caller appends the file name directly; the station folder is likewise expected to
// bring its own slash.
QString getOverlayPath(const HostLocator &locator)
{
    const QString hostFolder = locator.findUIView32();
    if (hostFolder.isEmpty()) {
        QString home = QDir::homePath();
        if (!home.endsWith(QLatin1Char('/')))
            home += QLatin1Char('/');
        return home;
    }
    return hostFolder + QStringLiteral("Overlays/");
}

// SHOP at 5241.00N, 00230.00W becomes "SHOP!5241.00N/00230.00W-UI-Guidepost Created" and then
// "SHOP>". The info text is not written, so importing the file gives "UI-Guidepost Created" as the
// text. Entries without a latitude text are left out, and an empty store gives the heading line
// alone.
QByteArray overlayFileBytes(const ObjectStore &store)
{
    QByteArray out = QByteArrayLiteral("*UI-Guidepost Generated Overlay File") + crlf;
    for (qint16 i = 0; i < store.count(); ++i) {
        const InfoObject &o = store.at(i);
        if (o.latText.isEmpty())
            continue;
        const QString name = trimSpaces(o.name);
        out += (name + QLatin1Char('!') + trimSpaces(o.latText) + QLatin1Char('/')
                + trimSpaces(o.lonText) + QStringLiteral("-UI-Guidepost Created"))
                   .toUtf8()
               + crlf;
        out += (name + QLatin1Char('>')).toUtf8() + crlf;
    }
    return out;
}

// Returns an empty string for an accepted name. The name is appended to the folder as it stands,
// so a separator or ".." would lead out of it.
QString overlayFileNameProblem(const QString &name)
{
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QChar(0))) {
        return QStringLiteral("The overlay file name must be a plain file name without a folder: "
                              "\"%1\" is not accepted. The file is always written into the "
                              "overlay folder.")
            .arg(name);
    }
    return {};
}

// Returns the path written, or an empty string when the operator cancels, the name is refused or
// the write fails; the last two are told through prompter.
QString exportOverlayFile(const ObjectStore &store, const HostLocator &locator, Prompter &prompter)
{
    const QString answer = trimSpaces(prompter.ask(QStringLiteral("Overlay Export FileName"),
                                                   QStringLiteral("Specify Overlay FileName"),
                                                   QStringLiteral("expGuidepost.pos")));
    if (answer.isEmpty())
        return {};
    if (const QString problem = overlayFileNameProblem(answer); !problem.isEmpty()) {
        prompter.tell(problem);
        return {};
    }

    const QString folder = getOverlayPath(locator);
    const QString path = folder + answer;
    // A new station folder has no Overlays folder yet; the station's own
    // folder must exist, though: nothing is made where no station is.
    const QString hostFolder = locator.findUIView32();
    if (!hostFolder.isEmpty() && QDir(hostFolder).exists() && !QDir(folder).exists())
        QDir(hostFolder).mkdir(QStringLiteral("Overlays"));
    QString error;
    if (!writeFileAtomically(path, overlayFileBytes(store), &error)) {
        qCWarning(lcOverlay).noquote() << "overlay not written:" << path << error;
        prompter.tell(
            QStringLiteral("Overlay File Could Not Be Created At\n%1\n%2").arg(path, error));
        return {};
    }
    prompter.tell(QStringLiteral("Overlay File Has Been Created At\n") + path);
    return path;
}

namespace {

void stopImport(ImportResult &r, int line, const QString &why)
{
    r.complete = false;
    r.stoppedAtLine = line;
    r.reason = why;
}

// Builds the message from r, so r.imported and any stopImport() must be set before. It assigns
// r.message, so further notes have to be appended afterwards. The hint about many messages starts
// at 11 imported entries, and the count line comes last.
void finishMessage(ImportResult &r, const QString &shownName)
{
    QString message;
    if (r.imported > 10) {
        message = QStringLiteral("Importing alot of beacons can result in a large amount of "
                                 "messages returned from ?INFO\n");
    }
    if (!r.complete) {
        const QString where = r.stoppedAtLine > 0
                                  ? QStringLiteral("at line %1").arg(r.stoppedAtLine)
                                  : QStringLiteral("before its first line");
        message
            += QStringLiteral("The import of %1 stopped %2: %3.\n").arg(shownName, where, r.reason);
        qCWarning(lcOverlay).noquote()
            << "import of" << shownName << "stopped" << where << r.reason;
    }
    r.message = message + countLine(r.imported);
}

} // namespace

ImportResult importOverlayFile(ObjectStore &store, const QString &filename)
{
    const QString shownName = QFileInfo(filename).fileName();
    QByteArray bytes;
    if (const FileRead read = readWholeFile(filename, bytes); !read) {
        ImportResult r;
        stopImport(r, 0,
                   (read.opened ? QStringLiteral("the file could not be read (%1)")
                                : QStringLiteral("the file could not be opened (%1)"))
                       .arg(read.why));
        finishMessage(r, shownName);
        return r;
    }
    return importOverlayBytes(store, bytes, shownName);
}

// Goes through the lines in pairs. A stop ends the reading but keeps the entries found before it:
// they are still imported and counted.
ImportResult importOverlayBytes(ObjectStore &store, const QByteArray &bytes,
                                const QString &shownName)
{
    ImportResult r;
    QList<InfoObject> found; // handed to the store in one step at the end
    // Looks in found as well, since those entries are not in the store yet; of two equal names in
    // one file the first wins.
    auto inUse = [&store, &found](const QString &name) {
        if (store.contains(name))
            return true;
        for (const InfoObject &o : std::as_const(found)) {
            if (o.name == name)
                return true;
        }
        return false;
    };
    QStringList cut, reserved, nonAscii;
    const QStringList lines = splitLines(bytes);
    for (int i = 0; i < lines.size(); ++i) {
        const QString &L = lines.at(i);
        const int lineNumber = i + 1;
        // Skipped only where an object line is expected; a blank or "*" line right after an object
        // line is taken as its name line.
        if (L.isEmpty() || L.startsWith(QLatin1Char('*')))
            continue;
        // The next line is the object's name line, whatever it holds.
        if (i + 1 >= lines.size()) {
            stopImport(r, lineNumber, QStringLiteral("the object line has no name line after it"));
            break;
        }
        // Steps over the name line before the checks below, so that a skipped duplicate does not
        // leave it to be read as an object line. lineNumber still names the object line.
        ++i;
        const qsizetype bang = L.indexOf(QLatin1Char('!'));
        if (bang < 0) {
            stopImport(r, lineNumber, QStringLiteral("the line holds no \"!\""));
            break;
        }
        // Counts the entries waiting in found too: 1999 in the store and 2 found make 2001, and
        // the next object stops the import. This keeps found within the room left, so
        // store.import() takes it whole.
        if (store.count() + found.size() >= ObjectStore::capacity) {
            stopImport(
                r, lineNumber,
                QStringLiteral("the object store is full (%1 objects)").arg(ObjectStore::capacity));
            break;
        }
        const QString name = L.left(bang);
        // A name already in use is passed over without a message and is not counted; the existing
        // entry stays as it is.
        if (inUse(name))
            continue;

        const QString P = L.mid(bang + 1);
        InfoObject o;
        o.name = name;
        // Fixed columns after the "!": 8 characters of latitude, one separator, 9 of longitude,
        // one more separator, then the text from position 19. In "5241.00N/00230.00W-Shop" these
        // are "5241.00N", "00230.00W" and "Shop". A line too short for a part leaves that part
        // short or empty.
        o.latText = P.left(8);
        o.lonText = P.mid(9, 9);
        o.text = P.mid(19);
        if (boundStoredText(o.text))
            cut << name;
        // Looks at the text after it was cut, so characters that were cut off raise no note.
        if (!reservedCharactersIn(o.text).isEmpty())
            reserved << name;
        if (!isPrintableAscii(name))
            nonAscii << name;
        o.decimalLat = convertAPRStoDecimal(o.latText, true);
        o.decimalLon = convertAPRStoDecimal(o.lonText, false);
        found.append(o);
    }
    r.imported = store.import(found);
    finishMessage(r, shownName);
    // What the operator should know of the imported entries, after the count.
    const QString names = QStringLiteral(", ");
    if (!cut.isEmpty())
        r.message += QStringLiteral("\nThe info texts of %1 are longer than %2 bytes and are cut "
                                    "to that length.")
                         .arg(cut.join(names))
                         .arg(maxStoredTextBytes);
    if (!reserved.isEmpty())
        r.message += QStringLiteral("\nThe info texts of %1 hold characters that APRS reserves "
                                    "(\"|\", \"~\", \"{\"): they are kept, and replaced on "
                                    "the air (\"/\", \"-\", \"(\").")
                         .arg(reserved.join(names));
    if (!nonAscii.isEmpty())
        r.message += QStringLiteral("\nThe names %1 hold other letters than ASCII: on the air "
                                    "they go out transliterated.")
                         .arg(nonAscii.join(names));
    return r;
}

// Returns false, with line untouched, when the file cannot be opened, is empty or fails on
// reading. A blank first line is a success with an empty line.
bool readFirstLine(const QString &filename, QString &line)
{
    QFile file(filename);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.atEnd())
        return false;
    QByteArray bytes = file.readLine();
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
        return false;
    // LF goes first, as the CR of a CR LF is the last character only after that.
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    line = decodeText(bytes);
    return true;
}

} // namespace guidepost
