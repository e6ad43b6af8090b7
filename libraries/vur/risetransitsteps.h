// The steps shared by the rise, transit and set searches over altitude and azimuth samples
// (the library's sampler and the ephemeris tables' shared hourly samples must find the same
// minutes).
#pragma once

#include <cmath>

namespace vur::risetransit {

inline constexpr double Pi = 3.14159265358979323846;

// Zero crossing between two samples a (<= 0 side) and b, as a fraction of the step:
// |a| / (|a| + |b|), 1 when b is exactly 0.
inline double crossing(double a, double b)
{
    if (b == 0.0)
        return 1.0;
    const double t = std::abs(a) / std::abs(b);
    return t / (t + 1.0);
}

// Azimuth measured from the north, -pi..pi: continuous across the northern meridian.
inline double fromNorth(double azimuth) { return azimuth > Pi ? azimuth - 2.0 * Pi : azimuth; }

// Upper culmination between two azimuth samples: south (increasing through pi, by
// less than half a turn: a step from near 0 to near 2pi is the north wrap) or north
// (decreasing through 0, samples within a quarter turn of the meridian).
enum class Transit { None, South, North };
inline Transit transitBetween(double z0, double z1)
{
    if (z0 <= Pi && z1 >= Pi && z1 - z0 < Pi)
        return Transit::South;
    const double n0 = fromNorth(z0), n1 = fromNorth(z1);
    if (std::abs(n0) < Pi / 2 && std::abs(n1) < Pi / 2 && n0 >= 0.0 && n1 <= 0.0 && n0 != n1)
        return Transit::North;
    return Transit::None;
}

} // namespace vur::risetransit
