// Message handling: matching against the store, the command list, the clock
// and the request context.

#include "servicefixture.h"

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

TEST(Messages, RequestContextComesFromTheMessage)
{
    ServiceFixture f;
    f.settings.DEFAULT_PATH = QStringLiteral("WIDE3-3");
    f.add(QStringLiteral("SHOP"), QStringLiteral("The Local Shop"));
    EXPECT_TRUE(
        f.ask(QStringLiteral("?SHOP"), QStringLiteral("G4XYZ"), QStringLiteral("WIDE2-2"), 3));
    EXPECT_TRUE(f.service.directRequest);
    // The recorder joins the call's arguments with bars: addressee, path, port, type, text. Being
    // the first call, it also shows that the text goes out before the object.
    EXPECT_EQ(f.rec.calls.first(), QStringLiteral("SendMessage G4XYZ|WIDE2-2|3|A|The Local Shop"));

    // An empty return path means DEFAULT_PATH.
    f.rec.clear();
    // The port changes as well, so a context left over from the first request would show in the
    // recorded call.
    f.ask(QStringLiteral("?SHOP"), QStringLiteral("G4XYZ"), QString(), 2);
    EXPECT_EQ(f.rec.calls.first(), QStringLiteral("SendMessage G4XYZ|WIDE3-3|2|A|The Local Shop"));
    EXPECT_EQ(f.service.requestReturnDigiPath, QStringLiteral("WIDE3-3"));
}

TEST(Messages, TextIsUpperCasedAndTrimmedOfSpacesOnly)
{
    struct Case
    {
        const char *text;
        bool answered;
    };
    // Tabs are not trimmed, so they spoil the match at either end. "?SHOPS" fails because the
    // asked text must begin the name, not the name the asked text. Without a leading "?" or "!"
    // the message is no query.
    const Case cases[] = {
        {"?shop", true},    {"  !SHOP ", true}, {"?Shop", true},  {"\t?SHOP", false},
        {"?SHOP\t", false}, {"SHOP", false},    {"#SHOP", false}, {"?SHOPS", false},
    };
    for (const Case &c : cases) {
        // A new fixture for each case keeps the plots and messages of one from counting in the
        // next.
        ServiceFixture f;
        f.add(QStringLiteral("SHOP"), QStringLiteral("shop text"));
        const bool done = f.ask(QString::fromLatin1(c.text));
        EXPECT_EQ(done, c.answered) << c.text;
        EXPECT_EQ(f.rec.plots.size(), c.answered ? 1 : 0) << c.text;
        EXPECT_EQ(f.sentTexts(),
                  c.answered ? QStringList{QStringLiteral("shop text")} : QStringList())
            << c.text;
    }
}

TEST(Messages, ShortMessageAnswersEveryNameItBeginsInStoreOrderWhenAsked)
{
    ServiceFixture f;
    f.add(QStringLiteral("BANK"), QStringLiteral("bank"));
    f.add(QStringLiteral("SHOE"), QStringLiteral("shoes"));
    f.add(QStringLiteral("SHOP"), QStringLiteral("shop"));
    EXPECT_TRUE(f.ask(QStringLiteral("?SH")));
    EXPECT_EQ(f.sentTexts(), QStringList({QStringLiteral("shoes"), QStringLiteral("shop")}));
    EXPECT_EQ(f.plottedNames(), QStringList({QStringLiteral("SHOE"), QStringLiteral("SHOP")}));
    // The index counts from zero and stays at the last match: BANK is 0, SHOE 1, SHOP 2.
    EXPECT_EQ(f.service.currentObjectIndex, 2);
}

TEST(Messages, OverheardShortMessageAnnouncesOnlyTheFirstMatch)
{
    ServiceFixture f;
    f.add(QStringLiteral("SHOE"), QStringLiteral("shoes"));
    f.add(QStringLiteral("SHOP"), QStringLiteral("shop"));
    f.overhear(QStringLiteral("?SH"));
    // The announcement gives the full name of the entry, not the two letters that were overheard.
    EXPECT_EQ(f.sentTexts(), QStringList{QStringLiteral("Msg ?SHOE For Info")});
    // An index of 1 would mean that the search had gone on to SHOP after the first match.
    EXPECT_EQ(f.service.currentObjectIndex, 0);
    EXPECT_TRUE(f.rec.plots.isEmpty());
}

