/*
 * Connects the almanac windows to the rest of the program. Each window is made once, given a
 * struct of callbacks onto the site, the settings, the solar system and the chart engine, and then
 * kept hidden between uses. The method wire binds the program's entries to the methods that make
 * and show the windows. Most callbacks read the shared state when they are called, so a window
 * kept for long still sees the current site and settings. They hold references into this service,
 * or the service itself, which must therefore outlive their use.
 */
#include "planning/wiring/almanacservice.h"
#include "core/folders.h"

#include "chart/compute/chartengine.h"
#include "chart/solarsystem/solsys.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/anglehelpers.h"
#include "core/chartinstant.h"
#include "core/orbitalelementtable.h"
#include "core/uitexts.h"
#include "info/datetimeexchange.h"
#include "options/colours.h"
#include "options/windows/coloursdialog.h"
#include "output/export/imageexport.h"
#include "planning/ephemeris/sharedrisetransitset.h"
#include "planning/windows/ephemeriswindow.h"
#include "planning/windows/moonphaseswindow.h"
#include "planning/windows/planetpositionswindow.h"
#include "planning/windows/trajectorydialog.h"
#include "vur/nighttimes.h"
#include "vur/vur.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrinter>
#include <cmath>

namespace qor::planning {

using core::IntKey;

namespace {

constexpr int kEphemerisWindowCode = 2;

} // namespace

// Only keeps what it is given: no window is made and no entry answered until wire is called and an
// entry is used.
AlmanacService::AlmanacService(const core::ServiceContext &context, chart::ChartEngine &engine,
                               const chart::Solsys &solarSystem, Links links)
    : m_context(context), m_engine(engine), m_solarSystem(solarSystem), m_links(std::move(links))
{
}

AlmanacService::~AlmanacService() = default;

// Serves the date buttons of both the ephemeris and the trajectory windows. The caller's julianDay
// changes only when true is returned; a cancelled dialog, or no dialog link at all, leaves it as
// it was.
bool AlmanacService::editDate(double &julianDay, bool boxHadDay)
{
    info::DateTimeExchange x;
    x.FromJulianDay = -1;
    // A box without a usable day starts the dialog at the chart instant's date instead.
    x.JulianDay = boxHadDay ? julianDay : vur::Date2JulianDay(m_context.instant.Date);
    if (!m_links.editDateTime || !m_links.editDateTime(x))
        return false;
    julianDay = x.JulianDay;
    return true;
}

EphemerisWindowHooks AlmanacService::ephemerisHooks()
{
    // These local references name objects that outlast this call, so the lambdas may capture them
    // by reference and stay valid after the return. A local copy captured in that way would
    // dangle.
    const core::ServiceContext &context = m_context;
    const Links &links = m_links;
    const chart::Solsys &solsys = m_solarSystem;
    chart::ChartEngine &engine = m_engine;
    EphemerisWindowHooks h;
    // Runs for each request, so the site, theory, date limits and chart view are those of that
    // moment and not of the window's creation.
    h.fillRequest = [&context, &solsys, &engine](EphemerisRequest &r) {
        r.site = context.site;
        r.theoryPath = solsys.theoryPath();
        r.theory = context.params.get(IntKey::Solsys_planetary_pos);
        r.firstYear = solsys.range().FirstYear;
        r.lastYear = solsys.range().LastYear;
        r.firstJd = solsys.range().FirstJulianDay;
        r.lastJd = solsys.range().LastJulianDay;
        const chart::ChartView &v = engine.view();
        r.centreRA = v.CentreRA;
        r.centreDE = v.CentreDE;
        r.field = v.LargerField;
        r.rotation = v.Rotation;
        r.mirror = v.MirrorBits;
        r.refraction = engine.drawnRefraction();
        r.earthSunDistance = solsys.positions().SunDistanceAU;
    };
    // Hands out the address of the shared table, not a copy; the window must not free it.
    h.elements = [&links] { return &links.elements; };
    h.editDate = [this](double &julianDay, bool boxHadDay) { return editDate(julianDay, boxHadDay); };
    h.today = [] { return core::SystemClock().read(); };
    h.saveFileName = [&context, &links](const QString &folder) {
        if (!links.saveFileDialog)
            return QString();
        return links.saveFileDialog(context.texts(847), QStringLiteral("Text (*.txt)"), folder);
    };
    h.pageSetup = [&links] { return links.pageSetup && links.pageSetup(); };
    // The printer, if there is one, passes into the window's ownership; null means that none can
    // be had.
    h.printer = [&links]() -> std::unique_ptr<QPrinter> { return links.printer ? links.printer() : nullptr; };
    h.mainWindowVisible = [&context] { return context.windows.mainWindowVisible(); };
    // The other stand-alone windows shown keep the main window hidden.
    h.updateMainWindowVisibility = [&context](int mode) {
        context.windows.standAloneWindowChanged(kEphemerisWindowCode, mode);
    };
    // The reference return type is needed: without it the lambda would return a copy, and marks
    // the window makes would not reach the shared pair.
    h.listsStale = [&links]() -> std::array<std::int16_t, 2> & { return links.listsStale(); };
    return h;
}

void AlmanacService::makeEphemeris()
{
    // The ephemeris window is loaded hidden at start-up, once the settings file is read: made
    // before, it would show the defaults and write them over the user's values at the exit.
    if (m_ephemeris)
        return;
    auto *window = new EphemerisWindow(m_context.params, m_context.texts, m_context.messages, ephemerisHooks(),
                                       m_context.windows.mainWindow());
    m_context.windows.dress(window);
    m_ephemeris = window;
    // The registered action saves the settings before hiding and keeps the window alive for the
    // next showing.
    m_context.windows.registerToolWindow(QStringLiteral("fmEphemeris"), window, [window] {
        window->saveSettings();
        window->hide();
    });
}

void AlmanacService::showMoonPhases()
{
    // The Moon phases: made at first use (which draws the month), then hidden by Close.
    if (!m_moon) {
        const core::ServiceContext &context = m_context;
        const Links &links = m_links;
        const chart::Solsys &solsys = m_solarSystem;
        chart::ChartEngine &engine = m_engine;
        MoonPhasesHooks h;
        // The year limits are copied once, when the window is made, unlike the inputs below, which
        // are read again at each fill.
        h.firstYear = solsys.range().FirstYear;
        h.lastYear = solsys.range().LastYear;
        h.fillInputs = [&context, &solsys](MoonMonthInputs &in) {
            in.site = context.site;
            in.today = core::SystemClock().read();
            in.chartDate = context.instant.Date;
            in.illumination = [&solsys](double jd, float &pct, std::int16_t &waxing) {
                return solsys.GetMoonIllumination(jd, pct, waxing);
            };
            // The Moon's events of the month from hourly samples shared by its days: equal to
            // solsys.SampleRiseTransitSet(9, ...), several times cheaper.
            auto moonEvents = MoonEventsOfAMonth(QDir::toNativeSeparators(solsys.theoryPath()).toLocal8Bit(),
                                                 context.site, solsys.frameFlag());
            // Read once per fill, then set in the library before each event calculation, so that
            // the result doesn't depend on what another caller left there.
            const std::int16_t refraction = context.params.get(IntKey::Refraction_used);
            in.moonRiseTransitSet = [moonEvents, refraction](double jd, double &rise, double &transit,
                                                             double &set) {
                vur::UpdateRefractionInDLL(refraction);
                const SampledEvents e = moonEvents->events(9, jd);
                rise = e.rise;
                transit = e.transit;
                set = e.set;
                return e.status;
            };
            // The night of the visibility tools: the Sun's set and rise from the library.
            const QByteArray theory = QFile::encodeName(solsys.theoryPath());
            // The site and the theory path are copied into the lambdas below, which are called
            // after this fill has returned; the path's bytes must live as long as the lambda that
            // passes their address.
            const vur::ObserverSite site = context.site;
            in.nightTimes = [theory, site](double jd, double &rise, double &set) {
                std::int16_t status = 0;
                double transit = 0;
                // The library also gives the transit, which is dropped here; the order is rise,
                // transit, set.
                vur::ComputeNightTimes(0, jd, site, theory.constData(), status, rise, transit, set);
                return status;
            };
            const std::int16_t theoryCode = context.params.get(IntKey::Solsys_planetary_pos);
            const double first = solsys.range().FirstJulianDay, last = solsys.range().LastJulianDay;
            // Computes places into arrays of ten and picks the Moon's by its index. The 1 after
            // the path asks for J2000 places; the planet positions pass 0 there for places of
            // date.
            in.moonJ2000 = [theory, theoryCode, first, last](double jd, double &ra, double &de) {
                double r[10], d[10], ph[10], di[10], mg[10], ds[10];
                std::int16_t error = 0;
                // A negative result is a failure and returns before ra and de are written, so the
                // caller's values stay.
                if (vur::EphemerisBdLEquatorial(theoryCode, first, last, -1, jd, theory.constData(), 1, r, d, ph,
                                                di, mg, ds, error)
                    < 0)
                    return false;
                ra = r[vur::Moon];
                de = d[vur::Moon];
                return true;
            };
        };
        h.chartDate = [&context] { return context.instant.Date; };
        h.today = [] { return core::SystemClock().read(); };
        // Moves the chart to a day picked in the Moon window. The order matters: the date is
        // stored first, then the instant is brought up to date, and only then are the centre and
        // the chart computed and the redraw asked for.
        h.setChartDay = [&context, &links, &engine](int day, int month, int year) {
            core::ParamStore &p = context.params;
            // The chosen day at the chart's time of day, its seconds rounded once (halves away
            // from zero) and carried: 23:59:59.6 on the chosen day is 00:00:00 on the next.
            vur::DateRecord chosen = context.instant.Date;
            chosen.Day = std::int16_t(day);
            chosen.Month = std::int16_t(month);
            chosen.Year = std::int16_t(year);
            core::StoreFixedDate(p, core::RoundDateTimeSeconds(chosen, 0));
            // Turns the PC clock's date off so that the fixed date just stored is the one in
            // force.
            p.set(IntKey::Date_PC_time, 0);
            if (links.updateChartInstant)
                links.updateChartInstant();
            // With this field kind the view is held by azimuth and altitude. Another instant turns
            // the sky behind that direction, so the centre has to be worked out again before the
            // chart.
            if (p.get(IntKey::Map_field) == 0)
                engine.UpdateHorizonCentre(p.get(core::DblKey::Az), p.get(core::DblKey::Alt));
            engine.ComputeChart(-1, 1);
            context.windows.requestChartRedraw();
        };
        h.askFolder = [&context](const QString &start) {
            return QFileDialog::getExistingDirectory(context.windows.mainWindow(), context.texts(5070),
                                                     core::FileDialogStart(start, context.documentsFolder));
        };
        h.saveImage = [&context](const QImage &image, const QString &path, int *error) {
            return output::SaveExportedImage(image, path, context.params, error);
        };
        auto *window = new MoonPhasesWindow(context.params, context.texts, context.messages, std::move(h),
                                            context.windows.mainWindow());
        context.windows.dress(window);
        m_moon = window;
        // Closing from outside takes the same path as the window's own Close button.
        context.windows.registerToolWindow(QStringLiteral("fmMoonPhases"), window,
                                           [window] { window->cmdClose_Click(); });
    }
    // Showing a window that is already visible doesn't bring it forward, so it is also raised and
    // activated.
    m_moon->show();
    m_moon->raise();
    m_moon->activateWindow();
}

void AlmanacService::showPlanetPositions()
{
    // The planet positions: made at first use, then hidden by Close; its 18 colours are the
    // program's table, read at start and written back at exit.
    if (!m_positions) {
        const core::ServiceContext &context = m_context;
        const Links &links = m_links;
        const chart::Solsys &solsys = m_solarSystem;
        PlanetPositionsHooks h;
        h.firstYear = solsys.range().FirstYear;
        h.lastYear = solsys.range().LastYear;
        // The path, theory and limits are read once per fill and copied into the lambda, so all
        // places computed from one fill rest on the same settings.
        h.fillInputs = [&context, &solsys](PlanetPositionsInputs &in) {
            in.site = context.site;
            const QByteArray theory = QFile::encodeName(solsys.theoryPath());
            const std::int16_t theoryCode = context.params.get(IntKey::Solsys_planetary_pos);
            const double first = solsys.range().FirstJulianDay, last = solsys.range().LastJulianDay;
            // The right ascension, declination and distance go straight into the caller's storage,
            // while the other three results are discarded. Only a result of 0 counts as success.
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
        h.chartDate = [&context] { return context.instant.Date; };
        h.editColours = [&context, &links](PlanetPositionColourTable &colours) {
            const PlanetPositionColourTable defaults = PlanetPositionDefaultColours();
            // The colours dialog needs these two objects, but here they are locals dropped at the
            // end, so whatever it writes to them has no effect on the program.
            options::OptionsFlags flags;
            options::MainWindowMirrors mirrors;
            options::ColoursDialog dialog(context.params, context.messages, flags, mirrors,
                                          context.windows.mainWindow());
            if (links.applyInterfaceFont)
                links.applyInterfaceFont(&dialog);
            // The edits go into the caller's working copy; the default colours are passed beside
            // it. The font is applied first so that the dialog opens with it.
            dialog.open(2, colours, defaults, options::PlanetColourItems(2, context.texts));
        };
        // The ten pictures are made once and moved into the window with the hooks, at the index of
        // their body.
        for (int b = 0; b < 10; ++b)
            h.pictures[std::size_t(b)] = chart::SolarSystemSymbol(b);
        // The colour table is passed by reference, so a change made in the window is at once in
        // the program's table.
        auto *window = new PlanetPositionsWindow(context.params, context.texts, context.messages,
                                                 links.planetPositionColours, std::move(h),
                                                 context.windows.mainWindow());
        context.windows.dress(window);
        m_positions = window;
        context.windows.registerToolWindow(QStringLiteral("fmPpos"), window,
                                           [window] { window->cmdPposClose_Click(); });
    }
    m_positions->ShowPlanetPositionsWindow();
}

void AlmanacService::showTrajectories()
{
    // The trajectory settings: made at first use, then kept hidden between openings.
    if (!m_trajectories) {
        const core::ServiceContext &context = m_context;
        const Links &links = m_links;
        TrajectoryDialogHooks h;
        h.editDate = [this](double &julianDay, bool boxHadDay) { return editDate(julianDay, boxHadDay); };
        h.today = [] { return core::SystemClock().read(); };
        // The link is tested when the button action runs, so a missing one is passed over without
        // an error.
        h.pressPathsButton = [&links] {
            if (links.pressPathsButton)
                links.pressPathsButton();
        };
        h.requestChartRedraw = [&context] { context.windows.requestChartRedraw(); };
        auto *dialog = new TrajectoryDialog(context.params, context.texts, context.messages, std::move(h),
                                            context.windows.mainWindow());
        context.windows.dress(dialog);
        m_trajectories = dialog;
    }
    // Blocks until the dialog is closed. The result isn't needed, as the dialog's OK has by then
    // stored the settings and asked for the redraw itself.
    m_trajectories->exec();
}

// Without a main window nothing is bound, since the windows made here take it as their parent. The
// bound lambdas hold this service, so it must live as long as the entries can be used.
void AlmanacService::wire(const Entries &entries)
{
    if (!m_context.windows.mainWindow())
        return;
    entries.loadEphemeris.answer([this] { makeEphemeris(); });
    // Works whether or not the start-up load has run, because makeEphemeris returns at once when
    // the window exists.
    entries.ephemerides.answer([this] {
        makeEphemeris();
        m_ephemeris->show();
        m_ephemeris->raise();
        m_ephemeris->activateWindow();
    });
    // Only reports whether the Moon window exists; asking never creates it.
    entries.moonPhasesLoaded.answer([this] { return !m_moon.isNull(); });
    // A Moon window that is hidden or not yet made is skipped, which spares the cost of a month
    // nobody sees.
    entries.moonPhasesRedraw.answer([this] {
        if (m_moon && m_moon->isVisible())
            m_moon->redrawFull();
    });
    entries.moonPhases.answer([this] { showMoonPhases(); });
    entries.planetPositions.answer([this] { showPlanetPositions(); });
    entries.solarSystemTrajectories.answer([this] { showTrajectories(); });
}

} // namespace qor::planning
