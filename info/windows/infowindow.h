#pragma once
// fmInfo, the floating information window (three tabs: object details, large view,
// telescope circles with the countdown), and the renderer that copies an ObjectInfo into
// the main window's side panel. Both only show what BuildObjectInformation made.
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "info/objectinfo.h"
#include "vur/vurtypes.h"

#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAbstractButton;
class QTabWidget;
class QComboBox;

namespace qor::info {

// The main window's commands that the tool windows run from the keyboard: F2 Find, F3
// zoom in, F4 zoom out, F5 previous field, F6 next field.
struct MainCommandKeys {
    std::function<void()> find, zoomIn, zoomOut, previousField, nextField;
    // True when the key is one of the five (the command, when set, has run).
    bool run(int key) const;
};

// What the window asks of the rest of the program; an unset hook does nothing.
struct InfoWindowHooks {
    std::function<void(const QString &line)> appendToTextBuffer;
    MainCommandKeys keys;
    std::function<void()> centre, clearTarget, image, observations, visibility;
    // Every second while the details are shown: recompute the horizontal coordinates
    // (and move a followed body), then call showHorizontal / showInfo.
    std::function<void()> tick;
    // After Display_az_dms or Display_alt_dms was switched.
    std::function<void()> horizontalSettingChanged;
    std::function<void()> playSound;
    std::function<vur::DateRecord()> nowUt;          // the PC clock as UT
    std::function<vur::DateRecord()> chartInstant;   // UT
    std::function<vur::ObserverSite()> site;
    std::function<void(int uiText)> warning;         // MsgRes(text, 0)
};

class InfoWindow : public QWidget {
    Q_OBJECT
public:
    InfoWindow(core::ParamStore &settings, const core::UiTexts &texts, QWidget *parent = nullptr);

    // The object fields (ClearObjectInformation then the build).
    void showInfo(const ObjectInfo &info);
    void clearInfo();
    // The horizontal coordinates of the one-second update, written only when changed.
    void showHorizontal(const ObjectInfo &info);
    // Places the window beside the object (Info_auto_place): X, Y chart-plane coordinates.
    void placeBeside(float x, float y, const QRect &mainWindowFrame);

    bool countdownRunning() const { return m_countdownRunning; }
    // cmdGo while running: stops the countdown.
    void stopCountdown();
    // The countdown tick (run by the timer while tab 2 is shown).
    void countdownTick();
    // Close button and Escape.
    void closeWindow();
    // At exit: the place as on Close, the tab shown and the window marked to open again at
    // the next start (Info_displayed_at_launch 1); the window hides.
    void unloadWindow();

    InfoWindowHooks hooks;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // The close box closes it as its Close button does (its place stored).
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *box(const char *name);
    void applyActivation();
    void onTimer();
    void onGo();
    void onIn();

    core::ParamStore &m_settings;
    const core::UiTexts &m_texts;
    QTabWidget *m_tabs = nullptr;
    QPlainTextEdit *m_misc = nullptr;
    QLabel *m_lblRA = nullptr, *m_lblDE = nullptr, *m_lblName = nullptr, *m_lblMag = nullptr;
    QLabel *m_lblSpectral = nullptr, *m_lblTime = nullptr;
    QPushButton *m_toggleAz = nullptr, *m_toggleAlt = nullptr;
    QPushButton *m_center = nullptr, *m_clearTarget = nullptr, *m_image = nullptr, *m_obs = nullptr;
    QPushButton *m_go = nullptr;
    QComboBox *m_interval = nullptr;
    QLineEdit *m_countDown = nullptr;
    QTimer m_timer;
    bool m_countdownRunning = false;
    double m_countdownTarget = 0.0;
};

// The side-panel widgets of the main window (built by the chart-interaction code).
struct SidePanelWidgets {
    std::array<QLabel *, kPanelCellCount> captions{};
    std::array<QLineEdit *, kPanelCellCount> values{};
    std::array<QAbstractButton *, kPanelButtonCount> buttons{};
    QAbstractButton *moreDistanceInfo = nullptr;
};
// Copies the 34 cells, the button states and tips into the panel (null widgets skipped).
void RenderSidePanel(const ObjectInfo &info, const SidePanelWidgets &panel);

} // namespace qor::info
