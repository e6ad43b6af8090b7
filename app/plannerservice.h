#pragma once
// The observation planner in the running program: the planner's list (whose entries the
// chart marks), its window made on first use, and its links to the chart, the mount, the
// observation list and the printer. Services of parts not in this program (visibility
// window, logbook, user catalogues) are left as hooks: PlannerService::hooks().
#include "planner/plannerlist.h"
#include "planner/windows/plannerwindow.h"

#include <memory>

namespace vur {
struct ChartObject;
}

namespace qor::app {

class Application;
class ProgramServices;

class PlannerService {
public:
    PlannerService(Application &app, ProgramServices &services);
    ~PlannerService();

    // The Telescope menu's command: shows the window (made hidden the first time).
    void ShowPlanner();
    // The chart context menu's "Ajouter au planificateur".
    void AddInfoObjectToPlanner(const vur::ChartObject &object);
    planner::PlannerWindow &window();
    planner::PlannerList &list() { return m_list; }
    // The hooks other parts fill (visibility, logbook, user catalogues, observation list).
    planner::PlannerWindowHooks &hooks() { return m_hooks; }
    vur::PlannerSky skyNow() const;
    // The chart marks follow the list.
    void updateMarks();

private:
    Application &m_app;
    ProgramServices &m_services;
    planner::PlannerList m_list;
    planner::PlannerWindowHooks m_hooks;
    std::unique_ptr<planner::PlannerWindow> m_window;
};

} // namespace qor::app
