#pragma once
// The observation list in the running program: the list (read from vur.cos when its window
// is first made), fmScheduler made hidden on first use, AddToObservationList for the chart,
// the planner and the other windows, and the tracks the horizon chart draws.
#include "obslist/windows/schedulerwindow.h"

#include <memory>

namespace qor::chart {
class DrawSurface;
struct LayerContext;
}

namespace qor::app {

class Application;
class ProgramServices;

class ObservationListService {
public:
    ObservationListService(Application &app, ProgramServices &services);
    ~ObservationListService();

    void ShowScheduler();
    // Loads the window (and vur.cos) hidden when needed, then appends or replaces.
    bool AddToObservationList(const obslist::ObservationListItem &item, std::int16_t mode, std::int16_t index,
                              int select);
    // Appends one object (J2000 radians, magnitude -1000 for none, UT seconds of the day,
    // duration -1 for none) the way the chart, the planner and the user catalogues hand it over.
    bool AppendObject(const QString &name, double ra, double de, double magnitude, std::int32_t start,
                      std::int32_t duration, const QString &comment, int select);
    obslist::SchedulerWindow &window();
    obslist::ObservationList &list() { return m_list; }
    obslist::SchedulerHooks &hooks() { return m_hooks; }
    // The tracks on the horizon chart being drawn (25.104 rules: numbers, colours, links).
    void DrawObservationTracks(chart::LayerContext &ctx);
    // Connects the chart drawing's frame and track hooks.
    void connectChart();

private:
    Application &m_app;
    ProgramServices &m_services;
    obslist::ObservationList m_list;
    obslist::SchedulerHooks m_hooks;
    std::unique_ptr<obslist::SchedulerWindow> m_window;
};

} // namespace qor::app
