#include "output/export/numberbytes.h"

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
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    for (int pad = int(r.ptr - buf); pad < minDigits; ++pad)
        out.push_back('0');
    out.append(static_cast<const char *>(buf), static_cast<const char *>(r.ptr));
}

} // namespace qor::output
