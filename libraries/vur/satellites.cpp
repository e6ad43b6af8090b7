// Offsets of planetary satellites from their planet, for the chart's satellite marks.
#include "vur/satellites_internal.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <erfa.h>
#include <libnova/libnova.h>

#include <cmath>

namespace vur {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr double KmPerAU = 149597870.7;
constexpr double LightDaysPerAU = 1.0 / 173.1446326846693;
constexpr double RadToArcsec = 180.0 * 3600.0 / Pi;
// FK5 obliquity of J2000: the frame of libnova's VSOP87 after its FK5 correction.
constexpr double ObliquityJ2000 = 84381.448 / 3600.0 * Deg;

// Heliocentric J2000 equatorial position (AU) from libnova's VSOP87.
void helioEquatorial(int planetCode, double jde, double out[3])
{
    ln_helio_posn h{};
    switch (planetCode) {
    case -1: ln_get_earth_helio_coords(jde, &h); break;
    case 0: ln_get_mars_helio_coords(jde, &h); break;
    case 1: ln_get_jupiter_helio_coords(jde, &h); break;
    case 2: ln_get_saturn_helio_coords(jde, &h); break;
    default: ln_get_uranus_helio_coords(jde, &h); break;
    }
    ln_vsop87_to_fk5(&h, 2451545.0);
    const double l = h.L * Deg, b = h.B * Deg;
    const double x = h.R * std::cos(b) * std::cos(l), y = h.R * std::cos(b) * std::sin(l), z = h.R * std::sin(b);
    const double c = std::cos(ObliquityJ2000), s = std::sin(ObliquityJ2000);
    out[0] = x;
    out[1] = c * y - s * z;
    out[2] = s * y + c * z;
}
} // namespace

std::int16_t SatellitePositionsIMCCE(const DateRecord &date, std::int16_t planetCode, double *raOffsets,
                                     double *decOffsets, std::int16_t &error)
{
    error = 0;
    if (planetCode < 0 || planetCode > 3 || raOffsets == nullptr || decOffsets == nullptr) {
        error = ErrSatelliteTheory;
        return 0;
    }
    const double jd = Date2JulianDay(date);
    const double jde = jd + DeltaT(jd) / 86400.0;
    double earth[3], planet[3], geo[3] = {0, 0, 0};
    helioEquatorial(-1, jde, earth);
    double tau = 0.0;
    for (int i = 0; i < 3; ++i) {
        helioEquatorial(planetCode, jde - tau, planet);
        for (int k = 0; k < 3; ++k)
            geo[k] = planet[k] - earth[k];
        tau = std::sqrt(geo[0] * geo[0] + geo[1] * geo[1] + geo[2] * geo[2]) * LightDaysPerAU;
    }
    double km[8][3] = {};
    const double retarded = jde - tau;
    switch (planetCode) {
    case 0: satellites::mars(retarded, km); break;
    case 1: satellites::jupiter(retarded, km); break;
    case 2: satellites::saturn(retarded, km); break;
    default: satellites::uranus(retarded, km); break;
    }
    double ra0 = 0.0, dec0 = 0.0;
    eraC2s(geo, &ra0, &dec0);
    for (int i = 0; i < SatelliteCount[planetCode]; ++i) {
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = geo[k] + km[i][k] / KmPerAU;
        double ra = 0.0, dec = 0.0;
        eraC2s(p, &ra, &dec);
        raOffsets[i] = std::remainder(ra - ra0, 2.0 * Pi) * RadToArcsec;
        decOffsets[i] = (dec - dec0) * RadToArcsec;
    }
    return 1;
}

} // namespace vur
