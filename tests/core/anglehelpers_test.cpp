/*
 * Pins the results of the angle, time, date and number helpers to values worked out by hand or by
 * an independent formula. Rounding and parsing are driven by tables: a case struct holds the input
 * and the expected parts, a parameterised suite runs its body once per row, and the row's name
 * becomes the test's name and its printed form. Inputs in radians are built with full-precision
 * pi, while the helpers wrap at the twelve-digit constants, so several checks sit just where the
 * two differ. The tests share no changing state and can run in any order.
 */
#include "core/anglehelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace qor::core;

namespace {

constexpr double kPi = std::numbers::pi;

// Twelve hours make pi. The parts are simply added, so the sign has to go outside the call, as in
// -hmsRadians(1, 0, 0).
double hmsRadians(double h, double m, double s) { return (h + m / 60 + s / 3600) * kPi / 12; }
// A negative angle is written -dmsRadians(d, m, s). With a negative d the minutes would count the
// other way: (-5, 30, 0) gives -4.5 degrees and not -5.5, and a zero d could hold no sign at all.
double dmsRadians(double d, double m, double s) { return (d + m / 60 + s / 3600) * kPi / 180; }

TEST(Angles, NormalizeAngle2PiUsesTheTwelveDigitTurn)
{
    EXPECT_NEAR(NormalizeAngle2Pi(-0.1), 6.18318530718, 1e-12);
    // A whole turn comes back as exactly 0, so the range includes 0 and excludes TWOPI12.
    EXPECT_EQ(NormalizeAngle2Pi(TWOPI12), 0.0);
    EXPECT_EQ(NormalizeAngle2Pi(2 * kPi), 2 * kPi) << "full-precision 2 pi lies just below TWOPI12";
    EXPECT_NEAR(NormalizeAngle2Pi(3 * TWOPI12 + 1.0), 1.0, 1e-12);
    // Five turns below zero and one radian more: adding six turns leaves TWOPI12 - 1, so several
    // turns are removed in one call.
    EXPECT_NEAR(NormalizeAngle2Pi(-5 * TWOPI12 - 1.0), TWOPI12 - 1.0, 1e-12);
    // About 1.6e11 turns. Only the range is checked, because the tiny error of the twelve-digit
    // turn is multiplied by that count and the remainder has no meaningful reference value.
    const double far = NormalizeAngle2Pi(1e12);
    EXPECT_GE(far, 0.0);
    EXPECT_LT(far, TWOPI12);
    // An infinite angle has no remainder, so the result is NaN and callers have to expect it.
    EXPECT_TRUE(std::isnan(NormalizeAngle2Pi(INFINITY)));
}

TEST(Angles, NormalizeAnglePiIncludesPlusPiOnly)
{
    // The lower end is folded onto the upper one, which makes the range exclude -PI12 and include
    // PI12.
    EXPECT_EQ(NormalizeAnglePi(-PI12), PI12);
    EXPECT_EQ(NormalizeAnglePi(PI12), PI12);
    // 4.0 is past half a turn, so one turn is taken off: 4.0 - 6.28318530718 is about -2.283. The
    // next line is its mirror image.
    EXPECT_NEAR(NormalizeAnglePi(4.0), 4.0 - TWOPI12, 1e-12);
    EXPECT_NEAR(NormalizeAnglePi(-4.0), -4.0 + TWOPI12, 1e-12);
}

TEST(Angles, DifferencesAndConversions)
{
    // The plain difference is 6.1, but the short way round is 6.28318530718 - 6.1 = 0.18318530718.
    // Swapping the arguments gives the same value, so the result carries no direction.
    EXPECT_NEAR(AngleDifference(0.1, 6.2), 0.18318530718, 1e-12);
    EXPECT_NEAR(AngleDifference(6.2, 0.1), 0.18318530718, 1e-12);
    EXPECT_NEAR(AngleDifference(1.0, 2.5), 1.5, 1e-12);
    EXPECT_DOUBLE_EQ(HoursToRadians(12), PI12);
    EXPECT_DOUBLE_EQ(RadiansToHours(PI12), 12);
    // The sign of the degrees covers the minutes and seconds too: 10 + 30/60 + 36/3600 = 10.51,
    // then negated. Adding the parts without that rule would give -9.49.
    EXPECT_DOUBLE_EQ(DmsToDegrees(-10, 30, 36), -10.51);
    EXPECT_DOUBLE_EQ(DmsToDegrees(10, 30, 36), 10.51);
}

TEST(Hms, TruncatedParts)
{
    std::int16_t h, m, s;
    // 1.9999 h is 1 h 59 min 59.64 s. The seconds are cut to 59, so there is no carry that could
    // turn this into 2 h.
    HoursToHms(1.9999, h, m, s);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 59);
    EXPECT_EQ(s, 59);
    double seconds;
    // 0.5125 h is 30.75 min, that is 30 min 45 s. This variant keeps the fraction of the seconds,
    // hence the double and the tolerance.
    HoursToHmsDecimal(1.5125, h, m, seconds);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 30);
    EXPECT_NEAR(seconds, 45.0, 1e-9);
    EXPECT_DOUBLE_EQ(HmsToHours(1, 30, 45), 1.5125);
}

