// The IAU 2000A/2006 nutation summed from the fundamental arguments' sines and cosines,
// against ERFA's eraNut06a (one sine and cosine per term) at the same instants.
#include "vur/nutationseries.h"
#include "vur/vur.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double Microarcsecond = Pi / 180.0 / 3600.0 / 1e6;

struct Span {
    const char *name;
    double first, last; // TT Julian days
};
const Span kSpans[] = {
    {"1900-2100", 2415020.5, 2488069.5},
    {"1000-3000", 2086302.5, 2816787.5},
};

// The worst gaps (radians) to eraNut06a of a nutation at 2,000 random instants of a span,
// each instant made by `instant` from a uniform one.
struct Gaps {
    double psi = 0, eps = 0;
};
template <class Instant, class Nutation>
Gaps worstGaps(const Span &span, unsigned seed, Instant &&instant, Nutation &&nutation)
{
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> day(span.first, span.last);
    Gaps worst;
    for (int i = 0; i < 2000; ++i) {
        const double tt = instant(day(random));
        double dpsi = 0, deps = 0, rpsi = 0, reps = 0;
        nutation(tt, dpsi, deps);
        eraNut06a(2400000.5, tt - 2400000.5, &rpsi, &reps);
        worst.psi = std::max(worst.psi, std::abs(dpsi - rpsi));
        worst.eps = std::max(worst.eps, std::abs(deps - reps));
    }
    return worst;
}

TEST(NutationSeries06a, SameAsEraNut06aToAMicroarcsecond)
{
    for (const Span &span : kSpans) {
        const Gaps worst = worstGaps(
            span, 62, [](double tt) { return tt; },
            // Split as callers do: a whole epoch and the days from it.
            [](double tt, double &dpsi, double &deps) { vur::NutationSeries06a(2400000.5, tt - 2400000.5, dpsi, deps); });
        EXPECT_LT(worst.psi, Microarcsecond) << span.name << ": dpsi worst " << worst.psi / Microarcsecond << " uas";
        EXPECT_LT(worst.eps, Microarcsecond) << span.name << ": deps worst " << worst.eps / Microarcsecond << " uas";
        std::printf("%s: dpsi %.2e uas, deps %.2e uas at worst\n", span.name, worst.psi / Microarcsecond,
                    worst.eps / Microarcsecond);
    }
}

TEST(NutationSeries06a, EpochSplitDoesNotMatter)
{
    // Rows: the same instant given as J2000 + days and as the Julian day + 0.
    const double days[] = {0.0, -36524.75, 9131.3137, 36524.999};
    for (double d : days) {
        double a = 0, b = 0, c = 0, e = 0;
        vur::NutationSeries06a(2451545.0, d, a, b);
        vur::NutationSeries06a(2451545.0 + d, 0.0, c, e);
        EXPECT_NEAR(a, c, 1e-3 * Microarcsecond) << d;
        EXPECT_NEAR(b, e, 1e-3 * Microarcsecond) << d;
    }
}

TEST(NutationAnglesAt, WholeDaysFollowTheFullSeries)
{
    // At 12h TT (a whole Julian day) the interpolation between days reads that day's own
    // value: the short-period terms summed there, the long-period ones read from their
    // eight-day grid, within 5 microarcseconds.
    // Rows: 2,000 random whole days of each span.
    for (const Span &span : kSpans) {
        const Gaps worst = worstGaps(
            span, 620, [](double tt) { return std::floor(tt); }, // 12h TT
            [](double tt, double &dpsi, double &deps) { vur::NutationAnglesAt(tt, dpsi, deps); });
        EXPECT_LT(worst.psi, 5 * Microarcsecond) << span.name << ": dpsi worst " << worst.psi / Microarcsecond << " uas";
        EXPECT_LT(worst.eps, 5 * Microarcsecond) << span.name << ": deps worst " << worst.eps / Microarcsecond << " uas";
        std::printf("%s whole days: dpsi %.3f uas, deps %.3f uas at worst\n", span.name, worst.psi / Microarcsecond,
                    worst.eps / Microarcsecond);
    }
}

} // namespace
