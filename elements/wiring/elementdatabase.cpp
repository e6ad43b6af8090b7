/*
 * Joins the asteroid and comet table to its windows, to the chart and to program start. The
 * constructor sets the functions that open each dialog and the hook that paints the objects;
 * wire() registers the start-up step, which reads the table and then builds the element window.
 * makeWindow() gives that window its hooks and fills the progress callbacks the repository reports
 * through. Modal dialogs leave their outcome in members such as m_importDataReady, which the
 * window's hooks read once the dialog has closed. Position work takes the chart's present state
 * from computeInputs().
 */
#include "elements/wiring/elementdatabase.h"
#include "core/unwired.h"
#include "core/folders.h"

#include "elements/elementtransfer.h"
#include "elements/windows/elementwindow.h"
#include "elements/windows/exportdialog.h"
#include "elements/windows/importdialog.h"
#include "elements/batchupdate.h"
#include "elements/windows/autoimportdialog.h"
#include "elements/windows/batchupdatewindow.h"
#include "elements/elementfilter.h"
#include "elements/jplrefresh.h"
#include "chart/compute/chartengine.h"
#include "chart/elements/acprinting.h"
#include "chart/painter/chartframe.h"
#include "chart/painter/pagesurface.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "core/windowwaits.h"
#include "vur/acposition.h"
#include "vur/vur.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QFile>
#include <QTimer>
#include <QUrl>

