#pragma once
// Kepler's equation E - e sin E = M for closed orbits with e < 0.9, written for vectorised
// loops (vectormath.h): a fixed number of Halley steps and a flag instead of a loop until
// convergence, so that every lane of a vector does the same work.
#include "vur/vectormath.h"

namespace vur {

// Largest residual |E - e sin E - M| (rad) that KeplerLane accepts.
inline constexpr double KeplerLaneTolerance = 1e-13;

// sin d and cos d of |d| <= 0.05 from their series (remainder below 1e-21).
VUR_VEC_INLINE void SmallSinCos(double d, double &s, double &c)
{
    const double z = d * d;
    s = d * (1.0 + z * (-1.0 / 6.0 + z * (1.0 / 120.0 + z * (-1.0 / 5040.0 + z * (1.0 / 362880.0)))));
    c = 1.0 + z * (-0.5 + z * (1.0 / 24.0 + z * (-1.0 / 720.0 + z * (1.0 / 40320.0 + z * (-1.0 / 3628800.0)))));
}

// One Halley step on E - e sin E = m at E: the correction to subtract (one division); sin E
// and cos E out.
VUR_VEC_INLINE double KeplerHalleyStep(double ecc, double e, double m, double &se, double &ce)
{
    vecmath::SinCos(ecc, se, ce);
    const double f = ecc - e * se - m;
    const double fp = 1.0 - e * ce;
    return f * fp / (fp * fp - 0.5 * f * e * se);
}

// KeplerLane in three parts for loops cut into short stages (each stage's loop is short
// enough for the processor to overlap successive iterations, where one long body would run
// at the latency of its chain of dependent steps): the starting value, the Halley steps on
// |E| (KeplerHalleyStep with |m|), and the last step with its check.
// Below this eccentricity two Halley steps from KeplerStart leave an error below 1.7e-7 rad
// (largest at M = 0), which KeplerFinish (cubic) brings to rounding; up to 0.9 three are
// needed (KeplerLane).
inline constexpr double KeplerTwoStepLimit = 0.5;

// Danby's starting value for |E| (Danby, Fundamentals of Celestial Mechanics, 2nd ed., 6.6).
VUR_VEC_INLINE double KeplerStart(double m, double e)
{
    const double x = vecmath::Abs(m) + 0.85 * e;
    return x > vecmath::Pi ? vecmath::Pi : x;
}

// The last Halley step from |E| = x, below 1e-6, applied with the series of its sine and
// cosine; E, sin E and cos E with the sign of m out. Returns true when the residual is at
// most KeplerLaneTolerance.
VUR_VEC_INLINE bool KeplerFinish(double m, double e, double x, double &ecc, double &sinE, double &cosE)
{
    const double sign = m < 0.0 ? -1.0 : 1.0;
    const double am = vecmath::Abs(m);
    double se = 0.0, ce = 1.0;
    const double step = KeplerHalleyStep(x, e, am, se, ce);
    double sd = 0.0, cd = 1.0;
    SmallSinCos(step, sd, cd);
    x -= step;
    const double s = se * cd - ce * sd;
    const double c = ce * cd + se * sd;
    const double residual = vecmath::Abs(x - e * s - am);
    ecc = sign * x;
    sinE = sign * s;
    cosE = c;
    // & rather than &&: a branch would stop the vectoriser.
    return (residual <= KeplerLaneTolerance) & (vecmath::Abs(step) < 1e-6);
}

// The eccentric anomaly of a mean anomaly m in [-pi, pi] (radians) for 0 <= e < 0.9, with its
// sine and cosine. Four Halley steps from Danby's starting value E0 = |m| + 0.85 e: the error
// is below 4.4e-8 rad after three steps for every such e and m, and the fourth step, below
// 1e-6, is applied with the series of its sine and cosine. Returns true when the residual is
// at most KeplerLaneTolerance (always, for e < 0.9 and m in range; false flags a lane to redo).
VUR_VEC_INLINE bool KeplerLane(double m, double e, double &ecc, double &sinE, double &cosE)
{
    const double am = vecmath::Abs(m);
    double x = KeplerStart(m, e);
    // Written out: the vectoriser takes no inner loop.
    double se = 0.0, ce = 1.0;
    x -= KeplerHalleyStep(x, e, am, se, ce);
    x -= KeplerHalleyStep(x, e, am, se, ce);
    x -= KeplerHalleyStep(x, e, am, se, ce);
    return KeplerFinish(m, e, x, ecc, sinE, cosE);
}

} // namespace vur
