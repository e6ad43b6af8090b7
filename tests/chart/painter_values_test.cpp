// Pure computations of the painter: grid list, star-size shift, sky colour, detail level
// and the label thresholds.
#include "chart/painter/chartpainter.h"
#include "chart/painter/gridlist.h"
#include "chart/painter/labellimits.h"
#include "chart/painter/skycolours.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor::chart;

namespace {
constexpr double kPiD = 3.141592653589793;
// Angles are passed to the painter in radians, while the tables below are written in degrees, so
// 180 becomes pi here.
double deg(double d)
{
    return d * kPiD / 180.0;
}
GridWalkInput gridInput()
{
    GridWalkInput in;
    in.scale = 10000;
    in.centreX = 15000;
    in.centreY = 10000;
    in.width = 30000;
    in.height = 20000;
    in.measure = [](const QString &) { return QSizeF(600, 200); };
    return in;
}
// The point list is a view over the vector's memory. Taking the vector by value keeps that memory
// alive until the walk has returned, even when the caller passes a braced list.
GridWalkResult walk(std::vector<double> values, GridWalkInput in = gridInput())
{
    PointList l{std::span<const double>(values)};
    return InterpretGridList(l, in);
}
} // namespace

TEST(PainterGrid, LabelTexts)
{
    // Twelve hours make pi, so 6.5 * pi / 12 must print as "6h30m". The rows also fix that zero
    // minutes stay when seconds follow, that the minus sign survives when the whole degrees are 0,
    // and that a positive angle gets no plus sign.
    struct Row {
        const char *name;
        bool hours;
        double angle;
        const char *text;
    } rows[] = {
        {"6 h", true, 6 * kPiD / 12, "6h"},
        {"6 h 30 m", true, (6.5) * kPiD / 12, "6h30m"},
        {"6 h 0 m 15 s", true, (6 + 15.0 / 3600) * kPiD / 12, "6h0m15s"},
        {"-30 15", false, -deg(30.25), "-30°15'"},
        {"-0 30", false, -deg(0.5), "-0°30'"},
        {"+45", false, deg(45), "45°"},
        {"12 5 30", false, deg(12 + 5.0 / 60 + 30.0 / 3600), "12°5'30\""},
    };
    for (const Row &r : rows)
        EXPECT_EQ((r.hours ? GridHoursText(r.angle) : GridDegreesText(r.angle)).toStdString(), std::string(r.text)) << r.name;
}

TEST(PainterGrid, SegmentsNeedOneEndInThePlaneSquare)
{
    // Pen lifts at -1000; a segment with both ends outside the square is not drawn even across the field.
    const GridWalkResult r = walk({0.0, 0.0, 0.5, 0.5, -1000, -1.5, 0.0, 1.5, 0.0, -1000, 0.9, 0.0, 1.2, 0.0});
    ASSERT_EQ(r.segments.size(), 2u);
    // Plane (0.5, 0.5) lands at (20000, 5000): x is added to the centre, but y is subtracted,
    // because plane y grows upwards and picture y downwards.
    EXPECT_FLOAT_EQ(r.segments[0].x2, 0.5f * 10000 + 15000);
    EXPECT_FLOAT_EQ(r.segments[0].y2, 10000 - 0.5f * 10000);
    EXPECT_FLOAT_EQ(r.segments[1].x1, 0.9f * 10000 + 15000);
    EXPECT_FALSE(r.segments[0].equatorColour);
}

TEST(PainterGrid, EquatorColourFollowsTheEquatorSetting)
{
    for (bool on : {false, true}) {
        GridWalkInput in = gridInput();
        in.equatorColourOn = on;
        // The second marker changes the colour back without lifting the pen, so the line from 0.1
        // to 0.2 is still drawn and counts as the second segment.
        const GridWalkResult r = walk({-1011, 0.0, 0.0, 0.1, 0.0, -1010, 0.2, 0.0}, in);
        ASSERT_EQ(r.segments.size(), 2u);
        EXPECT_EQ(r.segments[0].equatorColour, on);
        EXPECT_FALSE(r.segments[1].equatorColour);
    }
}

