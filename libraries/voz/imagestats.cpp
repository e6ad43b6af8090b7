// Image statistics on unsigned 16-bit values: sky background by sigma clipping on the count of
// every value, and the stars' width as the median of Gaussian fits (FitStarProfile).
#include "voz/imagestats.h"
#include "voz/voz.h"

#include <algorithm>
#include <cmath>

namespace voz {

namespace {

struct Candidate {
    int x, y;
    int peak;
};

// The least number of pixels of the 3 x 3 around a star's peak (the peak included) more than
// 2 standard deviations above the sky, and the least fitted width (FWHM, pixels) of a star.
constexpr int kMinStarPixels = 5;
constexpr double kMinStarWidth = 1.0;
// Fitted centres closer than this along both axes (pixels) are one star's.
constexpr double kSameStar = 1.5;
// How many times as high above the sky as its sides a lone pixel stands, at least.
constexpr double kLoneRatio = 8.0;
// Values looked at together when passing over the sky in search of maxima.
constexpr int kScanBlock = 32;
// Pixels of the 3 x 3 round a peak in the top hundredth that make its top flat.
constexpr int kFlatTop = 5;

// Mean and standard deviation of the counted values lo..hi; false when none.
bool moments(const std::uint32_t *c, int lo, int hi, double &mean, double &sd)
{
    double n = 0, s = 0, s2 = 0;
    for (int v = std::max(lo, 0); v <= std::min(hi, 65535); ++v) {
        const double k = c[std::size_t(v)];
        if (k == 0)
            continue;
        n += k;
        s += k * v;
        s2 += k * double(v) * v;
    }
    if (n == 0)
        return false;
    mean = s / n;
    sd = std::sqrt(std::max(0.0, s2 / n - mean * mean));
    return true;
}

} // namespace

int PeakNear(const std::uint16_t *u, int width, int height, double x, double y, int radius)
{
    const int cx = int(std::lround(x));
    const int cy = int(std::lround(y));
    int best = 0;
    for (int j = std::max(0, cy - radius); j <= std::min(height - 1, cy + radius); ++j)
        for (int i = std::max(0, cx - radius); i <= std::min(width - 1, cx + radius); ++i)
            best = std::max(best, int(u[std::size_t(j) * std::size_t(width) + std::size_t(i)]));
    return best;
}

int MeasureImageStatistics(const std::uint16_t *u, int width, int height, ImageStatistics &st)
{
    st = ImageStatistics{};
    if (u == nullptr || width <= 0 || height <= 0)
        return kEmpty;
    st.rows = height;
    st.columns = width;
    const std::size_t n = std::size_t(width) * std::size_t(height);

    // Count of every value; four tables break the store-to-load chains of equal neighbours,
    // their sums folded into the first.
    std::vector<std::uint32_t> tables(4 * 65536, 0);
    {
        std::uint32_t *c0 = tables.data(), *c1 = c0 + 65536, *c2 = c1 + 65536, *c3 = c2 + 65536;
        std::size_t i = 0;
        for (; i + 4 <= n; i += 4) {
            ++c0[u[i]];
            ++c1[u[i + 1]];
            ++c2[u[i + 2]];
            ++c3[u[i + 3]];
        }
        for (; i < n; ++i)
            ++c0[u[i]];
        for (std::size_t k = 0; k < 65536; ++k)
            c0[k] += c1[k] + c2[k] + c3[k];
    }
    const std::uint32_t *c = tables.data();

    std::uint64_t seen = 0;
    int median = -1;
    std::uint32_t modeCount = 0;
    st.lowest = -1;
    for (int v = 0; v < 65536; ++v) {
        const std::uint32_t k = c[std::size_t(v)];
        if (k == 0)
            continue;
        if (st.lowest < 0)
            st.lowest = v;
        st.highest = v;
        if (k > modeCount) {
            modeCount = k;
            st.mode = v;
        }
        seen += k;
        if (median < 0 && seen * 2 >= n)
            median = v;
    }

    double mean = 0, sd = 0;
    moments(c, 0, 65535, mean, sd);
    double centre = median;
    for (int round = 0; round < 10; ++round) {
        double m = 0, s = 0;
        if (!moments(c, int(std::ceil(centre - 3 * sd)), int(std::floor(centre + 3 * sd)), m, s))
            break;
        const bool stable = std::abs(m - centre) < 0.01 && std::abs(s - sd) <= 0.001 * std::max(sd, 1e-9);
        centre = m;
        sd = s;
        if (stable)
            break;
    }
    st.backgroundMean = centre;
    st.backgroundSigma = sd;

    // Star candidates: local maxima strictly above the detection level (a plateau counts
    // once, at its first pixel in reading order). A star near the highest value is saturated
    // only when its top is flat, cut by the sensor's ceiling: the brightest star of an image
    // is its highest value without being cut, always so in a floating-point image mapped onto
    // 0..65535 by its extremes. A flat top has an equal neighbour; or, in a calibrated frame,
    // whose plateau is the ceiling less each pixel's own dark, or over its own response, no
    // longer one value, kFlatTop pixels or more within that last hundredth in the 3 x 3 round
    // it or round a neighbour of it there, the peak on its rim (a star's top below the ceiling
    // holds at most the four pixels round its centre there, unless it is some 23 pixels wide).
    // A star has a star's shape: most of the pixels around its peak stand clearly above the
    // sky (a hot pixel or a cosmic-ray hit stands alone), and its fitted width exceeds a pixel
    // (a lone pixel fits about 0.7). The shape is asked of every maximum as it is found, before
    // any is left out: a sensor's hot pixels, thousands of them brighter than the stars, would
    // otherwise take every place among the brightest.
    // The values are whole: v > level is v > floor(level), compared without a conversion.
    const double level = centre + 5 * std::max(sd, 1.0);
    const double shoulder = centre + 2 * std::max(sd, 1.0);
    const auto detection = std::uint16_t(std::min(65535.0, std::floor(level)));
    const auto raised = std::uint16_t(std::min(65535.0, std::floor(shoulder)));
    const int saturated = int(std::floor(0.99 * st.highest));
    // Pixels of the 3 x 3 round (i, j) at the saturation level or above.
    const auto topCount = [&](int i, int j) {
        int n = 0;
        for (int b = std::max(0, j - 1); b <= std::min(height - 1, j + 1); ++b)
            for (int a = std::max(0, i - 1); a <= std::min(width - 1, i + 1); ++a)
                n += u[std::size_t(b) * std::size_t(width) + std::size_t(a)] >= saturated;
        return n;
    };
    const auto flatTopNear = [&](int i, int j) {
        for (int b = j - 1; b <= j + 1; ++b)
            for (int a = i - 1; a <= i + 1; ++a)
                if (u[std::size_t(b) * std::size_t(width) + std::size_t(a)] >= saturated && topCount(a, b) >= kFlatTop)
                    return true;
        return false;
    };
    std::vector<Candidate> found;
    for (int y = 1; y + 1 < height; ++y) {
        const std::uint16_t *row = u + std::size_t(y) * std::size_t(width);
        const std::uint16_t *up = row + width, *down = row - width;
        for (int x = 1; x + 1 < width;) {
            // Most of a frame is sky: a block without a value above the level is passed over
            // whole (the maximum of a fixed count of values is vectorised).
            const int stop = std::min(x + kScanBlock, width - 1);
            if (stop - x == kScanBlock) {
                std::uint16_t top = 0;
                for (int k = 0; k < kScanBlock; ++k)
                    top = std::max(top, row[x + k]);
                if (top <= detection) {
                    x = stop;
                    continue;
                }
            }
            for (; x < stop; ++x) {
                const int v = row[x];
                if (v <= detection)
                    continue;
                if (v <= row[x - 1] || v < row[x + 1] || v <= down[x - 1] || v <= down[x] || v <= down[x + 1] ||
                    v < up[x - 1] || v < up[x] || v < up[x + 1])
                    continue;
                // The pixels before it in reading order are below it: a flat top has an equal one after.
                if (v >= saturated &&
                    (v == row[x + 1] || v == up[x - 1] || v == up[x] || v == up[x + 1] || flatTopNear(x, y)))
                    continue;
                // The peak itself is above the level, so above the shoulder.
                const int around = 1 + (row[x - 1] > raised) + (row[x + 1] > raised) + (down[x - 1] > raised) +
                                   (down[x] > raised) + (down[x + 1] > raised) + (up[x - 1] > raised) +
                                   (up[x] > raised) + (up[x + 1] > raised);
                if (around >= kMinStarPixels)
                    found.push_back({x, y, v});
            }
            x = stop;
        }
    }

    // The brightest first, equal peaks in reading order: ordered a batch at a time, since the
    // fits end once enough widths are measured, most often within the first batch.
    const auto brighter = [](const Candidate &a, const Candidate &b) {
        return a.peak != b.peak ? a.peak > b.peak : a.y != b.y ? a.y < b.y : a.x < b.x;
    };
    const auto at = [u, width](int x, int y) { return u[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
    // Most of the 3 x 3 around (x, y) stands clearly above the sky, the pixel (mx, my) left out.
    const auto starShaped = [&](int x, int y, int mx, int my) {
        int around = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((x + dx != mx || y + dy != my) && at(x + dx, y + dy) > raised)
                    ++around;
        return around >= kMinStarPixels;
    };
    // A lone pixel (a hot pixel, a cosmic-ray hit): a maximum standing more than kLoneRatio
    // times as high above the sky as the mean of its four side neighbours (a star of FWHM
    // above 1.15 pixels stands less: its sides hold more than an eighth of its peak).
    const double noise = std::max(sd, 1.0);
    const auto lonePixel = [&](int i, int j) {
        if (i < 1 || j < 1 || i > width - 2 || j > height - 2)
            return false;
        const int v = at(i, j);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dy) && at(i + dx, j + dy) >= v)
                    return false;
        const double sides = (at(i - 1, j) + at(i + 1, j) + at(i, j - 1) + at(i, j + 1)) / 4.0 - centre;
        return v - centre > kLoneRatio * std::max(sides, noise);
    };
    std::vector<std::int16_t> window;
    // The star at the maximum (x, y) of value peak fitted in a window of about three widths, each
    // lone pixel in it taking the mean of its side neighbours: its mean FWHM and centre (0-based
    // pixels) when the fit has a star's width.
    const auto fitStar = [&](int x, int y, int peak, double &fwhm, double &cx0, double &cy0) {
        const auto value = [&](int i, int j) -> int {
            if (!lonePixel(i, j))
                return at(i, j);
            return int(std::lround((at(i - 1, j) + at(i + 1, j) + at(i, j - 1) + at(i, j + 1)) / 4.0));
        };
        // Half width from the profile along the row, then a window of about three widths.
        const double half = centre + (peak - centre) / 2;
        int r = 1;
        while (r < 60 && x + r < width && value(x + r, y) > half)
            ++r;
        const int h = std::clamp(3 * r + 2, 4, 60);
        const int x1 = std::max(0, x - h), x2 = std::min(width - 1, x + h);
        const int y1 = std::max(0, y - h), y2 = std::min(height - 1, y + h);
        const int ww = x2 - x1 + 1, wh = y2 - y1 + 1;
        // The window's values spread over the 16-bit range of the fit, whatever the image's
        // encoding made of them (8-bit values span 256 levels, real values were mapped onto
        // 0..65535 by the image's extremes): the fitted width does not depend on the scale.
        int lowest = 65535, highest = 0;
        for (int j = y1; j <= y2; ++j)
            for (int i = x1; i <= x2; ++i) {
                const int v = value(i, j);
                lowest = std::min(lowest, v);
                highest = std::max(highest, v);
            }
        const double scale = 30000.0 / std::max(1, highest - lowest);
        window.resize(std::size_t(ww) * std::size_t(wh));
        for (int j = 0; j < wh; ++j)
            for (int i = 0; i < ww; ++i)
                window[std::size_t(j) * std::size_t(ww) + std::size_t(i)] =
                    std::int16_t(std::lround((value(x1 + i, y1 + j) - lowest) * scale));
        double fx = 0, fy = 0, cx = 0, cy = 0, b = 0, in = 0;
        FitStarProfile(1, 1, ww, wh, window.data(), ww, wh, kMinStarWidth, fx, fy, cx, cy, b, in);
        if (!(cx > 0 && cy > 0 && fx > kMinStarWidth && fy > kMinStarWidth && std::isfinite(fx) && std::isfinite(fy)))
            return false;
        fwhm = (fx + fy) / 2;
        cx0 = x1 + cx - 1;
        cy0 = y1 + cy - 1;
        return true;
    };
    std::size_t ordered = 0;
    std::vector<double> widths;
    std::vector<std::pair<double, double>> centres;
    for (std::size_t k = 0; k < found.size() && widths.size() < std::size_t(kMaxStatisticsStars); ++k) {
        if (k == ordered) {
            ordered = std::min(found.size(), k + std::max<std::size_t>(kMaxStatisticsStars, k));
            const auto first = found.begin() + std::ptrdiff_t(k), last = found.begin() + std::ptrdiff_t(ordered);
            if (last != found.end())
                std::nth_element(first, last, found.end(), brighter);
            std::sort(first, last, brighter);
        }
        const Candidate &s = found[k];
        double fwhm = 0, sx = 0, sy = 0;
        int x = s.x, y = s.y, peak = s.peak;
        if (lonePixel(x, y)) {
            // A hot pixel on a star's shoulder is a maximum of a star's shape, and may hide the
            // star's own peak beside it: the star is fitted from that peak, when it has one.
            int pv = -1;
            for (int j = std::max(1, s.y - 2); j <= std::min(height - 2, s.y + 2); ++j)
                for (int i = std::max(1, s.x - 2); i <= std::min(width - 2, s.x + 2); ++i)
                    if ((i != s.x || j != s.y) && int(at(i, j)) > pv && !lonePixel(i, j))
                        pv = at(i, j), x = i, y = j;
            if (pv <= int(detection) || !starShaped(x, y, s.x, s.y))
                continue;
            peak = pv;
        }
        if (!fitStar(x, y, peak, fwhm, sx, sy))
            continue;
        // A star is measured once, from the first of its maxima that reaches it.
        if (std::any_of(centres.begin(), centres.end(), [&](const std::pair<double, double> &c) {
                return std::abs(c.first - sx) < kSameStar && std::abs(c.second - sy) < kSameStar;
            }))
            continue;
        centres.emplace_back(sx, sy);
        widths.push_back(fwhm);
    }
    st.starsMeasured = int(widths.size());
    if (!widths.empty()) {
        const std::size_t mid = widths.size() / 2;
        std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(mid), widths.end());
        double m = widths[mid];
        if (widths.size() % 2 == 0) {
            const double lower = *std::max_element(widths.begin(), widths.begin() + std::ptrdiff_t(mid));
            m = (m + lower) / 2;
        }
        st.fwhm = m;
    }
    return kOk;
}

} // namespace voz