namespace qor::elements {

using core::IntKey;
using core::SngKey;
using core::StrKey;

// The repository receives m_progress before makeWindow() has assigned its callbacks, which is why
// makeWindow() hands it over a second time. The import gets the date as a function, so it reads
// the chart instant when it needs it and not the one at construction; that instant is captured by
// reference and must outlive the import.
ElementDatabaseService::ElementDatabaseService(const core::ServiceContext &context, chart::ChartEngine &engine,
                                               chart::PainterHooks &painterHooks, core::OrbitalElementTable &table,
                                               Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links)),
      m_repository(table, context.params, context.messages, m_progress),
      m_import(m_repository, context.params, context.messages,
               {context.workFolder, [&instant = context.instant] { return vur::Date2JulianDay(instant.Date); },
                [](const std::function<void()> &reader) { elements::RunWhileEventsRun(reader); }})
{
    m_repository.setWorkFolder(context.workFolder);
    m_repository.Init();

    engine.hooks.updateAsteroidCometPositions = [this] { updatePositions(2); };
    openers.importDialog = [this] {
        elements::ImportDialog::Hooks hooks;
        hooks.clipboardText = [] { return QGuiApplication::clipboard()->text(); };
        hooks.chooseFileOfType = [this](const QString &start, const QString &filter) {
            // "Caption (*.ext)|*.ext|..." as the file dialog reads it: "Caption (*.ext);;...".
            const QStringList parts = filter.split(QLatin1Char('|'));
            QStringList captions;
            // Splitting at the bars puts captions at even places and bare patterns at odd ones, so
            // a step of 2 keeps the captions: "A (*.x)|*.x|B (*.y)|*.y" becomes "A (*.x);;B
            // (*.y)". Qt takes the patterns from the parentheses.
            for (qsizetype i = 0; i < parts.size(); i += 2)
                captions << parts[i];
            return QFileDialog::getOpenFileName(m_window ? m_window.data() : nullptr, QString(), core::FileDialogStart(start, m_ctx.documentsFolder),
                                                captions.join(QStringLiteral(";;")));
        };
        // The minor-planet centre's host as the settings name it (recent-list defaults).
        hooks.mpcHost = QUrl(m_ctx.params.get(StrKey::Oe_path_astbrgt)).adjusted(QUrl::RemovePath).toString();
        elements::KeepFtpPasswordsIn(hooks, m_secrets);
        // The test for an unset link comes first because calling an empty std::function throws.
        hooks.connected = [this] { return !m_links.internetConnected || m_links.internetConnected(); };
        hooks.exampleFolder = m_ctx.params.get(StrKey::Catalog_path);
        hooks.databaseLegend = [this](const QString &text) {
            if (auto *w = window()) {
                w->setLegend(text);
                // repaint() draws at once, where update() would wait for the event loop; the text
                // thus shows even if long work follows directly.
                w->repaint();
            }
        };
        hooks.updatePositions = [this](std::int16_t kind) { updatePositions(kind); };
        elements::ImportDialog d(m_import, m_repository, m_ctx.params, m_ctx.messages, m_ctx.workFolder,
                                 std::move(hooks), m_window ? m_window.data() : nullptr);
        m_ctx.windows.dress(&d);
        // The dialog lives on this stack frame, so the pointer is set only while exec() runs. The
        // progress step in makeWindow() uses it to move the dialog's bar and must find null
        // afterwards.
        m_importDialog = &d;
        d.exec();
        m_importDialog = nullptr;
        // Kept for the openImport hook, which returns it to the element window. The chart is
        // redrawn only if it shows these objects.
        m_importDataReady = d.importDataReady();
        if (m_importDataReady && m_ctx.params.get(IntKey::Solsys_ac) == 1)
            m_engine.RefreshChart(-1, 0);
    };
    openers.autoImport = [this] {
        elements::AutoImportEnvironment env;
        env.workFolder = m_ctx.workFolder;
        const core::ParamStore &p = m_ctx.params;
        // The minor-planet centre's host as the batch-update settings name it; JPL's public
        // small-body server; the maker's site, where the first-asteroid files are published.
        env.mpcBase = QUrl(p.get(StrKey::Oe_path_astbrgt)).adjusted(QUrl::RemovePath).toString();
        if (env.mpcBase.startsWith(QLatin1String("http:")))
            env.mpcBase.replace(0, 5, QStringLiteral("https:"));
        env.jplBase = QStringLiteral("https://ssd.jpl.nasa.gov");
        env.makerBase = QUrl(p.get(StrKey::Version_check_url)).adjusted(QUrl::RemovePath).toString();
        env.astorbServer = p.get(StrKey::Ac_imp_a_ftp_server);
        env.astorbFile = p.get(StrKey::Ac_imp_a_ftp_file);
        env.connected = [this] { return !m_links.internetConnected || m_links.internetConnected(); };
        env.databaseLegend = [this](const QString &text) {
            if (auto *w = qobject_cast<elements::ElementWindow *>(m_window.data())) {
                w->setLegend(text);
                w->repaint();
            }
        };
        env.updatePositions = [this](std::int16_t kind) { updatePositions(kind); };
        elements::AutoImportDialog d(m_repository, m_import, m_ctx.params, m_ctx.messages, std::move(env),
                                     m_window ? m_window.data() : m_ctx.windows.mainWindow());
        m_ctx.windows.dress(&d);
        d.exec();
        // The value -1 marks an import that was done: it triggers the redraw here and makes the
        // openAutoImport hook return true.
        m_autoImportDone = d.done();
        if (m_autoImportDone == -1 && m_ctx.params.get(IntKey::Solsys_ac) == 1)
            m_engine.RefreshChart(-1, 0);
    };
    openers.batchUpdate = [this] {
        // This window is not modal: show() returns at once, so it is created on the heap at first
        // use and brought back on later calls, unlike the dialogs above that live for one exec().
        if (!m_batchWindow) {
            auto *w = new elements::BatchUpdateWindow(m_ctx.params, m_ctx.messages, m_ctx.workFolder,
                                                      m_ctx.windows.mainWindow());
            m_ctx.windows.dress(w);
            m_batchWindow = w;
        }
        m_batchWindow->show();
        m_batchWindow->raise();
    };
    openers.elementWindow = [this] {
        if (!m_window)
            makeWindow();
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    };
    // Runs while the chart is being painted. It collects the settings and the Sun's direction
    // afresh each time, then takes one of two routes over the same table: a printed page or the
    // screen.
    painterHooks.AsteroidsAndComets = [this](chart::LayerContext &c) {
        const core::ParamStore &p = m_ctx.params;
        chart::ACDrawSettings s;
        s.positions = p.get(IntKey::Solsys_ac) == 1;
        s.paths = p.get(IntKey::Solsys_paths) == 1;
        s.cometTail = p.get(IntKey::Solsys_comet_tail) == 1;
        s.labelNames = p.get(IntKey::Solsys_label_names) == 1;
        s.labelDates = p.get(IntKey::Solsys_label_dates) == 1;
        s.dateSteps = p.get(IntKey::Solsys_traj_date_steps);
        s.dateFormat = p.get(IntKey::Date_format);
        s.equinoxOfDate = p.get(IntKey::Solsys_equinox_date);
        s.topocentric = p.get(IntKey::Solsys_topo);
        s.font = {p.get(StrKey::Font_objects_name), p.get(SngKey::Font_objects_size),
                  p.get(IntKey::Font_objects_bold) == 1, p.get(IntKey::Font_objects_italic) == 1};
        s.site = m_ctx.site;
        s.refraction = m_engine.drawnRefraction();
        s.theoryPath = QFile::encodeName(m_links.theoryPath ? m_links.theoryPath() : QString());
        // The Sun of the chart instant: the Earth's heliocentric direction reversed.
        const elements::ACComputeInputs in = computeInputs();
        vur::ACPositionContext ctx;
        // The pointer passed here belongs to s.theoryPath, so that member must not change during
        // the call.
        vur::PrepareACPositionContext(s.equinoxOfDate, 0, in.julianDay, in.site, 0, 0, 1, 0, 0,
                                      s.theoryPath.constData(), ctx);
        const double r = std::sqrt(ctx.Earth[0] * ctx.Earth[0] + ctx.Earth[1] * ctx.Earth[1] + ctx.Earth[2] * ctx.Earth[2]);
        // Negating the Earth's vector gives the Sun as seen from the Earth. atan2 answers between
        // -pi and pi, so a negative angle gets a full turn added: Earth (0, 1, 0) gives -pi/2,
        // which becomes 3pi/2, or 18 hours.
        s.sunRA = std::atan2(-ctx.Earth[1], -ctx.Earth[0]);
        if (s.sunRA < 0)
            s.sunRA += 2 * 3.14159265358979323846;
        // The test on r avoids dividing by zero when the vector is null; the declination is then
        // 0.
        s.sunDE = r > 0 ? std::asin(-ctx.Earth[2] / r) : 0.0;
        // The cast yields null for a surface that is not a printed page, and control goes on to
        // the screen drawing below.
        if (auto *page = dynamic_cast<chart::PageSurface *>(&c.surface)) {
            // The printed chart (PrintAsteroidsAndComets): the page's own projection and
            // colours; the labels join the page's queue.
            const chart::ChartView &v = c.view;
            // c.paper may be null; the three printing options then count as off.
            chart::PrintPage paper{page->painter(), page->dotsPerTwip(), {v.Scale, v.ScreenCentreX, v.ScreenCentreY},
                                   page->twipsPerPixelX(), page->twipsPerPixelY(),
                                   c.paper && c.paper->colourPrinting, c.paper && c.paper->maxContrast,
                                   c.paper && c.paper->highResolution, c.colours, {}};
            paper.queueLabel = [&c](float x, float y, int dx, int dy, const QString &text, QRgb colour) {
                c.queueLabel(x, y, dx, dy, text, colour, 0);
            };
            chart::PrintAsteroidsAndComets(paper, v, m_repository.table(), s);
            return;
        }
        // The callback only raises a flag, so a paint that overflows several times still leads to
        // one message.
        chart::DrawAsteroidsAndComets(c, m_repository.table(), s, m_points, [this] { m_overflowPending = true; });
        if (m_overflowPending) {
            // A modal box inside a paint event would stop the painting: shown right after it.
            m_overflowPending = false;
            // The timer has no context object to cancel it, so this service must still exist when
            // the event loop next runs.
            QTimer::singleShot(0, [this] {
                const core::UiTexts &t = m_ctx.messages.texts();
                m_ctx.messages.sink().show(core::MessageIcon::Warning, t.text(504), t.text(686));
            });
        }
    };
}

