/*
 * Turns the console's buttons into questions to the user, then command frames for the controller
 * that serves the capability, often followed by a poll that refreshes the lamps. Delays and
 * awaited lamps do not block: they go into one list of waits, checked by a 50 ms timer, whose
 * continuations carry the work on. Connection, disconnection, the endurance test and the automatic
 * start and stop sequences are chains of such continuations. What the controllers report is read
 * from the link's shared state, so a step's result shows up as a lamp number or a label caption.
 */
#include "observatory/console/consolecontroller.h"

#include "observatory/console/framebuilder.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "core/uitexts.h"

#include <QAbstractSocket>
#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <optional>
#include <cmath>

namespace qor::observatory {

using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHalfPi = 1.570796326795; // the clamp of the jog pad
// Ticks of the waits: often enough that a lamp awaited is seen within a poll.
constexpr int kTickMs = 50;

// New texts of the console (numbers 10450–10549).
constexpr int kTextNotSent = 10450;       // "%1 : non envoyé …"
constexpr int kTextJogNoPosition = 10451; // jog while the mount position is unknown
constexpr int kTextBadField = 10452;      // a free-text field refused for a frame

// The part of a frame before its first semicolon, which names the command in the "not sent" log
// lines: "tarv_cmd_mount_init;0;$" gives "tarv_cmd_mount_init". The values of the fields stay out
// of the log.
QString frameHead(const QString &frame)
{
    return frame.section(u';', 0, 0);
}

} // namespace

// The 24 labels stand at the positions 0 to 23, the range to which guidingOn clamps the stored
// index before it looks up kGuidingExposureMs. A label added, removed or moved here needs the same
// change in that table and in the clamp.
QStringList GuidingExposureLabels()
{
    return {QStringLiteral("Auto"),    QStringLiteral("0,001 s"), QStringLiteral("0,002 s"), QStringLiteral("0,005 s"),
            QStringLiteral("0,01 s"),  QStringLiteral("0,05 s"),  QStringLiteral("0,1 s"),   QStringLiteral("0,2 s"),
            QStringLiteral("0,5 s"),   QStringLiteral("1,0 s"),   QStringLiteral("1,5 s"),   QStringLiteral("2,0 s"),
            QStringLiteral("2,5 s"),   QStringLiteral("3,0 s"),   QStringLiteral("3,5 s"),   QStringLiteral("4,0 s"),
            QStringLiteral("4,5 s"),   QStringLiteral("5,0 s"),   QStringLiteral("6,0 s"),   QStringLiteral("7,0 s"),
            QStringLiteral("8,0 s"),   QStringLiteral("9,0 s"),   QStringLiteral("10,0 s"),  QStringLiteral("15,0 s")};
}

QStringList DitherStepLabels()
{
    QStringList l;
    // Fifteen labels, positions 0 to 14: cameraStart clamps the stored dithering box index to the
    // same range before it calls DitherStepValue, so both limits have to change together.
    for (int i = 0; i < 15; ++i)
        l << QStringLiteral("%1 pixels").arg(DitherStepValue(i));
    return l;
}

// Where a press on the jog pad leads, from ra and dec in radians and a step s in radians. The
// buttons 0 to 3 move along one axis; 5 to 8 are the diagonals, where each axis gets s divided by
// the square root of 2, so that a step of 1 degree moves both by about 0.707 degree. Index 4, the
// stop button, and any other index give no target.
std::optional<std::pair<double, double>> JogTarget(int index, double s, double ra, double dec)
{
    const double d = s / std::sqrt(2.0);
    double a = ra, b = dec;
    switch (index) {
    case 0: b = dec + s; break;
    case 1: a = ra + s; break;
    case 2: b = dec - s; break;
    case 3: a = ra - s; break;
    case 5: a = ra - d, b = dec + d; break;
    case 6: a = ra + d, b = dec + d; break;
    case 7: a = ra - d, b = dec - d; break;
    case 8: a = ra + d, b = dec - d; break;
    default: return std::nullopt;
    }
    // fmod keeps the sign of its argument, so a result below zero needs a full turn added: 0.01
    // minus a step of 0.02 gives -0.01, which becomes about 6.273.
    a = std::fmod(a, 2 * kPi);
    if (a < 0)
        a += 2 * kPi;
    // The declination stops at the pole and does not pass over it: 89.5 degrees plus a step of 1
    // gives 90, with the right ascension unchanged.
    b = std::clamp(b, -kHalfPi, kHalfPi);
    return std::make_pair(a, b);
}

// Reads the cooler's set-point field. A single w or s, in either case, selects mode 1 or 2 without
// a value; otherwise the text must be a signed integer, and a leading @ marks it as relative. A
// non-zero message is the number of the text that explains the refusal, and the caller must test
// it before using the other fields. So "-15" gives the value -15, "@10" the value 10 with relative
// 1, and "abc" the message 8119.
SetPoint ParseSetPoint(const QString &text)
{
    SetPoint p;
    if (text.size() == 1 && (text[0] == u'w' || text[0] == u'W')) {
        p.mode = 1;
        return p;
    }
    if (text.size() == 1 && (text[0] == u's' || text[0] == u'S')) {
        p.mode = 2;
        return p;
    }
    QString number = text;
    if (text.startsWith(u'@') && text.size() > 2) {
        number = text.mid(1);
        p.relative = 1;
    }
    bool fits = false;
    // A run of digits beyond 16 bits passes the integer test but is no temperature.
    const int value = core::IsSignedInteger(number) ? number.toShort(&fits) : 0;
    if (!fits) {
        p.message = 8119;
        return p;
    }
    // A relative value may not be negative: "@-5" passes the integer test with the value -5 and is
    // refused here with its own message, while a plain "-5" is accepted.
    if (p.relative && value < 0) {
        p.message = 8121;
        return p;
    }
    p.value = value;
    return p;
}

QString SetPointFrame(const SetPoint &p, double inside)
{
    // A temperature of -1000 or less stands for one not known and goes out as exactly -1000. Any
    // other is rounded to a whole degree, halves away from zero: 12.4 gives 12 and -3.5 gives -4.
    const long long t = inside <= -1000 ? -1000 : std::llround(inside);
    return FrameBuilder(QStringLiteral("cooler_setpoint")).integer(p.mode).integer(p.value).integer(p.relative).integer(t).frame();
}

ConsoleController::ConsoleController(ControllerLink &link, core::ParamStore &params, const core::UiTexts &texts,
                                     ConsoleAsker &asker, Clock clock, QObject *parent)
    : QObject(parent), m_link(link), m_params(params), m_texts(texts), m_asker(asker), m_clock(std::move(clock))
{
    // Without a clock from the caller, time is counted in milliseconds from this moment. The timer
    // is held by a shared pointer, so copies of the function go on reading the same start.
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
    m_timer.setInterval(kTickMs);
    // The timer is connected here but not started: waitFor starts it with the first wait, and tick
    // stops it when the list is empty.
    connect(&m_timer, &QTimer::timeout, this, &ConsoleController::tick);
    // Jogs go through this hook, so replacing it sends them elsewhere; until then they take the
    // checks and questions of defaultSlew.
    slewMountTo = [this](double ra, double dec) { defaultSlew(ra, dec); };
    connect(&m_link, &ControllerLink::loggedIn, this, &ConsoleController::onLoggedIn);
    // Never inside the arrival that failed: its questions and pauses let events run.
    connect(&m_link, &ControllerLink::disconnectRequested, this, [this] { Disconnect(); }, Qt::QueuedConnection);
}

// Slots count from 0 while the log counts controllers from 1, so slot 0 is logged as 1. A login of
// the third slot, the PC, adds no line here.
void ConsoleController::onLoggedIn(int slot)
{
    if (slot == 0 || slot == 1)
        log(text(7683) + QString::number(slot + 1));
}

const ConsoleState &ConsoleController::state() const
{
    return m_link.state();
}

QString ConsoleController::text(int n) const
{
    return m_texts.text(n);
}

// The index is not checked against the size of the lamps array, so callers must pass a lamp number
// that exists.
int ConsoleController::lamp(int n) const
{
    return m_link.state().lamps[std::size_t(n)];
}

void ConsoleController::log(const QString &line)
{
    m_link.LogMessage(line);
}

// Goes both to the link and out as a signal, so the enabled state that isEnabled later reads and
// the listeners are told the same thing. A control switched by one path alone would leave the two
// apart.
void ConsoleController::setControl(const QString &name, bool on)
{
    m_link.setControlEnabled(name, on);
    emit controlEnabled(name, on);
}

void ConsoleController::poll()
{
    m_link.PollControllers();
}

qint64 ConsoleController::now() const
{
    return m_clock();
}

// ---- Waits --------------------------------------------------------------------------------

void ConsoleController::waitFor(qint64 ms, std::function<bool()> until, std::function<void(bool)> done)
{
    // The deadline is an absolute time on the console's clock. The continuation is not called from
    // here, even for a wait of 0 ms: it runs from a later tick, after the caller has returned. It
    // gets true when the condition held and false when the time ran out. The id lets a caller find
    // its own wait again, as the endurance test does.
    m_waits.push_back({now() + ms, std::move(until), std::move(done), m_nextWait++});
    if (!m_timer.isActive())
        m_timer.start();
}

// A wait without a condition. The tick counts its end as a success, so the flag says nothing here
// and is dropped.
void ConsoleController::pause(qint64 ms, std::function<void()> done)
{
    waitFor(ms, {}, [done = std::move(done)](bool) { done(); });
}

// Runs the finished waits in two passes: the first moves them out of the list, the second calls
// their continuations. When the sequence's link has just dropped, checkSequenceLink has already
// changed the list and moved the sequence on, so the tick ends there and the other waits are
// looked at 50 ms later.
void ConsoleController::tick()
{
    // Each wait is checked once per tick; a finished wait's continuation may add new waits.
    if (m_sequence && !checkSequenceLink())
        return;
    // The finished waits are collected before any of them runs, because a continuation may add to
    // or erase from m_waits, which would invalidate the iterator of the loop below.
    std::vector<Wait> due;
    const qint64 t = now();
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        // The condition is asked before the deadline is compared, so one that becomes true on the
        // very tick at which the time runs out still counts as reached.
        const bool reached = it->until && it->until();
        if (reached || t >= it->deadline) {
            // A plain pause ends as reached; a condition reports whether it held.
            const bool success = reached || !it->until;
            due.push_back(std::move(*it));
            // Once out of the list the wait needs its deadline no more, and the field carries the
            // outcome to the second loop: 1 for success, 0 for a time-out.
            due.back().deadline = success ? 1 : 0;
            it = m_waits.erase(it);
        } else {
            ++it;
        }
    }
    if (m_waits.empty() && due.empty())
        m_timer.stop();
    for (Wait &w : due) {
        // Cleared before the continuation runs, because enduranceStep usually starts the next wait
        // and stores its id here. Clearing it afterwards would wipe the new id, and abortEndurance
        // could not find the wait.
        if (w.id == m_enduranceWait)
            m_enduranceWait = 0;
        w.done(w.deadline == 1);
    }
    // Tested again after the continuations, since they may have added waits; the timer keeps
    // running for those.
    if (m_waits.empty())
        m_timer.stop();
}

// ---- Sending ------------------------------------------------------------------------------

bool ConsoleController::available(Capability capability) const
{
    // The map gives, for each capability, the slot of the controller that serves it. A value
    // outside 0 to 2 means that no controller does, and a valid slot counts only while its socket
    // is connected.
    const int slot = m_link.state().capabilities[std::size_t(capability)];
    return slot >= 0 && slot < 3 && m_link.socketConnected(slot);
}

bool ConsoleController::SendToCapability(Capability capability, const QString &frame)
{
    // The quiet way to send: a missing controller or an empty frame gives false and no log line.
    // Commands whose loss the user should find in the log use sendChecked instead.
    if (!available(capability) || frame.isEmpty())
        return false;
    return m_link.send(m_link.state().capabilities[std::size_t(capability)], frame);
}

bool ConsoleController::sendChecked(Capability capability, const QString &frame)
{
    if (frame.isEmpty())
        return false;
    // Unlike SendToCapability, a capability without a controller or a refused send is written to
    // the log with the name of the command. An empty frame returns above without a line.
    const int slot = m_link.state().capabilities[std::size_t(capability)];
    if (slot < 0 || !m_link.send(slot, frame)) {
        log(text(kTextNotSent).arg(frameHead(frame)));
        return false;
    }
    return true;
}

// ---- Connection ---------------------------------------------------------------------------

void ConsoleController::Connect()
{
    // Neither a second connection nor one during a disconnection may start, since both work on the
    // same sockets. The connect button goes off below, and each way out that ends the connection
    // early turns it on again.
    if (m_connecting || m_disconnecting)
        return;
    setControl(QStringLiteral("cmdConnect"), false);
    // Only the controllers this connection logs in again lose their entries (their handshakes
    // fill them anew): one that stays connected never announces its equipment again. With no
    // controller connected the whole map and the pictures go back to their unconnected look.
    const IntKey enabling[2] = {IntKey::Tarv_controller1_enabled, IntKey::Tarv_controller2_enabled};
    if (!m_link.socketConnected(kSlotController1) && !m_link.socketConnected(kSlotController2)
        && !m_link.socketConnected(kSlotPc)) {
        m_link.ResetCapabilityMap();
    } else {
        for (int slot : {kSlotController1, kSlotController2})
            if (m_params.get(enabling[slot]) != 0 && !m_link.socketConnected(slot))
                m_link.ResetCapabilitiesOf(slot);
    }
    // The hook, when set, takes the place of the stored password. Here the password is only tested
    // for being empty, which ends the connection before any socket is opened.
    const QString password = connectPassword ? connectPassword() : m_params.get(StrKey::Tarv_connect_password);
    if (password.isEmpty()) {
        m_asker.message(text(8850), true);
        setControl(QStringLiteral("cmdConnect"), true);
        return;
    }
    log(text(8688));
    // Off the local network the client code does not depend on the socket: computed once, it
    // serves both logins. On the local network each login takes its socket's own address.
    QString code;
    if (m_params.get(IntKey::Tarv_local_network) != 1) {
        code = m_link.ClientCode(1);
        if (code.isEmpty()) {
            if (!quietReconnect())
                m_asker.message(text(7703), true);
            setControl(QStringLiteral("cmdConnect"), true);
            return;
        }
    }
    m_link.setLoginCode(code);
    m_connecting = true;
    // Each connection gets a new number, which its continuations carry along. Disconnect raises
    // the counter too, so a wait that ends after a disconnection finds another number and stops
    // without touching the sockets or the buttons.
    connectController(0, false, ++m_connectGeneration);
}

