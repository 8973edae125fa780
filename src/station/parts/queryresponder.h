#pragma once
// The standard queries the station answers when the add-on leaves them:
// "?APRSP" and "?APRS?" (the position), "?APRSS" (the status), "?APRSO"
// (the live objects), "?APRST" and "?PING?" (the route heard), and the
// general query "?APRS?" heard as a packet (position and status, only
// inside the circle it may name), answered once per sender and text in five
// minutes (of a flood of senders, a bounded number is remembered).

#include "station/codec/packet.h"
#include "station/common/stationclock.h"
#include "station/parts/prunetable.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>

namespace guidepost {

class ObjectBeacon;

class QueryResponder
{
public:
    using Transmit = std::function<void(int port, const QString &path, const QByteArray &info)>;

    struct Beacon
    {
        QString latitude; // APRS text
        QString longitude; // APRS text
        QString symbol; // table and code
        QString status;
    };

    static constexpr qint64 generalQueryMemoryMs = 5 * 60'000;
    // General queries remembered at most, the latest.
    static constexpr qsizetype defaultMaxGeneralQueries = 20'000;

    QueryResponder(StationClock clock, Transmit transmit, const ObjectBeacon &objects);

    void setBeacon(const Beacon &beacon);

    // A message to the station the add-on did not answer.
    void answer(int port, const Packet &packet, const QString &text);
    // A packet of the general query "?APRS?", maybe with the circle of the
    // stations asked: "?APRS? 34.02,-117.15,0200" (degrees, radius in miles).
    void generalQuery(int port, const Packet &packet);
    // Forgets general queries older than five minutes.
    void prune();
    void setMaxGeneralQueries(qsizetype max) { bound_.setMax(max); }
    qsizetype generalQueries() const { return generalQueries_.size(); }
    // General queries forgotten early to keep the bound.
    quint64 dropped() const { return bound_.dropped(); }

private:
    bool sendPosition(int port);
    QByteArray statusReport() const;
    // True when the station stands inside the circle of a general query (or
    // the query names none).
    bool insideCircle(const QByteArray &circle) const;

    StationClock clock_;
    Transmit transmit_;
    const ObjectBeacon &objects_;
    Beacon beacon_;
    QHash<QString, qint64> generalQueries_; // sender (upper)|text -> heard at
    TableBound bound_{defaultMaxGeneralQueries};
};

} // namespace guidepost
