#pragma once
// The date-range boxes of the ephemeris window and the trajectory settings: Julian days typed
// as numbers, the calendar label under each box, and the checks of the date and step boxes.
#include <QLocale>
#include <QString>
#include <cstdint>

#include "vur/vurtypes.h"

namespace qor::planning {

// "0.0####": at least one and at most five decimals, the locale's separator.
QString JulianDayBoxText(double julianDay, const QLocale &locale);
// The label under a date box: empty for an empty box (and for "0" when `zeroIsEmpty`),
// else the date in the order of Date_format, a blank and hh:mm:ss (the seconds rounded half
// to even and carried into the minutes, hours and calendar). An unreadable text gives an empty label.
QString RangeDateLabel(const QString &boxText, std::int16_t dateFormat, const QLocale &locale, bool zeroIsEmpty);
// A date box accepts the empty text and a number in the locale's conventions.
bool DateBoxAccepts(const QString &text, const QLocale &locale);
// The step box accepts the empty text and a signed integer from 0 to 31,999.
bool StepBoxAccepts(const QString &text);
// The step stored at close: the integer when it fits 16 bits, else 1.
std::int16_t StoredStep(const QString &text);
// Julian day of a calendar date at 0 h.
double JulianDayOfDate(int day, int month, int year);

} // namespace qor::planning
