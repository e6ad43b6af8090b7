#pragma once
// The values an asteroid or comet record may hold: what the element readers accept, what the
// element editor lets the user type, and what the position computation can work with. A value
// outside these ranges is a damaged or mistyped record, never a real orbit:
//   angles M, peri and node: -360 to 720 degrees (one turn either side of the usual range);
//   inclination: 0 to 180 degrees;
//   eccentricity: 0 to below 1 for an asteroid (its orbit is given by a), 0 to 100 for a comet
//     (hyperbolic orbits: the interstellar comets have e of 1.2 and 3.4);
//   a of an asteroid and q of a comet: above 0 and at most 100,000 AU (the Sun's sphere of
//     gravitational influence);
//   perihelion time of a comet and epoch: Julian days above 0 and at most 5,373,484.5
//     (-4712 to 10000, the calendar range of the date conversions);
//   magnitude parameters H and G: -1000 (not given), else -100 to 100;
//   and every value finite. The elements a kind does not use (q and T of an asteroid, a and M of
//   a comet, derived by the readers) only need to be finite.
#include "vur/solarsystem.h"

#include <cstdint>

namespace vur {

inline constexpr double ACAngleMin = -360.0;
inline constexpr double ACAngleMax = 720.0;
inline constexpr double ACCometEccentricityMax = 100.0;
inline constexpr double ACDistanceMax = 1.0e5;      // AU
inline constexpr double ACJulianDayMax = 5373484.5; // 10000 January 1.0
inline constexpr float ACMagnitudeParameterMax = 100.0F;

// Whether element `index` (0 M, 1 a, 2 q, 3 e, 4 peri, 5 node, 6 incl, 7 T, 8 epoch) may hold
// `value` in a record of this kind. The elements the kind derives (an asteroid's q and T, a
// comet's a and M) only need to be finite.
bool ACElementAllowed(int index, double value, bool asteroid);
// A magnitude parameter (H or G): -1000 for none, else finite within +-100.
bool ACMagnitudeParameterAllowed(float value);
// Every element and both magnitude parameters of a record, the derived ones included.
bool ACElementsAllowed(bool asteroid, const OrbitalElements &elements, float h, float g);
// A trajectory: each date 0 (none) or a Julian day of the epoch's range, 0 to 31,999 steps
// (the editor's bound), a step unit from -1 (none chosen) to 6 (years).
bool ACTrajectoryAllowed(double from, double to, std::int32_t steps, std::int32_t unit);
// A whole record as the element editor and the readers accept it.
template <class Record> bool ACRecordAllowed(const Record &r)
{
    return ACElementsAllowed(r.IsAsteroid == 1, r.Elements, r.H, r.G)
           && ACTrajectoryAllowed(r.TrajectoryFrom, r.TrajectoryTo, r.TrajectorySteps, r.TrajectoryStepUnit);
}

} // namespace vur
