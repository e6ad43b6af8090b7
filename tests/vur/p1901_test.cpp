// The orbit view's heliocentric theory against Meeus' worked examples and against the
// full VSOP87 series of libnova.
#include "theoryfixture.h"

#include "vur/solarsystem.h"
#include "vur/theoryfile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <erfa.h>
#include <libnova/libnova.h>

#include <array>
#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr double Arcsec = Deg / 3600.0;

struct Helio {
    double b = 0, l = 0, r = 0;
};
Helio p1901(int body, double jd)
{
    Helio h;
    EXPECT_EQ(vur::HelioCoordinatesP1901(static_cast<std::int16_t>(body), jd - vur::P1901Origin, h.b, h.l, h.r), 0);
    return h;
}

// Angle between two heliocentric directions, arcseconds.
double separation(const Helio &a, double l, double b)
{
    return eraSepp(std::array<double, 3>{std::cos(a.b) * std::cos(a.l), std::cos(a.b) * std::sin(a.l), std::sin(a.b)}.data(),
                   std::array<double, 3>{std::cos(b) * std::cos(l), std::cos(b) * std::sin(l), std::sin(b)}.data())
           / Arcsec;
}

// 1990 to 1996.
struct P1901Range {
    static constexpr double First = 2447892.5, Last = 2450083.5;
};
class P1901 : public qor::test::TheoryFileTest<P1901Range> {};

TEST_F(P1901, MeeusExamples)
{
    ASSERT_EQ(vur::InitP1901(file().c_str()), 0);
    // Meeus, Astronomical Algorithms, 2nd ed., example 32.a: Venus 1992 Dec 20.0 TD,
    // full VSOP87 of the ecliptic and equinox of date: L = 26.11412 deg, B = -2.62060
    // deg, R = 0.724602 AU. Taken here to the J2000 ecliptic (IAU 2006 matrices).
    const double jd = 2448976.5;
    double rmDate[3][3], rmJ2000[3][3];
    eraEcm06(jd, 0.0, rmDate);
    eraEcm06(2451545.0, 0.0, rmJ2000);
    double v[3], icrs[3], ecl[3];
    eraS2c(26.11412 * Deg, -2.62060 * Deg, v);
    eraTrxp(rmDate, v, icrs);
    eraRxp(rmJ2000, icrs, ecl);
    double l = 0, b = 0;
    eraC2s(ecl, &l, &b);
    const Helio venus = p1901(2, jd);
    EXPECT_LT(separation(venus, l, b), 1.0) << "Venus";
    EXPECT_NEAR(venus.r, 0.724602, 2e-6);
    // Example 37.a: Pluto 1992 Oct 13.0 TD, l = 232.74071 deg, b = 14.58782 deg,
    // r = 29.711111 AU (J2000, Meeus' Pluto series).
    const Helio pluto = p1901(9, 2448908.5);
    EXPECT_LT(separation(pluto, 232.74071 * Deg, 14.58782 * Deg), 1.0) << "Pluto";
    EXPECT_NEAR(pluto.r, 29.711111, 2e-5);
    // The Sun sits at the origin.
    const Helio sun = p1901(0, jd);
    EXPECT_EQ(sun.r, 0.0);
}

TEST_F(P1901, FastFormAgreesWithTheFullSeries)
{
    ASSERT_EQ(vur::InitP1901(file().c_str()), 0);
    // Bodies 1..8 against libnova's full VSOP87 (FK5 J2000), inside the file (fitted)
    // and outside it (the full series itself): 0.01" and 1e-7 AU.
    void (*const full[])(double, ln_helio_posn *) = {
        ln_get_mercury_helio_coords, ln_get_venus_helio_coords, ln_get_earth_helio_coords,
        ln_get_mars_helio_coords,    ln_get_jupiter_helio_coords, ln_get_saturn_helio_coords,
        ln_get_uranus_helio_coords,  ln_get_neptune_helio_coords};
    for (double jd : {2447900.3, 2448500.77, 2450000.1, 2415384.5, 2488000.5}) {
        for (int body = 1; body <= 8; ++body) {
            ln_helio_posn h{};
            full[body - 1](jd, &h);
            ln_vsop87_to_fk5(&h, 2451545.0);
            const Helio ours = p1901(body, jd);
            EXPECT_LT(separation(ours, h.L * Deg, h.B * Deg), 0.01) << "body " << body << " JD " << jd;
            EXPECT_NEAR(ours.r, h.R, 1e-7) << "body " << body << " JD " << jd;
            EXPECT_TRUE(ours.l >= 0.0 && ours.l < 2 * Pi);
        }
    }
    // Without any file the full series answers alone.
    ASSERT_LT(vur::InitP1901(folder()->filePath("none.b98").toStdString().c_str()), 0);
    ln_helio_posn h{};
    ln_get_mars_helio_coords(2449000.5, &h);
    ln_vsop87_to_fk5(&h, 2451545.0);
    EXPECT_LT(separation(p1901(4, 2449000.5), h.L * Deg, h.B * Deg), 0.001);
    EXPECT_LT(vur::HelioCoordinatesP1901(10, 0.0, h.B, h.L, h.R), 0);
}

TEST(P1901Pluto, MeanElementsJoinTheSeriesAtItsLimits)
{
    // Outside 1885-2099 Pluto comes from mean elements: within a degree of the series
    // at the limits, and a sound orbit (29.6 to 49.3 AU) far from them.
    for (double jd : {2409543.5, 2488068.5}) {
        ln_helio_posn h{};
        ln_get_pluto_helio_coords(jd, &h);
        const Helio outside = p1901(9, jd + (jd < 2450000 ? -1.0 : 1.0));
        EXPECT_LT(separation(outside, h.L * Deg, h.B * Deg), 3600.0) << jd;
        EXPECT_NEAR(outside.r, h.R, 0.2) << jd;
    }
    for (double jd : {2378496.5, 2524593.5}) {
        const Helio far = p1901(9, jd);
        EXPECT_GT(far.r, 29.5);
        EXPECT_LT(far.r, 49.5);
    }
}

} // namespace
