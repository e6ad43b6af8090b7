// Bulk asteroid and comet places: the closed orbits of a batch computed lane by lane in short
// loops the compiler vectorises (this file is compiled with -O3 -fno-math-errno
// -fno-trapping-math -ffp-contract=fast, see CMakeLists.txt), with a clone per instruction set
// (AVX-512, AVX2 with FMA, SSE2) chosen at run time.
//
// The arithmetic follows ComputeACPlaceAt step for step (same mean anomaly, same Kepler
// equation, same light-time evaluation, same magnitude laws), with three changes that only
// move the results by rounding: the orbit plane is turned into space by the P and Q vectors
// (Danby, Fundamentals of Celestial Mechanics, 2nd ed., 6.10) instead of the true anomaly and
// the argument of latitude; Kepler's equation is solved by a fixed number of Halley steps (one
// fewer below e = 0.5, KeplerTwoStepLimit), then checked (KeplerLane's parts); the light-time position starts from the first solution (E moves
// by n tau / (1 - e cos E), a few 1e-4 rad) and takes two Halley steps with the sine and
// cosine of the small change from their series. The mean anomaly comes from the elements
// directly (ConicPosition turns it into a time since perihelion and back).
#include "vur/acposition.h"
#include "vur/keplerlanes.h"
#include "vur/projection.h"
#include "vur/solarsystem.h"
#include "vur/vectormath.h"

#include <algorithm>
#include <cmath>

