// What the printed layers draw, on a page that records every call: the grid's labels and
// their boxes, the stars' colours and sizes by catalogue, fallback and print mode, the forms
// of the deep-sky objects, the printed symbols, user frames turned and mirrored, the Moon's
// phase, the target cross and the legend's catalogue names and page texts.
#include "output/printtestsupport.h"

#include "chart/fieldmarkers/fieldmarkerdrawing.h"
#include "chart/painter/printsymbols.h"
#include "chart/painter/printgeometry.h"
#include "output/satelliteanswer.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace qor;
using namespace qor::output;
using namespace qor::output::test;
using chart::test::deg;
using chart::test::TestChart;

namespace {

constexpr QRgb Black = 0xFF000000u;
// Sets the alpha byte, so an expected colour matches a recorded one whether or not its literal
// carries alpha: 0x000A141E becomes 0xFF0A141E, the value qRgb(10, 20, 30) has already.
QRgb opaque(QRgb c)
{
    return c | 0xFF000000u;
}

// A chart of a known view and its printed page (A4-like, 12,000 x 16,000 twips).
struct Page {
    // Tests change the chart and the input freely before print(); a change made afterwards shows
    // only after another print().
    TestChart c;
    PrintChartInput in;
    ChartPrinter printer;
    std::unique_ptr<PaperRecorder> page;
    // The arguments come in the order field, right ascension, declination, in degrees, whereas the
    // chart takes the centre first. One field value serves both directions, so Page p(10) is a 10
    // by 10 degree view centred on (84, 0).
    explicit Page(double field = 60, double ra = 84, double de = 0) : c(ra, de, field, field)
    {
        // The input points into this object's own chart, so a Page must stay where it was built: a
        // moved one would still point at the old chart's frame.
        in.frame = &c.frame;
        // The screen picture is given in twips, 15 to a pixel: 1920 x 1080 pixels make 28,800 x
        // 16,200. The same factor of 15 returns in the expected sizes below.
        in.pictureWidth = 1920 * 15;
        in.pictureHeight = 1080 * 15;
    }
    // Prepares the chart, then draws it on a fresh recorder. A second call destroys the recorder
    // of the first, so references and pointers into the earlier page end there. The printer itself
    // stays, and its state, geometry and label queue then describe the latest print.
    PaperRecorder &print(bool highResolution = false)
    {
        c.ready();
        page = std::make_unique<PaperRecorder>(12000, 16000);
        printer.DrawPage(*page, in, 12000, 16000, highResolution);
        return *page;
    }
    const chart::PrintPageGeometry &g() const { return printer.state().geometry; }
    // Turns a sky position into the page point where the printer should have put it. It reads the
    // geometry left by the last print, so call it only after print(). The y term is subtracted
    // because page y grows downwards: a plane y of 0.5 at a scale of 1000 lies 500 twips above the
    // centre.
    QPointF at(double raDeg, double deDeg) const
    {
        double x, y;
        c.plane(raDeg, deDeg, x, y);
        return {g().CentreX + float(x) * g().Scale, g().CentreY - float(y) * g().Scale};
    }
};

// The first recorded circle centred on a page point in a layer (optionally of a fill style).
const Op *circleAt(const PaperRecorder &p, int layer, QPointF at, double within = 2, int fill = -1)
{
    // The search follows drawing order, so of two circles round one point the one drawn first is
    // returned. The result points into the recorder's own list and lasts no longer than that page.
    // A fill of -1 accepts any style.
    for (const Op &o : p.ops)
        if (o.layer == layer && o.kind == Op::Circle && std::hypot(o.x1 - at.x(), o.y1 - at.y()) <= within
            && (fill < 0 || int(o.fill) == fill))
            return &o;
    // Callers assert on this null before they read the operation, so that a missing circle fails
    // with the row's name instead of crashing.
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- grid

TEST(PrintGrid, LabelsTheirPlacesAndBoxes)
{
    // This page runs the label path from the grid list through the printer's queue to the boxes
    // and texts recorded in the top layer. The texts and positions are checked in the queue, the
    // colours and margins on the page.
    Page p;
    p.c.settings.Grid_displayed = 1;
    // A line across the field with labels: a declination of -30 degrees beside its point, a
    // right ascension of 5 h 30 m under it, then 70 more than the queue holds.
    double x, y;
    p.c.plane(84, -20, x, y);
    // The grid is one flat run of doubles read in pairs. A plain pair is a point of the line; a
    // pair that starts with -1001, -1002 or -1003 is a label whose second number is its angle,
    // written after the point it belongs to.
    auto &g = p.c.grid;
    g.insert(g.end(), {x, y});
    p.c.plane(84, 20, x, y);
    // The point is repeated before the second label, so both hang on the same anchor. The right
    // ascension is given as an angle: 82.5 degrees at 15 degrees an hour is 5.5 hours, hence the
    // text 5h30m.
    g.insert(g.end(), {x, y, -1002, -deg(30), x, y, -1001, deg(82.5)});
    // With the two labels above this makes 72. The queue takes 64, so 8 must be counted as
    // dropped.
    for (int i = 0; i < 70; ++i)
        g.insert(g.end(), {x, y, -1003, deg(45.5)});
    p.in.settings.Color_printing = 1;
    // Automatic colours have to be off here, or the palette entries set below would not reach the
    // page.
    p.in.settings.Color_autocolor = 0;
    // Three clearly different colours for entries 8, 10 and 11 (line and box border, right
    // ascension, declination), so that a mixed-up entry shows in the comparison.
    p.c.frame.colours[8] = qRgb(10, 20, 30);
    p.c.frame.colours[10] = qRgb(200, 0, 0);
    p.c.frame.colours[11] = qRgb(0, 200, 0);
    PaperRecorder &page = p.print();
    const PrintState &s = p.printer.state();
    // An assertion rather than an expectation, because the lines below index the queue; a failed
    // one ends the test at once.
    ASSERT_EQ(s.GridLabelQueue.size(), 64u) << "the queue holds 64 labels and the page goes on";
    EXPECT_EQ(s.DroppedGridLabels, 8);
    EXPECT_EQ(s.GridLabelQueue[0].text, QStringLiteral("-30°")) << "a whole negative degree keeps its sign";
    EXPECT_EQ(s.GridLabelQueue[1].text, QStringLiteral("5h30m"));
    EXPECT_EQ(s.GridLabelQueue[2].text, QStringLiteral("45°30'"));
    // Beside its point: 100 twips right, centred on it; under it: centred.
    const float anchorX = float(p.g().CentreX + x * p.g().Scale), anchorY = float(p.g().CentreY - y * p.g().Scale);
    // Queue positions are the upper left corner of the text. The recorder counts 100 twips a
    // character and 200 for the height, so centring beside the point puts the top 100 above the
    // anchor, and the five characters of 5h30m start 250 left of it.
    EXPECT_NEAR(s.GridLabelQueue[0].x, anchorX + 100, 0.5);
    EXPECT_NEAR(s.GridLabelQueue[0].y, anchorY - 100, 0.5);
    EXPECT_NEAR(s.GridLabelQueue[1].x, anchorX - 250, 0.5);
    // Grid labels over everything (layer 23): a box 25 twips round each text, bordered in the
    // grid colour, right-ascension texts in colour 10 and declination texts in colour 11.
    const std::vector<Op> boxes = page.of(int(PrintLayer::GridLabelsOver), Op::Box);
    const std::vector<Op> texts = page.texts(int(PrintLayer::GridLabelsOver));
    ASSERT_EQ(texts.size(), 64u);
    // Boxes and texts are matched by index: the second box belongs to the second queued label,
    // 5h30m, which is 500 wide and 200 high.
    const Op &b = boxes[1];
    EXPECT_FLOAT_EQ(b.x1, float(s.GridLabelQueue[1].x) - 25);
    EXPECT_FLOAT_EQ(b.x2, float(s.GridLabelQueue[1].x) + 500 + 25);
    EXPECT_FLOAT_EQ(b.y2, float(s.GridLabelQueue[1].y) + 200 + 25);
    EXPECT_EQ(b.colour, opaque(qRgb(10, 20, 30)));
    EXPECT_EQ(b.fill, FillStyle::Solid);
    EXPECT_EQ(b.fillColour, opaque(qRgb(255, 255, 255)));
    // The first text is the declination of -30 degrees, the second the right ascension, in the
    // order in which they were queued.
    EXPECT_EQ(texts[0].fore, opaque(qRgb(0, 200, 0))) << "beside: declination colour";
    EXPECT_EQ(texts[1].fore, opaque(qRgb(200, 0, 0))) << "under: right-ascension colour";
}

TEST(PrintGrid, ColoursByPrintMode)
{
    // The same line and label are printed in four modes. Only the second row may show the palette;
    // the others must ignore entries 8 and 10 although these are set in each row. The last two
    // rows differ in the contrast switch alone, which turns the grey line black.
    struct Row {
        const char *name;
        int colour, autoColour, contrast;
        QRgb line, text;
    } rows[] = {
        {"colour, automatic", 1, 1, 0, qRgb(192, 192, 192), Black},
        {"colour as set", 1, 0, 0, qRgb(10, 20, 30), qRgb(200, 0, 0)},
        {"black and white", 0, 1, 1, Black, Black},
        {"grey", 0, 1, 0, qRgb(32, 32, 32), Black},
    };
    for (const Row &r : rows) {
        Page p;
        double x, y;
        p.c.plane(84, -20, x, y);
        p.c.grid.insert(p.c.grid.end(), {x, y});
        p.c.plane(84, 20, x, y);
        // One segment and one label are enough. The label pair must not be taken for a third
        // point, which would give a second line and fail the count below.
        p.c.grid.insert(p.c.grid.end(), {x, y, -1001, deg(84)});
        p.c.frame.colours[8] = qRgb(10, 20, 30);
        p.c.frame.colours[10] = qRgb(200, 0, 0);
        p.in.settings.Color_printing = std::int16_t(r.colour);
        p.in.settings.Color_autocolor = std::int16_t(r.autoColour);
        p.in.settings.Color_max_contrast = std::int16_t(r.contrast);
        // High resolution is on in each row, so the font size below is the one raised by a point.
        PaperRecorder &page = p.print(true);
        const std::vector<Op> lines = page.of(int(PrintLayer::Grid), Op::Line);
        ASSERT_EQ(lines.size(), 1u) << r.name;
        EXPECT_EQ(lines[0].colour, opaque(r.line)) << r.name;
        const std::vector<Op> texts = page.texts(int(PrintLayer::GridLabelsOver));
        ASSERT_EQ(texts.size(), 1u) << r.name;
        EXPECT_EQ(texts[0].fore, opaque(r.text)) << r.name;
        EXPECT_EQ(texts[0].font.pointSizeF(), 9.0) << r.name << ": one point more above 300 dpi";
    }
}

// ---------------------------------------------------------------- stars

TEST(PrintStars, ColourByCatalogueFallbackAndMode)
{
    // The catalogue decides which field of the star gives its colour: the class in Attribute2, the
    // bits in Flags, or neither, which leaves a palette entry. Each row fixes one such choice or a
    // printing mode that overrides it.
    struct Row {
        const char *name;
        std::int16_t catalogue, colourClass;
        std::uint8_t flags;
        bool fallback;
        int colourPrinting, contrast;
        QRgb expected;
    };
    // The two greys carry their palette index as their value, so a failure tells at once whether
    // entry 12 or entry 13 was used.
    const QRgb def = qRgb(12, 12, 12), gsc = qRgb(13, 13, 13);
    // The fallback rows repeat a catalogue with the same class and only the flag changed: GSC
    // class 1 goes from entry 13 to blue, and Gaia class 3 from entry 12 to white. Classes 12 and
    // -3 lie outside the colour table at either end and must give the default instead of reading
    // past it.
    const Row rows[] = {
        {"SAO, class colour", 1, 7, 0, false, 1, 0, qRgb(255, 0, 0)},
        {"SAO in black and white", 1, 7, 0, false, 0, 0, qRgb(72, 72, 72)},
        {"SAO in black, maximum contrast", 1, 7, 0, false, 0, 1, Black},
        {"GSC non-stellar", 2, 1, 0, false, 1, 0, gsc},
        {"GSC under fallback: SAO rule", 2, 1, 0, true, 1, 0, qRgb(0, 0, 255)},
        {"Gaia", 36, 3, 0, false, 1, 0, def},
        {"Gaia under fallback", 36, 3, 0, true, 1, 0, qRgb(255, 255, 255)},
        {"Tycho-2 flag 1", 4, 0, 1, false, 1, 0, qRgb(0, 0, 255)},
        {"Tycho-2 flag 2", 4, 0, 2, false, 1, 0, qRgb(192, 192, 192)},
        {"USNO-B bit 2 before bit 1", 16, 0, 3, false, 1, 0, qRgb(0, 0, 255)},
        {"UCAC4 bit 4", 28, 0, 4, false, 1, 0, qRgb(192, 192, 192)},
        {"NOMAD bit 1", 18, 0, 1, false, 1, 0, qRgb(0, 0, 255)},
        {"Hipparcos class 0: default", 17, 0, 0, false, 1, 0, def},
        {"WDS class 5", 23, 5, 0, false, 1, 0, qRgb(255, 255, 30)},
        {"Be star value 2", 24, 2, 0, false, 1, 0, qRgb(255, 255, 0)},
        {"GCVS: default", 19, 4, 0, false, 1, 0, def},
        {"user catalogue class outside the table: default", 14, 12, 0, false, 1, 0, def},
        {"Hipparcos class -3: default", 17, -3, 0, false, 1, 0, def},
    };
    for (const Row &r : rows) {
        Page p;
        p.c.frame.colours[12] = def;
        p.c.frame.colours[13] = gsc;
        // The frame keeps this switch as a number, with -1 for true and 0 for false.
        p.c.frame.starCatalogueFallback = r.fallback ? -1 : 0;
        p.in.settings.Color_printing = std::int16_t(r.colourPrinting);
        p.in.settings.Color_max_contrast = std::int16_t(r.contrast);
        vur::ChartObject &o = p.c.add(86, 3, 0, r.catalogue, "star");
        // A size class of 10 for each star; the size rules have their own test below.
        o.Attribute1 = 10;
        o.Attribute2 = r.colourClass;
        o.Flags = r.flags;
        PaperRecorder &page = p.print();
        // Asking for a solid fill passes over unfilled rings that may share the star's centre.
        const Op *disc = circleAt(page, int(PrintLayer::Stars), p.at(86, 3), 2, int(FillStyle::Solid));
        ASSERT_NE(disc, nullptr) << r.name;
        EXPECT_EQ(disc->fillColour, opaque(r.expected)) << r.name;
        EXPECT_EQ(disc->fill, FillStyle::Solid) << r.name;
        EXPECT_EQ(disc->colour, Black) << r.name << ": black outline";
        EXPECT_FALSE(page.failed()) << r.name << ": the page goes on";
    }
}

TEST(PrintStars, RadiusBySizeClassAndPageEdges)
{
    // Expected radii are in twips: 15 is one screen pixel, 30 two and 60 four. Classes 1 and 13
    // give the same radius, so the smallest disc covers a range of classes.
    struct Row {
        const char *name;
        std::int16_t catalogue, size;
        float radius;
    } rows[] = {{"class 1", 1, 1, 15}, {"class 13", 1, 13, 15}, {"class 16", 1, 16, 60},
                {"Be star 12 becomes 14", 24, 12, 30}, {"exoplanet host 20 is held at 25", 25, 20, 160}};
    for (const Row &r : rows) {
        Page p;
        p.c.frame.chartStarCount = 1;
        vur::ChartObject &o = p.c.add(86, 3, 0, r.catalogue, "star");
        o.Attribute1 = r.size;
        // This first print only finds out which automatic size shift the printer picks for the
        // chart; its page is thrown away.
        p.print();
        // The automatic size shift of this chart, taken back by SizeShift.
        p.c.settings.SizeShift = std::int16_t(-p.printer.state().PrintStarSizeShift);
        PaperRecorder &page = p.print();
        // Without a zero shift the radii in the table mean nothing, so the test stops here instead
        // of reporting a misleading size.
        ASSERT_EQ(p.printer.state().PrintStarSizeShift, 0) << r.name;
        const Op *disc = circleAt(page, int(PrintLayer::Stars), p.at(86, 3));
        ASSERT_NE(disc, nullptr) << r.name;
        EXPECT_EQ(disc->r, r.radius) << r.name;
    }
}

TEST(PrintStars, LabelsAndTags)
{
    Page p;
    // Names are on, and the two settings after this choose the magnitude as the label and allow a
    // mark for stars that have none.
    p.c.settings.Stars_label_names = 1;
    p.c.settings.Stars_label_type = 2;
    p.c.settings.Stars_label_mag_xx = 1;
    p.c.settings.Tag_user_objects = 1;
    p.c.settings.Tag_dynamiccatalogue_objects = 1;
    p.c.add(86, 3, 0, 1, "SAO 1").Magnitude = 3.5f;
    // A magnitude of -1000 means that none is known. The label must then read x.x and not print
    // the number.
    p.c.add(86, 5, 0, 1, "SAO 2").Magnitude = -1000.0f;
    vur::ChartObject &be = p.c.add(80, 3, 0, 24, "Be");
    // This attribute holds the number that is printed beside the star, looked up below as the text
    // 42.
    be.Attribute3 = 42;
    p.c.add(80, -3, 0, 14, "user");
    PaperRecorder &page = p.print();
    // The labels are read from the printer's queue and not from the page, so the check does not
    // depend on where they were finally placed.
    const auto &queued = p.printer.labels().queued();
    QStringList texts;
    for (const auto &l : queued)
        texts << l.text;
    // The decimal sign may be a comma or a point, so either text is accepted.
    EXPECT_TRUE(texts.contains(QStringLiteral("3,5")) || texts.contains(QStringLiteral("3.5"))) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("x.x"))) << "a star without magnitude";
    // The Be star's number on a light grey box before its disc; a grey ring round the user star.
    const Op *number = page.text(QStringLiteral("42"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->fore, Black);
    // No fill style is given, so this is the first circle at that place. The test thereby also
    // requires the tag ring to be drawn before the star's own disc.
    const Op *ring = circleAt(page, int(PrintLayer::Stars), p.at(80, -3));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->fill, FillStyle::Transparent);
    // A ring of 12 pixels, which is 180 twips.
    EXPECT_FLOAT_EQ(ring->r, 12 * 15.0f);
    EXPECT_EQ(ring->colour, opaque(qRgb(192, 192, 192)));
}

