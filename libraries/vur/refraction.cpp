// Atmospheric refraction (see refraction.h for the rule and its sources).
#include "vur/refraction.h"

#include "vur/vur.h"

#include <erfa.h>

namespace vur {

namespace {
constexpr double TemperatureC = 10.0;
} // namespace

Atmosphere AtmosphereAt(double pressureHpa)
{
    Atmosphere a;
    a.pressureHpa = pressureHpa;
    a.factor = (pressureHpa / 1010.0) * (283.0 / (273.0 + TemperatureC));
    eraRefco(pressureHpa, TemperatureC, 0.5, 0.55, &a.refa, &a.refb);
    // Saemundsson's value and slope (per degree) at -1 deg, where the cubic takes over:
    // d/dh [1.02 cot(u)] with u = h + 10.3 / (h + 5.11), degrees.
    const double h = -1.0;
    const double u = (h + 10.3 / (h + 5.11)) * detail::RefractionDeg;
    const double s = std::sin(u);
    const double du = 1.0 - 10.3 / ((h + 5.11) * (h + 5.11));
    a.edge = a.factor * detail::saemundsson(h);
    a.edgeSlope = -a.factor * 1.02 / (s * s) * du * detail::RefractionDeg * (detail::RefractionDeg / 60.0);
    return a;
}

Atmosphere SiteAtmosphere(const ObserverSite &site)
{
    // Callers convert many places for one site: keep the last height's constants.
    thread_local std::int16_t lastHeight = 0;
    thread_local Atmosphere last = AtmosphereAt(1013.25);
    if (site.Altitude != lastHeight) {
        last = AtmosphereAt(1013.25 * std::exp(-double(site.Altitude) / 8150.0));
        lastHeight = site.Altitude;
    }
    return last;
}

double TrueAltitude(double apparent, const Atmosphere &a)
{
    // h + R(h) rises with a slope of 0.8..1.6: Newton's method on it, the slope taken over
    // a small step, converges in a few passes; a last fixed-point pass settles the rounding.
    double h = apparent - Refraction(apparent, a);
    for (int i = 0; i < 40; ++i) {
        const double f = h + Refraction(h, a) - apparent;
        if (std::fabs(f) < 1e-15)
            break;
        const double step = 1e-7;
        const double slope = 1.0 + (Refraction(h + step, a) - Refraction(h - step, a)) / (2.0 * step);
        h -= f / slope;
    }
    return h;
}

namespace {
// v turned by angle r (radians) in its vertical, towards the zenith for r > 0.
void turnInVertical(double v[3], const double z[3], double s, double r)
{
    const double t[3] = {z[0] - s * v[0], z[1] - s * v[1], z[2] - s * v[2]};
    const double tn = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
    if (tn < 1e-12)
        return;
    const double cr = std::cos(r), sr = std::sin(r) / tn;
    for (int i = 0; i < 3; ++i)
        v[i] = v[i] * cr + t[i] * sr;
}

double altitudeOf(const double v[3], const double z[3], double &s)
{
    s = v[0] * z[0] + v[1] * z[1] + v[2] * z[2];
    return std::asin(s < -1.0 ? -1.0 : (s > 1.0 ? 1.0 : s));
}
} // namespace

void RefractDirection(double v[3], const double zenith[3], const Atmosphere &a)
{
    double s = 0.0;
    const double h = altitudeOf(v, zenith, s);
    const double r = Refraction(h, a);
    if (r != 0.0)
        turnInVertical(v, zenith, s, r);
}

void UnrefractDirection(double v[3], const double zenith[3], const Atmosphere &a)
{
    double s = 0.0;
    const double apparent = altitudeOf(v, zenith, s);
    const double r = apparent - TrueAltitude(apparent, a);
    if (r != 0.0)
        turnInVertical(v, zenith, s, -r);
}

void SkyRefraction::refract(double &ra, double &de) const
{
    if (!on)
        return;
    double v[3];
    eraS2c(ra, de, v);
    refract(v);
    eraC2s(v, &ra, &de);
    ra = eraAnp(ra);
}

void SkyRefraction::unrefract(double &ra, double &de) const
{
    if (!on)
        return;
    double v[3];
    eraS2c(ra, de, v);
    unrefract(v);
    eraC2s(v, &ra, &de);
    ra = eraAnp(ra);
}

SkyRefraction ChartSkyRefraction(double siderealTime, double epoch, const ObserverSite &site, bool on)
{
    SkyRefraction r;
    r.on = on;
    double toDate[3][3];
    PrecessionMatrix(2451545.0 + (epoch - 2000.0) * 365.25, toDate);
    const double cl = std::cos(site.Latitude);
    const double zd[3] = {cl * std::cos(siderealTime), cl * std::sin(siderealTime), std::sin(site.Latitude)};
    for (int i = 0; i < 3; ++i)
        r.zenith[i] = toDate[0][i] * zd[0] + toDate[1][i] * zd[1] + toDate[2][i] * zd[2];
    r.atmosphere = SiteAtmosphere(site);
    return r;
}

} // namespace vur
