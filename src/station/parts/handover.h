#pragma once
// Messages addressed to the station: acks and rejects end our retries and
// purge copies held back, a numbered message is acked (every copy heard, as
// the sender expects), and each message is handed over to the add-on once
// only, however often its sender repeats it: numbered ones for 30 minutes,
// others for a minute; and only when the loop guard lets it.

#include "station/codec/aprs.h"
#include "station/codec/packet.h"
#include "station/common/stationclock.h"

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

    HandOver(StationClock clock, MessageQueue &queue, CopyGate &gate, LoopGuard &guard,
             Transmit transmit, Deliver deliver);

    // A message to the station heard on port in packet.
    void receive(int port, const Packet &packet, const aprs::Message &message);
    // Told of every message the loop guard held back (port, a line saying why).
    void setRefusedSink(std::function<void(int port, const QString &line)> sink)
    {
        refused_ = std::move(sink);
    }
    // Forgets messages whose memory is over.
    void prune();
    // Acks of ours received and acks sent, since the hand-over was made.
    quint64 acksReceived() const { return acksReceived_; }
    quint64 acksSent() const { return acksSent_; }

private:
    // Our message number to peer was acked or rejected; true when it was out.
    bool ended(const QString &peer, const QString &number, const char *why);

    StationClock clock_;
    MessageQueue &queue_;
    CopyGate &gate_;
    LoopGuard &guard_;
    Transmit transmit_;
    Deliver deliver_;
    std::function<void(int port, const QString &line)> refused_;
    QHash<QString, qint64> handedOver_; // sender|number|text -> forgotten at
    quint64 acksReceived_ = 0;
    quint64 acksSent_ = 0;
};

} // namespace guidepost
