#pragma once
// The hand controller: the tool window that connects and disconnects the mount, shows the
// clock and the polled position, drives the mount with the direction pad at three speeds,
// slews and calibrates on typed coordinates, parks, homes, moves the focuser and lists the
// mount layer's messages. The connection, the poll and the queue belong to the mount layer;
// hiding the window changes nothing of them.
#include "core/settings/paramstore.h"
#include "telescope/mount/linkwatch.h"
#include "telescope/mount/mountcontrol.h"
#include "telescope/mount/telescopetrace.h"
#include "telescope/windows/telescopemodels.h"

#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

// A pad button: a picture that reports presses, releases and clicks of the left button.
class PadPicture : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void pressed();
    void released();
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The sixteen pad looks, drawn at `size` pixels: arrows with their shafts (0 left, 1 right,
// 2 up, 3 down), 4 and 5 padlocks (closed when on, open when off; the vertical and the
// horizontal lock of the pad look alike), 6 tracking ("play" in a ring), 7 stop (a square);
// On looks are lit. 8 is the main window's switch (two windows).
QPixmap PadLook(int look, bool on, int size);

struct HandControllerParts {
    core::ParamStore &params;
    core::Messages &messages;
    const core::UiTexts &texts;
    TelescopeState &state;
    PadState &pad;
    MountControl &control;
    TelescopeTrace &trace;
};

struct HandControllerHooks {
    // Starts the connection of Telescope_type; the outcome comes through
    // mountConnectionChanged().
    std::function<void()> connectMount;
    std::function<void()> disconnectMount;
    // Asks whether the INDI server answers; the answer comes later, from the event loop, and
    // not at all once `context` is gone.
    std::function<void(QObject *context, std::function<void(bool)> answer)> indiAvailable;
    // Says that the server just asked did not answer: the box names it and what happened
    // (unset: UI text 5775 alone).
    std::function<void()> serverSilent;
    // The serial dispatcher (park and home of OnStep, the Gemini park state 2005).
    std::function<int(int code, const TelescopeCommandArgs &)> serialCommand;
    // The INDI dispatcher: the park toggle (901) is not routed through TelescopeCommand.
    std::function<int(int code, const TelescopeCommandArgs &)> indiCommand;
    // The last Gemini reply text ("" while none arrived).
    std::function<QString()> pulsarReply;
    // Empties the park-state reply before a query, so that only a fresh answer counts.
    std::function<void()> clearPulsarReply;
    std::function<vur::ObserverSite()> site;
    std::function<QDateTime()> now; // the PC clock
    // The present instant in UT as the whole program takes it from the PC clock (the chart's
    // rule, core::PcClockUt); unset: the PC clock through Date_local_time and the site's zone.
    std::function<vur::DateRecord()> utNow;
    std::function<void()> openOptions;
    std::function<void()> openSetup;
    std::function<void()> openTracking;
    // -1 this window closes, 0 its main-window switch was clicked.
    std::function<void(int mode)> mainWindowVisibility;
    std::function<bool()> mainWindowVisible;
    std::function<void()> hideFlipMessage;
    std::function<void(bool)> mainBusy;
    double twipsPerPixel = 15.0;
};

class HandController : public QWidget {
    Q_OBJECT
public:
    HandController(HandControllerParts parts, HandControllerHooks hooks, QWidget *parent = nullptr);
    ~HandController() override;

    // The only entry points of the connection, whoever asks.
    void cmdConnect_Click();
    void cmdDisconnect_Click();
    // The mount layer's outcome of a connect, or a connection lost.
    void mountConnectionChanged(bool connected);
    // The position display of the mount layer (command 304).
    void showPosition(const PositionDisplay &display);
    void focuserPosition(const QString &text);
    void parkLamp(const QColor &colour);
    // The INDI mount's park state: 1 parked (red), 0 not parked (green), -1 unknown (grey).
    void parkState(int state);
    void queueLamp(const QColor &colour);
    // What the mount layer knows of the position: the status lamp green while it is fresh or
    // awaited, amber when stale, red when lost; the read-outs greyed unless fresh.
    void linkHealth(LinkHealth health);

    void ApplyFormFactor(int f);
    // The interface-dependent controls of Telescope_type and the controller.
    void ApplyAvailability();
    void EnableHandControllerControls(bool disable, bool wholeWindow);
    void setPadLabel(int index, const QString &text); // Alpha +, Alpha -, Delta +, Delta -
    void setAlphaCaption(bool hourAngle);
    void setTimeLegend(bool ut);
    void setCalibrationAlphaTexts(const std::array<QString, 3> &texts);
    void clockTick();
    void emergencyStop();
    void closeWindow();
    // The program's exit: the window's place and the last positions stored, the window hidden
    // (its owner deletes it later).
    void unload();

    bool busyFlow() const { return m_flowTimer.isActive(); }
    double currentSiderealTime() const { return m_siderealTime; }
    double siderealTimeAtConnection() const { return m_siderealAtConnection; }
    QTimer &clockTimer() { return m_clock; }

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void unwired(const QString &caption) const;
    struct Place {
        int left, top, width, height;
    };
    QWidget *place(QWidget *w, QWidget *parent, const char *name, Place twips);
    int px(double twips) const;
    void move(QWidget *w, int left, int top);
    void fitCaptions();
    void growBy(QWidget *w, int extra);
    void build();
    void captions();
    void tooltips();
    void startUp();
    void setButtonsConnected(bool connected);
    void startConnection(int telescopeType);
    void showConnected();
    vur::DateRecord utNow() const;
    void saveHandControllerPositions();
    void loadHandControllerPositions();
    void setPicture(int button, bool on);
    void press(int button);
    void release(int button);
    void toggleLock(int button);
    void speedChosen(bool alpha, int mode, int message);
    void speedLink(bool ticked);
    void padLockReleased();
    void calibrateOrSlew(int mode);
    void parkToggle();
    void pulsarStep();
    void endFlow(int failure);
    void confirmSerial(int question, int title, int code);
    void focusGoto();
    void messageListChanged(const QStringList &lines);
    QString ui(int n) const;
    bool confirm(int question, int title);

    HandControllerParts m_p;
    HandControllerHooks m_hooks;
    QTimer m_clock;
    QTimer m_flowTimer;
    double m_siderealTime = 0.0;
    double m_siderealAtConnection = 0.0;
    bool m_connecting = false;
    bool m_checkingServer = false; // the INDI server is asked before the connection
    bool m_connected = false;
    LinkHealth m_health = LinkHealth::Waiting;
    vur::DateRecord m_ut; // UT of the last clock tick
    int m_bottomMargin = 0;
    TargetTexts m_lastAccepted;

    // Gemini park toggle running as a flow of one-second (or two-second) steps.
    enum class Flow { None, Query, Unpark, Park } m_flow = Flow::None;
    qint64 m_flowDeadline = 0;
    QElapsedTimer m_flowClock;

    std::map<QString, QWidget *> m_named;
    std::map<QWidget *, QRect> m_placed; // geometry from the twips table, before captions widen it
    std::array<PadPicture *, 15> m_pad{};
    std::array<QLabel *, 4> m_padLabels{};
    std::array<QRadioButton *, 3> m_alphaSpeed{}, m_deltaSpeed{}, m_calibKind{}, m_formFactor{};
    std::array<QRadioButton *, 2> m_focusSpeed{};
    std::array<QLineEdit *, 6> m_target{};
    QGroupBox *fraDisplayAlpha = nullptr, *fraDisplayDelta = nullptr, *fraDisplayAzimut = nullptr,
              *fraEquatorialCoordinates = nullptr, *fraLocalCoordinates = nullptr, *fraDisplayTime = nullptr,
              *fraControl = nullptr, *fraModeAlpha = nullptr, *fraModeDelta = nullptr, *fraCalibration = nullptr,
              *fraCalibrAlpha = nullptr, *fraCalibrDelta = nullptr, *fraFocus = nullptr, *fraMessages = nullptr,
              *fraFormFactor = nullptr;
    QLabel *lblDisplay[6] = {};
    QLabel *shpAlphaMinus = nullptr, *shpDeltaMinus = nullptr, *lblAzimutTelescope = nullptr;
    QLabel *lblTrkHa = nullptr, *lblTrkRa = nullptr, *lblTrkDe = nullptr, *lblTrkAz = nullptr, *lblTrkHe = nullptr,
           *lblTrkAm = nullptr, *lblTrkDate = nullptr, *lblTimeUT = nullptr, *lblTorUT = nullptr,
           *lblTimeST = nullptr, *lblControlTracking = nullptr, *lblFocusIntra = nullptr, *lblFocusExtra = nullptr;
    QLabel *shpTelescopeStatus = nullptr, *shpQueue = nullptr, *shpParkStatus = nullptr, *shpWindowAlone = nullptr;
    QLabel *lblTelescopeStatus = nullptr, *lblQueue = nullptr, *lblCalibr[3] = {};
    PadPicture *imgWindowAlone = nullptr;
    QPushButton *cmdConnect = nullptr, *cmdDisconnect = nullptr, *cmdEmergencyStop = nullptr, *cmdClose = nullptr,
                *cmdOptions = nullptr, *cmdSetup = nullptr, *cmdCalib = nullptr, *cmdSlew = nullptr,
                *cmdTracking = nullptr, *cmdParkUnpark = nullptr, *cmdPark = nullptr, *cmdUnpark = nullptr,
                *cmdSetPark = nullptr, *cmdHome = nullptr, *cmdSetHome = nullptr, *cmdFocusGoto = nullptr,
                *cmdFocusZeroOrStop = nullptr, *cmdMessagesDelete = nullptr, *cmdMessagesClear = nullptr;
    QCheckBox *chkCenteringMini = nullptr, *chkSpeedLink = nullptr, *chkControlUnGear = nullptr;
    QLineEdit *txtFocusGet = nullptr, *txtFocusSet = nullptr;
    QListWidget *lstMessages = nullptr;
    bool m_filling = false;
};

} // namespace qor::telescope
