#pragma once
// The guard against answering answers: two information points whose info
// texts are each other's commands would answer each other for ever. A
// message that comes moments after its sender acked one of ours, or after
// we sent it one, is a quick exchange; a person makes one now and then (a
// follow-up typed at once, a query while a list is still arriving), two
// robots make nothing else. So a run of quick exchanges is counted: the
// first few of a run are handed over, the rest are not, and a message that
// is not quick ends the run. Besides, no sender gets more than a budget of
// messages handed over in a window.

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
        int quickSeconds = 5; // a message this soon after an exchange is quick; 0: off
        int quickRun = 1; // quick messages in a row that are still handed over
    };

    explicit LoopGuard(StationClock clock);

    void setLimits(const Limits &limits);

    // The peer acked or rejected one of our messages now.
    void acked(const QString &peer);
    // We sent the peer a message now (a copy of it that may reach it).
    void sentTo(const QString &peer);
    // True when a message from sender may be handed over now (it is counted);
    // otherwise false with why set.
    bool admit(const QString &sender, QString *why);
    // Forgets what lies behind the window.
    void prune();
    // Messages not handed over since the guard was made.
    quint64 refused() const { return refused_; }

private:
    struct Peer
    {
        QList<qint64> handedOver; // times, oldest first
        qint64 lastExchange = -1; // its last ack of ours, or our last message to it
        bool lastWasAck = false;
        int quickRun = 0; // quick messages in a row, up to this one
    };

    StationClock clock_;
    Limits limits_;
    QHash<QString, Peer> peers_; // callsign (upper) -> its recent traffic
    quint64 refused_ = 0;
};

} // namespace guidepost
