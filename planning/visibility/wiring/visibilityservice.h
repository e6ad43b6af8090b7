#pragma once
// The visibility tools in the running program: the visibility window (fmVisibility), the
// planets' visibility window, the Sun-times window and the magnitude histogram, opened from
// the command table, the chart's context menu, the planner and the information window, and
// refreshed when the chart's instant jumps or its site, refraction or Great Red Spot changes.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "planning/visibility/suntimes.h"
#include "planning/visibility/visibilitytarget.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

class QImage;
class QWidget;

namespace vur {
struct ChartObject;
struct PlannerEntry;
} // namespace vur
namespace qor::core {
class OrbitalElementTable;
class ScriptRunner;
} // namespace qor::core
namespace qor::chart {
class Solsys;
}
namespace qor::info {
struct DateTimeExchange;
}

namespace qor::planning {

class VisibilityWindow;
class PlanetVisibilityWindow;
class SunRiseSetWindow;
class MagnitudeHistogramWindow;

class VisibilityService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // The asteroid and comet elements of an element-database target.
        const core::OrbitalElementTable &elements;
        // The display name of the chart's extended object `index` (1-based; "" when none).
        std::function<QString(int index)> extendedObjectName;
        // A key typed in the visibility window, handed to the chart's keys.
        std::function<void(QChar)> forwardKey;
        // The chart's date stepped by a day (forward or back) and redrawn; the PC clock's date.
        std::function<void(bool forward)> stepChartDate;
        std::function<void()> usePcClockDate;
        // The modal date and time dialog.
        std::function<bool(info::DateTimeExchange &)> editDateTime;
        // The object the information window shows.
        std::function<vur::ChartObject()> shownObject;
    };
    // The hooks it answers.
    struct Entries {
        // The command table's entries.
        core::HookSlot<void()> visibilityWindow;
        core::HookSlot<void()> planetVisibility;
        core::HookSlot<void()> sunRiseSet;
        core::HookSlot<void()> magnitudeHistogram;
        // The planner's row (mode 2) and whether the window shows.
        core::HookSlot<void(const QString &name, const vur::PlannerEntry &)> plannerShowVisibility;
        core::HookSlot<bool()> plannerVisibilityShown;
        // The chart's context-menu action 6 (PickedObject) and the information window's
        // button (CurrentObject).
        core::HookSlot<void(const vur::ChartObject &)> chartShowVisibility;
        core::HookSlot<void()> informationShowVisibility;
        // The refreshes of the instant's jumps and the site's changes (the service's own).
        core::HookSlot<bool()> visibilityShown;
        core::HookSlot<void(bool, bool)> refreshVisibility;
        core::HookSlot<bool()> planetVisibilityShown;
        core::HookSlot<void()> refreshPlanetVisibility;
        // The options' refraction and Great Red Spot's longitude.
        core::HookSlot<bool()> optionsVisibilityShown;
        core::HookSlot<void()> optionsRefreshVisibility;
    };

    // `solarSystem` gives the Sun, Moon and planets; `scripts` runs the histogram's plot.
    VisibilityService(const core::ServiceContext &context, chart::Solsys &solarSystem, core::ScriptRunner &scripts,
                      Links links);
    ~VisibilityService();

    // Fills the hooks; without a main window the tools stay closed (nothing is filled).
    void wire(const Entries &entries);

private:
    BodyEphemeris ephemeris() const;
    std::array<QString, 10> bodyNames() const;
    QImage moonPicture() const;
    QString chooseFolder(QWidget *parent, const QString &start) const;
    void registerTool(const QString &name, QWidget *window);
    VisibilityWindow &visibilityWindow();
    void showVisibility(int mode, const vur::ChartObject *object);
    PlanetVisibilityWindow &planetWindow();
    void showSunRiseSet();
    void showMagnitudeHistogram();

    const core::ServiceContext &m_context;
    chart::Solsys &m_solarSystem;
    core::ScriptRunner &m_scripts;
    Links m_links;
    // The target, the planets' row colours and the windows, created at their first showing.
    VisibilityTarget m_target;
    std::array<std::int32_t, 8> m_colours{};
    QPointer<VisibilityWindow> m_visibility;
    QPointer<PlanetVisibilityWindow> m_planets;
    QPointer<SunRiseSetWindow> m_sun;
    QPointer<MagnitudeHistogramWindow> m_histogram;
};

} // namespace qor::planning
