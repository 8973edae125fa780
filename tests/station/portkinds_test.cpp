// The table of port kinds and what reads it: the description reader with
// its messages, the rules of a list of ports, the help, and the factories.

#include "station/common/stationsettings.h"
#include "station/ports/port.h"
#include "station/ports/portdescription.h"
#include "station/ports/portkinds.h"

#include <gtest/gtest.h>
#include <memory>

using namespace guidepost;

namespace {

// "kind:EXAMPLE" with the default left out, as a newcomer types it.
QString shortest(const PortKind &k)
{
    // A kind without an address must stand alone, since text after such a name is refused, as
    // "stdio:x" is further down. For the others the TCP port or baud rate is missing on purpose,
    // so the parser has to fill it in.
    return k.address == PortKind::Address::None ? k.name : k.name + u':' + k.exampleHost;
}

// The loop runs over the table itself, so a new row is tested without a change here. Its
// exampleHost must parse without a port or baud rate behind it.
TEST(PortKinds, EveryKindReadsWithItsDefaultsAndItsChannelRule)
{
    // With an empty table the loop would check nothing and the test would still pass.
    ASSERT_FALSE(portKinds().isEmpty());
    for (const PortKind &k : portKinds()) {
        SCOPED_TRACE(k.name.toStdString());
        QString error;
        const auto d = parsePortDescription(shortest(k), &error);
        ASSERT_TRUE(d) << error.toStdString();
        // Addresses are compared, not contents: the parser and the lookup by name must both hand
        // back the table's own row, and a copy with equal fields would fail.
        EXPECT_EQ(d->kind, &k);
        EXPECT_EQ(portKind(k.name), &k);
        if (k.address == PortKind::Address::HostPort) {
            // A default of zero would make the comparison of d->port below pass even if the parser
            // had filled in nothing.
            EXPECT_GT(k.defaultTcpPort, 0);
            EXPECT_EQ(d->host, k.exampleHost);
            EXPECT_EQ(d->port, k.defaultTcpPort);
        }
        if (k.address == PortKind::Address::DeviceBaud) {
            EXPECT_GT(k.defaultBaud, 0);
            EXPECT_EQ(d->baud, k.defaultBaud);
        }
        // Channel 15 is the highest one accepted, so a refusal here can only come from the kind
        // and not from the number.
        const auto withChannel = parsePortDescription(shortest(k) + QStringLiteral(",channel=15"),
                                                      &error);
        EXPECT_EQ(withChannel.has_value(), k.hasChannel) << error.toStdString();
        if (withChannel) {
            EXPECT_EQ(withChannel->channel, 15);
        } else {
            EXPECT_TRUE(error.endsWith(QStringLiteral("only KISS ports have a channel")))
                << error.toStdString();
        }
        // The help and the messages name every kind as it is written.
        EXPECT_TRUE(portKindHelp().contains(k.syntaxWithDefault())) << portKindHelp().toStdString();
        // The list used in messages shows the bare syntax, while the help above also shows the
        // default.
        EXPECT_TRUE(portKindList().contains(k.syntax()));
    }
}

// Creating a port must not touch its device or host, which is why the made-up example addresses
// are good enough here.
TEST(PortKinds, FactoriesMakeThePortTheDescriptionNames)
{
    StationSettings settings;
    QObject parent;
    int number = 0;
    for (const PortKind &k : portKinds()) {
        SCOPED_TRACE(k.name.toStdString());
        QString error;
        // The port is deleted at the end of each round, before parent. A QObject leaves its
        // parent's children when it is deleted, so parent never deletes it a second time.
        std::unique_ptr<StationPort> p(
            createPort(shortest(k), ++number, settings, &parent, &error));
        // A kind without a factory still parses, but createPort() has to return null and give the
        // row's own reason.
        if (!k.make) {
            EXPECT_FALSE(p);
            EXPECT_TRUE(error.contains(k.unavailable)) << error.toStdString();
            continue;
        }
        ASSERT_TRUE(p) << error.toStdString();
        // The number is the one passed in. It also advances for kinds that cannot be made, so it
        // follows the position in the table, starting at 1.
        EXPECT_EQ(p->number(), number);
        EXPECT_TRUE(p->description().startsWith(k.name)) << p->description().toStdString();
        EXPECT_EQ(p->state().phase, PortState::Phase::Opening) << "nothing opens before open()";
    }
}

TEST(PortDescription, WrongDescriptionsSayWhatIsWrong)
{
    // Each text has one thing wrong. In "kiss-tcp:h:1,channel=16" the host and TCP port are fine
    // and only the channel is too high by one; in "loopback,channel=0" the channel is in range and
    // the kind is what refuses it.
    const struct
    {
        const char *text;
        const char *says;
    } cases[] = {
        {"", "port \"\": empty; known kinds are "},
        {"carrier-pigeon", "port \"carrier-pigeon\": unknown kind \"carrier-pigeon\"; known kinds "
                           "are "},
        {"stdio:x", "port \"stdio:x\": \"stdio\" takes nothing after its name"},
        {"kiss-tcp:", "port \"kiss-tcp:\": no host; expected kiss-tcp:HOST[:PORT]"},
        {"kiss-tcp:[::1", "the IPv6 address has no closing \"]\"; expected kiss-tcp:HOST[:PORT]"},
        {"kiss-tcp:[::1]8001", "expected \":PORT\" after the \"]\"; expected kiss-tcp:HOST[:PORT]"},
        {"aprs-is:host:0", "the TCP port 0 is out of range (1 to 65535)"},
        {"aprs-is:host:-1", "the TCP port -1 is out of range (1 to 65535)"},
        {"aprs-is:host:14580x", "the TCP port \"14580x\" is not a number"},
        {"kiss-serial::9600", "no device; expected kiss-serial:DEVICE[:BAUD]"},
        {"kiss-serial:/dev/ttyUSB0:", "the baud rate is missing after \":\" (for example "
                                      "kiss-serial:/dev/ttyUSB0:9600)"},
        {"kiss-serial:/dev/ttyUSB0:-5", "the baud rate \"-5\" is not a positive number"},
        {"kiss-tcp:h:1,channel=16", "the channel is a KISS TNC port, 0 to 15"},
        {"kiss-tcp:h:1,channel=x", "the channel is a KISS TNC port, 0 to 15"},
        {"loopback,channel=0", "only KISS ports have a channel"},
    };
    for (const auto &c : cases) {
        const QString why = portDescriptionProblem(QString::fromUtf8(c.text));
        // Only a part of the message is compared, so most rows leave out the leading port "..."
        // that the first ones spell out.
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.says))) << c.text << ": " << why.toStdString();
    }
    // The IPv6 address in brackets, and the last colon before the port.
    const auto v6 = parsePortDescription(QStringLiteral(" kiss-tcp:[::1]:8002 "), nullptr);
    // Blanks around the description are dropped. The colons inside "::1" must not be taken for the
    // one before the port, so the host comes out without its brackets and the port as 8002.
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, QStringLiteral("::1"));
    EXPECT_EQ(v6->port, 8002);
}

TEST(PortDescription, AListHoldsAtMostOnePortOfAKindThatCanBeOpenOnce)
{
    // Two loopback ports may be open together, and one stdio port may stand beside other kinds.
    EXPECT_EQ(portListProblem({QStringLiteral("stdio"), QStringLiteral("loopback"),
                               QStringLiteral("loopback"), QStringLiteral("kiss-tcp:h")}),
              QString());
    // The same kind written differently is still the same kind.
    EXPECT_EQ(portListProblem({QStringLiteral("stdio"), QStringLiteral(" stdio ")}),
              QStringLiteral("Only one stdio port can be open"));
    // A list is also refused for a single bad entry, and the message quotes that entry before
    // giving its problem.
    EXPECT_EQ(portListProblem({QStringLiteral("loopback"), QStringLiteral("kiss-tcp:h:0")}),
              QStringLiteral("The port \"kiss-tcp:h:0\": the TCP port 0 is out of range (1 to "
                             "65535)"));
}

} // namespace
