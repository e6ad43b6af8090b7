/*
 * Carries commands from a local socket, from the /ow text command and from a keyboard shortcut
 * into the chart engine, the parameter store and the table of orbital elements. The constructor
 * builds the script runner and the socket server, wire() answers the start-up hooks, and the
 * socket opens only when its hook is called. Each request gets a newly built set of callbacks,
 * which the command functions use to act on the rest of the program. Those callbacks hold
 * references to the service's members, so the service has to outlive any request it is running.
 */
#include "automation/wiring/automationservice.h"

#include "chart/compute/chartengine.h"
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "core/scriptrunner.h"
#include "elements/acrepository.h"
#include "vur/vur.h"

#include <QAction>
#include <QKeySequence>
#include <QWidget>

namespace qor::automation {

using core::IntKey;

namespace {
constexpr int kTextBadSocketPort = 9300;
} // namespace

// The context, the engine and the field markers are kept as references and must outlive the
// service. The links are moved into m_links, so the body reads the member: the parameter is
// already emptied by then.
AutomationService::AutomationService(const core::ServiceContext &context, chart::ChartEngine &engine,
                                     chart::FieldMarkerSizes &fieldMarkers, Links links)
    : m_context(context), m_engine(engine), m_fieldMarkers(fieldMarkers), m_links(std::move(links))
{
    m_scripts = std::make_unique<core::ScriptRunner>(context.messages, m_links.programFolder, context.workFolder);
    // Given as a callback rather than a value, so a changed interpreter setting can be picked up
    // without building the runner again.
    m_scripts->setConfiguredInterpreter([this] { return m_context.params.get(core::StrKey::Python_interpreter); });
    automation::CommandServerHandlers handlers;
    handlers.tcpCommands = [this](const QString &request, bool &quit) { return runTcpCommands(request, quit); };
    handlers.owCommand = [this](const QString &request) { runOwCommand(request); };
    handlers.quit = [this] {
        if (m_links.quit)
            m_links.quit();
    };
    handlers.serving = [this](bool serving) {
        if (m_links.divertBoxes)
            m_links.divertBoxes(serving ? &m_headless : nullptr);
    };
    // A box waiting for the user runs its own event loop: a request served from inside it
    // would act behind the user's back (a quit would end the program while its failed-save
    // question is still open).
    handlers.busy = [this] { return m_links.busy && m_links.busy(); };
    // The handlers capture this. m_server is declared after m_scripts and m_headless, so it is
    // destroyed before both, and its handlers do not outlast what they use.
    m_server = std::make_unique<automation::CommandServer>(std::move(handlers));
}

// Runs before the members are destroyed, so the boxes are taken off m_headless while that sink
// still exists; otherwise the program could keep a pointer to a dead object. The body stands here
// because deleting the ScriptRunner needs its full type, which the header only declares.
AutomationService::~AutomationService()
{
    if (m_links.divertBoxes)
        m_links.divertBoxes(nullptr);
}

// Call it once: a second call would put two more actions with the same keys on the window. Without
// a main window the hooks are still answered and only the shortcut is left out.
void AutomationService::wire(const Entries &entries)
{
    entries.openCommandSocket.answer([this] { openSocket(); });
    entries.owCommand.answer([this](const QString &text) { runOwCommand(text); });
    if (QWidget *w = m_context.windows.mainWindow()) {
        // Ctrl+Shift+D: the add-in's test event (the Alt key is not looked at).
        m_shortcutOwner = std::make_unique<QObject>();
        // A key sequence matches its modifiers exactly, so ignoring Alt takes two actions, one for
        // each state of the key.
        for (auto modifiers : {Qt::CTRL | Qt::SHIFT, Qt::CTRL | Qt::SHIFT | Qt::ALT}) {
            auto *action = new QAction(w);
            action->setShortcut(QKeySequence(modifiers | Qt::Key_D));
            action->setShortcutContext(Qt::ApplicationShortcut);
            w->addAction(action);
            // The window owns the actions and may outlive the service. With m_shortcutOwner as the
            // context object, the connections end when the service is destroyed, and a later key
            // press cannot call into it.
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
    const std::int32_t port = m_context.params.get(core::LngKey::Command_socket_port);
    if (port == 0)
        return;
    // The range is checked before the cast to 16 bits below, which would wrap: 70000 would become
    // port 4464, and -1 would become 65535.
    if (port < 1 || port > 65535) {
        if (!m_portRefusalShown)
            m_context.messages.MsgResText(kTextBadSocketPort, QString::number(port), 0);
        // A valid port does not clear the flag, so a later bad value is refused without a box.
        m_portRefusalShown = true;
        return;
    }
    m_server->open(static_cast<std::uint16_t>(port));
}

automation::TcpApplyHooks AutomationService::tcpApplyHooks()
{
    automation::TcpApplyHooks h;
    // The lambdas capture these local references by reference, which binds them to the members
    // themselves, so they remain valid after this method returns.
    const Links &links = m_links;
    chart::ChartEngine &engine = m_engine;
    // These two are read from their slots when the hooks are built, once per request; the tool-bar
    // and legend updates are looked up only when their hook runs.
    h.updateObserverSite = links.updateObserverSite.current();
    h.updateChartInstant = links.updateChartInstant.current();
    h.updateToolBarToggles = [&links](bool fieldMap) {
        // The slot takes an int flag in which true is -1, not 1.
        if (const auto update = links.updateToolBarToggles.current())
            update(fieldMap ? -1 : 0);
    };
    h.validateView = [&engine] { return engine.ValidateView(); };
    // The order matters: the projection scale is set from the current picture size before the
    // chart is computed, and the legend is updated after it. Without a pictureSize hook the
    // default QSizeF gives -1 by -1, not 0 by 0.
    h.recomputeChart = [&links, &engine] {
        const QSizeF size = engine.hooks.pictureSize ? engine.hooks.pictureSize() : QSizeF();
        engine.SetProjectionScale(static_cast<float>(size.width()), static_cast<float>(size.height()));
        engine.ComputeChart(0, 1);
        if (const auto update = links.updateLegendTexts.current())
            update();
    };
    h.requestChartRedraw = [&engine] { engine.RequestChartRedraw(); };
    h.showRectangularField = [&links] {
        if (links.showRectangularField)
            links.showRectangularField();
    };
    // Reads the settings again from the store. The three parse steps fill one set of arrays, which
    // must be complete before the sizes are computed from it. The result overwrites the shared
    // field markers in place; no redraw is requested here.
    h.fieldMarkersChanged = [this] {
        const chart::FieldMarkerSettings s = chart::FieldMarkerSettings::fromStore(m_context.params);
        chart::FieldMarkerArrays a;
        chart::ParseEyepieceCircle2Values(s, a);
        chart::ParseFinderCircle2Values(s, a);
        chart::ParseCcdRectangle2Values(s, a);
        m_fieldMarkers = chart::ComputeFieldMarkerSizes(s, a);
    };
    return h;
}

// Works in two stages: the request is executed against a state made of the parameters, the
// selection, the date and the time zone, then its pending changes are applied. A result marked as
// an error skips the second stage, but its reply and quit flag are still handed back.
QString AutomationService::runTcpCommands(const QString &request, bool &quit)
{
    // Without a chart (no main window) nothing can be selected.
    const auto [ra, de] = selectedObject ? selectedObject() : std::pair<double, double>(-1000.0, -1000.0);
    const automation::TcpCommandState state{m_context.params, ra, de, m_context.instant.Date,
                                            m_context.site.TimeZone};
    const automation::TcpCommandResult r = automation::ExecuteTcpCommands(request, state);
    if (!r.error)
        automation::ApplyTcpChanges(r.pending, m_context.params, tcpApplyHooks());
    quit = r.quit;
    return r.reply;
}

// Fills the hooks through references into ctx, then returns ctx by value. No lambda may capture
// ctx, h or e, which end with this method; they capture members or the objects behind them
// instead.
automation::OwApplyContext AutomationService::owApplyContext()
{
    const Links &links = m_links;
    const core::ServiceContext &context = m_context;
    chart::ChartEngine &engine = m_engine;
    automation::OwApplyContext ctx{context.params, context.messages, context.workFolder, {}, {}, QLocale()};
    automation::OwApplyHooks &h = ctx.hooks;
    h.catalogueReachable = [&engine](std::int16_t code) {
        using chart::FolderWarning;
        chart::CatalogueFolderChecks &c = engine.folderChecks();
        const FolderWarning off = FolderWarning::Silent;
        // Each listed code picks one folder check, and a nonzero result means reachable: code 4
        // asks CheckTycho2Path. A code without a case, such as 5, counts as unreachable, so a new
        // catalogue needs its own line here.
        switch (code) {
        case 2: return c.CheckGscCdrom() != 0;
        case 3: return c.CheckUsnoCdrom() != 0;
        case 4: return c.CheckTycho2Path(off) != 0;
        // The one check here that asks for FolderWarning::Always; the other path checks pass
        // Silent.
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
    h.toolButtonPressed = [&links](const QString &key, bool pressed) {
        if (links.toolButtonPressed)
            links.toolButtonPressed(key, pressed);
    };
    h.resetViewHistory = [&engine] { engine.ResetViewHistory(); };
    // Step 13: the remote catalogue queries the chart's field at once.
    h.fetchUsnoB = [&links] {
        if (links.fetchUsnoB)
            links.fetchUsnoB();
    };
    h.updateToolBarToggles = [&links](bool fieldMap) {
        if (const auto update = links.updateToolBarToggles.current())
            update(fieldMap ? -1 : 0);
    };
    h.setHorizonViewDirection = [&engine](std::int16_t d) { engine.viewController().HorizonDirection = d; };
    h.updateObserverSite = links.updateObserverSite.current();
    h.updateChartInstant = links.updateChartInstant.current();
    // The return type is spelled out because the lambda would otherwise return a copy; this way
    // the caller reads the shared date record itself.
    h.chartInstant = [&context]() -> const vur::DateRecord & { return context.instant.Date; };
    h.validateView = [&engine] { return engine.ValidateView(); };
    h.refreshChart = [&engine](std::int16_t recentre, std::int16_t record) { engine.RefreshChart(recentre, record); };
    h.centerOnHorizonAt85 = [&engine](float field) { engine.viewController().CenterOnHorizonAt85(field); };
    h.centerOnHorizonDirection = [&engine] { engine.viewController().CenterOnHorizonDirection(); };
    // The target date comes from the computer's clock, not from the chart's instant.
    h.precessToDate = [this](double ra, double de, double &raOut, double &deOut) {
        vur::Precession(core::JulianDayOfPcClock(-1, m_context.site, m_clock), 1, ra, de, raOut, deOut);
    };
    h.landmarkCommandsEnabled = [&links](bool enabled) {
        if (links.landmarkCommandsEnabled)
            links.landmarkCommandsEnabled(enabled);
    };
    h.smallBodyElements = [this](const QString &id) {
        // Only the value 1 enables Python; another nonzero value, such as -1, counts as off. The
        // script function is called either way and receives the answer as a flag.
        return automation::RunSmallBodyScript(*m_scripts, id, m_context.params.get(IntKey::Python_enable) == 1);
    };
    // The element database: the asteroid looked up, refreshed, shown and saved.
    elements::ACrepository &repository = m_links.elements;
    automation::OwElementHooks &e = ctx.elements;
    e.count = [&repository] { return repository.ElementCount(); };
    // A number outside the table and a record not in use both give no value, so the caller need
    // not tell them apart.
    e.record = [&repository](std::int32_t n) -> std::optional<automation::OwElementRecord> {
        const core::OrbitalElementTable &t = repository.table();
        if (!t.contains(n) || t.record(n).InUse == 0)
            return std::nullopt;
        return automation::OwElementRecord{t.record(n).Name.text(), t.record(n).Number};
    };
    // The array is tied to the fields by position alone, from mean anomaly at 0 to epoch at 8, so
    // whoever fills it must keep this order. A number outside the table changes nothing and leaves
    // the change flag alone.
    e.setElements = [&repository, &links](std::int32_t n, const std::array<double, 9> &el) {
        core::OrbitalElementTable &t = repository.table();
        if (!t.contains(n))
            return;
        vur::OrbitalElements &o = t.record(n).Elements;
        o.MeanAnomaly = el[0];
        o.SemiMajorAxis = el[1];
        o.PerihelionDistance = el[2];
        o.Eccentricity = el[3];
        o.ArgumentOfPerihelion = el[4];
        o.AscendingNode = el[5];
        o.Inclination = el[6];
        o.PerihelionTime = el[7];
        o.Epoch = el[8];
        // The fields above are written straight into the record, so the change is flagged here by
        // hand.
        repository.HasChanged = true;
        if (links.elementListStale)
            links.elementListStale(); // ElementListStale: the window rebuilds its list when shown next
    };
    e.showPosition = [&repository, &links](std::int32_t n) {
        core::OrbitalElementTable &t = repository.table();
        if (t.contains(n))
            t.record(n).ShowPosition = 1;
        if (links.elementListStale)
            links.elementListStale();
    };
    e.updateAsteroidPositions = [&links] {
        if (links.updateAsteroidPositions)
            links.updateAsteroidPositions();
    };
    e.save = [&repository](const QString &path) { repository.Save(path); };
    e.importBowell = [&links](const QString &designation, const QString &astorbPath) {
        if (links.importBowell)
            links.importBowell(designation, astorbPath);
    };
    e.listRefreshPending = [&links] {
        if (links.elementListStale)
            links.elementListStale();
    };
    // The remote catalogue window comes with its subsystem; until then its step says so.
    return ctx;
}

// The socket, the start-up hook and the shortcut all come through here. Both contexts are locals
// that share the same parameters and messages, and they last only for this call.
void AutomationService::runOwCommand(const QString &text)
{
    automation::OwReadContext read{m_context.params, m_context.messages, m_clock, QLocale()};
    automation::OwApplyContext apply = owApplyContext();
    automation::ExecuteOwCommand(text, 1, read, apply);
}

} // namespace qor::automation
