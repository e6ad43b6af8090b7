// Asteroid and comet orbits: the universal-variable solver against the classical
// forms of each conic, and whole places against Meeus' worked examples.
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr double K = vur::GaussK;

TEST(Kepler, MeeusExamples30)
{
    // Meeus, Astronomical Algorithms, 2nd ed., example 30.a: e 0.1, M 5 deg give E =
    // 5.554589 deg.
    EXPECT_NEAR(vur::SolveKeplerEquation(5.0 * Deg, 0.1) / Deg, 5.554589, 1e-6);
    // Every M and e up to 0.999999 satisfies the equation to 1e-14.
    for (double e : {0.0, 0.3, 0.9, 0.99, 0.999999})
        for (double m = -7.0; m <= 7.0; m += 0.37) {
            const double ecc = vur::SolveKeplerEquation(m, e);
            EXPECT_NEAR(std::remainder(ecc - e * std::sin(ecc) - m, 2 * Pi), 0.0, 1e-13) << "e " << e << " M " << m;
        }
}

// The classical form of each conic, independent of the universal variables.
void classical(double q, double e, double dt, double &r, double &nu)
{
    if (e == 1.0) {
        // Barker's equation (Meeus ch. 34): s^3 + 3 s = W, W = 3 k dt / sqrt(2 q^3).
        const double w = 3.0 * K * dt / std::sqrt(2.0 * q * q * q);
        const double g = std::cbrt(w / 2.0 + std::sqrt(w * w / 4.0 + 1.0));
        const double s = g - 1.0 / g;
        nu = 2.0 * std::atan(s);
        r = q * (1.0 + s * s);
    } else if (e < 1.0) {
        const double a = q / (1.0 - e);
        const double m = K * dt / (a * std::sqrt(a));
        const double ecc = vur::SolveKeplerEquation(m, e);
        nu = 2.0 * std::atan(std::sqrt((1 + e) / (1 - e)) * std::tan(ecc / 2));
        r = a * (1.0 - e * std::cos(ecc));
    } else {
        // e sinh H - H = M, M = k dt / (-a)^1.5 (Meeus ch. 35 notes; Danby 6.4).
        const double a = q / (e - 1.0);
        const double m = K * dt / (a * std::sqrt(a));
        double h = std::asinh(m / e);
        for (int i = 0; i < 100; ++i)
            h -= (e * std::sinh(h) - h - m) / (e * std::cosh(h) - 1.0);
        nu = 2.0 * std::atan(std::sqrt((e + 1) / (e - 1)) * std::tanh(h / 2));
        r = a * (e * std::cosh(h) - 1.0);
    }
}

TEST(Kepler, UniversalVariablesMatchEachConicsClassicalForm)
{
    struct Row {
        const char *name;
        double q, e, dt;
    };
    const Row rows[] = {
        {"circle", 1.0, 0.0, 91.3},
        {"Encke-like ellipse", 0.33, 0.85, 400.0},
        {"ellipse before perihelion", 2.0, 0.3, -300.0},
        {"long ellipse far out", 0.5, 0.995, 20000.0},
        {"parabola", 1.487469, 1.0, 138.4783},
        {"parabola before perihelion", 0.5, 1.0, -2000.0},
        {"parabola 1000 years out", 0.3, 1.0, 365242.191},
        {"hyperbola", 1.1, 1.3, 250.0},
        {"strong hyperbola", 0.4, 8.0, -900.0},
        {"hyperbola 1000 years out", 2.0, 1.05, 365242.191},
    };
    for (const Row &row : rows) {
        double x = 0, y = 0, r = 0, nu = 0;
        ASSERT_EQ(vur::ConicPosition(row.q, row.e, row.dt, x, y, r, nu), 0) << row.name;
        double rc = 0, nuc = 0;
        classical(row.q, row.e, row.dt, rc, nuc);
        EXPECT_NEAR(r / rc, 1.0, 1e-10) << row.name << ": r " << r << " expected " << rc;
        EXPECT_NEAR(nu, nuc, 1e-9) << row.name << ": nu " << nu << " expected " << nuc;
        EXPECT_NEAR(x, r * std::cos(nu), 1e-9 * r) << row.name;
    }
}

TEST(Kepler, ContinuousAcrossTheParabola)
{
    // Eccentricities a hair either side of 1 give the parabola's place: no switch of
    // formula shows up as a jump.
    for (double dt : {-5000.0, -30.0, 0.5, 77.0, 3000.0}) {
        double x0, y0, r0, nu0;
        vur::ConicPosition(0.8, 1.0, dt, x0, y0, r0, nu0);
        for (double e : {1.0 - 1e-9, 1.0 + 1e-9}) {
            double x, y, r, nu;
            vur::ConicPosition(0.8, e, dt, x, y, r, nu);
            EXPECT_NEAR(x, x0, 1e-6 * r0) << "dt " << dt << " e " << e;
            EXPECT_NEAR(y, y0, 1e-6 * r0) << "dt " << dt << " e " << e;
        }
    }
}

