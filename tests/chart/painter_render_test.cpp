// Pixels of a rendered chart: Orion from Paris on a winter evening.
#include "painter_testchart.h"

#include <gtest/gtest.h>

using namespace qor::chart;
using namespace qor::chart::test;

namespace {
// Betelgeuse, Bellatrix and M42 (J2000).
constexpr double BetelgeuseRA = 88.7929, BetelgeuseDE = 7.4071;
constexpr double BellatrixRA = 81.2828, BellatrixDE = 6.3497;
constexpr double M42RA = 83.8221, M42DE = -5.3911;

// Searches the square of side 2 * radius + 1 around p, so radius 0 tests the single pixel. Points
// outside the image are skipped, and the alpha byte is forced on both sides so that only the
// colour is compared.
bool nearColour(const QImage &img, QPoint p, QRgb c, int radius)
{
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const QPoint q = p + QPoint(dx, dy);
            if (img.rect().contains(q) && (img.pixel(q) | 0xFF000000u) == (c | 0xFF000000u))
                return true;
        }
    return false;
}

TestChart orion()
{
    // The layers switched off below would put lines, fills or text over the pixels the tests read.
    TestChart t(83.8, 2.0, 30, 30);
    t.settings.Grid_displayed = 0;
    t.settings.Display_horizon = 0;
    t.settings.Milkyway_displayed = 0;
    t.settings.Solsys_label_names = 0;
    t.settings.Frames_label_names = 0;
    vur::ChartObject &b = t.add(BetelgeuseRA, BetelgeuseDE, 0, 1, "SAO 113271");
    // Attribute1 is the size class of a star and Attribute2 its index in the colour table, here 7
    // for red.
    b.Attribute1 = 22;
    b.Attribute2 = 7;
    b.Magnitude = 0.5f;
    vur::ChartObject &l = t.add(BellatrixRA, BellatrixDE, 0, 1, "SAO 112740");
    l.Attribute1 = 19;
    l.Attribute2 = 1;
    l.Magnitude = 1.6f;
    vur::ChartObject &m = t.add(M42RA, M42DE, 12, 11, "NGC 1976");
    m.Attribute1 = 650;
    m.Attribute2 = 650;
    m.Attribute3 = -1;
    // The Messier number, needed by the test that switches the tags on.
    m.Flags = 42;
    m.Magnitude = 4.0f;
    std::vector<double> &c = t.constellations;
    c.clear();
    t.addLine(BetelgeuseRA, BetelgeuseDE, BellatrixRA, BellatrixDE, c);
    // The mark -2000 follows the last stick-figure line.
    c.push_back(-2000);
    return t;
}
} // namespace

TEST(PainterRender, BetelgeuseDiscAtItsPositionInItsColour)
{
    TestChart t = orion();
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    const QPoint b = t.pixel(BetelgeuseRA, BetelgeuseDE);
    ASSERT_TRUE(t.image.rect().contains(b));
    EXPECT_EQ(t.at(b), qRgb(255, 0, 0)) << "colour class 7 is red";
    // Size class 22 + the automatic shift: a disc several pixels across, black beyond it.
    const int shift = p.state().StarSizeShift;
    // Follows the painter's own sizing: the class is moved by the shift chosen for this field,
    // then held within 1 to 25 before it indexes the table of disc sizes.
    const int cls = std::clamp(22 + shift, 1, 25);
    const int r = int(starDiscSizes()[std::size_t(cls)] / TestChart::Tpp);
    // Two pixels inside the edge and three beyond it leave room for rounding; max() falls back to
    // the centre when the disc is smaller than that.
    EXPECT_EQ(t.at(b + QPoint(std::max(r - 2, 0), 0)), qRgb(255, 0, 0));
    EXPECT_EQ(t.at(b + QPoint(r + 3, 0)), qRgb(0, 0, 0));
    EXPECT_EQ(t.at(t.pixel(BellatrixRA, BellatrixDE)), qRgb(0, 0, 255)) << "colour class 1 is blue";
}

TEST(PainterRender, StickFigurePassesBetweenTheStars)
{
    TestChart t = orion();
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    const QPoint a = t.pixel(BetelgeuseRA, BetelgeuseDE), b = t.pixel(BellatrixRA, BellatrixDE);
    const QRgb line = defaultChartColours()[3];
    // The samples stay away from both ends, where the star discs cover the line.
    for (double f : {0.3, 0.5, 0.7}) {
        const QPoint m(int(std::lround(a.x() + f * (b.x() - a.x()))), int(std::lround(a.y() + f * (b.y() - a.y()))));
        EXPECT_TRUE(nearColour(t.image, m, line, 1)) << "line at " << f;
    }
    // Well off the line, nothing in the line colour.
    const QPoint off((a.x() + b.x()) / 2, (a.y() + b.y()) / 2 + 40);
    // Forty pixels below the midpoint, so a match would mean stray line colour and not the line
    // itself.
    EXPECT_FALSE(nearColour(t.image, off, line, 3));
}

