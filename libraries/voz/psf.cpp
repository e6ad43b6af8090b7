// Star profile: an elliptical Gaussian plus a flat sky fitted by Levenberg-Marquardt (Press et al.,
// Numerical Recipes, 3rd ed., section 15.5.2) over the window freed of its sky's slope; where no
// Gaussian explains the source (a defocused star's donut or disc, a blended double, a trail), its
// half-flux diameter.
#include "voz/voz.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace voz {

namespace {

constexpr double kFwhmPerSigma = 2.3548200450309493; // 2 sqrt(2 ln 2)
constexpr double kTwoPi = 6.283185307179586;

enum { B, A, X0, Y0, SX, SY, N };
using Params = std::array<double, N>;

struct Window {
    int x1, y1, w, h; // 0-based origin and size
    std::vector<double> z;
    // Pixels the fit leaves out (a saturated plateau): none when empty.
    std::vector<unsigned char> out;
    bool used(std::size_t k) const { return out.empty() || !out[k]; }
};

// Sum of squared residuals, and J^T J and J^T r when asked.
template <bool Masked>
double evaluateOver(const Window &win, const Params &p, std::array<double, N * N> *jtj, std::array<double, N> *jtr,
                    std::vector<double> &ex, std::vector<double> &ey)
{
    const double ix = 1.0 / (p[SX] * p[SX]);
    const double iy = 1.0 / (p[SY] * p[SY]);
    ex.resize(std::size_t(win.w));
    ey.resize(std::size_t(win.h));
    for (int i = 0; i < win.w; ++i) {
        const double d = i - p[X0];
        ex[std::size_t(i)] = std::exp(-0.5 * d * d * ix);
    }
    for (int j = 0; j < win.h; ++j) {
        const double d = j - p[Y0];
        ey[std::size_t(j)] = std::exp(-0.5 * d * d * iy);
    }
    if (jtj) {
        jtj->fill(0);
        jtr->fill(0);
    }
    double sse = 0;
    const double ixs = ix / p[SX], iys = iy / p[SY];
    for (int j = 0; j < win.h; ++j) {
        const double dy = j - p[Y0];
        for (int i = 0; i < win.w; ++i) {
            const std::size_t k = std::size_t(j) * std::size_t(win.w) + std::size_t(i);
            if (Masked && win.out[k])
                continue;
            const double e = ex[std::size_t(i)] * ey[std::size_t(j)];
            const double r = win.z[k] - (p[B] + p[A] * e);
            sse += r * r;
            if (!jtj)
                continue;
            const double dx = i - p[X0];
            const double ae = p[A] * e;
            const double g[N] = {1.0, e, ae * dx * ix, ae * dy * iy, ae * dx * dx * ixs, ae * dy * dy * iys};
            for (int a = 0; a < N; ++a) {
                (*jtr)[std::size_t(a)] += g[a] * r;
                for (int b = 0; b <= a; ++b)
                    (*jtj)[std::size_t(a * N + b)] += g[a] * g[b];
            }
        }
    }
    if (jtj)
        for (int a = 0; a < N; ++a)
            for (int b = a + 1; b < N; ++b)
                (*jtj)[std::size_t(a * N + b)] = (*jtj)[std::size_t(b * N + a)];
    return sse;
}

// The same over a window without pixels left out, through the Gaussian's separability: each
// derivative g_a is c_a X_a(i) Y_a(j), so the sums of g_a g_b are products of sums along the
// rows and the columns, and those of g_a r are sums over each row of X_a(i) r taken with
// Y_a(j); some ten operations a pixel instead of some sixty.
double evaluateSeparable(const Window &win, const Params &p, std::array<double, N * N> *jtj,
                         std::array<double, N> *jtr, std::vector<double> &ex, std::vector<double> &ey)
{
    const double ix = 1.0 / (p[SX] * p[SX]);
    const double iy = 1.0 / (p[SY] * p[SY]);
    const double ixs = ix / p[SX], iys = iy / p[SY];
    ex.resize(std::size_t(win.w));
    ey.resize(std::size_t(win.h));
    for (int i = 0; i < win.w; ++i) {
        const double d = i - p[X0];
        ex[std::size_t(i)] = std::exp(-0.5 * d * d * ix);
    }
    for (int j = 0; j < win.h; ++j) {
        const double d = j - p[Y0];
        ey[std::size_t(j)] = std::exp(-0.5 * d * d * iy);
    }
    const double a0 = p[A], b0 = p[B];
    double sse = 0;
    if (!jtj) {
        for (int j = 0; j < win.h; ++j) {
            const double *z = &win.z[std::size_t(j) * std::size_t(win.w)];
            const double aey = a0 * ey[std::size_t(j)];
            for (int i = 0; i < win.w; ++i) {
                const double r = z[i] - (b0 + aey * ex[std::size_t(i)]);
                sse += r * r;
            }
        }
        return sse;
    }
    // Column functions 1, ex, ex dx ix, ex dx^2 ixs; row functions 1, ey, ey dy iy, ey dy^2 iys.
    enum { F1, FE, F2, F4 };
    double cx[4][4] = {}, cy[4][4] = {};
    std::vector<double> xf(std::size_t(win.w) * 4);
    for (int i = 0; i < win.w; ++i) {
        const double d = i - p[X0], e = ex[std::size_t(i)];
        const double f[4] = {1.0, e, e * d * ix, e * d * d * ixs};
        for (int u = 0; u < 4; ++u) {
            xf[std::size_t(i) * 4 + std::size_t(u)] = f[u];
            for (int v = 0; v <= u; ++v)
                cx[u][v] += f[u] * f[v];
        }
    }
    double r0 = 0, r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0;
    for (int j = 0; j < win.h; ++j) {
        const double d = j - p[Y0], e = ey[std::size_t(j)];
        const double f[4] = {1.0, e, e * d * iy, e * d * d * iys};
        for (int u = 0; u < 4; ++u)
            for (int v = 0; v <= u; ++v)
                cy[u][v] += f[u] * f[v];
        const double *z = &win.z[std::size_t(j) * std::size_t(win.w)];
        const double aey = a0 * e;
        double s1 = 0, sE = 0, s2 = 0, s4 = 0, rowSse = 0;
        for (int i = 0; i < win.w; ++i) {
            const double *x = &xf[std::size_t(i) * 4];
            const double r = z[i] - (b0 + aey * x[FE]);
            rowSse += r * r;
            s1 += r;
            sE += x[FE] * r;
            s2 += x[F2] * r;
            s4 += x[F4] * r;
        }
        sse += rowSse;
        r0 += s1;
        r1 += f[FE] * sE;
        r2 += f[FE] * s2;
        r3 += f[F2] * sE;
        r4 += f[FE] * s4;
        r5 += f[F4] * sE;
    }
    const auto sym = [](const double (&c)[4][4], std::size_t u, std::size_t v) {
        return u >= v ? c[u][v] : c[v][u];
    };
    // g_a = coefficient * X(i) * Y(j): (column function, row function, coefficient) of each.
    const std::size_t xs[N] = {F1, FE, F2, FE, F4, FE}, ys[N] = {F1, FE, FE, F2, FE, F4};
    const double cs[N] = {1.0, 1.0, a0, a0, a0, a0};
    for (int a = 0; a < N; ++a)
        for (int b = 0; b < N; ++b)
            (*jtj)[std::size_t(a * N + b)] = cs[a] * cs[b] * sym(cx, xs[a], xs[b]) * sym(cy, ys[a], ys[b]);
    *jtr = {r0, r1, a0 * r2, a0 * r3, a0 * r4, a0 * r5};
    return sse;
}

double evaluate(const Window &win, const Params &p, std::array<double, N * N> *jtj, std::array<double, N> *jtr,
                std::vector<double> &ex, std::vector<double> &ey)
{
    return win.out.empty() ? evaluateSeparable(win, p, jtj, jtr, ex, ey) : evaluateOver<true>(win, p, jtj, jtr, ex, ey);
}

// Solves m x = v in place (Gaussian elimination with partial pivoting); false when singular.
bool solve(std::array<double, N * N> m, std::array<double, N> &v)
{
    for (int c = 0; c < N; ++c) {
        int pivot = c;
        for (int r = c + 1; r < N; ++r)
            if (std::abs(m[std::size_t(r * N + c)]) > std::abs(m[std::size_t(pivot * N + c)]))
                pivot = r;
        if (std::abs(m[std::size_t(pivot * N + c)]) < 1e-300)
            return false;
        if (pivot != c) {
            for (int k = 0; k < N; ++k)
                std::swap(m[std::size_t(c * N + k)], m[std::size_t(pivot * N + k)]);
            std::swap(v[std::size_t(c)], v[std::size_t(pivot)]);
        }
        for (int r = c + 1; r < N; ++r) {
            const double f = m[std::size_t(r * N + c)] / m[std::size_t(c * N + c)];
            for (int k = c; k < N; ++k)
                m[std::size_t(r * N + k)] -= f * m[std::size_t(c * N + k)];
            v[std::size_t(r)] -= f * v[std::size_t(c)];
        }
    }
    for (int c = N - 1; c >= 0; --c) {
        double s = v[std::size_t(c)];
        for (int k = c + 1; k < N; ++k)
            s -= m[std::size_t(c * N + k)] * v[std::size_t(k)];
        v[std::size_t(c)] = s / m[std::size_t(c * N + c)];
    }
    return true;
}

// The sky under a window: the plane z = c + gx (i - cx) + gy (j - cy), (cx, cy) the window's
// middle, fitted by least squares; its sum of squared residuals over the pixels fitted.
struct Plane {
    double c = 0, gx = 0, gy = 0, sse = 0;
    double at(const Window &win, int i, int j) const
    {
        return c + gx * (i - 0.5 * (win.w - 1)) + gy * (j - 0.5 * (win.h - 1));
    }
};

// Sums of the normal equations of a plane, the coordinates taken from the window's middle.
struct PlaneSums {
    double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, sz = 0, sxz = 0, syz = 0, szz = 0;
    void add(double x, double y, double z)
    {
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        syy += y * y;
        sxy += x * y;
        sz += z;
        sxz += x * z;
        syz += y * z;
        szz += z * z;
    }
    Plane solve() const
    {
        Plane pl;
        if (n < 3)
            return pl;
        // [n sx sy; sx sxx sxy; sy sxy syy] (c gx gy) = (sz sxz syz), by Cramer.
        const double det = n * (sxx * syy - sxy * sxy) - sx * (sx * syy - sxy * sy) + sy * (sx * sxy - sxx * sy);
        if (std::abs(det) < 1e-12) {
            pl.c = sz / n;
            pl.sse = szz - sz * sz / n;
            return pl;
        }
        pl.c = (sz * (sxx * syy - sxy * sxy) - sx * (sxz * syy - sxy * syz) + sy * (sxz * sxy - sxx * syz)) / det;
        pl.gx = (n * (sxz * syy - syz * sxy) - sz * (sx * syy - sxy * sy) + sy * (sx * syz - sxz * sy)) / det;
        pl.gy = (n * (sxx * syz - sxy * sxz) - sx * (sx * syz - sxz * sy) + sz * (sx * sxy - sxx * sy)) / det;
        // The residual sum of squares of the least-squares solution: szz - b . (sz, sxz, syz).
        pl.sse = std::max(0.0, szz - pl.c * sz - pl.gx * sxz - pl.gy * syz);
        return pl;
    }
};

// The noise of integer pixels cannot be known below their rounding (1 / sqrt(12) of a step).
constexpr double kMinNoise = 0.5;

// The sky of a window whatever stands on it: the plane through the window's outer ring of kSkyRing
// pixels (what a user drags round a star, however tight, has sky there), fitted again three times
// without the pixels more than kSkyClip sigma above it (a star beside the window, a trail) or below
// it (a dead pixel); sigma = 1.4826 median |residual| of the pixels kept.
constexpr int kSkyRing = 2;
constexpr double kSkyClip = 2.5;
Plane skyPlane(const Window &win, double &noise)
{
    const int ring = std::min(kSkyRing, std::min(win.w, win.h) / 3 + 1);
    const double cx = 0.5 * (win.w - 1), cy = 0.5 * (win.h - 1);
    struct Point {
        double x, y, z;
    };
    std::vector<Point> outer;
    outer.reserve(std::size_t(2 * ring * (win.w + win.h)));
    const auto take = [&](int i, int j) {
        const std::size_t k = std::size_t(j) * std::size_t(win.w) + std::size_t(i);
        if (win.used(k))
            outer.push_back({i - cx, j - cy, win.z[k]});
    };
    for (int j = 0; j < win.h; ++j) {
        if (j < ring || j >= win.h - ring) {
            for (int i = 0; i < win.w; ++i)
                take(i, j);
            continue;
        }
        for (int i = 0; i < ring; ++i)
            take(i, j);
        for (int i = std::max(ring, win.w - ring); i < win.w; ++i)
            take(i, j);
    }
    const auto fit = [](const std::vector<Point> &points) {
        PlaneSums sums;
        for (const Point &q : points)
            sums.add(q.x, q.y, q.z);
        return sums.solve();
    };
    std::vector<Point> keep = outer;
    Plane pl = fit(keep);
    std::vector<double> r;
    r.reserve(outer.size());
    noise = kMinNoise;
    for (int round = 0; round < 3; ++round) {
        r.clear();
        for (const Point &q : keep)
            r.push_back(std::abs(q.z - (pl.c + pl.gx * q.x + pl.gy * q.y)));
        if (r.size() < 3)
            break;
        std::nth_element(r.begin(), r.begin() + std::ptrdiff_t(r.size() / 2), r.end());
        noise = std::max(kMinNoise, 1.4826 * r[r.size() / 2]);
        keep.clear();
        for (const Point &q : outer) {
            const double d = q.z - (pl.c + pl.gx * q.x + pl.gy * q.y);
            if (d < kSkyClip * noise && d > -2 * kSkyClip * noise)
                keep.push_back(q);
        }
        pl = fit(keep);
    }
    return pl;
}

// What tells a star from what is none, once the Gaussian is fitted:
// - its width: a star imaged through optics and air spreads over more than a pixel, so a FWHM that
//   is not above the narrowest width taken (minFwhm) by twice its own uncertainty (from the fit's
//   covariance) either way is a hot pixel, a block of them, a cosmic-ray hit or noise; a star's
//   core fits in the window that holds it; a sharp star is nearly round;
// - its signal over the window's noise, sigma_n = 1.4826 median |residual| of the fit (robust to
//   hot pixels and to whatever the model leaves of a star): the peak A at least kMinPeakOverNoise
//   sigma_n, and the fit lowering the squared residuals of the best plane through the window (the
//   sky with its gradient, no star) by at least kMinSignalToNoise^2 sigma_n^2, the likelihood-ratio
//   test of a Gaussian source against white noise; noise alone in a window of some thousand pixels
//   reaches about 5;
// - a fit that explains the pixels of the star: over its core (model above kCoreLevel A, and the 3
//   x 3 pixels round its centre however narrow the fit), the squared residuals beyond the noise
//   stay below kMaxCoreMisfit of the model's own signal there; a sharp track or block of a few
//   pixels, with nothing beside it where a star's flanks would be, fails this (a real star's wings,
//   a Moffat profile, a saturated top pass). A star narrower than kSharpFwhm has few pixels to show
//   its shape, and its core is held to kMaxSharpMisfit.
constexpr double kMinPeakOverNoise = 3.0;
constexpr double kMinSignalToNoise = 8.0;
constexpr double kMaxCoreMisfit = 0.1;
constexpr double kCoreLevel = 0.02;
constexpr double kSharpFwhm = 2.0;
// Pixels at the window's highest value that make a saturated plateau.
constexpr int kSaturatedPlateau = 3;
constexpr double kMaxSharpMisfit = 0.05;
// A star's core fits in the window that holds it.
constexpr double kMaxFwhmPerSide = 0.75;
// A star sharper than kSharpFwhm is nearly round (the air and the optics blur it alike both ways; a
// trailed star is wider than that across its trail): a sharp line is a cosmic-ray hit.
constexpr double kMaxSharpElongation = 1.6;
constexpr double kWideFit = 0.2;

// The standard deviation of the fitted sx and sy for residuals of variance `variance`: the diagonal
// of (J^T J)^-1 variance.
bool widthErrors(const std::array<double, N * N> &jtj, double variance, double &ex, double &ey)
{
    std::array<double, N> ux{}, uy{};
    ux[SX] = 1;
    uy[SY] = 1;
    if (!solve(jtj, ux) || !solve(jtj, uy))
        return false;
    ex = std::sqrt(std::max(0.0, ux[SX] * variance));
    ey = std::sqrt(std::max(0.0, uy[SY] * variance));
    return true;
}

// Whether a sky curved over the window explains it within its noise: a quadratic surface fitted by
// least squares leaves squared residuals within kSmoothSkyExcess standard deviations of their
// chi-square (vignetting, a glow or the moon's light curve the sky smoothly; a defocused star's
// edges are as sharp as the seeing).
constexpr double kSmoothSkyExcess = 8.0;
bool smoothSky(const std::vector<double> &e, int w, int h, double noise)
{
    // Basis 1, x, y, x^2, xy, y^2 on coordinates scaled to -1..1; six unknowns, the size of the
    // fit's own normal equations.
    static_assert(N == 6);
    std::array<double, N * N> m{};
    std::array<double, N> v{};
    double zz = 0;
    for (int j = 0; j < h; ++j) {
        const double y = h > 1 ? 2.0 * j / (h - 1) - 1 : 0;
        for (int i = 0; i < w; ++i) {
            const double x = w > 1 ? 2.0 * i / (w - 1) - 1 : 0;
            const double z = e[std::size_t(j) * std::size_t(w) + std::size_t(i)];
            const double f[N] = {1, x, y, x * x, x * y, y * y};
            for (int a = 0; a < N; ++a) {
                v[std::size_t(a)] += f[a] * z;
                for (int b = 0; b < N; ++b)
                    m[std::size_t(a * N + b)] += f[a] * f[b];
            }
            zz += z * z;
        }
    }
    std::array<double, N> c = v;
    if (!solve(m, c))
        return false;
    double explained = 0;
    for (int a = 0; a < N; ++a)
        explained += c[std::size_t(a)] * v[std::size_t(a)];
    const double dof = double(w) * double(h) - double(N);
    const double chi2 = std::max(0.0, zz - explained) / (noise * noise);
    return chi2 - dof < kSmoothSkyExcess * std::sqrt(2 * dof);
}

bool isStar(const Window &win, const Params &p, const std::array<double, N * N> &jtj, double minFwhm)
{
    const double fx = kFwhmPerSigma * p[SX], fy = kFwhmPerSigma * p[SY];
    if (fx < minFwhm || fy < minFwhm || fx > kMaxFwhmPerSide * win.w || fy > kMaxFwhmPerSide * win.h)
        return false;
    if (std::min(fx, fy) < kSharpFwhm && std::max(fx, fy) > kMaxSharpElongation * std::min(fx, fy))
        return false;
    const std::size_t n = win.z.size();
    std::vector<double> residual;
    residual.reserve(n);
    double coreMisfit = 0, coreSignal = 0, coreCount = 0, sse = 0;
    // The best plane through the window (the sky with its gradient, no star).
    PlaneSums planeSums;
    double sumZ = 0, sumZZ = 0, sumXZ = 0, sumYZ = 0;
    const double mx = 0.5 * (win.w - 1), my = 0.5 * (win.h - 1);
    const int ci = int(std::lround(p[X0])), cj = int(std::lround(p[Y0]));
    std::vector<double> ex(std::size_t(win.w)), ey(std::size_t(win.h));
    for (int i = 0; i < win.w; ++i)
        ex[std::size_t(i)] = std::exp(-0.5 * (i - p[X0]) * (i - p[X0]) / (p[SX] * p[SX]));
    for (int j = 0; j < win.h; ++j)
        ey[std::size_t(j)] = std::exp(-0.5 * (j - p[Y0]) * (j - p[Y0]) / (p[SY] * p[SY]));
    for (int j = 0; j < win.h; ++j) {
        for (int i = 0; i < win.w; ++i) {
            const std::size_t k = std::size_t(j) * std::size_t(win.w) + std::size_t(i);
            if (!win.used(k))
                continue;
            const double s = p[A] * ex[std::size_t(i)] * ey[std::size_t(j)];
            const double r = win.z[k] - (p[B] + s);
            if (win.out.empty()) {
                sumZ += win.z[k];
                sumZZ += win.z[k] * win.z[k];
                sumXZ += (i - mx) * win.z[k];
                sumYZ += (j - my) * win.z[k];
            } else {
                planeSums.add(i - mx, j - my, win.z[k]);
            }
            residual.push_back(std::abs(r));
            sse += r * r;
            if (s >= kCoreLevel * p[A] || (std::abs(i - ci) <= 1 && std::abs(j - cj) <= 1)) {
                coreMisfit += r * r;
                coreSignal += s * s;
                coreCount += 1;
            }
        }
    }
    if (residual.empty())
        return false;
    Plane plane;
    if (win.out.empty()) {
        // Over the whole grid the centred columns and rows are orthogonal: the plane's squared
        // residuals are those about the mean less what each slope explains.
        const double count = double(win.w) * double(win.h);
        const double sxx = double(win.h) * double(win.w) * (double(win.w) * win.w - 1) / 12.0;
        const double syy = double(win.w) * double(win.h) * (double(win.h) * win.h - 1) / 12.0;
        plane.sse = sumZZ - sumZ * sumZ / count - sumXZ * sumXZ / sxx - sumYZ * sumYZ / syy;
    } else {
        plane = planeSums.solve();
    }

    // The residuals of a fit with its own sky level are centred on 0: their median distance from 0
    // stands for the MAD.
    const std::size_t m = residual.size();
    std::nth_element(residual.begin(), residual.begin() + std::ptrdiff_t(m / 2), residual.end());
    const double noise = std::max(kMinNoise, 1.4826 * residual[m / 2]);
    const double variance = noise * noise;

    if (p[A] < kMinPeakOverNoise * noise)
        return false;
    if (plane.sse - sse < kMinSignalToNoise * kMinSignalToNoise * variance)
        return false;
    double esx = 0, esy = 0;
    if (!widthErrors(jtj, variance, esx, esy))
        return false;
    if (fx - 2 * kFwhmPerSigma * esx < minFwhm || fy - 2 * kFwhmPerSigma * esy < minFwhm)
        return false;
    const double allowed = std::min(fx, fy) < kSharpFwhm ? kMaxSharpMisfit : kMaxCoreMisfit;
    if (coreMisfit - coreCount * variance > allowed * coreSignal)
        return false;
    // A fit as wide as a good part of the window may be the sky's own curve (a glow rising towards
    // an edge).
    if (std::max(fx / win.w, fy / win.h) > kWideFit) {
        std::vector<double> e(win.z.size());
        for (std::size_t k = 0; k < e.size(); ++k)
            e[k] = win.z[k] - p[B];
        if (smoothSky(e, win.w, win.h, noise))
            return false;
    }
    return true;
}

// The Gaussian fit of the window: its FWHM both ways, centre (0-based, in the window), sky and
// integrated intensity, when it is a star (isStar).
bool fitGaussian(const Window &win, double minFwhm, double &fwhmX, double &fwhmY, double &centreX, double &centreY,
                 double &background, double &intensity)
{
    // First guess: the median as sky; the star where the window, smoothed by a median of 3 along
    // each row and then along each column, is highest, so that a hot pixel or a cosmic-ray hit (a
    // few pixels, sharp) does not draw the fit away from a fainter star.
    std::vector<double> sorted = win.z;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double sky = sorted[sorted.size() / 2];
    const double peak = *std::max_element(win.z.begin(), win.z.end());
    if (peak <= sky)
        return false;
    const auto median3 = [](double a, double b, double c) {
        return std::max(std::min(a, b), std::min(std::max(a, b), c));
    };
    std::vector<double> rows(win.z.size());
    const auto at = [&win](int i, int j) { return std::size_t(j) * std::size_t(win.w) + std::size_t(i); };
    for (int j = 0; j < win.h; ++j) {
        const double *z = &win.z[at(0, j)];
        double *r = &rows[at(0, j)];
        r[0] = median3(z[0], z[0], z[std::min(win.w - 1, 1)]);
        for (int i = 1; i < win.w - 1; ++i)
            r[i] = median3(z[i - 1], z[i], z[i + 1]);
        r[win.w - 1] = median3(z[win.w - 2], z[win.w - 1], z[win.w - 1]);
    }
    int ti = 0, tj = 0;
    double best = -std::numeric_limits<double>::infinity();
    for (int j = 0; j < win.h; ++j) {
        const double *above = &rows[at(0, std::max(0, j - 1))], *here = &rows[at(0, j)];
        const double *below = &rows[at(0, std::min(win.h - 1, j + 1))];
        for (int i = 0; i < win.w; ++i) {
            const double v = median3(above[i], here[i], below[i]);
            if (v > best) {
                best = v;
                ti = i;
                tj = j;
            }
        }
    }
    // From there, in the box of half a window round it, the pixels themselves: the height of the
    // highest of the 3 x 3 round the top, the centre from the moments of what rises above the sky,
    // and the width from the area above half the height.
    double rise = 0;
    for (int j = std::max(0, tj - 1); j <= std::min(win.h - 1, tj + 1); ++j)
        for (int i = std::max(0, ti - 1); i <= std::min(win.w - 1, ti + 1); ++i)
            rise = std::max(rise, win.z[at(i, j)] - sky);
    if (!(rise > 0))
        return false;
    const int rx = win.w / 4 + 1, ry = win.h / 4 + 1;
    int above = 0;
    double sw = 0, sx = 0, sy = 0;
    for (int j = std::max(0, tj - ry); j <= std::min(win.h - 1, tj + ry); ++j)
        for (int i = std::max(0, ti - rx); i <= std::min(win.w - 1, ti + rx); ++i) {
            // A hot pixel in the box weighs no more than the star's top.
            const double v = std::min(win.z[at(i, j)] - sky, rise);
            if (v <= 0)
                continue;
            sw += v;
            sx += v * i;
            sy += v * j;
            if (v > 0.5 * rise)
                ++above;
        }
    Params p{};
    p[B] = sky;
    p[A] = rise;
    p[X0] = sw > 0 ? sx / sw : ti;
    p[Y0] = sw > 0 ? sy / sw : tj;
    // pi s^2 2 ln 2 pixels above half the height for a round star.
    const double s0 =
        std::clamp(std::sqrt(std::max(1, above) / (kTwoPi * std::log(2.0))), 0.5, 0.5 * std::max(win.w, win.h));
    p[SX] = s0;
    p[SY] = s0;

    std::vector<double> ex, ey;
    std::array<double, N * N> jtj;
    std::array<double, N> jtr;
    double sse = evaluate(win, p, &jtj, &jtr, ex, ey);
    double lambda = 1e-3;
    for (int iteration = 0; iteration < 100; ++iteration) {
        std::array<double, N * N> m = jtj;
        for (int a = 0; a < N; ++a)
            m[std::size_t(a * N + a)] *= 1.0 + lambda;
        std::array<double, N> step = jtr;
        if (!solve(m, step))
            return false;
        Params trial = p;
        for (int a = 0; a < N; ++a)
            trial[std::size_t(a)] += step[std::size_t(a)];
        trial[SX] = std::abs(trial[SX]);
        trial[SY] = std::abs(trial[SY]);
        if (trial[SX] < 0.05 || trial[SY] < 0.05) {
            lambda *= 10;
            continue;
        }
        std::array<double, N * N> tjtj;
        std::array<double, N> tjtr;
        const double tsse = evaluate(win, trial, &tjtj, &tjtr, ex, ey);
        if (tsse < sse) {
            const double gain = (sse - tsse) / std::max(sse, 1e-300);
            p = trial;
            sse = tsse;
            jtj = tjtj;
            jtr = tjtr;
            lambda = std::max(lambda * 0.1, 1e-12);
            if (gain < 1e-10)
                break;
        } else {
            lambda *= 10;
            if (lambda > 1e12)
                break;
        }
    }
    const bool inside = p[X0] >= 0 && p[X0] <= win.w - 1 && p[Y0] >= 0 && p[Y0] <= win.h - 1;
    if (!(p[A] > 0) || !inside || p[SX] > 2.0 * win.w || p[SY] > 2.0 * win.h || !std::isfinite(sse))
        return false;
    if (!isStar(win, p, jtj, minFwhm))
        return false;
    fwhmX = kFwhmPerSigma * p[SX];
    fwhmY = kFwhmPerSigma * p[SY];
    centreX = p[X0];
    centreY = p[Y0];
    background = p[B];
    intensity = kTwoPi * p[A] * p[SX] * p[SY];
    return true;
}

// A source that no Gaussian explains, told from what is none by where its flux lies over the sky
// plane (the window freed of its slope, `noise` the sky's):
// - it is found in the window smoothed by a box of kBox x kBox pixels (a defocused star's ring may
//   stand only a few noise units above the sky in each pixel) as the pixels joined to the highest
//   one that stand above kDetect noise units of the smoothed window;
// - its flux over those pixels and a margin of kMargin round them is at least kMinFluxOverNoise
//   times its noise there;
// - it stands within the window: less than kMaxBorderFlux of its flux on the window's outer pixels
//   (a star beside the window, a glow or gradient rising towards an edge, a trail or a column
//   crossing the window put much there);
// - it is not a line: the ratio of its second moments along its axes is at most kMaxElongation (a
//   trail or a bright column is far longer than wide);
// - it is no cluster of defects: its pixels are smooth on the scale of a pixel, the power that a 3
//   x 3 mean takes away from them, beyond the noise's, at most kMaxRoughness of their own (a star's
//   image is blurred by the air and the optics, hot pixels and cosmic-ray hits are not);
// - its half-flux diameter is at least kMinExtent pixels (a sharper source is a star's core the
//   Gaussian path judges).
constexpr int kBox = 5;
constexpr double kDetect = 4.0;
constexpr int kMargin = 2;
constexpr double kMinFluxOverNoise = 12.0;
constexpr double kMaxBorderFlux = 0.05;
constexpr double kMaxElongation = 16.0;
constexpr double kMaxRoughness = 0.15;
constexpr double kMinExtent = 3.0;

struct Extended {
    double fwhmX = 0, fwhmY = 0, x = 0, y = 0, flux = 0;
};

bool extendedSource(const Window &win, const Plane &sky, double noise, Extended &out)
{
    const int w = win.w, h = win.h;
    const auto at = [w](int i, int j) { return std::size_t(j) * std::size_t(w) + std::size_t(i); };
    std::vector<double> e(win.z.size());
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            e[at(i, j)] = win.z[at(i, j)] - sky.at(win, i, j);
    // Box means through the summed-area table; at the edges over the pixels there are.
    std::vector<double> sat(std::size_t(w + 1) * std::size_t(h + 1), 0.0);
    const auto S = [&sat, w](int i, int j) -> double & {
        return sat[std::size_t(j) * std::size_t(w + 1) + std::size_t(i)];
    };
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            S(i + 1, j + 1) = e[at(i, j)] + S(i, j + 1) + S(i + 1, j) - S(i, j);
    const auto boxMean = [&](int i, int j, int r, double &count) {
        const int a = std::max(0, i - r), b = std::min(w - 1, i + r), c = std::max(0, j - r),
                  d = std::min(h - 1, j + r);
        count = double(b - a + 1) * double(d - c + 1);
        return (S(b + 1, d + 1) - S(a, d + 1) - S(b + 1, c) + S(a, c)) / count;
    };
    std::vector<double> smooth(e.size());
    std::vector<double> level(e.size());
    std::size_t top = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            double count = 0;
            const double m = boxMean(i, j, kBox / 2, count);
            smooth[at(i, j)] = m;
            level[at(i, j)] = m / (noise / std::sqrt(count));
            if (level[at(i, j)] > level[top])
                top = at(i, j);
        }
    if (level[top] <= kDetect)
        return false;
    // The pixels joined to the top (8 neighbours) above the detection level.
    std::vector<unsigned char> in(e.size(), 0);
    std::vector<std::size_t> stack{top};
    in[top] = 1;
    std::vector<std::size_t> member;
    while (!stack.empty()) {
        const std::size_t k = stack.back();
        stack.pop_back();
        member.push_back(k);
        const int i = int(k % std::size_t(w)), j = int(k / std::size_t(w));
        for (int dj = -1; dj <= 1; ++dj)
            for (int di = -1; di <= 1; ++di) {
                const int a = i + di, b = j + dj;
                if (a < 0 || b < 0 || a >= w || b >= h)
                    continue;
                const std::size_t q = at(a, b);
                if (!in[q] && level[q] > kDetect) {
                    in[q] = 1;
                    stack.push_back(q);
                }
            }
    }
    // The source's pixels: those and a margin round them.
    std::vector<unsigned char> src(e.size(), 0);
    for (const std::size_t k : member) {
        const int i = int(k % std::size_t(w)), j = int(k / std::size_t(w));
        for (int b = std::max(0, j - kMargin); b <= std::min(h - 1, j + kMargin); ++b)
            for (int a = std::max(0, i - kMargin); a <= std::min(w - 1, i + kMargin); ++a)
                src[at(a, b)] = 1;
    }
    double flux = 0, border = 0, count = 0, sx = 0, sy = 0, rough = 0, power = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const std::size_t k = at(i, j);
            if (!src[k])
                continue;
            const double v = e[k];
            flux += v;
            count += 1;
            sx += v * i;
            sy += v * j;
            if (i == 0 || j == 0 || i == w - 1 || j == h - 1)
                border += v;
            double c3 = 0;
            const double m3 = boxMean(i, j, 1, c3);
            // What the 3 x 3 mean takes away, less what it takes of white noise (8/9 of its power).
            rough += (v - m3) * (v - m3) - noise * noise * (1 - 1 / c3);
            power += v * v;
        }
    if (!(flux > kMinFluxOverNoise * noise * std::sqrt(count)))
        return false;
    if (border > kMaxBorderFlux * flux)
        return false;
    if (rough > kMaxRoughness * power)
        return false;
    const double xc = sx / flux, yc = sy / flux;
    if (xc < 0 || yc < 0 || xc > w - 1 || yc > h - 1)
        return false;
    if (smoothSky(e, w, h, noise))
        return false;
    // Second moments and the enclosed flux round the centre, over the source's pixels.
    double mxx = 0, myy = 0, mxy = 0, reach = 0;
    std::vector<std::pair<double, double>> rings;
    rings.reserve(std::size_t(count));
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const std::size_t k = at(i, j);
            if (!src[k])
                continue;
            const double dx = i - xc, dy = j - yc, v = e[k];
            mxx += v * dx * dx;
            myy += v * dy * dy;
            mxy += v * dx * dy;
            const double r = std::hypot(dx, dy);
            reach = std::max(reach, r);
            rings.emplace_back(r, v);
        }
    mxx /= flux;
    myy /= flux;
    mxy /= flux;
    if (!(mxx > 0 && myy > 0))
        return false;
    const double trace = mxx + myy, root = std::sqrt(std::max(0.0, (mxx - myy) * (mxx - myy) / 4 + mxy * mxy));
    const double major = trace / 2 + root, minor = trace / 2 - root;
    if (!(minor > 0) || major > kMaxElongation * minor)
        return false;
    // Half-flux radius: where the flux summed outwards from the centre reaches half the whole, each
    // pixel spread over its own width in radius.
    std::sort(rings.begin(), rings.end());
    double sum = 0, radius = 0;
    for (const auto &[r, v] : rings) {
        const double before = sum;
        sum += v;
        if (sum >= flux / 2) {
            const double t = v > 0 ? (flux / 2 - before) / v : 1.0;
            radius = std::max(0.0, r - 0.5 + t);
            break;
        }
    }
    const double hfd = 2 * radius;
    if (hfd < kMinExtent)
        return false;
    // The half-flux diameter along each axis in the ratio of the spreads (their geometric mean is
    // the diameter).
    const double ratio = std::pow(mxx / myy, 0.25);
    out.fwhmX = hfd * ratio;
    out.fwhmY = hfd / ratio;
    out.x = xc;
    out.y = yc;
    out.flux = flux;
    return true;
}

} // namespace

