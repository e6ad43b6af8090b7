/*
 * Drives a telescope mount, and a focuser if one is set, through an INDI server. Client callbacks
 * copy each property that arrives and queue the copy to the window thread, where received() stores
 * it in m_cache; readings come from that cache, while sends go through the client library's own
 * property objects. Connecting runs in order: command 1101 probes the server with a plain socket,
 * serverReached() opens the library connection, and checkConnected() asks for CONNECT until the
 * driver reports it on, with a deadline over each wait. Numbered commands then return 1 when sent,
 * stored or nothing was needed and 0 when they could not be carried out; the outcome of a goto or
 * park arrives later as a property update.
 */
#include "telescope/mount/indimount.h"

#include "core/anglehelpers.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "libraries/vur/sexagesimal.h"
#include "libraries/vur/vur.h"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimeZone>
#include <QTimer>

#include <libindi/baseclient.h>
#include <libindi/basedevice.h>
#include <libindi/indiproperty.h>
#include <libindi/indipropertynumber.h>
#include <libindi/indipropertyswitch.h>
#include <libindi/indipropertytext.h>

#include <cmath>
#include <utility>

namespace qor::telescope {

using core::IntKey;

namespace {
const QString kTracePrefix = QStringLiteral("INDI      ****** ");
// Counted from the moment the server has answered: it covers the arrival of the definitions and
// the driver's reply to CONNECT. Reaching the server has its own limit, kServerReachMs.
constexpr int kConnectDeadlineMs = 15000;
constexpr int kBusyDeadlineMs = 300000; // a goto or a park that takes longer has failed

// Cache key of one property. The control character between the parts keeps pairs apart that plain
// joining would merge, such as "AB" with "C" and "A" with "BC".
QString key(const QString &device, const QString &name)
{
    return device + QLatin1Char('\x1f') + name;
}

// Copies a property into plain Qt values, so that the window thread never reads the library's
// object while the client thread may be changing it. Types other than number, switch and text keep
// only their device, name and state.
IndiProperty snapshot(const INDI::Property &p)
{
    IndiProperty s;
    s.device = QString::fromUtf8(p.getDeviceName());
    s.name = QString::fromUtf8(p.getName());
    s.state = static_cast<int>(p.getState());
    switch (p.getType()) {
    case INDI_NUMBER: {
        INDI::PropertyNumber n(p);
        for (auto &w : n)
            s.numbers.emplace_back(QString::fromUtf8(w.getName()), w.getValue());
        break;
    }
    case INDI_SWITCH: {
        INDI::PropertySwitch sw(p);
        for (auto &w : sw)
            s.switches.emplace_back(QString::fromUtf8(w.getName()), w.getState() == ISS_ON);
        break;
    }
    case INDI_TEXT: {
        // An element whose text pointer is null is stored as an empty string.
        INDI::PropertyText t(p);
        for (auto &w : t)
            s.texts.emplace_back(QString::fromUtf8(w.getName()), QString::fromUtf8(w.getText() ? w.getText() : ""));
        break;
    }
    default: break;
    }
    return s;
}
} // namespace

// Reads "host:port/device" or "host/device". The first slash ends the server part, so a device
// name may hold slashes itself: "pc:7624/Dome/A" gives host "pc", port 7624 and device "Dome/A".
// Without a colon the port keeps the default of IndiAddress. An empty host or device, or a port
// outside 1 to 65535, gives nullopt.
std::optional<IndiAddress> IndiAddress::parse(const QString &text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Refuses both a text without a slash (-1) and one that starts with it (0), which would leave
    // no host.
    if (slash <= 0)
        return std::nullopt;
    const QString hostPort = text.left(slash);
    IndiAddress a;
    a.device = text.mid(slash + 1);
    const qsizetype colon = hostPort.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) {
        a.host = hostPort;
    } else {
        bool ok = false;
        a.host = hostPort.left(colon);
        a.port = hostPort.mid(colon + 1).toInt(&ok);
        if (!ok || a.port <= 0 || a.port > 65535)
            return std::nullopt;
    }
    if (a.host.isEmpty() || a.device.isEmpty())
        return std::nullopt;
    return a;
}

// The form that parse() reads back; the port is written even when it was left out of the parsed
// text.
QString IndiAddress::text() const
{
    return host + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + device;
}

// nullopt means that the property has no such element, which callers must keep apart from a value
// of 0.
std::optional<double> IndiProperty::number(const QString &element) const
{
    for (const auto &[n, v] : numbers)
        if (n == element)
            return v;
    return std::nullopt;
}

// nullopt means that there is no such element, which is not the same as a switch that is off;
// callers that don't care use value_or(false).
std::optional<bool> IndiProperty::switchOn(const QString &element) const
{
    for (const auto &[n, v] : switches)
        if (n == element)
            return v;
    return std::nullopt;
}

// Name of the first switch that is on, or an empty string when all are off.
QString IndiProperty::onSwitch() const
{
    for (const auto &[n, v] : switches)
        if (v)
            return n;
    return {};
}

// Turns an offset from the normal tracking rate into the full rate that the driver expects. An
// offset of 0 gives 15.041067, an offset of 1 nearly 0 (the mount all but stands still), and an
// offset of -1 about 30.08: a positive offset slows the tracking.
double IndiTrackRateRa(double r)
{
    return 15.041067 - 15.0 * r / 0.9972695677;
}

// The client thread's side: copies what arrives and posts it to the window thread.
class IndiMount::Client : public INDI::BaseClient {
public:
    explicit Client(IndiMount *owner) : m_owner(owner) {}

protected:
    // A new definition and an update are posted alike: each snapshot is complete and replaces the
    // cached one.
    void newProperty(INDI::Property p) override { post(snapshot(p)); }
    void updateProperty(INDI::Property p) override { post(snapshot(p)); }
    // The names are copied here, before queueing, because the property object belongs to the
    // library and may be gone when the window thread gets to the call.
    void removeProperty(INDI::Property p) override
    {
        const QString device = QString::fromUtf8(p.getDeviceName());
        const QString name = QString::fromUtf8(p.getName());
        QMetaObject::invokeMethod(m_owner, [o = m_owner, device, name] { o->removed(device, name); },
                                  Qt::QueuedConnection);
    }
    void serverDisconnected(int) override
    {
        QMetaObject::invokeMethod(m_owner, [o = m_owner] { o->serverLost(); }, Qt::QueuedConnection);
    }

private:
    // Posted calls run in the window thread in the order they were posted, so the cache ends on
    // the newest state. The owner is also the context object: Qt drops calls still queued when it
    // is destroyed.
    void post(IndiProperty s)
    {
        QMetaObject::invokeMethod(m_owner, [o = m_owner, s = std::move(s)]() mutable { o->received(std::move(s)); },
                                  Qt::QueuedConnection);
    }
    IndiMount *m_owner;
};

