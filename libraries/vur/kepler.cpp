// Two-body orbits: Kepler's equation, universal variables, asteroid and comet places.
#include "vur/solarsystem.h"

#include <cmath>

namespace vur {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
constexpr double Deg = Pi / 180.0;
constexpr double Mu = GaussK * GaussK; // AU^3 / day^2
// Below this eccentricity closed orbits are solved with the eccentric anomaly.
constexpr double EllipticKeplerLimit = 0.9;

// Stumpff functions c0..c3 of z (Danby 6.9): series near 0, closed forms outside.
void stumpff(double z, double c[4])
{
    if (std::abs(z) < 0.5) {
        // c_k(z) = sum_j (-z)^j / (k + 2j)!
        double c2 = 0.0, c3 = 0.0, term2 = 0.5, term3 = 1.0 / 6.0;
        for (int j = 0; j < 14; ++j) {
            c2 += term2;
            c3 += term3;
            term2 *= -z / ((2.0 * j + 3.0) * (2.0 * j + 4.0));
            term3 *= -z / ((2.0 * j + 4.0) * (2.0 * j + 5.0));
        }
        c[2] = c2;
        c[3] = c3;
        c[0] = 1.0 - z * c2;
        c[1] = 1.0 - z * c3;
        return;
    }
    if (z > 0.0) {
        const double s = std::sqrt(z);
        c[0] = std::cos(s);
        c[1] = std::sin(s) / s;
    } else {
        const double s = std::sqrt(-z);
        c[0] = std::cosh(s);
        c[1] = std::sinh(s) / s;
    }
    c[2] = (1.0 - c[0]) / z;
    c[3] = (1.0 - c[1]) / z;
}
} // namespace

double SolveKeplerEquation(double meanAnomaly, double e)
{
    double m = std::fmod(meanAnomaly, TwoPi);
    if (m > Pi)
        m -= TwoPi;
    else if (m < -Pi)
        m += TwoPi;
    const double sign = m < 0.0 ? -1.0 : 1.0;
    m = std::abs(m); // 0..pi: E is in [m, pi] ... bracket [0, pi]
    double lo = 0.0, hi = Pi;
    double ecc = m + 0.85 * e; // Danby's starting value
    if (ecc > Pi)
        ecc = Pi;
    for (int i = 0; i < 60; ++i) {
        const double f = ecc - e * std::sin(ecc) - m;
        if (f > 0.0)
            hi = ecc;
        else
            lo = ecc;
        const double d = 1.0 - e * std::cos(ecc);
        double next = ecc - f / d;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (std::abs(next - ecc) < 1e-15)
            return sign * next;
        ecc = next;
    }
    return sign * ecc;
}