TEST(PainterRender, M42HasItsHatchedSymbolAndItsTag)
{
    TestChart t = orion();
    t.settings.Tag_messier = 1;
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    const QPoint m = t.pixel(M42RA, M42DE);
    const QRgb kind = kindColours()[12];
    EXPECT_TRUE(nearColour(t.image, m + QPoint(3, 0), kind, 0)) << "centre cross";
    // The first count covers the 31 x 31 pixels around the centre; the second looks at a strip
    // starting 60 pixels to the right, past the edge of the symbol, where hatching would have
    // escaped its circle.
    int hatch = 0, outside = 0;
    for (int dy = -15; dy <= 15; ++dy)
        for (int dx = -15; dx <= 15; ++dx)
            hatch += t.at(m + QPoint(dx, dy)) == qRgb(64, 64, 64);
    for (int dy = -15; dy <= 15; ++dy)
        for (int dx = 60; dx <= 90; ++dx)
            outside += t.at(m + QPoint(dx, dy)) == qRgb(64, 64, 64);
    EXPECT_GT(hatch, 40) << "the true-size circle is hatched";
    EXPECT_EQ(outside, 0) << "the hatch stays inside its circle";
    bool red = false;
    for (int dy = -16; dy <= 0; ++dy)
        for (int dx = -16; dx <= 0; ++dx)
            red = red || t.at(m + QPoint(dx, dy)) == qRgb(255, 0, 0);
    EXPECT_TRUE(red) << "the Messier tag's badge, upper left";
}

TEST(PainterRender, MilkyWayFillStaysInsideItsOutline)
{
    TestChart t(83.8, 2.0, 60, 60);
    t.settings.Grid_displayed = 0;
    t.settings.Display_horizon = 0;
    // The boundaries, circle and ecliptic could cross the band and cover the sampled pixels.
    t.settings.Constellation_boundaries_displayed = 0;
    t.settings.Field_circle = 0;
    t.settings.Solsys_ecliptic = 0;
    // A band between y = +0.1 and y = -0.1 drawn as two open curves, the second
    // running the other way so that both seed sides face the band.
    for (int i = -15; i <= 15; ++i)
        t.milkyWay.insert(t.milkyWay.end(), {i * 0.1, 0.1 + 0.01 * std::sin(i)});
    // Ends the first curve, so that its right end is not joined to the start of the second.
    t.milkyWay.push_back(-1000);
    for (int i = 15; i >= -15; --i)
        t.milkyWay.insert(t.milkyWay.end(), {i * 0.1, -0.1 + 0.01 * std::cos(i)});
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    const QRgb fill = defaultChartColours()[39];
    const int cx = 960, cy = 540;
    // Half the height of the band in pixels: 0.1 in chart coordinates times the scale, divided by
    // the picture units per pixel.
    const int band = int(0.1f * t.view.Scale / TestChart::Tpp); // the curves wave 0.01 about it
    EXPECT_EQ(t.at({cx, cy}), fill);
    EXPECT_EQ(t.at({cx - 500, cy + band / 2}), fill);
    int leaked = 0;
    // The scan starts 14 pixels clear of the nominal edge to allow for the wave and the width of
    // the outline. Any fill colour found beyond means that the fill got out.
    for (int y = 30; y < cy - band - 14; ++y)
        for (int x = 20; x < 1900; x += 7)
            leaked += t.at({x, y}) == fill;
    for (int y = cy + band + 14; y < 1050; ++y)
        for (int x = 20; x < 1900; x += 7)
            leaked += t.at({x, y}) == fill;
    EXPECT_EQ(leaked, 0);
}

TEST(PainterRender, GroundBelowTheHorizonIsFilled)
{
    // Looking south-east low on the horizon on the winter evening: the ground is filled up to the line.
    TestChart t(83.8, 2.0, 120, 120);
    // Moves the centre before addHorizon(), so the horizon is built for the view that is drawn.
    t.view.CentreRA = float(deg(60));
    t.view.CentreDE = float(deg(-40));
    t.addHorizon();
    t.settings.Grid_displayed = 0;
    t.settings.Milkyway_displayed = 0;
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    const QRgb ground = defaultChartColours()[1];
    int groundPixels = 0;
    // Every fifth pixel both ways gives 216 x 384 = 82944 samples, so 2000 is about 2.4 percent of
    // the picture.
    for (int y = 0; y < 1080; y += 5)
        for (int x = 0; x < 1920; x += 5)
            groundPixels += t.at({x, y}) == ground;
    EXPECT_GT(groundPixels, 2000) << "some ground is painted";
    // A point well above the horizon (Betelgeuse is up) stays sky.
    const QPoint up = t.pixel(BetelgeuseRA, BetelgeuseDE);
    // at() needs a pixel within the image, so the sky check applies when the star falls inside
    // this view.
    if (t.image.rect().contains(up)) {
        EXPECT_NE(t.at(up), ground);
    }
}
