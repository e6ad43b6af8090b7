// The paper halves of the layers other parts of the program own, drawn on a recording page
// with the page's context: their colours by print mode, asterisms without hatch, natural
// satellites not recorded for the identification, field markers and their labels.
#include "output/printtestsupport.h"

#include "chart/fieldmarkers/fieldmarkerdrawing.h"
#include "chart/layers/asterisms.h"
#include "chart/painter/printgeometry.h"
#include "chart/solarsystem/analemma.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/solarsystem/trajectories.h"
#include "core/chartinstant.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::output::test;
using chart::test::deg;
using chart::test::TestChart;

namespace {

// Checks the colours and shapes that the layer drawing code uses on paper. The first test asks the
// style functions for their colours directly. The other three build a PaperContext for one print
// mode, change the chart's colour table, call a single draw function and then look at what the
// recording page or the label queue received. A print mode is the combination of the three
// PaperStyle flags, so each case gets a new style or context and nothing carries over between
// modes.
QRgb opaque(QRgb c)
{
    // A bare 0 in the expectation tables has alpha 0 while qRgb(0, 0, 0) has alpha 255; setting
    // the alpha bits on both sides makes them compare equal as 0xFF000000.
    return c | 0xFF000000u;
}

// A page context of a 10-degree chart on Orion.
struct PaperContext {
    TestChart c{84, 0, 10, 10};
    chart::PrintPageGeometry g;
    chart::ChartView v;
    chart::PaperStyle paper;
    chart::LabelEngine labels;
    PaperRecorder page{12000, 16000};
    // Declared last, so it is destroyed before the members it was built from. It is given the
    // addresses of labels and paper, so a PaperContext must stay where it was constructed.
    std::unique_ptr<chart::LayerContext> ctx;
    // The default arguments select the mode that the tables below call "grey".
    explicit PaperContext(bool colour = false, bool autoColour = true, bool contrast = false)
    {
        paper.colourPrinting = colour;
        paper.autoColour = autoColour;
        paper.maxContrast = contrast;
        // The order matters: the geometry comes from the chart's view, the page view from that
        // geometry, and the projection inside the context from the page view.
        g = chart::ComputePrintPageGeometry(12000, 16000, c.view, true);
        v = chart::PrintChartView(c.view, g);
        labels.init(page);
        ctx = std::make_unique<chart::LayerContext>(chart::LayerContext{
            page, v, chart::ViewProjection(v, vur::SkyRefraction{}), c.frame.colours, &labels, &paper});
    }
};

} // namespace

TEST(PaperStyles, LayerColoursByPrintMode)
{
    chart::ChartColourTable colours = chart::defaultChartColours();
    // Four different near-black values show which table entry reaches which style field: 24 the
    // name, 25 the line, 26 the mark and 29 the date.
    colours[24] = qRgb(1, 1, 1);
    colours[25] = qRgb(2, 2, 2);
    colours[26] = qRgb(3, 3, 3);
    colours[29] = qRgb(4, 4, 4);
    struct Row {
        const char *name;
        bool colour, autoColour, contrast;
        // In automatic colour only the line keeps its table entry; name, mark and date get fixed
        // colours. Curve and fill belong to the analemma style, which is made without the table.
        QRgb name_, line, mark, date, curve, fill;
    } rows[] = {
        {"colour, automatic", true, true, false, qRgb(72, 72, 72), qRgb(2, 2, 2), qRgb(0, 128, 0), qRgb(0, 0, 0),
         qRgb(192, 192, 192), qRgb(255, 255, 0)},
        {"colour as set", true, false, false, qRgb(1, 1, 1), qRgb(2, 2, 2), qRgb(3, 3, 3), qRgb(4, 4, 4),
         qRgb(192, 192, 192), qRgb(255, 255, 0)},
        {"black", false, true, true, 0, 0, 0, 0, 0, 0},
        {"grey", false, true, false, 0, 0, 0, 0, qRgb(72, 72, 72), qRgb(48, 48, 48)},
    };
    for (const Row &r : rows) {
        chart::PaperStyle paper;
        paper.colourPrinting = r.colour;
        paper.autoColour = r.autoColour;
        paper.maxContrast = r.contrast;
        const chart::TrajectoryDrawStyle t = chart::PaperTrajectoryStyle(colours, paper);
        EXPECT_EQ(opaque(t.nameColour), opaque(r.name_)) << r.name;
        EXPECT_EQ(opaque(t.lineColour), opaque(r.line)) << r.name;
        EXPECT_EQ(opaque(t.markColour), opaque(r.mark)) << r.name;
        EXPECT_EQ(opaque(t.dateColour), opaque(r.date)) << r.name;
        const chart::AnalemmaDrawStyle a = chart::PaperAnalemmaStyle(paper);
        EXPECT_EQ(opaque(a.curve), opaque(r.curve)) << r.name;
        EXPECT_EQ(opaque(a.fill), opaque(r.fill)) << r.name;
        // The outline has no column in the table because the same light grey is expected in all
        // four modes, even in "black".
        EXPECT_EQ(opaque(a.outline), opaque(qRgb(192, 192, 192))) << r.name;
    }
    chart::PaperStyle colour;
    colour.colourPrinting = true;
    // Compared without opaque(), so the returned black must already carry full alpha.
    EXPECT_EQ(chart::PaperLabelColour(qRgb(128, 128, 128), colour, qRgb(128, 128, 128)), 0xFF000000u);
    // Only this flag changes between the two calls, so it alone decides whether the grey label
    // turns black or stays grey.
    colour.autoColour = false;
    EXPECT_EQ(opaque(chart::PaperLabelColour(qRgb(128, 128, 128), colour, qRgb(128, 128, 128))),
              opaque(qRgb(128, 128, 128)));
    // A red label, different from the grey third argument, still comes out black with a default
    // style.
    EXPECT_EQ(chart::PaperLabelColour(qRgb(255, 0, 0), chart::PaperStyle(), qRgb(128, 128, 128)), 0xFF000000u);
}

