// The order of the layers and the settings that switch each one on, through a surface
// that records the layers as the painter announces them.
#include "painter_testchart.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qor::chart;
using namespace qor::chart::test;

namespace {
using L = PaintLayer;

// One row of the settings table: setUp alters the prepared chart, then the layers in drawn must
// have been announced and those in notDrawn must not. A layer named in neither list is not
// checked, apart from its place in the order.
struct Case {
    const char *name;
    std::function<void(TestChart &)> setUp;
    std::vector<L> drawn;
    std::vector<L> notDrawn;
};

// Draws the chart once and returns the layers in the order they were announced. The painter comes
// from the caller, so a test can draw twice with the same one and see what state it carries over.
std::vector<PaintLayer> run(TestChart &t, ChartPainter &p)
{
    RecordingSurface s(t.image, TestChart::Tpp, TestChart::Tpp);
    p.DrawChart(s, t.ready());
    return s.layers;
}

// Fills the lists behind the horizon, grid, constellation and Milky Way layers, so that a layer
// missing from a run is missing because of a setting and not for want of data. The large negative
// values among the coordinates are marks within the list, not positions.
void addLists(TestChart &t)
{
    t.addHorizon();
    t.grid = {0.0, 0.0, 0.5, 0.0, -1003, deg(10)};
    t.constellations = {0.0, 0.0, 0.2, 0.2, -1000, -2000, 0.0, 0.1, 0.3, 0.1};
    t.milkyWay = {-1.2, 0.1, 0.0, 0.12, 1.2, 0.1};
}
} // namespace

