/*
 * Ties the solar system's computation and its drawing to the chart engine and the main window. The
 * constructor hands over the translated names and fills the hooks; the engine then calls back to
 * compute the positions, which the drawer and sunMoon() read later. Drawing builds a fresh context
 * from the current view and settings and paints straight into the given image, either the main
 * chart's buffer or an image just drawn. The main window is looked up at each call, since there
 * may be none.
 */
#include "app/solarsystem.h"

#include "app/application.h"
#include "app/chartdrawing.h"
#include "app/chartpicture.h"
#include "app/mainwindow.h"
#include "chart/compute/chartengine.h"
#include "chart/painter/chartpainter.h"
#include "core/settings/paramstore.h"
#include "vur/vur.h"

#include <QAction>
#include <QLabel>
#include <QPixmap>

namespace qor::app {

using core::IntKey;
using core::SngKey;
using core::StrKey;

// The drawer is built from m_solsys, so m_solsys must stay declared before it in the class. The
// hooks set here capture this object, so the engine must not call them after it is destroyed.
SolarSystemService::SolarSystemService(Application &app, chart::ChartEngine &engine, chart::ChartPainter &painter,
                                       const core::Clock &clock)
    : m_app(app), m_engine(engine), m_painter(painter),
      m_solsys({app.params(), app.messages(), app.instant(), app.site(), clock, &app.state().LibraryMessagesOn}),
      m_drawer(m_solsys, app.messages())
{
    // A body whose text is missing keeps the name it already has.
    chart::SolarSystemPositions &pos = m_solsys.positions();
    for (int i = 0; i < chart::SolarBodyCount; ++i)
        if (app.texts().has(385 + i))
            pos.BodyName[std::size_t(i)] = app.texts().text(385 + i);
    // Each row holds the first text number and the count of names: {5207, 4} reads texts 5207 to
    // 5210. The row's position is the first index into the drawer's names, so the order of the
    // rows matters.
    static const int satelliteTexts[4][2] = {{6568, 2}, {5207, 4}, {6570, 8}, {6578, 5}};
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < satelliteTexts[p][1]; ++i)
            if (app.texts().has(satelliteTexts[p][0] + i))
                m_drawer.satelliteNames.names[std::size_t(p)][std::size_t(i)] =
                    app.texts().text(satelliteTexts[p][0] + i);
    for (int i = 0; i < 3; ++i)
        if (app.texts().has(6643 + i))
            m_drawer.ageTexts[std::size_t(i)] = app.texts().text(6643 + i);

    // Brings the window into line when the solar system goes off: menu entry and buttons
    // unchecked, Moon picture hidden, and the pending fast-planet tick cancelled so that it does
    // not fire afterwards.
    m_solsys.hooks.switchedOff = [this] {
        MainWindow *w = m_app.mainWindow();
        if (!w)
            return;
        if (QAction *a = w->entry(QStringLiteral("SolarSystemMenuItem")))
            a->setChecked(false);
        for (const char *key : {"solsys", "ac", "solsyspaths"})
            if (QAction *a = w->button(QString::fromLatin1(key)))
                a->setChecked(false);
        if (QLabel *l = w->label(QStringLiteral("picMoonPhase")))
            l->hide();
        w->cancelFastPlanet();
    };

    chart::SolarSystemDrawHooks &dh = m_drawer.hooks;
    dh.scheduleFastPlanet = [this](int ms) {
        if (MainWindow *w = m_app.mainWindow())
            w->scheduleFastPlanet(ms);
    };
    dh.cancelFastPlanet = [this] {
        if (MainWindow *w = m_app.mainWindow())
            w->cancelFastPlanet();
    };
    dh.moonPhasePicture = [this](int index) {
        MainWindow *w = m_app.mainWindow();
        QLabel *l = w ? w->label(QStringLiteral("picMoonPhase")) : nullptr;
        // A hidden label gets no picture, so it can still hold an old one when it is shown again;
        // drawOnMainChart() handles that by resetting the remembered index.
        if (l && l->isVisible())
            l->setPixmap(QPixmap::fromImage(chart::MoonPhasePicture(index)));
    };
    dh.moonPhaseToolTip = [this](const QString &tip) {
        MainWindow *w = m_app.mainWindow();
        if (QLabel *l = w ? w->label(QStringLiteral("picMoonPhase")) : nullptr)
            l->setToolTip(tip);
    };

    chart::ChartEngineHooks &eh = engine.hooks;
    eh.clearNaturalSatellites = [this] { m_drawer.naturalSatellites().clear(); };
    eh.computeSolarSystemPositions = [this] { m_solsys.ComputeSolarSystemPositions(); };
    eh.resetPlanetPositionCache = [this] { m_solsys.ResetPlanetPositionCache(); };
}

