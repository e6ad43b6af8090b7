/*
 * Joins four almanac windows (ephemerides, Moon phases, planet positions, trajectory settings) to
 * the running program by filling command targets and one start-up hook with lambdas. A window is
 * built at its first use and handed a set of hooks, through which it reads the site, date, theory
 * and chart of the program and acts back on them. A shared QPointer per window lets later calls
 * find it again; it turns null if the window is destroyed, and the next call then builds another.
 * The lambdas hold the application and the services by reference, so both must outlive the
 * windows.
 */
#include "app/almanacservice.h"

#include "app/application.h"
#include "app/commands/maincommands.h"
#include "elements/wiring/elementdatabase.h"
#include "app/hookfill.h"
#include "app/mainwindow.h"
#include "app/nightvision.h"
#include "info/wiring/objectinformation.h"
#include "app/printing.h"
#include "app/services.h"
#include "app/solarsystem.h"
#include "telescope/wiring/telescopewindows.h"
#include "app/windoworder.h"
#include "elements/windows/elementwindow.h"
#include "output/windows/pagesetupservice.h"
#include "planning/ephemeris/sharedrisetransitset.h"
#include "planning/windows/ephemeriswindow.h"
#include "planning/windows/trajectorydialog.h"
#include "planning/windows/moonphaseswindow.h"
#include "planning/windows/planetpositionswindow.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "options/colours.h"
#include "options/windows/coloursdialog.h"
#include "output/export/imageexport.h"
#include "vur/nighttimes.h"
#include "chart/compute/chartengine.h"
#include <QFileDialog>
#include "vur/vur.h"

#include <QAction>
#include <QPointer>
#include <QPrinter>

