#pragma once
// The time the station's parts run on: milliseconds since the epoch, UTC.
// The station hands each part its own clock; tests hand one they move by
// hand, so nothing waits for real seconds.

#include <QtGlobal>

#include <functional>

namespace guidepost {

using StationClock = std::function<qint64()>;

} // namespace guidepost
