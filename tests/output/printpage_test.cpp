// The printed page: its geometry, the order of the 29 layers and the settings that open and
// close each of them, on a page that records every drawing call.
#include "output/printtestsupport.h"

#include "chart/painter/printgeometry.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace qor;
using namespace qor::output;
using namespace qor::output::test;
using chart::test::deg;
using chart::test::TestChart;

// Every row runs through ComputePrintPageGeometry and is compared with figures worked out by hand.
// The frame's larger allowance is 7/8 of the half page, 5250 of 6000 twips on the short side. The
// side that reaches it first fixes the frame, the other follows from the field's shape, and Scale
// is the longer half side.
TEST(PrintGeometry, FrameOnThePage)
{
    // Page sizes are in twips and field sizes in degrees; the last three numbers are the expected
    // result. Take the field of 27 by 30 on 12000 by 16000: the width stops at 5250, the height
    // becomes 5250 / 0.9 = 5833.333, still below the 7000 that the page height allows, so Scale is
    // 5833.333. With square set, the field's shape has no say: 60 by 30 still gives 5250 both
    // ways.
    struct Row {
        const char *name;
        float W, H, fieldW, fieldH;
        bool square;
        float scale, halfW, halfH;
    } rows[] = {
        {"square frame, portrait page", 12000, 16000, 60, 60, true, 5250, 5250, 5250},
        {"square frame, landscape page", 16000, 12000, 60, 30, true, 5250, 5250, 5250},
        {"field twice as wide, width limits", 12000, 16000, 60, 30, false, 5250, 5250, 2625},
        {"field taller than the page's shape, width limits", 12000, 16000, 27, 30, false, 5833.333f, 5250, 5833.333f},
        {"field twice as high, landscape", 16000, 12000, 30, 60, false, 5250, 2625, 5250},
        {"wide field on a wider page, height limits", 16000, 12000, 36, 30, false, 6300, 6300, 5250},
    };
    for (const Row &r : rows) {
        chart::ChartView v;
        v.FieldWidth = float(deg(r.fieldW));
        v.FieldHeight = float(deg(r.fieldH));
        const chart::PrintPageGeometry g = chart::ComputePrintPageGeometry(r.W, r.H, v, r.square);
        EXPECT_NEAR(g.Scale, r.scale, 0.01) << r.name;
        EXPECT_NEAR(g.HalfWidth, r.halfW, 0.01) << r.name;
        EXPECT_NEAR(g.HalfHeight, r.halfH, 0.01) << r.name;
        // The chart stands a fortieth of the page left of and above its centre.
        EXPECT_FLOAT_EQ(g.CentreX, r.W / 2 - r.W / 40) << r.name;
        // For the portrait page the centre is 6000 - 300 = 5700 across and 8000 - 400 = 7600 down.
        // A frame of half width 5250 then leaves 450 twips on the left and 1050 on the right.
        EXPECT_FLOAT_EQ(g.CentreY, r.H / 2 - r.H / 40) << r.name;
    }
    chart::ChartView flat;
    flat.FieldWidth = float(deg(10));
    // A field without height would give a half height of 5250 * 0 / 10 = 0. The floor of 1 keeps a
    // frame side that can be divided by, and the finiteness check makes sure that no other member
    // came out infinite or undefined.
    flat.FieldHeight = 0;
    const chart::PrintPageGeometry g = chart::ComputePrintPageGeometry(12000, 16000, flat, false);
    EXPECT_EQ(g.HalfHeight, 1.0f) << "a frame side that comes out 0 becomes 1";
    EXPECT_TRUE(chart::IsFinite(g));
}

namespace {

// A chart where every layer of the print has something to draw.
struct FullChart {
    // Low enough in the south for the horizon and the cardinal points.
    TestChart c{84, -20, 90, 90};
    // The input points at the sibling members extended, positions and c.frame, and its callbacks
    // capture this. A FullChart must therefore stay where it was built: a copy would go on drawing
    // from, and counting into, the original.
    PrintChartInput in;
    chart::ExtendedObjectTable extended;
    chart::SolarSystemPositions positions;
    // Calls per hook name. Reading a name that was not called creates it with 0, so a test can
    // compare with 0 without looking the name up first.
    std::map<std::string, int> hookCalls;

