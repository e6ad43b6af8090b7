// The histogram of the information dialog: the zoom and pan rules of its chart in twips,
// the cursor read-out, the drawn values and the counts folded from the image's full count.
#include "images/histogramview.h"

#include <gtest/gtest.h>

namespace {

using namespace qor::images;

struct MouseCase {
    const char *what;
    int low, high;   // range before
    double x, y;     // twips of the chart
    bool left;
    bool acts;
    int newLow, newHigh;
};

class HistogramMouse : public ::testing::TestWithParam<MouseCase> {};

TEST_P(HistogramMouse, MovesTheRange)
{
    const MouseCase &c = GetParam();
    ImageHistogramView v;
    v.low = c.low;
    v.high = c.high;
    v.span = c.high - c.low;
    EXPECT_EQ(HistogramMouseDown(v, c.x, c.y, c.left), c.acts) << c.what;
    EXPECT_EQ(v.low, c.newLow) << c.what;
    EXPECT_EQ(v.high, c.newHigh) << c.what;
    EXPECT_EQ(v.span, v.high - v.low) << c.what;
    EXPECT_GE(v.low, 0);
    EXPECT_LE(v.high, 32767);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, HistogramMouse,
    ::testing::Values(
        // s = 32767, c = 0: span round(6553.4) = 6553, low round(-3276.5) limited to 0.
        MouseCase{"left click at the plot's left edge", 0, 32767, 270, 800, true, true, 0, 6553},
        // c = 0 + round(32767 * 1875 / 3750) = round(16383.5) = 16384 (half to even);
        // span 6553, low = round(16384 - 3276.5) = round(13107.5) = 13108.
        MouseCase{"left click in the middle", 0, 32767, 2145, 800, true, true, 13108, 19661},
        // Span 400 / 5 = 80 is brought to 330; c = 1000 + round(400 * 0.5) = 1200; low 1035.
        MouseCase{"zoom in stops at 330", 1000, 1400, 2145, 800, true, true, 1035, 1365},
        MouseCase{"right click on the full range keeps it", 0, 32767, 2145, 800, false, true, 0, 32767},
        // 5 x 1000 = 5000 < 32768: the middle 1500 stays; low = round(1000 + 500 - 2500).
        MouseCase{"right click zooms out about the middle", 1000, 2000, 600, 800, false, true, 0, 5000},
        MouseCase{"right click zooms out inside the range", 10000, 11000, 600, 800, false, true, 8000, 13000},
        // Pans: two thirds of 3000 = 2000.
        MouseCase{"right of the plot pans up", 1000, 4000, 4100, 800, true, true, 3000, 6000},
        MouseCase{"left of the plot pans down", 5000, 8000, 100, 800, false, true, 3000, 6000},
        MouseCase{"pan down stops at 0", 1000, 4000, 100, 800, true, true, 0, 3000},
        MouseCase{"pan up at the top stays", 29767, 32767, 4100, 800, true, true, 29767, 32767},
        MouseCase{"below the plot beside it still pans", 1000, 4000, 4100, 1700, true, true, 3000, 6000},
        MouseCase{"above the plot nothing", 1000, 4000, 2000, 200, true, false, 1000, 4000},
        MouseCase{"below the plot inside its width nothing", 1000, 4000, 2000, 1600, true, false, 1000, 4000}));

TEST(HistogramMouseRepeat, RepeatedZoomInStopsAt330)
{
    ImageHistogramView v;
    for (int i = 0; i < 10; ++i)
        HistogramMouseDown(v, 2145, 800, true);
    EXPECT_EQ(v.span, 330);
    // Repeated zoom out comes back to the full range.
    for (int i = 0; i < 10; ++i)
        HistogramMouseDown(v, 2145, 800, false);
    EXPECT_EQ(v.low, 0);
    EXPECT_EQ(v.high, 32767);
}

TEST(HistogramCursor, ReadsTheValueInsideThePlotOnly)
{
    ImageHistogramView v;
    v.low = 1000;
    v.high = 4750;
    v.span = 3750;
    int value = -1;
    EXPECT_TRUE(HistogramCursorValue(v, 270, 275, value));
    EXPECT_EQ(value, 1000);
    EXPECT_TRUE(HistogramCursorValue(v, 4020, 1500, value));
    EXPECT_EQ(value, 4750);
    EXPECT_TRUE(HistogramCursorValue(v, 1270, 900, value));
    EXPECT_EQ(value, 2000);
    EXPECT_FALSE(HistogramCursorValue(v, 269, 900, value));
    EXPECT_FALSE(HistogramCursorValue(v, 1000, 1501, value));
}

TEST(HistogramChartValues, CapsAndMaxLabel)
{
    ImageHistogramView v;
    v.counts.fill(3);
    v.counts[7] = 50;
    EXPECT_EQ(HistogramChart(v).maxLabel, 100);
    v.counts[9] = 40000;
    const HistogramChartData d = HistogramChart(v);
    EXPECT_EQ(d.rows[9], 32767);
    EXPECT_EQ(d.rows[7], 50);
    EXPECT_EQ(d.maxLabel, 40000);
}

TEST(HistogramCounts, FoldedFromTheImagesCount)
{
    PixelImage image;
    image.Width = 50;
    image.Height = 40;
    for (int i = 0; i < 2000; ++i)
        image.Pixels.push_back(std::int16_t((i * 37) % 32768));
    ImageHistogramView v;
    v.low = 100;
    v.high = 10000;
    v.span = 9900;
    ASSERT_TRUE(ComputeHistogram(image, v));
    // Counted directly with the class rule floor((p - low) * 330 / (high - low + 1)).
    std::array<std::int32_t, kHistogramRows> expected{};
    for (std::int16_t p : image.Pixels)
        if (p >= v.low && p <= v.high)
            ++expected[size_t((p - v.low) * 330 / (v.high - v.low + 1))];
    EXPECT_EQ(v.counts, expected);
    PixelImage empty;
    v.counts[0] = 77;
    EXPECT_FALSE(ComputeHistogram(empty, v));
    EXPECT_EQ(v.counts[0], 77); // kept on failure
}

} // namespace
