#pragma once
// The station's outgoing messages, in a queue per addressee: each message
// gets a number when it first goes out, copies are repeated at growing
// intervals until the addressee acks (or rejects) it or the copies run out,
// and no addressee has more than three messages out at once; the rest wait
// their turn. One addressee's queue never slows another's. A message that
// waits longer than a bound is dropped, and when the whole queue is full the
// oldest waiting messages of stations that never acked go first; messages
// out to those never make a station that acks lose one. Of a flood
// of addressees a bounded number is known: the least recently used go
// first, never one that acks while messages to it are under way.

#include "station/common/stationclock.h"
#include "station/parts/prunetable.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <vector>

namespace guidepost {

class MessageQueue
{
public:
    using Transmit = std::function<void(int port, const QString &path, const QByteArray &info)>;

    static constexpr int maxOutstandingPerAddressee = 3;
    // Message numbers: "01" to "99", then "A0" to "ZZ" (two characters, as
    // reply-ack wants them).
    static constexpr int messageNumbers = 99 + 26 * 36;
    // How long an addressee's reply-ack number and ack record are kept
    // after its last message.
    static constexpr qint64 peerMemoryMs = 30 * 60'000;
    // Addressees known at most (a flood of new ones within peerMemoryMs).
    static constexpr qsizetype defaultMaxPeers = 20'000;

    MessageQueue(StationClock clock, Transmit transmit);

    // Numbers go on from next (a number kept from the last run, or 1):
    // reserve is told, before any of them is used, the number to go on
    // from should the station end now; it is told again every
    // numberReserve numbers, so a restart never reuses a recent number.
    static constexpr int numberReserve = 20;
    void continueNumbers(int next, std::function<void(int goOnFrom)> reserve);
    // The same with the number kept in a file (one line), as the station
    // does: a client that drops repeats by sender and number would drop a
    // new message under a recent number.
    void keepNumbersIn(const QString &path);
    // A message waiting longer than maxWaitMs for its turn is dropped; the
    // queue holds at most maxQueued messages.
    void setLimits(qint64 maxWaitMs, int maxQueued);
    // At most maxPeers addressees are known: beyond, the least recently used
    // are forgotten (their reply-ack number, whether they ack) and messages
    // to them given up, except for addressees that ack and have messages
    // waiting or out.
    void setMaxPeers(qsizetype maxPeers) { peerBound_.setMax(maxPeers); }

    // Queues text for callsign (split at words into messages that fit) and
    // sends what the bound allows. False for an empty callsign. once: a
    // reply to a message that carried no number (its sender cannot ack):
    // sent once, without a number, in its turn.
    bool send(const QString &callsign, const QString &path, int port, const QString &text,
              bool once = false);

    // The peer acked or rejected our message number: no more copies. False
    // when no message of ours to peer is out under that number.
    bool acknowledged(const QString &peer, const QString &number, const char *why);
    // The loop guard took the peer for a robot: when it never acked any of
    // our messages, the copies of ours still out to it are given up (each
    // would only draw another answer or another lost ack). Returns how many.
    int giveUpIfSilent(const QString &peer);
    // Whether the peer has acked one of our messages (a person's radio does).
    bool peerAcks(const QString &peer) const
    {
        const auto it = peers_.constFind(normalCallsign(peer));
        return it != peers_.constEnd() && it.value().acks;
    }
    // Whether the peer acks and messages to it wait or are out: an exchange
    // with a person's radio under way, whose state no bound may take.
    bool exchanging(const QString &peer) const
    {
        const auto it = peers_.constFind(normalCallsign(peer));
        return it != peers_.constEnd() && exchanging(it.value());
    }
    // The peer speaks reply-ack; number is the last message number heard from it.
    void peerSpeaksReplyAck(const QString &peer, const QString &number);

    // Sends the copies that are due, gives up messages out of copies, drops
    // messages that waited too long, forgets idle addressees.
    void tick();

