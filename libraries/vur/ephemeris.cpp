// Geocentric places of the Sun, Moon and planets from a theory file.
//
// Method (Astronomical Almanac, Explanatory Supplement 3rd ed. ch. 7): heliocentric
// positions from the file, light time by iteration (body at t - tau, Earth at t), then
// for the place of date the Sun's light deflection (eraLd), annual aberration (eraAb)
// with the Earth's velocity, and the IAU 2006/2000A precession-nutation matrix.
// Heliocentric positions stand for barycentric ones: the difference in the places is
// below 0.01". Magnitudes: Astronomical Almanac formulas as given by Meeus,
// Astronomical Algorithms, 2nd ed., ch. 41 (planets, Saturn with its ring tilt) and
// Allen's Astrophysical Quantities (Moon).
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <erfa.h>

#include <cmath>

namespace vur {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double KmPerAU = 149597870.7;
constexpr double LightDaysPerAU = 1.0 / 173.1446326846693; // light time of one AU, days
// Equatorial radii, km (IAU WG on cartographic coordinates 2015; the Sun's nominal).
constexpr double RadiusKm[BodyCount] = {695700.0, 2440.53, 6051.8, 3396.19, 71492.0,
                                        60268.0, 25559.0, 24764.0, 1188.3, 1737.4};

double norm(const double v[3]) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Series of the file for a body number (Moon handled apart).
int seriesOf(int body) { return body; }

double planetMagnitude(int body, double r, double delta, double phaseAngleDeg, const double helio[3],
                       const double geo[3])
{
    const double d = 5.0 * std::log10(r * delta);
    const double i = phaseAngleDeg;
    switch (body) {
    case Mercury: return -0.42 + d + 0.0380 * i - 0.000273 * i * i + 0.000002 * i * i * i;
    case Venus: return -4.40 + d + 0.0009 * i + 0.000239 * i * i - 0.00000065 * i * i * i;
    case Mars: return -1.52 + d + 0.016 * i;
    case Jupiter: return -9.40 + d + 0.005 * i;
    case Saturn: {
        // Ring tilt towards the Earth (B) and Saturnicentric longitude difference of
        // the Sun and the Earth in the ring plane (delta U); pole of Saturn (IAU).
        double pole[3];
        eraS2c(40.589 * Pi / 180.0, 83.537 * Pi / 180.0, pole);
        double toEarth[3] = {-geo[0], -geo[1], -geo[2]};
        double toSun[3] = {-helio[0], -helio[1], -helio[2]};
        const double ne = norm(toEarth), ns = norm(toSun);
        for (int k = 0; k < 3; ++k) {
            toEarth[k] /= ne;
            toSun[k] /= ns;
        }
        const double sinB = dot(pole, toEarth);
        double z[3] = {0, 0, 1};
        double u1[3], u2[3];
        eraPxp(z, pole, u1);
        double length = 0.0;
        eraPn(u1, &length, u1);
        eraPxp(pole, u1, u2);
        const double ue = std::atan2(dot(u2, toEarth), dot(u1, toEarth));
        const double us = std::atan2(dot(u2, toSun), dot(u1, toSun));
        double du = std::abs(ue - us) * 180.0 / Pi;
        if (du > 180.0)
            du = 360.0 - du;
        return -8.88 + d + 0.044 * du - 2.60 * std::abs(sinB) + 1.25 * sinB * sinB;
    }
    case Uranus: return -7.19 + d;
    case Neptune: return -6.87 + d;
    default: return -1.00 + d; // Pluto
    }
}

std::int16_t fail(std::int16_t &error, std::int16_t number)
{
    error = number;
    return -1;
}
} // namespace

std::int16_t GetSLP98Boundaries(const char *theoryPath, double &firstJd, double &lastJd, std::int16_t &error)
{
    error = 0;
    if (theoryPath == nullptr)
        return fail(error, ErrTheoryFileMissing);
    std::shared_ptr<const theory::TheoryData> data;
    switch (theory::loadCached(theoryPath, data)) {
    case theory::ReadStatus::Missing: return fail(error, ErrTheoryFileMissing);
    case theory::ReadStatus::Damaged: return fail(error, ErrTheoryFileDamaged);
    case theory::ReadStatus::Ok: break;
    }
    firstJd = data->firstJd();
    lastJd = data->lastJd();
    return 0;
}

std::int16_t EphemerisBdLEquatorial(std::int16_t /*theory*/, double firstJd, double lastJd, std::int16_t body,
                                    double julianDay, const char *theoryPath, std::int16_t frame, double *ra,
                                    double *dec, double *phase, double *diameter, double *magnitude,
                                    double *distance, std::int16_t &error)
{
    error = 0;
    if (body < -1 || body >= BodyCount || !ra || !dec || !phase || !diameter || !magnitude || !distance)
        return -1;
    if (theoryPath == nullptr)
        return fail(error, ErrTheoryFileMissing);
    std::shared_ptr<const theory::TheoryData> data;
    switch (theory::loadCached(theoryPath, data)) {
    case theory::ReadStatus::Missing: return fail(error, ErrTheoryFileMissing);
    case theory::ReadStatus::Damaged: return fail(error, ErrTheoryFileDamaged);
    case theory::ReadStatus::Ok: break;
    }
    return theory::ephemerisFromData(*data, firstJd, lastJd, body, julianDay, frame, ra, dec, phase, diameter,
                                     magnitude, distance, error);
}

