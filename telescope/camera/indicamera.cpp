/*
 * Drives a camera and an optional filter wheel through an INDI server. link() runs in stages: a
 * socket probes the server, the client library connects, the devices are chosen, CONNECT is sent,
 * and the caller is answered once the driver's properties have settled. The nested client copies
 * what the library reports and queues it to the owner's thread, where it fills one cache that the
 * status getters read. Commands go out through sendNumbers() and sendSwitch(). An exposure opens
 * the way for one image, which blobReceived() keeps for saveImage().
 */
#include "telescope/camera/indicamera.h"

#include "core/settings/paramstore.h"

#include "core/fileio.h"

#include <algorithm>

#include <libindi/baseclient.h>
#include <libindi/basedevice.h>
#include <libindi/indiproperty.h>
#include <libindi/indipropertyblob.h>
#include <libindi/indipropertynumber.h>
#include <libindi/indipropertyswitch.h>
#include <libindi/indipropertytext.h>

namespace qor::telescope {

using core::StrKey;

namespace {

// Quiet time after the exposure property before a link is answered, and its bound (ms).
constexpr int kSettleMs = 100;
constexpr int kSettleLimitMs = 1000;
// Time the server is given to answer the connection (ms).
constexpr int kReachMs = 2000;

// The separator keeps two different pairs from sharing a key: without it, device "AB" with
// property "C" and device "A" with "BC" would both give "ABC".
QString key(const QString &device, const QString &name)
{
    return device + QLatin1Char('\x1f') + name;
}

// Takes the values out of the library's object while still on the calling thread, so the cache
// holds plain Qt data that no later update by the library can change.
IndiProperty copyOf(const INDI::Property &p)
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
        INDI::PropertyText t(p);
        for (auto &w : t)
            s.texts.emplace_back(QString::fromUtf8(w.getName()), QString::fromUtf8(w.getText() ? w.getText() : ""));
        break;
    }
    // Other types, such as lights, keep only device, name and state. BLOBs do not come here, as
    // Client::handle() takes them first.
    default: break;
    }
    return s;
}

// Gives an invalid property, which callers test with isValid(), when there is no client, no
// connection, no device name or no such device. An absent wheel has an empty name, so a filter
// command ends here and returns false.
INDI::Property findProperty(INDI::BaseClient *client, bool up, const QString &device, const QString &name,
                            INDI_PROPERTY_TYPE type)
{
    if (!client || !up || device.isEmpty())
        return INDI::Property();
    INDI::BaseDevice d = client->getDevice(device.toUtf8().constData());
    if (!d.isValid())
        return INDI::Property();
    return d.getProperty(name.toUtf8().constData(), type);
}
} // namespace

// The library calls these overrides on its own thread. They touch no member of the owner but only
// post queued calls to it, so the owner's state needs no lock.
class IndiCamera::Client : public INDI::BaseClient {
public:
    explicit Client(IndiCamera *owner) : m_owner(owner) {}

protected:
    // A definition and an update are treated alike, since a full copy of the property replaces the
    // cached one either way.
    void newProperty(INDI::Property p) override { handle(p); }
    void updateProperty(INDI::Property p) override { handle(p); }
    void serverDisconnected(int) override
    {
        QMetaObject::invokeMethod(m_owner, [o = m_owner] { o->lost(); }, Qt::QueuedConnection);
    }

private:
    void handle(const INDI::Property &p)
    {
        if (p.getType() == INDI_BLOB) {
            INDI::PropertyBlob b(p);
            const QString device = QString::fromUtf8(p.getDeviceName());
            const QString name = QString::fromUtf8(p.getName());
            for (auto &w : b) {
                const int len = w.getBlobLen();
                // Elements without data or above the size limit are skipped one by one; the others
                // of the same property still go through.
                if (!w.getBlob() || len <= 0 || len > kIndiMaxImageBytes)
                    continue;
                // This constructor copies the bytes. The library owns the buffer and may reuse it
                // before the queued call runs.
                QByteArray bytes(static_cast<const char *>(w.getBlob()), len);
                const QString format = QString::fromUtf8(w.getFormat());
                QMetaObject::invokeMethod(
                    m_owner,
                    [o = m_owner, device, name, bytes = std::move(bytes), format]() mutable {
                        o->blobReceived(device, name, std::move(bytes), format);
                    },
                    Qt::QueuedConnection);
            }
            return;
        }
        QMetaObject::invokeMethod(m_owner, [o = m_owner, s = copyOf(p)]() mutable { o->received(std::move(s)); },
                                  Qt::QueuedConnection);
    }
    IndiCamera *m_owner;
};

