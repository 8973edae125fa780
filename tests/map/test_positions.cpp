/*
 * Checks conversions between coordinate texts such as 5241.00N and decimal degrees, in both
 * directions. Tables of text and number pairs feed the parameterised tests for dotted texts, for
 * compact texts and for numbers written back as text. Further tests pin exact single-precision
 * results and sweep the compact form against the dotted reading, which serves as the reference.
 * The fixed-width reader is tested apart, since it reports failure through its return value. The
 * tests share no state, so their order does not matter.
 */
#include "map/positions.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>

// Readable failure output for texts.

using namespace guidepost;

namespace {

struct DottedCase
{
    const char *text;
    // Degrees, negative for south and west. Rejected texts expect -1, which is also the true
    // reading of 01.00.00S, so the number alone does not tell the two apart.
    float expected;
};

class DottedToDecimal : public ::testing::TestWithParam<DottedCase>
{
};

TEST_P(DottedToDecimal, Reads)
{
    const DottedCase c = GetParam();
    EXPECT_FLOAT_EQ(convertLatORLontoDecimal(QString::fromLatin1(c.text)), c.expected) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DottedToDecimal,
    ::testing::Values(DottedCase{"52.41.00N", 52.683334f}, DottedCase{"52,41,00N", 52.683334f},
                      DottedCase{"52.41.00S", -52.683334f}, DottedCase{"002.30.00W", -2.5f},
                      DottedCase{"52.41N", 52.683334f}, DottedCase{"52.41.30N", 52.688332f},
                      DottedCase{"5241.00N", 5241.0f}, DottedCase{"52N", -1.0f},
                      DottedCase{"5241.00", -1.0f}, DottedCase{"", -1.0f},
                      DottedCase{"52.41.00n", -1.0f}, DottedCase{"52.41.00W", -52.683334f},
                      DottedCase{".41.00N", -1.0f}, DottedCase{"AB.41.00N", -1.0f},
                      DottedCase{"01.00.00S", -1.0f}, DottedCase{"001.00.00W", -1.0f},
                      // Blanks inside the minutes are skipped; no number gives 0 minutes.
                      DottedCase{"52. 4 1.00N", 52.683334f}, DottedCase{"52.xxN", 52.0f},
                      // The sign comes from the last character only.
                      DottedCase{"52.41.00NX", 52.683334f}, DottedCase{"52.41.00E", 52.683334f},
                      DottedCase{"5.30.00N", 5.5f}));

// A plain test may reuse the fixture's name because the parameterised suite is registered with the
// prefix "Cases/".
TEST(DottedToDecimal, SinglePrecisionWidensExactly)
{
    // The nearest float to 52 + 41/60, widened. Arithmetic kept in double would give 52.6833333333
    // and fail here, though the table's looser float comparison would accept it.
    EXPECT_EQ(double(convertLatORLontoDecimal(QStringLiteral("52.41.00N"))), 52.68333435058594);
}

struct AprsCase
{
    const char *text;
    bool isLat;
    double expected;
};

class AprsToDecimal : public ::testing::TestWithParam<AprsCase>
{
};

TEST_P(AprsToDecimal, Reads)
{
    const AprsCase c = GetParam();
    const double got = convertAPRStoDecimal(QString::fromLatin1(c.text), c.isLat);
    // The tolerance is tight enough that the table needs the widened float for 5241.00N: the
    // double quotient 52.683333333 lies about 1.02e-6 away from it.
    EXPECT_NEAR(got, c.expected, 1e-6) << c.text;
}

// Degrees are whatever stands before the two minute digits at the point, so 530.00N is 5 degrees
// 30 minutes, or 5.5. A text with no separator gives 0, while one with no degree digits, such as
// 41.00N, gives -1. A third decimal is accepted for a longitude but not for a latitude.
INSTANTIATE_TEST_SUITE_P(
    Cases, AprsToDecimal,
    ::testing::Values(AprsCase{"5241.00N", true, 52.68333435058594},
                      AprsCase{"00230.00W", false, -2.5},
                      AprsCase{"5241,00N", true, 52.68333435058594}, AprsCase{"530.00N", true, 5.5},
                      AprsCase{"41.00N", true, -1.0}, AprsCase{"5241N", true, 0.0},
                      AprsCase{"5241.005N", true, -1.0}, AprsCase{"00230.005W", false, -2.500083},
                      AprsCase{"0.00N", true, 0.0}, AprsCase{"", true, 0.0},
                      AprsCase{"3352.12S", true, -33.868667},
                      AprsCase{"15112.55E", false, 151.209167}));

TEST(AprsToDecimal, ExactWideningOfSinglePrecision)
{
    EXPECT_EQ(convertAPRStoDecimal(QStringLiteral("5241.00N"), true), 52.68333435058594);
}

// The standard form is read without the general reading's texts; every
// value must come out as the general reading of the same text gives it.
TEST(AprsToDecimal, StandardFormAsTheGeneralReading)
{
    int compared = 0;
    for (int degrees : {0, 1, 9, 33, 52, 89, 90, 99, 100, 151, 179, 180, 999}) {
        // A step of 7 shares no factor with 100, so every two-digit fraction occurs while the
        // sweep stays short.
        for (int hundredths = 0; hundredths < 6000; hundredths += 7) {
            const int minutes = hundredths / 100, fraction = hundredths % 100;
            for (const char *hemisphere : {"N", "S", "E", "W"}) {
                const bool isLat = *hemisphere == 'N' || *hemisphere == 'S';
                // The width given to arg() is only a minimum: 100 degrees would take three digits
                // and move the latitude's minutes out of place.
                if (isLat && degrees > 99)
                    continue;
                const QString text = QStringLiteral("%1%2.%3%4")
                                         .arg(degrees, isLat ? 2 : 3, 10, QLatin1Char('0'))
                                         .arg(minutes, 2, 10, QLatin1Char('0'))
                                         .arg(fraction, 2, 10, QLatin1Char('0'))
                                         .arg(QLatin1String(hemisphere));
                // The same position in dotted form, for example 0921.07N beside 9.21.07N. The
                // expected value comes from the dotted reader, so rounding has to agree to the
                // last bit.
                const QString dotted = QStringLiteral("%1.%2.%3%4")
                                           .arg(degrees)
                                           .arg(minutes, 2, 10, QLatin1Char('0'))
                                           .arg(fraction, 2, 10, QLatin1Char('0'))
                                           .arg(QLatin1String(hemisphere));
                const double general = double(convertLatORLontoDecimal(dotted));
                ASSERT_EQ(convertAPRStoDecimal(text, isLat), general) << text.toStdString();
                QString comma = text;
                // The separator's index is the degree width plus two minute digits: 4 in 5241.00N,
                // 5 in 00230.00W.
                comma[isLat ? 4 : 5] = u',';
                ASSERT_EQ(convertAPRStoDecimal(comma, isLat), general) << comma.toStdString();
                ++compared;
            }
        }
    }
    // Guards against a sweep that skips its cases. It makes 858 steps for each of 42 pairs of
    // degrees and hemisphere, 36036 in all.
    EXPECT_GT(compared, 20000);
    // Forms beside the standard one keep the general reading's quirks.
    EXPECT_EQ(convertAPRStoDecimal(QStringLiteral("5241.00E"), true), 52.68333435058594);
    // The split falls two characters before the point even when one of them is no digit, hence
    // 52.a1.00N as the reference.
    EXPECT_EQ(convertAPRStoDecimal(QStringLiteral("52a1.00N"), true),
              double(convertLatORLontoDecimal(QStringLiteral("52.a1.00N"))));
}

TEST(FixedWidth, DiffersFromReadingByThePointOnlyOutsideStandardWidths)
{
    float deg = 0;
    ASSERT_TRUE(fixedWidthToDecimal(QStringLiteral("5241.00N"), true, deg));
    EXPECT_FLOAT_EQ(deg, 52.683334f);
    ASSERT_TRUE(fixedWidthToDecimal(QStringLiteral("00230,00W"), false, deg));
    EXPECT_FLOAT_EQ(deg, -2.5f);
    // The first two characters are the degrees wherever the point stands, so this gives 53, where
    // convertAPRStoDecimal reads 5.5.
    ASSERT_TRUE(fixedWidthToDecimal(QStringLiteral("530.00N"), true, deg));
    EXPECT_FLOAT_EQ(deg, 53.0f);
    // A marker value: it must survive both failing calls, which shows that a failure leaves the
    // output untouched.
    deg = 7;
    EXPECT_FALSE(fixedWidthToDecimal(QStringLiteral("5"), true, deg));
    EXPECT_FALSE(fixedWidthToDecimal(QStringLiteral("00"), false, deg));
    EXPECT_EQ(deg, 7.0f);
}

struct ToTextCase
{
    double value;
    bool lat;
    bool withDot;
    const char *expected;
};

class DecimalToText : public ::testing::TestWithParam<ToTextCase>
{
};

TEST_P(DecimalToText, Writes)
{
    const ToTextCase c = GetParam();
    EXPECT_EQ(convertDecimaltoLatORLon(c.value, c.lat, c.withDot), QString::fromLatin1(c.expected))
        << c.value;
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Hundredths of a minute are cut off, not rounded: -33.8688 has 52.128 minutes and gives 52.12,
// and 52 + 41/60 falls just below 41 and gives 40.99. A value within a hair of the next degree
// still carries, so 52.99999999 becomes 5300.00N. Non-finite values write zeros; NaN gets N or W,
// while 0 gets N or E.
INSTANTIATE_TEST_SUITE_P(Cases, DecimalToText,
                         ::testing::Values(ToTextCase{52.68333435058594, true, false, "5241.00N"},
                                           ToTextCase{52.68333435058594, true, true, "52.41.00N"},
                                           ToTextCase{-2.5, false, false, "00230.00W"},
                                           ToTextCase{-2.5, false, true, "002.30.00W"},
                                           ToTextCase{52.0 + 41.0 / 60.0, true, false, "5240.99N"},
                                           ToTextCase{0.0, true, false, "0000.00N"},
                                           ToTextCase{0.0, false, false, "00000.00E"},
                                           ToTextCase{5.5, true, false, "0530.00N"},
                                           ToTextCase{5.5, true, true, "05.30.00N"},
                                           ToTextCase{52.99999999, true, false, "5300.00N"},
                                           ToTextCase{-0.0083333, false, false, "00000.49W"},
                                           ToTextCase{-33.8688, true, false, "3352.12S"},
                                           ToTextCase{151.2093, false, false, "15112.55E"},
                                           // More degree digits than the width stay whole.
                                           ToTextCase{1234.5, false, false, "123430.00E"},
                                           ToTextCase{nan, true, true, "00.00.00N"},
                                           ToTextCase{nan, false, true, "000.00.00W"},
                                           ToTextCase{inf, true, false, "0000.00N"},
                                           ToTextCase{-inf, false, false, "00000.00W"}));

} // namespace
