#pragma once
// Screen-free rules of the telescope windows: the typed slew/calibration target, which hand
// controller controls an interface offers, the clock texts, the preset positions, the port
// names of old settings and the telescope options' fill, OK and Cancel over a plain record of
// the dialog's control values.
#include "core/settings/paramstore.h"
#include "telescope/mount/mountprotocol.h"
#include "libraries/vur/vurtypes.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace qor::telescope {

// The number at the start of a text: optional blanks and sign, digits, "." and digits.
// 0 when the text does not begin with a number ("abc", "", "-").
double LeadingNumber(const QString &text);

// The port number of a "COMn" name (exact upper case, the rest a signed integer); -1 for
// any other text. Old settings name serial ports that way.
int ComPortNumber(const QString &text);

// ---------------------------------------------------------------- typed target

// The six target boxes: alpha hours, minutes, seconds; delta degrees, minutes, seconds.
using TargetTexts = std::array<QString, 6>;

struct TargetResult {
    int message = 0;            // UI text of the refusal, 0 when accepted
    bool alphaRestored = false; // the alpha boxes got the last accepted texts back
    bool deltaRestored = false;
    TargetTexts sent;           // accepted: texts handed on ("-00" degrees become "-0")
};

// Checks the boxes for a slew (mode 2) or a calibration (mode 1) by the coordinate kind
// Thc_calibr_alpha_ra (0 hour angle, 1 right ascension, 2 azimuth/height). The alpha group is
// checked and stored first, then the delta group; a refused group gets `lastAccepted` back in
// `boxes`, an accepted one is stored in the Thc_calibr_*_text_* settings and `lastAccepted`.
// `send` runs only when both groups pass.
TargetResult ValidateAndSendTarget(int mode, TargetTexts &boxes, TargetTexts &lastAccepted, core::ParamStore &params,
                                   const std::function<void(int mode, const TargetTexts &)> &send);

// Right ascension and declination (radians, of date) of accepted texts by the coordinate
// kind, with the local sidereal time (radians) and the site for the hour angle and the
// horizontal forms.
void TargetToEquatorial(const TargetTexts &texts, int kind, double siderealTime, const vur::ObserverSite &site,
                        double &ra, double &dec);

// The target of accepted texts as goto and sync take it: J2000, radians. A right ascension
// (kind 1) is taken as typed (J2000). An hour angle (kind 0) is the one the hand controller
// shows: the apparent sidereal time of `ut` minus the J2000 right ascension, so the right
// ascension is that sidereal time minus the hour angle. An azimuth and height (kind 2, from
// the north, or from the south when `southOrigin`) give a place of the date `ut`, brought to
// J2000 (IAU 2006/2000A precession and nutation, no aberration: within 30" of the astrometric
// place). `ut` is the one UT the program takes from the PC clock (core::PcClockUt).
void TargetToJ2000(const TargetTexts &texts, int kind, bool southOrigin, const vur::DateRecord &ut,
                   const vur::ObserverSite &site, double &ra, double &dec);

// The six target boxes written for a J2000 position (radians) by the coordinate kind
// Thc_calibr_alpha_ra: 1 the right ascension; 0 the hour angle, the local sidereal time
// (radians) minus the right ascension, shown as -11 h 59 min 59 s to 12 h when `alpha12`
// (Thc_alpha_12 = 1), else 0 to 24 h; 2 the azimuth (from the south when `azimuthOrigin` is
// not 0) and the altitude of the position precessed to the date `julianDay` (UT), at the site.
// Whole seconds, rounded with their carry; a negative declination or altitude above -1
// degree shows "-0" degrees.
TargetTexts HandControllerTargetTexts(double ra, double dec, int kind, bool alpha12, int azimuthOrigin,
                                      double julianDay, double siderealTime, const vur::ObserverSite &site);

// ---------------------------------------------------------------- availability

