// The eight major satellites of Saturn: Meeus, Astronomical Algorithms, 2nd ed.,
// ch. 46 (after Harper & Taylor 1993), positions referred to the ecliptic and equinox
// of B1950 taken to J2000 with the IAU 2006 precession.
#include "vur/satellites_internal.h"

#include <erfa.h>

#include <cmath>

namespace vur::satellites {

namespace {
constexpr double D = 3.14159265358979323846 / 180.0;
// The theory's unit of distance, km: Titan's semi-major axis (1,221,870 km) over its
// 20.216193 units.
constexpr double SaturnRadiusKm = 60440.0;

// Position in the theory's orbit parameters: true longitude lambda, radius r (Saturn
// radii), inclination gamma and node omega on Saturn's B1950 equatorial plane.
struct Orbit {
    double lambda = 0.0, r = 0.0, gamma = 0.0, omega = 0.0;
};

struct Arguments {
    double t1, t2, t3, t4, t5, t6, t7, t8, t9, t10, t11;
    double w0, w1, w2, w3, w4, w5, w6, w7, w8;
    double s1, c1, s2, c2, e1;
    explicit Arguments(double jde)
    {
        t1 = jde - 2411093.0;
        t2 = t1 / 365.25;
        t3 = (jde - 2433282.423) / 365.25 + 1950.0;
        t4 = jde - 2411368.0;
        t5 = t4 / 365.25;
        t6 = jde - 2415020.0;
        t7 = t6 / 36525.0;
        t8 = t6 / 365.25;
        t9 = (jde - 2442000.5) / 365.25;
        t10 = jde - 2409786.0;
        t11 = t10 / 36525.0;
        w0 = 5.095 * (t3 - 1866.39) * D;
        w1 = (74.4 + 32.39 * t2) * D;
        w2 = (134.3 + 92.62 * t2) * D;
        w3 = (42.0 - 0.5118 * t5) * D;
        w4 = (276.59 + 0.5118 * t5) * D;
        w5 = (267.2635 + 1222.1136 * t7) * D;
        w6 = (175.4762 + 1221.5515 * t7) * D;
        w7 = (2.4891 + 0.002435 * t7) * D;
        w8 = (113.35 - 0.2597 * t7) * D;
        s1 = std::sin(28.0817 * D);
        c1 = std::cos(28.0817 * D);
        s2 = std::sin(168.8112 * D);
        c2 = std::cos(168.8112 * D);
        e1 = 0.05589 - 0.000346 * t7;
    }

    // Meeus' subroutine for Rhea, Titan, Hyperion and Iapetus: an ellipse of mean
    // longitude lp, perihelion p, eccentricity e, semi-major axis a on a plane of
    // node om and inclination i (ecliptic B1950), expressed on Saturn's equator.
    Orbit ellipse(double lp, double p, double e, double a, double om, double i) const
    {
        const double m = lp - p;
        const double e2 = e * e, e3 = e2 * e, e4 = e2 * e2, e5 = e3 * e2;
        const double centre = (2 * e - 0.25 * e3 + 0.0520833333 * e5) * std::sin(m)
                              + (1.25 * e2 - 0.458333333 * e4) * std::sin(2 * m)
                              + (1.083333333 * e3 - 0.671875 * e5) * std::sin(3 * m)
                              + 1.072917 * e4 * std::sin(4 * m) + 1.142708 * e5 * std::sin(5 * m);
        Orbit o;
        o.r = a * (1 - e2) / (1 + e * std::cos(m + centre));
        const double g = om - 168.8112 * D;
        const double a1 = std::sin(i) * std::sin(g);
        const double a2 = c1 * std::sin(i) * std::cos(g) - s1 * std::cos(i);
        o.gamma = std::asin(std::hypot(a1, a2));
        const double u = std::atan2(a1, a2);
        o.omega = 168.8112 * D + u;
        const double h = c1 * std::sin(i) - s1 * std::cos(i) * std::cos(g);
        const double psi = std::atan2(s1 * std::sin(g), h);
        o.lambda = lp + centre + u - g - psi;
        return o;
    }