TEST(PainterGrid, LabelsNeedAnAnchorAndUseItOnce)
{
    // No point on the picture yet: dropped. Then a point, a centred label, and a second
    // request for the same anchor: dropped.
    const GridWalkResult r = walk({-1001, 1.0, 0.0, 0.0, -1003, deg(10), -1002, deg(20), -1000, -1004, deg(5)});
    ASSERT_EQ(r.labels.size(), 1u);
    EXPECT_EQ(r.labels[0].kind, 0);
    EXPECT_EQ(r.labels[0].text, QStringLiteral("10°"));
    // Half the label width is taken off the anchor: 15000 - 600 / 2 = 14700. The y value stays at
    // the anchor's own height for this centred kind.
    EXPECT_DOUBLE_EQ(r.labels[0].x, 15000 - 300);
    EXPECT_DOUBLE_EQ(r.labels[0].y, 10000);
}

TEST(PainterGrid, LabelPlacementClamps)
{
    // The expected values come from the unclamped place. X = 1.499 is picture x 29990, so a
    // centred label would start at 29690 and run past the edge; it is moved back to 29400. The
    // label beside its point keeps 200 more, giving 29200. Y = 0.999 is picture y 10, pushed down
    // to 200.
    struct Row {
        const char *name;
        double X, Y;
        double marker;
        double x, y;
    } rows[] = {
        {"beside, near the right edge", 1.499, 0.0, -1002, 30000 - 600 - 200, 10000 - 100},
        {"centred, near the right edge", 1.499, 0.0, -1003, 30000 - 600, 10000},
        {"centred, at the left edge", -1.5, 0.0, -1003, 0, 10000},
        {"near the top", 0.0, 0.999, -1003, 15000 - 300, 200},
        {"near the bottom", 0.0, -0.999, -1003, 15000 - 300, 20000 - 400},
    };
    for (const Row &r : rows) {
        const GridWalkResult g = walk({r.X, r.Y, r.marker, deg(10)});
        ASSERT_EQ(g.labels.size(), 1u) << r.name;
        EXPECT_NEAR(g.labels[0].x, r.x, 0.5) << r.name;
        EXPECT_NEAR(g.labels[0].y, r.y, 0.5) << r.name;
    }
}

// A field frame narrower than the picture (a square field on a wide picture) masks the rest:
// a label stays wholly inside the frame, not cut at its edge.
TEST(PainterGrid, LabelsStayInsideTheFieldFrame)
{
    GridWalkInput in = gridInput();
    in.frame = QRectF(QPointF(5000, 1000), QPointF(25000, 19000));
    // The anchors lie outside the frame, or so close to it that the label would cross it, yet
    // still on the picture. X = -1.2 is picture x 3000 and the label moves to 5000; Y = 0.95 is
    // picture y 500 and the label moves to 1200. A label is shifted here, not dropped.
    struct Row {
        const char *name;
        double X, Y;
        double marker;
        double x, y;
    } rows[] = {
        {"centred, left of the frame", -1.2, 0.0, -1003, 5000, 10000},
        {"beside, right of the frame", 0.99, 0.0, -1004, 25000 - 600 - 200, 10000 - 100},
        {"centred, above the frame", 0.0, 0.95, -1003, 15000 - 300, 1000 + 200},
        {"centred, below the frame", 0.0, -0.95, -1003, 15000 - 300, 19000 - 400},
    };
    for (const Row &r : rows) {
        const GridWalkResult g = walk({r.X, r.Y, r.marker, deg(-15.25)}, in);
        ASSERT_EQ(g.labels.size(), 1u) << r.name;
        EXPECT_NEAR(g.labels[0].x, r.x, 0.5) << r.name;
        EXPECT_NEAR(g.labels[0].y, r.y, 0.5) << r.name;
        EXPECT_GE(g.labels[0].x, in.frame.left()) << r.name;
        EXPECT_LE(g.labels[0].x + 600, in.frame.right()) << r.name;
    }
}

