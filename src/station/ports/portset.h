#pragma once
// The station's ports, made by one function that holds the rules of a set:
// every description good, no second port of a kind that can be open once,
// and no transmitting from an invalid callsign where a network hears it.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace guidepost {

class LoopbackPort;
class StationPort;
struct StationSettings;

struct PortSet
{
    QList<StationPort *> ports; // numbered 1, 2, ... in the order described
    QHash<int, int> beaconChannel; // port number -> KISS channel of its own beacons

    // How long the ports may take together at the end ([PORTS] ENDWAIT_MS=).
    int endWaitMs = 5000;

    StationPort *port(int number) const;
    LoopbackPort *loopback() const; // the first loopback port, or nullptr
    QString names() const; // "1 loopback, 2 kiss-tcp:127.0.0.1:8001"
    // Every port passes on what was sent, all together within endWaitMs.
    void flush() const;
};

// The ports of descriptions (a loopback port when there are none),
// children of parent, not open yet. settingsPath names the settings file in
// what the ports' transmit blocks say. Returns false with error set, and
// makes nothing, when a rule is broken.
bool makePortSet(const QStringList &descriptions, const StationSettings &settings,
                 const QString &settingsPath, QObject *parent, PortSet &out, QString *error);

} // namespace guidepost
