// Text encodings of the files and of the air: detection, the round trip
// back into the encoding read, byte-counted cuts, reserved characters.

#include "base/encoding.h"

#include <gtest/gtest.h>

using namespace guidepost;

TEST(Encoding, DetectsUtf8AsciiAndWindows1252)
{
    struct Case
    {
        QByteArray bytes;
        TextEncoding expected;
        QString text;
    } const cases[] = {
        {"plain ASCII", TextEncoding::Utf8, QStringLiteral("plain ASCII")},
        {"Caf\xc3\xa9 25\xc2\xb0", TextEncoding::Utf8, QStringLiteral("Café 25°")},
        {"\xef\xbb\xbfM\xc3\xbchle", TextEncoding::Utf8WithBom, QStringLiteral("Mühle")},
        {"Caf\xe9 25\xb0", TextEncoding::Windows1252, QStringLiteral("Café 25°")},
        {"M\xfchle", TextEncoding::Windows1252, QStringLiteral("Mühle")},
        // What Windows writes in 0x80-0x9F: letters and signs, never the C1
        // control characters Latin-1 has there.
        {"12 \x80, King\x92s \x96 \x84\x85\x93", TextEncoding::Windows1252,
         QStringLiteral("12 \u20ac, King\u2019s \u2013 \u201e\u2026\u201c")},
        // Not UTF-8: an overlong form, a surrogate, a cut sequence.
        {"\xc0\xaf", TextEncoding::Windows1252, QStringLiteral("À¯")},
        {"\xed\xa0\x80", TextEncoding::Windows1252, QStringLiteral("\u00ed\u00a0\u20ac")},
        {"ab\xc3", TextEncoding::Windows1252, QStringLiteral("abÃ")},
        {"\xf0\x9f\x98\x80", TextEncoding::Utf8, QString::fromUtf8("\xf0\x9f\x98\x80")},
    };
    for (const Case &c : cases) {
        TextEncoding found;
        EXPECT_EQ(decodeText(c.bytes, &found), c.text) << c.bytes.toHex().constData();
        EXPECT_EQ(found, c.expected) << c.bytes.toHex().constData();
    }
}

TEST(Encoding, FilesGoBackInTheEncodingTheyWereRead)
{
    for (const QByteArray &bytes :
         {QByteArray("A=1\r\nB=plain\r\n"), QByteArray("T=Caf\xc3\xa9\r\n"),
          QByteArray("\xef\xbb\xbfT=Caf\xc3\xa9\r\n"), QByteArray("T=Caf\xe9\r\n"),
          QByteArray("T=12 \x80 King\x92s\r\n")}) {
        TextEncoding e;
        const QString text = decodeText(bytes, &e);
        EXPECT_EQ(encodeFile(text, encodingForWriting(text, e)), bytes) << bytes.constData();
    }
    // A Windows file that now holds what its code page cannot: UTF-8 rather
    // than a lost character; the euro sign it can hold stays as it was.
    EXPECT_EQ(encodingForWriting(QStringLiteral("Caf\u00e9 \u0101"), TextEncoding::Windows1252),
              TextEncoding::Utf8);
    EXPECT_EQ(encodeAs(QStringLiteral("12 \u20ac"), TextEncoding::Windows1252), "12 \x80");
    EXPECT_EQ(encodingForWriting(QStringLiteral("12 \u20ac"), TextEncoding::Windows1252),
              TextEncoding::Windows1252);
    EXPECT_EQ(encodingForWriting(QStringLiteral("Caf\u00e9"), TextEncoding::Windows1252),
              TextEncoding::Windows1252);
    // Read as Windows-1252 for a byte that is gone now, the rest of whose
    // bytes are valid UTF-8 ("\xc3\xa9"): written as read it would come
    // back as other characters.
    const QString mojibake = QString::fromLatin1("T=Caf\xc3\xa9\r\n");
    EXPECT_EQ(encodingForWriting(mojibake, TextEncoding::Windows1252), TextEncoding::Utf8);
    EXPECT_EQ(decodeText(encodeFile(mojibake, TextEncoding::Utf8)), mojibake);
    EXPECT_EQ(encodingForWriting(u"A=1\r\n", TextEncoding::Windows1252), TextEncoding::Windows1252);
}

TEST(Encoding, CutsCountBytesAndNeverSplitACharacter)
{
    const QString text = QStringLiteral("a\u00fc\u20ac") + QString::fromUtf8("\xf0\x9f\x98\x80");
    EXPECT_EQ(utf8Size(text), 1 + 2 + 3 + 4);
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1},  {3, 2}, {5, 2},
                                         {6, 3}, {9, 3}, {10, 5}, {99, 5}};
    for (const auto &[bytes, units] : cases)
        EXPECT_EQ(leftUtf8Bytes(text, bytes).size(), units) << bytes;
}

TEST(Encoding, StoredTextsAreBoundedAtLoad)
{
    QString shortText(500, u'x');
    EXPECT_FALSE(boundStoredText(shortText));
    QString longText = QString(499, u'x') + QStringLiteral("\u00fc and more");
    EXPECT_TRUE(boundStoredText(longText));
    EXPECT_EQ(longText, QString(499, u'x'));
    QString huge(1 << 20, u'y');
    EXPECT_TRUE(boundStoredText(huge));
    EXPECT_EQ(huge.size(), 500);
}

TEST(Encoding, ReservedCharactersAndTheirSubstitutes)
{
    EXPECT_EQ(replaceReserved(u"see {here} now | a~b"), QStringLiteral("see (here) now / a-b"));
    EXPECT_EQ(replaceReserved(u"see {here} now | a~b", true),
              QStringLiteral("see {here} now / a-b"));
    EXPECT_EQ(reservedCharactersIn(u"a{b}|"), QStringLiteral("|{}"));
    EXPECT_EQ(reservedCharactersIn(u"a{b}", true), QString());
    EXPECT_TRUE(reservedWarning(u"plain", QStringLiteral("The info text")).isEmpty());
    EXPECT_EQ(reservedWarning(u"a|b{c", QStringLiteral("The info text")),
              QStringLiteral("The info text holds characters that APRS reserves. It is kept as "
                             "typed; on the air it goes out with \"|\" as \"/\", \"{\" as \"(\"."));
}

TEST(Encoding, PrintableAscii)
{
    EXPECT_TRUE(isPrintableAscii(u"SHOP-1 ~"));
    EXPECT_FALSE(isPrintableAscii(u"M\u00dcHLE"));
    EXPECT_FALSE(isPrintableAscii(u"TAB\t"));
    EXPECT_EQ(nonAsciiCharacters(u"M\u00dcHL\u00c9\u00dc"), QStringLiteral("\u00dc\u00c9"));
    // Four at a time as one at a time: every unit near the limits at every
    // place of texts up to three blocks, beside printable neighbours.
    for (char16_t u :
         {0x00, 0x1f, 0x20, 0x21, 0x7e, 0x7f, 0x80, 0xff, 0x100, 0x7fff, 0x8000, 0xffff}) {
        for (qsizetype length = 1; length <= 12; ++length) {
            for (qsizetype at = 0; at < length; ++at) {
                std::u16string s(std::size_t(length), u'~');
                for (qsizetype k = 0; k < length; k += 2)
                    s[std::size_t(k)] = u' ';
                s[std::size_t(at)] = u;
                const bool plain = u >= 0x20 && u <= 0x7e;
                ASSERT_EQ(isPrintableAscii(QStringView(s.data(), length)), plain)
                    << int(u) << " at " << at << " of " << length;
            }
        }
    }
}
