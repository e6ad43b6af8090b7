#pragma once
// Nearest integer with halves to even, as the twips-to-pixel conversions of the chart
// need, without a library call: adding and removing 1.5 * 2^52 leaves the value rounded
// in the default floating-point mode (to nearest, ties to even). Values beyond a billion
// (far off any picture) and NaN are held at +-1e9 so that the integer never overflows.
#include <cmath>

namespace qor::chart {

inline int roundHalfEven(double v)
{
    if (!(std::fabs(v) < 1e9))
        return v > 0 ? 1000000000 : -1000000000;
    constexpr double magic = 6755399441055744.0;
    const double t = v + magic;
    return int(t - magic);
}

} // namespace qor::chart
