#pragma once
// The chart engine as the program runs it: on the computation library's chart entry points
// and coordinate conversions. The main window owns one and wires its hooks.
#include "chart/compute/chartengine.h"
#include "chart/compute/chartlibrary.h"
#include "chart/view/vurskytransforms.h"

namespace qor::chart {

class VurChartEngine {
public:
    explicit VurChartEngine(ChartEngineContext context) : engine(context, m_library, m_sky)
    {
        // The folder checks of the menu, the options and the commands ask the readers the
        // chart reads with.
        engine.folderChecks().readsCatalogue = [this](std::int16_t code, const vur::ChartRequest &request) {
            return m_library.ReadsStarCatalogue(code, request);
        };
    }
    VurChartEngine(const VurChartEngine &) = delete;
    VurChartEngine &operator=(const VurChartEngine &) = delete;

private:
    VurChartLibrary m_library; // constructed before the engine that refers to them
    VurSkyTransforms m_sky;

public:
    ChartEngine engine;
};

} // namespace qor::chart