// Sets up the timers and the probe socket; nothing reaches the network before command 1101.
IndiMount::IndiMount(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                     TelescopeState &state, QObject *parent)
    : QObject(parent), m_params(params), m_messages(messages), m_texts(texts), m_state(state)
{
    m_connectDeadline.setSingleShot(true);
    connect(&m_connectDeadline, &QTimer::timeout, this, [this] {
        // An attempt that has ended in another way has cleared m_connecting, and its timeout must
        // not report a second failure.
        if (!m_connecting)
            return;
        m_connecting = false;
        connectFailed(waitingFailure());
    });
    m_reachDeadline.setSingleShot(true);
    connect(&m_reachDeadline, &QTimer::timeout, this, [this] { serverUnreachable(IndiFailure::NoAnswer); });
    connect(&m_probe, &QTcpSocket::connected, this, &IndiMount::serverReached);
    connect(&m_probe, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // Socket errors count only while the probe is waiting for its answer. Once the deadline is
        // stopped, by an answer or by a disconnect, a late error is ignored.
        if (m_reachDeadline.isActive())
            serverUnreachable(IndiReachFailure(error));
    });
    // Started by a goto and by a park or unpark. It is stopped when received() sees the mount no
    // longer busy, by an abort, and when the server is lost.
    m_busyDeadline.setSingleShot(true);
    connect(&m_busyDeadline, &QTimer::timeout, this, [this] {
        // The mount never reported the end of its goto or park: stop it rather than wait.
        sendSwitch(m_mount.device, QStringLiteral("TELESCOPE_ABORT_MOTION"), QStringLiteral("ABORT"));
        m_messages.MsgRes(9205, 0);
    });
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        if (m_hooks.pollTick)
            m_hooks.pollTick();
    });
}

// Ends the connection while the members that the client's callbacks refer to still exist; they are
// destroyed only after this body.
IndiMount::~IndiMount()
{
    if (m_client)
        m_client->disconnectServer();
}

// Julian date used for precession and sidereal time. The fallback divides the milliseconds since
// 1970 by the 86400000 of a day and adds 2440587.5, the Julian date of that origin.
double IndiMount::jdNow() const
{
    // Unset (a mount driven on its own): the machine's UT, never a fixed date.
    return m_hooks.julianDayNow ? m_hooks.julianDayNow() : double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 2440587.5;
}

// Writes only when the debug mode parameter is 1 and a trace hook is set.
void IndiMount::traceLine(const QString &text)
{
    if (m_params.get(IntKey::Thc_debug_mode) == 1 && m_hooks.trace)
        m_hooks.trace(kTracePrefix + text);
}

void IndiMount::progress(int text)
{
    if (m_hooks.showMessage)
        m_hooks.showMessage(m_texts.text(text));
}

// Ends an attempt with a numbered message, as when an address can't be parsed. m_connecting is
// already false at each call, so whoever hears connectFinished may start a new attempt at once.
// The signal goes out before the box, which may stay open for a long time.
void IndiMount::connectFailed(int box)
{
    m_failureBox = box;
    m_failureText.clear();
    emit connectFinished(false);
    if (m_failureBoxes)
        m_messages.MsgRes(box, 0);
}

// Ends an attempt with a composed text that names the server and the reason. Number and text are
// kept in m_failureBox and m_failureText even when boxes are switched off.
void IndiMount::connectFailed(IndiFailure why)
{
    m_failureBox = 5731;
    m_failureText = IndiFailureText(m_texts, m_mount.server(), why, m_mount.device, kConnectDeadlineMs / 1000);
    emit connectFinished(false);
    progress(5734);
    if (m_failureBoxes)
        m_messages.MsgResText(m_failureBox, m_failureText, 0);
}

// Works out, when the connect deadline runs out, how far things got. An empty cache means that the
// server sent nothing; properties of other devices only mean that the configured name is not
// there; any property of the mount's device means that the driver is there but did not connect.
// This relies on connectServer() clearing the cache for a new client.
IndiFailure IndiMount::waitingFailure() const
{
    if (m_cache.isEmpty())
        return IndiFailure::Silent;
    for (const IndiProperty &p : m_cache)
        if (p.device == m_mount.device)
            return IndiFailure::DeviceRefused;
    return IndiFailure::NoDevice;
}

// Builds one line naming the server and, if there is a reason, a second line after it. With
// IndiFailure::None only the first line is returned, which is what the boxes for a lost connection
// use. `seconds` is used for Silent alone; NoAnswer quotes the probe's own limit.
QString IndiFailureText(const core::UiTexts &texts, const QString &server, IndiFailure why, const QString &device,
                        int seconds)
{
    QString t = texts.text(9651) + QLatin1Char(' ') + server;
    QString what;
    switch (why) {
    case IndiFailure::None: break;
    case IndiFailure::Refused: what = texts.text(9656); break;
    case IndiFailure::UnknownHost: what = texts.text(9657); break;
    case IndiFailure::NoAnswer: what = texts.text(9658).arg(IndiMount::kServerReachMs / 1000); break;
    case IndiFailure::Silent: what = texts.text(9659).arg(seconds); break;
    case IndiFailure::NoDevice: what = device.isEmpty() ? texts.text(9653) : texts.text(9660).arg(device); break;
    case IndiFailure::DeviceRefused: what = texts.text(9661).arg(device); break;
    case IndiFailure::Lost: what = texts.text(9655); break;
    }
    if (!what.isEmpty())
        t += core::kCrLf + what;
    return t;
}

IndiFailure IndiReachFailure(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return IndiFailure::Refused;
    case QAbstractSocket::HostNotFoundError: return IndiFailure::UnknownHost;
    case QAbstractSocket::RemoteHostClosedError: return IndiFailure::Lost;
    // Everything else, such as a timeout or an unreachable network, is told to the user as no
    // answer.
    default: return IndiFailure::NoAnswer;
    }
}

// Says nothing when the driver has no tracking switch. A parked mount is reported as not tracking
// even if its driver leaves TRACK_ON set.
void IndiMount::reportTracking()
{
    const IndiProperty *t = property(m_mount.device, QStringLiteral("TELESCOPE_TRACK_STATE"));
    if (!t)
        return;
    emit trackingReported(t->switchOn(QStringLiteral("TRACK_ON")).value_or(false) && !parked());
}

// The yes or no form of CheckIndiServer(): every kind of failure becomes false.
void IndiMount::IsAscomAvailable(const QString &host, int port, QObject *context, std::function<void(bool)> answer,
                                 int timeoutMs)
{
    CheckIndiServer(host, port, context, [answer = std::move(answer)](IndiFailure why) { answer(why == IndiFailure::None); },
                    timeoutMs);
}

