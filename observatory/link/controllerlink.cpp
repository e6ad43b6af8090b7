/*
 * Keeps the console's ConsoleState in step with the observatory's controllers, over one socket per
 * slot, and tells the ConsoleView what changed. Arriving text is cut at ";$" by processTarvData
 * and handed to dispatch, which sends a poll reply's key=value pairs to applyPair and other
 * replies to their handlers. PollControllers sends the requests that are due, and the handshake
 * fills the capability map that decides which slot is asked for what. Several handlers read lamps
 * set by earlier pairs, so the order of pairs matters. A network power switch is read and set over
 * HTTP.
 */
#include "observatory/link/controllerlink.h"
#include "core/windowwaits.h"
#include "core/numbertext.h"

#include "core/fileio.h"
#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "observatory/link/crypto.h"
#include "observatory/link/md5.h"
#include "vur/sexagesimal.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMetaMethod>
#include <QNetworkDatagram>
#include <QTcpSocket>
#include <QUdpSocket>

#include <charconv>
#include <cmath>
#include <optional>

namespace qor::observatory {

using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The leading number of a text, "." as decimal point, 0 when there is none.
double lenient(const QString &text)
{
    // Scans spaces, one sign, digits and an optional fraction, and stops at the first other
    // character. " -12.5abc" gives -12.5, "1e5" gives 1 since exponents are not scanned, and an
    // empty text or a lone sign gives 0. Callers that must tell a bad field from a zero check it
    // with IsSignedDecimal first.
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    if (i < text.size() && text[i] == u'.') {
        ++i;
        while (i < text.size() && text[i].isDigit())
            ++i;
    }
    bool ok = false;
    const double v = text.mid(start, i - start).toDouble(&ok);
    return ok ? v : 0.0;
}

// The shortest decimal text that reads back as the same single-precision value ("." point).
QString shortestSingle(float v)
{
    char buf[48];
    // to_chars writes no terminating zero, so the text's length comes from r.ptr, the end it
    // reports.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, r.ptr - buf);
}

QString signedOneDecimal(double v)
{
    // The sign is taken from the unrounded value, so -0.04 reads "-0.0". signedInteger rounds
    // first and differs there.
    return (v < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::fabs(v), 'f', 1);
}

QString signedInteger(double v)
{
    // Rounding comes before the sign test: -0.4 becomes a zero, which is not below 0, and reads
    // "+0" rather than "-0".
    const double r = std::round(v);
    return (r < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::fabs(r), 'f', 0);
}

// What one capability brings at the handshake: the key announced by the controller and the console
// controls that become usable. The same lists serve ResetCapabilitiesOf to switch those controls
// off again, so both directions stay matched.
struct CapabilityRow {
    const char *key;
    // True: a claim is refused as soon as the capability has any owner, even the same controller.
    // False: the owner may claim it again, and only a claim by another controller is refused.
    bool duplicateOnRepeat;
    std::vector<int> onOff; // cmdTarvOnOff indices
    std::vector<const char *> controls;
};

const std::array<CapabilityRow, kCapabilityCount> &capabilityRows()
{
    // The rows are found by position, with Capability as the index, so their order must stay that
    // of the enumeration. A row moved here alone would enable the wrong controls and record the
    // wrong owner.
    static const std::array<CapabilityRow, kCapabilityCount> rows = {{
        {"manage_roof", true, {}, {"cmdRoofOpenClose(0)", "cmdRoofOpenClose(1)", "cmdRoofStop", "chkRoofForceMovement", "chkRoofPartialOpen", "cmbRoofPartialCount"}},
        {"manage_router", true, {}, {}},
        {"manage_internet", true, {}, {}},
        {"manage_lights", true, {0, 1, 2, 3}, {}},
        {"manage_pc", true, {}, {"cmdPCWakeUp", "cmdPCShutdown"}},
        {"manage_webcams", true, {4, 5, 6, 7}, {}},
        {"manage_vcas", false, {10, 11}, {}},
        {"manage_ipvideo", false, {8, 9, 36}, {}},
        {"manage_fans", true, {12, 13, 14, 15}, {}},
        {"manage_ctrlfan", true, {16, 17}, {}},
        {"manage_thermostat", true, {}, {}},
        {"manage_flatbox", true, {32, 33}, {}},
        {"manage_power_pc", true, {18, 19}, {}},
        {"manage_power_mount", true, {20, 21}, {}},
        {"manage_power_camera", true, {22, 23}, {}},
        {"manage_power_robofocus", true, {24, 25}, {}},
        {"manage_power_allsky", true, {26, 27}, {}},
        {"manage_power_cloudsensor", true, {28, 29}, {}},
        {"manage_power_sqm", true, {30, 31}, {}},
        {"manage_sound", true, {34, 35}, {}},
        {"manage_cw", false, {}, {"cmdCloudWatcherOn", "cmdCloudWatcherOff"}},
        {"manage_cw_alert", false, {}, {}},
        {"manage_wfcst", false, {}, {}},
        {"manage_temphum", false, {}, {}},
        {"manage_hwg", true, {}, {}},
        {"manage_obs_shutdown", true, {}, {"cmdShutdownLaunch"}},
        {"manage_mount", false, {}, {}},
        {"manage_photcell", false, {}, {}},
        {"manage_cap", false, {}, {}},
        {"manage_camera", false, {}, {}},
        {"manage_focuser", false, {}, {}},
        {"manage_guiding", false, {}, {}},
        {"manage_obsprog", false, {}, {}},
    }};
    return rows;
}

QString onOff(int i) { return QStringLiteral("cmdTarvOnOff(%1)").arg(i); }

int16_t strictInt16(const QString &text, bool &ok)
{
    // The 32-bit parse comes first so that a number such as 40000 is seen and refused instead of
    // wrapping. The returned value means nothing when ok is false, so callers must test ok before
    // using it.
    const int v = text.toInt(&ok);
    ok = ok && v >= -32768 && v <= 32767;
    return int16_t(v);
}

// The climate colours of the inside labels (background, text).
std::pair<QRgb, QRgb> temperatureColours(double t)
{
    // A limit belongs to the warmer band: exactly 10 degrees takes the colours of 10 to 20.
    if (t < 0)
        return {qRgb(34, 57, 82), colours::White};
    if (t < 10)
        return {qRgb(56, 93, 138), colours::White};
    if (t < 20)
        return {qRgb(197, 213, 231), colours::Black};
    return {qRgb(255, 203, 203), colours::Black};
}

std::pair<QRgb, QRgb> humidityColours(int h)
{
    // The same four colour pairs as for temperatures, with the steps at 30, 50 and 80 percent; a
    // value on a limit takes the more humid band.
    if (h < 30)
        return {qRgb(34, 57, 82), colours::White};
    if (h < 50)
        return {qRgb(56, 93, 138), colours::White};
    if (h < 80)
        return {qRgb(197, 213, 231), colours::Black};
    return {qRgb(255, 203, 203), colours::Black};
}

// The 32 device keys that the disconnected console shows as undetermined.
constexpr const char *kDeviceKeys[] = {
    "router_state", "roof_state", "lights_state", "pc_state", "ipvideo_state", "webcams_state",
    "vcas_state", "skycalibr_state", "fans_state", "ctrlfan_state", "thermostat_state", "flatbox_state",
    "power_pc_state", "power_mount_state", "power_camera_state", "power_robofocus_state",
    "power_allsky_state", "power_cloudsensor_state", "power_sqm_state", "sound_state", "cw_state",
    "cw_alert_state", "obs_shutdown_state", "obs_shutdown_gsm_state", "obs_shutdown_pwr_state",
    "obs_auto_shutdown_state", "mount_state", "cap_state", "camera_state", "focuser_state",
    "guiding_state", "obsprog_state"};

} // namespace

QString ClientCodeOfAddress(const QString &address)
{
    // Anything but four dot-separated integers gives an empty code, and so does an empty address.
    // login takes an empty code as the reason to give up the connection.
    const QStringList parts = address.split(u'.');
    if (parts.size() != 4)
        return {};
    for (const QString &p : parts)
        if (!core::IsSignedInteger(p))
            return {};
    QString joined;
    // The first part of the address is checked but not used. The other three are padded to three
    // digits and joined: parts 10, 0 and 5 give "010000005".
    for (int i = 1; i < 4; ++i) {
        const QString &p = parts[i];
        const bool negative = p.startsWith(u'-');
        QString digits = p;
        if (digits.startsWith(u'+') || negative)
            digits.remove(0, 1);
        const qlonglong v = digits.toLongLong();
        QString formatted = QString::number(v).rightJustified(3, u'0');
        joined += (negative && v != 0 ? QStringLiteral("-") : QString()) + formatted;
    }
    // Nine digits are reduced to the last eight, so "010000005" becomes "10000005" and the leading
    // digit of the second part is lost.
    return joined.right(8);
}

QStringList PublicAddressServicesFrom(const QString &setting)
{
    QStringList out;
    for (const QString &part : setting.split(u','))
        if (!part.trimmed().isEmpty())
            out << part.trimmed();
    // A setting that is empty or holds nothing but commas and blanks falls back to the built-in
    // list, so the caller does not receive an empty list because of the setting alone.
    return out.isEmpty() ? kPublicAddressServices : out;
}

QString PublicAddressFrom(const QStringList &services, const std::function<QString(const QString &)> &get)
{
    // The services are asked in their order and the first well-formed reply wins; the later ones
    // are then not contacted. When no reply passes the test the result is empty, and
    // ClientCodeOfAddress turns that into an empty code.
    for (const QString &url : services) {
        QString reply = get(url.trimmed()).trimmed();
        if (reply.endsWith(u'\n') || reply.endsWith(u'\r'))
            reply.chop(1);
        const QStringList parts = reply.split(u'.');
        bool good = parts.size() == 4;
        for (const QString &p : parts) {
            bool ok = false;
            const int v = p.toInt(&ok);
            // toInt accepts a leading sign, so signs are refused apart from the 0 to 255 range. An
            // error page or an address of another family fails the four-part test or this one.
            good = good && ok && v >= 0 && v <= 255 && !p.startsWith(u'+') && !p.startsWith(u'-');
        }
        if (good)
            return reply;
    }
    return {};
}

QString MountHoursText(double hours)
{
    // The parts are padded to two digits, so 5.5 hours reads "05h30m00s".
    const vur::SexagesimalParts p = vur::SplitSexagesimal(hours, vur::SexagesimalField::Second, 0, 24);
    return QStringLiteral("%1h%2m%3s")
        .arg(p.whole, 2, 10, QLatin1Char('0'))
        .arg(p.minutes, 2, 10, QLatin1Char('0'))
        .arg(p.seconds, 2, 10, QLatin1Char('0'));
}

QString MountAngleText(double degrees, bool signedValue)
{
    // Signed values (declination, altitude) are split with a limit of 0, unsigned ones (azimuth)
    // with 360. The degrees are padded to at least two digits, so three-digit azimuths keep all
    // their digits.
    const vur::SexagesimalParts p =
        vur::SplitSexagesimal(degrees, vur::SexagesimalField::Second, 0, signedValue ? 0 : 360);
    // The sign comes from the negative flag and not from the whole degrees: half a degree below
    // zero has 0 whole degrees and would otherwise lose its minus.
    const QString sign = !signedValue ? QString() : p.negative ? QStringLiteral("-") : QStringLiteral("+");
    return sign + QStringLiteral("%1°%2'%3\"")
                      .arg(p.whole, 2, 10, QLatin1Char('0'))
                      .arg(p.minutes, 2, 10, QLatin1Char('0'))
                      .arg(p.seconds, 2, 10, QLatin1Char('0'));
}

QString LogLineAt(const QTime &time, const QString &text)
{
    return time.toString(QStringLiteral("HH:mm:ss")) + u' ' + text;
}

QTime RoundTimeToStep(const QTime &time, int stepMinutes)
{
    int h = time.hour(), m = time.minute();
    // A step of 0 or less means no rounding. ClimateTimeLabels passes 0 for a short span and
    // relies on this test, which also keeps the modulo from dividing by zero.
    if (stepMinutes <= 0 || m % stepMinutes == 0)
        return QTime(h, m, time.second());
    // Searches outward minute by minute for the nearest multiple, trying the later side first, so
    // a tie goes up. With a step of 30, minute 15 reaches 30 at d = 15 before 0 is tried.
    for (int d = 1; d <= stepMinutes; ++d) {
        if ((m + d) % stepMinutes == 0) {
            m += d;
            break;
        }
        if (m - d >= 0 && (m - d) % stepMinutes == 0) {
            m -= d;
            break;
        }
    }
    // Rounding up can reach 60: 10:58 with a step of 15 finds 60 at d = 2 and becomes 11:00. Past
    // 23 hours the result wraps to 0, since QTime does not accept hour 24.
    if (m >= 60) {
        m -= 60;
        ++h;
    }
    if (h >= 24)
        h = 0;
    return QTime(h, m, time.second());
}

ChartScale ClimateChartScale(const std::vector<ClimateSample> &samples)
{
    // The limits start crossed so that the first real value replaces both. Values of -1000 mean
    // unknown and are left out, so one sensor's gap does not stretch the scale.
    double lo = 1000, hi = -1000;
    for (const ClimateSample &s : samples)
        for (double v : {s.outside, s.inside})
            if (v > -1000) {
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    ChartScale scale;
    const double range = hi - lo;
    // Without a usable sample the crossed limits give a range of -2000 and a middle of 0, which
    // the first step accepts. The chart then runs from -2 to +2 degrees.
    const double middle = std::floor(lo + range / 2);
    for (int s = 1; s <= 20; ++s) {
        // Takes the smallest whole step s for which the range is at most 3s; the axis then spans
        // 4s in five labels. Samples from 12.3 to 17.8 have a range of 5.5 and a middle of 15, so
        // s = 2 and the labels run +11, +13, +15, +17, +19.
        if (range <= 3.0 * s) {
            scale.bottom = middle - 2 * s;
            scale.top = middle + 2 * s;
            for (int k = 0; k < 5; ++k)
                scale.labels << signedInteger(middle - 2 * s + k * s) + QStringLiteral("°");
            return scale;
        }
    }
    // Reached when the range exceeds 60 degrees: the axis is the raw range and carries no labels.
    scale.bottom = lo;
    scale.top = hi;
    return scale;
}

ControllerLink::ControllerLink(core::ParamStore &params, const core::UiTexts &texts, ConsoleView &view,
                               LinkServices services, QObject *parent)
    : QObject(parent), m_params(params), m_texts(texts), m_view(view), m_services(std::move(services))
{
    // The temperature server speaks UDP and gets neither a connect timer nor login handlers; its
    // entry in m_connectTimers stays unset, which is why CloseControllers tests that pointer. The
    // sockets and timers are children of this object and go with it.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot == kSlotTempServer) {
            auto *udp = new QUdpSocket(this);
            connect(udp, &QUdpSocket::readyRead, this, &ControllerLink::onDatagrams);
            m_sockets[std::size_t(slot)] = udp;
            continue;
        }
        auto *tcp = new QTcpSocket(this);
        m_sockets[std::size_t(slot)] = tcp;
        connect(tcp, &QTcpSocket::readyRead, this, [this, slot] { onReadyRead(slot); });
        auto *timer = new QTimer(this);
        timer->setSingleShot(true);
        m_connectTimers[std::size_t(slot)] = timer;
        connect(timer, &QTimer::timeout, this, [this, slot, tcp] {
            // The timer limits a connection attempt. A socket that did connect in the meantime is
            // left alone, and one still looking up or connecting is aborted.
            if (tcp->state() != QAbstractSocket::ConnectedState)
                tcp->abort();
            // These flags use -1 for yes and 0 for no. Clearing it lets the next pc_state=1 start
            // a new attempt; left at -1, the PC would not be tried again.
            if (slot == kSlotPc)
                m_state.PcConnectInProgress = 0;
        });
        connect(tcp, &QTcpSocket::connected, this, [this, slot] {
            m_connectTimers[std::size_t(slot)]->stop();
            // A piece left by the slot's previous connection never begins this one's replies.
            m_buffers[std::size_t(slot)].clear();
            // The service platform takes requests without a login.
            if (slot == kSlotService)
                return;
            login(slot);
        });
        // Only the PC slot needs this: its attempts start by themselves from a poll reply, and a
        // refused connection must end the attempt at once instead of waiting for the timer.
        connect(tcp, &QTcpSocket::errorOccurred, this, [this, slot](QAbstractSocket::SocketError) {
            if (slot == kSlotPc && m_state.PcConnectInProgress == -1
                && m_sockets[std::size_t(slot)]->state() == QAbstractSocket::UnconnectedState) {
                m_connectTimers[std::size_t(slot)]->stop();
                m_state.PcConnectInProgress = 0;
            }
        });
    }
    // The first tick comes after two seconds at the latest setting made here; from the first tick
    // on, the interval follows the poll setting, and StartPolling sets it from the setting
    // straight away.
    m_pollTimer.setInterval(2000);
    connect(&m_pollTimer, &QTimer::timeout, this, [this] {
        const int interval = std::max<int>(1, m_params.get(IntKey::Tarv_poll_interval)) * 1000;
        // setInterval restarts a running timer, so it is called only when the setting has changed.
        // The setting is raised to at least one second, which keeps a zero from making the timer
        // fire without pause.
        if (m_pollTimer.interval() != interval)
            m_pollTimer.setInterval(interval);
        PollControllers();
        emit pollTicked();
    });
    // The interval is taken from the settings again at each tick, so a changed setting applies
    // from the next tick without restarting the timer elsewhere.
    connect(&m_ippsTimer, &QTimer::timeout, this, [this] {
        m_ippsTimer.setInterval(std::max<int>(1, m_params.get(IntKey::Tarv_ipps_poll_interval)) * 1000);
        ReadIppsOutlets();
    });
    // Separates the two requests to the temperature server: QueryTemperatureServer asks for
    // "inside" and starts this timer, which then asks for "outside". SetConsoleDisconnected stops
    // it.
    m_udpGap.setSingleShot(true);
    m_udpGap.setInterval(500);
    connect(&m_udpGap, &QTimer::timeout, this, [this] { sendToTempServer(QByteArrayLiteral("tarv_cmd_ard_temp;outside;$")); });
}

ControllerLink::~ControllerLink() = default;

QString ControllerLink::text(int n) const { return m_texts.text(n); }

QAbstractSocket *ControllerLink::socket(int slot) const { return m_sockets[std::size_t(slot)]; }

bool ControllerLink::socketConnected(int slot) const
{
    // The temperature slot answers false even when its UDP socket is bound, because it has no
    // connection. The range test comes first, so any slot number, including -1 from the capability
    // map, may be passed.
    return slot >= 0 && slot < kSlotCount && slot != kSlotTempServer
           && m_sockets[std::size_t(slot)]->state() == QAbstractSocket::ConnectedState;
}

bool ControllerLink::send(int slot, const QString &command)
{
    // False means that nothing was sent. A frame that write took only in part counts as not sent
    // as well.
    if (!socketConnected(slot))
        return false;
    // A socket can report the connected state and still refuse the bytes (closed meanwhile by
    // the peer): the caller then logs the frame as not sent.
    const QByteArray bytes = core::encodeWindows1252(command);
    return m_sockets[std::size_t(slot)]->write(bytes) == bytes.size();
}

qint64 ControllerLink::secondsNow() const
{
    // The due times of the poll are compared with this clock, so a service that replaces it
    // governs the whole schedule.
    if (m_services.seconds)
        return m_services.seconds();
    return QDateTime::currentSecsSinceEpoch();
}

void ControllerLink::LogMessage(const QString &message)
{
    // The line goes into the state before the view hears of it, so a view that reads the log back
    // on the call finds it there.
    const QTime t = m_services.now ? m_services.now().time() : QTime::currentTime();
    const QString line = LogLineAt(t, message);
    m_state.log << line;
    m_view.logged(line);
}

void ControllerLink::queueError(int number, const QString &extra)
{
    m_view.queueBox(extra.isEmpty() ? text(number) : text(number) + QStringLiteral("\r\n") + extra);
}

// ---- Arrival and framing ----------------------------------------------------------------

void ControllerLink::onReadyRead(int slot)
{
    QAbstractSocket *s = m_sockets[std::size_t(slot)];
    // What arrives need not be a whole reply, nor just one: TCP keeps no message limits, so the
    // bytes go to the slot's buffer and processTarvData finds the frames.
    const QByteArray bytes = s->readAll();
    if (!bytes.isEmpty())
        processTarvData(slot, core::decodeWindows1252(bytes));
}

void ControllerLink::onDatagrams()
{
    auto *udp = static_cast<QUdpSocket *>(m_sockets[kSlotTempServer]);
    // readyRead is not repeated for datagrams left waiting, so the queue is emptied in one go. The
    // refused ones are read too, since an unread datagram would stay at the head of the queue.
    while (udp->hasPendingDatagrams()) {
        const QNetworkDatagram d = udp->receiveDatagram(kLongestFrame + 1);
        // Only the configured temperature server, and only its temperature replies.
        if (!IsDatagramTarget(d.senderAddress(), m_tempServer) || d.senderPort() != m_tempServerPort)
            continue;
        const QString text = core::decodeWindows1252(d.data());
        if (!text.startsWith(QStringLiteral("tarv_ret_ard_temp;"), Qt::CaseInsensitive))
            continue;
        processTarvData(kSlotTempServer, text);
        // A datagram is a whole message: what it left without a terminator is never joined with
        // the next datagram.
        QString &rest = m_buffers[kSlotTempServer];
        // processTarvData has taken the complete frames out by now; what stays has no terminator.
        // It is logged in part and dropped so that it cannot become the start of the next
        // datagram's text.
        if (!rest.isEmpty()) {
            LogMessage(this->text(7695) + rest.left(200));
            rest.clear();
        }
    }
}

