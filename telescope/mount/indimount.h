#pragma once
// Mounts and focusers behind an INDI server. The client library runs its own thread; every
// property it reports is copied into a plain snapshot and handed to the window thread, which
// alone keeps the cache and sends the commands. A device is named "host:port/device" in the
// settings Ascom_scope_driver_id and Ascom_focuser_driver_id.
#include "telescope/mount/mountprotocol.h"
#include "telescope/mount/mountstate.h"

#include "libraries/vur/vurtypes.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

struct IndiAddress {
    QString host;
    int port = 7624;
    QString device;
    static std::optional<IndiAddress> parse(const QString &text);
    QString text() const;
    QString server() const { return host + QLatin1Char(':') + QString::number(port); }
};

// What ended the link with a device behind an INDI server (or kept it from being made).
enum class IndiFailure {
    None,
    Refused,       // nothing listens at the address
    UnknownHost,   // the host name is unknown
    NoAnswer,      // the address does not answer in time
    Silent,        // the server took the connection and described no device in time
    NoDevice,      // the server describes other devices, not this one
    DeviceRefused, // the device's driver did not connect it (or refused to)
    Lost,          // the server closed the connection or stopped answering
};

// The lines a box adds to say it, in French: the server ("host:port") and what happened to
// `device` (the device's name as the settings give it), `seconds` being the time waited.
QString IndiFailureText(const core::UiTexts &texts, const QString &server, IndiFailure why, const QString &device,
                        int seconds);

// What a failed TCP connection to a server says of it.
IndiFailure IndiReachFailure(QAbstractSocket::SocketError error);

// One property as the server last described it.
struct IndiProperty {
    QString device;
    QString name;
    int state = 0; // IPS_IDLE, IPS_OK, IPS_BUSY, IPS_ALERT
    std::vector<std::pair<QString, double>> numbers;
    std::vector<std::pair<QString, bool>> switches;
    std::vector<std::pair<QString, QString>> texts;
    std::optional<double> number(const QString &element) const;
    std::optional<bool> switchOn(const QString &element) const;
    QString onSwitch() const; // name of the first switch that is on
};

// Interface bits of DRIVER_INTERFACE (INDI::BaseDevice::DRIVER_INTERFACE).
inline constexpr unsigned kIndiTelescopeInterface = 1u << 0;
inline constexpr unsigned kIndiFocuserInterface = 1u << 3;

// Tracking rate of the mount's right ascension in arc-seconds per second of time for a body
// moving r arc-seconds per second of sidereal time ahead: the sidereal rate 15.041067″/s
// minus 15·r scaled from sidereal to solar seconds (0.9972695677).
double IndiTrackRateRa(double rateArcsecPerSiderealSecond);

