/*
 * Carries commands from the local socket, the command line and a keyboard shortcut into the chart,
 * the settings and the element database. Each command gets a freshly built set of hooks; the
 * automation functions read or run the text and act on the program through them. While the socket
 * is serving, message boxes are diverted to a sink that answers by itself. The constructor builds
 * the script runner and the server, wire() offers the entry points to the start-up hooks, and the
 * socket opens only when its hook is called.
 */
#include "app/automationservice.h"

#include "elements/wiring/elementdatabase.h"
#include "elements/windows/elementwindow.h"

#include "app/application.h"
#include "app/chartpicture.h"
#include "app/commands/maincommands.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "core/scriptrunner.h"
#include "vur/vur.h"

#include <QAction>
#include <QKeySequence>
#include <cstdio>

namespace qor::app {

using core::IntKey;

namespace {
constexpr int kTextBadSocketPort = 9300;
} // namespace

void HeadlessMessageSink::show(core::MessageIcon, const QString &title, const QString &text)
{
    core::ReportEmptyBox(title, text);
    std::fprintf(stderr, "%s: %s\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData());
}

core::MessageButton HeadlessMessageSink::ask(core::MessageIcon, const QString &title, const QString &text,
                                             int buttons, core::MessageButton defaultButton)
{
    core::ReportEmptyBox(title, text);
    core::MessageButton answer = defaultButton;
    // A default that the box does not offer counts as none. For a box with Ok and Cancel and a
    // default of Yes, the test fails, the loop passes over Yes and stops at Ok. If no button of
    // the list matches, the answer stays Ok.
    if (answer == core::NoButton || (buttons & answer) == 0) {
        // The first button of the box, in the order the boxes lay them out.
        answer = core::Ok;
        for (core::MessageButton b : {core::Yes, core::Ok, core::Abort, core::Retry, core::No, core::Cancel,
                                      core::Ignore})
            if (buttons & b) {
                answer = b;
                break;
            }
    }
    // The number in brackets is the answer given, so the output shows how each question was
    // settled.
    std::fprintf(stderr, "%s: %s [%d]\n", title.toLocal8Bit().constData(), text.toLocal8Bit().constData(),
                 static_cast<int>(answer));
    return answer;
}

AutomationService::AutomationService(Application &app, ProgramServices &services)
    : m_app(app), m_services(services)
{
    m_scripts = std::make_unique<core::ScriptRunner>(app.messages(), app.state().ProgramFolder,
                                                     app.state().WorkFolder);
    // Handed over as a function, so the runner can ask for the current setting instead of keeping
    // the one from start-up.
    m_scripts->setConfiguredInterpreter([this] { return m_app.params().get(core::StrKey::Python_interpreter); });
    automation::CommandServerHandlers handlers;
    handlers.tcpCommands = [this](const QString &request, bool &quit) { return runTcpCommands(request, quit); };
    handlers.owCommand = [this](const QString &request) { runOwCommand(request); };
    handlers.quit = [this] {
        if (MainWindow *w = m_app.mainWindow())
            w->exitProgram(false);
    };
    // The queue receives a plain pointer to m_headless, which therefore has to stay alive until
    // the diversion is lifted.
    handlers.serving = [this](bool serving) { m_app.messageQueue().setDivert(serving ? &m_headless : nullptr); };
    // A box waiting for the user runs its own event loop: a request served from inside it
    // would act behind the user's back (a quit would end the program while its failed-save
    // question is still open).
    handlers.busy = [this] {
        const MainWindow *w = m_app.mainWindow();
        return m_app.messageQueue().boxOpen() || (w && w->isClosing());
    };
    m_server = std::make_unique<automation::CommandServer>(std::move(handlers));
}

AutomationService::~AutomationService()
{
    // The queue belongs to the application and may outlive this service. The diversion is lifted
    // here, before the members are destroyed, so that no box is sent to a sink that is gone.
    m_app.messageQueue().setDivert(nullptr);
}

void AutomationService::wire()
{
    StartupHooks &h = m_app.hooks;
    // A hook that is already set is kept; the same holds for owCommand below.
    if (!h.openCommandSocket)
        h.openCommandSocket = [this] { openSocket(); };
    if (!h.owCommand)
        h.owCommand = [this](const QString &text) { runOwCommand(text); };
    if (MainWindow *w = m_app.mainWindow()) {
        // Ctrl+Shift+D: the add-in's test event (the Alt key is not looked at).
        m_shortcutOwner = std::make_unique<QObject>();
        // Qt matches the modifiers exactly, so ignoring Alt takes two actions, one with it and one
        // without.
        for (auto modifiers : {Qt::CTRL | Qt::SHIFT, Qt::CTRL | Qt::SHIFT | Qt::ALT}) {
            auto *action = new QAction(w);
            action->setShortcut(QKeySequence(modifiers | Qt::Key_D));
            // Works from whichever window of the program is active, not just the main one.
            action->setShortcutContext(Qt::ApplicationShortcut);
            w->addAction(action);
            QObject::connect(action, &QAction::triggered, m_shortcutOwner.get(),
                             [this] { runOwCommand(automation::OwTestCommand()); });
        }
    }
}

void AutomationService::openSocket()
{
    // 0 switches the socket off; a value that names no port (negative, beyond 65535, or a
    // text, read as -1) is refused with its message rather than replaced by the default
    // port: the user asked for something else than a socket on 5876.
    const std::int32_t port = m_app.params().get(core::LngKey::Command_socket_port);
    if (port == 0)
        return;
    // This test also makes the cast below lossless: 70000 would otherwise wrap to 4464 and open a
    // port nobody asked for.
    if (port < 1 || port > 65535) {
        if (!m_portRefusalShown)
            m_app.messages().MsgResText(kTextBadSocketPort, QString::number(port), 0);
        m_portRefusalShown = true;
        return;
    }
    m_server->open(static_cast<std::uint16_t>(port));
}

automation::TcpApplyHooks AutomationService::tcpApplyHooks()
{
    automation::TcpApplyHooks h;
    // These references name objects that outlast this call, so the lambdas may capture them by
    // reference although the names themselves are local.
    Application &app = m_app;
    chart::ChartEngine &engine = m_services.engine();
    // Copied as it stands now, empty if unset. The hooks are built again for each applied request,
    // so one assigned later is picked up by the next.
    h.updateObserverSite = app.hooks.updateObserverSite;
    h.updateChartInstant = app.hooks.updateChartInstant;
    h.updateToolBarToggles = [&app](bool fieldMap) {
        // The hook takes a number, with -1 for true and 0 for false.
        if (app.hooks.updateToolBarToggles)
            app.hooks.updateToolBarToggles(fieldMap ? -1 : 0);
    };
    h.validateView = [&engine] { return engine.ValidateView(); };
    h.recomputeChart = [&app, &engine] {
        // Without a pictureSize hook the default QSizeF is invalid, and -1 by -1 is passed on. The
        // scale is set before the chart is computed, and the legend is updated last so that it can
        // show the new state.
        const QSizeF size = engine.hooks.pictureSize ? engine.hooks.pictureSize() : QSizeF();
        engine.SetProjectionScale(static_cast<float>(size.width()), static_cast<float>(size.height()));
        engine.ComputeChart(0, 1);
        if (app.hooks.updateLegendTexts)
            app.hooks.updateLegendTexts();
    };
    h.requestChartRedraw = [&engine] { engine.RequestChartRedraw(); };
    h.showRectangularField = [&app] {
        if (MainWindow *w = app.mainWindow())
            w->applyLegendBoxes(false);
    };
    h.fieldMarkersChanged = [this] {
        // Reads the store at the time of the call, so changed settings must be stored first. The
        // three parsers fill the same arrays, and the sizes can be worked out only after all of
        // them have run.
        const chart::FieldMarkerSettings s = chart::FieldMarkerSettings::fromStore(m_app.params());
        chart::FieldMarkerArrays a;
        chart::ParseEyepieceCircle2Values(s, a);
        chart::ParseFinderCircle2Values(s, a);
        chart::ParseCcdRectangle2Values(s, a);
        m_services.fieldMarkerSizes() = chart::ComputeFieldMarkerSizes(s, a);
    };
    return h;
}

QString AutomationService::runTcpCommands(const QString &request, bool &quit)
{
    // Without a chart (no main window) nothing can be selected.
    const auto [ra, de] = selectedObject ? selectedObject() : std::pair<double, double>(-1000.0, -1000.0);
    // Collects the selection, the instant and the site before the commands run.
    const automation::TcpCommandState state{m_app.params(), ra, de, m_app.instant().Date, m_app.site().TimeZone};
    const automation::TcpCommandResult r = automation::ExecuteTcpCommands(request, state);
    // The pending changes are applied only when the request had no error, but the reply and the
    // quit flag go back in either case.
    if (!r.error)
        automation::ApplyTcpChanges(r.pending, m_app.params(), tcpApplyHooks());
    quit = r.quit;
    return r.reply;
}

automation::OwApplyContext AutomationService::owApplyContext()
{
    Application &app = m_app;
    chart::ChartEngine &engine = m_services.engine();
    automation::OwApplyContext ctx{app.params(), app.messages(), app.state().WorkFolder, {}, {}, QLocale()};
    // Only a shorthand for filling ctx. No lambda may capture h or e, since ctx leaves this
    // function by value and they would then refer to a dead local.
    automation::OwApplyHooks &h = ctx.hooks;
    h.catalogueReachable = [&engine](std::int16_t code) {
        using chart::FolderWarning;
        chart::CatalogueFolderChecks &c = engine.folderChecks();
        const FolderWarning off = FolderWarning::Silent;
        // Codes 2 and 3 have checks without a warning choice. A code with no case here, such as 5,
        // counts as unreachable.
        switch (code) {
        case 2: return c.CheckGscCdrom() != 0;
        case 3: return c.CheckUsnoCdrom() != 0;
        case 4: return c.CheckTycho2Path(off) != 0;
        case 12: return c.CheckUcac1Path(FolderWarning::Always) != 0;
        case 15: return c.CheckUcac2Path(off) != 0;
        case 17: return c.CheckHipparcosPath(off) != 0;
        case 18: return c.CheckNomadPath(off) != 0;
        case 22: return c.CheckUcac3Path(off) != 0;
        case 27: return c.CheckPpmxlPath(off) != 0;
        case 28: return c.CheckUcac4Path(off) != 0;
        case 32: return c.CheckCmc15Path(off) != 0;
        case 33: return c.CheckUrat1Path(off) != 0;
        default: return false;
        }
    };
    h.toolButtonPressed = [&app](const QString &key, bool pressed) {
        if (MainWindow *w = app.mainWindow())
            if (QAction *a = w->button(key))
                a->setChecked(pressed);
    };
    h.resetViewHistory = [&engine] { engine.ResetViewHistory(); };
    // Step 13: the remote catalogue queries the chart's field at once.
    h.fetchUsnoB = [&app] {
        if (MainWindow *w = app.mainWindow())
            if (w->commands().targets.remoteCatalogue)
                w->commands().targets.remoteCatalogue(-1);
    };
    h.updateToolBarToggles = [&app](bool fieldMap) {
        if (app.hooks.updateToolBarToggles)
            app.hooks.updateToolBarToggles(fieldMap ? -1 : 0);
    };
    h.setHorizonViewDirection = [&engine](std::int16_t d) { engine.viewController().HorizonDirection = d; };
    h.updateObserverSite = app.hooks.updateObserverSite;
    h.updateChartInstant = app.hooks.updateChartInstant;
    // Looked up at each call and returned by reference, so a step that runs after the instant has
    // changed sees the new date.
    h.chartInstant = [&app]() -> const vur::DateRecord & { return app.instant().Date; };
    h.validateView = [&engine] { return engine.ValidateView(); };
    h.refreshChart = [&engine](std::int16_t recentre, std::int16_t record) { engine.RefreshChart(recentre, record); };
    h.centerOnHorizonAt85 = [&engine](float field) { engine.viewController().CenterOnHorizonAt85(field); };
    h.centerOnHorizonDirection = [&engine] { engine.viewController().CenterOnHorizonDirection(); };
    h.precessToDate = [this](double ra, double de, double &raOut, double &deOut) {
        // The date comes from the system clock and the site's settings, not from the instant the
        // chart shows.
        vur::Precession(core::JulianDayOfPcClock(-1, m_app.site(), m_clock), 1, ra, de, raOut, deOut);
    };
    h.landmarkCommandsEnabled = [&app](bool enabled) {
        if (MainWindow *w = app.mainWindow())
            for (const char *name : {"GotoLandmarkMenuItem", "ClearLandmarkMenuItem"})
                if (QAction *a = w->entry(QString::fromLatin1(name)))
                    a->setEnabled(enabled);
    };
    h.smallBodyElements = [this](const QString &id) {
        return automation::RunSmallBodyScript(*m_scripts, id, m_app.params().get(IntKey::Python_enable) == 1);
    };
    // The element database: the asteroid looked up, refreshed, shown and saved.
    elements::ElementDatabaseService &db = m_services.elementDatabase();
    automation::OwElementHooks &e = ctx.elements;
    e.count = [&db] { return db.repository().ElementCount(); };
    e.record = [&db](std::int32_t n) -> std::optional<automation::OwElementRecord> {
        // contains() has to come before record(). An entry whose InUse is 0 is reported like a
        // number outside the table, so the caller has one case to handle.
        const core::OrbitalElementTable &t = db.repository().table();
        if (!t.contains(n) || t.record(n).InUse == 0)
            return std::nullopt;
        return automation::OwElementRecord{t.record(n).Name.text(), t.record(n).Number};
    };
    e.setElements = [&db](std::int32_t n, const std::array<double, 9> &el) {
        core::OrbitalElementTable &t = db.repository().table();
        // An unknown number is ignored without a message, and the database is not marked as
        // changed.
        if (!t.contains(n))
            return;
        vur::OrbitalElements &o = t.record(n).Elements;
        // The array has no names, so its order is a contract with the caller: mean anomaly first
        // at index 0, epoch last at index 8. Changing it on one side alone would put values in the
        // wrong elements.
        o.MeanAnomaly = el[0];
        o.SemiMajorAxis = el[1];
        o.PerihelionDistance = el[2];
        o.Eccentricity = el[3];
        o.ArgumentOfPerihelion = el[4];
        o.AscendingNode = el[5];
        o.Inclination = el[6];
        o.PerihelionTime = el[7];
        o.Epoch = el[8];
        // Set by hand because the elements are written straight into the table, past the
        // repository.
        db.repository().HasChanged = true;
        // The window may not have been made yet; the table is already up to date without it.
        if (auto *w = db.window())
            w->markListStale(); // ElementListStale: the window rebuilds its list when shown next
    };
    e.showPosition = [&db](std::int32_t n) {
        core::OrbitalElementTable &t = db.repository().table();
        // The record is touched only if it exists.
        if (t.contains(n))
            t.record(n).ShowPosition = 1;
        if (auto *w = db.window())
            w->markListStale();
    };
    e.updateAsteroidPositions = [&db] { db.updatePositions(2); };
    e.save = [&db](const QString &path) { db.repository().Save(path); };
    // The remote catalogue window comes with its subsystem; until then its step says so.
    return ctx;
}

void AutomationService::runOwCommand(const QString &text)
{
    automation::OwReadContext read{m_app.params(), m_app.messages(), m_clock, QLocale()};
    // Built for each command, so it carries the hooks as they are now. It is a named variable
    // because it must live until the command has finished with its hooks.
    automation::OwApplyContext apply = owApplyContext();
    automation::ExecuteOwCommand(text, 1, read, apply);
}

} // namespace qor::app