void ElementDatabaseService::wire(const Entries &entries)
{
    // The table is read and both kinds filtered at the start-up step that loads the tool, once
    // the settings file is read: read before, the user's filters would give way to the
    // defaults. The window exists, hidden, from that step on (its question about unsaved
    // changes comes at the program's end even when it was never shown).
    entries.loadToolAC.answer([this] {
        readAtStart();
        // The table is read in any case, but widgets need a QApplication: a run with only a
        // QCoreApplication gets no window. Reading first means the window is built on a filled
        // table.
        if (!m_window && qobject_cast<QApplication *>(QCoreApplication::instance()))
            makeWindow();
    });
}

void ElementDatabaseService::readAtStart()
{
    // Once a run: a configuration loaded with restart runs the step again on a table the user
    // may have changed since.
    if (m_readAtStart)
        return;
    // Set before the load and not after it, so a call arriving while the table is being read
    // returns at once.
    m_readAtStart = true;
    // A large table takes a moment to read at start: a notice says what is being read.
    const bool large = QFileInfo(m_repository.acPath()).size() >= 1000001 && m_links.notice;
    // The size limit is exclusive: a file of 1000000 bytes gives no notice, one of 1000001 does.
    // The flag also includes the test that the notice link is set, so neither call needs its own.
    if (large)
        m_links.notice(m_ctx.texts.text(6642));
    reload();
    if (large)
        m_links.notice(QString());
}

