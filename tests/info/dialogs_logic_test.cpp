// The logic behind the calendar control, the date and time dialog, the field dialog and
// the setting-circles countdown, on an injected clock.
#include <gtest/gtest.h>

#include "info/countdown.h"
#include "info/datetimeexchange.h"
#include "info/fieldhistogram.h"
#include "info/fieldsnapshot.h"
#include "info/monthcalendar.h"
#include "support/fixedsettings.h"
#include "vur/vur.h"

#include <cmath>
#include <vector>

using namespace qor;
using namespace qor::info;

namespace {

// Checks the info dialogs' logic by feeding it hand-made records and comparing the results with
// values worked out in advance. Functions that need the present time read it through core::Clock,
// so FixedClock hands them one chosen instant and date() builds the records. The calendar and
// dialog tests change one object step by step, so a later expectation depends on the calls before
// it. The field and countdown tests mostly run tables whose row name is printed on failure. The
// histogram receives its counting routine as a lambda, so no star data takes part.
class FixedClock : public core::Clock {
public:
    vur::DateRecord now;
    vur::DateRecord read() const override { return now; }
};

vur::DateRecord date(int d, int mo, int y, int h = 0, int mi = 0, double s = 0)
{
    vur::DateRecord r;
    r.Day = std::int16_t(d);
    r.Month = std::int16_t(mo);
    r.Year = std::int16_t(y);
    r.Hour = std::int16_t(h);
    r.Minute = std::int16_t(mi);
    r.Second = s;
    return r;
}

TEST(MonthCalendar, February2021AndLeapYears)
{
    // Cells are numbered row by row, seven to a row, with the weekday heads in cells 0 to 6.
    // February 2021 starts on a Monday, so day n stands in cell 6 + n, and day 28 in cell 34.
    MonthCalendar c(2021, 2, 10);
    EXPECT_EQ(c.firstWeekday(), 1);
    EXPECT_EQ(c.cellOfDay(1), 7) << "a month starting on a Monday has its 1st in cell 7";
    EXPECT_EQ(c.cellText(34).trimmed(), QStringLiteral("28"));
    for (int i = 35; i < 49; ++i)
        EXPECT_EQ(c.cellState(i), MonthCalendar::Empty) << "rows 5 and 6 empty, cell " << i;
    EXPECT_EQ(c.cellState(c.cellOfDay(10)), MonthCalendar::Selected);
    struct Row {
        int year, days;
    } rows[] = {{2000, 29}, {2024, 29}, {1900, 28}, {2100, 28}, {2023, 28}};
    // The calendar is still on February, so DayCount() shows the leap rule as the year changes:
    // 2000 is divisible by 400 and has 29 days, while 1900 and 2100 are divisible by 100 only and
    // have 28.
    for (const Row &r : rows) {
        c.setCYear(r.year);
        EXPECT_EQ(c.DayCount(), r.days) << r.year;
    }
    MonthCalendar sunday(2021, 8, 1); // 1 August 2021 was a Sunday
    // Weeks run from Monday, so a Sunday the 1st takes the last column of the first day row: 7 + 6
    // = 13.
    EXPECT_EQ(sunday.cellOfDay(1), 13);
    EXPECT_EQ(c.cellText(0), QStringLiteral("Mo "));
    // The default heads are English and padded, as "Mo " shows. Language 1 with one character per
    // head gives the French initials from lundi to dimanche.
    c.setViewHeaderLang(1);
    c.setViewHeaderChar(1);
    QString heads;
    for (int i = 0; i < 7; ++i)
        heads += c.cellText(i).trimmed();
    EXPECT_EQ(heads, QStringLiteral("LMMJVSD"));
}

TEST(MonthCalendar, ClampsAndDaysAbove28)
{
    MonthCalendar c(2024, 1, 31);
    c.setCYear(1499);
    EXPECT_EQ(c.cYear(), 1500);
    c.setCYear(3001);
    EXPECT_EQ(c.cYear(), 3000);
    c.setCMonth(0);
    EXPECT_EQ(c.cMonth(), 1);
    c.setCMonth(13);
    EXPECT_EQ(c.cMonth(), 12);
    // A new calendar is needed here, since c now stands at December 3000. April has 30 days, so
    // day 31 can't be kept.
    MonthCalendar d(2024, 1, 31);
    d.setCMonth(4);
    EXPECT_EQ(d.cDay(), 1) << "day 31 moves to the 1st, not the 30th";
    EXPECT_TRUE(d.IsDaySel(1));
    MonthCalendar leap(2024, 2, 29);
    // Changing the year keeps the day even when the month no longer has it, unlike the month
    // change above. February 2023 has no 29th, so no cell is selected and selectedCell() gives -1.
    leap.setCYear(2023);
    EXPECT_EQ(leap.cDay(), 29);
    EXPECT_EQ(leap.selectedCell(), -1);
    leap.setCDay(32);
    EXPECT_EQ(leap.cDay(), 29) << "a day beyond the month is ignored";
}

TEST(MonthCalendar, ClicksAndTheFifteenTwipStrip)
{
    MonthCalendar c(2021, 2, 10);
    // The size is 2115 x 1415 twips, and the 15 left over on each side belong to no cell. An x of
    // 2105 acts as an eighth column: in row 0 that gives cell 7, in row 1 cell 14, and in row 6 it
    // would be 49, past the last cell 48.
    c.resize(7 * 300 + 15, 7 * 200 + 15); // cells of 300 x 200 twips
    EXPECT_EQ(c.cellAt(150, 100), 0);
    EXPECT_EQ(c.cellAt(2105, 100), 7) << "the strip right of the last column: next row's first cell";
    EXPECT_EQ(c.cellAt(2105, 250), 14);
    EXPECT_EQ(c.cellAt(2105, 1250), -1) << "the strip right of the last row is ignored";
    EXPECT_EQ(c.cellAt(150, 1405), -1) << "the strip below the last row is ignored";
    // Single selection: a click on day 3 (cell 9) selects it.
    MonthCalendar::Click k = c.press(2 * 300 + 10, 1 * 200 + 10);
    EXPECT_TRUE(k.selChanged);
    EXPECT_EQ(c.cDay(), 3);
    EXPECT_FALSE(c.IsDaySel(10));
    // Clicking the selected day again raises nothing.
    k = c.press(2 * 300 + 10, 1 * 200 + 10);
    EXPECT_FALSE(k.selChanged);
    // A cancelled click changes nothing.
    k = c.press(3 * 300 + 10, 1 * 200 + 10, [](void *, int) { return true; });
    // The callback returned true, which cancels the click. The press is still reported as a click
    // on a day, but the selection stays on day 3.
    EXPECT_TRUE(k.dayClicked);
    EXPECT_FALSE(k.selChanged);
    EXPECT_EQ(c.cDay(), 3);
    // Multiple selection: the same day twice by code selects then unselects it.
    c.setSelectionType(1);
    // With selection type 1, setCDay() toggles the day instead of moving the selection, so calling
    // it twice with the same day is not harmless.
    c.setCDay(5);
    EXPECT_TRUE(c.IsDaySel(5));
    c.setCDay(5);
    EXPECT_FALSE(c.IsDaySel(5));
    c.DayMarking(5, 7, true);
    // Type 7 is limited to 3 and the marks are bits, so the result is 1 << 3 = 8.
    EXPECT_EQ(c.cellMarks(c.cellOfDay(5)), 8) << "a mark type above 3 counts as 3";
}

TEST(DateTimeDialog, OpenAcceptAndNow)
{
    DateTimeExchange e;
    // These flags use -1 for set and 0 for cleared. Set, the dialog opens on JulianDay; cleared,
    // it opens on Date. Julian day 2451545.0 is noon on 1 January 2000, because Julian days begin
    // at noon.
    e.FromJulianDay = -1;
    e.JulianDay = 2451545.0;
    DateTimeShown s = DateTimeOnOpen(e);
    EXPECT_EQ(s.day, 1);
    EXPECT_EQ(s.month, 1);
    EXPECT_EQ(s.year, 2000);
    EXPECT_EQ(s.hour, 12);
    EXPECT_EQ(s.minute, 0);
    e.FromJulianDay = 0;
    e.Date = date(3, 4, 2024, 10, 20, 59.7);
    // 59.7 s carries into the minute, and at the year's end into the calendar.
    EXPECT_EQ(DateTimeOnOpen(e).minute, 21);
    EXPECT_EQ(DateTimeOnOpen(e).second, 0);
    e.Date = date(31, 12, 2024, 23, 59, 59.7);
    s = DateTimeOnOpen(e);
    EXPECT_EQ(std::vector<int>({s.day, s.month, s.year, s.hour, s.minute, s.second}),
              std::vector<int>({1, 1, 2025, 0, 0, 0}));
    e.Date = date(3, 4, 2024, 10, 20, 59.7);
    // With DateOnly set, accepting drops the entered 10:20:59 and keeps midnight. Since Julian
    // days begin at noon, midnight always has the fraction 0.5.
    e.DateOnly = -1;
    AcceptDateTime(e, 3, 4, 2024, 10, 20, 59);
    EXPECT_EQ(e.Date.Hour, 0);
    EXPECT_DOUBLE_EQ(e.JulianDay - std::floor(e.JulianDay), 0.5);
    EXPECT_EQ(e.Cancelled, 0);
    FixedClock clock;
    clock.now = date(30, 5, 2024, 22, 30, 15.9);
    e.PcClockAsIs = 0;
    // With PcClockAsIs cleared, the offset of 2.0 hours is taken off and 22 h becomes 20 h; with
    // it set, the clock's hour is kept. The seconds are cut from 15.9 to 15, whereas opening the
    // dialog rounds them.
    s = DateTimeNow(clock, e, 1, 2.0, 0.0);
    EXPECT_EQ(s.hour, 20);
    EXPECT_EQ(s.second, 15) << "truncated";
    e.PcClockAsIs = -1;
    EXPECT_EQ(DateTimeNow(clock, e, 1, 2.0, 0.0).hour, 22);
    int first = 0, last = 0;
    DateTimeYearRange(false, "", first, last);
    EXPECT_EQ(first, 1987);
    EXPECT_EQ(last, 2009);
    DateTimeYearRange(true, "/nonexistent/vur.b98", first, last);
    EXPECT_EQ(first, 1900);
    EXPECT_EQ(last, 2100);
}

TEST(FieldDialog, BoxesSnapshotAndNegativeZero)
{
    struct Row {
        const char *name;
        FieldBoxes boxes;
        // When set, the second triple of sizes repeats the first: the last three boxes of the
        // first row are empty, yet its values end in 1, 0, 0 like the three before them.
        bool square;
        // There are 13 values for 12 boxes. The extra one, at index 6, is 1 when the degrees are
        // "-0" with non-zero minutes, because an integer 0 can't carry the sign. It stays 0 for
        // "-0" alone and for -12. Boxes are rounded, 12.5 to 12 and 12.6 to 13.
        FieldValues expected;
    } rows[] = {
        {"minus zero with minutes", {"5", "12.5", "12.6", "-0", "30", "0", "1", "0", "0", "", "", ""}, true,
         {5, 12, 13, 0, 30, 0, 1, 1, 0, 0, 1, 0, 0}},
        {"minus zero alone", {"5", "0", "0", "-0", "0", "0", "200", "0", "1", "9", "9", "9"}, false,
         {5, 0, 0, 0, 0, 0, 0, 200, 0, 1, 9, 9, 9}},
        {"text counts as 0", {"abc", "", "7x", "-12", "1", "1", "", "", "", "", "", ""}, false,
         {0, 0, 7, -12, 1, 1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row &r : rows)
        EXPECT_EQ(FieldValuesFromBoxes(r.boxes, r.square), r.expected) << r.name;
    core::ParamStore settings{test::fixedSettingsEnvironment()};
    const FieldValues before = ReadFieldSettings(settings);
    // The first row is the useful one to store: its degrees are 0, so the sign survives the round
    // trip only if the value at index 6 is saved as well.
    WriteFieldSettings(settings, rows[0].expected);
    EXPECT_EQ(ReadFieldSettings(settings), rows[0].expected);
    WriteFieldSettings(settings, before);
    EXPECT_EQ(ReadFieldSettings(settings), before);
}

TEST(Countdown, ChecksInOrder)
{
    const vur::DateRecord now = date(15, 1, 2024, 20, 0, 0);
    vur::ObserverSite site;
    struct Row {
        const char *name;
        bool object;
        const char *h, *m, *s;
        // The text number for the check that failed, or 0 when the countdown starts. The row with
        // an empty hour and "x" for the minutes gives 5430, so empty boxes are looked for before
        // malformed ones.
        int message;
    } rows[] = {
        {"no object", false, "1", "1", "1", 5424}, {"empty box before bad", true, "", "x", "1", 5430},
        {"decimal", true, "1.5", "1", "1", 5370},  {"negative", true, "-1", "0", "0", 5340},
        {"24 h", true, "24", "0", "0", 5340},      {"60 min", true, "1", "60", "0", 5371},
        {"60 s", true, "1", "0", "60", 5372},      {"fine", true, "21", "0", "0", 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(StartCountdown(r.object, QString::fromLatin1(r.h), QString::fromLatin1(r.m),
                                 QString::fromLatin1(r.s), now, site)
                      .message,
                  r.message)
            << r.name;
}

TEST(Countdown, NextDayAndSiderealCarry)
{
    vur::ObserverSite site;
    const vur::DateRecord now = date(15, 1, 2024, 20, 0, 0);
    CountdownStart s = StartCountdown(true, "19", "0", "0", now, site);
    // 19:00 has already passed at 20:00, so the target is 23 hours ahead, on the next day.
    EXPECT_NEAR(s.targetJulianDay - vur::Date2JulianDay(now), 23.0 / 24.0, 1e-6) << "earlier: tomorrow";
    s = StartCountdown(true, "20", "0", "0", now, site);
    EXPECT_NEAR(s.targetJulianDay, vur::Date2JulianDay(now), 1e-9) << "equal stays equal";
    EXPECT_TRUE(TickCountdown(s.targetJulianDay, vur::Date2JulianDay(now)).reached);
    // A site whose sidereal time at the target is 23 h 59 min 59.6 s shows 00h 00m 00s.
    const vur::DateRecord target = date(16, 1, 2024, 21, 0, 0);
    vur::ObserverSite west;
    const double lst = vur::SideralTime(target, west);
    // The sidereal time at a site falls as its Longitude grows, so subtracting the wanted time
    // from lst gives the longitude that produces it. Rounding 59.6 s must then carry through
    // minutes and hours and wrap 24 h to 00 h.
    west.Longitude = lst - (23 + 59 / 60.0 + 59.6 / 3600) * M_PI / 12.0;
    s = StartCountdown(true, "21", "0", "0", date(16, 1, 2024, 20, 0, 0), west);
    EXPECT_EQ(s.siderealText, QStringLiteral("00h 00m 00s"));
}

TEST(Countdown, TickTexts)
{
    const double jd = 2460000.5;
    struct Row {
        const char *name;
        double secondsLeft;
        const char *text;
    } rows[] = {{"999 s", 999, "999"}, {"20 min", 1200, "20m"}, {"2 h", 7200, "2h"},
                {"100 min rounds to 2h", 6000, "2h"}, {"zero", 0, "0"}, {"past", -5, "0"}};
    // The seconds left are turned into days and added to a large Julian day, where a double
    // resolves only about 0.00004 s. The whole numbers expected here therefore depend on rounding,
    // not truncation.
    for (const Row &r : rows)
        EXPECT_EQ(TickCountdown(jd + r.secondsLeft / 86400.0, jd).text, QString::fromLatin1(r.text)) << r.name;
    int h = 0, m = 0, s = 0;
    // The interval is in minutes, so 0.5 adds 30 seconds.
    TargetFromInterval(date(15, 1, 2024, 21, 0, 0), 0.5, h, m, s);
    EXPECT_EQ(h, 21);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(s, 30);
    // 59 min 59.6 s later: 22:00:00, never 21:59:60.
    TargetFromInterval(date(15, 1, 2024, 21, 0, 0), 59.0 + 59.6 / 60.0, h, m, s);
    EXPECT_EQ(std::vector<int>({h, m, s}), std::vector<int>({22, 0, 0}));
    FixedClock clock;
    clock.now = date(15, 1, 2024, 1, 30, 0);
    // Taking 2 hours from 01:30 crosses midnight, so the day must go back from 15 to 14 as well.
    const vur::DateRecord ut = CurrentUtFromClock(clock, 2, 0.0, 2.0);
    EXPECT_EQ(ut.Day, 14);
    EXPECT_EQ(ut.Hour, 23);
    EXPECT_EQ(ClockText(ut), QStringLiteral("23:30:00"));
}

TEST(FieldHistogram, CumulativeClasses)
{
    FieldMagnitudeClasses classes{};
    // Stands in for the routine that counts stars: it fills 136 bins and returns 0 for success.
    // With 1 in each bin, a class shows how many bins it sums: 7 for class 1, then 5 more per
    // class, up to 87 for class 17.
    auto ones = [](std::int16_t, double, std::int32_t *bins, std::int32_t &) {
        for (int i = 0; i < 136; ++i)
            bins[i] = 1;
        return std::int16_t(0);
    };
    ASSERT_TRUE(ComputeFieldMagnitudeHistogram(10.0, 0, classes, ones));
    for (int k = 1; k <= 17; ++k)
        EXPECT_EQ(classes[std::size_t(k - 1)], 2 + 5 * k) << "class " << k;
    // Writes a single bin, so the others must have been zeroed before the call. Bin index 99 lies
    // outside all 17 sums, and the zeros expected also show that the 7 to 87 of the previous call
    // were replaced.
    auto bin100 = [](std::int16_t, double, std::int32_t *bins, std::int32_t &) {
        bins[99] = 5;
        return std::int16_t(0);
    };
    ASSERT_TRUE(ComputeFieldMagnitudeHistogram(10.0, 0, classes, bin100));
    for (std::int32_t c : classes)
        EXPECT_EQ(c, 0);
    classes.fill(3);
    // A negative return value means failure, with the error number in the last argument. The table
    // is filled with 3 beforehand so that a partial write would show.
    auto fails = [](std::int16_t, double, std::int32_t *, std::int32_t &e) {
        e = 106;
        return std::int16_t(-1);
    };
    EXPECT_FALSE(ComputeFieldMagnitudeHistogram(10.0, 0, classes, fails));
    for (std::int32_t c : classes)
        EXPECT_EQ(c, 3) << "a failing call leaves the table as it was";
}

} // namespace