TEST(PainterLayers, SettingsSwitchLayers)
{
    const std::vector<Case> cases = {
        {"defaults",
         [](TestChart &) {},
         {L::Clear, L::FrameRectangle, L::MilkyWay, L::HorizonLine, L::CardinalPositions, L::FieldMarkers, L::Grid,
          L::ConstellationBoundaries, L::ConstellationLines, L::Ecliptic, L::FieldRectangle, L::FieldCircle,
          L::ExtendedObjects, L::NonStarPass, L::Stars, L::PlannerMarks, L::AsteroidsAndComets, L::Trajectories,
          L::LabelFlush, L::GridLabels, L::CardinalPoints, L::FieldMask, L::FieldBorder, L::ViewIndicator,
          L::DeepSkyLegend, L::StarLegend},
         {L::Equator, L::Meridian, L::Asterisms, L::DeepSkyLabelFont, L::BackgroundImages, L::Satellites,
          L::SunAnalemma, L::ConstellationNames, L::LandmarkCross, L::BoundaryFill, L::GridHorizonLine}},
        {"field 0.4 by 2 degrees fails the big-field test",
         [](TestChart &t) {
             // The larger side is 2 degrees, yet the big-field layers must vanish, so the narrow
             // side of 0.4 counts too. LargerField is set by hand to agree with the two sides.
             t.view.FieldWidth = float(deg(0.4));
             t.view.FieldHeight = float(deg(2));
             t.view.LargerField = t.view.FieldHeight;
             // The meridian is switched on and the grid off, which in a wide field would bring in
             // the meridian and the equator. Their absence here is therefore due to the field size
             // alone.
             t.settings.Meridian_displayed = 1;
             t.settings.Grid_displayed = 0;
         },
         {L::FieldRectangle, L::Stars},
         {L::MilkyWay, L::HorizonLine, L::ConstellationBoundaries, L::ConstellationLines, L::Ecliptic, L::Equator,
          L::Meridian}},
        {"grid off: equator, no grid labels",
         [](TestChart &t) { t.settings.Grid_displayed = 0; },
         {L::Equator, L::CardinalPoints},
         {L::Grid, L::GridLabels}},
        {"azimuthal grid: horizon again over it, equator",
         [](TestChart &t) { t.settings.Grid_type = 1; },
         {L::Grid, L::GridHorizonLine, L::Equator},
         {}},
        {"azimuthal grid without horizon",
         [](TestChart &t) {
             // The second horizon line over an azimuthal grid depends on the horizon setting as
             // well as on the grid type. The grid and the frame rectangle stay.
             t.settings.Grid_type = 1;
             t.settings.Display_horizon = 0;
         },
         {L::Grid, L::FrameRectangle},
         {L::GridHorizonLine, L::HorizonLine, L::GroundFill}},
        {"meridian, asterisms, names, landmark",
         [](TestChart &t) {
             t.settings.Meridian_displayed = 1;
             t.settings.Display_asterisms = 1;
             t.settings.Constellation_names_displayed = 1;
             // The target lies 10.4 degrees south of the chart centre at declination 5, well
             // inside the field, so the cross has a place in the picture.
             t.settings.Target_ra = deg(83.8);
             t.settings.Target_de = deg(-5.4);
         },
         {L::Meridian, L::Asterisms, L::ConstellationNames, L::LandmarkCross},
         {}},
        {"names setting 2 draws no names",
         [](TestChart &t) { t.settings.Constellation_names_displayed = 2; },
         {},
         {L::ConstellationNames}},
        {"no field circle without the square setting",
         [](TestChart &t) {
             // The circle goes together with the square setting, although nothing here touches a
             // circle setting; the mask depends on neither of the two values cleared.
             t.settings.Field_square = 0;
             t.settings.Field_border = 0;
         },
         {L::FieldMask},
         {L::FieldCircle, L::FieldRectangle, L::FieldBorder}},
        {"every label setting off: no flush",
         [](TestChart &t) {
             // The default chart has a flush, so these two settings are what keeps labels active
             // there.
             t.settings.Solsys_label_names = 0;
             t.settings.Frames_label_names = 0;
         },
         {},
         {L::LabelFlush}},
        {"asterism labels 2 alone turn the labels on",
         [](TestChart &t) {
             // Starts from the state of the previous case, where labels are off, and shows that
             // the value 2 is enough by itself to bring the flush back.
             t.settings.Solsys_label_names = 0;
             t.settings.Frames_label_names = 0;
             t.settings.Asterisms_label_names = 2;
         },
         {L::LabelFlush},
         {}},
        {"field projection: background images",
         [](TestChart &t) { t.settings.Map_field = 1; },
         {L::BackgroundImages},
         {}},
        {"empty planner list",
         [](TestChart &t) { t.frame.plannerCount = 0; },
         {},
         {L::PlannerMarks}},
        {"trajectories without asteroids still call both",
         [](TestChart &t) {
             // Either setting keeps both layers announced; the next case clears the two together,
             // and then both disappear.
             t.settings.Solsys_ac = 0;
             t.settings.Solsys_paths = 1;
         },
         {L::AsteroidsAndComets, L::Trajectories},
         {}},
        {"no asteroids, no paths",
         [](TestChart &t) {
             t.settings.Solsys_ac = 0;
             t.settings.Solsys_paths = 0;
         },
         {},
         {L::AsteroidsAndComets, L::Trajectories}},
        {"analemma needs the solar system shown",
         [](TestChart &t) {
             // The analemma is asked for but the solar system is hidden, and the hiding wins.
             t.settings.Solsys_analemma_sun = 1;
             t.settings.Solsys_display = 0;
         },
         {},
         {L::SunAnalemma}},
        {"satellites and analemma",
         [](TestChart &t) {
             t.settings.Solsys_analemma_sun = 1;
             t.settings.Display_artificial_satellites = 1;
         },
         {L::SunAnalemma, L::Satellites},
         {}},
        {"deep sky hidden: no legend nor extended objects",
         [](TestChart &t) { t.settings.Display_deepsky = 0; },
         {L::StarLegend},
         {L::DeepSkyLegend, L::ExtendedObjects}},
        {"view indicator off",
         [](TestChart &t) { t.settings.Display_map_type = 0; },
         {},
         {L::ViewIndicator}},
        {"deep-sky labels",
         [](TestChart &t) { t.settings.Deepsky_label_names = 1; },
         {L::DeepSkyLabelFont},
         {}},
        {"filter labels with limits in force",
         [](TestChart &t) {
             // Finite limits of 12.0 and 9.5 count as in force and produce the labels; the next
             // case returns 1000, which stands for no limit.
             t.frame.services.AutoDeepSkyMagnitudeLimit = [](float) { return 12.0f; };
             t.frame.services.AutoStarMagnitudeLimit = [](float) { return 9.5f; };
         },
         {L::DeepSkyFilterLabel, L::StarFilterLabel},
         {}},
        {"no limits: no filter labels",
         [](TestChart &t) {
             t.frame.services.AutoDeepSkyMagnitudeLimit = [](float) { return 1000.0f; };
             t.frame.services.AutoStarMagnitudeLimit = [](float) { return 1000.0f; };
         },
         {},
         {L::DeepSkyFilterLabel, L::StarFilterLabel}},
        {"the object filter shows its label without a limit",
         [](TestChart &t) { t.frame.deepSkyFilterActive = true; },
         {L::DeepSkyFilterLabel},
         {}},
        {"boundary fill needs a chosen constellation",
         [](TestChart &t) {
             // The fill needs both the setting and a chosen constellation, here index 60. The
             // service stub puts every star in constellation 1, so the lookup cannot be what
             // fails.
             t.settings.Constellation_fill_boundaries = 1;
             t.settings.Constellation_boundaries_name_index = 60;
             t.frame.services.SaoConstellation = [](std::int32_t, std::int16_t &c) {
                 c = 1;
                 return true;
             };
         },
         {L::BoundaryFill},
         {}},
        {"boundary fill with no chosen constellation",
         [](TestChart &t) {
             // Same setting and same stub as above but no index, so the missing choice alone
             // suppresses the fill.
             t.settings.Constellation_fill_boundaries = 1;
             t.frame.services.SaoConstellation = [](std::int32_t, std::int16_t &c) {
                 c = 1;
                 return true;
             };
         },
         {},
         {L::BoundaryFill}},
        {"identification marker brought back",
         [](TestChart &t) {
             // Flags in the frame use -1 for true, as in the observation list cases below.
             t.frame.currentObjectRA = 1.0;
             t.frame.identificationTargetShown = -1;
         },
         {L::IdentificationMarker},
         {}},
        {"observation list computed, its tracks asked for",
         [](TestChart &t) {
             // Four conditions hold together here: not the field projection, list computed, list
             // not empty, and tracks asked for. The three cases that follow break one of them at a
             // time: the projection, the request, then the computed flag.
             t.settings.Map_field = 0;
             t.frame.observationListRefreshed = -1;
             t.frame.observationListCount = 3;
             t.settings.Scheduler_plot_path = 1;
         },
         {L::ObservationTracks},
         {L::PrepointTrack}},
        {"observation tracks never in the field projection",
         [](TestChart &t) {
             t.settings.Map_field = 1;
             t.frame.observationListRefreshed = -1;
             t.frame.observationListCount = 3;
             t.settings.Scheduler_plot_path = 1;
         },
         {},
         {L::ObservationTracks}},
        {"observation tracks not asked for",
         [](TestChart &t) {
             t.settings.Map_field = 0;
             t.frame.observationListRefreshed = -1;
             t.frame.observationListCount = 3;
             t.settings.Scheduler_plot_path = 0;
         },
         {},
         {L::ObservationTracks}},
        {"observation list not computed",
         [](TestChart &t) {
             // The list has three entries, but observationListRefreshed keeps its default, so the
             // count alone must not bring out the tracks.
             t.settings.Map_field = 0;
             t.frame.observationListCount = 3;
             t.settings.Scheduler_plot_path = 1;
         },
         {},
         {L::ObservationTracks}},
        {"pre-pointing set",
         [](TestChart &t) { t.settings.Prepoint_set = 1; },
         {L::PrepointTrack},
         {}},
    };
    for (const Case &c : cases) {
        // A new chart and painter for each case keep one row's settings and state from reaching
        // the next.
        TestChart t(83.8, 5.0, 60, 60);
        addLists(t);
        // Must come before setUp, because the empty planner case sets the count back to 0.
        t.frame.plannerCount = 3;
        c.setUp(t);
        ChartPainter p;
        const std::vector<PaintLayer> layers = run(t, p);
        auto has = [&](L l) { return std::find(layers.begin(), layers.end(), l) != layers.end(); };
        for (L l : c.drawn)
            EXPECT_TRUE(has(l)) << c.name << ": " << paintLayerName(l) << " not drawn";
        for (L l : c.notDrawn)
            EXPECT_FALSE(has(l)) << c.name << ": " << paintLayerName(l) << " drawn";
        // Comparing the layers as values works because PaintLayer declares them in drawing order;
        // a new layer has to be inserted at its place in the enumeration. Repeated layers still
        // pass.
        EXPECT_TRUE(std::is_sorted(layers.begin(), layers.end())) << c.name << ": layers out of order";
    }
}

