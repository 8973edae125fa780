// The station's APRS behaviour on its loopback port: received data lines,
// acks and handing over, message retries, objects, standard queries.

#include "station/common/stationsettings.h"
#include "station/parts/objectbeacon.h"
#include "stationfixture.h"

#include <QFile>
#include <QRegularExpression>

#include <optional>

using namespace guidepost;
using namespace guidepost::test;

namespace {
const char *shopQuery = "DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{42";
}

class StationTest : public StationFixture
{
};

TEST_F(StationTest, QueryIsAckedAnsweredAndHandedOverOnce)
{
    openStation();
    hear(shopQuery);
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0].callsign, "DL1ABC-7");
    EXPECT_EQ(notified[0].effectivePath, "WIDE1-1");
    EXPECT_EQ(notified[0].port, 1);
    EXPECT_EQ(notified[0].type, "A");
    EXPECT_EQ(notified[0].text, "?SHOP");
    const QStringList first = takeSent();
    ASSERT_EQ(first.size(), 3) << first.join('\n').toStdString();
    EXPECT_EQ(first[0], "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :ack42");
    EXPECT_EQ(first[1], "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :Open 9-18{01");
    EXPECT_EQ(first[2],
              "DL0GP>APZGDP,WIDE1-1,WIDE2-1:;SHOP     *090705z5230.00N\\00215.00W?Open 9-18");

    // The sender repeats: acked again (no sooner than 30 s after the first
    // ack), never handed over a second time.
    advance(10);
    hear(shopQuery);
    EXPECT_EQ(notified.size(), 1);
    EXPECT_TRUE(takeSent().isEmpty());
    advance(19);
    EXPECT_TRUE(takeSent().isEmpty());
    advance(1);
    EXPECT_EQ(takeSent(), QStringList({"DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :ack42",
                                       "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :Open 9-18{01"}));
}

TEST_F(StationTest, ReceivedDataLineCarriesHeaderInfoAndPort)
{
    openStation("[STATION]\r\nCALLSIGN=DL0GP\r\n", {"loopback", "loopback"});
    const auto p = parseTnc2("DL1ABC>APRS,DB0XYZ*,WIDE2-1:!5241.00N/00230.00W-Port=7 here\r");
    ASSERT_TRUE(p);
    // The second loopback port is port 2.
    station.ports().at(1)->received(*p);
    ASSERT_EQ(dataLines.size(), 1);
    EXPECT_EQ(dataLines[0], "*DL1ABC>APRS,DB0XYZ*,WIDE2-1 <UI Port=2>:\r\n"
                            "!5241.00N/00230.00W-Port=7 here\r\n");
    EXPECT_TRUE(notified.isEmpty());
}

TEST_F(StationTest, HeardStationsAreTheSendersScreenedIn)
{
    openStation();
    hear("DL1ABC-7>APRS,WIDE1-1:!5230.00N/01320.00E-home");
    now = now.addSecs(5);
    hear("dl1abc-7>APRS:>status");
    hear("DL0GP>APRS:>our own packet, heard back");
    const QList<HeardStation> list = station.heardStations();
    ASSERT_EQ(list.size(), 1) << "the station's own packets are no station heard";
    EXPECT_EQ(list[0].callsign, "DL1ABC-7");
    EXPECT_EQ(list[0].count, 2u);
    EXPECT_EQ(list[0].port, 1);
    EXPECT_EQ(list[0].lastHeardMs, now.toMSecsSinceEpoch());
    ASSERT_TRUE(list[0].position.has_value());
    EXPECT_NEAR(list[0].position->latitude, 52.5, 1e-9);
    // Forgotten on the tick a day after it was last heard.
    now = now.addSecs(24 * 3600 - 1);
    station.tick();
    EXPECT_EQ(station.heardStations().size(), 1);
    advance(1);
    EXPECT_TRUE(station.heardStations().isEmpty());
}

