// The vectorisable elementary functions against the C library, and the fixed-step Kepler
// solver against its residual and the bisection-guarded solver.
#include "vur/keplerlanes.h"
#include "vur/solarsystem.h"
#include "vur/vectormath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

namespace vm = vur::vecmath;

// A range of sample points for worstError. It is cut into `steps` intervals, which gives steps + 1
// points with both ends included.
struct Grid {
    std::string name;
    double first, last;
    int steps;
    // When set, first and last are powers of ten: -300 to 300 samples x from 1e-300 to 1e300.
    bool logarithmic;
};

// Largest error of f against reference over a grid; relative when scale is set.
double worstError(const Grid &g, const std::function<double(double)> &f, const std::function<double(double)> &reference,
                  bool relative)
{
    double worst = 0.0;
    for (int i = 0; i <= g.steps; ++i) {
        const double u = g.first + (g.last - g.first) * i / g.steps;
        const double x = g.logarithmic ? std::pow(10.0, u) : u;
        const double want = reference(x);
        // The floor of 1e-300 keeps a relative error from dividing by zero where the reference
        // value is 0.
        const double error = std::abs(f(x) - want) / (relative ? std::max(std::abs(want), 1e-300) : 1.0);
        worst = std::max(worst, error);
    }
    return worst;
}

TEST(VectorMath, SineAndCosineWithin4e16)
{
    // The step counts are odd on ranges symmetric about 0, so 0 itself falls between two samples.
    for (const Grid &g : {Grid{"quadrants", -7.0, 7.0, 400001, false}, Grid{"small", -1e-6, 1e-6, 20001, false},
                          Grid{"large", -2e4, 2e4, 400001, false}}) {
        // SinCos returns both values at once, so each lambda keeps one of them. The error is
        // absolute, since a relative one would grow without bound near the zeros of the sine and
        // cosine.
        const double s = worstError(
            g, [](double x) { double s, c; vm::SinCos(x, s, c); return s; }, [](double x) { return std::sin(x); },
            false);
        const double c = worstError(
            g, [](double x) { double s, c; vm::SinCos(x, s, c); return c; }, [](double x) { return std::cos(x); },
            false);
        EXPECT_LT(s, 4e-16) << g.name;
        EXPECT_LT(c, 4e-16) << g.name;
    }
}

TEST(VectorMath, Atan2Within5e16AllQuadrantsAndAxes)
{
    double worst = 0.0;
    for (int i = -300; i <= 300; ++i)
        for (int j = -300; j <= 300; ++j) {
            // Indices of 0 put samples on both axes and at the origin, and the unequal factors
            // vary the ratio y/x in each quadrant.
            const double y = i * 0.0137, x = j * 0.0071;
            worst = std::max(worst, std::abs(vm::Atan2(y, x) - std::atan2(y, x)));
        }
    EXPECT_LT(worst, 5e-16);
    EXPECT_EQ(vm::Atan2(0.0, 0.0), 0.0);
    // Doubles near pi/2 and pi lie more than 1e-16 apart, so this tolerance demands the very same
    // number as the C library.
    EXPECT_NEAR(vm::Atan2(1.0, 0.0), std::atan2(1.0, 0.0), 1e-16);
    EXPECT_NEAR(vm::Atan2(0.0, -1.0), std::atan2(0.0, -1.0), 1e-16);
    // A result flushed to 0 would miss by 1e-300, far more than the 1e-310 allowed.
    EXPECT_NEAR(vm::Atan2(-1e-300, 1.0), -1e-300, 1e-310);
}

TEST(VectorMath, ExpAndLogRelativeWithin4e16)
{
    // From -700 to 709 the result is still a normal double, so a relative bound makes sense over
    // the whole range.
    const Grid exps[] = {{"unit", -1.0, 1.0, 200001, false}, {"range", -700.0, 709.0, 200001, false}};
    for (const Grid &g : exps)
        EXPECT_LT(worstError(g, [](double x) { return vm::Exp(x); }, [](double x) { return std::exp(x); }, true), 4e-16)
            << g.name;
    // Results that are subnormal numbers, and underflow to 0.
    EXPECT_EQ(vm::Exp(-745.0), std::exp(-745.0));
    // exp(-730) is about 9e-318, and 1e-12 of that underflows to 0, so this too asks for equality.
    EXPECT_NEAR(vm::Exp(-730.0), std::exp(-730.0), std::exp(-730.0) * 1e-12);
    EXPECT_EQ(vm::Exp(-800.0), 0.0);
    const Grid logs[] = {{"decades", -300.0, 300.0, 400001, true}, {"near one", 0.5, 1.5, 200001, false}};
    // The logarithm reaches about 691 at 1e300, so the decades grid divides its absolute error by
    // 700. Near one the logarithm passes through 0 and the plain absolute error is used.
    for (const Grid &g : logs)
        EXPECT_LT(worstError(g, [](double x) { return vm::Log(x); }, [](double x) { return std::log(x); }, false) /
                      (g.logarithmic ? 700.0 : 1.0),
                  4e-16)
            << g.name;
}

