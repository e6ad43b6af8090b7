#pragma once
// The magnitude controls of the legend row: the star and deep-sky indicator pictures
// (picStarMagFilter, picDeepSkyMagFilter), the two half-magnitude buttons cmdMagAdjust(0)
// and (1), and the sliders sldSizeShift and sldLUT. The rules live in
// chart/interaction/magnitudecontrols; this file owns the widgets and their events.
#include "chart/interaction/magnitudecontrols.h"
#include "core/wiring/servicecontext.h"

#include <QObject>
#include <functional>

class QLabel;
class QPushButton;
class QSlider;
class QWidget;

namespace qor::chart {

class MainChartSurface;

class MagnitudeBar : public QObject {
public:
    // What the bar asks of the rest of the program.
    struct Links {
        // The tip of a button, hidden after one second (the chart's shared pop-up).
        std::function<void(const QString &text, QWidget *below)> showTip;
        // The deep-sky filter of the chart is on.
        std::function<bool()> deepSkyFilterActive;
        // The user catalogues are shown (IsUserCatalogueDisplayed).
        std::function<bool()> userCataloguesShown;
    };

    // Its widgets join the main window's legend row (none when the window has no such row).
    MagnitudeBar(const core::ServiceContext &context, ChartEngine &engine, MainChartSurface &surface, Links links);

    MagnitudeControls &controls() { return m_controls; }
    // The options dialog on a tab (0 "Etoiles", 1 "Ciel prof."); the program's wiring fills it,
    // and unset is said as a fault of the program ("Erreur interne").
    std::function<void(int tab)> openOptions;

    // Both indicators redrawn from the last computation (the chart's paint calls it).
    void refreshIndicators();
    // The sliders take their settings (the legend layout does it when they are shown).
    void showSettings();
    // ArrangeLegends on the window's present width: the date labels, the Moon picture, the
    // sliders, the buttons, the clock labels and the cursor-position box at their places,
    // each shown only where it fits left of that box (the sliders then set from their
    // settings). The main window's resize runs it.
    void arrangeLegends();

    QLabel *starIndicator() const { return m_star; }
    QLabel *deepSkyIndicator() const { return m_deepSky; }
    QPushButton *button(int index) const { return m_buttons[index]; }
    QSlider *lutSlider() const { return m_lut; }
    QSlider *sizeShiftSlider() const { return m_sizeShift; }
    // The LED shown by each indicator (1 green … 5 dark red).
    int starLed() const { return m_starLed; }
    int deepSkyLed() const { return m_deepSkyLed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // mayShow false: places and sizes only, and what no longer fits is hidden.
    void arrange(bool mayShow);
    void setLed(QLabel *box, int &shown, Led led);
    void chartFocus();

    core::ServiceContext m_ctx;
    ChartEngine &m_engine;
    MainChartSurface &m_surface;
    Links m_links;
    MagnitudeControls m_controls;
    QLabel *m_star = nullptr;
    QLabel *m_deepSky = nullptr;
    QPushButton *m_buttons[2] = {};
    QSlider *m_lut = nullptr;
    QSlider *m_sizeShift = nullptr;
    QWidget *m_row = nullptr;
    int m_starLed = 0, m_deepSkyLed = 0;
};

} // namespace qor::chart
