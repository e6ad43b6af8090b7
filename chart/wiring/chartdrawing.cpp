/*
 * Ties the chart engine's results, the stored settings and the painter together into one screen
 * drawing. The constructor installs hooks and services once. They keep references to the settings
 * members, and buildFrame refills those members before a drawing, so the callbacks read current
 * values without being reinstalled. draw then runs the painter, which calls back into the hooks.
 * What the hooks leave behind, the field-marker command state and the trajectory overflow flag, is
 * dealt with after the painter returns. The legend and the blink stay out of the back buffer and
 * are painted by paintOverlay on a copy.
 */
#include "chart/wiring/chartdrawing.h"

#include "chart/painter/shownobjects.h"

#include "chart/windows/mainchartsurface.h"
#include "chart/labels/labeltexts.h"
#include "chart/layers/layercontext.h"
#include "chart/painter/drawsurface.h"
#include "chart/painter/printsymbols.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/fonts.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/computeobjects.h"
#include "vur/vur.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QTime>
#include <QWidget>
#include <cmath>

namespace qor::chart {

using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Only the stored value 1 turns bold or italic on; another value, such as -1, reads as off.
chart::LabelFont objectFont(const chart::PainterSettings &s)
{
    return {s.Font_objects_name, s.Font_objects_size, s.Font_objects_bold == 1, s.Font_objects_italic == 1};
}

chart::SyntheticStarSettings syntheticSettings(const core::ParamStore &p)
{
    chart::SyntheticStarSettings s;
    s.SynthDisplay = p.get(IntKey::SynthDisplay);
    s.SynthField = p.get(IntKey::SynthField);
    s.SynthFieldVal = p.get(IntKey::SynthFieldVal);
    s.SynthColor = p.get(IntKey::SynthColor);
    s.SynthGaussian = p.get(IntKey::SynthGaussian);
    return s;
}

// Screen direction of north at the chart centre, radians in 0..2pi, counter-clockwise
// from the picture's x axis: the centre and a point 10' north of it, projected without
// the chart's rotation or mirror.
double northAngleAtCentre(const chart::ChartView &v)
{
    // atan2 answers in -pi..pi, so a negative angle gets a full turn added: a point straight below
    // the centre gives -pi/2 and is returned as 3pi/2.
    const chart::PlanePoint north = chart::NorthOfChartCentre(v, 0.00290888);
    double a = std::atan2(north.y, north.x);
    if (a < 0)
        a += 2 * kPi;
    return a;
}

} // namespace

void FillEclipticPoints(std::vector<float> &ra, std::vector<float> &de)
{
    // Mean obliquity of J2000 (IAU 2006): 84381.406 arcseconds.
    const double e = 84381.406 / 3600.0 * kPi / 180.0;
    // Both vectors end up with exactly 365 entries whatever they held before, and the same index
    // in each belongs to the same point.
    ra.resize(365);
    de.resize(365);
    for (int i = 0; i < 365; ++i) {
        const double l = 2.0 * kPi * i / 365.0;
        // Converts ecliptic longitude at latitude 0 to right ascension. atan2 keeps the quadrant
        // that a plain arctangent of the ratio would lose. For i = 273 the longitude is about
        // 269.26 degrees, atan2 gives about -90.8 degrees, and the added turn makes it about
        // 269.2.
        double a = std::atan2(std::sin(l) * std::cos(e), std::cos(l));
        if (a < 0)
            a += 2.0 * kPi;
        ra[std::size_t(i)] = float(a);
        de[std::size_t(i)] = float(std::asin(std::sin(e) * std::sin(l)));
    }
}

// The callbacks installed here capture this object and references to its members, so it has to
// stay at one address for as long as they can be called. The engine and the marker sizes are held
// by reference and must outlive it.
ChartDrawing::ChartDrawing(const core::ServiceContext &context, ChartEngine &engine, FieldMarkerSizes &sizes,
                           Links links)
    : m_ctx(context), m_links(std::move(links)), m_engine(engine), m_sizes(sizes)
{
    FillEclipticPoints(m_layers.eclipticRA, m_layers.eclipticDE);
    connectHooks();
}

