/*
 * Holds the calling thread until a condition is met or a deadline passes, in one polling loop that
 * the pauses and the process wait share. Each caller turns its time into a deadline and picks the
 * mode that says whether a round lets events run and whether it sleeps. A counter per thread,
 * raised while a wait processes events, tells the loop how deeply such waits are nested.
 */
#include "core/scriptrunnerwaits.h"
#include "core/windowwaits.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <optional>

namespace qor::core {

namespace {

// Nesting of event-processing waits on this thread. Event loops nest per thread, so the
// guard is per thread too.
thread_local int t_eventWaitDepth = 0;

struct DepthGuard {
    DepthGuard() { ++t_eventWaitDepth; }
    ~DepthGuard() { --t_eventWaitDepth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

QDeadlineTimer deadlineIn(double milliseconds)
{
    // QDeadlineTimer takes -1 as never expiring, so zero and negative times become a deadline
    // already passed; the negated test sends a NaN there too.
    if (!(milliseconds > 0))
        return QDeadlineTimer(0);
    return QDeadlineTimer(static_cast<qint64>(std::ceil(milliseconds)), Qt::PreciseTimer);
}

void processPendingEvents()
{
    LetEventsRun(QEventLoop::AllEvents);
}

} // namespace

int NestedEventWaits() { return t_eventWaitDepth; }

bool WaitUntil(const QDeadlineTimer &deadline, const std::function<bool()> &done, WaitMode mode,
               int stepMs)
{
    const bool wantsEvents = mode == WaitMode::ProcessEvents || mode == WaitMode::BusyWithEvents;
    // With three such waits already running, a fourth gets no events: ProcessEvents then only
    // sleeps and BusyWithEvents only yields.
    const bool events = wantsEvents && t_eventWaitDepth < kMaxNestedEventWaits;
    const bool sleeps = mode == WaitMode::Sleep || mode == WaitMode::ProcessEvents;
    std::optional<DepthGuard> guard;
    if (events)
        guard.emplace();
    while (true) {
        if (done && done())
            return true;
        if (deadline.hasExpired())
            return false;
        if (events)
            processPendingEvents();
        if (sleeps) {
            const qint64 left = deadline.remainingTime();
            // With 250 ms left and steps of 100 the sleeps are 100, 100 and about 50; a deadline
            // that never expires reports -1 and gets full steps.
            const qint64 step = left < 0 ? stepMs : std::min<qint64>(stepMs, left);
            if (step > 0)
                QThread::msleep(static_cast<unsigned long>(step));
        } else {
            QThread::yieldCurrentThread();
        }
    }
}

void Pause(float seconds)
{
    WaitUntil(deadlineIn(seconds * 1000.0), nullptr, WaitMode::Sleep);
}

void PauseWithEvents(float seconds)
{
    WaitUntil(deadlineIn(seconds * 1000.0), nullptr, WaitMode::ProcessEvents);
}

void PauseMs(std::int32_t milliseconds)
{
    WaitUntil(deadlineIn(milliseconds), nullptr, WaitMode::Busy);
}

void PauseMsWithEvents(std::int32_t milliseconds)
{
    WaitUntil(deadlineIn(milliseconds), nullptr, WaitMode::BusyWithEvents);
}

int WaitForProcess(QProcess &process, float timeoutSeconds)
{
    if (process.state() == QProcess::NotRunning && process.error() == QProcess::FailedToStart)
        return -1;
    // Each check blocks for up to 100 ms on the process itself, so the wait ends as soon as
    // the process does rather than at the next 100 ms step.
    const QDeadlineTimer deadline = deadlineIn(timeoutSeconds * 1000.0);
    const bool finished = WaitUntil(
        deadline,
        [&process, &deadline] {
            // waitForFinished answers false for a process that has already ended, so the state is
            // asked first.
            if (process.state() == QProcess::NotRunning)
                return true;
            const qint64 left = std::max<qint64>(deadline.remainingTime(), 0);
            return process.waitForFinished(static_cast<int>(std::min<qint64>(100, left)));
        },
        WaitMode::Busy);
    if (!finished)
        return 2;
    // The exit code means something only after a normal exit.
    if (process.exitStatus() == QProcess::CrashExit)
        return 1;
    return process.exitCode();
}

} // namespace qor::core
