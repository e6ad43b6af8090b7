#pragma once
// Atmospheric refraction: the one rule the chart draws with and every apparent altitude is
// read with (Equa2Horiz, Horiz2Equa), with its exact inverse.
//
// R(h), the lift of a true (geometric) altitude h:
//   - h >= 20 deg: ERFA's A tan z + B tan^3 z (eraRefco, 10 C, relative humidity 0.5,
//     0.55 micron);
//   - -1 <= h <= 10 deg: Saemundsson 1986 (Meeus, "Astronomical Algorithms", 2nd ed.,
//     eq. 16.4, with the pressure and temperature factor of the same chapter);
//   - 10..20 deg: the two blended linearly (they differ by 0.12' there);
//   - -3..-1 deg: a cubic that meets Saemundsson's value and slope at -1 deg and falls to
//     0 with zero slope at -3 deg (the formulas diverge below the horizon; what lies lower
//     is not seen through the air anyway);
//   - below -3 deg: 0.
// R is continuous with a continuous slope, and h + R(h) rises strictly with h (its slope
// stays between 0.8 and 1.6), so every apparent altitude has exactly one true altitude.
// Against PyEphem's refraction at the same pressure and 10 C, over a grid of true altitudes
// every 0.002 deg near the horizon: within 0.38' from -1 to 0 deg; within 0.31' from 0 to
// 1 deg (0.31' at the horizon, 0.21' at 0.5 deg, 0.12' at 1 deg); within 0.18' from 1 to
// 20 deg (0.175' at 8 to 10 deg); within 0.02' above 20 deg.
#include <cmath>

#include "vur/vurtypes.h"

namespace vur {

// The constants of the rule for one pressure, at 10 C.
struct Atmosphere {
    double pressureHpa = 1013.25;
    double factor = 1013.25 / 1010.0; // Saemundsson's pressure and temperature factor
    double refa = 0.0, refb = 0.0;    // eraRefco, radians
    double edge = 0.0, edgeSlope = 0.0; // R and dR/dh (per degree) at -1 deg, radians
};

// The atmosphere for a pressure (hPa).
Atmosphere AtmosphereAt(double pressureHpa);
// The standard atmosphere at the site's height (1013.25 hPa at sea level, scale height
// 8,150 m).
Atmosphere SiteAtmosphere(const ObserverSite &site);

namespace detail {
constexpr double RefractionPi = 3.14159265358979323846;
constexpr double RefractionDeg = RefractionPi / 180.0;
// Saemundsson's R (radians) at a true altitude in degrees, before the factor.
inline double saemundsson(double hDeg)
{
    return 1.02 / std::tan((hDeg + 10.3 / (hDeg + 5.11)) * RefractionDeg) * (RefractionDeg / 60.0);
}
} // namespace detail

// Refraction R (radians, >= 0) that lifts a true altitude h (radians) to the apparent one.
inline double Refraction(double h, const Atmosphere &a)
{
    using namespace detail;
    const double hDeg = h / RefractionDeg;
    if (hDeg >= 20.0) {
        const double tz = 1.0 / std::tan(h);
        const double r = a.refa * tz + a.refb * tz * tz * tz;
        return r > 0.0 ? r : 0.0;
    }
    if (hDeg >= 10.0) {
        const double tz = 1.0 / std::tan(h);
        const double w = (hDeg - 10.0) / 10.0;
        return (1.0 - w) * a.factor * saemundsson(hDeg) + w * (a.refa * tz + a.refb * tz * tz * tz);
    }
    if (hDeg >= -1.0)
        return a.factor * saemundsson(hDeg);
    if (hDeg <= -3.0)
        return 0.0;
    // Cubic Hermite over -3..-1 deg (t = 0..1, span 2 deg).
    const double t = (hDeg + 3.0) / 2.0, t2 = t * t, t3 = t2 * t;
    return a.edge * (3.0 * t2 - 2.0 * t3) + a.edgeSlope * 2.0 * (t3 - t2);
}

// Apparent altitude of a true one, and its exact inverse (radians; the inverse is exact to
// 1e-14 rad).
inline double ApparentAltitude(double h, const Atmosphere &a) { return h + Refraction(h, a); }
double TrueAltitude(double apparent, const Atmosphere &a);

// A unit direction (any frame) moved up along its vertical towards `zenith` (a unit vector
// of the same frame) by the refraction of its altitude, and its exact inverse.
void RefractDirection(double v[3], const double zenith[3], const Atmosphere &a);
void UnrefractDirection(double v[3], const double zenith[3], const Atmosphere &a);

// The refraction of one chart computation: where the chart shows a true J2000 direction
// (`refract`) and which true direction a shown one is (`unrefract`). Off, both leave the
// direction as it stands.
struct SkyRefraction {
    bool on = false;
    double zenith[3] = {0.0, 0.0, 1.0}; // the site's zenith, J2000 frame
    Atmosphere atmosphere;

    void refract(double v[3]) const
    {
        if (on)
            RefractDirection(v, zenith, atmosphere);
    }
    void unrefract(double v[3]) const
    {
        if (on)
            UnrefractDirection(v, zenith, atmosphere);
    }
    // The same on J2000 right ascension (0..2pi out) and declination, radians.
    void refract(double &ra, double &de) const;
    void unrefract(double &ra, double &de) const;
};

// The refraction the chart computation (ComputeObjectsPositions) applies for its local
// sidereal time (radians), epoch (Julian years) and site; `on` as the request's
// Refraction_used. The zenith is taken to J2000 with the precession-nutation of the epoch.
SkyRefraction ChartSkyRefraction(double siderealTime, double epoch, const ObserverSite &site, bool on);

} // namespace vur
