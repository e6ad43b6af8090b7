// The rounded sexagesimal helpers every window, reply and file of the program writes with,
// at every carry boundary, against the exact integer rounding of the case: whole seconds,
// the carry into the minutes, the hours (24 h wrapping to 0) or the degrees, the circle
// (360 degrees read as 0) and a value that rounds to zero written without its minus sign.
#include "core/anglehelpers.h"
#include "support/sexagesimalcases.h"

#include <gtest/gtest.h>

using namespace qor::core;
using qor::test::Digits;
using qor::test::ExactSexagesimal;
using qor::test::RoundExactly;
using qor::test::SexagesimalCase;

TEST(SexagesimalFields, HoursRoundedAtEveryBoundary)
{
    for (const SexagesimalCase &c : qor::test::HourCases()) {
        std::int16_t h = 0, m = 0, s = 0;
        RadiansToHmsRounded(c.hourRadians(), h, m, s);
        const ExactSexagesimal e = RoundExactly(c.micro, false, 0, 24);
        EXPECT_EQ((std::vector<int>{h, m, s}), (std::vector<int>{int(e.whole), e.minutes, e.seconds})) << c.name;
    }
}

TEST(SexagesimalFields, SignedAnglesRoundedAtEveryBoundary)
{
    for (const SexagesimalCase &c : qor::test::PolarAngleCases()) {
        std::int16_t d = 0, m = 0, s = 0;
        const int flag = RadiansToDmsRounded(c.degreeRadians(), d, m, s);
        const ExactSexagesimal e = RoundExactly(c.micro, false);
        // The degrees carry the sign; the flag marks a negative angle shown as "-0".
        EXPECT_EQ(d, (e.negative ? -1 : 1) * e.whole) << c.name;
        EXPECT_EQ(flag, e.negative && e.whole == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(m, e.minutes) << c.name;
        EXPECT_EQ(s, e.seconds) << c.name;
        const QString colon = (e.negative ? QStringLiteral("-") : QString()) + Digits(e.whole) + QLatin1Char(':') +
                              Digits(e.minutes) + QLatin1Char(':') + Digits(e.seconds);
        EXPECT_EQ(FormatDmsColon(c.degreeRadians()).toStdString(), colon.toStdString()) << c.name;
    }
}

TEST(SexagesimalFields, AzimuthsRoundedRoundTheCircle)
{
    for (const SexagesimalCase &c : qor::test::CircleCases()) {
        std::int16_t d = 0, m = 0, s = 0;
        RadiansToDms360Rounded(c.degreeRadians(), d, m, s);
        const ExactSexagesimal e = RoundExactly(c.micro, false, 0, 360);
        EXPECT_EQ((std::vector<int>{d, m, s}), (std::vector<int>{int(e.whole), e.minutes, e.seconds})) << c.name;
    }
}

// The date and time handed to the helper scripts: tenths of a second, carried into the
// minutes, the hours and the calendar.
TEST(SexagesimalFields, ScriptDateTimeCarriesIntoTheCalendar)
{
    const struct {
        const char *name;
        int year, month, day, hour, minute;
        double second;
        const char *text;
    } rows[] = {
        {"tenths below the carry", 2024, 3, 5, 7, 8, 59.94, "2024/03/05 07:08:59.9"},
        {"tenths carry into the minute", 2024, 3, 5, 7, 8, 59.96, "2024/03/05 07:09:00.0"},
        {"carry into the hour", 2024, 3, 5, 7, 59, 59.97, "2024/03/05 08:00:00.0"},
        {"carry into the next day", 2024, 2, 28, 23, 59, 59.95001, "2024/02/29 00:00:00.0"},
        {"carry into the next year", 2024, 12, 31, 23, 59, 59.99, "2025/01/01 00:00:00.0"},
        {"a whole second", 2024, 12, 31, 23, 59, 59.0, "2024/12/31 23:59:59.0"},
    };
    for (const auto &r : rows) {
        vur::DateRecord d;
        d.Year = std::int16_t(r.year);
        d.Month = std::int16_t(r.month);
        d.Day = std::int16_t(r.day);
        d.Hour = std::int16_t(r.hour);
        d.Minute = std::int16_t(r.minute);
        d.Second = r.second;
        EXPECT_EQ(FormatDateTimeText(d).toStdString(), r.text) << r.name;
    }
}
