#include "output/wiring/printingservice.h"

#include "chart/compute/chartengine.h"
#include "core/messages.h"
#include "core/scriptrunnerwaits.h"
#include "core/settings/paramstore.h"
#include "output/cupsjobs.h"
#include "output/windows/pagesetupservice.h"
#include "output/wiring/textprint.h"

#include <QApplication>
#include <QPrinter>

namespace qor::output {

using core::IntKey;

namespace {

// A printer of the session, owned by its job.
class SessionPrinterTarget : public PrinterTarget {
public:
    SessionPrinterTarget(std::unique_ptr<QPrinter> printer, float tx, float ty)
        : PrinterTarget(*printer, tx, ty), m_owned(std::move(printer))
    {
    }
    ~SessionPrinterTarget() override { abortDocument(); }

private:
    std::unique_ptr<QPrinter> m_owned;
};

// What one print reads of the chart, copied: a timer tick that recomputes the chart while
// the window repaints (before the first layer) cannot pull the lists from under the page.
struct ChartCopy {
    chart::ChartView view;
    chart::PainterSettings settings;
    std::vector<vur::ChartObject> objects;
    std::vector<double> grid, constellations, horizon, milkyWay;
    chart::ChartFrame frame;

    void take(chart::ChartFrame &&f)
    {
        frame = std::move(f);
        view = *frame.view;
        settings = *frame.settings;
        objects.assign(frame.objects.begin(), frame.objects.end());
        const auto copy = [](const chart::PointList &l, std::vector<double> &to) {
            to.assign(l.values.begin(), l.values.end());
            return chart::PointList{to};
        };
        frame.gridList = copy(frame.gridList, grid);
        frame.constellationList = copy(frame.constellationList, constellations);
        frame.horizonList = copy(frame.horizonList, horizon);
        frame.milkyWayList = copy(frame.milkyWayList, milkyWay);
        frame.objects = objects;
        frame.view = &view;
        frame.settings = &settings;
    }
};

} // namespace

PrintingService::PrintingService(const core::ServiceContext &context, chart::ChartEngine &engine, Links links)
    : m_context(context), m_engine(engine), m_links(std::move(links))
{
    openPrinter = [this]() -> std::unique_ptr<PrintTarget> {
        const core::ProgramWindows &w = m_context.windows;
        return std::make_unique<SessionPrinterTarget>(printers().newPrinter(), w.twipsPerPixelX(),
                                                      w.twipsPerPixelY());
    };
    connectHooks();
    // A job the queue took is followed to its end: "Impression en cours..." while it waits,
    // and a job the printer cancels, aborts or stops on is said as a failed print is.
    PrintJobFollower &jobs = m_printers.jobFollower();
    const auto status = [this](std::int16_t code) {
        if (core::StatusText *line = m_context.windows.status())
            line->SetStatusText(code);
    };
    jobs.waiting = [status](const CupsJob &) { status(16); };
    jobs.ended = [this, status](const CupsJob &, bool printed) {
        if (!printed)
            m_context.messages.MsgRes(302, 0);
        status(1);
    };
    jobs.givenUp = [status](const CupsJob &) { status(1); };
}

PrintingService::~PrintingService() = default;

PrinterSession &PrintingService::printers()
{
    // The page set-up's printer is the one the settings keep: chosen when the main window's
    // entries are wired, or at the first print without one.
    if (!m_printerChosen) {
        m_printerChosen = true;
        m_printers.SelectDefaultPrinter(m_context.params.get(core::StrKey::Printer_default));
    }
    return m_printers;
}

PageSetupService &PrintingService::pageSetup()
{
    if (!m_pageSetup) {
        m_pageSetup = std::make_unique<PageSetupService>(m_context.params, m_context.texts, printers());
        m_pageSetup->owner = [this]() -> QWidget * { return m_context.windows.mainWindow(); };
        m_pageSetup->prepareWindow = [this](QWidget *w) { m_context.windows.dress(w); };
    }
    return *m_pageSetup;
}

bool PrintingService::ShowPageSetup(bool printMode)
{
    return pageSetup().ShowPageSetup(printMode);
}

void PrintingService::connectHooks()
{
    m_hooks.NaturalSatellites = [this](chart::LayerContext &c, int body, double ra, double de, int count,
                                       const double *raOffsets, const double *deOffsets) {
        if (m_links.naturalSatellites)
            m_links.naturalSatellites(c, body, ra, de, count, raOffsets, deOffsets);
    };
}

PrintHooks PrintingService::printHooks() const
{
    // The paper halves of the other parts' layers are the screen's layers, branching on the
    // paper style of the page's context; a hook set here for the print alone wins.
    PrintHooks h = m_hooks;
    if (!m_links.screenLayers)
        return h;
    const chart::PainterHooks &screen = m_links.screenLayers();
    const auto take = [](std::function<void(chart::LayerContext &)> &to,
                         const std::function<void(chart::LayerContext &)> &from) {
        if (!to)
            to = from;
    };
    take(h.FieldMarkers, screen.FieldMarkers);
    take(h.Asterisms, screen.Asterisms);
    take(h.Satellites, screen.Satellites);
    take(h.AsteroidsAndComets, screen.AsteroidsAndComets);
    take(h.Trajectories, screen.Trajectories);
    take(h.SunAnalemma, screen.SunAnalemma);
    take(h.PrepointTrack, screen.PrepointTrack);
    return h;
}

PrintOutcome PrintingService::PrintChart()
{
    // A print started from inside the first one's event pumps is refused: one page at a time.
    if (m_printing)
        return PrintOutcome::Cancelled;
    m_printing = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_printing};

