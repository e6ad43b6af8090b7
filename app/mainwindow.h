#pragma once
// fmMainWindow: menus and context menus built from the caption table, the two tool bars,
// the chart picture picMap, the legend and clock labels, the status line txtLegend and the
// four timers. The decisions live in the application context and the logic files.
#include "app/constants.h"
#include "chart/windows/mainchartsurface.h"
#include "core/messages.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <memory>

class QLabel;
class QLineEdit;
class QComboBox;
class QMenu;
class QAction;
class QToolBar;

namespace qor::chart {
class ChartPicture;
}

namespace qor::app {

class Application;
class MainCommands;
struct InterfaceState;

class MainWindow : public QMainWindow, public core::StatusLine, public chart::MainChartSurface {
    Q_OBJECT
public:
    explicit MainWindow(Application &app, QWidget *parent = nullptr);
    ~MainWindow() override;

    core::StatusText &status() { return m_status; }
    chart::ChartPicture *picMap() const { return m_picMap; }
    // The chart surface of the chart's widgets and services.
    QWidget *surfaceWindow() override { return this; }
    QWidget *chartPicture() const override;
    QImage &chartBuffer() override;
    // Where the integrated side panel goes (hidden until one is installed).
    QWidget *sidePanelHost() const { return m_sidePanelHost; }

    // Menu entries, menus and tool-bar buttons by name (nullptr when there is none).
    QAction *entry(const QString &name) const { return m_entries.value(name); }
    QMenu *menu(const QString &name) const { return m_menus.value(name); }
    QAction *button(const QString &key) const { return m_buttons.value(key); }
    QLabel *label(const QString &name) const;
    QLineEdit *legendBox(const QString &name) const;
    QComboBox *timeIncrementList() const { return m_cmbTimeIncrType; }
    QLineEdit *timeIncrementValue() const { return m_txtTimeIncr; }
    QToolBar *mainToolBar() const { return m_tbMain; }
    QToolBar *secondaryToolBar() const { return m_tbSecondary; }
    QLineEdit *fieldValueBox() const { return m_txtFieldVal; }
    QLineEdit *rotationBox() const { return m_txtRot; }
    // Every command of the menus, context menus and tool bars.
    MainCommands &commands() { return *m_commands; }
    // Shows the tool bars from their settings and keeps the chart's size when one was just
    // switched (the window grows or shrinks), then arranges the legends. The side panel
    // under the bars is stacked by its own layouts.
    void positionToolBars(bool changeMain, bool changeSecondary);
    // The rotation box: enabled with the rotation (empty for 0) in a field view, else
    // disabled and empty.
    void setRotationBox(bool fieldView, float rotation);

    // Start-up steps that act on the window.
    void applyCaptions();        // every designed caption replaced by its UI text
    void applyMenuVisibility();  // visibility of a few entries at start
    void applyInterfaceState(const InterfaceState &state);
    void fillTimeIncrement(int value, int selection);
    void applyLegendBoxes(bool fieldSquare);
    void setToolBarsVisible(bool main, bool secondary);

    // Writes a label's caption only when it changes (no flicker every second).
    void setClockLabels(const QString &date, const QString &jd, const QString &st);
    // Gives the clock labels the width of their widest texts before the first layout: a
    // label growing with its first text would widen a window kept at its smallest width
    // and make the chart be computed again.
    void reserveClockLabels(const QString &date, const QString &jd, const QString &st);
    void setDateLabelColours(Colour background, Colour text, bool buttonFace);
    void applyNightLabelColours(bool nightOn, int datePcTime, int timeDisplayLocalTime);

    // Timers.
    QTimer &tmrSecond() { return m_tmrSecond; }
    QTimer &tmrMinute() { return m_tmrMinute; }
    QTimer &tmrBlink() { return m_tmrBlink; }
    QTimer &tmrFastPlanet() { return m_tmrFastPlanet; }
    // The solar-system drawing schedules a delayed redraw (10 or 30 s) or cancels it.
    void scheduleFastPlanet(int intervalMs);
    void cancelFastPlanet();

    // Form-level flags of the layout.
    std::int16_t SuppressResize = 0;
    float SavedWindowWidth = 0;
    float SavedWindowHeight = 0;

    // core::StatusLine
    void setStatusText(const QString &text) override;
    void setStatusColour(std::uint32_t colour) override;
    void beep() override;
    void repaintStatus() override;

    // From the first chart computation on, a new size of the chart picture fits the chart
    // to it (projection scale, computation, redraw), except while SuppressResize is -1.
    // The chart was just computed for the picture's present size.
    void setChartReady(bool ready);
    // Lays the window out at its present size before it is first shown, so that the chart
    // picture has its real size for the first chart.
    void settleLayout();
    // Fits the chart once to the picture when the picture's size changed while resizes
    // were suppressed (the first show).
    void fitChartIfResized();

    // The exit commands: this window's close request, which unloads every other window
    // first. A second exit while the first one runs (its questions open) does nothing: only
    // the user's answer ends the first.
    void exitProgram(bool withoutSaving);
    // True from the first close request on (settings being written, questions open).
    bool isClosing() const { return m_closing; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenus();
    void buildToolBars();
    void buildLegend();
    void onEntry(const QString &name);
    void layoutAfterResize();
    // Closes every other shown window, and every hidden one holding unsaved edits.
    void closeOtherWindows();
    void fitChartToPicture();

    Application &m_app;
    core::StatusText m_status;
    chart::ChartPicture *m_picMap = nullptr;
    QWidget *m_sidePanelHost = nullptr;
    QLabel *m_txtLegend = nullptr;
    QToolBar *m_tbMain = nullptr;
    QToolBar *m_tbSecondary = nullptr;
    QLineEdit *m_txtTimeIncr = nullptr;
    QLineEdit *m_txtFieldVal = nullptr;
    QLineEdit *m_txtRot = nullptr;
    std::unique_ptr<MainCommands> m_commands;
    QComboBox *m_cmbTimeIncrType = nullptr;
    QHash<QString, QAction *> m_entries;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_buttons;
    QHash<QString, QWidget *> m_legendWidgets;
    QTimer m_tmrSecond;
    QTimer m_tmrMinute;
    QTimer m_tmrBlink;
    QTimer m_tmrFastPlanet;
    bool m_closing = false;
    bool m_chartReady = false;
    QSize m_fittedSize; // the picture size the chart was last fitted to
};

} // namespace qor::app
