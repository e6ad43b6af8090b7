#pragma once
// The picture window's camera tab: connects a CCD camera (INDI by default), takes single and
// continuous exposures that are shown through the picture model, drives the cooler along
// ramps on a 3-second timer, and runs King's polar-alignment procedure. Every wait lets the
// window's events run and measures time on a monotonic clock.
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

    // The buttons of the acquisition window, by button (1, 2) and the role it had.
    void actionPressed(int button, int mode);

    void connectClicked();
    bool AcquireImage(bool fullFrame, int x, int y, int w, int h, bool keepThresholds, int low, int high);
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
    void wait(int ms);
    void beep(int hz, int ms, int count);
    void disconnectCamera();
    void lostCamera();
    void applyCoolingActions(const telescope::CoolingActions &a);
    telescope::CoolingOptions coolingOptions() const;
    void setButtonColour(const QColor &c);
    bool waitForUser(); // King: true on Continue, false on Cancel
    void kingEnd();
    void warmTo(float w);

    PictureWindow &m_window;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    std::unique_ptr<telescope::Camera> m_camera;
    std::unique_ptr<core::SoundOutput> m_sound;
    telescope::CoolingMachine m_cooling;
    QTimer m_timer;
    QLabel *m_tempLamp = nullptr, *m_powerLamp = nullptr;

    bool m_connected = false;
    QStringList m_filters;
    bool m_canSetTemperature = false;
    // Requests of the acquisition window and the Stop button.
    bool m_stopAcquisition = false, m_stopContinuous = false, m_continuousRunning = false;
    bool m_kingContinue = false, m_kingCancel = false, m_kingStopSubframe = false;
    int m_action1Role = 2, m_action2Role = 6;
    QString m_countdown;
};

} // namespace qor::images