    const core::ServiceContext &context = m_context;
    const Links &links = m_links;
    const core::ProgramWindows &windows = context.windows;
    ChartCopy chart;
    {
        chart::ChartFrame f;
        if (links.buildFrame)
            links.buildFrame(f);
        chart.take(std::move(f));
    }
    PrintChartInput in;
    in.frame = &chart.frame;
    const std::optional<QSize> shown = links.chartPictureSize ? links.chartPictureSize() : std::nullopt;
    const QSize picture = shown ? *shown : QSize(1024, 768);
    in.pictureWidth = float(picture.width()) * windows.twipsPerPixelX();
    in.pictureHeight = float(picture.height()) * windows.twipsPerPixelY();
    in.dateCaption = links.dateCaption ? links.dateCaption() : QString();
    if (links.chartTables)
        links.chartTables(in);
    in.solarSystem.instant = context.instant.Date;
    in.hooks = printHooks();

    PrintEnvironment env;
    env.printer = [this] { return openPrinter ? openPrinter() : nullptr; };
    env.status = [&context](std::int16_t code) {
        if (core::StatusText *status = context.windows.status())
            status->SetStatusText(code);
    };
    // The hourglass the print set, taken away once.
    auto hourglass = std::make_shared<bool>(false);
    env.busy = [hourglass](bool on) {
        if (on && !*hourglass)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else if (!on && *hourglass)
            QApplication::restoreOverrideCursor();
        *hourglass = on;
    };
    env.refresh = [&links] {
        if (links.repaintChart)
            links.repaintChart();
        // Pending events run once, through the guarded wait (no unbounded nesting).
        int rounds = 0;
        core::WaitUntil(QDeadlineTimer(200), [&rounds] { return rounds++ > 0; }, core::WaitMode::BusyWithEvents);
    };
    env.message = [&context](int text) { context.messages.MsgRes(text, 0); };
    env.message2 = [&context](int first, int second) { context.messages.MsgRes2(first, second, -1); };
    // The print settings are those the page set-up leaves (PrintChart reads them after it).
    env.pageSetup = [this, &in] {
        const bool ok = ShowPageSetup(true);
        in.settings = PrintSettings::fromStore(m_context.params);
        return ok;
    };
    in.settings = PrintSettings::fromStore(context.params);
    return m_printer.PrintChart(in, env);
}

void PrintingService::PrintListing(const QStringList &lines)
{
    if (!ShowPageSetup(true))
        return;
    const std::unique_ptr<QPrinter> printer = printers().newPrinter();
    const QString name = m_context.params.get(core::StrKey::Printer_default);
    if (!name.isEmpty())
        printer->setPrinterName(name);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TextPrintOutcome o = PrintTextLines(*printer, lines, m_context.params);
    QApplication::restoreOverrideCursor();
    if (o == TextPrintOutcome::PaperRefused)
        m_context.messages.MsgRes(303, 0);
    else if (o == TextPrintOutcome::Failed)
        m_context.messages.MsgRes(302, 0);
}

void PrintingService::wire(const Entries &entries)
{
    if (!m_context.windows.mainWindow())
        return;
    printers();
    entries.printChart.answer([this] { PrintChart(); });
    entries.pageSetup.answer([this] { ShowPageSetup(false); });
    // The print command fits the whole field (aspect 1) and recomputes the chart before the
    // print when FullFieldVisible is 0, and puts the picture's projection back after it.
    chart::ChartEngine &engine = m_engine;
    entries.setAspectFactor.answer([&engine](float aspect) { engine.viewController().view().PictureAspect = aspect; });
}

} // namespace qor::output
