#pragma once
// The console's all-sky camera: the on and off commands and the image timer. Kind 0 is the
// PC's camera, fetched by FTP from its controller about once a second; kind 1 the service
// platform's camera, whose exposures the console commands over the platform's link before it
// downloads each image over HTTP; kind 2 a separate all-sky box whose latest image is
// downloaded once a minute. Every image lands in tarv_as.jpg of the work folder; the window
// shows it. Waits are deadlines on the console's clock; a tick never overlaps the next one.
#include "observatory/console/allskyexposure.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <limits>

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleAsker;
class ConsoleController;
class ControllerLink;
class ImageSessions;
class NetGrab;
class ServicePlatform;

struct AllSkyServices {
    // The Sun and the Moon now, for the exposure of kind 1 (the cloud sensor's reading is the
    // console's own).
    std::function<AllSkySky()> sky;
    std::function<QString()> workFolder;
    // The password of the all-sky web server (kind 1), from the secret store.
    std::function<QString()> httpPassword;
    // The camera the high-resolution view shows (0 none .. 4 all-sky), its change, whether the
    // view is visible, and its closing; unset: no view.
    std::function<int()> highResViewSource;
    std::function<void(int)> setHighResViewSource;
    std::function<bool()> highResViewVisible;
    std::function<void()> closeHighResView;
    // The FTP sessions of the console's cameras (kind 0); null: kind 0 cannot fetch.
    ImageSessions *sessions = nullptr;
    // The flag that keeps the webcam and all-sky FTP downloads apart; unset: a flag of its own.
    std::function<bool()> ftpTransferBusy;
    std::function<void(bool)> setFtpTransferBusy;
};

class AllSkyTimer : public QObject {
    Q_OBJECT
public:
    AllSkyTimer(ConsoleController &console, ServicePlatform &platform, NetGrab &grab, const core::UiTexts &texts,
                ConsoleAsker &asker, AllSkyServices services, QObject *parent = nullptr);

    // The all-sky on and off commands of the console.
    void switchOn();
    void switchOff();
    // One tick of tmrAllSky (the timer calls it; tests may too).
    void tick();
    // Back to low resolution when the high-resolution view no longer shows the PC's camera;
    // true when it did so.
    bool LeaveAllSkyHighResolution();
    // The acquisition mode buttons: 0 normal, 1 time-lapse, 2 passive.
    void setMode(int mode);
    // The sky-calibration mode buttons: element 0 "PP" (setting 1), element 1 "A.n" (setting 2).
    void setSkyCalibrationMode(int element);
    // The console is shown: the mode is read again and the timer ticks every second.
    void consoleActivated();
    // The console connected with the service platform's camera: when the platform answers, the
    // camera's lamp shows it stopped and its switches are enabled.
    void consoleConnected();
    // The console disconnected: the timer stops, a download under way is cancelled, the PC
    // camera's FTP session closes, and a tick still waiting sends and shows nothing more.
    void consoleDisconnected();

    QTimer &timer() { return m_timer; }
    // The program's services, filled once the console is made.
    AllSkyServices &services() { return m_services; }
    QString imagePath() const;
    QString downloadUrl(int kind) const;

    std::int16_t AllSkyFetchState = 0;
    qint64 AllSkyNextActionTime = std::numeric_limits<qint64>::min();
    float AllSkyLastExposure = 0;
    std::int16_t AllSkyLastGain = 0;
    qint64 AllSkyLastLogTime = std::numeric_limits<qint64>::min();
    std::int16_t AllSkyFtpFailures = 0;

signals:
    // Show tarv_as.jpg in imgAllSky (and in the high-resolution view when it shows this camera).
    void showImage(const QString &path, bool inHighResView);
    // Clear imgAllSky; the label over it shows text (empty: the label is hidden).
    void clearImage(const QString &labelText);
    // Lamp n of the console changed.
    void lampChanged(int n);
    // A control of the console changed its enabled state.
    void controlEnabled(const QString &name, bool on);

private:
    void tickKind0();
    void tickKind1();
    void tickKind2();
    void kind1Exposure(std::function<void()> done);
    void kind1Schedule();
    void tickDone();
    void show();
    bool ftpBusy() const;
    void setFtpBusy(bool on);
    void setLamp(std::int16_t state);
    void onDownloadComplete();
    void onDownloadFailed();
    int kind() const;
    int mode() const;
    qint64 now() const;
    void log(const QString &text);

    ConsoleController &m_console;
    ControllerLink &m_link;
    ServicePlatform &m_platform;
    NetGrab &m_grab;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    ConsoleAsker &m_asker;
    AllSkyServices m_services;
    QTimer m_timer;
    bool m_inTick = false;
    bool m_ownFtpBusy = false;
    quint64 m_run = 0; // grows at each disconnection: the waits of an older tick end quietly
};

} // namespace qor::observatory