TEST_F(StationTest, RetriesDecayAndStopOnAck)
{
    openStation();
    QString to = QStringLiteral("DL1ABC-7"), path, type = QStringLiteral("A");
    qint16 port = 1;
    addOn->SendMessage(to, path, port, type, QStringLiteral("hello"));
    EXPECT_EQ(takeSent(), QStringList({"DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :hello{01"}));
    // Copies at 30, 60, 120 and 240 s intervals, then nothing more.
    QList<int> at;
    for (int s = 1; s <= 1200; ++s) {
        advance(1);
        if (!takeSent().isEmpty())
            at << s;
    }
    EXPECT_EQ(at, QList<int>({30, 90, 210, 450}));

    addOn->SendMessage(to, path, port, type, QStringLiteral("again"));
    EXPECT_EQ(takeSent().size(), 1);
    hear("DL1ABC-7>APRS::DL0GP    :ack02");
    advance(600);
    EXPECT_TRUE(takeSent().isEmpty());
}

TEST_F(StationTest, OutstandingMessagesPerAddresseeAreBounded)
{
    openStation();
    QString to = QStringLiteral("DL1ABC-7"), path, type = QStringLiteral("A");
    qint16 port = 1;
    for (int i = 1; i <= 5; ++i)
        addOn->SendMessage(to, path, port, type, QStringLiteral("line %1").arg(i));
    const QStringList first = takeSent();
    ASSERT_EQ(first.size(), 3);
    EXPECT_TRUE(first[2].endsWith(":line 3{03"));
    // Another addressee is not held up.
    QString other = QStringLiteral("G4XYZ");
    addOn->SendMessage(other, path, port, type, QStringLiteral("hi"));
    EXPECT_EQ(takeSent().size(), 1);
    // A reply-ack in a message from the peer frees a slot as an ack does.
    hear("DL1ABC-7>APRS::DL0GP    :thanks{77}02");
    QStringList next = takeSent();
    ASSERT_EQ(next.size(), 2) << next.join('\n').toStdString();
    EXPECT_TRUE(next[0].endsWith(":ack77"));
    // The peer speaks reply-ack: our next message carries its number.
    EXPECT_TRUE(next[1].endsWith(":line 4{05}77")) << next[1].toStdString();
}

TEST_F(StationTest, MessagesWaitingBehindTheBoundGoOutWhenTheStationCloses)
{
    openStation();
    QString to = QStringLiteral("DL1ABC-7"), path, type = QStringLiteral("A");
    qint16 port = 1;
    for (int i = 1; i <= 4; ++i)
        addOn->SendMessage(to, path, port, type, QStringLiteral("line %1").arg(i));
    EXPECT_EQ(takeSent().size(), 3);
    station.flushHeldBack();
    const QStringList last = takeSent();
    ASSERT_EQ(last.size(), 1);
    EXPECT_TRUE(last[0].endsWith(":line 4{04")) << last[0].toStdString();
}

TEST_F(StationTest, LongTextsAreSplitAtWords)
{
    openStation();
    QString to = QStringLiteral("G4XYZ"), path = QStringLiteral("WIDE2-2"), type = "A";
    qint16 port = 1;
    addOn->SendMessage(to, path, port, type,
                       QStringLiteral("The bank opens at nine and closes at six, on Saturdays "
                                      "it closes at one"));
    const QStringList s = takeSent();
    ASSERT_EQ(s.size(), 2);
    EXPECT_EQ(s[0], "DL0GP>APZGDP,WIDE2-2::G4XYZ    :The bank opens at nine and closes at six, "
                    "on Saturdays it closes at{01");
    EXPECT_EQ(s[1], "DL0GP>APZGDP,WIDE2-2::G4XYZ    :one{02");
}

TEST_F(StationTest, UnnumberedMessagesAreAnsweredOnceNotAcked)
{
    openStation();
    hear("DL1ABC-7>APRS::DL0GP    :?shop");
    ASSERT_EQ(notified.size(), 1);
    const QStringList s = takeSent();
    ASSERT_EQ(s.size(), 2);
    EXPECT_FALSE(s[0].contains(":ack"));
    // Its sender cannot ack the reply: sent once, without a number.
    EXPECT_EQ(s[0], "DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :Open 9-18");
    advance(600);
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_TRUE(station.waitingMessages().isEmpty());
    // Messages for other stations and bulletins are only data.
    hear("DL1ABC-7>APRS::DL0XX    :?SHOP{5");
    hear("DL1ABC-7>APRS::BLN1     :?SHOP{6");
    EXPECT_EQ(notified.size(), 1);
    EXPECT_TRUE(takeSent().isEmpty());
    EXPECT_EQ(dataLines.size(), 3);
}

