#include "output/export/numberbytes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qor::output {

namespace {

char *copyWithSeparator(char *out, const char *first, const char *last, char separator)
{
    for (const char *p = first; p != last; ++p)
        *out++ = *p == '.' ? separator : *p;
    return out;
}

char *copyBytes(char *out, const char *first, const char *last)
{
    while (first != last)
        *out++ = *first++;
    return out;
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

// The digits of `value` with at least `minDigits` digits, written from the last.
char *writeDigits(char *out, std::uint64_t value, int minDigits)
{
    int count = 1;
    for (std::uint64_t v = value; v >= 10; v /= 10)
        ++count;
    char *end = out + (count > minDigits ? count : minDigits);
    char *p = end;
    do {
        *--p = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (p != out)
        *--p = '0';
    return end;
}

// AppendSingleText for a value whose seven significant digits write without an exponent
// (1e-4 <= |value| < 1e7 once rounded), from the digits as an integer; false for the rest.
char *writeSingleFixed(char *out, double v, char decimalSeparator)
{
    const double a = std::fabs(v);
    if (!(a >= 9e-5 && a < 1e7))
        return nullptr;
    // The decimal exponent of a, perhaps one too high just under a power of ten.
    int e = 6;
    while (e > -4 && a < kPowersOfTen[e + 4] * 1e-4)
        --e;
    std::uint64_t digits = 0;
    if (!roundScaled(a, 6 - e, digits))
        return nullptr;
    if (digits <= 1000000) {
        // At or under 10^e: ten times as many digits settle whether a rounds up to 10^e or
        // has the exponent below.
        std::uint64_t lower = 0;
        if (!roundScaled(a, 7 - e, lower) || lower > 10000000)
            return nullptr;
        if (lower < 10000000) {
            digits = lower;
            --e;
        }
    }
    if (digits >= 10000000) {
        if (digits != 10000000 || e == 6)
            return nullptr;
        digits = 1000000;
        ++e;
    }
    if (e < -4 || digits < 1000000 || digits >= 10000000)
        return nullptr;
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
        *out++ = '-';
    if (integerDigits <= 0) {
        *out++ = '0';
        *out++ = decimalSeparator;
        for (int z = integerDigits; z < 0; ++z)
            *out++ = '0';
        return copyBytes(out, text, end);
    }
    out = copyBytes(out, text, std::min(end, text + integerDigits));
    if (end > text + integerDigits) {
        *out++ = decimalSeparator;
        out = copyBytes(out, text + integerDigits, end);
    }
    return out;
}

} // namespace

char *WriteSingleText(char *out, float value, char decimalSeparator)
{
    const double v = double(value);
    if (!std::isfinite(v)) {
        *out++ = '-';
        return out;
    }
    if (v == 0.0) {
        *out++ = '0';
        return out;
    }
    if (char *end = writeSingleFixed(out, v, decimalSeparator))
        return end;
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
        out = copyWithSeparator(out, sci, withoutTrailingZeros(sci, e), decimalSeparator);
        *out++ = 'E';
        *out++ = exponent < 0 ? '-' : '+';
        return WritePadded(out, std::abs(exponent), 2);
    }
    double rounded = 0.0;
    std::from_chars(sci, s.ptr, rounded);
    char fixed[48];
    const auto f = std::to_chars(fixed, fixed + sizeof fixed, rounded, std::chars_format::fixed, 6 - exponent);
    const char *end = withoutTrailingZeros(fixed, f.ptr);
    if (end - fixed == 2 && fixed[0] == '-' && fixed[1] == '0') {
        *out++ = '0';
        return out;
    }
    return copyWithSeparator(out, fixed, end, decimalSeparator);
}

char *WriteFixed(char *out, double value, int decimals, int minIntegerDigits, char decimalSeparator)
{
    if (!std::isfinite(value)) {
        *out++ = '-';
        return out;
    }
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    if (std::uint64_t scaled = 0; roundScaled(std::fabs(value), decimals, scaled)) {
        // The exact formatter's digits, from the rounded integer.
        const std::uint64_t unit = std::uint64_t(kPowersOfTen[decimals]);
        if (value < 0 && scaled != 0)
            *out++ = '-';
        out = writeDigits(out, scaled / unit, minIntegerDigits);
        if (decimals > 0) {
            *out++ = decimalSeparator;
            out = writeDigits(out, scaled % unit, decimals);
        }
        return out;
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
        *out++ = '-';
    for (int pad = int(point - buf); pad < minIntegerDigits; ++pad)
        *out++ = '0';
    out = copyBytes(out, buf, point);
    if (point != end) {
        *out++ = decimalSeparator;
        out = copyBytes(out, point + 1, end);
    }
    return out;
}

char *WritePadded(char *out, std::int64_t value, int minDigits)
{
    if (value >= 0)
        return writeDigits(out, std::uint64_t(value), minDigits);
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    for (int pad = int(r.ptr - buf); pad < minDigits; ++pad)
        *out++ = '0';
    return copyBytes(out, buf, r.ptr);
}

namespace {

// Runs a writer into a buffer of its room, then appends what it wrote.
template <typename Write>
void appendWritten(std::string &out, std::size_t room, Write write)
{
    if (room <= 512) {
        char buf[512];
        out.append(buf, std::size_t(write(buf) - buf));
        return;
    }
    std::string buf(room, '\0');
    out.append(buf.data(), std::size_t(write(buf.data()) - buf.data()));
}

} // namespace

void AppendSingleText(std::string &out, float value, char decimalSeparator)
{
    appendWritten(out, kSingleTextRoom, [&](char *p) { return WriteSingleText(p, value, decimalSeparator); });
}

void AppendFixed(std::string &out, double value, int decimals, int minIntegerDigits, char decimalSeparator)
{
    appendWritten(out, FixedTextRoom(minIntegerDigits),
                  [&](char *p) { return WriteFixed(p, value, decimals, minIntegerDigits, decimalSeparator); });
}

void AppendPadded(std::string &out, std::int64_t value, int minDigits)
{
    appendWritten(out, PaddedRoom(minDigits), [&](char *p) { return WritePadded(p, value, minDigits); });
}

} // namespace qor::output