TEST(PainterGrid, SixtyFifthLabelIsDropped)
{
    std::vector<double> v;
    // Each request gets a fresh point before it, since an anchor serves one label. Without that
    // the repeats would be dropped for lack of an anchor and the limit of 64 would not be reached.
    for (int i = 0; i < 70; ++i) {
        v.insert(v.end(), {0.0, 0.0, -1003, deg(i)});
    }
    const GridWalkResult r = walk(v);
    EXPECT_EQ(r.labels.size(), 64u);
    // The first 64 requests win, for angles 0 to 63 degrees, and the remaining 6 are counted as
    // dropped. That is why the last kept text is 63°.
    EXPECT_EQ(r.droppedLabels, 6);
    EXPECT_EQ(r.labels.back().text, QStringLiteral("63°"));
}

TEST(PainterValues, AutoStarSizeShift)
{
    // Some rows differ in a single input, to isolate its effect. For the same catalogue and field,
    // 1000, 6000 and 12000 stars give 4, 3 and 2, and an aspect of 1.0 in place of 1.5 lowers -4
    // to -5.
    struct Row {
        const char *name;
        std::int16_t db;
        double fieldDeg;
        float area;
        std::int32_t stars;
        float aspect;
        std::int16_t fallback;
        int expected;
    } rows[] = {
        {"Tycho-2 at 0.4 degree", 4, 0.4, 1e6f, 5000, 1.5f, 0, 5},
        {"CMC15 at 1.5 degree", 32, 1.5, 1e9f, 1000, 1.5f, 0, 4},
        {"CMC15 with 6000 stars", 32, 1.5, 1e9f, 6000, 1.5f, 0, 3},
        {"CMC15 with 12000 stars", 32, 1.5, 1e9f, 12000, 1.5f, 0, 2},
        {"SAO small picture wide field few stars", 1, 30, 4e6f, 50, 1.5f, 0, -4},
        {"same, square picture", 1, 30, 4e6f, 50, 1.0f, 0, -5},
        {"fallback ignores the catalogue", 4, 0.4, 1e9f, 1000, 1.5f, -1, 0},
        {"GCVS narrow field", 19, 1.0, 1e9f, 1000, 1.5f, 0, 4},
    };
    for (const Row &r : rows) {
        StarSizeShiftInput in;
        // Both sides are the root of the area, so their product gives the area back. The shape of
        // the picture goes in separately through picAspect and need not agree with these sides.
        in.width = std::sqrt(r.area);
        in.height = std::sqrt(r.area);
        in.starDatabase = r.db;
        in.fieldMax = float(deg(r.fieldDeg));
        in.chartStarCount = r.stars;
        in.picAspect = r.aspect;
        in.starCatalogueFallback = r.fallback;
        EXPECT_EQ(AutoStarSizeShift(in), r.expected) << r.name;
    }
}

TEST(PainterValues, SkyBrightnessColour)
{
    // The index fills blue first and then green: 300 gives full blue and 300 - 256 = 44 green,
    // while 600 leaves both at 255 and red at 0. With the sun 9 degrees down, a day index of 126
    // is halved to 63. A full moon at 20 degrees adds 50, making 113, but the sum may not pass the
    // day index.
    struct Row {
        const char *name;
        double sun, moon, phase;
        int day, night;
        bool moonOn;
        QRgb colour;
    } rows[] = {
        {"sun 9 degrees down", -deg(9), -1, 0, 126, 0, true, qRgb(0, 0, 63)},
        {"full daylight, index 600", deg(10), -1, 0, 600, 0, true, qRgb(0, 255, 255)},
        {"deep night", -deg(30), -1, 0, 126, 0, true, qRgb(0, 0, 0)},
        {"index 300 is past blue", deg(10), -1, 0, 300, 0, true, qRgb(0, 44, 255)},
        {"moon below the horizon adds nothing", -deg(9), -deg(1), 1, 126, 0, true, qRgb(0, 0, 63)},
        {"full moon up", -deg(9), deg(20), 1, 126, 0, true, qRgb(0, 0, 113)},
        {"moon light limited to the day index", -deg(1), deg(20), 1, 126, 0, true, qRgb(0, 0, 126)},
        {"moon switched off", -deg(9), deg(20), 1, 126, 0, false, qRgb(0, 0, 63)},
    };
    // Setting the alpha bits on both sides leaves only red, green and blue to be compared.
    for (const Row &r : rows)
        EXPECT_EQ(SkyBrightnessColour(r.sun, r.moon, r.phase, r.day, r.night, r.moonOn) | 0xFF000000u, r.colour | 0xFF000000u)
            << r.name;
}