// Builds the element window, registers it and connects the progress callbacks to it. Callers check
// m_window first, since a second call would build a second window. Optional functions such as
// pickDate are tested when a hook runs and not here, so they may be assigned after the window
// exists.
void ElementDatabaseService::makeWindow()
{
    elements::ElementWindow::Hooks hooks;
    hooks.updatePositions = [this](std::int16_t kind) { updatePositions(kind); };
    hooks.refreshChart = [this] { m_engine.RefreshChart(-1, 0); };
    hooks.openImport = [this] {
        // Cleared first because open() may find no opener and only show a message; the result of
        // an earlier import would otherwise be returned.
        m_importDataReady = false;
        open(openers.importDialog, m_ctx.texts.text(498));
        return m_importDataReady;
    };
    hooks.centreOn = [this](float ra, float de) {
        const chart::ChartView &v = m_engine.view();
        m_engine.IdentificationTargetShown = -1; // the target marker at the centre
        // Only the centre moves; the width and height of the field are passed back unchanged.
        m_engine.SetView(ra, de, v.FieldWidth, v.FieldHeight);
    };
    // Gives one record's position at the date jd, which need not be the chart's; site, centre,
    // field and refraction come from the chart as it stands. False when the index is not in the
    // table or the calculation returns anything but 0. The distance is computed too but not passed
    // on.
    hooks.positionAt = [this](std::int32_t index, double jd, float &ra, float &de, float &x, float &y,
                              float &magnitude) {
        if (!m_repository.table().contains(index))
            return false;
        const auto &r = m_repository.table().record(index);
        const elements::ACComputeInputs in = computeInputs();
        const core::ParamStore &p = m_ctx.params;
        float distance = 0;
        return vur::ComputeACObjectPosition(p.get(IntKey::Solsys_planetary_pos), r.IsAsteroid,
                                            p.get(IntKey::Solsys_equinox_date), p.get(IntKey::Solsys_topo),
                                            r.Elements, r.H, r.G, r.MagnitudeLaw, jd, in.site, in.centreRA,
                                            in.centreDE, in.field, in.rotation, in.mirror, 1.0,
                                            in.theoryPath.constData(), ra, de, x, y, magnitude, distance,
                                            in.refraction) == 0;
    };
    hooks.chartJulianDay = [this] { return vur::Date2JulianDay(m_ctx.instant.Date); };
    hooks.todayJulianDay = [] {
        // The computer's local date, whatever instant the chart shows.
        const QDate today = QDate::currentDate();
        vur::DateRecord d;
        d.Day = std::int16_t(today.day());
        d.Month = std::int16_t(today.month());
        d.Year = std::int16_t(today.year());
        return vur::Date2JulianDay(d);
    };
    hooks.openExport = [this] {
        elements::ExportDialog::Hooks eh;
        eh.chooseFile = [this](const QString &start, const QString &filter) {
            return QFileDialog::getOpenFileName(m_window, QString(), core::FileDialogStart(start, m_ctx.documentsFolder), filter);
        };
        eh.legend = [this](const QString &text) {
            if (auto *w = window())
                w->setLegend(text);
        };
        elements::ExportDialog d(m_repository, m_ctx.params, m_ctx.messages, m_ctx.workFolder,
                                 std::move(eh), m_window);
        d.run();
    };
    hooks.openAutoImport = [this] {
        // Reset for the same reason as the import flag: with no opener the hook must return false.
        m_autoImportDone = 0;
        open(openers.autoImport, m_ctx.texts.text(6597));
        return m_autoImportDone == -1;
    };
    hooks.refreshFromJpl = [this](const std::vector<std::int32_t> &records) {
        elements::JplRefreshHooks jpl;
        jpl.runScript = [this](const QStringList &arguments) {
            // Without a script runner the refresh receives a null string.
            return runEphemerisScript ? runEphemerisScript(arguments, 180.0F) : QString();
        };
        jpl.refreshChart = [this] { m_engine.RefreshChart(-1, 0); };
        jpl.legend = [this](const QString &text) {
            if (auto *w = window())
                w->setLegend(text);
        };
        elements::RefreshFromJpl(m_repository, m_ctx.messages, m_ctx.workFolder, records, jpl);
    };
    hooks.pickDate = [this](double jd) { return pickDate ? pickDate(jd) : std::optional<double>(); };
    hooks.pressToolBarButton = [this](const QString &key) { m_ctx.commands.setChecked(key, true); };
    hooks.mainWindowVisibility = [this](int mode) {
        if (mainWindowVisibility)
            mainWindowVisibility(mode);
    };
    hooks.mainWindowVisible = [this] { return m_ctx.windows.mainWindowVisible(); };
    hooks.listRebuilt = [this] { EphemerisListsStale = {-1, -1}; };
    auto *w = new elements::ElementWindow(m_repository, m_ctx.params, m_ctx.messages, std::move(hooks),
                                          m_ctx.windows.mainWindow());
    m_ctx.windows.dress(w);
    m_ctx.windows.registerToolWindow(QStringLiteral("fmToolAC"), w);
    // Holds the bare pointer, so it may be called only while the window lives. Until it is set,
    // updatePositions() passes a row count of 0.
    listRowCount = [w] { return w->rowCount(); };
    m_window = w;
    // These callbacks look the window up at each call and do nothing, or answer false, when there
    // is none.
    m_progress.windowVisible = [this] { return m_window && m_window->isVisible(); };
    m_progress.windowOpen = [this] { return window() && window()->isOpen(); };
    m_progress.legend = [this](const QString &text) {
        if (auto *e = window()) {
            e->setLegend(text);
            e->repaint();
        }
    };
    // Qt stacks override cursors, so each call with true needs one with false after it, or the
    // wait cursor stays.
    m_progress.pointer = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // Moves the bar of the element window and, during an import, that of the dialog. Paints and
    // timers can run inside this call, and the chart's paint hook reads the table, so whoever
    // reports a step must have left the table readable.
    m_progress.step = [this](std::int64_t done, std::int64_t total) {
        if (auto *e = window())
            e->setProgress(done, total);
        if (m_importDialog)
            m_importDialog->setProgress(done, total);
        // The windows repaint and the clock goes on; the user's input waits for the end.
        core::LetEventsRun(QEventLoop::ExcludeUserInputEvents);
    };
    m_repository.setProgress(m_progress);
}