// Read anew for each drawing, so a changed setting takes effect at the next one. Labels, images
// and font styles are on only at exactly 1, while the mirrors are on for any value but 0.
chart::SolarSystemDrawSettings SolarSystemService::drawSettings() const
{
    const core::ParamStore &p = m_app.params();
    chart::SolarSystemDrawSettings s;
    s.labelNames = p.get(IntKey::Solsys_label_names) == 1;
    s.font = {p.get(StrKey::Font_objects_name), p.get(SngKey::Font_objects_size),
              p.get(IntKey::Font_objects_bold) == 1, p.get(IntKey::Font_objects_italic) == 1};
    s.planetImages = p.get(IntKey::Solsys_planet_images) == 1;
    s.dataFolder = p.get(StrKey::Catalog_path);
    s.mirrorH = p.get(IntKey::Map_symmetry_H) != 0;
    s.mirrorV = p.get(IntKey::Map_symmetry_V) != 0;
    const chart::ChartColourTable colours = chartColoursOf(m_app.lists().ColourPreferences);
    s.labelColour = colours[24];
    s.satelliteColour = colours[36];
    s.instant = m_app.instant().Date;
    // An empty separator leaves the default of the settings structure in place.
    if (!m_app.state().LocaleDecimalSeparator.isEmpty())
        s.decimalSeparator = m_app.state().LocaleDecimalSeparator;
    return s;
}

void SolarSystemService::draw(QImage &image, std::int16_t remember)
{
    if (image.isNull())
        return;
    const ProgramConstants &c = m_app.constants();
    // The text cache here and the labels passed below are the chart painter's own, so this layer
    // shares them with the rest of the chart.
    chart::DrawSurface surface(image, c.ScreenTwipsPerPixelX, c.ScreenTwipsPerPixelY, &m_painter.textCache());
    const chart::ChartView &view = m_engine.view();
    const chart::ChartColourTable colours = chartColoursOf(m_app.lists().ColourPreferences);
    chart::LayerContext ctx{surface, view, chart::ViewProjection(view), colours, &m_painter.labels()};
    m_drawer.DrawSolarSystem(ctx, remember, drawSettings());
}

void SolarSystemService::drawOnMainChart()
{
    MainWindow *w = m_app.mainWindow();
    if (!w)
        return;
    // The second tick forgets the Moon-phase picture while the solar system is off: the
    // first drawing after it is switched on again shows the picture anew.
    if (m_app.state().MoonPhaseImageShown == -1) {
        m_solsys.MoonPhaseImageIndex = -1;
        m_app.state().MoonPhaseImageShown = 0;
    }
    // Paints over what the buffer already holds; update() then asks for the repaint that brings it
    // to the screen.
    draw(w->picMap()->buffer(), -1);
    w->picMap()->update();
}

void SolarSystemService::chartDrawn(QImage &image)
{
    // The cache is reset even when nothing is drawn below, so a later drawing does not start from
    // places cached for the previous chart.
    m_solsys.ResetPlanetPositionCache();
    const core::ParamStore &p = m_app.params();
    if (p.get(IntKey::Solsys_display) == 1 && p.get(IntKey::Map_field) != 2)
        draw(image, -1);
}

void SolarSystemService::sunMoon(double &sunAltitude, double &moonAltitude, double &moonPhase)
{
    // The positions of the last chart computation (computing here could raise a box
    // inside the paint handler).
    const chart::SolarSystemPositions &pos = m_solsys.positions();
    const vur::ChartInstant &instant = m_app.instant();
    const double jd = vur::Date2JulianDay(instant.Date);
    // Pointers to the two outputs let one loop serve both bodies: pass 0 writes the Sun's
    // altitude, pass 1 the Moon's.
    double *altitude[2] = {&sunAltitude, &moonAltitude};
    const int bodies[2] = {vur::Sun, vur::Moon};
    for (int i = 0; i < 2; ++i) {
        // These are copies, so the precession below, which writes its result back into them,
        // leaves the stored positions untouched.
        double ra = pos.RightAscension[std::size_t(bodies[i])], de = pos.Declination[std::size_t(bodies[i])];
        // Places in J2000 are carried to the date of the sidereal time first.
        if (m_solsys.frameFlag() == 1)
            vur::Precession(jd, 1, ra, de, ra, de);
        double azimuth = 0;
        // The sidereal time and site are the current ones, while the coordinates are as old as the
        // last computation. The azimuth is not used.
        vur::Equa2Horiz(0, ra, de, instant.SiderealTime, m_app.site(), azimuth, *altitude[i]);
    }
    moonPhase = pos.Phase[vur::Moon];
}

} // namespace qor::app
