#pragma once
// The legend strip's labels and picture under the chart, clicked: the view-type labels
// switch to the other view, the date and place labels open the options on their tab, a
// Shift release on the Julian-day or sidereal-time label copies it, and the Moon-phase
// picture selects the Moon or the Sun, opens the options on the solar system's tab, the
// sunrise and sunset window or the Moon phases.
#include "core/wiring/servicecontext.h"

#include <QObject>
#include <cstdint>
#include <functional>

namespace qor::chart {

class MainChartSurface;

class LegendClicks : public QObject {
public:
    // What the clicks reach besides the command table.
    struct Links {
        // The chart's keyboard owner becomes the chart (its FocusOwner); unset without the
        // chart's mouse.
        std::function<void()> chartOwnsKeyboard;
        // The solar-system body (library number) selected on the chart and its information
        // shown; unset without the chart's mouse.
        std::function<void(std::int16_t body)> selectSolarSystemBody;
        // The options dialog on a tab.
        std::function<void(int tab)> showOptions;
    };

    // Installs itself on the labels of the main window's legend strip; the window owns it.
    LegendClicks(const core::ServiceContext &context, MainChartSurface &surface, Links links);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void moonPicture(Qt::MouseButton button, int shift);
    void chartTakesFocus();

    core::ServiceContext m_ctx;
    MainChartSurface &m_surface;
    Links m_links;
};

} // namespace qor::chart