TEST_F(StationTest, ReturnPathRetracesNamedDigipeaters)
{
    openStation();
    hear("DL1ABC-7>APRS,DB0AAA,DB0BBB*,WIDE2-1::DL0GP    :?SHOP{1");
    ASSERT_EQ(notified.size(), 1);
    EXPECT_EQ(notified[0].returnPath, "DB0BBB,DB0AAA");
    EXPECT_EQ(takeSent().first(), "DL0GP>APZGDP,DB0BBB,DB0AAA::DL1ABC-7 :ack1");
    hear("DL1ABC-7>APRS,WIDE1*,WIDE2-1::DL0GP    :?SHOP{2");
    EXPECT_EQ(notified[1].returnPath, "");
}

TEST_F(StationTest, KillsRepeatAndANewPlotCancelsThem)
{
    openStation();
    hear(shopQuery);
    takeSent();
    QString name = QStringLiteral("SHOP");
    plotter->KillObject(name, 0);
    EXPECT_EQ(
        takeSent(),
        QStringList(
            {"DL0GP>APZGDP,WIDE1-1,WIDE2-1:;SHOP     _090705z5230.00N\\00215.00W?Open 9-18"}));
    int repeats = 0;
    for (int s = 0; s < 600; ++s) {
        advance(1);
        for (const QString &p : takeSent())
            repeats += p.contains(";SHOP     _");
    }
    EXPECT_EQ(repeats, 2);

    plotter->KillObject(name, 0);
    takeSent();
    advance(5);
    plotter->PlotObject(*record); // SHOP again
    takeSent();
    for (int s = 0; s < 600; ++s) {
        advance(1);
        for (const QString &p : takeSent())
            EXPECT_FALSE(p.contains(";SHOP     _")) << p.toStdString();
    }
}

TEST_F(StationTest, StandardQueriesWhenTheAddOnLeavesThem)
{
    openStation("[STATION]\r\nCALLSIGN=DL0GP\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n"
                "[BEACON]\r\nSYMBOL=/-\r\nSTATUS=Info point\r\n");
    struct Case
    {
        const char *text;
        QStringList replies;
    };
    const QString me = QStringLiteral("DL0GP>APZGDP,WIDE1-1,WIDE2-1:");
    const Case cases[] = {
        {"?APRSP", {me + "=5241.00N/00230.00W-Info point"}},
        {"?APRSS", {me + ">Info point"}},
        // The route heard goes back by the digipeater it came through.
        {"?APRST", {"DL0GP>APZGDP,DB0XYZ::DL1ABC-7 :DL1ABC-7>APRS,DB0XYZ*"}},
        {"?PING?", {"DL0GP>APZGDP,DB0XYZ::DL1ABC-7 :DL1ABC-7>APRS,DB0XYZ*"}},
        {"?APRSO", {me + ";SHOP     *%1z5230.00N\\00215.00W?Open 9-18"}},
        {"?APRS?", {me + "=5241.00N/00230.00W-Info point"}},
        {"?NOTHING", {}},
    };
    hear("DL1ABC-7>APRS,DB0XYZ*::DL0GP    :?SHOP");
    hear("DL1ABC-7>APRS::DL0GP    :ack01");
    takeSent();
    for (const Case &c : cases) {
        advance(31); // past the hold-back of identical copies
        const QByteArray line = QByteArray("DL1ABC-7>APRS,DB0XYZ*::DL0GP    :") + c.text;
        hear(line.constData());
        QStringList expected = c.replies;
        for (QString &e : expected)
            e = e.arg(now.toString("ddHHmm"));
        EXPECT_EQ(takeSent(), expected) << c.text;
    }
    // The general query, heard as a packet; heard again through a
    // digipeater it is not answered twice.
    advance(31);
    hear("G4XYZ>APRS:?APRS?");
    hear("G4XYZ>APRS,DB0XYZ*:?APRS?");
    EXPECT_EQ(takeSent(), QStringList({me + "=5241.00N/00230.00W-Info point", me + ">Info point"}));
}

