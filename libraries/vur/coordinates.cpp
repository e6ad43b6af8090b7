// Precession-nutation, horizontal coordinates with refraction, parallax, separation.
#include "vur/vur.h"
#include "vur/refraction.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace vur {

namespace {
constexpr double MjdZero = 2400000.5;
constexpr double Pi = 3.14159265358979323846;
constexpr double DegToRad = Pi / 180.0;
constexpr double MetresPerAU = 149597870700.0;

// One switch for the whole process, holding only 0 or 1. Equa2Horiz and Horiz2Equa each read it at
// their own call, so a conversion and its inverse agree only if it is not changed between them.
std::atomic<std::int16_t> g_refractionOn{0};

// A single entry per thread, so no lock is needed. Asking for two dates in turn rebuilds the
// matrix at every call.
struct MatrixCache {
    double julianDay = -1.0;
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
thread_local MatrixCache t_precession;
} // namespace

void PrecessionMatrix(double julianDay, double m[3][3])
{
    if (julianDay != t_precession.julianDay) {
        // eraPnm06a's construction with the nutation read from NutationAt.
        const double tt = julianDay - MjdZero + DeltaT(julianDay) / 86400.0;
        double gamb = 0, phib = 0, psib = 0, epsa = 0;
        // The date goes in as two parts to keep the small one precise: Julian day 2451545.0
        // becomes MjdZero and 51544.5, plus Delta T turned from seconds into days.
        eraPfw06(MjdZero, tt, &gamb, &phib, &psib, &epsa);
        double dpsi = 0, deps = 0;
        NutationAnglesAt(MjdZero + tt, dpsi, deps);
        eraFw2m(gamb, phib, psib + dpsi, epsa + deps, t_precession.m);
        // The key is set after the matrix is filled, so a matching date means a finished matrix.
        t_precession.julianDay = julianDay;
    }
    std::memcpy(m, t_precession.m, sizeof(t_precession.m));
}

// Rotates the direction as a unit vector. Direction -1 applies the transpose, which for a rotation
// is the inverse; every other value applies the matrix itself.
std::int16_t Precession(double julianDay, std::int16_t direction, double ra, double dec, double &raOut,
                        double &decOut)
{
    double m[3][3];
    PrecessionMatrix(julianDay, m);
    double v[3], w[3];
    eraS2c(ra, dec, v);
    if (direction == -1)
        eraTrxp(m, v, w);
    else
        eraRxp(m, v, w);
    double a = 0.0, d = 0.0;
    eraC2s(w, &a, &d);
    raOut = eraAnp(a);
    decOut = d;
    return 0;
}

void UpdateRefractionInDLL(std::int16_t on) { g_refractionOn.store(on != 0 ? 1 : 0); }
std::int16_t RefractionInDLL() { return g_refractionOn.load(); }

std::int16_t Equa2Horiz(std::int16_t azimuthOrigin, double ra, double dec, double siderealTime,
                        const ObserverSite &site, double &azimuth, double &altitude)
{
    double az = 0.0, el = 0.0;
    eraHd2ae(siderealTime - ra, dec, site.Latitude, &az, &el);
    if (g_refractionOn.load() != 0)
        el = ApparentAltitude(el, SiteAtmosphere(site));
    // ERFA counts azimuth from north through east. A nonzero origin turns it by half a circle: 270
    // degrees becomes 450, which eraAnp brings back to 90.
    if (azimuthOrigin != 0)
        az = eraAnp(az + Pi);
    azimuth = az;
    altitude = el;
    return 0;
}

// Undoes Equa2Horiz in reverse order, removing refraction before the rotation. There is no origin
// argument: the azimuth must be counted from north.
std::int16_t Horiz2Equa(double azimuth, double altitude, double siderealTime, const ObserverSite &site,
                        double &ra, double &dec)
{
    const double el = g_refractionOn.load() != 0 ? TrueAltitude(altitude, SiteAtmosphere(site)) : altitude;
    double ha = 0.0, d = 0.0;
    eraAe2hd(azimuth, el, site.Latitude, &ha, &d);
    ra = eraAnp(siderealTime - ha);
    dec = d;
    return 0;
}

std::int16_t ParallaxObserver(const ObserverSite &site, double siderealTime, double observer[3])
{
    double xyz[3] = {0, 0, 0};
    if (eraGd2gc(ERFA_WGS84, -site.Longitude, site.Latitude, static_cast<double>(site.Altitude), xyz) != 0)
        return -1;
    // Only the distance from the Earth's axis is kept, which drops the longitude; the sidereal
    // time gives the direction instead, so it must be the local one.
    const double rhoCos = std::hypot(xyz[0], xyz[1]) / MetresPerAU;
    observer[0] = rhoCos * std::cos(siderealTime);
    observer[1] = rhoCos * std::sin(siderealTime);
    observer[2] = xyz[2] / MetresPerAU;
    return 0;
}

std::int16_t ParallaxFromObserver(const double observer[3], double distanceAU, double ra, double dec,
                                  double &raOut, double &decOut)
{
    // Written as a negated test so that a NaN distance is refused too. The position is then handed
    // back unchanged with -1.
    if (!(distanceAU > 0.0)) {
        raOut = ra;
        decOut = dec;
        return -1;
    }
    double body[3];
    eraS2c(ra, dec, body);
    // Both vectors are in AU. An observer 6378 km off at right angles to a body at 1 AU shifts it
    // by about 8.8 arc seconds.
    for (int k = 0; k < 3; ++k)
        body[k] = body[k] * distanceAU - observer[k];
    double a = 0.0, d = 0.0;
    eraC2s(body, &a, &d);
    raOut = eraAnp(a);
    decOut = d;
    return 0;
}

std::int16_t Parallax(const ObserverSite &site, double distanceAU, double siderealTime, double ra,
                      double dec, double &raOut, double &decOut)
{
    double observer[3];
    if (!(distanceAU > 0.0) || ParallaxObserver(site, siderealTime, observer) != 0) {
        raOut = ra;
        decOut = dec;
        return -1;
    }
    return ParallaxFromObserver(observer, distanceAU, ra, dec, raOut, decOut);
}

double AngularDistance(double ra1, double dec1, double ra2, double dec2)
{
    return eraSeps(ra1, dec1, ra2, dec2);
}

} // namespace vur