// Null before makeWindow() has run, and also if m_window holds some other kind of widget; callers
// test the result each time.
elements::ElementWindow *ElementDatabaseService::window() const
{
    return qobject_cast<elements::ElementWindow *>(m_window.data());
}

// Takes a snapshot of the chart's instant, site and view, so it is called anew for each
// calculation and not stored. The result owns the bytes of the theory path and must outlive any
// pointer taken from them.
elements::ACComputeInputs ElementDatabaseService::computeInputs() const
{
    elements::ACComputeInputs in;
    in.julianDay = vur::Date2JulianDay(m_ctx.instant.Date);
    in.site = m_ctx.site;
    const chart::ChartView &v = m_engine.view();
    in.centreRA = v.CentreRA;
    in.centreDE = v.CentreDE;
    in.field = v.LargerField;
    in.rotation = v.Rotation;
    in.mirror = v.MirrorBits;
    in.refraction = m_engine.drawnRefraction();
    in.theoryPath = QFile::encodeName(m_links.theoryPath ? m_links.theoryPath() : QString());
    return in;
}

bool ElementDatabaseService::searchByName(const QString &lowerText, int pass, double &ra, double &dec)
{
    // The inputs go in as a function, leaving it to the search when to take them from the chart.
    return elements::SearchAsteroidComet(m_repository, m_names, m_ctx.params, [this] { return computeInputs(); },
                                         lowerText, pass, ra, dec);
}

