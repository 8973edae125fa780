/*
 * Turns the small text file beside a map picture into the numbers that place positions on it, and
 * writes such files back. The path is file text to corner texts to edges in degrees, and from
 * edges and picture extent to degrees per unit, all kept in the caller's MapState. A refresh first
 * takes extent and image from the host, then calibrateMap loads the file, stores the extent and
 * computes the scale, in that order. Values typed by an operator go through calibrationProblem
 * before writeMapInfo, which does no checking itself.
 */
#include "map/calibration.h"

#include "base/atomicfile.h"
#include "base/files.h"
#include "base/host.h"
#include "map/maplog.h"
#include "map/positions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>

namespace guidepost {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reads up to count values: each ends at a comma or a line end, blanks before
// it are skipped, and a value in double quotes runs to the next quote and may
// hold commas. Stops early at the end of the text.
QStringList readValues(const QString &text, int count)
{
    QStringList values;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto atDelimiter = [&](qsizetype k) {
        return text.at(k) == QLatin1Char(',') || text.at(k) == QLatin1Char('\n');
    };
    // An empty value between two delimiters counts, but a delimiter ending the text adds none:
    // "A,,B" and a line end give three values. The caller can therefore tell a short file by the
    // size of the list.
    while (values.size() < count) {
        while (i < n && isBlank(text.at(i)))
            ++i;
        if (i >= n)
            break;
        QString value;
        if (text.at(i) == QLatin1Char('"')) {
            const qsizetype close = text.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote the value runs to the end of the text, line ends included.
            const qsizetype end = close < 0 ? n : close;
            value = text.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            // Whatever stands between the closing quote and the delimiter is dropped.
            while (i < n && !atDelimiter(i))
                ++i;
        } else {
            const qsizetype start = i;
            while (i < n && !atDelimiter(i))
                ++i;
            // Lines may end in CR LF; the CR is cut here with trailing blanks, since
            // convertLatORLontoDecimal takes the last character as the hemisphere.
            value = text.mid(start, i - start);
            while (!value.isEmpty() && (isBlank(value.back()) || value.back() == QLatin1Char('\r')))
                value.chop(1);
        }
        if (i < n)
            ++i; // the delimiter
        values << value;
    }
    return values;
}

// The hemisphere letter, not the order in the file, picks the slot: for corner 1, "52.41.00N" goes
// to slot 2 and "002.30.00W" to slot 3, so a pair may stand longitude first. A text with neither N
// nor S goes to the longitude slot. Upper case is needed because the conversion knows only capital
// letters.
void assignCorner(MapState &map, int corner, const QString &value)
{
    const QString v = value.toUpper();
    const bool isLat = v.contains(QLatin1Char('S')) || v.contains(QLatin1Char('N'));
    map.cornerTexts[std::size_t(corner * 2 + (isLat ? 0 : 1))] = v;
}

} // namespace

QString mapInfoFileName(const QString &mapFileName)
{
    // Without a slash the index is -1, so the folder comes out empty and the name is the whole
    // text. "maps/uk.v2.bmp" gives "maps/uk.inf".
    const qsizetype slash = mapFileName.lastIndexOf(QLatin1Char('/'));
    const QString folder = mapFileName.left(slash + 1);
    const QString name = mapFileName.mid(slash + 1);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return folder + name.left(dot + 1) + QStringLiteral("inf");
}

bool loadMapInfo(MapState &map, const QString &mapFileName)
{
    const QString wanted = mapInfoFileName(mapFileName);
    // Named without regard to letter case, as on the system the calibration
    // files come from.
    const QFileInfo wantedInfo(wanted);
    const QString path = findFileAnyCase(wantedInfo.path(), wantedInfo.fileName());
    QByteArray bytes;
    const FileRead read = path.isEmpty() ? FileRead{} : readWholeFile(path, bytes);
    const bool readOk = read.ok;
    if (!read.opened) {
        qCWarning(lcMap).noquote() << "No calibration file" << wanted;
        return false;
    }

    // Only the first five values are wanted; the rest of the file is not read.
    const QStringList values = readValues(QString::fromLatin1(bytes), 5);
    // Values 0 and 1 belong to the top left corner, 2 and 3 to the bottom right.
    for (int k = 0; k < values.size() && k < 4; ++k)
        assignCorner(map, k / 2, values.at(k));
    if (values.size() >= 5)
        map.mapTitle = values.at(4);
    // The edges are set only past this point, so they change all four together or not at all. A
    // read that failed midway ends here too, even with five values.
    if (!readOk || values.size() < 5) {
        qCWarning(lcMap).noquote()
            << "Calibration file" << path << "holds" << values.size() << "of its five values";
        return false;
    }

    map.topLat = convertLatORLontoDecimal(map.cornerTexts[0]);
    map.leftLon = convertLatORLontoDecimal(map.cornerTexts[1]);
    map.bottomLat = convertLatORLontoDecimal(map.cornerTexts[2]);
    map.rightLon = convertLatORLontoDecimal(map.cornerTexts[3]);
    return true;
}

