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

namespace qor::chart {

// Copies the PC clock, as UT, into the fixed date settings and leaves the PC clock
// (Date_PC_time 0): the machine's UT when Date_local_time is 1, the clock read in the
// zone Date_time_zone when it is 2, the clock as UT when 0; seconds rounded to whole
// (halves to even) and carried.
void FreezeChartDateAtPcClock(core::ParamStore &params, const vur::ObserverSite &site, const core::Clock &clock);

// The field of a field preset key of the secondary tool bar, radians ("global" reads the
// stored global field, "M1".."M3" the marker widths); false for any other key.
bool FieldPresetValue(const QString &key, float globalField, const chart::FieldMarkerSizes &sizes, float &field);

// A Julian day typed by the user, read as a double: a "," is taken as the decimal mark
// under a locale that writes ".", and "." under one that writes ","; false for a text that
// is not a number and for a negative value.
bool ReadJulianDayText(QString text, const QString &localeDecimalSeparator, double &julianDay);

// "yyyy/mm/dd hh:mm:ss" of a date rounded to the whole second, the carry taken into the
// minute, hour and day.
QString DayOfYearDateText(const vur::DateRecord &date);

struct ChartCommandHooks {
    // Recomputes the chart instant from the settings.
    std::function<void()> updateChartInstant;
    // Opens the field-marker dialog (modal).
    std::function<void()> openFieldMarkerDialog;
    // Shows the orbit view (modeless).
    std::function<void()> openOrbitView;
    // Shows the next legend block over the chart.
    std::function<void()> showNextLegend;
    // Repaints the chart picture without recomputing.
    std::function<void()> repaintChart;
    // Asks for a text (prompt, title); empty for an empty answer or Cancel.
    std::function<QString(const QString &prompt, const QString &title)> askText;
    // UI text by number.
    std::function<QString(int)> text;
    // The day number of a local date from the ephemeris script ("day_num_in_year"), empty
    // when the script failed (it has shown its own message).
    std::function<QString(const QString &dateText)> dayNumberInYear;
    // An information box.
    std::function<void(const QString &)> showInformation;
    // After a date change and its computation: the information of a current object that
    // moves with the date is brought up to date.
    std::function<void()> refreshTrackedObjectInfo;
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
    // Asks for a UT Julian day and fixes the chart date to it.
    void SetChartDateFromJulianDay(const QString &localeDecimalSeparator);
    // Fixes the chart date to a UT Julian day (not negative) and refreshes the chart.
    void SetChartDateToJulianDay(double julianDay);
    // Shows the day number in the year of the chart date (local time at the site).
    void ShowDayOfYear(const vur::DateRecord &chartDateUt);

private:
    void refreshAfterDateChange();

    core::ParamStore &m_params;
    chart::ChartEngine &m_engine;
    const chart::FieldMarkerSizes &m_sizes;
    const vur::ObserverSite &m_site;
    const core::Clock &m_clock;
};

} // namespace qor::chart
