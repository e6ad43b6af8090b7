// The nutation of the true equator and equinox and the equation of the origins, read from the
// full IAU 2000A series at a fixed grid of TT and interpolated between the grid's values.
#include "vur/nutationseries.h"
#include "vur/vur.h"

#include <erfa.h>

#include <cmath>
#include <cstdint>

namespace vur {

namespace {
constexpr double J2000 = 2451545.0;
// Grid step, days, and the number of values an instant is read from. The shortest terms of
// any size in the series (13.66 d, 0.23" in dpsi; 9.13 d; 7.1 d) leave a six-point
// interpolation within 0.07 mas at one day (a four-point one: 0.66 mas at one day, 0.04 mas
// at half a day). One day keeps a daily table or a yearly path at one series a date.
constexpr double Step = 1.0;
constexpr int Points = 6;

struct Node {
    bool valid = false;
    bool hasEo = false; // eo is worked out only for callers that ask for it
    std::int64_t index = 0;
    double dpsi = 0, deps = 0, eo = 0;
};

// The values at the grid's instants, kept per thread: the instants of a table, a track or a
// graph, and every body of an instant, evaluate the series once per day of TT, whatever the
// order of the bodies and columns. The slot of an index is its low bits (512 days apart share
// one), so the six values of an instant never meet in a slot.
constexpr int Slots = 512;
thread_local Node t_nodes[Slots];

// The series part of the CIO locator, s + XY/2 (eraS06 at x = y = 0): the node's 2.6 mas and
// 0.06 mas terms of 18.6 and 9.3 years, a secular part, and terms of a few microarcseconds of
// every period. Read every two days of TT and interpolated by a cubic through four of them:
// within 0.27 microarcsecond of the series over 1900-2100 and 1.1 over 1800-2200 (5,000
// random instants each), half the series' cost at each daily node. Kept per thread as the
// nodes are.
constexpr double CioStep = 2.0;
struct CioNode {
    bool valid = false;
    std::int64_t index = 0;
    double s = 0;
};
constexpr int CioSlots = 16;
thread_local CioNode t_cio[CioSlots];

double cioSeriesAt(std::int64_t index)
{
    CioNode &n = t_cio[std::size_t(index & (CioSlots - 1))];
    if (!n.valid || n.index != index) {
        n.s = eraS06(J2000, double(index) * CioStep, 0.0, 0.0);
        n.index = index;
        n.valid = true;
    }
    return n.s;
}

// The CIO locator s at tt (days from J2000 TT) for the CIP at (x, y): the series part
// interpolated (Lagrange, grid points k-1 .. k+2 around tt), less xy/2 as eraS06 forms it.
double cioLocator(double tt, double x, double y)
{
    const double u = tt / CioStep;
    const double k = std::floor(u);
    const double f = u - k;
    const auto i = std::int64_t(k);
    const double series = -f * (f - 1) * (f - 2) / 6 * cioSeriesAt(i - 1) +
                          (f + 1) * (f - 1) * (f - 2) / 2 * cioSeriesAt(i) -
                          (f + 1) * f * (f - 2) / 2 * cioSeriesAt(i + 1) +
                          (f + 1) * f * (f - 1) / 6 * cioSeriesAt(i + 2);
    return series - x * y / 2.0;
}

// Lagrange weights at s of the nodes i-2 .. i+3 (s in [0, 1)).
void weights(double s, double (&w)[Points])
{
    for (int j = 0; j < Points; ++j) {
        double p = 1.0;
        for (int m = 0; m < Points; ++m)
            if (m != j)
                p *= (s - (m - 2)) / double(j - m);
        w[j] = p;
    }
}

// The series' terms of periods of ShortPeriodDays (60 days) and more, summed every eight days
// of TT and read at a day by the same six-point interpolation: a day's value within 4.2
// microarcseconds of the whole series (2,000 random days over 1900-2100 and 1000-3000; the
// terms of 60 to 200 days leave the most). A day's node thus sums the 618 short-period terms
// and an eighth of the 747 others. Kept per thread as the nodes are.
constexpr std::int64_t LongStep = 8;
struct LongNode {
    bool valid = false;
    std::int64_t index = 0;
    double dpsi = 0, deps = 0;
};
constexpr int LongSlots = 16;
thread_local LongNode t_long[LongSlots];

const LongNode &longNode(std::int64_t index)
{
    LongNode &n = t_long[std::size_t(index & (LongSlots - 1))];
    if (!n.valid || n.index != index) {
        NutationSeries06a(J2000, double(index * LongStep), n.dpsi, n.deps, NutationTerms::LongPeriod);
        n.index = index;
        n.valid = true;
    }
    return n;
}

// The nutation angles at a grid instant: the short-period terms summed there, the others
// interpolated from their own grid.
Node &node(std::int64_t index)
{
    Node &n = t_nodes[std::size_t(index & (Slots - 1))];
    if (n.valid && n.index == index)
        return n;
    NutationSeries06a(J2000, double(index) * Step, n.dpsi, n.deps, NutationTerms::ShortPeriod);
    // Floor division: the grid step below the day, and the day's place in the step.
    const std::int64_t k = index >= 0 ? index / LongStep : -((-index + LongStep - 1) / LongStep);
    double w[Points];
    weights(double(index - k * LongStep) / double(LongStep), w);
    for (int j = 0; j < Points; ++j) {
        if (w[j] == 0.0)
            continue; // on the coarse grid: its own value alone
        const LongNode &l = longNode(k - 2 + j);
        n.dpsi += w[j] * l.dpsi;
        n.deps += w[j] * l.deps;
    }
    n.index = index;
    n.valid = true;
    n.hasEo = false;
    return n;
}

// The same with its equation of the origins: as eraPnm06a forms the bias-precession-nutation
// matrix, then eraGst06's equation of the origins from it and the CIO locator s (IAU 2006).
// A function of the node's angles alone, whenever it is asked.
const Node &nodeWithEo(std::int64_t index)
{
    Node &n = node(index);
    if (!n.hasEo) {
        const double tt = double(index) * Step;
        double gamb = 0, phib = 0, psib = 0, epsa = 0;
        eraPfw06(J2000, tt, &gamb, &phib, &psib, &epsa);
        double rnpb[3][3];
        eraFw2m(gamb, phib, psib + n.dpsi, epsa + n.deps, rnpb);
        double x = 0, y = 0;
        eraBpn2xy(rnpb, &x, &y);
        n.eo = eraEors(rnpb, cioLocator(tt, x, y));
        n.hasEo = true;
    }
    return n;
}

// The six grid nodes i-2 .. i+3 around tt (with their equation of the origins when asked) and
// their Lagrange weights; false for an instant with no grid index (or not a number).
bool gridAround(double tt, bool withEo, const Node *(&n)[Points], double (&w)[Points])
{
    const double u = (tt - J2000) / Step;
    if (!(std::abs(u) < 1e15))
        return false;
    const double k = std::floor(u);
    const auto i = std::int64_t(k);
    weights(u - k, w);
    for (int j = 0; j < Points; ++j)
        n[j] = withEo ? &nodeWithEo(i - 2 + j) : &node(i - 2 + j);
    return true;
}

void interpolateAngles(const Node *const (&n)[Points], const double (&w)[Points], double &dpsi, double &deps)
{
    dpsi = deps = 0;
    for (int j = 0; j < Points; ++j) {
        dpsi += w[j] * n[j]->dpsi;
        deps += w[j] * n[j]->deps;
    }
}

} // namespace

void NutationAt(double tt, double &dpsi, double &deps, double &eo)
{
    const Node *n[Points];
    double w[Points];
    if (!gridAround(tt, true, n, w)) {
        // No grid index for such a date (or not a number): the series itself.
        eraNut06a(J2000, tt - J2000, &dpsi, &deps);
        double rnpb[3][3], x = 0, y = 0;
        eraPnm06a(J2000, tt - J2000, rnpb);
        eraBpn2xy(rnpb, &x, &y);
        eo = eraEors(rnpb, eraS06(J2000, tt - J2000, x, y));
        return;
    }
    interpolateAngles(n, w, dpsi, deps);
    // The equation of the origins grows by the precession in right ascension (1.3 degrees a
    // century): taken about its value at node i, so that one past +-pi millennia away is
    // interpolated through, not across.
    constexpr double TwoPi = 6.283185307179586476925287;
    double deo = 0;
    for (int j = 0; j < Points; ++j)
        deo += w[j] * std::remainder(n[j]->eo - n[2]->eo, TwoPi);
    eo = n[2]->eo + deo;
}

void NutationAnglesAt(double tt, double &dpsi, double &deps)
{
    const Node *n[Points];
    double w[Points];
    if (!gridAround(tt, false, n, w)) {
        eraNut06a(J2000, tt - J2000, &dpsi, &deps);
        return;
    }
    interpolateAngles(n, w, dpsi, deps);
}

} // namespace vur
