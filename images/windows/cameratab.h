#pragma once
// The picture window's camera tab: connects a CCD camera (INDI by default), takes single and
// continuous exposures that are shown through the picture model, drives the cooler along
// ramps on a 3-second timer, and runs King's polar-alignment procedure. Every wait is a state
// machine moved by timer ticks, the camera's answers and the user's clicks: no handler waits,
// no event loop runs inside another, and every deadline is read on one monotonic clock.
#include "images/windows/picturewindow.h"
#include "telescope/camera/camera.h"
#include "telescope/camera/cameralogic.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qor::core {
class Messages;
class ParamStore;
class SoundOutput;
class UiTexts;
} // namespace qor::core

namespace qor::images {

class CameraTab : public QWidget {
    Q_OBJECT
public:
    CameraTab(PictureWindow &window, core::ParamStore &params, const core::UiTexts &texts, QWidget *parent = nullptr);
    ~CameraTab() override;

    // The acquisition information window and the program around the tab; unset: nothing.
    struct Hooks {
        std::function<void(const QString &)> log;                         // AddAcquisitionLog
        std::function<void(int button, int mode, const QString &)> setAction; // role and caption
        std::function<void(bool)> enableAction2;
        std::function<void(const QString &)> setKingTimer;
        std::function<void()> showInfoWindow;
        std::function<void()> showOptions; // modal
        // A signal of `count` tones of hz lasting ms, 100 ms apart; unset: the WAV of those
        // tones played through the desktop's sound layer.
        std::function<void(int hz, int ms, int count)> beep;
    };
    Hooks hooks;
    // The camera of the next connection; unset: the INDI camera of the settings.
    std::function<std::unique_ptr<telescope::Camera>()> makeCamera;
    // Where the signals' sound goes (not owned); unset: the desktop's sound player.
    core::SoundOutput *soundOutput = nullptr;
    // Milliseconds of the camera timer (3000) and of the longest wait for the link.
    int timerIntervalMs = 3000;
    int linkTimeoutMs = 15000;
    // Monotonic milliseconds from any origin, for every deadline and countdown of the tab;
    // unset: a steady clock. The time of day is never read.
    std::function<qint64()> clock;

    // The buttons of the acquisition window, by button (1, 2) and the role it had.
    void actionPressed(int button, int mode);

    void connectClicked();
    // Starts one exposure and returns; `done` is called once with true when the image was
    // saved and shown, false when it was refused, stopped, timed out or the camera was lost
    // (at once when the exposure cannot start). Never called once the tab is gone.
    void AcquireImage(bool fullFrame, int x, int y, int w, int h, bool keepThresholds, int low, int high,
                      std::function<void(bool acquired)> done = {});
    void acquireClicked();
    void continuousClicked();
    void stopClicked();
    void kingClicked();
    void kingClearClicked();
    void temperatureClicked();
    void cameraTick();
    void SetCameraControlsEnabled(bool enabled);
    void ResetTemperatureButton(int text);
    void ResetCameraToFullFrame();
    // The picture window closes: an exposure is stopped (and aborted in the camera), King's
    // procedure and continuous acquisition end, a connection not yet made is dropped. The
    // camera stays linked.
    void windowClosing();

    // The steps of King's procedure; Idle when none runs.
    enum class KingStep { Idle, FirstImage, FirstStar, Lapse, SecondImage, SecondStar, FirstSubFrame, Adjust, SubFrames };
    KingStep kingStep() const { return m_king.step; }
    // An exposure, a continuous run, King's procedure or a connection is under way.
    bool busy() const;

    // The King marks in the view's terms.
    std::vector<PictureView::OverlayMark> kingMarks(int imageWidth, int imageHeight, double twipsPerPixel) const;

    bool cameraConnected() const { return m_connected; }
    telescope::Camera *camera() const { return m_camera.get(); }
    QWidget *control(const QString &name) const;
    const telescope::CoolingState &cooling() const { return m_cooling.state; }
    bool continuousRunning() const { return m_continuousRunning; }
    QString acquiredImagePath() const;

