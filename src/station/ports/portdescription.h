#pragma once
// Port descriptions ("stdio", "loopback", "kiss-tcp:HOST:PORT",
// "aprs-is:HOST:PORT", "kiss-serial:DEVICE:BAUD"; a KISS port may end in
// ",channel=N", the TNC port 0-15 its beacons go to) and making ports of them.

#include <QObject>
#include <QString>

#include <optional>

namespace guidepost {

class StationPort;
struct StationSettings;

struct PortDescription
{
    enum class Kind { Stdio, Loopback, KissTcp, AprsIs, KissSerial };
    Kind kind = Kind::Loopback;
    QString host; // host name or address, or the serial device
    quint16 port = 0; // TCP port
    qint32 baud = 0; // serial line speed
    int channel = 0; // KISS TNC port for the station's own beacons
};

// Nothing, with error set, for a text that is no port.
std::optional<PortDescription> parsePortDescription(const QString &text, QString *error);

// The port for description, number `number`, a child of parent; nullptr with error
// set when the description is wrong or the kind is not available here.
StationPort *createPort(const QString &description, int number, const StationSettings &settings,
                        QObject *parent, QString *error);

} // namespace guidepost
