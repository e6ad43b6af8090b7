#include "core/windowwaits.h"

#include <QCoreApplication>
#include <QThread>

namespace qor::core {

namespace {
// The innermost wait of this thread; each links to the one it runs inside.
thread_local WindowWait *t_innermost = nullptr;
thread_local bool t_ending = false;
} // namespace

WindowWait::WindowWait(std::function<void()> end) : m_end(std::move(end)), m_outer(t_innermost)
{
    t_innermost = this;
    if (t_ending && m_end)
        m_end();
}

WindowWait::~WindowWait()
{
    // Waits end in the reverse order of their start (they live on the stack).
    t_innermost = m_outer;
}

bool InsideWindowWait(int baseLoopLevel)
{
    return t_innermost != nullptr || QThread::currentThread()->loopLevel() > baseLoopLevel;
}

void EndWindowWaits()
{
    t_ending = true;
    for (WindowWait *w = t_innermost; w; w = w->m_outer)
        if (w->m_end)
            w->m_end();
}

void StopEndingWindowWaits() { t_ending = false; }

bool EndingWindowWaits() { return t_ending; }

void LetEventsRun(QEventLoop::ProcessEventsFlags flags, int maxMs)
{
    if (!QCoreApplication::instance())
        return;
    const WindowWait wait;
    if (maxMs > 0)
        QCoreApplication::processEvents(flags, maxMs);
    else
        QCoreApplication::processEvents(flags);
}

} // namespace qor::core
