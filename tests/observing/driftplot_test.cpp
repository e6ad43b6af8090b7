// The drift plot's model (factor, scale divisions, shown window, labels, read-outs) and the
// view navigation over a series.
#include "observing/driftplot.h"
#include "observing/driftspectrum.h"

#include <gtest/gtest.h>

using namespace qor::observing;

namespace {

// 601 samples every 2 s (0..1200 s), X = t/100, Y = 1.
DriftSeries ramp(std::int16_t layout = LayoutPhd)
{
    std::vector<float> t, x, y;
    // The bound is inclusive: sample 600 lies at 1200 s with X = 12, the amplitude the expected
    // texts start from.
    for (int i = 0; i <= 600; ++i) {
        t.push_back(2.0f * float(i));
        x.push_back(float(i) / 50.0f);
        y.push_back(1.0f);
    }
    return MakeDriftSeries(layout, t, x, y, false);
}

// Indexed by the axis given to BuildDriftPlot: 0 takes the X text, 2 the X/Y one.
const std::array<QString, 3> kAmplitude = {QStringLiteral("Amplitude X : "), QStringLiteral("Amplitude Y : "),
                                           QStringLiteral("Amplitude X/Y : ")};

} // namespace

TEST(DriftPlot, ScaleDivisionTable)
{
    // Only the extent counts, not where it lies: -10..9 is 19 wide and gets 19 divisions of 1,
    // 0..3600 gets 12 of 300.
    struct Row {
        float min, max;
        int divisions;
    } rows[] = {{-1.5f, 1.5f, 12}, {0, 250, 10}, {0, 3600, 12}, {0, 0.7f, 7}, {0, 64, 8}, {-10, 9, 19}, {0, 101, 10}};
    for (const Row &r : rows)
        EXPECT_EQ(ScaleDivisions(r.max - r.min), r.divisions) << r.min << ".." << r.max;
}

TEST(DriftPlot, FactorReadoutsAndWindow)
{
    // Not const: BuildDriftPlot writes VisibleSpan back into the series.
    DriftSeries d = ramp();
    DriftPlotSettings s;
    s.resolution = 2;
    s.delta = 60; // 1/cos 60° doubles the values
    DriftPlotModel m = BuildDriftPlot(d, s, 0, kAmplitude);
    // Resolution 2 divided by cos 60° = 0.5 gives 4, so the last X of 12 is drawn at 48.
    EXPECT_NEAR(m.factor, 4.0f, 1e-5);
    EXPECT_TRUE(m.pixelControlsEnabled);
    ASSERT_EQ(m.columns.size(), 1u);
    EXPECT_EQ(m.columns[0].points.size(), 601u);
    EXPECT_NEAR(m.columns[0].points.back().y(), 48.0, 1e-3);
    EXPECT_EQ(m.amplitudeText, QStringLiteral("Amplitude X : 48,00\""));
    // Sigma is that of the unscaled values: 601 steps of 0.02 give about 3.47, where the factor 4
    // would make it 13.9.
    EXPECT_TRUE(m.sigmaText.startsWith(QStringLiteral("Sigma: 3,4")));
    EXPECT_NEAR(m.columns[0].b, 0.04, 1e-6);
    EXPECT_EQ(m.timeLabels[0], QStringLiteral("0m0s")); // step 85.7 s: tens of seconds
    // Label 14 is the right end: 14 steps of 85.7 s make 1200 s.
    EXPECT_EQ(m.timeLabels[14], QStringLiteral("20m0s"));
    EXPECT_EQ(d.VisibleSpan, 601);

    // GuideMaster: no pixel factor, boxes disabled; centring keeps the amplitude.
    DriftSeries g = ramp(LayoutGuideMaster);
    s.delta = 0;
    s.centerVertical = true;
    m = BuildDriftPlot(g, s, 2, kAmplitude);
    // The settings still hold resolution 2; this layout ignores it.
    EXPECT_EQ(m.factor, 1.0f);
    EXPECT_FALSE(m.pixelControlsEnabled);
    ASSERT_EQ(m.columns.size(), 2u);
    EXPECT_NEAR(m.columns[1].points[0].y(), 0.0, 1e-6); // flat Y drawn on zero
    EXPECT_EQ(m.amplitudeText, QStringLiteral("Amplitude X/Y : 12,00\"/0,00\""));
    // ±90°: the factor is left alone rather than infinite.
    s.delta = 90;
    m = BuildDriftPlot(g, s, 0, kAmplitude);
    EXPECT_TRUE(std::isfinite(m.factor));
}

