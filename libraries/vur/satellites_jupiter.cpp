// The Galilean satellites: Meeus, Astronomical Algorithms, 2nd ed., ch. 44 (Lieske's
// E5 theory), the positions taken to J2000 with the IAU 2006 ecliptic matrix.
#include "vur/satellites_internal.h"

#include <erfa.h>

#include <cmath>

namespace vur::satellites {

namespace {
constexpr double D = 3.14159265358979323846 / 180.0;
// Jupiter's equatorial radius, the unit of the theory's radii (Lieske 1977), km.
constexpr double JupiterRadiusKm = 71398.0;

double s(double x) { return std::sin(x); }
double c(double x) { return std::cos(x); }
} // namespace

void jupiter(double jde, double km[4][3])
{
    const double t = jde - 2443000.5;
    const double l1 = (106.07719 + 203.48895579 * t) * D;
    const double l2 = (175.73161 + 101.374724735 * t) * D;
    const double l3 = (120.55883 + 50.317609207 * t) * D;
    const double l4 = (84.44459 + 21.571071177 * t) * D;
    const double p1 = (97.0881 + 0.16138586 * t) * D;
    const double p2 = (154.8663 + 0.04726307 * t) * D;
    const double p3 = (188.1840 + 0.00712734 * t) * D;
    const double p4 = (335.2868 + 0.00184000 * t) * D;
    const double w1 = (312.3346 - 0.13279386 * t) * D;
    const double w2 = (100.4411 - 0.03263064 * t) * D;
    const double w3 = (119.1942 - 0.00717703 * t) * D;
    const double w4 = (322.6186 - 0.00175934 * t) * D;
    const double gamma = (0.33033 * s((163.679 + 0.0010512 * t) * D) + 0.03439 * s((34.486 - 0.0161731 * t) * D)) * D;
    const double phi = (199.6766 + 0.1737919 * t) * D;
    double psi = (316.5182 - 0.00000208 * t) * D;
    const double g = (30.23756 + 0.0830925701 * t) * D + gamma;
    const double gp = (31.97853 + 0.0334597339 * t) * D;
    const double pj = 13.469942 * D;

    const double sum1 =
        0.47259 * s(2 * (l1 - l2)) - 0.03478 * s(p3 - p4) + 0.01081 * s(l2 - 2 * l3 + p3) + 0.00738 * s(phi)
        + 0.00713 * s(l2 - 2 * l3 + p2) - 0.00674 * s(p1 + p3 - 2 * pj - 2 * g) + 0.00666 * s(l2 - 2 * l3 + p4)
        + 0.00445 * s(l1 - p3) - 0.00354 * s(l1 - l2) - 0.00317 * s(2 * psi - 2 * pj) + 0.00265 * s(l1 - p4)
        - 0.00186 * s(g) + 0.00162 * s(p2 - p3) + 0.00158 * s(4 * (l1 - l2)) - 0.00155 * s(l1 - l3)
        - 0.00138 * s(psi + w3 - 2 * pj - 2 * g) - 0.00115 * s(2 * (l1 - 2 * l2 + w2)) + 0.00089 * s(p2 - p4)
        + 0.00085 * s(l1 + p3 - 2 * pj - 2 * g) + 0.00083 * s(w2 - w3) + 0.00053 * s(psi - w2);
    const double sum2 =
        1.06476 * s(2 * (l2 - l3)) + 0.04256 * s(l1 - 2 * l2 + p3) + 0.03581 * s(l2 - p3)
        + 0.02395 * s(l1 - 2 * l2 + p4) + 0.01984 * s(l2 - p4) - 0.01778 * s(phi) + 0.01654 * s(l2 - p2)
        + 0.01334 * s(l2 - 2 * l3 + p2) + 0.01294 * s(p3 - p4) - 0.01142 * s(l2 - l3) - 0.01057 * s(g)
        - 0.00775 * s(2 * (psi - pj)) + 0.00524 * s(2 * (l1 - l2)) - 0.00460 * s(l1 - l3)
        + 0.00316 * s(psi - 2 * g + w3 - 2 * pj) - 0.00203 * s(p1 + p3 - 2 * pj - 2 * g) + 0.00146 * s(psi - w3)
        - 0.00145 * s(2 * g) + 0.00125 * s(psi - w4) - 0.00115 * s(l1 - 2 * l3 + p3) - 0.00094 * s(2 * (l2 - w2))
        + 0.00086 * s(2 * (l1 - 2 * l2 + w2)) - 0.00086 * s(5 * gp - 2 * g + 52.225 * D) - 0.00078 * s(l2 - l4)
        - 0.00064 * s(3 * l3 - 7 * l4 + 4 * p4) + 0.00064 * s(p1 - p4) - 0.00063 * s(l1 - 2 * l3 + p4)
        + 0.00058 * s(w3 - w4) + 0.00056 * s(2 * (psi - pj - g)) + 0.00056 * s(2 * (l2 - l4))
        + 0.00055 * s(2 * (l1 - l3)) + 0.00052 * s(3 * l3 - 7 * l4 + p3 + 3 * p4) - 0.00043 * s(l1 - p3)
        + 0.00041 * s(5 * (l2 - l3)) + 0.00041 * s(p4 - pj) + 0.00032 * s(w2 - w3) + 0.00032 * s(2 * (l3 - g - pj));
    const double sum3 =
        0.16490 * s(l3 - p3) + 0.09081 * s(l3 - p4) - 0.06907 * s(l2 - l3) + 0.03784 * s(p3 - p4)
        + 0.01846 * s(2 * (l3 - l4)) - 0.01340 * s(g) - 0.01014 * s(2 * (psi - pj)) + 0.00704 * s(l2 - 2 * l3 + p3)
        - 0.00620 * s(l2 - 2 * l3 + p2) - 0.00541 * s(l3 - l4) + 0.00381 * s(l2 - 2 * l3 + p4)
        + 0.00235 * s(psi - w3) + 0.00198 * s(psi - w4) + 0.00176 * s(phi) + 0.00130 * s(3 * (l3 - l4))
        + 0.00125 * s(l1 - l3) - 0.00119 * s(5 * gp - 2 * g + 52.225 * D) + 0.00109 * s(l1 - l2)
        - 0.00100 * s(3 * l3 - 7 * l4 + 4 * p4) + 0.00091 * s(w3 - w4) + 0.00080 * s(3 * l3 - 7 * l4 + p3 + 3 * p4)
        - 0.00075 * s(2 * l2 - 3 * l3 + p3) + 0.00072 * s(p1 + p3 - 2 * pj - 2 * g) + 0.00069 * s(p4 - pj)
        - 0.00058 * s(2 * l3 - 3 * l4 + p4) - 0.00057 * s(l3 - 2 * l4 + p4) + 0.00056 * s(l3 + p3 - 2 * pj - 2 * g)
        - 0.00052 * s(l2 - 2 * l3 + p1) - 0.00050 * s(p2 - p3) + 0.00048 * s(l3 - 2 * l4 + p3)
        - 0.00045 * s(2 * l2 - 3 * l3 + p4) - 0.00041 * s(p2 - p4) - 0.00038 * s(2 * g)
        - 0.00037 * s(p3 - p4 + w3 - w4) - 0.00032 * s(3 * l3 - 7 * l4 + 2 * p3 + 2 * p4) + 0.00030 * s(4 * (l3 - l4))
        + 0.00029 * s(l3 + p4 - 2 * pj - 2 * g) - 0.00028 * s(w3 + psi - 2 * pj - 2 * g) + 0.00026 * s(l3 - pj - g)
        + 0.00024 * s(l2 - 3 * l3 + 2 * l4) + 0.00021 * s(2 * (l3 - pj - g)) - 0.00021 * s(l3 - p2)
        + 0.00017 * s(2 * (l3 - p3));
    const double sum4 =
        0.84287 * s(l4 - p4) + 0.03431 * s(p4 - p3) - 0.03305 * s(2 * (psi - pj)) - 0.03211 * s(g)
        - 0.01862 * s(l4 - p3) + 0.01186 * s(psi - w4) + 0.00623 * s(l4 + p4 - 2 * g - 2 * pj)
        + 0.00387 * s(2 * (l4 - p4)) - 0.00284 * s(5 * gp - 2 * g + 52.225 * D) - 0.00234 * s(2 * (psi - p4))
        - 0.00223 * s(l3 - l4) - 0.00208 * s(l4 - pj) + 0.00178 * s(psi + w4 - 2 * p4) + 0.00134 * s(p4 - pj)
        + 0.00125 * s(2 * (l4 - g - pj)) - 0.00117 * s(2 * g) - 0.00112 * s(2 * (l3 - l4))
        + 0.00107 * s(3 * l3 - 7 * l4 + 4 * p4) + 0.00102 * s(l4 - g - pj) + 0.00096 * s(2 * l4 - psi - w4)
        + 0.00087 * s(2 * (psi - w4)) - 0.00085 * s(3 * l3 - 7 * l4 + p3 + 3 * p4) + 0.00085 * s(l3 - 2 * l4 + p4)
        - 0.00081 * s(2 * (l4 - psi)) + 0.00071 * s(l4 + p4 - 2 * pj - 3 * g) + 0.00061 * s(l1 - l4)
        - 0.00056 * s(psi - w3) - 0.00054 * s(l3 - 2 * l4 + p3) + 0.00051 * s(l2 - l4)
        + 0.00042 * s(2 * (psi - g - pj)) + 0.00039 * s(2 * (p4 - w4)) + 0.00036 * s(psi + pj - p4 - w4)
        + 0.00035 * s(2 * gp - g + 188.37 * D) - 0.00035 * s(l4 - p4 + 2 * pj - 2 * psi)
        - 0.00032 * s(l4 + p4 - 2 * pj - g) + 0.00030 * s(2 * gp - 2 * g + 149.15 * D)
        + 0.00029 * s(3 * l3 - 7 * l4 + 2 * p3 + 2 * p4) + 0.00028 * s(l4 - p4 + 2 * psi - 2 * pj)
        - 0.00028 * s(2 * (l4 - w4)) - 0.00027 * s(p3 - p4 + w3 - w4) - 0.00026 * s(5 * gp - 3 * g + 188.37 * D)
        + 0.00025 * s(w4 - w3) - 0.00025 * s(l2 - 3 * l3 + 2 * l4) - 0.00023 * s(3 * (l3 - l4))
        + 0.00021 * s(2 * l4 - 2 * pj - 3 * g) - 0.00021 * s(2 * l3 - 3 * l4 + p4) + 0.00019 * s(l4 - p4 - g)
        - 0.00019 * s(2 * l4 - p3 - p4) - 0.00018 * s(l4 - p4 + g) - 0.00016 * s(l4 + p3 - 2 * pj - 2 * g);
    const double sums[4] = {sum1 * D, sum2 * D, sum3 * D, sum4 * D};
    double big[4] = {l1 + sums[0], l2 + sums[1], l3 + sums[2], l4 + sums[3]};
    const double lat[4] = {
        std::atan(0.0006393 * s(big[0] - w1) + 0.0001825 * s(big[0] - w2) + 0.0000329 * s(big[0] - w3)
                  - 0.0000311 * s(big[0] - psi) + 0.0000093 * s(big[0] - w4)
                  + 0.0000075 * s(3 * big[0] - 4 * l2 - 1.9927 * sums[0] + w2)
                  + 0.0000046 * s(big[0] + psi - 2 * pj - 2 * g)),
        std::atan(0.0081004 * s(big[1] - w2) + 0.0004512 * s(big[1] - w3) - 0.0003284 * s(big[1] - psi)
                  + 0.0001160 * s(big[1] - w4) + 0.0000272 * s(l1 - 2 * l3 + 1.0146 * sums[1] + w2)
                  - 0.0000144 * s(big[1] - w1) + 0.0000143 * s(big[1] + psi - 2 * pj - 2 * g)
                  + 0.0000035 * s(big[1] - psi + g) - 0.0000028 * s(l1 - 2 * l3 + 1.0146 * sums[1] + w3)),
        std::atan(0.0032402 * s(big[2] - w3) - 0.0016911 * s(big[2] - psi) + 0.0006847 * s(big[2] - w4)
                  - 0.0002797 * s(big[2] - w2) + 0.0000321 * s(big[2] + psi - 2 * pj - 2 * g)
                  + 0.0000051 * s(big[2] - psi + g) - 0.0000045 * s(big[2] - psi - g)
                  - 0.0000045 * s(big[2] + psi - 2 * pj) + 0.0000037 * s(big[2] + psi - 2 * pj - 3 * g)
                  + 0.0000030 * s(2 * l2 - 3 * big[2] + 4.03 * sums[2] + w2)
                  - 0.0000021 * s(2 * l2 - 3 * big[2] + 4.03 * sums[2] + w3)),
        std::atan(-0.0076579 * s(big[3] - psi) + 0.0044134 * s(big[3] - w4) - 0.0005112 * s(big[3] - w3)
                  + 0.0000773 * s(big[3] + psi - 2 * pj - 2 * g) + 0.0000104 * s(big[3] - psi + g)
                  - 0.0000102 * s(big[3] - psi - g) + 0.0000088 * s(big[3] + psi - 2 * pj - 3 * g)
                  - 0.0000038 * s(big[3] + psi - 2 * pj - g)),
    };
    const double radius[4] = {
        5.90569 * (1 - 0.0041339 * c(2 * (l1 - l2)) - 0.0000387 * c(l1 - p3) - 0.0000214 * c(l1 - p4)
                   + 0.0000170 * c(l1 - l2) - 0.0000131 * c(4 * (l1 - l2)) + 0.0000106 * c(l1 - l3)
                   - 0.0000066 * c(l1 + p3 - 2 * pj - 2 * g)),
        9.39657 * (1 + 0.0093848 * c(l1 - l2) - 0.0003116 * c(l2 - p3) - 0.0001744 * c(l2 - p4)
                   - 0.0001442 * c(l2 - p2) + 0.0000553 * c(l2 - l3) + 0.0000523 * c(l1 - l3)
                   - 0.0000290 * c(2 * (l1 - l2)) + 0.0000164 * c(2 * (l2 - w2)) + 0.0000107 * c(l1 - 2 * l3 + p3)
                   - 0.0000102 * c(l2 - p1) - 0.0000091 * c(2 * (l1 - l3))),
        14.98832 * (1 - 0.0014388 * c(l3 - p3) - 0.0007917 * c(l3 - p4) + 0.0006342 * c(l2 - l3)
                    - 0.0001761 * c(2 * (l3 - l4)) + 0.0000294 * c(l3 - l4) - 0.0000156 * c(3 * (l3 - l4))
                    + 0.0000156 * c(l1 - l3) - 0.0000153 * c(l1 - l2) + 0.0000070 * c(2 * l2 - 3 * l3 + p3)
                    - 0.0000051 * c(l3 + p3 - 2 * pj - 2 * g)),
        26.36273 * (1 - 0.0073546 * c(l4 - p4) + 0.0001621 * c(l4 - p3) + 0.0000974 * c(l3 - l4)
                    - 0.0000543 * c(l4 + p4 - 2 * pj - 2 * g) - 0.0000271 * c(2 * (l4 - p4))
                    + 0.0000182 * c(l4 - pj) + 0.0000177 * c(2 * (l3 - l4)) - 0.0000167 * c(2 * l4 - psi - w4)
                    + 0.0000167 * c(psi - w4) - 0.0000155 * c(2 * (l4 - pj - g)) + 0.0000142 * c(2 * (l4 - psi))
                    + 0.0000105 * c(l1 - l4) + 0.0000092 * c(l2 - l4) - 0.0000089 * c(l4 - pj - g)
                    - 0.0000062 * c(l4 + p4 - 2 * pj - 3 * g) + 0.0000048 * c(2 * (l4 - w4))),
    };
    // Precession from B1950 to the date (Meeus p. 311), Jupiter's equator on its orbit.
    const double t0 = (jde - 2433282.423) / 36525.0;
    const double precession = (1.3966626 + 0.0003088 * t0) * t0 * D;
    for (double &l : big)
        l += precession;
    psi += precession;
    const double tc = (jde - 2415020.0) / 36525.0;
    const double inc = (3.120262 + 0.0006 * tc) * D;
    // Jupiter's orbit on the ecliptic of date (Meeus table 31.A).
    const double tj = (jde - 2451545.0) / 36525.0;
    const double node = (100.464441 + tj * (1.0209550 + tj * (0.00040117 + tj * 0.000000569))) * D;
    const double orbitInc = (1.303270 + tj * (-0.0054966 + tj * (0.00000465 - tj * 0.000000004))) * D;
    // Ecliptic of date to J2000 equator: transpose of the IAU 2006 ecliptic matrix.
    double rm[3][3];
    eraEcm06(jde, 0.0, rm);
    for (int i = 0; i < 4; ++i) {
        const double x = radius[i] * c(big[i] - psi) * c(lat[i]);
        const double y = radius[i] * s(big[i] - psi) * c(lat[i]);
        const double z = radius[i] * s(lat[i]);
        // Meeus' steps 1 to 4: Jupiter's equator, its orbit, the ecliptic of date.
        double a = x, b = y * c(inc) - z * s(inc), cc = y * s(inc) + z * c(inc);
        double a0 = a * c(psi - node) - b * s(psi - node);
        b = a * s(psi - node) + b * c(psi - node);
        a = a0;
        const double b0 = b * c(orbitInc) - cc * s(orbitInc);
        cc = b * s(orbitInc) + cc * c(orbitInc);
        b = b0;
        a0 = a * c(node) - b * s(node);
        b = a * s(node) + b * c(node);
        a = a0;
        double ecl[3] = {a * JupiterRadiusKm, b * JupiterRadiusKm, cc * JupiterRadiusKm};
        eraTrxp(rm, ecl, km[i]);
    }
}

} // namespace vur::satellites