    // King's results of the last run (pixels).
    struct KingPoint {
        double x = 0, y = 0;
    };
    KingPoint kingInitial, kingFinal, kingTarget;
    bool kingShowInitial = false, kingShowFinal = false, kingShowTarget = false;

signals:
    // A line was logged (also given to hooks.log).
    void logged(const QString &line);

private:
    struct ViewHold {
        double zoom = 1;
        int h = 0, v = 0;
    };
    ViewHold holdView() const;
    void restoreView(const ViewHold &hold);
    void log(const QString &line);
    void log(int text) { log(tx(text)); }
    QString tx(int text) const;
    void setAction(int button, int mode, int caption);
    void enableAction2(bool on);
    qint64 now() const;
    void beep(int hz, int ms, int count);
    void linkAnswered(bool linked);
    void filterTick();
    void finishConnect();
    void dropConnection();
    void disconnectCamera();
    void lostCamera();
    void cameraGone();
    void setCountdown(const QString &text);
    // The exposure machine: a tick every 50 ms until the image is ready, stopped, timed out or
    // the camera is lost; each end runs its visible steps, then the continuation.
    void exposureTick();
    void exposureCheckReady();
    void exposureReady();
    void exposureStopped();
    void exposureLost();
    // The camera's server went away while the camera was linked (no exposure running): the
    // disconnected state, then the box naming the server.
    void serverLost();
    void exposureTimedOut();
    void continuousNext();
    void continuousImageDone(bool ok);
    void continuousGap();
    void applyCoolingActions(const telescope::CoolingActions &a);
    telescope::CoolingOptions coolingOptions() const;
    void setButtonColour(const QColor &c);
    // King's machine: each step ends in a wait for an image, the user or the lapse.
    void kingImageDone(bool ok);
    void kingAwaitUser(KingStep step);
    void kingContinue();
    void kingCancel();
    void kingFirstStar();
    void kingLapseTick();
    void kingLapseOver();
    void kingSecondStar();
    void kingAdjusted();
    void kingNextSubFrame();
    void kingTimerFired();
    void kingFailed(bool fullFrame);
    void kingFinish();
    void kingEnd();
    void kingEndB();
    void warmTo(float w);

    PictureWindow &m_window;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    std::unique_ptr<telescope::Camera> m_camera;
    std::unique_ptr<core::SoundOutput> m_sound;
    telescope::CoolingMachine m_cooling;
    QTimer m_timer;
    QElapsedTimer m_steady;
    QLabel *m_tempLamp = nullptr, *m_powerLamp = nullptr;

    bool m_connected = false;
    QStringList m_filters;
    bool m_canSetTemperature = false;
    // Requests of the acquisition window and the Stop button.
    bool m_stopAcquisition = false, m_stopContinuous = false, m_continuousRunning = false;
    bool m_kingStopSubframe = false;
    int m_action1Role = 2, m_action2Role = 6;
    QString m_countdown;

    // The connection: the link asked, then the wheel's names awaited (at most 5 s).
    enum class LinkStep { Off, Linking, Filters };
    LinkStep m_linkStep = LinkStep::Off;
    int m_linkSerial = 0;
    qint64 m_filterDeadline = 0;
    QTimer m_filterTimer;

    struct Exposure {
        bool active = false;
        double seconds = 0, allowed = 0; // s
        qint64 start = 0;                // ms of the clock
        bool controlsWereEnabled = false;
        bool keep = false;
        int low = 0, high = 0;
        bool pausing = false; // the countdown's "0" held half a second
        std::function<void(bool)> done;
    };
    Exposure m_exp;
    QTimer m_exposureTimer;
    Exposure endExposure();

    struct Continuous {
        bool active = false;
        bool held = false;
        int low = 0, high = 0;
        ViewHold hold;
        bool lastOk = false;
    };
    Continuous m_cont;
    QTimer m_continuousTimer;

    struct KingRun {
        KingStep step = KingStep::Idle;
        double lapse = 600; // s
        qint64 t0 = 0;      // ms of the clock, before the first exposure
        QString shown;      // the lapse countdown's caption
        ViewHold hold, subHold;
        telescope::SubFrame frame;
        int low = 0, high = 0;
    };
    KingRun m_king;
    QTimer m_kingTimer;
};

} // namespace qor::images