    FullChart()
    {
        c.settings.Meridian_displayed = 1;
        c.settings.Display_asterisms = 1;
        c.settings.Display_artificial_satellites = 1;
        c.settings.Solsys_analemma_sun = 1;
        c.settings.Constellation_names_displayed = 1;
        c.settings.Prepoint_set = 1;
        c.settings.Target_ra = deg(85);
        c.settings.Target_de = deg(1);
        c.settings.Deepsky_label_names = 1;
        c.settings.Stars_label_names = 1;
        c.addHorizon();
        // Milky Way, figures and boundaries, the grid with one right-ascension label.
        for (double d : {-10.0, 0.0, 10.0, 20.0}) {
            double x, y;
            c.plane(95, d, x, y);
            c.milkyWay.insert(c.milkyWay.end(), {x, y});
        }
        c.milkyWay.push_back(-1000);
        c.constellations.clear();
        c.addLine(88.79, 7.41, 78.63, -8.2, c.constellations);
        // The value -2000 stands between the two kinds of line in the one list: the line before it
        // is a figure for layer 6, the line after it a boundary for layer 10. Without it the page
        // would lack one of the two.
        c.constellations.push_back(-2000);
        c.addLine(70, 10, 100, 10, c.constellations);
        c.addLine(84, -20, 84, 20, c.grid);
        // The label pair goes in front of the grid's last value, so that what ends the list stays
        // at its end. The list must not be empty here, which the addLine call just before sees to.
        c.grid.insert(c.grid.end() - 1, {-1001, deg(84)});
        c.add(88.79, 7.41, 0, 1, "SAO 113271").Magnitude = 0.5f;
        vur::ChartObject &m42 = c.add(83.82, -5.39, 12, 11, "NGC 1976");
        m42.Attribute1 = 650;
        m42.Attribute2 = 600;
        m42.Attribute3 = -1;
        m42.Magnitude = 4.0f;
        m42.Flags = 42;
        // Both coordinate arrays start at -1000 throughout, then index 59 alone gets a place
        // inside the field and a name, so layer 25 has one name to print.
        c.frame.constellationNameX.fill(-1000);
        c.frame.constellationNameY.fill(-1000);
        double x, y;
        c.plane(84, 5, x, y);
        c.frame.constellationNameX[59] = float(x);
        c.frame.constellationNameY[59] = float(y);
        c.frame.constellationNames[59] = QStringLiteral("Orion");
        c.ready();

        extended.entries.push_back({QStringLiteral("IC434"), QStringLiteral("Tête de cheval"), float(deg(85.2)),
                                    float(deg(-2.5))});
        in.extendedObjects = &extended;
        in.extendedSource.getExtendedObject = [this](const QByteArray &, std::int32_t, double *out, std::int16_t &n,
                                                     float &, float &, double &lx, double &ly, std::int32_t &) {
            // A square of four points round the object and its label anchor.
            int k = 0;
            // The outline opens with -1000 and then holds x, y pairs. The count handed back is of
            // values, not of points: 1 + 4 * 2 = 9. The caller's array must have room for that
            // many.
            out[k++] = -1000;
            for (auto [ra, de] : {std::pair{85.0, -3.0}, {85.5, -3.0}, {85.5, -2.0}, {85.0, -2.0}}) {
                double px, py;
                c.plane(ra, de, px, py);
                out[k++] = px;
                out[k++] = py;
            }
            n = std::int16_t(k);
            c.plane(85.2, -2.5, lx, ly);
            return std::int16_t(0);
        };
        // The whole set of bodies is put at one place inside the field, so the solar system layers
        // have something to draw whichever body they take. Index 4 alone is given a name.
        positions.RightAscension.fill(deg(86));
        positions.Declination.fill(deg(2));
        positions.ApparentDiameter.fill(deg(0.01));
        positions.BodyName[4] = QStringLiteral("Jupiter");
        in.solarSystem.positions = &positions;
        in.frame = &c.frame;
        // The size of a picture of 1920 by 1080 pixels at 15 twips a pixel, 28800 by 16200 twips.
        // It is independent of the page size, which goes to DrawPage.
        in.pictureWidth = 1920 * 15;
        in.pictureHeight = 1080 * 15;
        in.dateCaption = QStringLiteral("15/01/2024 21:00:00");
        // Makes a hook that draws nothing and adds one to its own counter. The inner lambda copies
        // this and the name pointer, so it outlives this constructor; the names are string
        // literals and last as long as the program.
        const auto count = [this](const char *name) {
            return [this, name](chart::LayerContext &) { ++hookCalls[name]; };
        };
        in.hooks.FieldMarkers = count("markers");
        in.hooks.Asterisms = count("asterisms");
        in.hooks.Satellites = count("satellites");
        in.hooks.AsteroidsAndComets = count("ac");
        in.hooks.Trajectories = count("trajectories");
        in.hooks.SunAnalemma = count("analemma");
        in.hooks.PrepointTrack = count("prepoint");
    }
    // Prints onto a fresh recorder, so that two prints of one chart do not mix their calls. The
    // size given to the recorder and the one given to DrawPage have to agree, since the printer
    // takes the page from its arguments and the surface reports its own.
    std::unique_ptr<PaperRecorder> print(ChartPrinter &printer)
    {
        auto page = std::make_unique<PaperRecorder>(12000, 16000);
        printer.DrawPage(*page, in, 12000, 16000, false);
        return page;
    }
};

} // namespace

