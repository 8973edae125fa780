/*
 * Converts between position texts and picture units, using the edges and scale that calibration
 * left in MapState. Forward, each axis is read, tested against its edges and divided by the scale;
 * backward, the pointer's distance is multiplied by the scale and taken from the top or left edge.
 * The scale must be computed before either direction is used.
 */
#include "map/projection.h"

#include "base/rounding.h"
#include "map/positions.h"

#include <cmath>
#include <limits>

namespace guidepost {

namespace {

double roundTo(double x, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return roundHalfEven(x * scale) / scale;
}

} // namespace

qint32 convertLatORLontoXY(const QString &LatORLon, float Unit, float maxUnit, float minUnit,
                           bool lat)
{
    float v = 0.0f;
    if (!fixedWidthToDecimal(LatORLon, lat, v))
        return -1;
    // Longitude grows towards the right, so its maxUnit is the left edge and the smaller number;
    // the test is turned round for it.
    const bool onMap = lat ? (minUnit <= v && v <= maxUnit) : (maxUnit <= v && v <= minUnit);
    if (!onMap)
        return -1;
    // The signs cancel on both axes: left edge -6, unit -0.01 and v = -5 give -1 / -0.01 = 100.
    const float d = (maxUnit - v) / Unit;
    if (!std::isfinite(d))
        return -1;
    // Five decimals first, to drop single-precision noise: 99.500001 becomes 99.5 and is then
    // rounded as a true half.
    const double rounded = roundHalfEven(roundTo(double(d), 5));
    // Converting a double outside the range of qint32 is undefined, so it is tested before the
    // cast.
    if (rounded > double(std::numeric_limits<qint32>::max())
        || rounded < double(std::numeric_limits<qint32>::min()))
        return -1;
    return qint32(rounded);
}

std::optional<QPoint> projectObject(const MapState &map, const QString &latText,
                                    const QString &lonText)
{
    const qint32 y = convertLatORLontoXY(latText, map.latPerUnit, map.topLat, map.bottomLat, true);
    const qint32 x = convertLatORLontoXY(lonText, map.lonPerUnit, map.leftLon, map.rightLon, false);
    if (x == -1 || y == -1)
        return std::nullopt;
    return QPoint(x, y);
}

PointerReadout pointerReadout(const MapState &map, float x, float y)
{
    // The offsets are formed in single precision and rounded to seven decimals before the
    // subtraction in double. The pointer is not held to the picture; beyond it the position is
    // carried on linearly.
    const float xProduct = map.lonPerUnit * x;
    const float yProduct = map.latPerUnit * y;
    const double xOffset = roundTo(double(xProduct), 7);
    const double yOffset = roundTo(double(yProduct), 7);

    PointerReadout r;
    r.pointerLon = double(map.leftLon) - xOffset;
    r.pointerLat = double(map.topLat) - yOffset;
    r.caption = QStringLiteral("UI-Guidepost - ") + map.mapTitle + QStringLiteral(" - ")
                + QStringLiteral("Lat ") + convertDecimaltoLatORLon(r.pointerLat, true, true)
                + QStringLiteral(" Long ") + convertDecimaltoLatORLon(r.pointerLon, false, true);
    // Without the dot these are APRS texts, the form projectObject reads.
    r.pointerLatText = convertDecimaltoLatORLon(r.pointerLat, true, false);
    r.pointerLonText = convertDecimaltoLatORLon(r.pointerLon, false, false);
    return r;
}

void applyPointer(MapState &map, const PointerReadout &readout)
{
    map.pointerLat = readout.pointerLat;
    map.pointerLon = readout.pointerLon;
    map.pointerLatText = readout.pointerLatText;
    map.pointerLonText = readout.pointerLonText;
}

} // namespace guidepost