TEST(PaperLayers, AsterismsCircleAndCrossOnly)
{
    for (bool autoColour : {true, false}) {
        PaperContext p(true, autoColour);
        // Written after the context was built; the expectations below hold only if the drawing
        // sees these later values.
        p.c.frame.colours[44] = qRgb(10, 200, 10);
        p.c.frame.colours[45] = qRgb(128, 128, 128);
        chart::AsterismTable table;
        table.LoadState = 1;
        chart::Asterism a;
        a.Name = QStringLiteral("Baudrier");
        // Half a degree from the chart's 84, 0 in both coordinates, so that the 3-degree asterism
        // falls well inside the 10-degree chart.
        a.RightAscension = deg(83.5);
        a.Declination = deg(-0.5);
        a.SizeA = deg(3.0);
        table.entries.push_back(a);
        core::UiTexts texts;
        core::RecordingMessageSink sink;
        core::Messages messages(texts, sink);
        chart::AsterismDrawOptions o;
        o.labelNames = true;
        ASSERT_TRUE(chart::DrawAsterisms(*p.ctx, table, QString(), messages, o));
        const std::vector<Op> circles = p.page.of(-2, Op::Circle);
        ASSERT_EQ(circles.size(), 1u) << "no grey circle, no hatch on paper";
        EXPECT_EQ(circles[0].colour, opaque(qRgb(10, 200, 10)));
        EXPECT_EQ(circles[0].fill, FillStyle::Transparent);
        // The two strokes of the cross.
        EXPECT_EQ(p.page.of(-2, Op::Line).size(), 2u);
        // The name is looked for in the label engine's queue, not among the page's texts as in the
        // satellite and marker tests.
        ASSERT_EQ(p.labels.queueCount(), 1);
        EXPECT_EQ(opaque(p.labels.queued()[0].colour), autoColour ? 0xFF000000u : opaque(qRgb(128, 128, 128)))
            << "a grey label turns black under automatic colours";
    }
}