IndiCamera::IndiCamera(core::ParamStore &params, QObject *parent) : QObject(parent), m_params(params)
{
    m_linkTimer.setSingleShot(true);
    // A coarse timer may fire a little before the deadline: its firing is the deadline.
    connect(&m_linkTimer, &QTimer::timeout, this, [this] {
        // One timer serves both the probe and the later waits. In the Reaching stage its firing
        // means the server did not answer in time.
        if (m_linkStage == LinkStage::Reaching) {
            serverUnreachable();
            return;
        }
        m_linkExpired = true;
        progressLink();
    });
    connect(&m_probe, &QTcpSocket::connected, this, &IndiCamera::serverReached);
    // Errors count only while the probe is under way; one that comes in another stage must not end
    // a link that has moved on.
    connect(&m_probe, &QTcpSocket::errorOccurred, this, [this] {
        if (m_linkStage == LinkStage::Reaching)
            serverUnreachable();
    });
    m_settleTimer.setSingleShot(true);
    // Fires when no property has restarted it for kSettleMs, or when the settle limit has stopped
    // further restarts.
    connect(&m_settleTimer, &QTimer::timeout, this, [this] {
        if (m_linkStage != LinkStage::Settling)
            return;
        // The set point is driven by the tab's own ramps: the driver's ramp is turned off.
        if (property(m_device, QStringLiteral("CCD_TEMP_RAMP")))
            sendNumbers(m_device, QStringLiteral("CCD_TEMP_RAMP"), {{QStringLiteral("RAMP_SLOPE"), 0.0}});
        // Starts from the binning the driver reports, so binX() and binY() are right before any
        // setBinning(). HOR_BIN 2 gives 2, a missing element or 0 gives 1, and without the
        // property m_bin stays as it was.
        if (const IndiProperty *b = property(m_device, QStringLiteral("CCD_BINNING")))
            m_bin = std::max(1, int(b->number(QStringLiteral("HOR_BIN")).value_or(1)));
        finishLink(true);
    });
}

// Ends only the server connection. The devices are sent no DISCONNECT here; that is unlink()'s
// work.
IndiCamera::~IndiCamera()
{
    if (m_client && m_serverUp)
        m_client->disconnectServer();
}

// The pointer leads into the cache and holds only until the cache next changes, so use it at once
// and do not store it.
const IndiProperty *IndiCamera::property(const QString &device, const QString &name) const
{
    auto it = m_cache.constFind(key(device, name));
    return it == m_cache.constEnd() ? nullptr : &it.value();
}

void IndiCamera::received(IndiProperty p)
{
    // Keeps the devices in the order they first reported, which decides the choice in
    // chooseDevices() when no name is set.
    if (!m_deviceOrder.contains(p.device))
        m_deviceOrder << p.device;
    m_cache.insert(key(p.device, p.name), std::move(p));
    if (m_linkStage != LinkStage::Idle)
        progressLink();
}

void IndiCamera::blobReceived(const QString &device, const QString &name, QByteArray bytes, QString format)
{
    // Only the chosen camera's image during a running exposure is taken. A frame that arrives
    // after abortExposure() is dropped here, as m_exposing is already false.
    if (device != m_device || name != QLatin1String("CCD1") || !m_exposing)
        return;
    // Only a plain FITS image is shown; a compressed or other format would not load.
    if (!format.startsWith(QLatin1String(".fits")) || format.endsWith(QLatin1String(".fz")))
        return;
    m_image = std::move(bytes);
    // Closes the gate: a further BLOB is ignored until expose() opens it again.
    m_exposing = false;
    m_imageReady = true;
}

void IndiCamera::lost()
{
    const bool was = m_serverUp;
    // Cleared before progressLink(), which reads it and so ends a waiting link at once instead of
    // at its deadline.
    m_serverUp = false;
    m_exposing = false;
    if (m_linkStage != LinkStage::Idle)
        progressLink();
    if (was)
        emit serverLost();
}

