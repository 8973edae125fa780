// Received data lines: what reaches the message handler as overheard, with
// which sender, port, type and text, and what is dropped.

#include "servicefixture.h"

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

const QString header = QStringLiteral("SENDER-7>APRS,WIDE1-1 <UI>:");

} // namespace

TEST(Parsing, OverheardMessageReachesTheHandlerWithDefaultPathPortAndType)
{
    ServiceFixture f;
    f.settings.DEFAULT_PATH = QStringLiteral("WIDE2-1");
    f.add(QStringLiteral("SHOP"));
    f.service.parseAPRSData(dataLine(header, QStringLiteral(":OTHER    :?SHOP{12")));

    ASSERT_EQ(f.rec.messages.size(), 1);
    const SentMessage &m = f.rec.messages[0];
    EXPECT_EQ(m.callsign, QStringLiteral("SENDER-7"));
    EXPECT_EQ(m.path, QStringLiteral("WIDE2-1"));
    EXPECT_EQ(m.port, 1);
    EXPECT_EQ(m.messType, QStringLiteral("A"));
    EXPECT_EQ(m.text, QStringLiteral("Msg ?SHOP For Info"));
    EXPECT_EQ(m.addOn, 1);
    EXPECT_FALSE(f.service.directRequest);
}

TEST(Parsing, MessagesToTheStationItselfAreLeftToNotifyRemoteCommand)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"));
    EXPECT_FALSE(f.passedOn(dataLine(header, QStringLiteral(":STATION  :?SHOP{12"))));
    f.settings.CALLSIGN = QStringLiteral(" STATION ");
    EXPECT_FALSE(
        f.passedOn(dataLine(QStringLiteral("A>APRS,WIDE1-1"), QStringLiteral(":STATION:?SHOP"))));
    // Every spelling the station takes as its own: letter case, "-0".
    EXPECT_FALSE(
        f.passedOn(dataLine(QStringLiteral("B>APRS"), QStringLiteral(":station  :?SHOP"))));
    EXPECT_FALSE(
        f.passedOn(dataLine(QStringLiteral("B>APRS"), QStringLiteral(":Station-0:?SHOP"))));
    EXPECT_TRUE(f.passedOn(dataLine(QStringLiteral("B>APRS"), QStringLiteral(":STATION-1:?SHOP"))));
    // The tilde form addresses through the header.
    EXPECT_FALSE(
        f.passedOn(dataLine(QStringLiteral("C>STATION <UI>:"), QStringLiteral("~?SHOP~1"))));
    EXPECT_TRUE(f.rec.calls.filter(QStringLiteral("STATION")).isEmpty());
}

TEST(Parsing, PortIsTheOneDigitAfterTheFirstPortEquals)
{
    struct Case
    {
        const char *header;
        bool passed;
        int port;
    };
    const Case cases[] = {
        {"A>APRS <UI Port=3>:", true, 3},        {"B>APRS <UI Port=12>:", true, 1},
        {"C>APRS <UI Port=0>: Port=5", true, 0}, {"D>APRS <UI>:", true, 1},
        {"E>APRS <UI port=4>:", true, 1}, // exact case only
        {"F>APRS <UI Port=x>:", false, 7},
    };
    for (const Case &c : cases) {
        ServiceFixture f;
        f.service.receivedPort = 7;
        const bool passed = f.passedOn(
            dataLine(QString::fromLatin1(c.header), QStringLiteral(":OTHER    :?X")));
        EXPECT_EQ(passed, c.passed) << c.header;
        EXPECT_EQ(f.service.receivedPort, c.port) << c.header;
        if (passed) {
            EXPECT_EQ(f.service.requestPort, c.port) << c.header;
        }
    }
    // "Port=" at the very end of the line.
    ServiceFixture f;
    f.service.receivedPort = 4;
    EXPECT_FALSE(f.passedOn(QStringLiteral("*A>APRS <UI>:\r\n:OTHER    :?X Port=")));
    EXPECT_EQ(f.service.receivedPort, 4);
}

