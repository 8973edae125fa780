// The eight-at-a-time byte checks against the plain rule, for every byte
// value at every place of runs of every length up to three words.

#include "base/bytescan.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using namespace guidepost;

namespace {
bool plainAscii(const std::string &s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return uchar(c) < 0x80; });
}
bool plainPrintable(const std::string &s)
{
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return uchar(c) >= 0x20 && uchar(c) < 0x7f; });
}
} // namespace

TEST(ByteScan, AgreesWithThePlainRule)
{
    int differing = 0;
    for (std::size_t length = 0; length <= 24; ++length) {
        for (std::size_t at = 0; at < std::max<std::size_t>(length, 1); ++at) {
            for (int value = 0; value < 256; ++value) {
                // Printable neighbours at the limits (space, tilde), so that
                // a borrow from one byte into the next would show.
                std::string s(length, '\x20');
                for (std::size_t i = 0; i < length; ++i)
                    s[i] = "\x20\x7e\x41"[i % 3];
                if (length > 0)
                    s[at] = char(value);
                differing += isAsciiBytes(s.data(), qsizetype(s.size())) != plainAscii(s);
                differing += isPrintableAsciiBytes(s.data(), qsizetype(s.size()))
                             != plainPrintable(s);
                if (differing) {
                    ADD_FAILURE() << "length " << length << " at " << at << " value " << value;
                    return;
                }
            }
        }
    }
    EXPECT_TRUE(isPrintableAsciiBytes("DL1ABC>APRS,WIDE1-1:!5241.00N/00230.00W-x~", 42));
    EXPECT_FALSE(isPrintableAsciiBytes("DL1ABC>APRS:text with a tab\tinside", 34));
    EXPECT_FALSE(isAsciiBytes("caf\xc3\xa9 on the corner", 19));
}

TEST(ByteScan, WidensEveryLatin1Byte)
{
    std::string bytes;
    for (int i = 0; i < 256 + 37; ++i)
        bytes += char(i % 256);
    for (std::size_t length : {0, 1, 15, 16, 17, 31, 32, 33, 293}) {
        std::u16string out(length + 1, u'!');
        widenLatin1(bytes.data(), qsizetype(length), out.data());
        for (std::size_t i = 0; i < length; ++i)
            ASSERT_EQ(out[i], char16_t(uchar(bytes[i]))) << length << " at " << i;
        EXPECT_EQ(out[length], u'!') << "written past the end at " << length;
    }
}

TEST(ByteScan, NarrowsToLatin1)
{
    // Every length up to three runs, with a unit beyond Latin-1 (and one
    // whose low byte alone would pass) at every place: "?" there, the
    // others as they were, nothing written past the end.
    for (qsizetype length = 0; length <= 24; ++length) {
        for (qsizetype at = -1; at < length; ++at) {
            for (const char16_t odd : {char16_t(0x0141), char16_t(0x2041), char16_t(0x00e9)}) {
                std::u16string s;
                for (qsizetype i = 0; i < length; ++i)
                    s += char16_t(u'A' + i % 26 + (i % 5 == 4 ? 0x80 : 0));
                if (at >= 0)
                    s[std::size_t(at)] = odd;
                std::string out(std::size_t(length) + 1, '!');
                narrowLatin1(s.data(), length, out.data());
                for (qsizetype i = 0; i < length; ++i) {
                    const char16_t u = s[std::size_t(i)];
                    ASSERT_EQ(out[std::size_t(i)], u < 0x100 ? char(u) : '?')
                        << length << " at " << i << " odd at " << at;
                }
                ASSERT_EQ(out[std::size_t(length)], '!') << "written past the end at " << length;
            }
        }
    }
}

TEST(ByteScan, FindsTheFirstUnit)
{
    // Every place in runs up to three blocks long, with a decoy that differs
    // only in its high byte before it and the same unit after it.
    for (qsizetype length = 0; length <= 24; ++length) {
        for (qsizetype at = -1; at < length; ++at) {
            std::u16string s(std::size_t(length), u'a');
            if (at > 0)
                s[std::size_t(at - 1)] = char16_t(0x013d);
            if (at >= 0)
                s[std::size_t(at)] = u'=';
            if (at >= 0 && at + 2 < length)
                s[std::size_t(at + 2)] = u'=';
            ASSERT_EQ(findUnit(s.data(), length, u'='), at) << length;
        }
    }
}