void ChartDrawing::connectHooks()
{
    // These local names are references to members, so a lambda that captures them refers to the
    // members themselves and stays valid after this function returns. The settings are therefore
    // read when a hook runs, not when it is installed.
    const core::ServiceContext &app = m_ctx;
    ChartLayers &L = m_layers;
    const chart::PainterSettings &st = m_settings;
    const LayerSettings &ls = m_layerSettings;
    chart::FieldMarkerSizes &sizes = m_sizes;
    chart::ChartPainter &painter = m_painter;
    const chart::VurSkyTransforms &sky = m_sky;

    m_hooks.BackgroundImages = [&L, &st, &ls](chart::LayerContext &c) {
        chart::DrawBackgroundImages(c, L.backgroundImages,
                                    {st.Map_field, ls.mapFieldRotation, st.Map_symmetry_H, st.Map_symmetry_V,
                                     &L.backgroundPictures});
    };
    // The returned state says which buttons and menu entries should be enabled. It is only stored
    // here, and applyCommandStates puts it on the window once the painter has finished.
    m_hooks.FieldMarkers = [this, &sizes, &st, &ls](chart::LayerContext &c) {
        m_fieldMarkerState = chart::DrawFieldMarkers(
            c, sizes, ls.fieldMarkers, {ls.markerFont, st.FullFieldVisible == 1, ls.toolbarDisplaySecondary});
    };
    m_hooks.Asterisms = [this, &app, &L, &st, &ls](chart::LayerContext &c) {
        chart::AsterismDrawOptions o;
        o.labelNames = st.Asterisms_label_names == 1;
        o.maxSizeArcmin = ls.asterismSize;
        o.font = objectFont(st);
        o.tagUserImages = st.Tag_user_images == 1;
        o.tagUserObservations = st.Tag_user_observations == 1;
        // The service is looked up when an asterism is drawn, so it may be filled in after
        // construction. While it is unset, no user image is reported.
        o.findUserImage = [this](const QString &name, int kind) {
            return m_services.FindUserImage && m_services.FindUserImage(name, kind);
        };
        chart::DrawAsterisms(c, L.asterisms, ls.dataFolder, app.messages, o);
    };
    // Builds the options afresh at each call from the current settings. The two users below
    // capture this helper by value, because it is a local of this function, and share the same
    // mapping of field, symmetry and label options.
    const auto extendedOptions = [&st]() {
        return chart::ExtendedObjectOptions{st.Map_field, st.Map_symmetry_H, st.Map_symmetry_V,
                                            st.Deepsky_label_names == 1};
    };
    m_hooks.ExtendedObjects = [&app, &L, &painter, extendedOptions](chart::LayerContext &c, float minX, float maxX,
                                                                   float minY, float maxY) {
        L.extendedObjectDrawer.DrawExtendedObjects(c, L.extendedObjects, minX, maxX, minY, maxY,
                                                   chart::extendedOutlineColours2()[12],
                                                   chart::extendedFillColours2()[12],
                                                   painter.state().ChartBackgroundColour, extendedOptions(),
                                                   L.extendedObjectSource, app.messages);
    };
    m_hooks.UserFrame = [&st](chart::LayerContext &c, const vur::ChartObject &o, float x, float y) {
        chart::DrawUserFrameRecord(c, o, x, y, northAngleAtCentre(c.view), {st.Frames_label_names == 1, objectFont(st)});
    };
    // The result is a number, not a bool: only -1 counts as permission, so a plain truth test
    // would also accept other non-zero answers.
    m_hooks.SyntheticImagesAllowed = [&ls](chart::LayerContext &c) {
        return chart::SyntheticImagesAllowed(ls.synthetic, c.view.LargerField) == -1;
    };
    m_hooks.SyntheticStar = [&app, &L, &ls](chart::LayerContext &c, float x, float y, int sizeClass,
                                            int colourClass) {
        L.syntheticStars.DrawStar(*c.picture(), x, y, sizeClass, colourClass, ls.synthetic, ls.dataFolder,
                                  app.messages);
    };
    m_hooks.PlannerMarks = [&L, &st](chart::LayerContext &c, std::int16_t level) {
        chart::DrawPlannerMarks(c, L.plannerPositions, level, st.Plnr_display == 1);
    };
    m_hooks.ReferencePoints = [&app, &L, &st, &ls, &sky](chart::LayerContext &c) {
        chart::OverlayInputs in;
        in.referenceStars = L.referenceStars;
        in.font = objectFont(st);
        in.refStarType = ls.refStarType;
        in.solsysDisplay = st.Solsys_display;
        in.mapField = st.Map_field;
        // Instant and site are copied into the altitude function, so the points of one drawing are
        // computed for the same moment and place.
        const vur::ChartInstant instant = app.instant;
        const vur::ObserverSite site = app.site;
        // The position is first precessed from J2000 to the date of the instant, because the
        // sidereal time and the horizon belong to that date. The second part of the horizontal
        // result is the altitude in radians, turned into degrees here: 0.5236 becomes about 30.
        in.altitudeDeg = [&sky, instant, site](double ra, double de) {
            const chart::SkyPoint ofDate = sky.precessFromJ2000({ra, de}, instant.Date);
            return sky.equatorialToHorizontal(ofDate, instant.SiderealTime, site).second * 180.0 / kPi;
        };
        chart::DrawReferencePoints(c, in);
    };
    m_hooks.EnsureVisible = [this](double ra, double de) { m_engine.MarkCurrentObjectAfterRedraw(ra, de); };
    m_hooks.ViewTypeLabels = [this](bool horizonProjection, bool visible) {
        MainChartSurface *w = m_links.surface ? m_links.surface() : nullptr;
        if (!w)
            return;
        // The current projection's label stands out; the other is greyed.
        const QColor grey(128, 128, 128), greyText(224, 224, 224);
        // Index 0 is the label of the horizon projection and index 1 that of the other one, in
        // both arrays. With horizonProjection true, label 0 is green and label 1 grey; with false,
        // label 0 is grey and label 1 red.
        const QColor back[2] = {horizonProjection ? QColor(192, 255, 192) : grey,
                                horizonProjection ? grey : QColor(255, 192, 192)};
        const QColor fore[2] = {horizonProjection ? QColor(0, 64, 0) : greyText,
                                horizonProjection ? greyText : QColor(128, 0, 0)};
        for (int i = 0; i < 2; ++i) {
            QLabel *l = w->label(QStringLiteral("lblViewType(%1)").arg(i));
            if (!l)
                continue;
            l->setAutoFillBackground(true);
            QPalette p = l->palette();
            p.setColor(QPalette::Window, back[i]);
            p.setColor(QPalette::WindowText, fore[i]);
            // The palette is set only when it differs, since this runs with the drawings and
            // setting a palette makes the label update itself.
            if (p != l->palette())
                l->setPalette(p);
            l->setVisible(visible);
        }
    };

    m_services.IsExtendedObjectName = [&L](const QString &name) {
        return L.extendedObjectNames.IsExtendedObjectName(name);
    };
    m_services.ProjectExtendedObject = [&app, &L, extendedOptions](chart::LayerContext &c, const QString &name,
                                                                   QRgb outline, QRgb fill, QRgb background,
                                                                   const QString &label, bool mark) {
        L.extendedObjectDrawer.ProjectExtendedObject(c, name, outline, fill, background, label, mark,
                                                     extendedOptions(), L.extendedObjectSource, app.messages);
    };
    chart::AutoMagnitude &magnitudes = m_engine.autoMagnitude();
    m_services.AutoStarMagnitudeLimit = [&magnitudes](float field) { return magnitudes.AutoStarMagnitudeLimit(field); };
    m_services.AutoDeepSkyMagnitudeLimit = [&magnitudes](float field) {
        return magnitudes.AutoDeepSkyMagnitudeLimit(field);
    };
    const chart::ConstellationNameTable &constellations = m_engine.constellationNames();
    // The constellation option is read at each call through the layer settings, so a change
    // reaches the labels with the next frame that is built.
    m_services.GetObjectLabelText = [&ls, &constellations](const vur::ChartObject &o, double &distance) {
        chart::LabelTextSources sources;
        sources.constellations = &constellations;
        sources.appendConstellation = ls.starLabelConstellation;
        return chart::GetObjectLabelText(o, distance, sources);
    };
    // The constellation of an SAO star, for the fill outside the chosen constellation.
    m_services.SaoConstellation = [](std::int32_t sao, std::int16_t &constellation) {
        vur::SaoStarRecord record;
        char name[32] = {};
        std::int32_t hd = 0, error = 0;
        // A non-zero result means the star could not be read, and constellation is then left
        // untouched. For a star without a constellation the negative number has already been
        // stored when false is returned, so a caller must go by the return value.
        if (vur::InfoSao(sao, record, name, hd, error) != 0)
            return false;
        // A star whose constellation the catalogue does not give (no Bayer or Flamsteed
        // designation) cannot say which area it stands in: it seeds no fill.
        constellation = record.ConstellationNumber;
        return constellation >= 0;
    };
    // The legend names NOMAD's short edition as such.
    m_services.NomadCatalogType = [](const QString &folder) {
        return vur::NOMADcatalogType(QFile::encodeName(folder).constData());
    };
    // Seconds since local midnight. The value falls back to 0 at midnight, so a difference taken
    // across it is negative, and late in the day a float resolves only about 0.008 seconds.
    m_services.SystemTimer = [] { return float(QTime::currentTime().msecsSinceStartOfDay()) / 1000.0f; };
}