TEST(Kepler, NearParabolicMeeusChapter35)
{
    // Meeus, Astronomical Algorithms, 2nd ed., ch. 35 (near-parabolic motion), the
    // worked cases: q, e, t - T (days) give nu (deg) and r (AU) to the book's digits.
    struct Row {
        const char *name;
        double q, e, dt, nu, r;
    } rows[] = {
        {"parabola", 0.921326, 1.0, 138.4783, 102.74426, 2.364192},
        {"ellipse e 0.987", 0.1, 0.987, 254.9, 164.50029, 4.063777},
        {"ellipse e 0.99997 before perihelion", 0.123456, 0.99997, -30.47, 221.91190 - 360.0, 0.965053},
        {"hyperbola e 1.05731", 3.363943, 1.05731, 1237.1, 109.40598, 10.668551},
    };
    for (const Row &row : rows) {
        double x, y, r, nu;
        ASSERT_EQ(vur::ConicPosition(row.q, row.e, row.dt, x, y, r, nu), 0) << row.name;
        EXPECT_NEAR(nu / Deg, row.nu, 2e-5) << row.name;
        EXPECT_NEAR(r, row.r, 2e-6) << row.name;
    }
}

TEST(Kepler, RecordsWithoutAnOrbitFail)
{
    vur::OrbitalElements el;
    double x, y, z, nu;
    EXPECT_LT(vur::CometAsteroidEcliRect(0, 2451545.0, el, x, y, z, nu), 0); // q = 0
    el.PerihelionDistance = 1.0;
    el.Eccentricity = -0.1;
    EXPECT_LT(vur::CometAsteroidEcliRect(0, 2451545.0, el, x, y, z, nu), 0);
    // An asteroid record with e >= 1 and no q is taken from a (1 - e): a < 0 works.
    el = vur::OrbitalElements{};
    el.SemiMajorAxis = -2.0;
    el.Eccentricity = 1.5;
    el.PerihelionTime = 2451545.0;
    ASSERT_EQ(vur::CometAsteroidEcliRect(1, 2451545.0, el, x, y, z, nu), 0);
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0, 1e-12);
}

// Geocentric astrometric J2000 place of a record: Earth from the unfitted VSOP87
// (libnova), light time iterated.
void geocentric(std::int16_t kind, const vur::OrbitalElements &el, double jdTT, double &ra, double &dec,
                double &delta)
{
    double earth[3];
    vur::theory::theoryPosition(0, jdTT, earth);
    const double eps = 23.4392911 * Deg;
    double tau = 0.0, p[3] = {0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        double x, y, z, nu;
        vur::CometAsteroidEcliRect(kind, jdTT - tau, el, x, y, z, nu);
        const double eq[3] = {x, y * std::cos(eps) - z * std::sin(eps), y * std::sin(eps) + z * std::cos(eps)};
        for (int k = 0; k < 3; ++k)
            p[k] = eq[k] - earth[k];
        delta = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        tau = 0.0057755183 * delta;
    }
    ra = std::atan2(p[1], p[0]);
    if (ra < 0)
        ra += 2 * Pi;
    dec = std::asin(p[2] / delta);
}

TEST(CometAsteroid, MeeusExample33bEncke)
{
    // Meeus, Astronomical Algorithms, 2nd ed., example 33.b: comet Encke, 1990 Oct 6.0
    // TD, elements of J2000; alpha = 158.558965 deg, delta = 19.158496 deg, distance
    // 0.8242 AU (Meeus' Earth is the full VSOP87 one, as libnova's). Tolerance 1".
    vur::OrbitalElements el;
    el.SemiMajorAxis = 2.2091404;
    el.Eccentricity = 0.8502196;
    el.PerihelionDistance = el.SemiMajorAxis * (1 - el.Eccentricity);
    el.Inclination = 11.94524;
    el.AscendingNode = 334.75006;
    el.ArgumentOfPerihelion = 186.23352;
    el.PerihelionTime = 2448192.5 + 0.54502;
    // The same orbit as a comet (q, e, T) and as an asteroid (a, e, M at an epoch).
    vur::OrbitalElements asAsteroid = el;
    asAsteroid.Epoch = 2448170.5;
    const double n = K / std::pow(el.SemiMajorAxis, 1.5);
    asAsteroid.MeanAnomaly = n * (asAsteroid.Epoch - el.PerihelionTime) / Deg;
    asAsteroid.PerihelionTime = 0.0;
    for (const auto &[name, kind, elements] : {std::tuple{"comet", std::int16_t(0), el},
                                               std::tuple{"asteroid", std::int16_t(1), asAsteroid}}) {
        double ra, dec, delta;
        geocentric(kind, elements, 2448170.5, ra, dec, delta);
        EXPECT_NEAR(ra / Deg, 158.558965, 1.0 / 3600) << name;
        EXPECT_NEAR(dec / Deg, 19.158496, 1.0 / 3600) << name;
        EXPECT_NEAR(delta, 0.8242, 0.0001) << name;
    }
}

} // namespace