    // The station closes: the first copy of every waiting message goes out
    // at once where mayBurst(port) allows it (a port that reaches no
    // network). Returns how many messages are left waiting.
    int flush(const std::function<bool(int port)> &mayBurst);

    // A message of the queue as monitoring shows it: number empty while it
    // waits its turn.
    struct Entry
    {
        QString addressee;
        QString number;
        QString text;
        int port = 0;
        int copies = 0;
    };
    QList<Entry> entries() const;
    // The messages not yet sent (waiting their turn), for a station that
    // starts again to send.
    struct Waiting
    {
        QString addressee, path;
        int port = 0;
        QString text;
        bool once = false;
    };
    QList<Waiting> waitingMessages() const;
    // Copies repeated and messages given up since the queue was made.
    quint64 retries() const { return retries_; }
    quint64 givenUp() const { return givenUp_; }

    // What the queue holds: messages (waiting and out) and addressees known.
    int size() const { return queued_; }
    int peers() const { return int(peers_.size()); }
    // Addressees forgotten to keep the bound on them.
    quint64 peersDropped() const { return peerBound_.dropped(); }

    static QString numberText(int number);
    // Callsign as the queue files it: trimmed, upper case, no "-0".
    static QString normalCallsign(const QString &callsign);

private:
    struct Outgoing
    {
        QString addressee; // as it goes on the air
        QString path;
        int port = 0;
        QString text;
        int number = 0; // 0 until it goes out
        QByteArray info;
        int copies = 0;
        qint64 due = 0; // next copy
        qint64 queued = 0; // when it was queued
        quint64 order = 0; // queue-wide order of queueing
        bool once = false; // no number, no retries
    };
    struct Peer
    {
        QList<Outgoing> waiting; // no memory while empty, as most are
        QList<Outgoing> out; // at most maxOutstandingPerAddressee
        QString replyAckNumber;
        bool replyAck = false;
        bool acks = false; // it has acked one of our messages
        qint64 lastUsed = 0;
        qint64 wake = -1; // when tick must look at it, -1 never
        std::multimap<qint64, QString>::iterator wakeAt;
    };

    void pump(const QString &key, Peer &p, bool unbounded = false);
    void sendCopy(Outgoing &m);
    int nextMessageNumber();
    void release(const Outgoing &m);
    // release for a message out to p, taken from p.out.
    void releaseOut(const Peer &p, const Outgoing &m);
    void reschedule(const QString &key, Peer &p);
    void enforceBound();
    void dropWaiting(Peer &p, const char *why);
    void forgetIdle();
    static bool exchanging(const Peer &p)
    {
        return p.acks && (!p.out.isEmpty() || !p.waiting.empty());
    }
    // Keeps the bound on the addressees known; current stays.
    void boundPeers(const QString &current);

    StationClock clock_;
    Transmit transmit_;
    qint64 maxWaitMs_ = 30 * 60'000;
    int maxQueued_ = 5000;
    QHash<QString, Peer> peers_;
    TableBound peerBound_{defaultMaxPeers};
    std::multimap<qint64, QString> wakeups_;
    // Waiting messages by order of queueing, for the bound on the whole
    // queue: of stations that never acked, and of the others.
    std::map<quint64, QString> waitingSilent_, waitingAcking_;
    std::vector<quint16> numberInUse_ = std::vector<quint16>(messageNumbers + 1, 0);
    int numbersOut_ = 0; // numbers with a message out
    int nextNumber_ = 1;
    std::function<void(int)> reserve_;
    int advancedSinceReserve_ = 0;
    void advanceNumber();
    int queued_ = 0;
    int outSilent_ = 0; // messages out to addressees that never acked
    quint64 order_ = 0;
    qint64 lastForget_ = 0;
    quint64 retries_ = 0;
    quint64 givenUp_ = 0;
};

} // namespace guidepost