// The solar system object is kept as a plain pointer and must outlive its use here. Call this
// once, after the engine's own position hook is installed: a hook assigned later would replace the
// wrapper, and a second call would wrap it again and update the paths twice.
void ChartDrawing::connectSolarSystem(chart::Solsys &solsys)
{
    m_solsys = &solsys;
    chart::ChartEngineHooks &h = m_engine.hooks;
    // The previous hook is moved into the new one before the assignment replaces it. It runs
    // first, so the paths are brought up to date after the positions of the bodies.
    h.computeSolarSystemPositions = [this, positions = std::move(h.computeSolarSystemPositions)] {
        if (positions)
            positions();
        updateSolarPaths();
    };
    m_hooks.Trajectories = [this](chart::LayerContext &c) {
        ChartLayers &L = m_layers;
        // Normally computed after the chart computation already; a drawing after a change
        // of the settings alone computes here.
        updateSolarPaths();
        chart::TrajectoryDrawStyle style =
            c.paper ? chart::PaperTrajectoryStyle(c.colours, *c.paper) : chart::ScreenTrajectoryStyle(c.colours);
        if (m_solsys)
            style.names = m_solsys->positions().BodyName;
        const float twipsX = m_ctx.windows.twipsPerPixelX(), twipsY = m_ctx.windows.twipsPerPixelY();
        // The symbols are loaded at the first drawing that needs them and then kept. The first
        // picture stands for the whole set in this test, as they are filled together.
        if (m_trajectoryPictures[0].isNull())
            for (int i = 0; i < chart::SolarBodyCount; ++i)
                m_trajectoryPictures[std::size_t(i)] = chart::SolarSystemSymbol(i);
        // Sizes are in chart units, not pixels: a picture 16 pixels wide at 15 twips per pixel is
        // 240 units wide, and its left edge is then placed 120 units before the body's x.
        style.pictureWidth = float(m_trajectoryPictures[0].width()) * twipsX;
        style.pictureHeight = float(m_trajectoryPictures[0].height()) * twipsY;
        style.unitsPerPixelX = twipsX;
        // On a raster surface the symbol is combined by exclusive-or; otherwise, when there is
        // paper, the print symbol is drawn, whose number counts from 1 while body counts from 0.
        // The function refers to the local style, so it may be called only while this hook is
        // running.
        style.picture = [this, &style, paper = c.paper](chart::ChartSurface &s, int body, float x, float y) {
            if (chart::DrawSurface *picture = s.raster())
                picture->paintImage(m_trajectoryPictures[std::size_t(body)], x - style.pictureWidth / 2,
                                    y - style.pictureHeight / 2, chart::RasterOp::Xor);
            else if (paper)
                chart::PrintSolarSystemSymbol(s, *paper, 1, 2, body + 1, x, y);
        };
        // On paper nothing is recorded for the identification.
        if (L.trajectories.draw(c, chart::ScreenPageProjection(c.view), style, c.paper ? nullptr : &L.trajectoryPoints))
            m_trajectoryOverflow = true;
    };
    // The update comes first so that a drawing after a mere change of settings does not use
    // outdated places. Unlike the trajectories, the analemma gets its point table on paper too.
    m_hooks.SunAnalemma = [this](chart::LayerContext &c) {
        updateSolarPaths();
        m_layers.analemma.draw(c, chart::ScreenPageProjection(c.view),
                               c.paper ? chart::PaperAnalemmaStyle(*c.paper) : chart::AnalemmaDrawStyle(),
                               m_layers.analemmaPoints);
    };
}

