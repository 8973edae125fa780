// Objects on the air and off again: the service object, info objects and
// their withdrawal, announcements, and the shutdown.

#include "map/positions.h"
#include "servicefixture.h"

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

QString num(float v)
{
    return QString::number(v, 'g', 9);
}

QStringList recordCalls(const QString &name, float lat, float lon, const QString &comment)
{
    return {QStringLiteral("set ObjectName=") + name,
            QStringLiteral("set Latitude=") + num(lat),
            QStringLiteral("set Longitude=") + num(lon),
            QStringLiteral("set Comment=") + comment,
            QStringLiteral("set Symbol=?"),
            QStringLiteral("set SymbolTable=\\"),
            QStringLiteral("set NumberA=-32768"),
            QStringLiteral("set NumberB=-32768"),
            QStringLiteral("set FlagA=true"),
            QStringLiteral("PlotObject ") + name};
}

void requestShop(ServiceFixture &f)
{
    f.ask(QStringLiteral("?SHOP"));
}

} // namespace

TEST(ServiceObject, RecordIsFilledInOrderFromTheSettings)
{
    ServiceFixture f;
    f.settings.GUIDEPOST_LAT = QStringLiteral("5241.00N");
    f.settings.GUIDEPOST_LON = QStringLiteral("00230.00W");
    f.settings.INFO_OBJECT_CALL = QStringLiteral("INFOPT");
    f.settings.CALLSIGN = QStringLiteral(" G4XYZ ");
    f.service.sendServiceObject();

    const float lat = float(convertAPRStoDecimal(QStringLiteral("5241.00N"), true));
    const float lon = float(convertAPRStoDecimal(QStringLiteral("00230.00W"), false));
    EXPECT_NEAR(lat, 52.6833, 1e-3);
    EXPECT_NEAR(lon, -2.5, 1e-3);
    EXPECT_EQ(f.rec.calls, recordCalls(QStringLiteral("INFOPT"), lat, lon,
                                       QStringLiteral("Msg ?INFO to G4XYZ for commands")));
    ASSERT_EQ(f.rec.plots.size(), 1);
    EXPECT_EQ(f.rec.plots[0].addOn, 2);
    EXPECT_EQ(f.service.serviceObjectCountdown, 15);
}

TEST(ServiceObject, CallsignIsPutInPlaceOfEveryExactPlaceholder)
{
    const std::pair<const char *, const char *> cases[] = {
        {"Msg ?INFO to $CALLSIGN for commands", "Msg ?INFO to STATION for commands"},
        {"$CALLSIGN and $CALLSIGN", "STATION and STATION"},
        {"Ask $callsign", "Ask $callsign"},
        {"No placeholder", "No placeholder"},
    };
    for (const auto &[text, comment] : cases) {
        ServiceFixture f;
        f.settings.CALLSIGN = QStringLiteral(" STATION ");
        f.settings.INFO_OBJECT_TEXT = QString::fromLatin1(text);
        f.settings.BROADCAST_ENABLED = QStringLiteral("FALSE"); // no effect here
        f.service.sendServiceObject();
        ASSERT_EQ(f.rec.plots.size(), 1);
        EXPECT_EQ(f.rec.plots[0].record.comment, QString::fromLatin1(comment));
        EXPECT_EQ(f.settings.INFO_OBJECT_TEXT, QString::fromLatin1(text));
    }
}

TEST(ServiceObject, GoesOutAgainAtEveryFifteenthTimer2Tick)
{
    ServiceFixture f;
    f.service.sendServiceObject();
    auto ticksUntilSent = [&f] {
        const qsizetype before = f.rec.plots.size();
        for (int tick = 1; tick <= 40; ++tick) {
            f.service.timer2Tick();
            if (f.rec.plots.size() != before)
                return tick;
        }
        return 0;
    };
    EXPECT_EQ(ticksUntilSent(), 15);
    EXPECT_EQ(ticksUntilSent(), 15);
    // A transmission in between (a setter) restarts the count.
    for (int i = 0; i < 10; ++i)
        f.service.timer2Tick();
    f.service.sendServiceObject();
    EXPECT_EQ(ticksUntilSent(), 15);
}

