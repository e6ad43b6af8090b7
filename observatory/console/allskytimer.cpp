#include "observatory/console/allskytimer.h"

#include "observatory/console/consolecontroller.h"
#include "observatory/console/netgrab.h"
#include "observatory/console/serviceplatform.h"
#include "observatory/link/controllerlink.h"
#include "observatory/link/imagesessions.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QAbstractSocket>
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
constexpr int kLamp = 12; // the all-sky camera's lamp (element 11 counted from 0)
constexpr qint64 kLogQuietMs = 300 * 1000;
constexpr int kDownloadPauseMs = 1000;
constexpr int kAfterExposureRequestMs = 300;
constexpr int kFtpBusyWaitMs = 3000;
constexpr int kFtpDoneWaitMs = 10000;
constexpr int kBoxWaitMs = 3000;
constexpr int kStatusWaitMs = 3000;
const QString kImageName = QStringLiteral("tarv_as.jpg");
} // namespace

AllSkyTimer::AllSkyTimer(ConsoleController &console, ServicePlatform &platform, NetGrab &grab, const core::UiTexts &texts,
                         ConsoleAsker &asker, AllSkyServices services, QObject *parent)
    : QObject(parent), m_console(console), m_link(console.link()), m_platform(platform), m_grab(grab),
      m_params(console.params()), m_texts(texts), m_asker(asker), m_services(std::move(services))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &AllSkyTimer::tick);
    connect(&m_grab, &NetGrab::DownloadComplete, this, &AllSkyTimer::onDownloadComplete);
    connect(&m_grab, &NetGrab::DownloadFailed, this, &AllSkyTimer::onDownloadFailed);
}

int AllSkyTimer::kind() const
{
    const int k = m_params.get(IntKey::Tarv_allsky_type);
    return k == 0 || k == 1 ? k : 2;
}

int AllSkyTimer::mode() const
{
    const int m = m_params.get(IntKey::Tarv_allsky_mode);
    return m >= 0 && m <= 2 ? m : 0;
}

qint64 AllSkyTimer::now() const { return m_console.clockNow(); }

void AllSkyTimer::log(const QString &text) { m_link.LogMessage(text); }

QString AllSkyTimer::imagePath() const
{
    const QString folder = m_services.workFolder ? m_services.workFolder() : QString();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(kImageName);
}

QString AllSkyTimer::downloadUrl(int k) const
{
    // The observatory's public host; on its own network the platform's address.
    const QString host = m_params.get(IntKey::Tarv_local_network) == 1 ? m_params.get(StrKey::Tarv_ip_addressser)
                                                                       : m_params.get(StrKey::Tarv_dns_name);
    if (host.isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host);
    if (k == 1) {
        url.setPort(m_params.get(LngKey::Tarv_allsky_http_port));
        url.setUserName(m_params.get(StrKey::Tarv_allsky_http_user));
        url.setPassword(m_services.httpPassword ? m_services.httpPassword() : QString());
        url.setPath(QStringLiteral("/tarv_as.jpg"));
    } else {
        url.setPort(m_params.get(LngKey::Tarv_allsky_box_port));
        url.setPath(QStringLiteral("/allsky/latest_pad.jpg"));
    }
    return url.toString(QUrl::FullyEncoded);
}

bool AllSkyTimer::ftpBusy() const { return m_services.ftpTransferBusy ? m_services.ftpTransferBusy() : m_ownFtpBusy; }

void AllSkyTimer::setFtpBusy(bool on)
{
    if (m_services.setFtpTransferBusy)
        m_services.setFtpTransferBusy(on);
    else
        m_ownFtpBusy = on;
}

void AllSkyTimer::setLamp(std::int16_t state)
{
    m_link.showLamp(kLamp, LampState(state));
    emit lampChanged(kLamp);
}

void AllSkyTimer::show()
{
    const bool highRes = m_services.highResViewSource && m_services.highResViewSource() == 4;
    emit showImage(imagePath(), highRes);
}

void AllSkyTimer::setMode(int m) { m_params.set(IntKey::Tarv_allsky_mode, std::int16_t(m >= 0 && m <= 2 ? m : 0)); }

void AllSkyTimer::setSkyCalibrationMode(int element) { m_params.set(IntKey::Tarv_skycalibr_mode, std::int16_t(element == 0 ? 1 : 2)); }

void AllSkyTimer::consoleActivated()
{
    if (m_params.get(IntKey::Tarv_allsky_mode) > 2)
        m_params.set(IntKey::Tarv_allsky_mode, 0);
    m_timer.setInterval(1000);
}

