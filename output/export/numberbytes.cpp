#include "output/export/numberbytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qor::output {

namespace {

void appendWithSeparator(std::string &out, const char *first, const char *last, char separator)
{
    for (const char *p = first; p != last; ++p)
        out.push_back(*p == '.' ? separator : *p);
}

// The end of the significant part of a number text: trailing zeros of its fraction, and a
// point left alone, dropped.
const char *withoutTrailingZeros(const char *first, const char *last)
{
    const char *point = first;
    while (point != last && *point != '.')
        ++point;
    if (point == last)
        return last;
    while (last > point + 1 && last[-1] == '0')
        --last;
    if (last == point + 1)
        --last;
    return last;
}

// 10^0 .. 10^22: every one exact in a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// `a` (not negative) times 10^power, rounded to the nearest integer, when the rounding is
// certain without the exact decimal expansion: the product carries at most half a unit in
// its last place, so a fraction that far or farther from one half rounds as the exact value
// does. False near a half (a tie or a product too large), which the exact formatter settles.
bool roundScaled(double a, int power, std::uint64_t &rounded)
{
    const double p = a * kPowersOfTen[power];
    if (!(p < 4.0e15))
        return false;
    const double whole = std::floor(p);
    const double fraction = p - whole;
    if (std::fabs(fraction - 0.5) <= p * 0x1p-50)
        return false;
    rounded = std::uint64_t(whole) + (fraction > 0.5 ? 1 : 0);
    return true;
}

// The digits of `value` with at least `minDigits` digits.
void appendDigits(std::string &out, std::uint64_t value, int minDigits)
{
    char buf[24];
    char *p = buf + sizeof buf;
    do {
        *--p = char('0' + value % 10);
        value /= 10;
        --minDigits;
    } while (value != 0);
    for (; minDigits > 0; --minDigits)
        *--p = '0';
    out.append(p, std::size_t(buf + sizeof buf - p));
}

// AppendSingleText for a value whose seven significant digits write without an exponent
// (1e-4 <= |value| < 1e7 once rounded), from the digits as an integer; false for the rest.
bool appendSingleFixed(std::string &out, double v, char decimalSeparator)
{
    const double a = std::fabs(v);
    if (!(a >= 9e-5 && a < 1e7))
        return false;
    // The decimal exponent of a, perhaps one too high just under a power of ten.
    int e = 6;
    while (e > -4 && a < kPowersOfTen[e + 4] * 1e-4)
        --e;
    std::uint64_t digits = 0;
    if (!roundScaled(a, 6 - e, digits))
        return false;
    if (digits <= 1000000) {
        // At or under 10^e: ten times as many digits settle whether a rounds up to 10^e or
        // has the exponent below.
        std::uint64_t lower = 0;
        if (!roundScaled(a, 7 - e, lower) || lower > 10000000)
            return false;
        if (lower < 10000000) {
            digits = lower;
            --e;
        }
    }
    if (digits >= 10000000) {
        if (digits != 10000000 || e == 6)
            return false;
        digits = 1000000;
        ++e;
    }
    if (e < -4 || digits < 1000000 || digits >= 10000000)
        return false;
    // The seven digits from the last (a division by a constant ten is a multiplication).
    char text[16];
    char *end = text + 7;
    for (std::uint64_t d = digits, j = 7; j != 0; d /= 10)
        text[--j] = char('0' + d % 10);
    // Trailing zeros of the fraction dropped: the integer part is e + 1 digits.
    const int integerDigits = e + 1;
    while (end - text > std::max(integerDigits, 0) && end[-1] == '0')
        --end;
    if (v < 0)
        out.push_back('-');
    if (integerDigits <= 0) {
        out.push_back('0');
        out.push_back(decimalSeparator);
        out.append(std::size_t(-integerDigits), '0');
        out.append(text, std::size_t(end - text));
        return true;
    }
    out.append(text, std::size_t(std::min(end, text + integerDigits) - text));
    if (end > text + integerDigits) {
        out.push_back(decimalSeparator);
        out.append(text + integerDigits, std::size_t(end - (text + integerDigits)));
    }
    return true;
}

} // namespace

void AppendSingleText(std::string &out, float value, char decimalSeparator)
{
    const double v = double(value);
    if (!std::isfinite(v)) {
        out.push_back('-');
        return;
    }
    if (v == 0.0) {
        out.push_back('0');
        return;
    }
    if (appendSingleFixed(out, v, decimalSeparator))
        return;
    // Rounded to 7 significant digits first: the exponent of the rounded value chooses
    // the form (9.9999999 gives 10 at 7 digits).
    char sci[32];
    const auto s = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 6);
    const char *e = sci;
    while (e != s.ptr && *e != 'e')
        ++e;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), s.ptr, exponent);
    if (exponent < -4 || exponent >= 7) {
        appendWithSeparator(out, sci, withoutTrailingZeros(sci, e), decimalSeparator);
        out.push_back('E');
        out.push_back(exponent < 0 ? '-' : '+');
        AppendPadded(out, std::abs(exponent), 2);
        return;
    }
    double rounded = 0.0;
    std::from_chars(sci, s.ptr, rounded);
    char fixed[48];
    const auto f = std::to_chars(fixed, fixed + sizeof fixed, rounded, std::chars_format::fixed, 6 - exponent);
    const char *end = withoutTrailingZeros(fixed, f.ptr);
    if (end - fixed == 2 && fixed[0] == '-' && fixed[1] == '0') {
        out.push_back('0');
        return;
    }
    appendWithSeparator(out, fixed, end, decimalSeparator);
}

void AppendFixed(std::string &out, double value, int decimals, int minIntegerDigits, char decimalSeparator)
{
    if (!std::isfinite(value)) {
        out.push_back('-');
        return;
    }
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    if (std::uint64_t scaled = 0; roundScaled(std::fabs(value), decimals, scaled)) {
        // The exact formatter's digits, from the rounded integer.
        const std::uint64_t unit = std::uint64_t(kPowersOfTen[decimals]);
        if (value < 0 && scaled != 0)
            out.push_back('-');
        appendDigits(out, scaled / unit, minIntegerDigits);
        if (decimals > 0) {
            out.push_back(decimalSeparator);
            appendDigits(out, scaled % unit, decimals);
        }
        return;
    }
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, decimals);
    const char *end = r.ptr;
    const char *point = buf;
    while (point != end && *point != '.')
        ++point;
    bool allZero = true;
    for (const char *p = buf; p != end; ++p)
        if (*p >= '1' && *p <= '9')
            allZero = false;
    if (value < 0 && !allZero)
        out.push_back('-');
    for (int pad = int(point - buf); pad < minIntegerDigits; ++pad)
        out.push_back('0');
    out.append(static_cast<const char *>(buf), point);
    if (point != end) {
        out.push_back(decimalSeparator);
        out.append(point + 1, end);
    }
}

void AppendPadded(std::string &out, std::int64_t value, int minDigits)
{
    if (value >= 0) {
        appendDigits(out, std::uint64_t(value), minDigits);
        return;
    }
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    for (int pad = int(r.ptr - buf); pad < minDigits; ++pad)
        out.push_back('0');
    out.append(static_cast<const char *>(buf), static_cast<const char *>(r.ptr));
}

} // namespace qor::output