TEST(Hms, SecondsToHmsFloorsNegativeValues)
{
    std::int16_t h, m, s;
    SecondsToHms(3725, h, m, s);
    EXPECT_EQ(std::tie(h, m, s), std::make_tuple(std::int16_t(1), std::int16_t(2), std::int16_t(5)));
    // One second before zero is hour -1 plus 3599 s, so only the hour is negative, and minutes and
    // seconds stay within 0 to 59. An exact -3600 s gives -1, 0, 0 with no further borrow.
    SecondsToHms(-1, h, m, s);
    EXPECT_EQ(std::tie(h, m, s), std::make_tuple(std::int16_t(-1), std::int16_t(59), std::int16_t(59)));
    SecondsToHms(-3600, h, m, s);
    EXPECT_EQ(std::tie(h, m, s), std::make_tuple(std::int16_t(-1), std::int16_t(0), std::int16_t(0)));
}

// A time with seconds, and the hour and minute expected once the seconds are rounded away.
struct RoundMinutesCase {
    const char *name;
    std::int16_t h, m, s, hOut, mOut;
};

TEST(Hms, RoundToMinutes)
{
    // Thirty seconds still round down and 31 round up. At 23:59:31 the hour wraps to 0, and the
    // outputs have no place to report that the day has changed.
    const RoundMinutesCase cases[] = {
        {"ThirtyKeeps", 10, 5, 30, 10, 5},
        {"ThirtyOneAdds", 10, 5, 31, 10, 6},
        {"MinuteCarry", 10, 59, 45, 11, 0},
        {"DayWrap", 23, 59, 31, 0, 0},
    };
    for (const auto &c : cases) {
        std::int16_t h, m;
        RoundToMinutes(c.h, c.m, c.s, h, m);
        EXPECT_EQ(h, c.hOut) << c.name;
        EXPECT_EQ(m, c.mOut) << c.name;
    }
}

// An angle and the whole hours, minutes and seconds expected after rounding to the nearest second.
struct HmsRoundCase {
    const char *name;
    double radians;
    int h, m, s;
};

// GoogleTest finds this overload by the argument's type and prints the row's name on a failure
// instead of the struct's raw bytes.
void PrintTo(const HmsRoundCase &c, std::ostream *os) { *os << c.name; }
class HmsRounded : public ::testing::TestWithParam<HmsRoundCase> {};

TEST_P(HmsRounded, CarriesSeconds)
{
    const auto &c = GetParam();
    std::int16_t h, m, s;
    // The return value is 0 for the negative row too, because the angle is first brought into one
    // day and no sign is left to report.
    EXPECT_EQ(RadiansToHmsRounded(c.radians, h, m, s), 0);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(s, c.s);
}

