#pragma once
// The console's live camera images, without widgets: the switches that start and stop the
// webcam, IP-video and all-sky feeds on both sides (frames to the controllers, FTP sessions,
// timers, lamps), the webcam timer that fetches both webcam images by FTP, the IP-video timer
// that fetches the video server's image over HTTP (switching the server's channel between the
// inside and outside cameras), and what the high-resolution view shows. Every wait is a
// deadline on the console's clock; the images are decoded by the view, off the window thread.
#include "core/settings/paramkeys.h"
#include "observatory/console/netgrab.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleController;
class ImageSessions;

// The console's cameras, as HighResViewSource counts them.
enum CameraId : std::int16_t { NoCamera = 0, Webcam1 = 1, Webcam2 = 2, IpVideo = 3, AllSkyCamera = 4 };

// Where the feeds' pictures go: the console's picture controls and labels, and the
// high-resolution view. Every member has a do-nothing default.
class CameraFeedView {
public:
    virtual ~CameraFeedView() = default;
    // The camera's picture shows the image file (decoded off the window thread; an empty
    // picture when it cannot be read), or an empty picture for an empty path.
    virtual void loadPicture(int camera, const QString &path) { (void)camera, (void)path; }
    // Whether the camera's picture is stretched to its control.
    virtual void setStretch(int camera, bool on) { (void)camera, (void)on; }
    // The label over the camera's picture: shown with the text, or hidden.
    virtual void showNoImage(int camera, const QString &text) { (void)camera, (void)text; }
    virtual void hideNoImage(int camera) { (void)camera; }
    // The high-resolution view.
    virtual bool highResVisible() const { return false; }
    virtual void highResWaiting(bool shown) { (void)shown; }
    virtual void highResLoad(const QString &path) { (void)path; }
    virtual void highResShow() {}
    // Runs the view's Close (position stored, hidden, the shown camera's timer restarted).
    virtual void highResClose() {}
    // The two video tick boxes ("RR" and "Out").
    virtual bool roundRobinTicked() const { return false; }
    virtual bool outsideTicked() const { return false; }
    // The webcams' "RR" box, whether a webcam's "no image" label is shown (not hidden, whatever
    // tab shows it), and the webcam tabs turned to the other webcam.
    virtual bool webcamRoundRobinTicked() const { return false; }
    virtual bool noImageShown(int camera) const { (void)camera; return false; }
    virtual void showOtherWebcamTab() {}
    // An information box (the "Origine problème" box).
    virtual void info(const QString &text) { (void)text; }
    // The hourglass pointer on the console.
    virtual void setBusy(bool on) { (void)on; }
};

struct CameraFeedServices {
    // The work folder of tarv_wc1.jpg, tarv_wc2.jpg, tarv_vid.jpg and tarv_as.jpg.
    std::function<QString()> workFolder;
    // A stored credential, deciphered (the video server's user and passwords).
    std::function<QString(core::StrKey)> credential;
    // The webcam and all-sky FTP sessions (made on first use).
    std::function<ImageSessions &()> imageSessions;
};

class CameraFeeds : public QObject {
    Q_OBJECT
public:
    CameraFeeds(ConsoleController &console, const core::UiTexts &texts, CameraFeedView &view, CameraFeedServices services,
                QObject *parent = nullptr);
    ~CameraFeeds() override;

    // The switch buttons 4..11 and 36 (webcams, IP video, all-sky, video server power); false
    // for any other index.
    bool handlesSwitch(int index) const;
    void cmdTarvOnOff(int index);

    // Timer ticks (public so that tests and the view's Close can run them).
    void webcamTick();
    void ipVideoTick();
    // Returns the webcam shown by the view to low resolution; true when it did (see the .cpp).
    bool LeaveWebcamHighResolution();
    bool webcamTickRunning() const { return m_webcamTickRunning; }
    bool ipVideoTickRunning() const { return m_videoTickRunning; }

    // The console's image double-clicks: the view opens on the camera.
    void openHighResVideo();
    void openHighResWebcam(int webcam);
    void openHighResAllSky();

    // The view's Close: restarts the timer of the camera shown (the timer's next tick returns
    // the camera to its normal resolution).
    void highResClosed();

    // The console disconnected: the webcam and IP-video timers stop, their downloads are
    // cancelled and the webcams' FTP session closes; the high-resolution view closes without
    // restarting a timer; a tick or a switch still waiting sends and starts nothing more.
    void consoleDisconnected();

    // A tick of the poll timer: with the webcams' "RR" ticked and both webcams showing a
    // picture, every fourth tick turns the webcam tabs. A click on "RR" starts the count again.
    void pollTicked();
    void webcamRoundRobinClicked() { WebcamRoundRobinCount = 0; }

    QString workFile(const char *name) const;
    // The services, for the owner to fill after construction.
    CameraFeedServices &services() { return m_services; }
    // The IP video's addresses (credentials percent-encoded into the authority).
    QString ipVideoImageUrl() const;
    QString ipVideoChannelUrl(int channel) const;
    QString extraCameraUrl() const;

    QTimer tmrWebcams, tmrIPVideo;
    // netgrabFileTransfer: 0 the IP-video image, 1 the channel switch, 2 unused (the all-sky
    // timer has its own download).
    std::array<NetGrab *, 3> netgrabFileTransfer{};

    std::int16_t HighResViewSource = NoCamera;
    qint64 WebcamHoldUntil = -1; // console clock, ms; -1 no hold
    std::array<std::int16_t, 2> WebcamFtpFailures{};
    std::int16_t IpVideoFetchPending = 0, IpVideoSkippedTicks = 0;
    std::int16_t IpVideoRoundRobinCount = 0;
    std::int16_t WebcamRoundRobinCount = 0; // poll ticks since the webcam tabs last turned
    std::int16_t IpVideoChannel = -1;
    std::int16_t FtpTransferBusy = 0;
    std::int16_t AllSkyFailCount = 0;


signals:
    // The view showing the all-sky camera closed: the all-sky timer restarts at 100 ms (its
    // next tick returns the camera to low resolution).
    void restartAllSkyTimer();
    // The all-sky camera is to return to low resolution (the all-sky timer's own procedure).
    void leaveAllSkyHighResolution();

private:
    void webcamOn(int n);
    void webcamOff(int n);
    void videoOn();
    void videoOff(bool askPower);
    void videoStopped();
    void videoServerStart(std::function<void()> then);
    void videoServerPower();

    void webcamStep(int n);
    void webcamFetch(int n);
    void webcamFetched(int n, int r);
    void endWebcamTick() { m_webcamTickRunning = false; }
    void ipVideoFetch(const QString &url);
    void imageComplete();
    void imageFailed();

    int lamp(int n) const;
    void setLamp(int n, int state);
    QString text(int n) const;
    QString videoHost() const;
    qint64 now() const;

    ConsoleController &m_console;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    CameraFeedView &m_view;
    CameraFeedServices m_services;
    bool m_webcamTickRunning = false;
    bool m_videoTickRunning = false;
    quint64 m_run = 0; // grows at each disconnection: the waits begun before it end quietly
};

} // namespace qor::observatory
