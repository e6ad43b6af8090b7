/*
 * Ties the observation list and its scheduler window to the chart, logbook, mount and printing.
 * The constructor fills one set of hooks, and window() copies it into the scheduler window when
 * that is first made, so a later change to the service's own set does not reach the window.
 * Additions go through window(), which loads the saved list before the new item is added. The
 * chart drawing reads the list directly once connectChart has run, and does not create the window
 * for it.
 */
#include "app/observationlistservice.h"

#include "app/application.h"
#include "app/elementdatabase.h"
#include "app/objectinformation.h"
#include "app/telescopewindows.h"
#include "app/windoworder.h"
#include "elements/windows/elementwindow.h"
#include "info/datetimeexchange.h"
#include "app/logbookservice.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "app/printing.h"
#include "app/textprint.h"
#include "chart/layers/layercontext.h"
#include "obslist/tracks.h"
#include "vur/vur.h"

#include <QFileDialog>

namespace qor::app {

// Only stores callbacks; the services behind them are looked up when a callback runs. They capture
// this, so the service must outlive each copy of the hooks, including the one in the scheduler
// window.
ObservationListService::ObservationListService(Application &app, ProgramServices &services)
    : m_app(app), m_services(services)
{
    m_hooks.site = [this] { return m_app.site(); };
    m_hooks.openLogbook = [this] { return m_services.logbook().OpenLogbook(); };
    m_hooks.addLogbookEntry = [this](const obslist::ObservationListItem &item) {
        LogbookService &l = m_services.logbook();
        l.ShowWindow();
        l.AddEntryForObject(item.Name, QString(), -1, item.RightAscension, item.Declination, item.Magnitude, QString(),
                            -1);
    };
    m_hooks.chartDate = [this] { return m_app.instant().Date; };
    m_hooks.requestChartRedraw = [this] { m_app.RequestChartRedraw(); };
    // Only the chart's centre moves; the present field width and height are handed back unchanged.
    m_hooks.setView = [this](float ra, float de) {
        const chart::ChartView &v = m_services.engine().view();
        m_services.engine().SetView(ra, de, v.FieldWidth, v.FieldHeight);
    };
    m_hooks.slewTelescope = [this](float ra, float de) { m_services.mount().control().SlewTelescopeTo(ra, de); };
    m_hooks.chartCharacter = [this](QChar c) {
        // Tested at each call, so the application's hook may be set after this service is built.
        // Until then the character is dropped.
        if (m_app.hooks.chartCharacter)
            m_app.hooks.chartCharacter(c);
    };
    m_hooks.theoryYears = [this] {
        const chart::PlanetaryTheoryRange &r = m_services.solarSystem().solsys().range();
        return std::pair<int, int>{r.FirstYear, r.LastYear};
    };
    m_hooks.openFileName = [this](const QString &title, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(m_window.get(), title, folder, filter);
    };
    m_hooks.saveFileName = [this](const QString &title, const QString &folder, const QString &filter) {
        // With DontConfirmOverwrite the dialog returns the name of an existing file without
        // asking, which leaves that question to the caller.
        return QFileDialog::getSaveFileName(m_window.get(), title, folder, filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_hooks.printLines = [this](const QStringList &lines) { PrintListing(m_app, m_services, lines); };
    m_hooks.pickDate = [this](vur::DateRecord &date) {
        info::DateTimeExchange e;
        e.Date = date;
        e.DateOnly = -1;
        // The caller's date is written only after an accepted edit; a failed or cancelled one
        // returns false and leaves it as it was.
        if (!m_services.objectInformation().EditDateTime(e) || e.Cancelled == -1)
            return false;
        date = e.Date;
        return true;
    };
    // The window-alone switch (stand-alone window 6) and the main window brought back at the
    // list's closing when no other stand-alone window is shown.
    m_hooks.mainWindowVisible = [this] { return m_app.mainWindow() && m_app.mainWindow()->isVisible(); };
    // Shared by the toggle (mode 0) and the closing of the list (mode -1). The array has one
    // element more than there are windows, so that a window's number can serve directly as its
    // index; entries not set below stay false.
    const auto mainVisibility = [this](int mode) {
        MainWindow *main = m_app.mainWindow();
        if (!main)
            return;
        std::array<bool, kStandAloneWindowCount + 1> shown{};
        const elements::ElementWindow *elementWindow = m_services.elementDatabase().window();
        // While closing, the list must not count itself as shown, or it would look as if a
        // stand-alone window were still there and the main window need not come back.
        shown[6] = mode != -1;
        shown[7] = elementWindow && elementWindow->isVisible();
        shown[TelescopeWindows::kHandControllerWindow] = m_services.telescopeWindows().handControllerShown();
        const MainVisibilityChange r =
            UpdateMainWindowVisibility(mode, 6, m_app.state().StartMode, shown, main->isVisible());
        if (r.change)
            main->setVisible(r.visible);
    };
    m_hooks.toggleMainWindow = [mainVisibility] { mainVisibility(0); };
    m_hooks.closed = [mainVisibility] { mainVisibility(-1); };
}

ObservationListService::~ObservationListService() = default;

void ObservationListService::connectChart()
{
    ChartDrawing &d = m_services.drawing();
    d.observationListFrame = [this](chart::ChartFrame &f, chart::PainterSettings &st) {
        f.observationListCount = std::int16_t(m_list.count());
        f.observationListRefreshed = m_list.Computed;
        // The map command's one drawing with the tracks.
        if (m_window && m_window->tracksForOneDrawing) {
            // Cleared as soon as one frame has taken it, so the request forces the tracks into a
            // single drawing.
            m_window->tracksForOneDrawing = false;
            st.Scheduler_plot_path = 1;
        }
    };
    d.hooks().ObservationTracks = [this](chart::LayerContext &ctx) { DrawObservationTracks(ctx); };
}

// Draws the tracks in list order. Within a track, previous holds the point the next segment starts
// from; between tracks, link holds the last point of the track before, from which a grey line may
// lead to the next one.
void ObservationListService::DrawObservationTracks(chart::LayerContext &ctx)
{
    const chart::ChartView &view = ctx.view;
    // The margin around the picture within which a point may still start a segment, as a share of
    // its size: 1/8 for fields over 30 degrees, 1/4 over 5 degrees, else a full picture. Narrow
    // fields need more because the same step on the sky covers more of the picture. With a 20
    // degree field and a width of 800, x may run from -200 to 1000.
    const double m = view.FieldWidth > M_PI / 6 ? 0.125 : view.FieldWidth > M_PI / 36 ? 0.25 : 1.0;
    chart::ChartSurface &s = ctx.surface;
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setFont(m_app.params().get(core::StrKey::Font_azimut_name), m_app.params().get(core::SngKey::Font_azimut_size),
              false, false);
    const double jd = vur::Date2JulianDay(m_app.instant().Date);
    const auto tracks = obslist::ComputeObservationTracks(m_list, m_app.site(), m_app.instant().SiderealTime, jd);
    const float width = s.width(), height = s.height();
    const float px = s.twipsPerPixelX(), py = s.twipsPerPixelY();
    std::optional<QPointF> link;
    std::int32_t previousStart = 0;
    for (const obslist::ItemTrack &t : tracks) {
        // An item without points breaks the chain, so no grey line jumps across it from the track
        // before to the one after.
        if (t.points.empty()) {
            link.reset();
            previousStart = t.start;
            continue;
        }
        std::optional<QPointF> previous;
        bool first = true;
        for (std::size_t k = 0; k < t.points.size(); ++k) {
            const obslist::TrackPoint &p = t.points[k];
            const QPointF xy = ctx.project(p.ra, p.de);
            // A segment takes the colour of the point it leads to, so the one crossing the horizon
            // downwards is already red.
            const QRgb segment = p.above ? qRgb(0, 255, 0) : qRgb(255, 0, 0);
            const QRgb disc = p.above ? qRgb(0, 128, 0) : qRgb(192, 0, 0);
            // Only the first point can carry the number. The flag is cleared even when that point
            // is off the picture, so a track entering later stays unnumbered.
            if (first) {
                if (xy.x() >= 0 && xy.x() <= width && xy.y() >= 0 && xy.y() <= height) {
                    const QString number = QString::number(t.number);
                    const float tw = s.textWidth(number), th = s.textHeight();
                    // The number sits 5 pixels right of and below the point, pulled back at the
                    // far edges. In pixels, with a width of 1000 and a text 20 wide, a point at
                    // 990 gives 995; as 980 <= 995, it moves to 975.
                    float left = float(xy.x()) + 5 * px, top = float(xy.y()) + 5 * py;
                    if (left < 0)
                        left = 5 * px;
                    else if (width - tw <= left)
                        left = width - tw - 5 * px;
                    if (top < 0)
                        top = 5 * py;
                    else if (height - th <= top)
                        top = height - th - 5 * py;
                    s.setDrawWidth(1);
                    s.setFillStyle(chart::FillStyle::Solid);
                    s.setFillColour(disc);
                    // The disc goes first so that the white number lies on top; its radius is half
                    // the larger text side, around the text's centre.
                    s.circle(left + tw / 2, top + th / 2, std::max(tw, th) / 2, disc);
                    s.setFillStyle(chart::FillStyle::Transparent);
                    s.setForeColour(qRgb(255, 255, 255));
                    s.setCurrentPosition(left, top);
                    s.print(number);
                }
                first = false;
            }
            if (previous) {
                s.setDrawWidth(2);
                s.line(float(previous->x()), float(previous->y()), float(xy.x()), float(xy.y()), segment);
            } else if (link) {
                // Reached with a link only at a track's first point. The line is drawn only to a
                // strictly later start: 7200 after 3600 gets one, a second 3600 does not. The link
                // is used up either way.
                if (t.start > previousStart) {
                    s.setDrawWidth(1);
                    s.line(float(link->x()), float(link->y()), float(xy.x()), float(xy.y()), qRgb(128, 128, 128));
                }
                link.reset();
            }
            // Tested after the segment was drawn: a segment running out past the margin still
            // appears, but none starts from the far point.
            if (xy.x() >= -m * width && xy.x() <= (1 + m) * width && xy.y() >= -m * height &&
                xy.y() <= (1 + m) * height)
                previous = xy;
            else
                previous.reset();
            // Set even when the last point lies beyond the margin, and also for a track of one
            // point, which is first and last at once.
            if (k + 1 == t.points.size())
                link = xy;
        }
        previousStart = t.start;
        s.setDrawWidth(1);
    }
}

// Makes the window on first use without showing it. The hooks go in before the working copy is
// loaded, so they are in place for whatever the loading calls, and the redraw lets the chart take
// up the loaded list.
obslist::SchedulerWindow &ObservationListService::window()
{
    if (!m_window) {
        m_window = std::make_unique<obslist::SchedulerWindow>(m_list, m_app.params(), m_app.texts(), m_app.messages(),
                                                              m_app.state().WorkFolder, m_app.mainWindow());
        m_window->hooks = m_hooks;
        m_window->loadWorkingCopy();
        m_app.RequestChartRedraw();
    }
    return *m_window;
}

void ObservationListService::ShowScheduler()
{
    obslist::SchedulerWindow &w = window();
    w.show();
    w.raise();
    w.activateWindow();
}

bool ObservationListService::AppendObject(const QString &name, double ra, double de, double magnitude,
                                          std::int32_t start, std::int32_t duration, const QString &comment,
                                          int select)
{
    obslist::ObservationListItem it;
    it.Name = name;
    it.RightAscension = ra;
    it.Declination = de;
    it.Magnitude = magnitude;
    it.StartTime = start;
    it.Duration = duration;
    it.Comment = comment;
    // Mode -1 asks for an append. The values pass unchanged, including those that stand for no
    // magnitude or no duration.
    return AddToObservationList(it, -1, 0, select);
}

bool ObservationListService::AddToObservationList(const obslist::ObservationListItem &item, std::int16_t mode,
                                                  std::int16_t index, int select)
{
    return window().AddToObservationList(item, mode, index, select);
}

} // namespace qor::app
