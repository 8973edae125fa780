// The heard list on a clock the test moves: the channel a reply goes on,
// the count, the last position, and what pruning and a flood leave.

#include "station/codec/packet.h"
#include "station/codec/positionreport.h"
#include "station/parts/heardstations.h"

#include <gtest/gtest.h>

using namespace guidepost;

namespace {

struct Heard : ::testing::Test
{
    qint64 now = 1'700'000'000'000;
    HeardStations heard{[this] { return now; }};

    void hear(int port, const char *source, const char *info, int channel = 0)
    {
        Packet p;
        p.source = QString::fromLatin1(source);
        p.destination = QStringLiteral("APRS");
        p.info = info;
        p.channel = channel;
        heard.heard(port, p);
    }
};

TEST_F(Heard, ChannelIsTheLastHeardOnThatPort)
{
    hear(1, "dl1abc-7", ">status", 3);
    EXPECT_EQ(heard.channel(1, QStringLiteral("DL1ABC-7")), 3) << "callsigns compare upper case";
    EXPECT_EQ(heard.channel(2, QStringLiteral("DL1ABC-7")), std::nullopt);
    EXPECT_EQ(heard.channel(1, QStringLiteral("DL1ABC")), std::nullopt) << "the SSID counts";

    hear(1, "DL1ABC-7", ">status", 2);
    EXPECT_EQ(heard.channel(1, QStringLiteral("dl1abc-7")), 2) << "the latest channel";
    // Heard on another port since (gated to APRS-IS): the radio's channel
    // stays known for port 1, and the list shows the latest port.
    hear(2, "DL1ABC-7", ">status");
    EXPECT_EQ(heard.channel(1, QStringLiteral("DL1ABC-7")), 2);
    EXPECT_EQ(heard.channel(2, QStringLiteral("DL1ABC-7")), 0);
    EXPECT_EQ(heard.snapshot()[0].port, 2);
    EXPECT_EQ(heard.snapshot()[0].count, 3u);
}

TEST_F(Heard, CountsPacketsAndKeepsTheLastPositionGiven)
{
    hear(1, "DL1ABC", "!5230.00N/01320.00E-home");
    now += 1000;
    hear(1, "DL1ABC", ">just a status"); // no position: the last one stays
    now += 1000;
    hear(1, "DB0XYZ", ":DL1ABC   :hello{1");

    const QList<HeardStation> list = heard.snapshot();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].callsign, QStringLiteral("DB0XYZ")) << "the latest heard first";
    EXPECT_FALSE(list[0].position.has_value());
    EXPECT_EQ(list[1].callsign, QStringLiteral("DL1ABC"));
    EXPECT_EQ(list[1].count, 2u);
    EXPECT_EQ(list[1].port, 1);
    EXPECT_EQ(list[1].lastHeardMs, now - 1000);
    ASSERT_TRUE(list[1].position.has_value());
    EXPECT_NEAR(list[1].position->latitude, 52.5, 1e-9);
    EXPECT_NEAR(list[1].position->longitude, 13.333333, 1e-6);

    now += 1000;
    hear(1, "DL1ABC", "@092345z5231.00N/01321.00E>moving");
    ASSERT_EQ(heard.snapshot()[0].callsign, QStringLiteral("DL1ABC"));
    ASSERT_TRUE(heard.snapshot()[0].position.has_value());
    EXPECT_NEAR(heard.snapshot()[0].position->latitude, 52.516667, 1e-6) << "a newer position";
}

TEST_F(Heard, StationsNotHeardForTheKeepTimeGoOnThePrune)
{
    heard.setLimits(60'000, 100);
    hear(1, "DL1ABC", ">a");
    now += 30'000;
    hear(1, "DL2BCD", ">b");
    now += 29'999;
    heard.prune();
    EXPECT_EQ(heard.size(), 2);
    now += 1;
    heard.prune();
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard.snapshot()[0].callsign, QStringLiteral("DL2BCD"));
    EXPECT_EQ(heard.channel(1, QStringLiteral("DL1ABC")), std::nullopt);
}

// The station's intervals run on a clock that never steps; what people are
// shown is on the wall clock, also after the wall clock steps back an hour.
TEST(HeardClocks, TimesShownAreOnTheWallClockPruningOnTheIntervals)
{
    qint64 steady = 1'000, wall = 1'700'000'000'000;
    HeardStations heard{[&] { return steady; }, [&] { return wall; }};
    heard.setLimits(60'000, 100);
    Packet p;
    p.source = QStringLiteral("DL1ABC");
    p.destination = QStringLiteral("APRS");
    p.info = ">a";
    heard.heard(1, p);
    steady += 10'000;
    wall += 10'000 - 3'600'000;
    ASSERT_EQ(heard.snapshot().size(), 1);
    EXPECT_EQ(heard.snapshot()[0].lastHeardMs, wall - 10'000);
    heard.prune(); // 10 s on the interval clock: kept, whatever the wall says
    EXPECT_EQ(heard.size(), 1);
    steady += 50'000;
    heard.prune();
    EXPECT_EQ(heard.size(), 0);
}

TEST_F(Heard, AFloodOfCallsignsKeepsTheLatestWithinTheBound)
{
    heard.setLimits(HeardStations::defaultKeepMs, 100);
    hear(1, "DL1OLD", ">a");
    // A thousand new senders in the same millisecond: the bound holds
    // even where the times cannot tell them apart.
    now += 1;
    for (int i = 0; i < 1000; ++i) {
        Packet p;
        p.source = QStringLiteral("F%1").arg(i);
        heard.heard(1, p);
        ASSERT_LE(heard.size(), 100) << i;
    }
    EXPECT_EQ(heard.channel(1, QStringLiteral("F999")), 0) << "the one just heard stays";
    EXPECT_EQ(heard.channel(1, QStringLiteral("DL1OLD")), std::nullopt) << "the oldest went first";
    EXPECT_EQ(heard.dropped(), quint64(1001 - heard.size())) << "what went is counted";
}

} // namespace

namespace {

TEST(PositionReports, PlainTimestampedAndCompressed)
{
    const struct
    {
        const char *info;
        bool known;
        double latitude, longitude;
    } cases[] = {
        {"!5230.00N/01320.00E-", true, 52.5, 13.333333},
        {"=4903.50N/07201.75W-Test", true, 49.058333, -72.029167},
        {"/092345z4903.50N/07201.75W>", true, 49.058333, -72.029167},
        {"@092345h3352.00S\\15112.00E&", true, -33.866667, 151.2},
        // Compressed, the example of the protocol's reference.
        {"!/5L!!<*e7>7P[", true, 49.5, -72.75},
        {">status text", false, 0, 0},
        {":DL1ABC   :hello", false, 0, 0},
        {"!5230.00N", false, 0, 0}, // cut short
        {"!9130.00N/01320.00E-", false, 0, 0}, // off the globe
        {"!5260.00N/01320.00E-", false, 0, 0}, // 60 minutes
        {"!", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto &c : cases) {
        const auto p = aprs::reportedPosition(QByteArray(c.info));
        ASSERT_EQ(p.has_value(), c.known) << c.info;
        if (!p)
            continue;
        EXPECT_NEAR(p->latitude, c.latitude, 1e-5) << c.info;
        EXPECT_NEAR(p->longitude, c.longitude, 1e-5) << c.info;
    }
}

} // namespace