TEST(InfoObject, AskedObjectIsAnsweredTransmittedAndListed)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"), QStringLiteral("The Local Shop"), 52.683333333, -2.5);
    requestShop(f);

    QStringList expected{QStringLiteral("SendMessage DL1ABC-7|WIDE2-2|1|A|The Local Shop")};
    expected += recordCalls(QStringLiteral("SHOP"), float(52.683333333), -2.5f,
                            QStringLiteral("The Local Shop"));
    EXPECT_EQ(f.rec.calls, expected);
    EXPECT_EQ(f.rec.messages[0].addOn, 1);
    EXPECT_EQ(f.rec.plots[0].addOn, 2);
    EXPECT_EQ(f.rec.plots[0].record.latitude, float(52.683333333));
    ASSERT_EQ(f.service.withdrawalCount, 1);
    EXPECT_EQ(f.service.withdrawalList[0].name, QStringLiteral("SHOP"));
    EXPECT_EQ(f.service.withdrawalList[0].minutesLeft, 5);
}

TEST(InfoObject, RequestIsWithdrawnAtTheFifthTimer3Tick)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"));
    requestShop(f);
    f.rec.clear();
    const qint16 expectedLeft[] = {4, 3, 2, 1, 0, -1, -1};
    for (int tick = 1; tick <= 7; ++tick) {
        f.service.timer3Tick();
        EXPECT_EQ(f.killedNames(), tick >= 5 ? QStringList{QStringLiteral("SHOP")} : QStringList())
            << "tick " << tick;
        if (tick <= 6) {
            ASSERT_EQ(f.service.withdrawalCount, 1);
            EXPECT_EQ(f.service.withdrawalList[0].minutesLeft, expectedLeft[tick - 1]) << tick;
        }
    }
    // The seventh tick found nothing active and emptied the list.
    EXPECT_EQ(f.service.withdrawalCount, 0);
    EXPECT_EQ(f.rec.kills[0].zero, 0);
    EXPECT_EQ(f.rec.kills[0].addOn, 2);
}

TEST(InfoObject, SameObjectTwiceIsWithdrawnAfterEachRequest)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"));
    requestShop(f);
    f.service.timer3Tick();
    f.service.timer3Tick();
    requestShop(f);
    f.rec.clear();
    QList<int> killTicks;
    for (int tick = 3; tick <= 9; ++tick) {
        const qsizetype before = f.rec.kills.size();
        f.service.timer3Tick();
        if (f.rec.kills.size() != before)
            killTicks << tick;
    }
    EXPECT_EQ(killTicks, QList<int>({5, 7}));
    EXPECT_EQ(f.service.withdrawalCount, 0);
}

TEST(InfoObject, ListGrowsWhileAnyEntryIsActive)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"));
    requestShop(f);
    for (int i = 0; i < 5; ++i)
        f.service.timer3Tick();
    requestShop(f); // first entry at 0, still active at the next tick
    f.service.timer3Tick();
    EXPECT_EQ(f.service.withdrawalCount, 2);
    EXPECT_EQ(f.service.withdrawalList[0].minutesLeft, -1);
    EXPECT_EQ(f.service.withdrawalList[1].minutesLeft, 4);
}

TEST(InfoObject, FullListMakesRoomFromWithdrawnEntries)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"), QStringLiteral("shop"));
    for (int i = 0; i < InfoService::capacity; ++i)
        f.service.withdrawalList[std::size_t(i)] = {QStringLiteral("E%1").arg(i),
                                                    qint16(i % 3 == 0 ? -1 : 3)};
    f.service.withdrawalCount = InfoService::capacity;

    requestShop(f);
    EXPECT_EQ(f.plottedNames(), QStringList{QStringLiteral("SHOP")});
    const int pending = InfoService::capacity - (InfoService::capacity + 2) / 3;
    ASSERT_EQ(f.service.withdrawalCount, pending + 1);
    EXPECT_EQ(f.service.withdrawalList[0].name, QStringLiteral("E1"));
    EXPECT_EQ(f.service.withdrawalList[1].name, QStringLiteral("E2"));
    EXPECT_EQ(f.service.withdrawalList[2].name, QStringLiteral("E4"));
    EXPECT_EQ(f.service.withdrawalList[std::size_t(pending)].name, QStringLiteral("SHOP"));
    EXPECT_EQ(f.service.withdrawalList[std::size_t(pending)].minutesLeft, 5);
}

