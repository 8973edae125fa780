// The station's codecs: TNC2 text, APRS messages, objects, positions and
// callsigns.

#include "station/codec/aprs.h"
#include "station/codec/packet.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace guidepost;

// Reading and writing are checked against each other: the line parsed first is written back and
// must come out the same, except for the CR LF at its end.
TEST(Tnc2, ReadsAndWritesPackets)
{
    // The first colon ends the header, so the second one already belongs to the information field,
    // which is why that field starts with ":DL0GP". The star stays part of the path entry.
    const auto p = parseTnc2("DL1ABC-7>APRS,WIDE1-1,DB0XYZ*::DL0GP    :?SHOP{42\r\n");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->source, "DL1ABC-7");
    EXPECT_EQ(p->destination, "APRS");
    EXPECT_EQ(p->path, QStringList({"WIDE1-1", "DB0XYZ*"}));
    EXPECT_EQ(p->info, QByteArray(":DL0GP    :?SHOP{42"));
    EXPECT_EQ(toTnc2(*p), QByteArray("DL1ABC-7>APRS,WIDE1-1,DB0XYZ*::DL0GP    :?SHOP{42"));

    // A path may be missing altogether, and a later colon in the information field must not be
    // taken for the end of the header.
    const auto noPath = parseTnc2("A1B>APRS:>status: with colon");
    ASSERT_TRUE(noPath);
    EXPECT_TRUE(noPath->path.isEmpty());
    EXPECT_EQ(noPath->info, QByteArray(">status: with colon"));

    // In order: nothing, no colon, no ">", an empty source, an empty destination, an empty path
    // entry, and a space inside the source. An empty information field is not among them.
    for (const char *bad :
         {"", "no header", "A1B:info", ">APRS:x", "A1B>:x", "A1B>APRS,,X:x", "A 1B>APRS:x"})
        EXPECT_FALSE(parseTnc2(bad)) << bad;
}

// A line handed over (as the ports do) reads as the same line kept by its
// owner: the information field takes over the line's bytes, cut in front.
TEST(Tnc2, ALineHandedOverReadsAsOneKept)
{
    for (const char *text :
         {"DL1ABC-7>APRS,WIDE1-1,DB0XYZ*::DL0GP    :?SHOP{42\r\n", "A1B>APRS:>status: with colon",
          "A1B>APRS:", "A1B>APRS:x\r", " A1B >APRS, WIDE1-1 :}DL1X>APRS:inner", "A1B>APRS,,X:x"}) {
        const QByteArray kept(text);
        QByteArray handed(text);
        const auto a = parseTnc2(kept);
        const auto b = parseTnc2(std::move(handed));
        ASSERT_EQ(a.has_value(), b.has_value()) << text;
        if (!a) {
            // The parser may take the bytes out of a moved line only once it knows the line is a
            // packet. A caller whose line is refused still holds it whole.
            EXPECT_EQ(handed, kept) << "a line that is no packet stays as it was";
            continue;
        }
        EXPECT_EQ(*a, *b) << text;
        // The field must end in a zero byte even where CR LF was cut off behind it, since
        // constData() is used as a C string.
        EXPECT_EQ(b->info.constData()[b->info.size()], '\0') << text;
        // Appending to a copy shows that the bytes cut off in front and behind do not reappear and
        // that the length is right when the array grows.
        QByteArray info = b->info;
        info.append('!');
        EXPECT_EQ(info, a->info + '!');
    }
}

