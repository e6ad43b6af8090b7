#pragma once
// The Find window of the running program: its controller wired to the chart (EnsureVisible,
// selection by coordinates), the object information and the solar-system positions. The
// window is made hidden at start-up once the settings are read (or at its first use); the
// quick search runs through it unseen.
#include "core/wiring/hookslot.h"
#include "core/wiring/servicecontext.h"
#include "find/findcontroller.h"
#include "find/windows/findwindow.h"

#include <functional>
#include <memory>

namespace qor::chart {
class ArtificialSatellites;
class ChartEngine;
struct AsterismTable;
struct ExtendedObjectTable;
struct SolarSystemPositions;
} // namespace qor::chart

namespace qor::core {
class ScriptRunner;
}

namespace qor::info {
class DeepSkyNames;
}

namespace qor::find {

class FindService {
public:
    // What the Find window calls in the rest of the program.
    struct Links {
        // The information window is shown.
        std::function<bool()> informationWindowShown;
        // The chart's object at a position (J2000, radians) becomes the current object.
        std::function<bool(float ra, float de)> selectObjectByCoordinates;
        // The information of the chart's current object is shown.
        std::function<void()> showCurrentObjectInformation;
        // A found position without an object: the chart's current object is forgotten and the
        // position shown in the information.
        std::function<void(float ra, float de)> showFoundPosition;
        // The solar system's positions at the chart instant.
        std::function<const chart::SolarSystemPositions &()> solarSystemPositions;
        // The quick search's asteroids and comets (pass 0 equal names, 1 contained names).
        std::function<bool(const QString &lowerText, int pass, double &ra, double &dec)> asteroidComet;
        // The chart's deep-sky filter is on; the data folder's messages are shown.
        std::function<bool()> deepSkyFilterActive = {};
        std::function<bool()> dataFolderWarningsOn = {};
        // The chart's named places the quick search looks through, read at each search: the
        // extended objects (loaded after the first chart), the asterisms (read at their first
        // drawing) and the artificial satellites (placed by each computation).
        const chart::ExtendedObjectTable &extendedObjects;
        const chart::AsterismTable &asterisms;
        const chart::ArtificialSatellites &satellites;
    };
    // The hooks it answers.
    struct Entries {
        core::HookSlot<void()> loadFieldFindInfoWindows; // the start-up step that makes the window
    };

    // `deepSkyNames` is the deep-sky name table of the object information; `scripts` runs the
    // Gaia search. The window's lists are made when the window is (the start-up step that
    // loads it, or its first use), from the tables as they stand then, and follow them at
    // each activation and each quick search.
    FindService(const core::ServiceContext &context, chart::ChartEngine &engine, core::ScriptRunner &scripts,
                info::DeepSkyNames &deepSkyNames, Links links);
    ~FindService();

    void wire(const Entries &entries);

    // The main window's Find command: shows the window.
    void ShowFindWindow();
    // The quick search of another place (side panel, observations window).
    void QuickSearch(const QString &text);

    FindController &controller() { return *m_controller; }
    FindWindow &window();

private:
    core::ServiceContext m_ctx;
    Links m_links;
    std::unique_ptr<FindController> m_controller;
    std::unique_ptr<FindWindow> m_window;
};

} // namespace qor::find