void ControllerLink::processTarvData(int slot, const QString &arrival)
{
    if (slot < 0 || slot >= kSlotCount)
        return;
    // Each slot has its own buffer, so a reply half received from one controller does not mix with
    // another's text.
    QString &buffer = m_buffers[std::size_t(slot)];
    buffer += arrival;
    for (;;) {
        QString &buf = m_buffers[std::size_t(slot)];
        // The two characters ";$" end a frame. The text before them is the reply without its last
        // semicolon: "tarv_msg;abc;$" yields "tarv_msg;abc".
        const qsizetype end = buf.indexOf(QStringLiteral(";$"));
        if (end < 0) {
            // The beginning of a reply waits for its next pieces, as long as it can still end
            // within a frame.
            if (buf.size() > kMaxPendingReply) {
                LogMessage(text(7695) + buf.left(200));
                buf.clear();
            }
            return;
        }
        const QString reply = buf.left(end);
        // The frame leaves the buffer before it is dispatched. Handlers may clear the buffers, as
        // a failed handshake does, or let further text arrive while a question is open, and the
        // frame under way must not be found a second time.
        buf.remove(0, end + 2);
        // Such a frame is complete but too long. It is logged and skipped, and the loop goes on
        // with the next one, so a single long reply does not cost those behind it.
        if (end + 2 > kLongestFrame) {
            LogMessage(text(7695) + reply.left(200));
            continue;
        }
        // A malformed reply ends at the point where the handler threw: what it had already written
        // to the state stays, the reply is logged, and the loop continues with the next frame.
        try {
            dispatch(slot, reply);
        } catch (const ReplyFailure &) {
            LogMessage(text(7695) + reply.left(200));
        } catch (const HandshakeFailed &) {
            // handshake has already logged the reason, cleared this buffer and asked for the
            // disconnection, so there is nothing left to take from the arrival.
            return;
        }
    }
}

void ControllerLink::dispatch(int slot, const QString &reply)
{
    const qsizetype sep = reply.indexOf(u';');
    const QString name = sep < 0 ? reply : reply.left(sep).toLower();
    // fields[0] is the reply's name, so the counts tested by the handlers include it: a reply with
    // one value has two fields.
    const QStringList fields = reply.split(u';');
    auto textAfter = [&](int n) {
        // A message with nothing after its name is treated as malformed. The numbers passed in are
        // the lengths of the names with their semicolon: 9 for "tarv_msg;", 11 for "tarv_error;".
        if (reply.size() <= n)
            throw ReplyFailure{};
        return reply.mid(n);
    };
    if (name == u"tarv_ret_ack") {
        handshake(slot, fields);
    } else if (name == u"tarv_ret_auth_failure") {
        LogMessage(text(7704));
    } else if (name == u"tarv_ret_poll") {
        // "tarv_ret_poll;" takes 14 characters and the shortest pair three, as in "k=v", hence 17.
        // Poll replies that come when the console does not count as connected are ignored.
        if (isConnected() && reply.size() >= 17)
            applyPairs(reply.mid(14));
    } else if (name == u"tarv_ret_mount_location") {
        siteCheck(fields);
    } else if (name == u"tarv_ret_temp_proc") {
        tempProc(reply);
    } else if (name == u"tarv_ret_wfcst_general") {
        forecast(fields);
    } else if (name == u"tarv_ret_temphum_inside") {
        temphumInside(fields);
    } else if (name == u"tarv_ret_ard_temp") {
        ardTemp(fields);
    } else if (name == u"tarv_ret_hwg_values") {
        hwgValues(fields);
    } else if (name == u"tarv_ret_provide_roof_password") {
        roofAuthentication(reply);
    } else if (name == u"tarv_ret_roof_end") {
        // The end of a roof movement gives back the five controls listed below, provided the roof
        // still has an owner and its link is up; after a disconnection they must stay off.
        const int roof = m_state.capabilities[int(Capability::roof)];
        if (roof >= 0 && socketConnected(roof)) {
            for (const char *c : {"cmdRoofOpenClose(0)", "cmdRoofOpenClose(1)", "chkRoofForceMovement",
                                  "chkRoofPartialOpen", "cmbRoofPartialCount"})
                setEnabled(QString::fromLatin1(c), true);
        }
    } else if (name == u"tarv_ret_mount_photcell_state") {
        QString line;
        if (fields.size() == 2) {
            const QString &f = fields[1];
            line = f == u"1"   ? QStringLiteral("La monture n'est pas en parking [faisceau coupé]")
                   : f == u"2" ? QStringLiteral("La monture est en parking [faisceau passant]")
                   : f == u"0" ? QStringLiteral("Erreur durant la récupération de l'état de la cellule")
                               : QStringLiteral("Etat de la cellule inconnu [code incorrect]");
        } else {
            line = QStringLiteral("Etat de la cellule inconnu [erreur de syntaxe]");
        }
        LogMessage(line);
    } else if (name == u"tarv_ret_set_date_from_gps") {
        QString line;
        if (fields.size() == 2) {
            const QString &f = fields[1];
            line = f == u"1"   ? QStringLiteral("La date du contrôleur TARV_SER a bien été mise à jour")
                   : f == u"0" ? QStringLiteral("Erreur lors de la mise à jour de la date de TARV_SER")
                               : QStringLiteral("Retour inconnu après la mise à jour de la datede TARV_SER");
        } else {
            line = QStringLiteral("Retour inconnu après la mise à jour de la datede TARV_SER [erreur de syntaxe]");
        }
        LogMessage(line);
        // Set and announced for a malformed reply too: whoever waits for the answer must be
        // released whatever it said.
        m_state.GpsDateReplyReceived = 1;
        emit gpsDateArrived(slot);
    } else if (name == u"tarv_ret_allsky_status") {
        // A reply with the name alone carries no status, yet it answers its request.
        const bool carriesStatus = fields.size() >= 2;
        try {
            allSkyStatus(fields);
        } catch (const ReplyFailure &) {
            // The signal goes out before the exception is passed on, so a requester is told that
            // its answer came even when the status could not be read. processTarvData then logs
            // the reply.
            emit allSkyStatusArrived(slot, carriesStatus);
            throw;
        }
        emit allSkyStatusArrived(slot, carriesStatus);
    } else if (name == u"tarv_msg") {
        LogMessage(text(7689) + textAfter(9));
    } else if (name == u"tarv_wrn") {
        LogMessage(text(7712) + textAfter(9));
    } else if (name == u"tarv_trigger") {
        triggerEvent(fields);
    } else if (name == u"tarv_error") {
        LogMessage(text(7690) + textAfter(11));
    } else if (name == u"tarv_alert") {
        const QString t = textAfter(11);
        LogMessage(text(7691) + t);
        // Shown once the arrival has been handled, never inside it.
        queueError(7687, t);
    }
    // tarv_ret_allsky_get, tarv_ret_obs_prog and unknown names: nothing.
}

// ---- Handshake ---------------------------------------------------------------------------

void ControllerLink::handshake(int slot, const QStringList &fields)
{
    // Ends a handshake that cannot be accepted: log, box, empty buffer, disconnection, exception.
    // It does not return, so the code after a call may count on the tested condition.
    auto fail = [&](int number, const QString &extra) {
        LogMessage(text(number) + extra);
        queueError(number, extra);
        // The rest of the arrival is dropped; the console disconnects once it has been handled
        // (its cooler, camera and mount steps may ask and wait).
        m_buffers[std::size_t(slot)].clear();
        // With a listener the disconnection is left to it; without one nobody else would close the
        // links, so it is done here.
        if (isSignalConnected(QMetaMethod::fromSignal(&ControllerLink::disconnectRequested)))
            emit disconnectRequested();
        else
            CloseControllers();
        throw HandshakeFailed{};
    };
    int controller = 0;
    // The flags are gathered first and applied only after the whole reply has been read, because
    // controller_id is needed to enter an owner and a later bad item must refuse the reply before
    // any control is enabled.
    std::array<int, kCapabilityCount> flags{};
    const auto &rows = capabilityRows();
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString &item = fields[i];
        const qsizetype eq = item.indexOf(u'=');
        // Items without "=" make the whole handshake fail. The loop starts at 1 because the first
        // field is the reply's name.
        if (eq < 0)
            fail(7709, {});
        const QString key = item.left(eq), value = item.mid(eq + 1);
        bool ok = true;
        if (key == u"controller_id") {
            controller = strictInt16(value, ok);
            if (!ok)
                fail(7709, {});
            // A controller names itself: only the one this socket was opened for.
            if (controller < 1 || controller > 3 || (slot <= kSlotPc && controller != slot + 1))
                fail(7709, {});
            // The count includes the reply's name, so controller 3 sends 13 items and the others
            // 25. A different count fails with the controller's number in the message.
            const int expected = controller == 3 ? 14 : 26;
            if (fields.size() != expected)
                fail(8002, QString::number(controller));
        } else if (key == u"thread_id") {
            value.toInt(&ok);
            if (!ok)
                fail(7709, {});
        } else if (key.startsWith(u"manage_")) {
            // A manage_ key that is not in the table is passed over; it still has to hold "=" and
            // still counts toward the number of fields.
            for (int c = 0; c < kCapabilityCount; ++c) {
                if (key == QLatin1String(rows[std::size_t(c)].key)) {
                    flags[std::size_t(c)] = strictInt16(value, ok);
                    if (!ok)
                        fail(7709, {});
                }
            }
        }
    }
    for (int c = 0; c < kCapabilityCount; ++c) {
        // Only the value 1 claims a capability. 0, other numbers and capabilities not named in the
        // reply leave the map entry and its controls as they are.
        if (flags[std::size_t(c)] != 1)
            continue;
        const CapabilityRow &row = rows[std::size_t(c)];
        const std::int16_t current = m_state.capabilities[std::size_t(c)];
        // With duplicateOnRepeat set, the same controller logging in twice is refused as well. Its
        // old entries must therefore be emptied through ResetCapabilitiesOf before a new login, as
        // ConnectControllerPC does.
        const bool duplicate = row.duplicateOnRepeat ? current >= 0 : (current >= 0 && current != controller - 1);
        if (duplicate)
            fail(7710, QString::fromLatin1(row.key));
        // The owner is stored as the socket index, one below the controller's number, so that
        // PollControllers can compare it with its slot and pass it to send.
        m_state.capabilities[std::size_t(c)] = std::int16_t(controller - 1);
        // When Tarv_allsky_type is not 0 the all-sky switches do not belong to the controller: the
        // capability is recorded, but its buttons are not touched here.
        if (Capability(c) == Capability::vcas && m_params.get(IntKey::Tarv_allsky_type) != 0)
            continue;
        for (int i : row.onOff)
            setEnabled(onOff(i), true);
        for (const char *control : row.controls)
            setEnabled(QString::fromLatin1(control), true);
    }
}

void ControllerLink::ResetCapabilitiesOf(int slot)
{
    // Slots beyond the PC own no entries. The temperature and service slots are ignored instead of
    // being searched for.
    if (slot < kSlotController1 || slot > kSlotPc)
        return;
    // A piece of an old reply must not be completed by the text of the next session.
    m_buffers[std::size_t(slot)].clear();
    const auto &rows = capabilityRows();
    for (int c = 0; c < kCapabilityCount; ++c) {
        if (m_state.capabilities[std::size_t(c)] != slot)
            continue;
        // The entry is freed before the controls are handled, so the all-sky exception below skips
        // the buttons only; the next handshake finds the capability without an owner either way.
        m_state.capabilities[std::size_t(c)] = -1;
        // What the controller's handshake enabled waits for its next handshake (the all-sky
        // switches of a camera without a controller are the connection's, not the handshake's).
        if (Capability(c) == Capability::vcas && m_params.get(IntKey::Tarv_allsky_type) != 0)
            continue;
        const CapabilityRow &row = rows[std::size_t(c)];
        for (int i : row.onOff)
            setEnabled(onOff(i), false);
        for (const char *control : row.controls)
            setEnabled(QString::fromLatin1(control), false);
    }
}

void ControllerLink::ResetCapabilityMap()
{
    // Forgets what the controllers announced and switches their controls off.
    // SetConsoleDisconnected does not do this itself, so the places that take the whole console
    // down call both.
    for (auto &b : m_buffers)
        b.clear();
    m_state.capabilities.fill(-1);
    m_state.RemoteMountDate = -1000;
    for (const char *c : {"cmdRoofOpenClose(0)", "cmdRoofOpenClose(1)", "cmdRoofStop", "chkRoofForceMovement",
                          "chkRoofPartialOpen", "cmbRoofPartialCount", "cmdPCWakeUp", "cmdPCShutdown",
                          "chkPowerLock", "cmbMaintenance", "cmdMaintenance", "cmdCloudWatcherOn",
                          "cmdCloudWatcherOff", "cmdMountInit", "cmdMountConnect", "cmdMountDisconnect",
                          "chkGuidingCalibration"})
        setEnabled(QString::fromLatin1(c), false);
    // Covers the indices named by the handshake table, 0 to 36, whichever controller had enabled
    // them. Buttons that are off already cause no notification, because setEnabled compares first.
    for (int i = 0; i <= 36; ++i)
        setEnabled(onOff(i), false);
    EnableJogControls(false);
    // The four camera pictures emptied, "Non connecté" over each, whatever they showed: the
    // feeds change the pictures and their labels without going through these cells.
    for (const char *label : {"lblWebcamNoImage1", "lblWebcamNoImage2", "lblVideoCameraNoImage", "lblAllSkyNoImage"}) {
        if (qstrcmp(label, "lblVideoCameraNoImage") == 0)
            DeleteVideoImage();
        // The cell is written straight into the state, without setCell: setCell would stay silent
        // if the cell looked the same, while clearPicture has to reach the view in any case.
        Cell c = m_state.cell(QString::fromLatin1(label));
        c.caption = text(7747);
        c.visible = true;
        m_state.cells.insert(QString::fromLatin1(label), c);
        m_view.clearPicture(QString::fromLatin1(label), c.caption);
    }
    m_state.site = {};
    m_state.mountRa = m_state.mountDec = -1000;
    // The value -1000 in both coordinates, with image 0, is how this class tells the marker
    // service that there is no position.
    if (m_services.remoteMountMarker)
        m_services.remoteMountMarker(-1000, -1000, 0);
    ShowMountActivity(0);
    ShowObservationProgramState(-1);
    // Called after the coordinates and the program state have been reset, so a listener that reads
    // them back finds the disconnected values.
    m_view.mountChanged();
}

// ---- Replies handled here ----------------------------------------------------------------

void ControllerLink::siteCheck(const QStringList &fields)
{
    if (fields.size() != 4)
        return;
    // The message counts longitude positive to the east and the state positive to the west, so the
    // sign is turned: 5 degrees east becomes -5, stored as -0.0873 radians.
    const double lonDeg = -lenient(fields[1]);
    const double latDeg = lenient(fields[2]);
    m_state.site.longitude = lonDeg * kPi / 180;
    m_state.site.latitude = latDeg * kPi / 180;
    if (m_services.observerSite) {
        const auto [lon, lat] = m_services.observerSite();
        // One minute of arc in radians, about 0.00029. Smaller differences between the chart's
        // site and the controller's are not worth a question.
        const double arcMinute = 3.14159265359 / 10800;
        if (std::fabs(lon - m_state.site.longitude) > arcMinute || std::fabs(lat - m_state.site.latitude) > arcMinute) {
            if (m_view.askYesNo(text(8143), text(8142))) {
                const QString name = m_params.get(StrKey::Tarv_location);
                // The named location is tried first. If there is no such service or it reports
                // failure, an error box is queued and the site is set from the degrees the
                // controller sent.
                if (!(m_services.selectLocation && m_services.selectLocation(name))) {
                    queueError(8148);
                    if (m_services.setSiteDegrees)
                        m_services.setSiteDegrees(lonDeg, latDeg);
                }
            }
        }
    }
    // The second question is independent of the first and is asked only when the chart does not
    // follow the PC clock. Without the service that tells, it is not asked.
    if (m_services.chartFollowsPcClock && !m_services.chartFollowsPcClock()
        && m_view.askYesNo(text(8145), text(8144)) && m_services.usePcClock)
        m_services.usePcClock();
}

void ControllerLink::roofAuthentication(const QString &reply)
{
    const bool wasPolling = m_pollTimer.isActive();
    // The poll stands still while the user may be typing a password and while the controller waits
    // for the answer. The exits below restore it, and only if it was running on entry.
    m_pollTimer.stop();
    auto restorePoll = [this, wasPolling] {
        if (wasPolling)
            m_pollTimer.start();
    };
    // Position 31 follows "tarv_ret_provide_roof_password;" and holds the number of the
    // controller, counted from 1. A digit outside 1 to kSlotCount, or none, is logged and not
    // answered.
    const int n = reply.size() > 31 && reply[31].isDigit() ? reply[31].digitValue() : 0;
    if (n < 1 || n > kSlotCount) {
        // A request naming no socket cannot be answered.
        LogMessage(text(7695) + reply);
        restorePoll();
        return;
    }
    QString password = m_services.roofPassword ? m_services.roofPassword() : QString();
    if (password.isEmpty())
        password = m_view.askPassword(text(7727), text(7726));
    // A cancelled box still gets an answer, so that the controller is not left waiting. The fixed
    // text is sent as it is, without being combined with the client code.
    if (password.isEmpty())
        password = QStringLiteral("xxx");
    QString token;
    if (password == u"xxx") {
        token = password;
    } else {
        // The code depends on the link it is sent over, because on a local network it comes from
        // that socket's own address. If it cannot be formed, an error is queued and an empty token
        // goes out.
        const QString code = ClientCode(n - 1);
        if (code.isEmpty())
            queueError(7703);
        else
            token = XorToDecimalToken(code, password);
    }
    // The answer goes to the controller named in the request, which need not be the slot the
    // request came in on.
    send(n - 1, QStringLiteral("tarv_roof_auth;") + token + QStringLiteral(";$"));
    // The poll resumes after the controller had time to take the answer.
    if (wasPolling)
        QTimer::singleShot(300, this, restorePoll);
}

void ControllerLink::triggerEvent(const QStringList &fields)
{
    // The shortest event has three fields: the name, the code and one value.
    if (fields.size() < 3)
        return;
    const QString &code = fields[1];
    const qsizetype count = fields.size();
    const QString prefix = text(7689);
    // Each code demands its exact number of fields, counted with the name. An event whose text
    // contains a semicolon has one too many and is dropped without a log line.
    auto needs = [&](int n) { return count == n; };
    if (code == u"0" && needs(3)) {
        LogMessage(prefix + fields[2]);
    } else if (code == u"1" && needs(4)) {
        LogMessage(prefix + QStringLiteral("Image ") + fields[2]
                   + (fields[3] == u"1" ? QStringLiteral(" sauvée dans le dossier partagé")
                                        : QStringLiteral(" sauvée dans le dossier local")));
    } else if (code == u"2" && needs(3)) {
        if (fields[2] == u"1") {
            LogMessage(prefix + QStringLiteral("Refroidissement de la caméra terminé"));
        } else {
            LogMessage(prefix + QStringLiteral("Réchauffement de la caméra terminé"));
            // Set to -1, meaning yes, once the warm-up has ended, so that a procedure waiting for
            // it can go on. The end of a cool-down leaves it alone.
            m_state.CameraWarmUpDone = -1;
        }
    } else if (code == u"3" && needs(3)) {
        LogMessage(prefix + (fields[2] == u"1" ? QStringLiteral("Calibration sur le ciel terminée avec succès")
                                               : QStringLiteral("La calibration sur le ciel a échoué")));
        // A calibration or focusing run gives the jog controls back when it ends, whether it
        // succeeded or not.
        EnableJogControls(true);
    } else if (code == u"4" && needs(3)) {
        LogMessage(prefix + (fields[2] == u"1" ? QStringLiteral("Focalisation réalisée avec succès")
                                               : QStringLiteral("La focalisation a échoué")));
        EnableJogControls(true);
    } else if (code == u"5" && needs(3)) {
        const QString &f = fields[2];
        // "-1" stands for a stopped exposure or series and "1" for a single one; other values are
        // put into the message as the number of exposures of the series.
        LogMessage(prefix + (f == u"-1"  ? QStringLiteral("Pose ou série de pose arrêtée")
                             : f == u"1" ? QStringLiteral("Pose unique terminée")
                                         : QStringLiteral("Série de ") + f + QStringLiteral(" poses terminée")));
    } else if (code == u"6" && needs(4)) {
        // The values are put into the line as the controller wrote them, without conversion, so
        // their decimal sign is the controller's.
        LogMessage(prefix + QStringLiteral("Ajustement Focuser, T = ") + fields[2] + QStringLiteral("°C, F = ") + fields[3]);
    } else if (code == u"7" && needs(5)) {
        const QString kind = fields[3] == u"2"   ? QStringLiteral("Warning")
                             : fields[3] == u"3" ? QStringLiteral("Error")
                                                 : QStringLiteral("Message");
        LogMessage(text(8439) + fields[2] + QStringLiteral("] ") + kind + QStringLiteral(": ") + fields[4]);
    }
}

