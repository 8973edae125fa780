#pragma once
// The time the station's parts run on: milliseconds on a clock that only
// goes forward (the system clock may be stepped; an interval must not be),
// so a value means nothing but its distance to another. Time stamps that go
// on the air come from a WallClock. The station hands each part its clocks;
// tests hand ones they move by hand, so nothing waits for real seconds.

#include <QtGlobal>

#include <functional>

namespace guidepost {

using StationClock = std::function<qint64()>;
// The wall clock, UTC milliseconds since the epoch.
using WallClock = std::function<qint64()>;

} // namespace guidepost