TEST(KeplerLanes, ResidualBelow1e13AndSolverAgreesForEveryEccentricityBelow09)
{
    double worstResidual = 0.0, worstDifference = 0.0;
    int refused = 0;
    for (int ie = 0; ie < 900; ie += 3)
        for (int im = -1000; im <= 1000; ++im) {
            // Eccentricity runs from 0.0003 to 0.8973 and the mean anomaly from -pi to pi, both
            // ends and 0 included.
            const double e = ie / 1000.0 + 0.0003, m = M_PI * im / 1000.0;
            double ecc = 0, s = 0, c = 0;
            // A refusal is counted and skipped, as its outputs are not to be used; the count must
            // still be 0 at the end.
            if (!vur::KeplerLane(m, e, ecc, s, c)) {
                ++refused;
                continue;
            }
            // Kepler's equation E - e sin E = M put back together, which checks the root without
            // relying on another solver.
            worstResidual = std::max(worstResidual, std::abs(ecc - e * std::sin(ecc) - m));
            worstDifference = std::max(worstDifference, std::abs(ecc - vur::SolveKeplerEquation(m, e)));
            ASSERT_NEAR(s, std::sin(ecc), 1e-15) << e << " " << m;
            ASSERT_NEAR(c, std::cos(ecc), 1e-15) << e << " " << m;
        }
    EXPECT_EQ(refused, 0);
    EXPECT_LT(worstResidual, 1e-13);
    EXPECT_LT(worstDifference, 1e-13);
}

TEST(KeplerLanes, TwoStepsAndTheLastSolveEveryEccentricityBelowTheTwoStepLimit)
{
    // The bulk places take one Halley step fewer below KeplerTwoStepLimit: the last step must
    // then still be accepted everywhere, most of all near M = 0 where the start is farthest.
    double worstResidual = 0.0;
    int refused = 0;
    for (int ie = 0; ie < 500; ++ie)
        for (int im = -2000; im <= 2000; ++im) {
            // The fraction runs from about 0.002 to 0.999998, so the limit is approached closely
            // but never reached.
            const double e = vur::KeplerTwoStepLimit * (ie + 0.999) / 500.0;
            // The cube crowds samples towards M = 0: im = 1 gives about 4e-10 and im = 2000 gives
            // pi. Multiplying from M_PI leftwards keeps the product in doubles, where 2000 cubed
            // would overflow an int.
            const double m = M_PI * im * im * im / 8e9;
            const double am = std::abs(m);
            double x = vur::KeplerStart(m, e), se = 0, ce = 1;
            x -= vur::KeplerHalleyStep(x, e, am, se, ce);
            x -= vur::KeplerHalleyStep(x, e, am, se, ce);
            double ecc = 0, s = 0, c = 0;
            // The steps above work with |M|, while KeplerFinish takes the signed M, makes the last
            // step and decides whether to accept it.
            if (!vur::KeplerFinish(m, e, x, ecc, s, c)) {
                ++refused;
                continue;
            }
            worstResidual = std::max(worstResidual, std::abs(ecc - e * std::sin(ecc) - m));
            ASSERT_NEAR(ecc, vur::SolveKeplerEquation(m, e), 1e-13) << e << " " << m;
        }
    EXPECT_EQ(refused, 0);
    EXPECT_LT(worstResidual, 1e-13);
}

TEST(KeplerLanes, FlagsWhatItCannotSolve)
{
    double ecc = 0, s = 0, c = 0;
    EXPECT_FALSE(vur::KeplerLane(std::nan(""), 0.1, ecc, s, c));
    EXPECT_FALSE(vur::KeplerLane(0.001, 0.99999, ecc, s, c)); // beyond the fixed steps' reach
}

} // namespace
