// The information service behind our own station on its loopback port:
// what actually goes on the air for a query, an overheard request and the
// shutdown.

#include "service/infoservice.h"
#include "station/codec/packet.h"
#include "station/ports/loopbackport.h"
#include "station/station.h"
#include "support/testdirs.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

struct OnAir
{
    TestDirs dirs;
    Station station;
    QDateTime now = QDateTime(QDate(2024, 3, 9), QTime(7, 5, 0), Qt::UTC);
    Settings settings;
    ObjectStore store;
    HostObjects host;
    InfoService service{settings, store, host};
    QStringList sent;

    explicit OnAir(const QByteArray &callsign = "DL0GP")
    {
        TestDirs::write(dirs.hostDir() + QStringLiteral("uiview32.ini"),
                        "[STATION]\r\nCALLSIGN=" + callsign
                            + "\r\nLATITUDE=5241.00N\r\nLONGITUDE=00230.00W\r\n");
        QString error;
        EXPECT_TRUE(station.open(dirs.hostDir(), {QStringLiteral("loopback")}, &error))
            << error.toStdString();
        station.setClock([this] { return now; });
        QObject::connect(station.loopback(), &LoopbackPort::transmitted,
                         [this](const Packet &p) { sent << QString::fromLatin1(toTnc2(p)); });
        host.mUIV = station.newAddOn();
        host.mUivPlot = station.newAddOn();
        host.mUivObject = station.newObject();
        QObject::connect(host.mUIV.get(), &UivAddOn::DataAvailable,
                         [this] { service.mUIV_DataAvailable(); });
        QObject::connect(host.mUIV.get(), &UivAddOn::NotifyRemoteCommand,
                         [this](QString &cs, QString &eff, QString &ret, qint16 &port,
                                QString &type, QString &text, bool &done) {
                             service.mUIV_NotifyRemoteCommand(cs, eff, ret, port, type, text, done);
                         });
        settings.CALLSIGN = QString::fromLatin1(callsign);
        settings.INFO_OBJECT_CALL = QStringLiteral("GUIDEPOST");
        settings.GUIDEPOST_LAT = QStringLiteral("5241.00N");
        settings.GUIDEPOST_LON = QStringLiteral("00230.00W");
    }

    void add(const QString &name, const QString &text, double lat, double lon)
    {
        store.add({name, text, QString(), QString(), lat, lon});
    }

    void hear(const char *tnc2)
    {
        const auto p = parseTnc2(tnc2);
        ASSERT_TRUE(p) << tnc2;
        station.loopback()->injectNow(*p);
    }

    // What went on the air since the last call, one packet a line.
    std::string takeSent()
    {
        const std::string s = lines(sent);
        sent.clear();
        return s;
    }

    static std::string lines(const QStringList &packets)
    {
        return packets.join(u'\n').toStdString();
    }
};

// The station's own packets (acks, objects) go by its path, and so do
// replies to a query (they take the road of its ack); announcements go by
// the path that the add-on gives, here DEFAULT_PATH.
const QString station = QStringLiteral("DL0GP>APZGDP,WIDE1-1,WIDE2-1:");
const QString reply = QStringLiteral("DL0GP>APZGDP,WIDE1-1:");

} // namespace

TEST(OnAir, QueryToTheStationAnswersEveryMatchInStoreOrder)
{
    OnAir a;
    a.add(QStringLiteral("SHOE"), QStringLiteral("Shoes 9-18"), 52.5, -2.25);
    a.add(QStringLiteral("SHOP"), QStringLiteral("Open 9-18"), 52.75, -2.5);
    a.hear("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?sh{42");
    EXPECT_EQ(a.takeSent(),
              OnAir::lines(
                  {station + QStringLiteral(":DL1ABC-7 :ack42"),
                   station + QStringLiteral(":DL1ABC-7 :Shoes 9-18{01"),
                   station + QStringLiteral(";SHOE     *090705z5230.00N\\00215.00W?Shoes 9-18"),
                   station + QStringLiteral(":DL1ABC-7 :Open 9-18{02"),
                   station + QStringLiteral(";SHOP     *090705z5245.00N\\00230.00W?Open 9-18")}));
    EXPECT_EQ(a.service.withdrawalCount, 2);
}