namespace vur {

namespace {

namespace vm = vecmath;

constexpr double Deg = vm::Pi / 180.0;
constexpr double TwoPi = vm::TwoPi;
constexpr double TwoPiHigh = vm::High(TwoPi), TwoPiLow = TwoPi - TwoPiHigh;
constexpr double EllipticLimit = 0.9;          // as in ConicPosition: beyond, universal variables
constexpr double LightDaysPerAU = 0.0057755183; // days (Meeus eq. 33.3)
constexpr double CAUPerDay = 1.0 / LightDaysPerAU;
constexpr double Eps0 = 84381.448 / 3600.0 * vm::Pi / 180.0; // obliquity of J2000 (IAU 1976)
// Largest change of the eccentric anomaly over the light time taken by the series.
constexpr double LightTimeStepLimit = 0.05;

constexpr int N = ACBatch::Capacity;
static_assert(N % 8 == 0, "whole vectors of up to 8 lanes");

// What all the lanes share at one instant.
struct Shared {
    double T = 0.0; // TT Julian day
    double Earth[3] = {};
    double Aberration[3] = {}; // Earth's velocity / c
    double ToDate[3][3] = {};
    double Observer[3] = {};
    double EarthDistance = 0.0;
    double CosEps = 1.0, SinEps = 0.0;
    bool OfDate = false;
    bool Topocentric = false;
    ChartProjection Projection;
};

// One instant per lane (one body along its trajectory): what Shared holds for a whole batch,
// except the obliquity and the chart's projection, which every instant of a drawing shares.
// The site is 0 in a lane whose context has none (subtracting it then changes nothing).
struct InstantLanes {
    double T[N], Earth[3][N], EarthDistance[N], Aberration[3][N], ToDate[3][3][N], Observer[3][N];
};

// The lanes in columns. Every input is a double so that the loops have a single vector width.
// All in one object, so that the vectoriser sees that no column overlaps another.
struct Lanes {
    // Inputs as given: asteroid (1, a and the mean anomaly at the epoch) or comet (0, q and
    // the time of perihelion), the elements, H, G and the magnitude law.
    double InAsteroid[N], InSize[N], InE[N], InM0[N], InEpoch[N], InTp[N], InPeri[N], InNode[N], InIncl[N];
    double H[N], G[N], CometLaw[N];
    // The elements checked (harmless numbers in the lanes left to the scalar path), with the
    // semi-major axis of comets.
    double Asteroid[N], A[N], E[N], M0[N], Epoch[N], Tp[N], Peri[N], Node[N], Incl[N];
    // Between the stages: mean anomaly (rad) and motion (rad / day); |E| during the Halley
    // steps, then E with its sine and cosine; the orbit's P and Q vectors (equator of J2000);
    // the light-time change of E and the mean anomaly at t - tau (first the instant t - tau);
    // the heliocentric place at t - tau (AU).
    double Mean[N], Motion[N], Ecc[N], SinE[N], CosE[N];
    double Px[N], Py[N], Pz[N], Qx[N], Qy[N], Qz[N];
    double Step[N], Mean1[N];
    double Helio0[N], Helio1[N], Helio2[N];
    // Magnitudes: the logarithm of D (comets) or r D, that of r (comets) or tan(beta / 2)
    // (their arguments first), 1 for a phase angle of 0, tan(beta / 2) to the powers 0.63 and
    // 1.22, the phase function.
    double LogDistances[N], LogTan[N], ZeroPhase[N], Tan063[N], Tan122[N], Phase[N];
    // Inputs of the loops with one instant per lane.
    InstantLanes In;
    // Outputs; Good 1 when the lane's place is final, 0 when the scalar path must redo it.
    double Good[N], RA[N], DE[N], X[N], Y[N], Magnitude[N], Distance[N];
};

// Lanes per pass through the stages: the columns of one pass stay in the first-level cache.
constexpr int Chunk = 64;
static_assert(N % Chunk == 0 && Chunk % 8 == 0, "whole chunks of whole vectors");

// Memory the caller reads next, asked for a few cache lines at a time between the stages.
struct Prefetcher {
    const char *Next = nullptr, *End = nullptr;
    int PerCall = 0;
    VUR_VEC_INLINE void operator()()
    {
        for (int k = 0; k < PerCall && Next < End; ++k, Next += 64)
            __builtin_prefetch(Next, 1, 3);
    }
};
// Calls per chunk the prefetch is spread over (the stages make a few more, which find it done:
// the next records are in the cache before the batch ends).
constexpr int PrefetchCalls = 10;

// One Halley step on the light-time position E + d (sin E, cos E known), d small.
VUR_VEC_INLINE double lightTimeStep(double d, double ecc, double sinE, double cosE, double e, double m)
{
    double sd = 0.0, cd = 1.0;
    SmallSinCos(d, sd, cd);
    const double s1 = sinE * cd + cosE * sd, c1 = cosE * cd - sinE * sd;
    const double f = (ecc + d) - e * s1 - m;
    const double fp = 1.0 - e * c1;
    d -= f * fp / (fp * fp - 0.5 * f * e * s1);
    return vm::Abs(d) < LightTimeStepLimit ? d : 0.0;
}

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VUR_LANE_CLONES __attribute__((target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define VUR_LANE_CLONES
#endif

// The lanes, for one frame (astrometric J2000 or apparent of date) and one origin (the
// Earth's centre or the site): the choices are made outside, since a select on a value that
// does not change along the loop is not vectorised on every instruction set. The work is cut
// into stages, each a short loop over a chunk of lanes: a single loop body of a thousand
// instructions would run at the latency of its long chain of dependent steps (Kepler's
// equation, light time, directions, magnitudes), where short ones let the processor overlap
// the iterations. Flags are combined with & (no short circuit: a branch would stop the
// vectoriser).
template <bool OfDate, bool Topocentric, bool PerLane>
VUR_VEC_INLINE void computeLanes(const Shared &shared, Lanes &l, int count, Prefetcher &ahead)
{
    // A local copy: reads of the shared values then never sit under a condition. PerLane:
    // each lane at its own instant (l.In), else every lane at the instant of `shared`.
    const Shared s = shared;
    const InstantLanes &in = l.In;
    const auto instant = [&](int i) { return PerLane ? in.T[i] : s.T; };
    const auto earth = [&](int k, int i) { return PerLane ? in.Earth[k][i] : s.Earth[k]; };
    for (int begin = 0; begin < count; begin += Chunk) {
        const int end = begin + Chunk;
        // The elements that take the eccentric-anomaly path of CometAsteroidEcliRect and
        // ConicPosition: a closed orbit with e < 0.9 given by a and M (asteroids) or q and T
        // (comets), finite and in range. The other lanes go on with harmless numbers, their
        // places left to the scalar path; a comet's semi-major axis is q / (1 - e), as
        // ConicPosition takes it.
        for (int i = begin; i < end; ++i) {
            constexpr double Largest = 1.79769313486231570815e308; // finite: at most this
            const bool asteroid = l.InAsteroid[i] == 1.0;
            const double e = l.InE[i], size = l.InSize[i], m0 = l.InM0[i], epoch = l.InEpoch[i], tp = l.InTp[i];
            const double peri = l.InPeri[i], node = l.InNode[i], incl = l.InIncl[i];
            const double cometAxis = size / (1.0 - e);
            const bool asteroidTimes = (vm::Abs(m0) <= Largest) & (vm::Abs(epoch) <= Largest);
            const bool cometTime = vm::Abs(tp) <= Largest;
            const bool closed = (e >= 0.0) & (e < EllipticLimit) & (size > 0.0) & (size < 1e6) &
                                (vm::Abs(peri) < 1e5) & (vm::Abs(node) < 1e5) & (vm::Abs(incl) < 1e5) &
                                ((asteroid & asteroidTimes) | (!asteroid & cometTime));
            l.Good[i] = closed ? 1.0 : 0.0;
            l.Asteroid[i] = asteroid | !closed ? 1.0 : 0.0;
            l.A[i] = !closed ? 1.0 : asteroid ? size : cometAxis;
            l.E[i] = closed ? e : 0.0;
            l.M0[i] = closed ? m0 : 0.0;
            l.Epoch[i] = closed ? epoch : instant(i);
            l.Tp[i] = closed ? tp : instant(i);
            l.Peri[i] = closed ? peri : 0.0;
            l.Node[i] = closed ? node : 0.0;
            l.Incl[i] = closed ? incl : 0.0;
        }
        // Mean anomaly (CometAsteroidEcliRect, ConicPosition): asteroids from M at the epoch,
        // comets from the time of perihelion; reduced to [-pi, pi]. Both kinds' inputs are
        // read whatever the kind: a load under a condition would stop the vectoriser of the
        // instruction sets without masked loads.
        for (int i = begin; i < end; ++i) {
            const bool asteroid = l.Asteroid[i] == 1.0;
            const double a = l.A[i], m0 = l.M0[i] * Deg;
            const double sinceEpoch = instant(i) - l.Epoch[i], sincePerihelion = instant(i) - l.Tp[i];
            const double n = GaussK / (a * std::sqrt(a)); // rad / day
            const double m = vm::Remainder(asteroid ? m0 + n * sinceEpoch : n * sincePerihelion, TwoPiHigh,
                                           TwoPiLow, 1.0 / TwoPi);
            l.Mean[i] = m;
            l.Motion[i] = n;
            l.Ecc[i] = KeplerStart(m, l.E[i]);
        }
        ahead();
        // Kepler's equation (KeplerLane), one Halley step per loop: two for every lane, a third
        // for the lanes where e >= KeplerTwoStepLimit, in the chunks that have any (the other lanes
        // keep their value, so a lane's result does not depend on its neighbours).
        int manySteps = 0;
        for (int i = begin; i < end; ++i)
            manySteps += l.E[i] >= KeplerTwoStepLimit ? 1 : 0;
        for (int step = 0; step < 2; ++step)
            for (int i = begin; i < end; ++i) {
                double se = 0.0, ce = 1.0;
                l.Ecc[i] -= KeplerHalleyStep(l.Ecc[i], l.E[i], vm::Abs(l.Mean[i]), se, ce);
            }
        ahead();
        if (manySteps > 0)
            for (int i = begin; i < end; ++i) {
                double se = 0.0, ce = 1.0;
                const double x = l.Ecc[i];
                const double next = x - KeplerHalleyStep(x, l.E[i], vm::Abs(l.Mean[i]), se, ce);
                l.Ecc[i] = l.E[i] < KeplerTwoStepLimit ? x : next;
            }
        for (int i = begin; i < end; ++i) {
            double bigE = 0.0, sinE = 0.0, cosE = 1.0;
            const bool good = KeplerFinish(l.Mean[i], l.E[i], l.Ecc[i], bigE, sinE, cosE);
            l.Ecc[i] = bigE;
            l.SinE[i] = sinE;
            l.CosE[i] = cosE;
            l.Good[i] = (l.Good[i] == 1.0) & good ? 1.0 : 0.0;
        }
        ahead();
        // The orbit's P and Q vectors, ecliptic of J2000, then to the equator.
        for (int i = begin; i < end; ++i) {
            double sw, cw, sn, cn, si, ci;
            vm::SinCos(l.Peri[i] * Deg, sw, cw);
            vm::SinCos(l.Node[i] * Deg, sn, cn);
            vm::SinCos(l.Incl[i] * Deg, si, ci);
            const double pyE = cw * sn + sw * cn * ci, pzE = sw * si;
            const double qyE = -sw * sn + cw * cn * ci, qzE = cw * si;
            l.Px[i] = cw * cn - sw * sn * ci;
            l.Qx[i] = -sw * cn - cw * sn * ci;
            l.Py[i] = pyE * s.CosEps - pzE * s.SinEps;
            l.Pz[i] = pyE * s.SinEps + pzE * s.CosEps;
            l.Qy[i] = qyE * s.CosEps - qzE * s.SinEps;
            l.Qz[i] = qyE * s.SinEps + qzE * s.CosEps;
        }
        ahead();
        // First place and light time (the instant t - tau kept in Mean1), then the mean anomaly
        // at t - tau from that instant rounded to a Julian day, as ComputeACPlaceAt takes it (the rounding, up to 2e-10 day, moves
        // the place by up to 2e-12 rad), kept next to m across the wrap at pi.
        for (int i = begin; i < end; ++i) {
            const double a = l.A[i], e = l.E[i];
            const double b = a * std::sqrt((1.0 - e) * (1.0 + e));
            const double xo = a * (l.CosE[i] - e), yo = b * l.SinE[i];
            const double rho0 = xo * l.Px[i] + yo * l.Qx[i] - earth(0, i);
            const double rho1 = xo * l.Py[i] + yo * l.Qy[i] - earth(1, i);
            const double rho2 = xo * l.Pz[i] + yo * l.Qz[i] - earth(2, i);
            l.Mean1[i] = instant(i) - LightDaysPerAU * std::sqrt(rho0 * rho0 + rho1 * rho1 + rho2 * rho2);
        }
        ahead();
        for (int i = begin; i < end; ++i) {
            const bool asteroid = l.Asteroid[i] == 1.0;
            const double e = l.E[i], n = l.Motion[i], m = l.Mean[i];
            const double lightTime = l.Mean1[i];
            const double m0 = l.M0[i], epoch = l.Epoch[i], tp = l.Tp[i];
            double dm = vm::Remainder(asteroid ? m0 * Deg + n * (lightTime - epoch) : n * (lightTime - tp), TwoPiHigh,
                                      TwoPiLow, 1.0 / TwoPi) -
                        m;
            dm = dm > vm::Pi ? dm - TwoPi : (dm < -vm::Pi ? dm + TwoPi : dm);
            const double d = dm / (1.0 - e * l.CosE[i]);
            const bool small = vm::Abs(d) < LightTimeStepLimit;
            l.Good[i] = (l.Good[i] == 1.0) & small ? 1.0 : 0.0;
            l.Step[i] = small ? d : 0.0;
            l.Mean1[i] = m + dm;
        }
        ahead();
        // The place at t - tau. The change of E moves by n tau / (1 - e cos E): starting
        // error below (e / 2 (1 - e)^3) dm^2; one cubic step brings it to rounding (the
        // residual check sends the rare exceptions to the scalar path).
        for (int i = begin; i < end; ++i)
            l.Step[i] = lightTimeStep(l.Step[i], l.Ecc[i], l.SinE[i], l.CosE[i], l.E[i], l.Mean1[i]);
        ahead();
        for (int i = begin; i < end; ++i) {
            const double a = l.A[i], e = l.E[i], m1 = l.Mean1[i];
            const double bigE = l.Ecc[i], sinE = l.SinE[i], cosE = l.CosE[i];
            const double d = l.Step[i];
            double sdd = 0.0, cdd = 1.0;
            SmallSinCos(d, sdd, cdd);
            const double sinE1 = sinE * cdd + cosE * sdd, cosE1 = cosE * cdd - sinE * sdd;
            const bool solved = vm::Abs((bigE + d) - e * sinE1 - m1) <= KeplerLaneTolerance;
            const double b = a * std::sqrt((1.0 - e) * (1.0 + e));
            const double xo = a * (cosE1 - e), yo = b * sinE1;
            const double p0 = xo * l.Px[i] + yo * l.Qx[i], p1 = xo * l.Py[i] + yo * l.Qy[i],
                         p2 = xo * l.Pz[i] + yo * l.Qz[i];
            const double rho0 = p0 - earth(0, i), rho1 = p1 - earth(1, i), rho2 = p2 - earth(2, i);
            const double delta = std::sqrt(rho0 * rho0 + rho1 * rho1 + rho2 * rho2);
            l.Good[i] = (l.Good[i] == 1.0) & solved & (delta > 0.0) & (delta < 1e300) ? 1.0 : 0.0;
            l.Helio0[i] = p0;
            l.Helio1[i] = p1;
            l.Helio2[i] = p2;
            l.Distance[i] = delta;
        }
        ahead();
        // Direction (any length): astrometric J2000, or apparent of date (aberration, then
        // precession and nutation), then seen from the site; right ascension, declination and
        // the chart plane.
        for (int i = begin; i < end; ++i) {
            const double rho0 = l.Helio0[i] - earth(0, i), rho1 = l.Helio1[i] - earth(1, i),
                         rho2 = l.Helio2[i] - earth(2, i);
            const double delta = l.Distance[i];
            const double safeDelta = delta > 0.0 ? delta : 1.0;
            double v0 = rho0, v1 = rho1, v2 = rho2;
            if constexpr (OfDate) {
                const double inverse = 1.0 / safeDelta;
                // Written out (no inner loop, which the vectoriser does not take).
                const auto rot = [&](int k, int j) { return PerLane ? in.ToDate[k][j][i] : s.ToDate[k][j]; };
                const double w0 = rho0 * inverse + (PerLane ? in.Aberration[0][i] : s.Aberration[0]);
                const double w1 = rho1 * inverse + (PerLane ? in.Aberration[1][i] : s.Aberration[1]);
                const double w2 = rho2 * inverse + (PerLane ? in.Aberration[2][i] : s.Aberration[2]);
                const double k = safeDelta / std::sqrt(w0 * w0 + w1 * w1 + w2 * w2);
                v0 = (rot(0, 0) * w0 + rot(0, 1) * w1 + rot(0, 2) * w2) * k;
                v1 = (rot(1, 0) * w0 + rot(1, 1) * w1 + rot(1, 2) * w2) * k;
                v2 = (rot(2, 0) * w0 + rot(2, 1) * w1 + rot(2, 2) * w2) * k;
            }
            if constexpr (Topocentric) {
                v0 -= PerLane ? in.Observer[0][i] : s.Observer[0];
                v1 -= PerLane ? in.Observer[1][i] : s.Observer[1];
                v2 -= PerLane ? in.Observer[2][i] : s.Observer[2];
            }
            const double horizontal2 = v0 * v0 + v1 * v1;
            double ra = vm::Atan2(v1, v0);
            ra = ra < 0.0 ? ra + TwoPi : ra;
            const double de = vm::Atan2(v2, std::sqrt(horizontal2));
            // Chart plane: ChartProjection::projectUnit of v / |v|, the length folded into the
            // one division (rows . v) / (|v| + axis . v).
            const double vn = std::sqrt(horizontal2 + v2 * v2);
            const ChartProjection &pr = s.Projection;
            const double den = vn + pr.axis[0] * v0 + pr.axis[1] * v1 + pr.axis[2] * v2;
            const bool opposite = !(den >= 1e-12 * vn);
            const double kk = 1.0 / (opposite ? 1.0 : den);
            l.RA[i] = ra;
            l.DE[i] = de;
            l.X[i] = opposite ? 1e6 : kk * (pr.rowX[0] * v0 + pr.rowX[1] * v1 + pr.rowX[2] * v2);
            l.Y[i] = opposite ? 1e6 : kk * (pr.rowY[0] * v0 + pr.rowY[1] * v1 + pr.rowY[2] * v2);
        }
        ahead();
        // Magnitudes: comet law H + 5 log D + 2.5 n log r; asteroid H, G (Bowell et al. 1989;
        // Meeus eq. 33.14), in three stages. Two logarithms serve both laws: that of D (comets)
        // or r D, and that of r (comets) or tan^2(beta / 2).
        for (int i = begin; i < end; ++i) {
            const double p0 = l.Helio0[i], p1 = l.Helio1[i], p2 = l.Helio2[i];
            const double delta = l.Distance[i];
            const double safeDelta = delta > 0.0 ? delta : 1.0;
            const double r = std::sqrt(p0 * p0 + p1 * p1 + p2 * p2);
            const double safeR = r > 0.0 ? r : 1.0;
            const bool comet = l.CometLaw[i] == 1.0;
            // tan^2(beta / 2) = (1 - cos beta) / (1 + cos beta) = (R^2 - (r - D)^2) / ((r + D)^2 - R^2)
            // with the Sun-Earth distance R (law of cosines), clamped like cos beta to [-1, 1].
            const double bigR = PerLane ? in.EarthDistance[i] : s.EarthDistance;
            const double big2 = bigR * bigR;
            const double above = big2 - (r - delta) * (r - delta), below = (r + delta) * (r + delta) - big2;
            double t2 = (above > 0.0 ? above : 0.0) / (below > 0.0 ? below : 1e-300);
            t2 = t2 > 1e300 ? 1e300 : t2; // beta = 180 degrees: both phase functions vanish
            const bool zeroPhase = t2 < 1e-300;
            l.LogDistances[i] = comet ? safeDelta : safeR * safeDelta;
            l.LogTan[i] = comet ? safeR : (zeroPhase ? 1.0 : t2);
            l.ZeroPhase[i] = zeroPhase ? 1.0 : 0.0;
        }
        ahead();
        // The logarithms, in place; log tan(beta / 2), or 0 for a phase angle of 0.
        for (int i = begin; i < end; ++i) {
            const bool comet = l.CometLaw[i] == 1.0, zeroPhase = l.ZeroPhase[i] == 1.0;
            l.LogDistances[i] = vm::Log(l.LogDistances[i]);
            const double logRT = vm::Log(l.LogTan[i]);
            l.LogTan[i] = comet ? logRT : (zeroPhase ? 0.0 : 0.5 * logRT);
        }
        ahead();
        for (int i = begin; i < end; ++i) {
            const double logT = l.LogTan[i];
            const bool zeroPhase = l.ZeroPhase[i] == 1.0;
            l.Tan063[i] = zeroPhase ? 0.0 : vm::Exp(0.63 * logT);
            l.Tan122[i] = zeroPhase ? 0.0 : vm::Exp(1.22 * logT);
        }
        for (int i = begin; i < end; ++i) {
            const double g = l.G[i];
            const double gg = g == -1000.0 ? 0.15 : g;
            const double phi1 = vm::Exp(-3.33 * l.Tan063[i]);
            const double phi2 = vm::Exp(-1.87 * l.Tan122[i]);
            l.Phase[i] = (1.0 - gg) * phi1 + gg * phi2;
        }
        ahead();
        for (int i = begin; i < end; ++i) {
            constexpr double Log10e = 0.43429448190325182765;
            const double h = l.H[i], g = l.G[i];
            const double phase = l.Phase[i];
            const double logDistances = l.LogDistances[i] * Log10e;
            const double comet = h + 5.0 * logDistances + 2.5 * (g == -1000.0 ? 4.0 : g) * (l.LogTan[i] * Log10e);
            const double logPhase = vm::Log(phase > 0.0 ? phase : 1.0) * Log10e;
            const double hg = h + 5.0 * logDistances - (phase > 0.0 ? 2.5 * logPhase : 0.0);
            const double magnitude = l.CometLaw[i] == 1.0 ? comet : hg;
            l.Magnitude[i] = h == -1000.0 ? static_cast<double>(ACNotComputed) : magnitude;
        }
        ahead();
    }
}

// The eight loops, one per frame, origin and instant source, each cloned per instruction set.
using LaneLoop = void (*)(const Shared &, Lanes &, int, Prefetcher &);
template <bool OfDate, bool Topocentric, bool PerLane>
VUR_LANE_CLONES void laneLoop(const Shared &s, Lanes &l, int count, Prefetcher &ahead)
{
    computeLanes<OfDate, Topocentric, PerLane>(s, l, count, ahead);
}

LaneLoop chooseLaneLoop(bool ofDate, bool topocentric, bool perLane)
{
    if (perLane) {
        if (ofDate)
            return topocentric ? laneLoop<true, true, true> : laneLoop<true, false, true>;
        return topocentric ? laneLoop<false, true, true> : laneLoop<false, false, true>;
    }
    if (ofDate)
        return topocentric ? laneLoop<true, true, false> : laneLoop<true, false, false>;
    return topocentric ? laneLoop<false, true, false> : laneLoop<false, false, false>;
}

// True when the elements take the eccentric-anomaly path of CometAsteroidEcliRect and
// ConicPosition: a closed orbit with e < 0.9 given by a and M (asteroids) or q and T (comets)
// (the lanes' first stage makes the same check).
bool closedOrbit(bool asteroid, const OrbitalElements &el)
{
    const double e = el.Eccentricity;
    if (!(e >= 0.0 && e < EllipticLimit))
        return false;
    const double size = asteroid ? el.SemiMajorAxis : el.PerihelionDistance;
    if (!(size > 0.0 && size < 1e6))
        return false;
    const double angles[] = {el.ArgumentOfPerihelion, el.AscendingNode, el.Inclination};
    for (double v : angles)
        if (!(std::abs(v) < 1e5))
            return false;
    const double times[] = {asteroid ? el.MeanAnomaly : 0.0, asteroid ? el.Epoch : el.PerihelionTime};
    for (double v : times)
        if (!std::isfinite(v))
            return false;
    return true;
}

// What the lanes share at the instant of a context.
Shared sharedOf(const ACPositionContext &c)
{
    Shared s;
    s.T = c.JulianDayTT;
    for (int k = 0; k < 3; ++k) {
        s.Earth[k] = c.Earth[k];
        s.Aberration[k] = c.EarthVelocity[k] / CAUPerDay;
        s.Observer[k] = c.Observer[k];
        for (int j = 0; j < 3; ++j)
            s.ToDate[k][j] = c.ToDate[k][j];
    }
    s.EarthDistance = std::sqrt(c.Earth[0] * c.Earth[0] + c.Earth[1] * c.Earth[1] + c.Earth[2] * c.Earth[2]);
    s.CosEps = std::cos(Eps0);
    s.SinEps = std::sin(Eps0);
    s.OfDate = c.EquinoxOfDate == 1;
    s.Topocentric = c.Topocentric == 1 && c.ObserverKnown == 1;
    s.Projection.reset(c.CentreRA, c.CentreDE, c.Field, c.Rotation, c.Mirror);
    return s;
}

// The elements of lane k as given (the first stage checks them).
void setInputLane(Lanes &l, int k, const OrbitalElements &el, bool asteroid, float h, float g,
                  std::int16_t magnitudeLaw)
{
    l.InAsteroid[k] = asteroid ? 1.0 : 0.0;
    l.InSize[k] = asteroid ? el.SemiMajorAxis : el.PerihelionDistance;
    l.InE[k] = el.Eccentricity;
    l.InM0[k] = el.MeanAnomaly;
    l.InEpoch[k] = el.Epoch;
    l.InTp[k] = el.PerihelionTime;
    l.InPeri[k] = el.ArgumentOfPerihelion;
    l.InNode[k] = el.AscendingNode;
    l.InIncl[k] = el.Inclination;
    l.H[k] = h;
    l.G[k] = g;
    l.CometLaw[k] = magnitudeLaw == MagnitudeLawComet ? 1.0 : 0.0;
}

// The instants of lanes 0 .. padded - 1 (the last context repeated past count), field by
// field: the lane arrays lie a multiple of 4 KB apart, so that writing every field of one lane
// in turn would keep evicting the same cache sets. The frame's unused fields are left alone.
void setInstantLanes(InstantLanes &in, const ACPositionContext *const *instants, int count, int padded,
                     bool ofDate, bool topocentric)
{
    const ACPositionContext *c[N];
    for (int i = 0; i < padded; ++i)
        c[i] = instants[i < count ? i : count - 1];
    for (int i = 0; i < padded; ++i)
        in.T[i] = c[i]->JulianDayTT;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < padded; ++i)
            in.Earth[k][i] = c[i]->Earth[k];
    for (int i = 0; i < padded; ++i)
        in.EarthDistance[i] = std::sqrt(c[i]->Earth[0] * c[i]->Earth[0] + c[i]->Earth[1] * c[i]->Earth[1] +
                                        c[i]->Earth[2] * c[i]->Earth[2]);
    if (ofDate) {
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < padded; ++i)
                in.Aberration[k][i] = c[i]->EarthVelocity[k] / CAUPerDay;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < padded; ++i)
                    in.ToDate[k][j][i] = c[i]->ToDate[k][j];
        }
    }
    if (topocentric) {
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < padded; ++i)
                in.Observer[k][i] = c[i]->Topocentric == 1 && c[i]->ObserverKnown == 1 ? c[i]->Observer[k] : 0.0;
    }
}

