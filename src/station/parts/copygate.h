#pragma once
// The gate for identical copies: digipeaters and APRS-IS drop a copy that
// follows an identical one within 30 seconds, so the station holds such a
// copy back (once) until the 30 seconds are over. Of a flood of copies (an
// ack to each of many senders) a bounded number is remembered, the latest.

#include "station/codec/packet.h"
#include "station/common/stationclock.h"
#include "station/parts/prunetable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace guidepost {

class CopyGate
{
public:
    static constexpr qint64 sameCopyGapMs = 30'000;
    // Copies remembered at most.
    static constexpr qsizetype defaultMaxCopies = 20'000;

    struct Held
    {
        int port;
        QByteArray key;
        Packet packet;
        qint64 due;
    };

    explicit CopyGate(StationClock clock);

    // What makes two copies identical: port, KISS channel, destination and
    // information field of the packet as the port sends it.
    static QByteArray key(int port, const Packet &adapted);

    // True when a copy with this key may go out now. Otherwise the packet is
    // held back until 30 s after the former copy (a second identical one
    // waiting is not kept twice).
    bool admit(int port, const QByteArray &key, const Packet &packet);
    // A copy with this key went out now.
    void sent(const QByteArray &key);
    // The peer acked or rejected our message number: copies of it held back
    // are dropped.
    void dropMessage(const QString &peer, const QString &number);

    // Held-back copies whose time has come, in the order they were held.
    QList<Held> takeDue();
    // Every held-back copy, their gates opened (the station is closing).
    QList<Held> takeAll();

    // Forgets copies older than the gap.
    void prune();
    void setMaxCopies(qsizetype max) { bound_.setMax(max); }
    qsizetype size() const { return lastCopy_.size(); }
    // Copies forgotten early to keep the bound.
    quint64 dropped() const { return bound_.dropped(); }

private:
    StationClock clock_;
    QHash<QByteArray, qint64> lastCopy_;
    TableBound bound_{defaultMaxCopies};
    QList<Held> held_;
};

} // namespace guidepost
