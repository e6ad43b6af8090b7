#pragma once
// The client side of the observatory's controller protocol: five sockets (controllers 1 and 2
// and the observatory PC over TCP, the temperature server over UDP, the service controller
// over TCP), Windows-1252 text, replies ended by ";$". Each arrival is cut into replies per
// socket, each reply is dispatched by name, and the status pairs of the poll replies are
// applied to a ConsoleState, whose changes go to a ConsoleView.
#include "observatory/link/consolepictures.h"
#include "observatory/link/consolestate.h"
#include "observatory/link/datagramtargets.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QDateTime>
#include <QTime>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QAbstractSocket;
class QTcpSocket;
class QUdpSocket;

namespace qor::core {
class ParamStore;
class UiTexts;
} // namespace qor::core

namespace qor::observatory {

// Socket slots.
inline constexpr int kSlotController1 = 0, kSlotController2 = 1, kSlotPc = 2, kSlotTempServer = 3,
                     kSlotService = 4, kSlotCount = 5;
// The first line of the cloud sensor's and the guiding CSV logs (tarv_cw.log and
// tarv_guiding.log of the work folder): written when a log is created and when it is reset.
inline constexpr const char *kCloudLogHeader =
    "Date;Clouds;Sky Temperature;Rain State;Rain;Brightness State;Brightness;Wind State;Wind;Temperature;Safety;Humidity";
inline constexpr const char *kGuidingLogHeader = "Time;RA (pixels);DEC (pixels);RA (arcsec);DEC (arcsec)";
// The longest frame the protocol carries, its ";$" included: the framing holds the position of
// a reply's terminator in a 16-bit number, so a terminator past the 32,767th character is never
// read. A partial reply longer than kMaxPendingReply can therefore never become a frame: it is
// reported at once and dropped, as is a whole reply longer than a frame.
inline constexpr int kLongestFrame = 32767;
inline constexpr int kMaxPendingReply = kLongestFrame - 1;

// Services of the rest of the program; unset members are skipped.
struct LinkServices {
    // The observer's site (radians, longitude west positive).
    std::function<std::pair<double, double>()> observerSite;
    // Selects the named location of the location list; false when the list has none.
    std::function<bool(const QString &)> selectLocation;
    // Sets the site to a longitude (degrees, west positive) and latitude (degrees) and redraws.
    std::function<void(double, double)> setSiteDegrees;
    // True when the chart follows the PC clock; and the switch to it.
    std::function<bool()> chartFollowsPcClock;
    std::function<void()> usePcClock;
    // The remote mount's position (radians) and marker image, for the chart's telescope
    // marker; ra -1000 erases it.
    std::function<void(double, double, int)> remoteMountMarker;
    // Password of the controller logins and of the roof (from the secret store).
    std::function<QString()> connectPassword;
    std::function<QString()> roofPassword;
    // HTTP GET of a URL within a time-out (seconds), letting events run: the reply's text,
    // empty on failure. Used by the power switch.
    std::function<QString(const QString &, int)> httpGet;
    // User and password of the power switch (from the secret store).
    std::function<QString()> ippsUser;
    std::function<QString()> ippsPassword;
    // Public address of this computer, for the client code; empty when it cannot be found.
    std::function<QString()> publicAddress;
    // Seconds counter (one tick a second) and the PC's local time.
    std::function<qint64()> seconds;
    // The work folder, where the CSV logs go; empty: no log.
    std::function<QString()> workFolder;
    std::function<QDateTime()> now;
    // Looks up the temperature server's DNS name; empty: the system's resolver.
    HostLookup lookupHost;
};

// The 8-digit client code of an address "a.b.c.d": b, c, d zero-padded to three digits,
// joined, last eight characters; empty when the address is not four integer parts.
QString ClientCodeOfAddress(const QString &address);

// The public address of this computer: each service in turn answers a GET with the caller's
// address as text; the first answer of four dot-separated numbers 0 to 255 (blanks and one
// final line end removed) is taken; empty when none answers so.
inline const QStringList kPublicAddressServices = {QStringLiteral("https://api.ipify.org"),
                                                   QStringLiteral("https://ifconfig.me/ip"),
                                                   QStringLiteral("https://icanhazip.com")};
QString PublicAddressFrom(const QStringList &services, const std::function<QString(const QString &)> &get);
// The services of the setting: comma-separated addresses, blanks removed; an empty setting
// gives the built-in list.
QStringList PublicAddressServicesFrom(const QString &setting);

// "HH:mm:ss text", the console log's line.
QString LogLineAt(const QTime &time, const QString &text);

// The console's read-outs of the mount, rounded once to the second with the carries: hours
// "HHhMMmSSs" (24 h reads 0); degrees "sDD°MM'SS\"" signed ("+" for a value that rounds
// to 0) or, unsigned, an azimuth round the circle (360 degrees reads 0).
QString MountHoursText(double hours);
QString MountAngleText(double degrees, bool signedValue);

// Minute moved to the nearest multiple of stepMinutes (ties upward, hour carried, day not).
QTime RoundTimeToStep(const QTime &time, int stepMinutes);

// Vertical scale of the climate chart: bottom, top, and the five labels (empty when no step
// fits and the axis runs from the minimum to the maximum).
struct ChartScale {
    double bottom = 0, top = 0;
    QStringList labels;
};
ChartScale ClimateChartScale(const std::vector<ClimateSample> &samples);

class ControllerLink : public QObject {
    Q_OBJECT
public:
    ControllerLink(core::ParamStore &params, const core::UiTexts &texts, ConsoleView &view,
                   LinkServices services = {}, QObject *parent = nullptr);
    ~ControllerLink() override;