// Routes heard again are taken as read before: a packet changed afterwards
// leaves the next one alone, and long routes and bad ones read as always.
TEST(Tnc2, RoutesHeardAgainReadAsBefore)
{
    auto first = parseTnc2("DL1AB>APRS, WIDE1-1 ,DB0XYZ*:x");
    ASSERT_TRUE(first);
    // Were the parsed route shared with a later packet, these two writes would show up in the next
    // parse of the same route text.
    first->path[0] = QStringLiteral("CHANGED");
    first->destination = QStringLiteral("CHANGED");
    // The sender and information differ from the first line while the route text is the same, so
    // the sender must come from the new line. The second round reads the route after yet another
    // use.
    for (int round = 0; round < 2; ++round) {
        const auto again = parseTnc2("DL2CD-9>APRS, WIDE1-1 ,DB0XYZ*:y");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->source, "DL2CD-9");
        EXPECT_EQ(again->destination, "APRS");
        EXPECT_EQ(again->path, QStringList({"WIDE1-1", "DB0XYZ*"}));
        EXPECT_EQ(again->info, "y");
    }
    // One destination and nine path entries. Parsing sets no limit of eight here; that limit is
    // applied when an AX.25 frame is encoded.
    const QByteArray longRoute
        = "APRS,DB0AAA,DB0BBB,DB0CCC,DB0DDD,DB0EEE,DB0FFF,DB0GGG,DB0HHH,WIDE2-1";
    for (int round = 0; round < 2; ++round) {
        const auto p = parseTnc2("DL1AB>" + longRoute + ":z");
        ASSERT_TRUE(p);
        EXPECT_EQ(p->path.size(), 9);
        EXPECT_EQ(p->path.last(), "WIDE2-1");
    }
    // A refused route must be refused the second time as well, not read as something met before.
    for (int round = 0; round < 2; ++round)
        EXPECT_FALSE(parseTnc2("DL1AB>APRS,,WIDE1-1:x"));
}

TEST(Tnc2, InformationEndsAtTheFirstLineBreak)
{
    // Whichever of CR and LF comes first ends the field, and what follows is dropped. The last
    // case gives its lengths, 4 and 3, because a zero byte is data here and would otherwise end
    // the literal after "a".
    const struct
    {
        QByteArray info, clean;
    } cases[] = {{"plain", "plain"}, {"a\rb\nc", "a"},
                 {"a\nb\rc", "a"},   {"\r\n", ""},
                 {"", ""},           {QByteArray("a\0b\r", 4), QByteArray("a\0b", 3)}};
    for (const auto &c : cases)
        EXPECT_EQ(cleanInfo(c.info), c.clean) << c.info.toHex().constData();
}

TEST(AprsMessage, ReadsTheForms)
{
    struct Case
    {
        const char *info;
        aprs::Message::Kind kind;
        const char *addressee, *text, *number, *acked;
        bool replyAck;
    };
    using K = aprs::Message::Kind;
    // A number closed by "}" marks a reply-ack, with the number it acknowledges behind the brace:
    // "{AB}7" is message AB acknowledging 7, and "{AB}" acknowledges nothing yet. The brace after
    // "ack4" is dropped without setting replyAck. "ack" without a number is ordinary text, and so
    // is a brace followed by words.
    const Case cases[] = {
        {":DL0GP    :?SHOP{42", K::Text, "DL0GP", "?SHOP", "42", "", false},
        {":DL0GP    :hello", K::Text, "DL0GP", "hello", "", "", false},
        {":DL0GP    :?A:B{3", K::Text, "DL0GP", "?A:B", "3", "", false},
        {":DL0GP    :hi{AB}7", K::Text, "DL0GP", "hi", "AB", "7", true},
        {":DL0GP    :hi{AB}", K::Text, "DL0GP", "hi", "AB", "", true},
        {":DL0GP    :ack42", K::Ack, "DL0GP", "", "42", "", false},
        {":DL0GP    :ack4}", K::Ack, "DL0GP", "", "4", "", false},
        {":DL0GP    :rej7", K::Rej, "DL0GP", "", "7", "", false},
        {":DL0GP    :ack", K::Text, "DL0GP", "ack", "", "", false},
        {":BLN1     :bulletin", K::Text, "BLN1", "bulletin", "", "", false},
        {":DL0GP    :brace {not a number here", K::Text, "DL0GP", "brace {not a number here", "",
         "", false},
    };
    for (const Case &c : cases) {
        const auto m = aprs::parseMessage(c.info);
        ASSERT_TRUE(m) << c.info;
        EXPECT_EQ(m->kind, c.kind) << c.info;
        EXPECT_EQ(m->addressee, c.addressee) << c.info;
        EXPECT_EQ(m->text, c.text) << c.info;
        EXPECT_EQ(m->number, c.number) << c.info;
        EXPECT_EQ(m->ackedNumber, c.acked) << c.info;
        EXPECT_EQ(m->replyAck, c.replyAck) << c.info;
    }
    // In order: empty, no second colon, another packet type, an addressee longer than nine
    // characters, and an empty addressee.
    for (const char *bad : {"", ":", "!5241.00N/00230.00W-", ":TOOLONGADDRESSEE:x", "::x"})
        EXPECT_FALSE(aprs::parseMessage(bad)) << bad;
}

