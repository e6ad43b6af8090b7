// Phobos and Deimos: precessing ellipses on their Laplace planes (A. T. Sinclair
// 1989, "The orbits of the satellites of Mars determined from Earth-based and
// spacecraft observations", A&A 220, 321), B1950 taken to J2000 with the IAU 2006
// precession.
#include "vur/satellites_internal.h"
#include "vur/solarsystem.h"

#include <erfa.h>

#include <cmath>

namespace vur::satellites {

namespace {
constexpr double D = 3.14159265358979323846 / 180.0;

// Turns v by the angle about the x or z axis (counter-clockwise seen from the axis).
void turnX(double v[3], double a)
{
    const double y = v[1] * std::cos(a) - v[2] * std::sin(a);
    v[2] = v[1] * std::sin(a) + v[2] * std::cos(a);
    v[1] = y;
}
void turnZ(double v[3], double a)
{
    const double x = v[0] * std::cos(a) - v[1] * std::sin(a);
    v[1] = v[0] * std::sin(a) + v[1] * std::cos(a);
    v[0] = x;
}
} // namespace

void mars(double jde, double km[2][3])
{
    const double td = jde - 2441266.5;
    const double ty = td / 365.25;
    double precession[3][3];
    eraPmat06(2433282.4235, 0.0, precession);
    for (int s = 0; s < 2; ++s) {
        // a (km), e, inclination on the Laplace plane I, mean longitude L, longitude of
        // pericentre P, node on the Laplace plane K, and the Laplace plane's node N and
        // inclination J on the B1950 equator.
        double a, e, inc, l, p, k, n, j;
        if (s == 0) {
            a = 9379.40;
            e = 0.014979;
            inc = 1.1029 * D;
            l = (232.412 + 1128.8445566 * td + 0.001237 * ty * ty) * D;
            p = (278.96 + 0.435258 * td) * D;
            k = (327.90 - 0.435330 * td) * D;
            n = (47.386 - 0.00140 * ty) * D;
            j = (37.271 + 0.00080 * ty) * D;
        } else {
            a = 23461.13;
            e = 0.000391;
            inc = 1.7901 * D;
            p = (111.7 + 0.017985 * td) * D;
            k = (240.38 - 0.018008 * td) * D;
            l = (28.963 + 285.1618875 * td - 0.274 * std::sin(k - 43.83 * D)) * D;
            n = (46.367 - 0.00138 * ty) * D;
            j = (36.623 + 0.00079 * ty) * D;
        }
        const double ecc = SolveKeplerEquation(l - p, e);
        double v[3] = {a * (std::cos(ecc) - e), a * std::sqrt(1 - e * e) * std::sin(ecc), 0.0};
        turnZ(v, p - (k + n)); // pericentre from the orbit's node on the Laplace plane
        turnX(v, inc);
        turnZ(v, k);
        turnX(v, j);
        turnZ(v, n);
        eraTrxp(precession, v, km[s]);
    }
}

} // namespace vur::satellites
