#pragma once
// The guard against answering answers: two information points whose info
// texts are each other's commands would answer each other for ever. A
// message whose sender acked one of ours only moments before is an answer
// to our answer, not a person asking, and is not handed over; besides, no
// sender gets more than a budget of messages handed over in a window.

#include "station/common/stationclock.h"

#include <QHash>
#include <QList>
#include <QString>

namespace guidepost {

class LoopGuard
{
public:
    struct Limits
    {
        int answers = 12; // messages of one sender handed over per window; 0: no budget
        int windowSeconds = 120;
        int quickSeconds = 5; // a message this soon after its sender's ack is an answer; 0: off
    };

    explicit LoopGuard(StationClock clock);

    void setLimits(const Limits &limits);

    // The peer acked or rejected one of our messages now.
    void acked(const QString &peer);
    // True when a message from sender may be handed over now (it is counted);
    // otherwise false with why set.
    bool admit(const QString &sender, QString *why);
    // Forgets what lies behind the window.
    void prune();

private:
    struct Peer
    {
        QList<qint64> handedOver; // times, oldest first
        qint64 lastAck = -1;
    };

    StationClock clock_;
    Limits limits_;
    QHash<QString, Peer> peers_; // callsign (upper) -> its recent traffic
};

} // namespace guidepost
