#pragma once
// Messages addressed to the station: acks and rejects end our retries and
// purge copies held back, a numbered message is acked (every copy heard, as
// the sender expects), and each message is handed over to the add-on once
// only, however often its sender repeats it: numbered ones for 30 minutes,
// others for a minute; and only when the loop guard lets it. Of a flood of
// messages a bounded number is remembered: those nearest to being forgotten
// go first, never those of a station that acks while messages to it are
// under way.

#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/common/stationclock.h"
#include "station/parts/prunetable.h"

#include <QHash>
#include <QString>

#include <functional>

namespace guidepost {

class CopyGate;
class LoopGuard;
class MessageQueue;

class HandOver
{
public:
    using Transmit = std::function<void(int port, const QString &path, const QByteArray &info)>;
    // Hands the message over (port, packet, its text, the return path).
    using Deliver = std::function<void(int port, const Packet &packet, const QString &text,
                                       const QString &returnPath)>;

    static constexpr qint64 numberedMemoryMs = 30 * 60'000;
    static constexpr qint64 unnumberedMemoryMs = 60'000;
    // Messages remembered at most (a flood of new senders).
    static constexpr qsizetype defaultMaxRemembered = 20'000;

    HandOver(StationClock clock, MessageQueue &queue, CopyGate &gate, LoopGuard &guard,
             Transmit transmit, Deliver deliver);

    // A message to the station heard on port in packet.
    void receive(int port, const Packet &packet, const aprs::Message &message);
    // Told of every message the loop guard held back (port, a line saying why).
    void setRefusedSink(std::function<void(int port, const QString &line)> sink)
    {
        refused_ = std::move(sink);
    }
    void setMaxRemembered(qsizetype max) { bound_.setMax(max); }
    // Forgets messages whose memory is over.
    void prune();
    qsizetype remembered() const { return handedOver_.size(); }
    // Messages forgotten early to keep the bound.
    quint64 dropped() const { return bound_.dropped(); }
    // Acks of ours received and acks sent, since the hand-over was made.
    quint64 acksReceived() const { return acksReceived_; }
    quint64 acksSent() const { return acksSent_; }

private:
    // Our message number to peer was acked or rejected; true when it was out.
    bool ended(const QString &peer, const QString &number, const char *why);
    void remember(const QString &key, qint64 forgetAt);

    StationClock clock_;
    MessageQueue &queue_;
    CopyGate &gate_;
    LoopGuard &guard_;
    Transmit transmit_;
    Deliver deliver_;
    std::function<void(int port, const QString &line)> refused_;
    QHash<QString, qint64> handedOver_; // sender|number|text -> forgotten at
    TableBound bound_{defaultMaxRemembered};
    quint64 acksReceived_ = 0;
    quint64 acksSent_ = 0;
};

} // namespace guidepost
