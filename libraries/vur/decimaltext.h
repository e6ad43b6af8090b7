#pragma once
// Fast reading of the plain decimal fields of element files ("123.45678", "-0.0710").
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vur {

// Exact powers of ten: each is a double without rounding up to 1e22.
inline constexpr double ExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal "[-]ddd[.ddd]" between blanks (and a final carriage return). With at most 15
// digits the digits make an integer below 2^53 and the fraction's power of ten is exact, so one
// division gives the correctly rounded value (Clinger, "How to read floating point numbers
// accurately", 1990): the same double as std::from_chars. False for any other form (an
// exponent, a plus sign, more digits, anything else), which the caller then reads the slow way.
inline bool ReadPlainDecimal(std::string_view s, double &v)
{
    const char *p = s.data(), *end = p + s.size();
    while (p < end && *p == ' ')
        ++p;
    while (end > p && (end[-1] == ' ' || end[-1] == '\r'))
        --end;
    const bool negative = p < end && *p == '-';
    p += negative ? 1 : 0;
    if (end - p > 16 || p == end)
        return false;
    std::uint64_t digits = 0;
    const char *q = p;
    for (; q < end && static_cast<unsigned>(*q - '0') < 10; ++q)
        digits = digits * 10 + static_cast<unsigned>(*q - '0');
    std::ptrdiff_t fraction = 0;
    const bool point = q < end && *q == '.';
    if (point) {
        const char *f = ++q;
        for (; q < end && static_cast<unsigned>(*q - '0') < 10; ++q)
            digits = digits * 10 + static_cast<unsigned>(*q - '0');
        fraction = q - f;
    }
    // Every character used, at least one digit, at most 15 of them.
    const std::ptrdiff_t digitCount = (q - p) - (point ? 1 : 0);
    if (q != end || digitCount == 0 || digitCount > 15)
        return false;
    const double value = static_cast<double>(digits) / ExactPowersOfTen[fraction];
    v = negative ? -value : value;
    return true;
}

// A field of the fixed layouts ("%9.5f" and the like): Width characters from p, the point at
// Width - Decimals - 1, digits after it, digits or leading blanks before it. Same double as
// ReadPlainDecimal (and from_chars) on the same characters; false for anything else (a sign,
// a blank inside, another point place), which the caller then reads with ReadPlainDecimal.
template <int Width, int Decimals> inline bool ReadFixedDecimal(const char *p, double &v)
{
    static_assert(Width - 1 <= 15 && Decimals >= 1 && Decimals < Width, "digits below 2^53");
    constexpr int Whole = Width - Decimals - 1;
    std::uint64_t digits = 0;
    bool started = false;
    for (int i = 0; i < Whole; ++i) {
        const unsigned d = static_cast<unsigned>(p[i] - '0');
        if (d < 10) {
            digits = digits * 10 + d;
            started = true;
        } else if (p[i] != ' ' || started) {
            return false;
        }
    }
    if (p[Whole] != '.')
        return false;
    for (int i = Whole + 1; i < Width; ++i) {
        const unsigned d = static_cast<unsigned>(p[i] - '0');
        if (d >= 10)
            return false;
        digits = digits * 10 + d;
    }
    v = static_cast<double>(digits) / ExactPowersOfTen[Decimals];
    return true;
}

} // namespace vur