// ---------------------------------------------------------------- deep sky

TEST(PrintDeepSky, FormByTheSizes)
{
    // The form depends on the two sizes together with the field. The sizes 600 and 200 give an
    // ellipse on a 10 degree field but a dot on one of 100 degrees, while 6 and 2 on 60 degrees
    // are too small to draw to scale and fall back to the symbol. A position angle of -1 means
    // none is known.
    struct Row {
        const char *name;
        double field;
        std::int16_t kind, s1, s2, pa;
        int form; // 1 symbol, 2 circle, 3 ellipse, 4 dot
        bool leader;
    } rows[] = {
        {"no size: symbol", 10, 10, 0, 0, -1, 1, true},
        {"one size: circle", 10, 10, 0, 150, -1, 2, false},
        {"two equal sizes: circle", 10, 10, 300, 300, -1, 2, false},
        {"two sizes: ellipse", 10, 8, 600, 200, 45, 3, false},
        {"too small for its size: symbol", 60, 8, 6, 2, 45, 1, true},
        {"very wide field: dot", 100, 8, 600, 200, 45, 4, true},
    };
    for (const Row &r : rows) {
        Page p(r.field);
        p.c.settings.Deepsky_label_names = 1;
        p.c.settings.Deepsky_label_types = 1;
        vur::ChartObject &o = p.c.add(84, 0, r.kind, 11, "NGC 2000");
        o.Attribute1 = r.s1;
        o.Attribute2 = r.s2;
        o.Attribute3 = r.pa;
        o.Magnitude = 5;
        PaperRecorder &page = p.print();
        const int layer = int(PrintLayer::DeepSky);
        const auto fills = page.of(layer, Op::FillPath);
        const auto ellipses = page.of(layer, Op::Ellipse);
        const auto circles = page.of(layer, Op::Circle);
        switch (r.form) {
        // A symbol is told from a form drawn to scale by the lack of a filled path.
        case 1: EXPECT_TRUE(fills.empty()) << r.name; break;
        case 2:
            // Assertions here guard the indexing that follows. A failing one leaves the whole
            // test, so the rows after it are not run.
            ASSERT_EQ(fills.size(), 1u) << r.name;
            EXPECT_EQ(fills[0].fill, FillStyle::DownwardDiagonal) << r.name;
            EXPECT_EQ(fills[0].fillColour, opaque(qRgb(64, 64, 64))) << r.name;
            EXPECT_EQ(circles.size(), 2u) << r.name << ": grey circle, then the kind's outline";
            break;
        case 3:
            ASSERT_EQ(fills.size(), 1u) << r.name;
            // The outline is made of separate segments; more than 20 separates a real curve from a
            // few strokes of a symbol without fixing the exact number.
            EXPECT_GT(page.of(layer, Op::Line).size(), 20u) << r.name << ": the outline in short lines";
            break;
        case 4:
            // Exactly one circle: the dot replaces both the hatched area and the outline.
            ASSERT_EQ(circles.size(), 1u) << r.name;
            EXPECT_FLOAT_EQ(circles[0].r, 15.0f) << r.name << ": one screen pixel";
            break;
        }
        (void)ellipses;
        const auto &queued = p.printer.labels().queued();
        ASSERT_EQ(queued.size(), 1u) << r.name;
        // A leader of -1 means that the label gets a line to its object. Symbols and dots have
        // one, circles and ellipses drawn to scale do not.
        EXPECT_EQ(queued[0].leader == -1, r.leader) << r.name;
        EXPECT_EQ(queued[0].dx, 8) << r.name;
        EXPECT_EQ(queued[0].dy, -6) << r.name;
    }
}

