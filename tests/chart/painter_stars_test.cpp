// Star discs: colour rules by catalogue, size classes, the variable-star centre, the
// double-star bar and the label thresholds.
#include "painter_testchart.h"

#include <gtest/gtest.h>

using namespace qor::chart;
using namespace qor::chart::test;

namespace {
// Gives a chart 9 degrees square centred on RA 83.8, declination 0, where the tests put their
// first or only star. The grid, the equator and the solar-system and frame names are switched off,
// because the tests compare single pixels and count queued labels, and anything extra drawn there
// would change both.
TestChart quietChart()
{
    TestChart t(83.8, 0.0, 9, 9);
    t.settings.Grid_displayed = 0;
    t.settings.Solsys_label_names = 0;
    t.settings.Frames_label_names = 0;
    t.settings.Display_map_type = 0;
    t.settings.Solsys_equator = 0; // the equator runs through the stars of these tests
    return t;
}
} // namespace

// Draws one star per row on a fresh chart, then compares two pixels: the centre for the fill and a
// point straight below it for the rim. A new chart and painter per row keep one row's settings and
// colours out of the next.
TEST(PainterStars, ColourRulesByCatalogue)
{
    struct Row {
        const char *name;
        std::int16_t catalogue;
        std::int16_t colour;
        std::uint8_t flags;
        std::int16_t fallback;
        std::int32_t number;
        QRgb fill;
        QRgb rim;
        // Optional change of settings for the row; an empty function leaves those of quietChart().
        std::function<void(PainterSettings &)> settings;
    };
    const QRgb black = qRgb(0, 0, 0), yellow = qRgb(255, 255, 0);
    // The values are positional: catalogue, colour, flags, fallback, number, then the expected
    // fill and rim. Colour lands in Attribute2 and number in Number. The USNO-B row has two flag
    // bits set, 6 = 2 + 4, yet expects a single fill.
    const Row rows[] = {
        {"SAO by colour index", 1, 3, 0, 0, 0, qRgb(255, 255, 255), black, {}},
        {"SAO uncoloured", 1, 3, 0, 0, 0, yellow, black, [](PainterSettings &s) { s.Colored_SAO_stars = 0; }},
        {"GSC non-stellar", 2, 1, 0, 0, 0, qRgb(0, 255, 0), black, {}},
        {"GSC replaced by SAO", 2, 2, 0, -1, 0, qRgb(0, 255, 255), black, {}},
        {"Tycho-2 red group", 4, 0, 3, 0, 0, qRgb(255, 0, 0), black, {}},
        {"USNO-B first matching bit", 16, 0, 6, 0, 0, qRgb(0, 0, 255), black, {}},
        {"Hipparcos without colour", 17, 0, 0, 0, 0, yellow, black, {}},
        {"Hipparcos orange", 17, 6, 0, 0, 0, qRgb(255, 128, 0), black, {}},
        {"UCAC4 bit 2: red rim", 28, 0, 2, 0, 0, yellow, qRgb(255, 0, 0), {}},
        {"Be star priority 1", 24, 1, 0, 0, 0, qRgb(255, 0, 0), black, {}},
        {"exoplanet transit 20 mmag", 25, 0, 0, 0, 20, qRgb(255, 255, 255), black, {}},
        {"high contrast", 1, 3, 0, 0, 0, qRgb(0, 255, 0), black, [](PainterSettings &s) { s.High_contrast_stars = 1; }},
    };
    for (const Row &r : rows) {
        TestChart t = quietChart();
        // Calling an empty std::function would throw, so rows without a change are skipped here.
        if (r.settings)
            r.settings(t.settings);
        t.frame.starCatalogueFallback = r.fallback;
        t.settings.Tag_dynamiccatalogue_objects = 0;
        // The reference points into the chart's object vector, so the star is completed before
        // ready() hands the objects to the frame.
        vur::ChartObject &o = t.add(83.8, 0.0, 0, r.catalogue, "X 1");
        o.Attribute1 = 17;
        o.Attribute2 = r.colour;
        o.Flags = r.flags;
        o.Number = r.number;
        o.Magnitude = 3.0f;
        ChartPainter p;
        p.DrawChart(t.image, t.ready());
        // The class computed below adds this shift of 1 by hand, so a different shift would make
        // the rim probe meaningless; the assertion stops first.
        ASSERT_EQ(p.state().StarSizeShift, 1) << r.name;
        const QPoint c = t.pixel(83.8, 0.0);
        EXPECT_EQ(t.at(c), r.fill | 0xFF000000u) << r.name;
        // Expected size class: 17 plus the shift gives 18, catalogue 24 adds 2 for 20, and
        // catalogue 25 adds 8 for 26, which is cut to 25.
        const int cls = std::min(17 + 1 + (r.catalogue == 24 ? 2 : r.catalogue == 25 ? 8 : 0), 25);
        // The disc table is in twips; dividing by 15 and rounding gives the pixel distance at
        // which the rim is expected.
        const int radius = int(std::lrint(starDiscSizes()[std::size_t(cls)] / TestChart::Tpp));
        EXPECT_EQ(t.at(c + QPoint(0, radius)), r.rim | 0xFF000000u) << r.name << " rim";
    }
}