TEST(Parsing, DuplicateFilterRemembersOnlyTheLastLine)
{
    ServiceFixture f;
    const QString a = dataLine(QStringLiteral("A>APRS"), QStringLiteral(":OTHER    :?ONE"));
    const QString b = dataLine(QStringLiteral("A>APRS"), QStringLiteral(":OTHER    :?TWO"));
    EXPECT_TRUE(f.passedOn(a));
    EXPECT_FALSE(f.passedOn(a));
    EXPECT_TRUE(f.passedOn(b));
    EXPECT_TRUE(f.passedOn(a));
}

TEST(Parsing, DuplicateFilterLooksPastALongFirstWord)
{
    ServiceFixture f;
    // A first word of nine characters (a time stamp) is not part of the key.
    EXPECT_TRUE(f.passedOn(
        dataLine(QStringLiteral("12:00:01R A>APRS <UI>:"), QStringLiteral(":OTHER    :?X"))));
    EXPECT_FALSE(f.passedOn(
        dataLine(QStringLiteral("12:00:09R A>APRS <UI>:"), QStringLiteral(":OTHER    :?X"))));
    EXPECT_EQ(f.service.lastDataKey, QStringLiteral("A>APRS <UI>:\r\n:OTHER    :?X\r\n"));
    // An eight-character first word stays in the key.
    EXPECT_TRUE(f.passedOn(
        dataLine(QStringLiteral("12:00:0R A>APRS <UI>:"), QStringLiteral(":OTHER    :?X"))));
    EXPECT_TRUE(f.passedOn(
        dataLine(QStringLiteral("12:00:1R A>APRS <UI>:"), QStringLiteral(":OTHER    :?X"))));
}

TEST(Parsing, SourceDropsWhatStandsBeforeASpace)
{
    ServiceFixture f;
    ASSERT_TRUE(f.passedOn(dataLine(QStringLiteral("12:00:01R DL1ABC-9>APRS <UI>:"),
                                    QStringLiteral(":OTHER    :?X"))));
    EXPECT_EQ(f.service.requestCallsign, QStringLiteral("DL1ABC-9"));
}

TEST(Parsing, MessageTextInBothForms)
{
    // The store tells which text arrived: an overheard message is announced
    // with the first entry it matches, and a shorter text would match the
    // first entry of each list.
    struct Case
    {
        const char *info;
        const char *header;
        QStringList names;
        const char *announced;
        const char *type;
    };
    const Case cases[] = {
        {":OTHER    :?SHOP{12", "A>APRS", {"SH", "SHOP"}, "Msg ?SHOP For Info", "A"},
        {":OTHER    :?A:B{3", "A>APRS", {"A:X", "A:B"}, "Msg ?A:B For Info", "A"},
        {":BLN1     :?INFO", "A>APRS", {"INFO"}, "Msg ?INFO For Info", "A"},
        {":OTHER:  ?shop  ", "A>APRS", {"SHOP"}, "Msg ?SHOP For Info", "A"},
        {"~?SHOP~12", "A>OTHER <UI>:", {"SH", "SHOP"}, "Msg ?SHOP For Info", "U"},
        {"~?SH{OP~1", "A>OTHER <UI>:", {"SHOE", "SHOP"}, "Msg ?SHOE For Info", "U"},
        {"~?SHOPX", "A>OTHER,WIDE1-1 <UI>:", {"SHOP", "SHOPX"}, "Msg ?SHOPX For Info", "U"},
    };
    for (const Case &c : cases) {
        ServiceFixture f;
        for (const QString &n : c.names)
            f.add(n);
        f.service.parseAPRSData(
            dataLine(QString::fromLatin1(c.header), QString::fromLatin1(c.info)));
        ASSERT_EQ(f.rec.messages.size(), 1) << c.info;
        EXPECT_EQ(f.rec.messages[0].text, QString::fromLatin1(c.announced)) << c.info;
        EXPECT_EQ(f.rec.messages[0].messType, QString::fromLatin1(c.type)) << c.info;
    }
}

