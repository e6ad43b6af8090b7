#include "observatory/console/serviceplatform.h"

#include "observatory/console/consolecontroller.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"

#include <QAbstractSocket>

#include <algorithm>

namespace qor::observatory {

using core::IntKey;
using core::LngKey;
using core::StrKey;

namespace {
constexpr int kPauseAfterSendMs = 200;
constexpr int kStatusWaitMs = 3000;
constexpr int kClearStopWaitMs = 1000;
constexpr int kGpsDateWaitMs = 5000;
} // namespace

ServicePlatform::ServicePlatform(ConsoleController &console, const core::UiTexts &texts, ConsoleAsker &asker,
                                 QObject *parent)
    : QObject(parent), m_console(console), m_link(console.link()), m_params(console.params()), m_texts(texts),
      m_asker(asker)
{
    QAbstractSocket *s = m_link.socket(kSlotService);
    connect(s, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (!m_opening.empty())
            m_connectError = true;
    });
    connect(s, &QAbstractSocket::disconnected, this, [this] {
        m_users = 0;
        dropWaiters();
    });
    connect(&m_link, &ControllerLink::allSkyStatusArrived, this, [this](int slot, bool carriesStatus) {
        if (slot != kSlotService)
            return;
        const std::shared_ptr<Waiter> w = answeredBy(carriesStatus, m_link.state().allSky);
        if (!w)
            return;
        m_statusWaiters.erase(std::find(m_statusWaiters.begin(), m_statusWaiters.end(), w));
        if (w->expired)
            return; // the late status of a request nobody waits for any more
        w->answered = true;
        // A reply with its name alone answers the request with no status.
        w->status = carriesStatus ? m_link.state().allSky : AllSkyCameraStatus{};
        if (!carriesStatus)
            w->status.State = 0;
    });
    connect(&m_link, &ControllerLink::gpsDateArrived, this, [this](int slot) {
        if (slot != kSlotService || m_gpsWaiters.empty())
            return;
        // The latest request still waiting, else the late reply of one whose wait ended.
        auto it = std::find_if(m_gpsWaiters.rbegin(), m_gpsWaiters.rend(), [](const auto &w) { return !w->expired; });
        std::shared_ptr<Waiter> w = it != m_gpsWaiters.rend() ? *it : m_gpsWaiters.front();
        m_gpsWaiters.erase(std::find(m_gpsWaiters.begin(), m_gpsWaiters.end(), w));
        w->answered = !w->expired;
    });
    // The console's maintenance orders for the platform travel on this link.
    console.servicePlatformOrder = [platform = QPointer<ServicePlatform>(this)](const QString &frame, int pauseMs) {
        if (platform)
            platform->SendOnce(frame, pauseMs);
    };
}

bool ServicePlatform::connected() const { return m_link.socketConnected(kSlotService); }

void ServicePlatform::dropWaiters()
{
    m_statusWaiters.clear();
    m_gpsWaiters.clear();
}

void ServicePlatform::Open(std::function<void(bool)> done)
{
    if (m_params.get(IntKey::Tarv_controllerser_enabled) == 0) {
        done(false);
        return;
    }
    if (connected()) {
        ++m_users;
        done(true);
        return;
    }
    m_opening.push_back(std::move(done));
    if (m_opening.size() > 1)
        return; // joins the connection already under way
    QAbstractSocket *s = m_link.socket(kSlotService);
    const QString host = m_params.get(IntKey::Tarv_local_network) == 1 ? m_params.get(StrKey::Tarv_ip_addressser)
                                                                       : m_params.get(StrKey::Tarv_dns_name);
    const std::int32_t port = m_params.get(LngKey::Tarv_port_ser);
    m_connectError = false;
    s->abort();
    dropWaiters();
    if (host.isEmpty() || port <= 0 || port > 65535) {
        finishOpen(false);
        return;
    }
    s->connectToHost(host, quint16(port));
    const qint64 limit = qint64(std::max<int>(1, m_params.get(IntKey::Tarv_time_out))) * 1000;
    m_console.waitFor(
        limit, [this] { return connected() || m_connectError; },
        [this](bool) { finishOpen(connected()); });
}

void ServicePlatform::finishOpen(bool ok)
{
    if (!ok)
        m_link.socket(kSlotService)->abort();
    auto waiting = std::exchange(m_opening, {});
    if (ok)
        m_users += int(waiting.size());
    for (auto &done : waiting)
        done(ok);
}

void ServicePlatform::Close()
{
    if (m_users > 0)
        --m_users;
    if (m_users == 0 && connected()) {
        m_link.socket(kSlotService)->close();
        dropWaiters();
    }
}