TEST(OnAir, OverheardRequestIsAnnouncedOnceAMinute)
{
    OnAir a;
    a.add(QStringLiteral("CAFE12"), QStringLiteral("Cafe"), 52.5, -2.25);
    a.hear("G4XYZ>APRS,WIDE1-1::DB0ABC   :?CAFE{7");
    a.hear("PA3DEF>APRS,WIDE1-1::DB0ABC   :?CAFE{8");
    EXPECT_EQ(a.takeSent(),
              OnAir::lines({reply + QStringLiteral(":G4XYZ    :Msg ?CAFE For Info{01")}));
    a.service.timer4Tick();
    a.hear("PA3DEF>APRS,WIDE1-1::DB0ABC   :?CAFE{9");
    EXPECT_EQ(a.takeSent(),
              OnAir::lines({reply + QStringLiteral(":PA3DEF   :Msg ?CAFE For Info{02")}));
}

TEST(OnAir, CommandListServiceObjectAndShutdown)
{
    OnAir a;
    a.add(QStringLiteral("BANK"), QStringLiteral("Bank"), 52.5, -2.25);
    a.add(QStringLiteral("CAFE1"), QStringLiteral("Cafe"), 52.5, -2.25);
    a.add(QStringLiteral("CAFE2"), QStringLiteral("Cafe"), 52.5, -2.25);
    a.service.sendServiceObject();
    EXPECT_EQ(a.takeSent(),
              OnAir::lines(
                  {station
                   + QStringLiteral(
                       ";GUIDEPOST*090705z5241.00N\\00230.00W?Msg ?INFO to DL0GP for commands")}));

    a.hear("DL1ABC-7>APRS::DL0GP    :?INFO{3");
    EXPECT_EQ(a.takeSent(),
              OnAir::lines({station + QStringLiteral(":DL1ABC-7 :ack3"),
                            station + QStringLiteral(":DL1ABC-7 : ?BANK ?CAFE  .{01")}));

    a.hear("DL1ABC-7>APRS::DL0GP    :?BANK{4");
    a.takeSent();
    a.service.withdrawAllObjects();
    EXPECT_EQ(
        a.takeSent(),
        OnAir::lines(
            {station + QStringLiteral(";BANK     _090705z5230.00N\\00215.00W?Bank"),
             station
                 + QStringLiteral(
                     ";GUIDEPOST_090705z5241.00N\\00230.00W?Msg ?INFO to DL0GP for commands")}));
}

TEST(OnAir, EveryWithdrawalAndKillRepeatCarriesTheObjectAsItWas)
{
    OnAir a;
    a.add(QStringLiteral("SHOP"), QStringLiteral("Open 9-18"), 52.75, -2.5);
    a.service.sendServiceObject();
    a.hear("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{1");
    a.now = a.now.addSecs(120);
    a.station.tick();
    a.hear("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?SHOP{2");
    a.takeSent();

    // Asked twice within five minutes: two withdrawals, and each of them
    // and every repeat of them is of the object at its place with its
    // comment, never at the station's own position.
    QStringList kills;
    for (int minute = 0; minute < 12; ++minute) {
        a.now = a.now.addSecs(60);
        a.station.tick();
        a.service.timer3Tick();
        for (const QString &p : std::as_const(a.sent))
            if (p.contains(QLatin1String(";SHOP     _")))
                kills << p;
        a.sent.clear();
    }
    ASSERT_GE(kills.size(), 4) << OnAir::lines(kills);
    for (const QString &k : std::as_const(kills))
        EXPECT_TRUE(k.endsWith(QLatin1String("5245.00N\\00230.00W?Open 9-18"))) << k.toStdString();

    // At the end the service object too goes as it was.
    a.service.withdrawAllObjects();
    EXPECT_TRUE(a.takeSent().find("GUIDEPOST_") != std::string::npos);
}

TEST(OnAir, TextsGoOutAsUtf8WithinByteLimits)
{
    OnAir a;
    // 43 bytes of comment: "Ü" takes two, so the cut comes a character
    // earlier and never halves one.
    const QString text = QString(41, u'a') + QStringLiteral("\u00dc\u00dc and a {note}");
    a.add(QStringLiteral("M\u00dcHLE"), text, 52.75, -2.5);
    QList<QByteArray> raw;
    QObject::connect(a.station.loopback(), &LoopbackPort::transmitted,
                     [&raw](const Packet &p) { raw << p.info; });
    a.hear("DL1ABC-7>APRS,WIDE1-1::DL0GP    :?MUHLE{5");
    QByteArray message, object;
    for (const QByteArray &info : std::as_const(raw)) {
        if (info.startsWith(":DL1ABC-7 :") && !info.contains(":ack"))
            message += info;
        if (info.startsWith(";"))
            object = info;
    }
    EXPECT_EQ(object.left(11), QByteArray(";MUHLE    *"));
    EXPECT_EQ(object.mid(37), QByteArray(41, 'a') + "\xc3\x9c");
    // The message in UTF-8 with "{" and "}" replaced.
    EXPECT_EQ(message, ":DL1ABC-7 :" + QByteArray(41, 'a') + "\xc3\x9c\xc3\x9c and a (note){01");
}

