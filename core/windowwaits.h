#pragma once
// Waits that let the window thread's events run while work goes on (a nested event loop, a
// loop over processEvents): the socket, the timers and the termination signal are served
// inside them, and any of these may ask the program to end. Ending the program there would
// delete windows whose functions are still on the stack below the wait (a dialog made on the
// stack of the window that the exit unloads). So the exit asks every such wait to end (its
// work cancelled as its Cancel button would, or awaited when it cannot be cancelled), lets
// the stack unwind, and runs from the program's own event loop.
//
// Event loops nest per thread, so the record of the waits is per thread too (as Qt's own
// loop level is); only the window thread's waits matter.
#include <QEventLoop>

#include <functional>

namespace qor::core {

// One wait under way, for as long as it lives. `end`, when given, asks the wait's work to
// stop as the user's cancel does (it runs on this thread, from an event handler inside the
// wait); a wait without one is awaited. A wait that begins while the waits are being ended
// is asked at once.
class WindowWait {
public:
    explicit WindowWait(std::function<void()> end = {});
    ~WindowWait();
    WindowWait(const WindowWait &) = delete;
    WindowWait &operator=(const WindowWait &) = delete;

private:
    friend void EndWindowWaits();
    std::function<void()> m_end;
    WindowWait *m_outer = nullptr;
};

// Whether this thread is inside a wait: a WindowWait alive, or an event loop running above
// `baseLoopLevel` (the level of the program's own loop: a modal dialog, a box, a menu).
bool InsideWindowWait(int baseLoopLevel);

// Asks every wait under way to end, innermost first, and every wait that begins from now on,
// until StopEndingWindowWaits.
void EndWindowWaits();
void StopEndingWindowWaits();
bool EndingWindowWaits();

// Lets pending events run once, as a wait: what they ask of the program's end is deferred
// until the caller has returned. maxMs as in QCoreApplication::processEvents.
void LetEventsRun(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents, int maxMs = 0);

} // namespace qor::core
