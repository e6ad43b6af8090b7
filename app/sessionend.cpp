#include "app/sessionend.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace qor::app {

namespace {

// The write end of the pipe the handler signals through (-1: none). A signal handler may
// only write a byte; the window thread reads it through its notifier.
volatile std::sig_atomic_t g_signalFd = -1;

void onTerminate(int)
{
    const int fd = g_signalFd;
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
    }
}

} // namespace

SessionEnd::SessionEnd(std::function<void(bool mayAsk)> ending, QObject *parent)
    : QObject(parent), m_ending(std::move(ending))
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char buffer[16];
            while (::read(m_pipe[0], buffer, sizeof buffer) > 0) {
            }
            end(true);
        });
        m_previousFd = g_signalFd;
        g_signalFd = m_pipe[1];
        struct sigaction action = {};
        action.sa_handler = onTerminate;
        sigemptyset(&action.sa_mask);
        // Once: a second SIGTERM, while the exit waits for an answer, takes the default action.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(SIGTERM, &action, &m_previous);
    }
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &m) { commitData(m); });
}

SessionEnd::~SessionEnd()
{
    if (m_pipe[0] < 0)
        return;
    ::sigaction(SIGTERM, &m_previous, nullptr);
    g_signalFd = m_previousFd;
    delete m_notifier;
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void SessionEnd::commitData(QSessionManager &manager)
{
    // Asks the session manager for leave to show the questions (it waits for its answer).
    const bool mayAsk = manager.allowsInteraction();
    end(mayAsk);
    if (mayAsk)
        manager.release();
}

void SessionEnd::end(bool mayAsk)
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_ending)
        m_ending(mayAsk);
}

} // namespace qor::app