// Tests whether something accepts a connection at the address, without speaking INDI to it.
// `context` must be a live object: it is the parent of the socket, and the reply is delivered
// through it.
void IndiMount::CheckIndiServer(const QString &host, int port, QObject *context, std::function<void(IndiFailure)> answer,
                                int timeoutMs)
{
    // The socket and its deadline live under `context`; the first outcome answers, once, and
    // always from the event loop (never inside this call).
    auto *socket = new QTcpSocket(context);
    auto *deadline = new QTimer(socket);
    // The handlers below each hold a copy of `finish`, but all the copies share this one function
    // object. Emptying it is what marks the question as answered.
    auto pending = std::make_shared<std::function<void(IndiFailure)>>(std::move(answer));
    auto finish = [socket, pending](IndiFailure why) {
        if (!*pending)
            return;
        // Taken out before the socket is touched, so that a further outcome finds it empty and
        // returns.
        const std::function<void(IndiFailure)> reply = std::exchange(*pending, nullptr);
        // The signals are cut first because abort() may raise some of its own. The socket is
        // deleted later, not here, since this code can be running inside one of its signals; the
        // timer goes with it as its child.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
        // Queued on the context object, so the reply is dropped if that object is destroyed before
        // the event loop gets to it.
        QMetaObject::invokeMethod(socket->parent(), [reply, why] { reply(why); }, Qt::QueuedConnection);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, [finish] { finish(IndiFailure::None); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket,
                     [finish](QAbstractSocket::SocketError error) { finish(IndiReachFailure(error)); });
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, socket, [finish] { finish(IndiFailure::NoAnswer); });
    // A negative timeout becomes 0, which expires at the next pass of the event loop.
    deadline->start(std::max(0, timeoutMs));
    // Checked before the cast below, which would wrap: 70000 would become port 4464 and test the
    // wrong one.
    if (port <= 0 || port > 65535) {
        finish(IndiFailure::Refused);
        return;
    }
    socket->connectToHost(host, static_cast<quint16>(port));
}

// Second stage of connecting. It is entered from the probe's connected signal, or straight from
// command 1101 when the library connection is still up, as after the driver closed only the
// device.
void IndiMount::serverReached()
{
    m_reachDeadline.stop();
    // The probe has served its purpose; the library opens a connection of its own.
    m_probe.abort();
    // Lets through an attempt in progress or a live library connection. Anything else is a late
    // answer to an attempt already given up.
    if (!m_connecting && !(m_client && m_serverUp))
        return;
    // The server answers: the client library's own connection goes through at once.
    if (!connectServer(m_mount)) {
        m_connecting = false;
        connectFailed(IndiFailure::NoAnswer);
        return;
    }
    // Must be set before checkConnected(), which sends CONNECT only during an attempt. Coming from
    // a live connection it was still false.
    m_connecting = true;
    m_connectDeadline.start(kConnectDeadlineMs);
    // With a reused client the CONNECTION property may already be cached and no update need come.
    // With a new client the cache is still empty, this call does nothing, and received() calls
    // again when the property arrives.
    checkConnected();
}

// The probe failed or timed out. Without an attempt in progress there is nobody to tell.
void IndiMount::serverUnreachable(IndiFailure why)
{
    m_reachDeadline.stop();
    m_probe.abort();
    if (!m_connecting)
        return;
    m_connecting = false;
    connectFailed(why);
}

// Reuses a live connection with its cache; otherwise builds a new client, which also replaces one
// left over from a lost server. On failure no client is kept.
bool IndiMount::connectServer(const IndiAddress &address)
{
    if (m_client && m_serverUp)
        return true;
    m_client = std::make_unique<Client>(this);
    m_client->setServer(address.host.toUtf8().constData(), static_cast<unsigned>(address.port));
    // Two seconds and no microseconds, the most the library waits while this call holds up the
    // window thread.
    m_client->setConnectionTimeout(2, 0);
    // Cleared before connecting, so that entries of an earlier server can't pass for answers of
    // this one. The new definitions are queued and reach the cache only after this call has
    // returned to the event loop.
    m_cache.clear();
    m_serverUp = m_client->connectServer();
    if (!m_serverUp)
        m_client.reset();
    return m_serverUp;
}

// Polling runs only while the mount is connected, so m_connected must be set before switching it
// on. A period of 0 or less is raised to 1 ms, since a timer of 0 would fire on every pass of the
// event loop.
void IndiMount::setPolling(bool on)
{
    if (on && m_connected)
        m_pollTimer.start(std::max<int>(1, m_params.get(IntKey::Thc_timer_value_slow)));
    else
        m_pollTimer.stop();
}

// Null when the property is not defined. The pointer leads into the cache: use it at once and
// don't keep it across a change of the cache or a message box, during which updates may come in.
const IndiProperty *IndiMount::property(const QString &device, const QString &name) const
{
    auto it = m_cache.constFind(key(device, name));
    return it == m_cache.constEnd() ? nullptr : &it.value();
}

bool IndiMount::hasProperty(const QString &device, const QString &name) const
{
    return property(device, name) != nullptr;
}

// Names of the devices whose interface bits share at least one bit with `mask`: a device
// announcing "9" (8 + 1) is listed for mask 8 and not for mask 4. A text that is not a number
// reads as 0 and never matches.
QStringList IndiMount::devices(unsigned mask) const
{
    QStringList out;
    for (const IndiProperty &p : m_cache) {
        if (p.name != QLatin1String("DRIVER_INFO"))
            continue;
        for (const auto &[n, v] : p.texts)
            if (n == QLatin1String("DRIVER_INTERFACE") && (v.toUInt() & mask))
                out << p.device;
    }
    out.sort();
    return out;
}

// Rate names in the order in which the driver lists them. move() uses a stored parameter as an
// index into this list, so the order must be kept.
QStringList IndiMount::slewRates() const
{
    QStringList out;
    if (const IndiProperty *p = property(m_mount.device, QStringLiteral("TELESCOPE_SLEW_RATE")))
        for (const auto &[n, v] : p->switches)
            out << n;
    return out;
}

// A driver without the park property counts as not parked.
bool IndiMount::parked() const
{
    const IndiProperty *p = property(m_mount.device, QStringLiteral("TELESCOPE_PARK"));
    return p && p->switchOn(QStringLiteral("PARK")).value_or(false);
}

// -1 when parking does not apply (not connected, not managed by the settings, or not offered by
// the driver), otherwise 1 for parked and 0 for not parked.
int IndiMount::parkState() const
{
    if (!m_connected || m_params.get(IntKey::Ascom_manage_parking) != 1 ||
        !hasProperty(m_mount.device, QStringLiteral("TELESCOPE_PARK")))
        return -1;
    return parked() ? 1 : 0;
}