TEST(PrintDeepSky, EllipseTurnedToNorthAndHatchColour)
{
    // The same object with and without a position angle; -1 stands for none and must change both
    // the hatch colour and the direction of the long axis.
    for (int pa : {45, -1}) {
        Page p(10);
        vur::ChartObject &o = p.c.add(84, 0, 8, 11, "NGC 2000");
        o.Attribute1 = 600;
        o.Attribute2 = 200;
        o.Attribute3 = std::int16_t(pa);
        PaperRecorder &page = p.print();
        const auto fills = page.of(int(PrintLayer::DeepSky), Op::FillPath);
        ASSERT_EQ(fills.size(), 1u);
        EXPECT_EQ(fills[0].fillColour, opaque(pa < 0 ? qRgb(192, 192, 192) : qRgb(64, 64, 64)))
            << "light grey without a position angle";
        // The first axis along the direction 45 degrees from north (counter-clockwise):
        // the ellipse's box is as tall as wide; without an angle it lies along the page's x.
        const QRectF b = fills[0].bounds;
        // With sizes of 600 and 200 an ellipse lying along x has a box three times as wide as
        // high, so 2.5 leaves room for the curve's approximation. Turned by 45 degrees, both axes
        // contribute equally to width and height, and the ratio becomes 1.
        if (pa < 0)
            EXPECT_GT(b.width(), 2.5 * b.height());
        else
            EXPECT_NEAR(b.width() / b.height(), 1.0, 0.1);
    }
}

