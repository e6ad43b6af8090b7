/*
 * Talks to the mount controller over the serial port as a list of small steps run from the event
 * loop. Helpers such as write(), pause() and read() queue steps, advance() runs them until one has
 * to wait, and endWait() takes up the run again when the wait timer fires or input arrives.
 * open(), close() and exchange() each lay out their work on this one list, so busy() keeps an
 * exchange from starting while another job is on it. The command queue uses the same port through
 * send() and takeInput() on its own timer; m_exclusive holds that timer's work back while an
 * exchange talks.
 */
#include "telescope/mount/mountlink.h"

#include "core/messages.h"
#include "core/seriallost.h"
#include "core/uitexts.h"

namespace qor::telescope {

using core::IntKey;

namespace {
const QString kTracePrefix = QStringLiteral("TELESCOPE ****** ");
// Wait after every write, longest waits for input (milliseconds).
constexpr int kAfterWriteMs = 50;
// A flush waits up to this long for late bytes and throws away what it finds; input already
// buffered ends the wait at once.
constexpr int kFlushWaitMs = 100;
// Also a marker: a Read step whose ms still equals this value has not yet had the extra lead of
// the slow controllers, see advance().
constexpr int kReadWaitMs = 50;
constexpr int kSlowReadLeadMs = 150; // Skysensor, PicAstro: they answer late
constexpr int kAckWaitMs = 3000;
// How often a Drain step looks again at whether the command queue has emptied.
constexpr int kDrainPollMs = 10;
// The port went away under an open link.
constexpr int kPortLostText = 9217;
} // namespace

// The floor of 1 is stored even when a device name is set and wins, so the parameter is corrected
// on each call.
QString MountDevicePath(core::ParamStore &params)
{
    const QString device = params.get(core::StrKey::Lx200_com_device).trimmed();
    if (params.get(IntKey::Lx200_com_port) < 1)
        params.set(IntKey::Lx200_com_port, 1);
    if (!device.isEmpty())
        return device;
    // Port numbers count from 1 and the device names from 0: port 1 gives /dev/ttyS0, port 3 gives
    // /dev/ttyS2.
    return QStringLiteral("/dev/ttyS%1").arg(params.get(IntKey::Lx200_com_port) - 1);
}

MountLink::MountLink(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                     TelescopeState &state, QObject *parent)
    : QObject(parent), m_params(params), m_messages(messages), m_texts(texts), m_state(state),
      m_queue(QueueContext{})
{
    // The queue was built with an empty context; the real one is filled here and moved in below.
    // Its lambdas look a hook up when they are called, so setHooks() may come after construction
    // and an unset hook is skipped.
    QueueContext c;
    c.params = &m_params;
    c.messages = &m_messages;
    c.texts = &m_texts;
    c.port = this;
    c.clock = m_clock;
    c.state = &m_state;
    c.nexStarVersion = [this] { return m_nexStar; };
    c.setPolling = [this](bool on) { setPolling(on); };
    c.trace = [this](const QString &line) {
        if (m_hooks.trace)
            m_hooks.trace(line);
    };
    c.raParsed = [this] {
        if (m_hooks.raParsed)
            m_hooks.raParsed();
    };
    c.decParsed = [this] {
        if (m_hooks.decParsed)
            m_hooks.decParsed();
    };
    c.positionParsed = [this] {
        if (m_hooks.positionParsed)
            m_hooks.positionParsed();
    };
    c.lamp = [this](QColor colour) {
        if (m_hooks.queueLamp)
            m_hooks.queueLamp(colour);
    };
    c.parkLamp = [this](QColor colour) {
        if (m_hooks.parkLamp)
            m_hooks.parkLamp(colour);
    };
    m_queue = CommandQueue(std::move(c));

    // One timer serves each kind of wait: m_waiting tells endWait() what had been waited for, so
    // two waits must not overlap.
    m_waitTimer.setSingleShot(true);
    m_waitTimer.setTimerType(Qt::PreciseTimer);
    // A pad press goes out at the queue's next tick: a coarse timer would let the tick slip
    // by up to a twentieth of its interval.
    m_queueTimer.setTimerType(Qt::PreciseTimer);
    // Named children, so that a window or a test can follow the link's ticks.
    m_queueTimer.setParent(this);
    m_queueTimer.setObjectName(QStringLiteral("queueTick"));
    m_pollTimer.setParent(this);
    m_pollTimer.setObjectName(QStringLiteral("pollTick"));
    connect(&m_waitTimer, &QTimer::timeout, this, [this] { endWait(false); });
    connect(&m_port, &QSerialPort::readyRead, this, &MountLink::onReadyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &MountLink::onError);
    connect(&m_queueTimer, &QTimer::timeout, this, [this] {
        // An exclusive exchange owns the port: nothing from the queue may interleave.
        if (!m_exclusive)
            m_queue.runStep();
    });
    // A tick that falls into an exclusive exchange is dropped, not made up for later.
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_hooks.pollTick && !m_exclusive)
            m_hooks.pollTick();
    });
}