// Takes in one snapshot in the window thread. The cache is updated before anything reacts, because
// the functions called and the listeners of the signals read the new value from there.
void IndiMount::received(IndiProperty p)
{
    const QString device = p.device;
    const QString name = p.name;
    // Worked out before the snapshot is moved into the cache and can't be read any more. An update
    // that still says busy leaves the goto or park deadline running.
    const bool busyEnded = (name == QLatin1String("EQUATORIAL_EOD_COORD") || name == QLatin1String("EQUATORIAL_COORD") ||
                            name == QLatin1String("TELESCOPE_PARK")) &&
                           device == m_mount.device && p.state != IPS_BUSY;
    m_cache.insert(key(device, name), std::move(p));
    if (busyEnded)
        m_busyDeadline.stop();
    if (name == QLatin1String("CONNECTION") && device == m_focuser.device && !m_focuser.device.isEmpty() &&
        (m_connecting || m_connected)) {
        // The focuser's properties may come after the mount's: connect it when they do.
        const IndiProperty *c = property(device, name);
        // CONNECT goes to the focuser once in an attempt, and only if it is neither connected nor
        // busy connecting. A focuser found already connected takes neither branch and nothing is
        // reported.
        if (c && !c->switchOn(QStringLiteral("CONNECT")).value_or(false) && c->state != IPS_BUSY &&
            !m_focuserConnectSent) {
            m_focuserConnectSent = true;
            progress(5803);
            sendSwitch(device, QStringLiteral("CONNECTION"), QStringLiteral("CONNECT"));
        } else if (c && m_focuserConnectSent && !m_focuserReported) {
            // Later updates carry the answer, reported once: connected, or refused. A refusal does
            // not touch the mount's connection, which does not wait for the focuser.
            if (c->switchOn(QStringLiteral("CONNECT")).value_or(false) && c->state == IPS_OK) {
                m_focuserReported = true;
                progress(5735);
            } else if (c->state == IPS_ALERT) {
                m_focuserReported = true;
                progress(5804);
                m_messages.MsgResText(5731,
                                      IndiFailureText(m_texts, m_focuser.server(), IndiFailure::DeviceRefused,
                                                      m_focuser.device, 0),
                                      0);
            }
        }
    }
    // Runs for the CONNECTION of any device; checkConnected() looks up the mount's own.
    if (name == QLatin1String("CONNECTION"))
        checkConnected();
    // Before the connection is made these reports are held back; checkConnected() gives the first
    // ones itself.
    if (name == QLatin1String("TELESCOPE_PARK") && device == m_mount.device && m_connected)
        emit parkStateChanged(parkState());
    // A change of parking counts too, because reportTracking() takes a parked mount as not
    // tracking.
    if ((name == QLatin1String("TELESCOPE_PARK") || name == QLatin1String("TELESCOPE_TRACK_STATE")) &&
        device == m_mount.device && m_connected)
        reportTracking();
    emit propertyChanged(device, name);
}

void IndiMount::removed(const QString &device, const QString &name)
{
    m_cache.remove(key(device, name));
}

// The flags are saved first because they decide below who is told. After a disconnect asked for by
// the user m_serverUp is already false, so a notice that was still queued raises neither signal
// nor box. The client object stays, but with m_serverUp false the sends return false and the next
// connect replaces it.
void IndiMount::serverLost()
{
    const bool was = m_serverUp;
    const bool wasConnected = m_connected;
    m_serverUp = false;
    m_connected = false;
    m_state.TelescopeConnected = false;
    m_pollTimer.stop();
    m_busyDeadline.stop();
    // A loss during an attempt ends that attempt as failed; the box for a lost mount below is then
    // skipped, since m_connected was never set.
    if (m_connecting) {
        m_connecting = false;
        m_connectDeadline.stop();
        connectFailed(IndiFailure::Lost);
    }
    // The program learns of the loss first (the hand controller's lamp and buttons, the
    // chart's marker), then the user, whose box may wait a long time.
    if (was)
        emit disconnected();
    if (was && wasConnected) {
        // The server died under a connected mount: say so, the lamp alone is easily missed.
        progress(9202);
        m_messages.MsgResText(9202, IndiFailureText(m_texts, m_mount.server(), IndiFailure::None, {}, 0), 0);
    }
}

// Moves the connection forward or notices its end, according to the mount's cached CONNECTION
// property. Called when that property arrives and at the start of an attempt; without the property
// it waits.
void IndiMount::checkConnected()
{
    const IndiProperty *c = property(m_mount.device, QStringLiteral("CONNECTION"));
    if (!c)
        return;
    // A switch already showing CONNECT while the state is busy is a driver still at work, not a
    // connection.
    const bool on = c->switchOn(QStringLiteral("CONNECT")).value_or(false) && c->state != IPS_BUSY;
    if (m_connecting) {
        // A refusal by the driver does not end the attempt here; m_connectDeadline does.
        if (!on) {
            sendSwitch(m_mount.device, QStringLiteral("CONNECTION"), QStringLiteral("CONNECT"));
            return;
        }
        m_connecting = false;
        m_connectDeadline.stop();
        // Must come before setPolling() and parkState() below: with the flag still false the one
        // would stop the timer and the other return -1.
        m_connected = true;
        m_state.TelescopeConnected = true;
        m_state.TrackingManaged = m_params.get(IntKey::Ascom_manage_sideral_tracking) == 1;
        m_state.AlphaMotion = 0;
        m_state.DeltaMotion = 0;
        progress(5735);
        setPolling(true);
        emit connectFinished(true);
        emit parkStateChanged(parkState());
        reportTracking();
    } else if (m_connected && !on) {
        // Only the device has closed. The server connection stays up, so the next command 1101
        // skips the probe.
        m_connected = false;
        m_state.TelescopeConnected = false;
        m_pollTimer.stop();
        // The driver closed the device itself (the user's disconnect clears m_connected first):
        // the state first, then the box.
        emit disconnected();
        progress(9204);
        m_messages.MsgResText(9204, IndiFailureText(m_texts, m_mount.server(), IndiFailure::None, {}, 0), 0);
    }
}

namespace {
// The client-side copy of a property of a device of the connected server; invalid when absent.
INDI::Property findProperty(INDI::BaseClient *client, bool up, const QString &device, const QString &name,
                            INDI_PROPERTY_TYPE type)
{
    if (!client || !up)
        return INDI::Property();
    INDI::BaseDevice d = client->getDevice(device.toUtf8().constData());
    if (!d.isValid())
        return INDI::Property();
    return d.getProperty(name.toUtf8().constData(), type);
}
} // namespace