TEST(PrintDeepSky, TagsFilterAndExclusions)
{
    Page p(10);
    // Three settings work together: the Messier filter decides which signs are drawn, while the
    // two tag settings put rings round objects. A tag can therefore appear where the sign itself
    // is filtered out, as for the user object.
    p.c.settings.Tag_messier = 1;
    p.c.settings.Deepsky_messier_only = 1;
    p.c.settings.Tag_user_objects = 1;
    p.c.add(84, 0, 12, 11, "NGC 1976").Flags = 42;   // Messier: drawn and tagged
    p.c.add(84.5, 0, 12, 11, "NGC 2001");            // not Messier: not drawn
    p.c.add(83.5, 0, 12, 14, "Mon objet");           // user object: not drawn, tagged
    // The flag lets it through the Messier filter, so only the exclusion of this object can keep
    // its sign away.
    p.c.add(84, 1, 12, 11, "NGC 1909").Flags = 1;    // never drawn
    p.c.add(84, 2, 24, 26, "Orionides");             // a radiant
    PaperRecorder &page = p.print();
    const int layer = int(PrintLayer::DeepSky);
    // Recognises a tag ring by place, colour and exact radius together, since the radiant's ring
    // and the signs in this layer are circles and strokes too.
    const auto grey = [&](double ra, double de) {
        for (const Op &o : page.of(layer, Op::Circle))
            if (std::hypot(o.x1 - p.at(ra, de).x(), o.y1 - p.at(ra, de).y()) < 2
                && o.colour == opaque(qRgb(192, 192, 192)) && o.r == 12 * 15.0f)
                return true;
        return false;
    };
    EXPECT_TRUE(grey(84, 0)) << "Messier tag";
    EXPECT_FALSE(grey(84.5, 0));
    EXPECT_TRUE(grey(83.5, 0)) << "user tag";
    // A radiant: a ring of 12 pixels and a cross.
    const Op *radiant = circleAt(page, layer, p.at(84, 2));
    ASSERT_NE(radiant, nullptr);
    EXPECT_EQ(radiant->colour, opaque(qRgb(72, 72, 72)));
    // Circles are left out when looking for the Messier object's sign, because its tag ring would
    // otherwise count as one. For NGC 1909 the test is turned round: anything near it other than a
    // grey circle counts as a sign.
    bool messierDrawn = false, excluded = false;
    for (const Op &o : page.of(layer))
        if (o.kind != Op::Circle && std::hypot(o.x1 - p.at(84, 0).x(), o.y1 - p.at(84, 0).y()) < 200)
            messierDrawn = true;
    // NGC 1909 (a Messier flag here) keeps its tag circle but no sign of its own.
    for (const Op &o : page.of(layer))
        if (std::hypot(o.x1 - p.at(84, 1).x(), o.y1 - p.at(84, 1).y()) < 100
            && !(o.kind == Op::Circle && o.colour == opaque(qRgb(192, 192, 192))))
            excluded = true;
    EXPECT_TRUE(grey(84, 1));
    EXPECT_TRUE(messierDrawn);
    EXPECT_FALSE(excluded) << "NGC 1909";
}