TEST(DriftPlot, ShownWindowAndTimeLabels)
{
    DriftSeries d = ramp();
    d.IsGlobalView = 0;
    d.ViewStart = 100;
    d.ViewEnd = 200;
    DriftPlotModel m = BuildDriftPlot(d, {}, 1, kAmplitude);
    // With a sample every 2 s, 100 s is sample 50 and 200 s is sample 100: the start is included,
    // the end is not.
    EXPECT_EQ(m.first, 50);
    EXPECT_EQ(m.last, 99);
    // Here the span is last minus first, 99 - 50, while the global view above gives the sample
    // count.
    EXPECT_EQ(d.VisibleSpan, 49);
    EXPECT_EQ(m.timeLabels[0], QStringLiteral("1m40s"));
    // A window holding one sample shows everything.
    d.ViewStart = 100.5f;
    d.ViewEnd = 101.5f;
    m = BuildDriftPlot(d, {}, 1, kAmplitude);
    EXPECT_EQ(m.first, 0);
    EXPECT_EQ(m.last, 600);
    // Steps of 10 and 60 show whole seconds, 61 and 80 tens of seconds, 91 minutes alone. Rounding
    // comes before the split into minutes, so 719.6 gives 12m00s and not 11m60s, and 596 to the
    // nearest ten carries to 10m0s.
    struct Row {
        float t, step;
        const char *text;
    } rows[] = {{725, 10, "12m05s"}, {719.6f, 60, "12m00s"}, {728, 61, "12m10s"}, {725, 61, "12m0s"}, {596, 80, "10m0s"}, {725, 91, "12m"}};
    for (const Row &r : rows)
        EXPECT_EQ(TimeLabel(r.t, r.step), QString::fromLatin1(r.text)) << r.t << " step " << r.step;
    EXPECT_EQ(DurationText(QStringLiteral(" Durée : "), 725), QStringLiteral(" Durée : 12m05s"));
}

TEST(DriftPlot, LongSeriesKeepsEveryExcursion)
{
    std::vector<float> t, x, y;
    for (int i = 0; i < 100000; ++i) {
        t.push_back(float(i));
        // A single sample stands out, at an index that taking every 50th or 100th one would miss.
        x.push_back(i == 54321 ? 50.0f : 0.0f);
        y.push_back(0);
    }
    DriftSeries d = MakeDriftSeries(LayoutPhd, t, x, y, false);
    // The limit of 1000 allows up to 2000 points, two for each unit; the dot replaces the default
    // decimal comma.
    const DriftPlotModel m = BuildDriftPlot(d, {}, 0, kAmplitude, QLatin1Char('.'), 1000);
    ASSERT_EQ(m.columns.size(), 1u);
    EXPECT_LE(m.columns[0].points.size(), 2000u);
    bool spike = false;
    // The exact comparison demands the peak itself, not an average with its neighbours.
    for (const QPointF &p : m.columns[0].points)
        spike = spike || p.y() == 50.0;
    EXPECT_TRUE(spike);
    EXPECT_EQ(m.amplitudeText, QStringLiteral("Amplitude X : 50.00\""));
}

