#include "observatory/console/camerafeeds.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatory/console/consolecontroller.h"
#include "observatory/link/controllerlink.h"
#include "observatory/link/imagesessions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace qor::observatory {

using core::IntKey;
using core::LngKey;
using core::StrKey;

namespace {
constexpr int kLampWebcam1 = 9, kLampVideo = 11, kLampAllSky = 12;
const char *const kWebcamFiles[2] = {"tarv_wc1.jpg", "tarv_wc2.jpg"};
// The extra outside camera when no address is set: the video server's host on this port.
constexpr int kExtraCameraPort = 8090;
} // namespace

CameraFeeds::CameraFeeds(ConsoleController &console, const core::UiTexts &texts, CameraFeedView &view,
                         CameraFeedServices services, QObject *parent)
    : QObject(parent), m_console(console), m_params(console.params()), m_texts(texts), m_view(view), m_services(std::move(services))
{
    for (auto &grab : netgrabFileTransfer)
        grab = new NetGrab(this);
    connect(netgrabFileTransfer[0], &NetGrab::DownloadComplete, this, &CameraFeeds::imageComplete);
    connect(netgrabFileTransfer[0], &NetGrab::DownloadFailed, this, &CameraFeeds::imageFailed);
    connect(&tmrWebcams, &QTimer::timeout, this, &CameraFeeds::webcamTick);
    connect(&tmrIPVideo, &QTimer::timeout, this, &CameraFeeds::ipVideoTick);
    m_console.feedSwitch = [this](int index) {
        if (!handlesSwitch(index))
            return false;
        cmdTarvOnOff(index);
        return true;
    };
    m_console.ipVideoTimer = [this](bool on) {
        if (on) {
            IpVideoFetchPending = IpVideoSkippedTicks = 0;
            tmrIPVideo.start(100);
            return;
        }
        tmrIPVideo.stop();
        if (m_view.highResVisible() && HighResViewSource == IpVideo)
            m_view.highResClose();
        m_view.loadPicture(IpVideo, {});
        m_view.showNoImage(IpVideo, text(7747));
    };
}

CameraFeeds::~CameraFeeds()
{
    m_console.feedSwitch = {};
    m_console.ipVideoTimer = {};
}

int CameraFeeds::lamp(int n) const
{
    return m_console.state().lamps[std::size_t(n)];
}

void CameraFeeds::setLamp(int n, int state)
{
    m_console.link().showLamp(n, LampState(state));
}

QString CameraFeeds::text(int n) const
{
    return m_texts.text(n);
}

qint64 CameraFeeds::now() const
{
    return m_console.clockNow();
}

QString CameraFeeds::workFile(const char *name) const
{
    const QString folder = m_services.workFolder ? m_services.workFolder() : QString();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QString::fromLatin1(name));
}

bool CameraFeeds::handlesSwitch(int index) const
{
    // 10 and 11, the all-sky camera's on and off, are the all-sky timer's.
    return (index >= 4 && index <= 9) || index == 36;
}

void CameraFeeds::cmdTarvOnOff(int index)
{
    switch (index) {
    case 4: webcamOn(1); break;
    case 6: webcamOn(2); break;
    case 5: webcamOff(1); break;
    case 7: webcamOff(2); break;
    case 8: videoOn(); break;
    case 9: videoOff(true); break;
    case 36: videoServerPower(); break;
    default: break;
    }
}

// ---- Webcam switches ----------------------------------------------------------------------

