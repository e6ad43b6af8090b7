#pragma once
// Numbers as the information texts show them: the default text of a 32-bit or 64-bit
// real (at most 7 or 15 significant digits, no trailing zeros, exponent form for very
// small or large values, "1E-05") and numeric or text patterns ("0.000", "00",
// "+0.0;-0.0", ".0", "!@@@"). The decimal separator is passed in ("," on a French
// system); the overloads without it take the user's locale.
#include <QLocale>
#include <QString>
#include <cstdint>

namespace qor::core {

// Integers: their digits with a leading "-" when negative.
QString NumberText(std::int64_t value);
// A non-negative integer with leading zeros up to `width` digits ("07", "007"): what
// QString::arg(value, width, 10, QLatin1Char('0')) writes, without its formatting
// machinery (tables write thousands of them). A negative value is written as arg writes it.
QString ZeroPadded(std::int64_t value, int width);
// A 32-bit real with at most 7 significant digits; a 64-bit real with at most 15. The
// exponent form ("1E-05", "1.234568E+07") is used below 0.0001 and from 10^7 (10^15).
// Not-a-number and infinities give "-" (a value that cannot be shown).
QString NumberText(float value, QChar decimalSeparator);
QString NumberText(double value, QChar decimalSeparator);
QString NumberText(float value, const QLocale &locale = QLocale());
QString NumberText(double value, const QLocale &locale = QLocale());

// A 32-bit real as the shortest text that reads back to the same 32-bit value, in the
// locale's form: 3.33 where the value's double would give 3.3299999237060547. For a value
// the user typed into a single-precision setting or record, shown or written back.
QString ShortestText(float value, const QLocale &locale = QLocale());

// A 32-bit real widened to 64 bits through its decimal text of at most 7 significant digits:
// a magnitude of 12.3 stays 12.3 (not 12.300000190734863) in what is written with 15 digits.
// The value -1000 (none) passes unchanged; not-a-number and infinities pass as they stand.
double SingleThroughText(float value);

// A number through a pattern of up to two sections "positive;negative". In a section,
// "0" is a digit always written, "#" a digit written when significant, "." the decimal
// separator; every other character is copied. With one section a negative value gets a
// leading "-" (not when it rounds to zero); the second section shows the value without
// its sign. Not-a-number and infinities give "-".
QString FormatNumber(double value, const QString &pattern, QChar decimalSeparator);
QString FormatNumber(double value, const QString &pattern, const QLocale &locale = QLocale());

// A text through a pattern of "@" positions: the text right-aligned in that many
// positions, or left-aligned when the pattern begins with "!"; a longer text is kept
// whole.
QString FormatText(const QString &text, const QString &pattern);

} // namespace qor::core