void ChartDrawing::updateSolarPaths()
{
    if (!m_solsys)
        return;
    const core::ParamStore &p = m_ctx.params;
    // The two switches are independent: the trajectories need only their own option, while the
    // analemma also needs the solar system display to be on. With neither wanted, the ephemeris is
    // not even set up.
    const bool paths = p.get(IntKey::Solsys_paths) == 1;
    const bool analemma = p.get(IntKey::Solsys_display) == 1 && p.get(IntKey::Solsys_analemma_sun) == 1;
    if (!paths && !analemma)
        return;
    const chart::TheoryEphemeris ephemeris = chart::TheoryEphemeris::of(*m_solsys, p.get(IntKey::Solsys_planetary_pos));
    if (paths)
        m_layers.trajectories.update(chart::TrajectorySettings::fromStore(p), ephemeris, m_ctx.site);
    if (analemma)
        m_layers.analemma.update(m_ctx.instant, m_ctx.site, m_engine.view().LargerField, ephemeris);
}

// Refreshes the settings members as well as filling the frame, so a frame for the print also
// changes what the hooks read. The frame points to m_settings rather than owning its settings:
// building another frame changes what an earlier one sees.
void ChartDrawing::buildFrame(chart::ChartFrame &f)
{
    const core::ParamStore &p = m_ctx.params;
    const core::UiTexts &texts = m_ctx.texts;

    m_settings = chart::PainterSettings::fromStore(p);
    LayerSettings &ls = m_layerSettings;
    ls.mapFieldRotation = p.get(SngKey::Map_field_rotation);
    ls.markerFont = {p.get(StrKey::Font_marker_name), p.get(SngKey::Font_marker_size),
                     p.get(IntKey::Font_marker_bold) == 1, p.get(IntKey::Font_marker_italic) == 1};
    ls.toolbarDisplaySecondary = p.get(IntKey::Toolbar_display_secondary) == 1;
    ls.asterismSize = p.get(IntKey::Staradv_asterism_size);
    ls.refStarType = p.get(IntKey::Thc_ref_star_type);
    ls.synthetic = syntheticSettings(p);
    ls.fieldMarkers = chart::FieldMarkerSettings::fromStore(p);
    ls.dataFolder = p.get(StrKey::Catalog_path);
    ls.starLabelConstellation = p.get(IntKey::Stars_label_cnst) == 1;

    // Puts the last computation into the frame. It has to come before the user catalogue filter
    // below, which goes through the objects set here.
    chart::SetChartComputation(f, m_engine.view(), m_engine.buffers(), m_engine.results());
    f.settings = &m_settings;
    f.instant = m_ctx.instant;
    f.site = m_ctx.site;
    f.refraction = m_engine.drawnRefraction();
    f.twipsPerPixelX = m_ctx.windows.twipsPerPixelX();
    f.twipsPerPixelY = m_ctx.windows.twipsPerPixelY();
    f.colours = m_links.colours ? m_links.colours() : chart::defaultChartColours();
    f.eclipticRA = m_layers.eclipticRA;
    f.eclipticDE = m_layers.eclipticDE;
    if (m_links.compassNames) {
        // A blank name leaves the frame's own name for that point, so a partly filled list
        // replaces only the points it names.
        const std::array<QString, 8> names = m_links.compassNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (!names[i].isEmpty())
                f.compassNames[i] = names[i];
    }
    for (int k = 0; k < 88; ++k)
        f.constellationNames[std::size_t(k)] = m_engine.constellationNames().activeName(k);
    f.textDeepSky = texts.text(253);
    f.textRngcIc = texts.text(5723);
    f.textSac = texts.text(8539);
    f.textPgc = texts.text(6697);
    f.textImageAtlas = texts.text(127);
    f.textNomadShort = texts.text(6235);
    f.textNomad = texts.text(6192);
    f.textDeepSkyObjectFilter = texts.text(6659);
    f.textDeepSkyMagFilter = texts.text(6654);
    f.textStarMagFilter = texts.text(6653);

    f.dataFolderValid = DataFolderValid;
    f.userHorizonDrawn = m_engine.results().UserHorizonDrawn;
    const chart::DynamicCatalogueFlags &dyn = m_engine.dynamicCatalogues();
    // The order of this array fixes the slots: Be stars go to 1, exoplanet transits to 2 and
    // meteor showers to 3. Slot 0 is not written here.
    const chart::DynamicCatalogueFlags::Entry *entries[3] = {&dyn.beStars, &dyn.exoplanetTransits, &dyn.meteorShowers};
    for (int i = 0; i < 3; ++i) {
        f.dynamicCatalogues[std::size_t(i + 1)].Displayed = entries[i]->displayed;
        f.dynamicCatalogues[std::size_t(i + 1)].IgnoreMagFilter = entries[i]->ignoreMagnitudeFilter;
        f.dynamicCatalogues[std::size_t(i + 1)].Highlight = entries[i]->highlighted;
    }
    // Meteor showers do not count for this flag: with only that catalogue displayed it stays
    // false.
    f.dynamicCatalogueDisplayed = dyn.beStars.displayed != 0 || dyn.exoplanetTransits.displayed != 0;
    f.userCatalogueDisplayed = userCataloguesShown();
    // Filtering is needed only when the last computation included the user catalogues and they
    // have been switched off since. A list of five objects, two of them from user catalogues, is
    // then drawn as three. The reduced list is a member, so it still exists while the frame is
    // being drawn.
    if (!f.userCatalogueDisplayed && m_engine.lastRequest().UserCataloguesDisplayed != 0) {
        m_objectsWithoutUsers.clear();
        for (const vur::ChartObject &o : f.objects)
            if (o.Catalogue != vur::CatalogueCode::UserCatalogue)
                m_objectsWithoutUsers.push_back(o);
        f.objects = m_objectsWithoutUsers;
    }
    f.identificationTargetShown = m_engine.IdentificationTargetShown;
    f.deepSkyFilterActive = m_links.deepSkyFilterActive && m_links.deepSkyFilterActive();
    if (currentObject)
        currentObject(f.currentObjectRA, f.currentObjectDE);
    f.referenceStarCount = std::int32_t(m_layers.referenceStars.size());
    f.plannerCount = std::int32_t(m_layers.plannerPositions.size());
    // Services and hooks are handed over with each frame, so a callback replaced through
    // services() or hooks() takes effect at the next one.
    f.services = m_services;
    f.hooks = m_hooks;
    // Comes last because it may alter the frame and the settings filled above. Its changes to
    // m_settings reach the painter through the frame's pointer and last only until the next frame
    // reloads the settings from the store.
    if (observationListFrame)
        observationListFrame(f, m_settings);
}