// ---------------------------------------------------------------- symbols

TEST(PrintSymbols, SolarSystemAndDeepSkySigns)
{
    // Each row lists the drawing operations in the order they must be recorded, so a changed order
    // fails as well as a missing stroke. In the table mode 1 takes solar-system codes and mode 2
    // deep-sky kinds; mode 3 and the kinds 0 and 24 draw nothing.
    struct Row {
        const char *name;
        int mode, size, code;
        bool colour, highResolution;
        std::vector<Op::Kind> kinds;
        std::vector<float> radii; // circles, in pixels of 15 twips
        QString letter;
        float letterSize;
    } rows[] = {
        {"Mars in colour", 1, 1, 4, true, false, {Op::Circle, Op::Circle}, {6, 3}, {}, 0},
        {"Mars in black and white", 1, 1, 4, false, false, {Op::Text, Op::Circle}, {6}, QStringLiteral("M"), 7},
        {"Mars above 300 dpi", 1, 1, 4, false, true, {Op::Text, Op::Circle}, {6}, QStringLiteral("M"), 9},
        {"Mars trajectory point", 1, 2, 4, false, false, {Op::Circle, Op::Circle}, {4, 2}, {}, 0},
        {"asteroid in colour", 1, 1, 11, true, false, {Op::Text, Op::Circle}, {6}, QStringLiteral("a"), 7},
        {"artificial satellite", 1, 1, 25, true, false, {Op::Text, Op::Circle}, {6}, QStringLiteral("s"), 7},
        {"comet trajectory point", 1, 1, 14, true, false, {Op::Circle, Op::Circle}, {4, 2}, {}, 0},
        {"galaxy, largest", 2, 4, 8, true, false, {Op::Ellipse}, {}, {}, 0},
        {"planetary nebula", 2, 3, 14, true, false, {Op::Line, Op::Line, Op::Circle}, {3}, {}, 0},
        {"open cluster with nebula", 2, 2, 15, false, false, {Op::Circle, Op::Box}, {2}, {}, 0},
        {"kind 0", 2, 4, 0, true, false, {}, {}, {}, 0},
        {"kind 24", 2, 4, 24, true, false, {}, {}, {}, 0},
        {"mode 3", 3, 4, 8, true, false, {}, {}, {}, 0},
    };
    for (const Row &r : rows) {
        PaperRecorder page(12000, 16000);
        // The symbol function is called directly with a hand-made paper style, so neither a chart
        // nor the page printer has a part in the result.
        chart::PaperStyle paper;
        paper.colourPrinting = r.colour;
        paper.highResolution = r.highResolution;
        chart::PrintSolarSystemSymbol(page, paper, r.mode, r.size, r.code, 5000, 6000);
        std::vector<Op::Kind> kinds;
        std::vector<float> radii;
        for (const Op &o : page.ops) {
            kinds.push_back(o.kind);
            // Radii are turned back into pixels: 90 twips are 6. Only circles are collected, which
            // is why the galaxy's ellipse has no radius in its row.
            if (o.kind == Op::Circle)
                radii.push_back(o.r / 15.0f);
        }
        EXPECT_EQ(kinds, r.kinds) << r.name;
        EXPECT_EQ(radii, r.radii) << r.name;
        if (!r.letter.isEmpty()) {
            const Op *t = page.text(r.letter);
            ASSERT_NE(t, nullptr) << r.name;
            EXPECT_EQ(t->font.pointSizeF(), r.letterSize) << r.name;
            EXPECT_TRUE(t->font.bold()) << r.name;
            // One letter is 100 twips wide on the recorder, so centring on 5000 starts it at 4950.
            EXPECT_FLOAT_EQ(t->x1, 5000 - 50) << r.name << ": centred";
            // The ring comes after the letter, so a filled ring would cover it.
            EXPECT_EQ(page.ops.back().fill, FillStyle::Transparent) << r.name << ": the ring is not filled";
        }
    }
    // The colour disc of Mars: white around, red inside, black outlines.
    PaperRecorder page(12000, 16000);
    chart::PaperStyle colour;
    colour.colourPrinting = true;
    chart::PrintSolarSystemSymbol(page, colour, 1, 1, 4, 5000, 6000);
    // The white disc has to come first: drawn second, it would hide the smaller red one.
    EXPECT_EQ(page.ops[0].fillColour, opaque(qRgb(255, 255, 255)));
    EXPECT_EQ(page.ops[1].fillColour, opaque(qRgb(255, 0, 0)));
    EXPECT_EQ(page.ops[1].colour, Black);
    // The galaxy: an ellipse 6 pixels across each way, 0.6 of it high.
    PaperRecorder galaxy(12000, 16000);
    chart::PrintSolarSystemSymbol(galaxy, colour, 2, 4, 8, 5000, 6000);
    ASSERT_EQ(galaxy.ops.size(), 1u);
    EXPECT_FLOAT_EQ(galaxy.ops[0].r, 6 * 15.0f);
    EXPECT_FLOAT_EQ(galaxy.ops[0].aspect, 0.6f);
    EXPECT_EQ(galaxy.ops[0].colour, opaque(qRgb(255, 0, 0)));
}