std::int16_t ConicPosition(double q, double e, double dt, double &x, double &y, double &r, double &trueAnomaly)
{
    x = y = r = trueAnomaly = 0.0;
    if (!(q > 0.0) || !(e >= 0.0))
        return -1;
    // Closed orbits: one period off at most, so the universal variable stays small.
    if (e < 1.0) {
        const double a = q / (1.0 - e);
        const double period = TwoPi * a * std::sqrt(a) / GaussK;
        dt = std::remainder(dt, period);
        if (e < EllipticKeplerLimit) {
            // Well away from the parabola the classical equation M = E - e sin E is better
            // conditioned and needs a few sines instead of a Stumpff series per step.
            const double n = GaussK / (a * std::sqrt(a));
            const double ecc = SolveKeplerEquation(n * dt, e);
            const double ce = std::cos(ecc), se = std::sin(ecc);
            x = a * (ce - e);
            y = a * std::sqrt((1.0 - e) * (1.0 + e)) * se;
            r = a * (1.0 - e * ce);
            trueAnomaly = std::atan2(y, x);
            return 0;
        }
    }
    const double alpha = Mu * (1.0 - e) / q; // 2 mu / r0 - v0^2 at perihelion
    // Universal Kepler equation with r0 = q and zero radial velocity:
    // F(s) = q s c1(alpha s^2) + mu s^3 c3(alpha s^2) - dt, F'(s) = r > 0.
    auto evaluate = [&](double s, double c[4]) {
        stumpff(alpha * s * s, c);
        return q * s * c[1] + Mu * s * s * s * c[3] - dt;
    };
    double c[4];
    double s = dt / q;
    // Bracket the root: F is increasing.
    double lo = 0.0, hi = 0.0;
    if (dt >= 0.0) {
        hi = std::max(s, 1e-3);
        // Near a parabola the root grows like the cube root of dt.
        hi = std::min(hi, std::cbrt(6.0 * std::abs(dt) / Mu) + 1.0);
        while (evaluate(hi, c) < 0.0)
            hi *= 2.0;
    } else {
        lo = std::min(s, -1e-3);
        lo = std::max(lo, -std::cbrt(6.0 * std::abs(dt) / Mu) - 1.0);
        while (evaluate(lo, c) > 0.0)
            lo *= 2.0;
    }
    s = 0.5 * (lo + hi);
    for (int i = 0; i < 100; ++i) {
        const double f = evaluate(s, c);
        if (f > 0.0)
            hi = s;
        else
            lo = s;
        const double derivative = q * c[0] + Mu * s * s * c[2];
        double next = s - f / derivative;
        if (!(next > lo && next < hi))
            next = 0.5 * (lo + hi);
        if (std::abs(next - s) <= 1e-15 * std::max(1.0, std::abs(s))) {
            s = next;
            break;
        }
        s = next;
    }
    stumpff(alpha * s * s, c);
    const double f = 1.0 - Mu / q * s * s * c[2];
    const double g = dt - Mu * s * s * s * c[3];
    const double v0 = std::sqrt(Mu * (1.0 + e) / q);
    x = f * q;
    y = g * v0;
    r = std::hypot(x, y);
    trueAnomaly = std::atan2(y, x);
    return 0;
}

OrbitOrientation OrientationOf(const OrbitalElements &el)
{
    const double node = el.AscendingNode * Deg, inc = el.Inclination * Deg;
    return {std::cos(node), std::sin(node), std::cos(inc), std::sin(inc)};
}

std::int16_t CometAsteroidEcliRect(std::int16_t kind, double julianDay, const OrbitalElements &el, double &x,
                                   double &y, double &z, double &nu)
{
    return CometAsteroidEcliRect(kind, julianDay, el, OrientationOf(el), x, y, z, nu);
}

std::int16_t CometAsteroidEcliRect(std::int16_t kind, double julianDay, const OrbitalElements &el,
                                   const OrbitOrientation &o, double &x, double &y, double &z, double &nu)
{
    x = y = z = nu = 0.0;
    const double e = el.Eccentricity;
    if (!(e >= 0.0))
        return -1;
    double q = el.PerihelionDistance;
    double dt = julianDay - el.PerihelionTime;
    if (kind == 1 && el.SemiMajorAxis > 0.0 && e < 1.0) {
        const double a = el.SemiMajorAxis;
        const double n = GaussK / (a * std::sqrt(a)); // rad / day
        q = a * (1.0 - e);
        // Time since perihelion from the mean anomaly at the epoch.
        double m = std::remainder(el.MeanAnomaly * Deg + n * (julianDay - el.Epoch), TwoPi);
        dt = m / n;
    } else if (kind == 1 && !(q > 0.0)) {
        q = el.SemiMajorAxis * (1.0 - e);
    }
    double px = 0.0, py = 0.0, r = 0.0;
    if (ConicPosition(q, e, dt, px, py, r, nu) != 0)
        return -1;
    const double u = el.ArgumentOfPerihelion * Deg + nu;
    const double cu = std::cos(u), su = std::sin(u), cn = o.CosNode, sn = o.SinNode;
    const double ci = o.CosInclination, si = o.SinInclination;
    x = r * (cn * cu - sn * su * ci);
    y = r * (sn * cu + cn * su * ci);
    z = r * su * si;
    return 0;
}

} // namespace vur
