// Field markers, user frames and reference marks drawn on a real picture, checked by pixels.
#include "chart/fieldmarkers/fieldmarkerdrawing.h"
#include "layers_testchart.h"

#include <gtest/gtest.h>

using namespace qor::chart;
using namespace qor::chart::test;

namespace {

constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);

FieldMarkerSizes circle(double widthDeg, const QString &label = QString())
{
    FieldMarkerSizes z;
    z.Width[0] = float(widthDeg * kDeg);
    z.Label[0] = label;
    return z;
}

// Text is drawn smoothed: a grey-to-white pixel (all channels lit) marks the label colour.
bool anyWhitish(const TestChart &c, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const QRgb p = c.px(x, y);
            if (qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) > 100)
                return true;
        }
    return false;
}

} // namespace

TEST(FieldMarkerDrawing, HalfWidthAngleOfAGnomonicChart)
{
    TestChart c(400, 300, 4.0);
    const double expected = 2.0 * std::atan(0.5 * std::tan(2.0 * kDeg));
    EXPECT_NEAR(HalfWidthAngle(c.context()), expected, 1e-9);
}

TEST(FieldMarkerDrawing, EyepieceCircleWithLabelAndCentreCross)
{
    TestChart c(400, 300, 4.0);
    FieldMarkerSettings fm;
    fm.Fm_show_fm_center = 1;
    // A 1° circle on a 4° chart: radius W * 1° / d / 4 = 50 pixels.
    const auto state = DrawFieldMarkers(c.context(), circle(1.0, QStringLiteral("Oculaire 25")), fm, {});
    EXPECT_TRUE(c.near(250, 150, kRed));
    EXPECT_TRUE(c.near(150, 150, kRed));
    EXPECT_TRUE(c.near(200, 100, kRed));
    EXPECT_TRUE(c.near(200, 200, kRed));
    EXPECT_FALSE(c.near(225, 150, kRed, 3)) << "inside the circle";
    EXPECT_TRUE(anyWhitish(c, 160, 70, 240, 99)) << "label above the circle";
    EXPECT_FALSE(anyWhitish(c, 160, 201, 240, 299)) << "no label below";
    // The label was printed, so the centre cross takes the label colour.
    EXPECT_EQ(c.px(203, 147), kWhite);
    EXPECT_EQ(c.px(197, 153), kWhite);
    EXPECT_TRUE(state.buttonsUpdated);
    EXPECT_EQ(state.buttonEnabled, (std::array<bool, 3>{true, false, false}));
    EXPECT_FALSE(state.exportEnabled);
}

TEST(FieldMarkerDrawing, MarkersLargerOrSmallerThanDrawable)
{
    struct Row {
        const char *name;
        FieldMarkerSizes sizes;
        bool drawn;
    } rows[] = {
        {"circle wider than the field", circle(5.0), false},
        {"circle under two pixels", circle(0.03), false},
        {"rectangle wider and higher", [] { FieldMarkerSizes z; z.Width[0] = float(5 * kDeg); z.Height[0] = float(4 * kDeg); return z; }(), false},
        {"rectangle only wider", [] { FieldMarkerSizes z; z.Width[0] = float(5 * kDeg); z.Height[0] = float(1 * kDeg); return z; }(), true},
    };
    for (const Row &r : rows) {
        TestChart c(400, 300, 4.0);
        FieldMarkerSettings fm;
        fm.Fm_show_fm_center = 1;
        const auto state = DrawFieldMarkers(c.context(), r.sizes, fm, {});
        EXPECT_EQ(c.count(kRed) > 0, r.drawn) << r.name;
        EXPECT_TRUE(state.buttonEnabled[0]) << r.name;
        if (!r.drawn) {
            EXPECT_EQ(c.px(203, 147), qRgb(192, 192, 192)) << r.name << ": light-grey centre cross";
        }
    }
}

TEST(FieldMarkerDrawing, NothingDefinedDrawsNothing)
{
    TestChart c(200, 150, 4.0);
    FieldMarkerSettings fm;
    fm.Fm_show_fm_center = 1;
    const auto state = DrawFieldMarkers(c.context(), FieldMarkerSizes{}, fm, {});
    EXPECT_EQ(c.count(qRgb(0, 0, 0)), 200 * 150);
    EXPECT_EQ(state.buttonEnabled, (std::array<bool, 3>{false, false, false}));
}

TEST(FieldMarkerDrawing, RotatedRectangleAndItsColour)
{
    TestChart c(400, 300, 4.0);
    FieldMarkerSettings fm;
    fm.Fm_ccd_dms_rota = 90.0f;
    fm.Fm_show_fm_center = 1;
    FieldMarkerSizes z;
    z.Width[1] = float(1.0 * kDeg); // rw = 50 px
    z.Height[1] = float(0.4 * kDeg); // rh = 20 px
    DrawFieldMarkers(c.context(), z, fm, {});
    // Turned a quarter: the long side is vertical.
    EXPECT_TRUE(c.near(200 + 20, 150 + 50, kGreen));
    EXPECT_TRUE(c.near(200 - 20, 150 - 50, kGreen));
    EXPECT_FALSE(c.near(250, 170, kGreen, 2)) << "the unrotated corner stays empty";
    // A rectangle gives the centre cross its own colour.
    EXPECT_EQ(c.px(203, 147), kGreen);
}

