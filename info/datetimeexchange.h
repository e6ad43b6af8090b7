#pragma once
// DateTimeExchange: the record by which the modal date and time dialog fmDateTime takes
// a date (or a Julian day) from its caller and gives the chosen one back.
#include "core/chartinstant.h"
#include "vur/vurtypes.h"

#include <cstdint>

namespace qor::info {

struct DateTimeExchange {
    vur::DateRecord Date;
    std::int16_t FromJulianDay = 0; // -1: open on JulianDay
    std::int16_t PcClockAsIs = 0;   // -1: the Now buttons take the PC clock as it reads
    double JulianDay = 0.0;
    std::int16_t Cancelled = 0;     // written by the dialog: -1 after Cancel, 0 after OK
    std::int16_t DateOnly = 0;      // non-zero: no time part, OK returns 00:00:00
};

// What the dialog shows when it opens (A3, A4): the date converted from JulianDay when
// asked, the seconds rounded half to even and carried into the minutes, hours and calendar.
struct DateTimeShown {
    int day = 1, month = 1, year = 2000;
    int hour = 0, minute = 0, second = 0;
};
DateTimeShown DateTimeOnOpen(const DateTimeExchange &exchange);
// The Now buttons (N1, N3): the PC clock, through Legal2UT when PcClockAsIs is 0 and
// Date_local_time is 1 (site zone) or 2 (Date_time_zone); seconds truncated.
DateTimeShown DateTimeNow(const core::Clock &clock, const DateTimeExchange &exchange, int dateLocalTime,
                          double siteZone, double dateTimeZone);
// OK (K1).
void AcceptDateTime(DateTimeExchange &exchange, int day, int month, int year, int hour, int minute, int second);
// The year list of the dialog (L1): from the theory file's boundaries (first + 1 to
// last - 1) when planetary positions are on and the file answers, 1900..2100 when it
// fails, 1987..2009 when planetary positions are off.
void DateTimeYearRange(bool planetaryPositions, const char *theoryPath, int &first, int &last);

} // namespace qor::info