// Handles one controller, then calls itself for the next slot; past slot 1 the connection is
// finished. Controllers that are switched off in the settings or already connected are passed
// over. The failed flag travels along: with controller 1 refused and controller 2 logged in,
// finishConnect still receives true.
void ConsoleController::connectController(int slot, bool failed, quint64 generation)
{
    if (generation != m_connectGeneration)
        return; // a disconnection ended this connection
    if (slot > 1) {
        finishConnect(failed);
        return;
    }
    const IntKey enabling = slot == 0 ? IntKey::Tarv_controller1_enabled : IntKey::Tarv_controller2_enabled;
    if (m_params.get(enabling) == 0 || m_link.socketConnected(slot)) {
        connectController(slot + 1, failed, generation);
        return;
    }
    // A result of true means that the old socket is already closed and the new login may start
    // now. Otherwise the wait below watches socketClosed, up to the time-out.
    if (m_link.CloseController(slot)) {
        openController(slot, failed, generation);
        return;
    }
    // A socket still closing (bytes the controller has not taken): the connection waits for it.
    const qint64 timeout = std::max<qint64>(1, m_params.get(IntKey::Tarv_time_out)) * 1000;
    waitFor(timeout, [this, slot] { return m_link.socketClosed(slot); }, [this, slot, failed, generation](bool closed) {
        if (generation != m_connectGeneration)
            return;
        if (closed) {
            openController(slot, failed, generation);
            return;
        }
        // The whole connection ends here: the other controller untried, nothing disconnected.
        const QString line = text(7681) + QString::number(slot + 1);
        log(line);
        if (!quietReconnect())
            m_asker.message(line, false);
        // Clearing the flag and turning the button back on let the user try again; without the
        // flag cleared, Connect would return at once from then on.
        m_connecting = false;
        setControl(QStringLiteral("cmdConnect"), true);
    });
}

// Opens one controller and waits for its login. A failure is logged and the next controller is
// still tried, with the failed flag set. A missing login code ends the whole connection instead,
// because the next controller would need one as well.
void ConsoleController::openController(int slot, bool failed, quint64 generation)
{
    const QString number = QString::number(slot + 1);
    log(text(7685) + QStringLiteral("%1 (%2:%3)...").arg(number, m_link.remoteHost(slot)).arg(m_link.remotePort(slot)));
    m_link.OpenController(slot);
    // The setting is in seconds and counts as at least one: 0 gives 1000 ms and 10 gives 10000 ms.
    const qint64 timeout = std::max<qint64>(1, m_params.get(IntKey::Tarv_time_out)) * 1000;
    // The wait ends at the login, or at once when the connection is refused.
    auto loggedIn = [this, slot] { return m_link.state().ControllerConnected[std::size_t(slot)] == -1; };
    // The flag given to the continuation is not used, because the wait also ends as reached when
    // the socket closes. Whether the login succeeded is therefore asked again inside.
    waitFor(timeout, [this, slot, loggedIn] { return loggedIn() || m_link.socketClosed(slot); },
            [this, slot, failed, generation, number, loggedIn](bool) {
                if (generation != m_connectGeneration)
                    return;
                if (loggedIn()) {
                    // The next controller is started 300 ms after this login, with the same
                    // generation, so a disconnection in between also stops it.
                    pause(300, [this, slot, failed, generation] { connectController(slot + 1, failed, generation); });
                    return;
                }
                m_link.AbortController(slot);
                if (m_link.loginCodeMissing(slot)) {
                    // No client address for the login: as when it is missing at the start.
                    if (!quietReconnect())
                        m_asker.message(text(7703), true);
                    m_connecting = false;
                    setControl(QStringLiteral("cmdConnect"), true);
                    return;
                }
                const QString line = text(7682) + number;
                log(line);
                if (!quietReconnect())
                    m_asker.message(line, false);
                connectController(slot + 1, true, generation);
            });
}

// Completes the connection. After a failure the console is disconnected first, which closes a
// controller that did log in, and the controls are set up when that is over. Disconnect also runs
// this rest when the user cancels it, so the controls come on in that case too.
void ConsoleController::finishConnect(bool failed)
{
    m_connecting = false;
    auto rest = [this] {
        poll();
        // An all-sky camera without a controller: offered with the connection.
        if (m_params.get(IntKey::Tarv_allsky_type) == 2) {
            m_link.showLamp(12, LampDarkGreen, QStringLiteral("La caméra All-sky est arrêtée"));
            setControl(QStringLiteral("cmdTarvOnOff(10)"), true);
            setControl(QStringLiteral("cmdTarvOnOff(11)"), true);
        } else if (m_params.get(IntKey::Tarv_allsky_type) == 1 && allSkyConnected) {
            // The service platform's camera: offered once the platform answers.
            allSkyConnected();
        }
        for (const char *c : {"chkAlarms", "optAllSky(0)", "optAllSky(1)", "optAllSky(2)", "chkOutsideCamera",
                              "chkRoundRobinCamera", "cmdAlarmStop", "cmdAutoShutdown", "cmdDisconnect", "cmdQueryPhotcell",
                              "MenuItemAutomaticStart", "MenuItemAutomaticStop", "cmdObsProg(1)", "cmdObsProg(2)",
                              "cmbMaintenance", "cmdMaintenance", "chkPowerLock"})
            setControl(QString::fromLatin1(c), true);
        // A cell is changed by taking a copy, altering one property and handing it back through
        // setCellShown, which keeps its caption and its other properties as they were.
        Cell alarms = m_link.state().cell(QStringLiteral("chkAlarms"));
        alarms.back = colours::AlarmsBox(m_params.get(IntKey::Tarv_alarms_on) == 1);
        m_link.setCellShown(QStringLiteral("chkAlarms"), alarms);
        // Connect stays off: the poll turns it on when a controller is missing, and the first
        // tick after a failed connection finds none logged in and disconnects the console.
        m_link.StartPolling();
        emit consoleConnected();
    };
    if (failed)
        Disconnect(rest);
    else
        rest();
}

void ConsoleController::Disconnect(std::function<void()> then)
{
    // A call made while a disconnection runs is dropped together with its continuation: then is
    // not called for it.
    if (m_disconnecting)
        return;
    // Set before the question, because a question lets events run and a lost link could ask for a
    // second disconnection meanwhile. Each way out below has to clear it.
    m_disconnecting = true;
    bool skipCamera = false;
    // With the cooler running the user has three choices. Yes stops the cooler and disconnects the
    // camera, No leaves both as they are and goes on with the mount, and Cancel gives up the
    // disconnection before anything has been sent.
    if (lamp(36) == LampGreen) {
        const Answer a = m_asker.ask(text(8370), text(8369), true);
        if (a == Answer::Cancel) {
            m_disconnecting = false;
            if (then)
                then();
            return;
        }
        skipCamera = a == Answer::No;
    }
    // A connection under way stops where it is.
    ++m_connectGeneration;
    m_connecting = false;
    // The steps run one after the other, each followed by its pause, then the sockets close.
    auto closeAll = [this, then = std::move(then)] {
        const IntKey enabling[3] = {IntKey::Tarv_controller1_enabled, IntKey::Tarv_controller2_enabled,
                                    IntKey::Tarv_controllerpc_enabled};
        // A copy, so that all three slots are judged on the same moment even if a message box lets
        // events run. A non-zero session on a socket that is no longer connected means the link
        // was lost and not closed by the user; that case shows a message.
        const auto sessions = m_link.state().ControllerConnected;
        for (int slot = 0; slot < 3; ++slot) {
            if (m_params.get(enabling[slot]) == 0)
                continue;
            const QString number = QString::number(slot + 1);
            if (m_link.socketConnected(slot)) {
                log(text(7705) + number);
            } else {
                if (slot < 2)
                    log(text(7684) + number);
                if (sessions[std::size_t(slot)] != 0)
                    m_asker.message(text(7684) + number, false);
            }
        }
        // The link's disconnected look includes the all-sky lamp of a camera without a
        // controller, undetermined, as when controllers 1 and 2 are lost.
        m_link.CloseControllers();
        // Cleared before the continuation, so that it may itself connect or disconnect.
        m_disconnecting = false;
        if (then)
            then();
    };
    auto cloud = [this, closeAll] {
        // The cloud sensor stops only when the setting asks for it and its lamp shows it running;
        // otherwise the sockets close at once. The half second keeps the link open after the frame
        // is handed over.
        if (m_params.get(IntKey::Tarv_cloudwatcher_stop_on_exit) == 1 && lamp(23) == LampGreen) {
            cloudSensorOff();
            pause(500, closeAll);
        } else {
            closeAll();
        }
    };
    auto mount = [this, cloud] {
        if (lamp(29) == LampGreen) {
            mountCommand(MountButton::Disconnect);
            pause(1000, cloud);
        } else {
            cloud();
        }
    };
    auto camera = [this, mount] {
        if (lamp(33) == LampGreen) {
            cameraDisconnect();
            pause(1000, mount);
        } else {
            mount();
        }
    };
    // The chain was built from its end, closeAll first, and is entered here. The cooler's lamp is
    // read again after the question, since it may have gone out by itself. The switch-off is sent
    // a second before the camera's disconnection, because both orders go to the same camera.
    if (!skipCamera && lamp(36) == LampGreen) {
        coolerOff();
        pause(1000, camera);
    } else if (!skipCamera) {
        camera();
    } else {
        mount();
    }
}

// ---- Device switch ------------------------------------------------------------------------

void ConsoleController::cmdTarvOnOff(int index)
{
    // The feeds are asked first, and true means that they have handled the button. The branch for
    // 10 and 11 further down is thus reached when this hook is unset or does not take them.
    if (feedSwitch && feedSwitch(index))
        return;
    struct Plain {
        int index;
        Capability capability;
        const char *frame;
    };
    // The buttons that need no more than one fixed frame. Even indices switch on and odd ones off;
    // the sound's "on" button, 34, is missing because it also opens the stream and has its own
    // branch below.
    static const Plain plain[] = {
        {0, Capability::lights, "tarv_cmd_lights_switch;white;1;$"},
        {1, Capability::lights, "tarv_cmd_lights_switch;white;0;$"},
        {2, Capability::lights, "tarv_cmd_lights_switch;red;1;$"},
        {3, Capability::lights, "tarv_cmd_lights_switch;red;0;$"},
        {12, Capability::fans, "tarv_cmd_fans_switch;1;1;$"},
        {13, Capability::fans, "tarv_cmd_fans_switch;1;0;$"},
        {14, Capability::fans, "tarv_cmd_fans_switch;2;1;$"},
        {15, Capability::fans, "tarv_cmd_fans_switch;2;0;$"},
        {16, Capability::ctrlfan, "tarv_cmd_ctrlfan_switch;1;$"},
        {17, Capability::ctrlfan, "tarv_cmd_ctrlfan_switch;0;$"},
        {32, Capability::flatbox, "tarv_cmd_flatbox_switch;1;$"},
        {33, Capability::flatbox, "tarv_cmd_flatbox_switch;0;$"},
        {35, Capability::sound, "tarv_cmd_sound_switch;0;$"},
    };
    if (index == 10 || index == 11) {
        if (allSkySwitch)
            allSkySwitch(index == 10);
        return;
    }
    for (const Plain &p : plain) {
        if (p.index == index) {
            // The poll follows only a frame that was sent: it makes the controllers report, so
            // that the lamps show the new state without waiting for the next regular poll.
            if (SendToCapability(p.capability, QString::fromLatin1(p.frame)))
                poll();
            return;
        }
    }
    if (index >= 18 && index <= 31) {
        powerOutlet(index);
        return;
    }
    if (index == 34) {
        const int slot = m_link.state().capabilities[std::size_t(Capability::sound)];
        if (SendToCapability(Capability::sound, QStringLiteral("tarv_cmd_sound_switch;1;$")))
            poll();
        // The stream's address uses the socket's last remote host, even when it dropped since.
        QString host;
        if (slot >= 0 && m_link.socket(slot))
            host = m_link.socket(slot)->peerName();
        // The host was taken before the pause, so a link lost during these two seconds does not
        // change it. When no socket serves the sound capability the host stays empty and nothing
        // is opened.
        pause(2000, [this, host] {
            if (host.isEmpty())
                return;
            m_asker.openUrl(QStringLiteral("http://%1:%2/%3")
                                .arg(host)
                                .arg(m_params.get(LngKey::Tarv_sound_port))
                                .arg(m_params.get(StrKey::Tarv_sound_mounting_point)));
        });
    }
}