TEST(InfoObject, FullListOfPendingWithdrawalsStillAnswersButTransmitsNothing)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"), QStringLiteral("shop"));
    for (int i = 0; i < InfoService::capacity; ++i)
        f.service.withdrawalList[std::size_t(i)] = {QStringLiteral("E%1").arg(i), qint16(i % 6)};
    f.service.withdrawalCount = InfoService::capacity;

    EXPECT_TRUE(f.ask(QStringLiteral("?SHOP")));
    EXPECT_EQ(f.sentTexts(), QStringList{QStringLiteral("shop")});
    EXPECT_TRUE(f.rec.plots.isEmpty());
    EXPECT_EQ(f.service.withdrawalCount, InfoService::capacity);

    // An object whose withdrawal is still pending goes on the air again,
    // its withdrawal moved to five minutes from now.
    f.service.withdrawalList[7] = {QStringLiteral("SHOP"), 2};
    f.rec.clear();
    requestShop(f);
    EXPECT_EQ(f.plottedNames(), QStringList{QStringLiteral("SHOP")});
    EXPECT_EQ(f.service.withdrawalList[7].minutesLeft, 5);
    EXPECT_EQ(f.service.withdrawalCount, InfoService::capacity);

    // Once entries are withdrawn, requests go on the air again.
    f.service.timer3Tick(); // the entries at 0 become -1
    f.rec.clear();
    requestShop(f);
    EXPECT_EQ(f.plottedNames(), QStringList{QStringLiteral("SHOP")});
}

TEST(Announcement, OverheardMatchIsAnnouncedOncePerTimer4Period)
{
    ServiceFixture f;
    f.settings.DEFAULT_PATH = QStringLiteral("WIDE1-1");
    f.add(QStringLiteral("CAFE12"), QStringLiteral("cafe"));
    f.service.parseAPRSData(
        dataLine(QStringLiteral("DL2XYZ>APRS <UI Port=2>:"), QStringLiteral(":OTHER    :?CAFE{1")));
    f.service.parseAPRSData(
        dataLine(QStringLiteral("DL2XYZ>APRS <UI Port=2>:"), QStringLiteral(":OTHER    :?CAFE{2")));
    EXPECT_EQ(f.rec.calls,
              QStringList{QStringLiteral("SendMessage DL2XYZ|WIDE1-1|2|A|Msg ?CAFE For Info")});
    EXPECT_TRUE(f.service.announceBlocked);

    f.service.timer4Tick();
    EXPECT_FALSE(f.service.announceBlocked);
    f.service.parseAPRSData(
        dataLine(QStringLiteral("G4XYZ>APRS <UI Port=1>:"), QStringLiteral(":OTHER    :!CAFE12")));
    EXPECT_EQ(f.rec.messages.size(), 2);
    EXPECT_EQ(f.rec.messages[1].callsign, QStringLiteral("G4XYZ"));
    EXPECT_EQ(f.rec.messages[1].text, QStringLiteral("Msg ?CAFE For Info"));
    // No object and no withdrawal for an overheard match.
    EXPECT_TRUE(f.rec.plots.isEmpty());
    EXPECT_EQ(f.service.withdrawalCount, 0);
}

TEST(Announcement, OnlyExactlyTrueBroadcastsYetEveryMatchBlocks)
{
    for (const char *value : {"FALSE", "true", "", "TRUE "}) {
        ServiceFixture f;
        f.settings.BROADCAST_ENABLED = QString::fromLatin1(value);
        f.add(QStringLiteral("CAFE12"));
        f.overhear(QStringLiteral("?CAFE"));
        EXPECT_TRUE(f.rec.calls.isEmpty()) << value;
        EXPECT_TRUE(f.service.announceBlocked) << value;
        // Switched on within the same minute: still blocked until the tick.
        f.settings.BROADCAST_ENABLED = QStringLiteral("TRUE");
        f.overhear(QStringLiteral("?CAFE"));
        EXPECT_TRUE(f.rec.calls.isEmpty()) << value;
        f.service.timer4Tick();
        f.overhear(QStringLiteral("?CAFE"));
        EXPECT_EQ(f.sentTexts(), QStringList{QStringLiteral("Msg ?CAFE For Info")}) << value;
    }
}

