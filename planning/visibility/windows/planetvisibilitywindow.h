#pragma once
// fmPlanetVisibility: the planets' visibility chart of the chart's night with its rise,
// transit and set table; nine tick boxes switch its elements, the colour button edits the
// eight rows' colours, "E" exports one image per day of the chart's month. The date boxes,
// "+", "-" and "=" move the chart's date; a double click on a body's row adds the body to
// the visibility window's curves.
#include "planning/visibility/planetchart.h"

#include <QWidget>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::planning {

class GraphPicture;

struct PlanetVisibilityHooks {
    // The chart instant, site, ephemeris, body names and Moon picture of the running program.
    std::function<PlanetChartInput()> chartInput;
    // StepChartDateAndRedraw by one day: forward when true.
    std::function<void(bool forward)> stepChartDate;
    std::function<void()> usePcClockDate;
    // The shared colour dialog in mode 3 on a working copy of the eight colours.
    std::function<void(std::array<std::int32_t, 8> &colours)> editColours;
    // ShowVisibilityForObject(0, ...): the visibility window without an object target.
    std::function<void()> showVisibilityWindow;
    // The folder picker (empty: cancelled), the end and failure messages.
    std::function<QString(const QString &start)> chooseFolder;
    std::function<void(const QString &text)> information;
    std::function<void(const QString &text)> warning;
};

class PlanetVisibilityWindow : public QWidget {
    Q_OBJECT
public:
    // `colours`: PlanetVisibilityColours, owned by the program (read at start, written at exit).
    PlanetVisibilityWindow(core::ParamStore &params, const core::UiTexts &texts,
                           std::array<std::int32_t, 8> &colours, PlanetVisibilityHooks hooks,
                           QWidget *parent = nullptr);

    // ShowPlanetVisibilityWindow and RefreshPlanetVisibilityWindow.
    void ShowPlanetVisibilityWindow();
    void RefreshPlanetVisibilityWindow();

    void cmdPlanetVisibilityColors_Click();
    void cmdExport_Click();
    void cmdPlanetVisibilityClose_Click();
    // The chart's double click and button release, in twips of the chart picture.
    void chartDoubleClicked(float y);
    void chartMouseUp(float x, float y);

    int drawCount() const { return m_drawCount; }
    const PlanetChartResult &lastResult() const { return m_result; }
    GraphPicture *picture() const { return m_picture; }
    QTableWidget *table() const { return m_table; }
    // The chart for one day of the chart's month, as the export draws it.
    QImage drawForExport(int day);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void activate();
    void paintIfPending();
    PlanetChartResult draw(QImage &image, const PlanetChartInput &in);
    PlanetChartInput input(bool forExport);
    void storePosition();

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    std::array<std::int32_t, 8> &m_colours;
    PlanetVisibilityHooks m_hooks;
    GraphPicture *m_picture = nullptr;
    QLabel *m_moon = nullptr;
    QTableWidget *m_table = nullptr;
    std::array<QCheckBox *, 9> m_boxes{};
    QPushButton *m_export = nullptr, *m_colourButton = nullptr, *m_close = nullptr;
    PlanetChartResult m_result;
    bool m_redrawPending = false;
    bool m_controlsUpdating = true;
    int m_drawCount = 0;
};

} // namespace qor::planning
