// Field markers, user frames and reference marks drawn on a real picture, checked by pixels.
#include "chart/fieldmarkers/fieldmarkerdrawing.h"
#include "layers_testchart.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qor::chart;
using namespace qor::chart::test;

namespace {

// Outline colours of the first and second marker, and the label colour. qRgb sets full opacity,
// which a comparison with a whole pixel value needs.
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kGreen = qRgb(0, 255, 0);
constexpr QRgb kWhite = qRgb(255, 255, 255);

// Takes the full diameter in degrees. Only the width is set: a marker without a height is drawn as
// a circle, one with both as a rectangle.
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
    // Both ends of the area are included.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const QRgb p = c.px(x, y);
            // A pure red or green outline has two channels at 0, so it cannot be mistaken for
            // label text.
            if (qRed(p) > 100 && qGreen(p) > 100 && qBlue(p) > 100)
                return true;
        }
    return false;
}

} // namespace

// The expected angle is built from the tangent of half the field. For a 4 degree chart it is about
// 2.0006 degrees, slightly more than the plain half, because the gnomonic scale grows away from
// the centre.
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
    // The picture centre is (200, 150), so a radius of 50 pixels puts the circle at these four
    // points.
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
    // The buttons follow the markers that have a size: here only the first one.
    EXPECT_TRUE(state.buttonsUpdated);
    EXPECT_EQ(state.buttonEnabled, (std::array<bool, 3>{true, false, false}));
    EXPECT_FALSE(state.exportEnabled);
}

// The limits on both sides: a 0.03 degree circle has a radius of 400 x 0.03 / 2 / 4 = 1.5 pixels,
// too small to draw, and a 5 degree circle lies wholly outside the 4 degree picture. A rectangle
// is dropped only when it exceeds the picture both ways, since otherwise two of its sides still
// cross it.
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
        // The button depends on the marker being defined, not on its being drawn, so it stays
        // enabled in these rows.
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
    // The whole picture stays black: with no marker defined, even the centre cross that was asked
    // for is left out.
    EXPECT_EQ(c.count(qRgb(0, 0, 0)), 200 * 150);
    EXPECT_EQ(state.buttonEnabled, (std::array<bool, 3>{false, false, false}));
}

TEST(FieldMarkerDrawing, RotatedRectangleAndItsColour)
{
    TestChart c(400, 300, 4.0);
    FieldMarkerSettings fm;
    // This rotation belongs to the second marker; the first one takes its own from Fm_ccd_rot.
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
    // The chart colour is compared with opaque pixels, so its alpha byte is filled in first.
    const QRgb around = c.colours[2] | 0xFF000000u;
    EXPECT_EQ(c.px(10, 10), around);
    EXPECT_EQ(c.px(390, 290), around);
    // 70 pixels from the centre, beyond the 50 pixel radius of the larger circle.
    EXPECT_EQ(c.px(270, 150), around);
    EXPECT_EQ(c.px(200, 150), qRgb(0, 0, 0)) << "inside the largest marker";
    // 35 pixels from the centre, between the radii of 25 and 50. Painting around the smaller
    // circle by mistake would colour this point.
    EXPECT_EQ(c.px(235, 150), qRgb(0, 0, 0)) << "between the two circles";
}

