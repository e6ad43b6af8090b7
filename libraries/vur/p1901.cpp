// The orbit view's heliocentric theory: VSOP87 through a theory file's Chebyshev
// fit, Pluto by Meeus ch. 37 or mean elements.
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"

#include <libnova/libnova.h>

#include <cmath>
#include <memory>

namespace vur {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
// The FK5 obliquity of J2000 that the theory files were rotated with (theoryfile.cpp).
constexpr double ObliquityJ2000 = 84381.448 / 3600.0 * Deg;
// Validity of Meeus' Pluto series (Julian days of 1885 Jan 1 and 2099 Dec 31).
constexpr double PlutoFirst = 2409543.5;
constexpr double PlutoLast = 2488068.5;

// The fast form in use; set by InitP1901 on the window thread.
std::shared_ptr<const theory::TheoryData> &fastForm()
{
    static std::shared_ptr<const theory::TheoryData> data;
    return data;
}

void toSpherical(const double ecl[3], double &latitude, double &longitude, double &radius)
{
    radius = std::sqrt(ecl[0] * ecl[0] + ecl[1] * ecl[1] + ecl[2] * ecl[2]);
    longitude = std::atan2(ecl[1], ecl[0]);
    if (longitude < 0.0)
        longitude += 2.0 * Pi;
    latitude = radius > 0.0 ? std::asin(ecl[2] / radius) : 0.0;
}

void fullSeries(int body, double jd, ln_helio_posn &h)
{
    switch (body) {
    case 1: ln_get_mercury_helio_coords(jd, &h); break;
    case 2: ln_get_venus_helio_coords(jd, &h); break;
    case 3: ln_get_earth_helio_coords(jd, &h); break;
    case 4: ln_get_mars_helio_coords(jd, &h); break;
    case 5: ln_get_jupiter_helio_coords(jd, &h); break;
    case 6: ln_get_saturn_helio_coords(jd, &h); break;
    case 7: ln_get_uranus_helio_coords(jd, &h); break;
    default: ln_get_neptune_helio_coords(jd, &h); break;
    }
    ln_vsop87_to_fk5(&h, 2451545.0);
}

// Pluto from J2000 mean elements and their rates per Julian century (E. M. Standish,
// "Keplerian elements for approximate positions of the major planets", JPL, table 1).
void plutoMeanElements(double jd, double ecl[3])
{
    const double t = (jd - 2451545.0) / 36525.0;
    const double a = 39.48211675 - 0.00031596 * t;
    const double e = 0.24882730 + 0.00005170 * t;
    const double inc = (17.14001206 + 0.00004818 * t) * Deg;
    const double meanLongitude = 238.92903833 + 145.20780515 * t;
    const double perihelion = 224.06891629 - 0.04062942 * t;
    const double node = (110.30393684 - 0.01183482 * t) * Deg;
    const double m = (meanLongitude - perihelion) * Deg;
    const double w = (perihelion * Deg) - node;
    const double ecc = SolveKeplerEquation(m, e);
    const double xp = a * (std::cos(ecc) - e), yp = a * std::sqrt(1.0 - e * e) * std::sin(ecc);
    const double cw = std::cos(w), sw = std::sin(w), cn = std::cos(node), sn = std::sin(node);
    const double ci = std::cos(inc), si = std::sin(inc);
    ecl[0] = (cw * cn - sw * sn * ci) * xp + (-sw * cn - cw * sn * ci) * yp;
    ecl[1] = (cw * sn + sw * cn * ci) * xp + (-sw * sn + cw * cn * ci) * yp;
    ecl[2] = sw * si * xp + cw * si * yp;
}
} // namespace

std::int16_t InitP1901(const char *theoryPath)
{
    fastForm().reset();
    if (theoryPath == nullptr || *theoryPath == '\0')
        return -1;
    std::shared_ptr<const theory::TheoryData> data;
    if (theory::loadCached(theoryPath, data) != theory::ReadStatus::Ok)
        return -1;
    fastForm() = data;
    return 0;
}

std::int16_t InitP1901()
{
    const std::string path = theory::lastLoadedPath();
    return InitP1901(path.c_str());
}

std::int16_t HelioCoordinatesP1901(std::int16_t body, double days, double &latitude, double &longitude,
                                   double &radius)
{
    latitude = longitude = radius = 0.0;
    if (body < 0 || body > 9)
        return -1;
    if (body == 0)
        return 0;
    const double jd = days + P1901Origin;
    double ecl[3];
    if (body == 9) {
        if (jd >= PlutoFirst && jd <= PlutoLast) {
            ln_helio_posn h{};
            ln_get_pluto_helio_coords(jd, &h);
            latitude = h.B * Deg;
            longitude = h.L * Deg;
            radius = h.R;
            return 0;
        }
        plutoMeanElements(jd, ecl);
        toSpherical(ecl, latitude, longitude, radius);
        return 0;
    }
    const auto &data = fastForm();
    if (data && data->covers(jd)) {
        // Series of the file: 0 Earth, 1 Mercury, 2 Venus, 3 Mars .. 7 Neptune.
        const int series = body == 3 ? theory::EarthSeries : (body < 3 ? body : body - 1);
        double eq[3];
        data->position(series, jd, eq);
        const double c = std::cos(ObliquityJ2000), s = std::sin(ObliquityJ2000);
        ecl[0] = eq[0];
        ecl[1] = c * eq[1] + s * eq[2];
        ecl[2] = -s * eq[1] + c * eq[2];
        toSpherical(ecl, latitude, longitude, radius);
        return 0;
    }
    ln_helio_posn h{};
    fullSeries(body, jd, h);
    latitude = h.B * Deg;
    longitude = h.L * Deg;
    radius = h.R;
    return 0;
}

} // namespace vur
