#pragma once
// The histogram of the image information dialog: the range of pixel values shown, its 330
// class counts, and the mouse rules of its chart (zoom by 5 and pan by two thirds), in twips
// of the chart. The plot occupies x 270..4020 (3750 twips) and y 275..1500.
#include "images/imagetypes.h"

#include <array>
#include <cstdint>

namespace qor::images {

inline constexpr int kHistogramPlotLeft = 270;
inline constexpr int kHistogramPlotRight = 4020;
inline constexpr int kHistogramPlotWidth = 3750;
inline constexpr int kHistogramPlotTop = 275;
inline constexpr int kHistogramPlotBottom = 1500;
inline constexpr int kHistogramRows = 330;
inline constexpr int kHistogramMaxValue = 32767;

struct ImageHistogramView {
    int low = 0;
    int high = kHistogramMaxValue;
    int span = kHistogramMaxValue;
    std::array<std::int32_t, kHistogramRows> counts{};

    // The full range 0..32767, as each opening of the dialog sets it.
    void reset()
    {
        low = 0;
        high = span = kHistogramMaxValue;
    }
};

// VB's Round: halves to even (the records' rounding of the chart's values).
int RoundHalfEven(double v);

bool InsideHistogramPlot(double x, double y);

// A mouse button pressed on the chart at (x, y) twips: left zooms in 5 times about the
// value under the pointer, any other button zooms out 5 times about the middle; beside
// the plot (y >= 275) pans by two thirds of the span. True when the range changed rules
// applied (the histogram is then computed again).
bool HistogramMouseDown(ImageHistogramView &view, double x, double y, bool leftButton);

// The value under the pointer inside the plot ("X: " read-out); false elsewhere.
bool HistogramCursorValue(const ImageHistogramView &view, double x, double y, int &value);

// The counts of the range from the image's full count. False when the library reports a
// failure (the view's counts are then left as they were).
bool ComputeHistogram(PixelImage &image, ImageHistogramView &view);

// What the chart draws of the counts: each above 32767 drawn as 32767, and the "Max: "
// value, the largest count or 100 when every count is below 100.
struct HistogramChartData {
    std::array<int, kHistogramRows> rows{};
    int maxLabel = 100;
};
HistogramChartData HistogramChart(const ImageHistogramView &view);

} // namespace qor::images