TEST(PainterLayers, MapField2OnlyClearsAndKeepsTheState)
{
    TestChart t(83.8, 5.0, 60, 60);
    addLists(t);
    ChartPainter p;
    // The first run stores time 100 and active state; the second offers 200, so any update of the
    // state would show in ChartDrawTime.
    t.frame.services.SystemTimer = [] { return 100.0f; };
    run(t, p);
    const auto before = p.state();
    ASSERT_EQ(before.ChartDrawTime, 100.0f);
    t.settings.Map_field = 2;
    // With both settings at 0 a full drawing would turn the labels off, as the table above shows.
    // LabelsActive staying as it was proves that the painter stops before working it out again.
    t.settings.Solsys_label_names = 0;
    t.settings.Frames_label_names = 0;
    t.frame.services.SystemTimer = [] { return 200.0f; };
    const std::vector<PaintLayer> layers = run(t, p);
    EXPECT_EQ(layers, std::vector<PaintLayer>{L::Clear});
    EXPECT_EQ(p.state().ChartDrawTime, 100.0f);
    EXPECT_EQ(p.state().LabelsActive, before.LabelsActive);
    EXPECT_EQ(p.state().CardinalX, before.CardinalX);
}

TEST(PainterLayers, CardinalPointsAreResetWhenTheHorizonIsOff)
{
    TestChart t(180.0, 30.0, 150, 150);
    addLists(t);
    ChartPainter p;
    // The first run has to leave real positions behind, otherwise the check for -1000 after the
    // second run would prove nothing. The same painter is used for both.
    run(t, p);
    int shown = 0;
    for (double x : p.state().CardinalX)
        shown += x > -1000.0;
    EXPECT_GT(shown, 0) << "a wide chart shows some cardinal points";
    t.settings.Display_horizon = 0;
    // With the horizon off, stale positions from the first drawing must not survive: every entry
    // goes back to -1000, the value for a point not shown.
    run(t, p);
    for (double x : p.state().CardinalX)
        EXPECT_EQ(x, -1000.0);
}