MountLink::~MountLink()
{
    // Steps still listed go away with the object, so the callback of an unfinished exchange is not
    // called.
    m_waitTimer.stop();
    m_queueTimer.stop();
    m_pollTimer.stop();
    if (m_port.isOpen())
        m_port.close();
}

void MountLink::setClock(const MonotonicClock *clock)
{
    // Null goes back to the link's own clock. The clock given is not owned and must outlive its
    // use here; a drain deadline counts on this clock, so it should not change while an exchange
    // drains.
    m_clock = clock ? clock : &m_steady;
}

QString MountLink::ui(int n) const
{
    return m_texts.text(n);
}

QString MountLink::portText(int n) const
{
    // The texts name a Windows port by the number after their "COM"; the device path takes the
    // place of both.
    QString text = ui(n);
    // With the path /dev/ttyS0, a text "Opening COM" becomes "Opening /dev/ttyS0": the cut leaves
    // the space, and one is added below when the text had none.
    if (text.endsWith(QLatin1String("COM")))
        text.chop(3);
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(' ')))
        text += QLatin1Char(' ');
    return text + m_path;
}

bool MountLink::debug() const
{
    // Read afresh for each line, so tracing can be switched while the link is open.
    return m_params.get(IntKey::Thc_debug_mode) == 1;
}

void MountLink::traceLine(const QString &text, bool trace)
{
    if (trace && debug() && m_hooks.trace)
        m_hooks.trace(kTracePrefix + text);
}

QByteArray MountLink::takeInput()
{
    // Takes everything that has arrived out of the port's buffer, so the same bytes cannot be read
    // a second time.
    return m_port.isOpen() ? m_port.readAll() : QByteArray();
}

void MountLink::send(const QByteArray &bytes)
{
    // Unlike a Write step, this adds no carriage return: the text must come with its own ending.
    // With the port closed the bytes are dropped silently.
    if (m_port.isOpen())
        m_port.write(bytes);
}

void MountLink::setPolling(bool on)
{
    // An interval of 0 means "never": a QTimer at 0 would fire on every event-loop pass.
    if (on && m_params.get(IntKey::Thc_timer_value_slow) > 0) {
        // Changing the interval of a running timer starts its count again, so start() is needed
        // just for a stopped one.
        m_pollTimer.setInterval(m_params.get(IntKey::Thc_timer_value_slow));
        if (!m_pollTimer.isActive())
            m_pollTimer.start();
    } else {
        m_pollTimer.stop();
    }
}

void MountLink::applyTimerIntervals()
{
    const int tds = m_params.get(IntKey::Thc_timer_value_tds);
    // Without this timer the command queue stands still, and a Drain step then gives up waiting at
    // once.
    if (tds > 0 && m_linkOpen) {
        m_queueTimer.setInterval(tds);
        m_queueTimer.start();
    } else {
        m_queueTimer.stop();
    }
    // A transaction owns the polling switch while it runs; it turns polling back on itself.
    if (m_linkOpen && !busy())
        setPolling(m_params.get(IntKey::Thc_timer_value_slow) > 0);
}

