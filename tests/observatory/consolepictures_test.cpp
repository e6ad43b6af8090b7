// The console's chart time labels, forecast pop-up text and sky-diagram dot, and the dot as
// the link moves it from mount and program replies.
#include "observatory/link/consolepictures.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/link/controllerlink.h"
#include "recordingview.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor;
using namespace qor::observatory;

namespace {

// Julian day of a local time on 2026-12-14 (JD 2461023.5 is its midnight).
double at(int hour, int minute) { return 2461023.5 + (hour * 60 + minute) / 1440.0; }

TEST(ClimateTimeLabels, SpanChoosesTheRounding)
{
    // The four labels stand at the start, one third, two thirds and the end of the span. For the
    // two-hour row these are 21:07, 21:47, 22:27 and 23:07, and all but the last are then rounded
    // to the step.
    struct Row {
        const char *name;
        double first, last;
        QStringList labels;
    };
    // In the short row the inner times are 21:13:40 and 21:20:20, so the expected 21:13 shows that
    // seconds are dropped, not rounded. Hours above 23 passed to at() run into the next day.
    const Row rows[] = {
        // 20 minutes: no rounding, thirds of the span.
        {"short", at(21, 7), at(21, 27), {"21:07", "21:13", "21:20", "21:27"}},
        // 2 h: 5-minute steps, the last label unrounded.
        {"two hours", at(21, 7), at(23, 7), {"21:05", "21:45", "22:25", "23:07"}},
        // 4 h: 15-minute steps; 22:27 is nearer 22:30.
        {"four hours", at(21, 7), at(1 + 24, 7), {"21:00", "22:30", "23:45", "01:07"}},
        // 9 h across midnight: 30-minute steps, hour carried, the day not.
        {"night", at(20, 44), at(29, 44), {"20:30", "23:30", "02:30", "05:44"}},
    };
    for (const Row &r : rows) {
        // Samples go in oldest first. The middle one lies at half the span, where no label falls,
        // so the inner labels must come from the two end times.
        const std::vector<ClimateSample> h = {{10, 12, 50, r.first}, {9, 11, 55, (r.first + r.last) / 2}, {8, 10, 60, r.last}};
        EXPECT_EQ(ClimateTimeLabels(h), r.labels) << r.name;
    }
    EXPECT_TRUE(ClimateTimeLabels({}).isEmpty());
    // A single sample is both ends of a span of zero, which still gives four labels.
    EXPECT_EQ(ClimateTimeLabels({{1, 2, 3, at(3, 59)}}), (QStringList{"03:59", "03:59", "03:59", "03:59"}));
}

TEST(InfoPopupText, OneSentenceToALine)
{
    // The full stop between sentences gives way to the line break, while the closing one, with no
    // sentence after it, stays.
    EXPECT_EQ(InfoPopupText(QStringLiteral("Ciel clair. Vent 10 km/h. Humidité 80 %.")),
              QStringLiteral("Ciel clair\r\nVent 10 km/h\r\nHumidité 80 %."));
    EXPECT_EQ(InfoPopupText(QStringLiteral("Nuageux")), u"Nuageux");
    EXPECT_EQ(InfoPopupText(QString()), QString());
}

TEST(SkyPlot, PositionsAndColours)
{
    struct Row {
        const char *name;
        double alt, az;
        bool parked;
        double x, y;
        QRgb colour;
    };
    // The zenith is at (1560, 930) and the horizon 750 from it, so the distance is 750 * (90 -
    // altitude) / 90: altitude 15 gives 625. North is up and east left. Below the horizon the
    // distance stays 750 and only the colour tells; parked replaces the altitude's colour but not
    // the position.
    const Row rows[] = {
        {"zenith", 90, 0, false, 1560, 930, qRgb(0, 255, 0)},
        {"north horizon", 0, 0, false, 1560, 180, qRgb(255, 128, 0)},
        {"east horizon is on the left", 0, 90, false, 810, 930, qRgb(255, 128, 0)},
        {"south at 45", 45, 180, false, 1560, 930 + 375, qRgb(192, 255, 192)},
        {"below the horizon stays on it", -12, 270, false, 2310, 930, qRgb(255, 0, 0)},
        {"15 degrees", 15, 0, false, 1560, 930 - 625, qRgb(255, 192, 128)},
        {"25 degrees", 25, 0, false, 1560, 930 - 541.666667, qRgb(255, 255, 128)},
        {"parked", 80, 0, true, 1560, 930 - 83.333333, qRgb(128, 255, 255)},
    };
    for (const Row &r : rows) {
        const SkyPlotDot d = SkyPlotPosition(r.alt, r.az, r.parked);
        EXPECT_TRUE(d.visible) << r.name;
        // The tolerance covers expected positions written with six decimals, such as 541.666667.
        EXPECT_NEAR(d.centre.x(), r.x, 1e-3) << r.name;
        EXPECT_NEAR(d.centre.y(), r.y, 1e-3) << r.name;
        EXPECT_EQ(d.colour, r.colour) << r.name;
    }
}

TEST(SkyPlot, SmallMovesKeepTheDotInPlace)
{
    const SkyPlotDot shown = SkyPlotPosition(45, 180, false);
    SkyPlotDot wanted = shown;
    // Each axis is judged on its own: 14 across is too small to move the dot, 20 down is taken
    // whole.
    wanted.centre += QPointF(14, 20);
    const SkyPlotDot moved = MoveSkyPlotDot(shown, wanted);
    EXPECT_EQ(moved.centre.x(), shown.centre.x());
    EXPECT_EQ(moved.centre.y(), shown.centre.y() + 20);
    // A hidden wanted dot hides the shown one, whatever the distance.
    EXPECT_FALSE(MoveSkyPlotDot(shown, {}).visible);
}

TEST(SkyPlot, TheLinkMovesTheDotFromMountAndProgramReplies)
{
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    ControllerLink link(params, texts, view);
    // The seventh and eighth fields are azimuth 180 and altitude 45, the same place as the "south
    // at 45" row above.
    link.ApplyStatusPairs(QStringLiteral("mount_state=3/2/1/0/5.5/-20.25/180/45/2461023.5"));
    EXPECT_TRUE(link.scopeDot().visible);
    EXPECT_NEAR(link.scopeDot().centre.y(), 930 + 375, 1e-6);
    EXPECT_EQ(link.scopeDot().colour, qRgb(192, 255, 192));
    EXPECT_GT(view.cellChanges[QStringLiteral("shpScopePos")], 0);
    // Parked: cyan.
    link.ApplyStatusPairs(QStringLiteral("mount_state=3/1/1/0/5.5/-20.25/180/45/2461023.5"));
    EXPECT_EQ(link.scopeDot().colour, qRgb(128, 255, 255));
    // No horizontal position: hidden.
    link.ApplyStatusPairs(QStringLiteral("mount_state=3/2/1/0/5.5/-20.25/-1000/45/2461023.5"));
    EXPECT_FALSE(link.scopeDot().visible);
    // Shows the dot again first, so that the unknown state after it is what hides it.
    link.ApplyStatusPairs(QStringLiteral("mount_state=3/2/1/0/5.5/-20.25/90/10/2461023.5"));
    EXPECT_TRUE(link.scopeDot().visible);
    link.ApplyStatusPairs(QStringLiteral("mount_state=?"));
    EXPECT_FALSE(link.scopeDot().visible);
}

} // namespace
