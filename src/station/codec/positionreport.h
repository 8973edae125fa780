#pragma once
// The position a station heard reports: position reports ("!", "=", "/"
// and "@"), plain or compressed. Pure functions, no state.

#include <QByteArray>

#include <optional>

namespace guidepost::aprs {

struct Position
{
    double latitude = 0;
    double longitude = 0;
};

// Nothing for other packets and unreadable positions.
std::optional<Position> reportedPosition(const QByteArray &info);

} // namespace guidepost::aprs
