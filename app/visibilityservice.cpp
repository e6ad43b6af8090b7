/*
 * Connects the visibility tools to the commands, the chart, the planner, the information window
 * and the options that open or refresh them. WireVisibility makes one shared state, and the hooks
 * that need it capture it, so a target chosen in one place is the one the visibility window shows.
 * A request sets that target first, then has its window built if there is none, and shows it. The
 * windows reach the program through hooks made here, which read the instant, the site and the
 * positions of bodies at the moment they are called. Positions must be computed before the Moon's
 * phase or picture is read.
 */
#include "app/visibilityservice.h"

#include "app/application.h"
#include "app/chartcommands.h"
#include "app/chartmouse.h"
#include "elements/wiring/elementdatabase.h"
#include "app/commands/maincommands.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/nightvision.h"
#include "info/wiring/objectinformation.h"
#include "app/optionsservice.h"
#include "planner/wiring/plannerservice.h"
#include "app/services.h"
#include "planner/windows/plannerwindow.h"
#include "app/solarsystem.h"
#include "chart/interaction/chartinteraction.h"
#include "chart/interaction/picking.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "info/fieldhistogram.h"
#include "info/windows/infowindow.h"
#include "options/colours.h"
#include "options/windows/coloursdialog.h"
#include "options/windows/optionsdialog.h"
#include "planning/visibility/elementtarget.h"
#include "planning/visibility/planetchart.h"
#include "planning/visibility/windows/magnitudehistowindow.h"
#include "planning/visibility/windows/planetvisibilitywindow.h"
#include "planning/visibility/windows/sunrisesetwindow.h"
#include "planning/visibility/windows/visibilitywindow.h"
#include "vur/vur.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPointer>
#include <memory>