TEST_F(StationTest, AddOnThatAnswersKeepsTheStationQuiet)
{
    openStation();
    QObject::connect(addOn.get(), &UivAddOn::NotifyRemoteCommand,
                     [](QString &, QString &, QString &, qint16 &, QString &, QString &,
                        bool &done) { done = true; });
    hear("DL1ABC-7>APRS::DL0GP    :?APRSS");
    EXPECT_TRUE(takeSent().isEmpty());
}

TEST_F(StationTest, ClosingTheHostReachesTheAddOn)
{
    openStation();
    int closing = 0;
    QObject::connect(addOn.get(), &UivAddOn::UIView32IsClosing, [&] { ++closing; });
    station.closeHost();
    EXPECT_EQ(closing, 1);
}

TEST(StationSettingsTest, CreatedForTheOwnerOnlyAndRead)
{
    TestDirs dirs;
    const QString path = stationSettingsPath(dirs.hostDir());
    QString error;
    ASSERT_TRUE(createStationSettings(path, &error)) << error.toStdString();
    const auto perms = QFile::permissions(path);
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther));
    StationSettings s;
    ASSERT_TRUE(loadStationSettings(path, s, &error));
    EXPECT_EQ(s.callsign, "NOCALL");
    EXPECT_EQ(s.ports, QStringList({"loopback"}));
    EXPECT_EQ(s.path, "WIDE1-1,WIDE2-1");
    EXPECT_EQ(s.loopAnswers, StationSettings().loopAnswers);
    EXPECT_TRUE(
        TestDirs::read(path).contains("[LOOPGUARD]\r\nANSWERS=12\r\nWINDOW=120\r\nQUICK=5"));

    TestDirs::write(path, "[STATION]\r\n  CALLSIGN=dl0gp\r\nMYCALLSIGN=X\r\n"
                          "[PORTS]\r\nPORT2=aprs-is:127.0.0.1:14580\r\nPORT1=kiss-tcp:127.0.0.1\r\n"
                          "PATH=WIDE2-2\r\n[APRS-IS]\r\nPASSCODE=12345\r\nFILTER=r/52/-2/50\r\n"
                          "[MAP]\r\nFILE=maps/world.png\r\n[OTHER]\r\nCALLSIGN=WRONG\r\n"
                          "[MESSAGES]\r\nMAXWAIT=10\r\nMAXQUEUED=lots\r\n"
                          "[LOOPGUARD]\r\nANSWERS=3\r\nWINDOW=-1\r\nQUICK=0\r\n");
    StationSettings t;
    ASSERT_TRUE(loadStationSettings(path, t, &error));
    EXPECT_EQ(t.callsign, "DL0GP");
    EXPECT_EQ(t.ports, QStringList({"kiss-tcp:127.0.0.1", "aprs-is:127.0.0.1:14580"}));
    EXPECT_EQ(t.path, "WIDE2-2");
    EXPECT_EQ(t.aprsIsPasscode, "12345");
    EXPECT_EQ(t.aprsIsFilter, "r/52/-2/50");
    EXPECT_EQ(t.mapFile, dirs.hostDir() + "maps/world.png");
    EXPECT_EQ(t.messageMaxWaitMinutes, 10);
    EXPECT_EQ(t.messageQueueLimit, StationSettings().messageQueueLimit);
    EXPECT_EQ(t.loopAnswers, 3);
    EXPECT_EQ(t.loopWindowSeconds, 120); // a bad value keeps the default
    EXPECT_EQ(t.loopQuickSeconds, 0);

    // An existing file is never replaced.
    ASSERT_TRUE(createStationSettings(path, &error));
    EXPECT_TRUE(TestDirs::read(path).contains("12345"));
}

