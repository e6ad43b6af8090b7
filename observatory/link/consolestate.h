#pragma once
// What the remote-observatory console shows, as plain data: the 40 indicator lamps, the
// captioned cells, the enabled state of the console's controls, the message log, the remote
// site and mount position, the climate and the capability map. The link writes it; the
// console window (or a test) listens through ConsoleView and reads it back.
#include <QHash>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>
#include <cstdint>

namespace qor::observatory {

// Lamp images of the indicators.
enum LampState : std::int16_t {
    LampGreen = 1,
    LampRed = 2,
    LampYellow = 3,
    LampGrey = 4, // undetermined
    LampDarkRed = 5,
    LampDarkGreen = 6,
};
inline constexpr int kLampCount = 40;

// Colours the status texts use (red, green, blue).
namespace colours {
inline constexpr QRgb LightGreen = 0xFF00FF00;
inline constexpr QRgb LightRed = 0xFFFF0000;
inline constexpr QRgb Yellow = 0xFFFFFF00;
inline constexpr QRgb LightOrange = 0xFFFFBB79;
inline constexpr QRgb Grey = 0xFFC0C0C0;
inline constexpr QRgb PaleGrey = 0xFFE0E0E0;
inline constexpr QRgb DarkGreen = 0xFF008000;
inline constexpr QRgb Black = 0xFF000000;
inline constexpr QRgb White = 0xFFFFFFFF;
// Not a colour: the system's button face (the view paints it from its palette).
inline constexpr QRgb ButtonFace = 0x00C0C0C0;
// The "Alarmes" box of a connected console: light green with the alarms on, light yellow off.
constexpr QRgb AlarmsBox(bool alarmsOn) { return alarmsOn ? 0xFF80FF80 : 0xFFFFFF80; }
} // namespace colours

// A label of the console: caption, colours, tool tip.
struct Cell {
    QString caption;
    QRgb back = colours::PaleGrey;
    QRgb fore = colours::Black;
    QString tip;
    bool visible = true;
    bool operator==(const Cell &) const = default;
};

// The capabilities a controller can claim at login, in the handshake's order; the value of a
// slot is the socket index of the controller that manages it, -1 for none.
enum class Capability : int {
    roof, router, internet, lights, pc, webcams, vcas, ipvideo, fans, ctrlfan, thermostat, flatbox,
    power_pc, power_mount, power_camera, power_robofocus, power_allsky, power_cloudsensor, power_sqm,
    sound, cw, cw_alert, wfcst, temphum, hwg, obs_shutdown, mount, photcell, cap, camera, focuser,
    guiding, obsprog,
};
inline constexpr int kCapabilityCount = 33;
using ControllerCapabilityMap = std::array<std::int16_t, kCapabilityCount>;

struct RemoteSite {
    double longitude = -1000; // radians, west positive
    double latitude = -1000;  // radians
};

struct AllSkyCameraStatus {
    std::int16_t State = 0, Code = 0;
    QString File, Message;
    std::int16_t Single = 0, Loop = 0;
};

// State of the observation program as its controller last reported it (the code of the
// obsprog_state pair); the program windows read this value, never the caption shown for it.
enum class ProgramState : std::int16_t {
    Unknown = -1,
    Available = 0,
    Running = 1,
    Stopped = 2,
    Error = 3,
    Waiting = 4,
    Cooling = 5,
    Unparking = 6,
    Parking = 7,
    Slewing = 8,
    OpeningCap = 9,
    ClosingCap = 10,
    Calibrating = 11,
    GuidingStart = 12,
    Delay = 13,
    Focusing = 14,
    Exposing = 15,
    Warmup = 16,
    Weather = 17,
    // Any other code the controller sends is kept as it came.
};

// One sample of the climate chart.
struct ClimateSample {
    double outside = -1000, inside = -1000, humidity = -1; // °C, °C, %
    double julianDay = 0;                                  // PC local time
};

struct ConsoleState {
    ConsoleState() { reset(); }
    void reset()
    {
        lamps.fill(LampGrey);
        for (auto &t : lampTips)
            t.clear();
        capabilities.fill(-1);
    }

