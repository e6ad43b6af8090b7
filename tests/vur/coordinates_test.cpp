// Precession-nutation, horizontal coordinates, refraction, parallax, separations.
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Arcsec = Pi / (180.0 * 3600.0);
double deg(double d) { return d * Pi / 180.0; }

// Restores the library's refraction switch after a test.
struct RefractionGuard {
    std::int16_t saved = vur::RefractionInDLL();
    ~RefractionGuard() { vur::UpdateRefractionInDLL(saved); }
};

TEST(Precession, RoundTripIsExactAndTheShiftIsTheExpectedSize)
{
    const double jd = 2460676.5; // 2025 Jan 1
    const struct {
        const char *name;
        double ra, dec;
    } rows[] = {{"equator", deg(10.0), 0.0}, {"near the pole", deg(37.95), deg(89.26)}, {"south", deg(250.0), deg(-60.0)}};
    for (const auto &r : rows) {
        double ra = 0, dec = 0, ra2 = 0, dec2 = 0;
        vur::Precession(jd, 1, r.ra, r.dec, ra, dec);
        vur::Precession(jd, -1, ra, dec, ra2, dec2);
        EXPECT_LT(vur::AngularDistance(r.ra, r.dec, ra2, dec2), 1e-6 * Arcsec) << r.name;
        // 25 years of general precession (50.3"/yr) move a point by up to ~1260".
        const double moved = vur::AngularDistance(r.ra, r.dec, ra, dec) / Arcsec;
        EXPECT_GT(moved, 100.0) << r.name;
        EXPECT_LT(moved, 1300.0) << r.name;
    }
    // The equinox moves along the ecliptic: at J2000 + 25 years the J2000 equinox
    // has a right ascension of date of about 25 * 46.1" = 1153" (general precession
    // in right ascension, IAU 2006) plus the nutation in right ascension (< 18").
    double ra = 0, dec = 0;
    vur::Precession(jd, 1, 0.0, 0.0, ra, dec);
    EXPECT_NEAR(ra / Arcsec, 1152.0, 20.0);
}

TEST(Horizontal, KnownDirectionsAndRoundTrips)
{
    RefractionGuard guard;
    vur::UpdateRefractionInDLL(0);
    vur::ObserverSite site;
    site.Latitude = deg(48.8);
    const double lst = deg(75.0);
    double az = 0, alt = 0;
    // On the meridian the star culminates at 90 - (lat - dec), due south.
    vur::Equa2Horiz(0, lst, deg(20.0), lst, site, az, alt);
    EXPECT_NEAR(alt, deg(90.0 - 48.8 + 20.0), 1e-12);
    EXPECT_NEAR(az, deg(180.0), 1e-12);
    vur::Equa2Horiz(1, lst, deg(20.0), lst, site, az, alt);
    EXPECT_NEAR(az, 0.0, 1e-12); // azimuth from the south
    // The pole is at the latitude's altitude, due north.
    vur::Equa2Horiz(0, 1.0, deg(90.0), lst, site, az, alt);
    EXPECT_NEAR(alt, deg(48.8), 1e-12);

    for (std::int16_t refraction : {0, 1}) {
        vur::UpdateRefractionInDLL(refraction);
        for (double a : {-5.0, -0.6, 0.0, 3.0, 12.0, 17.0, 45.0, 89.0}) {
            double ra = 0, dec = 0, az2 = 0, alt2 = 0;
            vur::Horiz2Equa(deg(123.0), deg(a), lst, site, ra, dec);
            vur::Equa2Horiz(0, ra, dec, lst, site, az2, alt2);
            EXPECT_NEAR(alt2, deg(a), 1e-10) << "refraction " << refraction << " altitude " << a;
            EXPECT_NEAR(az2, deg(123.0), 1e-9) << "refraction " << refraction << " altitude " << a;
        }
    }
}

TEST(Refraction, StandardValues)
{
    RefractionGuard guard;
    vur::ObserverSite site; // sea level
    site.Latitude = 0.0;
    // A star on the prime vertical at the equator: altitude = 90 - hour angle.
    auto refraction = [&](double trueAltDeg) {
        double az = 0, on = 0, off = 0;
        const double ha = deg(90.0 - trueAltDeg);
        vur::UpdateRefractionInDLL(0);
        vur::Equa2Horiz(0, -ha, 0.0, 0.0, site, az, off);
        vur::UpdateRefractionInDLL(1);
        vur::Equa2Horiz(0, -ha, 0.0, 0.0, site, az, on);
        return (on - off) / Arcsec;
    };
    // Astronomical Almanac / Meeus ch. 16: about 58" at 45 degrees, 5.3' at 10
    // degrees, and the true altitude -0.57 degrees rises to the apparent horizon.
    EXPECT_NEAR(refraction(45.0), 58.0, 2.0);
    EXPECT_NEAR(refraction(10.0), 5.3 * 60.0, 10.0);
    EXPECT_NEAR(refraction(-0.5667), 0.5667 * 3600.0, 180.0);
    EXPECT_NEAR(refraction(90.0), 0.0, 0.01);
    EXPECT_EQ(refraction(-10.0), 0.0);
}

TEST(Parallax, MoonOnTheHorizonShiftsByItsHorizontalParallax)
{
    vur::ObserverSite site; // equator, sea level
    const double moonAU = 384400.0 / 149597870.7;
    double ra = 0, dec = 0;
    // Hour angle 90 degrees (setting in the west): the whole parallax acts in RA.
    vur::Parallax(site, moonAU, deg(90.0), 0.0, 0.0, ra, dec);
    const double expected = std::asin(6378.137 / 384400.0);
    EXPECT_NEAR(vur::AngularDistance(0.0, 0.0, ra, dec), expected, 2.0 * Arcsec);
    // At the zenith there is no shift.
    vur::Parallax(site, moonAU, deg(40.0), deg(40.0), 0.0, ra, dec);
    EXPECT_LT(vur::AngularDistance(deg(40.0), 0.0, ra, dec), 1e-6 * Arcsec);
    EXPECT_EQ(vur::Parallax(site, 0.0, 0.0, 1.0, 0.5, ra, dec), -1);
    EXPECT_EQ(ra, 1.0);
}

TEST(AngularDistance, Table)
{
    const struct {
        const char *name;
        double ra1, de1, ra2, de2, expected;
    } rows[] = {
        {"same point", 1.0, 0.5, 1.0, 0.5, 0.0},
        {"pole to equator", 0.0, deg(90.0), deg(123.0), 0.0, deg(90.0)},
        {"antipodes", 0.0, 0.0, deg(180.0), 0.0, deg(180.0)},
        {"across 0h", deg(359.0), 0.0, deg(1.0), 0.0, deg(2.0)},
        // Meeus example 17.a: Arcturus and Spica, 32.7930 degrees.
        {"Arcturus-Spica", deg(213.9154), deg(19.1825), deg(201.2983), deg(-11.1614), deg(32.7930)},
        {"one arcsecond", 0.0, 0.0, 0.0, Arcsec, Arcsec},
    };
    for (const auto &r : rows)
        EXPECT_NEAR(vur::AngularDistance(r.ra1, r.de1, r.ra2, r.de2), r.expected, 1e-4 * Pi / 180.0 * (r.expected > 1e-3 ? 1 : 1e-6))
            << r.name;
}

} // namespace