// The size column is the raw Attribute1, one below the class in the row's name because the shift
// adds 1: size 15 is drawn as class 16.
TEST(PainterStars, SizeClassesAndSymbols)
{
    struct Row {
        const char *name;
        std::int16_t catalogue;
        std::int16_t size;
        float magnitude;
        QPoint probe; // offset from the centre, pixels
        QRgb expected;
    };
    // Black stands for both a black symbol centre and empty sky, so a row expecting it at an
    // offset checks that no yellow reaches that far.
    const QRgb yellow = qRgb(255, 255, 0), black = qRgb(0, 0, 0);
    const Row rows[] = {
        {"GCVS of class 16 has a black centre", 19, 15, 5.0f, {0, 0}, black},
        {"GCVS of class 15 is a plain disc", 19, 14, 5.0f, {0, 0}, yellow},
        {"WDS of class 16 has a bar past its disc", 23, 15, 5.0f, {4 + 2, 0}, yellow},
        {"WDS of class 15 has none", 23, 14, 5.0f, {3 + 2, 0}, black},
        {"Gliese brighter than 11 is at least class 13", 31, 5, 10.9f, {0, 1}, yellow},
        {"Gliese of 11.0 stays small", 31, 5, 11.0f, {0, 1}, yellow},
        {"size 25 with a positive shift stays 25", 1, 25, 1.0f, {0, 11}, black},
    };
    for (const Row &r : rows) {
        TestChart t = quietChart();
        t.settings.Colored_SAO_stars = 0;
        vur::ChartObject &o = t.add(83.8, 0.0, 0, r.catalogue, "X 1");
        o.Attribute1 = r.size;
        o.Magnitude = r.magnitude;
        ChartPainter p;
        p.DrawChart(t.image, t.ready());
        EXPECT_EQ(t.at(t.pixel(83.8, 0.0) + r.probe), r.expected | 0xFF000000u) << r.name;
    }
}

// The order of the two stars matters: the first sets red through colour 7, and the second, of
// catalogue 99, has to come out in that same red. They lie one degree apart, so the probed pixel
// belongs to the second star.
TEST(PainterStars, UnknownCatalogueKeepsThePreviousColour)
{
    TestChart t = quietChart();
    vur::ChartObject &a = t.add(83.8, 0.0, 0, 1, "SAO 1");
    a.Attribute1 = 17;
    a.Attribute2 = 7;
    vur::ChartObject &b = t.add(84.8, 0.0, 0, 99, "?");
    b.Attribute1 = 17;
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    EXPECT_EQ(t.at(t.pixel(84.8, 0.0)), qRgb(255, 0, 0));
}

TEST(PainterStars, StarLabelsFollowTheThreshold)
{
    TestChart t = quietChart();
    t.settings.Stars_label_names = 1;
    t.settings.Max_labels_value = 2;
    t.settings.Stars_label_type = 6;
    // The callback also returns 25 through its reference argument. The expected text "5.3 / 25 al"
    // is built from the magnitude and that number and does not contain the returned name.
    t.frame.services.GetObjectLabelText = [](const vur::ChartObject &, double &d) {
        d = 25;
        return QStringLiteral("Name");
    };
    // Two stars have size 20 and three have size 9. With at most two labels wanted, a limit of 20
    // admits exactly the first two, while 9 would admit all five.
    const struct {
        double ra;
        std::int16_t size;
        float mag;
    } stars[] = {{83.0, 20, 5.3f}, {83.5, 20, 1.0f}, {84.0, 9, 8.0f}, {84.5, 9, 8.0f}, {85.0, 9, 8.0f}};
    for (const auto &s : stars) {
        vur::ChartObject &o = t.add(s.ra, 0.0, 0, 1, "SAO 1");
        o.Attribute1 = s.size;
        o.Magnitude = s.mag;
    }
    ChartPainter p;
    p.DrawChart(t.image, t.ready());
    EXPECT_EQ(p.state().StarLabelLimit, 20);
    // Asserted rather than expected, since the next lines index the queue.
    ASSERT_EQ(p.labels().queueCount(), 2);
    EXPECT_EQ(p.labels().queued()[0].text, QStringLiteral("5.3 / 25 al"));
    EXPECT_EQ(p.labels().queued()[0].colour, defaultChartColours()[33]);
    // dx is the disc radius in pixels plus 3 (class 21 with the shift of 1: 120 twips, 8 px).
    EXPECT_EQ(p.labels().queued()[0].dx, 8 + 3);
    EXPECT_EQ(p.labels().queued()[0].dy, -5);
}
