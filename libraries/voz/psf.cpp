// Star profile: an elliptical Gaussian plus a flat sky fitted by Levenberg-Marquardt (Press et al.,
// Numerical Recipes, 3rd ed., section 15.5.2) over the window freed of its sky's slope, and the
// source's outer diameter from its ring profile, which takes over from the Gaussian's FWHM where it
// is larger (a defocused star's donut or disc) and alone measures what no Gaussian explains.
#include "voz/voz.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numeric>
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
    // One or two pixels clipped at the ceiling, which the fit keeps (a cosmic-ray hit or a hot pixel
    // is as few) but which say nothing of a star's top: none when empty.
    std::vector<unsigned char> clipped;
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
// it (a dead pixel); sigma = 1.4826 median |residual| of the pixels kept. Points are (x, y, z), x
// and y from the window's middle.
constexpr int kSkyRing = 2;
constexpr double kSkyClip = 2.5;
constexpr int kMinSkyPoints = 8;
constexpr double kNoisierRing = 1.5;
struct SkyPoint {
    double x, y, z;
};
Plane clippedPlane(const std::vector<SkyPoint> &outer, double &noise)
{
    const auto fit = [](const std::vector<SkyPoint> &points) {
        PlaneSums sums;
        for (const SkyPoint &q : points)
            sums.add(q.x, q.y, q.z);
        return sums.solve();
    };
    std::vector<SkyPoint> keep = outer;
    Plane pl = fit(keep);
    std::vector<double> r;
    r.reserve(outer.size());
    noise = kMinNoise;
    for (int round = 0; round < 3; ++round) {
        r.clear();
        for (const SkyPoint &q : keep)
            r.push_back(std::abs(q.z - (pl.c + pl.gx * q.x + pl.gy * q.y)));
        if (r.size() < 3)
            break;
        std::nth_element(r.begin(), r.begin() + std::ptrdiff_t(r.size() / 2), r.end());
        noise = std::max(kMinNoise, 1.4826 * r[r.size() / 2]);
        keep.clear();
        for (const SkyPoint &q : outer) {
            const double d = q.z - (pl.c + pl.gx * q.x + pl.gy * q.y);
            if (d < kSkyClip * noise && d > -2 * kSkyClip * noise)
                keep.push_back(q);
        }
        pl = fit(keep);
    }
    return pl;
}

// The window's outer ring.
std::vector<SkyPoint> ringPoints(const Window &win)
{
    const int ring = std::min(kSkyRing, std::min(win.w, win.h) / 3 + 1);
    const double cx = 0.5 * (win.w - 1), cy = 0.5 * (win.h - 1);
    std::vector<SkyPoint> outer;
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
    return outer;
}

Plane skyPlane(const Window &win, double &noise) { return clippedPlane(ringPoints(win), noise); }