void ControllerLink::allSkyStatus(const QStringList &fields)
{
    if (fields.size() < 2)
        return;
    AllSkyCameraStatus &s = m_state.allSky;
    const QString &w = fields[1];
    // Values that are not 16-bit integers end the reply with ReplyFailure. Members assigned before
    // that point keep their new values.
    auto toInt = [](const QString &t) {
        bool ok = false;
        const std::int16_t v = strictInt16(t, ok);
        if (!ok)
            throw ReplyFailure{};
        return v;
    };
    static const QStringList words = {QStringLiteral("idle"),    QStringLiteral("started"), QStringLiteral("ready"),
                                      QStringLiteral("busy"),    QStringLiteral("stopped"), QStringLiteral("cleared"),
                                      QStringLiteral("transfer"), QStringLiteral("failure"), QStringLiteral("error")};
    // The state is the word's position counted from 1, so "idle" is 1, "ready" is 3 and "error" is
    // 9; an unknown word gives 0. The order of the list is therefore part of the meaning of State.
    const int state = int(words.indexOf(w)) + 1;
    s.State = std::int16_t(state);
    // "ready" must bring a file, a code, a message and two numbers, seven fields in all. With
    // another count it is turned into state 9 with code 8, so nobody takes up a file that was not
    // named.
    if (state == 3) {
        if (fields.size() == 7) {
            s.File = fields[2];
            s.Code = toInt(fields[3]);
            s.Message = fields[4];
            s.Single = toInt(fields[5]);
            s.Loop = toInt(fields[6]);
        } else {
            s.State = 9;
            s.Code = 8;
        }
    } else if (state == 8 || state == 9) {
        if (fields.size() == 3) {
            s.Code = toInt(fields[2]);
        } else {
            // A "failure" without its code is raised to "error", and both then carry code 8, the
            // same pair as for an incomplete "ready".
            if (state == 8)
                s.State = 9;
            s.Code = 8;
        }
    }
}

// ---- Climate -----------------------------------------------------------------------------

void ControllerLink::ShowIndoorClimate(double t, int h, double d, int mode)
{
    // A non-zero setting means the temperature comes from a server. A valid temperature that
    // arrives along with humidity (mode 0) is then ignored, and only the server's own readings
    // (mode -1) are shown.
    const bool fromServer = m_params.get(IntKey::Tarv_temps_from_server) != 0;
    if (t > 100 || t <= -1000) {
        // Two values mean no temperature: -1000 shows it as unknown, while -1001 leaves the cell
        // and the stored value as they are, for callers that have nothing to say about it.
        if (t != -1001) {
            m_state.ObservatoryTemperature = -1000;
            setCell(QStringLiteral("lblObservatoryTemp1"), {QStringLiteral(" ?"), colours::PaleGrey, colours::Black, {}});
        }
    } else if (!fromServer || mode == -1) {
        m_state.ObservatoryTemperature = t;
        const auto [back, fore] = temperatureColours(t);
        // Server readings keep one decimal, and those of the combined sensor are shown as whole
        // degrees: 12.34 reads "+12.3" in the first case, 12 reads "+12" in the second.
        const QString value = mode == -1 ? signedOneDecimal(t) : signedInteger(t);
        setCell(QStringLiteral("lblObservatoryTemp1"), {u' ' + value + QStringLiteral(" °C"), back, fore, {}});
    }
    // In mode -1 the caller knows the temperature only. Its other two arguments are placeholders,
    // and going on would wipe the humidity and dew point shown.
    if (mode == -1)
        return;
    // Values outside 0 to 100 are taken as unknown and stored as -1, the same mark the climate
    // chart's samples use.
    if (h >= 0 && h <= 100) {
        m_state.ObservatoryHumidity = std::int16_t(h);
        const auto [back, fore] = humidityColours(h);
        setCell(QStringLiteral("lblObservatoryHumidity1"), {u' ' + QString::number(h) + u'%', back, fore, {}});
    } else {
        m_state.ObservatoryHumidity = -1;
        setCell(QStringLiteral("lblObservatoryHumidity1"), {QStringLiteral(" ?"), colours::PaleGrey, colours::Black, {}});
    }
    if (d > 100 || d <= -1000)
        setCell(QStringLiteral("lblObservatoryDewPoint1"), {QStringLiteral(" ?"), colours::PaleGrey, colours::Black, {}});
    else
        setCell(QStringLiteral("lblObservatoryDewPoint1"),
                {u' ' + signedOneDecimal(d) + QStringLiteral(" °C"), qRgb(128, 128, 128), colours::White, {}});
}

void ControllerLink::ClearForecastLabels()
{
    // Cells 0 to 7 hold the forecast figures and 8 to 15 the hours beneath them. Only the first
    // eight carry a colour and a tool tip that depend on the forecast, so only they are reset to
    // pale grey.
    for (int i = 0; i < 16; ++i) {
        const QString name = QStringLiteral("lblWfcst(%1)").arg(i);
        Cell c = m_state.cell(name);
        c.caption.clear();
        if (i < 8) {
            c.back = colours::PaleGrey;
            c.tip.clear();
        }
        setCell(name, c);
    }
}

void ControllerLink::tempProc(const QString &reply)
{
    // "tarv_ret_temp_proc;" takes 19 characters, and the shortest content is three, such as "1;5".
    // Shorter replies are ignored without a log line.
    if (reply.size() <= 21)
        return;
    const QStringList f = reply.mid(19).split(u';');
    if (f.size() != 2)
        return;
    const float limit1 = m_params.get(SngKey::Tarv_temp_proc_limit1), limit2 = m_params.get(SngKey::Tarv_temp_proc_limit2);
    // A value equal to a limit belongs to the higher band. Controller values are narrowed to
    // single precision before the call, so that they compare evenly with the single-precision
    // limits.
    auto coloursFor = [&](double v) -> std::pair<QRgb, QRgb> {
        if (v < limit1)
            return {colours::LightGreen, colours::Black};
        if (v < limit2)
            return {colours::Yellow, colours::Black};
        return {colours::LightRed, colours::White};
    };
    const QString &source = f[0], &value = f[1];
    if (source == u"1" || source == u"2") {
        if (!core::IsSignedDecimal(value)) {
            // A value that is no number marks both controllers' labels, whichever of them sent it,
            // and keeps their colours.
            for (const char *l : {"lblInfoController1", "lblInfoController2"}) {
                Cell c = m_state.cell(QString::fromLatin1(l));
                c.caption = text(7866);
                setCell(QString::fromLatin1(l), c);
            }
            return;
        }
        const QString caption = value + QStringLiteral(" °C");
        const auto [back, fore] = coloursFor(float(lenient(value)));
        const QString label = source == u"1" ? QStringLiteral("lblInfoController1") : QStringLiteral("lblInfoController2");
        // The label is rewritten only when its caption changes, so colours given by another
        // writer, such as the power switch, stay until then. OptionsApplied resets the captions,
        // which makes the next reply apply changed limits.
        if (m_state.cell(label).caption != caption)
            setCell(label, {caption, back, fore, {}});
    } else if (source == u"3") {
        if (value.contains(QStringLiteral("Error"))) {
            setCell(QStringLiteral("lblInfoControllerPC"), {QStringLiteral("---"), colours::PaleGrey, colours::White, {}});
            return;
        }
        // The PC sends temperature and load in turn, separated by "/". A last value without a
        // partner is ignored by the integer division, and a text with no complete pair is a
        // failure.
        const QStringList parts = value.split(u'/');
        const int pairs = int(parts.size() / 2);
        if (pairs == 0)
            throw ReplyFailure{};
        double highest = -1000, sum = 0;
        for (int i = 0; i < pairs; ++i) {
            bool ok1 = false, ok2 = false;
            const double t = parts[2 * i].toDouble(&ok1);
            const double load = parts[2 * i + 1].toDouble(&ok2);
            if (!ok1 || !ok2)
                throw ReplyFailure{};
            highest = std::max(highest, t);
            sum += load;
        }
        // Shows the highest temperature and the mean load: "45/10/52/30" gives two pairs and reads
        // "52 °C / 20%". The colour follows the highest temperature, not the load.
        const QString caption = QString::number(std::round(highest), 'f', 0) + QStringLiteral(" °C / ")
                                + QString::number(std::round(sum / pairs), 'f', 0) + u'%';
        const auto [back, fore] = coloursFor(highest);
        if (m_state.cell(QStringLiteral("lblInfoControllerPC")).caption != caption)
            setCell(QStringLiteral("lblInfoControllerPC"), {caption, back, fore, {}});
    }
}

void ControllerLink::temphumInside(const QStringList &f)
{
    if (f.size() == 5) {
        if (f[2] == u"error") {
            // The sensor's owner is removed from the map, so PollControllers stops asking for
            // these values until a handshake claims the capability again.
            m_state.capabilities[int(Capability::temphum)] = -1;
        } else if (core::IsSignedInteger(f[2]) && core::IsSignedInteger(f[3]) && core::IsSignedDecimal(f[4])) {
            bool ok1 = false, ok2 = false;
            const std::int16_t t = strictInt16(f[2], ok1), h = strictInt16(f[3], ok2);
            // A number with the right form but outside 16 bits ends the reply as malformed instead
            // of being shown as unknown.
            if (!ok1 || !ok2)
                throw ReplyFailure{};
            ShowIndoorClimate(t, h, lenient(f[4]), 0);
            return;
        }
    }
    // Reached for a wrong number of fields, an error report or fields that are not numbers: the
    // temperature, humidity and dew point are shown as unknown.
    ShowIndoorClimate(-1000, -1, -1000, 0);
}

void ControllerLink::ardTemp(const QStringList &f)
{
    if (f.size() != 3 || !core::IsSignedDecimal(f[2]))
        return;
    if (f[1] == u"inside") {
        // The temperature server gives no humidity. Mode -1 keeps the two placeholder values from
        // reaching the screen.
        ShowIndoorClimate(lenient(f[2]), -1, -1000, -1);
    } else if (f[1] == u"outside") {
        const double t = lenient(f[2]);
        // The reading is stored as well as shown, because the chart samples and the cloud log take
        // the outside temperature from the state and not from the label.
        m_state.OutsideTemperature = t;
        setCell(QStringLiteral("lblCwTemperature1"), {u' ' + signedOneDecimal(t) + QStringLiteral(" °C"),
                                                      temperatureColours(t).first, temperatureColours(t).second, {}});
    }
}

void ControllerLink::hwgValues(const QStringList &f)
{
    // These replies count only with setting 2, the one under which PollControllers asks for them.
    // A late answer after a change of setting is thus ignored.
    if (m_params.get(IntKey::Tarv_temps_from_server) != 2 || f.size() != 4)
        return;
    if (core::IsSignedDecimal(f[2]))
        ShowIndoorClimate(lenient(f[2]), -1, -1000, -1);
    else if (f[2] == u"error")
        ShowIndoorClimate(-1000, -1, -1000, -1);
    // Any value of -1000 or less becomes exactly -1000, the mark tested elsewhere for an unknown
    // temperature.
    auto outside = [this](double t) {
        m_state.OutsideTemperature = t <= -1000 ? -1000 : t;
        if (t <= -1000)
            setCell(QStringLiteral("lblCwTemperature1"), {QStringLiteral(" ?"), colours::PaleGrey, colours::Black, {}});
        else
            setCell(QStringLiteral("lblCwTemperature1"), {u' ' + signedOneDecimal(t) + QStringLiteral(" °C"),
                                                          temperatureColours(t).first, temperatureColours(t).second, {}});
    };
    // Each of the two sensors is judged by its own field, so an error on one does not hide the
    // other. A field that is neither a number nor "error" leaves the last reading in place.
    if (core::IsSignedDecimal(f[3]))
        outside(lenient(f[3]));
    else if (f[3] == u"error")
        outside(-1000);
}

void ControllerLink::forecast(const QStringList &f)
{
    // The labels are emptied before the reply is checked, so an incomplete forecast shows blanks
    // and not the figures of the previous one.
    ClearForecastLabels();
    // Eleven fields are the name, one more, the count and eight blocks. Another count, or a figure
    // other than 8 in the third field, leaves the cleared labels.
    if (f.size() != 11 || f[0] != u"tarv_ret_wfcst_general" || !core::IsSignedInteger(f[2]) || f[2].toInt() != 8)
        return;
    for (int k = 1; k <= 8; ++k) {
        const QStringList g = f[k + 2].split(u'*');
        // A block must have twelve parts separated by "*". A faulty block leaves its own two cells
        // blank and the rest are still shown.
        if (g.size() != 12)
            continue;
        bool ok = false;
        const std::int16_t n = strictInt16(g[5], ok);
        if (!ok)
            throw ReplyFailure{};
        // The figure shown in the cell also picks the colour, from green at 0 through blue, yellow
        // and orange to red from 40 on; negative values fall into the blue band.
        const QRgb back = n == 0 ? qRgb(192, 255, 192)
                          : n < 10 ? qRgb(192, 255, 255)
                          : n < 20 ? qRgb(255, 255, 192)
                          : n < 40 ? qRgb(255, 224, 192)
                                   : qRgb(255, 192, 192);
        // The separator ". " would split the text into lines in InfoPopupText, so any field
        // holding a point followed by a space starts a new line in the pop-up.
        const QString tip = g[1] + QStringLiteral(": ") + g[6] + QStringLiteral(" (") + g[7] + QStringLiteral("), T=") + g[2]
                            + QStringLiteral("°C, P=") + g[3] + QStringLiteral("hPa, H=") + g[4] + QStringLiteral("%, Wind=")
                            + g[8] + QStringLiteral("km/h (") + g[9] + QStringLiteral("°), Rain=") + g[10]
                            + QStringLiteral("mm, Snow=") + g[11] + QStringLiteral("mm");
        const QString cellName = QStringLiteral("lblWfcst(%1)").arg(k - 1);
        Cell c = m_state.cell(cellName);
        c.caption = QString::number(n);
        c.back = back;
        c.tip = tip;
        setCell(cellName, c);
        const QString hourName = QStringLiteral("lblWfcst(%1)").arg(k + 7);
        Cell h = m_state.cell(hourName);
        // Takes characters 11 and 12 of the block's time, which hold the hour in a text of the
        // form "yyyy-MM-dd HH:mm". A shorter text gives an empty label.
        h.caption = g[1].mid(11, 2);
        setCell(hourName, h);
    }
}

// ---- Painting helpers --------------------------------------------------------------------

bool ControllerLink::setLamp(int n, LampState s, const QString &tip)
{
    // The result says whether the image changed, and callers use it to switch buttons on the
    // transition only. With an unchanged image the new tip is dropped too; setLampAlways is there
    // for the cases where the tip must follow.
    if (m_state.lamps[std::size_t(n)] == s)
        return false;
    m_state.lamps[std::size_t(n)] = s;
    // A null tip means keep the old one. An empty but non-null text would clear it.
    if (!tip.isNull())
        m_state.lampTips[std::size_t(n)] = tip;
    m_view.repaintLamp(n);
    return true;
}

void ControllerLink::showLamp(int n, LampState s, const QString &tip)
{
    // Unlike the other two setters it accepts any number and ignores those outside 1 to 40; those
    // index the array directly and rely on their callers for the range.
    if (n < 1 || n > kLampCount)
        return;
    m_state.lamps[std::size_t(n)] = s;
    if (!tip.isNull())
        m_state.lampTips[std::size_t(n)] = tip;
    m_view.repaintLamp(n);
}

void ControllerLink::setLampAlways(int n, LampState s, const QString &tip)
{
    // Writes image and tip without comparing, and repaints each time. Grey lamps need it where the
    // image may be grey already but with another explanation.
    m_state.lamps[std::size_t(n)] = s;
    m_state.lampTips[std::size_t(n)] = tip;
    m_view.repaintLamp(n);
}

void ControllerLink::setCell(const QString &name, const Cell &cell)
{
    // An equal cell causes no notification, so handlers may write the same values at each poll
    // without making the view repaint. Cells not yet present are inserted and announced.
    auto it = m_state.cells.find(name);
    if (it != m_state.cells.end() && *it == cell)
        return;
    m_state.cells.insert(name, cell);
    m_view.cellChanged(name);
}

void ControllerLink::setEnabled(const QString &control, bool on)
{
    // A control that was never set counts as changed even when on is false, so the view hears of
    // the first "off" as well. Afterwards only real changes are passed on.
    auto it = m_state.enabled.find(control);
    if (it != m_state.enabled.end() && *it == on)
        return;
    m_state.enabled.insert(control, on);
    m_view.controlEnabled(control, on);
}

void ControllerLink::EnableJogControls(bool on)
{
    // Eight directions and a centre button would be nine; the loop covers the indices 0 to 8
    // together with the step fields and the calibration jump, so these are switched as one group.
    for (int i = 0; i <= 8; ++i)
        setEnabled(QStringLiteral("cmdJog(%1)").arg(i), on);
    for (const char *c : {"txtJog", "cmbJog", "cmdGotoCalibr"})
        setEnabled(QString::fromLatin1(c), on);
}

void ControllerLink::ShowMountActivity(int code)
{
    // The code is the row's position. A row has either a fixed caption or, where that is null, the
    // number of a translated text; the colours are given as background, then text.
    static const struct {
        int textNumber;
        const char *caption;
        QRgb back, fore;
    } rows[] = {{0, "", qRgb(224, 224, 224), colours::Black},   {8113, nullptr, qRgb(255, 0, 0), colours::White},
                {0, "Parking", qRgb(128, 255, 255), colours::Black}, {8114, nullptr, qRgb(0, 255, 0), colours::Black},
                {8115, nullptr, qRgb(255, 255, 192), colours::Black}, {8116, nullptr, qRgb(255, 192, 192), colours::Black}};
    // Codes outside the table leave the label as it was.
    if (code < 0 || code > 5)
        return;
    const auto &r = rows[code];
    setCell(QStringLiteral("lblMountActivity"),
            {r.caption ? QString::fromUtf8(r.caption) : text(r.textNumber), r.back, r.fore, {}});
}

void ControllerLink::setRoofIndicator(QRgb fill, const QString &caption, const QString &tip)
{
    // The text colour follows from the fill: white on light red, black otherwise. Callers choose
    // the fill only.
    setCell(QStringLiteral("lblRoof"), {caption, fill, fill == colours::LightRed ? colours::White : colours::Black, tip});
}

void ControllerLink::setPcIndicator(QRgb fill, const QString &caption, const QString &tip)
{
    setCell(QStringLiteral("lblPC"), {caption, fill, fill == colours::LightRed ? colours::White : colours::Black, tip});
}

// ---- Status pairs ------------------------------------------------------------------------

void ControllerLink::ApplyStatusPairs(const QString &pairs)
{
    try {
        // For the pairs this class makes up itself, such as "controller_state_1=0". They arrive
        // outside processTarvData, so the failure a handler may throw has to be caught here.
        applyPairs(pairs);
    } catch (const ReplyFailure &) {
        LogMessage(text(7695) + pairs.left(200));
    }
}

void ControllerLink::applyPairs(const QString &pairs)
{
    // An empty status has no pair at all: said as such, not as one malformed pair.
    if (pairs.isEmpty()) {
        LogMessage(text(7692));
        return;
    }
    const QStringList parts = pairs.split(u';');
    // Shared by the pairs of one reply. mountState sets it once it has shown a coordinate, and
    // programState then leaves the mount's labels alone, so mount_state has to come before
    // obsprog_state to take precedence.
    bool mountInReply = false;
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(u'=');
        // A part without "=" is logged and skipped, and the remaining pairs are still applied.
        if (eq < 0) {
            LogMessage(text(7693) + part);
            continue;
        }
        applyPair(part.left(eq), part.mid(eq + 1), mountInReply);
    }
}

void ControllerLink::powerOutlet(int lamp, const QString &value, const QString &on, const QString &off,
                                 const QString &unknown, LampState offState)
{
    // A single "1" is on, "?" or a text of another length is unknown, and any other single
    // character is off. The off image is passed in, since an unpowered outlet is not alarming for
    // all devices.
    if (value.size() != 1 || value == u"?")
        setLamp(lamp, LampGrey, unknown);
    else if (value == u"1")
        setLamp(lamp, LampGreen, on);
    else
        setLamp(lamp, offState, off);
}