TEST(DriftNavigation, ZoomPanAndGlobal)
{
    DriftSeries d = ramp(); // 0..1200 s
    // The width halves from 1200 to 600, 300, 150 and 75, then is held at 1200 / 20 = 60; the
    // remaining calls change nothing.
    for (int i = 0; i < 8; ++i)
        ZoomIn(d);
    EXPECT_NEAR(d.ViewWidth, 60.0f, 1e-3); // stops at a twentieth
    EXPECT_EQ(d.IsGlobalView, 0);
    // Doubling gives 120, 240, 480 and 960, still inside the series; the fifth step would pass
    // 1200 and so returns to the global view.
    for (int i = 0; i < 4; ++i) {
        ZoomOut(d);
        EXPECT_EQ(d.IsGlobalView, 0) << i;
    }
    ZoomOut(d);
    EXPECT_EQ(d.IsGlobalView, -1);
    EXPECT_EQ(d.ViewStart, 0.0f);
    EXPECT_EQ(d.ViewEnd, 1200.0f);

    // A pan moves by nine tenths of the width, 100 + 180 = 280, and is held inside the series:
    // from 1000 it cannot pass 1200 - 200. Zooming keeps the centre: 1000..1100 becomes 950..1150.
    struct Row {
        const char *name;
        float start, width;
        bool (*op)(DriftSeries &);
        float newStart, newEnd;
    } rows[] = {
        {"pan right at the end", 1000, 200, PanRight, 1000, 1200},
        {"pan left at the start", 0, 200, PanLeft, 0, 200},
        {"pan right", 100, 200, PanRight, 280, 480},
        {"pan left", 500, 200, PanLeft, 320, 520},
        {"zoom in centred", 400, 400, ZoomIn, 500, 700},
        {"zoom out near the end", 1000, 100, ZoomOut, 950, 1150},
    };
    for (const Row &r : rows) {
        DriftSeries v = ramp();
        v.IsGlobalView = 0;
        v.ViewStart = r.start;
        v.ViewWidth = r.width;
        // Start, width and end are separate fields, so a test that sets a window by hand must keep
        // them consistent.
        v.ViewEnd = r.start + r.width;
        r.op(v);
        EXPECT_NEAR(v.ViewStart, r.newStart, 1e-3) << r.name;
        EXPECT_NEAR(v.ViewEnd, r.newEnd, 1e-3) << r.name;
    }
    // Clicks at the plot's edges zoom around the window's ends.
    DriftSeries c = ramp();
    c.IsGlobalView = 0, c.ViewStart = 400, c.ViewWidth = 400, c.ViewEnd = 800;
    // The click becomes the new centre and the width halves to 200: at the left edge, 400, the
    // window starts at 300; at the right edge, 800, it starts at 700.
    ZoomAt(c, 0.0f, true);
    EXPECT_NEAR(c.ViewStart, 400 - 100, 1e-3);
    // Restored because the first click has moved the window.
    c.ViewStart = 400, c.ViewWidth = 400, c.ViewEnd = 800;
    ZoomAt(c, 1.0f, true);
    EXPECT_NEAR(c.ViewStart, 700, 1e-3);
    EXPECT_NEAR(TimeAt(c, 0.5f), 800, 1e-3);
    DriftSeries empty;
    // With no samples there is nothing to move in, and the operations report false.
    EXPECT_FALSE(ZoomIn(empty));
    EXPECT_FALSE(PanLeft(empty));
}

TEST(DriftPlot, DamagedTimesGiveBoundedLabelsAndSpectrum)
{
    // Times far beyond any log (a damaged file): labels stay positive, the spectrum's range
    // stays bounded instead of asking for terabytes of bins.
    EXPECT_FALSE(TimeLabel(3.0e11f, 100).startsWith(QLatin1Char('-')));
    EXPECT_FALSE(TimeLabel(3.0e11f, 10).startsWith(QLatin1Char('-')));
    // 2.6e9 s is above 2147483647, the largest 32-bit signed integer, so the seconds alone would
    // wrap to a negative number.
    EXPECT_FALSE(DurationText(QString(), 2.6e9f).startsWith(QLatin1Char('-')));
    const DriftSeries d = MakeDriftSeries(LayoutPhd, {0, 1e30f, 2e30f, 3e30f}, {1, 2, 1, 2}, {0, 0, 0, 0}, false);
    const SpectrumPeaks p = BinSpectrum(ComputeDriftSpectrum(d, 0));
    EXPECT_LE(p.H, 1000000);
}
