// Bulk asteroid and comet places: the closed orbits of a batch computed lane by lane in one
// loop the compiler vectorises (this file is compiled with -O3 -fno-math-errno
// -fno-trapping-math -ffp-contract=fast, see CMakeLists.txt), with a clone per instruction set
// (AVX-512, AVX2 with FMA, SSE2) chosen at run time.
//
// The arithmetic follows ComputeACPlaceAt step for step (same mean anomaly, same Kepler
// equation, same light-time evaluation, same magnitude laws), with three changes that only
// move the results by rounding: the orbit plane is turned into space by the P and Q vectors
// (Danby, Fundamentals of Celestial Mechanics, 2nd ed., 6.10) instead of the true anomaly and
// the argument of latitude; Kepler's equation is solved by a fixed number of Halley steps,
// then checked (KeplerLane); the light-time position starts from the first solution (E moves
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

// The lanes in columns. Every input is a double so that the loop has a single vector width.
// All in one object, so that the vectoriser sees that no column overlaps another.
struct Lanes {
    // Inputs: asteroid (1, mean anomaly at the epoch) or comet (0, time of perihelion).
    double Asteroid[N], A[N], E[N], M0[N], Epoch[N], Tp[N], Peri[N], Node[N], Incl[N];
    double H[N], G[N], CometLaw[N];
    // Inputs of the loops with one instant per lane.
    InstantLanes In;
    // Outputs; Good 1 when the lane's place is final, 0 when the scalar path must redo it.
    double Good[N], RA[N], DE[N], X[N], Y[N], Magnitude[N], Distance[N];
};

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