void ControllerLink::applyPair(const QString &key, const QString &value, bool &mountInReply)
{
    // Controllers.
    static const QString controllerKeys[3] = {QStringLiteral("controller_state_1"), QStringLiteral("controller_state_2"),
                                              QStringLiteral("controller_state_3")};
    for (int c = 0; c < 3; ++c) {
        if (key != controllerKeys[c])
            continue;
        // The heartbeat mark is hidden when a controller stops answering; the view is told only if
        // it was visible.
        auto hide = [&] {
            if (m_state.heartbeat[std::size_t(c)]) {
                m_state.heartbeat[std::size_t(c)] = false;
                m_view.heartbeatChanged(c);
            }
        };
        if (value == u"1") {
            // Each reply with "1" turns the mark over, so it blinks at the pace of the replies and
            // stands still when they stop.
            m_state.heartbeat[std::size_t(c)] = !m_state.heartbeat[std::size_t(c)];
            m_view.heartbeatChanged(c);
            if (setLamp(c + 1, LampGreen) && c == 2)
                m_state.TempProcDue = -1;
        } else if (value == u"0") {
            hide();
            setLamp(c + 1, LampRed);
        } else if (value == u"?") {
            hide();
            setLamp(c + 1, LampGrey);
        }
        return;
    }
    if (key == u"router_state") {
        if (value == u"?" || value.size() != 1) {
            // The text beside the lamp is written only when the lamp changes. This keeps a text
            // put there by another part, such as the power switch, from being rewritten at each
            // poll.
            if (setLamp(4, LampGrey, QStringLiteral("L'état du routeur n'est pas déterminé")))
                setCell(QStringLiteral("lblInfoRouter"), {QStringLiteral("---"), colours::PaleGrey, colours::Black, {}});
        } else if (value == u"1") {
            if (setLamp(4, LampGreen, QStringLiteral("Le routeur est accessible")))
                setCell(QStringLiteral("lblInfoRouter"), {text(7886), colours::DarkGreen, colours::Black, {}});
        } else if (setLamp(4, LampRed, QStringLiteral("Le routeur est inaccessible"))) {
            setCell(QStringLiteral("lblInfoRouter"), {QStringLiteral("---"), colours::PaleGrey, colours::Black, {}});
        }
        return;
    }
    if (key == u"roof_state") {
        // The value must be exactly six digits. Anything else shows both the roof and the
        // telescope as unknown, and the lamp is set unconditionally so that its tip says so.
        bool digits = value.size() == 6;
        for (QChar ch : value)
            digits = digits && ch.isDigit();
        if (!digits) {
            setRoofIndicator(colours::Grey, QStringLiteral("?"), QStringLiteral("L'état du toit n'est pas déterminé"));
            setLampAlways(6, LampGrey, QStringLiteral("L'état du télescope n'est pas déterminé"));
            return;
        }
        // The flags count from 1. As the cases below use them, 1 and 2 are the closed and open
        // contacts, 3 and 4 together the parking position, 5 the closing and 6 the opening
        // movement.
        auto flag = [&](int k) { return value[k - 1] == u'1'; };
        bool open = false;
        // Contradictions are tested first, then a movement with a contact still active, then the
        // plain states. The order matters: "010001" has contact 2 and movement 6 and must read as
        // arriving, not simply as open.
        if (flag(1) && flag(2))
            setRoofIndicator(colours::LightRed, QStringLiteral("Capteurs HS"), QStringLiteral("Les 2 capteurs d'ouverture et de fermeture sont activés"));
        else if (flag(5) && flag(6))
            setRoofIndicator(colours::LightRed, QStringLiteral("Double mvt"), QStringLiteral("Les 2 mouvements d'ouverture et de fermeture du toit sont activés"));
        else if (flag(2) && flag(6))
            setRoofIndicator(colours::LightOrange, QStringLiteral("Arrivée ouv."), QStringLiteral("Le toit est en ouverture alors que la fin de course d'ouverture est atteinte"));
        else if (flag(2) && flag(5))
            setRoofIndicator(colours::LightOrange, QStringLiteral("Départ ferm."), QStringLiteral("Le toit est en fermeture alors que la fin de course d'ouverture est encore activée"));
        else if (flag(1) && flag(6))
            setRoofIndicator(colours::LightOrange, QStringLiteral("Départ ouv."), QStringLiteral("Le toit est en ouverture alors que la fin de course de fermeture est encore activée"));
        else if (flag(1) && flag(5))
            setRoofIndicator(colours::LightOrange, QStringLiteral("Arrivée ferm."), QStringLiteral("Le toit est en fermeture alors que la fin de course de fermeture est atteinte"));
        else if (flag(2)) {
            setRoofIndicator(colours::LightGreen, QStringLiteral("Ouvert"), QStringLiteral("Le toit est ouvert"));
            // Set only for a roof that is open and still. The telescope lamp below uses it to tell
            // an unparked telescope under an open roof from one under a roof that is not fully
            // open.
            open = true;
        } else if (flag(1))
            setRoofIndicator(colours::Yellow, QStringLiteral("Fermé"), QStringLiteral("Le toit est fermé"));
        else if (flag(6))
            setRoofIndicator(colours::Yellow, QStringLiteral("Ouverture..."), QStringLiteral("Le toit est en cours d'ouverture"));
        else if (flag(5))
            setRoofIndicator(colours::Yellow, QStringLiteral("Fermeture..."), QStringLiteral("Le toit est en cours de fermeture"));
        else
            setRoofIndicator(colours::LightRed, QStringLiteral("Entrouvert"), QStringLiteral("Le toit n'est ni ouvert ni fermé et n'est pas en mouvement"));
        // Both parking flags are needed. "001100" shows a parked telescope (green) and, with no
        // contact and no movement, a roof standing half open; "010000" gives an open roof and a
        // yellow lamp.
        if (flag(3) && flag(4))
            setLamp(6, LampGreen, QStringLiteral("Le télescope est en mode Parking"));
        else
            setLamp(6, open ? LampYellow : LampRed, QStringLiteral("Le télescope n'est pas en mode Parking"));
        return;
    }
    if (key == u"pc_state") {
        if (value == u"1") {
            setPcIndicator(colours::LightGreen, QStringLiteral("En marche"), QStringLiteral("Le PC fonctionne correctement"));
            // A running PC is connected from here: its controller is started only when the two
            // other links are up, the setting allows it and no attempt is under way. The last test
            // keeps each poll from aborting the attempt before it.
            if (!socketConnected(kSlotPc) && socketConnected(kSlotController1) && socketConnected(kSlotController2)
                && m_params.get(IntKey::Tarv_controllerpc_enabled) == 1 && m_state.PcConnectInProgress == 0)
                ConnectControllerPC();
        } else if (value == u"2") {
            setPcIndicator(colours::Grey, QStringLiteral("Arrêt..."), QStringLiteral("Le PC est en cours d'arrêt"));
        } else if (value == u"3") {
            setPcIndicator(colours::Grey, QStringLiteral("Démarrage..."), QStringLiteral("Le PC est en cours de démarrage"));
        } else if (value.size() == 1 && value != u"?") {
            setPcIndicator(colours::Yellow, QStringLiteral("Arrêté"), QStringLiteral("Le PC n'est pas accessible"));
        } else {
            setPcIndicator(colours::Grey, QStringLiteral("?"), QStringLiteral("L'état du PC n'est pas déterminé"));
        }
        return;
    }
    // Two-flag devices.
    struct TwoFlag {
        // Two devices in a two-character value, the first for lamp1 and the second for lamp2. Both
        // share the image for "on", while "off" is dark green.
        const char *key;
        int lamp1, lamp2;
        LampState on;
        const char *on1, *off1, *unknown1, *on2, *off2, *unknown2;
    };
    static const TwoFlag twoFlags[] = {
        {"lights_state", 7, 8, LampYellow, "La lumière blanche est allumée", "La lumière blanche est éteinte",
         "L'état de la lumière blanche n'est pas déterminé", "La lumière rouge est allumée", "La lumière rouge est éteinte",
         "L'état de la lumière rouge n'est pas déterminé"},
        {"webcams_state", 9, 10, LampGreen, "La webcam 1 est en marche", "La webcam 1 est arrêtée",
         "L'état de la webcam 1 n'est pas déterminé", "La webcam 2 est en marche", "La webcam 2 est arrêtée",
         "L'état de la webcam 2 n'est pas déterminé"},
        {"fans_state", 13, 14, LampYellow, "Le ventilateur 1 est en marche", "Le ventilateur 1 est arrêté",
         "L'état du ventilateur 1 n'est pas déterminé", "Le ventilateur 2 est en marche", "Le ventilateur 2 est arrêté",
         "L'état du ventilateur 2 n'est pas déterminé"},
    };
    for (const TwoFlag &t : twoFlags) {
        if (key != QLatin1String(t.key))
            continue;
        // A value of the wrong length tells nothing about either device, so both lamps go grey
        // with their own tips.
        if (value.size() != 2 || value == u"?") {
            setLampAlways(t.lamp1, LampGrey, QString::fromUtf8(t.unknown1));
            setLampAlways(t.lamp2, LampGrey, QString::fromUtf8(t.unknown2));
        } else {
            if (value[0] == u'1')
                setLamp(t.lamp1, t.on, QString::fromUtf8(t.on1));
            else
                setLamp(t.lamp1, LampDarkGreen, QString::fromUtf8(t.off1));
            // The second device is judged apart from the first: "01" switches the first lamp off
            // and the second on.
            if (value[1] == u'1')
                setLamp(t.lamp2, t.on, QString::fromUtf8(t.on2));
            else
                setLamp(t.lamp2, LampDarkGreen, QString::fromUtf8(t.off2));
        }
        return;
    }
    struct OneFlag {
        const char *key;
        int lamp;
        LampState on, off;
        const char *onTip, *offTip, *unknownTip;
    };
    static const OneFlag oneFlags[] = {
        {"ipvideo_state", 11, LampDarkGreen, LampGrey, "Le serveur vidéo est disponible", "Le serveur vidéo n'est pas disponible",
         "L'état du serveur vidéo n'est pas déterminé"},
        {"vcas_state", 12, LampGreen, LampDarkGreen, "La caméra All-sky est en marche", "La caméra All-sky est arrêtée",
         "L'état de la caméra All-sky n'est pas déterminé"},
        {"ctrlfan_state", 34, LampYellow, LampDarkGreen, "Le ventilateur coffret est en marche", "Le ventilateur coffret est arrêté",
         "L'état du ventilateur coffret n'est pas déterminé"},
        {"flatbox_state", 35, LampYellow, LampDarkGreen, "Le disque PLU est allumé", "Le disque PLU est éteint",
         "L'état du disque PLU n'est pas déterminé"},
    };
    for (const OneFlag &o : oneFlags) {
        if (key != QLatin1String(o.key))
            continue;
        // With another type of all-sky camera the controller's word does not count for lamp 12,
        // and the pair is dropped without touching the lamp.
        if (o.lamp == 12 && m_params.get(IntKey::Tarv_allsky_type) != 0)
            return;
        // The order is essential for lamp 11: unknown is tested first, then a green lamp is kept
        // on "1", and only then would the "available" image be set. A "0" still turns the green
        // lamp grey.
        if (value.size() != 1 || value == u"?")
            setLampAlways(o.lamp, LampGrey, QString::fromUtf8(o.unknownTip));
        else if (value == u"1" && o.lamp == 11 && m_state.lamps[11] == LampGreen)
            return; // the server answers while its video runs: the running lamp stays
        else if (value == u"1")
            setLamp(o.lamp, o.on, QString::fromUtf8(o.onTip));
        else
            setLamp(o.lamp, o.off, QString::fromUtf8(o.offTip));
        return;
    }
    if (key == u"thermostat_state") {
        // The three known values are listed one by one; any other text leaves the lamp as it is.
        if (value == u"1")
            setLamp(28, LampYellow, QStringLiteral("La consigne du thermostat est activée"));
        else if (value == u"0")
            setLamp(28, LampGreen, QStringLiteral("La consigne du thermostat est désactivée"));
        else if (value == u"?")
            setLamp(28, LampGrey, QStringLiteral("L'état de la consigne du thermostat est inconnu"));
        return;
    }
    if (key == u"sound_state") {
        // Only the first character counts, so a longer value starting with 1 is on. An empty value
        // falls into the last case, off.
        if (value == u"?")
            setLampAlways(22, LampGrey, QStringLiteral("L'état du micro n'est pas déterminé"));
        else if (value.startsWith(u'1'))
            setLamp(22, LampGreen, QStringLiteral("Le micro est en marche"));
        else
            setLamp(22, LampDarkGreen, QStringLiteral("Le micro est arrêté"));
        return;
    }
    struct Outlet {
        const char *key;
        int lamp;
        LampState off;
        const char *on, *offTip, *unknown;
    };
    static const Outlet outlets[] = {
        {"power_pc_state", 15, LampRed, "Le PC est alimenté", "Le PC n'est pas alimenté", "L'état de l'alimentation du PC n'est pas déterminé"},
        {"power_mount_state", 16, LampRed, "La monture est alimentée", "La monture n'est pas alimentée", "L'état de l'alimentation de la monture n'est pas déterminé"},
        {"power_camera_state", 17, LampRed, "La caméra est alimentée", "La caméra n'est pas alimentée", "L'état de l'alimentation de la caméra n'est pas déterminé"},
        {"power_robofocus_state", 18, LampRed, "Le RoboFocus est alimenté", "Le RoboFocus n'est pas alimenté", "L'état de l'alimentation du RoboFocus n'est pas déterminé"},
        {"power_allsky_state", 19, LampDarkGreen, "La caméra AllSky est alimentée", "La caméra AllSky n'est pas alimentée", "L'état de l'alimentation de la caméra AllSky n'est pas déterminé"},
        {"power_cloudsensor_state", 20, LampRed, "Le Cloud Sensor est alimenté", "Le Cloud Sensor n'est pas alimenté", "L'état de l'alimentation du Cloud Sensor n'est pas déterminé"},
        {"power_sqm_state", 21, LampRed, "Le SQM est alimentée", "Le SQM n'est pas alimentée", "L'état de l'alimentation du SQM n'est pas déterminé"},
    };
    for (const Outlet &o : outlets) {
        if (key != QLatin1String(o.key))
            continue;
        QString v = value;
        // Button 30 is enabled by the handshake of the controller that manages this outlet.
        // Without it the reported value is replaced by "?", so the lamp does not show a state
        // nobody vouches for.
        if (o.lamp == 21 && !m_state.isEnabled(onOff(30)))
            v = QStringLiteral("?");
        // powerOutlet returns nothing, so the change is found by comparing the lamp before and
        // after the call.
        const bool changed = [&] {
            const LampState before = LampState(m_state.lamps[std::size_t(o.lamp)]);
            powerOutlet(o.lamp, v, QString::fromUtf8(o.on), QString::fromUtf8(o.offTip), QString::fromUtf8(o.unknown), o.off);
            return before != m_state.lamps[std::size_t(o.lamp)];
        }();
        // The mount's two buttons are switched when its supply changes, not at each poll; between
        // changes mountState decides about cmdMountInit.
        if (o.lamp == 16 && changed) {
            const bool powered = m_state.lamps[16] == LampGreen;
            setEnabled(QStringLiteral("cmdMountInit"), powered);
            setEnabled(QStringLiteral("cmdMountStop"), powered);
        }
        return;
    }
    if (key == u"mount_state") {
        mountState(value, mountInReply);
        return;
    }
    // Emergency shut-down, its two contacts and the automatic shut-down.
    struct Shutdown {
        const char *key;
        int lamp;
        LampState on, off;
        const char *unknown, *onTip, *offTip;
    };
    static const Shutdown shutdowns[] = {
        {"obs_shutdown_state", 25, LampRed, LampGreen, "L'état de l'arrêt d'urgence n'est pas déterminé",
         "L'arrêt d'urgence est activé", "L'arrêt d'urgence n'est pas activé"},
        {"obs_shutdown_gsm_state", 26, LampRed, LampGreen, "L'état du contact de fermeture d'urgence GSM n'est pas déterminé",
         "Le contact de fermeture d'urgence GSM est activé", "Le contact de fermeture d'urgence GSM n'est pas activé"},
        {"obs_shutdown_pwr_state", 27, LampRed, LampGreen, "L'état du contact de fermeture d'urgence PWR n'est pas déterminé",
         "Le contact de fermeture d'urgence PWR est activé", "Le contact de fermeture d'urgence PWR n'est pas activé"},
        {"obs_auto_shutdown_state", 40, LampGreen, LampYellow, "L'état de fermeture automatique n'est pas déterminé",
         "La fermeture automatique est activée", "La fermeture automatique est désactivée"},
    };
    for (const Shutdown &s : shutdowns) {
        if (key != QLatin1String(s.key))
            continue;
        // Lamp 25 alone has buttons: launching and resetting the shut-down exclude each other and
        // are exchanged when the lamp changes.
        const bool launch = s.lamp == 25;
        if (value == u"?" || value.size() != 1) {
            setLamp(s.lamp, LampGrey, QString::fromUtf8(s.unknown));
        } else if (value == u"1") {
            if (setLamp(s.lamp, s.on, QString::fromUtf8(s.onTip)) && launch) {
                setEnabled(QStringLiteral("cmdShutdownLaunch"), false);
                setEnabled(QStringLiteral("cmdShutdownReset"), true);
            }
        } else if (value == u"0") {
            if (setLamp(s.lamp, s.off, QString::fromUtf8(s.offTip)) && launch) {
                setEnabled(QStringLiteral("cmdShutdownLaunch"), true);
                setEnabled(QStringLiteral("cmdShutdownReset"), false);
            }
        }
        return;
    }
    struct Running {
        const char *key;
        int lamp;
        const char *unknown, *onTip, *offTip;
    };
    static const Running running[] = {
        {"skycalibr_state", 37, "L'état de la calibration sur le ciel n'est pas déterminé",
         "Une calibration sur le ciel est en cours", "Pas de calibration sur le ciel en cours"},
        {"focuser_state", 38, "L'état du focuser n'est pas déterminé", "Une focalisation est en cours",
         "Pas de focalisation en cours"},
    };
    for (const Running &r : running) {
        if (key != QLatin1String(r.key))
            continue;
        // Dark red on lamps 37 and 38 is also read by other methods as "in progress":
        // ShowUnavailableMessage tests both, and camera blocks the exposure buttons on lamp 37.
        if (value == u"?" || value.size() != 1)
            setLampAlways(r.lamp, LampGrey, QString::fromUtf8(r.unknown));
        else if (value == u"1")
            setLamp(r.lamp, LampDarkRed, QString::fromUtf8(r.onTip));
        else
            setLamp(r.lamp, LampDarkGreen, QString::fromUtf8(r.offTip));
        return;
    }
    if (key == u"camera_state") {
        camera(value);
        return;
    }
    if (key == u"guiding_state") {
        guiding(value);
        return;
    }
    if (key == u"cw_state") {
        cloudWatcher(value);
        return;
    }
    if (key == u"cw_alert_state") {
        // The alert contact means something only while the sensor's data are available (lamp 23)
        // and its supply is on (lamp 20). Both lamps come from other pairs, so pairs placed later
        // in the same reply count from the next one on.
        const bool applies = value != u"?" && m_state.lamps[23] == LampGreen && m_state.lamps[20] == LampGreen;
        if (!applies)
            setLamp(24, LampGrey, QStringLiteral("L'état du contact d'alerte du CloudWatcher est inconnu"));
        else if (value == u"1")
            setLamp(24, LampRed, QStringLiteral("Le contact d'alerte du CloudWatcher est activé"));
        else if (value == u"0")
            setLamp(24, LampGreen, QStringLiteral("Le contact d'alerte du CloudWatcher est ouvert"));
        return;
    }
    if (key == u"cap_state") {
        // The open and close buttons follow the cover's last known state, so just the possible
        // movement is offered; with an unknown state both are off.
        if (value == u"1") {
            if (setLamp(32, LampGreen, QStringLiteral("Le volet est ouvert"))) {
                setEnabled(QStringLiteral("cmdMountCapOpen"), false);
                setEnabled(QStringLiteral("cmdMountCapClose"), true);
            }
        } else if (value == u"2") {
            if (setLamp(32, LampDarkGreen, QStringLiteral("Le volet est fermé"))) {
                setEnabled(QStringLiteral("cmdMountCapOpen"), true);
                setEnabled(QStringLiteral("cmdMountCapClose"), false);
            }
        } else if (setLamp(32, LampGrey, QStringLiteral("L'état du volet est inconnu"))) {
            setEnabled(QStringLiteral("cmdMountCapOpen"), false);
            setEnabled(QStringLiteral("cmdMountCapClose"), false);
        }
        return;
    }
    if (key == u"obsprog_state") {
        programState(value, mountInReply);
        return;
    }
    // Reached only by keys that none of the blocks above recognised, since each of them returns. A
    // new key must return as well, or it would be logged here at each poll.
    LogMessage(text(7988) + key);
}

