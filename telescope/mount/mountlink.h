#pragma once
// The serial link to a mount controller: one non-blocking QSerialPort (9600 baud, 8N1), the
// controller's start-up handshake, the command-queue timer and the position-polling timer.
// Every wait is a deadline on the event loop: the window thread never blocks and never runs
// a nested loop. Exchanges that need an answer at once (set-up reads and writes, park and
// home) are transactions ended by a callback; they pause the polling and drain the queue
// first, and the queue runs nothing while they own the port.
#include "telescope/mount/commandqueue.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSerialPort>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

namespace qor::telescope {

class SteadyClock : public MonotonicClock {
public:
    SteadyClock() { m_timer.start(); }
    qint64 nowMs() const override { return m_timer.elapsed(); }

private:
    QElapsedTimer m_timer;
};

// The device the link opens: Lx200_com_device when set, else /dev/ttyS(n-1) for
// Lx200_com_port = n (a value below 1 is stored as 1 first).
QString MountDevicePath(core::ParamStore &params);

class MountLink : public QObject, public MountPort {
    Q_OBJECT
public:
    struct Hooks {
        std::function<void()> pollTick;                      // each tick of the polling timer
        std::function<void(const QString &)> trace;          // trace lines (prefixed)
        std::function<void(const QString &)> showMessage;    // the hand controller's message list
        std::function<void(QColor)> queueLamp;
        std::function<void(QColor)> parkLamp;
        std::function<void()> raParsed;
        std::function<void()> decParsed;
        std::function<void()> positionParsed; // any position reply understood
    };

    MountLink(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
              TelescopeState &state, QObject *parent = nullptr);
    ~MountLink() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    void setClock(const MonotonicClock *clock);

    // MountPort (the queue's view of the port).
    bool isOpen() const override { return m_port.isOpen(); }
    QByteArray takeInput() override;
    void send(const QByteArray &bytes) override;

    // Opens the port and runs the handshake of the controller type; `opened` reports the
    // outcome. A failed handshake closes the port again. Ignored while an open runs.
    void open();
    // Stops both timers and closes the port, after the polling stop and half a second for
    // the last replies; `closed` follows.
    void close();

    bool linkOpen() const { return m_linkOpen; }
    bool openInProgress() const { return m_opening; }
    // A transaction (handshake, exchange, close) owns the port.
    bool busy() const { return !m_steps.empty() || m_waiting != Wait::None; }
    std::optional<NexStarVersion> nexStarVersion() const { return m_nexStar; }
    QString devicePath() const { return m_path; }

    CommandQueue &queue() { return m_queue; }
    bool queueRunning() const { return m_queueTimer.isActive(); }
    void setPolling(bool on);
    // Thc_timer_value_tds and Thc_timer_value_slow taken again (0 stops that timer).
    void applyTimerIntervals();
    bool polling() const { return m_pollTimer.isActive(); }

    // One exclusive exchange: polling off, the queue drained (at most `drainDeadlineMs`),
    // flush, send, pause, read; a second command after the first reply when given; polling
    // back on; `done` gets the replies. False (nothing done) when the link is not open or
    // another transaction runs.
    bool exchange(const DirectExchange &ex, std::function<void(const QStringList &replies)> done);
    static constexpr int kDrainDeadlineMs = 10000;
    // A trace line ("TELESCOPE ****** " and the text) when Thc_debug_mode = 1.
    void traceLine(const QString &text, bool trace = true);

signals:
    void opened(bool ok);
    void closed();
    // The port went away under the link (cable pulled, pty closed): timers stopped, port
    // closed, the user told once.
    void portLost();

private:
    enum class Wait { None, Pause, Input, Drain };
    struct Step {
        enum Kind { Write, Pause, Flush, Read, WaitAnswer, Drain, Call } kind;
        QByteArray bytes;
        int ms = 0;
        bool trace = true;
        std::function<void()> call;
    };

    void push(Step s) { m_steps.push_back(std::move(s)); }
    void pushFront(std::vector<Step> steps);
    void write(const QString &text, bool trace = true);
    void pause(int ms, bool trace = true);
    void flush();
    void read(bool trace = true);
    void call(std::function<void()> f);
    void advance();
    void endWait(bool gotInput);
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    void handshakeAckFamily();
    void highPrecisionAttempt(int attempt);
    void handshakeAstroPhysics();
    void handshakeAude();
    void handshakeNexStar();
    void handshakeFailed(int text);
    void handshakeDone();
    bool debug() const;
    // UI text `n`, which names the port, followed by the port's device path.
    QString portText(int n) const;
    QString ui(int n) const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    TelescopeState &m_state;
    Hooks m_hooks;
    SteadyClock m_steady;
    const MonotonicClock *m_clock = &m_steady;
    QSerialPort m_port;
    QString m_path;
    CommandQueue m_queue;
    QTimer m_queueTimer;
    QTimer m_pollTimer;
    QTimer m_waitTimer;
    qint64 m_waitDeadline = 0;
    Wait m_waiting = Wait::None;
    std::deque<Step> m_steps;
    bool m_stepTimedOut = false;
    QByteArray m_lastRaw;
    QString m_reply;
    bool m_linkOpen = false;
    bool m_opening = false;
    // A close whose last steps still run, and an open asked meanwhile (run once it closed).
    bool m_closing = false;
    bool m_openAfterClose = false;
    bool m_exclusive = false;
    bool m_lostReported = false;
    std::optional<NexStarVersion> m_nexStar;
};

} // namespace qor::telescope