    ConsoleState &state() { return m_state; }
    const ConsoleState &state() const { return m_state; }

    // One arrival of text on a socket slot.
    void processTarvData(int slot, const QString &text);
    // Status pairs "key=value;key=value"; a pair whose value does not convert ends the text
    // there with a protocol line in the log.
    void ApplyStatusPairs(const QString &text);
    void ResetCapabilityMap();
    // Empties the entries of one controller (slot 0..2) only, with the controls its handshake
    // enabled, for a controller about to be connected again while the others stay.
    void ResetCapabilitiesOf(int slot);
    void SetConsoleDisconnected();
    // One poll cycle.
    void PollControllers();
    // Console load: lamps grey, schedules due, chart empty.
    void LoadConsole();

    // Controllers 1 and 2 (slot 0 or 1), one step at a time for the console's connection:
    // OpenController starts the TCP connection to the slot's host and port (the login frame goes
    // out as soon as it is made; nothing is started when the port is not 1..65535);
    // CloseController closes the socket after its pending bytes (true when it is closed at
    // once); AbortController drops it at once.
    void OpenController(int slot);
    bool CloseController(int slot);
    void AbortController(int slot);
    // The host and port a slot is reached on, from the options.
    QString remoteHost(int slot) const { return hostOf(slot); }
    int remotePort(int slot) const { return portOf(slot); }
    // The 8-digit client code of the login token; on the local network, the address of the
    // slot's connected socket. Empty when no address can be found.
    QString ClientCode(int slot);
    // The client code of the logins of controllers 1 and 2, computed once by the connection;
    // empty: each login computes its own (on the local network, from its socket).
    void setLoginCode(const QString &code) { m_loginCode = code; }
    // True when the slot's last login found no client code (its socket was closed instead).
    bool loginCodeMissing(int slot) const { return slot >= 0 && slot < 3 && m_loginCodeMissing[std::size_t(slot)]; }
    // The poll timer starts (interval Tarv_poll_interval seconds).
    void StartPolling();
    // Connects and logs in the PC controller unless its socket is connected; its former
    // capability entries wait for its handshake. When controllers 1 and 2 are both found lost,
    // the poll closes the PC's link with them.
    void ConnectControllerPC();
    // Closes every controller socket and returns the console to its disconnected look. The
    // console's own disconnection (cooler, camera and mount first) ends with it.
    void CloseControllers();
    bool isConnected() const { return m_state.isEnabled(QStringLiteral("cmdDisconnect")); }
    bool socketConnected(int slot) const;
    // The socket of a controller slot is closed (neither connected nor connecting nor closing).
    bool socketClosed(int slot) const;
    // Enables or disables a console control, the view told when it changes.
    void setControlEnabled(const QString &control, bool on) { setEnabled(control, on); }
    // Sets a cell of the console, the view told when it changes.
    void setCellShown(const QString &name, const Cell &cell) { setCell(name, cell); }
    // Lamp n (1..40) takes state s, and the tool tip when one is given; the view repaints it at
    // once (a lamp written without it would keep showing what it showed before).
    void showLamp(int n, LampState s, const QString &tip = QString());
    // Sends a command text on a slot; false when the slot is not connected.
    bool send(int slot, const QString &command);