void ControllerLink::mountState(const QString &value, bool &mountInReply)
{
    const QStringList f = value.split(u'/');
    // Both coordinates go back to -1000 together. A position with one valid coordinate is of no
    // use to the chart's marker.
    auto eraseMarker = [this] {
        m_state.mountRa = m_state.mountDec = -1000;
        if (m_services.remoteMountMarker)
            m_services.remoteMountMarker(-1000, -1000, 0);
    };
    auto clearLabels = [this] {
        for (const char *l : {"lblRa", "lblDe", "lblAz", "lblAlt"})
            setCell(QString::fromLatin1(l), {});
    };
    // A complete value has nine parts: link, parking, tracking, an activity flag, right ascension,
    // declination, azimuth, altitude and clock. Otherwise the lamps, labels, diagram dot and
    // marker are all set to unknown.
    if (value == u"?" || f.size() != 9) {
        setLampAlways(29, LampGrey, QStringLiteral("L'état de la monture est inconnu"));
        if (setLamp(30, LampGrey, QStringLiteral("L'état du mode parking de la monture est inconnu"))) {
            setEnabled(QStringLiteral("cmdMountPark"), false);
            setEnabled(QStringLiteral("cmdMountUnpark"), false);
        }
        if (setLamp(31, LampGrey, QStringLiteral("L'état du suivi de la monture est inconnu"))) {
            setEnabled(QStringLiteral("cmdMountTrackOn"), false);
            setEnabled(QStringLiteral("cmdMountTrackOff"), false);
        }
        clearLabels();
        // A default dot is not visible; setScopeDot hides the drawn one but keeps its place.
        setScopeDot({});
        eraseMarker();
        ShowMountActivity(0);
        m_view.mountChanged();
        return;
    }
    auto guiding = [this](bool on) {
        for (const char *c : {"chkGuidingCalibration", "cmdGuidingOn", "cmdGuidingOff"})
            setEnabled(QString::fromLatin1(c), on);
    };
    m_state.RemoteMountDate = lenient(f[8]); // the mount's clock, UT Julian day
    const bool connected = f[0] == u"3";
    if (connected) {
        // The buttons are set only when the lamp changes to green, that is when the mount has just
        // connected, and not at each reply.
        if (setLamp(29, LampGreen, QStringLiteral("La monture est connectée"))) {
            setEnabled(QStringLiteral("cmdMountConnect"), false);
            setEnabled(QStringLiteral("cmdMountDisconnect"), true);
            setEnabled(QStringLiteral("cmdMountInit"), false);
            EnableJogControls(true);
            guiding(true);
        }
    } else {
        // The codes "2" and "4" both count as initialised and are the only ones from which
        // connecting is offered. Initialising again is offered in each unconnected state.
        const bool initialised = f[0] == u"2" || f[0] == u"4";
        const bool changed = initialised ? setLamp(29, LampDarkGreen, QStringLiteral("La monture est initialisée"))
                             : f[0] == u"1" ? setLamp(29, LampRed, QStringLiteral("La monture est en erreur"))
                                            : setLamp(29, LampGrey, QStringLiteral("L'état de la monture est inconnu"));
        if (changed) {
            setEnabled(QStringLiteral("cmdMountConnect"), initialised);
            setEnabled(QStringLiteral("cmdMountDisconnect"), false);
            setEnabled(QStringLiteral("cmdMountInit"), true);
            EnableJogControls(false);
            guiding(false);
        }
    }
    if (f[1] == u"1") {
        // The button for the state already reached is switched off on the change. The opposite
        // one, on the line below, is set at each reply, because the link can come or go while the
        // parking state stays the same.
        if (setLamp(30, LampGreen, QStringLiteral("La monture est en parking")))
            setEnabled(QStringLiteral("cmdMountPark"), false);
        setEnabled(QStringLiteral("cmdMountUnpark"), connected);
    } else if (f[1] == u"2") {
        if (setLamp(30, LampDarkGreen, QStringLiteral("La monture est hors parking")))
            setEnabled(QStringLiteral("cmdMountUnpark"), false);
        setEnabled(QStringLiteral("cmdMountPark"), connected);
    } else if (setLamp(30, LampGrey, QStringLiteral("L'état du mode parking de la monture est inconnu"))) {
        setEnabled(QStringLiteral("cmdMountPark"), false);
        setEnabled(QStringLiteral("cmdMountUnpark"), false);
    }
    if (f[2] == u"1") {
        if (setLamp(31, LampGreen, QStringLiteral("La monture est en suivi")))
            setEnabled(QStringLiteral("cmdMountTrackOn"), false);
        setEnabled(QStringLiteral("cmdMountTrackOff"), connected);
    } else if (f[2] == u"2") {
        if (setLamp(31, LampDarkGreen, QStringLiteral("La monture est à l'arrêt")))
            setEnabled(QStringLiteral("cmdMountTrackOff"), false);
        // Tracking can be started only when the mount is connected and reported as unparked; a
        // stopped mount in its parking position leaves the button off.
        setEnabled(QStringLiteral("cmdMountTrackOn"), connected && f[1] == u"2");
    } else if (setLamp(31, LampGrey, QStringLiteral("L'état du suivi de la monture est inconnu"))) {
        setEnabled(QStringLiteral("cmdMountTrackOn"), false);
        setEnabled(QStringLiteral("cmdMountTrackOff"), false);
    }
    // The text "-1000" marks a coordinate the mount cannot give. It is a proper number, so it has
    // to be excluded apart from the form of the text.
    auto valid = [](const QString &v) { return v != u"-1000" && core::IsSignedDecimal(v); };
    bool equatorial = true;
    if (valid(f[4])) {
        // One valid coordinate is enough to reserve all four labels for the mount during this
        // reply, so the observation program's values are not mixed in.
        mountInReply = true;
        const double hours = lenient(f[4]);
        // Twelve hours are half a turn: 6 hours become 1.5708 radians.
        m_state.mountRa = hours * kPi / 12;
        setCell(QStringLiteral("lblRa"), {MountHoursText(hours), colours::PaleGrey, colours::Black, {}});
    } else {
        setCell(QStringLiteral("lblRa"), {});
        equatorial = false;
    }
    if (valid(f[5])) {
        mountInReply = true;
        const double dec = lenient(f[5]);
        m_state.mountDec = dec * kPi / 180;
        setCell(QStringLiteral("lblDe"), {MountAngleText(dec, true), colours::PaleGrey, colours::Black, {}});
    } else {
        setCell(QStringLiteral("lblDe"), {});
        equatorial = false;
    }
    // If one of the two equatorial coordinates is unknown, the other one, perhaps stored just
    // above, is withdrawn too.
    if (!equatorial)
        eraseMarker();
    if (valid(f[6])) {
        mountInReply = true;
        setCell(QStringLiteral("lblAz"), {MountAngleText(lenient(f[6]), false), colours::PaleGrey, colours::Black, {}});
    } else {
        setCell(QStringLiteral("lblAz"), {});
    }
    if (valid(f[7])) {
        mountInReply = true;
        const double alt = lenient(f[7]);
        setCell(QStringLiteral("lblAlt"), {MountAngleText(alt, true), colours::PaleGrey, colours::Black, {}});
    } else {
        setCell(QStringLiteral("lblAlt"), {});
    }
    // The dot needs azimuth and altitude together, and it takes its parked colour from the parking
    // code. With one of them unknown a default dot hides it.
    setScopeDot(valid(f[6]) && valid(f[7]) ? SkyPlotPosition(lenient(f[7]), lenient(f[6]), f[1] == u"1") : SkyPlotDot{});
    // The marker's image number: 3 parked, 1 tracking while guiding, 5 tracking without guiding, 0
    // otherwise.
    int image = 0;
    // The first matching case wins: the activity flag comes before parking, parking before
    // tracking, and the state of the link is shown only when none of them applies.
    if (f[3] == u"1") {
        ShowMountActivity(1);
    } else if (f[1] == u"1") {
        ShowMountActivity(2);
        image = 3;
    } else if (f[2] == u"1") {
        ShowMountActivity(3);
        // Whether the mount is guided is read from the caption written by ShowGuidingActivity. Its
        // text and the one compared here must stay the same word for word; a guiding_state later
        // in the reply counts from the next reply on.
        image = m_state.cell(QStringLiteral("lblGuidingActivity")).caption == u"Guiding" ? 1 : 5;
    } else if (f[0] == u"2" || f[0] == u"4") {
        ShowMountActivity(4);
    } else if (connected) {
        ShowMountActivity(5);
    } else {
        ShowMountActivity(0);
    }
    if (equatorial && m_services.remoteMountMarker)
        m_services.remoteMountMarker(m_state.mountRa, m_state.mountDec, image);
    m_view.mountChanged();
}

void ControllerLink::ShowObservationProgramState(int code)
{
    // The position in the table is the program's code, so the rows keep the order of ProgramState.
    // The text colour comes before the background here, the other way round from
    // ShowMountActivity.
    struct Row {
        int textNumber;
        const char *caption;
        QRgb fore, back;
    };
    static const Row rows[] = {
        {8445, nullptr, colours::White, qRgb(0, 128, 0)},       {8461, nullptr, colours::Black, qRgb(0, 255, 0)},
        {8463, nullptr, colours::White, qRgb(64, 64, 64)},      {8462, nullptr, colours::White, qRgb(255, 0, 0)},
        {8464, nullptr, colours::Black, qRgb(255, 255, 128)},   {0, "Cooling", colours::Black, qRgb(128, 255, 255)},
        {0, "Unparking", colours::Black, qRgb(192, 192, 255)},  {0, "Parking", colours::Black, qRgb(192, 192, 255)},
        {0, "Slewing", colours::Black, qRgb(192, 192, 255)},    {0, "Opening cap", colours::Black, qRgb(192, 192, 255)},
        {0, "Closing cap", colours::Black, qRgb(192, 192, 255)}, {0, "Calibrating", colours::Black, qRgb(192, 192, 255)},
        {0, "Guiding start", colours::Black, qRgb(192, 192, 255)}, {0, "Delay", colours::Black, qRgb(255, 255, 128)},
        {0, "Focusing", colours::Black, qRgb(192, 192, 255)},   {0, "Exposing", colours::Black, qRgb(0, 255, 0)},
        {0, "Warmup", colours::Black, qRgb(128, 255, 255)},     {6541, nullptr, colours::White, qRgb(255, 0, 0)},
    };
    // The code is stored before it is mapped to a caption, so codes outside the table also reach
    // those who read programState.
    m_state.programState = ProgramState(code);
    Cell c;
    if (code == -1) {
        c = {QString(), colours::PaleGrey, colours::Black, {}};
    } else if (code >= 0 && code <= 17) {
        const Row &r = rows[code];
        c = {r.caption ? QString::fromLatin1(r.caption) : text(r.textNumber), r.back, r.fore, {}};
    } else {
        // An unlisted code paints an empty black cell, which sets it apart from the pale grey one
        // for an unknown state.
        c = {QString(), colours::Black, colours::Black, {}};
    }
    setCell(QStringLiteral("lblObsProg"), c);
}

void ControllerLink::programState(const QString &value, bool mountInReply)
{
    const QStringList f = value.split(u'/');
    auto eraseMarker = [this] {
        m_state.mountRa = m_state.mountDec = -1000;
        if (m_services.remoteMountMarker)
            m_services.remoteMountMarker(-1000, -1000, 0);
    };
    // A complete value has fifteen parts. Otherwise the position is cleared, but only if the mount
    // itself did not give one in the same reply.
    if (value == u"?" || f.size() != 15) {
        if (!mountInReply) {
            for (const char *l : {"lblRa", "lblDe", "lblAz", "lblAlt"})
                setCell(QString::fromLatin1(l), {});
            setScopeDot({});
            eraseMarker();
        }
        ShowObservationProgramState(-1);
        m_view.mountChanged();
        return;
    }
    auto toInt16 = [](const QString &t) -> int {
        // Text that is no integer counts as -1, which ShowObservationProgramState shows as
        // unknown. A proper integer outside 16 bits ends the reply as malformed instead.
        if (!core::IsSignedInteger(t))
            return -1;
        bool ok = false;
        const std::int16_t v = strictInt16(t, ok);
        if (!ok)
            throw ReplyFailure{};
        return v;
    };
    ShowObservationProgramState(toInt16(f[0]));
    Cell seq = m_state.cell(QStringLiteral("lblSequence"));
    // Three negative numbers have their own meaning: -3 leaves the label empty, -2 and -1 give the
    // two-letter marks. Any other text is shown as received.
    seq.caption = f[1] == u"-3" ? QString() : f[1] == u"-2" ? QStringLiteral("St") : f[1] == u"-1" ? QStringLiteral("Sh") : f[1];
    setCell(QStringLiteral("lblSequence"), seq);

    if (!mountInReply) {
        // The program has two marks for an unknown coordinate, -1000 and -1001, where mount_state
        // has one.
        auto valid = [](const QString &v) { return v != u"-1000" && v != u"-1001" && core::IsSignedDecimal(v); };
        bool equatorial = true;
        if (valid(f[2])) {
            const double hours = lenient(f[2]);
            m_state.mountRa = hours * kPi / 12;
            setCell(QStringLiteral("lblRa"), {MountHoursText(hours), colours::PaleGrey, colours::Black, {}});
        } else {
            setCell(QStringLiteral("lblRa"), {});
            equatorial = false;
        }
        if (valid(f[3])) {
            const double dec = lenient(f[3]);
            m_state.mountDec = dec * kPi / 180;
            setCell(QStringLiteral("lblDe"), {MountAngleText(dec, true), colours::PaleGrey, colours::Black, {}});
        } else {
            setCell(QStringLiteral("lblDe"), {});
            equatorial = false;
        }
        if (!equatorial)
            eraseMarker();
        auto horizontal = [&](const QString &v, const char *label, bool signedValue) {
            if (v == u"-1000" || v == u"-1001" || !core::IsSignedDecimal(v)) {
                setCell(QString::fromLatin1(label), {});
                return;
            }
            const double x = lenient(v);
            setCell(QString::fromLatin1(label),
                    {MountAngleText(x, signedValue),
                     colours::PaleGrey, colours::Black, {}});
        };
        horizontal(f[4], "lblAz", false);
        horizontal(f[5], "lblAlt", true);
        const bool horizontalValid = valid(f[4]) && valid(f[5]);
        // This value has no parking flag. An azimuth and an altitude that are both exactly "0" are
        // taken for a parked mount; "0.0" is not.
        setScopeDot(horizontalValid ? SkyPlotPosition(lenient(f[5]), lenient(f[4]), f[4] == u"0" && f[5] == u"0")
                                    : SkyPlotDot{});
        if (equatorial && m_services.remoteMountMarker)
            m_services.remoteMountMarker(m_state.mountRa, m_state.mountDec,
                                         m_state.cell(QStringLiteral("lblGuidingActivity")).caption == u"Guiding" ? 1 : 0);
        m_view.mountChanged();
    }
    // Green on lamp 33 means that camera_state reports a connected camera. It then owns the camera
    // and exposure labels, and the program's figures must not overwrite them.
    if (m_state.lamps[33] == LampGreen)
        return;
    // Camera label: value / cooler power, coloured by the cooler power.
    if (f[6] != u"-1000" && f[7] != u"-1000" && core::IsSignedDecimal(f[7])) {
        const QString caption = f[6] + u'/' + f[7] + u'%';
        // An unchanged caption keeps its cell. As the caption contains the power that chooses the
        // colour, the colour cannot be out of date.
        if (m_state.cell(QStringLiteral("lblCameraActivity")).caption != caption) {
            const double power = lenient(f[7]);
            const auto [back, fore] = power >= 99   ? std::pair{qRgb(255, 0, 0), colours::White}
                                      : power >= 96 ? std::pair{qRgb(255, 128, 0), colours::White}
                                      : power >= 93 ? std::pair{qRgb(255, 255, 0), colours::Black}
                                      : power >= 90 ? std::pair{qRgb(255, 255, 100), colours::Black}
                                                    : std::pair{qRgb(0, 255, 0), colours::Black};
            setCell(QStringLiteral("lblCameraActivity"), {caption, back, fore, {}});
        }
    } else {
        Cell c = m_state.cell(QStringLiteral("lblCameraActivity"));
        c.caption.clear();
        setCell(QStringLiteral("lblCameraActivity"), c);
    }
    // An enabled start button means that the console itself can launch an exposure; the progress
    // label is then left alone.
    if (m_state.isEnabled(QStringLiteral("cmdCameraExposure(0)")))
        return;
    auto toReal = [](const QString &t) -> double {
        if (!core::IsSignedDecimal(t))
            return -1;
        const double v = lenient(t);
        // The elapsed time is later narrowed to single precision. A number beyond that range would
        // not convert, so it is refused here.
        if (std::fabs(v) > 3.4e38)
            throw ReplyFailure{};
        return v;
    };
    const double elapsed = toReal(f[8]), total = toReal(f[9]);
    const int index = toInt16(f[10]), count = toInt16(f[11]);
    Cell progress = m_state.cell(QStringLiteral("lblCurrentExposure"));
    // A negative time, or a text that is no number and was turned into -1, means that no exposure
    // is running: a progress label still showing something is emptied and hidden.
    if (elapsed < 0 || total < 0) {
        if (!progress.caption.isEmpty())
            setCell(QStringLiteral("lblCurrentExposure"), {QString(), qRgb(192, 255, 255), colours::Black, {}, false});
        return;
    }
    int percent = 0;
    QString percentText;
    if (total > 0) {
        // 45 of 60 seconds give 75. A finished exposure is set to 100 without dividing, and with a
        // total of 0 no percentage is shown.
        percent = elapsed >= total ? 100 : std::min(100, int(elapsed * 100 / total));
        percentText = QStringLiteral(" (%1%)").arg(percent);
    }
    const QString elapsedText = shortestSingle(float(elapsed)).replace(u'.', QLocale().decimalPoint());
    // The count appears only when index and total are both positive: exposure 2 of 5 at 45 of 60
    // seconds reads " 2/5  >>  45s (75%)".
    const QString caption = (index > 0 && count > 0 ? QStringLiteral(" %1/%2").arg(index).arg(count) : QStringLiteral(" "))
                            + QStringLiteral("  >>  ") + elapsedText + u's' + percentText;
    // The bar's fill is stored just before the cell, so the view finds the new percentage when
    // cellChanged arrives. An unchanged caption leaves both as they are.
    if (progress.caption != caption) {
        m_state.ExposurePercent = std::int16_t(percent);
        setCell(QStringLiteral("lblCurrentExposure"), {caption, qRgb(128, 255, 128), colours::Black, {}, true});
    }
}

void ControllerLink::cloudWatcher(const QString &value)
{
    const bool fromSensor = m_params.get(IntKey::Tarv_temps_from_server) == 0;
    CloudValues unknown;
    // If the temperature comes from a server, the sensor has no say about it: -1001 tells
    // ShowCloudWatcherValues to leave the outside temperature untouched.
    unknown.temperature = fromSensor ? -1000 : -1001;
    if (value == u"?") {
        // setLamp stands first so that the lamp is updated in any case. If the sensor is the
        // source of the temperature, the unknown values are written at each reply and not only on
        // the change.
        if (setLamp(23, LampGrey, QStringLiteral("Les données météo ne sont pas disponibles")) || fromSensor)
            ShowCloudWatcherValues(unknown, false, false);
        return;
    }
    const QStringList f = value.split(u'/');
    // The number of parts must be eleven. A wrong count is an error of the data and turns the lamp
    // red, while "?" means that there are none and turns it grey.
    if (f.size() != 11) {
        if (setLamp(23, LampRed, QStringLiteral("Erreur sur les données météo")))
            ShowCloudWatcherValues(unknown, false, false);
        return;
    }
    // These helpers throw, so all the integer parts must be readable before the lamp turns green
    // and anything is shown. The sky and outside temperatures are read leniently, and bad text
    // there counts as 0.
    auto int16 = [](const QString &t) {
        bool ok = false;
        const std::int16_t v = strictInt16(t, ok);
        if (!ok)
            throw ReplyFailure{};
        return int(v);
    };
    auto int32 = [](const QString &t) {
        bool ok = false;
        const qint32 v = t.toInt(&ok);
        if (!ok)
            throw ReplyFailure{};
        return v;
    };
    CloudValues v;
    v.clouds = int16(f[0]);
    v.sky = float(lenient(f[1]));
    v.rain = int16(f[2]);
    v.rainReading = int32(f[3]);
    v.brightness = int16(f[4]);
    v.brightnessReading = int32(f[5]);
    v.wind = int16(f[6]);
    v.windSpeed = int16(f[7]);
    v.temperature = fromSensor ? float(lenient(f[8])) : -1001;
    v.safety = int16(f[9]);
    v.stamp = f[10];
    setLamp(23, LampGreen, QStringLiteral("Les données météo sont disponibles"));
    ShowCloudWatcherValues(v, false, true);
}