std::int16_t theory::ephemerisFromData(const TheoryData &theoryData, double firstJd, double lastJd, std::int16_t body,
                                       double julianDay, std::int16_t frame, double *ra, double *dec, double *phase,
                                       double *diameter, double *magnitude, double *distance, std::int16_t &error)
{
    error = 0;
    if (body < -1 || body >= BodyCount)
        return -1;
    const theory::TheoryData *data = &theoryData;
    if (lastJd > firstJd && (julianDay < firstJd || julianDay > lastJd))
        return fail(error, ErrTheoryDateRange);
    const double tt = julianDay + DeltaT(julianDay) / 86400.0;
    if (!data->covers(tt))
        return fail(error, ErrTheoryDateRange);

    double earth[3];
    data->position(theory::EarthSeries, tt, earth);
    // Earth's velocity (AU/day) by a central difference over 0.01 day.
    double ep[3], em[3], velocity[3];
    data->position(theory::EarthSeries, tt + 0.005, ep);
    data->position(theory::EarthSeries, tt - 0.005, em);
    for (int k = 0; k < 3; ++k)
        velocity[k] = (ep[k] - em[k]) / 0.01;
    const double sunEarth = norm(earth);
    double pn[3][3];
    if (frame == 0)
        PrecessionMatrix(julianDay, pn);

    const int from = body < 0 ? 0 : body;
    const int to = body < 0 ? BodyCount - 1 : body;
    for (int b = from; b <= to; ++b) {
        double helio[3] = {0, 0, 0};
        double geo[3];
        if (b == Sun) {
            for (int k = 0; k < 3; ++k)
                geo[k] = -earth[k];
        } else {
            double tau = 0.0;
            for (int iteration = 0; iteration < 3; ++iteration) {
                if (b == Moon) {
                    double e2[3], m[3];
                    data->position(theory::EarthSeries, tt - tau, e2);
                    data->position(theory::MoonSeries, tt - tau, m);
                    for (int k = 0; k < 3; ++k)
                        helio[k] = e2[k] + m[k];
                } else {
                    data->position(seriesOf(b), tt - tau, helio);
                }
                for (int k = 0; k < 3; ++k)
                    geo[k] = helio[k] - earth[k];
                tau = norm(geo) * LightDaysPerAU;
            }
        }
        double delta = norm(geo);
        double p[3] = {geo[0] / delta, geo[1] / delta, geo[2] / delta};
        if (frame == 0) {
            double p1[3] = {p[0], p[1], p[2]};
            double e[3] = {earth[0] / sunEarth, earth[1] / sunEarth, earth[2] / sunEarth};
            if (b != Sun && b != Moon) {
                const double r = norm(helio);
                double q[3] = {helio[0] / r, helio[1] / r, helio[2] / r};
                eraLd(1.0, p, q, e, sunEarth, 1e-9, p1);
            }
            double v[3] = {velocity[0] * LightDaysPerAU, velocity[1] * LightDaysPerAU, velocity[2] * LightDaysPerAU};
            const double bm1 = std::sqrt(1.0 - dot(v, v));
            double p2[3];
            eraAb(p1, v, sunEarth, bm1, p2);
            eraRxp(pn, p2, p);
        }
        if (b == Moon) {
            // The Moon's distance is the geocentric one; the Earth's own motion during
            // the light time moves the direction, not the distance.
            double m[3];
            data->position(theory::MoonSeries, tt - delta * LightDaysPerAU, m);
            delta = norm(m);
        }
        double a = 0.0, d = 0.0;
        eraC2s(p, &a, &d);
        ra[b] = eraAnp(a);
        dec[b] = d;
        distance[b] = delta;
        diameter[b] = 2.0 * std::asin(std::min(1.0, RadiusKm[b] / (delta * KmPerAU)));
        if (b == Sun) {
            phase[b] = 1.0;
            magnitude[b] = -26.74 + 5.0 * std::log10(delta);
            continue;
        }
        // Phase angle at the body between the Sun and the Earth.
        const double r = norm(helio);
        double cosi = dot(helio, geo) / (r * norm(geo));
        cosi = std::max(-1.0, std::min(1.0, cosi));
        phase[b] = (1.0 + cosi) / 2.0;
        const double phaseAngle = std::acos(cosi) * 180.0 / Pi;
        if (b == Moon)
            magnitude[b] = 0.23 + 5.0 * std::log10(r * delta) + 0.026 * phaseAngle
                           + 4.0e-9 * std::pow(phaseAngle, 4);
        else
            magnitude[b] = planetMagnitude(b, r, delta, phaseAngle, helio, geo);
    }
    return 0;
}

} // namespace vur