// ---------------------------------------------------------------- user frames

TEST(PrintUserFrames, TurnedAndMirrored)
{
    // The frame is drawn on a recorder of its own, but with the view derived from a real printed
    // page, so the page's scale and the mirror bits are the ones printing uses.
    struct Row {
        const char *name;
        std::int16_t mirror;
        double rotation;
        double angle; // of the frame's first side on the page, y up
    } rows[] = {
        {"plain", 0, 0, 0},
        {"turned", 0, 0.3, -0.3},
        {"horizontal mirror", 1, 0.3, 0.3},
        {"vertical mirror", 2, 0.3, 3.14159265359 + 0.3},
        {"both mirrors", 3, 0.3, 3.14159265359 - 0.3},
    };
    for (const Row &r : rows) {
        Page p(10);
        p.c.view.MirrorBits = r.mirror;
        // DrawPage is called here without print(), so the chart has to be made ready by hand after
        // the mirror bits are set.
        p.c.ready();
        // This page serves only to fill the printer's geometry, from which the next line derives
        // the view; its drawing is not examined.
        p.printer.DrawPage(*(p.page = std::make_unique<PaperRecorder>(12000, 16000)), p.in, 12000, 16000, false);
        const chart::ChartView v = chart::PrintChartView(p.c.view, p.g());
        chart::PaperStyle paper;
        chart::LabelEngine labels;
        labels.init(100, 100);
        PaperRecorder page(12000, 16000);
        // The two functions of the projection hold the view by reference, so it must outlive the
        // context. They have to be inverses of each other for the same view, or a corner taken to
        // the sky and back would land elsewhere.
        chart::LayerContext ctx{page, v,
                                chart::LayerProjection{[&v](double ra, double de) {
                                                           double x, y;
                                                           vur::Equa2XY(ra, de, v.CentreRA, v.CentreDE, v.LargerField,
                                                                        v.Rotation, v.MirrorBits, x, y);
                                                           return chart::PlanePoint{x, y};
                                                       },
                                                       [&v](double x, double y) {
                                                           vur::ChartPointRecord rec;
                                                           // The inverse expects both plane coordinates with
                                                           // their signs turned. Centre, field, rotation and
                                                           // mirror repeat those of the forward call above.
                                                           rec.X = float(-x);
                                                           rec.Y = float(-y);
                                                           rec.CentreRA = v.CentreRA;
                                                           rec.CentreDE = v.CentreDE;
                                                           rec.Field = v.LargerField;
                                                           rec.Rotation = v.Rotation;
                                                           rec.Mirror = v.MirrorBits;
                                                           vur::ComputeObjectCoordinates(rec);
                                                           return chart::SkyPoint{rec.RightAscension, rec.Declination};
                                                       }},
                                p.c.frame.colours, &labels, &paper};
        // The frame sits at the centre of the view, 2 degrees by 1.
        const float x = v.ScreenCentreX, y = v.ScreenCentreY;
        ASSERT_EQ(chart::DrawUserFrame(ctx, x, y, float(deg(2)), float(deg(1)), r.rotation, Black, 0,
                                       QStringLiteral("Cadre"), 3.14159265359 / 2, {true, {}}),
                  1)
            << r.name;
        // No layer is named on this recorder, so its lines are found under -1.
        const std::vector<Op> lines = page.of(-1, Op::Line);
        // Indices 0 to 3 are the sides and 4 and 5 the strokes of the cross; the checks below rely
        // on this order.
        ASSERT_EQ(lines.size(), 6u) << r.name << ": four sides and the cross";
        // Corner 0 (-w, -h) to corner 1 (-w, +h): the frame's second axis; the first side
        // runs from corner 1 to corner 2 (+w, +h).
        const Op &side = lines[1];
        // Page y grows downwards, so the difference is negated to get an angle with y up.
        const double a = std::atan2(-(side.y2 - side.y1), side.x2 - side.x1);
        const double diff = std::remainder(a - (-r.angle), 2 * 3.14159265359);
        // Directions are compared up to a half turn, because a side drawn from its other end is
        // the same line: a difference of 3.14 has a half turn added, is reduced by a full turn and
        // ends near 0.
        EXPECT_NEAR(std::fabs(diff) < 1.5 ? diff : std::remainder(diff + 3.14159265359, 2 * 3.14159265359), 0, 0.01)
            << r.name << " angle " << a;
        EXPECT_EQ(lines[0].width, 4) << r.name << ": a solid frame is four dots wide on paper";
        EXPECT_EQ(lines[5].width, 4) << r.name << ": the cross keeps the width";
        // The pen width must be back at 1 afterwards, or the next thing drawn on the page would
        // inherit the frame's thick line.
        EXPECT_EQ(page.drawWidth(), 1) << r.name;
        ASSERT_EQ(labels.queueCount(), 1) << r.name;
        EXPECT_EQ(labels.queued()[0].dx, 8);
    }
}