// Fills only names that are still empty, so a device once chosen stays until link() clears it for
// a new connection. A name from the settings must match exactly and needs no interface bits.
void IndiCamera::chooseDevices()
{
    const QString wantCamera = m_params.get(StrKey::Camera_indi_device).trimmed();
    const QString wantWheel = m_params.get(StrKey::Camera_indi_wheel).trimmed();
    auto interfaces = [this](const QString &device) -> unsigned {
        const IndiProperty *p = property(device, QStringLiteral("DRIVER_INFO"));
        if (!p)
            return 0;
        // DRIVER_INTERFACE is a bit mask written as text. "6" is 2 + 4, so that device is both
        // camera and wheel, and m_device and m_wheel may then be the same. Text that is no number
        // gives 0 and matches neither.
        for (const auto &[n, v] : p->texts)
            if (n == QLatin1String("DRIVER_INTERFACE"))
                return v.toUInt();
        return 0;
    };
    if (m_device.isEmpty()) {
        for (const QString &d : m_deviceOrder)
            if ((wantCamera.isEmpty() && (interfaces(d) & kIndiCcdInterface)) || d == wantCamera) {
                m_device = d;
                break;
            }
    }
    if (m_wheel.isEmpty()) {
        for (const QString &d : m_deviceOrder)
            if ((wantWheel.isEmpty() && (interfaces(d) & kIndiFilterInterface)) || d == wantWheel) {
                m_wheel = d;
                break;
            }
    }
}

void IndiCamera::link(int timeoutMs, std::function<void(bool)> done)
{
    m_serverFailed = false;
    m_linkDone = std::move(done);
    m_linkTimeoutMs = std::max(0, timeoutMs);
    // A connection that is still up is used again with its cache and chosen devices, since the
    // definitions already received need not come a second time.
    if (m_client && m_serverUp) {
        waitForDevices();
        return;
    }
    QString hostPort = m_params.get(StrKey::Camera_indi_server).trimmed();
    if (hostPort.isEmpty())
        hostPort = QStringLiteral("127.0.0.1:7624");
    // Only the host and port of the result are used here; the device part is added just for the
    // parser.
    const auto address = IndiAddress::parse(hostPort + QStringLiteral("/camera"));
    // Devices of an earlier server must go, names included: chooseDevices() would otherwise keep
    // them.
    m_cache.clear();
    m_deviceOrder.clear();
    m_device.clear();
    m_wheel.clear();
    if (!address) {
        // A bad address counts as a server failure, and the callback then runs before link()
        // returns.
        m_serverFailed = true;
        finishLink(false);
        return;
    }
    m_address = *address;
    m_probe.abort();
    // Stage and timer are set before connecting, so that an error reported at once is already
    // handled as a failed probe.
    m_linkStage = LinkStage::Reaching;
    m_linkTimer.start(kReachMs);
    m_probe.connectToHost(m_address.host, static_cast<quint16>(m_address.port));
}

void IndiCamera::serverReached()
{
    const bool reaching = m_linkStage == LinkStage::Reaching;
    m_linkStage = LinkStage::Idle; // the probe's own end below is no failure
    m_probe.abort();
    if (!reaching)
        return;
    m_linkTimer.stop();
    // The server answers: the client library's own connection goes through at once.
    m_client = std::make_unique<Client>(this);
    m_client->setServer(m_address.host.toUtf8().constData(), static_cast<unsigned>(m_address.port));
    // Seconds and microseconds: two seconds at most for the library's own connection.
    m_client->setConnectionTimeout(2, 0);
    // What the client reports from now on is queued, so received() and lost() run after this
    // method has set m_serverUp and started the wait.
    m_serverUp = m_client->connectServer();
    if (!m_serverUp) {
        serverUnreachable();
        return;
    }
    waitForDevices();
}

void IndiCamera::serverUnreachable()
{
    m_linkStage = LinkStage::Idle;
    m_probe.abort();
    m_client.reset();
    m_serverUp = false;
    // Tells a server that could not be reached from a camera that did not answer: the failures in
    // progressLink() leave this false.
    m_serverFailed = true;
    finishLink(false);
}