// The painting around the largest marker stays outside it even where the marker's own
// label crosses the outline (a turned CCD frame's edge runs through the label): inside, the
// chart is left as it was; outside, everything is painted but the label, printed last.
TEST(FieldMarkerDrawing, PaintingAroundNeverEntersTheMarker)
{
    // A 36 x 24 mm sensor on a 400 mm telescope: 2 atan(18/400) by 2 atan(12/400).
    const double widthDeg = 2.0 * std::atan(18.0 / 400.0) / kDeg;
    // The frame comes to about 5.15 by 3.44 degrees, so it fits inside the 10 by 7.5 degree
    // picture at both rotations.
    const double heightDeg = 2.0 * std::atan(12.0 / 400.0) / kDeg;
    struct Row {
        const char *name;
        float rotation;
    } rows[] = {
        {"CCD turned by 20 degrees", 20.0f},
        {"CCD not turned", 0.0f},
    };
    for (const Row &r : rows) {
        // 10-degree field on M42.
        TestChart c(800, 600, 10.0, 83.82, -5.39);
        // A background with three different channel values can be told from the painting as well
        // as from the grey of the label, so an altered pixel is recognised.
        const QRgb sky = qRgb(10, 20, 30);
        c.image.fill(sky);
        FieldMarkerSettings fm;
        fm.Fm_fill_around = 1;
        fm.Fm_display_fm_label = 1;
        fm.Fm_ccd_rot = r.rotation;
        FieldMarkerSizes z;
        z.Width[0] = float(widthDeg * kDeg);
        z.Height[0] = float(heightDeg * kDeg);
        z.Label[0] = QStringLiteral("CCD 400 mm");
        FieldMarkerDrawOptions options;
        options.font.size = 10.0f;
        DrawFieldMarkers(c.context(), z, fm, options);

        const double d = HalfWidthAngle(c.context());
        // Half sizes of the frame, about 206 by 137 pixels, worked out here independently of the
        // drawing code.
        const double rw = 800.0 * z.Width[0] / d / 4.0, rh = 800.0 * z.Height[0] / d / 4.0; // pixels
        const double a = r.rotation * kDeg;
        const QRgb around = c.colours[2] | 0xFF000000u;
        // The first three count faults and must end at 0; label counts bright text pixels and must
        // not.
        int insidePainted = 0, insideChanged = 0, outsideLeft = 0, label = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const double u0 = x - 400.0, v0 = y - 300.0;
                // Turns the pixel's offset from the centre back into the frame's own axes. The
                // absolute values fold the four quarters into one, so a single comparison with the
                // half sizes decides between inside and outside.
                const double u = std::abs(u0 * std::cos(a) - v0 * std::sin(a));
                const double v = std::abs(u0 * std::sin(a) + v0 * std::cos(a));
                const QRgb p = c.px(x, y);
                // The label is white, smoothed into the painting's blue.
                const bool ink = qRed(p) == qGreen(p) && qRed(p) > 0 && qBlue(p) >= qRed(p);
                label += ink && qRed(p) > 100;
                // The margin of 3 pixels on either side of the edge keeps the outline and its
                // smoothing out of both counts.
                if (u < rw - 3 && v < rh - 3) {
                    // Counted inside the label area too: the label may cross the frame there, but
                    // the painting may not.
                    insidePainted += p == around;
                    // A turned frame reaches into its label, above the unturned top edge.
                    const bool labelBox = std::abs(u0) < 60 && v0 > -rh - 25 && v0 < -rh + 2;
                    insideChanged += p != sky && !labelBox;
                } else if ((u > rw + 3 || v > rh + 3) && !ink && p != around) {
                    // Text pixels are left out, since the label is printed over the painting.
                    ++outsideLeft;
                }
            }
        EXPECT_EQ(insidePainted, 0) << r.name << ": painted inside the marker";
        EXPECT_EQ(insideChanged, 0) << r.name;
        EXPECT_EQ(outsideLeft, 0) << r.name << ": left unpainted around the marker";
        // Fails if the label was covered by the painting or not printed at all.
        EXPECT_GT(label, 20) << r.name << ": the label is printed over the painting";
    }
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
    // With no vertical shift the guide sensor stays level with the centre, 100 pixels to the right
    // at (300, 150). Its half size of 15 pixels gives the edges at 285, 315 and 135 checked below.
    z.GuiderShiftY = 0.0f;
    z.GuiderWidth = float(0.3 * kDeg);  // half width 15 px
    z.GuiderHeight = float(0.3 * kDeg);
    DrawFieldMarkers(c.context(), z, fm, {});
    EXPECT_TRUE(c.near(285, 150, kRed));
    EXPECT_TRUE(c.near(315, 150, kRed));
    EXPECT_TRUE(c.near(300, 135, kRed));
    EXPECT_EQ(c.px(302, 148), kRed) << "cross at the guide centre";
    // 70% of 255 is 178.5, rounded to 179. This shade differs from the full red of the outlines,
    // so only the sweep circles are counted.
    EXPECT_GT(c.count(qRgb(179, 0, 0)), 20) << "dotted sweep circles at 70% of the colour";
}