TEST(PaperLayers, NaturalSatellitesColoursAndNoRecord)
{
    struct Row {
        const char *name;
        bool colour, autoColour, contrast;
        QRgb text, circle;
    } rows[] = {
        {"colour, automatic", true, true, false, qRgb(72, 72, 72), qRgb(0, 0, 0)},
        {"colour as set", true, false, false, qRgb(1, 2, 3), qRgb(4, 5, 6)},
        {"black", false, true, true, qRgb(0, 0, 0), qRgb(0, 0, 0)},
        {"grey", false, true, false, qRgb(192, 192, 192), qRgb(192, 192, 192)},
    };
    for (const Row &r : rows) {
        PaperContext p(r.colour, r.autoColour, r.contrast);
        core::ParamStore params;
        core::UiTexts texts;
        core::RecordingMessageSink sink;
        core::Messages messages(texts, sink);
        vur::ChartInstant instant;
        vur::ObserverSite site;
        core::SystemClock clock;
        chart::Solsys solsys(chart::SolsysContext{params, messages, instant, site, clock});
        chart::SolarSystemDrawer drawer(solsys, messages);
        chart::SolarSystemDrawSettings s;
        s.labelNames = true;
        // The label and satellite colours differ, so the "colour as set" row would fail if the two
        // were swapped.
        s.labelColour = qRgb(1, 2, 3);
        s.satelliteColour = qRgb(4, 5, 6);
        const double ra[4] = {60, -60, 120, -200}, de[4] = {0, 10, -10, 0};
        drawer.DrawNaturalSatellites(*p.ctx, 4, deg(84), 0, 4, ra, de, s);
        const std::vector<Op> circles = p.page.of(-2, Op::Circle);
        ASSERT_EQ(circles.size(), 4u) << r.name;
        EXPECT_EQ(circles[0].colour, opaque(r.circle)) << r.name;
        // 22.5 page units, the same in every print mode.
        EXPECT_FLOAT_EQ(circles[0].r, 1.5f * 15) << r.name;
        const std::vector<Op> names = p.page.texts();
        ASSERT_EQ(names.size(), 4u) << r.name;
        EXPECT_EQ(names[0].text, QStringLiteral("Io")) << r.name;
        EXPECT_EQ(names[0].fore, opaque(r.text)) << r.name;
        // Checked after four circles and four names were found on the page, so the zero cannot
        // come from a call that drew nothing.
        EXPECT_EQ(drawer.naturalSatellites().count(), 0) << r.name << ": nothing recorded from paper";
    }
}

TEST(PaperLayers, FieldMarkersOnThePage)
{
    for (bool contrast : {false, true}) {
        PaperContext p(false, true, contrast);
        // Entries 30 and 31 are vivid so that a marker drawn in its table colour would fail
        // against the expected grey or black.
        p.c.frame.colours[30] = qRgb(255, 0, 0);
        p.c.frame.colours[31] = qRgb(0, 255, 0);
        p.c.frame.colours[35] = qRgb(0, 0, 255);
        chart::FieldMarkerSizes sizes;
        sizes.Width[0] = float(deg(2));
        sizes.Height[0] = float(deg(1));
        sizes.Label[0] = QStringLiteral("CCD");
        sizes.Width[1] = float(deg(3));
        // A zero height makes this marker a circle of the given width; the first one, with both
        // sizes set, is a rectangle.
        sizes.Height[1] = 0;
        sizes.Label[1] = QStringLiteral("Oculaire");
        chart::FieldMarkerSettings fm;
        fm.Fm_display_fm_label = 1;
        // Filling is switched on deliberately: the single circle counted below shows that it has
        // no effect on paper.
        fm.Fm_fill_around = 1;
        chart::DrawFieldMarkers(*p.ctx, sizes, fm, {{QStringLiteral("Arial"), 8, false, false}, false, true});
        const QRgb grey = contrast ? qRgb(0, 0, 0) : qRgb(64, 64, 64);
        const std::vector<Op> boxes = p.page.of(-2, Op::Box);
        ASSERT_EQ(boxes.size(), 1u) << "the camera rectangle";
        EXPECT_EQ(boxes[0].colour, opaque(grey));
        const std::vector<Op> circles = p.page.of(-2, Op::Circle);
        ASSERT_EQ(circles.size(), 1u) << "the eyepiece circle; nothing painted around on paper";
        EXPECT_EQ(circles[0].colour, opaque(grey));
        const Op *ccd = p.page.text(QStringLiteral("CCD")), *eyepiece = p.page.text(QStringLiteral("Oculaire"));
        // text() results are pointers, so both are checked before they are dereferenced.
        ASSERT_NE(ccd, nullptr);
        ASSERT_NE(eyepiece, nullptr);
        EXPECT_EQ(ccd->fore, opaque(grey)) << "a rectangle's label follows the print mode";
        EXPECT_EQ(eyepiece->fore, opaque(qRgb(0, 0, 255))) << "a circle's label keeps colour 35";
        // Half sizes measured over the frame's half width: the label 1.2 text heights above
        // the rectangle, and one text height above the circle.
        const float top = std::min(boxes[0].y1, boxes[0].y2);
        // The text height is 200 page units and y grows downwards, so the label stands 240 units
        // above the smaller y of the box.
        EXPECT_NEAR(ccd->y1, top - 1.2 * 200, 0.5);
        EXPECT_NEAR(eyepiece->y1, circles[0].y1 - circles[0].r - 200, 0.5);
        // A 2-degree rectangle on a 10-degree chart spans a fifth of the frame's width.
        EXPECT_NEAR(std::fabs(boxes[0].x2 - boxes[0].x1), 2 * p.g.HalfWidth / 5, 0.03 * p.g.HalfWidth);
    }
}