// Sets the named elements and sends the whole property in one message, so a pair such as RA and
// DEC arrives together; elements not named go out with the values last known. True means sent, not
// obeyed. False means that the connection, the property or an element is absent, and nothing was
// sent.
bool IndiMount::sendNumbers(const QString &device, const QString &name,
                            const std::vector<std::pair<QString, double>> &values)
{
    const INDI::Property p = findProperty(m_client.get(), m_serverUp, device, name, INDI_NUMBER);
    if (!p.isValid())
        return false;
    INDI::PropertyNumber n(p);
    for (const auto &[element, value] : values) {
        auto *w = n.findWidgetByName(element.toUtf8().constData());
        if (!w)
            return false;
        w->setValue(value);
    }
    m_client->sendNewNumber(n);
    return true;
}

// Turns one element on and all the others of the property off. An empty `element` leaves them all
// off, which is how sendAllOff() works. An unknown element is refused before any switch is
// changed.
bool IndiMount::sendSwitch(const QString &device, const QString &name, const QString &element)
{
    const INDI::Property p = findProperty(m_client.get(), m_serverUp, device, name, INDI_SWITCH);
    if (!p.isValid())
        return false;
    INDI::PropertySwitch s(p);
    auto *w = element.isEmpty() ? nullptr : s.findWidgetByName(element.toUtf8().constData());
    if (!element.isEmpty() && !w)
        return false;
    s.reset();
    if (w)
        w->setState(ISS_ON);
    m_client->sendNewSwitch(s);
    return true;
}

// For a motion property this stops the axis, whichever way it was moving.
bool IndiMount::sendAllOff(const QString &device, const QString &name)
{
    return sendSwitch(device, name, QString());
}

// The same rules as for sendNumbers(): one message, and nothing sent if an element is unknown.
bool IndiMount::sendText(const QString &device, const QString &name,
                         const std::vector<std::pair<QString, QString>> &values)
{
    const INDI::Property p = findProperty(m_client.get(), m_serverUp, device, name, INDI_TEXT);
    if (!p.isValid())
        return false;
    INDI::PropertyText t(p);
    for (const auto &[element, value] : values) {
        auto *w = t.findWidgetByName(element.toUtf8().constData());
        if (!w)
            return false;
        w->setText(value.toUtf8().constData());
    }
    m_client->sendNewText(t);
    return true;
}

// Codes 2 and 3 move north and south, 4 and 5 east and west. An Action other than 1 is the release
// of the button and stops that axis in both directions.
int IndiMount::move(int code, const TelescopeCommandArgs &a)
{
    const bool ns = code == 2 || code == 3;
    const QString prop = ns ? QStringLiteral("TELESCOPE_MOTION_NS") : QStringLiteral("TELESCOPE_MOTION_WE");
    if (a.Action != 1)
        return sendAllOff(m_mount.device, prop) ? 1 : 0;
    core::DblKey rateKey;
    const bool mini = m_params.get(IntKey::Control_centering_mini) == 1;
    // The value picks a rate parameter for the axis; value 2 has a second set for when the mini
    // centering setting is on. Other values send nothing and count as done.
    switch (a.Value) {
    case 2:
        rateKey = ns ? (mini ? core::DblKey::Ascom_rate_de_c_m : core::DblKey::Ascom_rate_de_c)
                     : (mini ? core::DblKey::Ascom_rate_ra_c_m : core::DblKey::Ascom_rate_ra_c);
        break;
    case 4: rateKey = ns ? core::DblKey::Ascom_rate_de_p : core::DblKey::Ascom_rate_ra_p; break;
    case 8: rateKey = ns ? core::DblKey::Ascom_rate_de_m : core::DblKey::Ascom_rate_ra_m; break;
    default: return 1;
    }
    // The parameter is a position in the driver's own rate list, counted from 0: 2 picks the third
    // rate, and 2.9 does too, as the fraction is cut off.
    const int member = static_cast<int>(m_params.get(rateKey));
    const QStringList rates = slewRates();
    // Also covers a driver without selectable rates, whose empty list makes every position
    // invalid. The box is shown for the east and west codes only.
    if (member < 0 || member >= rates.size()) {
        if (!ns)
            m_messages.MsgRes(5765, 0);
        return 0;
    }
    // The rate goes first, so that the motion starts at the chosen speed and not at the last one
    // used.
    sendSwitch(m_mount.device, QStringLiteral("TELESCOPE_SLEW_RATE"), rates[member]);
    static const char *const kElements[] = {"MOTION_NORTH", "MOTION_SOUTH", "MOTION_WEST", "MOTION_EAST"};
    // Codes 4 (east) and 5 (west).
    const char *element = code == 2 ? kElements[0] : code == 3 ? kElements[1] : code == 4 ? kElements[3] : kElements[2];
    return sendSwitch(m_mount.device, prop, QString::fromLatin1(element)) ? 1 : 0;
}

// Sends the J2000 target held in the parameters, as a sync or as a goto; the two read separate
// sets of parameters but otherwise take the same path.
int IndiMount::gotoOrSync(bool sync)
{
    using core::IntKey;
    const IntKey h = sync ? IntKey::Thc_calibr_alpha_h : IntKey::Slew_alpha_h;
    const IntKey m = sync ? IntKey::Thc_calibr_alpha_m : IntKey::Slew_alpha_m;
    const IntKey s = sync ? IntKey::Thc_calibr_alpha_s : IntKey::Slew_alpha_s;
    const IntKey d = sync ? IntKey::Thc_calibr_delta_d : IntKey::Slew_delta_d;
    const IntKey dm = sync ? IntKey::Thc_calibr_delta_m : IntKey::Slew_delta_m;
    const IntKey ds = sync ? IntKey::Thc_calibr_delta_s : IntKey::Slew_delta_s;
    const IntKey neg = sync ? IntKey::Thc_calibr_delta_neg_zero : IntKey::Slew_delta_neg_zero;
    double ra = vur::Hms2R(m_params.get(h), m_params.get(m), m_params.get(s));
    const int deg = m_params.get(d);
    // The sign travels apart from the degrees because an integer 0 can't carry a minus: degrees 0
    // with the flag set and 30 minutes is -0.5 degrees, while -5 degrees and 30 minutes goes in as
    // sign 1 with 5, giving -5.5.
    double dec = vur::Dms2R((deg < 0 || m_params.get(neg) > 0) ? 1 : 0, static_cast<std::int16_t>(std::abs(deg)),
                            m_params.get(dm), m_params.get(ds));
    QString coordProp = QStringLiteral("EQUATORIAL_EOD_COORD");
    // Coordinates of the date are preferred and need precession from J2000 (direction 1; the
    // position reading uses -1 for the way back). A mount offering only EQUATORIAL_COORD gets the
    // J2000 values unchanged.
    if (hasProperty(m_mount.device, coordProp)) {
        double raDate = ra, decDate = dec;
        vur::Precession(jdNow(), 1, ra, dec, raDate, decDate);
        ra = raDate;
        dec = decDate;
    } else {
        coordProp = QStringLiteral("EQUATORIAL_COORD");
    }
    // Must precede the coordinates: the driver looks at this switch when they arrive. If it can't
    // be set nothing more is sent, since a sync could otherwise turn into a slew.
    if (!sendSwitch(m_mount.device, QStringLiteral("ON_COORD_SET"), sync ? QStringLiteral("SYNC") : QStringLiteral("TRACK")))
        return 0;
    // Radians to hours, so that a quarter turn gives 6. Normalizing first matters near 0 h, where
    // precession can carry the right ascension past the end of the circle.
    const double hours = core::NormalizeAngle2Pi(ra) * 12.0 / M_PI;
    const double degrees = vur::R2D(dec);
    traceLine(QStringLiteral("%1 %2 %3").arg(sync ? QStringLiteral("SYNC") : QStringLiteral("GOTO")).arg(hours).arg(degrees));
    if (!sendNumbers(m_mount.device, coordProp, {{QStringLiteral("RA"), hours}, {QStringLiteral("DEC"), degrees}}))
        return 0;
    // Only a goto takes time to finish and needs the deadline.
    if (!sync)
        m_busyDeadline.start(kBusyDeadlineMs);
    return 1;
}