// Every lane of 0 .. padded - 1 given the same elements, array by array (as above).
void setOneOrbitLanes(Lanes &l, int padded, const OrbitalElements &el, bool asteroid, float h, float g,
                      std::int16_t magnitudeLaw)
{
    setInputLane(l, 0, el, asteroid, h, g, magnitudeLaw);
    double *const columns[] = {l.InAsteroid, l.InSize, l.InE, l.InM0, l.InEpoch, l.InTp,
                               l.InPeri,     l.InNode, l.InIncl, l.H, l.G,     l.CometLaw};
    for (double *column : columns)
        std::fill(column + 1, column + padded, column[0]);
}

// True when two instants place objects in the same frame, from the same origin, on the same
// chart plane.
bool sameFrame(const ACPositionContext &a, const ACPositionContext &b)
{
    return a.EquinoxOfDate == b.EquinoxOfDate && a.Topocentric == b.Topocentric && a.CentreRA == b.CentreRA &&
           a.CentreDE == b.CentreDE && a.Field == b.Field && a.Rotation == b.Rotation && a.Mirror == b.Mirror;
}

Lanes &threadLanes()
{
    thread_local Lanes lanes;
    return lanes;
}

// The loops run on whole chunks of whole vectors, the lanes past the count on harmless
// numbers: no lane goes through a remainder loop, whose contractions into fused multiply-adds
// could differ, so a place does not depend on its lane.
int paddedCount(int count) { return (count + Chunk - 1) / Chunk * Chunk; }