// ---------------------------------------------------------------- the step machine

void MountLink::pushFront(std::vector<Step> steps)
{
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        m_steps.push_front(std::move(*it));
}

void MountLink::write(const QString &text, bool trace)
{
    // Queues the bytes; they go out when advance() reaches the step, which then waits
    // kAfterWriteMs before the next one.
    Step s{Step::Write, text.toLatin1(), kAfterWriteMs, trace, {}};
    push(std::move(s));
}

void MountLink::pause(int ms, bool trace)
{
    push(Step{Step::Pause, {}, ms, trace, {}});
}

void MountLink::flush()
{
    push(Step{Step::Flush, {}, kFlushWaitMs, false, {}});
}

void MountLink::read(bool trace)
{
    // The result is left in m_reply and m_lastRaw for the next call() step. The read takes what is
    // there in one go, which is why the callers put a pause before it to let the reply gather.
    push(Step{Step::Read, {}, kReadWaitMs, trace, {}});
}

void MountLink::call(std::function<void()> f)
{
    // Runs in its turn among the steps, so it can look at the reply just read. Steps it queues go
    // to the end of the list; when others are still waiting there, it must set them aside first,
    // as highPrecisionAttempt() does.
    push(Step{Step::Call, {}, 0, false, std::move(f)});
}

void MountLink::advance()
{
    // Each turn either finishes a step and goes on, or starts a wait and returns. A called
    // function may add steps, clear the list or call advance() itself, so both conditions are
    // tested anew each time.
    while (m_waiting == Wait::None && !m_steps.empty()) {
        Step &s = m_steps.front();
        switch (s.kind) {
        case Step::Write: {
            // On a closed port writes are skipped and the steps after them still run, so a
            // callback further down is reached.
            if (!m_port.isOpen()) {
                m_steps.pop_front();
                break;
            }
            traceLine(QString::fromLatin1(s.bytes), s.trace);
            QByteArray bytes = s.bytes;
            // In the native Aude mode each written command ends with a carriage return; the trace
            // line shows the text without it.
            if (IsAudeNative(m_params))
                bytes.append('\r');
            m_port.write(bytes);
            // Copied before the pop, because s refers to the front element and is gone after it.
            const int ms = s.ms;
            m_steps.pop_front();
            m_waiting = Wait::Pause;
            m_waitTimer.start(ms);
            return;
        }
        case Step::Pause: {
            const int ms = s.ms;
            if (s.trace)
                traceLine(ui(5557) + QLatin1Char(' ') + QString::number(ms) + QStringLiteral(" ms"));
            m_steps.pop_front();
            m_waiting = Wait::Pause;
            m_waitTimer.start(ms);
            return;
        }
        case Step::Flush:
        case Step::Read:
        case Step::WaitAnswer:
            // The old reply is cleared so that a following call() sees no answer rather than the
            // answer to an earlier command.
            if (!m_port.isOpen()) {
                m_reply.clear();
                m_lastRaw.clear();
                m_steps.pop_front();
                break;
            }
            if (s.kind == Step::Read && s.ms == kReadWaitMs) {
                traceLine(ui(5558), s.trace);
                const Controller ctl = ControllerOf(m_params);
                if (ctl == Controller::Skysensor || ctl == Controller::PicAstro) {
                    // Their replies come late: a fixed lead before looking at the input.
                    s.ms = kReadWaitMs + 1; // marks the lead as done
                    // The read stays behind this pause and comes up again with 51 as its ms, which
                    // skips this branch and goes on to the input.
                    m_steps.push_front(Step{Step::Pause, {}, kSlowReadLeadMs, false, {}});
                    break;
                }
            }
            // Bytes already buffered may bring no further readyRead, so waiting for the signal
            // could run into the timeout. endWait() is called with m_waiting still None, a case it
            // knows, and goes on with advance() itself.
            if (m_port.bytesAvailable() > 0) {
                endWait(true);
                return;
            }
            m_waiting = Wait::Input;
            // The constant and not s.ms, since a slow controller's read carries the marker value
            // there.
            m_waitTimer.start(s.kind == Step::Read ? kReadWaitMs : s.ms);
            return;
        case Step::Drain:
            // Done when the queue is empty, cannot advance because its timer is stopped, or has
            // used up the time. In the last case its remaining entries stay queued and the
            // exchange goes ahead.
            if (m_queue.empty() || !m_queueTimer.isActive() || m_clock->nowMs() >= m_waitDeadline) {
                m_steps.pop_front();
                break;
            }
            m_waiting = Wait::Drain;
            m_waitTimer.start(kDrainPollMs);
            return;
        case Step::Call: {
            // Taken out and popped before it runs: the function may clear or extend the list,
            // which would destroy it while running or remove the wrong step.
            auto f = std::move(s.call);
            m_steps.pop_front();
            if (f)
                f();
            break;
        }
        }
    }
}

