/*
 * Builds packets from the station's callsign and takes them to the ports. transmit chooses path
 * and channel; sendOn then checks the port's block, adapts the packet, asks the copy gate and
 * hands it to the transport, in that order. Copies the gate lets go later pass through sendOn
 * again. replyTo holds only while a heard packet is handled and steers both the channel of replies
 * and where a requested object also goes.
 */
#include "station/stationoutput.h"

#include "station/codec/aprs.h"
#include "station/common/stationlog.h"
#include "station/common/stationsettings.h"
#include "station/parts/heardstations.h"
#include "station/parts/messagequeue.h"
#include "station/parts/objectbeacon.h"
#include "station/parts/routes.h"
#include "station/ports/port.h"
#include "station/ports/portset.h"

#include <QDateTime>

namespace guidepost {

namespace {
// Experimental destination (tocall) of the APZ block.
const QString tocall = QStringLiteral("APZGDP");
} // namespace

StationOutput::StationOutput(const StationSettings &settings, const PortSet &ports,
                             const HeardStations &heard, CopyGate &gate, ObjectBeacon &objects,
                             TransmitPaths &paths, WallClock wall, Sent sent)
    : settings_(settings)
    , ports_(ports)
    , heard_(heard)
    , gate_(gate)
    , objects_(objects)
    , paths_(paths)
    , wall_(std::move(wall))
    , sent_(std::move(sent))
{
}

void StationOutput::transmit(int port, const QString &path, const QByteArray &info)
{
    Packet packet;
    packet.source = settings_.callsign;
    packet.destination = tocall;
    packet.path = paths_.pathFor(path, settings_.path);
    packet.info = info;
    if (StationPort *p = ports_.port(port)) {
        packet.channel = channelFor(port, info);
        sendOn(p, packet);
        return;
    }
    const QString object = ObjectBeacon::objectName(info);
    // Only a request heard off the port's beacon channel is noted, as the loop below sends on that
    // one anyway. With beacon channel 0 on port 2 and a request heard there on channel 3, channel
    // 3 is noted for port 2.
    if (!object.isEmpty() && replyTo.port != 0
        && ports_.beaconChannel.value(replyTo.port) != replyTo.channel)
        objects_.askedOn(object, replyTo.port, replyTo.channel);
    for (StationPort *p : ports_.ports) {
        // The one packet serves every port, so its channel is set anew here: the inner loop leaves
        // it on an asked channel.
        packet.channel = ports_.beaconChannel.value(p->number());
        sendOn(p, packet);
        for (const int channel : objects_.channelsAskedOn(object, p->number())) {
            packet.channel = channel;
            sendOn(p, packet);
        }
    }
}

void StationOutput::sendHeld(QList<CopyGate::Held> held)
{
    for (CopyGate::Held &h : held)
        if (StationPort *p = ports_.port(h.port)) {
            aprs::restampObject(h.packet.info, QDateTime::fromMSecsSinceEpoch(wall_(), Qt::UTC));
            sendOn(p, h.packet);
        }
}

void StationOutput::flushAll(MessageQueue &messages)
{
    sendHeld(gate_.takeAll());
    // Replies still waiting behind the bound per addressee would otherwise
    // be lost with the station: on a pipe the rest of a long "?INFO" list
    // goes out once; on the air a burst would flood the channel.
    const int waiting = messages.flush([this](int port) {
        const StationPort *target = ports_.port(port);
        return target && !target->reachesNetwork();
    });
    if (waiting > 0)
        qCWarning(lcStation).noquote()
            << QStringLiteral("%1 messages waiting for their turn are not sent: the station closes")
                   .arg(waiting);
}

void StationOutput::sendOn(StationPort *port, const Packet &original)
{
    // Checked before the gate, so a blocked packet leaves no trace there; unlike a failed
    // transmit, it is not kept for later either.
    if (!port->transmitBlock().isEmpty()) {
        qCWarning(lcStation).noquote() << QStringLiteral("Port %1 (%2): %3; dropped: %4")
                                              .arg(port->number())
                                              .arg(port->description(), port->transmitBlock(),
                                                   printableText(toTnc2(original)));
        return;
    }
    const Packet packet = port->adapt(original);
    // The key is made from the packet as adapted for this port, but the gate gets the original,
    // because a copy sent later is adapted again on its way through here.
    const QByteArray key = CopyGate::key(port->number(), packet);
    if (!gate_.admit(port->number(), key, original))
        return;
    const QString objectName = ObjectBeacon::objectName(packet.info);
    if (!port->transmit(packet)) {
        const bool keep = !objectName.isEmpty();
        if (keep)
            objects_.keepUnsent(port->number(), objectName, original);
        qCWarning(lcStation).noquote()
            << QStringLiteral("Port %1 (%2): not sent (%3)%4: %5")
                   .arg(port->number())
                   .arg(port->description(), port->state().text(),
                        keep ? QStringLiteral(", kept until the port is up") : QString(),
                        printableText(toTnc2(packet)));
        return;
    }
    if (!objectName.isEmpty())
        objects_.sentOn(port->number(), objectName);
    // Reached only once the transport took the packet, so a failed attempt is neither noted as a
    // sent copy nor reported through sent_.
    gate_.sent(key);
    sent_(port->number(), packet);
}

int StationOutput::channelFor(int port, const QByteArray &info) const
{
    // The addressee fills nine characters after the colon, padded with spaces: ":N0CALL   :hi"
    // gives "N0CALL". An addressee not heard on this port falls through to the reply's channel,
    // then the beacon's.
    if (info.startsWith(':'))
        if (const auto heardOn = heard_.channel(port,
                                                QString::fromLatin1(info.mid(1, 9)).trimmed()))
            return *heardOn;
    if (port == replyTo.port)
        return replyTo.channel;
    return ports_.beaconChannel.value(port);
}

} // namespace guidepost