TEST(StationOpen, BadPortsAreRefused)
{
    TestDirs dirs;
    for (const char *bad : {"carrier-pigeon", "kiss-tcp:", "aprs-is:host:99999"}) {
        Station station;
        QString error;
        EXPECT_FALSE(station.open(dirs.hostDir(), {bad}, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    Station twice;
    QString error;
    EXPECT_FALSE(twice.open(dirs.hostDir(), {"stdio", "stdio"}, &error));
}

TEST_F(StationTest, APersonAskingQuicklyIsAnsweredARobotLoopIsNot)
{
    openStation();
    auto ackAll = [this] {
        for (const QString &line : takeSent())
            if (const qsizetype at = line.indexOf(QLatin1String(":DL1ABC-7 :")); at >= 0) {
                const qsizetype brace = line.lastIndexOf(u'{');
                if (brace > at)
                    hear(("DL1ABC-7>APRS::DL0GP    :ack" + line.mid(brace + 1)).toLatin1());
            }
    };
    // Asks, reads the answer (acked at once by the radio), asks the next
    // thing 2 s later: answered.
    hear("DL1ABC-7>APRS::DL0GP    :?SHOP{1");
    ackAll();
    advance(2);
    hear("DL1ABC-7>APRS::DL0GP    :?SHOP{2");
    EXPECT_EQ(notified.size(), 2);
    ackAll();
    // A second quick one in a row is held back, shown to the operator...
    QStringList shown;
    QObject::connect(&station, &Station::messageRefused,
                     [&shown](int, const QString &line) { shown << line; });
    advance(1);
    hear("DL1ABC-7>APRS::DL0GP    :?SHOP{3");
    EXPECT_EQ(notified.size(), 2);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Loop guard: message \"?SHOP\" from DL1ABC-7 acked"))
        << shown[0].toStdString();
    EXPECT_EQ(station.counters().loopGuardRefused, 1u);
    EXPECT_EQ(takeSent(), QStringList({"DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :ack3"}));
    // ...and answered when the sender's radio repeats it.
    advance(30);
    hear("DL1ABC-7>APRS::DL0GP    :?SHOP{3");
    EXPECT_EQ(notified.size(), 3);
}

TEST_F(StationTest, EveryPieceThatWouldReadAsAnAckOrAQueryIsGuarded)
{
    openStation();
    for (const char *text :
         {"word word word word word word word word word word word word word "
          "?BANK is at the market",
          "Open today ackerman.", "Ackerman's bakery", "ACK! closed today", "REJOICE choir"}) {
        QString to = QStringLiteral("DL1ABC-7");
        QString path;
        qint16 port = 1;
        QString type = QStringLiteral("A");
        addOn->SendMessage(to, path, port, type, QString::fromLatin1(text));
    }
    // Three are out at a time: each acked as it comes.
    QStringList bodies;
    for (QStringList lines = takeSent(); !lines.isEmpty(); lines = takeSent())
        for (const QString &line : lines) {
            const qsizetype at = line.indexOf(QLatin1String(":DL1ABC-7 :"));
            ASSERT_GE(at, 0);
            const qsizetype brace = line.lastIndexOf(u'{');
            const QString body = line.mid(at + 11, brace - at - 11);
            EXPECT_LE(body.toUtf8().size(), 67);
            bodies << body;
            hear(("DL1ABC-7>APRS::DL0GP    :ack" + line.mid(brace + 1)).toLatin1());
        }
    EXPECT_TRUE(bodies.contains(" ?BANK is at the market")) << bodies.join('|').toStdString();
    EXPECT_TRUE(bodies.contains(" Ackerman's bakery"));
    EXPECT_TRUE(bodies.contains(" ACK! closed today"));
    EXPECT_TRUE(bodies.contains(" REJOICE choir"));
    EXPECT_TRUE(bodies.contains("Open today ackerman."));
}

TEST_F(StationTest, ASteppedSystemClockMovesTimeStampsNotIntervals)
{
    openStation();
    qint64 steady = 5'000'000;
    station.setClocks([this] { return now; }, [&steady] { return steady; });
    auto tick = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            ++steady;
            steady += 999;
            now = now.addSecs(1);
            station.tick();
        }
    };
    hear(shopQuery);
    const QStringList first = takeSent();
    ASSERT_EQ(first.size(), 3);
    EXPECT_TRUE(first[2].contains("*090705z")) << first[2].toStdString();
    // The system clock goes back an hour: the retry still comes 30 s on.
    now = now.addSecs(-3600);
    tick(29);
    EXPECT_TRUE(takeSent().isEmpty());
    tick(1);
    EXPECT_EQ(takeSent(), QStringList({"DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :Open 9-18{01"}));
    // The object's withdrawal carries the wall clock's time.
    QString name = QStringLiteral("SHOP");
    plotter->KillObject(name, 0);
    const QStringList kill = takeSent();
    ASSERT_FALSE(kill.isEmpty());
    EXPECT_TRUE(kill.last().contains("_090605z")) << kill.last().toStdString();
}

