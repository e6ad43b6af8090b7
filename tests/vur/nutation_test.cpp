// The interpolated nutation and what is built on it, against ERFA's full IAU 2006/2000A
// functions evaluated at the same instants: the angles (eraNut06a), the precession-nutation
// matrix (eraPnm06a) and the apparent sidereal time (eraGst06a); and the grid's values give
// the same numbers whatever was computed before them on the thread.
#include "vur/vur.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Mas = Pi / 180.0 / 3600.0 / 1000.0;
constexpr double MjdZero = 2400000.5;

// The instants of a check: 200 windows spread over [first, last] TT, each of three days
// sampled every 0.0913 day (off the half-day grid, so every phase between nodes is met), a
// window's start moved by an odd fraction of a day from one to the next.
template <class F> void overWindows(double first, double last, F &&visit)
{
    for (int w = 0; w < 200; ++w) {
        const double start = first + (last - first - 5.0) * w / 199.0 + 0.137 * (w % 7);
        for (double t = start; t < start + 3.0; t += 0.0913)
            visit(t);
    }
}

struct Span {
    const char *name;
    double first, last; // TT Julian days
    double tolerance;   // mas
};
const Span kSpans[] = {
    {"1900-2100", 2415020.5, 2488069.5, 0.1},
    {"1800-2200", 2378496.5, 2524593.5, 0.1},
};

TEST(NutationAt, WithinATenthOfAMilliarcsecondOfTheFullSeries)
{
    for (const Span &span : kSpans) {
        double worstPsi = 0, worstEps = 0, worstEo = 0;
        overWindows(span.first, span.last, [&](double tt) {
            double dpsi = 0, deps = 0, eo = 0;
            vur::NutationAt(tt, dpsi, deps, eo);
            double rpsi = 0, reps = 0;
            eraNut06a(tt, 0.0, &rpsi, &reps);
            // The reference equation of the origins: eraGst06a's, read back from the rotation
            // angle (UT1 = TT here: only the difference matters).
            const double reo = std::remainder(eraEra00(tt, 0.0) - eraGst06a(tt, 0.0, tt, 0.0), 2 * Pi);
            worstPsi = std::max(worstPsi, std::abs(dpsi - rpsi));
            worstEps = std::max(worstEps, std::abs(deps - reps));
            worstEo = std::max(worstEo, std::abs(std::remainder(eo - reo, 2 * Pi)));
        });
        EXPECT_LT(worstPsi, span.tolerance * Mas) << span.name << ": dpsi worst " << worstPsi / Mas << " mas";
        EXPECT_LT(worstEps, span.tolerance * Mas) << span.name << ": deps worst " << worstEps / Mas << " mas";
        EXPECT_LT(worstEo, span.tolerance * Mas) << span.name << ": eo worst " << worstEo / Mas << " mas";
        std::printf("%s: dpsi %.4f mas, deps %.4f mas, eo %.4f mas at worst\n", span.name, worstPsi / Mas,
                    worstEps / Mas, worstEo / Mas);
    }
}

// The largest angle (radians) by which two rotations take some direction apart: for rotations
// this close, the largest element of their difference.
double rotationGap(const double a[3][3], const double b[3][3])
{
    double worst = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            worst = std::max(worst, std::abs(a[i][j] - b[i][j]));
    return worst;
}

TEST(NutationAt, PrecessionMatrixAndSiderealTimeFollowTheFullFunctions)
{
    // UT instants; ERFA is given the same TT (UT + the library's Delta T), UT1 taken as UT.
    double worstMatrix = 0, worstSidereal = 0;
    overWindows(2415020.5, 2488069.5, [&](double jd) {
        const double tt = jd - MjdZero + vur::DeltaT(jd) / 86400.0;
        double got[3][3], want[3][3];
        vur::PrecessionMatrix(jd, got);
        eraPnm06a(MjdZero, tt, want);
        worstMatrix = std::max(worstMatrix, rotationGap(got, want));
        const double west = 0.3;
        const double lst = eraAnp(eraGst06a(MjdZero, jd - MjdZero, MjdZero, tt) - west);
        worstSidereal = std::max(worstSidereal, std::abs(std::remainder(vur::SideralTime2(jd, west) - lst, 2 * Pi)));
    });
    EXPECT_LT(worstMatrix, 0.1 * Mas) << "worst " << worstMatrix / Mas << " mas";
    EXPECT_LT(worstSidereal, 0.1 * Mas) << "worst " << worstSidereal / Mas << " mas";
    std::printf("1900-2100: matrix %.4f mas, sidereal time %.4f mas at worst\n", worstMatrix / Mas,
                worstSidereal / Mas);
}

TEST(NutationAt, SameValuesWhateverCameBefore)
{
    // Rows: instants met first on a fresh thread, then again after a sweep that has replaced
    // the thread's kept values many times over (and in the other direction).
    const double rows[] = {2451545.0, 2451545.25, 2460325.913, 2415020.5001, 2488069.4999, 2378496.5};
    struct Got {
        double dpsi, deps, eo, m[3][3], lst;
    };
    auto read = [](double t) {
        Got g{};
        vur::NutationAt(t, g.dpsi, g.deps, g.eo);
        vur::PrecessionMatrix(t, g.m);
        g.lst = vur::SideralTime2(t, -0.04);
        return g;
    };
    Got cold[std::size(rows)];
    std::thread([&] {
        for (std::size_t r = 0; r < std::size(rows); ++r)
            cold[r] = read(rows[r]);
    }).join();
    for (double t = 2470000.0; t > 2440000.0; t -= 173.3) {
        double a = 0, b = 0, c = 0;
        vur::NutationAt(t, a, b, c);
    }
    for (std::size_t r = 0; r < std::size(rows); ++r) {
        const Got warm = read(rows[r]);
        EXPECT_EQ(warm.dpsi, cold[r].dpsi) << rows[r];
        EXPECT_EQ(warm.deps, cold[r].deps) << rows[r];
        EXPECT_EQ(warm.eo, cold[r].eo) << rows[r];
        EXPECT_EQ(warm.lst, cold[r].lst) << rows[r];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_EQ(warm.m[i][j], cold[r].m[i][j]) << rows[r];
    }
}

} // namespace
