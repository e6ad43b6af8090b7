// Star profile: an elliptical Gaussian plus a flat sky fitted by Levenberg-Marquardt
// (Press et al., Numerical Recipes, 3rd ed., section 15.5.2).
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
};

// Sum of squared residuals, and J^T J and J^T r when asked.
double evaluate(const Window &win, const Params &p, std::array<double, N * N> *jtj, std::array<double, N> *jtr,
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
    for (int j = 0; j < win.h; ++j) {
        const double dy = j - p[Y0];
        for (int i = 0; i < win.w; ++i) {
            const double e = ex[std::size_t(i)] * ey[std::size_t(j)];
            const double r = win.z[std::size_t(j) * std::size_t(win.w) + std::size_t(i)] - (p[B] + p[A] * e);
            sse += r * r;
            if (!jtj)
                continue;
            const double dx = i - p[X0];
            const double ae = p[A] * e;
            const double g[N] = {1.0, e, ae * dx * ix, ae * dy * iy, ae * dx * dx * ix / p[SX], ae * dy * dy * iy / p[SY]};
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

// What tells a star from what is none, once the Gaussian is fitted:
// - its width: a star imaged through optics and air spreads over more than a pixel, so a
//   FWHM below the narrowest width taken (minFwhm) either way is a hot pixel, a cosmic-ray
//   hit or noise;
// - its signal over the window's noise, sigma_n = 1.4826 median |residual| of the fit (robust
//   to hot pixels and to whatever the model leaves of a star): the peak A at least
//   kMinPeakOverNoise sigma_n, and the fit lowering the squared residuals of the best plane
//   through the window (the sky with its gradient, no star) by at least kMinSignalToNoise^2
//   sigma_n^2, the likelihood-ratio test of a Gaussian source against white noise; noise
//   alone in a window of some thousand pixels reaches about 5;
// - a fit that explains the pixels of the star: over its core (model above kCoreLevel A, and
//   the 3 x 3 pixels round its centre however narrow the fit), the
//   squared residuals beyond the noise stay below kMaxCoreMisfit of the model's own signal
//   there; a sharp track or block of a few pixels, with nothing beside it where a star's
//   flanks would be, fails this (a real star's wings, a Moffat profile, a saturated top pass).
constexpr double kMinPeakOverNoise = 3.0;
constexpr double kMinSignalToNoise = 8.0;
constexpr double kMaxCoreMisfit = 0.1;
constexpr double kCoreLevel = 0.02;
// The noise of integer pixels cannot be known below their rounding (1 / sqrt(12) of a step).
constexpr double kMinNoise = 0.5;

bool isStar(const Window &win, const Params &p, double minFwhm)
{
    if (kFwhmPerSigma * p[SX] < minFwhm || kFwhmPerSigma * p[SY] < minFwhm)
        return false;
    const std::size_t n = win.z.size();
    std::vector<double> residual(n);
    double coreMisfit = 0, coreSignal = 0, coreCount = 0;
    double mean = 0, squares = 0, sumXz = 0, sumYz = 0, sse = 0;
    const double cx = 0.5 * (win.w - 1), cy = 0.5 * (win.h - 1);
    const int ci = int(std::lround(p[X0])), cj = int(std::lround(p[Y0]));
    std::vector<double> ex(std::size_t(win.w)), ey(std::size_t(win.h));
    for (int i = 0; i < win.w; ++i)
        ex[std::size_t(i)] = std::exp(-0.5 * (i - p[X0]) * (i - p[X0]) / (p[SX] * p[SX]));
    for (int j = 0; j < win.h; ++j)
        ey[std::size_t(j)] = std::exp(-0.5 * (j - p[Y0]) * (j - p[Y0]) / (p[SY] * p[SY]));
    for (int j = 0; j < win.h; ++j) {
        for (int i = 0; i < win.w; ++i) {
            const double s = p[A] * ex[std::size_t(i)] * ey[std::size_t(j)];
            const std::size_t k = std::size_t(j) * std::size_t(win.w) + std::size_t(i);
            const double z = win.z[k];
            const double r = z - (p[B] + s);
            residual[k] = std::abs(r);
            sse += r * r;
            if (s >= kCoreLevel * p[A] || (std::abs(i - ci) <= 1 && std::abs(j - cj) <= 1)) {
                coreMisfit += r * r;
                coreSignal += s * s;
                coreCount += 1;
            }
            mean += z;
            squares += z * z;
            sumXz += (i - cx) * z;
            sumYz += (j - cy) * z;
        }
    }
    mean /= double(n);
    // The best plane z = mean + gx (i - cx) + gy (j - cy): its squared residuals are those about
    // the mean less what each slope explains (the centred columns and rows are orthogonal).
    const double sxx = double(win.h) * double(win.w) * (double(win.w) * win.w - 1) / 12.0;
    const double syy = double(win.w) * double(win.h) * (double(win.h) * win.h - 1) / 12.0;
    const double aboutMean = squares - double(n) * mean * mean;
    const double planeSse = aboutMean - sumXz * sumXz / sxx - sumYz * sumYz / syy;

    // The residuals of a fit with its own sky level are centred on 0: their median distance
    // from 0 stands for the MAD.
    std::nth_element(residual.begin(), residual.begin() + std::ptrdiff_t(n / 2), residual.end());
    const double noise = std::max(kMinNoise, 1.4826 * residual[n / 2]);
    const double variance = noise * noise;

    if (p[A] < kMinPeakOverNoise * noise)
        return false;
    if (planeSse - sse < kMinSignalToNoise * kMinSignalToNoise * variance)
        return false;
    return coreMisfit - coreCount * variance <= kMaxCoreMisfit * coreSignal;
}

} // namespace

void Compute_PSF(int x1, int y1, int x2, int y2, const std::int16_t *pixels, int width, int height, double &fwhmX,
                 double &fwhmY, double &centreX, double &centreY, double &background, double &intensity)
{
    FitStarProfile(x1, y1, x2, y2, pixels, width, height, kProfileMinFwhm, fwhmX, fwhmY, centreX, centreY, background,
                   intensity);
}

void FitStarProfile(int x1, int y1, int x2, int y2, const std::int16_t *pixels, int width, int height, double minFwhm,
                    double &fwhmX, double &fwhmY, double &centreX, double &centreY, double &background,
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
    Window win{x1, y1, x2 - x1 + 1, y2 - y1 + 1, {}};
    if (win.w < 3 || win.h < 3)
        return;
    win.z.resize(std::size_t(win.w) * std::size_t(win.h));
    for (int j = 0; j < win.h; ++j)
        for (int i = 0; i < win.w; ++i)
            win.z[std::size_t(j) * std::size_t(win.w) + std::size_t(i)] =
                pixels[std::size_t(y1 + j) * std::size_t(width) + std::size_t(x1 + i)];

    // First guess: the median as sky; the star where the window, smoothed by a median of 3
    // along each row and then along each column, is highest, so that a hot pixel or a
    // cosmic-ray hit (a few pixels, sharp) does not draw the fit away from a fainter star.
    std::vector<double> sorted = win.z;
    std::nth_element(sorted.begin(), sorted.begin() + std::ptrdiff_t(sorted.size() / 2), sorted.end());
    const double sky = sorted[sorted.size() / 2];
    const double peak = *std::max_element(win.z.begin(), win.z.end());
    if (peak <= sky)
        return;
    const auto median3 = [](double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); };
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
    // From there, in the box of half a window round it, the pixels themselves: the height of
    // the highest of the 3 x 3 round the top, the centre from the moments of what rises above
    // the sky, and the width from the area above half the height.
    double rise = 0;
    for (int j = std::max(0, tj - 1); j <= std::min(win.h - 1, tj + 1); ++j)
        for (int i = std::max(0, ti - 1); i <= std::min(win.w - 1, ti + 1); ++i)
            rise = std::max(rise, win.z[at(i, j)] - sky);
    if (!(rise > 0))
        return;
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
    const double s0 = std::clamp(std::sqrt(std::max(1, above) / (kTwoPi * std::log(2.0))), 0.5, 0.5 * std::max(win.w, win.h));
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
            return;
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
        return;
    if (!isStar(win, p, minFwhm))
        return;
    fwhmX = kFwhmPerSigma * p[SX];
    fwhmY = kFwhmPerSigma * p[SY];
    centreX = x1 + p[X0] + 1.0;
    centreY = y1 + p[Y0] + 1.0;
    background = p[B];
    intensity = kTwoPi * p[A] * p[SX] * p[SY];
}

} // namespace voz