namespace {

// The profile of Compute_PSF, and with `anySource` false the Gaussian's alone.
void profile(int x1, int y1, int x2, int y2, const std::int16_t *pixels, int width, int height, double minFwhm,
             bool anySource, double &fwhmX, double &fwhmY, double &centreX, double &centreY, double &background,
             double &intensity)
{
    fwhmX = fwhmY = centreX = centreY = background = intensity = 0.0;
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    x1 = std::clamp(x1, 1, width) - 1;
    x2 = std::clamp(x2, 1, width) - 1;
    y1 = std::clamp(y1, 1, height) - 1;
    y2 = std::clamp(y2, 1, height) - 1;
    Window win{x1, y1, x2 - x1 + 1, y2 - y1 + 1, {}, {}};
    if (win.w < 3 || win.h < 3)
        return;
    win.z.resize(std::size_t(win.w) * std::size_t(win.h));
    double highest = -std::numeric_limits<double>::infinity();
    std::size_t atTop = 0;
    for (int j = 0; j < win.h; ++j)
        for (int i = 0; i < win.w; ++i) {
            const double v = pixels[std::size_t(y1 + j) * std::size_t(width) + std::size_t(x1 + i)];
            win.z[std::size_t(j) * std::size_t(win.w) + std::size_t(i)] = v;
            if (v > highest) {
                highest = v;
                atTop = 0;
            }
            atTop += v == highest;
        }
    // A saturated star's top is a plateau at the highest value: those pixels say only that the star
    // was brighter there, and the fit leaves them out. A plateau is kSaturatedPlateau such pixels
    // or more joined to each other (the top of a flat disc in the noise reaches the highest value
    // at scattered pixels).
    std::vector<unsigned char> top(atTop >= std::size_t(kSaturatedPlateau) ? win.z.size() : 0);
    for (std::size_t k = 0; k < top.size(); ++k)
        top[k] = win.z[k] == highest;
    for (std::size_t k = 0; k < top.size() && win.out.empty(); ++k) {
        if (top[k] != 1)
            continue;
        std::vector<std::size_t> stack{k}, group;
        top[k] = 2;
        while (!stack.empty()) {
            const std::size_t q = stack.back();
            stack.pop_back();
            group.push_back(q);
            const int i = int(q % std::size_t(win.w)), j = int(q / std::size_t(win.w));
            for (int b = std::max(0, j - 1); b <= std::min(win.h - 1, j + 1); ++b)
                for (int a = std::max(0, i - 1); a <= std::min(win.w - 1, i + 1); ++a) {
                    const std::size_t r = std::size_t(b) * std::size_t(win.w) + std::size_t(a);
                    if (top[r] == 1) {
                        top[r] = 2;
                        stack.push_back(r);
                    }
                }
        }
        if (int(group.size()) >= kSaturatedPlateau) {
            win.out.assign(win.z.size(), 0);
            for (const std::size_t q : group)
                win.out[q] = 1;
        }
    }
    // The sky's slope (twilight, the moon, a glow) taken out: the fit's sky is flat.
    double skyNoise = 0;
    const Plane sky = skyPlane(win, skyNoise);
    // (A slope that moves the sky by less than a hundredth of its noise across the window is
    // left as it is.)
    if ((std::abs(sky.gx) * win.w + std::abs(sky.gy) * win.h) > 0.01 * skyNoise)
        for (int j = 0; j < win.h; ++j) {
            const double dy = sky.gy * (j - 0.5 * (win.h - 1));
            double *row = &win.z[std::size_t(j) * std::size_t(win.w)];
            for (int i = 0; i < win.w; ++i)
                row[i] -= sky.gx * (i - 0.5 * (win.w - 1)) + dy;
        }
    Plane level;
    level.c = sky.c;

    double fx = 0, fy = 0, cx = 0, cy = 0, b = 0, in = 0;
    if (fitGaussian(win, minFwhm, fx, fy, cx, cy, b, in)) {
        fwhmX = fx;
        fwhmY = fy;
        centreX = x1 + cx + 1.0;
        centreY = y1 + cy + 1.0;
        background = b;
        intensity = in;
        return;
    }
    if (!anySource)
        return;
    // A source no Gaussian explains is measured whole, its plateau with it.
    win.out.clear();
    Extended ext;
    if (!extendedSource(win, level, skyNoise, ext))
        return;
    fwhmX = ext.fwhmX;
    fwhmY = ext.fwhmY;
    centreX = x1 + ext.x + 1.0;
    centreY = y1 + ext.y + 1.0;
    background = sky.c;
    intensity = ext.flux;
}

} // namespace

void Compute_PSF(int x1, int y1, int x2, int y2, const std::int16_t *pixels, int width, int height, double &fwhmX,
                 double &fwhmY, double &centreX, double &centreY, double &background, double &intensity)
{
    profile(x1, y1, x2, y2, pixels, width, height, kProfileMinFwhm, true, fwhmX, fwhmY, centreX, centreY, background,
            intensity);
}

void FitStarProfile(int x1, int y1, int x2, int y2, const std::int16_t *pixels, int width, int height, double minFwhm,
                    double &fwhmX, double &fwhmY, double &centreX, double &centreY, double &background,
                    double &intensity)
{
    profile(x1, y1, x2, y2, pixels, width, height, minFwhm, false, fwhmX, fwhmY, centreX, centreY, background,
            intensity);
}

} // namespace voz