class IndiMount : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<double()> julianDayNow; // UT
        std::function<void(const QString &)> showMessage;
        std::function<void(const QString &)> trace; // prefixed lines, when Thc_debug_mode = 1
        std::function<vur::ObserverSite()> site;
        std::function<void()> pollTick;
        // Stops every motion and the tracking (EmergencyStopTelescope): before a park when
        // Ascom_stop_movements is 1.
        std::function<void()> emergencyStop;
    };

    IndiMount(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts, TelescopeState &state,
              QObject *parent = nullptr);
    ~IndiMount() override;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The dispatcher of the mount commands for Telescope_type = 2 (AscomTelescopeCommand).
    // 1101 finishes through connectFinished; reads answer from the cache of properties.
    int command(int code, const TelescopeCommandArgs &args);

    // Why the last connection was not made: the box's UI text (0: none) and the lines it adds
    // (the server and what happened). A client whose owner shows them itself turns the
    // mount's own boxes off (the progress lines stay).
    int failureBox() const { return m_failureBox; }
    QString failureText() const { return m_failureText; }
    void setFailureBoxes(bool on) { m_failureBoxes = on; }
    // While a connection waits: what keeps the device from being connected so far.
    IndiFailure waitingFailure() const;
    QString mountServer() const { return m_mount.server(); }

    bool serverConnected() const { return m_serverUp; }
    bool connected() const { return m_connected; }
    bool parked() const;
    // 1 parked, 0 not parked, -1 undetermined: parking not managed (Ascom_manage_parking 0),
    // no TELESCOPE_PARK, or not connected.
    int parkState() const;
    // Devices of the connected server whose DRIVER_INTERFACE has one of the bits.
    QStringList devices(unsigned interfaceMask) const;
    // Members of TELESCOPE_SLEW_RATE, in their order (the options window's rate lists).
    QStringList slewRates() const;
    bool hasProperty(const QString &device, const QString &name) const;
    const IndiProperty *property(const QString &device, const QString &name) const;
    QString mountDevice() const { return m_mount.device; }
    QString focuserDevice() const { return m_focuser.device; }

    // Connects to a server alone (for the device chooser); connectFinished follows.
    bool connectServer(const IndiAddress &address);
    void setPolling(bool on);

    // Time a server is given to accept a TCP connection, name look-up included (ms).
    static constexpr int kServerReachMs = 2000;

    // Asks whether a server accepts a TCP connection on host:port within timeoutMs, without
    // waiting: the call returns at once and `answer` comes later from the event loop (true:
    // accepted; false: refused, unknown name or no answer in time). No answer comes once
    // `context` is destroyed.
    static void IsAscomAvailable(const QString &host, int port, QObject *context, std::function<void(bool)> answer,
                                 int timeoutMs = kServerReachMs);
    // The same check, with what kept the server from answering (IndiFailure::None: it answers).
    static void CheckIndiServer(const QString &host, int port, QObject *context,
                                std::function<void(IndiFailure)> answer, int timeoutMs = kServerReachMs);

signals:
    void connectFinished(bool ok);
    void disconnected();
    void propertyChanged(const QString &device, const QString &name);
    // What the hand controller's park lamp shows (parkState()), at the connection and at each
    // report of TELESCOPE_PARK.
    void parkStateChanged(int state);
    // Whether the mount tracks, as it reports it (TELESCOPE_TRACK_STATE on and not parked),
    // at the connection and at each report of either property.
    void trackingReported(bool on);

private:
    class Client;
    void received(IndiProperty p);
    void removed(const QString &device, const QString &name);
    void serverLost();
    void checkConnected();
    void traceLine(const QString &text);
    void progress(int text);
    // The connection was not made: the window's state first (connectFinished), then the
    // progress line and the box, which names the server and what happened.
    void connectFailed(IndiFailure why);
    // No setting names the device: the state, then the box.
    void connectFailed(int box);

    // The server's address probed by a socket that does not wait (the client library's own
    // connection waits for the TCP handshake); the link goes on once it answers.
    void serverReached();
    void serverUnreachable(IndiFailure why);
    void reportTracking();
    bool sendNumbers(const QString &device, const QString &name, const std::vector<std::pair<QString, double>> &values);
    bool sendSwitch(const QString &device, const QString &name, const QString &element);
    bool sendAllOff(const QString &device, const QString &name);
    bool sendText(const QString &device, const QString &name, const std::vector<std::pair<QString, QString>> &values);
    int move(int code, const TelescopeCommandArgs &a);
    int gotoOrSync(bool sync);
    int readController(int code);
    int setController(int code);
    double jdNow() const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    TelescopeState &m_state;
    Hooks m_hooks;
    std::unique_ptr<Client> m_client;
    QHash<QString, IndiProperty> m_cache;
    IndiAddress m_mount;
    IndiAddress m_focuser;
    int m_failureBox = 0;
    QString m_failureText;
    bool m_failureBoxes = true;
    bool m_serverUp = false;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_focuserConnectSent = false;
    bool m_focuserReported = false;
    QTimer m_connectDeadline;
    QTimer m_reachDeadline;
    QTcpSocket m_probe;
    QTimer m_busyDeadline;
    QTimer m_pollTimer;
};

} // namespace qor::telescope