    void LogMessage(const QString &text);

    // Whether the remote mount may move now (no calibration or focusing running, connected,
    // unparked, tracking); when not, the first failing check's text (UI-text numbers in that
    // order) goes to the user and false comes back.
    bool ShowUnavailableMessage(int calibrating, int focusing, int notConnected, int parked, int notTracking);
    // After a focusing or calibration order: the exposure buttons (state -1: all off) and the jog
    // pad stay off until the status replies set them again.
    void setExposureButtons(int state) { SetExposureButtonsState(state); }
    void enableJog(bool on) { EnableJogControls(on); }
    // Removes the local copy of the last IP-video image (tarv_vid.jpg of the work folder).
    void DeleteVideoImage();

    // The IP power switch: reads the four outlets, writes an outlet text (four characters,
    // "1" on, "0" off, "u" unchanged), switches the video server's or the roof's outlet.
    void UpdateOutletRoles();
    void ReadIppsOutlets();
    void WriteIppsOutlets(const QString &outlets);
    void SwitchVideoServerOutlet(bool on);
    void SwitchRoofMotorOutlet(bool on);
    QTimer &powerSwitchTimer() { return m_ippsTimer; }
    // The power switch's timer tick run at once: the interval follows Tarv_ipps_poll_interval
    // and the outlets are read.
    void PowerSwitchTick();

    // After the options changed: the next poll asks again for the processor temperatures, the
    // forecast and the inside climate; the processor-temperature cells show "---".
    void OptionsApplied();
    // Sends the reset datagram to the temperature server of the stored settings; no reply is
    // awaited.
    void ResetTempServer();
    // The mount's dot on the console's sky diagram (cell name "shpScopePos" when it changes).
    const SkyPlotDot &scopeDot() const { return m_scopeDot; }

    // For tests: the socket of a slot and the pending reply of a slot.
    QAbstractSocket *socket(int slot) const;
    QString pendingReply(int slot) const { return m_buffers[std::size_t(slot)]; }
    QTimer &pollTimer() { return m_pollTimer; }

signals:
    void loggedIn(int slot);
    // A tick of the poll timer has sent its poll (the console's webcam rotation follows it).
    void pollTicked();
    // A controller's capability handshake failed (logged and shown already): the console is
    // to be disconnected. With nothing connected here, the link closes its controllers itself.
    void disconnectRequested();
    // An all-sky status reply arrived on a slot and is in state().allSky (also a status whose
    // fields did not convert: it answers its request all the same); carriesStatus is false for
    // a reply with its name alone, which changes nothing.
    void allSkyStatusArrived(int slot, bool carriesStatus);
    // The reply to the service platform's GPS-date request arrived on a slot.
    void gpsDateArrived(int slot);
    // The console went to its disconnected state (the Disconnect command, or controllers 1
    // and 2 lost): whatever it drives besides the poll stops with it.
    void consoleDisconnected();

private:
    struct ReplyFailure {};
    struct HandshakeFailed {};