// Switches one of seven outlets. The index minus 18 gives k: k / 2 picks the outlet, and an even k
// means on. Index 21 gives k = 3, so outlet 1, the mount, goes off, with text 7763 when it is
// already off and 7764 as the question. Both text tables are read with k and must keep that order.
void ConsoleController::powerOutlet(int index)
{
    struct Outlet {
        Capability capability;
        int lamp;
        const char *name;
    };
    static const Outlet outlets[] = {
        {Capability::power_pc, 15, "pc"},           {Capability::power_mount, 16, "mount"},
        {Capability::power_camera, 17, "camera"},   {Capability::power_robofocus, 18, "robofocus"},
        {Capability::power_allsky, 19, "allsky"},   {Capability::power_cloudsensor, 20, "cloudsensor"},
        {Capability::power_sqm, 21, "sqm"},
    };
    // Already-on/off and confirmation texts by index 18..31.
    static const int already[14] = {7759, 7760, 7761, 7763, 7765, 7767, 7769, 7771, 7773, 7775, 7777, 7779, 7781, 7783};
    static const int confirm[14] = {7756, 7758, 7762, 7764, 7766, 7768, 7770, 7772, 7774, 7776, 7778, 7780, 7782, 7784};
    const int k = index - 18;
    const Outlet &o = outlets[k / 2];
    const bool on = k % 2 == 0;
    // Lamp value 1 stands for an outlet that is on and 2 for one that is off. In any other state,
    // such as before the first report, neither test matches and the order can be given.
    if (lamp(o.lamp) == (on ? 1 : 2)) {
        m_asker.message(text(already[k]), false);
        return;
    }
    // The lock refuses both directions, on and off, before any question is asked.
    if (m_params.get(IntKey::Tarv_power_lock) == 1) {
        m_asker.message(text(7754), false);
        return;
    }
    if (!available(o.capability))
        return;
    // Index 19 cuts the PC's power. Unless its label says it has stopped, the user must agree, and
    // this is asked whatever the setting for critical actions says.
    if (index == 19 && m_link.state().cell(QStringLiteral("lblPC")).caption != u"Arrêté"
        && m_asker.ask(text(7980), text(7981), false) != Answer::Yes)
        return;
    if (m_params.get(IntKey::Tarv_confirm_critical_actions) == 1 && m_asker.ask(text(7757), text(confirm[k]), false) != Answer::Yes)
        return;
    // Read once, before the order: index 20 powers the mount, and the initialisation that should
    // follow needs the mount's controller. When that cannot be reached the user is asked first,
    // and the same answer decides below whether the initialisation is planned.
    const bool mountReachable = available(Capability::mount);
    if (index == 20 && !mountReachable && m_asker.ask(text(8071), text(8070), false) != Answer::Yes)
        return;
    // Index 29 cuts the cloud sensor's power. If the sensor still runs, Yes stops it first, No
    // cuts the power all the same, and Cancel leaves everything as it is.
    if (index == 29 && lamp(23) == LampGreen) {
        const Answer a = m_asker.ask(text(7757), text(8035), true);
        if (a == Answer::Cancel)
            return;
        if (a == Answer::Yes)
            cloudSensorOff();
    }
    const QString frame = QStringLiteral("tarv_cmd_power_%1_switch;%2;$").arg(QLatin1String(o.name)).arg(on ? 1 : 0);
    if (!sendChecked(o.capability, frame))
        return;
    if (index == 22) {
        // Camera on: the poll runs after a second, then ten seconds for the camera to start.
        m_asker.setBusy(true);
        // The busy pointer stays for 11 seconds in all, 1 before the poll and 10 after it. It is a
        // pointer only: the waits do not block the console's other buttons.
        pause(1000, [this] {
            poll();
            pause(10000, [this] { m_asker.setBusy(false); });
        });
        return;
    }
    poll();
    if (index == 20 && mountReachable) {
        m_asker.setBusy(true);
        pause(5000, [this] {
            // The mount's link is tested again, as it may have dropped during the five seconds.
            // The busy pointer goes off a second later in either case.
            if (available(Capability::mount))
                SendToCapability(Capability::mount, QStringLiteral("tarv_cmd_mount_init;1;$"));
            pause(1000, [this] { m_asker.setBusy(false); });
        });
    } else if (index == 21) {
        SendToCapability(Capability::mount, QStringLiteral("tarv_cmd_mount_off;$"));
    }
}

// ---- Roof ---------------------------------------------------------------------------------

void ConsoleController::roofOpenClose(int index, bool force, bool partial)
{
    // Index 0 opens the roof and 1 closes it. Three gates come before the frame: the roof's
    // controller, lamp 6, and the state of the motor's outlet. The last question and the send
    // itself stand in proceed, because they may have to wait until the motor has power.
    if (index != 0 && index != 1)
        return;
    const bool open = index == 0;
    if (!available(Capability::roof))
        return;
    // Without a green lamp 6 a normal movement is refused with a message. A forced one is
    // possible, but only after a question of its own, in addition to the one in proceed.
    if (lamp(6) != LampGreen) {
        if (!force) {
            m_asker.message(text(open ? 8016 : 8018), true);
            return;
        }
        if (m_asker.ask(text(7757), text(open ? 8017 : 8019), false) != Answer::Yes)
            return;
    }
    auto proceed = [this, open, force, partial] {
        if (m_asker.ask(text(7757), text(open ? 7787 : 7788), false) != Answer::Yes)
            return;
        // Checked again after the questions: the link may have dropped meanwhile.
        if (!available(Capability::roof)) {
            log(text(kTextNotSent).arg(open ? QStringLiteral("tarv_cmd_roof_open") : QStringLiteral("tarv_cmd_roof_close")));
            return;
        }
        log(text(force ? (open ? 8652 : 8653) : (open ? 8650 : 8651)));
        // The opening frame carries force, partial and a count, and the closing frame only force.
        // The setting counts from 0 and the frame from 1: a partial, unforced opening with the
        // setting at 2 sends the fields 0, 1 and 3.
        const QString frame = open ? FrameBuilder(QStringLiteral("roof_open"))
                                         .integer(force ? 1 : 0)
                                         .integer(partial ? 1 : 0)
                                         .integer(m_params.get(IntKey::Tarv_roof_partial_count) + 1)
                                         .frame()
                                   : FrameBuilder(QStringLiteral("roof_close")).integer(force ? 1 : 0).frame();
        if (!sendChecked(Capability::roof, frame))
            return;
        // The five roof controls go off once the frame has left, so that a second order cannot
        // cross a moving roof; roofStop turns the same five on again. The force box is also
        // unticked, so a forced movement has to be chosen anew each time.
        setControl(QStringLiteral("cmdRoofOpenClose(0)"), false);
        setControl(QStringLiteral("cmdRoofOpenClose(1)"), false);
        emit controlUnticked(QStringLiteral("chkRoofForceMovement"));
        setControl(QStringLiteral("chkRoofForceMovement"), false);
        setControl(QStringLiteral("chkRoofPartialOpen"), false);
        setControl(QStringLiteral("cmbRoofPartialCount"), false);
    };
    // The motor's outlet: 1 is on, and the order can follow directly. With 0 the user may have it
    // switched on, and the order follows five seconds later. Any other value means that its state
    // is not known, and nothing is sent.
    switch (m_link.state().IppsRoleState[3]) {
    case 1:
        proceed();
        return;
    case 0:
        if (m_asker.ask(text(8224), text(8225), false) != Answer::Yes)
            return;
        log(text(8226));
        m_asker.setBusy(true);
        m_link.SwitchRoofMotorOutlet(true);
        pause(5000, [this, proceed] {
            m_asker.setBusy(false);
            log(text(8227));
            proceed();
        });
        return;
    default:
        m_asker.message(text(8223), false);
        return;
    }
}

// Stops the roof without a question, since a stop must not wait for an answer. The controls come
// back only if the frame was sent; otherwise the roof may still be moving and they stay as they
// were.
void ConsoleController::roofStop()
{
    if (!SendToCapability(Capability::roof, QStringLiteral("tarv_cmd_roof_stop;$")))
        return;
    for (const char *c : {"cmdRoofOpenClose(0)", "cmdRoofOpenClose(1)", "chkRoofForceMovement", "chkRoofPartialOpen",
                          "cmbRoofPartialCount"})
        setControl(QString::fromLatin1(c), true);
}

void ConsoleController::queryPhotcell()
{
    if (SendToCapability(Capability::photcell, QStringLiteral("tarv_cmd_mount_photcell_state;$")))
        log(QStringLiteral("Demande d'état de la cellule envoyée"));
    else
        log(QStringLiteral("Le PC n'est pas connecté, impossible d'obtenir l'état de la cellule"));
}

// ---- Mount --------------------------------------------------------------------------------

void ConsoleController::mountCommand(MountButton button)
{
    struct Row {
        Capability capability;
        const char *frame;
        int question, title;
    };
    // The rows are read with the number of the MountButton, so they must stay in the order of that
    // enumeration. A question of 0 means that the command goes out unasked; the others are asked
    // only while the setting for critical actions is on.
    static const Row rows[] = {
        {Capability::mount, "tarv_cmd_mount_connect;$", 0, 0},
        {Capability::mount, "tarv_cmd_mount_disconnect;$", 0, 0},
        {Capability::mount, "tarv_cmd_mount_init;0;$", 0, 0},
        {Capability::mount, "tarv_cmd_mount_park;$", 8072, 8074},
        {Capability::mount, "tarv_cmd_mount_stop_slew;$", 0, 0},
        {Capability::mount, "tarv_cmd_mount_track_on;$", 8081, 8082},
        {Capability::mount, "tarv_cmd_mount_track_off;$", 8083, 8082},
        {Capability::cap, "tarv_cmd_cap_open;$", 8099, 8100},
        {Capability::cap, "tarv_cmd_cap_close;$", 8101, 8100},
    };
    const Row &r = rows[int(button)];
    if (!available(r.capability))
        return;
    if (r.question && m_params.get(IntKey::Tarv_confirm_critical_actions) == 1
        && m_asker.ask(text(r.title), text(r.question), false) != Answer::Yes)
        return;
    sendChecked(r.capability, QString::fromLatin1(r.frame));
}

// Leaves the park position in steps, each waiting for the mount's report: unpark, tracking on,
// slew to a rest position, tracking off. The busy pointer is on from the first frame, and since
// the work is spread over continuations, each way out has to turn it off itself.
void ConsoleController::mountUnpark()
{
    if (!available(Capability::mount))
        return;
    if (m_params.get(IntKey::Tarv_confirm_critical_actions) == 1 && m_asker.ask(text(8074), text(8073), false) != Answer::Yes)
        return;
    m_asker.setBusy(true);
    if (!sendChecked(Capability::mount, QStringLiteral("tarv_cmd_mount_unpark;$"))) {
        m_asker.setBusy(false);
        return;
    }
    auto fail = [this](int message) {
        m_asker.setBusy(false);
        m_asker.message(text(message), false);
    };
    // Tracking goes off at the end so that the mount stays at the rest position and does not
    // follow the sky away from it. The pointer stays busy for two more seconds.
    auto finish = [this] {
        if (!sendChecked(Capability::mount, QStringLiteral("tarv_cmd_mount_track_off;$"))) {
            m_asker.setBusy(false);
            return;
        }
        pause(2000, [this] { m_asker.setBusy(false); });
    };
    auto moveAway = [this, finish] {
        // The rest position: 310 degrees of azimuth, 28 of altitude, at the chart's instant.
        std::optional<std::pair<double, double>> rest;
        if (chart.horizontalToJ2000)
            rest = chart.horizontalToJ2000(310.0 * kPi / 180.0, 28.0 * kPi / 180.0);
        // Without a chart the rest position cannot be turned into coordinates of the sky. The slew
        // is then left out, and the mount stays where it is with tracking off.
        if (!rest) {
            finish();
            return;
        }
        // The chart gives radians while the frame takes hours and degrees: pi becomes 12 hours in
        // right ascension and 180 degrees in declination.
        const QString frame = FrameBuilder(QStringLiteral("mount_slew"))
                                  .hours(rest->first * 12.0 / kPi)
                                  .degrees(rest->second * 180.0 / kPi)
                                  .frame();
        if (!sendChecked(Capability::mount, frame)) {
            m_asker.setBusy(false);
            return;
        }
        // Five seconds for the slew to start, then at most 60 s while the activity shows it.
        pause(5000, [this, finish] {
            waitFor(60000, [this] { return m_link.state().cell(QStringLiteral("lblMountActivity")).back != qRgb(255, 0, 0); },
                    [finish](bool) { finish(); });
        });
    };
    // Lamp 30 must turn dark green within 15 seconds, which shows the mount out of its park
    // position. Then lamp 31 gets 10 seconds to show tracking, and no slew is sent before that;
    // each time-out has its own message.
    waitFor(15000, [this] { return lamp(30) == LampDarkGreen; }, [this, fail, moveAway](bool parkedOut) {
        if (!parkedOut) {
            fail(8317);
            return;
        }
        if (!sendChecked(Capability::mount, QStringLiteral("tarv_cmd_mount_track_on;$"))) {
            m_asker.setBusy(false);
            return;
        }
        waitFor(10000, [this] { return lamp(31) == LampGreen; }, [fail, moveAway](bool tracking) {
            if (!tracking)
                fail(8318);
            else
                moveAway();
        });
    });
}

