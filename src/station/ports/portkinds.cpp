/*
 * Holds the table of port kinds: each entry joins a name and its help with an address form,
 * defaults and the factory that builds the port. The table is built on first use and then stays as
 * it is. The parser finds an entry through portKind() and reads the address by its form and
 * defaults; createPort then calls its factory. The syntax, example and help texts are put together
 * from the same entries, so a kind added with an existing address form appears in them by itself.
 */
#include "station/ports/portkinds.h"

#include "station/common/stationsettings.h"
#include "station/ports/aprsisport.h"
#include "station/ports/kissport.h"
#include "station/ports/loopbackport.h"
#include "station/ports/portdescription.h"
#include "station/ports/stdioport.h"

namespace guidepost {

namespace {

StationPort *makeKissTcp(const PortDescription &d, int number, const StationSettings &,
                         QObject *parent)
{
    return new KissTcpPort(number, d.host, d.port, parent);
}

// The description carries only host and port; callsign, passcode and filter come from the settings
// as they are when the port is made.
StationPort *makeAprsIs(const PortDescription &d, int number, const StationSettings &s,
                        QObject *parent)
{
    return new AprsIsPort(number, d.host, d.port, s.callsign, s.aprsIsPasscode, s.aprsIsFilter,
                          parent);
}

#ifdef GUIDEPOST_HAVE_SERIALPORT
StationPort *makeKissSerial(const PortDescription &d, int number, const StationSettings &,
                            QObject *parent)
{
    return new KissSerialPort(number, d.host, d.baud, parent);
}
#else
// A null factory keeps the kind in the table of a build without serial support: its descriptions
// still parse, and createPort answers with the text in unavailable.
constexpr PortKind::Factory makeKissSerial = nullptr;
#endif

StationPort *makeStdio(const PortDescription &, int number, const StationSettings &,
                       QObject *parent)
{
    // 0 and 1 are the descriptors of standard input and standard output.
    return new StdioPort(number, 0, 1, parent);
}

StationPort *makeLoopback(const PortDescription &, int number, const StationSettings &,
                          QObject *parent)
{
    return new LoopbackPort(number, parent);
}

// The labels and help are marked for translation in the context "PortKind";
// the windows show them through QCoreApplication::translate.
QString marked(const char *text)
{
    return QString::fromUtf8(text);
}

// The order here is the order in which the kinds appear in the error and help texts.
QList<PortKind> makeKinds()
{
    using A = PortKind::Address;
    QList<PortKind> kinds;
    {
        PortKind k;
        k.name = QStringLiteral("kiss-tcp");
        k.label = marked(QT_TRANSLATE_NOOP("PortKind", "KISS over TCP"));
        k.help = marked(QT_TRANSLATE_NOOP(
            "PortKind", "A TNC that speaks KISS over TCP, such as Dire Wolf (TCP port 8001)."));
        k.address = A::HostPort;
        k.defaultTcpPort = 8001;
        k.defaultNote = QStringLiteral("as Dire Wolf");
        k.exampleHost = QStringLiteral("127.0.0.1");
        k.hasChannel = true;
        k.make = makeKissTcp;
        kinds << k;
    }
    {
        PortKind k;
        k.name = QStringLiteral("aprs-is");
        k.label = marked(QT_TRANSLATE_NOOP("PortKind", "APRS-IS"));
        k.help = marked(QT_TRANSLATE_NOOP(
            "PortKind",
            "The internet network of APRS (TCP port 14580); the passcode and the filter are set "
            "under APRS-IS in Station Setup."));
        k.address = A::HostPort;
        k.defaultTcpPort = 14580;
        k.exampleHost = QStringLiteral("rotate.aprs2.net");
        k.make = makeAprsIs;
        kinds << k;
    }
    {
        PortKind k;
        k.name = QStringLiteral("kiss-serial");
        k.label = marked(QT_TRANSLATE_NOOP("PortKind", "KISS serial TNC"));
        k.help = marked(QT_TRANSLATE_NOOP(
            "PortKind",
            "A TNC in KISS mode on a serial line or a USB adapter; the names under "
            "/dev/serial/by-id stay the same when the adapter is plugged in elsewhere."));
        k.address = A::DeviceBaud;
        k.defaultBaud = 9600;
        k.exampleHost = QStringLiteral("/dev/ttyUSB0");
        k.hasChannel = true;
        k.make = makeKissSerial;
        // Filled in by every build, but createPort reads it only when make is null.
        k.unavailable = QStringLiteral("serial ports need Qt Serial Port (Debian package "
                                       "qt6-serialport-dev) at build time");
        kinds << k;
    }
    {
        PortKind k;
        k.name = QStringLiteral("stdio");
        k.label = marked(QT_TRANSLATE_NOOP("PortKind", "Standard input and output"));
        k.help = marked(QT_TRANSLATE_NOOP(
            "PortKind", "TNC2 text lines on the program's standard input and output, for a pipe."));
        // The process has one standard input.
        k.onlyOne = true;
        k.make = makeStdio;
        kinds << k;
    }
    {
        PortKind k;
        k.name = QStringLiteral("loopback");
        k.label = marked(QT_TRANSLATE_NOOP("PortKind", "Loopback"));
        k.help = marked(QT_TRANSLATE_NOOP(
            "PortKind", "Packets typed in the Loopback window; nothing goes on the air."));
        k.make = makeLoopback;
        kinds << k;
    }
    return kinds;
}

} // namespace

QString PortKind::syntax() const
{
    switch (address) {
    case Address::None:
        return name;
    case Address::HostPort:
        return name + QStringLiteral(":HOST[:PORT]");
    case Address::DeviceBaud:
        return name + QStringLiteral(":DEVICE[:BAUD]");
    }
    // Reached only by a value the switch does not name; the function still has to return something
    // then.
    return name;
}

// For kiss-tcp this gives "kiss-tcp:HOST[:PORT] (TCP port 8001 when left out, as Dire Wolf)", for
// kiss-serial "kiss-serial:DEVICE[:BAUD] (9600 baud when left out)".
QString PortKind::syntaxWithDefault() const
{
    QString left;
    if (address == Address::HostPort)
        left = QStringLiteral("TCP port %1 when left out").arg(defaultTcpPort);
    else if (address == Address::DeviceBaud)
        left = QStringLiteral("%1 baud when left out").arg(defaultBaud);
    if (left.isEmpty())
        return syntax();
    if (!defaultNote.isEmpty())
        left += QStringLiteral(", ") + defaultNote;
    return QStringLiteral("%1 (%2)").arg(syntax(), left);
}

QString PortKind::example() const
{
    switch (address) {
    case Address::None:
        return name;
    case Address::HostPort:
        return QStringLiteral("%1:%2:%3").arg(name, exampleHost).arg(defaultTcpPort);
    case Address::DeviceBaud:
        return QStringLiteral("%1:%2:%3").arg(name, exampleHost).arg(defaultBaud);
    }
    return name;
}

const QList<PortKind> &portKinds()
{
    // Initialised once, on the first call, even with several threads. The list is const and lives
    // until the program ends, so the pointers portKind() hands out, which PortDescription keeps,
    // stay valid meanwhile.
    static const QList<PortKind> kinds = makeKinds();
    return kinds;
}

// The match is exact and minds case: "KISS-TCP" finds nothing and gives nullptr, which the parser
// reports as an unknown kind.
const PortKind *portKind(QStringView name)
{
    for (const PortKind &k : portKinds())
        if (k.name == name)
            return &k;
    return nullptr;
}

QString portKindList()
{
    QStringList out;
    // Kinds without a factory are listed too, since their descriptions parse.
    for (const PortKind &k : portKinds())
        out << k.syntax();
    return out.join(QStringLiteral(", "));
}

QString portKindHelp()
{
    QStringList out;
    QStringList channelled;
    for (const PortKind &k : portKinds()) {
        out << k.syntaxWithDefault();
        // The same flag decides whether the parser accepts ",channel=", so the help names just the
        // kinds that take it.
        if (k.hasChannel)
            channelled << k.name;
    }
    // arg() binds to the second literal alone, before the +, so the joined list is not searched
    // for place markers. With this table %1 becomes "kiss-tcp or kiss-serial".
    return out.join(QStringLiteral(", "))
           + QStringLiteral("; a %1 port may end in ,channel=N: the TNC port (0-15) its beacons "
                            "go to (default 0); replies go on the TNC port they were asked on")
                 .arg(channelled.join(QStringLiteral(" or ")));
}

} // namespace guidepost