// ---------------------------------------------------------------- Moon

TEST(PrintMoon, PhaseSides)
{
    // The lit side depends on two switches, each of which turns it over: waxing in the north is
    // lit on the right, a change of either one moves the light to the left, and a change of both
    // brings it back.
    struct Row {
        const char *name;
        double fraction;
        bool waxing, south;
        bool litRight;
    } rows[] = {{"gibbous waxing, north", 0.75, true, false, true},
                {"crescent waxing, south", 0.25, true, true, false},
                {"gibbous waning, north", 0.75, false, false, false},
                {"crescent waning, south", 0.25, false, true, true}};
    for (const Row &r : rows) {
        Page p(4, 84, 0);
        chart::SolarSystemPositions pos;
        // The other bodies are sent far outside the 4 degree field, so that what the solar-system
        // layer records comes from the Moon alone. Index 9 is the Moon's place in these arrays.
        pos.RightAscension.fill(deg(200));
        pos.Declination.fill(deg(-60));
        pos.RightAscension[9] = deg(84);
        pos.Declination[9] = 0;
        pos.ApparentDiameter[9] = deg(0.5);
        pos.Phase[9] = r.fraction;
        // Waxing is a number here, with -1 for true.
        pos.MoonWaxing = r.waxing ? -1 : 0;
        // The input keeps only a pointer, so the positions must live until the page is printed.
        p.in.solarSystem.positions = &pos;
        p.in.settings.Latitude_south = r.south ? 1 : 0;
        p.in.settings.Color_printing = 1;
        PaperRecorder &page = p.print();
        const std::vector<Op> sectors = page.of(int(PrintLayer::SolarSystem), Op::Sector);
        ASSERT_EQ(sectors.size(), 2u) << r.name;
        // The half-ellipse is drawn before the half-disc. At 0.75 the white half-disc gives half
        // of the Moon's area and the white half-ellipse a quarter more. At 0.25 the same two areas
        // are dark and leave a quarter of the white disc.
        const Op &ellipse = sectors[0], &half = sectors[1];
        // The half-ellipse of half width 2k r (k = 0.25: half the radius): aspect 2.
        EXPECT_FLOAT_EQ(ellipse.aspect, 2.0f) << r.name;
        EXPECT_FLOAT_EQ(half.aspect, 1.0f) << r.name;
        // A sector that starts at a negative angle runs through the direction of x and is the
        // right half.
        const auto right = [](const Op &o) { return o.start < 0; };
        const bool gibbous = r.fraction > 0.5;
        const QRgb dark = opaque(qRgb(0, 0, 255));
        const QRgb white = opaque(qRgb(255, 255, 255));
        // Gibbous: white half-disc on the lit side and white half-ellipse on the other; crescent:
        // dark half-ellipse on the lit side and dark half-disc on the other.
        EXPECT_EQ(right(half), gibbous ? r.litRight : !r.litRight) << r.name;
        EXPECT_EQ(right(ellipse), gibbous ? !r.litRight : r.litRight) << r.name;
        EXPECT_EQ(half.fillColour, gibbous ? white : dark) << r.name;
        EXPECT_EQ(ellipse.fillColour, gibbous ? white : dark) << r.name;
        const std::vector<Op> circles = page.of(int(PrintLayer::SolarSystem), Op::Circle);
        // Two circles at least, so that the first and the last are different operations: the whole
        // disc under the sectors and the outline that redraws the rim they cover.
        ASSERT_GE(circles.size(), 2u) << r.name;
        EXPECT_EQ(circles.front().fillColour, gibbous ? dark : white) << r.name << ": the whole disc first";
        EXPECT_EQ(circles.back().fill, FillStyle::Transparent) << r.name << ": the outline again on top";
    }
}

// ---------------------------------------------------------------- target and legend

TEST(PrintTarget, OpenCross)
{
    Page p(10);
    p.c.settings.Target_ra = deg(84.5);
    p.c.settings.Target_de = deg(1);
    PaperRecorder &page = p.print();
    const std::vector<Op> lines = page.of(int(PrintLayer::TargetCross), Op::Line);
    // Four separate arms and no line through the middle, which leaves the target itself visible.
    ASSERT_EQ(lines.size(), 4u);
    const QPointF t = p.at(84.5, 1);
    // The first arm points up, towards smaller y. It begins 6 pixels (90 twips) from the target
    // and, 12 pixels long, ends at 18 pixels, or 270 twips.
    EXPECT_NEAR(lines[0].y1, t.y() - 90, 0.5) << "a gap of six pixels";
    EXPECT_NEAR(lines[0].y2, t.y() - 270, 0.5) << "arms of twelve pixels";
    EXPECT_EQ(lines[0].colour, opaque(qRgb(32, 32, 32)));
}