namespace qor::app {

using core::IntKey;
using core::StrKey;

namespace {

// What lives as long as the program: the target, the planets' row colours and the windows,
// created at their first showing.
struct VisibilityState {
    // SetVisibilityTarget overwrites this one target for each way of opening the visibility
    // window, and the graphInput hook reads it again at each call, so the window follows the
    // latest request.
    planning::VisibilityTarget target;
    // Kept as signed numbers; the colour dialog works on unsigned ones, so editColours converts
    // them both ways.
    std::array<std::int32_t, 8> colours{};
    // A QPointer turns null when its window is destroyed, so the next request builds a new one. It
    // owns nothing, so the windows' hooks can hold this state without a cycle of ownership.
    QPointer<planning::VisibilityWindow> visibility;
    QPointer<planning::PlanetVisibilityWindow> planets;
    QPointer<planning::SunRiseSetWindow> sun;
    QPointer<planning::MagnitudeHistogramWindow> histogram;
};

// Made anew at each call, so a change of the theory path reaches the next graph. The path goes
// through QFile::encodeName because the reader takes a std::string in the system's file name
// encoding.
planning::BodyEphemeris ephemerisOf(ProgramServices &services)
{
    return planning::TheoryFileEphemeris(QFile::encodeName(services.solarSystem().solsys().theoryPath()).toStdString());
}

// Returns an empty string when the user cancels, as the Qt dialog does.
QString chooseFolder(Application &app, QWidget *parent, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, app.texts()(897), start, QFileDialog::ShowDirsOnly);
}

void prepare(Application &app, QWidget *window)
{
    ApplyInterfaceFont(window, app.params().get(IntKey::Font_interface_truetype));
    SetWindowIcon(window, false);
}

// The exit unloads the window through its close box: it stores its place.
void registerTool(Application &app, const QString &name, QWidget *window)
{
    // The registry keeps this closure, which may outlive the window, so it holds a guarded
    // pointer. As an unload function is given, ToolWindowRegistry::unload calls it and does not
    // delete the window itself.
    QPointer<QWidget> p(window);
    app.toolWindows().registerWindow(name, window, [p] {
        if (p)
            p->close();
    });
}

// Body b has text 385 + b: body 0 is text 385 and body 9 is text 394. The title's bodyName look-up
// uses the same numbering, so the two must change together.
std::array<QString, 10> bodyNames(Application &app)
{
    std::array<QString, 10> names;
    for (int i = 0; i < 10; ++i)
        names[std::size_t(i)] = app.texts()(385 + i);
    return names;
}

// Reads the index left by the last ComputeSolarSystemPositions, so callers compute first. An index
// of 0 or less gives a null image.
QImage moonPicture(ProgramServices &services)
{
    const int index = services.solarSystem().solsys().positions().MoonPictureIndex;
    return index > 0 ? chart::MoonPhasePicture(index) : QImage();
}

// Returns the window already open, or builds it with its hooks. The hooks are made once per
// window, so what may change between two drawings is fetched inside them and not captured as a
// value here.
planning::VisibilityWindow &visibilityWindow(Application &app, ProgramServices &services,
                                             std::shared_ptr<VisibilityState> state)
{
    if (state->visibility)
        return *state->visibility;
    MainWindow *w = app.mainWindow();
    planning::VisibilityWindowHooks h;
    h.graphInput = [&app, &services, state] {
        chart::Solsys &solsys = services.solarSystem().solsys();
        // Must come before the phase and the Moon's picture are read below: both are taken from
        // the positions it leaves.
        solsys.ComputeSolarSystemPositions();
        planning::VisibilityGraphInput in;
        in.instant = app.instant().Date;
        in.site = app.site();
        in.ephemeris = ephemerisOf(services);
        in.bodyNames = bodyNames(app);
        in.texts = [&app](int n) { return app.texts()(n); };
        in.moonPhase = solsys.positions().Phase[9];
        in.moonPicture = moonPicture(services);
        // An asteroid or comet target moves from night to night: placed from its record's
        // elements (taken now: the table may change while the window stays open).
        const core::OrbitalElementTable &table = services.elementDatabase().repository().table();
        const planning::VisibilityTarget &t = state->target;
        // The contains test must precede record(). Without a matching record targetAt stays empty.
        if (t.Catalogue == 8 && table.contains(t.SourceIndex)) {
            const core::OrbitalElementRecord &r = table.record(t.SourceIndex);
            planning::ElementOrbit orbit{r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw};
            const vur::ObserverSite site = app.site();
            const std::string theory = QFile::encodeName(solsys.theoryPath()).toStdString();
            // Captures the orbit, the site and the theory path by value, so the function needs
            // neither the table nor this input afterwards. Each call places the object for the
            // Julian day it is given.
            in.targetAt = [orbit, site, theory](double jd, double &ra, double &dec) {
                return planning::ElementPlaceAt(orbit, jd, site, theory, ra, dec);
            };
        }
        return in;
    };
    h.reloadTarget = [&app, &services](planning::VisibilityTarget &t) {
        // Other targets do not move with the chart's instant by this hook and keep the coordinates
        // they were given.
        if (!t.isSolarSystemBody())
            return;
        // The chart's place of the body, brought back to J2000 when the chart shows the
        // equinox of date: the graphs precess from J2000 themselves.
        vur::ChartObject o;
        // The kind, catalogue and body number tell which body is wanted; the call below fills in
        // its place. When it returns false the target keeps its former coordinates.
        o.Kind = t.Kind;
        o.Catalogue = t.Catalogue;
        o.Attribute1 = t.BodyIndex;
        chart::Solsys &solsys = services.solarSystem().solsys();
        if (!chart::RefreshVisibilitySolarSystemPosition(o, solsys.positions()))
            return;
        // These start as the chart's own coordinates, so they pass through unchanged when the
        // frame flag is not 0 and no precession is needed.
        double ra = o.RightAscension, dec = o.Declination;
        if (solsys.frameFlag() == 0)
            vur::Precession(vur::Date2JulianDay(app.instant().Date), -1, o.RightAscension, o.Declination, ra, dec);
        t.RightAscension = float(ra);
        t.Declination = float(dec);
    };
    // The look-ups are built for this one call. elementTitle refers to t itself, so they must not
    // be kept after VisibilityTitle returns.
    h.title = [&app, &services](const planning::VisibilityTarget &t) {
        planning::TitleLookups l;
        l.texts = [&app](int n) { return app.texts()(n); };
        l.bodyName = [&app](int b) { return b >= 0 && b <= 9 ? app.texts()(385 + b) : QString(); };
        l.extendedObjectName = [&services](int index) {
            const auto &e = services.drawing().layers().extendedObjects.entries;
            // The index counts from 1: index 1 reads entries[0], and with 5 entries index 5 is the
            // last. Index 0 or 6 gives an empty name.
            return index >= 1 && index <= int(e.size()) ? e[std::size_t(index - 1)].DisplayName : QString();
        };
        l.elementTitle = [&services, &t](std::int32_t record) {
            // The table is asked at the time of the title, and a record no longer in it falls back
            // to the name stored in the target.
            const core::OrbitalElementTable &table = services.elementDatabase().repository().table();
            if (!table.contains(record))
                return t.Name;
            const core::OrbitalElementRecord &r = table.record(record);
            return planning::ElementRecordTitle(r.Number, r.Name.text());
        };
        l.atlasObjectName = [&app](float ra, float dec) {
            return planning::AtlasObjectTitle(ra, dec, app.params().get(IntKey::Dsadv_inmo));
        };
        return planning::VisibilityTitle(t, l);
    };
    h.forwardKey = [w](QKeyEvent *event) {
        if (w && w->commands().targets.formKeyPress)
            w->commands().targets.formKeyPress(event->text().at(0));
    };
    h.chooseFolder = [&app, w](const QString &start) { return chooseFolder(app, w, start); };
    h.information = [&app](const QString &t) { app.messages().MsgInfoText(t); };
    h.warning = [&app](const QString &t) { app.messages().MsgText(t, 0); };
    // The hooks move into the window and hold the shared state, so h must not be used after this
    // line.
    state->visibility = new planning::VisibilityWindow(app.params(), app.texts(), state->target, std::move(h), w);
    prepare(app, state->visibility);
    registerTool(app, QStringLiteral("fmVisibility"), state->visibility);
    return *state->visibility;
}

void showVisibility(Application &app, ProgramServices &services, std::shared_ptr<VisibilityState> state, int mode,
                    const vur::ChartObject *object)
{
    // The target is set before the window is asked for, as a first showing builds the window on
    // this same target. Mode 0 comes with no object; modes 1 and 4 bring the information window's
    // object and the chart's picked one.
    planning::SetVisibilityTarget(state->target, mode, object);
    visibilityWindow(app, services, state).ShowForTarget();
}

planning::PlanetVisibilityWindow &planetWindow(Application &app, ProgramServices &services,
                                               std::shared_ptr<VisibilityState> state)
{
    if (state->planets)
        return *state->planets;
    MainWindow *w = app.mainWindow();
    planning::PlanetVisibilityHooks h;
    h.chartInput = [&app, &services] {
        // Computed first because moonPicture below reads the picture index from these positions.
        services.solarSystem().solsys().ComputeSolarSystemPositions();
        planning::PlanetChartInput in;
        in.instant = app.instant().Date;
        in.site = app.site();
        in.ephemeris = ephemerisOf(services);
        in.bodyNames = bodyNames(app);
        in.moonPicture = moonPicture(services);
        return in;
    };
    // The step command takes its direction as a number: forward is -1, backward is 0.
    h.stepChartDate = [&services](bool forward) { services.commands().StepChartDateAndRedraw(forward ? -1 : 0, 3, 1); };
    h.usePcClockDate = [&services] { services.commands().UsePCClockDate(); };
    h.editColours = [&app, w](std::array<std::int32_t, 8> &colours) {
        // The dialog edits copies, which are written back below. The conversion keeps the bits
        // both ways: -1 becomes 4294967295 and returns as -1, so an untouched colour is unchanged.
        std::array<std::uint32_t, 8> working{}, defaults{};
        const std::array<std::int32_t, 8> d = planning::PlanetVisibilityDefaultColours();
        for (std::size_t i = 0; i < 8; ++i) {
            working[i] = std::uint32_t(colours[i]);
            defaults[i] = std::uint32_t(d[i]);
        }
        options::OptionsFlags flags;
        options::MainWindowMirrors mirrors;
        options::ColoursDialog dialog(app.params(), app.messages(), flags, mirrors, w);
        prepare(app, &dialog);
        dialog.open(3, working, defaults, options::PlanetColourItems(3, app.texts()));
        for (std::size_t i = 0; i < 8; ++i)
            colours[i] = std::int32_t(working[i]);
    };
    // Uses the same shared state as the menu command, so both open the same visibility window and
    // not a second one.
    h.showVisibilityWindow = [&app, &services, state] { showVisibility(app, services, state, 0, nullptr); };
    h.chooseFolder = [&app, w](const QString &start) { return chooseFolder(app, w, start); };
    h.information = [&app](const QString &t) { app.messages().MsgInfoText(t); };
    h.warning = [&app](const QString &t) { app.messages().MsgText(t, 0); };
    state->planets = new planning::PlanetVisibilityWindow(app.params(), app.texts(), state->colours, std::move(h), w);
    prepare(app, state->planets);
    registerTool(app, QStringLiteral("fmPlanetVisibility"), state->planets);
    return *state->planets;
}

} // namespace