TEST(AprsMessage, WritesMessagesAcksAndReplyAcks)
{
    // The addressee is padded with spaces to nine characters, so DL1ABC-7 gets one space and
    // DL1ABC three.
    EXPECT_EQ(aprs::encodeMessage("DL1ABC-7", "Open 9-18", "5"),
              QByteArray(":DL1ABC-7 :Open 9-18{5"));
    EXPECT_EQ(aprs::encodeMessage("DL1ABC-7", "Route", ""), QByteArray(":DL1ABC-7 :Route"));
    EXPECT_EQ(aprs::encodeMessage("DL1ABC", "x", "5", true, "AB"), QByteArray(":DL1ABC   :x{5}AB"));
    // With nothing to acknowledge the closing brace is still written, as it alone tells the
    // receiver that the sender speaks reply-ack.
    EXPECT_EQ(aprs::encodeMessage("DL1ABC", "x", "5", true, ""), QByteArray(":DL1ABC   :x{5}"));
    EXPECT_EQ(aprs::encodeAck("DL1ABC-7", "42"), QByteArray(":DL1ABC-7 :ack42"));
    EXPECT_EQ(aprs::encodeRej("DL1ABC-7", "42"), QByteArray(":DL1ABC-7 :rej42"));
    // A line end inside the text would end the packet early.
    EXPECT_EQ(aprs::encodeMessage("A1B", "a\r\nb", ""), QByteArray(":A1B      :a  b"));
}

TEST(AprsMessage, SplitsLongTextsAtWords)
{
    // The word "at" ends exactly on character 67, so the limit falls on a word boundary. The space
    // at the cut is dropped, and joining with one space restores the text.
    const QString words = QStringLiteral(
        "The bank opens at nine and closes at six, on Saturdays it closes at one in the "
        "afternoon");
    const QStringList parts = aprs::splitText(words);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_LE(parts[0].size(), 67);
    EXPECT_FALSE(parts[0].endsWith(u' '));
    EXPECT_EQ(parts.join(u' '), words);

    // Without a space to cut at, the text is cut hard at the limit: 150 characters need three
    // pieces, 67 + 67 + 16, and none may be lost.
    const QString oneWord(150, u'x');
    const QStringList cut = aprs::splitText(oneWord);
    ASSERT_EQ(cut.size(), 3);
    EXPECT_EQ(cut[0].size(), 67);
    EXPECT_EQ(cut.join(QString()), oneWord);

    // Exactly 67 characters still fit in one piece. An empty text gives one empty piece, not an
    // empty list.
    EXPECT_EQ(aprs::splitText(QString(67, u'y')).size(), 1);
    EXPECT_EQ(aprs::splitText(QString()), QStringList({QString()}));
}

TEST(AprsPosition, WritesAndReadsPositionTexts)
{
    struct Case
    {
        double lat, lon;
        const char *latText, *lonText;
    };
    // Degrees are followed by minutes with two decimals: 0.683333 of a degree is 40.99998 minutes,
    // written 41.00. In the fourth case the minutes round to 60.00, which must become the next
    // full degree and not "8960.00N".
    const Case cases[] = {
        {52.683333, -2.5, "5241.00N", "00230.00W"},
        {-33.8688, 151.2093, "3352.13S", "15112.56E"},
        {0, 0, "0000.00N", "00000.00E"},
        {89.9999999, 179.9999999, "9000.00N", "18000.00E"}, // rounding carries into degrees
        {95, -200, "9000.00N", "18000.00W"}, // clamped to the globe
    };
    for (const Case &c : cases) {
        EXPECT_EQ(aprs::latitudeText(c.lat), QByteArray(c.latText)) << c.lat;
        EXPECT_EQ(aprs::longitudeText(c.lon), QByteArray(c.lonText)) << c.lon;
    }
    // The tolerance is wider for the latitude because 52.683333 is itself rounded, while 2.5
    // degrees is exactly 30 minutes. A comma is accepted as decimal separator.
    EXPECT_NEAR(*aprs::parseLatitude("5241.00N"), 52.683333, 1e-6);
    EXPECT_NEAR(*aprs::parseLongitude("00230,00W"), -2.5, 1e-9);
    // In order: empty, no hemisphere, 61 minutes, 91 degrees, a letter among the digits, and a
    // longitude's hemisphere on a latitude.
    for (const char *bad : {"", "5241.00", "5261.00N", "9100.00N", "52a1.00N", "5241.00E"})
        EXPECT_FALSE(aprs::parseLatitude(bad)) << bad;
}