void ControllerLink::ShowCloudWatcherValues(const CloudValues &v, bool temperatureOnly, bool writeLog)
{
    // A reading with the stamp of the previous one has been shown and logged already; returning
    // here avoids a second line in the log. Calls without a log, which carry unknown values, are
    // not held back.
    if (writeLog && v.stamp == m_lastCloudStamp && !m_lastCloudStamp.isEmpty())
        return;
    const double t = v.temperature;
    if (t > 100 || t <= -1000) {
        // The mark -1001 passes by without touching the cell or the stored value.
        if (t != -1001) {
            setCell(QStringLiteral("lblCwTemperature1"), {QStringLiteral(" ?"), colours::PaleGrey, colours::Black, {}});
            m_state.OutsideTemperature = -1000;
        }
    } else {
        m_state.OutsideTemperature = t;
        const auto [back, fore] = temperatureColours(t);
        // The sign is put in front of the absolute value, so positive temperatures show a plus and
        // the decimal sign is that of the user's locale. The log further down uses a point
        // instead.
        setCell(QStringLiteral("lblCwTemperature1"), {u' ' + QLocale().toString(std::fabs(t), 'f', 1).prepend(t < 0 ? u'-' : u'+')
                                                          + QStringLiteral(" °C"), back, fore, {}});
    }
    if (temperatureOnly)
        return;
    // One row for each of clouds, rain, brightness and wind, in the order of names and states
    // below. Columns 0 to 3 are the level, and column 4 stands for -1.
    static const char *captions[4][5] = {
        {" ?", " Ciel dégagé", " Nuages", " Ciel couvert", " ---"},
        {" ?", " Temps sec", " Temps humide", " Pluie", " ---"},
        {" ?", " Sombre", " Lumineux", " Très lumineux", " ---"},
        {" ?", " Calme", " Vent léger", " Vent fort", " ---"},
    };
    const char *names[4] = {"lblCwClouds1", "lblCwRain1", "lblCwBrightness1", "lblCwWind1"};
    const int states[4] = {v.clouds, v.rain, v.brightness, v.wind};
    for (int i = 0; i < 4; ++i) {
        const int s = states[i];
        // A level outside -1 to 3 has no column. The cell and the stored condition then keep their
        // previous values.
        if (s < -1 || s > 3)
            continue;
        const int column = s == -1 ? 4 : s;
        m_state.CloudConditions[std::size_t(i)] = std::int16_t(s);
        const QRgb back = s == 1 ? qRgb(0, 255, 0) : s == 2 ? qRgb(255, 187, 121) : s == 3 ? qRgb(255, 0, 0) : colours::PaleGrey;
        setCell(QString::fromLatin1(names[i]),
                {QString::fromUtf8(captions[i][column]), back, s == 3 ? colours::White : colours::Black, {}});
    }
    // The second line of each pair keeps its own background and gets a new caption with black
    // text; the tool tip is emptied.
    auto value = [this](const char *name, const QString &caption) {
        setCell(QString::fromLatin1(name), {caption, m_state.cell(QString::fromLatin1(name)).back, colours::Black, {}});
    };
    // The reading is shown only with a known level of 1 or more. A level of 0 or -1 hides it even
    // when a figure was sent.
    value("lblCwClouds2", v.sky <= -1000 || v.clouds < 1
                              ? QString()
                              : QStringLiteral("T° ciel : ") + QLocale().toString(std::fabs(v.sky), 'f', 1).prepend(v.sky < 0 ? u'-' : u'+')
                                    + QStringLiteral(" °C"));
    value("lblCwRain2", v.rainReading < -99999 || v.rain < 1 ? QString() : QStringLiteral("Capteur : %1").arg(v.rainReading));
    const bool brightnessShown = !(v.brightnessReading < -99999 || v.brightness < 1);
    value("lblCwBrightness2", brightnessShown ? QStringLiteral("Capteur : %1").arg(v.brightnessReading) : QString());
    // The stored brightness follows what is shown: when the label is empty it becomes -1000, so
    // other readers do not use a figure the console calls unknown.
    m_state.CloudWatcherBrightness = brightnessShown ? v.brightnessReading : -1000;
    value("lblCwWind2", v.windSpeed < -999 || v.wind < 1 ? QString() : QStringLiteral("%1 km/h").arg(v.windSpeed));
    // The verdict needs the four levels known and a safety value that is not negative. 1 reads
    // "Safe", other values "Unsafe", and an incomplete reading gives "?".
    if (v.clouds >= 1 && v.rain >= 1 && v.brightness >= 1 && v.wind >= 1 && v.safety >= 0)
        setCell(QStringLiteral("lblCwSafety"), v.safety == 1 ? Cell{QStringLiteral("Safe"), qRgb(0, 255, 0), colours::Black, {}}
                                                              : Cell{QStringLiteral("Unsafe"), qRgb(255, 0, 0), colours::White, {}});
    else
        setCell(QStringLiteral("lblCwSafety"), {QStringLiteral("?"), colours::PaleGrey, colours::Black, {}});
    // The text "#" stands for no stamp. It is not remembered, so readings without a stamp are
    // shown and logged each time instead of being taken for repeats.
    if (v.stamp != u"#" && !v.stamp.isEmpty()) {
        // Nineteen characters hold a date and a time down to the second in the usual notation; the
        // full stamp is kept for the comparison.
        value("lblCwTemperature2", v.stamp.left(19));
        m_lastCloudStamp = v.stamp;
    } else {
        value("lblCwTemperature2", QString());
    }
    // A line is logged only for real data, with a known outside temperature, the setting on and a
    // folder to write to.
    if (!writeLog || !(m_state.OutsideTemperature > -1000) || m_params.get(IntKey::Tarv_cw_log) != 1 || !m_services.workFolder)
        return;
    const QString folder = m_services.workFolder();
    if (folder.isEmpty())
        return;
    // A log is appended to a regular file only: a FIFO in its place would hold the window.
    const QString logPath = QDir(folder).filePath(QStringLiteral("tarv_cw.log"));
    // Must be asked before the file is opened, because opening creates it. The header line goes
    // into a new file only.
    const bool fresh = !QFileInfo::exists(logPath);
    QFile file;
    if (!core::OpenRegularFileForWriting(file, logPath, true))
        return;
    QString out;
    if (fresh)
        out = QString::fromLatin1(kCloudLogHeader) + QStringLiteral("\r\n");
    // The temperature comes from the state and not from the reading, so the log has the outside
    // value even when a server supplies it.
    const double outside = m_state.OutsideTemperature;
    QStringList fields;
    // A ";" inside the stamp would shift the columns.
    fields << QString(v.stamp).replace(u';', u',') << QString::number(v.clouds)
           << shortestSingle(v.sky) << QString::number(v.rain)
           << QString::number(v.rainReading) << QString::number(v.brightness) << QString::number(v.brightnessReading)
           << QString::number(v.wind) << QString::number(v.windSpeed)
           << (outside < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::fabs(outside), 'f', 1)
           << QString::number(v.safety) << QString::number(std::max<int>(0, m_state.ObservatoryHumidity));
    out += fields.join(u';') + QStringLiteral("\r\n");
    file.write(core::encodeWindows1252(out));
}

void ControllerLink::ShowGuidingActivity(int code)
{
    // The row is found by the code. "Guiding" at position 4 is compared literally by mountState
    // and programState to choose the marker's image.
    static const struct {
        const char *caption;
        QRgb fore, back;
    } rows[] = {
        {"", colours::Black, qRgb(224, 224, 224)},         {"Stopped", colours::Black, qRgb(224, 224, 224)},
        {"Star OK", colours::White, qRgb(64, 64, 64)},      {"Calibration", colours::White, qRgb(96, 96, 96)},
        {"Guiding", colours::Black, qRgb(0, 255, 0)},       {"Lost Lock", colours::White, qRgb(128, 0, 0)},
        {"Paused", colours::Black, qRgb(255, 255, 100)},    {"Looping", colours::Black, qRgb(128, 255, 255)},
        {"Settling", colours::Black, qRgb(255, 255, 0)},
    };
    if (code >= 0 && code <= 8)
        setCell(QStringLiteral("lblGuidingActivity"), {QString::fromLatin1(rows[code].caption), rows[code].back, rows[code].fore, {}});
    else
        setCell(QStringLiteral("lblGuidingActivity"), {QStringLiteral("?"), qRgb(224, 224, 224), colours::Black, {}});
}

void ControllerLink::guiding(const QString &value)
{
    const QStringList f = value.split(u'/');
    if (value == u"?" || f.size() != 4) {
        // The grey lamp is set without comparing, so that its tip is right even if it was grey for
        // another reason.
        setLampAlways(39, LampGrey, QStringLiteral("L'état de l'autoguidage n'est pas déterminé"));
        ShowGuidingActivity(0);
        return;
    }
    bool ok = false;
    const std::int16_t code = strictInt16(f[0], ok);
    if (!ok)
        throw ReplyFailure{};
    // The activity label is written before the lamp and the log, so pairs handled after this one
    // already find the new caption.
    ShowGuidingActivity(code);
    if (f[0] == u"0")
        setLampAlways(39, LampGrey, QStringLiteral("L'état de l'autoguidage n'est pas déterminé"));
    else if (f[0] == u"1")
        setLamp(39, LampDarkGreen, QStringLiteral("L'autoguidage est arrêté"));
    else if (f[0] == u"4")
        setLamp(39, LampGreen, QStringLiteral("Auto-guidage en cours"));
    else if (f[0] == u"5")
        setLamp(39, LampRed, QStringLiteral("Etoile guide perdue"));
    else
        setLamp(39, LampYellow, QStringLiteral("Action en cours"));
    // A line is written only while guiding (code 4), and once for each new stamp: the same stamp
    // in the next poll is a repeat of the same correction.
    if (f[0] != u"4" || f[1] == m_lastGuidingStamp || m_params.get(IntKey::Tarv_guiding_log) != 1 || !m_services.workFolder)
        return;
    // Remembered before the folder and the file are tried, so a reading that could not be written
    // is not tried again.
    m_lastGuidingStamp = f[1];
    const QString folder = m_services.workFolder();
    if (folder.isEmpty())
        return;
    // A log is appended to a regular file only: a FIFO in its place would hold the window.
    const QString logPath = QDir(folder).filePath(QStringLiteral("tarv_guiding.log"));
    const bool fresh = !QFileInfo::exists(logPath);
    QFile file;
    if (!core::OpenRegularFileForWriting(file, logPath, true))
        return;
    const float resolution = m_params.get(SngKey::Tarv_resolution);
    // The offsets arrive in pixels and are multiplied by the resolution setting: 1.5 pixels at 2
    // arc seconds each give "+3.0". The log holds both the raw and the converted values.
    auto arcsec = [resolution](const QString &pixels) {
        const double v = lenient(pixels) * resolution;
        return (v < 0 ? QStringLiteral("-") : QStringLiteral("+")) + QString::number(std::fabs(v), 'f', 1);
    };
    const QTime now = m_services.now ? m_services.now().time() : QTime::currentTime();
    QString out;
    if (fresh)
        out = QString::fromLatin1(kGuidingLogHeader) + QStringLiteral("\r\n");
    // A ";" inside a field would shift the columns.
    out += QStringList{now.toString(QStringLiteral("HH:mm:ss")), QString(f[2]).replace(u';', u','),
                       QString(f[3]).replace(u';', u','), arcsec(f[2]), arcsec(f[3])}
               .join(u';')
           + QStringLiteral("\r\n");
    file.write(core::encodeWindows1252(out));
}

void ControllerLink::ShowCameraActivity(int code)
{
    // The rows are searched by code and not by position, because the codes start at -1 and leave
    // out 14. A code that is not listed shows "?".
    static const struct {
        int code;
        const char *caption;
        QRgb back, fore;
    } rows[] = {
        {-1, "", qRgb(224, 224, 224), colours::Black},     {0, "No conn.", qRgb(224, 224, 224), colours::Black},
        {1, "Error", qRgb(128, 0, 0), colours::White},      {2, "Idle", qRgb(0, 255, 0), colours::Black},
        {3, "Exposing", qRgb(0, 128, 0), colours::White},   {4, "Reading", qRgb(64, 64, 64), colours::White},
        {5, "Download", qRgb(96, 96, 96), colours::White},  {6, "Flushing", qRgb(96, 96, 96), colours::White},
        {7, "Trigger", qRgb(96, 96, 96), colours::White},   {8, "Waiting", qRgb(255, 255, 100), colours::Black},
        {9, "Delay", qRgb(128, 255, 255), colours::Black},  {10, "Auto Dark", qRgb(32, 32, 32), colours::White},
        {11, "Bias", qRgb(0, 128, 0), colours::White},      {12, "Dark", qRgb(32, 32, 32), colours::White},
        {13, "Flat", qRgb(255, 255, 255), colours::Black},  {15, "Filter", qRgb(255, 255, 0), colours::Black},
    };
    for (const auto &r : rows) {
        if (r.code == code) {
            setCell(QStringLiteral("lblCameraActivity"), {QString::fromLatin1(r.caption), r.back, r.fore, {}});
            return;
        }
    }
    setCell(QStringLiteral("lblCameraActivity"), {QStringLiteral("?"), qRgb(224, 224, 224), colours::Black, {}});
}

void ControllerLink::SetExposureButtonsState(int state)
{
    // -1 means that no exposure is possible and switches everything off; 1 means one is running,
    // and only button 1 stays on. Any other state, 0 for instance, offers the two start buttons
    // and their options.
    const bool start = state != -1 && state != 1;
    setEnabled(QStringLiteral("cmdCameraExposure(0)"), start);
    setEnabled(QStringLiteral("cmdCameraExposure(1)"), state == 1);
    setEnabled(QStringLiteral("cmdCameraExposure(2)"), start);
    for (const char *c : {"MenuItemDelayedExposure", "chkCameraSharedFolder", "chkCameraSaveImage"})
        setEnabled(QString::fromLatin1(c), start);
}

void ControllerLink::EnableCameraControls(bool on)
{
    setEnabled(QStringLiteral("cmbCameraExpType"), on);
    // With the controls off the type becomes -1, which fails each of the tests below, so the
    // fields that depend on the type go off with the rest.
    const int type = on ? m_params.get(IntKey::Tarv_camera_exptype) : -1;
    setEnabled(QStringLiteral("txtCameraExposure"), type >= 0 && type <= 2);
    setEnabled(QStringLiteral("cmbCameraFilterList(0)"), type == 0 || type == 2);
    setEnabled(QStringLiteral("cmbCompTempFocus"), type == 0 || type == 2);
    setEnabled(QStringLiteral("chkDithering"), type == 0);
    for (const char *c : {"txtCameraNbExposures", "cmdCameraOneExposure", "txtCameraFileRoot", "txtCameraFileIndex",
                          "fraTarv(12)", "cmbCameraFilterList(1)", "txtTempSetPoint"})
        setEnabled(QString::fromLatin1(c), on);
    if (!on) {
        // Switching the controls off includes the exposure buttons and the filter label. Switching
        // them on does not, because camera sets the buttons afterwards from the reported state.
        SetExposureButtonsState(-1);
        setCell(QStringLiteral("lblFilterStatus"), {});
    }
}

void ControllerLink::camera(const QString &value)
{
    const QStringList f = value.split(u'/');
    // Red on lamp 17 means that the outlet is known to be off, and the tips then name that as the
    // reason instead of an unknown state.
    const bool powerOff = m_state.lamps[17] == LampRed;
    auto gaugeGrey = [this] {
        setCell(QStringLiteral("shpTempStatus"), {QString(), colours::Grey, colours::Black, {}});
        setCell(QStringLiteral("shpPowerStatus"), {QString(), colours::Grey, colours::Black, {}});
    };
    auto skyAndFocus = [this](bool sky, bool focus) {
        for (const char *c : {"cmdSkyCalibration", "optSkyCalibrationMode(0)", "optSkyCalibrationMode(1)"})
            setEnabled(QString::fromLatin1(c), sky);
        for (const char *c : {"cmdPerformFocus(0)", "cmdPerformFocus(1)", "cmdPerformFocus(2)"})
            setEnabled(QString::fromLatin1(c), focus);
    };
    // The camera's own report counts only while its supply is shown as on. That lamp comes from
    // power_camera_state, so this pair has to follow it in the reply to be judged by the current
    // supply.
    if (value == u"?" || f.size() != 14 || m_state.lamps[17] != LampGreen) {
        setLamp(33, LampGrey, powerOff ? QStringLiteral("La caméra n'est pas alimentée") : QStringLiteral("L'état de la caméra est inconnu"));
        setLamp(36, LampGrey, powerOff ? QStringLiteral("La caméra n'est pas alimentée") : QStringLiteral("L'état du refroidissement est inconnu"));
        for (const char *c : {"cmdCameraConnect", "cmdCameraDisconnect", "cmdCoolerOn", "cmdCoolerOff"})
            setEnabled(QString::fromLatin1(c), false);
        skyAndFocus(false, false);
        gaugeGrey();
        setCell(QStringLiteral("txtTempCurrent"), {});
        setCell(QStringLiteral("txtTempSetCurrent"), {QString(), colours::ButtonFace, colours::Black, {}});
        ShowCameraActivity(-1);
        SetExposureButtonsState(-1);
        // Also calls SetExposureButtonsState(-1) and empties the filter label; the repeated calls
        // change nothing, since setEnabled ignores an equal value.
        EnableCameraControls(false);
        return;
    }
    // A strict reading for the parts that steer the display: text that is no number ends the
    // reply, where lenient would quietly give 0.
    auto number = [](const QString &t) {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            throw ReplyFailure{};
        return v;
    };
    auto int16 = [](const QString &t) {
        bool ok = false;
        const std::int16_t v = strictInt16(t, ok);
        if (!ok)
            throw ReplyFailure{};
        return int(v);
    };
    // For a camera that is not connected or in error. It makes the cooler unknown, and with it
    // goes what needs a working camera: sky calibration, focusing and exposures.
    auto coolerOff = [&] {
        setLamp(36, LampGrey, QStringLiteral("L'état du refroidissement est inconnu"));
        skyAndFocus(false, false);
        ShowCameraActivity(-1);
        SetExposureButtonsState(-1);
    };
    // "0", "1" and "2" are the known link states. Buttons change with the lamp only, so they are
    // not rewritten at each poll. Another code changes no lamp and is treated as unconnected
    // further down.
    if (f[0] == u"0") {
        if (setLamp(33, LampDarkGreen, QStringLiteral("La caméra est déconnectée"))) {
            setEnabled(QStringLiteral("cmdCameraConnect"), true);
            setEnabled(QStringLiteral("cmdCameraDisconnect"), false);
            EnableCameraControls(false);
        }
        coolerOff();
    } else if (f[0] == u"1") {
        if (setLamp(33, LampGreen, QStringLiteral("La caméra est connectée"))) {
            setEnabled(QStringLiteral("cmdCameraConnect"), false);
            setEnabled(QStringLiteral("cmdCameraDisconnect"), true);
            EnableCameraControls(true);
        }
    } else if (f[0] == u"2") {
        if (setLamp(33, LampRed, QStringLiteral("La caméra est en erreur"))) {
            setEnabled(QStringLiteral("cmdCameraConnect"), false);
            setEnabled(QStringLiteral("cmdCameraDisconnect"), true);
            EnableCameraControls(false);
        }
        coolerOff();
    }
    if (f[0] == u"1") {
        // Sky calibration needs the mount connected (lamp 29); focusing needs the focuser's supply
        // (lamp 18) as well. This is checked at each reply, because those lamps change
        // independently of the camera.
        const bool mountReady = m_state.lamps[29] == LampGreen;
        skyAndFocus(mountReady, mountReady && m_state.lamps[18] == LampGreen);
        if (number(f[5]) == 1) {
            if (setLamp(36, LampGreen, QStringLiteral("La caméra est refroidie"))) {
                setEnabled(QStringLiteral("cmdCoolerOn"), false);
                setEnabled(QStringLiteral("cmdCoolerOff"), true);
            }
        } else if (setLamp(36, LampYellow, QStringLiteral("La caméra n'est pas refroidie"))) {
            setEnabled(QStringLiteral("cmdCoolerOn"), true);
            setEnabled(QStringLiteral("cmdCoolerOff"), false);
        }
        // Mode 0 is steady cooling toward the set point in part 9. Another mode uses the target in
        // part 7, with one colour for mode 1 and another for the rest, provided that target is
        // known.
        const double mode = number(f[6]);
        const double reading = lenient(f[8]);
        setCell(QStringLiteral("txtTempCurrent"),
                {f[8] == u"-1000" ? QString() : QLocale().toString(reading, 'g', QLocale::FloatingPointShortest), colours::White,
                 colours::Black, m_state.cell(QStringLiteral("txtTempCurrent")).tip});
        // -1 stands for no deviation and gives a grey gauge; real deviations are absolute values
        // and so never negative.
        double deviation = -1;
        if (mode != 0 && f[7] != u"-1000") {
            setCell(QStringLiteral("txtTempSetCurrent"), {QString::number(qRound(lenient(f[7]))),
                                                          mode == 1 ? qRgb(192, 192, 255) : qRgb(255, 192, 192), colours::Black, {}});
        } else {
            setCell(QStringLiteral("txtTempSetCurrent"),
                    {f[9] == u"-1000" ? QString() : QString::number(qRound(lenient(f[9]))), colours::ButtonFace, colours::Black, {}});
        }
        // The camera's temperature from its field (not read back from the box, which may hold a
        // decimal comma); an unknown reading gives no deviation.
        if (f[8] != u"-1000") {
            if (mode != 0 && f[7] != u"-1000")
                deviation = std::fabs(reading - lenient(f[7]));
            else if (mode == 0 && f[9] != u"-1000")
                deviation = std::fabs(reading - lenient(f[9]));
        }
        const QRgb devColour = deviation < 0    ? colours::Grey
                               : deviation <= 1 ? qRgb(0, 255, 0)
                               : deviation <= 2 ? qRgb(255, 255, 100)
                               : deviation <= 4 ? qRgb(255, 255, 0)
                               : deviation <= 8 ? qRgb(255, 128, 0)
                                                : qRgb(255, 0, 0);
        setCell(QStringLiteral("shpTempStatus"), {QString(), devColour, colours::Black, {}});
        // CoolerReportRequested is a request for one report: at -1 the next reply also logs the
        // deviation and the power, and it is cleared below so that the polls after it stay silent.
        if (deviation >= 0 && m_state.CoolerReportRequested == -1)
            LogMessage(text(8207) + QLocale().toString(deviation, 'f', 1) + QStringLiteral("°C"));
        if (f[10] != u"-1000") {
            const float power = float(lenient(f[10]));
            const QRgb c = power >= 99 ? qRgb(255, 0, 0) : power >= 96 ? qRgb(255, 128, 0) : power >= 93 ? qRgb(255, 255, 0)
                           : power >= 90 ? qRgb(255, 255, 100) : qRgb(0, 255, 0);
            setCell(QStringLiteral("shpPowerStatus"), {QString(), c, colours::Black, {}});
            // The cooler's power is kept as the tool tip of the temperature box. That is why the
            // box, rewritten above, carried its old tip over: without that, the cell would change
            // twice at each reply.
            const QString p = core::ShortestText(power) + u'%';
            if (m_state.CoolerReportRequested == -1)
                LogMessage(text(8208) + p);
            Cell cur = m_state.cell(QStringLiteral("txtTempCurrent"));
            cur.tip = p;
            setCell(QStringLiteral("txtTempCurrent"), cur);
        } else {
            setCell(QStringLiteral("shpPowerStatus"), {QString(), colours::Grey, colours::Black, {}});
            Cell cur = m_state.cell(QStringLiteral("txtTempCurrent"));
            cur.tip.clear();
            setCell(QStringLiteral("txtTempCurrent"), cur);
        }
        // Cleared whether or not the two values were known, so a request made while they are
        // unknown is used up by this reply.
        m_state.CoolerReportRequested = 0;
        ShowCameraActivity(int16(f[4]));
        // A sky calibration under way (lamp 37 dark red) takes exposures itself, so the console's
        // buttons are blocked whatever state the camera reports.
        SetExposureButtonsState(m_state.lamps[37] == LampDarkRed ? -1 : int16(f[1]));
        // Exposure progress.
        const double exposure = number(f[2]);
        Cell bar = m_state.cell(QStringLiteral("lblCurrentExposure"));
        // An exposure of 0 means that none is running; the label is hidden, but keeps its colour,
        // and only if it still shows something.
        if (exposure == 0) {
            if (!bar.caption.isEmpty())
                setCell(QStringLiteral("lblCurrentExposure"), {QString(), bar.back, colours::Black, {}, false});
        } else {
            const int n = int16(f[3]);
            QString caption;
            QRgb colour;
            int percent = 0;
            // From 1 on the figure is the elapsed seconds. -2 stands for a phase after the
            // exposure with the bar full, and other values for one before it with the bar empty.
            if (n >= 1) {
                QString suffix;
                // The percentage refers to the duration the console stored when it started the
                // exposure: 30 of 120 seconds give 25. With no stored duration there is no
                // percentage and the bar stays at 0.
                if (m_state.ExposureDuration > 0) {
                    percent = std::min(100, int(std::lround(n * 100.0 / m_state.ExposureDuration)));
                    suffix = QStringLiteral(" (%1%)").arg(percent);
                }
                caption = text(7688) + f[2] + QStringLiteral("  >>  ") + f[3] + u's' + suffix;
                colour = qRgb(128, 255, 128);
            } else if (n == -2) {
                caption = text(8425) + f[2];
                colour = qRgb(255, 192, 192);
                percent = 100;
            } else {
                caption = text(8426);
                colour = qRgb(192, 255, 255);
            }
            // The bar's width follows a new caption only; its colour every reply.
            if (bar.caption != caption)
                m_state.ExposurePercent = std::int16_t(percent);
            // Either a new caption or a new colour rewrites the cell, and it is made visible at
            // the same time, since the end of the previous exposure had hidden it.
            if (bar.caption != caption || bar.back != colour)
                setCell(QStringLiteral("lblCurrentExposure"), {bar.caption != caption ? caption : bar.caption, colour, colours::Black, {}, true});
        }
    } else {
        // The camera is not connected: temperatures, gauges and a progress label still showing
        // something are emptied, so no reading of a closed session stays on the screen.
        setCell(QStringLiteral("txtTempCurrent"), {});
        setCell(QStringLiteral("txtTempSetCurrent"), {QString(), colours::ButtonFace, colours::Black, {}});
        gaugeGrey();
        Cell bar = m_state.cell(QStringLiteral("lblCurrentExposure"));
        if (!bar.caption.isEmpty())
            setCell(QStringLiteral("lblCurrentExposure"), {QString(), bar.back, colours::Black, {}, false});
    }
    // Filter in place: an entry of the filter list (settings Tarv_filter_1 to 8).
    static const StrKey filters[8] = {StrKey::Tarv_filter_1, StrKey::Tarv_filter_2, StrKey::Tarv_filter_3, StrKey::Tarv_filter_4,
                                      StrKey::Tarv_filter_5, StrKey::Tarv_filter_6, StrKey::Tarv_filter_7, StrKey::Tarv_filter_8};
    // ok is refined by toInt, so a number too large for an int is refused too. An index outside 0
    // to 7 gives an empty label and not an error.
    bool ok = core::IsSignedInteger(f[13]);
    const int index = ok ? f[13].toInt(&ok) : -1;
    setCell(QStringLiteral("lblFilterStatus"),
            {ok && index >= 0 && index <= 7 ? m_params.get(filters[index]) : QString(), colours::PaleGrey, colours::Black, {}});
}

