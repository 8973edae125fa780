#pragma once
// The guard against answering answers: two information points whose info
// texts are each other's commands would answer each other for ever. A
// message that comes moments after its sender acked one of ours, or after
// we sent it one, is a quick exchange; a person makes one now and then (a
// follow-up typed at once, a query while a list is still arriving), two
// robots make nothing else. So a run of quick exchanges is counted: the
// first few of a run are handed over, the rest are not, and a message that
// is not quick ends the run. Besides, no sender gets more than a budget of
// messages handed over in a window. Of a flood of senders a bounded number
// is followed: the least recently in touch go first, never one the
// station says is in an exchange with it.

#include "station/common/stationclock.h"
#include "station/parts/prunetable.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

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

    // Senders followed at most (a flood of new ones within the window).
    static constexpr qsizetype defaultMaxPeers = 20'000;

    explicit LoopGuard(StationClock clock);

    void setLimits(const Limits &limits);
    void setMaxPeers(qsizetype max) { bound_.setMax(max); }
    // Told of a callsign whether an exchange with it is under way (a
    // station that acks our messages): the bound never drops it.
    void setExchanging(std::function<bool(const QString &callsign)> exchanging)
    {
        exchanging_ = std::move(exchanging);
    }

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
    qsizetype size() const { return peers_.size(); }
    // Senders forgotten early to keep the bound.
    quint64 dropped() const { return bound_.dropped(); }

private:
    struct Peer
    {
        QList<qint64> handedOver; // times, oldest first
        qint64 lastExchange = -1; // its last ack of ours, or our last message to it
        bool lastWasAck = false;
        int quickRun = 0; // quick messages in a row, up to this one
        qint64 lastUsed = 0;
    };

    // The peer's entry, made when new (the bound kept, the new one staying).
    Peer &peer(const QString &callsign);

    StationClock clock_;
    Limits limits_;
    QHash<QString, Peer> peers_; // callsign (upper) -> its recent traffic
    TableBound bound_{defaultMaxPeers};
    std::function<bool(const QString &)> exchanging_;
    quint64 refused_ = 0;
};

} // namespace guidepost