// The frame is 100 by 40 pixels, so its long half reaches 50 pixels either across or upwards.
// Mirroring both ways equals a half turn, which leaves a frame turned by a quarter still upright.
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
        // The position is given in units of 15 to a pixel: 3000 / 15 = 200 and 2250 / 15 = 150,
        // the picture centre.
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
        // The label is queued for later printing, not drawn with the frame.
        EXPECT_EQ(c.labels.queueCount(), 1) << r.name;
    }
    TestChart c(400, 300, 4.0);
    // A width of 0.01 degree is a half width of 0.5 pixel. The frame is refused as too narrow
    // despite its ample height: the call returns 0, queues no label and paints nothing.
    EXPECT_EQ(DrawUserFrame(c.context(), 3000, 2250, float(0.01 * kDeg), float(1 * kDeg), 0, kRed, 0,
                            QStringLiteral("x"), halfPi, {}),
              0);
    EXPECT_EQ(c.labels.queueCount(), 0);
    EXPECT_EQ(c.count(kRed), 0);
}

// A frame record of the chart computation carries its line style in its fourth value.
TEST(FieldMarkerDrawing, UserFrameRecordKeepsItsLineStyle)
{
    constexpr double halfPi = 1.570796326795;
    struct Row {
        const char *name;
        std::int16_t style;
        bool gaps;
        // Limits for the longest unbroken run of coloured pixels. Runs of at most 2 mark a dotted
        // line and runs of 3 to 19 a dashed one, so the two styles cannot pass for each other.
        int longestRunMin, longestRunMax; // pixels
    } rows[] = {
        {"solid", 0, false, 81, 81},
        {"dotted", 1, true, 1, 2},
        {"dashed", 2, true, 3, 19},
    };
    for (const Row &r : rows) {
        TestChart c(400, 300, 4.0);
        vur::ChartObject o;
        // Kind 25 is a user frame. Its first three attributes are the red, green and blue of the
        // line, and Magnitude and SecondValue carry the width and the height in radians.
        o.Kind = 25;
        o.Attribute1 = 255;
        o.Attribute2 = 0;
        o.Attribute3 = 255;
        o.Attribute4 = r.style;
        o.Magnitude = float(1 * kDeg);
        o.SecondValue = float(0.4 * kDeg);
        std::memcpy(o.Designation, "Cadre", 5);
        ASSERT_EQ(DrawUserFrameRecord(c.context(), o, 3000, 2250, halfPi, {}), 1) << r.name;
        // The long sides lie 20 pixels above and below the centre, 100 pixels long.
        const QRgb colour = qRgb(255, 0, 255);
        int gaps = 0, run = 0, longest = 0;
        // These 81 columns stay 10 pixels short of the corners at 150 and 250, so the short sides
        // do not add to a run; a solid line gives exactly 81.
        for (int x = 160; x <= 240; ++x) {
            // Three rows are tried because rounding may move the line by a pixel, but the
            // tolerance is 0: a wider one would reach across the gaps and make a dotted line look
            // solid.
            const bool on = c.near(x, 130, colour, 0) || c.near(x, 129, colour, 0) || c.near(x, 131, colour, 0);
            gaps += !on;
            // A gap sets the run back to 0, so longest keeps the best stretch seen so far.
            run = on ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        EXPECT_EQ(gaps > 0, r.gaps) << r.name << ": " << gaps << " gaps";
        EXPECT_GE(longest, r.longestRunMin) << r.name;
        EXPECT_LE(longest, r.longestRunMax) << r.name;
    }
}

// Both limits belong to the lower class: exactly 20 degrees is coloured as low and exactly 0 as
// below the horizon. The altitude comes from a callback, so each row sets it directly, without a
// place or time.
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
        // The ring has a radius of 14 pixels around the centre at x = 200, so it is checked at 214
        // and 186.
        EXPECT_TRUE(c.near(214, 150, r.colour)) << r.name;
        EXPECT_TRUE(c.near(186, 150, r.colour)) << r.name;
    }
    TestChart c(400, 300, 4.0);
    // 2.5° east of the centre lies outside a 4° picture: nothing, though the ring would reach in.
    DrawReferenceMark(c.context(), c.view.CentreRA + 2.3 * kDeg, c.view.CentreDE, QStringLiteral("x"),
                      [](double, double) { return 30.0; });
    // An altitude of 30 degrees would give the bright green of a high mark, so that is the colour
    // to look for.
    EXPECT_EQ(c.count(qRgb(0, 255, 0)), 0);
}