    std::array<std::int16_t, kLampCount + 1> lamps{}; // 1..40
    std::array<QString, kLampCount + 1> lampTips;
    std::array<bool, 3> heartbeat{};
    QHash<QString, Cell> cells;
    QHash<QString, bool> enabled;
    QStringList log;

    ControllerCapabilityMap capabilities{};
    RemoteSite site;
    double mountRa = -1000, mountDec = -1000; // radians
    double RemoteMountDate = -1000;           // UT Julian day of the mount's clock, -1000 unknown
    // Levels of the cloud sensor's clouds, rain, brightness and wind as last shown (-1 unknown,
    // 0 none yet, 1 good, 2 warning, 3 alert).
    std::array<std::int16_t, 4> CloudConditions{};
    AllSkyCameraStatus allSky;
    std::int16_t GpsDateReplyReceived = 0;
    std::int16_t CameraWarmUpDone = 0;
    ProgramState programState = ProgramState::Unknown;
    float ExposureDuration = 0;          // seconds of the exposure last started from the console
    std::int16_t ExposurePercent = 0;    // the exposure progress bar's fill (0..100), with lblCurrentExposure
    std::int16_t CoolerReportRequested = 0;

    double OutsideTemperature = -1000;
    qint32 CloudWatcherBrightness = -1000;
    double ObservatoryTemperature = -1000;
    std::int16_t ObservatoryHumidity = -1;
    std::vector<ClimateSample> history; // at most 400, oldest first

    // The IP power switch: outlet index (0..3) of each role (video server, controllers,
    // instruments, roof), and each role's state (1 powered, 0 not, -1 unknown).
    std::array<std::int16_t, 4> IppsOutletOfRole{};
    std::array<std::int16_t, 4> IppsRoleState{};
    std::int16_t IppsReadBusy = 0;

    std::array<std::int16_t, 3> ControllerConnected{};
    std::array<std::int16_t, 3> ControllerLinkLost{};
    std::int16_t PcConnectInProgress = 0;
    std::int32_t TempProcDue = -1, ForecastDue = -1, ClimateDue = -1, ChartSampleDue = -1;

    bool isEnabled(const QString &control) const { return enabled.value(control, false); }
    Cell cell(const QString &name) const { return cells.value(name); }
};

// Where the link's changes go. Every member has a do-nothing default.
class ConsoleView {
public:
    virtual ~ConsoleView() = default;
    // Lamp n (1..40) has a new image or tool tip and must be repainted.
    virtual void repaintLamp(int n) { (void)n; }
    virtual void cellChanged(const QString &name) { (void)name; }
    // The camera picture under a "no image" label (lblWebcamNoImage1, lblWebcamNoImage2,
    // lblVideoCameraNoImage, lblAllSkyNoImage) is emptied and the label shows the text.
    virtual void clearPicture(const QString &label, const QString &text) { (void)label, (void)text; }
    virtual void controlEnabled(const QString &name, bool on) { (void)name, (void)on; }
    virtual void heartbeatChanged(int slot) { (void)slot; }
    virtual void logged(const QString &line) { (void)line; }
    // A box for the user, shown after the current arrival has been handled.
    virtual void queueBox(const QString &text) { (void)text; }
    // A yes/no question (default No); true for Yes.
    virtual bool askYesNo(const QString &title, const QString &text)
    {
        (void)title, (void)text;
        return false;
    }
    // The roof password, typed in a masked box; empty for Cancel.
    virtual QString askPassword(const QString &title, const QString &prompt)
    {
        (void)title, (void)prompt;
        return {};
    }
    // The climate chart has a new sample or was emptied.
    virtual void climateChartChanged() {}
    // The remote mount's position or the observation program changed.
    virtual void mountChanged() {}
};

} // namespace qor::observatory