void ConsoleController::jog(int index, const QString &stepText, int unit)
{
    // Handled before the step is read, so that a stop works even when the step field holds
    // something unusable.
    if (index == 4) {
        mountCommand(MountButton::Stop);
        return;
    }
    if (index < 0 || index > 8)
        return;
    if (!core::IsDouble(stepText)) {
        m_asker.message(text(8104), false);
        return;
    }
    const double value = QLocale().toDouble(stepText);
    if (!(value > 0)) {
        m_asker.message(text(8106), false);
        return;
    }
    // Brings the step to degrees: unit 0 is degrees, 1 minutes and 2 seconds of arc, so 30 in unit
    // 1 gives 0.5. The limit of 60 below applies to the result and not to the typed number.
    const double step = unit == 0 ? value : unit == 1 ? value / 60.0 : unit == 2 ? value / 3600.0 : 0.0;
    if (step > 60) {
        m_asker.message(text(8107), false);
        return;
    }
    // The number is stored as typed, next to its unit and not in degrees, so the pair can be shown
    // again as the user entered it.
    m_params.set(SngKey::Tarv_mount_jog_val, float(value));
    m_params.set(IntKey::Tarv_mount_jog_unit, std::int16_t(unit));
    if (lamp(29) != LampGreen)
        m_asker.message(text(8105), false);
    const double ra = m_link.state().mountRa, dec = m_link.state().mountDec;
    if (ra <= -1000 || dec <= -1000) {
        // No position reported yet: a jog from nowhere would slew to an arbitrary place.
        m_asker.message(text(kTextJogNoPosition), false);
        return;
    }
    // The step and the target are rounded to single precision, about seven significant digits.
    // JogTarget gives nothing for an index it does not know, and then no slew is started.
    const auto target = JogTarget(index, double(float(step * kPi / 180.0)), ra, dec);
    if (target && slewMountTo)
        slewMountTo(double(float(target->first)), double(float(target->second)));
}

// Checks a target from several sides before slewing: roof, mount, site, date, clock and altitude,
// then a last confirmation. Each doubt is a question to the user, and any answer but Yes ends the
// slew with nothing sent.
void ConsoleController::defaultSlew(double ra, double dec)
{
    // A roof that is neither closed nor open, for instance one half-way or not yet reported, may
    // stand in the telescope's path, so the user is asked.
    const QString roof = m_link.state().cell(QStringLiteral("lblRoof")).caption;
    if (roof != u"Fermé" && roof != u"Ouvert" && m_asker.ask(text(8087), text(8198), false) != Answer::Yes)
        return;
    if (!m_link.ShowUnavailableMessage(8158, 8162, 8085, 8095, 8097))
        return;
    if (!siteAndDateAgree(8086, 8088, 8087))
        return;
    if (!mountClockAgrees(8094, 8087))
        return;
    // Altitude of the target at the chart instant (precessed to its date); the frame carries
    // the J2000 place.
    if (chart.j2000ToChartDate && chart.horizontalOfDate) {
        // The target is in J2000, while the horizon needs the place of date, hence the precession
        // first. A negative altitude means below the horizon and is allowed only after a question.
        const auto [raDate, decDate] = chart.j2000ToChartDate(ra, dec);
        if (chart.horizontalOfDate(raDate, decDate).second < 0 && m_asker.ask(text(8109), text(8108), false) != Answer::Yes)
            return;
    }
    if (!available(Capability::mount))
        return;
    // Confirmation with the J2000 target, two digits a number.
    const QString where = text(8112) + MountHoursText(ra * 12.0 / kPi) + QStringLiteral("  DE:")
                          + MountAngleText(dec * 180.0 / kPi, true);
    if (m_asker.ask(text(8111), text(8110) + QStringLiteral("\r\n") + where, false) != Answer::Yes)
        return;
    sendChecked(Capability::mount,
                FrameBuilder(QStringLiteral("mount_slew")).hours(ra * 12.0 / kPi).degrees(dec * 180.0 / kPi).frame());
}

// Compares the chart's site and clock with the mount's site and the PC clock. True means that they
// agree or that the user accepts the difference. A hook that is not set skips its comparison, and
// a caller gets false as soon as one question is not answered with Yes.
bool ConsoleController::siteAndDateAgree(int siteQuestion, int dateQuestion, int title)
{
    if (observerSite) {
        // One arcminute; an unknown mount site always differs.
        const auto [lon, lat] = observerSite();
        const RemoteSite &r = m_link.state().site;
        const double arcmin = kPi / 10800.0;
        // The limit applies to each coordinate by itself: a longitude 0.01 degree apart is 0.6
        // minute of arc and passes, while 0.02 degree is 1.2 minutes and brings the question.
        const bool differs = r.longitude <= -1000 || r.latitude <= -1000 || std::fabs(lon - r.longitude) > arcmin
                             || std::fabs(lat - r.latitude) > arcmin;
        if (differs && m_asker.ask(text(title), text(siteQuestion), false) != Answer::Yes)
            return false;
    }
    if (chartFollowsPcClock && !chartFollowsPcClock() && m_asker.ask(text(title), text(dateQuestion), false) != Answer::Yes)
        return false;
    return true;
}

bool ConsoleController::mountClockAgrees(int question, int title)
{
    if (!chart.chartJulianDay)
        return true;
    // One minute; an unknown mount clock (-1000) always differs.
    const double mountDay = m_link.state().RemoteMountDate;
    // Julian days count in days, so the limit of 1/1440 is about 0.00069: a mount clock 90 seconds
    // off, about 0.00104 day, brings the question.
    const bool differs = mountDay <= -1000 || std::fabs(chart.chartJulianDay() - mountDay) > 1.0 / 1440.0;
    return !differs || m_asker.ask(text(title), text(question), false) == Answer::Yes;
}

// Tells the mount that it points at the given place, in radians. The checks are those of a slew
// without the roof, the altitude and the last confirmation, because the telescope does not have to
// move to the place.
void ConsoleController::CalibrateMountAt(double ra, double dec)
{
    if (!m_link.ShowUnavailableMessage(8158, 8162, 8089, 8096, 8098))
        return;
    if (!siteAndDateAgree(8090, 8092, 8091))
        return;
    if (!mountClockAgrees(8093, 8091))
        return;
    if (!available(Capability::mount))
        return;
    sendChecked(Capability::mount,
                FrameBuilder(QStringLiteral("mount_calibrate")).hours(ra * 12.0 / kPi).degrees(dec * 180.0 / kPi).frame());
}

// ---- Camera -------------------------------------------------------------------------------

void ConsoleController::cameraConnect()
{
    SendToCapability(Capability::camera, QStringLiteral("tarv_cmd_camera_connect;$"));
}

void ConsoleController::cameraDisconnect()
{
    SendToCapability(Capability::camera, QStringLiteral("tarv_cmd_camera_disconnect;$"));
}

void ConsoleController::coolerOn()
{
    SendToCapability(Capability::camera, QStringLiteral("tarv_cmd_cooler_switch;1;$"));
}

void ConsoleController::coolerOff()
{
    SendToCapability(Capability::camera, QStringLiteral("tarv_cmd_cooler_switch;0;$"));
}

namespace {

// The settings of the exposure frame's fields, one per exposure type (a bias has no length).
struct ExposureTypeKeys {
    std::optional<SngKey> length;
    IntKey fileIndex;
    StrKey fileRoot;
    IntKey count;
};

// The four settings that belong to an exposure type: 0 light, 1 dark, 2 flat, and bias for 3 and
// any other number. Bias has no length setting, so its optional stays empty, and a caller must
// test it before use.
ExposureTypeKeys exposureKeys(int type)
{
    switch (type) {
    case 0: return {SngKey::Tarv_exp_len_light, IntKey::Tarv_file_index_light, StrKey::Tarv_root_file_light, IntKey::Tarv_exp_nb_light};
    case 1: return {SngKey::Tarv_exp_len_dark, IntKey::Tarv_file_index_dark, StrKey::Tarv_root_file_dark, IntKey::Tarv_exp_nb_dark};
    case 2: return {SngKey::Tarv_exp_len_flat, IntKey::Tarv_file_index_flat, StrKey::Tarv_root_file_flat, IntKey::Tarv_exp_nb_flat};
    default: return {std::nullopt, IntKey::Tarv_file_index_bias, StrKey::Tarv_root_file_bias, IntKey::Tarv_exp_nb_bias};
    }
}

} // namespace

// Fills the form from the settings of one exposure type. The length is written in the user's
// locale, because cameraStart and cameraFieldLeft read it back in the same locale; for a bias it
// stays unset.
ExposureForm ConsoleController::exposureDefaults(int type) const
{
    const ExposureTypeKeys keys = exposureKeys(type);
    ExposureForm f;
    f.type = type;
    f.fileRoot = m_params.get(keys.fileRoot);
    f.fileIndex = QString::number(m_params.get(keys.fileIndex));
    if (keys.length)
        f.time = QLocale().toString(double(m_params.get(*keys.length)));
    f.count = QString::number(m_params.get(keys.count));
    return f;
}

// Stores a form field when the user leaves it and returns whether the value was accepted. It
// checks no more than that the text fits the setting: the ranges, the file name and the questions
// are left to cameraStart, which sees the whole form. While the exposure type box is disabled
// nothing is stored.
bool ConsoleController::cameraFieldLeft(CameraField field, int type, const QString &text)
{
    if (!m_link.state().isEnabled(QStringLiteral("cmbCameraExpType")) || type < 0 || type > 3)
        return false;
    const ExposureTypeKeys keys = exposureKeys(type);
    // An index or a count beyond 16 bits passes the integer test but fits no setting: refused.
    auto int16 = [&text](IntKey key, core::ParamStore &params) {
        bool fits = false;
        const short value = core::IsSignedInteger(text) ? text.toShort(&fits) : 0;
        if (fits)
            params.set(key, std::int16_t(value));
        return fits;
    };
    switch (field) {
    case CameraField::Exposure: {
        bool ok = false;
        const float value = QLocale().toFloat(text, &ok);
        // Refuses a length for a bias, which has no setting for it, and also text that is no
        // number or is infinite, so that such a value does not reach the settings.
        if (!keys.length || !ok || !std::isfinite(value))
            return false;
        m_params.set(*keys.length, value);
        return true;
    }
    case CameraField::FileIndex: return int16(keys.fileIndex, m_params);
    case CameraField::FileRoot: m_params.set(keys.fileRoot, text); return true;
    case CameraField::Count: return int16(keys.count, m_params);
    }
    return false;
}

// Sets a flag in the shared state and sends nothing itself.
void ConsoleController::requestCoolerReport()
{
    m_link.state().CoolerReportRequested = -1;
}

// Starts a series of exposures. The form is checked and the questions are asked first, so a
// refusal up to there changes nothing. Then the settings are stored, the frame is built, the
// progress label is prepared and the frame is sent. True means that the frame has left, not that
// the camera has begun.
bool ConsoleController::cameraStart(const ExposureForm &f)
{
    if (lamp(33) != LampGreen) {
        m_asker.message(text(8125), false);
        return false;
    }
    if (lamp(36) != LampGreen && m_asker.ask(text(8127), text(8126), false) != Answer::Yes)
        return false;
    // Guiding is switched on but its activity does not say "Guiding", so the exposure could begin
    // without the star being followed; the user decides.
    if (lamp(39) == LampGreen && m_link.state().cell(QStringLiteral("lblGuidingActivity")).caption != u"Guiding"
        && m_asker.ask(text(8127), text(8354), false) != Answer::Yes)
        return false;
    const bool bias = f.type == 3;
    float time = 0;
    if (!bias) {
        bool ok = false;
        time = QLocale().toFloat(f.time.trimmed(), &ok);
        if (f.time.trimmed().isEmpty() || !ok) {
            m_asker.message(text(8128), false);
            return false;
        }
        // Written as a negation so that a value that is not a number is refused too, since each
        // comparison with it is false. The accepted range is above 0 and up to 3600.
        if (!(time > 0) || time > 3600) {
            m_asker.message(text(8129), false);
            return false;
        }
    }
    // Counts and indices beyond 16 bits pass the integer test but are out of range.
    const QString count = f.count.trimmed();
    if (count.isEmpty() || !core::IsSignedInteger(count)) {
        m_asker.message(text(8077), false);
        return false;
    }
    // A text of more than 12 characters is replaced by 0 without being converted, which the next
    // line refuses, so no overflow has to be considered. The upper limit of 9999 also keeps the
    // later conversion to 16 bits exact.
    const qlonglong n = count.size() > 12 ? 0 : count.toLongLong();
    if (n < 1 || n > 9999) {
        m_asker.message(text(8078), false);
        return false;
    }
    if (f.fileRoot.isEmpty()) {
        m_asker.message(text(8130), false);
        return false;
    }
    // The file name travels as a field of the frame, so it is tested here with a message of its
    // own. The test of the finished frame further down covers the remaining text, the filter's
    // letter.
    if (CheckFrameField(f.fileRoot) != FieldFault::Ok) {
        m_asker.message(text(8132), false);
        return false;
    }
    const QString index = f.fileIndex.trimmed();
    if (index.isEmpty()) {
        m_asker.message(text(8204), false);
        return false;
    }
    if (!core::IsSignedInteger(index)) {
        m_asker.message(text(8205), false);
        return false;
    }
    // The same guard as for the count, with -1 as the value that is out of range. The upper limit
    // of 32767 is the largest number a 16-bit setting can hold.
    const qlonglong first = index.size() > 12 ? -1 : index.toLongLong();
    if (first < 1 || first > 32767) {
        m_asker.message(text(8206), false);
        return false;
    }
    if (!f.saveImage && m_asker.ask(text(8127), text(8316), false) != Answer::Yes)
        return false;
    // The settings are stored before the camera's link is tested, so the form is remembered even
    // when the frame cannot be sent. For a bias the stored exposure length is left alone.
    m_params.set(IntKey::Tarv_camera_exptype, std::int16_t(f.type));
    if (!bias)
        m_params.set(SngKey::Tarv_camera_exposure, time);
    m_params.set(IntKey::Tarv_camera_nbexposures, std::int16_t(n));
    m_params.set(IntKey::Tarv_camera_binning, std::int16_t(f.binning));
    m_params.set(IntKey::Tarv_filter_index, std::int16_t(f.filter));
    m_params.set(IntKey::Tarv_comp_temp_focus, std::int16_t(f.compensation));
    m_params.set(IntKey::Tarv_dithering, std::int16_t(f.dithering ? 1 : 0));
    m_params.set(StrKey::Tarv_camera_fileroot, f.fileRoot);
    m_params.set(IntKey::Tarv_camera_fileindex, std::int16_t(first));
    m_params.set(IntKey::Tarv_camera_sharedfolder, std::int16_t(f.sharedFolder ? 1 : 0));
    m_params.set(IntKey::Tarv_camera_saveimage, std::int16_t(f.saveImage ? 1 : 0));
    if (!available(Capability::camera))
        return false;
    const float length = bias ? 0.0f : m_params.get(SngKey::Tarv_camera_exposure);
    m_link.state().ExposureDuration = length;
    // The stored index may be out of date or out of range, so it is limited to the 15 steps of
    // DitherStepLabels. The frame carries half the chosen step: a step of 4 pixels goes out as 2.
    const int box = std::clamp<int>(m_params.get(IntKey::Tarv_dithering_box_index), 0, 14);
    FrameBuilder b(QStringLiteral("camera_expose"));
    b.integer(f.type)
        .number(double(length))
        .integer(n)
        .integer(f.binning)
        .integer(f.filter)
        .integer(f.saveImage ? 1 : 0)
        .text(f.fileRoot)
        .integer(first)
        .text(f.filterName.left(1))
        .integer(f.sharedFolder ? 1 : 0)
        .integer(f.compensation)
        .integer(f.dithering ? 1 : 0)
        .number(DitherStepValue(box) / 2.0)
        .integer(m_params.get(IntKey::Tarv_dither_only_on_ra));
    if (!b.ok()) {
        m_asker.message(text(kTextBadField), false);
        return false;
    }
    // The progress bar empty under its launch caption until the camera statuses report.
    Cell label = m_link.state().cell(QStringLiteral("lblCurrentExposure"));
    label.caption = text(n < 2 ? 8427 : 8428);
    label.visible = true;
    m_link.state().ExposurePercent = 0;
    m_link.setCellShown(QStringLiteral("lblCurrentExposure"), label);
    if (!sendChecked(Capability::camera, b.frame()))
        return false;
    // Changed only after the frame has left, so a failed send leaves the three buttons as they
    // were.
    setControl(QStringLiteral("cmdCameraExposure(0)"), false);
    setControl(QStringLiteral("cmdCameraExposure(1)"), true);
    setControl(QStringLiteral("cmdCameraExposure(2)"), false);
    return true;
}