void IndiCamera::waitForDevices()
{
    // The devices are known once their driver information has come; a wheel named in the
    // settings is waited for too, as its driver may answer after the camera's.
    m_wheelNamed = !m_params.get(StrKey::Camera_indi_wheel).trimmed().isEmpty();
    m_linkStage = LinkStage::Devices;
    m_linkDeadline.setRemainingTime(m_linkTimeoutMs);
    m_linkExpired = false;
    m_linkTimer.start(m_linkTimeoutMs);
    // The cache may already hold the devices, so the first check is made at once. With a timeout
    // of 0 the deadline has passed already and this call decides by what is there.
    progressLink();
}

// Called on each event that may move the link: a property, the loss of the server, the timer, or
// the start of the wait. One call can pass through several stages when their conditions are
// already met.
void IndiCamera::progressLink()
{
    const bool giveUp = m_linkExpired || m_linkDeadline.hasExpired() || !m_serverUp;
    if (m_linkStage == LinkStage::Devices) {
        chooseDevices();
        // CONNECTION must have been defined too, because sendSwitch() can only set a property the
        // library already knows.
        const bool known = !m_device.isEmpty() && property(m_device, QStringLiteral("CONNECTION")) &&
                           (!m_wheelNamed || (!m_wheel.isEmpty() && property(m_wheel, QStringLiteral("CONNECTION"))));
        if (!known && !giveUp)
            return;
        // At the deadline only a missing camera ends the link. A named wheel that has not reported
        // is given up and the camera goes on without it.
        if (m_device.isEmpty() || !m_serverUp) {
            finishLink(false);
            return;
        }
        // An INDI server sends no BLOBs to a client that has not asked. B_ALSO brings images along
        // with the ordinary properties, where B_ONLY would stop the latter.
        m_client->setBLOBMode(B_ALSO, m_device.toUtf8().constData(), "CCD1");
        m_linkStage = LinkStage::Connecting;
        // The CONNECT answer gets the full time again: with 5000 ms, this wait and the one for the
        // devices can last 10 seconds together.
        m_linkDeadline.setRemainingTime(m_linkTimeoutMs);
        m_linkExpired = false;
        m_linkTimer.start(m_linkTimeoutMs);
        // The answers may come back at once and move the link on from received().
        sendSwitch(m_device, QStringLiteral("CONNECTION"), QStringLiteral("CONNECT"));
        // A device that is both camera and wheel is connected once. The wheel's answer is not
        // waited for, as the test below looks at the camera alone.
        if (!m_wheel.isEmpty() && m_wheel != m_device)
            sendSwitch(m_wheel, QStringLiteral("CONNECTION"), QStringLiteral("CONNECT"));
        if (m_linkStage != LinkStage::Connecting)
            return;
    }
    if (m_linkStage == LinkStage::Settling) {
        if (!m_serverUp) {
            finishLink(false);
            return;
        }
        // The driver defines its connected properties (cooling, frame, binning) one after the
        // other, the exposure first: the link is answered once they have stopped coming
        // (within a second: a driver that never stops updating is not waited for).
        if (!m_linkDeadline.hasExpired())
            m_settleTimer.start(kSettleMs);
        return;
    }
    if (m_linkStage != LinkStage::Connecting)
        return;
    // Both are needed: the driver must report CONNECT as on and must have defined the exposure
    // property. A camera that was connected before passes on the first call.
    const bool ok = linked() && property(m_device, QStringLiteral("CCD_EXPOSURE")) != nullptr;
    if (!ok && !m_linkExpired && !m_linkDeadline.hasExpired() && m_serverUp)
        return;
    if (!ok) {
        finishLink(false);
        return;
    }
    m_linkStage = LinkStage::Settling;
    m_linkTimer.stop();
    m_linkDeadline.setRemainingTime(kSettleLimitMs);
    // Each property restarts this wait. If they come 60 and 140 ms after this start, the link is
    // answered at about 240 ms. After 1000 ms nothing restarts it, so the answer comes by about
    // 1100 ms.
    m_settleTimer.start(kSettleMs);
}

void IndiCamera::finishLink(bool ok)
{
    m_linkStage = LinkStage::Idle;
    m_linkTimer.stop();
    m_settleTimer.stop();
    // Last: the caller may go on from here.
    if (auto done = std::move(m_linkDone)) {
        // A moved-from function has no defined content, so it is emptied explicitly, and before
        // the call, because done() may start a new link that stores its own callback.
        m_linkDone = nullptr;
        done(ok);
    }
}

