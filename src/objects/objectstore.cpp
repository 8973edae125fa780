/*
 * Keeps the info objects in a fixed array whose first objectCount_ slots are live, and moves them
 * between that array and the object file. Loading decodes the file and feeds it through
 * FieldReader four fields at a time; saving quotes the same four texts of each entry and writes
 * the file atomically. What loading learns (path, encoding, torn or unreadable) is remembered and
 * decides where, how and whether a later save writes. Edits change memory and end in changedNow();
 * the caller has to call saveObjects() for the file to follow.
 */
#include "objects/objectstore.h"

#include "base/atomicfile.h"
#include "base/encoding.h"
#include "base/files.h"
#include "config/settings.h"
#include "map/positions.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace guidepost {

namespace {

const QString objectFileName = QStringLiteral("guidepost.obj");

// Splits the object file into its fields: a comma or a line end separates
// two fields; a quoted field runs to its closing quote, commas and line ends
// inside it belong to the text, and "" inside it stands for one quote.
class FieldReader
{
public:
    explicit FieldReader(QString text)
        : text_(std::move(text))
    {
    }

    // Reads one field and the separator after it; returns false when the text was already used up.
    // A line end separates like a comma, so an entry may spread over lines. A text ending in "c,"
    // yields no empty field after that comma, since nothing is left to read.
    bool next(QString &field)
    {
        if (pos_ >= text_.size())
            return false;
        skipSpaces();
        field.clear();
        if (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('"')) {
            ++pos_;
            // Set before reading and taken back at the closing quote, so running out of text
            // leaves it true. That happens at the very end, so no later field resets it.
            unclosed_ = true;
            while (pos_ < text_.size()) {
                // pos_ already stands behind c, so the branches below look at the character after
                // a quote: "a""b" gives a"b.
                const QChar c = text_.at(pos_++);
                if (c != QLatin1Char('"')) {
                    field += c;
                } else if (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('"')) {
                    field += c;
                    ++pos_;
                } else {
                    unclosed_ = false;
                    break;
                }
            }
            // Anything between the closing quote and the separator is passed over.
            while (pos_ < text_.size() && !isSeparator(text_.at(pos_)))
                ++pos_;
        } else {
            const qsizetype start = pos_;
            while (pos_ < text_.size() && !isSeparator(text_.at(pos_)))
                ++pos_;
            field = text_.mid(start, pos_ - start);
            // Drops trailing spaces, but not tabs; a quoted field keeps its blanks.
            while (field.endsWith(QLatin1Char(' ')))
                field.chop(1);
        }
        skipSeparator();
        return true;
    }

    // Keeps blank lines between entries, and blanks at the end of the file, from being read as
    // empty fields. A line with blanks before its content is left at its start, as pos_ moves on
    // only at a line end or the end of the text.
    void skipBlankLines()
    {
        while (pos_ < text_.size()) {
            qsizetype p = pos_;
            while (p < text_.size() && isBlank(text_.at(p)))
                ++p;
            if (p >= text_.size()) {
                pos_ = p;
                return;
            }
            if (text_.at(p) != QLatin1Char('\r') && text_.at(p) != QLatin1Char('\n'))
                return;
            pos_ = p;
            skipLineEnd();
        }
    }

    // Whether the last quoted field ran to the end of the text without its
    // closing quote.
    bool unclosed() const { return unclosed_; }
    // The line (counted from 1) of the position reached, counted on from
    // the last call.
    int line()
    {
        // Counts just the stretch since the last call, so numbering a long file stays linear. CR
        // LF is one line; a lone CR is not counted.
        lines_ += int(QStringView(text_).sliced(countedTo_, pos_ - countedTo_).count(u'\n'));
        countedTo_ = pos_;
        return lines_ + 1;
    }

private:
    static bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
    static bool isSeparator(QChar c)
    {
        return c == QLatin1Char(',') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    }
    void skipSpaces()
    {
        while (pos_ < text_.size() && isBlank(text_.at(pos_)))
            ++pos_;
    }
    // Takes CR LF as one line end; a leftover LF would count as a further separator and yield an
    // empty field.
    void skipLineEnd()
    {
        if (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('\r'))
            ++pos_;
        if (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('\n'))
            ++pos_;
    }
    void skipSeparator()
    {
        if (pos_ >= text_.size())
            return;
        if (text_.at(pos_) == QLatin1Char(','))
            ++pos_;
        else
            skipLineEnd();
    }