TEST(FieldMarkerDrawing, PaintingAroundTheLargestMarker)
{
    TestChart c(400, 300, 4.0);
    FieldMarkerSettings fm;
    fm.Fm_fill_around = 1;
    FieldMarkerSizes z = circle(1.0);
    z.Width[1] = float(0.5 * kDeg); // a smaller circle inside is not the largest
    DrawFieldMarkers(c.context(), z, fm, {});
    const QRgb around = c.colours[2] | 0xFF000000u;
    EXPECT_EQ(c.px(10, 10), around);
    EXPECT_EQ(c.px(390, 290), around);
    EXPECT_EQ(c.px(270, 150), around);
    EXPECT_EQ(c.px(200, 150), qRgb(0, 0, 0)) << "inside the largest marker";
    EXPECT_EQ(c.px(235, 150), qRgb(0, 0, 0)) << "between the two circles";
}

TEST(FieldMarkerDrawing, OffAxisGuideSensorAndSweepCircles)
{
    TestChart c(400, 300, 4.0);
    FieldMarkerSettings fm;
    fm.Fm_ccd_guide = 1;
    fm.Fm_show_gc_center = 1;
    fm.Fm_display_gc_circles = 1;
    FieldMarkerSizes z;
    z.Width[0] = float(1.0 * kDeg);
    z.Height[0] = float(0.6 * kDeg);
    z.GuiderShiftX = float(0.5 * kDeg); // half-angle: the full offset is 100 px
    z.GuiderShiftY = 0.0f;
    z.GuiderWidth = float(0.3 * kDeg);  // half width 15 px
    z.GuiderHeight = float(0.3 * kDeg);
    DrawFieldMarkers(c.context(), z, fm, {});
    EXPECT_TRUE(c.near(285, 150, kRed));
    EXPECT_TRUE(c.near(315, 150, kRed));
    EXPECT_TRUE(c.near(300, 135, kRed));
    EXPECT_EQ(c.px(302, 148), kRed) << "cross at the guide centre";
    EXPECT_GT(c.count(qRgb(179, 0, 0)), 20) << "dotted sweep circles at 70% of the colour";
}

TEST(FieldMarkerDrawing, UserFrameTurnsWithItsRotation)
{
    constexpr double halfPi = 1.570796326795;
    struct Row {
        const char *name;
        double rotation;
        std::int16_t mirror;
        bool widthAlongX;
    } rows[] = {
        {"rotation 0", 0.0, 0, true},
        {"quarter turn", halfPi, 0, false},
        {"quarter turn mirrored both ways", halfPi, 3, false},
    };
    for (const Row &r : rows) {
        TestChart c(400, 300, 4.0);
        c.view.MirrorBits = r.mirror;
        const QRgb colour = qRgb(255, 0, 255);
        const int drawn = DrawUserFrame(c.context(), 3000, 2250, float(1 * kDeg), float(0.4 * kDeg), r.rotation,
                                        colour, 0, QStringLiteral("Cadre"), halfPi, {});
        EXPECT_EQ(drawn, 1) << r.name;
        if (r.widthAlongX) {
            EXPECT_TRUE(c.near(250, 150, colour)) << r.name;
            EXPECT_FALSE(c.near(200, 100, colour, 2)) << r.name;
        } else {
            EXPECT_TRUE(c.near(200, 100, colour)) << r.name;
            EXPECT_FALSE(c.near(250, 150, colour, 2)) << r.name;
        }
        EXPECT_EQ(c.px(207, 150), colour) << r.name << ": centre cross";
        EXPECT_EQ(c.labels.queueCount(), 1) << r.name;
    }
    TestChart c(400, 300, 4.0);
    EXPECT_EQ(DrawUserFrame(c.context(), 3000, 2250, float(0.01 * kDeg), float(1 * kDeg), 0, kRed, 0,
                            QStringLiteral("x"), halfPi, {}),
              0);
    EXPECT_EQ(c.labels.queueCount(), 0);
    EXPECT_EQ(c.count(kRed), 0);
}

TEST(FieldMarkerDrawing, ReferenceMarkColouredByAltitude)
{
    struct Row {
        const char *name;
        double altitude;
        QRgb colour;
    } rows[] = {
        {"high", 25.0, qRgb(0, 255, 0)},
        {"exactly 20 degrees", 20.0, qRgb(255, 255, 100)},
        {"low", 5.0, qRgb(255, 255, 100)},
        {"exactly on the horizon", 0.0, qRgb(128, 128, 0)},
        {"below", -3.0, qRgb(128, 128, 0)},
    };
    for (const Row &r : rows) {
        TestChart c(400, 300, 4.0);
        const LayerContext ctx = c.context();
        DrawReferenceMark(ctx, c.view.CentreRA, c.view.CentreDE, QStringLiteral("Véga"),
                          [&](double, double) { return r.altitude; });
        EXPECT_TRUE(c.near(214, 150, r.colour)) << r.name;
        EXPECT_TRUE(c.near(186, 150, r.colour)) << r.name;
    }
    TestChart c(400, 300, 4.0);
    // 2.5° east of the centre lies outside a 4° picture: nothing, though the ring would reach in.
    DrawReferenceMark(c.context(), c.view.CentreRA + 2.3 * kDeg, c.view.CentreDE, QStringLiteral("x"),
                      [](double, double) { return 30.0; });
    EXPECT_EQ(c.count(qRgb(0, 255, 0)), 0);
}