TEST(Parsing, TildeAddresseeIsTheHeaderBetweenGreaterAndLess)
{
    ServiceFixture f;
    ASSERT_TRUE(
        f.passedOn(dataLine(QStringLiteral("A>OTHER,WIDE1-1 <UI>:"), QStringLiteral("~?SHOPX"))));
    // A path written there is part of the addressee, so it is not the station.
    f.settings.CALLSIGN = QStringLiteral("OTHER");
    EXPECT_TRUE(
        f.passedOn(dataLine(QStringLiteral("B>OTHER,WIDE1-1 <UI>:"), QStringLiteral("~?SHOPY"))));
    EXPECT_FALSE(
        f.passedOn(dataLine(QStringLiteral("C>  OTHER  <UI>:"), QStringLiteral("~?SHOPZ"))));
}

TEST(Parsing, LinesWithoutAMessageAreDropped)
{
    const QString lines[] = {
        QString(),
        QStringLiteral("*"),
        QStringLiteral("*A>APRS:OTHER    :?X"), // no LF
        QStringLiteral("*\n:OTHER    :?X\r\n"), // first LF at position 1
        QStringLiteral("*A>APRS\r\n\n:OTHER    :?X\r\n"), // empty second line
        dataLine(QStringLiteral("A-APRS"), QStringLiteral(":OTHER    :?X")), // no ">"
        dataLine(QStringLiteral("A>OTHER"), QStringLiteral("~?SHOP~1")), // tilde without "<"
        dataLine(QStringLiteral("A<UI>OTHER"), QStringLiteral("~?SHOP~1")), // "<" before ">"
        dataLine(QStringLiteral("A>OTHER <UI>:"), QStringLiteral("~?SH")), // too short for tilde
        dataLine(QStringLiteral("A>APRS"), QStringLiteral(":OTHER    ?SHOP")), // one colon only
        dataLine(QStringLiteral("A>APRS"), QStringLiteral("!5241.00N/00230.00W-?SHOP")),
        dataLine(QStringLiteral("A>APRS"), QStringLiteral(">status ?SHOP")),
    };
    for (const QString &line : lines) {
        ServiceFixture f;
        f.add(QStringLiteral("SHOP"));
        f.add(QStringLiteral("X"));
        EXPECT_FALSE(f.passedOn(line)) << qPrintable(line);
        EXPECT_TRUE(f.rec.calls.isEmpty()) << qPrintable(line);
    }
}

TEST(Parsing, InformationFieldRunsToTheEndWithoutASecondLineBreak)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOP"));
    f.service.parseAPRSData(QStringLiteral("*A>APRS\r\n:OTHER    :?SHOP"));
    EXPECT_EQ(f.sentTexts(), QStringList{QStringLiteral("Msg ?SHOP For Info")});
}

TEST(Parsing, EmptyColonMessageIsPassedOnAndMatchesNothing)
{
    ServiceFixture f;
    f.add(QString());
    f.add(QStringLiteral("SHOP"));
    EXPECT_TRUE(f.passedOn(dataLine(QStringLiteral("A>APRS"), QStringLiteral(":OTHER    :"))));
    EXPECT_TRUE(f.rec.calls.isEmpty());
    EXPECT_FALSE(f.service.announceBlocked);
}

TEST(Parsing, MalformedLineSetsTheKeySoItsRepeatIsDropped)
{
    ServiceFixture f;
    const QString bad = QStringLiteral("*A>APRS no line break");
    f.service.parseAPRSData(bad);
    EXPECT_EQ(f.service.lastDataKey, QStringLiteral("A>APRS no line break"));
}

TEST(Parsing, DataAvailableReadsTheLineFromTheHost)
{
    ServiceFixture f;
    f.add(QStringLiteral("CAFE12"));
    f.rec.data = dataLine(QStringLiteral("DL2XYZ>APRS,WIDE1-1 <UI Port=2>:"),
                          QStringLiteral(":DB0ABC   :?CAFE{7"));
    f.service.mUIV_DataAvailable();
    EXPECT_EQ(f.rec.calls,
              QStringList({QStringLiteral("GetData"),
                           QStringLiteral("SendMessage DL2XYZ|WIDE1-1|2|A|Msg ?CAFE For Info")}));
}
