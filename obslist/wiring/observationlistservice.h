#pragma once
// The observation list in the running program: the list (read from vur.cos when its window
// is first made), fmScheduler made hidden on first use, AddToObservationList for the chart,
// the planner and the other windows, and the tracks the horizon chart draws.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "obslist/windows/schedulerwindow.h"

#include <functional>
#include <memory>

namespace qor::chart {
class ChartEngine;
class Solsys;
struct ChartFrame;
struct LayerContext;
struct PainterSettings;
} // namespace qor::chart
namespace qor::info {
struct DateTimeExchange;
}

namespace qor::obslist {

class ObservationListService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // The logbook: opened (false when it cannot be), and a new entry for an item shown.
        std::function<bool()> openLogbook;
        std::function<void(const ObservationListItem &item)> addLogbookEntry;
        // The mount slewed to a J2000 place (radians).
        std::function<void(float ra, float de)> slewTelescope;
        // A character typed on the chart (the list's keys that the chart answers).
        std::function<void(QChar c)> chartCharacter;
        // The page set-up, then the listing on the default printer.
        std::function<void(const QStringList &lines)> printLines;
        // The date and time dialog for an exchange; false when cancelled.
        std::function<bool(info::DateTimeExchange &exchange)> editDateTime;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> observationScheduler; // Telescope menu
        // The chart's context menu.
        core::HookSlot<bool(const QString &name, double ra, double de, double magnitude, std::int32_t start,
                            std::int32_t duration, const QString &comment, int select)>
            addToObservationList;
        // Each chart drawing: the list's count and refreshed flag, and its tracks on a horizon chart.
        core::HookSlot<void(chart::ChartFrame &, chart::PainterSettings &)> drawingFrame;
        core::HookSlot<void(chart::LayerContext &)> observationTracks;
    };

    // The chart's view for the list's centring; the planetary theory's years for its dates.
    ObservationListService(const core::ServiceContext &context, chart::ChartEngine &engine,
                           const chart::Solsys &solarSystem, Links links);
    ~ObservationListService();

    void ShowScheduler();
    // Loads the window (and vur.cos) hidden when needed, then appends or replaces.
    bool AddToObservationList(const ObservationListItem &item, std::int16_t mode, std::int16_t index, int select);
    // Appends one object (J2000 radians, magnitude -1000 for none, UT seconds of the day,
    // duration -1 for none) the way the chart, the planner and the user catalogues hand it over.
    bool AppendObject(const QString &name, double ra, double de, double magnitude, std::int32_t start,
                      std::int32_t duration, const QString &comment, int select);
    // Appends a batch (the planner's rows, a user catalogue's objects) with one refresh of the
    // list and one write of vur.cos; the number appended (fewer when the list became full).
    int AppendObjects(const std::vector<ObservationListItem> &items);
    SchedulerWindow &window();
    // The list's lines computed again (their horizontal coordinates after the refraction
    // option changed), the selection kept; nothing when the window was never loaded.
    void RefreshLoadedList();
    ObservationList &list() { return m_list; }
    SchedulerHooks &hooks() { return m_hooks; }
    // The tracks on the horizon chart being drawn (numbers, colours, links).
    void DrawObservationTracks(chart::LayerContext &ctx);

    void wire(const Entries &entries);

private:
    core::ServiceContext m_ctx;
    chart::ChartEngine &m_engine;
    Links m_links;
    ObservationList m_list;
    SchedulerHooks m_hooks;
    std::unique_ptr<SchedulerWindow> m_window;
};

} // namespace qor::obslist