TEST(PrintLayers, TwentyNineLayersInTheirOrder)
{
    FullChart chart;
    ChartPrinter printer;
    const std::unique_ptr<PaperRecorder> printed = chart.print(printer);
    const PaperRecorder &page = *printed;
    std::vector<int> expected;
    // The bound is inclusive: layer 0, which holds the frame, and the 29 numbered ones make thirty
    // announcements.
    for (int i = 0; i <= 29; ++i)
        expected.push_back(i);
    EXPECT_EQ(page.layers, expected);
    // Every layer of this chart drew something (the hooks were called in theirs).
    for (int layer : {0, 1, 2, 4, 6, 7, 9, 10, 11, 12, 13, 16, 17, 18, 22, 23, 24, 25, 26, 28, 29})
        EXPECT_FALSE(page.of(layer).empty()) << printLayerName(layer);
    for (const char *hook : {"markers", "asterisms", "satellites", "ac", "trajectories", "analemma", "prepoint"})
        EXPECT_GE(chart.hookCalls[hook], 1) << hook;
    EXPECT_EQ(chart.hookCalls["markers"], 1) << "the markers again only after a disc";
    // The frame is black, the margins white.
    const std::vector<Op> frame = page.of(0, Op::Box);
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].colour, qRgb(0, 0, 0) | 0xFF000000u);
    for (const Op &m : page.of(11, Op::FilledBox))
        EXPECT_EQ(m.colour, qRgb(255, 255, 255) | 0xFF000000u);
}

