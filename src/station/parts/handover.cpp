#include "station/parts/handover.h"

#include "station/codec/packet.h"
#include "station/common/stationlog.h"
#include "station/parts/copygate.h"
#include "station/parts/loopguard.h"
#include "station/parts/messagequeue.h"
#include "station/parts/prunetable.h"
#include "station/parts/routes.h"

namespace guidepost {

HandOver::HandOver(StationClock clock, MessageQueue &queue, CopyGate &gate, LoopGuard &guard,
                   Transmit transmit, Deliver deliver)
    : clock_(std::move(clock))
    , queue_(queue)
    , gate_(gate)
    , guard_(guard)
    , transmit_(std::move(transmit))
    , deliver_(std::move(deliver))
{
}

void HandOver::receive(int port, const Packet &packet, const aprs::Message &m)
{
    const QString sender = packet.source;
    const QString back = returnPath(packet.path);
    // Any ack of the sender's is an exchange with it, also one for a number
    // we never sent (a message in our name reached it).
    if (m.kind == aprs::Message::Kind::Ack) {
        ++acksReceived_;
        ended(sender, m.number, "acknowledged");
        guard_.acked(sender);
        return;
    }
    if (m.kind == aprs::Message::Kind::Rej) {
        ended(sender, m.number, "rejected");
        guard_.acked(sender);
        return;
    }
    if (m.replyAck)
        queue_.peerSpeaksReplyAck(sender, m.number);

    const bool group = aprs::isGroupAddressee(m.addressee);
    if (m.numbered() && !group) {
        ++acksSent_;
        transmit_(port, back, aprs::encodeAck(sender, m.number));
    }
    if (!m.ackedNumber.isEmpty())
        ended(sender, m.ackedNumber, "acknowledged in a reply");

    const qint64 now = clock_();
    const QString key = sender.toUpper() + u'|' + m.number + u'|' + m.text;
    if (const auto seen = handedOver_.constFind(key);
        seen != handedOver_.constEnd() && seen.value() > now)
        return;
    QString why;
    if (!guard_.admit(sender, &why)) {
        // From a station that acks (a person's radio) not remembered: the
        // same message sent again later is judged anew, so a person whose
        // query came too soon is answered when it repeats. From one that
        // never acked, its repeats would only start the exchange again.
        const QString line
            = QStringLiteral("Loop guard: message \"%1\" from %2 %3, not answered: %4")
                  .arg(printableText(m.text), sender,
                       m.numbered() && !group ? QStringLiteral("acked") : QStringLiteral("heard"),
                       why);
        qCInfo(lcStation).noquote() << line;
        if (!queue_.peerAcks(sender))
            remember(key, now + (m.numbered() ? numberedMemoryMs : unnumberedMemoryMs));
        queue_.giveUpIfSilent(sender);
        if (refused_)
            refused_(port, line);
        return;
    }
    remember(key, now + (m.numbered() ? numberedMemoryMs : unnumberedMemoryMs));
    deliver_(port, packet, m.text, back);
}

bool HandOver::ended(const QString &peer, const QString &number, const char *why)
{
    gate_.dropMessage(peer, number);
    return queue_.acknowledged(peer, number, why);
}

void HandOver::remember(const QString &key, qint64 forgetAt)
{
    handedOver_.insert(key, forgetAt);
    // Those nearest to being forgotten go first; a repeat of the message of
    // a station in an exchange with us would be answered twice.
    bound_.enforce(
        handedOver_, [](qint64 at) { return at; },
        [&](const QString &k, qint64) {
            return k == key || queue_.exchanging(QStringView(k).left(k.indexOf(u'|')).toString());
        });
}

void HandOver::prune()
{
    const qint64 now = clock_();
    pruneTable(handedOver_, [now](qint64 forgetAt) { return forgetAt <= now; });
}

} // namespace guidepost
