/*
 * Draws the chart on one page and runs the print job around it. PrintChart prepares the printer,
 * puts the page geometry and the star size shift into m_state, draws the frame and hands over to
 * drawLayers; DrawPage does the same drawing on a surface that is already started. Both build a
 * PrintDrawing, which joins that state with the screen's chart frame and turns sky positions into
 * page positions. The geometry must be in the state by then, since the page view is derived from
 * it. Once the surface fails, the remaining layer steps are skipped.
 */
#include "output/chartprint.h"

#include "chart/painter/skycolours.h"
#include "core/settings/paramstore.h"
#include "output/printdrawing.h"
#include "vur/vur.h"

#include <algorithm>
#include <cmath>

namespace qor::output {

using core::IntKey;
using core::SngKey;
using core::StrKey;

PrintSettings PrintSettings::fromStore(const core::ParamStore &p)
{
    PrintSettings s;
    s.Color_printing = p.get(IntKey::Color_printing);
    s.Color_autocolor = p.get(IntKey::Color_autocolor);
    s.Color_max_contrast = p.get(IntKey::Color_max_contrast);
    s.Paper_size = p.get(IntKey::Paper_size);
    s.Orientation_map_portrait = p.get(IntKey::Orientation_map_portrait);
    s.Print_transparent_text = p.get(IntKey::Print_transparent_text);
    s.Print_grid_labels_foreground = p.get(IntKey::Print_grid_labels_foreground);
    s.Print_datetime = p.get(IntKey::Print_datetime);
    s.Page_setup_text = {p.get(StrKey::Page_setup_text0), p.get(StrKey::Page_setup_text1),
                         p.get(StrKey::Page_setup_text2)};
    s.Page_setup_text_pos = p.get(IntKey::Page_setup_text_pos);
    s.Latitude_south = p.get(IntKey::Latitude_south);
    // Filled by position: name, size, bold, italic. A bold or italic setting other than 1 counts
    // as off.
    s.markerFont = {p.get(StrKey::Font_marker_name), p.get(SngKey::Font_marker_size),
                    p.get(IntKey::Font_marker_bold) == 1, p.get(IntKey::Font_marker_italic) == 1};
    s.Staradv_asterism_size = p.get(IntKey::Staradv_asterism_size);
    return s;
}

const char *printLayerName(int layer)
{
    // The position in the table is the layer's number, with the frame at 0, so a new PrintLayer
    // value needs its name at the same place. Grid, for example, is 4 in both.
    static const char *const names[] = {
        "Frame", "HorizonLine", "MilkyWay", "FieldMarkers", "Grid", "GridLabelsUnder", "ConstellationFigures",
        "Ecliptic", "Equator", "Meridian", "ConstellationBoundaries", "Margins", "FieldRectangle", "FieldCircle",
        "Asterisms", "ArtificialSatellites", "ExtendedObjects", "DeepSky", "Stars", "AsteroidsAndComets",
        "Trajectories", "SunAnalemma", "QueuedLabels", "GridLabelsOver", "CardinalLabels", "ConstellationNames",
        "SolarSystem", "PrepointTrack", "TargetCross", "Legend"};
    // The bound comes from the table itself: its 30 names accept 0 to 29, while -1 and 30 give
    // "?".
    return layer >= 0 && layer < int(sizeof(names) / sizeof(names[0])) ? names[layer] : "?";
}

namespace detail {

const std::array<float, 26> &PrintStarRadii()
{
    // Indexes 1 to 13 share the value 15; growth starts at 14 with 30 and ends at 25 with 160.
    // Indexing a std::array with [] checks no range, so a caller has to keep within 0 to 25.
    static const std::array<float, 26> r = {0,  15, 15, 15, 15, 15,  15,  15,  15,  15,  15,  15,  15, 15,
                                            30, 40, 60, 70, 90, 100, 110, 120, 130, 140, 150, 160};
    return r;
}

const std::array<QRgb, 11> &StarColourClassColours()
{
    static const std::array<QRgb, 11> c = {qRgb(0, 0, 0),       qRgb(0, 0, 255),     qRgb(0, 255, 255),
                                           qRgb(255, 255, 255), qRgb(255, 255, 170), qRgb(255, 255, 30),
                                           qRgb(255, 128, 0),   qRgb(255, 0, 0),     qRgb(128, 0, 0),
                                           qRgb(128, 0, 0),     qRgb(192, 192, 192)};
    return c;
}

const std::array<QRgb, 30> &PrintKindColours()
{
    // Built once, at the first call. The groups below cover each index from 0 to 29 exactly once;
    // a new kind must join one of them, or it keeps the zero of the empty table.
    static const std::array<QRgb, 30> c = [] {
        std::array<QRgb, 30> t{};
        for (int k : {0, 5, 6, 7, 18, 19, 20, 22})
            t[std::size_t(k)] = qRgb(192, 192, 192);
        for (int k : {1, 2, 3, 4, 21})
            t[std::size_t(k)] = qRgb(255, 255, 255);
        for (int k : {8, 9, 17})
            t[std::size_t(k)] = qRgb(255, 0, 0);
        for (int k : {10, 11, 15, 26, 27})
            t[std::size_t(k)] = qRgb(255, 0, 255);
        for (int k : {12, 14, 16})
            t[std::size_t(k)] = qRgb(0, 255, 0);
        t[13] = qRgb(0, 128, 0);
        // Black has to be written out: qRgb sets the alpha to 255, whereas the untouched entry is
        // 0, which has no opacity.
        for (int k : {23, 24, 25, 28, 29})
            t[std::size_t(k)] = qRgb(0, 0, 0);
        return t;
    }();
    return c;
}

const std::array<bool, 30> &PrintKindDotted()
{
    // Kinds not listed stay false from the empty initialisation and so are not dotted.
    static const std::array<bool, 30> d = [] {
        std::array<bool, 30> t{};
        for (int k : {9, 10, 12, 13, 15, 27})
            t[std::size_t(k)] = true;
        return t;
    }();
    return d;
}

// Binds the job's state, surface and input together and builds the page view from the screen's
// view and the geometry in state_. The two projection functions keep a pointer to the member v, so
// a copied or moved PrintDrawing would leave them pointing at the old object.
PrintDrawing::PrintDrawing(PrintState &state_, chart::LabelEngine &labels_,
                           chart::ChartSurface &surface, const PrintChartInput &input, float pageWidth,
                           float pageHeight, bool highResolution)
    : state(state_), labels(labels_), s(surface), in(input), f(*input.frame), st(*input.frame->settings),
      ps(input.settings), screen(*input.frame->view), g(state_.geometry), v(chart::PrintChartView(screen, g)),
      paperStyle{input.settings.Color_printing == 1, input.settings.Color_autocolor == 1,
                 input.settings.Color_max_contrast != 0, highResolution},
      ctx{surface, v,
          chart::LayerProjection{[view = &v, refraction = input.frame->refraction](double ra, double de) {
                                     // Works on the lambda's own copies of ra and de, so the
                                     // caller's position is not lifted by refraction.
                                     refraction.refract(ra, de);
                                     double x = 0, y = 0;
                                     vur::Equa2XY(ra, de, view->CentreRA, view->CentreDE, view->LargerField,
                                                  view->Rotation, view->MirrorBits, x, y);
                                     return chart::PlanePoint{x, y};
                                 },
                                 [view = &v](double x, double y) {
                                     // The way back from page to sky: the point goes to the
                                     // library as a record with the page view's centre, field,
                                     // rotation and mirror, the same values the forward projection
                                     // uses.
                                     vur::ChartPointRecord r;
                                     r.X = float(-x);
                                     r.Y = float(-y);
                                     r.CentreRA = view->CentreRA;
                                     r.CentreDE = view->CentreDE;
                                     r.Field = view->LargerField;
                                     r.Rotation = view->Rotation;
                                     r.Mirror = view->MirrorBits;
                                     vur::ComputeObjectCoordinates(r);
                                     return chart::SkyPoint{r.RightAscension, r.Declination};
                                 }},
          input.frame->colours, &labels_, &paperStyle},
      col(input.frame->colours)
{
    W = pageWidth;
    H = pageHeight;
    tx = s.twipsPerPixelX();
    ty = s.twipsPerPixelY();
    // Both sides must exceed the limit, so a wide but very low field does not count as big. With
    // angles in radians, pi/360 is half a degree. drawLayers leaves out the Milky Way, ecliptic,
    // equator, meridian and constellation boundaries when this is false.
    bigField = screen.FieldWidth > piOver(360) && screen.FieldHeight > piOver(360);
    julianDay = vur::Date2JulianDay(f.instant.Date);
    colour = paperStyle.colourPrinting;
}

// Takes ra and de by value, so refraction changes the copies alone. The result is true when the
// library reports 0 for the projection; test it before using x and y.
bool PrintDrawing::toPlane(double ra, double de, double &x, double &y) const
{
    f.refraction.refract(ra, de);
    return vur::Equa2XY(ra, de, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, x, y) == 0;
}

void PrintDrawing::setObjectFont()
{
    s.setFont(st.Font_objects_name, st.Font_objects_size, st.Font_objects_bold == 1, st.Font_objects_italic == 1);
}

// Goes from horizon to equatorial coordinates of the date, turns that direction into a unit
// vector, precesses it back to J2000 and reads the angles off again. The result suits toPlane,
// which adds refraction itself.
void PrintDrawing::horizonToJ2000(double azimuth, double altitude, double &ra, double &de) const
{
    double raD = 0, deD = 0;
    vur::Horiz2Equa(azimuth, altitude, f.instant.SiderealTime, f.site, raD, deD);
    // From the equinox of the chart's date back to J2000 (PrecessCoordinates, chart instant).
    double m[3][3];
    vur::PrecessionMatrix(julianDay, m);
    const double u[3] = {std::cos(deD) * std::cos(raD), std::cos(deD) * std::sin(raD), std::sin(deD)};
    double w[3];
    // The matrix is applied transposed (m[0][i], m[1][i], m[2][i]). For a rotation the transpose
    // is the inverse, which gives the step from the date back to J2000.
    for (int i = 0; i < 3; ++i)
        w[i] = m[0][i] * u[0] + m[1][i] * u[1] + m[2][i] * u[2];
    // atan2 answers between -pi and pi, so a negative angle gets a full turn: -0.5 becomes about
    // 5.783.
    ra = std::atan2(w[1], w[0]);
    if (ra < 0)
        ra += 2.0 * 3.141592653589793;
    // Rounding can push the component slightly past 1, where asin would return NaN; the clamp
    // keeps a direction at the pole valid.
    de = std::asin(std::clamp(w[2], -1.0, 1.0));
    // Left refracted by the library's switch, the direction is already where the chart shows
    // it (as the library's horizon line): toPlane's lift is taken out first.
    if (vur::RefractionInDLL() == 0)
        f.refraction.unrefract(ra, de);
}

} // namespace detail

ChartPrinter::ChartPrinter() = default;
ChartPrinter::~ChartPrinter() = default;

namespace {

// The layers of the page (steps 13 and 14), in their order; false as soon as the device
// fails.
bool drawLayers(detail::PrintDrawing &d)
{
    using L = PrintLayer;
    chart::ChartSurface &s = d.s;
    const chart::PainterSettings &st = d.st;
    const PrintSettings &ps = d.ps;
    const PrintHooks &hooks = d.in.hooks;
    PrintState &state = d.state;

    // Five of the label settings count when they are 1, the asterism one for any nonzero value.
    // One of them is enough to start the engine.
    state.LabelEngineActive = st.Stars_label_names == 1 || st.Solsys_label_names == 1 || st.Frames_label_names == 1
                              || st.Deepsky_label_names == 1 || st.Artsat_label_names == 1
                              || st.Asterisms_label_names != 0;
    if (state.LabelEngineActive)
        d.labels.init(s);
    else
        d.labels.init(0, 0);
    // No label is queued without the label engine: the context's queue is taken away.
    d.ctx.labels = state.LabelEngineActive ? &d.labels : nullptr;

    // Each step announces its layer before it tests the gate, so a layer that is switched off is
    // still announced, in order, with nothing drawn in it. After a failure neither happens.
    const auto step = [&](L id, bool gate, const std::function<void()> &draw) {
        if (s.failed())
            return;
        d.layer(id);
        if (gate)
            draw();
    };
    // Holds the hook by reference, so it must outlive the step; here it belongs to the job's
    // input. An unset hook leaves its layer empty.
    const auto hook = [&](const std::function<void(chart::LayerContext &)> &h) {
        return [&h, &d] {
            if (h)
                h(d.ctx);
        };
    };
    const bool big = d.bigField;

    step(L::HorizonLine, true, [&] { d.horizonStep(); });
    step(L::MilkyWay, st.Milkyway_displayed != 0 && big, [&] { d.milkyWay(); });
    step(L::FieldMarkers, true, hook(hooks.FieldMarkers));
    step(L::Grid, true, [&] { d.grid(); });
    // The same labels have two possible places: 0 draws them here, under the chart objects, and 1
    // draws them later at GridLabelsOver. Any other value draws them at neither.
    step(L::GridLabelsUnder, ps.Print_grid_labels_foreground == 0, [&] { d.gridLabels(); });
    step(L::ConstellationFigures, true, [&] { d.constellationFigures(); });
    step(L::Ecliptic, st.Solsys_ecliptic == 1 && big, [&] { d.ecliptic(); });
    // A displayed grid whose type is not 1 suppresses the separate equator line; with type 1, or
    // with no grid, the line is drawn.
    step(L::Equator, st.Solsys_equator == 1 && big && !(st.Grid_displayed != 0 && st.Grid_type != 1),
         [&] { d.equator(); });
    step(L::Meridian, st.Meridian_displayed == 1 && big, [&] { d.meridian(); });
    step(L::ConstellationBoundaries, st.Constellation_boundaries_displayed == 1 && big,
         [&] { d.constellationBoundaries(); });
    d.marginsAndField(); // layers 11 to 16 and the values the object passes use
    step(L::DeepSky, true, [&] { d.deepSky(); });
    step(L::Stars, true, [&] { d.stars(); });
    step(L::AsteroidsAndComets, st.Solsys_paths == 1 || st.Solsys_ac == 1, hook(hooks.AsteroidsAndComets));
    step(L::Trajectories, st.Solsys_paths == 1, hook(hooks.Trajectories));
    step(L::SunAnalemma, st.Solsys_display == 1 && st.Solsys_analemma_sun == 1, hook(hooks.SunAnalemma));
    // Comes after the object layers, so that labels they have queued are drawn over the objects.
    step(L::QueuedLabels, state.LabelEngineActive, [&] { d.queuedLabels(); });
    step(L::GridLabelsOver, ps.Print_grid_labels_foreground == 1, [&] { d.gridLabels(); });
    step(L::CardinalLabels, true, [&] { d.cardinalLabels(); });
    step(L::ConstellationNames, st.Constellation_names_displayed == 1, [&] { d.constellationNames(); });
    step(L::SolarSystem, st.Solsys_display == 1, [&] { d.solarSystem(); });
    step(L::PrepointTrack, st.Prepoint_set == 1, hook(hooks.PrepointTrack));
    // Both coordinates must lie above -1000; a value of -1000 or less in either one means there is
    // no target to draw.
    step(L::TargetCross, st.Target_ra > -1000 && st.Target_de > -1000, [&] { d.targetCross(); });
    step(L::Legend, true, [&] { d.legend(); });
    return !s.failed();
}

std::int32_t starSizeShift(const PrintChartInput &in)
{
    // The shift follows the screen picture's size and view, not the page's, so that the stars keep
    // the look of the screen.
    const chart::PainterSettings &st = *in.frame->settings;
    const chart::ChartView &v = *in.frame->view;
    chart::StarSizeShiftInput sz;
    sz.width = in.pictureWidth;
    sz.height = in.pictureHeight;
    sz.displayStars = st.Display_stars;
    sz.starDatabase = st.Star_database;
    sz.fullFieldVisible = st.FullFieldVisible;
    sz.fieldMax = v.LargerField;
    sz.picAspect = v.PictureAspect;
    sz.starCatalogueFallback = in.frame->starCatalogueFallback;
    // An empty chart is counted as one star.
    sz.chartStarCount = std::max<std::int32_t>(in.frame->chartStarCount, 1);
    // The sum stays in 32 bits so that the callers can see a value too large for the 16-bit state
    // field: DrawPage clamps it and PrintChart refuses the job.
    return std::int32_t(chart::AutoStarSizeShift(sz)) + std::int32_t(st.SizeShift);
}

// The frame around the chart (step 11): the first output of the job.
void drawFrame(chart::ChartSurface &s, const chart::PrintPageGeometry &g)
{
    s.beginLayer(PrintFrameLayer);
    // A transparent fill leaves just the outline, so the box covers nothing inside it.
    s.setFillStyle(chart::FillStyle::Transparent);
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.box(g.CentreX - g.HalfWidth, g.CentreY + g.HalfHeight, g.CentreX + g.HalfWidth, g.CentreY - g.HalfHeight,
          qRgb(0, 0, 0));
}

} // namespace

void ChartPrinter::DrawPage(chart::ChartSurface &surface, const PrintChartInput &input, float pageWidth,
                            float pageHeight, bool highResolution)
{
    // Without a frame, view or settings nothing is drawn and the state keeps its earlier values.
    if (!input.frame || !input.frame->view || !input.frame->settings)
        return;
    m_state.geometry = chart::ComputePrintPageGeometry(pageWidth, pageHeight, *input.frame->view,
                                                       input.frame->settings->Field_square == 1);
    m_state.PrintHighResolution = highResolution;
    // Limits the shift instead of failing: 40000 becomes 32767.
    m_state.PrintStarSizeShift = std::int16_t(std::clamp(starSizeShift(input), -32768, 32767));
    drawFrame(surface, m_state.geometry);
    detail::PrintDrawing d(m_state, m_labels, surface, input, pageWidth, pageHeight, highResolution);
    drawLayers(d);
}

PrintOutcome ChartPrinter::PrintChart(const PrintChartInput &input, const PrintEnvironment &env)
{
    // Returns before the status line, pointer or page set-up is touched, so this case needs no
    // clean-up.
    if (!input.frame || !input.frame->view || !input.frame->settings)
        return PrintOutcome::NoPrinter;
    const auto status = [&](std::int16_t code) {
        if (env.status)
            env.status(code);
    };
    const auto busy = [&](bool on) {
        if (env.busy)
            env.busy(on);
    };
    // Every failure ends the same way: the default pointer, its message, "Prêt".
    const auto fail = [&](PrintOutcome outcome, int text) {
        // The pointer is restored before the message box opens, so the user does not face an
        // hourglass while it waits. A text of 0 means no box.
        busy(false);
        if (text != 0 && env.message)
            env.message(text);
        status(1);
        return outcome;
    };

    // 1. The page set-up; Cancel prints nothing and says nothing.
    if (!env.pageSetup || !env.pageSetup())
        return PrintOutcome::Cancelled;
    // Asked for after the page set-up, which may change the current printer. The target is owned
    // here and released on every return.
    std::unique_ptr<PrintTarget> target = env.printer ? env.printer() : nullptr;
    if (!target)
        return fail(PrintOutcome::NoPrinter, 0);
    PrintTarget &printer = *target;
    const PrintSettings &ps = input.settings;

    // 2 to 6: colour, paper, orientation, quality, the page and its geometry.
    if (!printer.setColourMode(ps.Color_printing == 1))
        return fail(PrintOutcome::Failed, 302);
    // Zero and negative sizes are refused without asking the printer.
    if (ps.Paper_size <= 0 || !printer.setPaperSize(ps.Paper_size))
        return fail(PrintOutcome::PaperRefused, 303);
    if (!printer.setOrientation(ps.Orientation_map_portrait == 1))
        return fail(PrintOutcome::Failed, 302);
    // The flag keeps what the printer reported before the job; a named level never sets it.
    const bool highResolution = printer.printQuality() > 300;
    // Must follow the reading above, which would otherwise report the new quality. A reported 300
    // gives false, 600 gives true.
    if (!printer.setHighQuality())
        return fail(PrintOutcome::Failed, 302);
    // Read after paper and orientation are set, since both decide the page's size.
    const QSizeF page = printer.pageTwips();
    const float W = float(page.width()), H = float(page.height());
    // Written as a negated comparison so that NaN is rejected along with zero and negative sizes.
    if (!(W > 0) || !(H > 0))
        return fail(PrintOutcome::Failed, 302);
    m_state.PrintHighResolution = highResolution;
    m_state.geometry = chart::ComputePrintPageGeometry(W, H, *input.frame->view, input.frame->settings->Field_square == 1);
    if (!chart::IsFinite(m_state.geometry))
        return fail(PrintOutcome::Failed, 302);

    // 7. The window repaints before the long drawing.
    status(16);
    busy(true);
    if (env.refresh)
        env.refresh();

    // 9. The star size shift: a value beyond 16 bits is a failure of the job.
    const std::int32_t shift = starSizeShift(input);
    // The limits themselves pass: 32767 prints, 32768 ends the job. This is tested before the
    // document starts, so there is nothing to abort.
    if (shift < -32768 || shift > 32767)
        return fail(PrintOutcome::Failed, 302);
    m_state.PrintStarSizeShift = std::int16_t(shift);

    // 11. The frame, the first output of the job, starts the document.
    chart::ChartSurface *surface = printer.beginDocument();
    // No document was started, so abortDocument is not called. The failures after this point do
    // call it before they report.
    if (!surface)
        return fail(PrintOutcome::Abandoned, 872);
    // 8. Transparent or opaque text.
    surface->setTransparentText(ps.Print_transparent_text == 1);
    drawFrame(*surface, m_state.geometry);
    if (surface->failed()) {
        printer.abortDocument();
        return fail(PrintOutcome::Abandoned, 872);
    }
    // 12.
    if (env.refresh)
        env.refresh();

    detail::PrintDrawing d(m_state, m_labels, *surface, input, W, H, highResolution);
    // Lets the drawing show its own messages during the layers, apart from the final one sent by
    // fail.
    d.extendedFailureMessage = env.message2;
    d.message = env.message;
    if (!drawLayers(d)) {
        printer.abortDocument();
        return fail(PrintOutcome::Failed, 302);
    }
    // 15. The page is sent.
    if (!printer.endDocument()) {
        // A failed end still leaves a document to drop, so it is aborted like a failed drawing.
        printer.abortDocument();
        return fail(PrintOutcome::Failed, 302);
    }
    // Success ends with the same pointer and status as fail, without a message.
    busy(false);
    status(1);
    return PrintOutcome::Printed;
}

} // namespace qor::output
