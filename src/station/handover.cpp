/*
 * Sorts received messages: acks and rejects end at the queue, while others are acked if numbered
 * and not for a group, may settle a message of ours, and reach deliver_ unless the same sender,
 * number and text are still remembered.
 */
#include "station/handover.h"

#include "station/messagequeue.h"
#include "station/prunetable.h"
#include "station/routes.h"

namespace guidepost {

HandOver::HandOver(StationClock clock, MessageQueue &queue, Transmit transmit, Deliver deliver)
    : clock_(std::move(clock))
    , queue_(queue)
    , transmit_(std::move(transmit))
    , deliver_(std::move(deliver))
{
}

void HandOver::receive(int port, const Packet &packet, const aprs::Message &m)
{
    const QString sender = packet.source;
    const QString back = returnPath(packet.path);
    if (m.kind == aprs::Message::Kind::Ack) {
        queue_.acknowledged(sender, m.number, "acknowledged");
        return;
    }
    if (m.kind == aprs::Message::Kind::Rej) {
        queue_.acknowledged(sender, m.number, "rejected");
        return;
    }
    // Must come before acknowledged below, whose pump may send a waiting message that should carry
    // this number.
    if (m.replyAck)
        queue_.peerSpeaksReplyAck(sender, m.number);

    const bool group = aprs::isGroupAddressee(m.addressee);
    // Acked ahead of the duplicate check, since a repeat may mean the earlier ack was lost.
    if (m.numbered() && !group)
        transmit_(port, back, aprs::encodeAck(sender, m.number));
    if (!m.ackedNumber.isEmpty())
        queue_.acknowledged(sender, m.ackedNumber, "acknowledged in a reply");

    const qint64 now = clock_();
    const QString key = sender.toUpper() + u'|' + m.number + u'|' + m.text;
    if (const auto seen = handedOver_.constFind(key);
        seen != handedOver_.constEnd() && seen.value() > now)
        return;
    // Stores when to forget, not when heard; repeats return above and do not extend it.
    handedOver_.insert(key, now + (m.numbered() ? numberedMemoryMs : unnumberedMemoryMs));
    deliver_(port, packet, m.text, back);
}

void HandOver::prune()
{
    const qint64 now = clock_();
    pruneTable(handedOver_, [now](qint64 forgetAt) { return forgetAt <= now; });
}

} // namespace guidepost
