// What the station makes of packets heard: third-party packets, its own
// packets heard back, senders that are no callsigns, free-text paths, and
// control characters in what it logs.

#include "station/codec/ax25.h"
#include "station/ports/portdescription.h"
#include "stationfixture.h"
#include "support/kissframes.h"
#include "support/waitfor.h"

#include <QtGlobal>

using namespace guidepost;
using namespace guidepost::test;

namespace {

// Collects every log line while alive.
class LogCapture
{
public:
    // The handler is process-wide and the list is shared by every capture, so one capture at a
    // time: a second one would empty what the first has collected. The old handler is kept for the
    // destructor to put back.
    LogCapture()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(previous_); }
    // Static because a Qt message handler is a plain function pointer and brings no object along.
    // The lines therefore outlive the capture, until the next one clears them.
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    // Counts lines, not occurrences: a line holding the part twice adds one.
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &l : lines())
            n += l.contains(part);
        return n;
    }

private:
    // Nothing is passed on to the previous handler, so lines logged during a capture do not show
    // in the test's own output.
    static void handler(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        lines() << msg;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace

class HeardTest : public StationFixture
{
};

TEST_F(HeardTest, ThirdPartyMessageIsFromTheStationInside)
{
    openStation();
    // DL0IGT only transmitted the packet; the sender that counts is the one in the header after
    // the brace. An ack to the outer one would never match the asker's message 8.
    hear("DL0IGT>APRS,WIDE1-1:}DL2XYZ>APRS,TCPIP,DL0IGT*::DL0GP    :?SHOP{8");
    // ASSERT, not EXPECT, since the next lines index the list.
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0].callsign, "DL2XYZ");
    EXPECT_EQ(notified[0].text, "?SHOP");
    ASSERT_FALSE(dataLines.isEmpty());
    EXPECT_TRUE(dataLines.last().startsWith(
        "*DL2XYZ>APRS,TCPIP,DL0IGT* <UI Port=1>:\r\n:DL0GP    :?SHOP{8"))
        << dataLines.last().toStdString();
    const QStringList out = takeSent();
    // At least two, as the plotted object may follow; only the ack and the answer after it matter
    // here.
    ASSERT_GE(out.size(), 2) << out.join('\n').toStdString();
    EXPECT_EQ(out[0], "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL2XYZ   :ack8");
    EXPECT_EQ(out[1], "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL2XYZ   :Open 9-18{01");

    // Nothing readable inside, or third party inside third party: passed over.
    hear("DL0IGT>APRS:}garbage");
    // One level is opened and no more: opened twice, this would be a query from DL3ABC to the
    // station and would raise the count to 2.
    hear("DL0IGT>APRS:}DL2XYZ>APRS,TCPIP,DL0IGT*:}DL3ABC>APRS::DL0GP    :?SHOP{9");
    EXPECT_EQ(notified.size(), 1);
    EXPECT_TRUE(takeSent().isEmpty());
}

TEST_F(HeardTest, OwnPacketsHeardBackAreLoggedAndNotHandedOver)
{
    openStation();
    LogCapture log;
    hear("DL0GP>APRS,DB0ABC*::DL1ABC   :?SHOP{8");
    // SSID 0 is the same station as no SSID. The packet is addressed to the station itself, so
    // without the check it would ack and answer its own call.
    hear("DL0GP-0>APRS,DB0ABC*::DL0GP    :?SHOP{9");
    // The own call is also recognised in lower case and as the sender inside a third-party packet.
    hear("DL1ABC>APRS:}dl0gp>APRS,TCPIP,DL1ABC*::DL1XYZ   :?SHOP{3");
    EXPECT_TRUE(dataLines.isEmpty());
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_EQ(log.count("RX DL0GP>APRS,DB0ABC*::DL1ABC   :?SHOP{8"), 1);
}

