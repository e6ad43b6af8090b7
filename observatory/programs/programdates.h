#pragma once
// Program dates: Julian days of the date and time the PC clock shows, taken as if they were
// UT (no time-zone conversion anywhere), as the controller expects them. The editor's date
// boxes hold them with the pattern "0.0####" (one to five decimals) and the locale's decimal
// separator; the program line holds them after "@jd" with ".".
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace qor::observatory {

// Julian day of a local clock reading, its fields taken as UT. Milliseconds are dropped, so
// the "!" button writes the whole second the clock shows.
double JulianDayOfLocalClock(const QDateTime &localClock);

// "0.0####" in the locale: at least one, at most five decimals, no grouping
// (2461023.5 → "2461023,5" in French; 2461023.123456 → "2461023,12346").
QString FormatProgramJulianDay(double julianDay, const QLocale &locale);
// The "!" button's text: FormatProgramJulianDay(JulianDayOfLocalClock(now)).
QString PresentJulianDayText(const QDateTime &localClock, const QLocale &locale);
// A date box's text read in the locale, or with "," or "." as the decimal separator (the
// program line's reader gives dates back with ","); nothing for an empty or unreadable text.
std::optional<double> ReadProgramJulianDay(const QString &text, const QLocale &locale);

// The caption of a date field's label while it shows no date.
QString DateLabelCaption(); // "Date et heure spécifiées"

// The label of a non-empty date box: the date in the order of Date_format (0 dd/mm/yyyy,
// 1 mm/dd/yyyy, else yyyy/mm/dd), a blank, "hh:mm:ss" with the second rounded to the nearest
// whole one (carried into the minute). Nothing for an empty or unreadable text: the label
// then keeps what it showed.
std::optional<QString> ProgramDateLabel(const QString &boxText, const QLocale &locale, int dateFormat);

// Seconds of the day in UT (0..86,399) of a Julian day of legal time: h × 3600 + m × 60 + s
// − zone × 3600, seconds and the zone's seconds rounded to the nearest whole (halves to even),
// wrapped into the day. zoneHours: legal time = UT + zone.
int LegalJulianDayToUtSecondOfDay(double julianDay, double zoneHours);

} // namespace qor::observatory
