// Calendar, Julian day, legal time and sidereal time against published values.
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double Pi = 3.14159265358979323846;

vur::DateRecord date(int y, int mo, int d, int h = 0, int mi = 0, double s = 0.0)
{
    vur::DateRecord r;
    r.Year = static_cast<std::int16_t>(y);
    r.Month = static_cast<std::int16_t>(mo);
    r.Day = static_cast<std::int16_t>(d);
    r.Hour = static_cast<std::int16_t>(h);
    r.Minute = static_cast<std::int16_t>(mi);
    r.Second = s;
    return r;
}

struct JdRow {
    const char *name;
    vur::DateRecord date;
    double jd;
};

// Meeus, Astronomical Algorithms, 2nd ed., ch. 7 (examples 7.a, 7.b and the table).
TEST(JulianDay, PublishedValuesBothWays)
{
    const JdRow rows[] = {
        {"J2000.0", date(2000, 1, 1, 12), 2451545.0},
        {"Sputnik 1957 Oct 4.81 (7.a)", date(1957, 10, 4, 19, 26, 24.0), 2436116.31},
        {"333 Jan 27 noon, Julian (7.b)", date(333, 1, 27, 12), 1842713.0},
        {"1987 Jun 19.5", date(1987, 6, 19, 12), 2446966.0},
        {"1600 Dec 31.0", date(1600, 12, 31), 2305812.5},
        {"-1000 Jul 12.5", date(-1000, 7, 12, 12), 1356001.0},
        {"first Gregorian day", date(1582, 10, 15), 2299160.5},
        {"last Julian day", date(1582, 10, 4), 2299159.5},
        {"1900 Jan 0.5 is Dec 31.5", date(1899, 12, 31, 12), 2415020.0},
    };
    for (const JdRow &r : rows) {
        EXPECT_NEAR(vur::Date2JulianDay(r.date), r.jd, 1e-7) << r.name;
        vur::DateRecord back;
        ASSERT_EQ(vur::JulianDay2Date(r.jd, 1, back), 0) << r.name;
        EXPECT_EQ(back.Year, r.date.Year) << r.name;
        EXPECT_EQ(back.Month, r.date.Month) << r.name;
        EXPECT_EQ(back.Day, r.date.Day) << r.name;
        EXPECT_EQ(back.Hour, r.date.Hour) << r.name;
        EXPECT_EQ(back.Minute, r.date.Minute) << r.name;
        EXPECT_NEAR(back.Second, r.date.Second, 1e-3) << r.name;
    }
}

TEST(JulianDay, SecondsNeverRoundToSixty)
{
    // Every whole second of a day, and instants a hair before midnight.
    const double base = vur::Date2JulianDay(date(2024, 2, 28));
    for (int s = 0; s < 86400; s += 7) {
        vur::DateRecord r;
        vur::JulianDay2Date(base + s / 86400.0, 1, r);
        ASSERT_LT(double(r.Second), 60.0); // a copy: the packed member may be misaligned
        ASSERT_EQ(r.Hour * 3600 + r.Minute * 60 + static_cast<int>(std::lround(r.Second)), s) << s;
    }
    vur::DateRecord r;
    vur::JulianDay2Date(base + 1.0 - 1e-9, 1, r);
    EXPECT_EQ(r.Day, 29);
    EXPECT_EQ(r.Hour, 0);
    EXPECT_EQ(double(r.Second), 0.0);
}

TEST(JulianDay, OutOfRangeFieldsAreTakenArithmetically)
{
    EXPECT_DOUBLE_EQ(vur::Date2JulianDay(date(2023, 13, 1)), vur::Date2JulianDay(date(2024, 1, 1)));
    EXPECT_DOUBLE_EQ(vur::Date2JulianDay(date(2024, 3, 0)), vur::Date2JulianDay(date(2024, 2, 29)));
    EXPECT_NEAR(vur::Date2JulianDay(date(2024, 2, 29, 25)), vur::Date2JulianDay(date(2024, 3, 1, 1)), 1e-9);
    vur::DateRecord r;
    EXPECT_LT(vur::JulianDay2Date(-1.0, 1, r), 0);
}

