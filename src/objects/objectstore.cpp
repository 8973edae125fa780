#include "objects/objectstore.h"

#include "map/positions.h"
#include "base/encoding.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace guidepost {

namespace {

const QString objectFileName = QStringLiteral("guidepost.obj");

// Splits the object file into its fields: a comma or a line end separates
// two fields; a quoted field runs to its closing quote, commas and line ends
// inside it belong to the text, and "" inside it stands for one quote.
class FieldReader
{
public:
    explicit FieldReader(QString text) : text_(std::move(text)) {}

    bool next(QString &field)
    {
        if (pos_ >= text_.size())
            return false;
        skipSpaces();
        field.clear();
        if (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('"')) {
            ++pos_;
            while (pos_ < text_.size()) {
                const QChar c = text_.at(pos_++);
                if (c != QLatin1Char('"')) {
                    field += c;
                } else if (pos_ < text_.size() && text_.at(pos_) == QLatin1Char('"')) {
                    field += c;
                    ++pos_;
                } else {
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
            while (field.endsWith(QLatin1Char(' ')))
                field.chop(1);
        }
        skipSeparator();
        return true;
    }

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
};

QString quoted(const QString &field)
{
    QString text = field;
    text.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QString ObjectStore::objectFilePath(const QString &applicationDir) const
{
    if (!loadedFrom_.isEmpty() && QFile::exists(loadedFrom_))
        return loadedFrom_;
    const QString found = findFileAnyCase(applicationDir, objectFileName);
    return found.isEmpty() ? QDir(applicationDir).filePath(objectFileName) : found;
}

FileResult ObjectStore::loadObjects(const QString &applicationDir, QStringList *warnings)
{
    objectCount = 0;
    loadedFrom_.clear();
    fileEncoding_ = TextEncoding::Utf8;
    const QString path = findFileAnyCase(applicationDir, objectFileName);
    if (path.isEmpty()) {
        saveBlocked_ = false;
        return {};
    }

    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        saveBlocked_ = true;
        return FileResult::failure(
            QStringLiteral("Cannot read the object file %1: %2. The objects are not loaded, "
                           "and the file will not be overwritten until the next start.")
                .arg(path, file.errorString()));
    }
    saveBlocked_ = false;
    loadedFrom_ = path;
    readObjects(bytes, path, warnings);
    return {};
}

void ObjectStore::readObjects(const QByteArray &bytes, const QString &path, QStringList *warnings)
{
    objectCount = 0;
    FieldReader reader(decodeText(bytes, &fileEncoding_));
    QStringList leftOut;
    QStringList cut;
    QString fields[4];
    for (;;) {
        reader.skipBlankLines();
        int got = 0;
        while (got < 4 && reader.next(fields[got]))
            ++got;
        if (got == 0)
            break;
        for (int k = got; k < 4; ++k)
            fields[k].clear();
        if (got < 4 && warnings) {
            *warnings << QStringLiteral("The last entry of the object file %1 (\"%2\") has only "
                                        "%3 of its 4 fields; the missing ones are left empty.")
                             .arg(path, fields[0])
                             .arg(got);
        }
        if (objectCount >= capacity) {
            leftOut << fields[0];
        } else {
            InfoObject &o = objects[objectCount];
            o.name = fields[0];
            o.text = fields[1];
            if (boundStoredText(o.text))
                cut << o.name;
            o.latText = fields[2];
            o.lonText = fields[3];
            o.decimalLat = convertAPRStoDecimal(o.latText, true);
            o.decimalLon = convertAPRStoDecimal(o.lonText, false);
            ++objectCount;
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
}

void ObjectStore::sortObjects()
{
    // The exchange sort over all pairs, in this order, so that equal names
    // end up exactly where they always have.
    for (int i = 0; i < objectCount; ++i) {
        for (int j = 0; j < objectCount; ++j) {
            if (objects[i].name < objects[j].name)
                std::swap(objects[i], objects[j]);
        }
    }
}

QByteArray ObjectStore::objectFileBytes() const
{
    QString out;
    const int count = qBound(0, int(objectCount), capacity);
    for (int i = 0; i < count; ++i) {
        const InfoObject &o = objects[i];
        out += quoted(o.name) + QLatin1Char(',') + quoted(o.text) + QLatin1Char(',')
            + quoted(o.latText) + QLatin1Char(',') + quoted(o.lonText) + QLatin1String("\r\n");
    }
    // Back in the encoding the file was read in; a new file is UTF-8.
    return encodeFile(out, encodingForWriting(out, fileEncoding_));
}

FileResult ObjectStore::saveObjects(const QString &applicationDir)
{
    const QString path = objectFilePath(applicationDir);
    if (saveBlocked_)
        return FileResult::failure(
            QStringLiteral("The object file %1 could not be read at start-up, so it is not "
                           "overwritten now. The changes are kept until the program ends.")
                .arg(path));
    const FileResult r = writeFileAtomically(path, objectFileBytes());
    if (r)
        loadedFrom_ = path;
    return r;
}

void ObjectStore::getBeaconItem(QString &name, QString &msgText, double &decimalLat,
                                double &decimalLon, QString &lat, QString &lon, qint16 index) const
{
    if (index < 0 || index >= capacity)
        return;
    const InfoObject &o = objects[index];
    name = o.name;
    msgText = o.text;
    decimalLat = o.decimalLat;
    decimalLon = o.decimalLon;
    lat = o.latText;
    lon = o.lonText;
}

void ObjectStore::setBeaconItem(const QString &name, const QString &msgText, double decimalLat,
                                double decimalLon, const QString &lat, const QString &lon,
                                qint16 index)
{
    if (index < 0 || index >= capacity)
        return;
    objects[index] = InfoObject{name, msgText, lat, lon, decimalLat, decimalLon};
}

} // namespace guidepost