TEST(OnAir, RepliesTakeTheRoadOfTheAckAndEverySpellingIsTheStations)
{
    OnAir a;
    a.add(QStringLiteral("SHOE"), QStringLiteral("Shoes 9-18"), 52.5, -2.25);
    a.settings.BROADCAST_ENABLED = QStringLiteral("TRUE");
    // Heard through two new-N digipeaters: the reply goes as far as the ack.
    a.hear("DL1ABC-7>APRS,DIGI2,WIDE1,DIGI1,WIDE2*::DL0GP    :?SHOE{5");
    QStringList sent = a.sent;
    a.sent.clear();
    auto pathOf = [&sent](const char *what) {
        for (const QString &l : std::as_const(sent))
            if (l.contains(QLatin1String(what)))
                return l.section(u':', 0, 0);
        return QString();
    };
    EXPECT_FALSE(pathOf(":ack5").isEmpty()) << OnAir::lines(sent);
    EXPECT_EQ(pathOf(":Shoes 9-18{"), pathOf(":ack5")) << OnAir::lines(sent);
    // The station takes "dl0gp" and "DL0GP-0" as its own, and so does the
    // add-on: answered, never announced as overheard as well.
    for (const char *query :
         {"DL2XYZ>APRS,WIDE1-1::dl0gp    :?SHOE{6", "DL3XYZ>APRS,WIDE1-1::DL0GP-0  :?SHOE{7"}) {
        a.service.timer4Tick();
        a.hear(query);
        const std::string out = a.takeSent();
        EXPECT_NE(out.find("Shoes 9-18{"), std::string::npos) << out;
        EXPECT_EQ(out.find("For Info"), std::string::npos) << out;
    }
}

TEST(OnAir, TwoInformationPointsWithLostAcksStopWithinTwentyPackets)
{
    // Each one's info text is the other's command, and every ack between
    // them is lost: neither ever knows that its message arrived.
    OnAir a("DL0GA"), b("DL0GB");
    a.add(QStringLiteral("PING"), QStringLiteral("?PONG"), 52.5, -2.25);
    b.add(QStringLiteral("PONG"), QStringLiteral("?PING"), 52.6, -2.3);
    QStringList relayed;
    // Delivered one at a time, as a radio channel would, never re-entering.
    auto relay = [&relayed](OnAir &from, OnAir &to) {
        bool any = false;
        const QStringList packets = from.sent;
        from.sent.clear();
        for (const QString &p : packets) {
            relayed << p;
            if (p.contains(QLatin1String(":ack")))
                continue;
            to.hear(p.toLatin1().constData());
            any = true;
        }
        return any;
    };
    a.hear("DL0GB>APRS,WIDE1-1::DL0GA    :?PING{X1");
    for (int second = 0; second < 300; ++second) {
        while (relay(a, b) || relay(b, a)) { }
        for (OnAir *o : {&a, &b}) {
            o->now = o->now.addSecs(1);
            o->station.tick();
            if (second % 60 == 59) {
                o->service.timer3Tick();
                o->service.timer4Tick();
            }
        }
    }
    relay(a, b);
    relay(b, a);
    // The exchange ran (each answered the other), then stopped.
    EXPECT_FALSE(
        relayed.filter(QStringLiteral("DL0GA>APZGDP,WIDE1-1,WIDE2-1::DL0GB    : ?PONG")).isEmpty());
    EXPECT_FALSE(
        relayed.filter(QStringLiteral("DL0GB>APZGDP,WIDE1-1,WIDE2-1::DL0GA    : ?PING")).isEmpty());
    // Every ack lost is the worst case: after two answers each, what is
    // left is B's copies of its two unacked messages and A's acks of them
    // (B's own retries are B's to give up); A holds back B's repeats and
    // gives up its own messages to B.
    EXPECT_LE(relayed.size(), 28) << OnAir::lines(relayed);
    EXPECT_TRUE(relayed.filter(QStringLiteral("::DL0GB    : ?PONG{03")).isEmpty());
    EXPECT_TRUE(relayed.filter(QStringLiteral("::DL0GA    : ?PING{03")).isEmpty());
}