void MountLink::endWait(bool gotInput)
{
    const Wait was = m_waiting;
    m_waiting = Wait::None;
    m_waitTimer.stop();
    // A Drain step stays at the front, so advance() checks its conditions again.
    if (was == Wait::Drain || m_steps.empty()) {
        advance();
        return;
    }
    // A finished pause needs no more work here, as its step was popped when the wait began. The
    // second condition is the direct call from advance() with input at hand.
    if (was == Wait::Input || (was == Wait::None && gotInput)) {
        Step s = std::move(m_steps.front());
        m_steps.pop_front();
        // Read on a timeout too; an empty result then means that no answer came.
        const QByteArray in = m_port.isOpen() ? m_port.readAll() : QByteArray();
        switch (s.kind) {
        case Step::Flush: break;
        case Step::Read:
            // The bytes are kept as they came because the NexStar version reply holds binary
            // numbers; m_reply is the text with a slow controller's "<ok>" removed.
            m_lastRaw = in;
            if (in.isEmpty()) {
                m_reply.clear();
                traceLine(ui(5559), s.trace);
            } else {
                traceLine(ui(5560) + QStringLiteral(": ") + QString::fromLatin1(in), s.trace);
                m_reply = StripOkPrefix(QString::fromLatin1(in), ControllerOf(m_params));
            }
            break;
        case Step::WaitAnswer:
            if (in.isEmpty()) {
                // The callback reports the failure and ends the handshake, so the run stops here
                // instead of going on with the next step.
                if (s.call)
                    s.call();
                return;
            }
            m_lastRaw = in;
            m_reply = QString::fromLatin1(in);
            break;
        default: break;
        }
    }
    advance();
}

void MountLink::onReadyRead()
{
    // In other states the bytes stay buffered for the next read, flush or takeInput().
    if (m_waiting == Wait::Input)
        endWait(true);
}

void MountLink::onError(QSerialPort::SerialPortError error)
{
    if (!core::SerialLineLost(error) || !m_port.isOpen())
        return;
    // The device vanished: stop everything that would keep talking to it, and say so once.
    m_pollTimer.stop();
    m_queueTimer.stop();
    m_waitTimer.stop();
    m_waiting = Wait::None;
    // Drops a running exchange together with its callback: its caller hears of the end through
    // portLost.
    m_steps.clear();
    m_exclusive = false;
    m_port.close();
    m_linkOpen = false;
    m_closing = m_openAfterClose = false;
    // Kept before the flag is cleared: a loss during the handshake must still answer open() with
    // opened(false).
    const bool wasOpening = m_opening;
    m_opening = false;
    // The program learns of the loss first (the hand controller's lamp, the chart's
    // marker), then the user, whose box may wait a long time. The port had opened: the link
    // is said lost, never with the texts of a port that cannot be opened (which would send
    // the user looking for another port number).
    const bool tell = !m_lostReported;
    m_lostReported = true;
    if (wasOpening)
        emit opened(false);
    emit portLost();
    if (!tell)
        return;
    if (m_hooks.showMessage)
        m_hooks.showMessage(ui(kPortLostText));
    m_messages.MsgResText(5178, ui(kPortLostText) + core::kCrLf + m_path, 0);
}

