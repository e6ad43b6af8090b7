#pragma once
// The planner's computation: the criteria record built from the "Plnr_" settings (zone,
// bounds, source fields), and ComputePlannerList in its steps: display questions, chart
// computation, the search of the chosen source, the logbook filter. Questions, messages,
// the chart and the neighbouring parts of the program are reached through PlannerHost, so
// every path runs without a screen.
#include "core/messages.h"
#include "core/orbitalelementtable.h"
#include "core/settings/paramstore.h"
#include "planner/plannerlist.h"
#include "vur/acposition.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace qor::planner {

// What the computation reads of the chart after its recomputation.
struct PlannerChartContext {
    float centreRA = 0, centreDE = 0;    // chart centre, J2000 radians
    float fieldWidth = 0, fieldHeight = 0; // radians
    float telescopeRA = -1000, telescopeDE = -1000; // -1000: unknown
    std::array<float, 3> fieldMarkerWidths{};        // radians, 0 or less: none
    QString catalogPath;                             // Catalog_path
    vur::PlannerSky sky;
};

// A body of the solar system for the search (body numbers 0 Sun, 1..8 Mercury..Pluto, 9 Moon).
struct PlannerBody {
    int index = 0;
    QString name;
    double ra = 0, de = 0; // J2000, radians
    float magnitude = 1000;
};

// An asteroid or comet position computed for the search.
struct PlannerMinorBody {
    std::int32_t record = 0; // 1-based record of the element table, during the search
    std::int32_t key = 0;    // the record's key: what the planner's list keeps
    bool asteroid = true;
    QString name;            // "(n) name" or the name alone
    float ra = 0, de = 0, magnitude = 1000;
    float x = 0, y = 0;      // chart plane
    bool failed = false;     // its elements give no orbit: no place, the search stops here
};

struct PlannerHost {
    core::Messages *messages = nullptr;
    std::function<void(const QString &)> showMessage;   // ShowPlannerMessage
    std::function<void()> computeChart;                  // ComputeChart(0, 1)
    std::function<PlannerChartContext()> context;
    // The main tool bar's button with that key shown pressed; the menu tick by entry name.
    std::function<void(const QString &key)> pressToolButton;
    std::function<void(const QString &entry, bool)> checkMenu;
    std::function<void()> refreshChart;                  // RefreshChart(-1, 0)
    std::function<void()> showMoonPhase;
    // The Sun, Moon and planets as the solar system holds them now.
    std::function<std::vector<PlannerBody>()> solarSystemBodies;
    // Asteroids and comets: the number of element records, and their positions (only the
    // wanted kinds; false when one could not be computed). Unset: none loaded.
    std::function<int()> elementRecordCount;
    std::function<bool(bool asteroids, bool comets, std::vector<PlannerMinorBody> &out)> minorBodyPositions;
    // The records first..last (1-based) reached by the search: their show-position marks
    // cleared before those of the list's bodies are set again.
    std::function<void(std::int32_t first, std::int32_t last)> minorBodiesReached;
    // A body that entered the list (its place goes into its record, shown), and the element
    // table saved after the last one.
    std::function<void(const PlannerMinorBody &)> minorBodyAdded;
    std::function<void()> saveElementTable;
    // Logbook (another part of the program): unset means no logbook in this program.
    std::function<bool()> openLogbook;
    std::function<bool(const QString &name)> logbookHasName;
    // User catalogues (another part of the program).
    std::function<bool()> anyUserCatalogueChecked;
    std::function<std::int16_t(const vur::PlannerCriteria &, PlannerList &, std::int16_t southOrigin,
                               std::int32_t &error, const vur::PlannerSky &)>
        searchUserCatalogues;
};

// Steps 2 to 5 of the computation: the zone and the common bounds. A stop returns the
// message number to show (5494 to 5498, 7216, 7217).
struct CriteriaResult {
    vur::PlannerCriteria criteria;
    int stopMessage = 0;
};
CriteriaResult BuildPlannerCriteria(const core::ParamStore &p, const PlannerChartContext &ctx);
// The source's own fields (step 8), added to a criteria record.
void AddSourceCriteria(const core::ParamStore &p, int source, const QString &catalogPath,
                       vur::PlannerCriteria &c);

// The asteroids and comets of an element table at the context's instant, for the solar-system
// search, in record order: the records in use of a wanted kind are computed (the batch form:
// one Earth and one precession for all); no flag is touched. False at the first record whose
// elements give no orbit: `out` holds the bodies before it, then that record marked failed.
bool PlannerMinorBodies(const core::OrbitalElementTable &table, const vur::ACPositionContext &context,
                        bool asteroids, bool comets, std::vector<PlannerMinorBody> &out);
// Show-position flags of records first..last (1-based, clamped to the table) cleared.
void ClearPlannerMarks(core::OrbitalElementTable &table, std::int32_t first, std::int32_t last);
// A body that entered the list: its place and magnitude in its record, show-position flag 1.
void MarkPlannerMinorBody(core::OrbitalElementTable &table, const PlannerMinorBody &body);

// The whole computation; 0 computed (possibly cut to 2,000), -1 stopped (already said why).
int ComputePlannerList(core::ParamStore &p, PlannerList &list, PlannerHost &host);

// The bulk variant of the RNGC/IC search with the chart context at hand (used by the
// computation and by the speed measurements).
std::int16_t SearchRngcic(const vur::PlannerCriteria &c, PlannerList &list, std::int16_t southOrigin,
                          std::int32_t &error, const vur::PlannerSky &sky);

} // namespace qor::planner