    QString text_;
    qsizetype pos_ = 0;
    bool unclosed_ = false;
    qsizetype countedTo_ = 0;
    int lines_ = 0;
};

// The reverse of the quoted branch of FieldReader::next(): say "hi" becomes "say ""hi""". The
// inner quotes are doubled before the outer ones are added, which must stay single.
QString quoted(const QString &field)
{
    QString text = field;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

ObjectStore::ObjectStore(QObject *parent)
    : QObject(parent)
{
}

ObjectStore::~ObjectStore() = default;

void ObjectStore::changedNow()
{
    // Raised before the signal, so a receiver comparing generation() in its slot sees the new
    // value.
    ++generation_;
    Q_EMIT changed();
}

int ObjectStore::indexOf(const QString &name) const
{
    for (int i = 0; i < objectCount_; ++i) {
        if (objects_[std::size_t(i)].name == name)
            return i;
    }
    return -1;
}

// Does not look for a name already in use; a caller that wants unique names asks contains() first.
bool ObjectStore::add(const InfoObject &object)
{
    if (isFull())
        return false;
    objects_[std::size_t(objectCount_)] = object;
    ++objectCount_;
    changedNow();
    return true;
}

bool ObjectStore::replace(int index, const InfoObject &object)
{
    if (index < 0 || index >= objectCount_)
        return false;
    objects_[std::size_t(index)] = object;
    changedNow();
    return true;
}

bool ObjectStore::remove(int index)
{
    if (index < 0 || index >= objectCount_)
        return false;
    // Each later entry moves one place down: the order is kept, and indexes above the removed one
    // drop by one.
    for (int i = index; i + 1 < objectCount_; ++i)
        objects_[std::size_t(i)] = std::move(objects_[std::size_t(i + 1)]);
    --objectCount_;
    // The slot given up lies past the count now; it is reset so that it keeps no leftover entry.
    objects_[std::size_t(objectCount_)] = InfoObject{};
    changedNow();
    return true;
}

// With 1999 entries in the store and 5 offered, room is 2 and the first 2 are taken. changed()
// goes out once for the batch, and not at all when nothing is taken.
int ObjectStore::import(const QList<InfoObject> &objects)
{
    const int room = capacity - objectCount_;
    const int taken = int(qMin<qsizetype>(room, objects.size()));
    if (taken <= 0)
        return 0;
    for (int i = 0; i < taken; ++i)
        objects_[std::size_t(objectCount_ + i)] = objects.at(i);
    objectCount_ = qint16(objectCount_ + taken);
    changedNow();
    return taken;
}

void ObjectStore::takeOver(const ObjectStore &read)
{
    QList<InfoObject> objects;
    for (int i = 0; i < read.count(); ++i)
        objects << read.at(i);
    // Set before replaceAll() signals, so that receivers of changed() find entries and file state
    // that belong together.
    fileEncoding_ = read.fileEncoding_;
    torn_ = read.torn_;
    saveBlocked_ = read.saveBlocked_;
    replaceAll(objects);
}

void ObjectStore::replaceAll(const QList<InfoObject> &objects)
{
    const int taken = int(qMin<qsizetype>(capacity, objects.size()));
    for (int i = 0; i < taken; ++i)
        objects_[std::size_t(i)] = objects.at(i);
    objectCount_ = qint16(taken);
    changedNow();
}

// Prefers the file last read or written while it exists, then any spelling found in the folder,
// then the standard name for a file still to be made.
QString ObjectStore::objectFilePath(const QString &applicationDir) const
{
    if (!loadedFrom_.isEmpty() && QFile::exists(loadedFrom_))
        return loadedFrom_;
    const QString found = findFileAnyCase(applicationDir, objectFileName);
    return found.isEmpty() ? QDir(applicationDir).filePath(objectFileName) : found;
}

// Drops the old entries first, so a failed read leaves an empty store. Each way out sets
// saveBlocked_ itself. A torn file still returns true; the caller learns of it from warnings or
// torn().
bool ObjectStore::loadObjects(const QString &applicationDir, QString *error, QStringList *warnings)
{
    objectCount_ = 0;
    loadedFrom_.clear();
    torn_.clear();
    fileEncoding_ = TextEncoding::Utf8;
    const QString path = findFileAnyCase(applicationDir, objectFileName);
    if (path.isEmpty()) {
        saveBlocked_ = false;
        changedNow();
        return true;
    }

    QByteArray bytes;
    if (const FileRead r = readWholeFile(path, bytes); !r) {
        saveBlocked_ = true;
        if (error)
            *error = QStringLiteral("Cannot read the object file %1: %2. The objects are not "
                                    "loaded, and the file will not be overwritten until the "
                                    "next start.")
                         .arg(path, r.why);
        changedNow();
        return false;
    }
    loadedFrom_ = path;
    readObjects(bytes, path, warnings);
    // What was read from a file cut short is never written back over it.
    saveBlocked_ = !torn_.isEmpty();
    return true;
}

// Fills the array from slot 0 in rounds of four fields and signals once at the end. It leaves
// saveBlocked_ alone; loadObjects() sets that from torn_.
void ObjectStore::readObjects(const QByteArray &bytes, const QString &path, QStringList *warnings)
{
    objectCount_ = 0;
    FieldReader reader(decodeText(bytes, &fileEncoding_));
    QStringList leftOut;
    QStringList cut;
    QString fields[4];
    torn_.clear();
    for (;;) {
        reader.skipBlankLines();
        // Taken after the blank lines and before the fields, so a warning names the line where the
        // entry begins, even if its text runs over several.
        const int line = reader.line();
        int got = 0;
        while (got < 4 && reader.next(fields[got]))
            ++got;
        if (got == 0)
            break;
        // The array is reused each round; without this a short entry would take over texts of the
        // entry before it.
        for (int k = got; k < 4; ++k)
            fields[k].clear();
        // What the program writes is whole lines of four closed fields: an
        // entry short of them, or a quote never closed, is a file cut short.
        if (got < 4 || reader.unclosed()) {
            // A file that ends inside the second field gives got = 2 and "only 2 of its 4 fields";
            // the wording about the quote is for an open fourth field. Name and reason go into one
            // arg() call, so a "%4" within the name is not replaced.
            torn_ = QStringLiteral("The object file %1 is cut short in line %2: its last entry "
                                   "(\"%3\") has %4")
                        .arg(path)
                        .arg(line)
                        .arg(fields[0].left(40),
                             got < 4 ? QStringLiteral("only %1 of its 4 fields").arg(got)
                                     : QStringLiteral("a field without its closing quote"));
            if (warnings)
                *warnings << torn_
                                 + QStringLiteral("; the missing ones are left empty, and the "
                                                  "file is not written over until it is read "
                                                  "whole again.");
        }
        // Entries past the capacity are still parsed, so that the warning can count and name them.
        if (objectCount_ >= capacity) {
            leftOut << fields[0];
        } else {
            InfoObject &o = objects_[std::size_t(objectCount_)];
            o.name = fields[0];
            o.text = fields[1];
            if (boundStoredText(o.text))
                cut << o.name;
            o.latText = fields[2];
            o.lonText = fields[3];
            // The file holds no degrees; they are derived from the texts at each read, with true
            // for latitude and false for longitude.
            o.decimalLat = convertAPRStoDecimal(o.latText, true);
            o.decimalLon = convertAPRStoDecimal(o.lonText, false);
            ++objectCount_;
        }
        if (got < 4)
            break;
    }

    if (!cut.isEmpty() && warnings) {
        *warnings << QStringLiteral("The info texts of %1 in the object file %2 are longer than "
                                    "%3 bytes and are cut to that length.")
                         .arg(cut.join(QStringLiteral(", ")), path)
                         .arg(maxStoredTextBytes);
    }

    if (!leftOut.isEmpty() && warnings) {
        // Keeps the warning short: of 25 left out, 20 are named, followed by "and 5 more".
        constexpr int shown = 20;
        QString names = leftOut.mid(0, shown).join(QStringLiteral(", "));
        if (leftOut.size() > shown)
            names += QStringLiteral(" and %1 more").arg(leftOut.size() - shown);
        *warnings << QStringLiteral("The object file %1 holds %2 entries, more than the %3 the "
                                    "store takes; left out: %4. The next save of the objects "
                                    "drops them from the file.")
                         .arg(path)
                         .arg(capacity + leftOut.size())
                         .arg(capacity)
                         .arg(names);
    }
    changedNow();
}

void ObjectStore::sortObjects()
{
    // The exchange sort over all pairs, in this order, so that equal names
    // end up exactly where they always have.
    // The exchanges move entries even in a sorted store; only a new order
    // is a change.
    const std::vector<InfoObject> before(objects_.begin(), objects_.begin() + objectCount_);
    // With no name twice the order is the one sorted order, found faster.
    std::vector<InfoObject> sorted = before;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const InfoObject &a, const InfoObject &b) { return a.name < b.name; });
    // Equal names are neighbours after sorting, so comparing neighbours finds any name that occurs
    // twice.
    const bool distinct = std::adjacent_find(sorted.begin(), sorted.end(),
                                             [](const InfoObject &a, const InfoObject &b) {
                                                 return a.name == b.name;
                                             })
                          == sorted.end();
    if (distinct)
        std::move(sorted.begin(), sorted.end(), objects_.begin());
    // Runs only when a name occurs twice, because its order of equal names can differ from a
    // stable sort's: X1, X2, Y, where X1 and X2 share a name, ends as X2, X1, Y. Starting j at i +
    // 1 or skipping exchanges would change that result.
    for (int i = 0; i < objectCount_ && !distinct; ++i) {
        for (int j = 0; j < objectCount_; ++j) {
            if (objects_[std::size_t(i)].name < objects_[std::size_t(j)].name)
                std::swap(objects_[std::size_t(i)], objects_[std::size_t(j)]);
        }
    }
    // Whole entries are compared, so two entries of one name trading places count as a change too.
    if (!std::equal(objects_.begin(), objects_.begin() + objectCount_, before.begin()))
        changedNow();
}