TEST(AprsObject, WritesTheStandardForm)
{
    // The time stamp holds day, hour and minute, so the 9th at 07:05:59 becomes 090705z: the
    // seconds are cut off, not rounded up.
    const QDateTime t(QDate(2024, 3, 9), QTime(7, 5, 59), Qt::UTC);
    // The symbol is left at its defaults, which are the backslash and the question mark in the
    // expected text.
    aprs::Object o;
    o.name = QStringLiteral("SHOP");
    o.latitude = 52.683333;
    o.longitude = -2.5;
    o.comment = QStringLiteral("Open 9-18");
    EXPECT_EQ(aprs::encodeObject(o, t),
              QByteArray(";SHOP     *090705z5241.00N\\00230.00W?Open 9-18"));
    // A killed object has "_" where a live one has "*". The name is cut to nine characters, since
    // the fields behind it are found by position.
    o.alive = false;
    o.name = QStringLiteral("ANAMEOFTWELVE");
    o.comment = QString(50, u'c');
    const QByteArray killed = aprs::encodeObject(o, t);
    EXPECT_TRUE(killed.startsWith(";ANAMEOFTW_090705z"));
    // The parts are the semicolon, name, state, time, latitude, symbol table, longitude, symbol
    // and comment, 80 bytes together. The comment of 50 characters is cut to 43.
    EXPECT_EQ(killed.size(), 1 + 9 + 1 + 7 + 8 + 1 + 9 + 1 + 43);
    EXPECT_EQ(aprs::zuluTimestamp(QDateTime(QDate(2024, 12, 31), QTime(23, 59), Qt::UTC)),
              QByteArray("312359z"));
}

TEST(AprsCallsign, OnlyRealCallsignsMayTransmit)
{
    for (const char *good : {"DL1ABC", "DL1ABC-7", "G4ABC-15", "K1A", "2E0ABC", "DL1ABC-0"})
        EXPECT_TRUE(aprs::isValidCallsign(good)) << good;
    // Placeholder calls are refused with an SSID too. An SSID runs from 0 to 15 without a leading
    // zero, and lower case is refused here although sameCallsign ignores case.
    for (const char *bad : {"NOCALL", "N0CALL", "N0CALL-5", "", "DL1ABC-16", "DL1ABC-", "dl1abc",
                            "ABCDEF", "123456", "DL1ABCDE", "DL1ABC-07", "DL 1AB", "DL1ABC-X"})
        EXPECT_FALSE(aprs::isValidCallsign(bad)) << bad;
    // The same station however written: case, white space, "-0".
    struct Pair
    {
        const char *a, *b;
        bool same;
    };
    // The sharp s equals "SS" because the comparison is in upper case, where one letter becomes
    // two. The no-break space counts as white space; its literal is split because the D of DL0GP
    // would otherwise be read as a further hex digit of the escape.
    for (const Pair &p :
         {Pair{"dl0gp", "DL0GP-0", true}, Pair{"DL0GP", "DL0GP-1", false},
          Pair{" \tDL0GP ", "dl0gp", true}, Pair{"-0", "", true}, Pair{"-0", " ", true},
          Pair{"DL0GP", "EL0GP", false}, Pair{"DL0GP", "", false}, Pair{"\xc3\x9f", "SS", true},
          Pair{"\xc2\xa0"
               "DL0GP",
               "dl0gp", true}}) {
        const QString a = QString::fromUtf8(p.a), b = QString::fromUtf8(p.b);
        // Both orders are tried, as the answer must not depend on which side is the untidy one.
        EXPECT_EQ(aprs::sameCallsign(a, b), p.same) << p.a << " / " << p.b;
        EXPECT_EQ(aprs::sameCallsign(b, a), p.same) << p.b << " / " << p.a;
    }
}

