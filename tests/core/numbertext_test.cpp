/*
 * Checks how numbers become text: default texts of singles and doubles, texts shaped by a pattern,
 * padded integers, and the shortest text that reads back to the same single. Most checks are
 * tables of value and expected text, with the decimal separator passed as a character or taken
 * from a locale. Where a table would prove too little, the result is compared with Qt's own
 * formatting or read back over a long repeatable sweep. The last test changes the C locale of the
 * whole process and has to put it back.
 */
#include "core/numbertext.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <clocale>
#include <cmath>
#include <string>
#include <limits>

using namespace qor::core;

namespace {

struct RealCase {
    const char *name;
    double value;
    // Selects the overload: a single is written with at most 7 significant digits, a double with
    // at most 15.
    bool single;
    const char *dot;    // with "." as separator
    const char *comma;  // with ","
};

void PrintTo(const RealCase &c, std::ostream *os) { *os << c.name; }

class RealTextTests : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealTextTests, DefaultTextOfTheType)
{
    const RealCase &c = GetParam();
    // The cast is what picks the single overload, and it rounds before any formatting: 9.99999999
    // is already 10 as a float, so the text is "10".
    const QString dot = c.single ? NumberText(float(c.value), QChar('.')) : NumberText(c.value, QChar('.'));
    const QString comma = c.single ? NumberText(float(c.value), QChar(',')) : NumberText(c.value, QChar(','));
    EXPECT_EQ(dot.toStdString(), c.dot);
    EXPECT_EQ(comma.toStdString(), c.comma);
}

// Small values turn to an exponent below 0.0001: 1e-4 stays "0.0001" while 1e-5 becomes "1E-05".
// Large ones do so when the whole part needs more digits than the type keeps: 1234567 fits the 7
// of a single, 12345678 becomes "1.234568E+07". The exponent has a sign and at least two digits,
// and negative zero loses its minus.
INSTANTIATE_TEST_SUITE_P(
    Cases, RealTextTests,
    ::testing::Values(
        RealCase{"OneAndHalf", 1.5, true, "1.5", "1,5"},
        RealCase{"Zero", 0.0, true, "0", "0"},
        RealCase{"NegativeZero", -0.0, false, "0", "0"},
        RealCase{"HundredThousandth", 1e-5, true, "1E-05", "1E-05"},
        RealCase{"TenThousandthStaysPlain", 1e-4, true, "0.0001", "0,0001"},
        RealCase{"SingleKeepsSevenDigits", 1.23456789, true, "1.234568", "1,234568"},
        RealCase{"SingleOfADecimalFraction", 0.1, true, "0.1", "0,1"},
        RealCase{"SingleRoundsUpToTen", 9.99999999, true, "10", "10"},
        RealCase{"SingleLargeGoesExponent", 12345678.0, true, "1.234568E+07", "1,234568E+07"},
        RealCase{"SingleSevenDigitInteger", 1234567.0, true, "1234567", "1234567"},
        RealCase{"DoubleKeepsFifteen", 1.0 / 3.0, false, "0.333333333333333", "0,333333333333333"},
        RealCase{"DoubleQuotient", 9.999, false, "9.999", "9,999"},
        RealCase{"Negative", -12.25, false, "-12.25", "-12,25"},
        RealCase{"NegativeSmall", -2.5e-7, false, "-2.5E-07", "-2,5E-07"}));

struct PatternCase {
    const char *name;
    double value;
    const char *pattern;
    const char *dot;
};

void PrintTo(const PatternCase &c, std::ostream *os) { *os << c.name; }

class PatternTests : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTests, FormatsWithThePattern)
{
    const PatternCase &c = GetParam();
    EXPECT_EQ(FormatNumber(c.value, QString::fromUtf8(c.pattern), QChar('.')).toStdString(), c.dot);
}

