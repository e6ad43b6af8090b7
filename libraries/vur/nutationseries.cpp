// Each term of the series is a multiple of sin and cos of an integer combination of the
// fundamental arguments. The sine and cosine of every argument are taken once per instant;
// each multiple k of an argument is e^{ikF} by repeated complex products, and each term's
// e^{i sum kF} the product of its few non-zero factors (3.4 on average). Rounding grows with
// the number of products (at most some 30 here): about 1e-14 relative, 1e-7 microarcsecond on
// the largest term.
#include "vur/nutationseries.h"

#include <erfa.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

namespace vur {

namespace {

struct LunisolarRow {
    std::int8_t n[5];
    double ps, pst, pc, ec, ect, es;
};
struct PlanetaryRow {
    std::int8_t n[14];
    double sp, cp, se, ce;
};
#include "nutationseries.inc"

constexpr double J2000 = 2451545.0;
constexpr double DaysPerCentury = 36525.0;
constexpr double TwoPi = 6.283185307179586476925287;
constexpr double ArcsecondsPerTurn = 1296000.0;
constexpr double ArcsecondToRadian = 4.848136811095359935899141e-6;
constexpr double TenthMicroarcsecondToRadian = ArcsecondToRadian / 1e7;

constexpr int LunisolarArguments = 5;
constexpr int PlanetaryArguments = 14;

// The planetary part's linear arguments (radians, radians per Julian century): the MHB2000
// forms of l, l', F, D and the node, the planets' mean longitudes (Souchay et al. 1999).
constexpr double Linear[13][2] = {
    {2.35555598, 8328.6914269554}, {6.24006013, 628.301955},     {1.627905234, 8433.466158131},
    {5.198466741, 7771.3771468121}, {2.18243920, -33.757045},    {4.402608842, 2608.7903141574},
    {3.176146697, 1021.3285546211}, {1.753470314, 628.3075849991}, {6.203480913, 334.0612426700},
    {0.599546497, 52.9690962641},   {0.874016757, 21.3299104960}, {5.481293871, 7.4781598567},
    {5.321159000, 3.8127774000},
};
// The rate of every argument at J2000 (radians per Julian century), for the terms' periods.
constexpr double Rates[LunisolarArguments + PlanetaryArguments] = {
    1717915923.2178 * ArcsecondToRadian, 129596581.0481 * ArcsecondToRadian, 1739527262.8478 * ArcsecondToRadian,
    1602961601.2090 * ArcsecondToRadian, -6962890.5431 * ArcsecondToRadian,
    Linear[0][1], Linear[1][1], Linear[2][1], Linear[3][1], Linear[4][1], Linear[5][1], Linear[6][1],
    Linear[7][1], Linear[8][1], Linear[9][1], Linear[10][1], Linear[11][1], Linear[12][1], 0.02438175,
};
constexpr int MaxFactors = 6;

// One term: the indices, in the table of powers, of its non-zero factors, and its
// coefficients (0.1 microarcsecond): luni-solar dpsi sin, t sin, cos and deps cos, t cos, sin;
// planetary dpsi sin, cos and deps sin, cos.
struct Term {
    bool shortPeriod = false;
    std::uint8_t count = 0;
    std::uint16_t factor[MaxFactors] = {};
    double k[6] = {};
};

constexpr int MaxPowers = 256;

// Where the powers e^{ikF}, k = -m..m, of each argument sit in one table of powers, and the
// terms in the order they are summed: the short-period ones first, then each part by the
// terms' number of factors (so that the loop over the factors runs alike for long stretches),
// the smaller terms first within each number.
struct Plan {
    int maxMultiple[LunisolarArguments + PlanetaryArguments] = {};
    // The largest multiple of each argument in the short-period and in the long-period terms.
    int partMultiple[2][LunisolarArguments + PlanetaryArguments] = {};
    int base[LunisolarArguments + PlanetaryArguments] = {};
    int size = 0;
    std::vector<Term> lunisolar, planetary; // the short-period terms first
    std::size_t lunisolarShort = 0, planetaryShort = 0;

    Plan()
    {
        for (const LunisolarRow &r : kLunisolarRows)
            for (int j = 0; j < LunisolarArguments; ++j)
                maxMultiple[j] = std::max(maxMultiple[j], std::abs(int(r.n[j])));
        for (const PlanetaryRow &r : kPlanetaryRows)
            for (int j = 0; j < PlanetaryArguments; ++j)
                maxMultiple[LunisolarArguments + j] =
                    std::max(maxMultiple[LunisolarArguments + j], std::abs(int(r.n[j])));
        for (int j = 0; j < LunisolarArguments + PlanetaryArguments; ++j) {
            base[j] = size + maxMultiple[j];
            size += 2 * maxMultiple[j] + 1;
        }
        if (size > MaxPowers)
            std::abort(); // a table unlike the published one
        for (const LunisolarRow &r : kLunisolarRows)
            lunisolar.push_back(term(r.n, 0, {r.ps, r.pst, r.pc, r.ec, r.ect, r.es}));
        for (const PlanetaryRow &r : kPlanetaryRows)
            planetary.push_back(term(r.n, LunisolarArguments, {r.sp, r.cp, r.se, r.ce, 0, 0}));
        for (std::vector<Term> *v : {&lunisolar, &planetary}) {
            std::reverse(v->begin(), v->end());
            std::stable_sort(v->begin(), v->end(), [](const Term &a, const Term &b) { return a.count < b.count; });
            std::stable_partition(v->begin(), v->end(), [](const Term &a) { return a.shortPeriod; });
        }
        auto isShort = [](const Term &a) { return a.shortPeriod; };
        lunisolarShort = std::size_t(std::count_if(lunisolar.begin(), lunisolar.end(), isShort));
        planetaryShort = std::size_t(std::count_if(planetary.begin(), planetary.end(), isShort));
    }

