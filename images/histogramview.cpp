/*
 * Turns mouse presses on the chart into a new range of pixel values, and a range into the counts
 * and label to draw. The functions share an ImageHistogramView, in which high is kept equal to low
 * + span. After HistogramMouseDown returns true the counts still belong to the old range until
 * ComputeHistogram has run; HistogramChart then reads them.
 */
#include "images/histogramview.h"

#include <algorithm>
#include <cmath>

namespace qor::images {

int RoundHalfEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode is to nearest, ties to even
}

bool InsideHistogramPlot(double x, double y)
{
    return x >= kHistogramPlotLeft && x <= kHistogramPlotRight && y >= kHistogramPlotTop && y <= kHistogramPlotBottom;
}

bool HistogramMouseDown(ImageHistogramView &view, double x, double y, bool leftButton)
{
    if (InsideHistogramPlot(x, y)) {
        const int s = view.span;
        // The value under the pointer. From the full range, a left press at x = 2145 gives
        // 16383.5, rounded to 16384; the span becomes 6553, low 13108 and high 19661.
        const int c = view.low + RoundHalfEven(s * (x - kHistogramPlotLeft) / kHistogramPlotWidth);
        if (leftButton) {
            view.span = std::max(330, RoundHalfEven(s / 5.0));
            view.low = RoundHalfEven(c - view.span / 2.0);
        } else {
            view.span = 5 * s;
            if (view.span < 32768) {
                // Keeps the middle: low 13108 with span 6553 becomes low 2 with span 32765.
                view.low = RoundHalfEven(view.low + s / 2.0 - view.span / 2.0);
            } else {
                view.span = kHistogramMaxValue;
                view.low = 0;
            }
        }
        view.low = std::clamp(view.low, 0, kHistogramMaxValue - 1);
        view.high = std::min(view.low + view.span, kHistogramMaxValue);
        // Taken again because the limits may have cut the range: a left press at the right edge of
        // the full range gives 29490..32767, a span of 3277 and not 6553.
        view.span = view.high - view.low;
        return true;
    }
    if ((x < kHistogramPlotLeft || x > kHistogramPlotRight) && y >= kHistogramPlotTop) {
        // Panning stops at either end with the span unchanged, and returns true even when the
        // range could not move.
        if (x > kHistogramPlotRight)
            view.low = std::min(RoundHalfEven(view.low + 2.0 * view.span / 3.0), kHistogramMaxValue - view.span);
        else
            view.low = std::max(RoundHalfEven(view.low - 2.0 * view.span / 3.0), 0);
        view.high = view.low + view.span;
        return true;
    }
    return false;
}

bool HistogramCursorValue(const ImageHistogramView &view, double x, double y, int &value)
{
    if (!InsideHistogramPlot(x, y))
        return false;
    value = view.low + RoundHalfEven(view.span * (x - kHistogramPlotLeft) / kHistogramPlotWidth);
    return true;
}

bool ComputeHistogram(PixelImage &image, ImageHistogramView &view)
{
    if (image.Width <= 0 || image.Height <= 0)
        return false;
    // Counted into a local array, so a failure leaves the view's counts alone.
    std::array<std::int32_t, kHistogramRows> counts{};
    if (voz::HistogramFromCount(image.count(), view.low, view.high, counts.data()) <= 0)
        return false;
    view.counts = counts;
    return true;
}

HistogramChartData HistogramChart(const ImageHistogramView &view)
{
    HistogramChartData d;
    int largest = 0;
    for (int i = 0; i < kHistogramRows; ++i) {
        d.rows[size_t(i)] = std::min<std::int32_t>(view.counts[size_t(i)], kHistogramMaxValue);
        // Takes the count before it is capped: 40000 is drawn as 32767 but labelled 40000.
        largest = std::max<int>(largest, view.counts[size_t(i)]);
    }
    d.maxLabel = std::max(largest, 100);
    return d;
}

} // namespace qor::images
