/*
 * Writes numbers as display text, either in a default form with limited significant digits or
 * through a pattern. Both roads let the C library round to decimal digits, trim or pad that text,
 * and put in the caller's decimal separator last, so the steps before it deal only with a point.
 * The overloads taking a locale merely look up its separator and pass on to those taking a
 * character. A pattern is first split by sign, and each section is then formatted from a value
 * without sign.
 */
#include "core/numbertext.h"

#include <cmath>
#include <charconv>
#include <string>

namespace qor::core {

namespace {

QString withSeparator(std::string text, QChar separator)
{
    QString out = QString::fromLatin1(text.c_str());
    if (separator != QLatin1Char('.'))
        out.replace(QLatin1Char('.'), separator);
    return out;
}

// "12.500" becomes "12.5" and "3.000" becomes "3", while "100" has no point and keeps its zeros.
void stripTrailingZeros(std::string &digits)
{
    const auto point = digits.find('.');
    if (point == std::string::npos)
        return;
    std::size_t end = digits.size();
    while (end > point + 1 && digits[end - 1] == '0')
        --end;
    // No decimals are left, so the point goes as well.
    if (end == point + 1)
        --end;
    digits.resize(end);
}

QString realText(double value, int precision, QChar separator)
{
    if (!std::isfinite(value))
        return QStringLiteral("-");
    // Negative zero compares equal to 0.0 and is caught here too, so it never shows a sign.
    if (value == 0.0)
        return QStringLiteral("0");
    // Round to the significant digits first: the exponent of the rounded value decides
    // between the plain and the exponent form (9.9999999 -> 10 at 7 digits).
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, value);
    std::string s(buf);
    const auto e = s.find('e');
    // Reads the signed exponent after the "e": "+07" gives 7 and "-05" gives -5.
    const int exponent = std::atoi(s.c_str() + e + 1);
    std::string mantissa = s.substr(0, e);
    if (exponent < -4 || exponent >= precision) {
        stripTrailingZeros(mantissa);
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return withSeparator(mantissa + ex, separator);
    }
    // Decimals that keep the total at `precision` significant digits. For 0.00012345 at 7 digits
    // the exponent is -4, which gives 10 decimals, "0.0001234500", and after stripping
    // "0.00012345".
    const int decimals = std::max(0, precision - 1 - exponent);
    // Prints the value already rounded, not the original, so that the digits agree with the
    // exponent that chose the form.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::stod(s));
    std::string plain(buf);
    stripTrailingZeros(plain);
    if (plain == "-0")
        plain = "0";
    return withSeparator(plain, separator);
}

QChar localeSeparator(const QLocale &locale)
{
    const QString d = locale.decimalPoint();
    return d.isEmpty() ? QLatin1Char('.') : d.at(0);
}

// One section of a numeric pattern applied to a value already made non-negative.
QString formatSection(double value, const QString &section, QChar separator)
{
    // Finds the stretch of the section that the number will replace. A point belongs to it only
    // before any digit place or right after one: in "00 h." the point follows a letter and is
    // copied as text.
    int firstDigit = -1, lastDigit = -1, point = -1;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
        } else if (c == QLatin1Char('.') && point < 0 && (firstDigit < 0 || lastDigit == i - 1)) {
            point = i;
            if (firstDigit < 0)
                firstDigit = i;
            lastDigit = i;
        }
    }
    // A section without digit places is shown as it stands, whatever the value.
    if (firstDigit < 0)
        return section;
    int minInteger = 0, decimalsMin = 0, decimalsMax = 0;
    for (int i = firstDigit; i <= lastDigit; ++i) {
        const QChar c = section.at(i);
        const bool afterPoint = point >= 0 && i > point;
        if (c == QLatin1Char('0')) {
            if (afterPoint) {
                ++decimalsMin;
                ++decimalsMax;
            } else {
                ++minInteger;
            }
        } else if (c == QLatin1Char('#') && afterPoint) {
            ++decimalsMax;
        }
    }
    // The largest double has 309 digits before the point, so the buffer must stay far larger than
    // usual numbers need.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimalsMax, value);
    std::string digits(buf);
    std::string integer = digits, fraction;
    if (const auto p = digits.find('.'); p != std::string::npos) {
        integer = digits.substr(0, p);
        fraction = digits.substr(p + 1);
    }
    // Removes the zeros that only "#" places asked for. With "0.0##" the value 1.5 is printed as
    // "1.500" and cut to "1.5", while 2 stops at "2.0" because one decimal is required.
    while (int(fraction.size()) > decimalsMin && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    // Without a "0" before the point a lone zero is left out: 0.5 through ".0" gives ".5".
    if (integer == "0" && minInteger == 0)
        integer.clear();
    while (int(integer.size()) < minInteger)
        integer.insert(integer.begin(), '0');
    QString number = QString::fromLatin1(integer.c_str());
    // The separator depends on the pattern alone, so 2 through "0.#" gives "2." with nothing after
    // it.
    if (point >= 0)
        number += separator + QString::fromLatin1(fraction.c_str());
    return section.left(firstDigit) + number + section.mid(lastDigit + 1);
}

