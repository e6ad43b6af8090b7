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

// N (1..8) decimal digits from p as an integer, all eight bytes of a word at once (the
// word-wide digit test and the three multiplications of Lemire's "Parsing series of integers
// with SIMD"). Exactly N bytes are read. False when one of them is not a digit.
template <int N> inline bool ReadEightDigits(const char *p, std::uint64_t &value)
{
    static_assert(N >= 1 && N <= 8, "one word");
    // Little-endian: the first character in the lowest byte. The bytes below the N read ones
    // (the leading places) are '0's.
    std::uint64_t w = 0;
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        // Whole loads only, combined in a register (bytes copied into a word in memory and read
        // back as one would wait for the copy to land).
        if constexpr (N == 8) {
            __builtin_memcpy(&w, p, 8);
        } else if constexpr (N >= 4) {
            std::uint32_t lo = 0, hi = 0;
            __builtin_memcpy(&lo, p, 4);
            __builtin_memcpy(&hi, p + N - 4, 4); // overlaps lo by 8 - N bytes, the same ones
            w = lo | (std::uint64_t(hi) << (8 * (N - 4)));
        } else if constexpr (N >= 2) {
            std::uint16_t lo = 0, hi = 0;
            __builtin_memcpy(&lo, p, 2);
            __builtin_memcpy(&hi, p + N - 2, 2);
            w = lo | (std::uint64_t(hi) << (8 * (N - 2)));
        } else {
            w = static_cast<unsigned char>(p[0]);
        }
        if constexpr (N < 8)
            w = (w << (8 * (8 - N))) | (0x3030303030303030ULL >> (8 * N));
    } else {
        value = 0;
        for (int i = 0; i < N; ++i) {
            const unsigned d = static_cast<unsigned>(p[i] - '0');
            if (d >= 10)
                return false;
            value = value * 10 + d;
        }
        return true;
    }
    // Each byte 0x30..0x39: its high half 3, and still 3 with 6 added.
    if ((((w & 0xF0F0F0F0F0F0F0F0ULL) | (((w + 0x0606060606060606ULL) & 0xF0F0F0F0F0F0F0F0ULL) >> 4))) !=
        0x3333333333333333ULL)
        return false;
    w = (w & 0x0F0F0F0F0F0F0F0FULL) * 2561 >> 8;
    w = (w & 0x00FF00FF00FF00FFULL) * 6553601 >> 16;
    // The eight digits' value lies in the low 32 bits (below 10^8 < 2^32).
    value = ((w & 0x0000FFFF0000FFFFULL) * 42949672960001ULL >> 32) & 0xFFFFFFFFULL;
    return true;
}

// A field of the fixed layouts ("%9.5f" and the like): Width characters from p, the point at
// Width - Decimals - 1, digits after it, digits or leading blanks before it; its digits as one
// integer (the value times 10^Decimals). False for anything else (a sign, a blank inside,
// another point place).
template <int Width, int Decimals> inline bool ReadFixedDigits(const char *p, std::uint64_t &digits)
{
    static_assert(Width - 1 <= 15 && Decimals >= 1 && Decimals < Width, "digits below 2^53");
    constexpr int Whole = Width - Decimals - 1;
    digits = 0;
    // Without a jump per place: how many places are blank differs from line to line (" 73.27343",
    // "188.70269"), which a jump would mispredict.
    unsigned bad = 0, started = 0;
#pragma GCC unroll 16
    for (int i = 0; i < Whole; ++i) {
        const unsigned d = static_cast<unsigned>(p[i] - '0');
        const unsigned digit = d < 10 ? 1U : 0U, blank = p[i] == ' ' ? 1U : 0U;
        bad |= ((digit | blank) ^ 1U) | (blank & started); // neither, or a blank after a digit
        started |= digit;
        digits = digits * 10 + (d & (0U - digit));
    }
    if (bad != 0 || p[Whole] != '.')
        return false;
    std::uint64_t fraction = 0;
    if constexpr (Decimals <= 8) {
        if (!ReadEightDigits<Decimals>(p + Whole + 1, fraction))
            return false;
    } else {
        for (int i = Whole + 1; i < Width; ++i) {
            const unsigned d = static_cast<unsigned>(p[i] - '0');
            if (d >= 10)
                return false;
            fraction = fraction * 10 + d;
        }
    }
    digits = digits * static_cast<std::uint64_t>(ExactPowersOfTen[Decimals]) + fraction;
    return true;
}

// The value of such a field: the same double as ReadPlainDecimal (and from_chars) on the same
// characters; false where ReadFixedDigits is, and the caller then reads it with ReadPlainDecimal.
template <int Width, int Decimals> inline bool ReadFixedDecimal(const char *p, double &v)
{
    std::uint64_t digits = 0;
    if (!ReadFixedDigits<Width, Decimals>(p, digits))
        return false;
    v = static_cast<double>(digits) / ExactPowersOfTen[Decimals];
    return true;
}

} // namespace vur