TEST(Messages, LongerNamesMatchTheirFirstLetters)
{
    ServiceFixture f;
    // "SHO" is shorter than what is asked and "SHIP" differs in its third letter, so four of the
    // six names are left.
    for (const char *n : {"SHO", "SHOP", "SHOP1", "SHOP2", "SHOPPING", "SHIP"})
        f.add(QString::fromLatin1(n), QString::fromLatin1(n));
    f.ask(QStringLiteral("?SHOP"));
    EXPECT_EQ(f.plottedNames(), QStringList({QStringLiteral("SHOP"), QStringLiteral("SHOP1"),
                                             QStringLiteral("SHOP2"), QStringLiteral("SHOPPING")}));
    // Each object plotted is counted for its later withdrawal.
    EXPECT_EQ(f.service.withdrawalCount, 4);
}

TEST(Messages, LowerCaseNamesNeverMatch)
{
    ServiceFixture f;
    f.add(QStringLiteral("shop"));
    // The message is upper-cased before the comparison but the stored name is not, so "SHOP" is
    // compared with "shop" and fails even though both were typed alike.
    EXPECT_FALSE(f.ask(QStringLiteral("?shop")));
    EXPECT_TRUE(f.rec.calls.isEmpty());
}

TEST(Messages, StoreIsTriedBeforeTheFixedReplies)
{
    ServiceFixture f;
    f.add(QStringLiteral("BANK"));
    f.add(QStringLiteral("INFOPOINT"), QStringLiteral("info point"));
    // "INFOPOINT" begins with the word asked for, so its text goes out and the command list, which
    // would have offered BANK, does not.
    EXPECT_TRUE(f.ask(QStringLiteral("?INFO")));
    EXPECT_EQ(f.sentTexts(), QStringList{QStringLiteral("info point")});
}

TEST(Messages, EmptyNameStandsForInfo)
{
    for (const char *text : {"?INFO", "!INFO"}) {
        ServiceFixture f;
        f.add(QString(), QStringLiteral("nameless"));
        EXPECT_TRUE(f.ask(QString::fromLatin1(text)));
        EXPECT_EQ(f.sentTexts(), QStringList{QStringLiteral("nameless")}) << text;
    }
    ServiceFixture f;
    f.add(QString(), QStringLiteral("nameless"));
    // An empty name answers to the whole word INFO only; first letters are not enough, as they are
    // for other names.
    f.ask(QStringLiteral("?INF"));
    EXPECT_TRUE(f.rec.plots.isEmpty());
}

TEST(Messages, UnansweredMessagesLeaveDoneAsTheCallerSetIt)
{
    for (const char *text : {"", "   ", "?", "!", "SHOP", "HELLO", "?NOTHING"}) {
        // Both starting values are tried because the flag may only be written when a message is
        // answered; resetting it to false would undo what the caller had set.
        for (bool before : {false, true}) {
            ServiceFixture f;
            f.add(QStringLiteral("SHOP"));
            // The nameless entry guards the bare "?" and "!": nothing is left of them after the
            // first character, and that must match neither an empty name nor, as an empty
            // beginning, "SHOP".
            f.add(QString());
            EXPECT_EQ(f.ask(QString::fromLatin1(text), QStringLiteral("A"), QStringLiteral("B"), 1,
                            before),
                      before)
                << text;
            EXPECT_TRUE(f.rec.calls.isEmpty()) << text;
        }
    }
}

TEST(Messages, CommandListNamesEachBaseOnceInStoreOrder)
{
    ServiceFixture f;
    // CAFE1 and CAFE2 lose their digits and share one base, so four entries give three commands.
    for (const char *n : {"BANK", "CAFE1", "CAFE2", "SHOP"})
        f.add(QString::fromLatin1(n));
    EXPECT_TRUE(f.ask(QStringLiteral("?info")));
    EXPECT_EQ(f.sentTexts(), QStringList{QStringLiteral(" ?BANK ?CAFE ?SHOP  .")});
    EXPECT_EQ(f.service.commandCount, 3);
    EXPECT_TRUE(f.rec.plots.isEmpty());

    f.rec.clear();
    f.ask(QStringLiteral("??"));
    EXPECT_EQ(f.sentTexts(), QStringList{QStringLiteral(" ?BANK ?CAFE ?SHOP  .")});
}

TEST(Messages, BuildCommandListComparesTrimmedEntriesExactly)
{
    ServiceFixture f;
    // In turn: SHOP12 gives SHOP, BANK is new, SHOP and SHOP1 repeat SHOP, "Shop" differs by case
    // and is new, SHOP123 loses only two digits and gives SHOP1, and 12 is too short to lose any.
    for (const char *n : {"SHOP12", "BANK", "SHOP", "SHOP1", "Shop", "SHOP123", "12"})
        f.add(QString::fromLatin1(n));
    f.service.buildCommandList();
    QStringList list;
    // commandCount, not the size of commandList, says how many entries are valid.
    for (int i = 0; i < f.service.commandCount; ++i)
        list << f.service.commandList[std::size_t(i)];
    EXPECT_EQ(list,
              QStringList({QStringLiteral("SHOP"), QStringLiteral("BANK"), QStringLiteral("Shop"),
                           QStringLiteral("SHOP1"), QStringLiteral("12")}));
}

