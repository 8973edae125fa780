// Texts on the air: reserved characters replaced, comments that would read
// as a data extension protected, names in ASCII; each form checked with
// Dire Wolf's decoder when it is installed.

#include "decodeaprs.h"
#include "objects/objectstore.h"
#include "service/airtext.h"
#include "station/codec/aprs.h"
#include "station/codec/packet.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace guidepost;
using namespace guidepost::test;

namespace {

struct Case
{
    const char *typed;
    const char *onAir;
};

// Comments as typed and as they go on the air.
const Case comments[] = {
    {"Open 9-18", "Open 9-18"},
    {"Caf\u00e9 25\u00b0 M\u00fchle", "Caf\u00e9 25\u00b0 M\u00fchle"},
    {"088/036 is no course", " 088/036 is no course"},
    {"123/045 Open", " 123/045 Open"},
    {"PHG5132 mast", " PHG5132 mast"},
    {"RNG0050 km", " RNG0050 km"},
    {"DFS2360 bearing", " DFS2360 bearing"},
    {"T12/C34 area", " T12/C34 area"},
    {"/A=001234 up the hill", "/ A=001234 up the hill"},
    {"Tower /A=001234", "Tower / A=001234"},
    {"Mon/Fri 9-17", " Mon/Fri 9-17"},
    {"Sat|Sun closed", " Sat/Sun closed"},
    {"ab/cdefg", "ab/cdefg"},
    {"ab//cdefg", "  ab//cdefg"},
    {"1/2 price", "1/2 price"},
    {"!W12! here", "! W12! here"},
    {"see !w!x! now", "see ! w!x! now"},
    {"D023 gate", "  D023 gate"},
    {"+060 shift", "  +060 shift"},
    {"R25m round", "  R25m round"},
    {" T088 bus", "  T088 bus"},
    {"pipe|tilde~ {braces}", "pipe/tilde- {braces}"},
    {"|x|y|", "/x/y/"},
};

// Message texts as typed and as they go on the air.
const Case messages[] = {
    {"see {here} now", "see (here) now"},
    {"a|b~c", "a/b-c"},
    {"ack5 please", " ack5 please"},
    {"rejoice", " rejoice"},
    {"Ack is fine", " Ack is fine"},
    {"?BANK ?CAFE  .", " ?BANK ?CAFE  ."},
    {"Caf\u00e9 25\u00b0", "Caf\u00e9 25\u00b0"},
};

// The comment goes in unchanged, so the same builder serves protected and unprotected texts. The
// fixed time, 9 March at 07:05 UTC, keeps the packet the same on every run.
QByteArray objectPacket(const QString &comment)
{
    aprs::Object o;
    o.name = QStringLiteral("SHOP");
    // Degrees plus minutes over 60: 41 minutes give 52.6833, and the minus sign puts 2 degrees 30
    // minutes (-2.5) west of Greenwich.
    o.latitude = 52.0 + 41.0 / 60;
    o.longitude = -(2.0 + 30.0 / 60);
    o.comment = comment;
    Packet p{QStringLiteral("DL0GP"),
             QStringLiteral("APZGDP"),
             {QStringLiteral("WIDE1-1")},
             aprs::encodeObject(o, QDateTime(QDate(2024, 3, 9), QTime(7, 5), Qt::UTC))};
    return toTnc2(p);
}

// The message number 12 matters here: in an APRS message an opening brace separates the text from
// the number, so a brace left in the text would be taken for the start of the number.
QByteArray messagePacket(const QString &text)
{
    Packet p{QStringLiteral("DL0GP"),
             QStringLiteral("APZGDP"),
             {QStringLiteral("WIDE1-1")},
             aprs::encodeMessage(QStringLiteral("DL1ABC-7"), text, QStringLiteral("12"))};
    return toTnc2(p);
}

} // namespace

TEST(AirText, CommentsAndMessageTextsOnTheAir)
{
    // A slash in fourth place is what makes a text look like a data extension. One space moves it
    // in "088/036", but in "ab//cdefg" it would bring the first slash there instead, so two are
    // needed. "ab/cdefg" has its slash in third place and stays. "Sat|Sun" gets its space only
    // because the bar has become a slash.
    for (const Case &c : comments)
        EXPECT_EQ(airComment(QString::fromUtf8(c.typed)), QString::fromUtf8(c.onAir)) << c.typed;
    // Braces turn into parentheses in messages only; the comment table keeps them. A text
    // beginning with "ack" or "rej" in upper or lower case, even "rejoice", gets a space so that
    // it can't pass for an acknowledgement or a rejection.
    for (const Case &c : messages)
        EXPECT_EQ(airMessageText(QString::fromUtf8(c.typed)), QString::fromUtf8(c.onAir))
            << c.typed;
    // Frequencies and tones at the start take two spaces: one may stand before them.
    EXPECT_EQ(airComment(u"146.520MHz net"), QStringLiteral("  146.520MHz net"));
    EXPECT_EQ(airComment(u"T100 bus"), QStringLiteral("  T100 bus"));
}