// ---------------------------------------------------------------- open and handshakes

void MountLink::open()
{
    if (m_opening)
        return;
    if (m_closing) {
        // The disconnect before still sends its last commands: open once the port is closed.
        m_openAfterClose = true;
        return;
    }
    m_path = MountDevicePath(m_params);
    if (m_port.isOpen())
        return;
    // Set before the port is opened, so that a loss in the middle of the handshake is reported as
    // a failed open.
    m_opening = true;
    m_lostReported = false;
    traceLine(portText(5561) + QLatin1Char(':'));
    m_port.setPortName(m_path);
    m_port.setBaudRate(QSerialPort::Baud9600);
    m_port.setDataBits(QSerialPort::Data8);
    m_port.setParity(QSerialPort::NoParity);
    m_port.setStopBits(QSerialPort::OneStop);
    m_port.setFlowControl(QSerialPort::NoFlowControl);
    if (!m_port.open(QIODevice::ReadWrite)) {
        m_opening = false;
        m_linkOpen = false;
        // The device named, and why the system did not open it.
        m_messages.MsgResText(5178,
                              portText(5180) + core::kCrLf
                                  + core::SerialOpenFailureText(m_texts, m_path, m_port.error()),
                              0);
        emit opened(false);
        return;
    }
    // DTR may be refused by a pseudo-terminal; the link works without it.
    m_port.setDataTerminalReady(m_params.get(IntKey::Lx200_enable_dtr) == 1);
    m_linkOpen = true;
    m_nexStar.reset();
    m_steps.clear();
    // Each handshake queues its steps and ends in handshakeDone() or handshakeFailed(). A type
    // without one goes straight to done.
    switch (ControllerOf(m_params)) {
    case Controller::Lx200:
    case Controller::Skysensor:
    case Controller::Gemini:
    case Controller::PicAstro:
    case Controller::OnStep: handshakeAckFamily(); break;
    case Controller::AstroPhysics: handshakeAstroPhysics(); break;
    case Controller::Aude: handshakeAude(); break;
    case Controller::NexStar: handshakeNexStar(); break;
    default: call([this] { handshakeDone(); }); break;
    }
    advance();
}

void MountLink::handshakeAckFamily()
{
    // Old input is thrown away first, since after the ACK byte (6) any bytes at all count as the
    // sign of life. Then the declination is asked for, to see which precision the controller
    // answers in.
    flush();
    write(QString(QChar(6)));
    pause(100);
    push(Step{Step::WaitAnswer, {}, kAckWaitMs, true, [this] { handshakeFailed(5179); }});
    call([this] {
        traceLine(ui(5562) + QStringLiteral(": '") + m_reply + QLatin1Char('\''));
        flush();
        write(QStringLiteral(":GD#"));
        pause(100);
        read();
        call([this] {
            traceLine(ui(5563) + QStringLiteral(": '") + m_reply + QLatin1Char('\''));
            highPrecisionAttempt(0);
        });
    });
}