    Orbit mimas() const
    {
        const double l = (127.64 + 381.994497 * t1 - 43.57 * std::sin(w0) - 0.720 * std::sin(3 * w0)
                          - 0.02144 * std::sin(5 * w0))
                         * D;
        const double p = (106.1 + 365.549 * t2) * D;
        const double m = l - p;
        const double centre = (2.18287 * std::sin(m) + 0.025988 * std::sin(2 * m) + 0.00043 * std::sin(3 * m)) * D;
        return {l + centre, 3.06879 / (1 + 0.01905 * std::cos(m + centre)), 1.563 * D, (54.5 - 365.072 * t2) * D};
    }
    Orbit enceladus() const
    {
        const double l = (200.317 + 262.7319002 * t1 + 0.25667 * std::sin(w1) + 0.20883 * std::sin(w2)) * D;
        const double p = (309.107 + 123.44121 * t2) * D;
        const double m = l - p;
        const double centre = (0.55577 * std::sin(m) + 0.00168 * std::sin(2 * m)) * D;
        return {l + centre, 3.94118 / (1 + 0.00485 * std::cos(m + centre)), 0.0262 * D, (348.0 - 151.95 * t2) * D};
    }
    Orbit tethys() const
    {
        const double l =
            (285.306 + 190.69791226 * t1 + 2.063 * std::sin(w0) + 0.03409 * std::sin(3 * w0) + 0.001015 * std::sin(5 * w0))
            * D;
        return {l, 4.880998, 1.0976 * D, (111.33 - 72.2441 * t2) * D};
    }
    Orbit dione() const
    {
        const double l = (254.712 + 131.53493193 * t1 - 0.0215 * std::sin(w1) - 0.01733 * std::sin(w2)) * D;
        const double p = (174.8 + 30.820 * t2) * D;
        const double m = l - p;
        const double centre = (0.24717 * std::sin(m) + 0.00033 * std::sin(2 * m)) * D;
        return {l + centre, 6.24871 / (1 + 0.002157 * std::cos(m + centre)), 0.0139 * D, (232.0 - 30.27 * t2) * D};
    }
    Orbit rhea() const
    {
        const double pp = (342.7 + 10.057 * t2) * D;
        const double a1 = 0.000265 * std::sin(pp) + 0.001 * std::sin(w4);
        const double a2 = 0.000265 * std::cos(pp) + 0.001 * std::cos(w4);
        const double e = std::hypot(a1, a2);
        const double p = std::atan2(a1, a2);
        const double n = (345.0 - 10.057 * t2) * D;
        const double lp = (359.244 + 79.69004720 * t1 + 0.086754 * std::sin(n)) * D;
        const double i = (28.0362 + 0.346898 * std::cos(n) + 0.01930 * std::cos(w3)) * D;
        const double om = (168.8034 + 0.736936 * std::sin(n) + 0.041 * std::sin(w3)) * D;
        return ellipse(lp, p, e, 8.725924, om, i);
    }
    Orbit titan() const
    {
        const double l = (261.1582 + 22.57697855 * t4 + 0.074025 * std::sin(w3)) * D;
        const double ip = (27.45141 + 0.295999 * std::cos(w3)) * D;
        const double omp = (168.66925 + 0.628808 * std::sin(w3)) * D;
        const double a1 = std::sin(w7) * std::sin(omp - w8);
        const double a2 = std::cos(w7) * std::sin(ip) - std::sin(w7) * std::cos(ip) * std::cos(omp - w8);
        const double g0 = 102.8623 * D;
        const double psi = std::atan2(a1, a2);
        const double sv = std::hypot(a1, a2);
        double g = w4 - omp - psi;
        double varpi = 0.0;
        for (int k = 0; k < 3; ++k) {
            varpi = w4 + 0.37515 * D * (std::sin(2 * g) - std::sin(2 * g0));
            g = varpi - omp - psi;
        }
        const double ep = 0.029092 + 0.00019048 * (std::cos(2 * g) - std::cos(2 * g0));
        const double q = 2 * (w5 - varpi);
        const double b1 = std::sin(ip) * std::sin(omp - w8);
        const double b2 = std::cos(w7) * std::sin(ip) * std::cos(omp - w8) - std::sin(w7) * std::cos(ip);
        const double theta = std::atan2(b1, b2) + w8;
        const double e = ep + 0.002778797 * ep * std::cos(q);
        const double p = varpi + 0.159215 * D * std::sin(q);
        const double u = 2 * w5 - 2 * theta + psi;
        const double h = 0.9375 * ep * ep * std::sin(q) + 0.1875 * sv * sv * std::sin(2 * (w5 - theta));
        const double lp = l - 0.254744 * D * (e1 * std::sin(w6) + 0.75 * e1 * e1 * std::sin(2 * w6) + h);
        const double i = ip + 0.031843 * D * sv * std::cos(u);
        const double om = omp + 0.031843 * D * sv * std::sin(u) / std::sin(ip);
        return ellipse(lp, p, e, 20.216193, om, i);
    }
    Orbit hyperion() const
    {
        const double eta = (92.39 + 0.5621071 * t6) * D;
        const double zeta = (148.19 - 19.18 * t8) * D;
        const double theta = (184.8 - 35.41 * t9) * D;
        const double thetap = theta - 7.5 * D;
        const double as = (176.0 + 12.22 * t8) * D;
        const double bs = (8.0 + 24.44 * t8) * D;
        const double cs = bs + 5.0 * D;
        const double varpi = (69.898 - 18.67088 * t8) * D;
        const double phi = 2 * (varpi - w5);
        const double chi = (94.9 - 2.292 * t8) * D;
        const double a = 24.50601 - 0.08686 * std::cos(eta) - 0.00166 * std::cos(zeta + eta)
                         + 0.00175 * std::cos(zeta - eta);
        const double e = 0.103458 - 0.004099 * std::cos(eta) - 0.000167 * std::cos(zeta + eta)
                         + 0.000235 * std::cos(zeta - eta) + 0.02303 * std::cos(zeta) - 0.00212 * std::cos(2 * zeta)
                         + 0.000151 * std::cos(3 * zeta) + 0.00013 * std::cos(phi);
        const double p = varpi
                         + (0.15648 * std::sin(chi) - 0.4457 * std::sin(eta) - 0.2657 * std::sin(zeta + eta)
                            - 0.3573 * std::sin(zeta - eta) - 12.872 * std::sin(zeta) + 1.668 * std::sin(2 * zeta)
                            - 0.2419 * std::sin(3 * zeta) - 0.07 * std::sin(phi))
                               * D;
        const double lp = (177.047 + 16.91993829 * t6 + 0.15648 * std::sin(chi) + 9.142 * std::sin(eta)
                           + 0.007 * std::sin(2 * eta) - 0.014 * std::sin(3 * eta) + 0.2275 * std::sin(zeta + eta)
                           + 0.2112 * std::sin(zeta - eta) - 0.26 * std::sin(zeta) - 0.0098 * std::sin(2 * zeta)
                           - 0.013 * std::sin(as) + 0.017 * std::sin(bs) - 0.0303 * std::sin(phi))
                          * D;
        const double i = (27.3347 + 0.6434886 * std::cos(chi) + 0.315 * std::cos(w3) + 0.018 * std::cos(theta)
                          - 0.018 * std::cos(cs))
                         * D;
        const double om = (168.6812 + 1.40136 * std::cos(chi) + 0.68599 * std::sin(w3) - 0.0392 * std::sin(cs)
                           + 0.0366 * std::sin(thetap))
                          * D;
        return ellipse(lp, p, e, a, om, i);
    }
    Orbit iapetus() const
    {
        const double l = (261.1582 + 22.57697855 * t4) * D;
        const double varpip = (91.796 + 0.562 * t7) * D;
        const double psi = (4.367 - 0.195 * t7) * D;
        const double theta = (146.819 - 3.198 * t7) * D;
        const double phi = (60.470 + 1.521 * t7) * D;
        const double bigPhi = (205.055 - 2.091 * t7) * D;
        const double ep = 0.028298 + 0.001156 * t11;
        const double varpi0 = (352.91 + 11.71 * t11) * D;
        const double mu = (76.3852 + 4.53795125 * t10) * D;
        const double ip = (18.4602 + t11 * (-0.9518 + t11 * (-0.072 + t11 * 0.0054))) * D;
        const double omp = (143.198 + t11 * (-3.919 + t11 * (0.116 + t11 * 0.008))) * D;
        const double ll = mu - varpi0;
        const double g = varpi0 - omp - psi;
        const double g1 = varpi0 - omp - phi;
        const double ls = w5 - varpip;
        const double gs = varpip - theta;
        const double lt = l - w4;
        const double gt = w4 - bigPhi;
        const double u1 = 2 * (ll + g - ls - gs);
        const double u2 = ll + g1 - lt - gt;
        const double u3 = ll + 2 * (g - ls - gs);
        const double u4 = lt + gt - g1;
        const double u5 = 2 * (ls + gs);
        const double a = 58.935028 + 0.004638 * std::cos(u1) + 0.058222 * std::cos(u2);
        const double e = ep - 0.0014097 * std::cos(g1 - gt) + 0.0003733 * std::cos(u5 - 2 * g)
                         + 0.0001180 * std::cos(u3) + 0.0002408 * std::cos(ll) + 0.0002849 * std::cos(ll + u2)
                         + 0.0006190 * std::cos(u4);
        const double w = (0.08077 * std::sin(g1 - gt) + 0.02139 * std::sin(u5 - 2 * g) - 0.00676 * std::sin(u3)
                          + 0.01380 * std::sin(ll) + 0.01632 * std::sin(ll + u2) + 0.03547 * std::sin(u4))
                         * D;
        const double p = varpi0 + w / ep;
        const double lp = mu
                          + (-0.04299 * std::sin(u2) - 0.00789 * std::sin(u1) - 0.06312 * std::sin(ls)
                             - 0.00295 * std::sin(2 * ls) - 0.02231 * std::sin(u5) + 0.00650 * std::sin(u5 + psi))
                                * D;
        const double i = ip
                         + (0.04204 * std::cos(u5 + psi) + 0.00235 * std::cos(ll + g1 + lt + gt + phi)
                            + 0.00360 * std::cos(u2 + phi))
                               * D;
        const double wp = (0.04204 * std::sin(u5 + psi) + 0.00235 * std::sin(ll + g1 + lt + gt + phi)
                           + 0.00358 * std::sin(u2 + phi))
                          * D;
        const double om = omp + wp / std::sin(ip);
        return ellipse(lp, p, e, a, om, i);
    }
};
} // namespace

void saturn(double jde, double km[8][3])
{
    const Arguments q(jde);
    const Orbit orbits[8] = {q.mimas(), q.enceladus(), q.tethys(), q.dione(),
                             q.rhea(),  q.titan(),     q.hyperion(), q.iapetus()};
    // Ecliptic B1950 to the J2000 equator: ecliptic to equator of B1950 (IAU 2006
    // matrix of that date), then precession back to J2000.
    constexpr double B1950 = 2433282.4235;
    double rm[3][3];
    eraEcm06(B1950, 0.0, rm);
    for (int j = 0; j < 8; ++j) {
        const Orbit &o = orbits[j];
        const double u = o.lambda - o.omega;
        const double w = o.omega - 168.8112 * D;
        const double x = o.r * (std::cos(u) * std::cos(w) - std::sin(u) * std::cos(o.gamma) * std::sin(w));
        const double y = o.r * (std::sin(u) * std::cos(w) * std::cos(o.gamma) + std::cos(u) * std::sin(w));
        const double z = o.r * std::sin(u) * std::sin(o.gamma);
        // Saturn's equator (inclination 28.0817 deg, node 168.8112 deg) to the ecliptic.
        double a = x;
        double b = q.c1 * y - q.s1 * z;
        const double c = q.s1 * y + q.c1 * z;
        const double a0 = q.c2 * a - q.s2 * b;
        b = q.s2 * a + q.c2 * b;
        a = a0;
        double ecl[3] = {a * SaturnRadiusKm, b * SaturnRadiusKm, c * SaturnRadiusKm};
        eraTrxp(rm, ecl, km[j]);
    }
}

} // namespace vur::satellites
