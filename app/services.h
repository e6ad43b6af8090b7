#pragma once
// The program's own services behind the start-up and timer hooks: the location lists, the
// observer site and the chart instant from the settings, the chart engine (view,
// computation, legends, folder checks) and the start arguments. The application fills
// every hook that a caller (a test, a later part of the program) has not set already.
#include "chart/compute/chartengine.h"
#include "chart/compute/chartlibrary.h"
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "chart/view/vurskytransforms.h"
#include "core/chartinstant.h"
#include "core/settings/locationlist.h"

#include <memory>

namespace qor::app {

class Application;

class ProgramServices {
public:
    explicit ProgramServices(Application &app);
    ~ProgramServices();

    // Fills the empty hooks of the application with these services.
    void wire();

    core::LocationList &locations() { return m_locations; }
    chart::ChartEngine &engine() { return *m_engine; }
    // The field-marker memory kept between runs.
    chart::FieldMarkerSizes &fieldMarkerSizes() { return m_fieldMarkerSizes; }

private:
    void showLegend(const chart::LegendTexts &texts);

    Application &m_app;
    core::LocationList m_locations;
    core::SystemClock m_clock;
    chart::VurSkyTransforms m_sky;
    chart::VurChartLibrary m_library;
    std::unique_ptr<chart::ChartEngine> m_engine;
    chart::FieldMarkerSizes m_fieldMarkerSizes;
};

} // namespace qor::app