void AllSkyTimer::consoleConnected()
{
    // A disconnection while the platform is being reached leaves the lamp as it made it.
    const quint64 run = m_run;
    m_platform.Open([this, run](bool ok) {
        if (!ok)
            return;
        if (run != m_run) {
            m_platform.Close();
            return;
        }
        m_platform.Close();
        m_link.state().lampTips[kLamp] = QStringLiteral("La caméra All-sky est arrêtée");
        setLamp(LampDarkGreen);
        for (const QString &name : {QStringLiteral("cmdTarvOnOff(10)"), QStringLiteral("cmdTarvOnOff(11)")}) {
            m_link.state().enabled[name] = true;
            emit controlEnabled(name, true);
        }
    });
}

void AllSkyTimer::consoleDisconnected()
{
    ++m_run;
    m_timer.stop();
    if (AllSkyFetchState == 2)
        m_grab.DownloadCancel();
    AllSkyFetchState = 0;
    if (kind() == 0 && m_services.sessions) {
        m_services.sessions->CloseAllSkyFtpSession();
        m_services.sessions->AllSkyFtpInUse = 0;
    }
}

// ---- On and off ----------------------------------------------------------------------------

void AllSkyTimer::switchOn()
{
    const int k = kind();
    if (k == 2) {
        m_timer.start(100);
        m_link.state().lampTips[kLamp] = QStringLiteral("La caméra All-sky est en marche");
        setLamp(LampGreen);
        return;
    }
    if (k == 0) {
        const int slot = m_link.state().capabilities[std::size_t(Capability::vcas)];
        if (slot < 0 || !m_link.socketConnected(slot))
            return;
        const bool high = m_services.highResViewSource && m_services.highResViewSource() == 4;
        m_link.send(slot, high ? QStringLiteral("tarv_cmd_allsky_resolution;high;$") : QStringLiteral("tarv_cmd_allsky_resolution;low;$"));
        m_link.send(slot, QStringLiteral("tarv_cmd_allsky_switch;1;$"));
        // Each switch is followed by a poll, so that the new state comes back in its reply.
        m_link.PollControllers();
        AllSkyFtpFailures = 0;
        if (!m_services.sessions || m_services.sessions->OpenAllSkyFtpSession() != -1) {
            m_link.send(slot, QStringLiteral("tarv_cmd_allsky_switch;0;$"));
            m_link.PollControllers();
            emit clearImage(m_texts.text(7747));
            return;
        }
        m_services.sessions->AllSkyFtpInUse = -1;
        m_timer.start(500);
        return;
    }
    // Kind 1, the service platform.
    if (m_params.get(IntKey::Tarv_controllerser_enabled) == 0) {
        log(QStringLiteral("Error: access to Service Controller is not enabled"));
        return;
    }
    auto start = [this] {
        const int m = mode();
        log(m_texts.text(m == 0 ? 8628 : m == 1 ? 8629 : 8630));
        m_link.state().lampTips[kLamp] = QStringLiteral("La caméra All-sky est en marche");
        setLamp(LampGreen);
        const QFileInfo file(imagePath());
        if (file.exists() && file.lastModified().secsTo(QDateTime::currentDateTime()) <= 15 * 60)
            show();
        else
            emit clearImage(m_texts.text(8607));
        AllSkyNextActionTime = std::numeric_limits<qint64>::min();
        AllSkyLastExposure = 0;
        AllSkyLastGain = 0;
        AllSkyLastLogTime = std::numeric_limits<qint64>::min();
        AllSkyFetchState = 0;
        m_timer.start(100);
    };
    if (mode() == 2) {
        start();
        return;
    }
    const quint64 run = m_run;
    m_platform.GetAllSkyStatus([this, start, run](const AllSkyCameraStatus &s) {
        if (run != m_run)
            return; // the console was disconnected meanwhile: nothing starts
        // The platform's own words for why no acquisition starts (its log lines are English).
        const int state = s.State;
        const char *refusal = state == 0   ? "Error: unable to get the All-Sky status from the Service Platform"
                              : state == 2 ? "Error: an acquisition has just been launched"
                              : state == 4 ? "Error: All-Sky image acquisition is already under way"
                              : state == 3 && s.Loop == 1   ? "Error: an acquisition loop is under way"
                              : state == 3 && s.Single == 1 ? "Error: an acquisition is under way"
                                                            : nullptr;
        if (refusal) {
            log(QString::fromLatin1(refusal));
            return;
        }
        if (mode() == 1 && m_asker.ask(m_texts.text(8624), m_texts.text(8623), false) == Answer::Yes) {
            m_platform.ClearAllSkyCache([this, start, run](bool) {
                if (run == m_run)
                    start();
            });
            return;
        }
        start();
    });
}