// The loop, for one frame (astrometric J2000 or apparent of date) and one origin (the
// Earth's centre or the site): the choices are made outside, since a select on a value that
// does not change along the loop is not vectorised on every instruction set. PerLane: each
// lane at its own instant (l.In), else every lane at the instant of `shared` (l.In unread).
template <bool OfDate, bool Topocentric, bool PerLane>
VUR_VEC_INLINE void computeLanes(const Shared &shared, Lanes &l, int count)
{
    const InstantLanes &in = l.In;
    // A local copy: reads of the shared values then never sit under a condition.
    const Shared s = shared;
    for (int i = 0; i < count; ++i) {
        const double T = PerLane ? in.T[i] : s.T;
        const double earth[3] = {PerLane ? in.Earth[0][i] : s.Earth[0], PerLane ? in.Earth[1][i] : s.Earth[1],
                                 PerLane ? in.Earth[2][i] : s.Earth[2]};
        const bool asteroid = l.Asteroid[i] == 1.0;
        const double e = l.E[i];
        // Mean anomaly (CometAsteroidEcliRect, ConicPosition): asteroids from M at the epoch,
        // comets from the time of perihelion; reduced to [-pi, pi]. Both kinds' inputs are
        // read whatever the kind: a load under a condition would stop the vectoriser of the
        // instruction sets without masked loads.
        const double a = l.A[i], m0 = l.M0[i] * Deg;
        const double sinceEpoch = T - l.Epoch[i], sincePerihelion = T - l.Tp[i];
        const double n = GaussK / (a * std::sqrt(a)); // rad / day
        const double m = vm::Remainder(asteroid ? m0 + n * sinceEpoch : n * sincePerihelion, TwoPiHigh, TwoPiLow,
                                       1.0 / TwoPi);
        double bigE = 0.0, sinE = 0.0, cosE = 1.0;
        // Flags are combined with & (no short circuit: a branch would stop the vectoriser).
        bool good = KeplerLane(m, e, bigE, sinE, cosE);

        // The orbit's P and Q vectors, ecliptic of J2000, then to the equator.
        double sw, cw, sn, cn, si, ci;
        vm::SinCos(l.Peri[i] * Deg, sw, cw);
        vm::SinCos(l.Node[i] * Deg, sn, cn);
        vm::SinCos(l.Incl[i] * Deg, si, ci);
        const double px = cw * cn - sw * sn * ci, pyE = cw * sn + sw * cn * ci, pzE = sw * si;
        const double qx = -sw * cn - cw * sn * ci, qyE = -sw * sn + cw * cn * ci, qzE = cw * si;
        const double py = pyE * s.CosEps - pzE * s.SinEps, pz = pyE * s.SinEps + pzE * s.CosEps;
        const double qy = qyE * s.CosEps - qzE * s.SinEps, qz = qyE * s.SinEps + qzE * s.CosEps;
        const double b = a * std::sqrt((1.0 - e) * (1.0 + e));

        // First place, light time, and the place at t - tau.
        double xo = a * (cosE - e), yo = b * sinE;
        double rho0 = xo * px + yo * qx - earth[0];
        double rho1 = xo * py + yo * qy - earth[1];
        double rho2 = xo * pz + yo * qz - earth[2];
        const double tau = LightDaysPerAU * std::sqrt(rho0 * rho0 + rho1 * rho1 + rho2 * rho2);
        // The mean anomaly at t - tau from that instant rounded to a Julian day, as
        // ComputeACPlaceAt takes it (the rounding, up to 2e-10 day, moves the place by up to
        // 2e-12 rad), kept next to m across the wrap at pi.
        const double lightTime = T - tau;
        double dm = vm::Remainder(asteroid ? m0 + n * (lightTime - l.Epoch[i]) : n * (lightTime - l.Tp[i]),
                                  TwoPiHigh, TwoPiLow, 1.0 / TwoPi) -
                    m;
        dm = dm > vm::Pi ? dm - TwoPi : (dm < -vm::Pi ? dm + TwoPi : dm);
        const double m1 = m + dm;
        double d = dm / (1.0 - e * cosE);
        good = good & (vm::Abs(d) < LightTimeStepLimit);
        d = vm::Abs(d) < LightTimeStepLimit ? d : 0.0;
        // Starting error below (e / 2 (1 - e)^3) dm^2; one cubic step brings it to rounding
        // (the residual check below sends the rare exceptions to the scalar path).
        d = lightTimeStep(d, bigE, sinE, cosE, e, m1);
        double sdd = 0.0, cdd = 1.0;
        SmallSinCos(d, sdd, cdd);
        const double sinE1 = sinE * cdd + cosE * sdd, cosE1 = cosE * cdd - sinE * sdd;
        good = good & (vm::Abs((bigE + d) - e * sinE1 - m1) <= KeplerLaneTolerance);
        xo = a * (cosE1 - e);
        yo = b * sinE1;
        const double p0 = xo * px + yo * qx, p1 = xo * py + yo * qy, p2 = xo * pz + yo * qz;
        rho0 = p0 - earth[0];
        rho1 = p1 - earth[1];
        rho2 = p2 - earth[2];
        const double delta = std::sqrt(rho0 * rho0 + rho1 * rho1 + rho2 * rho2);
        good = good & (delta > 0.0) & (delta < 1e300);
        const double safeDelta = delta > 0.0 ? delta : 1.0;

        // Direction (any length): astrometric J2000, or apparent of date (aberration, then
        // precession and nutation), then seen from the site.
        double v0 = rho0, v1 = rho1, v2 = rho2;
        if constexpr (OfDate) {
            // Written out (no inner loop, which the vectoriser does not take).
            const auto rot = [&](int k, int j) { return PerLane ? in.ToDate[k][j][i] : s.ToDate[k][j]; };
            const double inverse = 1.0 / safeDelta;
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
        // Chart plane (ChartProjection::projectUnit on the unit vector).
        // Chart plane: ChartProjection::projectUnit of v / |v|, the length folded into the
        // one division (rows . v) / (|v| + axis . v).
        const double vn = std::sqrt(horizontal2 + v2 * v2);
        const ChartProjection &pr = s.Projection;
        const double den = vn + pr.axis[0] * v0 + pr.axis[1] * v1 + pr.axis[2] * v2;
        const bool opposite = !(den >= 1e-12 * vn);
        const double kk = 1.0 / (opposite ? 1.0 : den);
        const double x = opposite ? 1e6 : kk * (pr.rowX[0] * v0 + pr.rowX[1] * v1 + pr.rowX[2] * v2);
        const double y = opposite ? 1e6 : kk * (pr.rowY[0] * v0 + pr.rowY[1] * v1 + pr.rowY[2] * v2);

        // Magnitudes: comet law H + 5 log D + 2.5 n log r; asteroid H, G (Bowell et al. 1989;
        // Meeus eq. 33.14).
        constexpr double Log10e = 0.43429448190325182765;
        const double r = std::sqrt(p0 * p0 + p1 * p1 + p2 * p2);
        const double safeR = r > 0.0 ? r : 1.0;
        const double h = l.H[i], g = l.G[i];
        const double logDelta = vm::Log(safeDelta) * Log10e;
        const double logR = vm::Log(safeR) * Log10e;
        const double comet = h + 5.0 * logDelta + 2.5 * (g == -1000.0 ? 4.0 : g) * logR;
        // tan^2(beta / 2) = (1 - cos beta) / (1 + cos beta) = (R^2 - (r - D)^2) / ((r + D)^2 - R^2)
        // with the Sun-Earth distance R (law of cosines), clamped like cos beta to [-1, 1].
        const double bigR = PerLane ? in.EarthDistance[i] : s.EarthDistance;
        const double big2 = bigR * bigR;
        const double above = big2 - (r - delta) * (r - delta), below = (r + delta) * (r + delta) - big2;
        double t2 = (above > 0.0 ? above : 0.0) / (below > 0.0 ? below : 1e-300);
        t2 = t2 > 1e300 ? 1e300 : t2; // beta = 180 degrees: both phase functions vanish
        const bool zeroPhase = t2 < 1e-300;
        const double logT = 0.5 * vm::Log(zeroPhase ? 1.0 : t2);
        const double gg = g == -1000.0 ? 0.15 : g;
        const double phi1 = vm::Exp(-3.33 * (zeroPhase ? 0.0 : vm::Exp(0.63 * logT)));
        const double phi2 = vm::Exp(-1.87 * (zeroPhase ? 0.0 : vm::Exp(1.22 * logT)));
        const double phase = (1.0 - gg) * phi1 + gg * phi2;
        const double logPhase = vm::Log(phase > 0.0 ? phase : 1.0) * Log10e;
        const double hg = h + 5.0 * (logR + logDelta) - (phase > 0.0 ? 2.5 * logPhase : 0.0);
        double magnitude = l.CometLaw[i] == 1.0 ? comet : hg;
        magnitude = h == -1000.0 ? static_cast<double>(ACNotComputed) : magnitude;

        l.Good[i] = good ? 1.0 : 0.0;
        l.RA[i] = ra;
        l.DE[i] = de;
        l.X[i] = x;
        l.Y[i] = y;
        l.Magnitude[i] = magnitude;
        l.Distance[i] = delta;
    }
}

// The eight loops, one per frame, origin and instant source, each cloned per instruction set.
using LaneLoop = void (*)(const Shared &, Lanes &, int);
template <bool OfDate, bool Topocentric, bool PerLane>
VUR_LANE_CLONES void laneLoop(const Shared &s, Lanes &l, int count)
{
    computeLanes<OfDate, Topocentric, PerLane>(s, l, count);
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
// ConicPosition: a closed orbit with e < 0.9 given by a and M (asteroids) or q and T (comets).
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

// The inputs of lane i: the object (el null past the batch) when its orbit is closed, else
// harmless numbers at the instant t (TT) for a lane left to the scalar path.
void setOrbitLane(Lanes &l, int i, const OrbitalElements *el, bool asteroid, bool closed, float h, float g,
                  std::int16_t magnitudeLaw, double t)
{
    l.Asteroid[i] = asteroid || !closed ? 1.0 : 0.0;
    // Semi-major axis (comets: q / (1 - e), as ConicPosition takes it).
    l.A[i] = !closed ? 1.0 : asteroid ? el->SemiMajorAxis : el->PerihelionDistance / (1.0 - el->Eccentricity);
    l.E[i] = closed ? el->Eccentricity : 0.0;
    l.M0[i] = closed ? el->MeanAnomaly : 0.0;
    l.Epoch[i] = closed ? el->Epoch : t;
    l.Tp[i] = closed ? el->PerihelionTime : t;
    l.Peri[i] = closed ? el->ArgumentOfPerihelion : 0.0;
    l.Node[i] = closed ? el->AscendingNode : 0.0;
    l.Incl[i] = closed ? el->Inclination : 0.0;
    l.H[i] = el ? h : -1000.0;
    l.G[i] = el ? g : -1000.0;
    l.CometLaw[i] = el && magnitudeLaw == MagnitudeLawComet ? 1.0 : 0.0;
    l.Good[i] = closed ? 1.0 : 0.0;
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

// Every lane of 0 .. padded - 1 given the same closed orbit, array by array (as above).
void setOneOrbitLanes(Lanes &l, int padded, const OrbitalElements &el, bool asteroid, float h, float g,
                      std::int16_t magnitudeLaw)
{
    setOrbitLane(l, 0, &el, asteroid, true, h, g, magnitudeLaw, 0.0);
    double *const columns[] = {l.Asteroid, l.A, l.E, l.M0, l.Epoch, l.Tp, l.Peri, l.Node, l.Incl,
                               l.H,        l.G, l.CometLaw, l.Good};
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

// The loop runs on whole vectors (8 lanes cover every clone's width), the lanes past the
// count on harmless numbers: no lane goes through a remainder loop, whose contractions into
// fused multiply-adds could differ, so a place does not depend on its lane.
int paddedCount(int count) { return (count + 7) / 8 * 8; }

// Output i of a batch or a track from lane i, or from the scalar path.
template <class Out> void takeLane(const Lanes &l, int i, Out &out)
{
    out.Result[i] = 0;
    out.RA[i] = l.RA[i];
    out.DE[i] = l.DE[i];
    out.X[i] = l.X[i];
    out.Y[i] = l.Y[i];
    out.Magnitude[i] = l.Magnitude[i];
    out.Distance[i] = l.Distance[i];
}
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

} // namespace

void ComputeACObjectPositions(const ACPositionContext &c, ACBatch &batch)
{
    const Shared s = sharedOf(c);
    Lanes &l = threadLanes();
    const int count = batch.Count;
    const int padded = paddedCount(count);
    for (int i = 0; i < padded; ++i) {
        const OrbitalElements *el = i < count ? batch.Elements[i] : nullptr;
        const bool asteroid = el && batch.IsAsteroid[i] == 1;
        const bool closed = el && closedOrbit(asteroid, *el);
        // Lanes left to the scalar path still run through the loop, on harmless numbers.
        setOrbitLane(l, i, el, asteroid, closed, el ? batch.H[i] : -1000.0F, el ? batch.G[i] : -1000.0F,
                     el ? batch.MagnitudeLaw[i] : 0, s.T);
    }
    // The flag read back below is the loop's, so remember which lanes were closed orbits.
    bool closedLane[N];
    for (int i = 0; i < count; ++i)
        closedLane[i] = l.Good[i] == 1.0;
    chooseLaneLoop(s.OfDate, s.Topocentric, false)(s, l, padded);
    for (int i = 0; i < count; ++i) {
        if (closedLane[i] && l.Good[i] == 1.0) {
            takeLane(l, i, batch);
            continue;
        }
        ACPlace place;
        const std::int16_t result = ComputeACPlaceAt(c, batch.IsAsteroid[i], *batch.Elements[i], batch.H[i],
                                                     batch.G[i], batch.MagnitudeLaw[i], place);
        takePlace(result, place, i, batch);
    }
    batch.Count = 0;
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
        chooseLaneLoop(s.OfDate, s.Topocentric, true)(s, l, padded);
        for (int i = 0; i < count; ++i) {
            laneDone[i] = l.Good[i] == 1.0 && sameFrame(*track.Instants[i], first);
            if (!laneDone[i])
                continue;
            takeLane(l, i, track);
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