// One entry becomes one line such as "SHOP","The Local Shop","5241.00N","00230.00W" with CR LF.
// Quoting each field lets commas and line ends in a text survive the next read.
QByteArray ObjectStore::objectFileBytes() const
{
    QString out;
    for (int i = 0; i < objectCount_; ++i) {
        const InfoObject &o = objects_[std::size_t(i)];
        out += quoted(o.name) + QLatin1Char(',') + quoted(o.text) + QLatin1Char(',')
               + quoted(o.latText) + QLatin1Char(',') + quoted(o.lonText) + QLatin1String("\r\n");
    }
    // Back in the encoding the file was read in; a new file is UTF-8.
    return encodeFile(out, encodingForWriting(out, fileEncoding_));
}

bool ObjectStore::saveObjects(const QString &applicationDir, QString *error)
{
    const QString path = objectFilePath(applicationDir);
    if (saveBlocked_) {
        if (error)
            *error = torn_.isEmpty()
                         ? QStringLiteral("The object file %1 could not be read at start-up, so "
                                          "it is not overwritten now. The changes are kept until "
                                          "the program ends.")
                               .arg(path)
                         : QStringLiteral("%1, so it is not overwritten now. The changes are "
                                          "kept until the program ends.")
                               .arg(torn_);
        return false;
    }
    QString why;
    if (!writeFileAtomically(path, objectFileBytes(), &why)) {
        if (error)
            *error = QStringLiteral("Cannot write %1: %2").arg(path, why);
        return false;
    }
    // Later saves go to this same file, also when it was only now created.
    loadedFrom_ = path;
    return true;
}

void ObjectStore::getBeaconItem(QString &name, QString &msgText, double &decimalLat,
                                double &decimalLon, QString &lat, QString &lon, qint16 index) const
{
    // An index outside 0 to 2000 leaves the output arguments as they were. The bound is the
    // capacity, so whether the index is a live entry is for the caller to check against count().
    if (index < 0 || index >= capacity)
        return;
    const InfoObject &o = objects_[std::size_t(index)];
    name = o.name;
    msgText = o.text;
    decimalLat = o.decimalLat;
    decimalLon = o.decimalLon;
    lat = o.latText;
    lon = o.lonText;
}

} // namespace guidepost