bool ControllerLink::ShowUnavailableMessage(int calibrating, int focusing, int notConnected, int parked, int notTracking)
{
    // Says why an action on the mount cannot be done now. The obstacles are tested from the most
    // specific to the most general and the first one found is reported, even if several apply.
    int number = 0;
    if (m_state.lamps[37] == LampDarkRed)
        number = calibrating;
    else if (m_state.lamps[38] == LampDarkRed)
        number = focusing;
    else if (m_state.lamps[29] != LampGreen)
        number = notConnected;
    else if (m_state.lamps[30] != LampDarkGreen)
        number = parked;
    else if (m_state.lamps[31] != LampGreen)
        number = notTracking;
    // The caller passes the number of a text for each obstacle. A 0 lets the action through if
    // that obstacle is the first found, and the obstacles after it are then not examined.
    if (number == 0)
        return true;
    m_view.queueBox(text(number));
    return false;
}

void ControllerLink::DeleteVideoImage()
{
    // Without a work folder there is nothing to remove. Removing a file that does not exist merely
    // fails, and the result is not looked at.
    if (!m_services.workFolder)
        return;
    const QString folder = m_services.workFolder();
    if (!folder.isEmpty())
        QFile::remove(QDir(folder).filePath(QStringLiteral("tarv_vid.jpg")));
}

// ---- IP power switch ------------------------------------------------------------------