void CameraFeeds::webcamOn(int n)
{
    if (!m_console.available(Capability::webcams))
        return;
    const QString number = QString::number(n);
    const bool high = m_view.highResVisible() && HighResViewSource == n;
    m_console.SendToCapability(Capability::webcams,
                               QStringLiteral("tarv_cmd_webcams_resolution;%1;%2;$").arg(number, high ? u"high" : u"low"));
    m_console.SendToCapability(Capability::webcams, QStringLiteral("tarv_cmd_webcams_switch;%1;1;$").arg(number));
    m_console.link().PollControllers();
    WebcamFtpFailures[std::size_t(n - 1)] = 0;
    const int lampIndex = kLampWebcam1 + n - 1;
    const quint64 run = m_run;
    m_console.waitFor(5000, [this, lampIndex] { return lamp(lampIndex) == LampGreen; }, [this, n, number, run](bool on) {
        if (run != m_run)
            return;
        auto switchOff = [this, n, number] {
            m_console.SendToCapability(Capability::webcams, QStringLiteral("tarv_cmd_webcams_switch;%1;0;$").arg(number));
            m_console.link().PollControllers();
            m_view.loadPicture(n, {});
        };
        if (!on) {
            m_console.link().LogMessage(text(8232));
            switchOff();
            return;
        }
        if (!m_services.imageSessions)
            return;
        ImageSessions &sessions = m_services.imageSessions();
        if (sessions.OpenWebcamFtpSession(n) == -1) {
            sessions.WebcamFtpInUse[std::size_t(n - 1)] = -1;
            tmrWebcams.start(500);
        } else {
            switchOff();
        }
    });
}

void CameraFeeds::webcamOff(int n)
{
    if (m_view.highResVisible() && HighResViewSource == n)
        m_view.highResClose();
    if (m_console.state().capabilities[std::size_t(Capability::webcams)] < 0)
        return;
    // A download under way is left to end (at most 3 s) before its session closes.
    const quint64 run = m_run;
    m_console.waitFor(3000, [this] { return FtpTransferBusy == 0; }, [this, n, run](bool) {
        if (run != m_run)
            return; // the disconnection closed the session
        if (m_services.imageSessions)
            m_services.imageSessions().CloseWebcamFtpSession(n);
        if (!m_console.available(Capability::webcams))
            return;
        m_console.SendToCapability(Capability::webcams, QStringLiteral("tarv_cmd_webcams_switch;%1;0;$").arg(n));
        m_console.link().PollControllers();
        m_view.loadPicture(n, {});
    });
}

// ---- Video switches -----------------------------------------------------------------------

void CameraFeeds::videoOn()
{
    auto start = [this] {
        IpVideoChannel = -1;
        IpVideoFetchPending = IpVideoSkippedTicks = 0;
        tmrIPVideo.start(100);
        m_console.link().state().lampTips[kLampVideo].clear();
        setLamp(kLampVideo, LampGreen);
        m_console.link().PollControllers();
    };
    if (m_params.get(IntKey::Tarv_ipvideo_check_power) == 1) {
        switch (m_console.state().IppsRoleState[0]) {
        case 1: break;
        case 0:
            if (m_console.asker().ask(text(8064), text(8065), false) != Answer::Yes)
                return;
            m_view.setBusy(true);
            videoServerStart([this, start, run = m_run] {
                m_view.setBusy(false);
                if (run == m_run)
                    start();
            });
            return;
        default:
            m_console.asker().message(text(8063), false);
            return;
        }
    }
    start();
}

void CameraFeeds::videoStopped()
{
    tmrIPVideo.stop();
    if (m_view.highResVisible() && HighResViewSource == IpVideo)
        m_view.highResClose();
    setLamp(kLampVideo, LampDarkGreen);
    m_console.link().PollControllers();
    m_console.link().DeleteVideoImage();
    m_view.loadPicture(IpVideo, {});
    m_view.showNoImage(IpVideo, text(7747));
}

void CameraFeeds::videoOff(bool askPower)
{
    tmrIPVideo.stop();
    if (m_view.highResVisible() && HighResViewSource == IpVideo)
        m_view.highResClose();
    setLamp(kLampVideo, LampDarkGreen);
    m_console.link().PollControllers();
    m_view.setBusy(true);
    m_console.pause(1000, [this, askPower] {
        m_view.setBusy(false);
        m_console.link().DeleteVideoImage();
        if (askPower && m_params.get(IntKey::Tarv_ipvideo_ask_power_off) == 1 && m_console.state().IppsRoleState[0] == 1
            && m_console.asker().ask(text(8064), text(8066), false) == Answer::Yes) {
            m_console.link().SwitchVideoServerOutlet(false);
            m_console.link().LogMessage(text(8069));
        }
        m_view.loadPicture(IpVideo, {});
        m_view.showNoImage(IpVideo, text(7747));
    });
}