// The parameter hides the method text(), hence the this-> in front of the calls. A set point is
// accepted only with the camera connected, lamp 33, and the cooler running, lamp 36.
void ConsoleController::coolerSetPoint(const QString &text)
{
    if (lamp(33) != LampGreen || lamp(36) != LampGreen) {
        m_asker.message(this->text(8120), false);
        return;
    }
    const SetPoint p = ParseSetPoint(text);
    if (p.message) {
        m_asker.message(this->text(p.message), false);
        return;
    }
    // The observatory's temperature goes along, because a relative set point has no meaning for
    // the camera without a reference.
    SendToCapability(Capability::camera, SetPointFrame(p, m_link.state().ObservatoryTemperature));
}

void ConsoleController::cameraAbort()
{
    SendToCapability(Capability::camera, QStringLiteral("tarv_cmd_camera_abort_exposure;$"));
    m_link.state().ExposureDuration = 0;
}

void ConsoleController::cameraPurge(bool sharedFolder)
{
    // This question is asked even when the setting for critical actions is off, because deleted
    // images do not come back.
    if (m_asker.ask(text(8136), text(sharedFolder ? 8135 : 8137), false) != Answer::Yes)
        return;
    SendToCapability(Capability::camera,
                     QStringLiteral("tarv_cmd_camera_purge_images;%1;$").arg(sharedFolder ? 1 : 0));
}

// ---- Guiding, cloud sensor, alarms ----------------------------------------------------------

void ConsoleController::guidingOn()
{
    if (!available(Capability::guiding))
        return;
    if (!m_link.ShowUnavailableMessage(8158, 8162, 8366, 8367, 8368))
        return;
    // The stored index is limited to the 24 exposure times, so a value out of range picks the
    // nearest end and does not read outside the table.
    const int i = std::clamp<int>(m_params.get(IntKey::Tarv_guiding_exp_index), 0, 23);
    sendChecked(Capability::guiding, FrameBuilder(QStringLiteral("guiding_switch"))
                                         .integer(1)
                                         .integer(m_params.get(IntKey::Tarv_guiding_calibration))
                                         .integer(kGuidingExposureMs[i])
                                         .frame());
}

// The same command as for switching on, with 0 in the first field and 0 as the exposure time. It
// is sent without a question, and the shut-down sequence calls it too, so a question added here
// would interrupt that sequence.
void ConsoleController::guidingOff()
{
    SendToCapability(Capability::guiding, FrameBuilder(QStringLiteral("guiding_switch"))
                                              .integer(0)
                                              .integer(m_params.get(IntKey::Tarv_guiding_calibration))
                                              .integer(0)
                                              .frame());
}

void ConsoleController::cloudSensorOn()
{
    if (lamp(23) == LampGreen) {
        m_asker.message(text(7987), false);
        return;
    }
    if (!available(Capability::cw))
        return;
    // Kept apart because it runs either directly or about six seconds later, when the sensor's
    // power had to be switched on first.
    auto switchOn = [this] {
        if (sendChecked(Capability::cw, QStringLiteral("tarv_cmd_cw_switch;1;$")))
            poll();
    };
    // Offered when the power outlet can be reached and is not shown as on. Any answer but Yes goes
    // straight to the sensor's own switch, since it may be powered in another way.
    if (available(Capability::power_cloudsensor) && lamp(20) != LampGreen
        && m_asker.ask(text(7980), text(8000), false) == Answer::Yes) {
        sendChecked(Capability::power_cloudsensor, QStringLiteral("tarv_cmd_power_cloudsensor_switch;1;$"));
        m_asker.setBusy(true);
        pause(1000, [this, switchOn] {
            poll();
            pause(5000, [this, switchOn] {
                m_asker.setBusy(false);
                switchOn();
            });
        });
        return;
    }
    switchOn();
}

// Grey means that the sensor is already off. Callers inside this class first test for a green
// lamp, so that message is meant for the user's own click.
void ConsoleController::cloudSensorOff()
{
    if (lamp(23) == LampGrey) {
        m_asker.message(text(7986), false);
        return;
    }
    if (SendToCapability(Capability::cw, QStringLiteral("tarv_cmd_cw_switch;0;$")))
        poll();
}

void ConsoleController::setAlarmsOn(bool on)
{
    m_params.set(IntKey::Tarv_alarms_on, std::int16_t(on ? 1 : 0));
    Cell c = m_link.state().cell(QStringLiteral("chkAlarms"));
    c.back = colours::AlarmsBox(on);
    m_link.setCellShown(QStringLiteral("chkAlarms"), c);
    // The count starts again at each change, on or off, so a silence from before does not reach
    // into the new state.
    m_alarmSilenceCount = 0;
}

// ---- PC, emergency shutdown, programs -------------------------------------------------------

void ConsoleController::pcShutdown()
{
    if (!available(Capability::pc))
        return;
    if (m_params.get(IntKey::Tarv_confirm_critical_actions) == 1 && m_asker.ask(text(7757), text(7786), false) != Answer::Yes)
        return;
    // A running cloud sensor is asked about first. Yes stops it and gives it two seconds before
    // the PC gets its order, No shuts the PC down and leaves the sensor alone, and Cancel sends
    // nothing.
    if (available(Capability::cw) && lamp(23) == LampGreen) {
        const Answer a = m_asker.ask(text(7757), text(8020), true);
        if (a == Answer::Cancel)
            return;
        if (a == Answer::Yes) {
            sendChecked(Capability::cw, QStringLiteral("tarv_cmd_cw_switch;0;$"));
            m_asker.setBusy(true);
            pause(2000, [this] {
                poll();
                m_asker.setBusy(false);
                sendChecked(Capability::pc, QStringLiteral("tarv_cmd_pc_switch;0;$"));
            });
            return;
        }
    }
    sendChecked(Capability::pc, QStringLiteral("tarv_cmd_pc_switch;0;$"));
}

void ConsoleController::pcWakeUp()
{
    if (!available(Capability::pc))
        return;
    if (m_params.get(IntKey::Tarv_confirm_critical_actions) == 1 && m_asker.ask(text(7757), text(7785), false) != Answer::Yes)
        return;
    // The controller of the PC's outlet must be reachable as well, even when the outlet turns out
    // to be on already.
    if (!available(Capability::power_pc))
        return;
    // Red means that the PC has no power, so a wake-up would find nothing to wake. Yes switches
    // the outlet on and sends the wake-up 11 seconds later, 1 before the poll and 10 after it. No
    // sends the wake-up at once.
    if (lamp(15) == LampRed) {
        const Answer a = m_asker.ask(text(7757), text(8015), true);
        if (a == Answer::Cancel)
            return;
        if (a == Answer::Yes) {
            sendChecked(Capability::power_pc, QStringLiteral("tarv_cmd_power_pc_switch;1;$"));
            m_asker.setBusy(true);
            pause(1000, [this] {
                poll();
                pause(10000, [this] {
                    m_asker.setBusy(false);
                    sendChecked(Capability::pc, QStringLiteral("tarv_cmd_pc_switch;1;$"));
                });
            });
            return;
        }
    }
    sendChecked(Capability::pc, QStringLiteral("tarv_cmd_pc_switch;1;$"));
}

void ConsoleController::shutdownLaunch()
{
    // Red means that the shutdown already runs, and grey that its state is not known; each has its
    // own message. shutdownReset is the mirror of this, refused on green and grey, so the two can
    // never both be accepted for one state of the lamp.
    if (lamp(25) == LampRed || lamp(25) == LampGrey) {
        m_asker.message(text(lamp(25) == LampRed ? 8030 : 8031), false);
        return;
    }
    if (m_asker.ask(text(7757), text(8033), false) != Answer::Yes)
        return;
    if (!available(Capability::obs_shutdown))
        return;
    log(text(8157));
    if (!sendChecked(Capability::obs_shutdown, QStringLiteral("tarv_cmd_obs_enter_shutdown;$")))
        return;
    // The two buttons exchange their roles only after the order was sent; a failed send leaves the
    // launch available.
    setControl(QStringLiteral("cmdShutdownLaunch"), false);
    setControl(QStringLiteral("cmdShutdownReset"), true);
    poll();
}

void ConsoleController::shutdownReset()
{
    if (lamp(25) == LampGreen || lamp(25) == LampGrey) {
        m_asker.message(text(lamp(25) == LampGreen ? 8032 : 8031), false);
        return;
    }
    if (m_asker.ask(text(7757), text(8034), false) != Answer::Yes)
        return;
    if (!available(Capability::obs_shutdown))
        return;
    if (!sendChecked(Capability::obs_shutdown, QStringLiteral("tarv_cmd_obs_reset_shutdown;$")))
        return;
    setControl(QStringLiteral("cmdShutdownLaunch"), true);
    setControl(QStringLiteral("cmdShutdownReset"), false);
    poll();
}

void ConsoleController::autoShutdownToggle()
{
    if (!available(Capability::obs_shutdown))
        return;
    log(text(8851));
    if (sendChecked(Capability::obs_shutdown, QStringLiteral("tarv_cmd_obs_toggle_auto_shutdown;$")))
        poll();
}

void ConsoleController::obsProgStop(int button)
{
    if (button != 1 && button != 2)
        return;
    // This command says so when its controller is missing, where most others stay silent. Button 1
    // then sends the field # and button 2 the field s.
    if (!available(Capability::obsprog)) {
        m_asker.message(text(8446), true);
        return;
    }
    if (m_asker.ask(text(8456), text(8331), false) != Answer::Yes)
        return;
    sendChecked(Capability::obsprog, button == 1 ? QStringLiteral("tarv_cmd_obs_prog_stop;#;$")
                                                 : QStringLiteral("tarv_cmd_obs_prog_stop;s;$"));
}

// ---- Maintenance --------------------------------------------------------------------------

