#pragma once
// Double-precision sine and cosine, arctangent, exponential and logarithm written for loops
// that the compiler vectorises: no calls, no tables, no branches (compare-and-select only),
// 64-bit integer operations only where every vector instruction set has them (shifts, and,
// or, add). Used by the bulk asteroid and comet places, where the library functions would be
// one call per body and per function.
//
// Accuracy (checked against the C library over dense grids in tests/vur/vectormath_test.cpp):
//   SinCos   |x| < 1e5 rad: absolute error below 4e-16;
//   Atan2    any finite y, x: below 4e-16 rad;
//   Exp      x in [-1000, 709.78]: relative error below 4e-16 (0 below about -745);
//   Log      x positive and normal: absolute error below 4e-16 (|log x| < 1), relative beyond.
// With fused multiply-adds (instruction sets that have them) results move by an ulp or two.
//
// Formulas: Cody and Waite's two-part argument reduction (Cody and Waite, Software Manual
// for the Elementary Functions, 1980); the sine and cosine polynomials of fdlibm's
// __kernel_sin and __kernel_cos on [-pi/4, pi/4] (Sun Microsystems, 1993); the arctangent's
// rational approximation of the Cephes library (S. L. Moshier, atan.c); Taylor series of exp
// on |r| <= ln 2 / 2 and of 2 atanh(s) = log((1 + s) / (1 - s)) on |s| <= 0.172.
#include <bit>
#include <cstdint>

#if defined(__GNUC__)
#define VUR_VEC_INLINE inline __attribute__((always_inline))
#else
#define VUR_VEC_INLINE inline
#endif

namespace vur::vecmath {

inline constexpr double Pi = 3.14159265358979323846;
inline constexpr double HalfPi = 1.57079632679489661923;
inline constexpr double TwoPi = 2.0 * Pi;

// Nearest integer (ties to even) of |x| < 2^51, in the default rounding mode.
VUR_VEC_INLINE double RoundNearest(double x)
{
    constexpr double Magic = 6755399441055744.0; // 1.5 * 2^52
    return (x + Magic) - Magic;
}

VUR_VEC_INLINE double Abs(double x) { return x < 0.0 ? -x : x; }

// The high part of a constant with its 27 low mantissa bits cleared: k * High(c) is exact for
// integers |k| < 2^26, and c - High(c) is exact too (Dekker's splitting).
constexpr double High(double c)
{
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(c) & 0xFFFFFFFFF8000000ULL);
}

// x - k c for the integer k nearest x / c: the remainder of x by c (|x / c| < 2^26), with an
// error of about |k| ulp(c - High(c)) instead of |k| ulp(c).
VUR_VEC_INLINE double Remainder(double x, double cHigh, double cLow, double cInverse)
{
    const double k = RoundNearest(x * cInverse);
    return (x - k * cHigh) - k * cLow;
}

// sin x and cos x.
VUR_VEC_INLINE void SinCos(double x, double &s, double &c)
{
    constexpr double TwoOverPi = 0.63661977236758134308;
    constexpr double HalfPiHigh = 1.57079632673412561417e+00; // first 33 bits of pi / 2
    constexpr double HalfPiLow = 6.07710050650619224932e-11;  // pi / 2 - HalfPiHigh
    constexpr double S1 = -1.66666666666666324348e-01, S2 = 8.33333333332248946124e-03,
                     S3 = -1.98412698298579493134e-04, S4 = 2.75573137070700676789e-06,
                     S5 = -2.50507602534068634195e-08, S6 = 1.58969099521155010221e-10;
    constexpr double C1 = 4.16666666666666019037e-02, C2 = -1.38888888888741095749e-03,
                     C3 = 2.48015872894767294178e-05, C4 = -2.75573143513906633035e-07,
                     C5 = 2.08757232129817482790e-09, C6 = -1.13596475577881948265e-11;
    // RoundNearest written out: the sum holds n + 2^51 in its mantissa, whose two low bits
    // are the quadrant n mod 4.
    constexpr double Magic = 6755399441055744.0; // 1.5 * 2^52
    const double shifted = x * TwoOverPi + Magic;
    const double n = shifted - Magic;
    const std::uint64_t quadrant = std::bit_cast<std::uint64_t>(shifted);
    const double r = (x - n * HalfPiHigh) - n * HalfPiLow;
    const double z = r * r;
    const double ps = r + r * z * (S1 + z * (S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))));
    const double pc = (1.0 - 0.5 * z) + z * z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
    // Odd quadrants swap sine and cosine; the sine is negative in quadrants 2 and 3, the
    // cosine in 1 and 2: sign bits from bit 1 of n and of n + 1.
    // The swap by a mask of all ones in odd quadrants (bit operations only: a 64-bit integer
    // comparison is missing from the oldest vector instruction set).
    const std::uint64_t odd = 0 - (quadrant & 1);
    const std::uint64_t us = std::bit_cast<std::uint64_t>(ps), uc = std::bit_cast<std::uint64_t>(pc);
    const std::uint64_t a = (uc & odd) | (us & ~odd);
    const std::uint64_t b = (us & odd) | (uc & ~odd);
    s = std::bit_cast<double>(a ^ ((quadrant & 2) << 62));
    c = std::bit_cast<double>(b ^ (((quadrant + 1) & 2) << 62));
}

