#pragma once
// Between positions and picture units: the forward projection of an object
// onto the map and the pointer read-out, both linear between the calibrated
// edges.

#include "map/mapstate.h"

#include <QPoint>
#include <QString>

#include <optional>

namespace guidepost {

// One axis of the forward projection: the picture coordinate of an APRS
// position text, or -1 when it cannot be read or lies off the map.
qint32 convertLatORLontoXY(const QString &LatORLon, float Unit, float maxUnit, float minUnit,
                           bool lat);

// Where an object is drawn, in picture units; nothing when it is off the map.
std::optional<QPoint> projectObject(const MapState &map, const QString &latText,
                                    const QString &lonText);

// The position under the pointer and the window caption that shows it.
struct PointerReadout
{
    double pointerLat = 0.0;
    double pointerLon = 0.0;
    QString pointerLatText; // APRS text
    QString pointerLonText;
    QString caption; // "UI-Guidepost - title - Lat 51.30.00N Long 002.00.00W"
};

PointerReadout pointerReadout(const MapState &map, float x, float y);

// Keeps a read-out as the last pointer position, for placing an object.
void applyPointer(MapState &map, const PointerReadout &readout);

} // namespace guidepost
