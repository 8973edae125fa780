/*
 * Judges whether a message may be handed over, from the times of recent exchanges with its sender
 * and of messages already admitted. The acked and sentTo calls set the moment against which admit
 * measures quickness, so they have to be made as the traffic happens. All of them reach the
 * sender's entry through peer, which creates it on demand.
 */
#include "station/parts/loopguard.h"

#include <algorithm>

namespace guidepost {

LoopGuard::LoopGuard(StationClock clock)
    : clock_(std::move(clock))
{
}

void LoopGuard::setLimits(const Limits &limits)
{
    limits_ = limits;
}

LoopGuard::Peer &LoopGuard::peer(const QString &callsign)
{
    const QString key = callsign.trimmed().toUpper();
    auto it = peers_.find(key);
    if (it == peers_.end()) {
        it = peers_.insert(key, Peer{{}, -1, false, 0, clock_()});
        // A flood of senders: the least recently used go, not this one.
        const auto keep = [&](const QString &k, const Peer &) {
            return k == key || (exchanging_ && exchanging_(k));
        };
        // Removing entries can invalidate iterators into the hash, so the entry is looked up
        // again; keep has made sure it is still there.
        if (bound_.enforce(
                peers_, [](const Peer &p) { return p.lastUsed; }, keep)
            > 0)
            it = peers_.find(key);
    }
    it->lastUsed = clock_();
    return it.value();
}

void LoopGuard::acked(const QString &peer)
{
    Peer &p = this->peer(peer);
    p.lastExchange = clock_();
    p.lastWasAck = true;
}

void LoopGuard::sentTo(const QString &peer)
{
    Peer &p = this->peer(peer);
    p.lastExchange = clock_();
    p.lastWasAck = false;
}

bool LoopGuard::admit(const QString &sender, QString *why)
{
    const qint64 now = clock_();
    Peer &p = peer(sender);
    const qint64 windowMs = qint64(limits_.windowSeconds) * 1000;
    while (!p.handedOver.isEmpty() && now - p.handedOver.first() >= windowMs)
        p.handedOver.removeFirst();

    // A lastExchange of -1 means there was none, and a negative difference, from a clock set back,
    // does not count as quick.
    const qint64 since = now - p.lastExchange;
    const bool quick = limits_.quickSeconds > 0 && p.lastExchange >= 0 && since >= 0
                       && since < qint64(limits_.quickSeconds) * 1000;
    // With quickRun at 1, the first quick message makes the run 1 and passes, the second makes it
    // 2 and is refused. Refused ones lengthen the run too.
    p.quickRun = quick ? p.quickRun + 1 : 0;
    if (quick && p.quickRun > limits_.quickRun) {
        ++refused_;
        if (why)
            *why = QStringLiteral("it came %1 s after %2 %3, %4 quick exchanges in a row: "
                                  "an answer to an answer")
                       .arg(double(since) / 1000.0, 0, 'f', 1)
                       .arg(sender, p.lastWasAck ? QStringLiteral("acked our message")
                                                 : QStringLiteral("was sent our message"))
                       .arg(p.quickRun);
        return false;
    }
    if (limits_.answers > 0 && p.handedOver.size() >= limits_.answers) {
        ++refused_;
        if (why)
            *why = QStringLiteral("%1 messages of %2 were answered in the last %3 s")
                       .arg(p.handedOver.size())
                       .arg(sender)
                       .arg(limits_.windowSeconds);
        return false;
    }
    // Only admitted messages use up the budget: with 12 per 120 s, the 13th is refused until the
    // first is 120 s old.
    p.handedOver.append(now);
    return true;
}

void LoopGuard::prune()
{
    const qint64 now = clock_();
    // The longer of the two periods, so that neither check loses a time it still needs.
    const qint64 keepMs = qint64(std::max(limits_.windowSeconds, limits_.quickSeconds)) * 1000;
    pruneTable(peers_, [&](Peer &p) {
        while (!p.handedOver.isEmpty() && now - p.handedOver.first() >= keepMs)
            p.handedOver.removeFirst();
        const bool exchangeOld = p.lastExchange < 0 || now - p.lastExchange >= keepMs
                                 || now < p.lastExchange;
        return p.handedOver.isEmpty() && exchangeOld;
    });
}

} // namespace guidepost
