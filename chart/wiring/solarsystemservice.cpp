/*
 * Ties the solar-system computation and its drawer to the chart engine and the main window. The
 * constructor loads the texts and installs the hooks; from then on the engine calls back for
 * positions, and the drawer reaches the window for its timer and the Moon picture. The drawing
 * methods wrap an image in a layer context and pass it to the drawer, while sunMoon reads the
 * positions left by the last computation. The window is asked for at each use, so everything here
 * also works while there is none.
 */
#include "chart/wiring/solarsystemservice.h"

#include "chart/compute/chartengine.h"
#include "chart/painter/chartpainter.h"
#include "chart/windows/mainchartsurface.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>

namespace qor::chart {

using core::IntKey;
using core::SngKey;
using core::StrKey;

// The order of the members in the class matters: m_solsys reads m_links, because the links
// parameter has been moved from by then, and m_drawer is built on m_solsys.
SolarSystemService::SolarSystemService(const core::ServiceContext &context, ChartEngine &engine, ChartPainter &painter,
                                       const core::Clock &clock, Links links)
    : m_ctx(context), m_engine(engine), m_painter(painter), m_links(std::move(links)),
      m_solsys({context.params, context.messages, context.instant, context.site, clock, m_links.dataFolderWarningsOn}),
      m_drawer(m_solsys, context.messages)
{
    // Here and in the loops below, a number without a text leaves the default already in the
    // object.
    const core::UiTexts &texts = context.texts;
    SolarSystemPositions &pos = m_solsys.positions();
    for (int i = 0; i < SolarBodyCount; ++i)
        if (texts.has(385 + i))
            pos.BodyName[std::size_t(i)] = texts.text(385 + i);
    // Each row holds the first text number and the count for one planet: row 1 puts texts 5207 to
    // 5210 into names[1][0] to names[1][3].
    static const int satelliteTexts[4][2] = {{6568, 2}, {5207, 4}, {6570, 8}, {6578, 5}};
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < satelliteTexts[p][1]; ++i)
            if (texts.has(satelliteTexts[p][0] + i))
                m_drawer.satelliteNames.names[std::size_t(p)][std::size_t(i)] = texts.text(satelliteTexts[p][0] + i);
    for (int i = 0; i < 3; ++i)
        if (texts.has(6643 + i))
            m_drawer.ageTexts[std::size_t(i)] = texts.text(6643 + i);

    m_solsys.hooks.switchedOff = [this] {
        MainChartSurface *w = m_links.surface ? m_links.surface() : nullptr;
        if (!w)
            return;
        if (QAction *a = w->entry(QStringLiteral("SolarSystemMenuItem")))
            a->setChecked(false);
        // setChecked emits toggled but not triggered, so unchecking does not act as a click on the
        // entry or button.
        for (const char *key : {"solsys", "ac", "solsyspaths"})
            if (QAction *a = w->button(QString::fromLatin1(key)))
                a->setChecked(false);
        if (QLabel *l = w->label(QStringLiteral("picMoonPhase")))
            l->hide();
        w->cancelFastPlanet();
    };

    SolarSystemDrawHooks &dh = m_drawer.hooks;
    // The hooks copy this lambda, since the local one ends with the constructor. It asks the link
    // at each call, so a window made later is found.
    auto surface = [this]() -> MainChartSurface * { return m_links.surface ? m_links.surface() : nullptr; };
    dh.scheduleFastPlanet = [surface](int ms) {
        if (MainChartSurface *w = surface())
            w->scheduleFastPlanet(ms);
    };
    dh.cancelFastPlanet = [surface] {
        if (MainChartSurface *w = surface())
            w->cancelFastPlanet();
    };
    dh.moonPhasePicture = [surface](int index) {
        MainChartSurface *w = surface();
        QLabel *l = w ? w->label(QStringLiteral("picMoonPhase")) : nullptr;
        // The picture is rendered only for a label on screen; the tip below is set on a hidden one
        // too.
        if (l && l->isVisible())
            l->setPixmap(QPixmap::fromImage(MoonPhasePicture(index)));
    };
    dh.moonPhaseToolTip = [surface](const QString &tip) {
        MainChartSurface *w = surface();
        if (QLabel *l = w ? w->label(QStringLiteral("picMoonPhase")) : nullptr)
            l->setToolTip(tip);
    };

    // These hooks keep a pointer to this service, so it has to stay alive and in place for as long
    // as the engine may call them.
    ChartEngineHooks &eh = engine.hooks;
    eh.clearNaturalSatellites = [this] { m_drawer.naturalSatellites().clear(); };
    eh.computeSolarSystemPositions = [this] { m_solsys.ComputeSolarSystemPositions(); };
    eh.resetPlanetPositionCache = [this] { m_solsys.ResetPlanetPositionCache(); };
}

