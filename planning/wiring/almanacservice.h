#pragma once
// The almanac's windows on the running program: the ephemeris window (loaded hidden at
// start-up, shown by its menu entry and tool-bar button), the Moon phases, the planet
// positions and the trajectory settings.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "planning/ephemeris/planetpositions.h"

#include <QPointer>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace qor::core {
class OrbitalElementTable;
}
namespace qor::chart {
class ChartEngine;
class Solsys;
} // namespace qor::chart
namespace qor::info {
struct DateTimeExchange;
}

namespace qor::planning {

class EphemerisWindow;
class MoonPhasesWindow;
class PlanetPositionsWindow;
class TrajectoryDialog;
struct EphemerisWindowHooks;

class AlmanacService {
public:
    // What the service calls in the rest of the program.
    struct Links {
        // The asteroids and comets of the ephemerides, and the element database's two flags
        // of lists to make again.
        core::OrbitalElementTable &elements;
        std::function<std::array<std::int16_t, 2> &()> listsStale;
        // The planet positions' 18 colours: the program's table, written back at exit.
        PlanetPositionColourTable &planetPositionColours;
        // The modal date and time dialog.
        std::function<bool(info::DateTimeExchange &)> editDateTime;
        // The save dialog of the command table (title, filter, start folder); "" cancelled.
        std::function<QString(const QString &title, const QString &filter, const QString &folder)> saveFileDialog;
        // The page set-up (print mode), then a printer for one job.
        std::function<bool()> pageSetup;
        std::function<std::unique_ptr<QPrinter>()> printer;
        // The chart's instant read again from the settings.
        std::function<void()> updateChartInstant;
        // The tool bar's trajectories button pressed.
        std::function<void()> pressPathsButton;
        // The interface font of the settings applied to a dialog.
        std::function<void(QWidget *)> applyInterfaceFont;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> loadEphemeris; // start-up step
        // The command table's entries.
        core::HookSlot<void()> ephemerides;
        core::HookSlot<bool()> moonPhasesLoaded;
        core::HookSlot<void()> moonPhasesRedraw;
        core::HookSlot<void()> moonPhases;
        core::HookSlot<void()> planetPositions;
        core::HookSlot<void()> solarSystemTrajectories;
    };

    // `engine` is centred and computed again on a day of the Moon phases; `solarSystem`
    // gives the theory, its years and the Sun's distance.
    AlmanacService(const core::ServiceContext &context, chart::ChartEngine &engine, const chart::Solsys &solarSystem,
                   Links links);
    ~AlmanacService();

    // Fills the hooks; without a main window the windows stay closed (nothing is filled).
    void wire(const Entries &entries);

private:
    EphemerisWindowHooks ephemerisHooks();
    bool editDate(double &julianDay, bool boxHadDay);
    void makeEphemeris();
    void showMoonPhases();
    void showPlanetPositions();
    void showTrajectories();

    const core::ServiceContext &m_context;
    chart::ChartEngine &m_engine;
    const chart::Solsys &m_solarSystem;
    Links m_links;
    QPointer<EphemerisWindow> m_ephemeris;
    QPointer<MoonPhasesWindow> m_moon;
    QPointer<PlanetPositionsWindow> m_positions;
    QPointer<TrajectoryDialog> m_trajectories;
};

} // namespace qor::planning