void CameraFeeds::videoServerStart(std::function<void()> then)
{
    ControllerLink &link = m_console.link();
    link.LogMessage(text(8067));
    link.SwitchVideoServerOutlet(true);
    m_console.pause(12000, [this, then] {
        auto last = [this, then] {
            m_console.pause(3000, [this, then] {
                m_console.link().LogMessage(text(8068));
                then();
            });
        };
        if (m_console.available(Capability::ipvideo)) {
            m_console.SendToCapability(Capability::ipvideo, QStringLiteral("tarv_cmd_ipvideo_forceping;$"));
            m_console.pause(1000, [this, last] {
                m_console.link().PollControllers();
                last();
            });
        } else {
            last();
        }
    });
}

void CameraFeeds::videoServerPower()
{
    switch (m_console.state().IppsRoleState[0]) {
    case 1:
        if (lamp(kLampVideo) == LampGreen)
            videoStopped();
        m_console.link().SwitchVideoServerOutlet(false);
        m_console.link().LogMessage(text(8069));
        break;
    case 0: videoServerStart([] {}); break;
    default: break;
    }
}

// ---- Webcam timer -------------------------------------------------------------------------

bool CameraFeeds::LeaveWebcamHighResolution()
{
    if (!m_console.available(Capability::webcams))
        return false;
    if (HighResViewSource == Webcam1 || HighResViewSource == Webcam2) {
        const int n = HighResViewSource;
        m_console.SendToCapability(Capability::webcams, QStringLiteral("tarv_cmd_webcams_resolution;%1;low;$").arg(n));
        m_view.loadPicture(n, {});
        m_view.setStretch(n, false);
        const QString file = workFile(kWebcamFiles[n - 1]);
        if (!file.isEmpty())
            QFile::remove(file);
        m_view.showNoImage(n, text(7797));
    }
    HighResViewSource = NoCamera;
    WebcamHoldUntil = now() + 3000;
    return true;
}

void CameraFeeds::webcamTick()
{
    // A tick waits for its downloads on the console's clock; the next tick starts only after it.
    if (m_webcamTickRunning)
        return;
    tmrWebcams.setInterval(int(std::max<qint32>(1, m_params.get(LngKey::Tarv_webcam_polling)) * 1000));
    if (WebcamHoldUntil != -1) {
        if (now() < WebcamHoldUntil)
            return;
        WebcamHoldUntil = -1;
    }
    if (!m_view.highResVisible() && (HighResViewSource == Webcam1 || HighResViewSource == Webcam2) && LeaveWebcamHighResolution())
        return;
    m_webcamTickRunning = true;
    webcamStep(1);
}

void CameraFeeds::webcamStep(int n)
{
    if (n > 2) {
        endWebcamTick();
        if (lamp(kLampWebcam1) != LampGreen && lamp(kLampWebcam1 + 1) != LampGreen) {
            tmrWebcams.stop();
            if (m_services.imageSessions) {
                m_services.imageSessions().CloseWebcamFtpSession(1);
                m_services.imageSessions().CloseWebcamFtpSession(2);
            }
        }
        return;
    }
    if (lamp(kLampWebcam1 + n - 1) != LampGreen) {
        m_view.loadPicture(n, {});
        m_view.showNoImage(n, text(7747));
        webcamStep(n + 1);
        return;
    }
    if (FtpTransferBusy == 0) {
        webcamFetch(n);
        return;
    }
    const quint64 run = m_run;
    m_console.waitFor(3000, [this] { return FtpTransferBusy == 0; }, [this, n, run](bool free) {
        if (!free || run != m_run) {
            endWebcamTick(); // the other webcam and the stop test wait for the next tick
            return;
        }
        webcamFetch(n);
    });
}

