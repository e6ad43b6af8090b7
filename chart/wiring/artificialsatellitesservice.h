#pragma once
// Artificial satellites in the running program: the positions computed with each chart
// computation while they are displayed, their layer on the chart, the list window of the
// File menu and the display switch of the View menu and the tool bar.
#include "chart/solarsystem/artificialsatellites.h"
#include "core/wiring/servicecontext.h"

#include <functional>

namespace qor::core {
class ScriptRunner;
}

namespace qor::chart {

class ChartEngine;
struct PainterHooks;

class ArtificialSatellitesService {
public:
    // What the service tells the rest of the program.
    struct Links {
        // The number of satellite files listed after each computation (the one-second
        // timer's periodic refresh needs at least one).
        std::function<void(int count)> fileCountChanged;
    };

    // The positions come from the Python helper through `scripts`; the layer is drawn through
    // `painterHooks`.
    ArtificialSatellitesService(const core::ServiceContext &context, ChartEngine &engine, core::ScriptRunner &scripts,
                                PainterHooks &painterHooks, Links links);

    ArtificialSatellites &satellites() { return m_satellites; }
    // Called when an answer of the script has replaced the positions (before the chart is
    // drawn again with them).
    std::function<void()> positionsReplaced;
    // "ArtificialSatellitesMenuItem" (the list window), "ArtSatMenuItem" and "artsat" (the
    // display switch); false for any other entry.
    bool command(const QString &entry);
    void openWindow();

private:
    void toggleDisplay();
    void showDisplayState();

    core::ServiceContext m_ctx;
    ChartEngine &m_engine;
    Links m_links;
    ArtificialSatellites m_satellites;
};

} // namespace qor::chart