// Output i of a batch or a track from the scalar path, or from lane i.
template <class Out> void takePlace(std::int16_t result, const ACPlace &place, int i, Out &out)
{
    out.Result[i] = result;
    out.RA[i] = place.RA;
    out.DE[i] = place.DE;
    out.X[i] = place.X;
    out.Y[i] = place.Y;
    out.Magnitude[i] = place.Magnitude;
    out.Distance[i] = place.Distance;
}
// Output i from lane i. The lanes project the place itself; under the chart's refraction the
// place is raised as ComputeACPlaceAt raises it (ACChartPoint), a few places of a whole table
// only, those near the view.
template <class Out> void takeLane(const Lanes &l, const ACPositionContext &c, int i, Out &out)
{
    takePlace(0, {l.RA[i], l.DE[i], l.X[i], l.Y[i], l.Magnitude[i], l.Distance[i]}, i, out);
    if (c.Refraction.on && l.X[i] * l.X[i] + l.Y[i] * l.Y[i] < c.RefractionRadius2)
        ACChartPoint(c, l.RA[i], l.DE[i], out.X[i], out.Y[i]);
}

} // namespace

void ComputeACObjectPositions(const ACPositionContext &c, ACBatch &batch)
{
    const Shared s = sharedOf(c);
    Lanes &l = threadLanes();
    const int count = batch.Count;
    const int padded = paddedCount(count);
    for (int k = 0; k < count; ++k)
        setInputLane(l, k, *batch.Elements[k], batch.IsAsteroid[k] == 1, batch.H[k], batch.G[k],
                     batch.MagnitudeLaw[k]);
    for (int k = count; k < padded; ++k) {
        l.InAsteroid[k] = l.InSize[k] = 1.0;
        l.InE[k] = l.InM0[k] = l.InPeri[k] = l.InNode[k] = l.InIncl[k] = 0.0;
        l.InEpoch[k] = l.InTp[k] = s.T;
        l.H[k] = l.G[k] = -1000.0;
        l.CometLaw[k] = 0.0;
    }
    Prefetcher ahead;
    ahead.Next = static_cast<const char *>(batch.Prefetch);
    ahead.End = ahead.Next ? ahead.Next + batch.PrefetchBytes : nullptr;
    const int lines = static_cast<int>((batch.PrefetchBytes + 63) / 64);
    ahead.PerCall = (lines + padded / Chunk * PrefetchCalls - 1) / (padded / Chunk * PrefetchCalls);
    chooseLaneLoop(s.OfDate, s.Topocentric, false)(s, l, padded, ahead);
    for (int k = 0; k < count; ++k) {
        if (l.Good[k] == 1.0) {
            takeLane(l, c, k, batch);
            continue;
        }
        ACPlace place;
        const std::int16_t result = ComputeACPlaceAt(c, batch.IsAsteroid[k], *batch.Elements[k], batch.H[k],
                                                     batch.G[k], batch.MagnitudeLaw[k], place);
        takePlace(result, place, k, batch);
    }
    batch.Count = 0;
    batch.Prefetch = nullptr;
    batch.PrefetchBytes = 0;
}