// Read anew for each drawing, so a changed parameter shows at the next one.
SolarSystemDrawSettings SolarSystemService::drawSettings() const
{
    const core::ParamStore &p = m_ctx.params;
    SolarSystemDrawSettings s;
    s.labelNames = p.get(IntKey::Solsys_label_names) == 1;
    s.font = {p.get(StrKey::Font_objects_name), p.get(SngKey::Font_objects_size),
              p.get(IntKey::Font_objects_bold) == 1, p.get(IntKey::Font_objects_italic) == 1};
    s.planetImages = p.get(IntKey::Solsys_planet_images) == 1;
    s.dataFolder = p.get(StrKey::Catalog_path);
    // The symmetries count any nonzero value as on, while the switches above need exactly 1.
    s.mirrorH = p.get(IntKey::Map_symmetry_H) != 0;
    s.mirrorV = p.get(IntKey::Map_symmetry_V) != 0;
    const ChartColourTable colours = m_links.colours ? m_links.colours() : ChartColourTable{};
    s.labelColour = colours[24];
    s.satelliteColour = colours[36];
    s.instant = m_ctx.instant.Date;
    const QString separator = m_links.decimalSeparator ? m_links.decimalSeparator() : QString();
    if (!separator.isEmpty())
        s.decimalSeparator = separator;
    return s;
}

void SolarSystemService::draw(QImage &image, std::int16_t remember)
{
    if (image.isNull())
        return;
    DrawSurface surface(image, m_ctx.windows.twipsPerPixelX(), m_ctx.windows.twipsPerPixelY(), &m_painter.textCache());
    const ChartView &view = m_engine.view();
    const ChartColourTable colours = m_links.colours ? m_links.colours() : ChartColourTable{};
    // The bodies go through the engine's own view and drawn refraction, to fall in place on the
    // chart already in the image. Labels and text cache are the painter's, shared with the chart
    // drawing.
    LayerContext ctx{surface, view, ViewProjection(view, m_engine.drawnRefraction()), colours, &m_painter.labels()};
    m_drawer.DrawSolarSystem(ctx, remember, drawSettings());
}

// Unlike chartDrawn, this does not look at Solsys_display or Map_field: the caller decides whether
// the bodies are due.
void SolarSystemService::drawOnMainChart()
{
    MainChartSurface *w = m_links.surface ? m_links.surface() : nullptr;
    if (!w)
        return;
    // The second tick forgets the Moon-phase picture while the solar system is off: the
    // first drawing after it is switched on again shows the picture anew.
    if (m_links.moonPhaseImageShown && *m_links.moonPhaseImageShown == -1) {
        // Has to come before the draw below, which is to find the index forgotten. Clearing the
        // flag next keeps later redraws from forgetting it again.
        m_solsys.MoonPhaseImageIndex = -1;
        *m_links.moonPhaseImageShown = 0;
    }
    draw(w->chartBuffer(), -1);
    w->chartPicture()->update();
}

void SolarSystemService::chartDrawn(QImage &image)
{
    // Done before the display test, so the cache is emptied even when no body is drawn.
    m_solsys.ResetPlanetPositionCache();
    const core::ParamStore &p = m_ctx.params;
    if (p.get(IntKey::Solsys_display) == 1 && p.get(IntKey::Map_field) != 2)
        draw(image, -1);
}

void SolarSystemService::sunMoon(double &sunAltitude, double &moonAltitude, double &moonPhase)
{
    // The positions of the last chart computation (computing here could raise a box
    // inside the paint handler).
    const SolarSystemPositions &pos = m_solsys.positions();
    const vur::ChartInstant &instant = m_ctx.instant;
    const double jd = vur::Date2JulianDay(instant.Date);
    double *altitude[2] = {&sunAltitude, &moonAltitude};
    const int bodies[2] = {vur::Sun, vur::Moon};
    for (int i = 0; i < 2; ++i) {
        // Copies, because the precession below writes its result over its input and the stored
        // positions must stay as computed.
        double ra = pos.RightAscension[std::size_t(bodies[i])], de = pos.Declination[std::size_t(bodies[i])];
        // Places in J2000 are carried to the date of the sidereal time first.
        if (m_solsys.frameFlag() == 1)
            vur::Precession(jd, 1, ra, de, ra, de);
        double azimuth = 0;
        // The azimuth is a required output that nobody uses here; the altitude goes straight to
        // the caller's variable.
        vur::Equa2Horiz(0, ra, de, instant.SiderealTime, m_ctx.site, azimuth, *altitude[i]);
    }
    moonPhase = pos.Phase[vur::Moon];
}

} // namespace qor::chart
