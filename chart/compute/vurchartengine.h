#pragma once
// The chart engine as the program runs it: on the computation library's chart entry points
// and coordinate conversions. The main window owns one and wires its hooks.
#include "chart/compute/chartengine.h"
#include "chart/compute/chartlibrary.h"
#include "chart/view/vurskytransforms.h"

namespace qor::chart {

class VurChartEngine {
public:
    explicit VurChartEngine(ChartEngineContext context) : engine(context, m_library, m_sky) {}
    VurChartEngine(const VurChartEngine &) = delete;
    VurChartEngine &operator=(const VurChartEngine &) = delete;

private:
    VurChartLibrary m_library; // constructed before the engine that refers to them
    VurSkyTransforms m_sky;

public:
    ChartEngine engine;
};

} // namespace qor::chart