void ConsoleController::maintenance(int order)
{
    // Each question with the icon of its kind: the question mark for a routine action, the
    // critical stop for one that cuts the link or stops a controller.
    constexpr QuestionIcon Q = QuestionIcon::Question, C = QuestionIcon::Critical;
    // One row for each entry of the maintenance list, in the order of that list. A second question
    // of 0 means there is none. The flags pc and service tell whether the order may go to the PC,
    // target 7, or to the service platform, target 8. A null frame marks the two orders that do
    // their own work below.
    struct Row {
        const char *frame;
        int listText;
        int q1, t1;
        QuestionIcon i1;
        int q2, t2;
        QuestionIcon i2;
        bool pc, service;
    };
    static const Row rows[9] = {
        {"tarv_cmd_ctrl_healthcheck;$", 7911, 7912, 7913, Q, 7854, 7757, C, false, false},
        {"tarv_cmd_ctrl_end;$", 7867, 7793, 7757, C, 0, 0, C, true, true},
        {"tarv_cmd_ctrl_shutdown;$", 7868, 7794, 7757, C, 0, 0, C, true, true},
        {"tarv_cmd_ctrl_reboot;$", 7869, 7853, 7757, Q, 7854, 7757, C, false, true},
        {"tarv_cmd_ctrl_halt;$", 7870, 7855, 7757, C, 7856, 7757, C, false, true},
        {"tarv_cmd_ctrl_clear_logs;$", 7918, 7919, 7920, Q, 0, 0, C, true, true},
        {"tarv_cmd_ctrl_send_logs;$", 7921, 7922, 7920, Q, 0, 0, C, true, true},
        {nullptr, 7871, 7978, 7757, C, 0, 0, C, false, false},
        {nullptr, 8355, 8356, 7920, Q, 0, 0, C, true, true},
    };
    if (order < 0 || order > 8)
        return;
    const Row &r = rows[order];
    if (m_asker.askWithIcon(r.i1, text(r.t1), text(r.q1), false) != Answer::Yes)
        return;
    // The endurance test works on both controllers, so no target is asked. It is armed now and
    // starts after 10 seconds, which leaves time to give it up; a second start while it runs is
    // ignored.
    if (order == 7) {
        if (enduranceRunning())
            return;
        m_enduranceArmed = true;
        emit maintenanceMessage(text(7970));
        enduranceWait(10000, 1);
        return;
    }
    if (r.q2 && m_asker.askWithIcon(r.i2, text(r.t2), text(r.q2), false) != Answer::Yes)
        return;
    // Target 4 is the first controller, 5 the second, 6 both, 7 the PC and 8 the service platform.
    // Any other value, such as a closed choice, sends nothing.
    const int target = m_asker.maintenanceTarget();
    if (target < 4 || target > 8)
        return;
    QString frame = r.frame ? QString::fromLatin1(r.frame) : QString();
    if (order == 8) {
        // The code goes out as typed ("+5" stays "+5", however many digits): the controllers
        // read it. Digits with one leading sign never change the frame's fields.
        const QString code = m_asker.input(text(8359), text(8357));
        if (!core::IsSignedInteger(code)) {
            m_asker.message(text(8358), false);
            return;
        }
        frame = FrameBuilder(QStringLiteral("debug")).text(code).frame();
    }
    log(text(r.listText));
    if (target == 4 || target == 6)
        m_link.send(0, frame);
    if (target == 5 || target == 6)
        m_link.send(1, frame);
    if (target == 7 && r.pc)
        m_link.send(2, frame);
    if (target == 8 && r.service) {
        // Connected for the order only; the debug code waits 0.2 s before the link closes.
        if (servicePlatformOrder)
            servicePlatformOrder(frame, order == 8 ? 200 : 0);
        else
            log(text(kTextNotSent).arg(frameHead(frame)));
    }
}

void ConsoleController::enduranceWait(qint64 ms, int next)
{
    // The next step and the id of the wait are kept so that abortEndurance can tell where the test
    // stands and remove exactly this wait. The id is read from the end of the list, so nothing may
    // be added between the two calls.
    m_enduranceNext = next;
    waitFor(ms, {}, [this, next](bool) { enduranceStep(next); });
    m_enduranceWait = m_waits.back().id;
}

void ConsoleController::abortEndurance()
{
    if (!enduranceRunning())
        return;
    // Escape during the power-off wait: the controllers' outlet goes back on before stopping.
    if (m_enduranceNext == 4 && m_enduranceWait)
        m_link.WriteIppsOutlets(QStringLiteral("u1uu"));
    // The wait must leave the list, otherwise its continuation would start the next step of a test
    // that has already ended.
    for (auto it = m_waits.begin(); it != m_waits.end(); ++it) {
        if (it->id == m_enduranceWait) {
            m_waits.erase(it);
            break;
        }
    }
    m_enduranceWait = 0;
    enduranceStep(0);
}

// Steps of one cycle: 1 check and halt, 3 power off, 4 power on, 5 connect, 6 check and wait;
// 0 ends the test.
void ConsoleController::enduranceStep(int step)
{
    // Puts the three fields back to "not running" and clears the message; each end of the test
    // goes through here, so a later start finds nothing left over.
    auto end = [this] {
        m_enduranceArmed = false;
        m_enduranceCycle = 0;
        m_enduranceNext = 0;
        emit maintenanceMessage(QString());
    };
    switch (step) {
    case 0:
        end();
        return;
    case 1:
        // The first call finds the cycle at 0 and makes it 1; step 6 counts it up. A value of 101
        // thus means that 100 cycles are complete.
        if (m_enduranceCycle == 0)
            m_enduranceCycle = 1;
        m_enduranceArmed = false;
        if (m_enduranceCycle > 100) {
            end();
            return;
        }
        if (!m_link.socketConnected(0) || !m_link.socketConnected(1)) {
            end();
            m_asker.message(text(m_link.socketConnected(0) ? 7972 : 7971), true);
            return;
        }
        m_link.send(0, QStringLiteral("tarv_cmd_ctrl_halt;$"));
        m_link.send(1, QStringLiteral("tarv_cmd_ctrl_halt;$"));
        emit maintenanceMessage(text(7973));
        // The waits of a full cycle are 60, 15, 60, 20 and 180 seconds, 335 in all, so 100 cycles
        // take a little over nine hours.
        enduranceWait(60000, 3);
        return;
    case 3:
        emit maintenanceMessage(text(7974));
        m_link.WriteIppsOutlets(QStringLiteral("u0uu"));
        enduranceWait(15000, 4);
        return;
    case 4:
        emit maintenanceMessage(text(7975));
        m_link.WriteIppsOutlets(QStringLiteral("u1uu"));
        enduranceWait(60000, 5);
        return;
    case 5:
        emit maintenanceMessage(text(7976));
        // Connect returns before the logins are done; the 20 seconds are for them, and step 6 then
        // tests both sockets. One missing controller ends the test with a message.
        Connect();
        enduranceWait(20000, 6);
        return;
    case 6:
        if (m_link.socketConnected(0) && m_link.socketConnected(1)) {
            emit maintenanceMessage(text(7977));
            ++m_enduranceCycle;
            enduranceWait(180000, 1);
        } else {
            end();
            m_asker.message(text(7979), true);
        }
        return;
    default:
        end();
    }
}

// ---- Automatic sequences ------------------------------------------------------------------

namespace {
// The numbers continue the console's own texts begun above, so each must stay unique among them.
constexpr int kTextLinkAlarm = 10453;     // link lost in a sequence, roof not closed
constexpr int kTextRoofLeftOpen = 10454;  // shut-down ended with the roof open
constexpr int kTextSequenceBusy = 10455;  // a sequence already runs
} // namespace

// One step of a sequence. A regular step: when runs() holds, log text, send command to the
// capability's controller, do the actions, then test success (at once, or up to upToMs);
// a special step does its own work and calls done(passed).
struct ConsoleController::SequenceStep {
    int number = 0;
    // False skips the step without a log line, because the equipment is already in the wanted
    // state or the settings leave it out. Unset means that the step runs.
    std::function<bool()> runs;
    QString text;
    Capability capability = Capability::roof;
    QString command;
    // Actions after the command: {0, 0} poll, {1, ms} wait, {2, 0} the send of extra().
    std::vector<std::pair<int, qint64>> then;
    std::function<QString()> extra;
    std::function<bool()> success;
    // Above 0, the success test is repeated at each tick for up to this time; at 0 it is made
    // once, right after the actions.
    qint64 upToMs = 0;
    QString ok;
    qint64 afterOkMs = 0;
    QString beforeLog;
    qint64 beforeMs = 0;
    // Takes the place of the plain pause of afterOkMs, and must call the function it is given, or
    // the sequence stands still.
    std::function<void(std::function<void()>)> afterOk;
    std::function<void(std::function<void(bool)>)> special;
    bool roof = false; // the shut-down's roof step
};

struct ConsoleController::Sequence {
    bool start = true;
    QString prefix;
    std::vector<SequenceStep> steps;
    std::size_t next = 0;
    int slot = -1;          // the socket the running step needs, -1 none
    // Once set it stays set: the steps that follow are passed over, except the roof's, and the
    // sequence ends as a failure even when the roof then closes.
    bool failed = false;
    // Set when the roof step begins and not when it succeeds, so a failing roof step is not tried
    // a second time.
    bool roofDone = false;
};

// Judged by the caption of the roof's label. Any other caption, including a moving roof or one not
// reported, counts as not closed, which is the careful side for the alarm and for the motor's
// power.
bool ConsoleController::roofClosed() const
{
    return m_link.state().cell(QStringLiteral("lblRoof")).caption == u"Fermé";
}

// Uses the running sequence's prefix, so it may be called only while m_sequence exists.
void ConsoleController::seqLog(const QString &t)
{
    log(m_sequence->prefix + t);
}

void ConsoleController::seqWait(qint64 ms, std::function<bool()> until, std::function<void(bool)> done)
{
    waitFor(ms, std::move(until), std::move(done));
    // The mark lets checkSequenceLink and endSequence remove this wait. A step that used waitFor
    // or pause directly would leave a wait that comes back after its sequence has gone. The last
    // element is the new one, since waitFor adds at the end.
    m_waits.back().sequence = true;
}

void ConsoleController::seqPause(qint64 ms, std::function<void()> done)
{
    seqWait(ms, {}, [done = std::move(done)](bool) { done(); });
}

// A step that needs a controller fails at once when that controller's link drops; with the
// roof not closed the link alarm sounds.
bool ConsoleController::checkSequenceLink()
{
    // With slot -1 the running step does not depend on a controller, so nothing is watched; the
    // slot is set when a step sends its command and reset when it ends.
    if (!m_sequence || m_sequence->slot < 0 || m_link.socketConnected(m_sequence->slot))
        return true;
    // The waits of the failed step go first, because their continuations would otherwise take it
    // up again. They must go before stepFailed, which may start the roof step and add new waits of
    // its own.
    m_waits.erase(std::remove_if(m_waits.begin(), m_waits.end(), [](const Wait &w) { return w.sequence; }), m_waits.end());
    if (!roofClosed()) {
        log(text(kTextLinkAlarm));
        emit linkAlarm();
    }
    stepFailed();
    return false;
}

void ConsoleController::automaticStart()
{
    runSequence(true);
}

void ConsoleController::automaticStop()
{
    runSequence(false);
}

void ConsoleController::runSequence(bool start)
{
    if (m_sequence) {
        m_asker.message(text(kTextSequenceBusy), false);
        return;
    }
    if (m_asker.ask(text(start ? 8164 : 8172), text(start ? 8163 : 8171), false) != Answer::Yes)
        return;
    // The object has to exist before the first log line, and its presence is also what refuses a
    // second sequence. The busy pointer set below stays until endSequence.
    m_sequence = std::make_unique<Sequence>();
    m_sequence->start = start;
    m_sequence->prefix = text(start ? 8167 : 8173);
    m_sequence->steps = start ? startSteps() : stopSteps();
    setControl(QStringLiteral("MenuItemAutomaticStart"), false);
    setControl(QStringLiteral("MenuItemAutomaticStop"), false);
    seqLog(text(start ? 8168 : 8174));
    m_asker.setBusy(true);
    nextStep();
}

void ConsoleController::nextStep()
{
    Sequence &q = *m_sequence;
    q.slot = -1;
    if (q.next >= q.steps.size()) {
        endSequence(!q.failed);
        return;
    }
    // The position moves on before the step runs, so a step that finishes at once and calls
    // nextStep again finds the following one. The list of steps is not changed while the sequence
    // runs, so the reference stays valid.
    const SequenceStep &step = q.steps[q.next++];
    // After a failure the remaining steps are passed over one by one until the roof's step, if
    // there is one ahead, or the end of the list.
    if (q.failed && !step.roof) {
        nextStep();
        return;
    }
    runStep(step);
}

void ConsoleController::runStep(const SequenceStep &step)
{
    if (step.roof)
        m_sequence->roofDone = true;
    if (step.special) {
        // A special step must call this function exactly once, at once or from a later wait; it is
        // the only way the sequence goes on.
        step.special([this](bool passed) {
            if (passed)
                nextStep();
            else
                stepFailed();
        });
        return;
    }
    if (step.runs && !step.runs()) {
        nextStep();
        return;
    }
    seqLog(step.text);
    // The step is copied into the function, which may run after a pause of its own. The
    // controller's availability is asked here and not earlier, so the answer is that of the moment
    // of sending.
    auto sendAndCheck = [this, step] {
        if (!available(step.capability)) {
            stepFailed();
            return;
        }
        // From here on each tick watches this controller's socket, and a lost link fails the step
        // at once instead of at its time-out.
        m_sequence->slot = m_link.state().capabilities[std::size_t(step.capability)];
        if (!sendChecked(step.capability, step.command)) {
            stepFailed();
            return;
        }
        // The actions one after the other, then the test.
        auto actions = std::make_shared<std::function<void(std::size_t)>>();
        *actions = [this, step, actions](std::size_t i) {
            if (i >= step.then.size()) {
                if (step.upToMs > 0) {
                    seqWait(step.upToMs, step.success, [this, step](bool ok) {
                        if (ok)
                            stepPassed(step);
                        else
                            stepFailed();
                    });
                } else if (!step.success || step.success()) {
                    stepPassed(step);
                } else {
                    stepFailed();
                }
                return;
            }
            // The actions run in their written order, each starting the next. A step with a poll
            // and a wait of 3000 ms asks for a report, waits three seconds and then tests its
            // lamp, by which time the report should have changed it.
            const auto [kind, ms] = step.then[i];
            if (kind == 0) {
                poll();
                (*actions)(i + 1);
            } else if (kind == 1) {
                seqPause(ms, [actions, i] { (*actions)(i + 1); });
            } else {
                if (step.extra)
                    sendChecked(step.capability, step.extra());
                (*actions)(i + 1);
            }
        };
        (*actions)(0);
    };
    if (step.beforeMs > 0) {
        // Logged before the pause, so the log explains why nothing happens: the shut-down waits 30
        // seconds here before it cuts the camera's power.
        seqLog(step.beforeLog);
        seqPause(step.beforeMs, sendAndCheck);
    } else {
        sendAndCheck();
    }
}