// Goes by the switch state the server last reported. The server is checked first, as the cache
// keeps its old content after a loss.
bool IndiCamera::linked() const
{
    if (!m_serverUp)
        return false;
    const IndiProperty *c = property(m_device, QStringLiteral("CONNECTION"));
    return c && c->switchOn(QStringLiteral("CONNECT")).value_or(false);
}

// True means the camera's request was sent, not that it has disconnected. The server connection
// stays up, so the next link() skips the probe.
bool IndiCamera::unlink()
{
    if (!m_serverUp)
        return false;
    bool ok = sendSwitch(m_device, QStringLiteral("CONNECTION"), QStringLiteral("DISCONNECT"));
    if (!m_wheel.isEmpty() && m_wheel != m_device)
        sendSwitch(m_wheel, QStringLiteral("CONNECTION"), QStringLiteral("DISCONNECT"));
    return ok;
}

bool IndiCamera::hasFilterWheel() const
{
    return !m_wheel.isEmpty();
}

QStringList IndiCamera::filterNames() const
{
    // Blank names are kept, so that a position in the list stays the slot number setFilter()
    // takes.
    QStringList out;
    if (const IndiProperty *p = property(m_wheel, QStringLiteral("FILTER_NAME")))
        for (const auto &[n, v] : p->texts)
            out << v.trimmed();
    return out;
}

// Slots count from 0 here and from 1 in INDI: slot 0 is sent as 1, slot 4 as 5.
bool IndiCamera::setFilter(int slot)
{
    return sendNumbers(m_wheel, QStringLiteral("FILTER_SLOT"), {{QStringLiteral("FILTER_SLOT_VALUE"), slot + 1.0}});
}

bool IndiCamera::canSetTemperature() const
{
    return property(m_device, QStringLiteral("CCD_TEMPERATURE")) != nullptr;
}

std::optional<int> IndiCamera::sensorWidth() const
{
    // A size below 1 counts as unknown, which keeps setFullFrame() from sending an empty frame.
    if (const IndiProperty *p = property(m_device, QStringLiteral("CCD_INFO")))
        if (auto v = p->number(QStringLiteral("CCD_MAX_X")); v && *v >= 1)
            return int(*v);
    return std::nullopt;
}

std::optional<int> IndiCamera::sensorHeight() const
{
    if (const IndiProperty *p = property(m_device, QStringLiteral("CCD_INFO")))
        if (auto v = p->number(QStringLiteral("CCD_MAX_Y")); v && *v >= 1)
            return int(*v);
    return std::nullopt;
}

bool IndiCamera::setBinning(int bin)
{
    // Limits the factor to 1 to 4: 0 becomes 1 and 8 becomes 4. m_bin changes only when the
    // command could be sent.
    bin = std::clamp(bin, 1, 4);
    if (!sendNumbers(m_device, QStringLiteral("CCD_BINNING"),
                     {{QStringLiteral("HOR_BIN"), double(bin)}, {QStringLiteral("VER_BIN"), double(bin)}}))
        return false;
    m_bin = bin;
    return true;
}

bool IndiCamera::setFullFrame()
{
    const auto w = sensorWidth(), h = sensorHeight();
    if (!w || !h)
        return false;
    // The sensor's full size is passed as it is, not divided by the binning.
    return setSubFrame(0, 0, *w, *h);
}

bool IndiCamera::setSubFrame(int x, int y, int width, int height)
{
    // All four values go out in one message, so the driver gets no half-changed frame.
    return sendNumbers(m_device, QStringLiteral("CCD_FRAME"),
                       {{QStringLiteral("X"), double(x)},
                        {QStringLiteral("Y"), double(y)},
                        {QStringLiteral("WIDTH"), double(width)},
                        {QStringLiteral("HEIGHT"), double(height)}});
}

