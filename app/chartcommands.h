#pragma once
// The chart commands of the main window that exist so far: zoom, the view history, the
// field presets of the secondary tool bar, the time steps ("+", "-", "=" and the buttons
// incrPlus, incrMinus, incrEqual), the field-marker dialog and the legend key "²". Each
// change ends in the chart engine's refresh.
#include "chart/compute/chartengine.h"
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "core/chartinstant.h"

#include <QString>
#include <functional>

namespace qor::app {

// Copies the PC clock, as UT, into the fixed date settings and leaves the PC clock
// (Date_PC_time 0): the machine's UT when Date_local_time is 1, the clock read in the
// zone Date_time_zone when it is 2, the clock as UT when 0; seconds rounded to whole
// (halves to even) and carried.
void FreezeChartDateAtPcClock(core::ParamStore &params, const vur::ObserverSite &site, const core::Clock &clock);

// The field of a field preset key of the secondary tool bar, radians ("global" reads the
// stored global field, "M1".."M3" the marker widths); false for any other key.
bool FieldPresetValue(const QString &key, float globalField, const chart::FieldMarkerSizes &sizes, float &field);

struct ChartCommandHooks {
    // Recomputes the chart instant from the settings.
    std::function<void()> updateChartInstant;
    // Opens the field-marker dialog (modal).
    std::function<void()> openFieldMarkerDialog;
    // Shows the next legend block over the chart.
    std::function<void()> showNextLegend;
    // Repaints the chart picture without recomputing.
    std::function<void()> repaintChart;
};

class ChartCommands {
public:
    ChartCommands(core::ParamStore &params, chart::ChartEngine &engine, const chart::FieldMarkerSizes &sizes,
                  const vur::ObserverSite &site, const core::Clock &clock);

    ChartCommandHooks hooks;

    // A menu entry or tool-bar button by name; false when it is not a chart command.
    bool Run(const QString &entry);
    // A character typed on the chart; false when it is not one of these commands.
    bool KeyCharacter(QChar c);

    // One time step of Time_increment_val units (forward -1: forward; unit -1: the setting
    // Time_increment), leaving the PC clock first when the chart follows it.
    void StepChartDateAndRedraw(std::int16_t forward, std::int16_t unit, std::int16_t count);
    // Back to the PC clock; nothing when the chart already follows it.
    void UsePCClockDate();

private:
    void refreshAfterDateChange();

    core::ParamStore &m_params;
    chart::ChartEngine &m_engine;
    const chart::FieldMarkerSizes &m_sizes;
    const vur::ObserverSite &m_site;
    const core::Clock &m_clock;
};

} // namespace qor::app