TEST_F(StationTest, MessageNumbersGoOnAfterARestart)
{
    openStation();
    hear(shopQuery);
    ASSERT_TRUE(takeSent().contains("DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :Open 9-18{01"));
    // The station starts again (Setup's OK, a new run of the program) in
    // the same folder: its first message is not "01" again, nor any number
    // the former run may have used.
    for (int run = 0; run < 2; ++run) {
        Station again;
        QString error;
        ASSERT_TRUE(again.open(dirs.hostDir(), {"loopback"}, &error)) << error.toStdString();
        QStringList out;
        QObject::connect(again.loopback(), &LoopbackPort::transmitted,
                         [&out](const Packet &p) { out << QString::fromLatin1(toTnc2(p)); });
        auto addOnAgain = again.newAddOn();
        QString to = QStringLiteral("DL1ABC-7"), path, type = QStringLiteral("A");
        qint16 port = 1;
        addOnAgain->SendMessage(to, path, port, type, QStringLiteral("Hello"));
        ASSERT_EQ(out.size(), 1);
        EXPECT_TRUE(out[0].endsWith(run == 0 ? "{21" : "{41")) << out[0].toStdString();
    }
}

TEST_F(StationTest, WithdrawalsOfManyObjectsAreSpreadButAllGoOut)
{
    openStation();
    for (int i = 0; i < 25; ++i) {
        record->setObjectName(QStringLiteral("OBJ%1").arg(i));
        record->setLatitude(52.5f);
        record->setLongitude(-2.25f);
        plotter->PlotObject(*record);
    }
    takeSent();
    for (int i = 0; i < 25; ++i) {
        QString name = QStringLiteral("OBJ%1").arg(i);
        plotter->KillObject(name, 0);
    }
    // Every second for four minutes: when each withdrawal went out.
    QList<int> at;
    QHash<QString, int> copies;
    for (int s = 0; s <= 240; ++s) {
        for (const QString &line : takeSent()) {
            ASSERT_TRUE(line.contains(";OBJ")) << line.toStdString();
            at << s;
            ++copies[line.mid(line.indexOf(u';') + 1, 9).trimmed()];
        }
        advance(1);
    }
    for (qsizetype i = 0; i < at.size(); ++i) {
        int inWindow = 0;
        for (qsizetype j = i; j < at.size() && at[j] < at[i] + 30; ++j)
            ++inWindow;
        EXPECT_LE(inWindow, ObjectBeacon::killBurst) << "from second " << at[i];
    }
    EXPECT_EQ(copies.size(), 25);
    for (auto it = copies.cbegin(); it != copies.cend(); ++it)
        EXPECT_EQ(it.value(), ObjectBeacon::killCopies) << it.key().toStdString();

    // When the station closes, what is left goes out at once.
    for (int i = 0; i < 25; ++i) {
        record->setObjectName(QStringLiteral("END%1").arg(i));
        plotter->PlotObject(*record);
    }
    takeSent();
    station.closeHost();
    for (int i = 0; i < 25; ++i) {
        QString name = QStringLiteral("END%1").arg(i);
        plotter->KillObject(name, 0);
    }
    EXPECT_EQ(takeSent().size(), 25);
}