// Reads the parameters directly instead of the members of the last drawing, so it reflects
// settings changed since then and leaves the drawing state alone.
std::vector<vur::ChartObject> ChartDrawing::shownObjects(bool userCatalogues) const
{
    const core::ParamStore &p = m_ctx.params;
    // Without the hook the size is Qt's invalid default of -1 by -1, not an empty picture of 0 by
    // 0.
    const QSizeF picture = m_engine.hooks.pictureSize ? m_engine.hooks.pictureSize() : QSizeF();
    chart::ShownObjectRules rules;
    rules.frame = chart::ShownFrameOf(m_engine.view(), float(picture.width()), float(picture.height()),
                                      p.get(IntKey::FullFieldVisible) == 1);
    rules.userCatalogues = userCatalogues;
    rules.messierOnly = p.get(IntKey::Deepsky_messier_only) == 1;
    rules.tagUserObjects = p.get(IntKey::Tag_user_objects) == 1;
    rules.deepSkyFilterActive = m_links.deepSkyFilterActive && m_links.deepSkyFilterActive();
    rules.passesDeepSkyFilter = m_services.PassesDeepSkyFilter;
    const chart::ChartObjectList &list = m_engine.buffers().ChartObjects;
    // The count is limited at both ends so that the span never reaches past the records: a
    // negative count gives 0, and a count of 500 with 400 records gives 400.
    const std::size_t n = std::min<std::size_t>(std::size_t(std::max(0, list.count)), list.records.size());
    return chart::ShownObjects(std::span<const vur::ChartObject>(list.records.data(), n), rules);
}

