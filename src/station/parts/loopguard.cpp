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

void LoopGuard::acked(const QString &peer)
{
    peers_[peer.trimmed().toUpper()].lastAck = clock_();
}

bool LoopGuard::admit(const QString &sender, QString *why)
{
    const qint64 now = clock_();
    Peer &p = peers_[sender.trimmed().toUpper()];
    const qint64 windowMs = qint64(limits_.windowSeconds) * 1000;
    while (!p.handedOver.isEmpty() && now - p.handedOver.first() >= windowMs)
        p.handedOver.removeFirst();

    if (limits_.quickSeconds > 0 && p.lastAck >= 0
        && now - p.lastAck < qint64(limits_.quickSeconds) * 1000) {
        if (why)
            *why = QStringLiteral("it came %1 s after %2 acked our message: an answer to an answer")
                       .arg(double(now - p.lastAck) / 1000.0, 0, 'f', 1)
                       .arg(sender);
        return false;
    }
    if (limits_.answers > 0 && p.handedOver.size() >= limits_.answers) {
        if (why)
            *why = QStringLiteral("%1 messages of %2 were answered in the last %3 s")
                       .arg(p.handedOver.size())
                       .arg(sender)
                       .arg(limits_.windowSeconds);
        return false;
    }
    p.handedOver.append(now);
    return true;
}

void LoopGuard::prune()
{
    const qint64 now = clock_();
    const qint64 keepMs = qint64(std::max(limits_.windowSeconds, limits_.quickSeconds)) * 1000;
    for (auto it = peers_.begin(); it != peers_.end();) {
        Peer &p = it.value();
        while (!p.handedOver.isEmpty() && now - p.handedOver.first() >= keepMs)
            p.handedOver.removeFirst();
        const bool ackOld = p.lastAck < 0 || now - p.lastAck >= keepMs;
        it = p.handedOver.isEmpty() && ackOld ? peers_.erase(it) : std::next(it);
    }
}

} // namespace guidepost
