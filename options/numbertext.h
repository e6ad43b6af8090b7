#pragma once
// Reading and writing the numbers typed in the options dialog: regional numbers follow the
// user's locale (its decimal separator only, blank or empty texts fail); the decimal-angle
// and Julian-day answers first turn "." or "," into the locale's separator.
#include <QLocale>
#include <QString>
#include <optional>

namespace qor::options {

std::optional<double> RegionalNumber(const QString &text, const QLocale &locale);
// Leading decimal number with "." as decimal point and an optional sign; 0 when the text
// does not begin with a number.
double LeadingNumber(const QString &text);
// "." and "," brought to the locale's separator.
QString ToLocaleSeparator(const QString &text, const QLocale &locale);
// Plain number in general format with the locale's separator: integers without decimals,
// reals in their shortest form (7 significant digits for singles, 15 for doubles).
QString FormatSingle(float value, const QLocale &locale);
QString FormatDouble(double value, const QLocale &locale);
// Value with exactly `decimals` decimals and the locale's separator, no grouping.
QString FormatFixed(double value, int decimals, const QLocale &locale);
// Nearest integer, halves to the even neighbour.
double RoundHalfEven(double value);

} // namespace qor::options