void ElementDatabaseService::reload()
{
    m_repository.Load(m_repository.acPath());
    // Cleared after Load(), so that filling the table does not count as a change by the user.
    m_repository.HasChanged = false;
    // Both kinds filtered once after loading; later runs filter the kind the window lists.
    const std::int16_t listed = m_ctx.params.get(IntKey::Ac_asteroid) == 0 ? 0 : 1;
    // The kind not listed goes first and the listed one last: with Ac_asteroid at 1, kind 0 is
    // filtered, then kind 1. Any setting other than 0 counts as asteroids.
    elements::UpdateFilter(m_repository, m_ctx.params, std::int16_t(1 - listed), false);
    elements::UpdateFilter(m_repository, m_ctx.params, listed, false);
    // The element window, when loaded, lists the new table.
    if (auto *w = qobject_cast<elements::ElementWindow *>(m_window.data()))
        w->UpdateForm();
}

// Computes the positions of a kind for the chart's present state and returns the run's outcome.
// The positionsComputed link hears of it only if the run took place; a run that was refused leaves
// the last reported count standing.
elements::ACPositionRun ElementDatabaseService::updatePositions(std::int16_t kind)
{
    const elements::ACPositionRun run =
        elements::UpdateAsteroidCometPositions(m_repository, m_ctx.params, m_ctx.messages, m_progress, kind,
                                               computeInputs(), listRowCount ? listRowCount() : 0,
                                               &m_positionFailures);
    if (run.ran && m_links.positionsComputed)
        m_links.positionsComputed(run.computed);
    return run;
}

int ElementDatabaseService::runBatchUpdateHeadless()
{
    // The messages object refers to this sink, so the sink is declared first and destroyed last.
    // The headlessSink link must be set, as it is called without a test.
    const std::unique_ptr<core::MessageSink> sink = m_links.headlessSink();
    core::Messages messages(m_ctx.texts, *sink);
    elements::BatchUpdateEnvironment env;
    env.workFolder = m_ctx.workFolder;
    env.astorbServer = m_ctx.params.get(StrKey::Ac_imp_a_ftp_server);
    env.astorbFile = m_ctx.params.get(StrKey::Ac_imp_a_ftp_file);
    return elements::RunBatchUpdate(elements::BatchUpdateSources::read(m_ctx.params), m_ctx.params, messages, env);
}

// Returns true when the entry belongs to this service, false to tell the caller it was not handled
// here. Both names open the same window, and the comparison is case-sensitive.
bool ElementDatabaseService::command(const QString &entry)
{
    if (entry == QLatin1String("ToolACMenuItem") || entry == QLatin1String("actool")) {
        open(openers.elementWindow, m_ctx.texts.text(481));
        return true;
    }
    return false;
}

// Runs an opener, or reports the caption as not wired when none is assigned.
void ElementDatabaseService::open(const std::function<void()> &opener, const QString &caption)
{
    if (opener)
        opener();
    else
        core::MsgUnwired(m_ctx.messages, caption);
}

} // namespace qor::elements