// What the hand controller offers for the chosen interface and controller.
struct InterfaceAvailability {
    enum Focuser { PadSet, PositionSet, AllHidden };
    std::optional<bool> trackingControl; // unset: left as it was
    std::optional<bool> trackingWindow;
    std::optional<bool> parkToggle;      // cmdParkUnpark and its lamp
    std::optional<bool> parkHome;        // the OnStep park and home buttons
    std::optional<bool> trackingButton;  // cmdTracking
    Focuser focuser = PadSet;
};

// Telescope_type 1 serial, 2 INDI, 3 remote observatory.
InterfaceAvailability AvailabilityFor(int telescopeType, int lx200Type, int audecomMode, int manageTracking);

// ---------------------------------------------------------------- clock

// "hh:mm:ss" of a sidereal time in radians, seconds rounded with their carries
// (23:59:59.6 becomes 00:00:00).
QString SiderealClockText(double radians);
// The UT record of a PC clock reading by Date_local_time (1 the site's zone, 2
// Date_time_zone, else the reading is UT).
vur::DateRecord ClockUt(const vur::DateRecord &pcTime, int dateLocalTime, double siteZone, double settingZone);

// ---------------------------------------------------------------- preset positions

struct PresetRowText {
    QString name, azimuth, altitude;
};
struct PresetPositionRecord {
    int inUse = 0;
    QString name;
    float azimuth = -1000.0f, altitude = -1000.0f;
    float further1 = -1000.0f, further2 = -1000.0f;
};
using PresetPositionTable = std::array<PresetPositionRecord, 5>;

// The store step: valid rows become records; the text of Thc_scope_predef_pos (a "#" before
// every record of rows 2 to 5). ";" and "#" in a name become blanks so that the text reads
// back. Numbers are read by `locale` and written with ".".
QString StorePresetRows(const std::array<PresetRowText, 5> &rows, PresetPositionTable &table,
                        const QLocale &locale = QLocale());
// The fill step: the three boxes of each row (empty for a record not in use).
std::array<PresetRowText, 5> FillPresetRows(const PresetPositionTable &table, const QLocale &locale = QLocale());

// ---------------------------------------------------------------- telescope options

// The hour-angle texts of the last calibration after Thc_alpha_12 changed; nothing when the
// calibration was made in right ascension (returns false).
bool RewriteHourAngleTexts(core::ParamStore &params, std::array<QString, 3> &texts);

// A timer box: the leading number rounded (halves to even); empty when outside 0..10000.
std::optional<int> TimerBoxValue(const QString &text);

// The sixteen boxes that write their setting the moment the user toggles them.
enum class ImmediateBox {
    InvAlpha, InvDelta, SendJ2000, GetJ2000, AllowMoves, StopMoves, StopTrackOnDisconnect, AxesShift,
    GuiInfo, HAngle12, DisplayHAngle, DisplayTU, DebugFile, DebugFileTicks, Sounds, Swing, Count
};
inline constexpr int kImmediateBoxes = static_cast<int>(ImmediateBox::Count);

// Every value the dialog's controls hold.
struct TelescopeOptionsValues {
    int interface = 0;          // 0 serial, 1 INDI, 2 remote observatory
    QStringList ports;          // the port list
    int portIndex = 0;
    int controllerType = 7;     // option index 0..7, -1 none
    bool nativeDriver = false, enableDtr = true, useFocuser = false;
    std::array<bool, kImmediateBoxes> immediate{};
    std::array<QString, 4> labels; // Alpha +, Alpha -, Delta +, Delta -
    QString timerTds, timerPos;
    QString strip, tolerance;
    bool confirmCs = true, debugPos = true, polarType = false, polarH = false, polarV = false;
    bool onTop = false, autoConnect = false, displayAtStartup = false, debugMode = false, autoTracking = false;
    QString traceFile;
    std::array<PresetRowText, 5> presets;
    QString manualRa, manualDec;
};

