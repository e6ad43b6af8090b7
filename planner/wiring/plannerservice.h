#pragma once
// The observation planner in the running program: the planner's list (whose entries the
// chart marks), its window made on first use, and its links to the chart, the mount, the
// element database, the logbook, the user catalogues, the observation list and the printer.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "planner/plannerlist.h"
#include "planner/windows/plannerwindow.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vur {
struct ChartObject;
}
namespace qor::chart {
class ChartEngine;
class Solsys;
struct FieldMarkerSizes;
struct PlannerEntryPosition;
} // namespace qor::chart
namespace qor::elements {
class ACrepository;
struct ACComputeInputs;
} // namespace qor::elements

namespace qor::planner {

class PlannerService {
public:
    // What the chart computation gives the planner: the engine (view, centring), the Sun,
    // Moon and planets, the field markers' widths, and the layer of marks it fills.
    struct Chart {
        chart::ChartEngine &engine;
        const chart::Solsys &solarSystem;
        const chart::FieldMarkerSizes &fieldMarkers;
        std::vector<chart::PlannerEntryPosition> &marks;
    };
    // What the service calls in the rest of the program.
    struct Links {
        // The chart computed (record in history, field only) and refreshed (recentre, record).
        std::function<void(std::int16_t, std::int16_t)> computeChart;
        std::function<void(std::int16_t, std::int16_t)> refreshChart;
        // The mount: its position (J2000 radians; none when not connected) and a slew.
        std::function<std::optional<std::pair<double, double>>()> telescopePosition;
        std::function<void(float ra, float de)> slewTelescope;
        // The asteroids and comets: the element repository and what the chart gives their
        // position computation.
        elements::ACrepository &elements;
        std::function<elements::ACComputeInputs()> elementInputs;
        // The logbook: opened, an object's name looked up, a new entry of a list row shown.
        std::function<bool()> openLogbook;
        std::function<bool(const QString &name)> logbookHasName;
        std::function<void(const QString &name, const QString &name2, int kind, double ra, double de,
                           double magnitude, const QString &size)>
            addLogbookEntry;
        // The observation list: its item count (its window made first) and objects appended
        // at once (the number appended).
        std::function<int()> observationCount;
        std::function<int(const std::vector<PlannerListObject> &objects)> addToObservationList;
        // A deep-sky object's common name ("" when none).
        std::function<QString(const QString &designation)> deepSkyName;
        // The page set-up, then the listing on the default printer.
        std::function<void(const QStringList &lines)> printLines;
        // The main window's Moon-phase picture shown (the solar system switched on).
        std::function<void()> showMoonPhase = {};
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> observationPlanner;                 // Telescope menu
        core::HookSlot<void(const vur::ChartObject &)> addToPlanner; // the chart's context menu
    };

    // `kindNames` are the object kinds' captions of the grid, by kind.
    PlannerService(const core::ServiceContext &context, Chart chart, std::span<const QString> kindNames, Links links);
    ~PlannerService();

    // The Telescope menu's command: shows the window (made hidden the first time).
    void ShowPlanner();
    // The chart context menu's "Ajouter au planificateur".
    void AddInfoObjectToPlanner(const vur::ChartObject &object);
    PlannerWindow &window();
    PlannerList &list() { return m_list; }
    // The window's hooks, which other parts fill before the window is made (the visibility
    // window's).
    PlannerWindowHooks &hooks() { return m_hooks; }
    vur::PlannerSky skyNow() const;
    // The chart marks follow the list.
    void updateMarks();

    void wire(const Entries &entries);

private:
    core::ServiceContext m_ctx;
    Chart m_chart;
    std::span<const QString> m_kindNames;
    Links m_links;
    PlannerList m_list;
    PlannerWindowHooks m_hooks;
    std::unique_ptr<PlannerWindow> m_window;
};

} // namespace qor::planner