TEST(PainterValues, DetailLevel)
{
    // The limit is built as a float because the field is passed as one. The exact value must stay
    // at level 0, and nextafter gives the very next float, which must already be level 1.
    const float ninth = float(3.14159265359 / 9.0);
    struct Row {
        const char *name;
        float w, h, field;
        int level;
    } rows[] = {
        {"small picture, 10 degrees", 5000, 5000, float(deg(10)), 1},
        {"larger picture, 10 degrees", 6000, 6000, float(deg(10)), 0},
        {"exactly 20 degrees", 30000, 20000, ninth, 0},
        {"just above 20 degrees", 30000, 20000, std::nextafter(ninth, 1.0f), 1},
        {"60 degrees", 30000, 20000, float(deg(60)), 2},
        {"100 degrees", 30000, 20000, float(deg(100)), 3},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ChartDetailLevel(r.w, r.h, r.field), r.level) << r.name;
}

namespace {
// Builds n stars for each {size, n} pair, in the order given. The size goes into Attribute1, the
// one value that differs between the objects.
std::vector<vur::ChartObject> stars(std::initializer_list<std::pair<int, int>> sizeCounts)
{
    std::vector<vur::ChartObject> v;
    for (auto [size, n] : sizeCounts)
        for (int i = 0; i < n; ++i) {
            vur::ChartObject o;
            o.Kind = 0;
            o.Attribute1 = std::int16_t(size);
            v.push_back(o);
        }
    return v;
}
// Kind and catalogue are the same for each object, so a result can depend only on the magnitudes
// and their counts.
std::vector<vur::ChartObject> deepSky(std::initializer_list<std::pair<float, int>> magCounts)
{
    std::vector<vur::ChartObject> v;
    for (auto [mag, n] : magCounts)
        for (int i = 0; i < n; ++i) {
            vur::ChartObject o;
            o.Kind = 8;
            o.Catalogue = 11;
            o.Magnitude = mag;
            v.push_back(o);
        }
    return v;
}
} // namespace

TEST(PainterValues, StarLabelLimit)
{
    // The maximum is 50 labels. Sizes 25 and 24 make 40 stars; 12 more give 52, close enough to
    // take size 23, whereas 30 more give 70 and the limit stays at 24.
    struct Row {
        const char *name;
        std::vector<vur::ChartObject> objects;
        int expected;
    } rows[] = {
        {"no stars", {}, 1},
        {"all fit: lowest populated", stars({{25, 10}, {20, 5}}), 20},
        {"overflow far past the maximum keeps the earlier", stars({{25, 10}, {24, 30}, {23, 30}}), 24},
        {"overflow just past the maximum takes it", stars({{25, 10}, {24, 30}, {23, 12}}), 23},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ComputeStarLabelLimit(r.objects, 50, {}), r.expected) << r.name;
}

TEST(PainterValues, DeepSkyLabelLimit)
{
    // Magnitudes are counted in whole classes named by their upper end: 4.5 falls in 5, 7.5 in 8
    // and 11.2 in 12. With a maximum of 50, a total of 60 still takes class 8, but 75 falls back
    // to 5.
    struct Row {
        const char *name;
        std::vector<vur::ChartObject> objects;
        float expected;
    } rows[] = {
        {"nothing", {}, 1},
        {"all fit", deepSky({{4.5f, 10}, {11.2f, 5}}), 12},
        {"small excess takes the class", deepSky({{4.5f, 30}, {7.5f, 30}}), 8},
        {"large excess keeps the earlier", deepSky({{4.5f, 30}, {7.5f, 45}}), 5},
        {"missing magnitudes count in class 30", deepSky({{-1000.0f, 3}}), 30},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ComputeDeepSkyLabelLimit(r.objects, 50, {}, {}), r.expected) << r.name;
}
