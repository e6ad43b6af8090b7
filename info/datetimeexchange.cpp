#include "info/datetimeexchange.h"

#include "core/anglehelpers.h"
#include "vur/vur.h"

#include <algorithm>

namespace qor::info {

DateTimeShown DateTimeOnOpen(const DateTimeExchange &e)
{
    vur::DateRecord d = e.Date;
    if (e.FromJulianDay == -1)
        vur::JulianDay2Date(e.JulianDay, 1, d);
    DateTimeShown s;
    // Seconds rounded once (halves to even) and carried into the minutes, hours and calendar.
    d.Second = vur::NearestInt(d.Second);
    d = core::RoundDateTimeSeconds(d, 0);
    s.day = d.Day;
    s.month = d.Month;
    s.year = std::clamp<int>(d.Year, 1500, 3000);
    s.hour = d.Hour;
    s.minute = d.Minute;
    s.second = int(d.Second);
    return s;
}

DateTimeShown DateTimeNow(const core::Clock &clock, const DateTimeExchange &e, int dateLocalTime, double siteZone,
                          double dateTimeZone)
{
    vur::DateRecord pc = clock.read();
    if (e.PcClockAsIs == 0 && (dateLocalTime == 1 || dateLocalTime == 2)) {
        vur::DateRecord ut;
        vur::Legal2UT(pc, ut, dateLocalTime == 1 ? siteZone : dateTimeZone, 1, 1);
        pc = ut;
    }
    DateTimeShown s;
    s.day = pc.Day;
    s.month = pc.Month;
    s.year = pc.Year;
    s.hour = pc.Hour;
    s.minute = pc.Minute;
    s.second = std::min(59, int(pc.Second));
    return s;
}

void AcceptDateTime(DateTimeExchange &e, int day, int month, int year, int hour, int minute, int second)
{
    e.Date.Day = std::int16_t(day);
    e.Date.Month = std::int16_t(month);
    e.Date.Year = std::int16_t(year);
    if (e.DateOnly != 0) {
        e.Date.Hour = e.Date.Minute = 0;
        e.Date.Second = 0.0;
    } else {
        e.Date.Hour = std::int16_t(hour);
        e.Date.Minute = std::int16_t(minute);
        e.Date.Second = second;
    }
    e.JulianDay = vur::Date2JulianDay(e.Date);
    e.Cancelled = 0;
}

void DateTimeYearRange(bool planetaryPositions, const char *theoryPath, int &first, int &last)
{
    double a = 2446768.5, b = 2455216.5;
    if (planetaryPositions) {
        std::int16_t error = 0;
        if (vur::GetSLP98Boundaries(theoryPath, a, b, error) != 0) {
            first = 1900;
            last = 2100;
            return;
        }
    }
    vur::DateRecord d1, d2;
    vur::JulianDay2Date(a, 1, d1);
    vur::JulianDay2Date(b, 1, d2);
    first = d1.Year + 1;
    last = d2.Year - 1;
}

} // namespace qor::info