void ComputeACObjectTrack(std::int16_t isAsteroid, const OrbitalElements &elements, float h, float g,
                          std::int16_t magnitudeLaw, ACTrack &track)
{
    const int count = track.Count;
    track.Count = 0;
    if (count <= 0)
        return;
    const ACPositionContext &first = *track.Instants[0];
    const bool asteroid = isAsteroid == 1;
    bool laneDone[N] = {};
    if (closedOrbit(asteroid, elements)) {
        Shared s = sharedOf(first);
        // The origin is chosen by the frame setting; a lane whose instant has no site
        // subtracts a zero site.
        s.Topocentric = first.Topocentric == 1;
        Lanes &l = threadLanes();
        const int padded = paddedCount(count);
        setOneOrbitLanes(l, padded, elements, asteroid, h, g, magnitudeLaw);
        setInstantLanes(l.In, track.Instants, count, padded, s.OfDate, s.Topocentric);
        Prefetcher nothing;
        chooseLaneLoop(s.OfDate, s.Topocentric, true)(s, l, padded, nothing);
        for (int i = 0; i < count; ++i) {
            laneDone[i] = l.Good[i] == 1.0 && sameFrame(*track.Instants[i], first);
            if (laneDone[i])
                takeLane(l, *track.Instants[i], i, track);
        }
    }
    const OrbitOrientation orientation = OrientationOf(elements);
    for (int i = 0; i < count; ++i) {
        if (laneDone[i])
            continue;
        ACPlace place;
        const std::int16_t result =
            ComputeACPlaceAt(*track.Instants[i], isAsteroid, elements, orientation, h, g, magnitudeLaw, place);
        takePlace(result, place, i, track);
    }
}

} // namespace vur