void WireVisibility(Application &app, ProgramServices &services)
{
    // With no main window there is no command table to fill, so nothing is wired, the refresh
    // hooks included.
    MainWindow *w = app.mainWindow();
    if (!w)
        return;
    // This local pointer ends with the function; the hooks' copies then keep the state alive.
    auto state = std::make_shared<VisibilityState>();
    // PlanetVisibilityColours: read at start; written back whenever the colour dialog
    // changed them, so that the settings file saved at exit holds them.
    state->colours = planning::PlanetVisibilityColoursFromSetting(app.params().get(StrKey::Pvis_color_preferences));
    CommandTargets &t = w->commands().targets;

    FillUnsetHook(t.visibilityWindow, [&app, &services, state] { showVisibility(app, services, state, 0, nullptr); });
    // The planner's row (mode 2): its name, kind, catalogue and J2000 place.
    planner::PlannerWindowHooks &ph = services.planner().hooks();
    // The planner has no chart object to give, so the object is null and the values carry the
    // target. Its ElementIndex goes in as the source index, the kind of number graphInput uses to
    // find an asteroid's or comet's record.
    FillUnsetHook(ph.showVisibility, [&app, &services, state](const QString &name, const vur::PlannerEntry &e) {
        planning::TargetValues v;
        v.name = name;
        v.kind = e.Kind;
        v.catalogue = e.Catalogue;
        v.rightAscension = e.RA;
        v.declination = e.DE;
        v.bodyIndex = e.BodyIndex;
        v.sourceIndex = e.ElementIndex;
        planning::SetVisibilityTarget(state->target, 2, nullptr, v);
        visibilityWindow(app, services, state).ShowForTarget();
    });
    // False both before the first showing and while the window is hidden.
    FillUnsetHook(ph.visibilityVisible, [state] { return state->visibility && state->visibility->isVisible(); });
    FillUnsetHook(t.planetVisibility, [&app, &services, state] {
        planning::PlanetVisibilityWindow &p = planetWindow(app, services, state);
        p.ShowPlanetVisibilityWindow();
        app.params().set(StrKey::Pvis_color_preferences, planning::PlanetVisibilityColoursToSetting(state->colours));
    });
    FillUnsetHook(t.sunRiseSet, [&app, &services, state, w] {
        // The window is built at the first use, or again after it was destroyed; otherwise it is
        // just brought forward below.
        if (!state->sun) {
            planning::SunRiseSetHooks h;
            h.computeSunTimes = [&app, &services](const vur::DateRecord &date, std::int16_t local) {
                // The site and the ephemeris are fetched at each computation, so a change of site
                // counts while the window stays open.
                return planning::ComputeSunTimes(date, local, app.site(), ephemerisOf(services));
            };
            h.chartDate = [&app] { return app.instant().Date; };
            h.chooseDate = [&services](vur::DateRecord &date) {
                info::DateTimeExchange e;
                // Works on a copy with the time set to midnight: 21:45:30 goes to the editor as
                // 00:00:00 of the same day. The caller's date is replaced only on acceptance; a
                // failed or cancelled edit returns false and leaves it alone.
                e.Date = date;
                e.Date.Hour = e.Date.Minute = 0;
                e.Date.Second = 0;
                e.DateOnly = -1;
                if (!services.objectInformation().EditDateTime(e) || e.Cancelled == -1)
                    return false;
                date = e.Date;
                return true;
            };
            state->sun = new planning::SunRiseSetWindow(app.params(), app.texts(), std::move(h), w);
            prepare(app, state->sun);
            registerTool(app, QStringLiteral("fmSunRiseSet"), state->sun);
        }
        // Shown before it is raised and activated, since a hidden window cannot take the focus.
        // The raise matters for a window already open behind others.
        state->sun->show();
        state->sun->raise();
        state->sun->activateWindow();
    });
    FillUnsetHook(t.magnitudeHistogram, [&app, &services, state, w] {
        if (!state->histogram) {
            planning::MagnitudeHistogramHooks h;
            h.compute = [&app](double minimumAltitude, info::FieldMagnitudeClasses &counts) {
                // The settings are read at each computation, so a changed azimuth origin applies
                // to the next histogram without reopening the window.
                return info::ComputeFieldMagnitudeHistogram(minimumAltitude, app.params().get(IntKey::South_origin_az),
                                                            counts);
            };
            h.plot = [&app, &services](const QStringList &arguments) {
                services.scripts().RunPythonHelper(core::PythonHistograms, QStringLiteral("qor_graph.py"), arguments,
                                                   -1.0f, true, app.params().get(IntKey::Python_enable) != 0);
            };
            h.warning = [&app](int text) { app.messages().MsgRes(text, 0); };
            // Qt keeps override cursors on a stack, so each call with true needs one with false,
            // on failure too, or the wait cursor stays.
            h.busy = [](bool on) {
                if (on)
                    QApplication::setOverrideCursor(Qt::WaitCursor);
                else
                    QApplication::restoreOverrideCursor();
            };
            state->histogram = new planning::MagnitudeHistogramWindow(app.params(), app.texts(), std::move(h), w);
            prepare(app, state->histogram);
            registerTool(app, QStringLiteral("fmMagnitudeHisto"), state->histogram);
        }
        state->histogram->show();
        state->histogram->raise();
        state->histogram->activateWindow();
    });

    // The chart's context-menu action 6 (PickedObject) and the information window's button
    // (CurrentObject).
    if (ChartMouse *mouse = services.mouse())
        FillUnsetHook(mouse->interaction().targets.showVisibility, [&app, &services, state](const vur::ChartObject &o) {
            showVisibility(app, services, state, 4, &o);
        });
    FillUnsetHook(services.objectInformation().showVisibility, [&app, &services, state] {
        // A copy, so that the object stays the same while the window is opened even if the
        // information window moves on to another.
        const vur::ChartObject o = services.objectInformation().currentObject();
        showVisibility(app, services, state, 1, &o);
    });

    // Refreshes: the instant's jumps and the site's changes, the options' refraction and the
    // Great Red Spot's longitude.
    core::VisibilityHooks &v = services.visibilityHooks;
    // Assigned outright, so these hooks replace whatever was set in services.visibilityHooks
    // before.
    v.visibilityShown = [state] { return state->visibility && state->visibility->isVisible(); };
    // To be called after visibilityShown has answered true, as the pointer is used directly. The
    // flags become -1 for true and 0 for false: a reload without a clear passes -1, 0.
    v.refreshVisibility = [state](bool reload, bool clear) {
        state->visibility->RefreshVisibilityWindow(reload ? -1 : 0, clear ? -1 : 0);
    };
    v.planetVisibilityShown = [state] { return state->planets && state->planets->isVisible(); };
    // Goes with planetVisibilityShown in the same way: ask that first.
    v.refreshPlanetVisibility = [state] { state->planets->RefreshPlanetVisibilityWindow(); };
    options::AfterApplyActions &a = services.options().dialog().afterApplyActions();
    FillUnsetHook(a.visibilityShown, [state] { return state->visibility && state->visibility->isVisible(); });
    // Tests for the window itself, unlike the hook above, and passes 0, 0: the window refreshes
    // with neither its reload nor its clear flag set.
    FillUnsetHook(a.refreshVisibility, [state] {
        if (state->visibility)
            state->visibility->RefreshVisibilityWindow(0, 0);
    });
}

} // namespace qor::app
