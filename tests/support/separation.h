#pragma once
// The angle between two places of the sky (right ascensions and declinations in degrees), in
// degrees, by the haversine formula: exact at the fractions of an arcsecond the tests compare,
// where the cosine rule loses them.
#include <algorithm>
#include <cmath>

namespace qor::test {

inline double Separation(double ra1, double de1, double ra2, double de2)
{
    constexpr double deg = 3.14159265358979323846 / 180.0;
    const double a = std::sin((de2 - de1) * deg / 2), b = std::sin((ra2 - ra1) * deg / 2);
    const double h = a * a + std::cos(de1 * deg) * std::cos(de2 * deg) * b * b;
    return 2.0 * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0))) / deg;
}

} // namespace qor::test