namespace qor::app {

using core::IntKey;

namespace {

// Serves both as the window's slot in the table of shown windows and as the code given to
// UpdateMainWindowVisibility; the two uses must keep the same number.
constexpr int kEphemerisWindowCode = 2;

// The hooks are a constructor argument of the window, so they exist before it does. They therefore
// take the shared pointer, still null at that moment, and look through it when they are called.
planning::EphemerisWindowHooks ephemerisHooks(Application &app, ProgramServices &services, MainWindow *w,
                                              std::shared_ptr<QPointer<planning::EphemerisWindow>> window)
{
    planning::EphemerisWindowHooks h;
    // Reads the program's state when called, so a site, theory or view changed after the window
    // was made is in the next request.
    h.fillRequest = [&app, &services](planning::EphemerisRequest &r) {
        const chart::Solsys &solsys = services.solarSystem().solsys();
        r.site = app.site();
        r.theoryPath = solsys.theoryPath();
        r.theory = app.params().get(IntKey::Solsys_planetary_pos);
        r.firstYear = solsys.range().FirstYear;
        r.lastYear = solsys.range().LastYear;
        r.firstJd = solsys.range().FirstJulianDay;
        r.lastJd = solsys.range().LastJulianDay;
        const chart::ChartView &v = services.engine().view();
        r.centreRA = v.CentreRA;
        r.centreDE = v.CentreDE;
        r.field = v.LargerField;
        r.rotation = v.Rotation;
        r.mirror = v.MirrorBits;
        r.earthSunDistance = solsys.positions().SunDistanceAU;
    };
    h.elements = [&services] { return &services.elementDatabase().repository().table(); };
    // julianDay is both input and output: it is overwritten when the editor is accepted and left
    // alone when EditDateTime returns false. A box that held no day starts the editor at the
    // chart's date.
    h.editDate = [&app, &services](double &julianDay, bool boxHadDay) {
        info::DateTimeExchange x;
        x.FromJulianDay = -1;
        x.JulianDay = boxHadDay ? julianDay : vur::Date2JulianDay(app.instant().Date);
        if (!services.objectInformation().EditDateTime(x))
            return false;
        julianDay = x.JulianDay;
        return true;
    };
    h.today = [] { return core::SystemClock().read(); };
    // Gives an empty name when no file dialog is wired, so the window must accept an empty answer.
    h.saveFileName = [&app, w](const QString &folder) {
        CommandTargets &t = w->commands().targets;
        if (!t.saveFileDialog)
            return QString();
        return t.saveFileDialog(FileDialogRequest{app.texts()(847), QStringLiteral("Text (*.txt)"), folder});
    };
    h.pageSetup = [&services] { return services.printing().ShowPageSetup(true); };
    h.printer = [&services] { return services.printing().printers().newPrinter(); };
    h.mainWindowVisible = [w] { return w->isVisible(); };
    h.updateMainWindowVisibility = [&app, &services, w, window](int mode) {
        // The extra slot lets a window code index the table directly, up to and including
        // kStandAloneWindowCount. The braces set the slots to false; those not filled below count
        // as hidden.
        std::array<bool, kStandAloneWindowCount + 1> shown{};
        // The pointer is tested before the window, which may not be built yet or may already be
        // destroyed.
        shown[kEphemerisWindowCode] = *window && (*window)->isVisible();
        auto *elementWindow = services.elementDatabase().window();
        shown[7] = elementWindow && elementWindow->isVisible();
        shown[telescope::TelescopeWindows::kHandControllerWindow] = services.telescopeWindows().handControllerShown();
        const MainVisibilityChange r =
            UpdateMainWindowVisibility(mode, kEphemerisWindowCode, app.state().StartMode, shown, w->isVisible());
        // The main window is touched when the rule reports a change, so an unchanged state causes
        // no show or hide.
        if (r.change)
            w->setVisible(r.visible);
    };
    // The written return type matters: without it the lambda would return a copy of the array, and
    // flags changed by the window would not reach the element database.
    h.listsStale = [&services]() -> std::array<std::int16_t, 2> & {
        return services.elementDatabase().EphemerisListsStale;
    };
    return h;
}

} // namespace

// Besides the two targets named in the header, fills the loadEphemeris hook, the three Moon phase
// targets and the planet positions target. Must be called once the main window exists: with none
// there is no command table to fill and it returns at once.
void WireAlmanac(Application &app, ProgramServices &services)
{
    MainWindow *w = app.mainWindow();
    if (!w)
        return;
    CommandTargets &t = w->commands().targets;

    // The ephemeris window is loaded hidden at start-up, once the settings file is read: made
    // before, it would show the defaults and write them over the user's values at the exit.
    auto ephemeris = std::make_shared<QPointer<planning::EphemerisWindow>>();
    // Does nothing when the window is there already, so the start-up hook and the command can both
    // call it in whichever order they come.
    auto makeEphemeris = [&app, &services, w, ephemeris] {
        if (*ephemeris)
            return;
        auto *window = new planning::EphemerisWindow(app.params(), app.texts(), app.messages(),
                                                     ephemerisHooks(app, services, w, ephemeris), w);
        ApplyInterfaceFont(window, app.params().get(IntKey::Font_interface_truetype));
        SetWindowIcon(window, false);
        *ephemeris = window;
        // The close action saves and hides instead of deleting, which keeps the shared pointer
        // valid for the next opening. It holds the raw window pointer and must not be run after
        // the window is gone.
        app.toolWindows().registerWindow(QStringLiteral("fmEphemeris"), window, [window] {
            window->saveSettings();
            window->hide();
        });
    };
    FillUnsetHook(app.hooks.loadEphemeris, makeEphemeris);
    // The copy of makeEphemeris holds the same shared pointer as the one in the start-up hook, so
    // both work on one window. Making comes first because the pointer is used unchecked right
    // after.
    FillUnsetHook(t.ephemerides, [ephemeris, makeEphemeris] {
        makeEphemeris();
        (*ephemeris)->show();
        (*ephemeris)->raise();
        (*ephemeris)->activateWindow();
    });

    // The Moon phases: made at first use (which draws the month), then hidden by Close.
    auto moon = std::make_shared<QPointer<planning::MoonPhasesWindow>>();
    // Lets a caller ask whether the window exists without building it, which the moonPhases target
    // would do.
    FillUnsetHook(t.moonPhasesLoaded, [moon] { return !moon->isNull(); });
    // Skips a window that is absent or hidden, so a redraw request neither creates nor shows one.
    FillUnsetHook(t.moonPhasesRedraw, [moon] {
        if (*moon && (*moon)->isVisible())
            (*moon)->redrawFull();
    });
    FillUnsetHook(t.moonPhases, [&app, &services, w, moon] {
        if (!*moon) {
            planning::MoonPhasesHooks h;
            const chart::Solsys &solsys = services.solarSystem().solsys();
            // The year limits are copied once, when the window is made, whereas fillInputs goes
            // back to the solar system at the time it is called.
            h.firstYear = solsys.range().FirstYear;
            h.lastYear = solsys.range().LastYear;
            h.fillInputs = [&app, &services](planning::MoonMonthInputs &in) {
                const chart::Solsys &solsys = services.solarSystem().solsys();
                in.site = app.site();
                in.today = core::SystemClock().read();
                in.chartDate = app.instant().Date;
                // Capturing the local reference binds to the Solsys object itself, so the lambda
                // stays usable after fillInputs returns, for as long as that object lives.
                in.illumination = [&solsys](double jd, float &pct, std::int16_t &waxing) {
                    return solsys.GetMoonIllumination(jd, pct, waxing);
                };
                // The Moon's events of the month from hourly samples shared by its days: equal to
                // solsys.SampleRiseTransitSet(9, ...), several times cheaper.
                auto moonEvents = planning::MoonEventsOfAMonth(QDir::toNativeSeparators(solsys.theoryPath()).toLocal8Bit(), app.site(),
                                                               solsys.frameFlag());
                const std::int16_t refraction = app.params().get(IntKey::Refraction_used);
                // Holds the refraction option as it stood when the inputs were filled and hands it
                // to the library ahead of the computation, so the result does not hang on a
                // setting left by an earlier caller.
                in.moonRiseTransitSet = [moonEvents, refraction](double jd, double &rise, double &transit,
                                                                 double &set) {
                    vur::UpdateRefractionInDLL(refraction);
                    const planning::SampledEvents e = moonEvents->events(9, jd);
                    rise = e.rise;
                    transit = e.transit;
                    set = e.set;
                    return e.status;
                };
                // The night of the visibility tools: the Sun's set and rise from the library.
                const QByteArray theory = QFile::encodeName(solsys.theoryPath());
                const vur::ObserverSite site = app.site();
                // The path and site are copied into the lambda, since it runs after fillInputs has
                // returned. The pointer from constData stays valid because the lambda owns its
                // byte array.
                in.nightTimes = [theory, site](double jd, double &rise, double &set) {
                    std::int16_t status = 0;
                    double transit = 0;
                    vur::ComputeNightTimes(0, jd, site, theory.constData(), status, rise, transit, set);
                    return status;
                };
                const std::int16_t theoryCode = app.params().get(IntKey::Solsys_planetary_pos);
                const double first = solsys.range().FirstJulianDay, last = solsys.range().LastJulianDay;
                // Theory, code and date range are copies, so a month is computed with one theory
                // even if the option changes meanwhile. The library fills arrays indexed by body,
                // of which the Moon's slot is taken; ra and de stay untouched when false is
                // returned.
                in.moonJ2000 = [theory, theoryCode, first, last](double jd, double &ra, double &de) {
                    double r[10], d[10], ph[10], di[10], mg[10], ds[10];
                    std::int16_t error = 0;
                    if (vur::EphemerisBdLEquatorial(theoryCode, first, last, -1, jd, theory.constData(), 1, r, d, ph,
                                                    di, mg, ds, error)
                        < 0)
                        return false;
                    ra = r[vur::Moon];
                    de = d[vur::Moon];
                    return true;
                };
            };
            h.chartDate = [&app] { return app.instant().Date; };
            h.today = [] { return core::SystemClock().read(); };
            // Writes the chosen day into the settings, then brings the chart up to date from them.
            // The current instant is copied first, before a setting changes; its seconds are
            // rounded for the whole-number setting, so 30.6 is stored as 31.
            h.setChartDay = [&app, &services](int day, int month, int year) {
                core::ParamStore &p = app.params();
                const vur::DateRecord now = app.instant().Date;
                p.set(IntKey::Date_day, std::int16_t(day));
                p.set(IntKey::Date_month, std::int16_t(month));
                p.set(IntKey::Date_year, std::int16_t(year));
                p.set(IntKey::Date_hours, now.Hour);
                p.set(IntKey::Date_minutes, now.Minute);
                p.set(IntKey::Date_seconds, std::int16_t(std::lround(now.Second)));
                // With 1 here the chart would go on following the PC clock and ignore the date
                // fields just stored.
                p.set(IntKey::Date_PC_time, 0);
                // The order counts: the instant is renewed first, the horizon centre is derived
                // for it, and the chart is computed last from both.
                if (app.hooks.updateChartInstant)
                    app.hooks.updateChartInstant();
                chart::ChartEngine &engine = services.engine();
                // In this view the centre is kept as azimuth and altitude. The sky turns under a
                // fixed direction, so a new instant needs the centre worked out again before the
                // chart.
                if (p.get(IntKey::Map_field) == 0)
                    engine.UpdateHorizonCentre(p.get(core::DblKey::Az), p.get(core::DblKey::Alt));
                engine.ComputeChart(-1, 1);
                app.RequestChartRedraw();
            };
            h.askFolder = [&app, w](const QString &start) {
                // Qt returns a null string when the user cancels the folder choice.
                return QFileDialog::getExistingDirectory(w, app.texts()(5070), start);
            };
            h.saveImage = [&app](const QImage &image, const QString &path) {
                return output::SaveExportedImage(image, path, app.params());
            };
            auto *window = new planning::MoonPhasesWindow(app.params(), app.texts(), app.messages(), std::move(h), w);
            ApplyInterfaceFont(window, app.params().get(IntKey::Font_interface_truetype));
            SetWindowIcon(window, false);
            *moon = window;
            // Closing goes through the window's own close handler, the same path as its button.
            app.toolWindows().registerWindow(QStringLiteral("fmMoonPhases"), window, [window] { window->cmdClose_Click(); });
        }
        (*moon)->show();
        (*moon)->raise();
        (*moon)->activateWindow();
    });

    // The planet positions: made at first use, then hidden by Close; its 18 colours are the
    // program's table, read at start and written back at exit.
    auto positions = std::make_shared<QPointer<planning::PlanetPositionsWindow>>();
    // Follows the pattern of the Moon phases: build once, register, then show through the shared
    // pointer.
    FillUnsetHook(t.planetPositions, [&app, &services, w, positions] {
        if (!*positions) {
            planning::PlanetPositionsHooks h;
            const chart::Solsys &solsys = services.solarSystem().solsys();
            h.firstYear = solsys.range().FirstYear;
            h.lastYear = solsys.range().LastYear;
            h.fillInputs = [&app, &services](planning::PlanetPositionsInputs &in) {
                const chart::Solsys &solsys = services.solarSystem().solsys();
                in.site = app.site();
                const QByteArray theory = QFile::encodeName(solsys.theoryPath());
                const std::int16_t theoryCode = app.params().get(IntKey::Solsys_planetary_pos);
                const double first = solsys.range().FirstJulianDay, last = solsys.range().LastJulianDay;
                // The caller's ra, de and distance buffers go straight to the library, so they
                // must have room for what it writes; ph, di and mg are scratch space. Just a
                // return of 0 counts as success.
                in.places = [theory, theoryCode, first, last](double jd, int body, bool ofDate, double *ra,
                                                               double *de, double *distance) {
                    double ph[10], di[10], mg[10];
                    std::int16_t error = 0;
                    return vur::EphemerisBdLEquatorial(theoryCode, first, last, std::int16_t(body), jd,
                                                       theory.constData(), ofDate ? 0 : 1, ra, de, ph, di, mg, distance,
                                                       error)
                           == 0;
                };
            };
            h.chartDate = [&app] { return app.instant().Date; };
            // Edits the caller's table in place through the reference. The flags and mirrors are
            // local to this call, so what the dialog does to them ends with it. The 2 given to
            // open and to PlanetColourItems must agree, as both select the same set of colours.
            h.editColours = [&app, w](planning::PlanetPositionColourTable &colours) {
                const planning::PlanetPositionColourTable defaults = planning::PlanetPositionDefaultColours();
                options::OptionsFlags flags;
                options::MainWindowMirrors mirrors;
                options::ColoursDialog dialog(app.params(), app.messages(), flags, mirrors, w);
                ApplyInterfaceFont(&dialog, app.params().get(IntKey::Font_interface_truetype));
                dialog.open(2, colours, defaults, options::PlanetColourItems(2, app.texts()));
            };
            // Must be filled before the hooks are moved into the window below. The index is the
            // body number, 0 to 9.
            for (int b = 0; b < 10; ++b)
                h.pictures[std::size_t(b)] = chart::SolarSystemSymbol(b);
            auto *window = new planning::PlanetPositionsWindow(app.params(), app.texts(), app.messages(),
                                                               app.lists().PlanetPositionColours, std::move(h), w);
            ApplyInterfaceFont(window, app.params().get(IntKey::Font_interface_truetype));
            SetWindowIcon(window, false);
            *positions = window;
            app.toolWindows().registerWindow(QStringLiteral("fmPpos"), window,
                                             [window] { window->cmdPposClose_Click(); });
        }
        (*positions)->ShowPlanetPositionsWindow();
    });

    // The trajectory settings: made at first use, then kept hidden between openings.
    auto trajectories = std::make_shared<QPointer<planning::TrajectoryDialog>>();
    // This dialog runs modally through exec and is not registered with the tool windows. The call
    // returns once the dialog is closed, and the shared pointer keeps it for the next opening.
    FillUnsetHook(t.solarSystemTrajectories, [&app, &services, w, trajectories] {
        if (!*trajectories) {
            planning::TrajectoryDialogHooks h;
            // Same contract as the date hook of the ephemeris window: the day changes when the
            // editor is accepted and starts from the chart's date if the box was empty.
            h.editDate = [&app, &services](double &julianDay, bool boxHadDay) {
                info::DateTimeExchange x;
                x.FromJulianDay = -1;
                x.JulianDay = boxHadDay ? julianDay : vur::Date2JulianDay(app.instant().Date);
                if (!services.objectInformation().EditDateTime(x))
                    return false;
                julianDay = x.JulianDay;
                return true;
            };
            h.today = [] { return core::SystemClock().read(); };
            h.pressPathsButton = [w] {
                // Sets the button down instead of clicking it: a button already down stays down,
                // where a click would release it.
                if (QAction *a = w->button(QStringLiteral("solsyspaths")))
                    a->setChecked(true);
            };
            h.requestChartRedraw = [&app] { app.RequestChartRedraw(); };
            auto *dialog = new planning::TrajectoryDialog(app.params(), app.texts(), app.messages(), std::move(h), w);
            ApplyInterfaceFont(dialog, app.params().get(IntKey::Font_interface_truetype));
            SetWindowIcon(dialog, false);
            *trajectories = dialog;
        }
        (*trajectories)->exec();
    });
}

} // namespace qor::app
