// Asteroid and comet places: two-body orbit, light time, Earth from the planetary theory.
#include "vur/acposition.h"

#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <cmath>
#include <limits>

namespace vur {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
// Obliquity of the ecliptic at J2000, 84381.448" (IAU 1976, the VSOP87 frame's).
constexpr double Eps0 = 84381.448 / 3600.0 * Pi / 180.0;
const double CosEps = std::cos(Eps0), SinEps = std::sin(Eps0);
constexpr double LightDaysPerAU = 0.0057755183; // days (Meeus eq. 33.3)
constexpr double CAUPerDay = 1.0 / LightDaysPerAU;

void eclipticToEquatorial(const double e[3], double q[3])
{
    q[0] = e[0];
    q[1] = e[1] * CosEps - e[2] * SinEps;
    q[2] = e[1] * SinEps + e[2] * CosEps;
}

void earthAt(double jdTT, double out[3])
{
    double lat = 0, lon = 0, r = 0;
    HelioCoordinatesP1901(3, jdTT - P1901Origin, lat, lon, r);
    const double e[3] = {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
    eclipticToEquatorial(e, out);
}


std::int16_t helioEquatorial(std::int16_t isAsteroid, const OrbitalElements &elements,
                             const OrbitOrientation &orientation, double julianDayTT, double position[3])
{
    double e[3] = {}, nu = 0;
    if (CometAsteroidEcliRect(isAsteroid == 1 ? 1 : 0, julianDayTT, elements, orientation, e[0], e[1], e[2], nu) != 0)
        return -1;
    eclipticToEquatorial(e, position);
    return 0;
}
} // namespace

std::int16_t ACHelioEquatorial(std::int16_t isAsteroid, const OrbitalElements &elements, double julianDayTT,
                               double position[3])
{
    return helioEquatorial(isAsteroid, elements, OrientationOf(elements), julianDayTT, position);
}

std::int16_t PrepareACPositionContext(std::int16_t equinoxOfDate, std::int16_t topocentric, double julianDay,
                                      const ObserverSite &site, double centreRA, double centreDE, double field,
                                      double rotation, std::int16_t mirror, const char *theoryPath,
                                      ACPositionContext &c, const SkyRefraction &refraction)
{
    if (theoryPath && *theoryPath)
        InitP1901(theoryPath);
    else
        InitP1901();
    return PrepareACPositionInstant(equinoxOfDate, topocentric, julianDay, site, centreRA, centreDE, field, rotation,
                                    mirror, c, refraction);
}

namespace {
// The squared chart-plane radius beyond which refraction cannot bring a place into a view of
// larger side `field` (radians) nor within a pick of it. The view's corners lie within a
// radius of sqrt(2) (the larger side spans -1..1) and a pick reaches 0.03 beyond: 1.5 covers
// both. The largest lift is R(-1 deg), 0.67 degree at sea level (0.70 at 400 m below it); 1
// degree of margin covers every site. The stereographic radius of an angle c from the centre
// is tan(c / 2) / tan(field / 4) (projection.h).
double refractionRadius2(double field)
{
    const double q = std::tan(field / 4.0);
    if (!(q > 0.0) || !std::isfinite(q))
        return std::numeric_limits<double>::infinity();
    const double reach = 2.0 * std::atan(1.5 * q) + Pi / 180.0;
    if (reach >= Pi)
        return std::numeric_limits<double>::infinity();
    const double r = std::tan(reach / 2.0) / q;
    return r * r;
}
} // namespace

void ACChartPoint(const ACPositionContext &c, double ra, double de, double &x, double &y)
{
    Equa2XY(ra, de, c.CentreRA, c.CentreDE, c.Field, c.Rotation, c.Mirror, x, y);
    if (!c.Refraction.on || !(x * x + y * y < c.RefractionRadius2))
        return;
    // The direction raised and projected as it stands (what SkyRefraction::refract and
    // Equa2XY do through right ascension and declination, to rounding).
    const double cd = std::cos(de);
    double v[3] = {cd * std::cos(ra), cd * std::sin(ra), std::sin(de)};
    c.Refraction.refract(v);
    c.Projection.projectUnit(v, &x, &y);
}

std::int16_t PrepareACPositionInstant(std::int16_t equinoxOfDate, std::int16_t topocentric, double julianDay,
                                      const ObserverSite &site, double centreRA, double centreDE, double field,
                                      double rotation, std::int16_t mirror, ACPositionContext &c,
                                      const SkyRefraction &refraction)
{
    c.EquinoxOfDate = equinoxOfDate == 1 ? 1 : 0;
    c.Topocentric = topocentric == 1 ? 1 : 0;
    c.JulianDayUT = julianDay;
    c.JulianDayTT = julianDay + DeltaT(julianDay) / 86400.0;
    earthAt(c.JulianDayTT, c.Earth);
    // The Earth's velocity (aberration) and the rotation to the date serve the place of date
    // only; the J2000 place, the chart's usual frame, needs neither.
    if (c.EquinoxOfDate == 1) {
        double before[3], after[3];
        earthAt(c.JulianDayTT - 0.05, before);
        earthAt(c.JulianDayTT + 0.05, after);
        for (int i = 0; i < 3; ++i)
            c.EarthVelocity[i] = (after[i] - before[i]) / 0.1;
        PrecessionMatrix(julianDay, c.ToDate);
    }
    // The site serves the topocentric place only. Of date, the sidereal time takes the
    // nutation of the rotation already computed; for the J2000 place, the IAU 2000B nutation
    // (within 25 mas, i.e. the site placed within 1e-11 AU) spares the full series per instant.
    if (c.Topocentric == 1) {
        c.SiderealTime = c.EquinoxOfDate == 1 ? SideralTime2(julianDay, site.Longitude, c.ToDate)
                                              : SideralTimeForSite(julianDay, site.Longitude);
        c.ObserverKnown = ParallaxObserver(site, c.SiderealTime, c.Observer) == 0 ? 1 : 0;
    } else {
        c.SiderealTime = 0.0;
        c.ObserverKnown = 0;
    }
    c.Site = site;
    c.CentreRA = centreRA;
    c.CentreDE = centreDE;
    c.Field = field;
    c.Rotation = rotation;
    c.Mirror = mirror;
    c.Refraction = refraction;
    // Only a raised place is projected from its direction (ACChartPoint): without refraction
    // the projection is not wanted, and a trajectory prepares one context per sample date.
    if (refraction.on)
        c.Projection.reset(centreRA, centreDE, field, rotation, mirror);
    c.RefractionRadius2 = refraction.on ? refractionRadius2(field) : 0.0;
    return 0;
}

std::int16_t ComputeACPlaceAt(const ACPositionContext &c, std::int16_t isAsteroid, const OrbitalElements &elements,
                              float h, float g, std::int16_t magnitudeLaw, ACPlace &place)
{
    return ComputeACPlaceAt(c, isAsteroid, elements, OrientationOf(elements), h, g, magnitudeLaw, place);
}

std::int16_t ComputeACPlaceAt(const ACPositionContext &c, std::int16_t isAsteroid, const OrbitalElements &elements,
                              const OrbitOrientation &orientation, float h, float g, std::int16_t magnitudeLaw,
                              ACPlace &place)
{
    double p[3] = {}, rho[3] = {};
    double delta = 0.0, tau = 0.0;
    // Light time (Meeus ch. 33): the object where it was when the light left it. The second
    // evaluation at t - D/c leaves a light-time error of (dD/dt / c) tau, below 1e-7 day.
    for (int i = 0; i < 2; ++i) {
        if (helioEquatorial(isAsteroid, elements, orientation, c.JulianDayTT - tau, p) != 0)
            return -1;
        for (int k = 0; k < 3; ++k)
            rho[k] = p[k] - c.Earth[k];
        delta = std::sqrt(rho[0] * rho[0] + rho[1] * rho[1] + rho[2] * rho[2]);
        tau = LightDaysPerAU * delta;
    }
    if (!(delta > 0.0) || !std::isfinite(delta))
        return -1;
    double u[3] = {rho[0] / delta, rho[1] / delta, rho[2] / delta};
    if (c.EquinoxOfDate == 1) {
        // Annual aberration to first order, then precession and nutation.
        for (int k = 0; k < 3; ++k)
            u[k] += c.EarthVelocity[k] / CAUPerDay;
        const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        const double v[3] = {u[0] / n, u[1] / n, u[2] / n};
        for (int k = 0; k < 3; ++k)
            u[k] = c.ToDate[k][0] * v[0] + c.ToDate[k][1] * v[1] + c.ToDate[k][2] * v[2];
    }
    double ra = std::atan2(u[1], u[0]);
    if (ra < 0)
        ra += TwoPi;
    // atan2 rather than asin: as accurate near the poles as elsewhere.
    double de = std::atan2(u[2], std::sqrt(u[0] * u[0] + u[1] * u[1]));
    if (c.Topocentric == 1 && c.ObserverKnown == 1) {
        double ta = ra, td = de;
        if (ParallaxFromObserver(c.Observer, delta, ra, de, ta, td) == 0) {
            ra = ta;
            de = td;
        }
    }
    ACChartPoint(c, ra, de, place.X, place.Y);
    place.RA = ra;
    place.DE = de;
    place.Distance = delta;
    place.Magnitude = ACNotComputed;
    if (h != -1000.0F) {
        const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (magnitudeLaw == MagnitudeLawComet) {
            const double n = g == -1000.0F ? 4.0 : g;
            place.Magnitude = h + 5.0 * std::log10(delta) + 2.5 * n * std::log10(r);
        } else {
            // H, G system (Bowell et al. 1989; Meeus eq. 33.14).
            const double big = std::sqrt(c.Earth[0] * c.Earth[0] + c.Earth[1] * c.Earth[1] + c.Earth[2] * c.Earth[2]);
            double cb = (r * r + delta * delta - big * big) / (2.0 * r * delta);
            cb = std::max(-1.0, std::min(1.0, cb));
            const double t = std::tan(std::acos(cb) / 2.0);
            const double gg = g == -1000.0F ? 0.15 : g;
            const double phi1 = std::exp(-3.33 * std::pow(t, 0.63));
            const double phi2 = std::exp(-1.87 * std::pow(t, 1.22));
            const double phase = (1.0 - gg) * phi1 + gg * phi2;
            place.Magnitude = h + 5.0 * std::log10(r * delta) - (phase > 0 ? 2.5 * std::log10(phase) : 0.0);
        }
    }
    return 0;
}

std::int16_t ComputeACObjectPositionAt(const ACPositionContext &c, std::int16_t isAsteroid,
                                       const OrbitalElements &elements, float h, float g, std::int16_t magnitudeLaw,
                                       float &raOut, float &deOut, float &xOut, float &yOut, float &magnitude,
                                       float &distance)
{
    ACPlace place;
    if (ComputeACPlaceAt(c, isAsteroid, elements, h, g, magnitudeLaw, place) != 0)
        return -1;
    raOut = static_cast<float>(place.RA);
    deOut = static_cast<float>(place.DE);
    xOut = static_cast<float>(place.X);
    yOut = static_cast<float>(place.Y);
    distance = static_cast<float>(place.Distance);
    magnitude = static_cast<float>(place.Magnitude);
    return 0;
}

std::int16_t ComputeACObjectPosition(std::int16_t, std::int16_t isAsteroid, std::int16_t equinoxOfDate,
                                     std::int16_t topocentric, const OrbitalElements &elements, float h, float g,
                                     std::int16_t magnitudeLaw, double julianDay, const ObserverSite &site,
                                     double centreRA, double centreDE, double field, double rotation,
                                     std::int16_t mirror, double, const char *theoryPath, float &ra, float &de,
                                     float &x, float &y, float &magnitude, float &distance,
                                     const SkyRefraction &refraction)
{
    ACPositionContext c;
    PrepareACPositionContext(equinoxOfDate, topocentric, julianDay, site, centreRA, centreDE, field, rotation, mirror,
                             theoryPath, c, refraction);
    return ComputeACObjectPositionAt(c, isAsteroid, elements, h, g, magnitudeLaw, ra, de, x, y, magnitude, distance);
}

} // namespace vur
