/*
 * Keeps one entry per callsign, refreshed by each packet heard, from which replies find their
 * channel and a display gets a sorted list. An entry holds the latest reception overall and,
 * separately, the latest channel on each port. Entries leave by age in prune or by number in
 * heard.
 */
#include "station/parts/heardstations.h"

#include "station/codec/packet.h"

#include <algorithm>

namespace guidepost {

HeardStations::HeardStations(StationClock clock, WallClock wall)
    : clock_(std::move(clock))
    , wall_(std::move(wall))
{
}

void HeardStations::setLimits(qint64 keepMs, qsizetype maxStations)
{
    keepMs_ = keepMs;
    bound_.setMax(maxStations);
}

void HeardStations::heard(int port, const Packet &packet)
{
    // Most callsigns heard are upper case already: no copy for them.
    const bool upper = std::none_of(packet.source.cbegin(), packet.source.cend(),
                                    [](QChar c) { return c.isLower(); });
    const QString callsign = upper ? packet.source : packet.source.toUpper();
    Entry &e = stations_[callsign];
    Station &s = e.station;
    if (s.callsign.isEmpty())
        s.callsign = callsign;
    s.port = port;
    s.channel = packet.channel;
    s.lastHeardMs = clock_();
    ++s.count;
    // A packet without a position leaves the last known one standing.
    if (auto p = aprs::reportedPosition(packet.info))
        s.position = p;
    // One pair per port: heard on port 1 channel 2 and then on port 5 channel 0, the station still
    // answers 2 for port 1.
    auto known = std::find_if(e.channels.begin(), e.channels.end(),
                              [port](const auto &c) { return c.first == port; });
    if (known == e.channels.end())
        e.channels.append({port, packet.channel});
    else
        known->second = packet.channel;
    // A flood of callsigns: the least recently heard go, never the one just
    // heard (many may share its millisecond).
    bound_.enforce(
        stations_, [](const Entry &x) { return x.station.lastHeardMs; },
        [&callsign](const QString &key, const Entry &) { return key == callsign; });
}

std::optional<int> HeardStations::channel(int port, const QString &callsign) const
{
    const auto it = stations_.constFind(callsign.toUpper());
    if (it == stations_.constEnd())
        return std::nullopt;
    for (const auto &[p, channel] : it->channels)
        if (p == port)
            return channel;
    return std::nullopt;
}

QList<HeardStations::Station> HeardStations::snapshot() const
{
    QList<Station> out;
    out.reserve(stations_.size());
    // One offset moves all times to the wall clock: with the interval clock at 5000 and the wall
    // at 905000, a station heard at 3000 shows 903000.
    const qint64 toWall = wall_ ? wall_() - clock_() : 0;
    for (const Entry &e : stations_) {
        out << e.station;
        out.last().lastHeardMs += toWall;
    }
    // Equal times fall back to the callsign, since the hash gives no dependable order.
    std::sort(out.begin(), out.end(), [](const Station &a, const Station &b) {
        return a.lastHeardMs != b.lastHeardMs ? a.lastHeardMs > b.lastHeardMs
                                              : a.callsign < b.callsign;
    });
    return out;
}

void HeardStations::prune()
{
    const qint64 now = clock_();
    pruneTable(stations_, [&](const Entry &e) { return now - e.station.lastHeardMs >= keepMs_; });
}

} // namespace guidepost