// atan(num / den) for 0 <= num <= den, den > 0: Cephes' reduction of t = num / den above
// 0.66 to (t - 1) / (t + 1) = (num - den) / (num + den), one division either way.
VUR_VEC_INLINE double AtanRatio(double num, double den)
{
    constexpr double P0 = -8.750608600031904122785e-1, P1 = -1.615753718733365076637e1,
                     P2 = -7.500855792314704667340e1, P3 = -1.228866684490136173410e2,
                     P4 = -6.485021904942025371773e1;
    constexpr double Q0 = 2.485846490142306297962e1, Q1 = 1.650270098316988542046e2,
                     Q2 = 4.328810604912902668951e2, Q3 = 4.853903996359136964868e2,
                     Q4 = 1.945506571482613964425e2;
    constexpr double MoreBits = 6.123233995736765886130e-17; // pi / 2 - HalfPi
    const bool upper = num > 0.66 * den;
    const double x = (upper ? num - den : num) / (upper ? num + den : den);
    const double z = x * x;
    const double p = z * ((((P0 * z + P1) * z + P2) * z + P3) * z + P4) /
                     (((((z + Q0) * z + Q1) * z + Q2) * z + Q3) * z + Q4);
    const double r = x + x * p;
    return upper ? 0.25 * Pi + (r + 0.5 * MoreBits) : r;
}

// atan2(y, x) in [-pi, pi]; 0 for (0, 0).
VUR_VEC_INLINE double Atan2(double y, double x)
{
    constexpr double MoreBits = 6.123233995736765886130e-17;
    const double ax = Abs(x), ay = Abs(y);
    const bool steep = ay > ax;
    const double num = steep ? ax : ay, den = steep ? ay : ax;
    double a = AtanRatio(num, den > 0.0 ? den : 1.0);
    a = steep ? (HalfPi - a) + MoreBits : a;
    a = x < 0.0 ? (Pi - a) + 2.0 * MoreBits : a;
    return y < 0.0 ? -a : a;
}

// e^x; x is taken in [-1000, 709.78] (0 below about -745).
VUR_VEC_INLINE double Exp(double x)
{
    constexpr double Log2e = 1.44269504088896340736;
    constexpr double Ln2High = 6.93147180369123816490e-01, Ln2Low = 1.90821492927058770002e-10;
    constexpr double Magic = 6755399441055744.0;
    const double xc = x < -1000.0 ? -1000.0 : (x > 709.78 ? 709.78 : x);
    const double n = RoundNearest(xc * Log2e);
    const double r = (xc - n * Ln2High) - n * Ln2Low; // |r| <= 0.3466
    // Taylor series to r^13: remainder below 2e-18.
    double p = 1.0 / 6227020800.0;
    p = p * r + 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = p * r + 1.0;
    p = p * r + 1.0;
    // 2^n as two factors 2^n1 2^n2 whose exponents stay normal, so that results between
    // 2^-1074 and 2^-1022 round like any product. The integer n sits in the low bits of
    // n + Magic; adding the bias and shifting it into the exponent field builds 2^n.
    const double n1 = RoundNearest(n * 0.5);
    const double n2 = n - n1;
    const double f1 = std::bit_cast<double>((std::bit_cast<std::uint64_t>(n1 + Magic) + 1023) << 52);
    const double f2 = std::bit_cast<double>((std::bit_cast<std::uint64_t>(n2 + Magic) + 1023) << 52);
    return p * f1 * f2;
}

// Natural logarithm of a positive normal x.
VUR_VEC_INLINE double Log(double x)
{
    constexpr double Ln2High = 6.93147180369123816490e-01, Ln2Low = 1.90821492927058770002e-10;
    constexpr double Sqrt2 = 1.41421356237309504880;
    constexpr double TwoTo52 = 4503599627370496.0;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    // The biased exponent as a double: it fills the low bits of 2^52's mantissa.
    const double biased = std::bit_cast<double>((bits >> 52) | 0x4330000000000000ULL) - TwoTo52;
    double m = std::bit_cast<double>((bits & 0x000FFFFFFFFFFFFFULL) | 0x3FF0000000000000ULL); // [1, 2)
    const bool upper = m > Sqrt2;
    m = upper ? 0.5 * m : m;
    const double k = (biased - 1023.0) + (upper ? 1.0 : 0.0);
    const double f = m - 1.0;
    const double s = f / (2.0 + f); // |s| <= 0.1716
    const double z = s * s;
    // log m = 2 atanh s = 2 s (1 + z / 3 + z^2 / 5 + ...), to z^11: remainder below 1e-19.
    double p = 1.0 / 23.0;
    p = p * z + 1.0 / 21.0;
    p = p * z + 1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z + 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z + 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z + 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z + 1.0 / 3.0;
    p = p * z + 1.0;
    return k * Ln2High + (k * Ln2Low + 2.0 * s * p);
}

} // namespace vur::vecmath
