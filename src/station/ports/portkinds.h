#pragma once
// The kinds of station port, one row each: what the description reader,
// the port set, --help, the port editor, Station Setup and the web console
// know about a kind. A new kind is a row here and its transport.

#include <QList>
#include <QObject>
#include <QString>

namespace guidepost {

class StationPort;
struct PortDescription;
struct StationSettings;

struct PortKind
{
    // What follows "name:" in a description.
    enum class Address {
        None, // "stdio"
        HostPort, // "kiss-tcp:HOST[:PORT]"
        DeviceBaud, // "kiss-serial:DEVICE[:BAUD]"
    };
    using Factory = StationPort *(*)(const PortDescription &description, int number,
                                     const StationSettings &settings, QObject *parent);

    QString name; // as descriptions begin: "kiss-tcp"
    QString label; // for people: "KISS over TCP"
    QString help; // a sentence on what it connects to
    Address address = Address::None;
    quint16 defaultTcpPort = 0; // HostPort
    qint32 defaultBaud = 0; // DeviceBaud
    QString defaultNote; // why that default, or empty: "as Dire Wolf"
    QString exampleHost; // a host or device to show in an empty field
    bool hasChannel = false; // KISS: ",channel=N" picks the TNC port
    bool onlyOne = false; // at most one port of this kind in a station
    Factory make = nullptr; // nullptr: this build cannot open the kind
    QString unavailable; // why, when make is nullptr

    // "kiss-tcp:HOST[:PORT]", "stdio".
    QString syntax() const;
    // "kiss-tcp:HOST[:PORT] (TCP port 8001 when left out, as Dire Wolf)".
    QString syntaxWithDefault() const;
    // "kiss-tcp:127.0.0.1:8001": the example host with the default.
    QString example() const;
};

// Every kind, in the order people are offered them (radio first).
const QList<PortKind> &portKinds();
// The kind called name; nullptr when there is none.
const PortKind *portKind(QStringView name);

// "kiss-tcp:HOST[:PORT], aprs-is:HOST[:PORT], ..." for a message.
QString portKindList();
// The kinds with their defaults and the channel rule, for --help and the
// settings pages.
QString portKindHelp();

} // namespace guidepost