void ConsoleController::stepPassed(const SequenceStep &step)
{
    // The controller is no longer watched, so a link lost during the pause after the step does not
    // turn a passed step into a failed one.
    m_sequence->slot = -1;
    seqLog(step.ok);
    if (step.afterOk) {
        step.afterOk([this] { nextStep(); });
        return;
    }
    if (step.afterOkMs > 0)
        seqPause(step.afterOkMs, [this] { nextStep(); });
    else
        nextStep();
}

void ConsoleController::stepFailed()
{
    Sequence &q = *m_sequence;
    q.slot = -1;
    q.failed = true;
    // A failing shut-down still closes the roof when that step has not run yet.
    if (!q.start && !q.roofDone) {
        nextStep();
        return;
    }
    endSequence(false);
}

void ConsoleController::endSequence(bool success)
{
    // Copied because the sequence is deleted further down, while the texts that follow still
    // depend on its direction.
    const bool start = m_sequence->start;
    m_waits.erase(std::remove_if(m_waits.begin(), m_waits.end(), [](const Wait &w) { return w.sequence; }), m_waits.end());
    m_asker.setBusy(false);
    const bool connected = m_link.isConnected();
    setControl(QStringLiteral("MenuItemAutomaticStart"), connected);
    setControl(QStringLiteral("MenuItemAutomaticStop"), connected);
    if (success)
        seqLog(text(start ? 8190 : 8191));
    // Deleted after the last line that uses its prefix and before the message boxes, which let
    // events run: a tick during a box then finds no sequence, and the user may start another.
    m_sequence.reset();
    if (!success) {
        // A failure says so, and only so: the log's last line names the step.
        m_asker.message(text(start ? 8165 : 8176), true);
    } else if (!start && !roofClosed()) {
        // Never a success message over an open roof.
        m_asker.message(text(kTextRoofLeftOpen), false);
    } else {
        m_asker.information(text(start ? 8166 : 8175));
    }
    emit sequenceEnded(success);
}

// Builds the start-up in the order of its dependencies: the PC's outlet before the PC, the mount's
// power before its initialisation, unparking and tracking, the camera's power before its
// connection and cooling, and the telescope's cap last. A regular step skips itself when its lamp
// already shows the goal, so a start repeated after a failure picks up where it stopped.
std::vector<ConsoleController::SequenceStep> ConsoleController::startSteps()
{
    auto L = [this](int n) { return lamp(n); };
    auto pcRunning = [this] { return m_link.state().cell(QStringLiteral("lblPC")).back == colours::LightGreen; };
    std::vector<SequenceStep> s;
    SequenceStep roofPower;
    roofPower.number = 1;
    roofPower.special = [this](std::function<void(bool)> done) {
        if (m_params.get(IntKey::Tarv_startstop_poweron_roof) != 1) {
            done(true);
            return;
        }
        // An open roof does not stop the start-up: the user is told, the motor's outlet is left as
        // it is, and the step counts as passed.
        if (!roofClosed()) {
            m_asker.message(text(8566), true);
            done(true);
            return;
        }
        seqLog(QStringLiteral("Démarrage de l'alimentation du moteur du toit"));
        m_link.SwitchRoofMotorOutlet(true);
        seqPause(5000, [this, done] {
            seqLog(QStringLiteral("Alimentation du moteur du toit démarrée"));
            done(true);
        });
    };
    s.push_back(roofPower);
    auto regular = [&](int number, std::function<bool()> runs, const char *txt, Capability cap, const char *command,
                       std::vector<std::pair<int, qint64>> then, std::function<bool()> success, const char *ok,
                       qint64 upTo = 0, qint64 afterOk = 0) {
        SequenceStep st;
        st.number = number;
        st.runs = std::move(runs);
        st.text = QString::fromUtf8(txt);
        st.capability = cap;
        st.command = QString::fromLatin1(command);
        st.then = std::move(then);
        st.success = std::move(success);
        st.ok = QString::fromUtf8(ok);
        st.upToMs = upTo;
        st.afterOkMs = afterOk;
        s.push_back(st);
        // Returns the position and not a reference, because a later push_back may move the steps.
        // The caller uses it to add the parts that few steps need, such as afterOk or extra.
        return s.size() - 1;
    };
    // The short forms used in the lists of actions: P is a poll and W a wait. In step 2, {P,
    // W(12000)} means a poll and then 12 seconds before lamp 15 is tested.
    const std::pair<int, qint64> P{0, 0};
    auto W = [](qint64 ms) { return std::pair<int, qint64>{1, ms}; };
    regular(2, [=, this] { return L(15) != 1; }, "Alimentation PC", Capability::power_pc, "tarv_cmd_power_pc_switch;1;$", {P, W(12000)},
            [=, this] { return L(15) == 1; }, "Alimentation PC OK");
    const std::size_t pc = regular(3, [=, this] { return !pcRunning(); }, "Démarrage PC", Capability::pc, "tarv_cmd_pc_switch;1;$", {P},
                                   pcRunning, "Démarrage PC OK", 90000);
    s[pc].afterOk = [this](std::function<void()> done) {
        // The PC link: once the PC runs, log in to its controller.
        seqPause(10000, [this, done] {
            if (m_params.get(IntKey::Tarv_controllerpc_enabled) == 0) {
                done();
                return;
            }
            // A login to the PC that is already under way gets up to twice the time-out to end: a
            // setting of 10 gives 20 seconds. The new login starts only if it did, but the
            // sequence goes on in both cases and does not wait for that login either.
            seqWait(2000LL * std::max<int>(1, m_params.get(IntKey::Tarv_time_out)),
                    [this] { return m_link.state().PcConnectInProgress == 0; }, [this, done](bool clear) {
                        if (clear)
                            m_link.ConnectControllerPC();
                        done();
                    });
        });
    };
    regular(4, [=, this] { return L(8) != LampYellow; }, "Allumage lumière rouge", Capability::lights, "tarv_cmd_lights_switch;red;1;$",
            {P, W(3000)}, [=, this] { return L(8) == LampYellow; }, "Allumage lumière rouge OK");
    SequenceStep video;
    video.number = 5;
    video.special = [this](std::function<void(bool)> done) {
        if (lamp(11) == LampGreen) {
            done(true);
            return;
        }
        seqLog(QStringLiteral("Démarrage vidéo"));
        // Reached with the video server's outlet on, or after the attempt to switch it on. It
        // reads the outlet's state again, so an outlet that did not come on fails the step.
        auto powered = [this, done] {
            if (m_link.state().IppsRoleState[0] != 1) {
                done(false);
                return;
            }
            if (ipVideoTimer)
                ipVideoTimer(true);
            m_link.showLamp(11, LampGreen);
            seqPause(2000, [this, done] {
                const bool ok = lamp(11) == LampGreen;
                if (ok)
                    seqLog(QStringLiteral("Démarrage vidéo OK"));
                done(ok);
            });
        };
        switch (m_link.state().IppsRoleState[0]) {
        case 1:
            powered();
            return;
        case 0:
            // Twelve seconds for the server to start, then four for the outlets to be read back.
            // With a controller for the video, a forced ping, a poll and four more seconds follow,
            // 20 in all, before the state is tested.
            m_link.SwitchVideoServerOutlet(true);
            seqPause(12000, [this, powered] {
                m_link.ReadIppsOutlets();
                seqPause(4000, [this, powered] {
                    if (!available(Capability::ipvideo)) {
                        powered();
                        return;
                    }
                    SendToCapability(Capability::ipvideo, QStringLiteral("tarv_cmd_ipvideo_forceping;$"));
                    seqPause(1000, [this, powered] {
                        poll();
                        seqPause(3000, powered);
                    });
                });
            });
            return;
        default:
            done(false);
        }
    };
    s.push_back(video);
    regular(6, [=, this] { return L(20) != 1; }, "Alimentation CloudWatcher", Capability::power_cloudsensor,
            "tarv_cmd_power_cloudsensor_switch;1;$", {P, W(3000)}, [=, this] { return L(20) == 1; }, "Alimentation CloudWatcher OK", 0, 5000);
    regular(7, [=, this] { return L(23) != 1; }, "Démarrage CloudWatcher", Capability::cw, "tarv_cmd_cw_switch;1;$", {P, W(5000)},
            [=, this] { return L(23) == 1; }, "Démarrage CloudWatcher OK");
    regular(8, [=, this] { return L(16) != 1; }, "Alimentation monture", Capability::power_mount, "tarv_cmd_power_mount_switch;1;$",
            {W(2000), P, W(20000)}, [=, this] { return L(16) == 1; }, "Alimentation monture OK");
    SequenceStep init;
    init.number = 9;
    init.special = [this](std::function<void(bool)> done) {
        // A mount that is already connected needs no initialisation, and the whole step passes.
        if (lamp(29) == LampGreen) {
            done(true);
            return;
        }
        seqLog(QStringLiteral("Initialisation monture"));
        if (!available(Capability::mount)) {
            done(false);
            return;
        }
        m_sequence->slot = m_link.state().capabilities[std::size_t(Capability::mount)];
        // The field 1 asks for the initialisation with parking and 0 for the one without. The
        // parking variant gets 20 seconds and the other 10 before the connection is tried.
        const bool park = m_params.get(IntKey::Tarv_startstop_park_after_power) == 1;
        if (!sendChecked(Capability::mount, park ? QStringLiteral("tarv_cmd_mount_init;1;$") : QStringLiteral("tarv_cmd_mount_init;0;$"))) {
            done(false);
            return;
        }
        poll();
        seqPause(park ? 20000 : 10000, [this, done] {
            if (m_params.get(IntKey::Tarv_startstop_mount_connect) != 1) {
                done(true);
                return;
            }
            seqLog(QStringLiteral("Connexion monture"));
            if (!sendChecked(Capability::mount, QStringLiteral("tarv_cmd_mount_connect;$"))) {
                done(false);
                return;
            }
            // At most five checks, two seconds and a poll apart.
            auto tries = std::make_shared<std::function<void(int)>>();
            *tries = [this, done, tries](int k) {
                // The lamp is read at once and again after each of five pauses of two seconds, so
                // the step gives up after about ten seconds.
                if (lamp(29) == LampGreen) {
                    seqLog(QStringLiteral("Connexion monture OK"));
                    done(true);
                    return;
                }
                if (k >= 5) {
                    done(false);
                    return;
                }
                seqPause(2000, [this, tries, k] {
                    poll();
                    (*tries)(k + 1);
                });
            };
            (*tries)(0);
        });
    };
    s.push_back(init);
    regular(10, [=, this] { return m_params.get(IntKey::Tarv_startstop_parking) == 1 && L(30) == 1; }, "Sortie parking de la monture",
            Capability::mount, "tarv_cmd_mount_unpark;$", {P, W(3000)}, [=, this] { return L(30) == LampDarkGreen; },
            "Sortie parking de la monture OK");
    regular(11, [=, this] { return m_params.get(IntKey::Tarv_startstop_tracking) == 1 && L(31) != 1; }, "Mise en suivi de la monture",
            Capability::mount, "tarv_cmd_mount_track_on;$", {P, W(3000)}, [=, this] { return L(31) == 1; }, "Mise en suivi de la monture OK");
    regular(12, [=, this] { return L(17) != 1; }, "Alimentation caméra", Capability::power_camera, "tarv_cmd_power_camera_switch;1;$",
            {W(1000), P, W(30000)}, [=, this] { return L(17) == 1; }, "Alimentation caméra OK");
    regular(13, [=, this] { return m_params.get(IntKey::Tarv_startstop_connect_camera) == 1 && L(33) != 1; }, "Connexion caméra",
            Capability::camera, "tarv_cmd_camera_connect;$", {P, W(15000)}, [=, this] { return L(33) == 1; }, "Connexion caméra OK");
    // The cooler goes on and gets 10 seconds, then the set point is sent as the extra command, and
    // lamp 36 is tested three seconds later. Sending the set point second means that the cooler is
    // already running when it arrives.
    const std::size_t cool = regular(14, [=, this] { return m_params.get(IntKey::Tarv_startstop_cooler) == 1 && L(36) == LampYellow; },
                                     "Refroidissement caméra", Capability::camera, "tarv_cmd_cooler_switch;1;$",
                                     {P, W(10000), {2, 0}, W(3000)}, [=, this] { return L(36) == 1; }, "Refroidissement caméra OK");
    s[cool].extra = [this] {
        // Evaluated when the command is sent, so it carries the temperature of that moment. The
        // set point is relative: a setting of 30 at 12.6 degrees sends the fields 0, 30, 1 and 13,
        // and an unknown temperature goes out as -1000.
        const double t = m_link.state().ObservatoryTemperature;
        return QStringLiteral("tarv_cmd_cooler_setpoint;0;%1;1;%2;$")
            .arg(m_params.get(IntKey::Tarv_startstop_temp))
            .arg(t <= -1000 ? -1000 : qRound(t));
    };
    regular(15, [=, this] { return L(18) != 1; }, "Alimentation RoboFocus", Capability::power_robofocus, "tarv_cmd_power_robofocus_switch;1;$",
            {P, W(3000)}, [=, this] { return L(18) == 1; }, "Alimentation RoboFocus OK");
    // The cap moves slowly, so the lamp is watched for up to 90 seconds and not tested after a
    // fixed wait; the step passes as soon as it shows open.
    regular(16, [=, this] { return m_params.get(IntKey::Tarv_startstop_cap) == 1 && L(32) != 1; }, "Ouverture volet", Capability::cap,
            "tarv_cmd_cap_open;$", {}, [=, this] { return L(32) == 1; }, "Ouverture volet OK", 90000);
    return s;
}