TEST(Calendar, DaysInYearAndMonth)
{
    const struct {
        int year, days;
    } years[] = {{2024, 366}, {2023, 365}, {2000, 366}, {1900, 365}, {1500, 366}, {1582, 365}};
    for (const auto &y : years)
        EXPECT_EQ(vur::DaysInYear(static_cast<std::int16_t>(y.year)), y.days) << y.year;
    EXPECT_EQ(vur::DaysInMonth(2, 2024), 29);
    EXPECT_EQ(vur::DaysInMonth(2, 2100), 28);
    EXPECT_EQ(vur::DaysInMonth(4, 2023), 30);
    EXPECT_EQ(vur::DaysInMonth(12, 2023), 31);
    EXPECT_EQ(vur::DaysInMonth(13, 2023), 0);
}

// The days the calendar holds: a date each side of the 1582 reform, the ten days it skipped,
// and the Julian leap rule before it; each accepted date is the one its Julian day gives back.
TEST(Calendar, DaysThatExistAndTheSkippedOnes)
{
    const struct {
        const char *name;
        int day, month, year;
        bool exists;
    } rows[] = {
        {"last Julian day", 4, 10, 1582, true},    {"first skipped day", 5, 10, 1582, false},
        {"10 October 1582", 10, 10, 1582, false},  {"last skipped day", 14, 10, 1582, false},
        {"first Gregorian day", 15, 10, 1582, true}, {"31 October 1582", 31, 10, 1582, true},
        {"29 February 1500, Julian", 29, 2, 1500, true}, {"29 February 1700, Gregorian", 29, 2, 1700, false},
        {"29 February 2000", 29, 2, 2000, true},   {"31 April", 31, 4, 2024, false},
        {"day 0", 0, 1, 2024, false},              {"month 13", 1, 13, 2024, false},
        {"negative day", -1, 1, 2026, false},      {"10 October 1583", 10, 10, 1583, true},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(vur::IsCalendarDate(r.day, r.month, r.year), r.exists) << r.name;
        if (!r.exists)
            continue;
        vur::DateRecord back;
        vur::JulianDay2Date(vur::Date2JulianDay(date(r.year, r.month, r.day)), 0, back);
        EXPECT_EQ(std::vector<int>({back.Day, back.Month, back.Year}), std::vector<int>({r.day, r.month, r.year}))
            << r.name;
    }
}

TEST(Legal2UT, BothDirectionsWithDateCarry)
{
    // Legal 20:00 in zone -5 is 01:00 UT the next day.
    vur::DateRecord legal = date(2023, 12, 31, 20, 0, 0.0);
    vur::DateRecord ut;
    vur::Legal2UT(legal, ut, -5.0, 1, 0);
    EXPECT_EQ(ut.Year, 2024);
    EXPECT_EQ(ut.Month, 1);
    EXPECT_EQ(ut.Day, 1);
    EXPECT_EQ(ut.Hour, 1);
    EXPECT_EQ(ut.Minute, 0);
    // And back, the two records being one object.
    vur::DateRecord same = ut;
    vur::Legal2UT(same, same, -5.0, 0, 1);
    EXPECT_EQ(same.Year, 2023);
    EXPECT_EQ(same.Day, 31);
    EXPECT_EQ(same.Hour, 20);
    // Half-hour zones keep the seconds.
    legal = date(2024, 3, 1, 0, 10, 42.0);
    vur::Legal2UT(legal, ut, 5.5, 1, 1);
    EXPECT_EQ(ut.Day, 29);
    EXPECT_EQ(ut.Hour, 18);
    EXPECT_EQ(ut.Minute, 40);
    EXPECT_NEAR(ut.Second, 42.0, 1e-6);
}

double secondsOfTime(double radians) { return radians * 43200.0 / Pi; }

