#include "chart/view/chartmarkers.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace qor::chart;

namespace {

constexpr float kTpp = 15.0f; // twips per pixel

struct MarkerFixture : ::testing::Test {
    MarkerFixture() : chart(200, 150, QImage::Format_RGB32)
    {
        // A chart with some structure, so that an inversion that does not undo itself shows.
        for (int y = 0; y < chart.height(); ++y)
            for (int x = 0; x < chart.width(); ++x)
                chart.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, (x + y) & 255));
        original = chart.copy();
        markers.setSurface(&chart, kTpp, kTpp);
        markers.startBlinkTimer = [this] { ++blinkStarts; };
        markers.screenChanged = [this] { ++screenChanges; };
    }
    // Pixels that differ from the original chart.
    int changed() const
    {
        int n = 0;
        for (int y = 0; y < chart.height(); ++y)
            for (int x = 0; x < chart.width(); ++x)
                n += chart.pixel(x, y) != original.pixel(x, y);
        return n;
    }
    bool changedAround(int px, int py) const
    {
        for (int y = py - 12; y <= py + 12; ++y)
            for (int x = px - 12; x <= px + 12; ++x)
                if (x >= 0 && y >= 0 && x < chart.width() && y < chart.height()
                    && chart.pixel(x, y) != original.pixel(x, y))
                    return true;
        return false;
    }

    QImage chart;
    QImage original;
    ChartMarkers markers;
    int blinkStarts = 0;
    int screenChanges = 0;
};

} // namespace

TEST_F(MarkerFixture, TargetMarkerTwiceAtOnePlaceLeavesOneMarker)
{
    markers.DrawTargetMarker(100 * kTpp, 75 * kTpp, 1);
    const int once = changed();
    EXPECT_GT(once, 0);
    const QImage afterOne = chart.copy();
    markers.DrawTargetMarker(100 * kTpp, 75 * kTpp, 1);
    EXPECT_EQ(chart, afterOne);
    EXPECT_EQ(blinkStarts, 0);
}

TEST_F(MarkerFixture, MovingTheTargetErasesTheOldOne)
{
    markers.DrawTargetMarker(50 * kTpp, 50 * kTpp, 2);
    markers.DrawTargetMarker(150 * kTpp, 100 * kTpp, 3);
    EXPECT_FALSE(changedAround(50, 50));
    EXPECT_TRUE(changedAround(150, 100));
    EXPECT_EQ(markers.TargetMarkerPicture, 3);
}

TEST_F(MarkerFixture, BlinkInvertsOnTheScreenThreeTimesAndEndsVisible)
{
    markers.DrawTargetMarker(100 * kTpp, 75 * kTpp, 0);
    EXPECT_EQ(blinkStarts, 1);
    const QImage withMarker = chart.copy();
    int ticks = 0;
    int hidden = 0;
    while (markers.BlinkTick()) {
        ++ticks;
        EXPECT_EQ(chart, withMarker) << "the blink never touches the back buffer";
        QImage screen = chart.copy();
        markers.applyBlinkOverlay(screen);
        if (screen == original)
            ++hidden;
        else
            EXPECT_EQ(screen, withMarker);
    }
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(hidden, 3);
    EXPECT_FALSE(markers.blinkOverlayActive());
}

TEST_F(MarkerFixture, RedrawForgetsMarkersAndDefersTheTargetToTheNewChart)
{
    markers.DrawTargetMarker(60 * kTpp, 60 * kTpp, 1);
    markers.DrawTelescopeMarker(0, 120 * kTpp, 60 * kTpp, 0);
    markers.beginRedraw();
    EXPECT_EQ(markers.TargetMarkerX, -1000.0f);
    EXPECT_EQ(markers.TelescopeMarkerX, -1000.0f);
    // The chart is drawn anew: the painter wipes the back buffer.
    chart = original.copy();
    markers.DrawTargetMarker(100 * kTpp, 100 * kTpp, 1); // asked for before the paint
    EXPECT_EQ(changed(), 0) << "nothing painted on a stale chart";
    markers.chartDrawn();
    EXPECT_TRUE(changedAround(100, 100));
    EXPECT_FALSE(changedAround(60, 60)) << "the old position is not touched";
    EXPECT_EQ(markers.TargetMarkerX, 100 * kTpp);
}

TEST_F(MarkerFixture, TelescopeMarkerHideEraseAndRepaint)
{
    markers.DrawTelescopeMarker(0, 50 * kTpp, 50 * kTpp, 0);
    EXPECT_TRUE(changedAround(50, 50));
    EXPECT_EQ(markers.TelescopeMarkerShown, -1);
    // Hidden: erases the old marker, remembers the new position, paints nothing.
    markers.DrawTelescopeMarker(-1, 120 * kTpp, 80 * kTpp, 0);
    EXPECT_EQ(changed(), 0);
    EXPECT_EQ(markers.TelescopeMarkerShown, 0);
    EXPECT_EQ(markers.TelescopeMarkerX, 120 * kTpp);
    // Shown again elsewhere: paints without erasing again.
    markers.DrawTelescopeMarker(0, 150 * kTpp, 100 * kTpp, 0);
    EXPECT_TRUE(changedAround(150, 100));
    EXPECT_FALSE(changedAround(120, 80));
    markers.EraseTelescopeMarker();
    EXPECT_EQ(changed(), 0);
    EXPECT_EQ(markers.TelescopeMarkerX, -1000.0f);
}

TEST_F(MarkerFixture, TrackingRunsOnlyWhenTheTelescopeMoves)
{
    int tracked = 0;
    markers.trackTelescope = [&](float, float) { ++tracked; };
    markers.ContinuousTargetTracking = -1;
    markers.DrawTelescopeMarker(0, 50 * kTpp, 50 * kTpp, 0);
    markers.DrawTelescopeMarker(0, 60 * kTpp, 50 * kTpp, 0);
    EXPECT_EQ(tracked, 2);
    markers.DrawTelescopeMarker(0, 60 * kTpp, 50 * kTpp, 0); // same place: no action
    EXPECT_EQ(tracked, 2);
}

TEST_F(MarkerFixture, PrepointMarkerMovesAndMarkersOffThePictureAreHarmless)
{
    markers.DrawPrepointMarker(0, 30 * kTpp, 30 * kTpp);
    markers.DrawPrepointMarker(0, 170 * kTpp, 120 * kTpp);
    EXPECT_FALSE(changedAround(30, 30));
    EXPECT_TRUE(changedAround(170, 120));
    markers.DrawPrepointMarker(0, -5000 * kTpp, 9000 * kTpp);
    EXPECT_EQ(changed(), 0);
    EXPECT_EQ(markers.PrepointMarkerShown, -1);
}