TEST(Messages, ThirteenEightLetterCommandsGiveFourMessages)
{
    ServiceFixture f;
    // Each name takes ten characters in the list, with its question mark and space. Four of them
    // and the leading space make 41, and a fifth would pass the limit, so thirteen names split
    // into 4, 4, 4 and 1.
    for (int i = 0; i < 13; ++i)
        f.add(QString(8, QChar(u'A' + i)));
    f.ask(QStringLiteral("?INFO"));
    const QStringList sent = f.sentTexts();
    ASSERT_EQ(sent.size(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].size(), 41); // the leading space keeps it from reading as a query
        EXPECT_TRUE(sent[i].endsWith(u' '));
    }
    EXPECT_EQ(sent[0], QStringLiteral(" ?AAAAAAAA ?BBBBBBBB ?CCCCCCCC ?DDDDDDDD "));
    EXPECT_EQ(sent[3], QStringLiteral(" ?MMMMMMMM  ."));
}

TEST(Messages, CommandListLineMayReachFortySevenCharacters)
{
    struct Case
    {
        const char *fifth;
        QStringList expected;
    };
    // Four long names take 40 characters. "?EEEEE " adds 7, which makes 47 without the leading
    // space and still fits; "?EEEEEE " would make 48 and opens the next message, where "?FF" joins
    // it.
    const Case cases[] = {
        {"EEEEE",
         {QStringLiteral(" ?AAAAAAAA ?BBBBBBBB ?CCCCCCCC ?DDDDDDDD ?EEEEE "),
          QStringLiteral(" ?FF  .")}},
        {"EEEEEE",
         {QStringLiteral(" ?AAAAAAAA ?BBBBBBBB ?CCCCCCCC ?DDDDDDDD "),
          QStringLiteral(" ?EEEEEE ?FF  .")}},
    };
    for (const Case &c : cases) {
        ServiceFixture f;
        for (const char *n : {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD", c.fifth, "FF"})
            f.add(QString::fromLatin1(n));
        f.ask(QStringLiteral("?INFO"));
        EXPECT_EQ(f.sentTexts(), c.expected) << c.fifth;
    }
}

TEST(Messages, OverlongNameIsOfferedAsItGoesOutInTheObject)
{
    // Only an import brings names longer than nine characters; the list
    // offers the name the object carries, and asking for it answers.
    ServiceFixture f;
    f.add(QString(50, u'L'), QStringLiteral("Long"));
    f.add(QStringLiteral("SUPERMARKET12"), QStringLiteral("Market"));
    f.add(QStringLiteral("BANK"));
    f.ask(QStringLiteral("?INFO"));
    EXPECT_EQ(f.sentTexts(), QStringList({QStringLiteral(" ?LLLLLLLLL ?SUPERMARK ?BANK  .")}));

    f.rec.clear();
    // The nine letters offered are also the beginning of the stored name, so a query copied from
    // the list finds its entry.
    f.ask(QStringLiteral("?LLLLLLLLL"));
    f.ask(QStringLiteral("?SUPERMARK"));
    EXPECT_EQ(f.sentTexts(), QStringList({QStringLiteral("Long"), QStringLiteral("Market")}));
    EXPECT_EQ(f.plottedNames(),
              QStringList({QStringLiteral("LLLLLLLLL"), QStringLiteral("SUPERMARK")}));
}

TEST(Messages, NameWithOtherLettersIsOfferedAndAnsweredTransliterated)
{
    ServiceFixture f;
    f.add(QStringLiteral("MÜHLE"), QStringLiteral("Mill"));
    f.add(QStringLiteral("CAFÉ1"), QStringLiteral("Tea"));
    // Both changes apply to "CAFÉ1": the accent goes and so does the digit, although the object
    // itself is plotted as CAFE1.
    f.ask(QStringLiteral("?INFO"));
    EXPECT_EQ(f.sentTexts(), QStringList({QStringLiteral(" ?MUHLE ?CAFE  .")}));
    f.rec.clear();
    // The first query matches the form on the air, the second the stored name; either way the
    // object goes out as MUHLE.
    f.ask(QStringLiteral("?muhle"));
    f.ask(QStringLiteral("?MÜHLE"));
    f.ask(QStringLiteral("?CAFE"));
    EXPECT_EQ(f.sentTexts(),
              QStringList({QStringLiteral("Mill"), QStringLiteral("Mill"), QStringLiteral("Tea")}));
    EXPECT_EQ(f.plottedNames(), QStringList({QStringLiteral("MUHLE"), QStringLiteral("MUHLE"),
                                             QStringLiteral("CAFE1")}));
    f.service.withdrawAllObjects();
    // Withdrawals use the names on the air, one for each plot, so MUHLE is killed twice. GUIDEPOST
    // follows last although no entry here has that name.
    EXPECT_EQ(f.killedNames(), QStringList({QStringLiteral("MUHLE"), QStringLiteral("MUHLE"),
                                            QStringLiteral("CAFE1"), QStringLiteral("GUIDEPOST")}));
}

TEST(Messages, EmptyStoreAnswersInfoWithNothingButIsDone)
{
    ServiceFixture f;
    // INFO is recognised even when there is nothing to list, so the message counts as done, unlike
    // an unknown query.
    EXPECT_TRUE(f.ask(QStringLiteral("?INFO")));
    EXPECT_TRUE(f.rec.calls.isEmpty());
    EXPECT_EQ(f.service.commandCount, 0);
}

TEST(Messages, TimeAndDateInTheLocaleFormats)
{
    ServiceFixture f;
    // A fixed clock makes the reply predictable, and the 16th can't be mistaken for a month when
    // the two locales swap day and month.
    f.service.clock = [] { return QDateTime(QDate(2009, 1, 16), QTime(14, 5, 9)); };
    f.service.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    EXPECT_TRUE(f.ask(QStringLiteral("?TIME")));
    EXPECT_TRUE(f.ask(QStringLiteral(" ?date")));
    // The long time format without its time-zone name ("14:05:09 GMT").
    EXPECT_EQ(f.sentTexts(), QStringList({QStringLiteral("14:05:09    16/01/2009"),
                                          QStringLiteral("14:05:09    16/01/2009")}));

    f.rec.clear();
    f.service.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    f.ask(QStringLiteral("?TIME"));
    ASSERT_EQ(f.rec.messages.size(), 1);
    EXPECT_EQ(f.rec.messages[0].text, QStringLiteral("2:05:09 PM    1/16/09"));
}

TEST(Messages, OverheardQueriesGetNoFixedReply)
{
    ServiceFixture f;
    f.add(QStringLiteral("BANK"));
    // All five go through the same service, so the check of announceBlocked below covers what any
    // of them may have left behind.
    for (const char *text : {"?INFO", "??", "?TIME", "?DATE", "HELLO"})
        f.overhear(QString::fromLatin1(text));
    EXPECT_TRUE(f.rec.calls.isEmpty());
    EXPECT_FALSE(f.service.announceBlocked);
}

TEST(Messages, RemoveLast2Digits)
{
    // At most two digits go from the end, and never so many that fewer than two characters remain:
    // "A12" stops at "A1" and "12" stays whole. A digit before a letter, as in "X1Y", is not at
    // the end and is kept.
    const std::pair<const char *, const char *> cases[] = {
        {"SHOP12", "SHOP"}, {"SHOP1", "SHOP"}, {"SHOP123", "SHOP1"}, {"AB1", "AB"},
        {"A12", "A1"},      {"12", "12"},      {"SHOP", "SHOP"},     {"", ""},
        {"1234", "12"},     {"AB 1", "AB "},   {"X1Y", "X1Y"},
    };
    for (const auto &[in, out] : cases) {
        const QString arg = QString::fromLatin1(in);
        EXPECT_EQ(InfoService::removeLast2Digits(arg), QString::fromLatin1(out)) << in;
        // The argument must come through unchanged, since callers may pass the stored name itself.
        EXPECT_EQ(arg, QString::fromLatin1(in));
    }
}

TEST(Messages, FailingHostIsLoggedAndTheRequestIsStillAnswered)
{
    ServiceFixture f;
    // The recorder still notes the calls it reports as failed, so the test can see what the
    // service attempted.
    f.rec.operationsFail = true;
    f.add(QStringLiteral("SHOP1"), QStringLiteral("one"));
    f.add(QStringLiteral("SHOP2"), QStringLiteral("two"));
    EXPECT_TRUE(f.ask(QStringLiteral("?SHOP")));
    EXPECT_EQ(f.sentTexts(), QStringList({QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(f.plottedNames(), QStringList({QStringLiteral("SHOP1"), QStringLiteral("SHOP2")}));
    // Objects whose plot failed are counted for withdrawal all the same.
    EXPECT_EQ(f.service.withdrawalCount, 2);
}