// Fills the controller values from cached properties, or computes them from the site where the
// driver has none. Nothing is sent to the mount. Returns 0 when a value is absent or out of range,
// in which case nothing is stored.
int IndiMount::readController(int code)
{
    ControllerValues &v = m_state.Controller;
    if (code >= 501 && code <= 503) {
        QDateTime utc;
        if (const IndiProperty *t = property(m_mount.device, QStringLiteral("TIME_UTC")))
            for (const auto &[n, val] : t->texts)
                if (n == QLatin1String("UTC"))
                    utc = QDateTime::fromString(val, Qt::ISODate);
        if (!utc.isValid())
            return 0;
        // The text is UT but may carry no zone mark, and Qt would take it for local time. This
        // relabels the same digits as UTC without shifting them.
        utc.setTimeSpec(Qt::UTC);
        if (code == 501) {
            v.Day = utc.date().day();
            v.Month = utc.date().month();
            // Two digits only: 2031 is stored as 31.
            v.Year = utc.date().year() % 100;
        } else if (code == 502) {
            v.Hour = utc.time().hour();
            v.Minute = utc.time().minute();
            v.Second = utc.time().second();
        } else {
            // -1 stands for no usable sidereal time through the steps below; if it is still there
            // at the end the reading fails.
            double lstHours = 0;
            if (const IndiProperty *l = property(m_mount.device, QStringLiteral("TIME_LST")))
                lstHours = l->number(QStringLiteral("LST")).value_or(-1);
            else
                lstHours = -1;
            // A sidereal time beyond the day (or not a number) is computed instead.
            if (!(lstHours >= 0.0 && lstHours <= 24.0))
                lstHours = -1;
            if (lstHours < 0 && m_hooks.site) {
                // Not every driver publishes the sidereal time: computed from the site.
                vur::DateRecord r;
                r.Day = static_cast<std::int16_t>(utc.date().day());
                r.Month = static_cast<std::int16_t>(utc.date().month());
                r.Year = static_cast<std::int16_t>(utc.date().year());
                r.Hour = static_cast<std::int16_t>(utc.time().hour());
                r.Minute = static_cast<std::int16_t>(utc.time().minute());
                r.Second = utc.time().second();
                // The sidereal time comes in radians and is brought to hours, the unit the driver
                // uses.
                lstHours = vur::SideralTime(r, m_hooks.site()) * 12.0 / M_PI;
            }
            if (lstHours < 0)
                return 0;
            // Rounded once to the second, 24 h read as 0.
            const vur::SexagesimalParts t = vur::SplitSexagesimal(lstHours, vur::SexagesimalField::Second, 0, 24);
            v.SiderealHour = int(t.whole);
            v.SiderealMinute = t.minutes;
            v.SiderealSecond = t.seconds;
        }
        return 1;
    }
    const IndiProperty *geo = property(m_mount.device, QStringLiteral("GEOGRAPHIC_COORD"));
    // Rounded once to the second and carried into the minutes and degrees (an azimuth, with
    // `circle`, round to 360 reads 0); a value that rounds to 0 is not negative.
    auto split = [](double degrees, int &sign, int &d, int &m, int &s, bool circle = false) {
        // 59.99999 degrees is 59 degrees 59 minutes 59.964 seconds and becomes 60, 0, 0 instead of
        // showing 60 seconds. -0.00001 degrees rounds to zero and gets sign 1.
        const vur::SexagesimalParts p = vur::SplitSexagesimal(degrees, vur::SexagesimalField::Second, 0, circle ? 360 : 0);
        sign = p.negative ? -1 : 1;
        d = int(p.whole);
        m = p.minutes;
        s = p.seconds;
    };
    switch (code) {
    case 504: {
        // Written as a negated test so that a value that is not a number, for which every
        // comparison is false, is refused too. The other range checks here do the same.
        if (!geo || !geo->number(QStringLiteral("LAT")) ||
            !(std::fabs(*geo->number(QStringLiteral("LAT"))) <= 90.0))
            return 0;
        split(*geo->number(QStringLiteral("LAT")), v.LatitudeSign, v.LatitudeDeg, v.LatitudeMin, v.LatitudeSec);
        return 1;
    }
    case 505: {
        if (!geo || !geo->number(QStringLiteral("LONG")))
            return 0;
        double east = *geo->number(QStringLiteral("LONG")); // 0..360, east positive
        if (!(east >= -180.0 && east <= 360.0))
            return 0;
        // Brings the driver's 0 to 360 east into -180 to 180 before the sign is taken: 350 becomes
        // -10, stored as 10 degrees with side 1 for west.
        if (east > 180.0)
            east -= 360.0;
        int sign = 1;
        split(east, sign, v.LongitudeDeg, v.LongitudeMin, v.LongitudeSec);
        v.LongitudeSide = sign < 0 ? 1 : -1; // west +1
        return 1;
    }
    case 507:
    case 508: {
        double az = 0, alt = 0;
        const IndiProperty *hz = property(m_mount.device, QStringLiteral("HORIZONTAL_COORD"));
        // The driver's own horizontal position comes first. Without it, it is computed from the
        // position of the date and the site, so a mount that offers only J2000 coordinates gives
        // no result here.
        if (hz && hz->number(QStringLiteral("AZ")) && hz->number(QStringLiteral("ALT"))) {
            az = *hz->number(QStringLiteral("AZ"));
            alt = *hz->number(QStringLiteral("ALT"));
            if (!(az >= 0.0 && az <= 360.0) || !(alt >= -90.0 && alt <= 90.0))
                return 0;
        } else {
            const IndiProperty *eq = property(m_mount.device, QStringLiteral("EQUATORIAL_EOD_COORD"));
            if (!eq || !m_hooks.site)
                return 0;
            const std::optional<double> raHours = eq->number(QStringLiteral("RA"));
            const std::optional<double> decDegrees = eq->number(QStringLiteral("DEC"));
            if (!raHours || !decDegrees || !(*raHours >= 0.0 && *raHours <= 24.0) ||
                !(*decDegrees >= -90.0 && *decDegrees <= 90.0))
                return 0;
            const vur::ObserverSite site = m_hooks.site();
            const double lst = vur::SideralTime2(jdNow(), site.Longitude);
            double a = 0, h = 0;
            vur::Equa2Horiz(0, core::HoursToRadians(*raHours), vur::D2R(*decDegrees), lst, site, a, h);
            az = vur::R2D(a);
            alt = vur::R2D(h);
        }
        int sign = 1;
        // An azimuth runs round the circle and has no sign to store; the altitude keeps its sign.
        if (code == 507)
            split(az, sign, v.AzimuthDeg, v.AzimuthMin, v.AzimuthSec, true);
        else
            split(alt, v.AltitudeSign, v.AltitudeDeg, v.AltitudeMin, v.AltitudeSec);
        return 1;
    }
    default: return 0;
    }
}

