#pragma once
// The end of the desktop session and the termination signal, taken as the program's own
// exit: the session manager's request to save (Qt's commitDataRequest) and SIGTERM both close
// the main window as the File menu's exit does, so that every window holding unsaved edits is
// asked and the settings are written. A session manager that gives no leave to interact gets
// the questions answered by their default, said on standard error. A second SIGTERM while the
// exit waits for an answer ends the program at once (the signal's default action).
#include <QObject>

#include <csignal>
#include <functional>

class QSessionManager;
class QSocketNotifier;

namespace qor::app {

class SessionEnd : public QObject {
public:
    // `ending(mayAsk)` ends the program; mayAsk is false when nobody may be asked.
    explicit SessionEnd(std::function<void(bool mayAsk)> ending, QObject *parent = nullptr);
    ~SessionEnd() override;

    // The session ends (or a signal asked to end): the program's exit, once.
    void end(bool mayAsk);

private:
    void commitData(QSessionManager &manager);

    std::function<void(bool)> m_ending;
    bool m_ended = false;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_previous = {};
    int m_previousFd = -1;
};

} // namespace qor::app
