/*
 * Decides whether the numbers of an asteroid or comet record lie within the permitted ranges. One
 * test per element, chosen by its index and the kind of object, serves both the single-value check
 * and the check of a full set. The functions keep no state and change nothing; they only answer
 * yes or no.
 */
#include "vur/acdomain.h"

#include <cmath>

namespace vur {

namespace {
bool angle(double v) { return v >= ACAngleMin && v <= ACAngleMax; }
bool julianDay(double v) { return v > 0.0 && v <= ACJulianDayMax; }
bool distance(double v) { return v > 0.0 && v <= ACDistanceMax; }
} // namespace

// ACElementAllowed, inlined where the index is known (every imported record is checked).
[[gnu::always_inline]] inline bool elementAllowed(int index, double value, bool asteroid)
{
    // Needed ahead of the switch: some cases accept any value, and infinity would pass a bare
    // lower limit.
    if (!std::isfinite(value))
        return false;
    switch (index) {
    case 0: // M: read by asteroids, derived for comets
        return asteroid ? angle(value) : true;
    case 1: // a
        return asteroid ? distance(value) : value >= 0.0;
    case 2: // q
        return asteroid ? value >= 0.0 : distance(value);
    case 3: // e
        // An eccentricity of exactly 1, a parabola, is allowed for a comet and refused for an
        // asteroid.
        return value >= 0.0 && (asteroid ? value < 1.0 : value <= ACCometEccentricityMax);
    case 4: // peri
    case 5: // node
        return angle(value);
    case 6: // incl
        return value >= 0.0 && value <= 180.0;
    case 7: // T: derived for asteroids (far from the epoch for distant orbits)
        return asteroid ? true : julianDay(value);
    case 8: // epoch
        return julianDay(value);
    default:
        return false;
    }
}

bool ACElementAllowed(int index, double value, bool asteroid) { return elementAllowed(index, value, asteroid); }

bool ACMagnitudeParameterAllowed(float value)
{
    // The marker lies outside the permitted range, so it is compared first.
    return value == -1000.0F || (std::isfinite(value) && std::fabs(value) <= ACMagnitudeParameterMax);
}

bool ACElementsAllowed(bool asteroid, const OrbitalElements &e, float h, float g)
{
    // The order must match the case numbers in elementAllowed; a swapped pair would be tested
    // against the wrong limits.
    const double values[9] = {e.MeanAnomaly,   e.SemiMajorAxis, e.PerihelionDistance, e.Eccentricity, e.ArgumentOfPerihelion,
                              e.AscendingNode, e.Inclination,   e.PerihelionTime,     e.Epoch};
    bool all = true;
#pragma GCC unroll 9
    // Uses &= without an early exit, so all nine elements are tested even after one fails.
    for (int i = 0; i < 9; ++i)
        all &= elementAllowed(i, values[i], asteroid);
    if (!all)
        return false;
    return ACMagnitudeParameterAllowed(h) && ACMagnitudeParameterAllowed(g);
}

bool ACTrajectoryAllowed(double from, double to, std::int32_t steps, std::int32_t unit)
{
    // The kind passed makes no difference for index 8. A NaN date is not equal to 0 and then fails
    // the finite test. The order of the two dates is not checked.
    const auto date = [](double jd) { return jd == 0.0 || ACElementAllowed(8, jd, true); };
    return date(from) && date(to) && steps >= 0 && steps <= 31999 && unit >= -1 && unit <= 6;
}

} // namespace vur
