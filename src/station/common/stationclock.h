#pragma once
// The time the station's parts run on: milliseconds on a clock that only
// goes forward (the system clock may be stepped; an interval must not be),
// so a value means nothing but its distance to another. Time stamps that go
// on the air come from a WallClock. The station hands each part its clocks;
// tests hand ones they move by hand, so nothing waits for real seconds.

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>

#include <functional>

namespace guidepost {

using StationClock = std::function<qint64()>;
// The wall clock, UTC milliseconds since the epoch.
using WallClock = std::function<qint64()>;

// The clocks a station runs on: a test's wall clock or the system's, and for
// intervals a test's own, else the test's wall clock, else the monotonic
// clock (a step of the system clock moves no interval).
class StationClocks
{
public:
    StationClocks() { steady_.start(); }

    void set(std::function<QDateTime()> wall, std::function<qint64()> intervals = {})
    {
        wall_ = std::move(wall);
        intervals_ = std::move(intervals);
    }
    qint64 wallMs() const
    {
        return wall_ ? wall_().toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
    }
    qint64 intervalMs() const
    {
        if (intervals_)
            return intervals_();
        return wall_ ? wall_().toMSecsSinceEpoch() : steadyBase + steady_.elapsed();
    }

private:
    // Far from 0, which some parts take for "never".
    static constexpr qint64 steadyBase = qint64(1) << 40;
    std::function<QDateTime()> wall_;
    std::function<qint64()> intervals_;
    QElapsedTimer steady_;
};

} // namespace guidepost