    // A table row as a term; its period from the arguments' rates at J2000.
    template <std::size_t N> Term term(const std::int8_t (&n)[N], int first, std::initializer_list<double> k)
    {
        Term out;
        double rate = 0; // radians per Julian century
        for (std::size_t j = 0; j < N; ++j)
            rate += n[j] * Rates[first + int(j)];
        out.shortPeriod = std::abs(rate) * ShortPeriodDays > TwoPi * DaysPerCentury;
        int (&used)[LunisolarArguments + PlanetaryArguments] = partMultiple[out.shortPeriod ? 0 : 1];
        for (std::size_t j = 0; j < N; ++j)
            if (n[j] != 0) {
                if (out.count == MaxFactors)
                    std::abort();
                out.factor[out.count++] = std::uint16_t(base[first + int(j)] + n[j]);
                used[first + int(j)] = std::max(used[first + int(j)], std::abs(int(n[j])));
            }
        if (out.count == 0)
            std::abort();
        std::copy(k.begin(), k.end(), out.k);
        return out;
    }
};

const Plan &plan()
{
    static const Plan p;
    return p;
}

// e^{i angle} of a term from its factors.
inline void termPhase(const Term &term, const double *re, const double *im, double &c, double &s)
{
    c = re[term.factor[0]];
    s = im[term.factor[0]];
    for (int k = 1; k < term.count; ++k) {
        const double a = re[term.factor[k]], b = im[term.factor[k]];
        const double nc = c * a - s * b;
        s = c * b + s * a;
        c = nc;
    }
}

} // namespace

void NutationSeries06a(double date1, double date2, double &dpsi, double &deps, NutationTerms part)
{
    const Plan &p = plan();
    const double t = ((date1 - J2000) + date2) / DaysPerCentury;

    // The fundamental arguments (radians), those the part asked for uses. Luni-solar part: the
    // Moon's and the Sun's mean anomalies, F, D and the node, IERS 2003 (l' and D in their
    // MHB2000 forms). Planetary part: the linear arguments and the general precession in
    // longitude.
    auto argument = [t](int j) {
        switch (j) {
        case 0:
            return eraFal03(t);
        case 1:
            return std::fmod(1287104.79305 + t * (129596581.0481 + t * (-0.5532 + t * (0.000136 + t * (-0.00001149)))),
                             ArcsecondsPerTurn) * ArcsecondToRadian;
        case 2:
            return eraFaf03(t);
        case 3:
            return std::fmod(1072260.70369 + t * (1602961601.2090 + t * (-6.3706 + t * (0.006593 + t * (-0.00003169)))),
                             ArcsecondsPerTurn) * ArcsecondToRadian;
        case 4:
            return eraFaom03(t);
        case LunisolarArguments + 13:
            return eraFapa03(t);
        default:
            return std::fmod(Linear[j - LunisolarArguments][0] + Linear[j - LunisolarArguments][1] * t, TwoPi);
        }
    };

    // The powers of each argument.
    double re[MaxPowers], im[MaxPowers];
    for (int j = 0; j < LunisolarArguments + PlanetaryArguments; ++j) {
        const int b = p.base[j];
        const int m = part == NutationTerms::All           ? p.maxMultiple[j]
                      : part == NutationTerms::ShortPeriod ? p.partMultiple[0][j]
                                                           : p.partMultiple[1][j];
        re[b] = 1.0;
        im[b] = 0.0;
        if (m == 0)
            continue;
        const double f = argument(j);
        const double c1 = std::cos(f), s1 = std::sin(f);
        for (int k = 1; k <= m; ++k) {
            const double c = re[b + k - 1], s = im[b + k - 1];
            re[b + k] = c * c1 - s * s1;
            im[b + k] = c * s1 + s * c1;
            re[b - k] = re[b + k];
            im[b - k] = -im[b + k];
        }
    }

    // The terms of the part asked for.
    auto range = [part](const std::vector<Term> &v, std::size_t shortCount) {
        const Term *b = v.data(), *e = v.data() + v.size();
        if (part == NutationTerms::ShortPeriod)
            e = b + shortCount;
        else if (part == NutationTerms::LongPeriod)
            b += shortCount;
        return std::pair{b, e};
    };
    const auto [lb, le] = range(p.lunisolar, p.lunisolarShort);
    const auto [pb, pe] = range(p.planetary, p.planetaryShort);
    double dp = 0, de = 0;
    for (const Term *term = lb; term != le; ++term) {
        double c, s;
        termPhase(*term, re, im, c, s);
        dp += (term->k[0] + term->k[1] * t) * s + term->k[2] * c;
        de += (term->k[3] + term->k[4] * t) * c + term->k[5] * s;
    }
    double dpp = 0, dep = 0;
    for (const Term *term = pb; term != pe; ++term) {
        double c, s;
        termPhase(*term, re, im, c, s);
        dpp += term->k[0] * s + term->k[1] * c;
        dep += term->k[2] * s + term->k[3] * c;
    }
    const double dp00 = (dp + dpp) * TenthMicroarcsecondToRadian;
    const double de00 = (de + dep) * TenthMicroarcsecondToRadian;

    // IAU 2006 adjustment: the secular change of J2 and the precession's new value of the
    // Earth's dynamical flattening (Capitaine, Wallace & Chapront 2005).
    const double fj2 = -2.7774e-6 * t;
    dpsi = dp00 + dp00 * (0.4697e-6 + fj2);
    deps = de00 + de00 * fj2;
}

} // namespace vur