// What OK and Cancel ask of the program around the settings.
struct TelescopeOptionsHooks {
    std::function<bool()> connected;
    std::function<void()> disconnect;  // the hand controller's Disconnect
    std::function<void()> connect;     // the hand controller's Connect
    // Asks whether the INDI server answers; the answer comes later, from the event loop, and
    // not at all once `context` is gone (the dialog asks it before OK and its INDI buttons).
    std::function<void(QObject *context, std::function<void(bool)> answer)> indiAvailable;
    // Says that the server just asked did not answer: the box names it and what happened
    // (unset: UI text 5775 alone).
    std::function<void()> serverSilent;
    std::function<void(int first, int second, int icon)> message; // second 0: one text; icon -1 error
    std::function<void(ImmediateBox, bool)> immediateEffect;       // side effect of a toggled box
    std::function<void(int index, const QString &)> padLabel;      // hand controller label
    std::function<void(bool tds, int ms)> timerInterval;
    std::function<void(bool open)> traceFile;                      // open (true) or close
    std::function<void(bool)> keepOnTop;
    std::function<void(const PresetPositionTable &)> presetsStored;
    std::function<void()> layoutHandController;                    // park/home/focuser for the type
    std::function<void(bool)> busy;
};

class TelescopeOptionsModel {
public:
    TelescopeOptionsModel(core::ParamStore &params, TelescopeOptionsHooks hooks);

    // The controls' values from the settings; also becomes the snapshot.
    TelescopeOptionsValues Fill(const QStringList &ports, const PresetPositionTable &presets);
    const TelescopeOptionsValues &snapshot() const { return m_snapshot; }
    bool controllerOptionsChanged = false;

    // The user toggled an immediate box: its setting and side effect at once.
    void ToggleImmediate(ImmediateBox box, bool checked);
    // The reset button's part of the snapshot after it re-opened the connection.
    void TakeSerialSnapshot(const TelescopeOptionsValues &values);

    // Checks first (timers, strip, tolerance, manual speeds, then for the INDI interface the
    // server's answer, asked before); a refusal shows its message, puts the snapshot text back
    // into the refused box and stores nothing (false: the dialog stays open). Otherwise
    // stores everything, reconnecting when due.
    bool Ok(TelescopeOptionsValues &values, bool indiServerAnswers);
    // Puts the immediate boxes and the other values Cancel restores back to the snapshot.
    void Cancel(TelescopeOptionsValues &values);

    static int ControllerTypeIndex(int lx200Type) { return lx200Type >= 1 && lx200Type <= 7 ? lx200Type - 1 : 7; }
    static int PortIndex(const QStringList &ports, int comPort, const QString &device);

private:
    bool boxSetting(ImmediateBox box) const;
    void applyImmediate(ImmediateBox box, bool checked);

    core::ParamStore &m_params;
    TelescopeOptionsHooks m_hooks;
    TelescopeOptionsValues m_snapshot;
    int m_snapshotType = 1; // Lx200_type as stored when filled
    bool m_onTopSnapshot = false;
};

// ---------------------------------------------------------------- controller set-up panel
// The text of one read-out of the set-up panel after a successful read (501..509), from the
// controller values: numbers on two digits at least; the date in the order of Date_format;
// the west side of a longitude written " " + `west`; the zone with "+" when positive, in the
// number format of `locale`.
QString SetupReadoutText(int code, const ControllerValues &v, int dateFormat, const QString &west,
                         const QLocale &locale = QLocale());
// The Value written by Enter in a pair of Gemini boxes: both texts signed integers within the
// code's range (2017: minutes 0..9 and seconds 0..59), composed right ascension (or minutes)
// first. Nothing when a text is refused.
std::optional<std::int32_t> PulsarPairValue(int code, const QString &first, const QString &second);
// What a Gemini box shows of an answer: the number when it lies in the code's range, else "?".
QString PulsarBoxText(int code, int value, bool secondField = false);

} // namespace qor::telescope