void CameraFeeds::webcamFetch(int n)
{
    const QString local = workFile(kWebcamFiles[n - 1]);
    if (!local.isEmpty())
        QFile::remove(local);
    FtpTransferBusy = -1;
    FtpSession *session = m_services.imageSessions ? m_services.imageSessions().webcamSession() : nullptr;
    const bool started = session && !local.isEmpty()
                         && session->startDownload(QStringLiteral("tarv/webcams/") + QString::fromLatin1(kWebcamFiles[n - 1]), local,
                                                 vur::files::Durability::Scratch);
    if (!started) {
        webcamFetched(n, 0);
        return;
    }
    // A disconnection closes the session: the wait then ends without touching it.
    const quint64 run = m_run;
    m_console.waitFor(10000, [this, session, run] { return run != m_run || session->transferFinished(); },
                      [this, n, run](bool finished) {
                          if (run != m_run) {
                              endWebcamTick();
                              return;
                          }
                          FtpSession *s = m_services.imageSessions ? m_services.imageSessions().webcamSession() : nullptr;
                          webcamFetched(n, finished && s && s->transferResult() ? 1 : 0);
                      });
}

void CameraFeeds::webcamFetched(int n, int r)
{
    FtpTransferBusy = 0;
    const QString local = workFile(kWebcamFiles[n - 1]);
    const bool exists = !local.isEmpty() && QFileInfo(local).isFile();
    std::int16_t &failures = WebcamFtpFailures[std::size_t(n - 1)];
    if (exists && r != 0) {
        failures = 0;
    } else if (failures >= 2) {
        failures = 0;
        endWebcamTick();
        m_console.cmdTarvOnOff(n == 1 ? 5 : 7);
        m_console.asker().message(text(7851), true);
        if (n == 1)
            m_view.info(r == 0 ? QStringLiteral("Origine problème: retLong") : QStringLiteral("Origine problème: localImagePath"));
        return;
    } else {
        ++failures;
    }
    m_view.hideNoImage(n);
    if (!exists) {
        webcamStep(n + 1);
        return;
    }
    if (HighResViewSource == n) {
        m_view.highResWaiting(false);
        m_view.highResLoad(local);
        m_view.setStretch(n, true);
    }
    m_view.loadPicture(n, local);
    webcamStep(n + 1);
}

// ---- IP-video timer -----------------------------------------------------------------------

QString CameraFeeds::videoHost() const
{
    return m_params.get(IntKey::Tarv_local_network) == 1 ? m_params.get(StrKey::Tarv_ipvideo_ip_address)
                                                           : m_params.get(StrKey::Tarv_dns_name);
}

namespace {
QString HttpAddress(const QString &host, int port, const QString &user, const QString &password, const QString &pathAndQuery)
{
    // The credentials are percent-encoded into the authority, so that ":", "@" or "/" in a
    // password cannot change the host the request goes to.
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.trimmed(), QUrl::StrictMode);
    if (url.host().isEmpty())
        return {};
    url.setPort(port);
    url.setUserName(user, QUrl::DecodedMode);
    url.setPassword(password, QUrl::DecodedMode);
    const qsizetype q = pathAndQuery.indexOf(u'?');
    url.setPath(pathAndQuery.left(q < 0 ? pathAndQuery.size() : q));
    if (q >= 0)
        url.setQuery(pathAndQuery.mid(q + 1));
    return url.toString(QUrl::FullyEncoded);
}
} // namespace

QString CameraFeeds::ipVideoImageUrl() const
{
    const auto cred = [this](StrKey k) { return m_services.credential ? m_services.credential(k) : QString(); };
    return HttpAddress(videoHost(), int(m_params.get(LngKey::Tarv_ipvideo_port)), cred(StrKey::Tarv_ipvideo_user),
                       cred(StrKey::Tarv_ipvideo_password), QStringLiteral("/Jpeg/CamImg.jpg"));
}

QString CameraFeeds::ipVideoChannelUrl(int channel) const
{
    const QString admin = m_services.credential ? m_services.credential(StrKey::Tarv_ipvideo_admin_password) : QString();
    return HttpAddress(videoHost(), int(m_params.get(LngKey::Tarv_ipvideo_port)), QStringLiteral("administrator"), admin,
                       QStringLiteral("/SetChannel.cgi?Channel=%1").arg(channel));
}