void MountLink::highPrecisionAttempt(int attempt)
{
    // A ":GD#" reply with "#" as its 10th character is the long (arc-second) form.
    if (m_reply.size() >= 10 && m_reply[9] == QLatin1Char('#')) {
        handshakeDone();
        return;
    }
    // Three switches were tried, as attempts 0, 1 and 2. The link opens all the same, as the
    // position parsers also take a short form.
    if (attempt == 3) {
        traceLine(ui(6284) + QStringLiteral(": '") + m_reply + QLatin1Char('\''));
        handshakeDone();
        return;
    }
    // Steps already waiting are set aside and put back behind the new ones, so the retry comes
    // before whatever was to follow it.
    std::deque<Step> saved;
    saved.swap(m_steps);
    if (attempt > 0)
        pause(200);
    write(QStringLiteral(":U#"));
    pause(100);
    flush();
    write(QStringLiteral(":GD#"));
    pause(100);
    read();
    call([this, attempt] {
        traceLine(ui(5564) + QStringLiteral(": '") + m_reply + QLatin1Char('\''));
        highPrecisionAttempt(attempt + 1);
    });
    m_steps.insert(m_steps.end(), saved.begin(), saved.end());
}

void MountLink::handshakeAstroPhysics()
{
    flush();
    for (const char *t : {"#", "U#", "PQ#", "Q#", ":GD#"})
        write(QString::fromLatin1(t));
    pause(100);
    read();
    call([this] {
        traceLine(ui(5563) + QStringLiteral(": '") + m_reply + QLatin1Char('\''));
        // The length alone decides: 10 characters is the long form "+45*30:15#", 7 the short
        // "+45*30#", which is switched over. Silence and other lengths fail with different texts.
        if (m_reply.isEmpty())
            handshakeFailed(5179);
        else if (m_reply.size() == 10)
            handshakeDone();
        else if (m_reply.size() == 7)
            highPrecisionAttempt(0);
        else
            handshakeFailed(6718);
    });
}

void MountLink::handshakeAude()
{
    // No answer decides success here: both branches end in handshakeDone(). In mode 2 the right
    // ascension is asked for just to see its form, and a reply that is not 9 characters long, as
    // "12:34:56#" is, brings one ":U#" without a second look.
    if (m_params.get(IntKey::Audecom_mode) == 2) {
        write(QStringLiteral("z"));
        pause(100);
        write(QStringLiteral("x"));
        pause(100);
        flush();
        write(QStringLiteral(":GR#"), false);
        pause(100);
        read(false);
        call([this] {
            if (m_reply.size() != 9) {
                // The closing step below is already on the list, so the switch is slipped in
                // before it.
                std::deque<Step> saved;
                saved.swap(m_steps);
                write(QStringLiteral(":U#"));
                pause(100);
                m_steps.insert(m_steps.end(), saved.begin(), saved.end());
            }
        });
    } else {
        write(QStringLiteral("z"));
        pause(100);
        write(QStringLiteral(":Lx#"));
        pause(100);
        write(QStringLiteral("E"));
        pause(100);
        write(QStringLiteral("l") + QString::number(m_params.get(IntKey::Audecom_pulse_width)) + QChar(13));
        pause(100);
        write(QStringLiteral("p"));
        pause(100);
        flush();
        pause(100);
    }
    call([this] {
        if (m_params.get(IntKey::Thc_swing_on) == 1)
            m_messages.sink().show(core::MessageIcon::Warning, m_texts.text(5490), m_texts.text(5489));
        handshakeDone();
    });
}

void MountLink::handshakeNexStar()
{
    flush();
    write(QStringLiteral("V"));
    pause(100);
    read();
    call([this] {
        traceLine(ui(7657) + QStringLiteral(": '") + m_reply + QLatin1Char('\''));
        // Tested on the raw bytes, because the version comes as two binary bytes and "#", not as
        // readable digits.
        if (m_lastRaw.isEmpty()) {
            handshakeFailed(5179);
            return;
        }
        m_nexStar = ParseNexStarVersion(m_lastRaw);
        if (!m_nexStar) {
            handshakeFailed(7659);
            return;
        }
        if (*m_nexStar < NexStarVersion{1, 2}) {
            handshakeFailed(7660);
            return;
        }
        // Versions from 1.6 are asked with "e", the older ones with "E"; either answer proves that
        // positions can be read.
        write(*m_nexStar < NexStarVersion{1, 6} ? QStringLiteral("E") : QStringLiteral("e"));
        pause(100);
        read();
        call([this] {
            traceLine(ui(5563) + QStringLiteral(": '") + m_reply + QLatin1Char('\''));
            if (m_reply.isEmpty())
                handshakeFailed(5179);
            else
                handshakeDone();
        });
    });
}

