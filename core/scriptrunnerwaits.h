#pragma once
// Waits between commands and while a helper process runs. Every wait goes through
// WaitUntil, which keeps to a monotonic deadline (so a wait never runs forever and is not
// fooled by midnight or a clock change) and guards against waits nesting without end: a wait
// that would process window events inside too many other such waits only sleeps.
#include <QDeadlineTimer>
#include <cstdint>
#include <functional>

class QProcess;

namespace qor::core {

enum class WaitMode {
    Sleep,          // sleep between checks; no window events
    ProcessEvents,  // process pending window events, then sleep
    Busy,           // check again at once; no window events
    BusyWithEvents, // process pending window events on every round, no sleep
};

// How many event-processing waits may nest; deeper ones behave as Sleep (or Busy).
inline constexpr int kMaxNestedEventWaits = 3;

// Checks `done` (when given) and the deadline before every round, so an expired deadline
// returns at once. Returns true when `done` answered true, false when the deadline passed.
// `stepMs` is the sleep between rounds of the sleeping modes (shortened near the deadline).
bool WaitUntil(const QDeadlineTimer &deadline, const std::function<bool()> &done, WaitMode mode,
               int stepMs = 100);

// Event-processing waits currently running on this thread (for tests and diagnostics).
int NestedEventWaits();

// Sleeps in steps of 100 ms; no window events.
void Pause(float seconds);
// Processes pending window events, then sleeps 100 ms, until the time is up.
void PauseWithEvents(float seconds);
// Busy-waits on the millisecond clock; no window events.
void PauseMs(std::int32_t milliseconds);
// Processes pending window events on every round, without sleeping.
void PauseMsWithEvents(std::int32_t milliseconds);

// Waits for a started process without processing window events; returns as soon as it ends.
// Returns its exit code; 2 when the time-out ran out first (the process keeps running);
// 1 when it crashed; -1 when it never started.
int WaitForProcess(QProcess &process, float timeoutSeconds);

} // namespace qor::core