QString CameraFeeds::extraCameraUrl() const
{
    // The options' address of the extra camera; without one, the camera on the video server's
    // host at port 8090 with the video server's user name and password.
    const QString set = m_params.get(StrKey::Tarv_ipvideo_extra_camera_url).trimmed();
    if (!set.isEmpty()) {
        const QUrl url(set, QUrl::StrictMode);
        return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") && !url.host().isEmpty()
                   ? url.toString(QUrl::FullyEncoded)
                   : QString();
    }
    const auto cred = [this](StrKey k) { return m_services.credential ? m_services.credential(k) : QString(); };
    return HttpAddress(videoHost(), kExtraCameraPort, cred(StrKey::Tarv_ipvideo_user), cred(StrKey::Tarv_ipvideo_password),
                       QStringLiteral("/Jpeg/CamImg.jpg"));
}

void CameraFeeds::ipVideoTick()
{
    if (m_videoTickRunning)
        return;
    tmrIPVideo.setInterval(int(std::max<qint32>(1, m_params.get(LngKey::Tarv_ipvideo_polling)) * 1000));
    if (!m_view.highResVisible() && HighResViewSource == IpVideo)
        HighResViewSource = NoCamera;
    if (IpVideoFetchPending == -1) {
        ++IpVideoSkippedTicks;
        if (IpVideoSkippedTicks < 3)
            return;
    }
    IpVideoSkippedTicks = 0;
    const bool roundRobin = m_view.roundRobinTicked();
    const bool outside = roundRobin ? IpVideoRoundRobinCount >= 2 : m_view.outsideTicked();
    int channel = -1;
    QString url;
    if (!outside) {
        if (IpVideoChannel != 0)
            channel = IpVideoChannel = 0;
        url = ipVideoImageUrl();
    } else if (m_params.get(IntKey::Tarv_ipvideo_use_extra_camera) == 1) {
        url = extraCameraUrl();
    } else {
        if (IpVideoChannel != 1)
            channel = IpVideoChannel = 1;
        url = ipVideoImageUrl();
    }
    if (roundRobin && ++IpVideoRoundRobinCount > 3)
        IpVideoRoundRobinCount = 0;
    if (channel >= 0) {
        netgrabFileTransfer[1]->DownloadStart(ipVideoChannelUrl(channel), NetGrab::kNoCache);
        m_videoTickRunning = true;
        m_console.pause(1000, [this, url, run = m_run] {
            m_videoTickRunning = false;
            if (run == m_run)
                ipVideoFetch(url);
        });
        return;
    }
    ipVideoFetch(url);
}

void CameraFeeds::ipVideoFetch(const QString &url)
{
    netgrabFileTransfer[0]->DownloadStart(url, NetGrab::kNoCache);
    IpVideoFetchPending = -1;
    const QString file = workFile("tarv_vid.jpg");
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        if (HighResViewSource == IpVideo) {
            m_view.highResWaiting(false);
            m_view.highResLoad(file);
        }
        m_view.hideNoImage(IpVideo);
        m_view.loadPicture(IpVideo, file);
    } else {
        m_view.loadPicture(IpVideo, {});
        m_view.showNoImage(IpVideo, text(7995));
    }
    if (lamp(kLampVideo) != LampGreen)
        tmrIPVideo.stop();
}

void CameraFeeds::imageComplete()
{
    m_console.link().DeleteVideoImage();
    const QString file = workFile("tarv_vid.jpg");
    if (!file.isEmpty())
        netgrabFileTransfer[0]->SaveAs(file);
    IpVideoFetchPending = IpVideoSkippedTicks = 0;
}

void CameraFeeds::imageFailed()
{
    m_console.link().DeleteVideoImage();
    m_view.loadPicture(IpVideo, {});
    m_view.showNoImage(IpVideo, text(7994));
    IpVideoFetchPending = IpVideoSkippedTicks = 0;
}

// ---- High-resolution view -----------------------------------------------------------------

void CameraFeeds::openHighResVideo()
{
    if (lamp(kLampVideo) != LampGreen)
        return;
    if (m_view.highResVisible()) {
        if (HighResViewSource == Webcam1 || HighResViewSource == Webcam2)
            LeaveWebcamHighResolution();
        else if (HighResViewSource == AllSkyCamera)
            emit leaveAllSkyHighResolution();
    }
    HighResViewSource = IpVideo;
    m_view.highResWaiting(true);
    m_view.highResLoad({});
    m_view.highResShow();
}