TEST_F(StationTest, HeldBackObjectCopiesCarryTheirSendingTimeAndNeverFollowANewerOne)
{
    openStation();
    auto plot = [this](const char *comment) {
        record->setObjectName(QStringLiteral("SHOP"));
        record->setLatitude(52.5f);
        record->setLongitude(-2.25f);
        record->setComment(QString::fromLatin1(comment));
        plotter->PlotObject(*record);
    };
    advance(45);
    plot("Open");
    plot("Open"); // identical within 30 s: held back
    ASSERT_EQ(takeSent().size(), 1);
    advance(30);
    const QStringList later = takeSent();
    ASSERT_EQ(later.size(), 1);
    // Sent at 07:06:15, it says so.
    EXPECT_TRUE(later[0].contains(";SHOP     *090706z")) << later[0].toStdString();

    plot("Open"); // identical to the copy just sent: held back...
    advance(5);
    plot("Closed"); // ...and void: a newer copy went out
    const QStringList newer = takeSent();
    ASSERT_EQ(newer.size(), 1);
    EXPECT_TRUE(newer[0].endsWith("?Closed")) << newer[0].toStdString();
    advance(60);
    EXPECT_TRUE(takeSent().isEmpty());
}

TEST_F(StationTest, ARestartKeepsItsWordAndANewCallsignWithdrawsTheOldOnesObjects)
{
    openStation();
    record->setObjectName(QStringLiteral("SHOP"));
    record->setLatitude(52.5f);
    record->setLongitude(-2.25f);
    record->setComment(QStringLiteral("Open 9-18"));
    plotter->PlotObject(*record);
    // Five messages to one addressee: three out, two waiting their turn.
    for (int i = 1; i <= 5; ++i) {
        QString to = QStringLiteral("DL1ABC-7"), path, type = QStringLiteral("A");
        qint16 port = 1;
        addOn->SendMessage(to, path, port, type, QStringLiteral("Part %1").arg(i));
    }
    takeSent();

    // The same callsign: the next station sends what waited, and withdraws
    // the object as it was plotted, not at its own position.
    auto carry = station.handOver(QStringLiteral("DL0GP"));
    EXPECT_TRUE(takeSent().isEmpty());
    Station next;
    QString error;
    ASSERT_TRUE(next.open(dirs.hostDir(), {"loopback"}, &error)) << error.toStdString();
    QStringList out;
    QObject::connect(next.loopback(), &LoopbackPort::transmitted,
                     [&out](const Packet &p) { out << QString::fromLatin1(toTnc2(p)); });
    next.takeOver(*carry);
    ASSERT_EQ(out.size(), 2) << out.join('\n').toStdString();
    EXPECT_TRUE(out[0].contains(":DL1ABC-7 :Part 4{")) << out[0].toStdString();
    EXPECT_TRUE(out[1].contains(":DL1ABC-7 :Part 5{")) << out[1].toStdString();
    EXPECT_EQ(next.objectsOnAir(), QStringList({"SHOP"}));
    out.clear();
    auto plotterNext = next.newAddOn();
    QString shop = QStringLiteral("SHOP");
    plotterNext->KillObject(shop, 0);
    ASSERT_EQ(out.size(), 1);
    EXPECT_TRUE(out[0].endsWith("5230.00N\\00215.00W?Open 9-18")) << out[0].toStdString();

    // A new callsign: everything on the air goes off under the old one
    // before the next station starts.
    record->setObjectName(QStringLiteral("CAFE"));
    plotterNext->PlotObject(*record);
    out.clear();
    next.handOver(QStringLiteral("DL0NEW"));
    ASSERT_EQ(out.size(), 1) << out.join('\n').toStdString();
    EXPECT_TRUE(out[0].startsWith("DL0GP>APZGDP,WIDE1-1,WIDE2-1:;CAFE     _"))
        << out[0].toStdString();
}

