#pragma once
// The station's outgoing messages: each gets a message number when it
// first goes out, copies are repeated at growing intervals until the
// addressee acks (or rejects) it or the copies run out, and no addressee has
// more than three messages out at once; the rest wait their turn.

#include "station/stationclock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace guidepost {

class MessageQueue
{
public:
    using Transmit = std::function<void(int port, const QString &path, const QByteArray &info)>;

    static constexpr int maxOutstandingPerAddressee = 3;

    MessageQueue(StationClock clock, Transmit transmit);

    // Queues text for callsign (split at words into messages that fit) and
    // sends what the bound allows. False for an empty callsign.
    bool send(const QString &callsign, const QString &path, int port, const QString &text);

    // The peer acked or rejected our message number: no more copies. False
    // when no message of ours to peer is out under that number.
    bool acknowledged(const QString &peer, const QString &number, const char *why);
    // The peer speaks reply-ack; number is the last message number heard from it.
    void peerSpeaksReplyAck(const QString &peer, const QString &number);

    // Sends the copies that are due and gives up messages out of copies.
    void tick();

    // The station closes: the first copy of every waiting message goes out
    // at once where mayBurst(port) allows it (a port that reaches no
    // network). Returns how many messages are left waiting.
    int flush(const std::function<bool(int port)> &mayBurst);

private:
    struct Outgoing
    {
        QString addressee;
        QString path;
        int port = 0;
        QString text;
        QString number;
        QByteArray info;
        int copies = 0;
        qint64 due = 0;
    };

    void pump(const std::function<bool(int port)> &mayBurst = {});
    void sendCopy(Outgoing &m);
    QString nextMessageNumber();

    StationClock clock_;
    Transmit transmit_;
    QList<Outgoing> outgoing_;
    int nextNumber_ = 1;
    QHash<QString, QString> replyAckPeers_; // callsign (upper) -> last number heard from it
};

} // namespace guidepost