// A carry has to run through all the parts: 5 h 59 min 59.7 s rounds to 60 s, then to 60 min, then
// to 6 h. At 23 h 59 min 59.6 s the same carry reaches 24 and wraps to 0. Minus one hour is read
// as 23 h.
INSTANTIATE_TEST_SUITE_P(
    Cases, HmsRounded,
    ::testing::Values(HmsRoundCase{"Plain", hmsRadians(5, 7, 9.2), 5, 7, 9},
                      HmsRoundCase{"RoundUp", hmsRadians(5, 7, 9.6), 5, 7, 10},
                      HmsRoundCase{"SecondCarry", hmsRadians(5, 7, 59.9995), 5, 8, 0},
                      HmsRoundCase{"MinuteCarry", hmsRadians(5, 59, 59.7), 6, 0, 0},
                      HmsRoundCase{"DayWrap", hmsRadians(23, 59, 59.6), 0, 0, 0},
                      HmsRoundCase{"NegativeAngleHoursInDay", -hmsRadians(1, 0, 0), 23, 0, 0},
                      HmsRoundCase{"Zero", 0.0, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

struct DmsRoundCase {
    const char *name;
    double radians;
    // flag is 1 when the angle is negative but its rounded degrees are 0, as an integer zero
    // cannot hold the minus sign. Otherwise the sign is in d and flag is 0.
    int d, m, s, flag;
};

void PrintTo(const DmsRoundCase &c, std::ostream *os) { *os << c.name; }
class DmsRounded : public ::testing::TestWithParam<DmsRoundCase> {};

// Minutes and seconds are expected without a sign even for negative angles, so a reader of the
// result needs d and flag together.
TEST_P(DmsRounded, CarriesAndClamps)
{
    const auto &c = GetParam();
    std::int16_t d, m, s;
    const int flag = RadiansToDmsRounded(c.radians, d, m, s);
    EXPECT_EQ(d, c.d);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(s, c.s);
    EXPECT_EQ(flag, c.flag);
}

// -0°59'59.7" carries to -1 degree, so the sign moves into the degrees and the flag is 0, while
// -0°10'0" keeps 0 degrees and needs flag 1. Carries go away from zero: -5°59'59.9" becomes -6.
// Beyond 90 degrees either way the result is held at 90°0'0" with its sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, DmsRounded,
    ::testing::Values(
        DmsRoundCase{"Plain", dmsRadians(12, 34, 56.2), 12, 34, 56, 0},
        DmsRoundCase{"NegativeSignInDegrees", -dmsRadians(12, 34, 56.2), -12, 34, 56, 0},
        DmsRoundCase{"SecondCarry", dmsRadians(12, 34, 59.9995), 12, 35, 0, 0},
        DmsRoundCase{"ToNinety", dmsRadians(89, 59, 59.6), 90, 0, 0, 0},
        DmsRoundCase{"NinetyNoCarry", dmsRadians(90, 0, 0.2), 90, 0, 0, 0},
        DmsRoundCase{"BeyondNinetyClamped", dmsRadians(90, 59, 59.8), 90, 0, 0, 0},
        DmsRoundCase{"MinusNinetyClamped", -dmsRadians(90, 59, 59.8), -90, 0, 0, 0},
        DmsRoundCase{"MinusZeroCarriesToMinusOne", -dmsRadians(0, 59, 59.7), -1, 0, 0, 0},
        DmsRoundCase{"MinusZeroDegreesKeepsFlag", -dmsRadians(0, 10, 0), 0, 10, 0, 1},
        DmsRoundCase{"NegativeCarryAwayFromZero", -dmsRadians(5, 59, 59.9), -6, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Dms360Rounded, AzimuthPartsAndCarry)
{
    std::int16_t d, m, s;
    EXPECT_EQ(RadiansToDms360Rounded(dmsRadians(271, 15, 30.2), d, m, s), 0);
    EXPECT_EQ(std::tie(d, m, s), std::make_tuple(std::int16_t(271), std::int16_t(15), std::int16_t(30)));
    // 59.7 s rounds to 60 and carries through the minutes to 181 degrees. There is no clamp at 90
    // or 180 here, unlike in RadiansToDmsRounded.
    RadiansToDms360Rounded(dmsRadians(180, 59, 59.7), d, m, s);
    EXPECT_EQ(std::tie(d, m, s), std::make_tuple(std::int16_t(181), std::int16_t(0), std::int16_t(0)));
    // The carry gives 360 degrees, which must be shown as 0.
    RadiansToDms360Rounded(dmsRadians(359, 59, 59.7), d, m, s);
    EXPECT_EQ(std::tie(d, m, s), std::make_tuple(std::int16_t(0), std::int16_t(0), std::int16_t(0)));
    // 2 pi lies below TWOPI12, so a normalised azimuth can be exactly 2 pi: north as well.
    RadiansToDms360Rounded(2.0 * 3.14159265358979323846, d, m, s);
    EXPECT_EQ(std::tie(d, m, s), std::make_tuple(std::int16_t(0), std::int16_t(0), std::int16_t(0)));
}

// ---- Typed times and angles ----

struct ParseCase {
    // One typed text for either parser. For rows with valid false the radians and the normalised
    // text are fillers that are not compared.
    const char *name;
    QString text;
    bool valid;
    double radians;
    QString normalised;
};

void PrintTo(const ParseCase &c, std::ostream *os) { *os << c.name; }

class ParseHms : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseHms, ParsesOrLeavesTextUnchanged)
{
    const auto &c = GetParam();
    // A recognisable starting text, so that a rejected input can be shown to leave the caller's
    // string alone.
    QString out = "unchanged";
    const auto result = ParseHmsText(c.text, out);
    // ASSERT and not EXPECT: with an unexpected empty result the test must stop before *result
    // reads it.
    ASSERT_EQ(result.has_value(), c.valid);
    if (c.valid) {
        EXPECT_NEAR(*result, c.radians, 1e-12);
        EXPECT_EQ(out, c.normalised);
    } else {
        EXPECT_EQ(out, "unchanged");
    }
}

// Two forms are accepted: lower-case h, m, s in that order, or three whole numbers with a single
// blank between them. Both come back as two-digit parts with letters, so "12 30 0" becomes
// "12h30m00s". Hours end at 23, minutes at 59, and text after the final s is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseHms,
    ::testing::Values(
        ParseCase{"Letters", "5h7m9s", true, hmsRadians(5, 7, 9), "05h07m09s"},
        ParseCase{"LettersWithBlanksAround", "  23h59m59s  ", true, hmsRadians(23, 59, 59), "23h59m59s"},
        ParseCase{"TrailingTextIgnored", "1h2m3s ago", true, hmsRadians(1, 2, 3), "01h02m03s"},
        ParseCase{"Blanks", "12 30 0", true, hmsRadians(12, 30, 0), "12h30m00s"},
        ParseCase{"HourOutOfRange", "24 0 0", false, 0, ""},
        ParseCase{"MissingSeconds", "12h30m", false, 0, ""},
        ParseCase{"WrongOrder", "12m30h5s", false, 0, ""},
        ParseCase{"UpperCaseLetters", "5H7M9S", false, 0, ""},
        ParseCase{"EmptyHours", "h7m9s", false, 0, ""},
        ParseCase{"MinuteSixty", "5h60m0s", false, 0, ""},
        ParseCase{"DoubleBlank", "5  7 9", false, 0, ""},
        ParseCase{"TwoParts", "5 7", false, 0, ""},
        ParseCase{"Decimal", "5 7 9.5", false, 0, ""},
        ParseCase{"Empty", "", false, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

class ParseDms : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDms, ParsesOrLeavesTextUnchanged)
{
    const auto &c = GetParam();
    QString out = "unchanged";
    const auto result = ParseDmsText(c.text, out);
    ASSERT_EQ(result.has_value(), c.valid);
    if (c.valid) {
        // The expected radians are signed, so this also covers a minus typed before zero degrees,
        // where the number alone would lose it.
        EXPECT_NEAR(*result, c.radians, 1e-12);
        EXPECT_EQ(out, c.normalised);
    } else {
        EXPECT_EQ(out, "unchanged");
    }
}

// The normalised text carries a sign even when none was typed: "90 0 0" becomes "+90°00'00"".
// Exactly 90 degrees is allowed on both sides, but one more second is refused, as is a sign
// without degrees. The degree, minute and second marks must all be present and in order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDms,
    ::testing::Values(
        ParseCase{"SymbolsNegative", "-5°07'09\"", true, -dmsRadians(5, 7, 9), "-05°07'09\""},
        ParseCase{"SymbolsPositive", "+45°30'00\"", true, dmsRadians(45, 30, 0), "+45°30'00\""},
        ParseCase{"MinusZeroDegrees", "-0°30'00\"", true, -dmsRadians(0, 30, 0), "-00°30'00\""},
        ParseCase{"BlanksNinety", "90 0 0", true, dmsRadians(90, 0, 0), "+90°00'00\""},
        ParseCase{"BlanksMinusNinety", "-90 0 0", true, -dmsRadians(90, 0, 0), "-90°00'00\""},
        ParseCase{"BlanksNegative", "-12 5 7", true, -dmsRadians(12, 5, 7), "-12°05'07\""},
        ParseCase{"NinetyWithMinutes", "90 10 0", false, 0, ""},
        ParseCase{"MinusNinetyWithSeconds", "-90 0 1", false, 0, ""},
        ParseCase{"BeyondNinety", "91 0 0", false, 0, ""},
        ParseCase{"MissingQuote", "5°07'09", false, 0, ""},
        ParseCase{"QuoteBeforeApostrophe", "5°07\"09'", false, 0, ""},
        ParseCase{"SignAlone", "-°07'09\"", false, 0, ""},
        ParseCase{"SecondsSixty", "5 7 60", false, 0, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Dates ----

TEST(Dates, FormatDateInTheThreeOrders)
{
    // Only 0 and 1 select an order of their own. Other numbers, negative ones included, give the
    // year first.
    const struct {
        const char *name;
        std::int16_t format;
        const char *text;
    } cases[] = {
        {"DayMonthYear", 0, "05/03/2024"}, {"MonthDayYear", 1, "03/05/2024"},
        {"YearMonthDay", 2, "2024/03/05"}, {"AnyOtherValue", 7, "2024/03/05"},
        {"Negative", -1, "2024/03/05"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDate(5, 3, 2024, c.format), c.text) << c.name;
    // The year is written as it is, with its minus sign and without padding, while day and month
    // get two digits.
    EXPECT_EQ(FormatDate(1, 1, -44, 0), "01/01/-44");
    EXPECT_EQ(FormatDate(1, 1, 800, 2), "800/01/01");
}

TEST(Dates, DayOfWeekFromJulianDay)
{
    // A Julian day starts at noon, so midnight ends in .5. The numbering runs from Monday 1 to
    // Sunday 7: 2451544.5 + 0.5 = 2451545, which leaves 5 when divided by 7, and one more is 6,
    // Saturday.
    EXPECT_EQ(DayOfWeekFromJd(2451544.5), 6) << "1 January 2000, a Saturday";
    EXPECT_EQ(DayOfWeekFromJd(2451545.5), 7) << "Sunday";
    EXPECT_EQ(DayOfWeekFromJd(2451546.5), 1) << "Monday";
    EXPECT_EQ(DayOfWeekFromJd(2460657.5), 5) << "13 December 2024, a Friday";
}

TEST(Dates, FormatDateTimeTextForScripts)
{
    vur::DateRecord date;
    date.Year = 2024;
    date.Month = 3;
    date.Day = 5;
    date.Hour = 7;
    date.Minute = 8;
    // One decimal is kept, so 9.04 s appears as 09.0.
    date.Second = 9.04;
    EXPECT_EQ(FormatDateTimeText(date), "2024/03/05 07:08:09.0");
    // 59.96 s would print as 60.0, so the rounding has to come before the split into minutes.
    date.Second = 59.96;
    EXPECT_EQ(FormatDateTimeText(date), "2024/03/05 07:09:00.0") << "carried into the minutes";
    // Here the year is padded to four digits, unlike in FormatDate. The minute reads 08 again,
    // which shows that the earlier carry changed only the text and not the record.
    date.Year = 800;
    date.Second = 0;
    EXPECT_EQ(FormatDateTimeText(date), "0800/03/05 07:08:00.0");
}

TEST(Dates, FormatDmsColonSignsAndCarries)
{
    // The minus must survive zero degrees. Positive angles get no plus sign.
    EXPECT_EQ(FormatDmsColon(-dmsRadians(0, 30, 0)), "-00:30:00");
    EXPECT_EQ(FormatDmsColon(dmsRadians(48, 51, 59.7)), "48:52:00");
    EXPECT_EQ(FormatDmsColon(-dmsRadians(0, 59, 59.7)), "-01:00:00");
    // The angle's sign is turned round before formatting, so a positive input shows a minus and a
    // negative one shows none.
    EXPECT_EQ(FormatNegatedDmsColon(dmsRadians(2, 20, 14)), "-02:20:14");
    EXPECT_EQ(FormatNegatedDmsColon(-dmsRadians(2, 20, 14)), "02:20:14");
}

// ---- Numbers ----

TEST(Numbers, MinMaxAndPower)
{
    EXPECT_EQ(MaxSingle(1.5f, 2.5f), 2.5f);
    EXPECT_EQ(MinDouble(1.5, 2.5), 1.5);
    EXPECT_EQ(MaxInt(-3, 2), 2);
    EXPECT_EQ(MinInt(-3, 2), -3);
    EXPECT_EQ(IntegerPower(2, 3), 8);
    // Exponents 0 and 1 both give the base back, so a caller cannot count on 1 for exponent 0.
    EXPECT_EQ(IntegerPower(2, 0), 2);
    EXPECT_EQ(IntegerPower(2, 1), 2);
    EXPECT_EQ(IntegerPower(-3, 3), -27);
}

TEST(Numbers, ArcSinMatchesTheLibraryIncludingTheEnds)
{
    for (double x : {-0.9, -0.5, 0.0, 0.3, 0.99})
        EXPECT_NEAR(ArcSin(x), std::asin(x), 1e-12) << x;
    // At both ends the twelve-digit constant is expected exactly, hence EXPECT_EQ. Outside -1 to 1
    // the result is NaN.
    EXPECT_EQ(ArcSin(1.0), HALFPI12);
    EXPECT_EQ(ArcSin(-1.0), -HALFPI12);
    EXPECT_TRUE(std::isnan(ArcSin(1.5)));
}

// Independent check: the standard hour-angle/declination to azimuth/altitude formulas
// (Meeus, Astronomical Algorithms, ch. 13, azimuth counted from north here) for the
// fixed latitude whose sine and cosine the hand controller uses.
TEST(Numbers, RotateSphericalMatchesMeeusForTheFixedLatitude)
{
    // Gives a latitude of about 42.9 degrees north. Taking the angle from both numbers keeps the
    // reference formulas tied to the same pair.
    const double phi = std::atan2(0.681193783, 0.732103156);
    const struct {
        double h, dec;
    } cases[] = {{0.3, 0.2}, {-1.2, 0.5}, {2.5, -0.4}, {3.0, 1.2}, {-0.01, -1.0}};
    for (const auto &c : cases) {
        double az, alt;
        RotateSpherical(c.h, c.dec, az, alt);
        const double altRef = std::asin(std::sin(phi) * std::sin(c.dec)
                                        + std::cos(phi) * std::cos(c.dec) * std::cos(c.h));
        // The formula counts the azimuth from south, so half a turn is added to count from north.
        double azRef = std::atan2(std::sin(c.h), std::cos(c.h) * std::sin(phi)
                                                     - std::tan(c.dec) * std::cos(phi))
                       + kPi;
        // The sum above can reach 2 pi itself. Adding a turn and taking the remainder brings it
        // back to the range from 0 up to, but not including, 2 pi.
        azRef = std::fmod(azRef + 2 * kPi, 2 * kPi);
        EXPECT_NEAR(alt, altRef, 1e-8) << c.h << " " << c.dec;
        // Compared round the circle, because an azimuth just above 0 and one just below a full
        // turn are neighbours. The tolerance is 1e-8 since the fixed sine and cosine have only
        // nine digits.
        EXPECT_NEAR(AngleDifference(az, azRef), 0.0, 1e-8) << c.h << " " << c.dec;
        EXPECT_GE(az, 0.0);
        EXPECT_LT(az, TWOPI12);
    }
    double az, alt;
    // At the pole the hour angle has no effect: the altitude equals the latitude and the azimuth
    // is north.
    RotateSpherical(0.7, HALFPI12, az, alt);
    EXPECT_NEAR(az, 0.0, 1e-12) << "pole: azimuth before the turn is -pi";
    EXPECT_NEAR(alt, std::asin(0.681193783), 1e-8);
}

} // namespace