void AllSkyTimer::switchOff()
{
    if (m_services.highResViewSource && m_services.highResViewSource() == 4 && m_services.closeHighResView)
        m_services.closeHighResView();
    const int k = kind();
    if (k == 1) {
        log(m_texts.text(8631));
        m_timer.stop();
        if (AllSkyFetchState == 2)
            m_grab.DownloadCancel();
        AllSkyFetchState = 0;
        m_link.state().lampTips[kLamp] = QStringLiteral("La caméra All-sky est arrêtée");
        setLamp(LampDarkGreen);
    } else if (k == 2) {
        m_timer.stop();
        if (AllSkyFetchState == 2)
            m_grab.DownloadCancel();
        AllSkyFetchState = 0;
        m_link.state().lampTips[kLamp] = QStringLiteral("La caméra All-sky est arrêtée");
        setLamp(LampDarkGreen);
    } else {
        if (m_services.sessions) {
            m_services.sessions->CloseAllSkyFtpSession();
            m_services.sessions->AllSkyFtpInUse = 0;
        }
        const int slot = m_link.state().capabilities[std::size_t(Capability::vcas)];
        if (slot >= 0 && m_link.socketConnected(slot)) {
            m_link.send(slot, QStringLiteral("tarv_cmd_allsky_switch;0;$"));
            m_link.PollControllers();
        }
    }
    emit clearImage(m_texts.text(7747));
}

bool AllSkyTimer::LeaveAllSkyHighResolution()
{
    if (kind() != 0)
        return false;
    const int slot = m_link.state().capabilities[std::size_t(Capability::vcas)];
    if (slot < 0 || !m_link.socketConnected(slot))
        return false;
    m_link.send(slot, QStringLiteral("tarv_cmd_allsky_resolution;low;$"));
    QFile::remove(imagePath());
    emit clearImage(m_texts.text(7797));
    if (m_services.setHighResViewSource)
        m_services.setHighResViewSource(0);
    return true;
}

// ---- The tick ----------------------------------------------------------------------------------

void AllSkyTimer::tick()
{
    // A tick whose waits still run lets the next ones pass.
    if (m_inTick)
        return;
    m_inTick = true;
    m_timer.setInterval(1000);
    switch (kind()) {
    case 0: tickKind0(); break;
    case 1: tickKind1(); break;
    default: tickKind2(); break;
    }
}

void AllSkyTimer::tickDone() { m_inTick = false; }

void AllSkyTimer::tickKind0()
{
    const bool viewHidden = m_services.highResViewVisible && !m_services.highResViewVisible();
    if (viewHidden && m_services.highResViewSource && m_services.highResViewSource() == 4 && LeaveAllSkyHighResolution()) {
        tickDone();
        return;
    }
    auto last = [this] {
        if (m_link.state().lamps[kLamp] != LampGreen) {
            m_timer.stop();
            if (m_services.sessions) {
                m_services.sessions->CloseAllSkyFtpSession();
                m_services.sessions->AllSkyFtpInUse = 0;
            }
        }
        tickDone();
    };
    if (m_link.state().lamps[kLamp] != LampGreen) {
        emit clearImage(m_texts.text(7747));
        last();
        return;
    }
    const quint64 run = m_run;
    m_console.waitFor(kFtpBusyWaitMs, [this] { return !ftpBusy(); }, [this, last, run](bool free) {
        if (!free || run != m_run) {
            tickDone();
            return;
        }
        const QString local = imagePath();
        QFile::remove(local);
        setFtpBusy(true);
        FtpSession *session = m_services.sessions ? m_services.sessions->allSkySession() : nullptr;
        const bool started = session && !local.isEmpty()
                             && session->startDownload(QStringLiteral("tarv/cameras/") + kImageName, local,
                                                       vur::files::Durability::Scratch);
        auto evaluate = [this, local, last, run](bool status) {
            setFtpBusy(false);
            if (run != m_run) {
                tickDone();
                return;
            }
            const bool ok = status && QFile::exists(local);
            if (ok) {
                AllSkyFtpFailures = 0;
            } else if (AllSkyFtpFailures >= 2) {
                AllSkyFtpFailures = 0;
                switchOff();
                m_asker.message(m_texts.text(7999), true);
                tickDone();
                return;
            } else {
                ++AllSkyFtpFailures;
            }
            if (QFile::exists(local))
                show();
            last();
        };
        if (!started) {
            evaluate(false);
            return;
        }
        // A disconnection closes the session: the wait ends then without touching it.
        m_console.waitFor(kFtpDoneWaitMs, [this, session, run] { return run != m_run || session->transferFinished(); },
                          [this, session, evaluate, run](bool done) {
                              evaluate(run == m_run && done && session->transferResult());
                          });
    });
}