// The quick look at a message's addressee agrees with reading the message.
TEST(AprsMessage, FormAgreesWithTheParsedMessage)
{
    const QString own = QStringLiteral("DL0GP");
    for (const char *info :
         {":DL0GP    :?SHOP{1", ":dl0gp-0  :hi", ":DL0GP-1  :hi", ":EL0GP    :hi", ":DL0GP:x",
          ":  DL0GP  :x", ":DL0GP\xa0   :x", ":         :x", "::x", ":DL0GP    ", ":DL0GPXXXXX:x",
          "!5241.00N/00230.00W-", ":BLN1     :bulletin", ":", ""}) {
        const QByteArray bytes(info);
        const auto parsed = aprs::parseMessage(bytes);
        const aprs::MessageForm form = aprs::messageForm(bytes, own);
        // A form that is no message is never parsed as one; a parsed
        // message always has the form, and its addressee decides alike.
        if (parsed) {
            EXPECT_TRUE(form.isMessage) << info;
            EXPECT_EQ(form.toCallsign, aprs::sameCallsign(parsed->addressee, own)) << info;
        } else if (form.isMessage) {
            EXPECT_TRUE(bytes.startsWith(':')) << info;
        }
        // The second colon may stand at index 2 to 10, which means an addressee of one to nine
        // characters. ":DL0GP:x" has it at 6 and passes unpadded; ":DL0GPXXXXX:x" has it at 11 and
        // does not.
        EXPECT_EQ(form.isMessage, bytes.startsWith(':') && bytes.indexOf(':', 1) >= 2
                                      && bytes.indexOf(':', 1) <= 10)
            << info;
    }
    // The loop only compares two answers with each other; these two lines pin down what the answer
    // is.
    EXPECT_TRUE(aprs::messageForm(":dl0gp-0  :hi", own).toCallsign);
    EXPECT_FALSE(aprs::messageForm(":DL0GP-1  :hi", own).toCallsign);
}

TEST(AprsMessage, GroupsAndBulletinsAreRecognised)
{
    for (const char *g : {"BLN1", "BLNA", "BLN3WX", "NWS-TOR", "ALL", "QST", "CQ"})
        EXPECT_TRUE(aprs::isGroupAddressee(g)) << g;
    // BL1NK lacks the full "BLN", and ALLEN1 shows that "ALL" does not count as a mere prefix.
    for (const char *c : {"DL0GP", "BL1NK", "ALLEN1"})
        EXPECT_FALSE(aprs::isGroupAddressee(c)) << c;
}

// ---------------------------------------------------------------- AX.25, KISS

#include "station/codec/ax25.h"
#include "station/codec/kiss.h"

TEST(Ax25, EncodesAddressFieldsAndFrames)
{
    const auto p = parseTnc2("DL1ABC-7>APRS,WIDE1-1:test");
    ASSERT_TRUE(p);
    const auto frame = ax25::encodeUiFrame(*p);
    ASSERT_TRUE(frame);
    // Unlike the text form, the frame puts the destination before the source. Characters are
    // shifted left by one bit and calls padded to six with shifted spaces (40). In the SSID byte
    // of WIDE1-1, 63 is 60 plus 1 shifted left plus the bit marking the last address. 03 f0 means
    // a UI frame without a layer 3 protocol.
    const QByteArray expected = QByteArray::fromHex("82a0a4a64040e0" // APRS, C bit
                                                    "8898628284866e" // DL1ABC-7
                                                    "ae92888a624063" // WIDE1-1, last
                                                    "03f0")
                                + "test";
    EXPECT_EQ(frame->toHex(), expected.toHex());
    const auto back = ax25::decodeUiFrame(*frame);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *p);
}