bool ServicePlatform::Send(const QString &frame)
{
    if (m_link.send(kSlotService, frame)) {
        // A request the platform may answer with a status nobody waits for: that status is
        // its own, never a waiting request's.
        if (askedBy(frame) == Asked::Unwaited) {
            auto unwaited = std::make_shared<Waiter>();
            unwaited->asked = Asked::Unwaited;
            unwaited->expired = true;
            m_statusWaiters.push_back(std::move(unwaited));
        }
        return true;
    }
    m_link.LogMessage(m_texts.text(10450).arg(frame));
    return false;
}

void ServicePlatform::SendForStatus(const QString &frame, int pauseMs, int waitMs,
                                    std::function<void(const AllSkyCameraStatus &)> done)
{
    m_link.state().allSky.State = 0;
    if (!Send(frame)) {
        done(AllSkyCameraStatus{});
        return;
    }
    auto waiter = std::make_shared<Waiter>();
    waiter->asked = askedBy(frame);
    m_statusWaiters.push_back(waiter);
    m_console.pause(pauseMs, [this, waitMs, waiter, done = std::move(done)] {
        // A reply carrying no status keeps the wait going to its end, with no status.
        m_console.waitFor(
            waitMs, [waiter] { return waiter->answered && waiter->status.State != 0; },
            [this, waiter, done](bool) {
                leave(m_statusWaiters, waiter);
                done(waiter->answered ? waiter->status : AllSkyCameraStatus{});
            });
    });
}

void ServicePlatform::leave(std::deque<std::shared_ptr<Waiter>> &queue, const std::shared_ptr<Waiter> &waiter)
{
    // An answered request has already left the list; one that was not stays there, expired,
    // until its late reply comes or the connection ends.
    if (std::find(queue.begin(), queue.end(), waiter) != queue.end())
        waiter->expired = true;
}

ServicePlatform::Asked ServicePlatform::askedBy(const QString &frame)
{
    const QStringView name = QStringView(frame).left(frame.indexOf(u';'));
    auto is = [name](QStringView other) { return name.compare(other, Qt::CaseInsensitive) == 0; };
    if (is(u"tarv_cmd_allsky_status"))
        return Asked::Status;
    if (is(u"tarv_cmd_allsky_clear"))
        return Asked::Clear;
    if (is(u"tarv_cmd_allsky_stop"))
        return Asked::Stop;
    if (is(u"tarv_cmd_allsky_exposure"))
        return Asked::Exposure;
    if (is(u"tarv_cmd_allsky_loop") || name.startsWith(u"tarv_cmd_sky_analysis", Qt::CaseInsensitive))
        return Asked::Unwaited;
    return Asked::Other;
}

std::shared_ptr<ServicePlatform::Waiter> ServicePlatform::answeredBy(bool carriesStatus, const AllSkyCameraStatus &status)
{
    // The kinds of request the status answers, in order of preference; a failure, another
    // error, an unknown word or a name alone answers any of them alike.
    const std::vector<Asked> any = {Asked::Status, Asked::Clear, Asked::Stop, Asked::Exposure};
    std::vector<Asked> kinds = any;
    if (carriesStatus) {
        switch (status.State) {
        case 5: // stopped
            kinds = {Asked::Stop, Asked::Status};
            break;
        case 6: // cleared
            kinds = {Asked::Clear, Asked::Status};
            break;
        case 2: // started
        case 4: // busy
            kinds = {Asked::Exposure, Asked::Status};
            break;
        case 9: // error: 2 no loop runs (the stop's refusal), 3 an image is being taken (the clearing's)
            if (status.Code == 2)
                kinds = {Asked::Stop, Asked::Status};
            else if (status.Code == 3)
                kinds = {Asked::Clear, Asked::Status};
            break;
        case 1: // idle
        case 3: // ready
        case 7: // transfer
            kinds = {Asked::Status};
            break;
        default:
            break;
        }
    }
    auto &queue = m_statusWaiters;
    auto takes = [](const std::vector<Asked> &of, Asked kind) { return std::find(of.begin(), of.end(), kind) != of.end(); };
    // A request still waiting: of the first kind that has one, the latest; for a reply that
    // answers every kind alike, the latest of all.
    auto latestWaiting = [&queue, &takes](const std::vector<Asked> &of) -> std::shared_ptr<Waiter> {
        auto it = std::find_if(queue.rbegin(), queue.rend(), [&](const auto &w) { return !w->expired && takes(of, w->asked); });
        return it != queue.rend() ? *it : nullptr;
    };
    if (kinds == any) {
        if (auto w = latestWaiting(kinds))
            return w;
    } else {
        for (Asked kind : kinds)
            if (auto w = latestWaiting({kind}))
                return w;
    }
    // Else the oldest request that nobody reads any more (its wait ended) or ever (the loop,
    // the sky analysis) and that the status may answer: it takes the status, which goes no
    // further.
    auto it = std::find_if(queue.begin(), queue.end(), [&](const auto &w) {
        return w->expired && (w->asked == Asked::Unwaited || takes(kinds, w->asked));
    });
    return it != queue.end() ? *it : nullptr;
}