bool IndiCamera::expose(double seconds, bool light)
{
    if (!linked())
        return false;
    if (property(m_device, QStringLiteral("CCD_FRAME_TYPE")))
        sendSwitch(m_device, QStringLiteral("CCD_FRAME_TYPE"),
                   light ? QStringLiteral("FRAME_LIGHT") : QStringLiteral("FRAME_DARK"));
    // The last image is dropped before the new exposure is sent, so imageReady() cannot report the
    // old one as the new.
    m_imageReady = false;
    m_image.clear();
    m_exposing = sendNumbers(m_device, QStringLiteral("CCD_EXPOSURE"), {{QStringLiteral("CCD_EXPOSURE_VALUE"), seconds}});
    return m_exposing;
}

bool IndiCamera::abortExposure()
{
    // Cleared even if the command cannot be sent: the caller has given up the exposure, and its
    // image must not turn up later.
    m_exposing = false;
    return sendSwitch(m_device, QStringLiteral("CCD_ABORT_EXPOSURE"), QStringLiteral("ABORT"));
}

bool IndiCamera::saveImage(const QString &path)
{
    if (!m_imageReady || m_image.isEmpty())
        return false;
    // An exposure cannot be made again: flushed like the user's files.
    core::SaveFile f(path, core::Durability::Kept);
    // A short write also counts as failure and returns before commit(). The image stays in memory,
    // so saving can be tried again.
    if (!f.open(QIODevice::WriteOnly) || f.write(m_image) != m_image.size())
        return false;
    return f.commit();
}

// 0 is no server, 1 a server whose camera is not connected, 2 a connected camera.
std::optional<int> IndiCamera::cameraStatus() const
{
    if (!m_serverUp)
        return 0;
    return linked() ? 2 : 1;
}

std::optional<bool> IndiCamera::coolerOn() const
{
    if (!linked())
        return std::nullopt;
    if (const IndiProperty *p = property(m_device, QStringLiteral("CCD_COOLER")))
        return p->switchOn(QStringLiteral("COOLER_ON"));
    // A camera without a cooler switch regulates whenever it has a set point.
    return canSetTemperature() ? std::optional<bool>(true) : std::nullopt;
}

bool IndiCamera::setCoolerOn(bool on)
{
    if (!property(m_device, QStringLiteral("CCD_COOLER")))
        return canSetTemperature();
    return sendSwitch(m_device, QStringLiteral("CCD_COOLER"), on ? QStringLiteral("COOLER_ON") : QStringLiteral("COOLER_OFF"));
}

std::optional<double> IndiCamera::temperature() const
{
    // The cache still holds the last reading after a disconnect; this keeps it from being given as
    // current.
    if (!linked())
        return std::nullopt;
    if (const IndiProperty *p = property(m_device, QStringLiteral("CCD_TEMPERATURE")))
        return p->number(QStringLiteral("CCD_TEMPERATURE_VALUE"));
    return std::nullopt;
}

std::optional<double> IndiCamera::coolerPower() const
{
    if (!linked())
        return std::nullopt;
    // Takes the property's first number, whatever its element is called.
    if (const IndiProperty *p = property(m_device, QStringLiteral("CCD_COOLER_POWER")))
        if (!p->numbers.empty())
            return p->numbers.front().second;
    return std::nullopt;
}

bool IndiCamera::setTemperatureSetpoint(double celsius)
{
    if (!sendNumbers(m_device, QStringLiteral("CCD_TEMPERATURE"), {{QStringLiteral("CCD_TEMPERATURE_VALUE"), celsius}}))
        return false;
    // Remembered here because CCD_TEMPERATURE reports the measured value under the same element
    // that takes the set point.
    m_setpoint = celsius;
    return true;
}

// True means that the message was sent, not that the driver accepted it. An element the property
// does not have makes it return before anything is sent.
bool IndiCamera::sendNumbers(const QString &device, const QString &name,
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

bool IndiCamera::sendSwitch(const QString &device, const QString &name, const QString &element)
{
    const INDI::Property p = findProperty(m_client.get(), m_serverUp, device, name, INDI_SWITCH);
    if (!p.isValid())
        return false;
    INDI::PropertySwitch s(p);
    auto *w = s.findWidgetByName(element.toUtf8().constData());
    if (!w)
        return false;
    // Turns all elements off first, so that exactly one is on in the message. The element was
    // looked up before this, so an unknown name leaves the states alone.
    s.reset();
    w->setState(ISS_ON);
    m_client->sendNewSwitch(s);
    return true;
}

} // namespace qor::telescope