TEST_F(HeardTest, SendersThatAreNoCallsignsGetNoAckAndNoAnswer)
{
    openStation();
    LogCapture log;
    // Among these are format markers that a later arg() or printf would act on, a terminal escape
    // sequence, placeholder calls, SSIDs past 15 or with a leading zero, and a byte outside ASCII.
    for (const char *source : {"%1%2%n", "\x1b[2J", "NOCALL", "N0CALL-3", "TOOLONGCALL",
                               "DL1ABC-16", "DL1ABC-07", "D\xe4LL1", "AB"}) {
        // Each sender tries twice, once to the station, which could draw an ack, and once to
        // another station, which could only become a data line.
        hear(QByteArray(source).append(">APRS,TCPIP*::DL0GP    :?SHOP{5").constData());
        hear(QByteArray(source).append(">APRS,TCPIP*::OTHER    :?SHOP{5").constData());
    }
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_TRUE(dataLines.isEmpty());
    EXPECT_TRUE(takeSent().isEmpty());
    // Nine senders with two packets each make 18 refusals, each of them logged.
    EXPECT_GE(log.count("is not a callsign"), 18);
    for (const QString &l : LogCapture::lines())
        EXPECT_FALSE(l.contains(u'\x1b')) << l.toStdString();

    // A callsign in lower case: ack and answer to the same form of it.
    hear("dl1abc-1>APRS,TCPIP*::DL0GP    :?SHOP{6");
    const QStringList out = takeSent();
    ASSERT_GE(out.size(), 2) << out.join('\n').toStdString();
    // The addressee goes out in upper case, padded to the nine characters of an APRS message:
    // eight for DL1ABC-1 and one space.
    EXPECT_EQ(out[0], "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-1 :ack6");
    EXPECT_EQ(out[1], "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-1 :Open 9-18{01");
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0].callsign, "DL1ABC-1");
}

TEST_F(HeardTest, PathElementsThatAreNoAddressesAreDroppedWithOneLogLine)
{
    openStation();
    LogCapture log;
    // Left in the path, Port=3 would stand in the data line's header ahead of the real Port=1.
    hear("DL1NET>APRS,TCPIP*,Port=3,qAC,T2TEST::OTHER    :?SHOP{5");
    ASSERT_EQ(dataLines.size(), 1);
    EXPECT_EQ(dataLines[0],
              "*DL1NET>APRS,TCPIP*,qAC,T2TEST <UI Port=1>:\r\n:OTHER    :?SHOP{5\r\n");

    // A 4 KB packet of 2000 bad elements and a route back through them: one line.
    QByteArray big = "DL1ABC>APRS";
    for (int i = 0; i < 2000; ++i)
        big += ",=" + QByteArray::number(i % 10) + "*";
    big += "::DL0GP    :?SHOP{7";
    // Taken just before the big packet, so that only the lines it causes are counted.
    const int before = int(LogCapture::lines().size());
    hear(big.constData());
    EXPECT_EQ(notified.size(), 1);
    EXPECT_EQ(LogCapture::lines().size() - before, 1 + 4) // RX, ack, reply, object, the path
        << LogCapture::lines().mid(before).join('\n').left(2000).toStdString();
    EXPECT_EQ(log.count("2000 of 2000 path elements"), 1);
    // A destination that is no address: not handed over.
    hear("DL1NET>Port=3::OTHER    :?SHOP{5");
    // Still the two from before, the first packet and the big one.
    EXPECT_EQ(dataLines.size(), 2);
}

TEST_F(HeardTest, ControlCharactersAreEscapedInTheLogAndTheTrafficLine)
{
    openStation();
    LogCapture log;
    QStringList window;
    QObject::connect(&station, &Station::traffic, [&](const QString &l) { window << l; });
    Packet p;
    p.source = "DL1ABC";
    p.destination = "APRS";
    // The length of 21 covers the text up to "and"; the NUL is added as a counted byte, since a
    // plain C string would end there. 0x9b is a control character above ASCII and must be escaped
    // as well.
    p.info = QByteArray(">status \x1b[31mred\x07 and", 21) + QByteArray(1, '\0') + "after\x9b";
    station.loopback()->injectNow(p);
    ASSERT_EQ(window.size(), 1);
    // Only the end is compared, which leaves open what the station puts in front.
    EXPECT_TRUE(window[0].endsWith("DL1ABC>APRS:>status <0x1b>[31mred<0x07> and<0x00>after<0x9b>"))
        << window[0].toStdString();
    EXPECT_EQ(log.count("DL1ABC>APRS:>status <0x1b>[31mred<0x07> and<0x00>after<0x9b>"), 1);
}