TEST(Ax25, RepeatedDigipeatersCarryTheStar)
{
    // The star on DB0BBB covers the digipeaters before it too, so two H bits are set from one
    // star, and decoding must write one star again, on the last repeated entry.
    const auto p = parseTnc2("DL1ABC>APRS,DB0AAA,DB0BBB*,WIDE2-1:x");
    const auto frame = ax25::encodeUiFrame(*p);
    ASSERT_TRUE(frame);
    // H bits on both digipeaters before the unused alias.
    EXPECT_TRUE(uchar(frame->at(20)) & 0x80);
    // An address takes seven bytes with its SSID byte last, so the digipeaters' SSID bytes are at
    // 20, 27 and 34.
    EXPECT_TRUE(uchar(frame->at(27)) & 0x80);
    EXPECT_FALSE(uchar(frame->at(34)) & 0x80);
    EXPECT_EQ(toTnc2(*ax25::decodeUiFrame(*frame)),
              QByteArray("DL1ABC>APRS,DB0AAA,DB0BBB*,WIDE2-1:x"));
}

TEST(Ax25, RefusesWhatAx25CannotCarry)
{
    // In order: a call longer than six characters, an SSID above 15, a character AX.25 calls
    // cannot have, and nine digipeaters where eight fit. The text parser accepts these lines,
    // which the dereference relies on.
    for (const char *bad : {"DL1ABCDE>APRS:x", "DL1ABC-16>APRS:x", "DL1ABC>APRS,WI.DE:x",
                            "DL1ABC>APRS,A,B,C,D,E,F,G,H,I:x"})
        EXPECT_FALSE(ax25::encodeUiFrame(*parseTnc2(bad))) << bad;
    // Two addresses take 14 bytes, so the control byte is at index 14 and the protocol byte at 15,
    // the ones altered below.
    const QByteArray good = *ax25::encodeUiFrame(*parseTnc2("DL1ABC>APRS:x"));
    EXPECT_FALSE(ax25::decodeUiFrame(good.left(10))); // cut inside the addresses
    QByteArray iFrame = good;
    iFrame[14] = 0x00; // not UI
    EXPECT_FALSE(ax25::decodeUiFrame(iFrame));
    QByteArray otherPid = good;
    otherPid[15] = char(0xCF);
    EXPECT_FALSE(ax25::decodeUiFrame(otherPid));
}

TEST(Kiss, EscapesAndCarriesThePortNibble)
{
    const QByteArray data = QByteArray::fromHex("01c002db03");
    // The port goes into the high nibble of the type byte, giving 20 for port 2 and command 0.
    // Inside the data, c0 becomes db dc and db becomes db dd, so a bare c0 always means a frame
    // boundary.
    const QByteArray wire = kiss::encode(data, 2);
    EXPECT_EQ(wire.toHex(), QByteArray("c02001dbdc02dbdd03c0"));

    // Fed a byte at a time, with a frame around it that is broken.
    kiss::Decoder dec;
    QList<kiss::Frame> got;
    // The doubled c0 holds no frame and must not count as a dropped one. In the next frame db is
    // followed by ff, which is no valid escape, so that frame alone is dropped.
    const QByteArray stream = QByteArray::fromHex("c0c0") + QByteArray::fromHex("c000dbffc0") + wire
                              + kiss::encode("abc");
    // Single bytes split escapes and frames across calls, so the decoder has to carry its state
    // from one feed to the next.
    for (char c : stream)
        got += dec.feed(QByteArray(1, c));
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].channel, 2);
    EXPECT_EQ(got[0].command, 0);
    EXPECT_EQ(got[0].data, data);
    EXPECT_EQ(got[1].data, QByteArray("abc"));
    EXPECT_EQ(dec.dropped(), 1);

    kiss::Decoder big;
    // A frame over the limit yields nothing, not a shortened frame, and counts as one drop however
    // many bytes exceed it.
    EXPECT_TRUE(big.feed(kiss::encode(QByteArray(kiss::maxFrame + 10, 'x'))).isEmpty());
    EXPECT_EQ(big.dropped(), 1);
}