TEST(Announcement, FailingHostIsLoggedAndTheLineEnds)
{
    ServiceFixture f;
    f.rec.operationsFail = true;
    f.add(QStringLiteral("CAFE1"));
    f.add(QStringLiteral("CAFE2"));
    f.service.parseAPRSData(dataLine(QStringLiteral("A>APRS"), QStringLiteral(":OTHER    :?CAFE")));
    EXPECT_EQ(f.rec.messages.size(), 1);
    EXPECT_TRUE(f.service.announceBlocked);
}

TEST(Shutdown, WithdrawsPendingEntriesThenTheServiceObject)
{
    ServiceFixture f;
    f.settings.INFO_OBJECT_CALL = QStringLiteral("GUIDEPOST");
    f.service.withdrawalList[0] = {QStringLiteral("SHOP"), 5};
    f.service.withdrawalList[1] = {QStringLiteral("BANK"), 0};
    f.service.withdrawalList[2] = {QStringLiteral("CAFE"), -1};
    f.service.withdrawalCount = 3;
    f.service.withdrawAllObjects();
    EXPECT_EQ(f.rec.calls,
              QStringList({QStringLiteral("KillObject SHOP"), QStringLiteral("KillObject BANK"),
                           QStringLiteral("KillObject GUIDEPOST")}));
    for (const Kill &k : f.rec.kills) {
        EXPECT_EQ(k.zero, 0);
        EXPECT_EQ(k.addOn, 2);
    }
    EXPECT_EQ(f.service.withdrawalCount, 3);
    EXPECT_EQ(f.service.withdrawalList[0].minutesLeft, 5);
}

TEST(Shutdown, RenamedServiceObjectIsWithdrawnUnderItsCurrentName)
{
    ServiceFixture f;
    f.service.sendServiceObject();
    f.settings.INFO_OBJECT_CALL = QStringLiteral("NEWNAME");
    f.service.sendServiceObject();
    f.rec.clear();
    f.service.withdrawAllObjects();
    EXPECT_EQ(f.killedNames(), QStringList{QStringLiteral("NEWNAME")});
}

TEST(Transmission, EmptyInfoTextSendsNoMessageButTheObject)
{
    ServiceFixture f;
    f.add(QStringLiteral("EMPTY"), QString());
    f.add(QStringLiteral("BLANK"), QStringLiteral("   "));
    EXPECT_TRUE(f.ask(QStringLiteral("?EMPTY")));
    EXPECT_TRUE(f.ask(QStringLiteral("?BLANK")));
    EXPECT_TRUE(f.rec.messages.isEmpty());
    EXPECT_EQ(f.plottedNames(), QStringList({QStringLiteral("EMPTY"), QStringLiteral("BLANK")}));
    EXPECT_EQ(f.service.withdrawalCount, 2);
}

TEST(Transmission, ReservedCharactersAreReplacedOnTheAirOnly)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"), QStringLiteral("see {here} | now ~"));
    f.settings.INFO_OBJECT_TEXT = QStringLiteral("PHG5132 Msg ?INFO to $CALLSIGN");
    f.ask(QStringLiteral("?SHOP"));
    f.service.sendServiceObject();
    EXPECT_EQ(f.sentTexts(), QStringList({QStringLiteral("see (here) / now -")}));
    ASSERT_EQ(f.rec.plots.size(), 2);
    EXPECT_EQ(f.rec.plots[0].record.comment, QStringLiteral("see {here} / now -"));
    EXPECT_EQ(f.rec.plots[1].record.comment, QStringLiteral(" PHG5132 Msg ?INFO to STATION"));
    EXPECT_EQ(f.store.at(0).text, QStringLiteral("see {here} | now ~"));
}