// Sends date, time or site to the mount. The driver takes date and time as one property, so codes
// 601 and 602 both send the complete set.
int IndiMount::setController(int code)
{
    if (code == 601 || code == 602) {
        const SetDateTime &t = m_state.SetValues;
        const QDateTime utc(QDate(t.Year, t.Month, t.Day), QTime(t.Hour, t.Minute, t.Second), Qt::UTC);
        if (!utc.isValid())
            return 0;
        const double zone = m_hooks.site ? m_hooks.site().TimeZone : 0.0;
        // Qt ends an ISO text in UTC with a "Z"; the last character is cut off so that the driver
        // gets the bare date and time.
        return sendText(m_mount.device, QStringLiteral("TIME_UTC"),
                        {{QStringLiteral("UTC"), utc.toString(Qt::ISODate).chopped(1)},
                         {QStringLiteral("OFFSET"), QString::number(zone)}})
                   ? 1
                   : 0;
    }
    if (code == 603 && m_hooks.site) {
        const vur::ObserverSite site = m_hooks.site();
        // The site counts longitude positive to the west, in radians, and the driver wants 0 to
        // 360 east: 10 degrees west becomes -10 and then 350.
        double east = -vur::R2D(site.Longitude);
        if (east < 0)
            east += 360.0;
        return sendNumbers(m_mount.device, QStringLiteral("GEOGRAPHIC_COORD"),
                           {{QStringLiteral("LAT"), vur::R2D(site.Latitude)},
                            {QStringLiteral("LONG"), east},
                            {QStringLiteral("ELEV"), static_cast<double>(site.Altitude)}})
                   ? 1
                   : 0;
    }
    return 0;
}

