/*
 * Joins the observation list and its window to the rest of the program. The constructor turns the
 * caller's links, the chart engine and the service context into the hooks the window calls, and
 * wire() answers the program's requests in the other direction. Adding items goes through
 * window(), which makes the window hidden and reads vur.cos the first time, while chart drawing
 * and RefreshLoadedList() work without creating it. The list belongs to the service, and the
 * window and the track drawing both work on it.
 */
#include "obslist/wiring/observationlistservice.h"

#include <QTableWidget>
#include "core/folders.h"

#include "chart/compute/chartengine.h"
#include "chart/layers/layercontext.h"
#include "chart/painter/chartframe.h"
#include "chart/painter/paintersettings.h"
#include "chart/solarsystem/solsys.h"
#include "core/settings/paramstore.h"
#include "info/datetimeexchange.h"
#include "obslist/tracks.h"
#include "vur/vur.h"

#include <QFileDialog>

#include <cmath>
#include <optional>

namespace qor::obslist {

ObservationListService::ObservationListService(const core::ServiceContext &context, chart::ChartEngine &engine,
                                               const chart::Solsys &solarSystem, Links links)
    : m_ctx(context), m_engine(engine), m_links(std::move(links))
{
    // The hooks below capture references, so each call gives the site and date of that moment.
    // What they refer to must therefore outlive the hooks.
    const vur::ChartInstant &instant = context.instant;
    const vur::ObserverSite &site = context.site;
    core::ProgramWindows &windows = context.windows;
    m_hooks.site = [&site] { return site; };
    // A link may be left unset, and calling an empty std::function throws, so each link is tested
    // first. An unset logbook link counts as a logbook that could not be opened.
    m_hooks.openLogbook = [this] { return m_links.openLogbook && m_links.openLogbook(); };
    m_hooks.addLogbookEntry = [this](const ObservationListItem &item) {
        if (m_links.addLogbookEntry)
            m_links.addLogbookEntry(item);
    };
    m_hooks.chartDate = [&instant] { return instant.Date; };
    m_hooks.requestChartRedraw = [&windows] { windows.requestChartRedraw(); };
    // Only the centre moves: the current field width and height are handed back unchanged. The
    // redraw is a separate hook.
    m_hooks.setView = [this](float ra, float de) {
        const chart::ChartView &v = m_engine.view();
        m_engine.SetView(ra, de, v.FieldWidth, v.FieldHeight);
    };
    m_hooks.slewTelescope = [this](float ra, float de) {
        if (m_links.slewTelescope)
            m_links.slewTelescope(ra, de);
    };
    m_hooks.chartCharacter = [this](QChar c) {
        if (m_links.chartCharacter)
            m_links.chartCharacter(c);
    };
    m_hooks.theoryYears = [&solarSystem] {
        const chart::PlanetaryTheoryRange &r = solarSystem.range();
        return std::pair<int, int>{r.FirstYear, r.LastYear};
    };
    m_hooks.openFileName = [this](const QString &title, const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(m_window.get(), title, core::FileDialogStart(folder, m_ctx.documentsFolder), filter);
    };
    m_hooks.saveFileName = [this](const QString &title, const QString &folder, const QString &filter) {
        // With DontConfirmOverwrite the dialog returns an existing file's name without asking, so
        // any question about replacing it is up to the caller.
        return QFileDialog::getSaveFileName(m_window.get(), title, core::FileDialogStart(folder, m_ctx.documentsFolder), filter, nullptr,
                                            QFileDialog::DontConfirmOverwrite);
    };
    m_hooks.printLines = [this](const QStringList &lines) {
        if (m_links.printLines)
            m_links.printLines(lines);
    };
    m_hooks.pickDate = [this](vur::DateRecord &date) {
        info::DateTimeExchange e;
        e.Date = date;
        e.DateOnly = -1;
        // Either a false return or the Cancelled flag counts as a refusal, and the caller's date
        // is then left as it was.
        if (!m_links.editDateTime || !m_links.editDateTime(e) || e.Cancelled == -1)
            return false;
        date = e.Date;
        return true;
    };
    // The window-alone switch (stand-alone window 6) and the main window brought back at the
    // list's closing when no other stand-alone window is shown.
    m_hooks.mainWindowVisible = [&windows] { return windows.mainWindowVisible(); };
    m_hooks.toggleMainWindow = [&windows] { windows.standAloneWindowChanged(6, 0); };
    m_hooks.closed = [&windows] { windows.standAloneWindowChanged(6, -1); };
    m_hooks.focusMainWindow = [&windows] {
        QWidget *main = windows.mainWindow();
        if (main && main->isVisible())
            main->activateWindow();
    };
}

// Members are destroyed in reverse order of declaration, so m_window, declared last, goes while
// the list it refers to still exists. Keep it last in the class.
ObservationListService::~ObservationListService() = default;

void ObservationListService::wire(const Entries &entries)
{
    entries.observationScheduler.answer([this] { ShowScheduler(); });
    entries.addToObservationList.answer([this](const QString &name, double ra, double de, double mag,
                                               std::int32_t start, std::int32_t duration, const QString &comment,
                                               int select) {
        return AppendObject(name, ra, de, mag, start, duration, comment, select);
    });
    entries.drawingFrame.assign([this](chart::ChartFrame &f, chart::PainterSettings &st) {
        f.observationListCount = std::int16_t(m_list.count());
        f.observationListRefreshed = m_list.Computed;
        // The map command's one drawing with the tracks.
        if (m_window && m_window->tracksForOneDrawing) {
            // Cleared as soon as it is read, so the next drawing is not given the tracks by this
            // request.
            m_window->tracksForOneDrawing = false;
            st.Scheduler_plot_path = 1;
        }
    });
    entries.observationTracks.assign([this](chart::LayerContext &ctx) { DrawObservationTracks(ctx); });
}

// Draws a numbered disc at each track's start, green or red segments along it, and a thin grey
// line from its end to the next track's start.
void ObservationListService::DrawObservationTracks(chart::LayerContext &ctx)
{
    const chart::ChartView &view = ctx.view;
    // Margin around the chart, as a fraction of its size, within which a point may begin a
    // segment. It grows as the field narrows: 0.125 above 30 degrees, 0.25 above 5 degrees,
    // otherwise 1. A 10 degree field thus accepts x from -0.25 to 1.25 times the width.
    const double m = view.FieldWidth > M_PI / 6 ? 0.125 : view.FieldWidth > M_PI / 36 ? 0.25 : 1.0;
    chart::ChartSurface &s = ctx.surface;
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setFont(m_ctx.params.get(core::StrKey::Font_azimut_name), m_ctx.params.get(core::SngKey::Font_azimut_size),
              false, false);
    const double jd = vur::Date2JulianDay(m_ctx.instant.Date);
    const auto tracks = ComputeObservationTracks(m_list, m_ctx.site, m_ctx.instant.SiderealTime, jd);
    const float width = s.width(), height = s.height();
    const float px = s.twipsPerPixelX(), py = s.twipsPerPixelY();
    std::optional<QPointF> link;
    std::int32_t previousStart = 0;
    for (const ItemTrack &t : tracks) {
        if (t.points.empty()) {
            // An item without points breaks the chain, so no grey line joins its neighbours across
            // it.
            link.reset();
            previousStart = t.start;
            continue;
        }
        std::optional<QPointF> previous;
        bool first = true;
        for (std::size_t k = 0; k < t.points.size(); ++k) {
            const TrackPoint &p = t.points[k];
            const QPointF xy = ctx.project(p.ra, p.de);
            const QRgb segment = p.above ? qRgb(0, 255, 0) : qRgb(255, 0, 0);
            const QRgb disc = p.above ? qRgb(0, 128, 0) : qRgb(192, 0, 0);
            if (first) {
                // Only a track's first point can carry the number, and only when it is on the
                // chart itself, without the margin. A track that starts outside and enters later
                // stays unnumbered.
                if (xy.x() >= 0 && xy.x() <= width && xy.y() >= 0 && xy.y() <= height) {
                    const QString number = QString::number(t.number);
                    const float tw = s.textWidth(number), th = s.textHeight();
                    // The number sits 5 pixels right of and below the point, and is pulled back at
                    // the far edges. With 1 unit per pixel, width 1000 and text width 20, a point
                    // at x 980 gives 985, which is not below 980, so left becomes 975.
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
                    s.circle(left + tw / 2, top + th / 2, std::max(tw, th) / 2, disc);
                    s.setFillStyle(chart::FillStyle::Transparent);
                    s.setForeColour(qRgb(255, 255, 255));
                    s.setCurrentPosition(left, top);
                    s.print(number);
                }
                first = false;
            }
            if (previous) {
                // The segment takes the colour of its end point, and only its start was tested
                // against the margin.
                s.setDrawWidth(2);
                s.line(float(previous->x()), float(previous->y()), float(xy.x()), float(xy.y()), segment);
            } else if (link) {
                // A link is drawn only forward in time: starts of 3600 then 7200 are joined, 7200
                // then 3600 or two equal starts are not.
                if (t.start > previousStart) {
                    s.setDrawWidth(1);
                    s.line(float(link->x()), float(link->y()), float(xy.x()), float(xy.y()), qRgb(128, 128, 128));
                }
                // Dropped after the first point even when nothing was drawn. Otherwise a later
                // point following one outside the margin would be linked to the previous item.
                link.reset();
            }
            if (xy.x() >= -m * width && xy.x() <= (1 + m) * width && xy.y() >= -m * height &&
                xy.y() <= (1 + m) * height)
                previous = xy;
            else
                previous.reset();
            // The last point is kept even outside the margin, so a link can start off the chart.
            if (k + 1 == t.points.size())
                link = xy;
        }
        previousStart = t.start;
        s.setDrawWidth(1);
    }
}

void ObservationListService::RefreshLoadedList()
{
    // Tests m_window instead of calling window(), which would load the list.
    if (m_window)
        m_window->RefreshObservationList(m_window->table()->currentRow());
}

SchedulerWindow &ObservationListService::window()
{
    if (!m_window) {
        m_window = std::make_unique<SchedulerWindow>(m_list, m_ctx.params, m_ctx.texts, m_ctx.messages,
                                                     m_ctx.workFolder, m_ctx.windows.mainWindow());
        // The window gets a copy, set before loading because loading refreshes the list. Changes
        // made later through hooks() do not reach an existing window.
        m_window->hooks = m_hooks;
        m_window->loadWorkingCopy();
        // The exit unloads it as its close box does (its settings, its place and the working
        // copy stored); this service deletes it.
        m_ctx.windows.registerToolWindow(QStringLiteral("fmScheduler"), m_window.get(), [this] { m_window->close(); });
        // The list's count and refreshed flag, which each chart drawing picks up, may have changed
        // with the loading.
        m_ctx.windows.requestChartRedraw();
    }
    return *m_window;
}

void ObservationListService::ShowScheduler()
{
    SchedulerWindow &w = window();
    w.show();
    // show() does nothing for a window already visible, so raising and activating bring it out
    // from behind others.
    w.raise();
    w.activateWindow();
}

bool ObservationListService::AppendObject(const QString &name, double ra, double de, double magnitude,
                                          std::int32_t start, std::int32_t duration, const QString &comment,
                                          int select)
{
    ObservationListItem it;
    it.Name = name;
    it.RightAscension = ra;
    it.Declination = de;
    it.Magnitude = magnitude;
    it.StartTime = start;
    it.Duration = duration;
    it.Comment = comment;
    // Mode -1 with index 0 is how this service asks for an append.
    return AddToObservationList(it, -1, 0, select);
}

int ObservationListService::AppendObjects(const std::vector<ObservationListItem> &items)
{
    // Going through window() loads the saved items first, so the batch follows them and the
    // rewritten vur.cos still holds them.
    return window().AppendToObservationList(items);
}

bool ObservationListService::AddToObservationList(const ObservationListItem &item, std::int16_t mode,
                                                  std::int16_t index, int select)
{
    return window().AddToObservationList(item, mode, index, select);
}

} // namespace qor::obslist
