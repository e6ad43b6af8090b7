#pragma once
// The texts the visibility windows show for times of day and dates.
#include <QString>
#include <cstdint>

namespace qor::planning {

// A time angle (radians, 2 pi = 24 h) as "07h 05m": seconds above 30 carry one minute, 59
// minutes carrying into the hour, except at 23 h 59, which stays (the time never reads 24 h).
// The Sun window's rule.
QString SunTimeText(double angle);
// The planets' table: the same rounding, "-------" for a missing time (angle below 0).
QString TableTimeText(double angle);

// RoundToMinutes: hours and minutes of hours, minutes and whole seconds; seconds above 30
// add a minute, 60 minutes carry into the hour and 24 h becomes 0 h.
void RoundToMinutes(int hours, int minutes, int seconds, int &outHours, int &outMinutes);

// FormatDate: day, month and year in the order of Date_format (0 day/month/year, 1
// month/day/year, other year/month/day), day and month with two digits.
QString FormatDate(int day, int month, int year, int dateFormat);

} // namespace qor::planning