// Zeros set the least number of whole digits and the exact number of decimals, so "00" makes 7
// into "07" but leaves 123 whole. After a semicolon comes the section for negative values, which
// writes its own sign and here a leading blank. The section follows the rounded value: -0.01 with
// one decimal is zero and takes the first, "+0.0", while -0.2 with two decimals takes the second,
// " -0.20". With a single section the minus is added in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternTests,
    ::testing::Values(
        PatternCase{"ThreeDecimals", 0.12, "0.000", "0.120"},
        PatternCase{"ThreeDecimalsRounds", 2.34567, "0.000", "2.346"},
        PatternCase{"TwoDigits", 7, "00", "07"},
        PatternCase{"TwoDigitsWider", 123, "00", "123"},
        PatternCase{"SecondsTwoDecimals", 5.5, "00.00", "05.50"},
        PatternCase{"SignedPositive", 12.34, "+0.0; -0.0", "+12.3"},
        PatternCase{"SignedZero", 0.0, "+0.0; -0.0", "+0.0"},
        PatternCase{"SignedNegative", -12.34, "+0.0; -0.0", " -12.3"},
        PatternCase{"SignedNegativeRoundsToZero", -0.01, "+0.0; -0.0", "+0.0"},
        PatternCase{"SignedHundredths", -0.2, "+0.00; -0.00", " -0.20"},
        PatternCase{"NoLeadingZero", 0.5, ".0", ".5"},
        PatternCase{"NoLeadingZeroAboveOne", 12.34, ".0", "12.3"},
        PatternCase{"OneSectionNegative", -1.5, "0.0", "-1.5"},
        PatternCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), "0.0", "-"}));

TEST(PatternTests, DecimalSeparatorOfTheLocale)
{
    const QLocale fr(QLocale::French, QLocale::France);
    const QLocale c(QLocale::C);
    EXPECT_EQ(FormatNumber(0.12, QStringLiteral("0.000"), fr), QStringLiteral("0,120"));
    EXPECT_EQ(FormatNumber(0.12, QStringLiteral("0.000"), c), QStringLiteral("0.120"));
    EXPECT_EQ(NumberText(1.5f, fr), QStringLiteral("1,5"));
    EXPECT_EQ(NumberText(1.5, c), QStringLiteral("1.5"));
}

TEST(TextPatternTests, AtPositions)
{
    // Each @ reserves one position. With "!" the text starts at the left and blanks follow;
    // without it they come first. A text longer than the pattern is kept whole.
    EXPECT_EQ(FormatText(QStringLiteral("7"), QStringLiteral("!@@@")), QStringLiteral("7  "));
    EXPECT_EQ(FormatText(QStringLiteral("7"), QStringLiteral("@@@")), QStringLiteral("  7"));
    EXPECT_EQ(FormatText(QStringLiteral("1234"), QStringLiteral("!@@@")), QStringLiteral("1234"));
}

TEST(IntegerTextTests, ZeroPaddedAsArgWritesIt)
{
    // Rows: the widths the tables use, values below, at and above them, zero, the sign and
    // the largest integers.
    const struct {
        std::int64_t value;
        int width;
        const char *expected;
    } rows[] = {{7, 2, "07"},   {0, 2, "00"},       {59, 2, "59"},     {100, 2, "100"},
                {5, 3, "005"},  {1234, 3, "1234"},  {3, 0, "3"},       {3, 1, "3"},
                {-5, 2, nullptr}, {-123, 5, nullptr}, {std::numeric_limits<std::int64_t>::max(), 2, nullptr},
                {std::numeric_limits<std::int64_t>::min(), 3, nullptr}, {42, 20, nullptr}, {42, 25, nullptr}};
    for (const auto &r : rows) {
        const QString arg = QStringLiteral("%1").arg(r.value, r.width, 10, QLatin1Char('0'));
        // A null expectation leaves Qt's arg() as the only reference; the other rows also pin what
        // arg() itself writes.
        if (r.expected) {
            EXPECT_EQ(arg, QLatin1String(r.expected)) << r.value;
        }
        EXPECT_EQ(ZeroPadded(r.value, r.width), arg) << r.value << " width " << r.width;
    }
}

