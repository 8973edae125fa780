/*
 * Carries each piece of text from waiting (copies is 0, no number yet) to out (numbered, repeated
 * by tick) until an ack, a reject or the last wait removes it. pump starts waiting messages, and
 * runs after whatever may add a message or free a place: send, acknowledged and tick. The owner
 * has to call tick regularly, or nothing is repeated or given up.
 */
#include "station/messagequeue.h"

#include "station/aprs.h"
#include "station/stationlog.h"

namespace guidepost {

namespace {
// Waits after copy 1, 2, ... of a message; after the last, it is given up.
constexpr int retryWaitSeconds[] = {30, 60, 120, 240, 240};
// With prompt ticks the copies go out at 0, 30, 90, 210 and 450 seconds, and the message is given
// up at 690.
constexpr int maxCopies = int(std::size(retryWaitSeconds));
} // namespace

MessageQueue::MessageQueue(StationClock clock, Transmit transmit)
    : clock_(std::move(clock))
    , transmit_(std::move(transmit))
{
}

bool MessageQueue::send(const QString &callsign, const QString &path, int port,
                        const QString &text)
{
    const QString to = callsign.trimmed().toUpper();
    if (to.isEmpty())
        return false;
    for (const QString &piece : aprs::splitText(text)) {
        Outgoing m;
        m.addressee = to;
        m.path = path;
        m.port = port;
        m.text = piece;
        outgoing_.append(m);
    }
    pump();
    return true;
}

bool MessageQueue::acknowledged(const QString &peer, const QString &number, const char *why)
{
    for (qsizetype i = 0; i < outgoing_.size(); ++i) {
        const Outgoing &m = outgoing_.at(i);
        // Waiting messages have an empty number, so the test on copies keeps an ack without a
        // number from removing one.
        if (m.copies > 0 && m.number == number && aprs::sameCallsign(m.addressee, peer)) {
            qCDebug(lcStation).noquote() << "Message" << number << "to" << peer << why;
            outgoing_.removeAt(i);
            pump();
            return true;
        }
    }
    return false;
}

void MessageQueue::peerSpeaksReplyAck(const QString &peer, const QString &number)
{
    replyAckPeers_.insert(peer.toUpper(), number);
}

void MessageQueue::tick()
{
    const qint64 now = clock_();
    for (qsizetype i = 0; i < outgoing_.size();) {
        Outgoing &m = outgoing_[i];
        if (m.copies == 0 || m.due > now) {
            ++i;
            continue;
        }
        if (m.copies >= maxCopies) {
            qCInfo(lcStation).noquote()
                << QStringLiteral("No ack from %1 for message %2 after %3 copies, given up")
                       .arg(m.addressee, m.number)
                       .arg(m.copies);
            outgoing_.removeAt(i);
            continue;
        }
        sendCopy(m);
        ++i;
    }
    pump();
}

int MessageQueue::flush(const std::function<bool(int port)> &mayBurst)
{
    pump(mayBurst);
    int waiting = 0;
    for (const Outgoing &m : std::as_const(outgoing_))
        waiting += m.copies == 0;
    // Counts only messages that never went out; those sent but not yet acked are left out.
    return waiting;
}

void MessageQueue::pump(const std::function<bool(int port)> &mayBurst)
{
    for (Outgoing &m : outgoing_) {
        if (m.copies > 0)
            continue;
        int inFlight = 0;
        for (const Outgoing &o : std::as_const(outgoing_))
            if (o.copies > 0 && aprs::sameCallsign(o.addressee, m.addressee))
                ++inFlight;
        const bool unbounded = mayBurst && mayBurst(m.port);
        // Skips rather than stops, so a busy addressee does not hold up the others. Of five pieces
        // to one callsign three go out, and each ack lets one more follow.
        if (!unbounded && inFlight >= maxOutstandingPerAddressee)
            continue;
        m.number = nextMessageNumber();
        const auto peer = replyAckPeers_.constFind(m.addressee.toUpper());
        // Encoded once, at the first copy: repeats send the same bytes, even if the peer's last
        // number has changed since.
        m.info = peer == replyAckPeers_.constEnd()
                     ? aprs::encodeMessage(m.addressee, m.text, m.number)
                     : aprs::encodeMessage(m.addressee, m.text, m.number, true, peer.value());
        sendCopy(m);
    }
}

void MessageQueue::sendCopy(Outgoing &m)
{
    // m is a reference into outgoing_, so transmit_ must not add or remove messages in the queue.
    transmit_(m.port, m.path, m.info);
    m.due = clock_() + qint64(retryWaitSeconds[m.copies]) * 1000;
    ++m.copies;
}

QString MessageQueue::nextMessageNumber()
{
    // Numbers run from 1 to 99 and start over, passing by those still out: after 99 comes 1, or 2
    // if 1 is unacked.
    for (int tries = 0; tries < 99; ++tries) {
        const QString n = QString::number(nextNumber_);
        nextNumber_ = nextNumber_ >= 99 ? 1 : nextNumber_ + 1;
        bool inUse = false;
        for (const Outgoing &m : std::as_const(outgoing_))
            inUse = inUse || m.number == n;
        if (!inUse)
            return n;
    }
    return QString::number(nextNumber_);
}

} // namespace guidepost
