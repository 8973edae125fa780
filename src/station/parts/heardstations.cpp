#include "station/parts/heardstations.h"

#include "station/codec/packet.h"
#include "station/parts/prunetable.h"

#include <algorithm>

namespace guidepost {

HeardStations::HeardStations(StationClock clock)
    : clock_(std::move(clock))
{
}

void HeardStations::setLimits(qint64 keepMs, qsizetype maxStations)
{
    keepMs_ = keepMs;
    max_ = std::max<qsizetype>(1, maxStations);
}

void HeardStations::heard(int port, const Packet &packet)
{
    const QString callsign = packet.source.toUpper();
    Station &s = stations_[callsign];
    s.callsign = callsign;
    s.port = port;
    s.channel = packet.channel;
    s.lastHeardMs = clock_();
    ++s.count;
    if (auto p = aprs::reportedPosition(packet.info))
        s.position = p;
    if (stations_.size() > max_)
        shrink(callsign);
}

std::optional<int> HeardStations::channel(int port, const QString &callsign) const
{
    const auto it = stations_.constFind(callsign.toUpper());
    if (it == stations_.constEnd() || it->port != port)
        return std::nullopt;
    return it->channel;
}

QList<HeardStations::Station> HeardStations::snapshot() const
{
    QList<Station> out;
    out.reserve(stations_.size());
    for (const Station &s : stations_)
        out << s;
    std::sort(out.begin(), out.end(), [](const Station &a, const Station &b) {
        return a.lastHeardMs != b.lastHeardMs ? a.lastHeardMs > b.lastHeardMs
                                              : a.callsign < b.callsign;
    });
    return out;
}

void HeardStations::prune()
{
    const qint64 now = clock_();
    pruneTable(stations_, [&](const Station &s) { return now - s.lastHeardMs >= keepMs_; });
}

void HeardStations::shrink(const QString &latest)
{
    // A flood of callsigns: the oldest tenth goes at once, so that the
    // sort is paid once per many new senders, not for each.
    QList<qint64> times;
    times.reserve(stations_.size());
    for (const Station &s : std::as_const(stations_))
        times << s.lastHeardMs;
    const qsizetype keep = max_ - max_ / 10;
    std::nth_element(times.begin(), times.begin() + (times.size() - keep), times.end());
    const qint64 cut = times.at(times.size() - keep);
    pruneTable(stations_, [&](const Station &s) { return s.lastHeardMs < cut; });
    // Those heard in the same millisecond as the cut: any of them.
    for (auto it = stations_.begin(); stations_.size() > keep && it != stations_.end();)
        it = it.key() != latest && it->lastHeardMs == cut ? stations_.erase(it) : std::next(it);
}

} // namespace guidepost