TEST(IntegerTextTests, Digits)
{
    EXPECT_EQ(NumberText(std::int64_t(-42)), QStringLiteral("-42"));
    EXPECT_EQ(NumberText(std::int64_t(0)), QStringLiteral("0"));
}

// A single typed by the user comes back as typed: the shortest text that reads back to the
// same single, never the digits of its double (3.3299999237060547); every single of a sweep
// over eight decades reads back equal.
TEST(ShortestTextTests, SinglesComeBackAsTyped)
{
    const QLocale c = QLocale::c(), fr(QLocale::French);
    const struct {
        float value;
        const char *inC, *inFrench;
    } rows[] = {{3.33f, "3.33", "3,33"},   {0.12f, "0.12", "0,12"},   {15.7f, "15.7", "15,7"},
                {-12.3f, "-12.3", "-12,3"}, {0.1f, "0.1", "0,1"},    {1.0f, "1", "1"},
                {-1000.0f, "-1000", nullptr}, {23.5f, "23.5", "23,5"}, {0.3f, "0.3", "0,3"}};
    for (const auto &r : rows) {
        EXPECT_EQ(ShortestText(r.value, c), QLatin1String(r.inC)) << r.value;
        // A null French text skips that check for the row.
        if (r.inFrench) {
            EXPECT_EQ(ShortestText(r.value, fr), QLatin1String(r.inFrench)) << r.value;
        }
    }
    // A fixed start makes the sweep the same on every run; the unsigned product wraps by
    // definition.
    std::uint32_t seed = 7;
    for (int k = 0; k < 20000; ++k) {
        seed = seed * 1664525u + 1013904223u;
        // The upper 24 bits give a fraction from 0 up to but not including 1, and the remainder of
        // 27 gives a power of two from -13 to 13. A float holds 24 significant bits, so the cast
        // loses nothing and the values stay below 8192.
        const float v = float(std::ldexp(double(seed >> 8) / 16777216.0, int(seed % 27) - 13));
        const QString t = ShortestText(v, c);
        bool ok = false;
        // QString::toFloat reads in the C locale, so the text has to be written with that locale
        // too.
        EXPECT_EQ(t.toFloat(&ok), v) << t.toStdString();
        EXPECT_TRUE(ok) << t.toStdString();
        EXPECT_LE(t.size(), 16) << t.toStdString();
    }
}

} // namespace

// A single widened through its 7-digit decimal text is the double of that decimal, under any
// C locale the program runs in (Qt sets the user's: a French one writes "," in printf).
TEST(SingleThroughTextTests, TheDoubleOfTheSevenDigitDecimal)
{
    const struct {
        const char *name;
        float value;
        // Widening -1.44f directly gives about -1.44000006; going through the text "-1.44" gives
        // the same double as the literal, so exact equality is the right test.
        double expected;
    } rows[] = {
        {"Sirius' magnitude", -1.44f, -1.44},
        {"tenths", 12.3f, 12.3},
        {"hundredths", 0.87f, 0.87},
        {"none", -1000.0f, -1000.0},
        {"small", 1.0e-5f, 1.0e-5},
        {"seven digits", 123456.7f, 123456.7},
        {"large", 3.0e9f, 3.0e9},
        {"zero", 0.0f, 0.0},
    };
    const char *previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = previous ? previous : "C";
    for (const char *locale : {"C", "fr_FR.UTF-8"}) {
        // Null means the locale is not installed: the rows then run under the one still in force,
        // and a failure message says so.
        const bool set = std::setlocale(LC_NUMERIC, locale) != nullptr;
        for (const auto &r : rows)
            EXPECT_EQ(SingleThroughText(r.value), r.expected) << r.name << " under " << locale << (set ? "" : " (not set)");
    }
    // The locale belongs to the whole process. The loop uses EXPECT, not ASSERT, so a failing row
    // cannot leave before this line.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(std::isnan(SingleThroughText(std::numeric_limits<float>::quiet_NaN())));
}