TEST(PrintLegend, CatalogueNamesAndPageTexts)
{
    // The legend must name the catalogue really drawn: when a fallback flag is set, the name of
    // the replacement appears and not that of the chosen catalogue.
    struct Row {
        const char *name;
        std::int16_t star, deepSky;
        bool starFallback, deepSkyFallback;
        QString starText, deepSkyText;
    } rows[] = {
        {"SAO and RNGC/IC", 1, 11, false, false, QStringLiteral("SAO"), QStringLiteral("RNGCIC")},
        {"Gaia too wide for it", 36, 11, true, false, QStringLiteral("SAO"), QStringLiteral("RNGCIC")},
        {"PGC replaced on a wide field", 28, 21, false, true, QStringLiteral("UCAC4"), QStringLiteral("RNGCIC")},
        {"PGC", 28, 21, false, false, QStringLiteral("UCAC4"), QStringLiteral("PGC")},
        {"NOMAD short edition", 18, 34, false, false, QStringLiteral("NOMAD (version courte)"), QStringLiteral("SAC")},
    };
    for (const Row &r : rows) {
        Page p;
        p.c.settings.Star_database = r.star;
        p.c.settings.Deepsky_database = r.deepSky;
        p.c.frame.starCatalogueFallback = r.starFallback ? -1 : 0;
        p.c.frame.deepSkyCatalogueFallback = r.deepSkyFallback ? -1 : 0;
        p.c.frame.services.NomadCatalogType = [](const QString &) { return std::int16_t(2); };
        PaperRecorder &page = p.print();
        const Op *star = page.text(r.starText), *dso = page.text(r.deepSkyText);
        ASSERT_NE(star, nullptr) << r.name;
        ASSERT_NE(dso, nullptr) << r.name;
        // The deep-sky name at the top right, the star name 20 pixels left of it.
        EXPECT_FLOAT_EQ(dso->x1, 12000 - 100.0f * float(r.deepSkyText.size()) - 40 * 15) << r.name;
        EXPECT_FLOAT_EQ(star->x1, dso->x1 - 100.0f * float(r.starText.size()) - 20 * 15) << r.name;
        EXPECT_FLOAT_EQ(star->y1, 16 * 15) << r.name;
        EXPECT_TRUE(star->font.bold()) << r.name;
    }

    // Two page texts with an empty one between them, in the upper right corner.
    Page p;
    // The empty text in the middle must take no line of its own.
    p.in.settings.Page_setup_text = {QStringLiteral("Premier"), QString(), QStringLiteral("Troisieme")};
    p.in.settings.Page_setup_text_pos = 2;
    p.in.dateCaption = QStringLiteral("15/01/2024");
    PaperRecorder &page = p.print();
    const Op *first = page.text(QStringLiteral("Premier")), *second = page.text(QStringLiteral("Troisieme"));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const chart::PrintPageGeometry &g = p.g();
    // Troisieme has 9 characters and is 900 wide, and the box keeps 100 twips from the chart's
    // edge.
    EXPECT_FLOAT_EQ(second->x1, g.CentreX + g.HalfWidth - 900 - 100) << "the widest text sets the box";
    EXPECT_FLOAT_EQ(first->y1, g.CentreY - g.HalfHeight + 100);
    // Had the empty text kept its line, the distance would be twice as large, about 467 twips
    // instead of 233.
    EXPECT_NEAR(second->y1, first->y1 + 200 + 100.0 / 3.0, 0.01) << "one text height and 100/3 twips lower";
    // The date box in the lower right corner of the chart, its text 100/3 twips inside.
    const Op *date = page.text(QStringLiteral("15/01/2024"));
    ASSERT_NE(date, nullptr);
    // The date has 10 characters, hence a width of 1000 taken from the right edge.
    EXPECT_NEAR(date->x1, g.CentreX + g.HalfWidth - 1000 - 100.0 / 3.0, 0.01);
    EXPECT_NEAR(date->y1, g.CentreY + g.HalfHeight - 200 - 100.0 / 3.0, 0.01);
    EXPECT_EQ(date->font.pointSizeF(), 10.0);
    // Without page texts no box is drawn for them.
    Page none;
    // The date is switched off too, so that its own box cannot be mistaken for one round the page
    // texts.
    none.in.settings.Print_datetime = 0;
    PaperRecorder &plain = none.print();
    EXPECT_TRUE(plain.of(int(PrintLayer::Legend), Op::Box).empty());
}

// ---------------------------------------------------------------- natural satellites

TEST(PrintNaturalSatellites, ScriptAnswer)
{
    // Planet position in radians; the offsets in the answer are measured from it.
    const double planetRA = 1.0, planetDE = 0.2;
    const double arcsec = 3.14159265358979323846 / 180.0 / 3600.0;
    // An answer is a run of records, each a name, a right ascension and a declination split by
    // semicolons and closed by #. The table checks one coordinate of entry 0 and the other of
    // entry 1, so exchanged entries or coordinates would show.
    struct Row {
        const char *name;
        QString line;
        int count;
        bool read;
        double ra0, de1; // offsets of entries 0 and 1, arcseconds
    } rows[] = {
        {"four records and the empty part after the last #", QStringLiteral("Io;%1;%2#Europe;%3;%4#G;1;0.2#C;1;0.2#")
                                                                  .arg(1.0 + 60 * arcsec, 0, 'g', 17)
                                                                  .arg(0.2, 0, 'g', 17)
                                                                  .arg(1.0, 0, 'g', 17)
                                                                  .arg(0.2 - 30 * arcsec, 0, 'g', 17),
         4, true, 60, -30},
        {"one record too many", QStringLiteral("a;1;0.2#b;1;0.2#c;1;0.2#d;1;0.2#e;1;0.2#"), 4, false, 0, 0},
        {"an error line", QStringLiteral("Error: no ephemeris"), 4, false, 0, 0},
        {"a record of two fields is left alone", QStringLiteral("a;1.0001#b;1;0.2001#"), 2, true, 0,
         0.0001 / arcsec},
        {"text where a number is expected reads 0", QStringLiteral("a;x;y#b;1;0.2#"), 2, true, -1.0 / arcsec, 0},
        // A number whose offset is beyond any double (a damaged answer) is left alone as a
        // record it cannot read, never an endless offset drawn.
        {"a right ascension too large for an offset", QStringLiteral(";1e305k;##"), 2, true, 0, 0},
        {"a declination too large for an offset", QStringLiteral("a;1;0.2#b;1;-1e306#"), 2, true, 0, 0},
    };
    for (const Row &r : rows) {
        // The arrays start at zero, so a record left alone shows as an offset of 0. The short
        // record a;1.0001 would give about 20.6 arcseconds if it were read, and 1e305 radians
        // divided by an arcsecond would exceed the largest double.
        double ra[8] = {}, de[8] = {};
        EXPECT_EQ(ParseNaturalSatelliteAnswer(r.line, r.count, planetRA, planetDE, ra, de), r.read) << r.name;
        // The right-ascension offset is the plain difference without the cosine of the
        // declination: the first row expects 60, where the cosine of 0.2 would make it about 58.8.
        EXPECT_NEAR(ra[0], r.ra0, 1e-6) << r.name;
        EXPECT_NEAR(de[1], r.de1, 1e-6) << r.name;
    }
}