void MountLink::handshakeFailed(int text)
{
    // Cleared first so that nothing more is sent. The signal comes last, when the port is closed
    // and the flags are settled.
    m_steps.clear();
    // The port that was tried is named, as for a port that cannot be opened: on the default
    // /dev/ttyS0 of a computer with a serial port, the mount is usually elsewhere.
    m_messages.MsgRes2TextLast(5178, text, m_path, 0);
    if (m_hooks.showMessage)
        m_hooks.showMessage(ui(text));
    m_linkOpen = false;
    m_opening = false;
    // Nothing useful can follow on this port: close it rather than leave it half open.
    if (m_port.isOpen())
        m_port.close();
    emit opened(false);
}

void MountLink::handshakeDone()
{
    m_opening = false;
    // Entries left from an earlier link must not reach the mount now. The timers start after the
    // handshake, so neither queue nor polling can mix into its replies.
    m_queue.reset();
    applyTimerIntervals();
    setPolling(true);
    emit opened(true);
}

void MountLink::close()
{
    if (!m_port.isOpen()) {
        m_linkOpen = false;
        emit closed();
        return;
    }
    setPolling(false);
    // Cuts off a running transaction without calling its callback. The queue timer goes on through
    // the two pauses, so last commands can still leave before the port closes.
    m_steps.clear();
    m_waitTimer.stop();
    m_waiting = Wait::None;
    m_closing = true;
    m_openAfterClose = false;
    pause(100);
    pause(500);
    call([this] {
        m_queueTimer.stop();
        traceLine(portText(5565) + QLatin1Char(':'));
        m_port.close();
        m_linkOpen = false;
        m_exclusive = false;
        m_closing = false;
        emit closed();
        // open() left this mark when it was called during the pauses; the flags are already reset,
        // so it now goes through.
        if (m_openAfterClose) {
            m_openAfterClose = false;
            open();
        }
    });
    advance();
}

bool MountLink::exchange(const DirectExchange &ex, std::function<void(const QStringList &)> done)
{
    // False means that `done` will not be called. After true it runs later from the event loop,
    // not inside this call, and is dropped if the link is closed or lost first.
    if (!m_linkOpen || !m_port.isOpen() || busy())
        return false;
    if (ex.traceText)
        traceLine(ui(ex.traceText));
    auto replies = std::make_shared<QStringList>();
    const bool wasPolling = m_pollTimer.isActive();
    // Stopping the polling leaves a poll's reply on its way; with the polling already
    // suspended (the set-up panel) that wait was made when it stopped.
    if (wasPolling) {
        setPolling(false);
        pause(100);
        pause(200);
    }
    // Set when this step runs and not when it is queued, so the pauses above do not use up the
    // drain time.
    call([this] { m_waitDeadline = m_clock->nowMs() + kDrainDeadlineMs; });
    push(Step{Step::Drain, {}, 0, false, {}});
    // After the drain, not before: the queue has to go on ticking to empty itself.
    call([this] { m_exclusive = true; });
    flush();
    write(ex.command);
    pause(ex.pauseAfterMs);
    if (ex.readReply) {
        read();
        call([this, replies] { replies->append(m_reply); });
    }
    if (!ex.secondCommand.isEmpty()) {
        pause(1000);
        flush();
        write(ex.secondCommand);
        pause(100);
        read();
        call([this, replies] { replies->append(m_reply); });
    }
    call([this, replies, wasPolling, done = std::move(done)] {
        // Released before `done` runs, and by then this list is used up, so `done` may start the
        // next exchange.
        m_exclusive = false;
        if (wasPolling && m_linkOpen)
            setPolling(true);
        if (done)
            done(*replies);
    });
    advance();
    return true;
}

} // namespace qor::telescope