void CameraFeeds::openHighResWebcam(int n)
{
    if (lamp(kLampWebcam1 + n - 1) != LampGreen || !m_console.available(Capability::webcams))
        return;
    if (m_view.highResVisible() && HighResViewSource == AllSkyCamera)
        emit leaveAllSkyHighResolution();
    m_console.SendToCapability(Capability::webcams, QStringLiteral("tarv_cmd_webcams_resolution;1;%1;$").arg(n == 1 ? u"high" : u"low"));
    m_console.SendToCapability(Capability::webcams, QStringLiteral("tarv_cmd_webcams_resolution;2;%1;$").arg(n == 2 ? u"high" : u"low"));
    WebcamHoldUntil = now() + (qint64(m_params.get(LngKey::Tarv_webcam_polling)) + 1) * 1000;
    HighResViewSource = std::int16_t(n);
    m_view.highResWaiting(true);
    m_view.highResLoad({});
    m_view.highResShow();
}

void CameraFeeds::openHighResAllSky()
{
    if (lamp(kLampAllSky) != LampGreen)
        return;
    const QString file = workFile("tarv_as.jpg");
    switch (m_params.get(IntKey::Tarv_allsky_type)) {
    case 0:
        if (!m_console.available(Capability::vcas))
            return;
        if (m_view.highResVisible() && (HighResViewSource == Webcam1 || HighResViewSource == Webcam2))
            LeaveWebcamHighResolution();
        m_console.SendToCapability(Capability::vcas, QStringLiteral("tarv_cmd_allsky_resolution;high;$"));
        HighResViewSource = AllSkyCamera;
        m_view.highResWaiting(true);
        m_view.highResLoad({});
        break;
    case 1: {
        HighResViewSource = AllSkyCamera;
        const QFileInfo info(file);
        const QDateTime modified = info.isFile() ? info.lastModified() : QDateTime();
        const qint64 age = modified.isValid() ? modified.msecsTo(QDateTime::currentDateTime()) : -1;
        const bool fresh = age >= 0 && age <= 15 * 60 * 1000;
        m_view.highResWaiting(!fresh);
        m_view.highResLoad(fresh ? file : QString());
        break;
    }
    case 2:
        HighResViewSource = AllSkyCamera;
        m_view.highResWaiting(false);
        m_view.highResLoad(file);
        break;
    default: return;
    }
    m_view.highResShow();
}

void CameraFeeds::pollTicked()
{
    if (!m_view.webcamRoundRobinTicked() || m_view.noImageShown(Webcam1) || m_view.noImageShown(Webcam2))
        return;
    if (++WebcamRoundRobinCount < 4)
        return;
    WebcamRoundRobinCount = 0;
    m_view.showOtherWebcamTab();
}

void CameraFeeds::highResClosed()
{
    switch (HighResViewSource) {
    case IpVideo:
        tmrIPVideo.stop();
        tmrIPVideo.start(100);
        break;
    case AllSkyCamera:
        emit restartAllSkyTimer();
        break;
    case Webcam1:
    case Webcam2:
        tmrWebcams.stop();
        m_console.pause(1000, [this, run = m_run] {
            if (run == m_run)
                tmrWebcams.start(100);
        });
        break;
    default: break;
    }
}

void CameraFeeds::consoleDisconnected()
{
    ++m_run;
    tmrWebcams.stop();
    tmrIPVideo.stop();
    for (NetGrab *grab : netgrabFileTransfer)
        grab->DownloadCancel();
    IpVideoFetchPending = IpVideoSkippedTicks = 0;
    m_webcamTickRunning = m_videoTickRunning = false;
    WebcamHoldUntil = -1;
    // The view closes with nothing to return to low resolution: no timer restarts.
    HighResViewSource = NoCamera;
    if (m_view.highResVisible())
        m_view.highResClose();
    if (m_services.imageSessions) {
        m_services.imageSessions().CloseWebcamFtpSession(1);
        m_services.imageSessions().CloseWebcamFtpSession(2);
    }
    FtpTransferBusy = 0;
}

} // namespace qor::observatory