// Stricter than the conversion it ends in: a text must match the whole form, fit the axis asked
// for and lie within range before its value counts.
std::optional<double> readCornerText(const QString &text, bool isLat)
{
    // The reader takes the degrees up to the first point and the minutes
    // up to the hemisphere letter; anything else between is misread.
    static const QRegularExpression form(
        QStringLiteral("^\\s*(\\d+)\\.(\\d+(?:\\.\\d*)?)?\\s*([NSEW])\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    QString t = text;
    t.replace(u',', u'.');
    const auto m = form.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const QChar h = m.captured(3).at(0).toUpper();
    if ((h == u'N' || h == u'S') != isLat)
        return std::nullopt;
    const double degrees = m.captured(1).toDouble();
    const double minutes = m.captured(2).toDouble();
    // This catches decimal degrees typed by mistake: "52.75N" would be read as 52 degrees 75
    // minutes, that is 53.25.
    if (minutes >= 60.0)
        return std::nullopt;
    // The same conversion as in loadMapInfo, so the value checked is the one the map will use:
    // "52.41.00n" gives 52 + 41/60, about 52.6833.
    const double value = double(convertLatORLontoDecimal(t.trimmed().toUpper()));
    // Both tests are needed. "90.30N" passes on its degrees but comes to 90.5, while a degree
    // number too large for a float converts to -1, which only the test of the degrees turns away.
    if (std::abs(value) > (isLat ? 90.0 : 180.0) || degrees > (isLat ? 90.0 : 180.0))
        return std::nullopt;
    return value;
}

// Returns the first problem found. A list that is too short needs no test of its own: value()
// gives an empty text for a missing entry, which is reported as not being a position.
QString calibrationProblem(const QStringList &v)
{
    // Only marked for translation here; the text is looked up when a message is built, so the
    // static table does not fix the language.
    static const char *names[] = {QT_TRANSLATE_NOOP("Calibration", "top left latitude"),
                                  QT_TRANSLATE_NOOP("Calibration", "top left longitude"),
                                  QT_TRANSLATE_NOOP("Calibration", "bottom right latitude"),
                                  QT_TRANSLATE_NOOP("Calibration", "bottom right longitude")};
    std::optional<double> d[4];
    for (int i = 0; i < 4; ++i) {
        d[i] = readCornerText(v.value(i), i % 2 == 0);
        if (!d[i])
            return QCoreApplication::translate("Calibration",
                                               "The calibration's %1 \"%2\" is not a position "
                                               "like %3")
                .arg(QCoreApplication::translate("Calibration", names[i]), v.value(i),
                     i % 2 == 0 ? QStringLiteral("52.41.00N") : QStringLiteral("002.30.00W"));
    }
    // Equal edges are refused as well, as they leave no span to scale by.
    if (*d[0] <= *d[2])
        return QCoreApplication::translate(
            "Calibration", "The calibration's top left corner must lie north of its bottom right "
                           "corner");
    // Projection looks for longitudes from the left edge up to the right one, so a map from 170
    // east to 170 west (170 and -170) is refused.
    if (*d[1] >= *d[3])
        return QCoreApplication::translate(
            "Calibration", "The calibration's top left corner must lie west of its bottom right "
                           "corner");
    // The reader ends a quoted value at the next quote, so the title would be cut short there.
    if (v.value(4).contains(u'"'))
        return QCoreApplication::translate("Calibration",
                                           "The map title may not hold a double quote");
    return {};
}

bool writeMapInfo(const QString &mapFileName, const QStringList &values, QString *why)
{
    QByteArray text;
    // A comma would end the value in the file: the corner takes the point
    // the reader takes for it.
    for (int i = 0; i < 4; ++i)
        text += values.value(i).trimmed().toUpper().replace(u',', u'.').toLatin1() + "\r\n";
    // The quotes let the title hold commas. Latin-1 is what loadMapInfo decodes.
    text += '"' + values.value(4).toLatin1() + "\"\r\n";
    return writeFileAtomically(mapInfoFileName(mapFileName), text, why);
}

// Needs the edges and the extent in place. The spans run left minus right and top minus bottom, so
// that edge minus unit times distance moves into the picture: edges -6 and 2 over 800 units give
// -0.01, and x = 100 lies at -6 + 1 = -5.
void computeMapScale(MapState &map)
{
    const float lonSpan = map.leftLon - map.rightLon;
    // With no span the edge itself is spread over the extent, as if the opposite edge were 0.
    map.lonPerUnit = lonSpan != 0.0f ? lonSpan / map.mapExtentX : map.leftLon / map.mapExtentX;
    const float latSpan = map.topLat - map.bottomLat;
    map.latPerUnit = latSpan != 0.0f ? latSpan / map.mapExtentY : map.topLat / map.mapExtentY;
    // Projection divides by these, so a scale of 0 becomes 1; that is the case while all edges are
    // still 0.
    if (map.lonPerUnit == 0.0f)
        map.lonPerUnit = 1.0f;
    if (map.latPerUnit == 0.0f)
        map.latPerUnit = 1.0f;
}

MapGrab takeMapFromHost(UivMap &host)
{
    MapGrab g;
    g.extentWidth = host.mapWidth32();
    g.extentHeight = host.mapHeight32();

    qint32 left = 0, top = 0, width = host.mapWidth32(), height = host.mapHeight32();
    QString text;
    qint32 a = 0, b = 0, c = 0;
    g.copied = host.CopyMapToClipboard(left, top, width, height, text, a, b, c);
    // The extent is already filled in, but the image stays invalid, so callers must look at copied
    // first.
    if (!g.copied)
        return g;
    g.image = host.handedOverImage();
    host.releaseHandover();
    return g;
}

bool calibrateMap(MapState &map, UivMap &host, qint32 extentWidth, qint32 extentHeight)
{
    // A failed load does not end the work: the former edges are scaled to the new picture's
    // extent, and the caller learns of the failure from the result.
    const bool loaded = loadMapInfo(map, host.MapFileName());
    map.mapExtentX = float(extentWidth);
    map.mapExtentY = float(extentHeight);
    computeMapScale(map);
    return loaded;
}

} // namespace guidepost