// Removes the plane's slope from the window's values (its level stays).
void takeSlopeOut(Window &win, const Plane &pl)
{
    for (int j = 0; j < win.h; ++j) {
        const double dy = pl.gy * (j - 0.5 * (win.h - 1));
        double *row = &win.z[std::size_t(j) * std::size_t(win.w)];
        for (int i = 0; i < win.w; ++i)
            row[i] -= pl.gx * (i - 0.5 * (win.w - 1)) + dy;
    }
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
//   its shape, and its core is held to kMaxSharpMisfit;
// - a star is brightest at its centre: the 3 x 3 pixels round it stand no more than kMaxHole A
//   under the model on the whole (the hole of a donut the Gaussian was laid over does).
constexpr double kMinPeakOverNoise = 3.0;
constexpr double kMaxHole = 0.25;
constexpr double kMinSignalToNoise = 8.0;
constexpr double kMaxCoreMisfit = 0.1;
constexpr double kCoreLevel = 0.02;
constexpr double kSharpFwhm = 2.0;
// Pixels at the window's highest value that make a saturated plateau (maskPlateau).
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
    double coreMisfit = 0, coreSignal = 0, coreCount = 0, sse = 0, centreResidual = 0, centreCount = 0;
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
            const bool centre = std::abs(i - ci) <= 1 && std::abs(j - cj) <= 1;
            if (s >= kCoreLevel * p[A] || centre) {
                coreMisfit += r * r;
                coreSignal += s * s;
                coreCount += 1;
            }
            if (centre) {
                centreResidual += r;
                centreCount += 1;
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
    if (centreCount > 0 && centreResidual < -kMaxHole * p[A] * centreCount)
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

// The Gaussian fit of the window, when it is a star (isStar): its parameters, the centre 0-based
// in the window.
bool fitGaussian(const Window &win, double minFwhm, Params &fit)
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
    // From there, in a box round it, the pixels themselves: the height of the highest of the 3 x 3
    // round the top, the centre from the moments of what rises above the sky, and the width from
    // the area above half the height.
    double rise = 0;
    for (int j = std::max(0, tj - 1); j <= std::min(win.h - 1, tj + 1); ++j)
        for (int i = std::max(0, ti - 1); i <= std::min(win.w - 1, ti + 1); ++i)
            rise = std::max(rise, win.z[at(i, j)] - sky);
    if (!(rise > 0))
        return false;
    const auto guess = [&](int rx, int ry) {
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
        return p;
    };

    std::vector<double> ex, ey;
    std::array<double, N * N> jtj;
    const auto converge = [&](Params &p) {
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
        return p[A] > 0 && inside && p[SX] <= 2.0 * win.w && p[SY] <= 2.0 * win.h && std::isfinite(sse);
    };
    // The box is half the window: its moments find a donut's middle. A bright neighbour in it
    // draws the start away from the star, and a narrow Gaussian started beside its star finds no
    // slope to follow and runs off: then again from the moments of the 7 x 7 pixels round the top,
    // when that top stands kMinSignalToNoise times the window's noise (1.4826 MAD) above its median
    // (in noise alone the fit runs off from any start), for a star wider than kSharpFwhm (what is
    // sharper and found only so is as likely a cosmic-ray hit among others).
    Params p = guess(win.w / 4 + 1, win.h / 4 + 1);
    if (!converge(p)) {
        for (double &v : sorted)
            v = std::abs(v - sky);
        std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
        if (!(rise > kMinSignalToNoise * 1.4826 * sorted[sorted.size() / 2]))
            return false;
        p = guess(3, 3);
        if (!converge(p) || kFwhmPerSigma * std::min(p[SX], p[SY]) < kSharpFwhm)
            return false;
    }
    if (!isStar(win, p, jtj, minFwhm))
        return false;
    fit = p;
    return true;
}

// The outer diameter of a source about (cx, cy), in the window freed of its sky (`sky` taken off
// each pixel): where its profile, the mean of the pixels in rings kRingStep wide, falls outwards
// below kOuterLevel of its peak, between the two rings that straddle that level. The rings are
// ellipses of axis ratio `ratio` (x over y), so that an elongated star's profile is that of a
// round one of their geometric mean; they reach `reach` pixels along the axes, and leave out a
// saturated plateau and clipped pixels. The peak is the highest ring's mean (the ring whose mean
// less its noise is highest, `noise` a pixel's). With a Gaussian fitted to the source (`fit`, in
// the window freed of `sky` too), it is the Gaussian's top unless the highest ring stands clearly
// lower (by more than twice its mean's noise), as the flat top of a disc stands under the
// Gaussian laid over it; that ring's mean is first taken up by what the Gaussian itself has less
// on the innermost ring than at its top (a sharp star's top falls between its pixels, a saturated
// star's plateau is left out). 0 when the profile never reaches the level.
// - For a Gaussian it is (ln kOuterLevel / ln 0.5)^1/2 = 0.93 of the FWHM; for a defocused star's
//   donut or disc, its outer diameter less some 0.15 of the seeing's FWHM. It grows with the
//   defocus from focus to the largest donut, and the ring's edge, however faint each pixel,
//   stands out of the noise once averaged round the ring.
// - It does not depend on the window: the sky level moves it by half its error over the edge's
//   slope, a small part of a pixel for the steep edge of a donut.
constexpr double kRingStep = 0.5;
constexpr double kOuterLevel = 0.55;
constexpr double kRingPixels = 8;
constexpr int kMaxMerge = 3;
double outerDiameter(const Window &win, double sky, double noise, double cx, double cy, double ratio, double reach,
                     const Params *fit)
{
    const double qx = 1 / ratio, qy = ratio;
    const double s2 = fit ? 2 * (*fit)[SX] * (*fit)[SY] : 1.0;
    const int i0 = std::max(0, int(std::floor(cx - reach * std::sqrt(ratio)))),
              i1 = std::min(win.w - 1, int(std::ceil(cx + reach * std::sqrt(ratio))));
    const int j0 = std::max(0, int(std::floor(cy - reach / std::sqrt(ratio)))),
              j1 = std::min(win.h - 1, int(std::ceil(cy + reach / std::sqrt(ratio))));
    const std::size_t rings = std::size_t(reach / kRingStep) + 1;
    std::vector<double> sum(rings, 0.0), count(rings, 0.0), radius(rings, 0.0);
    const auto each = [&](auto take) {
        for (int j = j0; j <= j1; ++j) {
            const double dy2 = (j - cy) * (j - cy) * qy;
            const std::size_t row = std::size_t(j) * std::size_t(win.w);
            for (int i = i0; i <= i1; ++i) {
                if (!win.used(row + std::size_t(i)) || (!win.clipped.empty() && win.clipped[row + std::size_t(i)]))
                    continue;
                const double rho = std::sqrt((i - cx) * (i - cx) * qx + dy2);
                const std::size_t r = std::size_t(rho / kRingStep);
                if (r < rings)
                    take(r, rho, win.z[row + std::size_t(i)]);
            }
        }
    };
    each([&](std::size_t r, double rho, double z) {
        sum[r] += z - sky;
        count[r] += 1;
        radius[r] += rho;
    });
    // Without a Gaussian, each ring's mean over it and its neighbours, as many as make kRingPixels
    // pixels (up to kMaxMerge each way): the rings near the centre hold a pixel or two each, and one
    // of them may stand highest by its noise alone, as at the centre of a faint flat disc. (With
    // one, whose top bounds the peak, the rings stay as they are: merged, the innermost would take
    // the Gaussian's fall round its top for what the pixels lose of a flat top.)
    const double least = fit ? 1.0 : kRingPixels;
    std::vector<double> mean(rings, 0.0), at(rings, 0.0), pixels(rings, 0.0);
    std::vector<std::size_t> from(rings, 0), to(rings, 0);
    for (std::size_t r = 0; r < rings; ++r) {
        if (count[r] == 0)
            continue;
        std::size_t lo = r, hi = r;
        double n = count[r];
        for (std::size_t k = 1; k <= std::size_t(kMaxMerge) && n < least; ++k) {
            lo = r >= k ? r - k : 0;
            hi = std::min(rings - 1, r + k);
            n = std::accumulate(count.begin() + std::ptrdiff_t(lo), count.begin() + std::ptrdiff_t(hi) + 1, 0.0);
        }
        mean[r] = std::accumulate(sum.begin() + std::ptrdiff_t(lo), sum.begin() + std::ptrdiff_t(hi) + 1, 0.0) / n;
        at[r] = std::accumulate(radius.begin() + std::ptrdiff_t(lo), radius.begin() + std::ptrdiff_t(hi) + 1, 0.0) / n;
        pixels[r] = n;
        from[r] = lo;
        to[r] = hi;
    }
    // The highest ring by what it surely holds, its mean less that mean's noise.
    std::size_t top = rings;
    const auto sure = [&](std::size_t r) { return mean[r] - noise / std::sqrt(pixels[r]); };
    for (std::size_t r = 0; r < rings; ++r)
        if (count[r] > 0 && (top == rings || sure(r) > sure(top)))
            top = r;
    if (top == rings)
        return 0;
    double peak = mean[top];
    if (fit) {
        // Taken up by the Gaussian's loss on the innermost ring when the highest holds it.
        const std::size_t inner =
            std::size_t(std::find_if(count.begin(), count.end(), [](double n) { return n > 0; }) - count.begin());
        double loss = 1;
        if (from[top] <= inner) {
            // The Gaussian's own mean there, its top 1.
            double model = 0;
            each([&](std::size_t r, double rho, double) {
                if (r >= from[top] && r <= to[top])
                    model += std::exp(-rho * rho / s2);
            });
            loss = model > 0 ? pixels[top] / model : 1.0;
        }
        peak = std::min((*fit)[A] + (*fit)[B] - sky, loss * (mean[top] + 2 * noise / std::sqrt(pixels[top])));
    }
    const double level = kOuterLevel * peak;
    if (!(mean[top] >= level) || !(level > 0))
        return 0;
    // Outwards from the highest ring to the first of two rings in a row below the level (one ring
    // dipping under it in the noise is no edge).
    std::size_t last = top;
    for (std::size_t r = top + 1; r < rings; ++r) {
        if (count[r] == 0)
            continue;
        if (mean[r] >= level) {
            last = r;
            continue;
        }
        std::size_t next = r + 1;
        while (next < rings && count[next] == 0)
            ++next;
        if (next < rings && mean[next] >= level) {
            r = next;
            last = next;
            continue;
        }
        const double t = (mean[last] - level) / (mean[last] - mean[r]);
        return 2 * (at[last] + t * (at[r] - at[last]));
    }
    return 0;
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
//   crossing the window put much there); or, for a source the user framed tightly (`touches`),
//   on each side of the window that holds a fair share of it (kMaxBorderFlux / 4), less on the
//   side's outer pixels than kMaxBorderFall of what lies on the pixels kBorderDepth inside them,
//   its edge falling towards the window's, where those put as much as inside or more (the caller
//   then asks its outer diameter to lie within the window);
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
constexpr double kMaxBorderFall = 0.7;
constexpr int kBorderDepth = 2;
constexpr double kMaxElongation = 16.0;
constexpr double kMaxRoughness = 0.15;
constexpr double kMinExtent = 3.0;

struct Extended {
    double x = 0, y = 0, flux = 0;
    double ratio = 1; // the spreads' ratio along x and y, (Mxx / Myy)^1/2
    bool touches = false;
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
    // Left, right, bottom and top: on the side's outer pixels, and kBorderDepth inside them.
    std::array<double, 4> side{}, inside{};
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
            const int depth[4] = {i, w - 1 - i, j, h - 1 - j};
            for (int k = 0; k < 4; ++k) {
                if (depth[k] == 0)
                    side[std::size_t(k)] += v;
                else if (depth[k] == kBorderDepth)
                    inside[std::size_t(k)] += v;
            }
            double c3 = 0;
            const double m3 = boxMean(i, j, 1, c3);
            // What the 3 x 3 mean takes away, less what it takes of white noise (8/9 of its power).
            rough += (v - m3) * (v - m3) - noise * noise * (1 - 1 / c3);
            power += v * v;
        }
    if (!(flux > kMinFluxOverNoise * noise * std::sqrt(count)))
        return false;
    out.touches = border > kMaxBorderFlux * flux;
    for (std::size_t k = 0; k < 4 && out.touches; ++k)
        if (side[k] > kMaxBorderFlux / 4 * flux && !(side[k] < kMaxBorderFall * inside[k]))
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
    // pixel spread over its own width in radius; a sharper source is the Gaussian's to judge.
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
    if (2 * radius < kMinExtent)
        return false;
    out.ratio = std::sqrt(mxx / myy);
    out.x = xc;
    out.y = yc;
    out.flux = flux;
    return true;
}

} // namespace

