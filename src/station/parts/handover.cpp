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
    if (m.kind == aprs::Message::Kind::Ack) {
        ++acksReceived_;
        if (ended(sender, m.number, "acknowledged"))
            guard_.acked(sender);
        return;
    }
    if (m.kind == aprs::Message::Kind::Rej) {
        if (ended(sender, m.number, "rejected"))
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
    handedOver_.insert(key, now + (m.numbered() ? numberedMemoryMs : unnumberedMemoryMs));
    QString why;
    if (!guard_.admit(sender, &why)) {
        qCInfo(lcStation).noquote()
            << QStringLiteral("Loop guard: message \"%1\" from %2 acked, not answered: %3")
                   .arg(printableText(m.text), sender, why);
        return;
    }
    deliver_(port, packet, m.text, back);
}

bool HandOver::ended(const QString &peer, const QString &number, const char *why)
{
    gate_.dropMessage(peer, number);
    return queue_.acknowledged(peer, number, why);
}

void HandOver::prune()
{
    const qint64 now = clock_();
    pruneTable(handedOver_, [now](qint64 forgetAt) { return forgetAt <= now; });
}

} // namespace guidepost