TEST(PainterLayers, BackgroundFollowsTheSkyOnlyAboveOneDegree)
{
    struct Row {
        const char *name;
        // Kept as float, the type of the view's field, so that the boundary is met exactly.
        // nextafter gives the very next float above one degree, which pins the comparison to
        // strictly greater.
        float fieldMax;
        QRgb expected;
    } rows[] = {{"exactly one degree", float(3.14159265359 / 180.0), qRgb(0, 0, 0)},
                {"just above one degree", std::nextafter(float(3.14159265359 / 180.0), 1.0f), qRgb(0, 0, 63)}};
    for (const Row &r : rows) {
        TestChart t(83.8, 5.0, 1.0, 1.0);
        // Replaces the value the constructor worked out, so the two rows differ in this number
        // alone.
        t.view.LargerField = r.fieldMax;
        t.settings.Bcm_active = 1;
        t.frame.services.SunMoon = [](double &sun, double &moon, double &phase) {
            // With the sun 9 degrees down the sky is twilight blue, (0, 0, 63), which a field of
            // one degree or less must ignore in favour of black.
            sun = -deg(9);
            moon = -1;
            phase = 0;
        };
        ChartPainter p;
        run(t, p);
        EXPECT_EQ(p.state().ChartBackgroundColour, r.expected | 0xFF000000u) << r.name;
    }
}

TEST(PainterLayers, MessierTagsStopAtTheHundredAndTenth)
{
    TestChart t(83.8, 5.0, 60, 60);
    // The objects are spread from right ascension 80 to 85.7 degrees, inside the 60-degree field,
    // so none is lost for lying outside the picture.
    for (int i = 0; i < 115; ++i) {
        vur::ChartObject &o = t.add(80.0 + i * 0.05, 0.0, 11, 11, "NGC 1");
        // Flags carries the Messier number. Objects 0 to 109 get 1 to 110 and the last five wrap
        // round to 1 to 5, so the list fills up at 110 and the remaining 5 are counted as dropped.
        o.Flags = std::uint8_t(1 + i % 110);
    }
    t.settings.Tag_messier = 1;
    ChartPainter p;
    run(t, p);
    EXPECT_EQ(p.state().MessierTagList.size(), 110u);
    EXPECT_EQ(p.state().DroppedMessierTags, 5);
}
