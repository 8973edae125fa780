#pragma once
// Position texts and decimal degrees. APRS text: 5241.00N / 00230.00W;
// dotted text: 52.41.00N / 002.30.00W. Plain functions, no state.

#include <QString>

namespace guidepost {

// Dotted text to degrees, single precision; -1 when the text cannot be read.
float convertLatORLontoDecimal(const QString &LatORLon);

// APRS text to degrees, read by the point; 0 or -1 when it cannot be read.
double convertAPRStoDecimal(const QString &aprs, bool isLat);

// The fixed-width reading used by the map projection: "." after the first
// 2 (latitude) or 3 (longitude) characters, then convertLatORLontoDecimal.
// Returns false when the text is too short.
bool fixedWidthToDecimal(const QString &aprs, bool isLat, float &degrees);

// Degrees to APRS text (withDot false) or dotted text (withDot true).
QString convertDecimaltoLatORLon(double LatORLonDecimal, bool lat, bool withDot);

} // namespace guidepost
