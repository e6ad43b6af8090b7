#pragma once
// Artificial satellites in the running program: the positions computed with each chart
// computation while they are displayed, their layer on the chart, the list window of the
// File menu and the display switch of the View menu and the tool bar.
#include "chart/solarsystem/artificialsatellites.h"

namespace qor::core {
class ScriptRunner;
}

namespace qor::chart {
class ChartEngine;
struct PainterHooks;
} // namespace qor::chart

namespace qor::app {

class Application;

class ArtificialSatellitesService {
public:
    ArtificialSatellitesService(Application &app, chart::ChartEngine &engine, core::ScriptRunner &scripts,
                                chart::PainterHooks &painterHooks);

    chart::ArtificialSatellites &satellites() { return m_satellites; }
    // "ArtificialSatellitesMenuItem" (the list window), "ArtSatMenuItem" and "artsat" (the
    // display switch); false for any other entry.
    bool command(const QString &entry);
    void openWindow();

private:
    void toggleDisplay();
    void showDisplayState();

    Application &m_app;
    chart::ChartEngine &m_engine;
    chart::ArtificialSatellites m_satellites;
};

} // namespace qor::app