struct SiderealRow {
    const char *name;
    vur::DateRecord date;
    double westLongitudeDeg;
    double expectedSeconds; // apparent sidereal time, seconds of time
};

TEST(SideralTime, MeeusExamplesWithinTenMilliseconds)
{
    // Meeus ch. 12: example 12.a (apparent, 13h10m46.1351s) and 12.b (mean
    // 8h34m57.0896s, plus the equation of the equinoxes of that day, -0.2317 s);
    // example 13.b gives the local value at Washington (77d03m56s W).
    const SiderealRow rows[] = {
        {"12.a Greenwich 0h UT", date(1987, 4, 10), 0.0, 13 * 3600 + 10 * 60 + 46.1351},
        {"12.b Greenwich 19h21m UT", date(1987, 4, 10, 19, 21, 0.0), 0.0, 8 * 3600 + 34 * 60 + 56.8579},
        {"12.a at 77d03m56s W", date(1987, 4, 10), 77 + 3 / 60.0 + 56 / 3600.0,
         13 * 3600 + 10 * 60 + 46.1351 - (77 + 3 / 60.0 + 56 / 3600.0) * 240.0},
    };
    for (const SiderealRow &r : rows) {
        vur::ObserverSite site;
        site.Longitude = r.westLongitudeDeg * Pi / 180.0;
        const double got = secondsOfTime(vur::SideralTime(r.date, site));
        double diff = std::remainder(got - r.expectedSeconds, 86400.0);
        EXPECT_LT(std::abs(diff), 0.01) << r.name << ": expected " << r.expectedSeconds << " s, got " << got
                                        << " s, tolerance 0.01 s";
    }
}

TEST(SideralTime, WithTheDatesMatrixIsBitForBitTheSame)
{
    // The form taking PrecessionMatrix reuses its nutation: same value to the last bit, over
    // two centuries, at any longitude.
    for (int n = 0; n < 400; ++n) {
        const double jd = 2415020.5 + n * 182.37 + 0.123 * (n % 7);
        const double west = (n % 13 - 6) * 0.45;
        double m[3][3];
        vur::PrecessionMatrix(jd, m);
        ASSERT_EQ(vur::SideralTime2(jd, west, m), vur::SideralTime2(jd, west)) << jd;
    }
}

TEST(SideralTime, ForTheSiteWithinMilliarcsecondsOfTheFullNutation)
{
    // IAU 2000B against 2006/2000A: within 5 mas from 1995 to 2050 (the model's 1 mas and the
    // precession models' difference), within 25 mas over 1800-2200; the site then
    // moves by under 1e-11 AU.
    constexpr double Mas = 3.14159265358979323846 / 180.0 / 3600.0 / 1000.0;
    for (int n = 0; n < 800; ++n) {
        const double jd = 2378496.5 + n * 182.6 + 0.37 * (n % 5); // 1800 .. 2200
        const double west = (n % 11 - 5) * 0.5;
        double d = vur::SideralTimeForSite(jd, west) - vur::SideralTime2(jd, west);
        d = std::remainder(d, 2.0 * 3.14159265358979323846);
        const bool modern = jd >= 2449718.5 && jd <= 2469807.5;
        EXPECT_LT(std::abs(d), (modern ? 5.0 : 25.0) * Mas) << jd;
    }
}

TEST(DeltaT, MatchesObservedValues)
{
    // Observed Delta T (IERS / Astronomical Almanac), seconds.
    const struct {
        int year;
        double value, tolerance;
    } rows[] = {{1900, -2.7, 1.0}, {1950, 29.1, 0.5}, {1980, 50.5, 0.5}, {2000, 63.8, 0.3}, {2020, 69.4, 0.3}};
    for (const auto &r : rows) {
        const double got = vur::DeltaT(vur::Date2JulianDay(date(r.year, 1, 1)));
        EXPECT_NEAR(got, r.value, r.tolerance) << r.year;
    }
}

} // namespace