namespace {
// A new-N digipeater: repeats a packet whose first unused path element is
// its own call or a WIDEn-N with hops left, as the chain between the
// station and an asker two hops away does. Empty when it does not repeat.
std::optional<Packet> digipeat(Packet p, const QString &call)
{
    for (qsizetype i = 0; i < p.path.size(); ++i) {
        QString &e = p.path[i];
        if (e.endsWith(u'*'))
            continue;
        if (e == call) {
            e += u'*';
            return p;
        }
        static const QRegularExpression wide(QStringLiteral("^WIDE([1-7])-([1-7])$"));
        const QRegularExpressionMatch m = wide.match(e);
        if (!m.hasMatch())
            return std::nullopt;
        const int left = m.captured(2).toInt() - 1;
        // The hop used is recorded as the digipeater's call before it.
        p.path.insert(i, call + u'*');
        if (left == 0)
            p.path[i + 1] = QStringLiteral("WIDE%1*").arg(m.captured(1));
        else
            p.path[i + 1] = QStringLiteral("WIDE%1-%2").arg(m.captured(1)).arg(left);
        return p;
    }
    return std::nullopt;
}

// Whether the packet reaches an asker behind DIGI1 and then DIGI2.
bool reachesTwoHops(const QString &tnc2)
{
    auto p = parseTnc2(tnc2.toLatin1());
    if (!p)
        return false;
    p = digipeat(*p, QStringLiteral("DIGI1"));
    return p && digipeat(*p, QStringLiteral("DIGI2"));
}
} // namespace

TEST_F(StationTest, AnAskerTwoNewNHopsAwayHearsTheAckTheReplyAndItsRetries)
{
    openStation();
    hear("DL1ABC-7>APRS,DIGI2,WIDE1,DIGI1,WIDE2*::DL0GP    :?SHOP{42");
    QStringList out = takeSent();
    advance(30);
    out << takeSent();
    const QStringList replies = out.filter(QStringLiteral(":Open 9-18{"));
    ASSERT_EQ(replies.size(), 2) << out.join('\n').toStdString();
    for (const QString &s : out)
        EXPECT_TRUE(reachesTwoHops(s)) << s.toStdString();
    // The chain is real: a one-hop path does not get through it.
    EXPECT_FALSE(reachesTwoHops("DL0GP>APZGDP,WIDE1-1::DL1ABC-7 :Open 9-18{01"));
}

// A burst of new senders past the bounds of the station's per-sender
// tables (as a busy APRS-IS feed can bring): each table keeps its bound and
// counts what it dropped, and a person's radio in an exchange with the
// station throughout is answered once, acked, and its retries end.
TEST_F(StationTest, ABurstOfNewSendersKeepsTheBoundsAndAPersonsExchange)
{
    openStation();
    const char *person = "DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{";
    hear(QByteArray(person + QByteArray("1")).constData());
    ASSERT_EQ(notified.size(), 1);
    advance(10);
    hear("DL1ABC-7>APRS,WIDE1-1::DL0GP    :ack01");
    advance(10);
    hear(QByteArray(person + QByteArray("2")).constData());
    ASSERT_EQ(notified.size(), 2);
    ASSERT_TRUE(takeSent().contains("DL0GP>APZGDP,WIDE1-1,WIDE2-1::DL1ABC-7 :Open 9-18{02"));

    // 22,000 new senders ask, 200 a second: more than any table keeps.
    constexpr int burst = 22'000;
    for (int i = 0; i < burst; ++i) {
        const QByteArray from = "F" + QByteArray(1, char('A' + i % 26))
                                + QByteArray::number(100 + i / 26);
        hear((from + ">APRS,WIDE1-1::DL0GP    :?SHOP{1").constData());
        if (i % 200 == 199) {
            advance(1);
            sent.clear();
        }
    }
    EXPECT_EQ(notified.size(), burst + 2);
    for (const SenderTable &t : station.senderTables()) {
        SCOPED_TRACE(t.name);
        EXPECT_LE(t.entries, 20'000);
        if (QByteArrayView(t.name) != "general_queries") {
            EXPECT_GT(t.dropped, 0u);
        }
    }

    // The person missed our ack and repeats: acked, not answered again; its
    // ack of our answer ends the answer's copies.
    hear(QByteArray(person + QByteArray("2")).constData());
    EXPECT_EQ(notified.size(), burst + 2);
    hear("DL1ABC-7>APRS,WIDE1-1::DL0GP    :ack02");
    advance(1);
    sent.clear();
    advance(600);
    for (const QString &s : takeSent())
        EXPECT_FALSE(s.contains("DL1ABC-7 :Open 9-18")) << s.toStdString();
}
