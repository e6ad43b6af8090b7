// Pixel counts, sky background and histograms.
#include "voz/voz.h"

#include <algorithm>
#include <cmath>

namespace voz {

void CountPixels(const std::int16_t *pixels, int width, int height, PixelCount &count)
{
    // The table is sized before the input is checked, so an empty image leaves a valid count with
    // total 0, which the functions below test for.
    count.counts.assign(65536, 0);
    count.total = 0;
    if (pixels == nullptr || width <= 0 || height <= 0)
        return;
    const std::size_t n = std::size_t(width) * std::size_t(height);
    // Four tables side by side break the store-to-load chains of runs of equal values.
    count.scratch.assign(4 * 65536, 0);
    std::uint32_t *c0 = count.scratch.data();
    std::uint32_t *c1 = c0 + 65536;
    std::uint32_t *c2 = c1 + 65536;
    std::uint32_t *c3 = c2 + 65536;
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        // Flipping the top bit of the 16-bit pattern adds 32768 to the signed value: -32768 goes
        // to entry 0, 0 to 32768 and 32767 to 65535.
        ++c0[std::uint16_t(pixels[i]) ^ 0x8000u];
        ++c1[std::uint16_t(pixels[i + 1]) ^ 0x8000u];
        ++c2[std::uint16_t(pixels[i + 2]) ^ 0x8000u];
        ++c3[std::uint16_t(pixels[i + 3]) ^ 0x8000u];
    }
    for (; i < n; ++i)
        ++c0[std::uint16_t(pixels[i]) ^ 0x8000u];
    for (std::size_t k = 0; k < 65536; ++k)
        count.counts[k] = c0[k] + c1[k] + c2[k] + c3[k];
    count.total = n;
}

int BackgroundFromCount(const PixelCount &count, std::int16_t &background, double &sigma)
{
    if (!count.valid() || count.total == 0)
        return kReadError;
    const auto &c = count.counts;
    // Median, then mean and deviation of the whole image as the first clipping window.
    std::uint64_t seen = 0;
    int median = 0;
    for (int k = 0; k < 65536; ++k) {
        seen += c[std::size_t(k)];
        // With an even number of pixels this takes the lower of the two middle values: 2 for 1, 2,
        // 3, 4.
        if (seen * 2 >= count.total) {
            median = k - 32768;
            break;
        }
    }
    // Gives false, with mean and sd untouched, when the range holds no pixel. The range is cut to
    // 16-bit values so that the index stays inside the table.
    auto moments = [&](int lo, int hi, double &mean, double &sd) {
        double n = 0, s = 0, s2 = 0;
        for (int v = std::max(lo, -32768); v <= std::min(hi, 32767); ++v) {
            const double k = c[std::size_t(v + 32768)];
            if (k == 0)
                continue;
            n += k;
            s += k * v;
            s2 += k * double(v) * v;
        }
        if (n == 0)
            return false;
        mean = s / n;
        // Rounding can make the difference slightly negative for nearly equal values, and the
        // square root would then give NaN.
        sd = std::sqrt(std::max(0.0, s2 / n - mean * mean));
        return true;
    };
    double mean = 0, sd = 0;
    moments(-32768, 32767, mean, sd);
    // Clipping starts from the median, which outliers such as stars move less than the mean; only
    // sd is used from the first pass.
    double centre = median;
    for (int round = 0; round < 10; ++round) {
        double m = 0, s = 0;
        // Rounding inwards keeps whole values inside the limits: centre 100.4 and sd 2 give 95 to
        // 106.
        const int lo = int(std::ceil(centre - 3 * sd));
        const int hi = int(std::floor(centre + 3 * sd));
        // A narrow window between two integers can be empty; the centre and sd of the previous
        // round then stand.
        if (!moments(lo, hi, m, s))
            break;
        const bool stable = std::abs(m - centre) < 0.01 && std::abs(s - sd) <= 0.001 * std::max(sd, 1e-9);
        centre = m;
        sd = s;
        if (stable)
            break;
    }
    background = std::int16_t(std::clamp(std::lround(centre), -32768L, 32767L));
    sigma = sd;
    return kOk;
}

int GetImageBackground(const std::int16_t *pixels, int width, int height, std::int16_t &background, double &sigma)
{
    PixelCount count;
    CountPixels(pixels, width, height, count);
    return BackgroundFromCount(count, background, sigma);
}

int HistogramFromCount(const PixelCount &count, int low, int high, std::int32_t *counts)
{
    if (counts == nullptr)
        return 0;
    // Cleared before the checks, so a caller given 0 for a bad range or an empty image still reads
    // zeros.
    std::fill(counts, counts + kHistogramClasses, 0);
    if (!count.valid() || count.total == 0 || high <= low)
        return 0;
    // The classes divide the range left after this cut, not the one asked for.
    low = std::max(low, -32768);
    high = std::min(high, 32767);
    const std::int64_t span = std::int64_t(high) - low + 1;
    // Value v falls in class (v - low) * classes / span: class c holds the values from
    // low + ceil(c * span / classes) up to, not including, low + ceil((c + 1) * span / classes).
    // Each class sums its run of counts, with no division per value.
    const auto firstOf = [&](std::int64_t c) {
        return low + (c * span + kHistogramClasses - 1) / kHistogramClasses;
    };
    // For low 0 and high 999 the span is 1000: class 0 starts at 0 and class 1 at (1000 + 329) /
    // 330 = 4, so class 0 holds 0 to 3. A span under 330 leaves some classes empty. firstOf(330)
    // is low + span, so the last class ends at high.
    std::int64_t from = firstOf(0);
    for (int c = 0; c < kHistogramClasses; ++c) {
        const std::int64_t to = firstOf(c + 1);
        std::uint64_t sum = 0;
        for (std::int64_t v = from; v < to; ++v)
            sum += count.counts[std::size_t(v + 32768)];
        // The sum is capped at the largest value the 32-bit signed output can hold.
        counts[c] = std::int32_t(std::min<std::uint64_t>(sum, INT32_MAX));
        from = to;
    }
    return 1;
}

int histogram(int width, int height, const std::int16_t *pixels, int low, int high, std::int32_t *counts)
{
    // A null or empty image needs no test here: its total of 0 makes HistogramFromCount return 0.
    PixelCount count;
    CountPixels(pixels, width, height, count);
    return HistogramFromCount(count, low, high, counts);
}

} // namespace voz