TEST(AirText, ObjectNamesAreNinePrintableAsciiCharacters)
{
    // One letter may become two: "STRAßE12" has eight characters and its nine on the air just fit.
    // A sign without an ASCII form, like the snowman in "A☃B", drops out, and "SUPERMARKET" loses
    // its last two letters.
    const std::pair<const char *, const char *> cases[] = {
        {"SHOP", "SHOP"},
        {"SUPERMARKET", "SUPERMARK"},
        {"M\u00dcHLE", "MUHLE"},
        {"CAF\u00c9", "CAFE"},
        {"\u0422\u0410\u0412\u0415\u0420\u041d\u0410", "TAVERNA"},
        {"STRA\u00dfE12", "STRASSE12"},
        {"A\u2603B", "AB"},
    };
    for (const auto &[stored, air] : cases)
        EXPECT_EQ(airObjectName(QString::fromUtf8(stored)), QString::fromUtf8(air)) << stored;
}

TEST(AirText, DireWolfReadsEveryFormAsText)
{
    if (!haveDecodeAprs())
        GTEST_SKIP() << "decode_aprs is not installed (Debian package direwolf)";
    // Results are matched to packets by position alone, so the order in this list must stay the
    // order in which they are read back below.
    QList<QByteArray> sent;
    for (const Case &c : comments)
        sent << objectPacket(airComment(QString::fromUtf8(c.typed)));
    for (const Case &c : messages)
        sent << messagePacket(airMessageText(QString::fromUtf8(c.typed)));
    // Without the protection the same texts are misread: the check bites.
    const QList<QByteArray> unprotected = {objectPacket(QStringLiteral("PHG5132 mast")),
                                           objectPacket(QStringLiteral("Tower /A=001234")),
                                           objectPacket(QStringLiteral("Mon/Fri 9-17")),
                                           objectPacket(QStringLiteral("!W12! here")),
                                           messagePacket(QStringLiteral("see {here} now")),
                                           messagePacket(QStringLiteral("ack5 please")),
                                           messagePacket(QStringLiteral("?BANK ?CAFE  ."))};
    const auto decoded = decodeAprs(sent + unprotected);
    // Both checks must stop the test: the loops dereference the result and index it by packet
    // number.
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->size(), sent.size() + unprotected.size());
    for (qsizetype i = 0; i < sent.size(); ++i) {
        const QString packet = QString::fromUtf8(sent[i]);
        // An empty reason means that the packet was read as plain text.
        QString why = misreading(packet, decoded->at(i));
        // Dire Wolf guesses a CTCSS tone from a bare "123" anywhere in a
        // text; no protection of the beginning changes that guess.
        if (packet.contains(QLatin1String("123/045")))
            why.remove(QRegularExpression(QStringLiteral("^flagged: .*CTCSS tone.*$")));
        EXPECT_TRUE(why.isEmpty()) << packet.toStdString() << ": " << why.toStdString();
        // The entry "088/036 is no course" contains the word itself, so this holds only while info
        // leaves the comment text out.
        EXPECT_FALSE(decoded->at(i).info.join(u' ').contains(QLatin1String("course")));
    }
    // The unprotected packets were appended after the others, hence the offset sent.size().
    for (qsizetype i = 0; i < unprotected.size(); ++i)
        EXPECT_FALSE(
            misreading(QString::fromUtf8(unprotected[i]), decoded->at(sent.size() + i)).isEmpty())
            << unprotected[i].constData();
}

TEST(AirText, MessagesSplitAtSixtySevenBytesBetweenCharacters)
{
    // The words take 80 and 90 bytes, so neither fits in one piece and both have to be cut inside.
    const QString text = QString(40, u'\u00fc') + QStringLiteral(" ") + QString(30, u'\u20ac');
    const QStringList pieces = aprs::splitText(text);
    // 33 two-byte letters fill 66 bytes; the rest of the word, then the
    // next word in pieces of 22 three-byte signs.
    EXPECT_EQ(pieces, QStringList({QString(33, u'\u00fc'), QString(7, u'\u00fc'),
                                   QString(22, u'\u20ac'), QString(8, u'\u20ac')}));
    QString joined;
    for (const QString &p : pieces) {
        // The limit counts UTF-8 bytes, not QString characters: 40 of these letters would pass as
        // characters but need 80 bytes.
        EXPECT_LE(p.toUtf8().size(), aprs::maxMessageText) << p.toStdString();
        joined += p;
    }
    // Only the space at the break between the words is lost; no letter is dropped or doubled by
    // the cuts.
    EXPECT_EQ(joined, QString(40, u'\u00fc') + QString(30, u'\u20ac'));
}

TEST(AirText, NamesThatGoOutAlikeAreNamed)
{
    // "CAFÉ" changes on the air too, but no other entry goes out as "CAFE", so the only clash is
    // between the two mills, though "SHOP" stands between them.
    ObjectStore store;
    for (const char *name : {"M\u00dcHLE", "SHOP", "MUHLE", "CAF\u00c9", "BANK"})
        store.add(
            {QString::fromUtf8(name), QStringLiteral("x"), QString(), QString(), 52.5, -2.25});
    const QStringList clashes = airNameClashes(store);
    ASSERT_EQ(clashes.size(), 1) << clashes.join(u'\n').toStdString();
    EXPECT_TRUE(
        clashes[0].startsWith(QStringLiteral("The object names \"M\u00dcHLE\", \"MUHLE\" all "
                                             "go on the air as \"MUHLE\"")))
        << clashes[0].toStdString();
}
