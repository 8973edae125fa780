#pragma once
// The stations heard: for each callsign the port and KISS channel it was
// last heard on, when, how often, and its last position when a packet gave
// one. Replies go out on the channel their addressee was heard on; the
// list itself is there to be read (a snapshot) by whoever shows it.

#include "station/codec/positionreport.h"
#include "station/common/stationclock.h"
#include "station/parts/prunetable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <optional>

namespace guidepost {

struct Packet;

class HeardStations
{
public:
    struct Station
    {
        QString callsign; // upper case
        int port = 0;
        int channel = 0; // KISS TNC port, 0 on a port without channels
        // On the interval clock inside; a snapshot gives it on the wall clock.
        qint64 lastHeardMs = 0;
        quint64 count = 0; // packets heard from it
        std::optional<aprs::Position> position;
    };

    // A station not heard for keepMs is forgotten on the next prune; of a
    // flood of callsigns at most maxStations are kept, the latest heard.
    static constexpr qint64 defaultKeepMs = 24 * 3600 * 1000LL;
    static constexpr qsizetype defaultMaxStations = 10'000;

    // Intervals (pruning) run on clock; the times a snapshot gives are on
    // wall, when given, so that a step of the system clock neither forgets
    // stations nor shows them heard at a time of the station's own.
    explicit HeardStations(StationClock clock, WallClock wall = {});

    void setLimits(qint64 keepMs, qsizetype maxStations);

    // The packet's source was heard on port now.
    void heard(int port, const Packet &packet);
    // The KISS channel callsign was last heard on over port (a station
    // heard on the radio and, gated, on APRS-IS keeps its radio's channel).
    std::optional<int> channel(int port, const QString &callsign) const;
    // Every station heard, the latest first, its time on the wall clock.
    QList<Station> snapshot() const;
    qsizetype size() const { return stations_.size(); }
    // Stations forgotten to keep the bound (a flood of callsigns).
    quint64 dropped() const { return bound_.dropped(); }
    // Forgets the stations not heard for keepMs.
    void prune();

private:
    StationClock clock_;
    WallClock wall_;
    qint64 keepMs_ = defaultKeepMs;
    TableBound bound_{defaultMaxStations};
    struct Entry
    {
        Station station;
        QVarLengthArray<std::pair<int, int>, 2> channels; // (port, channel) of each port
    };
    QHash<QString, Entry> stations_; // callsign (upper) -> what was heard
};

using HeardStation = HeardStations::Station;

} // namespace guidepost