// Tests the magnitude against half a unit of the section's last decimal: for "0.0" the limit is
// 0.05, so -0.04 counts as zero and loses its sign.
bool roundsToZero(double value, const QString &section)
{
    int decimals = 0;
    const int point = section.indexOf(QLatin1Char('.'));
    if (point >= 0)
        for (int i = point + 1; i < section.size(); ++i)
            if (section.at(i) == QLatin1Char('0') || section.at(i) == QLatin1Char('#'))
                ++decimals;
    return std::fabs(value) < 0.5 * std::pow(10.0, -decimals);
}

} // namespace

QString NumberText(std::int64_t value)
{
    return QString::number(value);
}

QString ZeroPadded(std::int64_t value, int width)
{
    // The buffer below holds 20 digits, enough for any 64-bit value; wider fields and negative
    // values take the general road.
    if (value < 0 || width > 20)
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    char16_t digits[20];
    int n = 0;
    auto rest = std::uint64_t(value);
    // Fills the buffer from its right end. The loop runs at least once so that 0 yields a digit; 7
    // at width 3 puts "7" in the last place and then two zeros before it.
    do {
        digits[19 - n++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && n < 20);
    while (n < width)
        digits[19 - n++] = u'0';
    return QString(reinterpret_cast<const QChar *>(digits + 20 - n), n);
}

QString NumberText(float value, QChar decimalSeparator)
{
    return realText(double(value), 7, decimalSeparator);
}

QString NumberText(double value, QChar decimalSeparator)
{
    return realText(value, 15, decimalSeparator);
}

QString NumberText(float value, const QLocale &locale)
{
    return NumberText(value, localeSeparator(locale));
}

double SingleThroughText(float value)
{
    if (!std::isfinite(value))
        return double(value);
    // to_chars and from_chars: the C locale's text whatever the user's locale.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, double(value),
                                            std::chars_format::general, 7);
    // Remains the result if the conversion to text fails.
    double widened = double(value);
    if (error == std::errc())
        std::from_chars(buffer, end, widened);
    return widened;
}

QString ShortestText(float value, const QLocale &locale)
{
    // The single's shortest decimal (C++17's to_chars), read as the double nearest to it and
    // written as the locale writes a double: "3.33" stays 3.33, "30" stays 30.
    char buffer[48];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = double(value);
    if (error == std::errc())
        std::from_chars(buffer, end, shortest);
    return locale.toString(shortest, 'g', QLocale::FloatingPointShortest);
}

QString NumberText(double value, const QLocale &locale)
{
    return NumberText(value, localeSeparator(locale));
}

QString FormatNumber(double value, const QString &pattern, QChar decimalSeparator)
{
    if (!std::isfinite(value))
        return QStringLiteral("-");
    const int semicolon = pattern.indexOf(QLatin1Char(';'));
    if (semicolon >= 0) {
        const QString positive = pattern.left(semicolon);
        const QString negative = pattern.mid(semicolon + 1);
        // The section for negative values must itself show something other than zero: through
        // "+0.0;-0.0" the value -0.04 gives "+0.0", and -3.26 gives "-3.3".
        if (value < 0 && !roundsToZero(value, negative))
            return formatSection(-value, negative, decimalSeparator);
        return formatSection(std::fabs(value), positive, decimalSeparator);
    }
    if (value < 0 && !roundsToZero(value, pattern))
        return QLatin1Char('-') + formatSection(-value, pattern, decimalSeparator);
    return formatSection(std::fabs(value), pattern, decimalSeparator);
}

QString FormatNumber(double value, const QString &pattern, const QLocale &locale)
{
    return FormatNumber(value, pattern, localeSeparator(locale));
}

QString FormatText(const QString &text, const QString &pattern)
{
    const bool left = pattern.startsWith(QLatin1Char('!'));
    // Only the "@" signs count towards the width. "ab" becomes "ab " through "!@@@" and " ab"
    // through "@@@".
    const int width = int(pattern.count(QLatin1Char('@')));
    if (text.size() >= width)
        return text;
    const QString fill(width - text.size(), QLatin1Char(' '));
    return left ? text + fill : fill + text;
}

} // namespace qor::core
