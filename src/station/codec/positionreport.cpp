/*
 * Reads the coordinates out of a position report's information field. The first byte tells where
 * the position starts, and the byte found there, with the length left, decides between the plain
 * and the compressed form. Anything malformed or off the globe gives nothing.
 */
#include "station/codec/positionreport.h"

#include <QByteArrayView>

#include <algorithm>
#include <cmath>

namespace guidepost::aprs {

std::optional<Position> reportedPosition(const QByteArray &info)
{
    if (info.isEmpty())
        return std::nullopt;
    qsizetype at = 0;
    if (info[0] == '!' || info[0] == '=')
        at = 1;
    else if (info[0] == '/' || info[0] == '@')
        at = 8; // after the DDHHMMz / HHMMSSh timestamp
    else
        return std::nullopt;
    // The cut to info.size() keeps sliced in range when a timestamped report is shorter than its
    // header; rest is then empty and both forms fail on length.
    const QByteArrayView rest = QByteArrayView(info).sliced(std::min(at, info.size()));
    // 19 bytes are 8 of latitude, the symbol table, 9 of longitude and the symbol.
    if (rest.size() >= 19 && rest[0] >= '0' && rest[0] <= '9') {
        // DDMM.hhN/DDDMM.hhW, read from the bytes: every packet heard with a
        // position passes here, and a text for each would double its cost.
        auto coordinate = [](QByteArrayView t, int degreeDigits, char positive, char negative,
                             double limit) -> std::optional<double> {
            // Holds the digits without the point: six for a latitude, seven for a longitude.
            int digits[8] = {};
            int n = 0;
            for (qsizetype i = 0; i < degreeDigits + 5; ++i) {
                if (i == degreeDigits + 2) {
                    if (t[i] != '.')
                        return std::nullopt;
                    continue;
                }
                if (t[i] < '0' || t[i] > '9')
                    return std::nullopt;
                digits[n++] = t[i] - '0';
            }
            const char hemi = t[degreeDigits + 5];
            if (hemi != positive && hemi != negative)
                return std::nullopt;
            int degrees = 0;
            for (int i = 0; i < degreeDigits; ++i)
                degrees = degrees * 10 + digits[i];
            const double minutes = digits[degreeDigits] * 10 + digits[degreeDigits + 1]
                                   + digits[degreeDigits + 2] / 10.0
                                   + digits[degreeDigits + 3] / 100.0;
            // "4930.00N" gives 49 + 30.00 / 60 = 49.5; with "S" it becomes -49.5.
            const double value = degrees + minutes / 60.0;
            if (minutes >= 60.0 || value > limit)
                return std::nullopt;
            return hemi == negative ? -value : value;
        };
        const auto lat = coordinate(rest.first(8), 2, 'N', 'S', 90.0);
        const auto lon = coordinate(rest.sliced(9, 9), 3, 'E', 'W', 180.0);
        if (!lat || !lon)
            return std::nullopt;
        return Position{*lat, *lon};
    }
    if (rest.size() >= 13) {
        // Compressed: table, four base-91 digits of each coordinate.
        auto base91 = [&](qsizetype from) -> std::optional<double> {
            // Each character counts 0 to 90 from "!", the most significant first, so "!!!!" is 0
            // and "{{{{" is 91^4 - 1 = 68574960.
            double v = 0;
            for (qsizetype i = from; i < from + 4; ++i) {
                const int c = int(uchar(rest[i])) - 33;
                if (c < 0 || c > 90)
                    return std::nullopt;
                v = v * 91 + c;
            }
            return v;
        };
        const auto y = base91(1), x = base91(5);
        if (!y || !x)
            return std::nullopt;
        const Position p{90.0 - *y / 380926.0, -180.0 + *x / 190463.0};
        // Four digits reach slightly past the globe: 68574960 / 380926 is about 180.02, which
        // would put the latitude at -90.02.
        if (std::abs(p.latitude) > 90.0 || std::abs(p.longitude) > 180.0)
            return std::nullopt;
        return p;
    }
    return std::nullopt;
}

} // namespace guidepost::aprs
