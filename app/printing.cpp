#include "app/printing.h"

#include "app/application.h"
#include "app/chartpicture.h"
#include "app/commands/commandtargets.h"
#include "app/commands/maincommands.h"
#include "app/mainwindow.h"
#include "app/nightvision.h"
#include "app/services.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/scriptrunnerwaits.h"
#include "core/settings/paramstore.h"
#include "output/windows/pagesetupservice.h"

#include <QApplication>
#include <QLabel>
#include <QPrinter>

namespace qor::app {

using core::IntKey;

namespace {

// A printer of the session, owned by its job.
class SessionPrinterTarget : public output::PrinterTarget {
public:
    SessionPrinterTarget(std::unique_ptr<QPrinter> printer, float tx, float ty)
        : output::PrinterTarget(*printer, tx, ty), m_owned(std::move(printer))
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

PrintingService::PrintingService(Application &app, ProgramServices &services) : m_app(app), m_services(services)
{
    openPrinter = [this]() -> std::unique_ptr<output::PrintTarget> {
        const ProgramConstants &c = m_app.constants();
        return std::make_unique<SessionPrinterTarget>(m_printers.newPrinter(), c.ScreenTwipsPerPixelX,
                                                      c.ScreenTwipsPerPixelY);
    };
    // The page set-up's printer is the one the settings keep.
    m_printers.SelectDefaultPrinter(app.params().get(core::StrKey::Printer_default));
    connectHooks();
}

PrintingService::~PrintingService() = default;

output::PageSetupService &PrintingService::pageSetup()
{
    if (!m_pageSetup) {
        m_pageSetup = std::make_unique<output::PageSetupService>(m_app.params(), m_app.texts(), m_printers);
        m_pageSetup->owner = [this]() -> QWidget * { return m_app.mainWindow(); };
        m_pageSetup->prepareWindow = [this](QWidget *w) {
            ApplyInterfaceFont(w, m_app.params().get(IntKey::Font_interface_truetype));
            SetWindowIcon(w, false);
        };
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
        chart::SolarSystemService &solar = m_services.solarSystem();
        solar.drawer().DrawNaturalSatellites(c, body, ra, de, count, raOffsets, deOffsets, solar.drawSettings());
    };
}

output::PrintHooks PrintingService::printHooks() const
{
    // The paper halves of the other parts' layers are the screen's layers, branching on the
    // paper style of the page's context; a hook set here for the print alone wins.
    const chart::PainterHooks &screen = m_services.drawing().hooks();
    output::PrintHooks h = m_hooks;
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

output::PrintOutcome PrintingService::PrintChart()
{
    // A print started from inside the first one's event pumps is refused: one page at a time.
    if (m_printing)
        return output::PrintOutcome::Cancelled;
    m_printing = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_printing};

    Application &app = m_app;
    MainWindow *w = app.mainWindow();
    const ProgramConstants &c = app.constants();
    ChartCopy chart;
    {
        chart::ChartFrame f;
        m_services.drawing().buildFrameForPrint(f);
        chart.take(std::move(f));
    }
    output::PrintChartInput in;
    in.frame = &chart.frame;
    const QSize picture = w && w->picMap() ? w->picMap()->size() : QSize(1024, 768);
    in.pictureWidth = float(picture.width()) * c.ScreenTwipsPerPixelX;
    in.pictureHeight = float(picture.height()) * c.ScreenTwipsPerPixelY;
    in.dateCaption = w && w->label(QStringLiteral("lblDate")) ? w->label(QStringLiteral("lblDate"))->text() : QString();
    in.extendedObjects = &m_services.drawing().layers().extendedObjects;
    in.extendedSource = m_services.drawing().layers().extendedObjectSource;
    chart::SolarSystemService &solar = m_services.solarSystem();
    in.solarSystem.positions = &solar.solsys().positions();
    in.solarSystem.style = solar.solsys().style();
    in.solarSystem.instant = app.instant().Date;
    in.solarSystem.satelliteScript = solar.drawer().hooks.naturalSatelliteScript;
    in.hooks = printHooks();

    output::PrintEnvironment env;
    env.printer = [this] { return openPrinter ? openPrinter() : nullptr; };
    env.status = [w](std::int16_t code) {
        if (w)
            w->status().SetStatusText(code);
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
    env.refresh = [w] {
        if (w) {
            w->update();
            if (w->picMap())
                w->picMap()->update();
        }
        // Pending events run once, through the guarded wait (no unbounded nesting).
        int rounds = 0;
        core::WaitUntil(QDeadlineTimer(200), [&rounds] { return rounds++ > 0; }, core::WaitMode::BusyWithEvents);
    };
    env.message = [&app](int text) { app.messages().MsgRes(text, 0); };
    env.message2 = [&app](int first, int second) { app.messages().MsgRes2(first, second, -1); };
    // The print settings are those the page set-up leaves (PrintChart reads them after it).
    env.pageSetup = [this, &in] {
        const bool ok = ShowPageSetup(true);
        in.settings = output::PrintSettings::fromStore(m_app.params());
        return ok;
    };
    in.settings = output::PrintSettings::fromStore(app.params());
    return m_printer.PrintChart(in, env);
}

void WirePrinting(Application &app, ProgramServices &services)
{
    MainWindow *w = app.mainWindow();
    if (!w)
        return;
    CommandTargets &t = w->commands().targets;
    PrintingService &printing = services.printing();
    if (!t.printChart)
        t.printChart = [&printing] { printing.PrintChart(); };
    if (!t.pageSetup)
        t.pageSetup = [&printing] { printing.ShowPageSetup(false); };
    // The print command fits the whole field (aspect 1) and recomputes the chart before the
    // print when FullFieldVisible is 0, and puts the picture's projection back after it.
    if (!t.setAspectFactor) {
        chart::ChartEngine &engine = services.engine();
        t.setAspectFactor = [&engine](float aspect) { engine.viewController().view().PictureAspect = aspect; };
    }
}

} // namespace qor::app