// The order matters. buildFrame must precede the painter, the position marks go over the finished
// chart, and the command states are applied only after the field-marker hook has had its chance to
// refresh them.
void ChartDrawing::draw(QImage &image)
{
    m_engine.markers().setSurface(&image, m_ctx.windows.twipsPerPixelX(), m_ctx.windows.twipsPerPixelY());
    // A new drawing clears what was shown over the old one.
    m_legendLines.clear();
    chart::ChartFrame frame;
    buildFrame(frame);
    m_painter.DrawChart(image, frame);
    paintPositionMarks(image);
    applyCommandStates();
    // The flag is raised by the trajectory hook during the drawing. It is lowered before the
    // message is shown, so that a drawing made while the message is being handled does not
    // announce the same overflow again.
    if (m_trajectoryOverflow) {
        // Said after the drawing (the paint handler holds boxes until it has finished).
        m_trajectoryOverflow = false;
        const core::UiTexts &t = m_ctx.texts;
        m_ctx.messages.sink().show(core::MessageIcon::Warning, t.text(504),
                                     t.text(686) + QStringLiteral("\r\nToutes ne seront pas mémorisées pour une "
                                                                  "identification ultérieure."));
    }
}

// Called for screen drawings only, so the marks do not appear in a frame built for the print.
void ChartDrawing::paintPositionMarks(QImage &image)
{
    if (!positionMarks)
        return;
    const std::vector<PositionMark> marks = positionMarks();
    if (marks.empty())
        return;
    const float twipsX = m_ctx.windows.twipsPerPixelX(), twipsY = m_ctx.windows.twipsPerPixelY();
    const chart::ChartView &v = m_engine.view();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QFont font = core::ProgramFont(QStringLiteral("Arial"));
    // A size in pixels keeps the label in proportion to the marks, which are also measured in
    // pixels.
    font.setPixelSize(11);
    painter.setFont(font);
    const QColor target(255, 128, 0), focus(255, 96, 192);
    for (const PositionMark &m : marks) {
        double x = 0, y = 0;
        // The J2000 place is first turned into the place the chart shows and only then projected.
        // A non-zero result means there is no usable x and y, and the mark is skipped.
        const chart::SkyPoint shown = m_engine.shownPlace(m.ra, m.de);
        if (vur::Equa2XY(shown.first, shown.second, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits,
                         x, y) != 0)
            continue;
        // Picture coordinates are in twips while QPainter works in pixels here: 3000 twips at 15
        // per pixel become pixel 200.
        const int px = int(std::lround(v.pictureX(x) / twipsX));
        const int py = int(std::lround(v.pictureY(y) / twipsY));
        // The margin of 20 pixels keeps marks whose centre lies just outside the picture. A cross
        // or square reaches 6 pixels from its centre and the label starts 9 pixels to the right,
        // so part of it can still be visible.
        if (px < -20 || py < -20 || px > image.width() + 20 || py > image.height() + 20)
            continue;
        painter.setPen(QPen(m.focus ? focus : target, 2));
        painter.setBrush(Qt::NoBrush);
        if (m.focus) {
            painter.drawLine(px - 6, py, px + 6, py);
            painter.drawLine(px, py - 6, px, py + 6);
        } else {
            painter.drawRect(px - 6, py - 6, 12, 12);
        }
        painter.drawText(px + 9, py - 7, m.label);
    }
}

