#pragma once
// The main window's map calibration and pointer position: the corners read
// from the calibration file, the picture's extent, the scale, and the point
// under the pointer.

#include <QString>

#include <array>

namespace guidepost {

struct MapState
{
    // Calibration
    float topLat = 0.0f;
    float leftLon = 0.0f;
    float bottomLat = 0.0f;
    float rightLon = 0.0f;
    float mapExtentX = 0.0f;
    float mapExtentY = 0.0f;
    float lonPerUnit = 0.0f;
    float latPerUnit = 0.0f;
    std::array<QString, 4> cornerTexts; // c1 lat, c1 lon, c2 lat, c2 lon
    QString mapTitle;

    // Pointer read-out
    double pointerLat = 0.0;
    double pointerLon = 0.0;
    QString pointerLatText;
    QString pointerLonText;
};

} // namespace guidepost
