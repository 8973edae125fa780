#pragma once
// Map calibration: the calibration file beside a map image, the scale in
// degrees per picture unit, and the window-free steps of the map refresh.

#include "map/mapstate.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace guidepost {

class UivMap;

// The calibration file for a map file: the file name up to and including
// its first ".", then "inf" ("uk.bmp" gives "uk.inf"). The folder is kept as
// it stands, so dotted folders such as ~/.local do not change the result.
QString mapInfoFileName(const QString &mapFileName);

// Reads the calibration file of mapFileName into map: the corner texts, the
// title and the four edges. A missing or short file returns false; then the
// edges keep their former values, and the texts keep whatever was read.
bool loadMapInfo(MapState &map, const QString &mapFileName);

// One corner value as loadMapInfo reads it: degrees, a point, minutes with
// optional decimals, the hemisphere ("52.41.00N", "2.30W", "89.59.75S");
// nothing for a text the map would misread or that lies off the globe.
std::optional<double> readCornerText(const QString &text, bool isLat);

// What is wrong with the five calibration values (top left latitude and
// longitude, bottom right latitude and longitude, title); empty when the
// map will read them as meant.
QString calibrationProblem(const QStringList &values);

// Writes the calibration file of mapFileName from the five values, as
// loadMapInfo reads it back (a comma in a corner written as a point). False with why set when it
// cannot.
bool writeMapInfo(const QString &mapFileName, const QStringList &values, QString *why);

// Degrees per picture unit from the edges and the extent.
void computeMapScale(MapState &map);

// What the host handed over for a map refresh.
struct MapGrab
{
    qint32 extentWidth = 0; // picture units across, as the host reports them
    qint32 extentHeight = 0; // picture units down
    bool copied = false; // false: the refresh ends here
    QVariant image; // the handed-over image (a QImage in the windows program)
};

// Asks the host for its map's extent and image; the handover is released
// once the image is taken.
MapGrab takeMapFromHost(UivMap &host);

// The calibration steps of a refresh: reads the calibration file of the
// host's map, takes the extent and computes the scale. Returns false when the
// calibration file could not be read (the former edges stay).
bool calibrateMap(MapState &map, UivMap &host, qint32 extentWidth, qint32 extentHeight);

} // namespace guidepost
