#pragma once
// What the station sends: packets from its callsign with their checked
// path, on the KISS channel their addressee or the packet being answered
// was heard on, past the copy gate, and an object that a port that is down
// could not take kept for when it is up.

#include "station/codec/packet.h"
#include "station/common/stationclock.h"
#include "station/parts/copygate.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace guidepost {

class HeardStations;
class MessageQueue;
class ObjectBeacon;
class StationPort;
class TransmitPaths;
struct PortSet;
struct StationSettings;

class StationOutput
{
public:
    // A packet that went to a port's transport.
    using Sent = std::function<void(int port, const Packet &packet)>;

    StationOutput(const StationSettings &settings, const PortSet &ports, const HeardStations &heard,
                  CopyGate &gate, ObjectBeacon &objects, TransmitPaths &paths, WallClock wall,
                  Sent sent);

    // On one port, or on every port when port is 0 or names no port. An
    // object also goes to the radio it was asked on, and so do its
    // withdrawals later.
    void transmit(int port, const QString &path, const QByteArray &info);
    // The packet as it stands (its channel chosen) on port.
    void sendOn(StationPort *port, const Packet &packet);
    // Copies the copy gate held back and now lets go (an object's time
    // stamped anew).
    void sendHeld(QList<CopyGate::Held> held);
    // The station closes: every copy held back goes out at once, and on a
    // port that reaches no network the first copy of every message still
    // waiting for its turn.
    void flushAll(MessageQueue &messages);

    // While a packet heard is handled: where a reply to it goes.
    struct ReplyTo
    {
        int port = 0;
        int channel = 0;
    };
    ReplyTo replyTo;

private:
    // The KISS channel for info on port: a message goes where its addressee
    // was heard, a reply to the packet being handled where that was heard,
    // anything else where the port's beacons go.
    int channelFor(int port, const QByteArray &info) const;

    const StationSettings &settings_;
    const PortSet &ports_;
    const HeardStations &heard_;
    CopyGate &gate_;
    ObjectBeacon &objects_;
    TransmitPaths &paths_;
    WallClock wall_;
    Sent sent_;
};

} // namespace guidepost