void AllSkyTimer::tickKind1()
{
    if (m_params.get(IntKey::Tarv_controllerser_enabled) == 0 || AllSkyFetchState == 2) {
        tickDone();
        return;
    }
    if (AllSkyFetchState == 3) {
        if (QFile::exists(imagePath()))
            show();
        AllSkyFetchState = 0;
    }
    if (now() < AllSkyNextActionTime) {
        tickDone();
        return;
    }
    const bool passive = mode() == 2;
    if (passive || AllSkyFetchState == 1) {
        AllSkyFetchState = 2;
        m_grab.DownloadStart(downloadUrl(1), NetGrab::kNoCache);
        m_console.pause(kDownloadPauseMs, [this, passive] {
            if (!passive) {
                tickDone();
                return;
            }
            kind1Schedule();
            tickDone();
        });
        return;
    }
    kind1Exposure([this] {
        kind1Schedule();
        tickDone();
    });
}

void AllSkyTimer::kind1Exposure(std::function<void()> done)
{
    AllSkySky sky = m_services.sky ? m_services.sky() : AllSkySky{};
    sky.brightness = m_link.state().CloudWatcherBrightness;
    const AllSkyExposure e = ChooseAllSkyExposure(sky);
    const quint64 run = m_run;
    m_platform.Open([this, e, done, run](bool ok) {
        if (ok && run != m_run) {
            // The console disconnected while the link opened: no request any more.
            m_platform.Close();
            done();
            return;
        }
        if (!ok) {
            log(QStringLiteral("Error: cannot access the Service Platform for All-Sky exposure"));
            done();
            return;
        }
        if (e.exposure != AllSkyLastExposure || e.gain != AllSkyLastGain) {
            const bool quiet = e.exposure != 30.0f && AllSkyLastLogTime != std::numeric_limits<qint64>::min()
                               && now() - AllSkyLastLogTime <= kLogQuietMs;
            if (!quiet) {
                log(m_texts.text(8608) + ExposureLogText(e.exposure) + m_texts.text(8609) + QString::number(e.gain));
                AllSkyLastLogTime = now();
            }
        }
        AllSkyLastExposure = e.exposure;
        AllSkyLastGain = e.gain;
        const QString frame = QStringLiteral("tarv_cmd_allsky_exposure;%1;%2;tarv_as;jpg;%3;$")
                                  .arg(SingleText(e.exposure))
                                  .arg(e.gain)
                                  .arg(mode() == 1 ? 1 : 0);
        // The status of this request, whatever else shares the connection meanwhile.
        m_platform.SendForStatus(frame, kAfterExposureRequestMs, kStatusWaitMs, [this, done, run](const AllSkyCameraStatus &s) {
            m_platform.Close();
            if (run != m_run) {
                done();
                return;
            }
            const int state = s.State;
            if (state == 2)
                AllSkyFetchState = 1;
            else if (state == 0)
                log(QStringLiteral("Warning: no status after launching All-Sky exposure"));
            else if (state == 4)
                log(QStringLiteral("Warning: all-sky system acquisition is busy. Cannot launch All-Sky exposure."));
            else
                log(QStringLiteral("Error: cannot launch All-Sky exposure (status %1)").arg(state));
            done();
        });
    });
}

void AllSkyTimer::kind1Schedule()
{
    const qint64 polling = m_params.get(LngKey::Tarv_allsky_polling);
    qint64 seconds = 33;
    switch (mode()) {
    case 0: {
        // The exposure in milliseconds, so that a fraction of a second counts.
        const qint64 exposureMs = qint64(double(AllSkyLastExposure) * 1000.0);
        const qint64 ms = exposureMs > polling * 1000 ? exposureMs + 3000 : (polling + 3) * 1000;
        AllSkyNextActionTime = now() + ms;
        return;
    }
    case 1: seconds = polling > 30 ? polling + 3 : 33; break;
    default: seconds = 33; break;
    }
    AllSkyNextActionTime = now() + seconds * 1000;
}

void AllSkyTimer::tickKind2()
{
    m_timer.setInterval(60 * 1000);
    AllSkyFetchState = 2;
    m_grab.DownloadStart(downloadUrl(2), NetGrab::kNoCache);
    const quint64 run = m_run;
    m_console.waitFor(kBoxWaitMs, [this] { return AllSkyFetchState == 3; }, [this, run](bool arrived) {
        if (arrived && run == m_run) {
            if (QFile::exists(imagePath()))
                show();
            else
                emit clearImage(m_texts.text(8607));
        }
        tickDone();
    });
}

void AllSkyTimer::onDownloadComplete()
{
    const QString path = imagePath();
    if (path.isEmpty() || !m_grab.SaveAs(path)) {
        AllSkyFetchState = 0;
        return;
    }
    AllSkyFetchState = 3;
}

void AllSkyTimer::onDownloadFailed() { AllSkyFetchState = 0; }

} // namespace qor::observatory
