// The five major satellites of Uranus: GUST86 (J. Laskar & R. A. Jacobson 1987,
// "GUST86, an analytical ephemeris of the Uranian satellites", A&A 188, 212), the
// theory's Uranus-equator frame (pole of B1950 76.6067, 15.0322 deg) taken to J2000
// with the IAU 2006 precession.
#include "vur/satellites_internal.h"

#include <erfa.h>

#include <cmath>

namespace vur::satellites {

namespace {
// Computes the positions of five satellites relative to Uranus, in kilometres on J2000 axes, for
// one date. Three sets of five angles (an, ae, ai), linear in time, feed five series functions,
// one per satellite, and each fills an Elements record. Every record then goes through Kepler's
// equation to a point in the orbital plane, a tilt to the theory's equator frame, a turn to the
// B1950 equator and a precession to J2000. The tables, the row index each series function passes
// on and the output rows share one order, Miranda to Oberon, so a change of order has to be made
// in all of them together.
constexpr double D = 3.14159265358979323846 / 180.0;
// The factor is 1e-6, not 1e6: the series keep amplitudes in millionths of a radian (or of a
// radian per day), so 25472.17 * E6 is 0.02547217 rad.
constexpr double E6 = 1e-6;
// GM of Uranus and of each satellite (Miranda .. Oberon), km^3 / s^2.
constexpr double GmUranus = 5794950.5;
constexpr double GmSatellite[5] = {4.4, 86.1, 84.0, 230.0, 200.0};
// Mean motions (rad/day) and phases of the mean longitudes, apsides and nodes.
constexpr double Fqn[5] = {4445190.550e-6, 2492952.519e-6, 1516148.111e-6, 721718.509e-6, 466692.120e-6};
// Apsides and nodes move in degrees per year, turned here to radians per year, so they are
// multiplied by years; Fqn is per day and goes with t.
constexpr double Fqe[5] = {20.082 * D, 6.217 * D, 2.865 * D, 2.078 * D, 0.386 * D};
// Negative because the nodes regress: -20.309 degrees a year takes the first one round in about
// 17.7 years.
constexpr double Fqi[5] = {-20.309 * D, -6.288 * D, -2.836 * D, -1.843 * D, -0.259 * D};
// Phases in radians at t = 0. They serve the arguments of the series; lambda has its own constant
// terms, which differ slightly (-238051.58 against -238051.0 for Miranda).
constexpr double Phn[5] = {-238051.0e-6, 3098046.0e-6, 2285402.0e-6, 856359.0e-6, -915592.0e-6};
constexpr double Phe[5] = {0.611392, 2.408974, 2.067774, 0.735131, 0.426767};
constexpr double Phi[5] = {5.702313, 0.395757, 0.589326, 1.746237, 4.206896};
// Proper modes of each satellite's eccentricity (k, h) and inclination (q, p) series.
constexpr double Ae[5][5] = {
    {1312.38 * E6, 71.81 * E6, 69.77 * E6, 6.75 * E6, 6.27 * E6},
    {-3.35 * E6, 1187.63 * E6, 861.59 * E6, 71.50 * E6, 55.59 * E6},
    {-0.21 * E6, -227.95 * E6, 3904.69 * E6, 309.17 * E6, 221.92 * E6},
    {-0.02 * E6, -1.29 * E6, -324.51 * E6, 932.81 * E6, 1120.89 * E6},
    {0.00 * E6, -0.35 * E6, 74.53 * E6, -758.68 * E6, 1397.34 * E6},
};
// Row is the satellite, column the mode, as in Ae. The sums measure sin(i/2), not i: Miranda's own
// mode of 37871.71e-6 is a tilt of about 4.34 degrees.
constexpr double Ai[5][5] = {
    {37871.71 * E6, 27.01 * E6, 30.76 * E6, 12.18 * E6, 5.37 * E6},
    {-121.75 * E6, 358.25 * E6, 290.08 * E6, 97.78 * E6, 33.97 * E6},
    {-10.86 * E6, -81.51 * E6, 1113.36 * E6, 350.14 * E6, 106.50 * E6},
    {-1.43 * E6, -1.06 * E6, -140.13 * E6, 685.72 * E6, 378.32 * E6},
    {-0.44 * E6, -0.31 * E6, 36.89 * E6, -596.33 * E6, 451.69 * E6},
};

// Orbit of one satellite at one instant: n in radians per day, lambda in radians, (k, h) the
// eccentricity times the cosine and sine of the apsis longitude, (q, p) the sine of half the
// inclination times the cosine and sine of the node. These pairs stay regular when the
// eccentricity or inclination vanishes, where an apsis or node has no direction. The zero defaults
// are needed, since the proper modes and forced terms are added on top.
struct Elements {
    double n = 0.0, lambda = 0.0, k = 0.0, h = 0.0, q = 0.0, p = 0.0;
};

// Adds the proper modes and the satellite's forced terms (amplitude, argument) to k, h.
void eccentricityAndInclination(int s, const double ae[5], const double ai[5], const double *amplitude,
                                const double *argument, int count, Elements &el)
{
    // Each mode is a rotating vector, so its cosine and sine parts must use the same amplitude and
    // angle. Row s picks the satellite, column i the mode.
    for (int i = 0; i < 5; ++i) {
        el.k += Ae[s][i] * std::cos(ae[i]);
        el.h += Ae[s][i] * std::sin(ae[i]);
        el.q += Ai[s][i] * std::cos(ai[i]);
        el.p += Ai[s][i] * std::sin(ai[i]);
    }
    // Forced terms touch k and h only; q and p have proper modes alone. The arrays come as bare
    // pointers, so count must equal the length of both.
    for (int i = 0; i < count; ++i) {
        el.k += amplitude[i] * std::cos(argument[i]);
        el.h += amplitude[i] * std::sin(argument[i]);
    }
}

// Sums Miranda's series: n and lambda directly, the rest through eccentricityAndInclination. The
// other four functions follow the same pattern with their own terms.
Elements miranda(double t, const double an[5], const double ae[5], const double ai[5])
{
    Elements el;
    // This n sets the size of the orbit, and its constant is not the rate of lambda: 4443522.67
    // against 4445190.55. Swapping them would shift Miranda by some 32 km in distance.
    el.n = 4443522.67 * E6 - 34.92 * E6 * std::cos(an[0] - 3 * an[1] + 2 * an[2])
           + 8.47 * E6 * std::cos(2 * an[0] - 6 * an[1] + 4 * an[2]) + 1.31 * E6 * std::cos(3 * an[0] - 9 * an[1] + 6 * an[2])
           - 52.28 * E6 * std::cos(an[0] - an[1]) - 136.65 * E6 * std::cos(2 * an[0] - 2 * an[1]);
    // The argument an[0] - 3 an[1] + 2 an[2] moves by just 4445.19 - 3 * 2492.95 + 2 * 1516.15 =
    // -1.37 thousandths of a radian per day, one turn in about 12.5 years. Such a slow term grows
    // when integrated: 34.92 in n becomes 34.92 / 0.00137 = about 25472 here, over 3000 km along
    // the orbit.
    el.lambda = -238051.58 * E6 + 4445190.55 * E6 * t + 25472.17 * E6 * std::sin(an[0] - 3 * an[1] + 2 * an[2])
                - 3088.31 * E6 * std::sin(2 * an[0] - 6 * an[1] + 4 * an[2])
                - 318.10 * E6 * std::sin(3 * an[0] - 9 * an[1] + 6 * an[2])
                - 37.49 * E6 * std::sin(4 * an[0] - 12 * an[1] + 8 * an[2]) - 57.85 * E6 * std::sin(an[0] - an[1])
                - 62.32 * E6 * std::sin(2 * an[0] - 2 * an[1]) - 27.95 * E6 * std::sin(3 * an[0] - 3 * an[1]);
    const double amplitude[3] = {-123.31 * E6, 39.52 * E6, 194.10 * E6};
    const double argument[3] = {-an[0] + 2 * an[1], -2 * an[0] + 3 * an[1], an[0]};
    // The first argument is the row of Ae and Ai and must match this satellite's place in the
    // tables.
    eccentricityAndInclination(0, ae, ai, amplitude, argument, 3, el);
    return el;
}

Elements ariel(double t, const double an[5], const double ae[5], const double ai[5])
{
    Elements el;
    el.n = 2492542.57 * E6 + 2.55 * E6 * std::cos(an[0] - 3 * an[1] + 2 * an[2]) - 42.16 * E6 * std::cos(an[1] - an[2])
           - 102.56 * E6 * std::cos(2 * an[1] - 2 * an[2]);
    // The slow three-body argument returns with the sign opposite to Miranda's (-1860.50 against
    // +25472.17), so the two longitudes swing against each other.
    el.lambda = 3098046.41 * E6 + 2492952.52 * E6 * t - 1860.50 * E6 * std::sin(an[0] - 3 * an[1] + 2 * an[2])
                + 219.99 * E6 * std::sin(2 * an[0] - 6 * an[1] + 4 * an[2])
                + 23.10 * E6 * std::sin(3 * an[0] - 9 * an[1] + 6 * an[2])
                + 4.30 * E6 * std::sin(4 * an[0] - 12 * an[1] + 8 * an[2]) - 90.11 * E6 * std::sin(an[1] - an[2])
                - 91.07 * E6 * std::sin(2 * an[1] - 2 * an[2]) - 42.75 * E6 * std::sin(3 * an[1] - 3 * an[2])
                - 16.49 * E6 * std::sin(2 * an[1] - 2 * an[3]);
    const double amplitude[4] = {-84.60 * E6, 91.81 * E6, 20.03 * E6, 89.77 * E6};
    const double argument[4] = {2 * an[2] - an[1], 3 * an[2] - 2 * an[1], 2 * an[3] - an[1], an[1]};
    eccentricityAndInclination(1, ae, ai, amplitude, argument, 4, el);
    return el;
}

Elements umbriel(double t, const double an[5], const double ae[5], const double ai[5])
{
    Elements el;
    // From here outward the series also use ae directly, so those angles must be ready before the
    // call, not just for the proper modes.
    el.n = 1515954.90 * E6 + 9.74 * E6 * std::cos(an[2] - 2 * an[3] + ae[2]) - 106.00 * E6 * std::cos(an[1] - an[2])
           + 54.16 * E6 * std::cos(2 * an[1] - 2 * an[2]) - 23.59 * E6 * std::cos(an[2] - an[3])
           - 70.70 * E6 * std::cos(2 * an[2] - 2 * an[3]) - 36.28 * E6 * std::cos(3 * an[2] - 3 * an[3]);
    el.lambda = 2285401.69 * E6 + 1516148.11 * E6 * t + 660.57 * E6 * std::sin(an[0] - 3 * an[1] + 2 * an[2])
                - 76.51 * E6 * std::sin(2 * an[0] - 6 * an[1] + 4 * an[2])
                - 8.96 * E6 * std::sin(3 * an[0] - 9 * an[1] + 6 * an[2])
                - 2.53 * E6 * std::sin(4 * an[0] - 12 * an[1] + 8 * an[2])
                - 52.91 * E6 * std::sin(an[2] - 4 * an[3] + 3 * an[4]) - 7.34 * E6 * std::sin(an[2] - 2 * an[3] + ae[4])
                - 1.83 * E6 * std::sin(an[2] - 2 * an[3] + ae[3]) + 147.91 * E6 * std::sin(an[2] - 2 * an[3] + ae[2])
                - 7.77 * E6 * std::sin(an[2] - 2 * an[3] + ae[1]) + 97.76 * E6 * std::sin(an[1] - an[2])
                + 73.13 * E6 * std::sin(2 * an[1] - 2 * an[2]) + 34.71 * E6 * std::sin(3 * an[1] - 3 * an[2])
                + 18.89 * E6 * std::sin(4 * an[1] - 4 * an[2]) - 67.89 * E6 * std::sin(an[2] - an[3])
                - 82.86 * E6 * std::sin(2 * an[2] - 2 * an[3]) - 33.81 * E6 * std::sin(3 * an[2] - 3 * an[3])
                - 15.79 * E6 * std::sin(4 * an[2] - 4 * an[3]) - 10.21 * E6 * std::sin(an[2] - an[4])
                - 17.08 * E6 * std::sin(2 * an[2] - 2 * an[4]);
    // Amplitudes and arguments pair up by position, so a term has to be inserted or removed in
    // both lists and in the count passed below.
    const double amplitude[11] = {29.34 * E6,  26.20 * E6, 51.19 * E6, -103.86 * E6, -27.16 * E6, -16.22 * E6,
                                  549.23 * E6, 34.70 * E6, 12.81 * E6, 21.81 * E6,   46.25 * E6};
    // an[2] stands in the second and the last place; the loop adds both, giving 26.20 + 46.25 =
    // 72.45 millionths in total.
    const double argument[11] = {an[1],
                                 an[2],
                                 -an[1] + 2 * an[2],
                                 -2 * an[1] + 3 * an[2],
                                 -3 * an[1] + 4 * an[2],
                                 an[3],
                                 -an[2] + 2 * an[3],
                                 -2 * an[2] + 3 * an[3],
                                 -3 * an[2] + 4 * an[3],
                                 -an[2] + 2 * an[4],
                                 an[2]};
    eccentricityAndInclination(2, ae, ai, amplitude, argument, 11, el);
    return el;
}

Elements titania(double t, const double an[5], const double ae[5], const double ai[5])
{
    Elements el;
    el.n = 721663.16 * E6 - 2.64 * E6 * std::cos(an[2] - 2 * an[3] + ae[2])
           - 2.16 * E6 * std::cos(2 * an[3] - 3 * an[4] + ae[4]) + 6.45 * E6 * std::cos(2 * an[3] - 3 * an[4] + ae[3])
           - 1.11 * E6 * std::cos(2 * an[3] - 3 * an[4] + ae[2]) - 62.23 * E6 * std::cos(an[1] - an[3])
           - 56.13 * E6 * std::cos(an[2] - an[3]) - 39.94 * E6 * std::cos(an[3] - an[4])
           - 91.85 * E6 * std::cos(2 * an[3] - 2 * an[4]) - 58.31 * E6 * std::cos(3 * an[3] - 3 * an[4])
           - 38.60 * E6 * std::cos(4 * an[3] - 4 * an[4]) - 26.18 * E6 * std::cos(5 * an[3] - 5 * an[4])
           - 18.06 * E6 * std::cos(6 * an[3] - 6 * an[4]);
    el.lambda = 856358.79 * E6 + 721718.51 * E6 * t + 20.61 * E6 * std::sin(an[2] - 4 * an[3] + 3 * an[4])
                - 2.07 * E6 * std::sin(an[2] - 2 * an[3] + ae[4]) - 2.88 * E6 * std::sin(an[2] - 2 * an[3] + ae[3])
                - 40.79 * E6 * std::sin(an[2] - 2 * an[3] + ae[2]) + 2.11 * E6 * std::sin(an[2] - 2 * an[3] + ae[1])
                - 51.83 * E6 * std::sin(2 * an[3] - 3 * an[4] + ae[4])
                + 159.87 * E6 * std::sin(2 * an[3] - 3 * an[4] + ae[3])
                - 35.05 * E6 * std::sin(2 * an[3] - 3 * an[4] + ae[2])
                - 1.56 * E6 * std::sin(3 * an[3] - 4 * an[4] + ae[4]) + 40.54 * E6 * std::sin(an[1] - an[3])
                + 46.17 * E6 * std::sin(an[2] - an[3]) - 317.76 * E6 * std::sin(an[3] - an[4])
                - 305.59 * E6 * std::sin(2 * an[3] - 2 * an[4]) - 148.36 * E6 * std::sin(3 * an[3] - 3 * an[4])
                - 82.92 * E6 * std::sin(4 * an[3] - 4 * an[4]) - 49.98 * E6 * std::sin(5 * an[3] - 5 * an[4])
                - 31.56 * E6 * std::sin(6 * an[3] - 6 * an[4]) - 20.56 * E6 * std::sin(7 * an[3] - 7 * an[4])
                - 13.69 * E6 * std::sin(8 * an[3] - 8 * an[4]);
    const double amplitude[13] = {33.86 * E6,  17.46 * E6,   16.58 * E6, 28.89 * E6, -35.86 * E6,
                                  -17.86 * E6, -32.10 * E6,  -177.83 * E6, 793.43 * E6, 99.48 * E6,
                                  44.83 * E6,  25.13 * E6,   15.43 * E6};
    // an[3] occurs twice here, with 17.46 and -17.86, which leaves -0.40 millionths.
    const double argument[13] = {an[1],
                                 an[3],
                                 -an[1] + 2 * an[3],
                                 an[2],
                                 -an[2] + 2 * an[3],
                                 an[3],
                                 an[4],
                                 -an[3] + 2 * an[4],
                                 -2 * an[3] + 3 * an[4],
                                 -3 * an[3] + 4 * an[4],
                                 -4 * an[3] + 5 * an[4],
                                 -5 * an[3] + 6 * an[4],
                                 -6 * an[3] + 7 * an[4]};
    eccentricityAndInclination(3, ae, ai, amplitude, argument, 13, el);
    return el;
}

Elements oberon(double t, const double an[5], const double ae[5], const double ai[5])
{
    Elements el;
    el.n = 466580.54 * E6 + 2.08 * E6 * std::cos(2 * an[3] - 3 * an[4] + ae[4])
           - 6.22 * E6 * std::cos(2 * an[3] - 3 * an[4] + ae[3]) + 1.07 * E6 * std::cos(2 * an[3] - 3 * an[4] + ae[2])
           - 43.10 * E6 * std::cos(an[1] - an[4]) - 38.94 * E6 * std::cos(an[2] - an[4])
           - 80.11 * E6 * std::cos(an[3] - an[4]) + 59.06 * E6 * std::cos(2 * an[3] - 2 * an[4])
           + 37.49 * E6 * std::cos(3 * an[3] - 3 * an[4]) + 24.82 * E6 * std::cos(4 * an[3] - 4 * an[4])
           + 16.84 * E6 * std::cos(5 * an[3] - 5 * an[4]);
    // The terms in 2 an[3] - 3 an[4] mirror Titania's with opposite sign (-158.24 against
    // +159.87): a near resonance of the two outer satellites with a period of about 145 days.
    el.lambda = -915591.80 * E6 + 466692.12 * E6 * t - 7.82 * E6 * std::sin(an[2] - 4 * an[3] + 3 * an[4])
                + 51.29 * E6 * std::sin(2 * an[3] - 3 * an[4] + ae[4])
                - 158.24 * E6 * std::sin(2 * an[3] - 3 * an[4] + ae[3])
                + 34.51 * E6 * std::sin(2 * an[3] - 3 * an[4] + ae[2]) + 47.51 * E6 * std::sin(an[1] - an[4])
                + 38.96 * E6 * std::sin(an[2] - an[4]) + 359.73 * E6 * std::sin(an[3] - an[4])
                + 282.78 * E6 * std::sin(2 * an[3] - 2 * an[4]) + 138.60 * E6 * std::sin(3 * an[3] - 3 * an[4])
                + 78.03 * E6 * std::sin(4 * an[3] - 4 * an[4]) + 47.29 * E6 * std::sin(5 * an[3] - 5 * an[4])
                + 30.00 * E6 * std::sin(6 * an[3] - 6 * an[4]) + 19.62 * E6 * std::sin(7 * an[3] - 7 * an[4])
                + 13.11 * E6 * std::sin(8 * an[3] - 8 * an[4]);
    const double amplitude[12] = {39.00 * E6,  17.66 * E6,   32.42 * E6,   79.75 * E6,  75.66 * E6,  134.04 * E6,
                                  -987.26 * E6, -126.09 * E6, -57.42 * E6, -32.41 * E6, -19.99 * E6, -12.94 * E6};
    const double argument[12] = {an[1],
                                 -an[1] + 2 * an[4],
                                 an[2],
                                 an[3],
                                 an[4],
                                 -an[3] + 2 * an[4],
                                 -2 * an[3] + 3 * an[4],
                                 -3 * an[3] + 4 * an[4],
                                 -4 * an[3] + 5 * an[4],
                                 -5 * an[3] + 6 * an[4],
                                 -6 * an[3] + 7 * an[4],
                                 -7 * an[3] + 8 * an[4]};
    eccentricityAndInclination(4, ae, ai, amplitude, argument, 12, el);
    return el;
}

// Eccentric longitude F of F - k sin F + h cos F = lambda (Newton's method).
double eccentricLongitude(double lambda, double k, double h)
{
    // With eccentricities below 0.006 in these series, lambda itself is already within 0.006 rad
    // of the root.
    double f = lambda;
    // The cap ends the loop even if rounding keeps the step from falling below the tolerance.
    for (int i = 0; i < 20; ++i) {
        // The divisor is the derivative of the left side. It stays above 0.994 for these orbits,
        // so it cannot reach zero.
        const double step = (f - k * std::sin(f) + h * std::cos(f) - lambda) / (1.0 - k * std::cos(f) - h * std::sin(f));
        f -= step;
        if (std::abs(step) < 1e-15)
            break;
    }
    return f;
}
} // namespace

// Fills km[s] with the vector from Uranus to satellite s at the Julian date jde.
void uranus(double jde, double km[5][3])
{
    // Days from 1980 January 1.0, the zero point of the phases.
    const double t = jde - 2444239.5;
    const double years = t / 365.25;
    double an[5], ae[5], ai[5];
    for (int i = 0; i < 5; ++i) {
        // The series multiply these angles by integers, so dropping whole turns changes no sine or
        // cosine and keeps the arguments small.
        an[i] = std::remainder(Fqn[i] * t + Phn[i], 2 * 3.14159265358979323846);
        ae[i] = Fqe[i] * years + Phe[i];
        ai[i] = Fqi[i] * years + Phi[i];
    }
    const Elements elements[5] = {miranda(t, an, ae, ai), ariel(t, an, ae, ai), umbriel(t, an, ae, ai),
                                  titania(t, an, ae, ai), oberon(t, an, ae, ai)};
    // Uranus' equator of the theory: pole at B1950 (76.60666667, 15.03222222) deg,
    // x axis at right ascension alpha0 - 90 deg on the B1950 equator.
    const double alpha = 76.60666666666667 * D, delta = 15.03222222222222 * D;
    // Unit vectors of the theory's axes, written in B1950 equatorial coordinates; z is the pole.
    const double z[3] = {std::cos(delta) * std::cos(alpha), std::cos(delta) * std::sin(alpha), std::sin(delta)};
    // Cosine and sine of alpha - 90 degrees. With no z component it lies in the B1950 equator, and
    // it is perpendicular to the pole.
    const double x[3] = {std::sin(alpha), -std::cos(alpha), 0.0};
    // z cross x, which completes a right-handed set.
    const double y[3] = {z[1] * x[2] - z[2] * x[1], z[2] * x[0] - z[0] * x[2], z[0] * x[1] - z[1] * x[0]};
    double precession[3][3];
    // ERFA's matrix leads from the J2000 axes to the mean equator of the given date, here B1950.
    // One matrix serves all five satellites.
    eraPmat06(2433282.4235, 0.0, precession);
    for (int s = 0; s < 5; ++s) {
        const Elements &el = elements[s];
        // Kepler's third law, a^3 = GM / n^2, with 86400 squared because GM is per second and n
        // per day. Miranda's constant n of 4.44352267 gives about 129,880 km.
        const double a = std::cbrt((GmUranus + GmSatellite[s]) * 86400.0 * 86400.0 / (el.n * el.n));
        // By 2000 Miranda's lambda exceeds 32,000 rad, where doubles are about 4e-12 apart.
        // Reducing it first lets the solver work to its 1e-15 tolerance.
        const double f = eccentricLongitude(std::remainder(el.lambda, 2 * 3.14159265358979323846), el.k, el.h);
        const double phi = std::sqrt(1.0 - el.k * el.k - el.h * el.h);
        const double psi = 1.0 / (1.0 + phi);
        // By Kepler's equation this equals lambda - F, formed without subtracting two nearly equal
        // angles.
        const double rlmf = -el.k * std::sin(f) + el.h * std::cos(f);
        // Position in the orbital plane, with axes that need no apsis direction. For k = h = 0 it
        // reduces to a circle, a cos F and a sin F.
        const double x1 = a * (std::cos(f) - psi * el.h * rlmf - el.k);
        const double y1 = a * (std::sin(f) + psi * el.k * rlmf - el.h);
        // Cosine of half the inclination, as q and p carry its sine.
        const double rki = std::sqrt(1.0 - el.q * el.q - el.p * el.p);
        // Tilts the orbital plane into the theory's equator frame. With q = p = 0 the vector is
        // x1, y1, 0 unchanged.
        const double u[3] = {(1 - 2 * el.p * el.p) * x1 + 2 * el.p * el.q * y1,
                             2 * el.p * el.q * x1 + (1 - 2 * el.q * el.q) * y1,
                             -2 * el.p * rki * x1 + 2 * el.q * rki * y1};
        double b1950[3];
        for (int k = 0; k < 3; ++k)
            b1950[k] = x[k] * u[0] + y[k] * u[1] + z[k] * u[2];
        // Multiplies by the transpose, the inverse of a rotation, because the way back from B1950
        // to J2000 is wanted.
        eraTrxp(precession, b1950, km[s]);
    }
}

} // namespace vur::satellites