namespace {

// The text between "<html>" and the next "</html>" (case as written); nullopt when unframed.
std::optional<QString> framedBody(const QString &reply)
{
    // The 6 is the length of "<html>". The closing tag is searched for behind the opening one, so
    // a stray closing tag in front is not matched.
    const qsizetype open = reply.indexOf(QStringLiteral("<html>"));
    if (open < 0)
        return std::nullopt;
    const qsizetype close = reply.indexOf(QStringLiteral("</html>"), open + 6);
    if (close < 0)
        return std::nullopt;
    return reply.mid(open + 6, close - open - 6);
}

// User and password go into the address percent-encoded; characters such as "&", "+" or ":" would
// otherwise be read as part of its structure.
QString urlPart(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

} // namespace

void ControllerLink::UpdateOutletRoles()
{
    // Turns the settings round: they give a role for each outlet, and the table gives the outlet
    // for each role, which is what reading and switching need.
    const IntKey keys[4] = {IntKey::Tarv_ipps_outlet_1, IntKey::Tarv_ipps_outlet_2, IntKey::Tarv_ipps_outlet_3,
                            IntKey::Tarv_ipps_outlet_4};
    for (int k = 0; k < 4; ++k) {
        int role = m_params.get(keys[k]);
        // A number outside 0 to 2 means the roof, role 3. If two outlets name the same role, the
        // higher one is kept, and a role that is not named keeps its previous entry.
        if (role < 0 || role > 2)
            role = 3;
        m_state.IppsOutletOfRole[std::size_t(role)] = std::int16_t(k);
    }
}

QString ControllerLink::ippsBase(QString *user, QString *password) const
{
    *user = m_services.ippsUser ? m_services.ippsUser() : QString();
    *password = m_services.ippsPassword ? m_services.ippsPassword() : QString();
    // On the local network the switch is reached by its own address, and from outside by the
    // site's common name and the port.
    const QString host = m_params.get(IntKey::Tarv_local_network) == 1 ? m_params.get(StrKey::Tarv_ipps_ip_address)
                                                                         : m_params.get(StrKey::Tarv_dns_name);
    const std::int32_t port = m_params.get(LngKey::Tarv_ipps_port);
    // One empty result covers each kind of incomplete setup: no user, no password, no host, a port
    // out of range or no HTTP service. Callers test the base address only and may then call
    // httpGet.
    if (user->isEmpty() || password->isEmpty() || host.isEmpty() || port <= 0 || port > 65535 || !m_services.httpGet)
        return {};
    return QStringLiteral("http://%1:%2").arg(host).arg(port);
}

// The challenge login's digest: MD5 of user, password and a fresh challenge (lower case);
// empty when no framed challenge came.
QString ControllerLink::ippsChallengeDigest(const QString &base, const QString &user, const QString &password)
{
    const int timeout = m_params.get(IntKey::Tarv_ipps_time_out);
    // The challenge is fetched anew for each digest, so a digest cannot be stored and used for a
    // later request.
    const auto challenge = framedBody(m_services.httpGet(base + QStringLiteral("/cgi/control.cgi?hash=hash"), timeout));
    if (!challenge)
        return {};
    return MD5().DigestStrToHexStr(user + password + *challenge).toLower();
}

void ControllerLink::ReadIppsOutlets()
{
    // -1 marks a read under way. A second call, from the timer or a button, returns at once
    // instead of starting another request while the first one waits.
    if (m_state.IppsReadBusy == -1)
        return;
    m_state.IppsReadBusy = -1;
    const int timeout = m_params.get(IntKey::Tarv_ipps_time_out);
    QString user, password;
    const QString base = ippsBase(&user, &password);
    QStringList parts;
    // Stays false unless a complete answer with four outlets came. Each kind of failure, from no
    // settings to a garbled page, thus ends in the same display of unknown states below.
    bool known = false;
    if (!base.isEmpty()) {
        const int type = m_params.get(IntKey::Tarv_ipps_type);
        if (type == 0) {
            const QString digest = ippsChallengeDigest(base, user, password);
            if (!digest.isEmpty()) {
                const auto body = framedBody(m_services.httpGet(
                    base + QStringLiteral("/cgi/control.cgi?login=c:") + urlPart(user) + u':' + digest + QStringLiteral("&p=l"), timeout));
                if (body) {
                    // Type 0 answers with four states separated by spaces; the letter l at the end
                    // of the request asks for the list without switching anything.
                    parts = body->trimmed().split(u' ');
                    known = parts.size() == 4;
                }
            }
        } else if (type == 1) {
            const auto body = framedBody(m_services.httpGet(base + QStringLiteral("/set.cmd?user=") + urlPart(user)
                                                                + QStringLiteral("+pass=") + urlPart(password)
                                                                + QStringLiteral("+cmd=getpower"),
                                                            timeout));
            if (body) {
                parts = body->trimmed().split(u',');
                known = parts.size() == 4;
                for (QString &p : parts) {
                    // Type 1 answers with four items of five characters such as "p61=1". The last
                    // character is the state, and only that is kept, so the code below handles
                    // both types alike.
                    known = known && p.size() == 5 && (p.endsWith(u'1') || p.endsWith(u'0'));
                    p = p.right(1);
                }
            }
        }
    }
    if (known) {
        // The roles are read again before each display, so a change in the settings counts from
        // the next read.
        UpdateOutletRoles();
        for (int role = 0; role < 4 && known; ++role) {
            const int outlet = m_state.IppsOutletOfRole[std::size_t(role)];
            const QString &p = parts[outlet];
            // Type 0 has not been checked for its characters yet. A value other than 1 or 0 makes
            // the whole answer unknown, and the branch for unknown states then repaints the
            // outlets already shown.
            if (p != u"1" && p != u"0") {
                known = false;
                break;
            }
            const bool on = p == u"1";
            m_state.IppsRoleState[std::size_t(role)] = on ? 1 : 0;
            setCell(QStringLiteral("shpIPPSStatus(%1)").arg(outlet), {QString(), on ? qRgb(0, 255, 0) : qRgb(255, 0, 0), colours::Black, {}});
            const QRgb back = on ? qRgb(0, 128, 0) : qRgb(255, 0, 0);
            const QString caption = text(on ? 7886 : 7887);
            auto label = [&](const char *name, QRgb fore) {
                Cell c = m_state.cell(QString::fromLatin1(name));
                c.back = back;
                // The text colour changes only together with the caption; otherwise the label
                // keeps the colour it has.
                if (c.caption != caption) {
                    c.caption = caption;
                    c.fore = fore;
                }
                setCell(QString::fromLatin1(name), c);
            };
            if (role == 1) {
                const char *labels[2] = {"lblInfoController1", "lblInfoController2"};
                for (int c = 0; c < 2; ++c) {
                    // A controller that is powered and answers (green lamp) shows its own
                    // temperature in this label, so "on" must not overwrite it. "Off" is shown in
                    // any case.
                    if (on && m_state.lamps[std::size_t(c + 1)] == LampGreen)
                        continue;
                    label(labels[c], colours::White);
                    // Dark green says powered but not yet answering, red not powered. The present
                    // tip is passed back in because this setter replaces it.
                    setLampAlways(c + 1, on ? LampDarkGreen : LampRed, m_state.lampTips[std::size_t(c + 1)]);
                }
            } else {
                const char *name = role == 0 ? "lblInfoVideo" : role == 2 ? "lblInfoInstruments" : "lblInfoRoof";
                label(name, m_state.cell(QString::fromLatin1(name)).fore);
            }
        }
    }
    if (known) {
        Cell c = m_state.cell(QStringLiteral("lblInfoIPPS"));
        c.back = qRgb(0, 128, 0);
        c.caption = QStringLiteral("OK");
        setCell(QStringLiteral("lblInfoIPPS"), c);
        setLamp(5, LampDarkGreen);
    } else {
        // -1 makes the four roles unknown, so that nobody acts on the states of the last
        // successful read.
        m_state.IppsRoleState.fill(-1);
        for (int k = 0; k < 4; ++k)
            setCell(QStringLiteral("shpIPPSStatus(%1)").arg(k), {QString(), qRgb(224, 224, 224), colours::Black, {}});
        setCell(QStringLiteral("lblInfoRouter"), {QStringLiteral("---"), qRgb(224, 224, 224), m_state.cell(QStringLiteral("lblInfoRouter")).fore, {}});
        // A green router lamp was set by a controller's report, which is worth more than a failed
        // request to the switch, and it stays. The controllers' green lamps are kept below for the
        // same reason.
        if (m_state.lamps[4] != LampGreen)
            setLamp(4, LampGrey);
        const char *labels[2] = {"lblInfoController1", "lblInfoController2"};
        for (int c = 0; c < 2; ++c) {
            if (m_state.lamps[std::size_t(c + 1)] == LampGreen)
                continue;
            setCell(QString::fromLatin1(labels[c]), {QStringLiteral("---"), qRgb(224, 224, 224), colours::White, {}});
            setLampAlways(c + 1, LampGrey, m_state.lampTips[std::size_t(c + 1)]);
        }
        setCell(QStringLiteral("lblInfoIPPS"), {QStringLiteral("---"), qRgb(224, 224, 224), colours::Black, {}});
        setLamp(5, LampGrey);
    }
    // The end of the read must be reached on each path, because a flag left at -1 would block
    // further reads and make WriteIppsOutlets give up.
    m_state.IppsReadBusy = 0;
}

void ControllerLink::WriteIppsOutlets(const QString &outlets)
{
    const bool timerWasOn = m_ippsTimer.isActive();
    // The periodic read is held back while outlets are switched, so that it does not ask between
    // the command and its confirmation. finish puts the timer back only if it was running.
    m_ippsTimer.stop();
    auto finish = [&] {
        if (timerWasOn)
            m_ippsTimer.start();
    };
    if (m_state.IppsReadBusy == -1) {
        // A read waits for its reply: give it two seconds.
        QElapsedTimer clock;
        clock.start();
        // Events are let through while waiting, otherwise the running read could not receive its
        // reply and the flag would not change.
        while (m_state.IppsReadBusy == -1 && clock.elapsed() < 2000)
            core::LetEventsRun(QEventLoop::AllEvents, 100);
        if (m_state.IppsReadBusy == -1) {
            queueError(7905);
            finish();
            return;
        }
    }
    QString user, password;
    const QString base = ippsBase(&user, &password);
    // The text has one character per outlet: 1 for on, 0 for off and u for unchanged. A length
    // other than 4 is refused before anything is sent.
    if (base.isEmpty() || outlets.size() != 4) {
        queueError(7906);
        finish();
        return;
    }
    const int timeout = m_params.get(IntKey::Tarv_ipps_time_out);
    const int type = m_params.get(IntKey::Tarv_ipps_type);
    if (type == 0) {
        const QString digest = ippsChallengeDigest(base, user, password);
        if (digest.isEmpty()) {
            queueError(7907);
            finish();
            return;
        }
        const auto body = framedBody(m_services.httpGet(
            base + QStringLiteral("/cgi/control.cgi?login=c:") + urlPart(user) + u':' + digest + QStringLiteral("&p=") + outlets, timeout));
        // Type 0 confirms with this exact text; anything else, and a reply without its frame, is
        // reported as a failure. For type 1 below, a framed reply is enough.
        if (!body || body->trimmed() != u"250 OK")
            queueError(7908);
    } else if (type == 1) {
        QString command = base + QStringLiteral("/set.cmd?user=") + urlPart(user) + QStringLiteral("+pass=") + urlPart(password)
                          + QStringLiteral("+cmd=setpower");
        // Type 1 takes one item for each outlet to be changed, counted from 1, and leaves the
        // others out: "u1uu" adds "+p62=1".
        for (int k = 0; k < 4; ++k)
            if (outlets[k] != u'u')
                command += QStringLiteral("+p6%1=").arg(k + 1) + outlets[k];
        if (!framedBody(m_services.httpGet(command, timeout)))
            queueError(7908);
    }
    // The states are read back after success and failure alike, so the display shows what the
    // switch reports and not what was asked for.
    ReadIppsOutlets();
    finish();
}

void ControllerLink::SwitchVideoServerOutlet(bool on)
{
    // Starts from four times "unchanged" and sets only the outlet of role 0, so the other devices
    // keep their supply. The outlet comes from the table that UpdateOutletRoles fills.
    QString outlets(4, u'u');
    outlets[m_state.IppsOutletOfRole[0]] = on ? u'1' : u'0';
    WriteIppsOutlets(outlets);
}

void ControllerLink::SwitchRoofMotorOutlet(bool on)
{
    QString outlets(4, u'u');
    // Role 3 is the roof. An outlet whose setting is outside 0 to 2 counts as this one.
    outlets[m_state.IppsOutletOfRole[3]] = on ? u'1' : u'0';
    WriteIppsOutlets(outlets);
}

// ---- Poll and link state -----------------------------------------------------------------

void ControllerLink::LoadConsole()
{
    // Brings the console into its starting state. The lamps are repainted one by one because they
    // are filled directly, past the setters that would tell the view.
    m_state.lamps.fill(LampGrey);
    for (int n = 1; n <= kLampCount; ++n)
        m_view.repaintLamp(n);
    // -1 lies before any time of the clock, so each kind of request is due at the first poll.
    m_state.TempProcDue = m_state.ForecastDue = m_state.ClimateDue = m_state.ChartSampleDue = -1;
    ResetTemperatureChart();
    // The disconnected state comes first and the capability map second, the same order as in
    // CloseControllers and in a poll that finds both controllers lost.
    SetConsoleDisconnected();
    ResetCapabilityMap();
}

QString ControllerLink::tempServerHost() const
{
    // Follows the same rule as hostOf: the own address on a local network, the site's name
    // otherwise.
    return m_params.get(IntKey::Tarv_local_network) == 1 ? m_params.get(StrKey::Tarv_tempserver_ip_address)
                                                         : m_params.get(StrKey::Tarv_dns_name);
}

QUdpSocket *ControllerLink::tempServerSocket()
{
    auto *udp = static_cast<QUdpSocket *>(m_sockets[kSlotTempServer]);
    // Both families from one socket (IPv4 as mapped addresses); Qt falls back to IPv4 alone
    // on a machine without IPv6.
    if (udp->state() != QAbstractSocket::BoundState)
        udp->bind(QHostAddress::Any, 0);
    return udp;
}

void ControllerLink::sendToTempServer(const QByteArray &datagram)
{
    // A name can have several addresses, and the request goes to each of them. onDatagrams accepts
    // answers from the same list.
    QUdpSocket *udp = tempServerSocket();
    for (const QHostAddress &a : m_tempServer)
        udp->writeDatagram(datagram, a, m_tempServerPort);
}

void ControllerLink::QueryTemperatureServer()
{
    const std::int32_t port = m_params.get(LngKey::Tarv_tempserver_port);
    if (port <= 0 || port > 65535) {
        // With no valid port the list of addresses is emptied, so a late answer from the server
        // used before is no longer accepted.
        m_tempServer.clear();
        return;
    }
    // A running number and not just the disconnected flag: if the console is disconnected and
    // connected again while the name is looked up, the flag would look right although the query
    // belongs to the old session.
    const quint64 disconnections = m_disconnections;
    ResolveDatagramTargets(tempServerHost(), this, m_services.lookupHost, [this, port, disconnections](const QList<QHostAddress> &targets) {
        if (disconnections != m_disconnections)
            return; // the console was disconnected while the name was looked up
        // Address and port are stored together just before the request, since onDatagrams compares
        // the sender with both.
        m_tempServer = targets;
        m_tempServerPort = quint16(port);
        if (m_tempServer.isEmpty())
            return;
        sendToTempServer(QByteArrayLiteral("tarv_cmd_ard_temp;inside;$"));
        // The second request after half a second, without holding the window thread.
        m_udpGap.start();
    });
}

void ControllerLink::PollControllers()
{
    // A disconnected console polls nothing: a command's pause that ends after the disconnection
    // neither asks the temperature server nor marks the controllers lost again.
    if (m_disconnected)
        return;
    // Taken once, so that the slots are judged by the same moment and a request falls due for all
    // of them in the same round.
    const qint64 now = secondsNow();
    bool climateServed = false, tempServed = false, forecastServed = false;
    const int fromServer = m_params.get(IntKey::Tarv_temps_from_server);
    // With setting 1 the climate comes from the temperature server, which is no controller and is
    // therefore asked outside the loop.
    if (fromServer == 1 && now > m_state.ClimateDue) {
        QueryTemperatureServer();
        climateServed = true;
    }
    const IntKey enabling[3] = {IntKey::Tarv_controller1_enabled, IntKey::Tarv_controller2_enabled,
                                IntKey::Tarv_controllerpc_enabled};
    std::array<bool, 3> down{};
    for (int slot = 0; slot < 3; ++slot) {
        // A controller that is switched off in the settings is neither asked nor counted as down,
        // so it causes no message about a lost link.
        if (m_params.get(enabling[slot]) == 0)
            continue;
        if (socketConnected(slot)) {
            // The PC's socket is up but its login has not been completed, and a poll sent before
            // it would have no session.
            if (slot == kSlotPc && m_state.PcConnectInProgress == -1)
                continue;
            // The command names the controller by its number, one more than the slot.
            send(slot, QStringLiteral("tarv_cmd_poll;%1;$").arg(slot + 1));
            if (now > m_state.TempProcDue) {
                send(slot, QStringLiteral("tarv_cmd_temp_proc;$"));
                tempServed = true;
            }
            // Only the owner of a capability is asked for its values. The map holds -1 when there
            // is none, which no slot equals.
            if (m_state.capabilities[int(Capability::wfcst)] == slot && now > m_state.ForecastDue) {
                // The site of the chart, in decimal degrees (north and east positive).
                double lat = 0, lonEast = 0;
                if (m_services.observerSite) {
                    const auto [lon, la] = m_services.observerSite();
                    lat = la * 180 / kPi;
                    // The chart counts longitude positive to the west, the command to the east, so
                    // the sign is turned here as in siteCheck.
                    lonEast = -lon * 180 / kPi;
                }
                send(slot, QStringLiteral("tarv_cmd_wfcst_general;%1;%2;$").arg(lat, 0, 'f', 6).arg(lonEast, 0, 'f', 6));
                forecastServed = true;
            }
            if (now > m_state.ClimateDue) {
                // A controller may own both sensors, and both requests then go out in the same
                // round; the due time moves on once for all of them after the loop.
                if (m_state.capabilities[int(Capability::temphum)] == slot) {
                    send(slot, QStringLiteral("tarv_cmd_temphum_inside;$"));
                    climateServed = true;
                }
                if (fromServer == 2 && m_state.capabilities[int(Capability::hwg)] == slot) {
                    send(slot, QStringLiteral("tarv_cmd_hwg_values;$"));
                    climateServed = true;
                }
            }
        } else {
            // The change from a session to none is noticed once: the flag is cleared here, so the
            // message is logged a single time and not at each tick until the link returns.
            if (m_state.ControllerConnected[std::size_t(slot)] == -1) {
                m_state.ControllerLinkLost[std::size_t(slot)] = -1;
                LogMessage(slot == kSlotPc ? text(8328) : text(7686) + QString::number(slot + 1));
                m_state.ControllerConnected[std::size_t(slot)] = 0;
            }
            // Set whether or not the controller had been connected before, which makes the lamps
            // of a controller that never answered show red as well.
            down[std::size_t(slot)] = true;
        }
    }
    // The due times are moved after the loop and not inside it, or the first slot served would
    // keep the others from being asked in this round. They count from the end of the round.
    const qint64 after = secondsNow();
    if (tempServed)
        m_state.TempProcDue = std::int32_t(after + m_params.get(IntKey::Tarv_temp_proc_poll_interval));
    if (forecastServed)
        m_state.ForecastDue = std::int32_t(after + 1800);
    if (climateServed)
        m_state.ClimateDue = std::int32_t(after + m_params.get(IntKey::Tarv_temp_plot_poll));
    if (after >= m_state.ChartSampleDue) {
        // Moved on before the chart is updated, because UpdateTemperatureChart may replace it with
        // an earlier time when there is no reading yet.
        m_state.ChartSampleDue = std::int32_t(after + m_params.get(IntKey::Tarv_temp_plot_poll));
        UpdateTemperatureChart();
    }
    if (down[0] || down[1]) {
        // A controller that is not down is shown as unknown here, until its own reply turns it
        // green again.
        ApplyStatusPairs(down[0] ? QStringLiteral("controller_state_1=0") : QStringLiteral("controller_state_1=?"));
        ApplyStatusPairs(down[1] ? QStringLiteral("controller_state_2=0") : QStringLiteral("controller_state_2=?"));
        // One of the two still has a session, so the console stays in use. With neither, it goes
        // to the disconnected state in the other branch.
        if (m_state.ControllerConnected[0] == -1 || m_state.ControllerConnected[1] == -1) {
            // The alarms box takes its colour as it is enabled; once enabled it keeps what the
            // alarms give it (pink while the lost controller's alarm sounds, pale green after).
            if (!m_state.isEnabled(QStringLiteral("chkAlarms"))) {
                Cell alarms = m_state.cell(QStringLiteral("chkAlarms"));
                alarms.back = colours::AlarmsBox(m_params.get(IntKey::Tarv_alarms_on) == 1);
                setCell(QStringLiteral("chkAlarms"), alarms);
            }
            for (const char *c : {"cmdConnect", "cmdDisconnect", "cmdAutoShutdown", "cmdAlarmStop", "cmdQueryPhotcell",
                                  "chkAlarms", "chkOutsideCamera", "chkRoundRobinCamera", "optAllSky(0)", "optAllSky(1)",
                                  "optAllSky(2)", "MenuItemAutomaticStart", "MenuItemAutomaticStop", "cmdObsProg(1)",
                                  "cmdObsProg(2)"})
                setEnabled(QString::fromLatin1(c), true);
        } else {
            // The PC controller's link goes with the others: the next connection logs it in
            // again when a poll reports the PC running, and its handshake offers its equipment
            // again (left open, it would be skipped as connected while its entries are empty).
            if (socketConnected(kSlotPc))
                LogMessage(text(7705) + QString::number(kSlotPc + 1));
            // The timer is stopped along with the socket, so it does not fire later into an
            // attempt of the next connection.
            m_connectTimers[kSlotPc]->stop();
            m_sockets[kSlotPc]->abort();
            m_state.ControllerConnected[kSlotPc] = 0;
            m_state.PcConnectInProgress = 0;
            ApplyStatusPairs(QStringLiteral("controller_state_3=?"));
            // The state is shown as disconnected before the capability map is emptied. This also
            // stops the poll timer, so the next round needs StartPolling.
            SetConsoleDisconnected();
            ResetCapabilityMap();
            m_state.ControllerConnected[0] = m_state.ControllerConnected[1] = 0;
        }
    }
    // Without the PC's controller nobody reports on the weather, mount, cover, camera,
    // calibration, focuser, guiding or program. Each is set to unknown through the same path as a
    // reply, so lamps, buttons and labels follow together.
    if (down[2]) {
        ApplyStatusPairs(QStringLiteral("controller_state_3=0"));
        setCell(QStringLiteral("lblInfoControllerPC"), {QStringLiteral("---"), colours::PaleGrey, colours::White, {}});
        for (const char *k : {"cw_state=?", "mount_state=?", "cap_state=?", "camera_state=?", "skycalibr_state=?",
                              "focuser_state=?", "guiding_state=?", "obsprog_state=?"})
            ApplyStatusPairs(QString::fromLatin1(k));
        // The indoor values go to unknown. A temperature that comes from a server does not depend
        // on the PC, and -1001 leaves it on the screen.
        ShowIndoorClimate(fromServer == 0 ? -1000 : -1001, -1, -1000, 0);
    }
}

void ControllerLink::SetConsoleDisconnected()
{
    // Shows the console without a connection. It does not close sockets or empty the capability
    // map; the callers do both around it.
    m_pollTimer.stop();
    // The tick's second temperature request is not sent, and the server's late replies are not
    // taken (only the server of a query under way is listened to).
    m_disconnected = true;
    // Makes name lookups still under way recognise that they belong to a session that has ended.
    ++m_disconnections;
    m_udpGap.stop();
    m_tempServer.clear();
    // The image timers, the alarms and the views they feed stop with the connection first:
    // what they paint as they stop (the alarms box's colour after a sounding) is then painted
    // over by the disconnected console below, never the other way round.
    emit consoleDisconnected();
    for (const char *c : {"cmdDisconnect", "cmdQueryPhotcell", "cmdAutoShutdown", "cmdAlarmStop", "chkAlarms",
                          "chkOutsideCamera", "chkRoundRobinCamera", "cmbMaintenance", "cmdMaintenance", "optAllSky(0)",
                          "optAllSky(1)", "optAllSky(2)", "MenuItemAutomaticStart", "MenuItemAutomaticStop",
                          "cmdObsProg(1)", "cmdObsProg(2)"})
        setEnabled(QString::fromLatin1(c), false);
    // Connecting is the one action offered again; the other connection controls went off just
    // above.
    setEnabled(QStringLiteral("cmdConnect"), true);
    Cell alarms = m_state.cell(QStringLiteral("chkAlarms"));
    alarms.back = colours::ButtonFace;
    setCell(QStringLiteral("chkAlarms"), alarms);
    for (const char *l : {"lblInfoController1", "lblInfoController2", "lblInfoControllerPC"})
        setCell(QString::fromLatin1(l), {QStringLiteral("---"), colours::PaleGrey, colours::White, {}});
    // All requests become due at once, so the first poll of the next connection asks for
    // everything again.
    m_state.TempProcDue = m_state.ForecastDue = m_state.ClimateDue = m_state.ChartSampleDue = -1;
    ResetTemperatureChart();
    // The unknown state goes through applyPair for each key, so buttons that depend on a lamp are
    // switched by the same code as in operation.
    for (const char *k : kDeviceKeys)
        ApplyStatusPairs(QString::fromLatin1(k) + QStringLiteral("=?"));
    // An all-sky camera without a controller is not told by vcas_state: its lamp is the
    // console's, and with the link gone nothing says whether the camera still runs.
    if (m_params.get(IntKey::Tarv_allsky_type) != 0)
        setLampAlways(12, LampGrey, QStringLiteral("L'état de la caméra All-sky n'est pas déterminé"));
    // The outside temperature is unknown now (the temperature server is asked no more): its
    // cell says so rather than keep the last reading.
    setCell(QStringLiteral("lblCwTemperature1"), {QStringLiteral(" ?"), colours::PaleGrey, colours::Black, {}});
    ShowIndoorClimate(-1000, -1, -1000, 0);
    ClearForecastLabels();
    // The exposure under way is shown no more.
    Cell progress = m_state.cell(QStringLiteral("lblCurrentExposure"));
    // Only a label that is visible or holds text is rewritten; it keeps its colour and is hidden.
    if (progress.visible || !progress.caption.isEmpty())
        setCell(QStringLiteral("lblCurrentExposure"), {QString(), progress.back, colours::Black, {}, false});
}

void ControllerLink::ResetTemperatureChart()
{
    m_state.history.clear();
    // The current readings are forgotten with the samples, so the next chart cannot start with a
    // value from the previous session.
    m_state.OutsideTemperature = m_state.ObservatoryTemperature = -1000;
    m_state.ObservatoryHumidity = -1;
    m_view.climateChartChanged();
}

void ControllerLink::UpdateTemperatureChart()
{
    if (!(m_state.OutsideTemperature > -1000) && !(m_state.ObservatoryTemperature > -1000)) {
        // With no reading at all yet, the next try comes after 10 seconds instead of the full
        // interval, so the chart starts soon after the first answer. Once it has samples, a gap
        // waits for the normal interval.
        if (m_state.history.empty())
            m_state.ChartSampleDue = std::int32_t(secondsNow() + 10);
        return;
    }
    // Keeps at most 400 samples by dropping the oldest, so the history stays in time order, which
    // ClimateTimeLabels relies on for its span.
    if (m_state.history.size() >= 400)
        m_state.history.erase(m_state.history.begin());
    const QDateTime now = m_services.now ? m_services.now() : QDateTime::currentDateTime();
    // Julian day of the local date and time (not UT), as the chart's time axis.
    const double jd = double(now.date().toJulianDay()) - 0.5 + now.time().msecsSinceStartOfDay() / 86400000.0;
    // toJulianDay gives the number belonging to noon, so midnight lies half a day earlier: at
    // 18:00 the fraction is -0.5 + 0.75 = +0.25. A sensor without a reading is stored as unknown
    // and the sample is still kept.
    m_state.history.push_back({m_state.OutsideTemperature, m_state.ObservatoryTemperature,
                               double(m_state.ObservatoryHumidity), jd});
    m_view.climateChartChanged();
}

// ---- Connection --------------------------------------------------------------------------

QString ControllerLink::hostOf(int slot) const
{
    // From outside the local network the controllers share one name and are told apart by their
    // ports alone; inside it each has its own address.
    if (m_params.get(IntKey::Tarv_local_network) != 1)
        return m_params.get(StrKey::Tarv_dns_name);
    switch (slot) {
    case kSlotController1: return m_params.get(StrKey::Tarv_ip_address1);
    case kSlotController2: return m_params.get(StrKey::Tarv_ip_address2);
    case kSlotPc: return m_params.get(StrKey::Tarv_ip_addresspc);
    default: return m_params.get(StrKey::Tarv_ip_addressser);
    }
}

int ControllerLink::portOf(int slot) const
{
    switch (slot) {
    case kSlotController1: return m_params.get(LngKey::Tarv_port_1);
    case kSlotController2: return m_params.get(LngKey::Tarv_port_2);
    case kSlotPc: return m_params.get(LngKey::Tarv_port_pc);
    // Any slot other than the three controllers gets the service port, which matches the default
    // of hostOf.
    default: return m_params.get(LngKey::Tarv_port_ser);
    }
}

QString ControllerLink::ClientCode(int slot)
{
    QString address;
    if (m_params.get(IntKey::Tarv_local_network) == 1) {
        // The address the kernel uses toward that controller.
        QAbstractSocket *s = m_sockets[std::size_t(slot >= 0 && slot < kSlotCount ? slot : 1)];
        QHostAddress local = s->localAddress();
        bool ok = false;
        const quint32 v4 = local.toIPv4Address(&ok);
        // A connection without an IPv4 form gives an empty address and so an empty code, and login
        // then gives up.
        address = ok ? QHostAddress(v4).toString() : QString();
    } else if (m_params.get(IntKey::Tarv_client_get_ip) != 0) {
        address = m_params.get(StrKey::Tarv_client_fixed_ip);
    } else if (m_services.publicAddress) {
        address = m_services.publicAddress();
    }
    return ClientCodeOfAddress(address);
}

void ControllerLink::login(int slot)
{
    const bool pc = slot == kSlotPc;
    // A code prepared beforehand is used for all slots but the PC, whose connection starts later
    // and by itself, so its code is worked out at that moment.
    const QString code = !pc && !m_loginCode.isEmpty() ? m_loginCode : ClientCode(slot);
    if (code.isEmpty()) {
        // Recorded for the one who opened the connection, since the socket is aborted right away
        // and would otherwise look like an ordinary failure.
        if (slot >= 0 && slot < 3)
            m_loginCodeMissing[std::size_t(slot)] = true;
        m_sockets[std::size_t(slot)]->abort();
        // Ends the attempt, so that a later pc_state=1 can try again.
        if (pc)
            m_state.PcConnectInProgress = 0;
        return;
    }
    const QString password = m_services.connectPassword ? m_services.connectPassword() : QString();
    send(slot, QStringLiteral("tarv_connect_auth;") + XorToDecimalToken(code, password) + QStringLiteral(";$"));
    // The session counts as connected from the moment the login is sent; the controller's answer
    // comes later through handshake or as an authentication failure.
    m_state.ControllerConnected[std::size_t(slot)] = -1;
    m_state.ControllerLinkLost[std::size_t(slot)] = 0;
    if (pc) {
        LogMessage(text(7984));
        // From here on PollControllers includes the PC, which it skipped while the attempt was
        // marked as under way.
        m_state.PcConnectInProgress = 0;
    }
    emit loggedIn(slot);
}

bool ControllerLink::socketClosed(int slot) const
{
    return slot >= 0 && slot < kSlotCount && m_sockets[std::size_t(slot)]->state() == QAbstractSocket::UnconnectedState;
}

void ControllerLink::OpenController(int slot)
{
    // Only the two main controllers are opened through here. The PC has its own method, because
    // its attempt needs the progress flag, the timer and emptied capabilities.
    if (slot != kSlotController1 && slot != kSlotController2)
        return;
    // A new session: its login has still to come.
    m_state.ControllerConnected[std::size_t(slot)] = 0;
    m_loginCodeMissing[std::size_t(slot)] = false;
    // Must be cleared before the first poll, which does nothing as long as the console counts as
    // disconnected.
    m_disconnected = false;
    auto *tcp = static_cast<QTcpSocket *>(m_sockets[std::size_t(slot)]);
    // Drops an old connection or attempt, since a socket must be unconnected before it can connect
    // again. It also happens when the port turns out to be invalid, so no old link stays open in
    // that case.
    tcp->abort();
    const int port = portOf(slot);
    if (port <= 0 || port > 65535)
        return;
    tcp->connectToHost(hostOf(slot), quint16(port));
}

bool ControllerLink::CloseController(int slot)
{
    // Slots without a connection count as closed, so a caller that waits for all of them does not
    // wait for these.
    if (slot < 0 || slot >= kSlotCount || slot == kSlotTempServer)
        return true;
    // Closes in an orderly way: data still waiting are sent first. The result may therefore be
    // false, and the caller asks socketClosed later or ends it with AbortController.
    m_sockets[std::size_t(slot)]->disconnectFromHost();
    return socketClosed(slot);
}

void ControllerLink::AbortController(int slot)
{
    if (slot >= 0 && slot < kSlotCount && slot != kSlotTempServer)
        m_sockets[std::size_t(slot)]->abort();
}

void ControllerLink::StartPolling()
{
    m_disconnected = false;
    // The interval is set before the start, so the first round already comes after the configured
    // time and not after the two seconds of the constructor.
    m_pollTimer.setInterval(std::max<int>(1, m_params.get(IntKey::Tarv_poll_interval)) * 1000);
    m_pollTimer.start();
}

void ControllerLink::ConnectControllerPC()
{
    auto *tcp = static_cast<QTcpSocket *>(m_sockets[kSlotPc]);
    // An existing link is kept. Going on would empty its capabilities and abort a session that
    // works.
    if (tcp->state() == QAbstractSocket::ConnectedState)
        return;
    // The PC's entries of a former session wait for the handshake of this one; the other
    // controllers' stay.
    ResetCapabilitiesOf(kSlotPc);
    const int port = portOf(kSlotPc);
    if (port <= 0 || port > 65535)
        return;
    // Set before the connection starts, so that an error reported at once finds the flag and
    // clears it. It also holds back a second attempt from the next pc_state.
    m_state.PcConnectInProgress = -1;
    m_loginCodeMissing[kSlotPc] = false;
    tcp->abort();
    tcp->connectToHost(hostOf(kSlotPc), quint16(port));
    // Limits the attempt to the configured time, at least one second. On expiry the socket is
    // aborted and the flag cleared, and the next report of a running PC starts again.
    m_connectTimers[kSlotPc]->start(std::max<int>(1, m_params.get(IntKey::Tarv_time_out)) * 1000);
}

void ControllerLink::CloseControllers()
{
    // Ends all connections at once without waiting for data still to be sent. The UDP socket stays
    // bound; its late answers are refused because SetConsoleDisconnected empties the list of
    // accepted addresses.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot == kSlotTempServer)
            continue;
        if (m_connectTimers[std::size_t(slot)])
            m_connectTimers[std::size_t(slot)]->stop();
        m_sockets[std::size_t(slot)]->abort();
    }
    // Cleared before the console is shown as disconnected, so that the poll does not report links
    // lost that were closed on purpose.
    m_state.ControllerConnected.fill(0);
    m_state.PcConnectInProgress = 0;
    // The controllers' lamps go undetermined with their links.
    ApplyStatusPairs(QStringLiteral("controller_state_1=?;controller_state_2=?;controller_state_3=?"));
    SetConsoleDisconnected();
    ResetCapabilityMap();
}

void ControllerLink::PowerSwitchTick()
{
    // Reads the switch at once instead of waiting for the timer. A new interval is set only if it
    // differs, because setting it restarts the count of a running timer.
    const int interval = std::max<int>(1, m_params.get(IntKey::Tarv_ipps_poll_interval)) * 1000;
    if (m_ippsTimer.interval() != interval)
        m_ippsTimer.setInterval(interval);
    ReadIppsOutlets();
}

void ControllerLink::OptionsApplied()
{
    // New settings may change sources, limits and intervals, so the requests become due
    // immediately. The chart's samples keep their own rhythm.
    m_state.TempProcDue = m_state.ForecastDue = m_state.ClimateDue = -1;
    for (const char *l : {"lblInfoController1", "lblInfoController2"})
        setCell(QString::fromLatin1(l), {QStringLiteral("---"), colours::PaleGrey, colours::White, {}});
}

void ControllerLink::ResetTempServer()
{
    // Without a valid port nothing is sent.
    const std::int32_t port = m_params.get(LngKey::Tarv_tempserver_port);
    if (port <= 0 || port > 65535)
        return;
    // A name is looked up without holding the window thread.
    ResolveDatagramTargets(tempServerHost(), this, m_services.lookupHost, [this, port](const QList<QHostAddress> &targets) {
        // Uses the same socket as the temperature requests but its own list of addresses, so the
        // list of accepted senders and a query under way are not disturbed.
        QUdpSocket *udp = tempServerSocket();
        for (const QHostAddress &a : targets)
            udp->writeDatagram(QByteArrayLiteral("tarv_cmd_ard_reset$"), a, quint16(port));
    });
}

void ControllerLink::setScopeDot(const SkyPlotDot &wanted)
{
    // m_scopeDot is the dot as drawn and not as last wanted. Small movements are thus measured
    // from the same place until they add up, and the view is told only when the result differs.
    const SkyPlotDot shown = MoveSkyPlotDot(m_scopeDot, wanted);
    if (shown == m_scopeDot)
        return;
    m_scopeDot = shown;
    m_view.cellChanged(QStringLiteral("shpScopePos"));
}

} // namespace qor::observatory