void ServicePlatform::RequestStatus(const QString &frame, int waitMs,
                                    std::function<void(bool, const AllSkyCameraStatus &)> done)
{
    m_link.state().allSky.State = 0;
    Open([this, frame, waitMs, done = std::move(done)](bool ok) {
        if (!ok) {
            done(false, AllSkyCameraStatus{});
            return;
        }
        SendForStatus(frame, kPauseAfterSendMs, waitMs, [this, done](const AllSkyCameraStatus &status) {
            Close();
            done(true, status);
        });
    });
}

void ServicePlatform::GetAllSkyStatus(std::function<void(const AllSkyCameraStatus &)> done)
{
    RequestStatus(QStringLiteral("tarv_cmd_allsky_status;$"), kStatusWaitMs,
                  [done = std::move(done)](bool, const AllSkyCameraStatus &status) { done(status); });
}

void ServicePlatform::RequestOutcome(const QString &frame, int success, int errorCode, int errorText, int otherText,
                                     std::function<void(bool)> done)
{
    RequestStatus(frame, kClearStopWaitMs,
                  [this, success, errorCode, errorText, otherText, done = std::move(done)](bool opened, const AllSkyCameraStatus &s) {
                      if (s.State == success) {
                          done(true);
                          return;
                      }
                      // The platform unreachable, its error with the code the request names, or
                      // any other status (none included).
                      const int text = !opened ? 8625 : s.State == 9 && s.Code == errorCode ? errorText : otherText;
                      m_asker.message(m_texts.text(text), false);
                      done(false);
                  });
}

void ServicePlatform::ClearAllSkyCache(std::function<void(bool)> done)
{
    // Error 3: an image is being taken.
    RequestOutcome(QStringLiteral("tarv_cmd_allsky_clear;$"), 6, 3, 8626, 8627, std::move(done));
}

void ServicePlatform::StopAllSkyLoop(std::function<void(bool)> done)
{
    // Error 2: no acquisition loop runs.
    RequestOutcome(QStringLiteral("tarv_cmd_allsky_stop;$"), 5, 2, 8643, 8644, std::move(done));
}

void ServicePlatform::SendOnce(const QString &frame, int pauseMs, std::function<void(int)> done)
{
    Open([this, frame, pauseMs, done = std::move(done)](bool ok) {
        if (!ok) {
            if (done)
                done(-1);
            return;
        }
        const bool sent = Send(frame);
        auto finish = [this, sent, done] {
            Close();
            if (done)
                done(sent ? 1 : 0);
        };
        if (pauseMs > 0)
            m_console.pause(pauseMs, finish);
        else
            finish();
    });
}

void ServicePlatform::SendForecastReport(std::function<void(bool)> done)
{
    SendOnce(QStringLiteral("tarv_cmd_send_daily_forecast;$"), kPauseAfterSendMs, [this, done = std::move(done)](int result) {
        // Nothing could be sent: the log says so rather than leaving the user to guess.
        if (result == -1)
            m_link.LogMessage(m_texts.text(8625));
        if (done)
            done(result == 1);
    });
}

void ServicePlatform::SetDateFromGps(std::function<void(bool)> done)
{
    Open([this, done = std::move(done)](bool ok) {
        if (!ok) {
            m_link.LogMessage(m_texts.text(8625));
            if (done)
                done(false);
            return;
        }
        m_link.state().GpsDateReplyReceived = 0;
        auto waiter = std::make_shared<Waiter>();
        if (Send(QStringLiteral("tarv_cmd_set_date_from_gps;$")))
            m_gpsWaiters.push_back(waiter);
        m_console.pause(kPauseAfterSendMs, [this, waiter, done] {
            m_console.waitFor(
                kGpsDateWaitMs, [waiter] { return waiter->answered; },
                [this, waiter, done](bool) {
                    leave(m_gpsWaiters, waiter);
                    Close();
                    if (done)
                        done(waiter->answered);
                });
        });
    });
}

} // namespace qor::observatory