// Without a window there is nothing to update, and a button or entry that is not found is passed
// over.
void ChartDrawing::applyCommandStates()
{
    MainChartSurface *w = m_links.surface ? m_links.surface() : nullptr;
    if (!w)
        return;
    const chart::FieldMarkerCommandState &s = m_fieldMarkerState;
    // When the last marker drawing did not work out the buttons, they keep their present state.
    // Array index 0 belongs to button M1, index 2 to M3. The export entry is set in either case.
    if (s.buttonsUpdated)
        for (int i = 0; i < 3; ++i)
            if (QAction *a = w->button(QStringLiteral("M%1").arg(i + 1)))
                a->setEnabled(s.buttonEnabled[std::size_t(i)]);
    if (QAction *a = w->entry(QStringLiteral("ExportFieldMarkerMenuItem")))
        a->setEnabled(s.exportEnabled);
}

// Keeps the outcome for loadExtendedObjectNames, which therefore has to be called after this.
void ChartDrawing::loadExtendedObjects()
{
    m_extendedObjectsFailed = !chart::LoadExtendedObjects(m_layers.extendedObjects, m_layers.extendedObjectSource,
                                                          DataFolderValid, m_ctx.messages);
}

// The failure flag starts as false, so calling this before the positions are loaded would pass on
// the folder state as if they had been read.
void ChartDrawing::loadExtendedObjectNames()
{
    // The file that the positions could not be read from has been named already.
    chart::LoadExtendedObjectNames(m_layers.extendedObjectNames, m_layers.extendedObjectSource,
                                   m_extendedObjectsFailed ? std::int16_t(0) : DataFolderValid, m_ctx.messages);
}