// Starts from the chart where everything draws, changes the settings of one row, prints, and looks
// for silence in the layers that row names. Checking the stars and the legend afterwards shows
// that a closed gate does not end the page.
TEST(PrintLayers, EachGateClosesItsLayer)
{
    struct Row {
        const char *name;
        std::function<void(FullChart &)> close;
        std::vector<int> emptyLayers;
        // The hook whose counter must stay at 0, or null when the row has none. For a layer drawn
        // by a hook this count is the real proof, because the counting hooks leave nothing on the
        // page even when their gate is open.
        const char *hook;
    } rows[] = {
        {"no horizon", [](FullChart &f) { f.c.settings.Display_horizon = 0; }, {1}, nullptr},
        {"no Milky Way", [](FullChart &f) { f.c.settings.Milkyway_displayed = 0; }, {2}, nullptr},
        {"no grid", [](FullChart &f) { f.c.settings.Grid_displayed = 0; }, {4, 23}, nullptr},
        {"grid labels under the objects", [](FullChart &f) { f.in.settings.Print_grid_labels_foreground = 0; },
         {23}, nullptr},
        {"no figures", [](FullChart &f) { f.c.settings.Constellation_displayed = 0; }, {6}, nullptr},
        {"no ecliptic", [](FullChart &f) { f.c.settings.Solsys_ecliptic = 0; }, {7}, nullptr},
        {"equatorial grid carries the equator", [](FullChart &) {}, {8}, nullptr},
        {"no meridian", [](FullChart &f) { f.c.settings.Meridian_displayed = 0; }, {9}, nullptr},
        {"no boundaries", [](FullChart &f) { f.c.settings.Constellation_boundaries_displayed = 0; }, {10}, nullptr},
        {"no field rectangle", [](FullChart &f) { f.c.settings.Field_border = 0; }, {12}, nullptr},
        {"no field circle on a free frame", [](FullChart &f) { f.c.settings.Field_square = 0; }, {13}, nullptr},
        {"no asterisms", [](FullChart &f) { f.c.settings.Display_asterisms = 0; }, {14}, "asterisms"},
        {"no satellites", [](FullChart &f) { f.c.settings.Display_artificial_satellites = 0; }, {15}, "satellites"},
        {"no deep sky: no extended objects", [](FullChart &f) { f.c.settings.Display_deepsky = 0; }, {16}, nullptr},
        {"neither positions nor paths",
         [](FullChart &f) {
             f.c.settings.Solsys_ac = 0;
             f.c.settings.Solsys_paths = 0;
         },
         {19, 20}, "ac"},
        {"no analemma without the solar system",
         [](FullChart &f) { f.c.settings.Solsys_display = 0; }, {21, 26}, "analemma"},
        {"no label engine",
         [](FullChart &f) {
             // The four kinds of labels go off together. FullChart itself switched on the names of
             // stars and deep sky objects, so clearing fewer could leave the label layer with
             // work.
             f.c.settings.Stars_label_names = 0;
             f.c.settings.Solsys_label_names = 0;
             f.c.settings.Frames_label_names = 0;
             f.c.settings.Deepsky_label_names = 0;
         },
         {22}, nullptr},
        {"no constellation names", [](FullChart &f) { f.c.settings.Constellation_names_displayed = 0; }, {25}, nullptr},
        {"no pre-pointing", [](FullChart &f) { f.c.settings.Prepoint_set = 0; }, {27}, "prepoint"},
        {"no target", [](FullChart &f) { f.c.settings.Target_de = -1000; }, {28}, nullptr},
        {"a field of half a degree keeps only the grid among the lines",
         [](FullChart &f) {
             // The view keeps the larger side apart from width and height, and nothing here
             // derives it again, so the three are changed together.
             f.c.view.FieldWidth = float(deg(0.5));
             f.c.view.FieldHeight = float(deg(0.5));
             f.c.view.LargerField = float(deg(0.5));
         },
         {1, 2, 6, 7, 9, 10, 24}, nullptr},
    };
    for (const Row &r : rows) {
        // A new chart for each row: the closing functions change settings for good, and a shared
        // chart would pile one closed gate on another.
        FullChart chart;
        r.close(chart);
        ChartPrinter printer;
        const std::unique_ptr<PaperRecorder> printed = chart.print(printer);
        const PaperRecorder &page = *printed;
        // Layers 0 to 29 make 30. A gate is tested inside its layer, after the announcement, so
        // closing it must not shorten this list.
        EXPECT_EQ(page.layers.size(), 30u) << r.name << ": every layer is announced";
        for (int layer : r.emptyLayers)
            EXPECT_TRUE(page.of(layer).empty()) << r.name << ": layer " << printLayerName(layer);
        if (r.hook) {
            EXPECT_EQ(chart.hookCalls[r.hook], 0) << r.name;
        }
        // The rest of the page is still there.
        EXPECT_FALSE(page.of(29).empty()) << r.name << ": the legend";
        EXPECT_FALSE(page.of(18).empty()) << r.name << ": the stars";
    }
    // The counterpart of the row that expects layer 8 empty: with the grid type set to 1 the grid
    // no longer runs along the equator, so the equator gets its own line.
    FullChart horizontal;
    horizontal.c.settings.Grid_type = 1;
    ChartPrinter printer;
    // The page returned by print is a temporary that lives to the end of this statement, and of
    // hands back copies, so nothing outlives the page it came from.
    EXPECT_FALSE(horizontal.print(printer)->of(8).empty()) << "the equator over a horizontal grid";
}
