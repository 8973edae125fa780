#pragma once
// Port descriptions: a kind of the table in portkinds.h and its address
// ("stdio", "kiss-tcp:HOST:PORT", "kiss-serial:DEVICE:BAUD"; a KISS port
// may end in ",channel=N", the TNC port 0-15 its beacons go to), and making
// ports of them.

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace guidepost {

struct PortKind;
class StationPort;
struct StationSettings;

struct PortDescription
{
    const PortKind *kind = nullptr;
    QString host; // host name or address, or the serial device
    quint16 port = 0; // TCP port
    qint32 baud = 0; // serial line speed
    int channel = 0; // KISS TNC port for the station's own beacons
};

// Nothing, with error set to `port "TEXT": why`, for a text that is no port.
std::optional<PortDescription> parsePortDescription(const QString &text, QString *error);
// The error parsePortDescription gives, or empty for a good description.
QString portDescriptionProblem(const QString &text);
// The first problem of a station's list of ports: a description that is
// wrong, or two ports of a kind the station can have only once.
QString portListProblem(const QStringList &descriptions);

// The port for description, number `number`, a child of parent; nullptr with error
// set when the description is wrong or the kind is not available here.
StationPort *createPort(const QString &description, int number, const StationSettings &settings,
                        QObject *parent, QString *error);

} // namespace guidepost