// Builds the shut-down, which protects the telescope first: guiding off, cap closed, mount parked
// and its power cut, then the roof. The warm-up of the camera, the remaining power and the PC
// follow. The roof's step carries a mark, so that it still runs when an earlier step fails; moving
// it within the list changes what has been done by then.
std::vector<ConsoleController::SequenceStep> ConsoleController::stopSteps()
{
    auto L = [this](int n) { return lamp(n); };
    auto pcRunning = [this] { return m_link.state().cell(QStringLiteral("lblPC")).back == colours::LightGreen; };
    auto pcStopped = [this] { return m_link.state().cell(QStringLiteral("lblPC")).back == colours::Yellow; };
    std::vector<SequenceStep> s;
    auto regular = [&](int number, std::function<bool()> runs, const char *txt, Capability cap, const QString &command,
                       std::vector<std::pair<int, qint64>> then, std::function<bool()> success, const char *ok,
                       qint64 upTo = 0, qint64 afterOk = 0) {
        SequenceStep st;
        st.number = number;
        st.runs = std::move(runs);
        st.text = QString::fromUtf8(txt);
        st.capability = cap;
        st.command = command;
        st.then = std::move(then);
        st.success = std::move(success);
        st.ok = QString::fromUtf8(ok);
        st.upToMs = upTo;
        st.afterOkMs = afterOk;
        s.push_back(st);
        return s.size() - 1;
    };
    const std::pair<int, qint64> P{0, 0};
    auto W = [](qint64 ms) { return std::pair<int, qint64>{1, ms}; };
    // The frame is put together when the list is built, so a calibration setting changed while the
    // sequence runs has no effect on it.
    const QString guidingOffFrame = QStringLiteral("tarv_cmd_guiding_switch;0;%1;0;$").arg(m_params.get(IntKey::Tarv_guiding_calibration));
    regular(1, [=, this] { return L(39) == 1; }, "Arrêt autoguidage", Capability::guiding, guidingOffFrame, {},
            [=, this] { return L(39) == LampDarkGreen || L(39) == LampGrey; }, "Arrêt autoguidage OK", 20000);
    SequenceStep button;
    button.number = 1;
    button.special = [this](std::function<void(bool)> done) {
        guidingOff(); // the console's own button, sent even when guiding was off
        done(true);
    };
    s.push_back(button);
    auto Q = [](const char *t) { return QString::fromLatin1(t); };
    regular(2, [=, this] { return L(32) == 1; }, "Fermeture volet", Capability::cap, Q("tarv_cmd_cap_close;$"), {},
            [=, this] { return L(32) == LampDarkGreen; }, "Fermeture volet OK", 90000);
    regular(3, [=, this] { return L(18) == 1; }, "Alimentation Robofocus", Capability::power_robofocus, Q("tarv_cmd_power_robofocus_switch;0;$"),
            {W(3000)}, [=, this] { return L(18) == 2; }, "Alimentation RoboFocus coupée");
    regular(4, [=, this] { return L(31) == 1; }, "Arrêt suivi monture", Capability::mount, Q("tarv_cmd_mount_track_off;$"), {P, W(3000)},
            [=, this] { return L(31) != 1; }, "Arrêt suivi monture OK");
    // Parking may take up to 180 seconds, then five more are left for the mount to settle. The
    // disconnection and the power cut that follow rely on the mount having arrived, as does the
    // roof's step.
    regular(5, [=, this] { return L(30) == LampDarkGreen; }, "Mise en parking monture", Capability::mount, Q("tarv_cmd_mount_park;$"), {},
            [=, this] { return L(30) == 1; }, "Mise en parking de la monture OK", 180000, 5000);
    regular(6, [=, this] { return L(29) == 1; }, "Déconnexion monture", Capability::mount, Q("tarv_cmd_mount_disconnect;$"), {P},
            [=, this] { return L(29) == LampDarkGreen; }, "Déconnexion monture OK", 15000);
    regular(7, [=, this] { return L(16) == 1; }, "Coupure alimentation monture", Capability::power_mount, Q("tarv_cmd_power_mount_switch;0;$"),
            {P, W(5000)}, [=, this] { return L(16) == 2; }, "Alimentation monture coupée");
    SequenceStep roof;
    roof.number = 8;
    roof.roof = true;
    roof.special = [this](std::function<void(bool)> done) {
        if (m_params.get(IntKey::Tarv_startstop_close_roof) != 1) {
            done(true);
            return;
        }
        if (roofClosed()) {
            seqLog(QStringLiteral("Le toit est déjà fermé"));
            done(true);
            return;
        }
        seqLog(QStringLiteral("Fermeture du toit..."));
        // The roof may close only over a parked mount, shown by lamp 30. This matters most when
        // the step runs after a failure, since the parking may then be what failed.
        if (lamp(30) != 1) {
            m_asker.message(text(8450), true);
            done(false);
            return;
        }
        // Yes closes the roof. No goes on with the shut-down and leaves the roof as it is, which
        // endSequence mentions at the end. Cancel fails the sequence.
        const Answer a = m_asker.ask(text(8172), text(8449), true);
        if (a == Answer::No) {
            done(true);
            return;
        }
        if (a == Answer::Cancel) {
            done(false);
            return;
        }
        // The normal, unforced closing, with its own tests and questions. It returns nothing, so
        // whether it worked is seen from the roof's label alone, for which the next line waits up
        // to 120 seconds.
        roofOpenClose(1, false, false);
        seqWait(120000, [this] { return roofClosed(); }, [this, done](bool closed) {
            seqLog(closed ? QStringLiteral("La toit est fermé") : QStringLiteral("Time-out sur la fermeture du toit"));
            done(closed);
        });
    };
    s.push_back(roof);
    SequenceStep roofPower;
    roofPower.number = 9;
    roofPower.special = [this](std::function<void(bool)> done) {
        if (m_params.get(IntKey::Tarv_startstop_poweroff_roof) != 1) {
            done(true);
            return;
        }
        // The motor keeps its power while the roof is not closed, so that it can still be moved.
        // The user is told, and the shut-down goes on.
        if (!roofClosed()) {
            m_asker.message(text(8481), true);
            done(true);
            return;
        }
        seqLog(QStringLiteral("Coupure de l'alimentation du moteur du toit"));
        m_link.SwitchRoofMotorOutlet(false);
        seqPause(5000, [this, done] {
            seqLog(QStringLiteral("Alimentation du moteur du toit coupée"));
            done(true);
        });
    };
    s.push_back(roofPower);
    SequenceStep cooler;
    cooler.number = 10;
    cooler.special = [this](std::function<void(bool)> done) {
        if (lamp(36) != 1) {
            done(true);
            return;
        }
        seqLog(QStringLiteral("Arrêt Cooler"));
        if (!available(Capability::camera)) {
            done(false);
            return;
        }
        m_sequence->slot = m_link.state().capabilities[std::size_t(Capability::camera)];
        const double t = m_link.state().ObservatoryTemperature;
        // Mode 1 is the one ParseSetPoint gives for a typed w, which here starts the camera's
        // warm-up; the last field is the observatory's temperature, or -1000 when it is not known.
        if (!sendChecked(Capability::camera, QStringLiteral("tarv_cmd_cooler_setpoint;1;0;0;%1;$").arg(t <= -1000 ? -1000 : qRound(t)))) {
            done(false);
            return;
        }
        // Cleared after the order, so that a warm-up reported earlier is not taken for this one.
        m_link.state().CameraWarmUpDone = 0;
        // One deadline of 15 minutes for the warm-up and all attempts to switch off together; each
        // round waits only for what is left of it.
        const qint64 deadline = now() + 900000;
        // Rounds until the warm-up is reported, then the switch-off until the cooler is off;
        // kept as it behaves: the switch-off is sent again about every 3.2 s.
        auto round = std::make_shared<std::function<void()>>();
        *round = [this, done, deadline, round] {
            if (now() >= deadline) {
                done(false);
                return;
            }
            // The flag stays set after the first report, so in later rounds this wait ends at the
            // next tick. The round then comes down to the switch-off, three seconds, a look at the
            // lamp and 200 ms before the next try.
            seqWait(deadline - now(), [this] { return m_link.state().CameraWarmUpDone != 0; }, [this, done, deadline, round](bool warm) {
                if (!warm) {
                    done(false);
                    return;
                }
                seqLog(QStringLiteral("Réchauffement caméra OK"));
                sendChecked(Capability::camera, QStringLiteral("tarv_cmd_cooler_switch;0;$"));
                poll();
                seqPause(3000, [this, done, round] {
                    if (lamp(36) == LampYellow) {
                        seqLog(QStringLiteral("Arrêt cooler caméra OK"));
                        done(true);
                        return;
                    }
                    seqPause(200, [round] { (*round)(); });
                });
            });
        };
        (*round)();
    };
    s.push_back(cooler);
    regular(11, [=, this] { return L(33) == 1; }, "Déconnexion caméra", Capability::camera, Q("tarv_cmd_camera_disconnect;$"), {P, W(3000)},
            [=, this] { return L(33) == LampDarkGreen; }, "Déconnexion caméra OK");
    const std::size_t camPower = regular(12, [=, this] { return L(17) == 1; }, "Coupure alimentation caméra", Capability::power_camera,
                                         Q("tarv_cmd_power_camera_switch;0;$"), {P, W(3000)}, [=, this] { return L(17) == 2; },
                                         "Alimentation caméra coupée");
    // Set on the step afterwards because this is the only step that waits before its command: 30
    // seconds between the camera's disconnection and the loss of its power.
    s[camPower].beforeLog = QStringLiteral("Attente de 30s avant coupure alimentation");
    s[camPower].beforeMs = 30000;
    regular(13, [=, this] { return L(23) == 1; }, "Arrêt CloudWatcher", Capability::cw, Q("tarv_cmd_cw_switch;0;$"), {P, W(3000)},
            [=, this] { return L(23) == LampGrey; }, "Arrêt CloudWatcher OK");
    regular(14, [=, this] { return m_params.get(IntKey::Tarv_startstop_powercw) == 1 && L(20) == 1; }, "Coupure alimentation CloudWatcher",
            Capability::power_cloudsensor, Q("tarv_cmd_power_cloudsensor_switch;0;$"), {P, W(3000)}, [=, this] { return L(20) == 2; },
            "Alimentation CloudWatcher coupée");
    SequenceStep video;
    video.number = 15;
    video.special = [this](std::function<void(bool)> done) {
        if (lamp(11) != 1) {
            done(true);
            return;
        }
        seqLog(QStringLiteral("Arrêt vidéo"));
        if (ipVideoTimer)
            ipVideoTimer(false);
        m_link.showLamp(11, LampDarkGreen);
        // The timer that fetches the images was stopped just before; the picture is deleted two
        // seconds later, and this step passes in any case.
        seqPause(2000, [this, done] {
            m_link.DeleteVideoImage();
            seqLog(QStringLiteral("Arrêt vidéo OK"));
            done(true);
        });
    };
    s.push_back(video);
    SequenceStep videoPower;
    videoPower.number = 16;
    videoPower.special = [this](std::function<void(bool)> done) {
        // The outlet is switched only when it is known to be on; neither an unknown state nor the
        // setting being off can fail the shut-down here.
        if (m_params.get(IntKey::Tarv_startstop_poweroff_video) == 1 && m_link.state().IppsRoleState[0] == 1) {
            seqLog(QStringLiteral("Coupure alimentation vidéo"));
            m_link.SwitchVideoServerOutlet(false);
            seqLog(QStringLiteral("Arrêt alimentation vidéo OK"));
        }
        done(true);
    };
    s.push_back(videoPower);
    regular(17, [=, this] { return L(8) == LampYellow; }, "Extinction lumière rouge", Capability::lights, Q("tarv_cmd_lights_switch;red;0;$"),
            {P, W(3000)}, [=, this] { return L(8) == LampDarkGreen; }, "Extinction lumière rouge OK");
    // The PC gets up to 90 seconds to show as stopped and then ten more, because the next step may
    // cut its power.
    regular(18, [=, this] { return m_params.get(IntKey::Tarv_startstop_pc) == 1 && pcRunning(); }, "Arrêt PC", Capability::pc,
            Q("tarv_cmd_pc_switch;0;$"), {P}, pcStopped, "Arrêt PC OK", 90000, 10000);
    // The power is cut only if the settings also had the PC stopped: cutting the outlet alone
    // would take it from a running PC.
    regular(19, [=, this] { return m_params.get(IntKey::Tarv_startstop_powerpc) == 1 && m_params.get(IntKey::Tarv_startstop_pc) == 1 && L(15) == 1; },
            "Coupure alimentation PC", Capability::power_pc, Q("tarv_cmd_power_pc_switch;0;$"), {P, W(3000)}, [=, this] { return L(15) == 2; },
            "Alimentation PC coupée");
    return s;
}

// Defined here and not in the header, because deleting the sequence needs the complete type
// Sequence, which only this place knows.
ConsoleController::~ConsoleController() = default;

} // namespace qor::observatory
