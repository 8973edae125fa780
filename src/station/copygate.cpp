/*
 * Holds back a packet whose key went out less than sameCopyGapMs ago. admit only answers or parks
 * the packet; the gap of a key starts when sent is called, so without that call repeats would pass
 * unhindered. Parked packets leave through takeDue once their gap is over, or all together through
 * takeAll.
 */
#include "station/copygate.h"

#include "station/aprs.h"
#include "station/prunetable.h"

namespace guidepost {

CopyGate::CopyGate(StationClock clock)
    : clock_(std::move(clock))
{
}

QString CopyGate::key(int port, const Packet &adapted)
{
    return QString::number(port) + u'|' + QString::number(adapted.channel) + u'|'
           + adapted.destination + u'|' + QString::fromLatin1(adapted.info);
}

bool CopyGate::admit(int port, const QString &key, const Packet &packet)
{
    const auto last = lastCopy_.constFind(key);
    if (last == lastCopy_.constEnd() || clock_() - last.value() >= sameCopyGapMs)
        return true;
    // One held copy per key is enough: later ones are dropped, and the first keeps its due time.
    for (const Held &h : std::as_const(held_))
        if (h.key == key)
            return false;
    held_.append({port, key, packet, last.value() + sameCopyGapMs});
    return false;
}

void CopyGate::sent(const QString &key)
{
    lastCopy_.insert(key, clock_());
}

void CopyGate::dropMessage(const QString &peer, const QString &number)
{
    held_.removeIf([&](const Held &h) {
        const auto m = aprs::parseMessage(h.packet.info);
        return m && m->kind == aprs::Message::Kind::Text && m->number == number
               && aprs::sameCallsign(m->addressee, peer);
    });
}

QList<CopyGate::Held> CopyGate::takeDue()
{
    const qint64 now = clock_();
    QList<Held> due;
    for (qsizetype i = 0; i < held_.size();) {
        if (held_.at(i).due <= now)
            due << held_.takeAt(i);
        else
            ++i;
    }
    return due;
}

QList<CopyGate::Held> CopyGate::takeAll()
{
    QList<Held> all;
    all.swap(held_);
    // Forgetting the keys lets these packets pass admit again even if their gap is still running.
    for (const Held &h : std::as_const(all))
        lastCopy_.remove(h.key);
    return all;
}

void CopyGate::prune()
{
    const qint64 now = clock_();
    // Same limit as in admit, so a pruned key would have been admitted anyway.
    pruneTable(lastCopy_, [now](qint64 at) { return now - at >= sameCopyGapMs; });
}

} // namespace guidepost
