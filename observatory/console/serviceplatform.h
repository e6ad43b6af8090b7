#pragma once
// The service platform's link: socket 4 of the console, a TCP connection opened for a request
// and closed once its reply was waited for. Every wait is a deadline checked by the console's
// timer: the window thread never sleeps and never runs a nested event loop.
//
// Users that overlap (the all-sky timer and the all-sky window) share one connection: each
// successful Open is matched by a Close, and the connection is closed by the last Close.
//
// The requests that wait for an all-sky status (status, cache clearing, loop stop, exposure)
// may overlap on that connection, and the platform may leave any of them unanswered, so a
// status is given to the request it answers, not to the oldest one waiting:
// - "stopped" and "error" 2 (no loop) answer the loop stop, "cleared" and "error" 3 (an image
//   is being taken) the cache clearing, "started" and "busy" the exposure; any of them may also
//   be what a status query reads;
// - "idle", "ready" and "transfer" answer a status query;
// - any other reply (a failure, another error, a name alone) may answer any request.
// A request still waiting comes first: among those a status may answer, the kind it answers
// first, and within a kind the latest request (an earlier one of the same kind may never be
// answered). Only when no request still waiting can take it is a status the late reply of a
// request whose wait ended unanswered, or the reply of a request nobody waits for (the loop
// and the sky analysis, which the platform may answer with a status too): the oldest of them
// takes it, and nobody reads it. A status that no request on the connection can take (a
// duplicate, say) goes to none. A request whose wait ended unanswered stays on the
// connection's list until its late status comes; the GPS-date replies are matched the same
// way. A connection that ends drops its list (no reply can come on it any more).
#include "observatory/link/consolestate.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

class ConsoleAsker;
class ConsoleController;
class ControllerLink;

class ServicePlatform : public QObject {
    Q_OBJECT
public:
    ServicePlatform(ConsoleController &console, const core::UiTexts &texts, ConsoleAsker &asker,
                    QObject *parent = nullptr);

    // done(true) once the connection is established (or already was). The platform disabled
    // by Tarv_controllerser_enabled = 0 answers false at once, without network; no connection
    // within Tarv_time_out seconds, or a socket error while connecting, closes the socket and
    // answers false.
    void Open(std::function<void(bool)> done);
    // Ends one user's hold; the connection closes when no user holds it any more.
    void Close();
    // Writes a command text on the connection; false (and a "non envoyé" line in the log) when
    // it is not connected.
    bool Send(const QString &frame);
    bool connected() const;

    // On a connection the caller holds: sends a request that the platform answers with an
    // all-sky status, pauses pauseMs, then waits at most waitMs for that request's own status.
    // done(status) with State 0 when none came (or the request could not be written).
    void SendForStatus(const QString &frame, int pauseMs, int waitMs, std::function<void(const AllSkyCameraStatus &)> done);

    // The status: reset, open, send "tarv_cmd_allsky_status;$", 0.2 s, up to 3 s for its
    // status, close. done(status), State 0 for none (the platform unreachable included).
    void GetAllSkyStatus(std::function<void(const AllSkyCameraStatus &)> done);
    // The cache clearing and the loop stop: done(true) on "cleared" and "stopped"; otherwise
    // their message (8625, 8626, 8627; 8625, 8643, 8644) is shown and done(false).
    void ClearAllSkyCache(std::function<void(bool)> done);
    void StopAllSkyLoop(std::function<void(bool)> done);

    // A request answered by a status, without its evaluation: reset, open, send, 0.2 s, the
    // wait (ms), close; done(opened, status), opened false when the link could not be opened.
    void RequestStatus(const QString &frame, int waitMs, std::function<void(bool, const AllSkyCameraStatus &)> done);

    // One order without an answer: open, send, pause pauseMs (0: none), close. done(1) sent,
    // done(0) not sent (the log says so), done(-1) the link could not be opened (nothing said).
    void SendOnce(const QString &frame, int pauseMs, std::function<void(int)> done = {});
    // The forecast report: open, send "tarv_cmd_send_daily_forecast;$", 0.2 s, close; no
    // answer is awaited. done(false) when the link could not be opened (nothing was sent and
    // the console's log says why).
    void SendForecastReport(std::function<void(bool)> done = {});
    // The platform's date from its GPS: open, send "tarv_cmd_set_date_from_gps;$", 0.2 s, then
    // up to 5 s for its reply (the link's dispatcher logs its outcome), close. done(reply
    // arrived); false as well when the link could not be opened.
    void SetDateFromGps(std::function<void(bool)> done = {});

private:
    // The requests answered by an all-sky status; Unwaited: one the platform may answer with a
    // status that nobody waits for (the loop, the sky analysis); Other: no status answers it.
    enum class Asked { Status, Clear, Stop, Exposure, Unwaited, Other };
    // A request sent on the current connection and not answered yet; expired once its wait
    // has ended (a request nobody waits for is expired from the start).
    struct Waiter {
        Asked asked = Asked::Status;
        bool answered = false;
        bool expired = false;
        AllSkyCameraStatus status;
    };
    static Asked askedBy(const QString &frame);
    // The request a status reply answers, or null when it answers none still waiting.
    std::shared_ptr<Waiter> answeredBy(bool carriesStatus, const AllSkyCameraStatus &status);
    void finishOpen(bool ok);
    void dropWaiters();
    // A request whose wait has ended: it takes no reply any more, yet its late reply is not
    // given to another kind of request.
    static void leave(std::deque<std::shared_ptr<Waiter>> &queue, const std::shared_ptr<Waiter> &waiter);
    // The clearing and the stopping: done(true) on the success state; else the message of the
    // unreachable platform (8625), of the request's own error code (errorText) or of any
    // other status (otherText), and done(false).
    void RequestOutcome(const QString &frame, int success, int errorCode, int errorText, int otherText,
                        std::function<void(bool)> done);

    ConsoleController &m_console;
    ControllerLink &m_link;
    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    ConsoleAsker &m_asker;
    std::vector<std::function<void(bool)>> m_opening; // callers waiting for the connection
    bool m_connectError = false;
    int m_users = 0;
    std::deque<std::shared_ptr<Waiter>> m_statusWaiters, m_gpsWaiters;
};

} // namespace qor::observatory