// Entry point for all commands. Codes 1101 and 1102 come first because they must work without a
// connection; all the others return 0 until the mount is connected.
int IndiMount::command(int code, const TelescopeCommandArgs &a)
{
    if (code == 1101) {
        // A second connect during an attempt or a connection changes nothing, so the running
        // attempt keeps its deadlines.
        if (m_connecting || m_connected)
            return 1;
        m_failureBox = 0;
        m_failureText.clear();
        const auto mount = IndiAddress::parse(m_params.get(core::StrKey::Ascom_scope_driver_id));
        if (!mount) {
            connectFailed(5732);
            return 0;
        }
        m_mount = *mount;
        // Clears what the last attempt left, so that received() will ask the focuser again and
        // report on it again.
        m_focuser = {};
        m_focuserConnectSent = false;
        m_focuserReported = false;
        if (m_params.get(IntKey::Ascom_use_focuser) == 1) {
            const auto f = IndiAddress::parse(m_params.get(core::StrKey::Ascom_focuser_driver_id));
            if (!f) {
                connectFailed(5802);
                return 0;
            }
            m_focuser = *f;
        }
        progress(5733);
        traceLine(m_texts.text(5799) + QLatin1Char(' ') + m_mount.text());
        // The server connection outlived the device's, so the probe is skipped.
        if (m_client && m_serverUp) {
            serverReached();
            return 1;
        }
        // connectFinished says how it ends.
        m_probe.abort();
        // Set, with the deadline started, before the probe begins: both the success and the
        // failure handler ignore an outcome when no attempt is marked as running.
        m_connecting = true;
        m_reachDeadline.start(kServerReachMs);
        m_probe.connectToHost(m_mount.host, static_cast<quint16>(m_mount.port));
        return 1;
    }
    if (code == 1102) {
        const bool was = m_connected;
        m_connecting = false;
        m_reachDeadline.stop();
        m_probe.abort();
        m_connectDeadline.stop();
        m_pollTimer.stop();
        // The devices are told to disconnect while the link is still there; sendSwitch() needs
        // both the client and m_serverUp.
        if (m_serverUp) {
            sendSwitch(m_mount.device, QStringLiteral("CONNECTION"), QStringLiteral("DISCONNECT"));
            if (!m_focuser.device.isEmpty())
                sendSwitch(m_focuser.device, QStringLiteral("CONNECTION"), QStringLiteral("DISCONNECT"));
            m_client->disconnectServer();
        }
        // Cleared here so that a loss notice still queued from the client finds nothing to report
        // in serverLost().
        m_serverUp = false;
        m_connected = false;
        m_state.TelescopeConnected = false;
        m_client.reset();
        m_cache.clear();
        // 1 only if a mount was connected; breaking off an attempt returns 0.
        return was ? 1 : 0;
    }
    if (!m_connected)
        return 0;
    // Tracking, moves, sync and goto are refused while the mount is parked, if parking is managed
    // here. Code 901 must stay outside this list, or a parked mount could not be unparked.
    const bool parkGuard = (code >= 1 && code <= 5) || code == 1001 || code == 1401;
    if (parkGuard && m_params.get(IntKey::Ascom_manage_parking) == 1 && parked()) {
        m_messages.MsgRes(5739, 0);
        return 0;
    }
    switch (code) {
    case 1:
        // The flag is taken from the settings when the connection is made. Without it the command
        // counts as done and nothing is sent.
        if (!m_state.TrackingManaged)
            return 1;
        return sendSwitch(m_mount.device, QStringLiteral("TELESCOPE_TRACK_STATE"),
                          a.Action == 1 ? QStringLiteral("TRACK_ON") : QStringLiteral("TRACK_OFF"))
                   ? 1
                   : 0;
    case 2:
    case 3:
    case 4:
    case 5: return move(code, a);
    case 12: {
        if (m_focuser.device.isEmpty())
            return 1;
        // With an absolute focuser the value is the position to go to. Otherwise it is a step
        // count whose sign gives the direction: -200 sends inward, then 200. The direction must go
        // first, because the relative move starts as soon as its number arrives.
        const std::int32_t v = m_params.get(core::LngKey::Thc_focus_value);
        if (hasProperty(m_focuser.device, QStringLiteral("ABS_FOCUS_POSITION")))
            sendNumbers(m_focuser.device, QStringLiteral("ABS_FOCUS_POSITION"),
                        {{QStringLiteral("FOCUS_ABSOLUTE_POSITION"), static_cast<double>(v)}});
        else {
            sendSwitch(m_focuser.device, QStringLiteral("FOCUS_MOTION"),
                       v < 0 ? QStringLiteral("FOCUS_INWARD") : QStringLiteral("FOCUS_OUTWARD"));
            sendNumbers(m_focuser.device, QStringLiteral("REL_FOCUS_POSITION"),
                        {{QStringLiteral("FOCUS_RELATIVE_POSITION"), static_cast<double>(std::abs(v))}});
        }
        return 1;
    }
    case 13:
        if (!m_focuser.device.isEmpty())
            sendSwitch(m_focuser.device, QStringLiteral("FOCUS_ABORT_MOTION"), QStringLiteral("ABORT"));
        return 1;
    case 301:
    // Each code stores one coordinate but both are read, since precession needs the pair. An
    // absent or impossible position returns 0 and leaves the last stored one as it was.
    case 302: {
        const IndiProperty *eod = property(m_mount.device, QStringLiteral("EQUATORIAL_EOD_COORD"));
        const IndiProperty *j2000 = property(m_mount.device, QStringLiteral("EQUATORIAL_COORD"));
        const IndiProperty *p = eod ? eod : j2000;
        if (!p)
            return 0;
        // A position without both numbers, or out of the sky's ranges, is not the mount's.
        const std::optional<double> raHours = p->number(QStringLiteral("RA"));
        const std::optional<double> decDegrees = p->number(QStringLiteral("DEC"));
        if (!raHours || !decDegrees || !(*raHours >= 0.0 && *raHours <= 24.0) ||
            !(*decDegrees >= -90.0 && *decDegrees <= 90.0))
            return 0;
        // 24 h is accepted as the end of the circle and stored as 0.
        double ra = core::HoursToRadians(*raHours == 24.0 ? 0.0 : *raHours);
        double dec = vur::D2R(*decDegrees);
        if (eod) {
            // The mount speaks coordinates of the date; the layer keeps J2000.
            double r = ra, d = dec;
            vur::Precession(jdNow(), -1, ra, dec, r, d);
            ra = r;
            dec = d;
        }
        if (code == 301) {
            m_state.PolledRA = ra;
            m_state.RaPositionConverted = false;
        } else {
            m_state.PolledDec = dec;
            m_state.DecPositionConverted = false;
        }
        return 1;
    }
    case 305: {
        // Without a focuser, or with one that has no absolute position, the position reads 0 and
        // the command still counts as done.
        const IndiProperty *p = property(m_focuser.device, QStringLiteral("ABS_FOCUS_POSITION"));
        m_state.FocuserPosition =
            p ? static_cast<std::int32_t>(std::lround(p->number(QStringLiteral("FOCUS_ABSOLUTE_POSITION")).value_or(0)))
              : 0;
        return 1;
    }
    case 501:
    case 502:
    case 503:
    case 504:
    case 505:
    case 507:
    case 508: return readController(code);
    case 509: {
        const IndiProperty *geo = property(m_mount.device, QStringLiteral("GEOGRAPHIC_COORD"));
        const auto elevation = geo ? geo->number(QStringLiteral("ELEV")) : std::nullopt;
        if (!elevation)
            return 0;
        m_state.Controller.Elevation = *elevation;
        return 1;
    }
    case 601:
    case 602:
    case 603: return setController(code);
    case 703: {
        // The text holds two numbers parted by a comma, right ascension then declination. The
        // first is an offset, converted by IndiTrackRateRa(), so that 0 sends 15.041067; the
        // second is sent as it is.
        const QStringList parts = a.Text.split(QLatin1Char(','));
        if (parts.size() != 2) {
            m_messages.MsgRes(8676, 0);
            return 0;
        }
        if (!hasProperty(m_mount.device, QStringLiteral("TELESCOPE_TRACK_RATE"))) {
            m_messages.MsgRes(8675, 0);
            return 0;
        }
        // Custom tracking is selected before the rates are sent, so that they apply to the mode in
        // use.
        sendSwitch(m_mount.device, QStringLiteral("TELESCOPE_TRACK_MODE"), QStringLiteral("TRACK_CUSTOM"));
        return sendNumbers(m_mount.device, QStringLiteral("TELESCOPE_TRACK_RATE"),
                           {{QStringLiteral("TRACK_RATE_RA"), IndiTrackRateRa(ReplyNumber(parts[0]))},
                            {QStringLiteral("TRACK_RATE_DE"), ReplyNumber(parts[1])}})
                   ? 1
                   : 0;
    }
    case 801: setPolling(a.Action == 1); return 1;
    // Toggles between park and unpark according to the cached state. The new state is not
    // announced from here: received() does that when the driver reports it.
    case 901: {
        if (m_params.get(IntKey::Ascom_manage_parking) != 1) {
            m_messages.MsgRes(5791, 0);
            return 1;
        }
        if (!hasProperty(m_mount.device, QStringLiteral("TELESCOPE_PARK"))) {
            m_messages.MsgRes(5771, 0);
            emit parkStateChanged(-1);
            return 1;
        }
        const bool park = !parked();
        m_messages.MsgInfoRes(park ? 5773 : 5772);
        // Other movements are stopped only when parking, not when unparking, and before the park
        // command goes out.
        if (park && m_params.get(IntKey::Ascom_stop_movements) == 1 && m_hooks.emergencyStop)
            m_hooks.emergencyStop();
        m_busyDeadline.start(kBusyDeadlineMs);
        return sendSwitch(m_mount.device, QStringLiteral("TELESCOPE_PARK"),
                          park ? QStringLiteral("PARK") : QStringLiteral("UNPARK"))
                   ? 1
                   : 0;
    }
    case 1001: return gotoOrSync(true);
    case 1401:
        if (a.Action == 1)
            return gotoOrSync(false);
        // The goto is being given up, so its deadline must not fire later, abort again and show
        // its message.
        m_busyDeadline.stop();
        return sendSwitch(m_mount.device, QStringLiteral("TELESCOPE_ABORT_MOTION"), QStringLiteral("ABORT")) ? 1 : 0;
    // Codes without a counterpart here count as done, so the caller sees no failure.
    default: return 1;
    }
}

} // namespace qor::telescope
