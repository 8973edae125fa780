/*
 * Decides whether a packet may go out now or has to wait behind an identical one. The caller makes
 * a key, asks admit and reports the transmission with sent; admit itself records no time, so
 * without that report the gate stays open. Held packets leave through takeDue or takeAll, or are
 * discarded when a newer object or an ack makes them pointless.
 */
#include "station/parts/copygate.h"

#include "station/codec/aprs.h"
#include "station/parts/prunetable.h"

#include <algorithm>
#include <charconv>

namespace guidepost {

CopyGate::CopyGate(StationClock clock)
    : clock_(std::move(clock))
{
}

QByteArray CopyGate::key(int port, const Packet &adapted)
{
    char numbers[32];
    // An int needs at most 11 characters, so two of them and their separators fit in 32. to_chars
    // writes no terminator, hence the explicit length below.
    char *end = std::to_chars(numbers, numbers + 12, port).ptr;
    *end++ = '|';
    end = std::to_chars(end, end + 12, adapted.channel).ptr;
    *end++ = '|';
    QByteArray key;
    key.reserve((end - numbers) + adapted.destination.size() * 3 + 1 + adapted.info.size());
    key.append(numbers, end - numbers);
    const QString &d = adapted.destination;
    if (std::all_of(d.cbegin(), d.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        for (const QChar c : d)
            key.append(char(c.unicode()));
    else
        key.append(d.toUtf8());
    key.append('|').append(adapted.info);
    return key;
}

bool CopyGate::admit(int port, const QByteArray &key, const Packet &packet)
{
    const auto last = lastCopy_.constFind(key);
    if (last == lastCopy_.constEnd() || clock_() - last.value() >= sameCopyGapMs) {
        // A newer copy of an object goes out: an older one held back would
        // follow it and undo it.
        if (packet.info.startsWith(';') && packet.info.size() >= 10 && !held_.isEmpty()) {
            // Bytes 1 to 9 after the semicolon are the object's name, which is why both infos must
            // have at least 10 bytes.
            const QByteArrayView name = QByteArrayView(packet.info).sliced(1, 9);
            held_.removeIf([&](const Held &h) {
                return h.port == port && h.packet.channel == packet.channel
                       && h.packet.info.startsWith(';') && h.packet.info.size() >= 10
                       && QByteArrayView(h.packet.info).sliced(1, 9) == name;
            });
        }
        return true;
    }
    for (const Held &h : std::as_const(held_))
        if (h.key == key)
            return false;
    // The wait counts from the former copy, not from this request: sent at 100000 and asked again
    // at 110000, it is due at 130000.
    held_.append({port, key, packet, last.value() + sameCopyGapMs});
    return false;
}

void CopyGate::sent(const QByteArray &key)
{
    lastCopy_.insert(key, clock_());
    bound_.enforce(
        lastCopy_, [](qint64 at) { return at; },
        [&key](const QByteArray &k, qint64) { return k == key; });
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
        // takeAt moves the next element into place i, so the index advances only when nothing was
        // taken.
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
    for (const Held &h : std::as_const(all))
        lastCopy_.remove(h.key);
    return all;
}

void CopyGate::prune()
{
    const qint64 now = clock_();
    // The same limit as in admit, so an entry removed here would no longer have held anything
    // back.
    pruneTable(lastCopy_, [now](qint64 at) { return now - at >= sameCopyGapMs; });
}

} // namespace guidepost