    void onReadyRead(int slot);
    void onDatagrams();
    void dispatch(int slot, const QString &reply);
    void handshake(int slot, const QStringList &fields);
    void applyPair(const QString &key, const QString &value, bool &mountInReply);
    // Applies pairs until one does not convert, which throws ReplyFailure.
    void applyPairs(const QString &pairs);
    void siteCheck(const QStringList &fields);
    void roofAuthentication(const QString &reply);
    void triggerEvent(const QStringList &fields);
    void allSkyStatus(const QStringList &fields);
    void tempProc(const QString &reply);
    void temphumInside(const QStringList &fields);
    void ardTemp(const QStringList &fields);
    void hwgValues(const QStringList &fields);
    void forecast(const QStringList &fields);
    void mountState(const QString &value, bool &mountInReply);
    void programState(const QString &value, bool mountInReply);
    void cloudWatcher(const QString &value);
    void guiding(const QString &value);
    void camera(const QString &value);
    void ShowCameraActivity(int code);
    QString ippsBase(QString *user, QString *password) const;
    QString ippsChallengeDigest(const QString &base, const QString &user, const QString &password);
    void SetExposureButtonsState(int state);
    void EnableCameraControls(bool on);
    void ShowGuidingActivity(int code);
    struct CloudValues {
        int clouds = -1;
        float sky = -1000;
        int rain = -1;
        qint32 rainReading = -100000;
        int brightness = -1;
        qint32 brightnessReading = -100000;
        int wind = -1;
        int windSpeed = -1000;
        float temperature = -1000;
        int safety = -1;
        QString stamp;
    };
    void ShowCloudWatcherValues(const CloudValues &v, bool temperatureOnly, bool writeLog);
    void ShowObservationProgramState(int code);
    void powerOutlet(int lamp, const QString &value, const QString &on, const QString &off,
                     const QString &unknown, LampState offState);

    // Lamp n to state s with the unchanged test; true when it changed.
    bool setLamp(int n, LampState s, const QString &tip = {});
    void setLampAlways(int n, LampState s, const QString &tip);
    void setCell(const QString &name, const Cell &cell);
    void setEnabled(const QString &control, bool on);
    void EnableJogControls(bool on);
    void ShowMountActivity(int code);
    void ShowIndoorClimate(double t, int h, double d, int mode);
    void ClearForecastLabels();
    void ResetTemperatureChart();
    void setScopeDot(const SkyPlotDot &wanted);
    void UpdateTemperatureChart();
    void QueryTemperatureServer();
    void setRoofIndicator(QRgb fill, const QString &caption, const QString &tip);
    void setPcIndicator(QRgb fill, const QString &caption, const QString &tip);
    void queueError(int number, const QString &extra = {});
    qint64 secondsNow() const;
    void login(int slot);
    // The stored temperature server: its address on the local network, else the DNS name.
    QString tempServerHost() const;
    QUdpSocket *tempServerSocket();
    void sendToTempServer(const QByteArray &datagram);
    QString hostOf(int slot) const;
    int portOf(int slot) const;
    QString text(int n) const;

    core::ParamStore &m_params;
    const core::UiTexts &m_texts;
    ConsoleView &m_view;
    LinkServices m_services;
    ConsoleState m_state;
    std::array<QString, kSlotCount> m_buffers;
    std::array<QAbstractSocket *, kSlotCount> m_sockets{};
    std::array<QTimer *, kSlotCount> m_connectTimers{};
    QTimer m_pollTimer;
    QTimer m_udpGap;
    // From the disconnected state until a connection is opened again (OpenController, the poll
    // started): nothing is polled, asked or applied of the temperature server.
    bool m_disconnected = false;
    // Counts the disconnections: a temperature request looked up before one is not sent after.
    quint64 m_disconnections = 0;
    SkyPlotDot m_scopeDot;
    QTimer m_ippsTimer;
    QList<QHostAddress> m_tempServer; // where the last query went (DatagramTargets)
    quint16 m_tempServerPort = 0;
    QString m_loginCode;
    std::array<bool, 3> m_loginCodeMissing{};
    QString m_lastCloudStamp;
    QString m_lastGuidingStamp;
};

} // namespace qor::observatory