TEST_F(HeardTest, RepliesGoOnTheTncPortAskedOnAndBeaconsOnTheConfiguredOne)
{
    // A TNC of two radios on loopback; the station's beacons go to TNC port 2.
    KissTnc tnc;
    ASSERT_TRUE(tnc.server.isListening());
    QByteArray &in = tnc.in;
    openStation(defaultIni(), {tnc.description() + ",channel=2"});
    ASSERT_TRUE(
        waitFor([&] { return station.ports().at(0)->state().text().startsWith("connected"); }));

    tnc.client->write(kissOf("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{9", 1));
    tnc.client->write(kissOf("G4XYZ>APRS:?APRS?", 3));
    // Six frames: ack, answer and the object twice for the first packet, position and status for
    // the general query.
    ASSERT_TRUE(waitFor([&] { return kissFrames(in).size() >= 6; }));
    // Decodes the whole buffer afresh on each call and puts the TNC port before each packet. Every
    // frame in it must be a UI frame, as the result is dereferenced unchecked.
    auto heardFrames = [&in] {
        QStringList out;
        for (const kiss::Frame &f : kissFrames(in))
            out << QStringLiteral("%1 %2").arg(f.channel).arg(
                QString::fromLatin1(toTnc2(*ax25::decodeUiFrame(f.data))));
        return out;
    };
    const QStringList heard = heardFrames();
    ASSERT_EQ(heard.size(), 6) << heard.join('\n').toStdString();
    EXPECT_EQ(heard[0], "1 DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :ack9");
    EXPECT_EQ(heard[1], "1 DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :Open 9-18{01");
    // The object where the beacons go, and on the radio it was asked on.
    EXPECT_TRUE(heard[2].startsWith("2 DL0GP>APZGDP,WIDE1-1,WIDE2-1:;SHOP     *"))
        << heard[2].toStdString();
    EXPECT_TRUE(heard[3].startsWith("1 DL0GP>APZGDP,WIDE1-1,WIDE2-1:;SHOP     *"))
        << heard[3].toStdString();
    // The replies to a general query go only to the radio it was heard on, 3, and not to the
    // beacon port 2 as well.
    EXPECT_EQ(heard[4],
              "3 DL0GP>APZGDP,WIDE1-1,WIDE2-1:=5241.00N/00230.00W-UI-Guidepost information point");
    EXPECT_EQ(heard[5], "3 DL0GP>APZGDP,WIDE1-1,WIDE2-1:>UI-Guidepost information point");

    // Its withdrawal, outside the handling of any packet, goes both ways.
    in.clear();
    QString shop = QStringLiteral("SHOP");
    plotter->KillObject(shop, 0);
    ASSERT_TRUE(waitFor([&] { return kissFrames(in).size() >= 2; }));
    const QStringList kills = heardFrames();
    ASSERT_EQ(kills.size(), 2) << kills.join('\n').toStdString();
    EXPECT_TRUE(kills[0].startsWith("2 DL0GP>APZGDP,WIDE1-1,WIDE2-1:;SHOP     _"));
    EXPECT_TRUE(kills[1].startsWith("1 DL0GP>APZGDP,WIDE1-1,WIDE2-1:;SHOP     _"));

    // A retry later, outside the handling of any packet, keeps to the radio
    // its addressee was heard on.
    in.clear();
    // One second past the first retry interval of 30 s; message 01 was never acked here, so a copy
    // is due.
    advance(31);
    ASSERT_TRUE(waitFor([&] { return !kissFrames(in).isEmpty(); }));
    EXPECT_EQ(kissFrames(in).first().channel, 1);
}

TEST(PortDescriptionTest, KissChannel)
{
    QString error;
    const auto tcp = parsePortDescription(QStringLiteral("kiss-tcp:127.0.0.1:8001,channel=3"),
                                          &error);
    ASSERT_TRUE(tcp) << error.toStdString();
    EXPECT_EQ(tcp->host, "127.0.0.1");
    EXPECT_EQ(tcp->port, 8001);
    EXPECT_EQ(tcp->channel, 3);
    // Without the option the channel is 0.
    EXPECT_EQ(parsePortDescription(QStringLiteral("kiss-tcp:127.0.0.1"), &error)->channel, 0);
    // 15 is the highest, as KISS carries the port in four bits.
    EXPECT_EQ(
        parsePortDescription(QStringLiteral("kiss-serial:/dev/ttyUSB0:9600,channel=15"), &error)
            ->channel,
        15);
    // One past the top, not a number, and two kinds of port that take no channel at all, not even
    // the default 0.
    for (const char *bad : {"kiss-tcp:127.0.0.1:8001,channel=16", "kiss-tcp:h:1,channel=x",
                            "stdio,channel=1", "aprs-is:h:14580,channel=0"}) {
        // Cleared each time, so that an error left by the description before cannot pass for this
        // one's.
        error.clear();
        EXPECT_FALSE(parsePortDescription(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}