namespace {

// A saturated star's top is a plateau at the sensor's ceiling: those pixels say only that the star
// was brighter there, and the fit leaves them out (win.out). It is
// - kSaturatedPlateau pixels or more joined to each other at the window's highest value (the top
//   of a flat disc in the noise reaches the highest value at scattered pixels);
// - with `calibrated`, near the top of the picture's range (kNearCeiling of it, pixel = u / 2 of a
//   16-bit camera value: a camera's ceiling less a bias or a dark), where a dark-subtracted
//   frame's plateau is no longer one value (the subtraction takes each pixel's own dark off the
//   ceiling), the pixels within kCalibrationSpread of the window's height below its highest value,
//   kSaturatedPlateau or more joined that scatter (1.4826 MAD) by less than kMaxPlateauScatter
//   times the sky's noise or kClippedScatter of their height, whichever is more. The ceiling
//   clipped the photon noise that the light of an unsaturated top brings: near the ceiling the
//   square root of its value over the camera's gain, more than a thousandth of it up to 15
//   electrons a unit (a flat-fielded plateau, divided by each pixel's response, scatters as much
//   and stays in). One or two such pixels joined, as a star just saturated clips, are only marked
//   clipped (win.clipped).
// (The image statistics fit windows spread over the whole range, whose tops are always near it;
// they set saturated stars aside themselves.)
constexpr double kPictureCeiling = 32767;
constexpr double kNearCeiling = 0.9;
constexpr double kCalibrationSpread = 0.02;
constexpr double kMaxPlateauScatter = 2.0;
constexpr double kClippedScatter = 0.001;
void maskPlateau(Window &win, double highest, double lowest, bool calibrated)
{
    std::vector<unsigned char> top;
    std::vector<std::size_t> stack, group;
    std::vector<double> values;
    // Every group of `least` joined pixels or more at `floor` or above that `accept` takes.
    const auto mark = [&](double floor, int least, auto accept) {
        if (std::count_if(win.z.begin(), win.z.end(), [floor](double v) { return v >= floor; }) < least)
            return;
        top.resize(win.z.size());
        for (std::size_t k = 0; k < top.size(); ++k)
            top[k] = win.z[k] >= floor;
        for (std::size_t k = 0; k < top.size(); ++k) {
            if (top[k] != 1)
                continue;
            stack.assign(1, k);
            group.clear();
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
            if (int(group.size()) < least || !accept())
                continue;
            if (win.out.empty())
                win.out.assign(win.z.size(), 0);
            for (const std::size_t q : group)
                win.out[q] = 1;
        }
    };
    const auto any = [] { return true; };
    mark(highest, kSaturatedPlateau, any);
    if (!calibrated || highest < kNearCeiling * kPictureCeiling)
        return;
    double noise = 0;
    skyPlane(win, noise);
    mark(highest - kCalibrationSpread * (highest - lowest), 1, [&] {
        if (group.size() < std::size_t(kSaturatedPlateau)) {
            if (win.clipped.empty())
                win.clipped.assign(win.z.size(), 0);
            for (const std::size_t q : group)
                win.clipped[q] = 1;
            return false;
        }
        values.clear();
        for (const std::size_t q : group)
            values.push_back(win.z[q]);
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        const double median = values[values.size() / 2];
        for (double &v : values)
            v = std::abs(v - median);
        std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
        return 1.4826 * values[values.size() / 2] < std::max(kMaxPlateauScatter * noise, kClippedScatter * median);
    });
}

// The picture's pixels on a ring of kSkyRing pixels round the window, kSkyRing pixels away from it
// (where the blurred edge of a star the window holds tightly has faded), those within the picture,
// as points from the window's middle, less `slope` (the slope taken out of the window).
std::vector<SkyPoint> pointsAround(const std::int16_t *pixels, int width, int height, int x1, int y1,
                                   const Window &win, const Plane &slope)
{
    std::vector<SkyPoint> points;
    const double cx = 0.5 * (win.w - 1), cy = 0.5 * (win.h - 1);
    const int from = -2 * kSkyRing, gap = -kSkyRing;
    for (int j = from; j < win.h - from; ++j) {
        const int y = y1 + j;
        if (y < 0 || y >= height)
            continue;
        const bool across = j < gap || j >= win.h - gap;
        for (int i = from; i < win.w - from; ++i) {
            if (!across && i == gap)
                i = win.w - gap; // what lies nearer the window is not its sky
            const int x = x1 + i;
            if (x < 0 || x >= width)
                continue;
            const double v = pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            points.push_back({i - cx, j - cy, v - slope.gx * (i - cx) - slope.gy * (j - cy)});
        }
    }
    return points;
}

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
    Window win{x1, y1, x2 - x1 + 1, y2 - y1 + 1, {}, {}, {}};
    if (win.w < 3 || win.h < 3)
        return;
    win.z.resize(std::size_t(win.w) * std::size_t(win.h));
    double highest = -std::numeric_limits<double>::infinity(), lowest = std::numeric_limits<double>::infinity();
    for (int j = 0; j < win.h; ++j)
        for (int i = 0; i < win.w; ++i) {
            const double v = pixels[std::size_t(y1 + j) * std::size_t(width) + std::size_t(x1 + i)];
            win.z[std::size_t(j) * std::size_t(win.w) + std::size_t(i)] = v;
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
        }
    maskPlateau(win, highest, lowest, anySource);
    // The sky's slope (twilight, the moon, a glow) taken out: the fit's sky is flat.
    double skyNoise = 0;
    const Plane sky = skyPlane(win, skyNoise);
    // (A slope that moves the sky by less than a hundredth of its noise across the window is
    // left as it is.)
    if ((std::abs(sky.gx) * win.w + std::abs(sky.gy) * win.h) > 0.01 * skyNoise)
        takeSlopeOut(win, sky);
    Params g{};
    const bool gaussian = fitGaussian(win, minFwhm, g);
    if (!anySource) {
        if (gaussian) {
            fwhmX = kFwhmPerSigma * g[SX];
            fwhmY = kFwhmPerSigma * g[SY];
            centreX = x1 + g[X0] + 1.0;
            centreY = y1 + g[Y0] + 1.0;
            background = g[B];
            intensity = kTwoPi * g[A] * g[SX] * g[SY];
        }
        return;
    }
    // One figure from focus to the largest donut: the Gaussian's FWHM, or the source's outer
    // diameter (outerDiameter) where that is larger. For a star a Gaussian explains the outer
    // diameter is 0.93 of its FWHM, and a Moffat star's wings widen the Gaussian; a defocused
    // star's flat top and ring take the outer diameter past the Gaussian's width as the defocus
    // grows, and it goes on growing with it where no Gaussian explains the source any more. Either
    // way the figure rises with the defocus with no step, and no road taken decides it.
    if (gaussian) {
        const double ratio = g[SX] / g[SY], s = std::sqrt(g[SX] * g[SY]);
        const double outer = outerDiameter(win, sky.c, skyNoise, g[X0], g[Y0], ratio, 3 * s + 3, &g);
        const double scale = std::max(1.0, outer / (kFwhmPerSigma * s));
        fwhmX = kFwhmPerSigma * g[SX] * scale;
        fwhmY = kFwhmPerSigma * g[SY] * scale;
        centreX = x1 + g[X0] + 1.0;
        centreY = y1 + g[Y0] + 1.0;
        background = g[B];
        intensity = kTwoPi * g[A] * g[SX] * g[SY];
        return;
    }
    // A source no Gaussian explains is measured whole, its plateau with it.
    win.out.clear();
    // Its edge may lie on the window's outer ring, where a user framed it tightly: the ring is then
    // much noisier than the picture round the window (pointsAround), which stands lower, and is its
    // sky.
    Plane level;
    level.c = sky.c;
    const std::vector<SkyPoint> around = pointsAround(pixels, width, height, x1, y1, win, sky);
    if (around.size() >= std::size_t(kMinSkyPoints)) {
        double noise = 0;
        const Plane outside = clippedPlane(around, noise);
        if (outside.c < sky.c - noise && skyNoise > kNoisierRing * noise) {
            takeSlopeOut(win, outside);
            level.c = outside.c;
            skyNoise = noise;
        }
    }
    Extended ext;
    if (!extendedSource(win, level, skyNoise, ext))
        return;
    const double outer =
        outerDiameter(win, level.c, skyNoise, ext.x, ext.y, ext.ratio, std::hypot(win.w, win.h), nullptr);
    if (!(outer > 0))
        return;
    fwhmX = outer * std::sqrt(ext.ratio);
    fwhmY = outer / std::sqrt(ext.ratio);
    // A source on the window's edge is held whole when its outer diameter lies within the window.
    if (ext.touches && (ext.x - fwhmX / 2 < -0.5 || ext.x + fwhmX / 2 > win.w - 0.5 || ext.y - fwhmY / 2 < -0.5 ||
                        ext.y + fwhmY / 2 > win.h - 0.5)) {
        fwhmX = fwhmY = 0;
        return;
    }
    centreX = x1 + ext.x + 1.0;
    centreY = y1 + ext.y + 1.0;
    background = level.c;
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