void ChartDrawing::showNextLegend()
{
    m_legendLines = chart::ShowNextLegend(m_layers.legends, m_links.programFolder ? m_links.programFolder() : QString());
    // Asks only for a repaint of the picture. A full drawing would go through draw, which empties
    // the legend lines just set.
    if (MainChartSurface *w = m_links.surface ? m_links.surface() : nullptr)
        w->chartPicture()->update();
}

// Tests the same two conditions as paintOverlay, so a caller can avoid making a screen copy when
// nothing would be painted on it. Keep the two methods in step.
bool ChartDrawing::hasOverlay() const
{
    return !m_legendLines.isEmpty() || m_engine.markers().blinkOverlayActive();
}

// Works on the copy it is given, so the back buffer stays as drawn and the overlay can vanish
// without a new drawing. The blink is applied first and the legend block painted afterwards, which
// leaves the legend on top where they overlap.
void ChartDrawing::paintOverlay(QImage &screenCopy)
{
    if (m_engine.markers().blinkOverlayActive())
        m_engine.markers().applyBlinkOverlay(screenCopy);
    if (!m_legendLines.isEmpty()) {
        // The surface borrows the painter's text cache instead of starting one of its own for each
        // repaint.
        chart::DrawSurface surface(screenCopy, m_ctx.windows.twipsPerPixelX(), m_ctx.windows.twipsPerPixelY(),
                                   &m_painter.textCache());
        chart::DrawLegendBlock(surface, m_legendLines);
    }
}

} // namespace qor::chart
