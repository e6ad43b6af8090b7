#pragma once
// The serial mount protocols as pure functions: what each numbered mount command becomes for
// each controller family (queue entries or one direct exchange), and how the controllers'
// replies are read. Nothing here touches a port, a timer or a window; the link and the queue
// (mountlink.h, commandqueue.h) carry out what these functions build.
//
// Controller families (setting Lx200_type): 1 LX200, 2 Skysensor 2000 PC, 3 Aude, 4 Gemini
// Pulsar, 5 Astro-Physics GTO, 6 PicAstro, 7 Celestron NexStar, 8 OnStep. The Aude controller
// speaks its native letter commands when Audecom_mode = 1, the LX200 commands otherwise.
#include "core/settings/paramstore.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace qor::telescope {

enum class Controller : int {
    Lx200 = 1,
    Skysensor = 2,
    Aude = 3,
    Gemini = 4,
    AstroPhysics = 5,
    PicAstro = 6,
    NexStar = 7,
    OnStep = 8,
};

// Steps of the command queue (the automaton lives in commandqueue.h).
enum QueueOpcode : std::int16_t {
    OpWaitTick = 1,
    OpFlush = 2,
    OpSend = 3,
    OpRead = 4,
    OpParseRa = 5,
    OpParseDec = 6,
    OpCheckGotoRa = 7,
    OpCheckGotoDec = 8,
    OpCheckGotoStart = 9,
    OpCheckSyncRa = 10,
    OpCheckSyncDec = 11,
    OpPollingOn = 12,
    OpPollingOff = 13,
    OpGotoEnd = 14,
    OpDateLabel = 15,
    OpFocuserPosition = 16,
    OpCheckSync = 17,
    OpParseBothAxes = 18,
    OpHold = 19,
    OpParkState = 20,
    OpTrackingTrace = 21,
    OpTrackingReply = 22,
};

struct QueueEntry {
    std::int16_t opcode = 0;
    QString text;
    bool chain = false; // the next entry runs in the same tick
    bool trace = false; // the step writes its trace lines when Thc_debug_mode = 1
    bool operator==(const QueueEntry &) const = default;
};
using QueueEntries = std::vector<QueueEntry>;

// The NexStar firmware version as the controller sends it: two bytes, major and minor.
// Compared as a pair: 4.10 is newer than 4.9 (the decimal reading "4.1" would not be).
struct NexStarVersion {
    int major = 0;
    int minor = 0;
    auto operator<=>(const NexStarVersion &) const = default;
};

// Values to send with codes 601 and 602.
struct SetDateTime {
    int Day = 1, Month = 1, Year = 2000;
    int Hour = 0, Minute = 0, Second = 0;
};

// What the dispatcher needs besides the settings: the link's facts and the present instant.
struct MountFacts {
    bool linkOpen = false;
    std::optional<NexStarVersion> nexStar; // empty: the reply to "V" was not a version
    double julianDayNow = 2451545.0;       // UT, for the precession of goto and sync targets
    std::int32_t alphaPadState = 0;        // 0x10 Alpha+ held, 0x20 Alpha- held
    SetDateTime setValues;                 // codes 601, 602
    double zoneHours = 0.0;                // code 604: the site's legal time minus UT
};

struct TelescopeCommandArgs {
    std::int16_t Action = -1;
    std::int32_t Value = -1;
    QString Text;
};

// One synchronous exchange with the controller: send `command`, pause, read one reply.
// `exclusive`: position polling is paused and the queue drained first (writes, park/home);
// the read codes are exclusive too, so that a poll reply never mixes into theirs.
struct DirectExchange {
    int code = 0;
    QString command;
    int pauseAfterMs = 100;
    bool readReply = true;
    int traceText = 0; // UI text of the trace line
    // 603 sends a second command after the first reply.
    QString secondCommand;
};

struct SerialPlan {
    enum class Kind {
        Nothing,      // handled, nothing to send (result 1)
        LinkClosed,   // the link is not open (result 0)
        Queue,        // append `entries` as one call
        Exchange,     // run `exchange`
        Connect,
        Disconnect,
        Refused,      // a message (`message`, error icon) and result 0
        NotBuilt,     // a code handled elsewhere (Gemini set-up)
        Polling,      // position polling on (`message` 1) or off (0)
    };
    Kind kind = Kind::Nothing;
    QueueEntries entries;
    DirectExchange exchange;
    int message = 0;
};

Controller ControllerOf(const core::ParamStore &params);
bool IsAudeNative(const core::ParamStore &params);
// The blank or nothing between a set command's letters and its value.
QString ParameterSeparator(const core::ParamStore &params);

// Target coordinates as the controller receives them: right ascension h m s, declination
// degrees (signed), minutes, seconds and the negative flag for -0 degrees.
struct SendCoordinates {
    int h = 0, m = 0, s = 0;
    int d = 0, dm = 0, ds = 0;
    bool negative = false;
    bool operator==(const SendCoordinates &) const = default;
};
// The goto (Slew_*) or sync (Thc_calibr_*) target: as stored when Thc_send_J2000 = 1, else
// precessed from J2000 to `julianDayNow` (UT) and split, seconds rounded with their carries.
SendCoordinates GotoCoordinates(const core::ParamStore &params, double julianDayNow);
SendCoordinates SyncCoordinates(const core::ParamStore &params, double julianDayNow);

// Angles of the NexStar goto and sync: 2^16 (version below 1.6, 4 digits) or 2^32 units per
// turn (8 digits), upper-case hexadecimal, a negative angle as its two's complement.
QString NexStarHex(double radians, bool shortForm);

// Every numbered command for the configured controller. Pure: settings and facts in, plan out.
SerialPlan BuildSerialCommand(int code, const TelescopeCommandArgs &args, const core::ParamStore &params,
                              const MountFacts &facts);

// Queue runs that other parts append directly.
QueueEntries BuildGotoEntries(const core::ParamStore &params, const MountFacts &facts);
QueueEntries BuildAbortEntries(const core::ParamStore &params);
QueueEntries BuildSyncEntries(const core::ParamStore &params, const MountFacts &facts);
QueueEntries BuildPositionRequest(int code, const core::ParamStore &params, const MountFacts &facts);
QueueEntries AudeMoveModeEntries(bool lx200Form, int polling);

// ---------------------------------------------------------------- replies
// The number at the head of a reply field: leading blanks, a sign, digits and a "." decimal
// part; reading stops at the first other character; an empty field reads 0.
double ReplyNumber(QStringView field);
// Right ascension (radians) of a position reply, or nothing when the reply is not of the
// controller's form (the position then stays as it was).
std::optional<double> ParseRaReply(const QString &reply, Controller controller, bool audeNative);
std::optional<double> ParseDecReply(const QString &reply, Controller controller, bool audeNative);
// NexStar "RRRR,DDDD#": right ascension and declination in radians; a declination above
// 3π/2 is brought below by one turn.
std::optional<std::pair<double, double>> ParseNexStarAxes(const QString &reply, bool shortForm);
// The reply to "V": three bytes, major, minor and "#".
std::optional<NexStarVersion> ParseNexStarVersion(const QByteArray &reply);
// What a read reply keeps: for Skysensor and PicAstro what follows the first "<ok>".
QString StripOkPrefix(const QString &reply, Controller controller);

// What the program says of a controller that sent nothing where it answers (after UI text
// 5178): "Le télescope ne répond pas.".
inline constexpr int kNoAnswerText = 5179;

// Reply to the goto's move command: 0 when accepted, else the UI text to show after 5178. An
// empty reply is no answer: said as a move not taken (6721), or on a NexStar, whose refusal
// that text says, as no answer (kNoAnswerText); the Aude controller's native goto is not
// answered, so nothing is said of it.
int GotoStartRefusal(const QString &reply, Controller controller, bool audeNative);
// Goto coordinate acknowledgment: "1" or "1#".
bool GotoCoordinateAccepted(const QString &reply);
// Sync coordinate acknowledgment: "1", "1#" or empty.
bool SyncCoordinateAccepted(const QString &reply);
// Single-command sync acknowledgment (Astro-Physics, NexStar; others always true).
bool SyncAccepted(const QString &reply, Controller controller);
// Custom tracking-rate acknowledgment: 0 refused, 1 accepted, -1 anything else (the queue
// reads no answer from an empty reply).
int TrackingRateReply(const QString &reply);
// Park-state reply: "0", "1" or "-1" for another reply; empty for no reply.
QString ParkStateReply(const QString &reply);

// Controller values read by codes 501 to 508.
struct ControllerValues {
    int Month = 0, Day = 0, Year = 0;
    int Hour = 0, Minute = 0, Second = 0;
    int SiderealHour = 0, SiderealMinute = 0, SiderealSecond = 0;
    int LatitudeSign = 1, LatitudeDeg = 0, LatitudeMin = 0, LatitudeSec = 0;
    int LongitudeSide = 1, LongitudeDeg = 0, LongitudeMin = 0, LongitudeSec = 0;
    float UtcOffset = 0.0f;
    int AzimuthDeg = 0, AzimuthMin = 0, AzimuthSec = 0;
    int AltitudeSign = 1, AltitudeDeg = 0, AltitudeMin = 0, AltitudeSec = 0;
    double Elevation = 0.0; // metres, INDI only (509)
    bool operator==(const ControllerValues &) const = default;
};
// Reads a reply of codes 501..508 into the values. False (values unchanged) when the reply is
// not of a form the controller sends for that code.
bool ApplyControllerReply(int code, const QString &reply, Controller controller, ControllerValues &values);

// The command texts of codes 601..604 (603: latitude then longitude).
QString SetDateCommand(const core::ParamStore &params, const SetDateTime &v);
QString SetTimeCommand(const core::ParamStore &params, const SetDateTime &v);
QString SetLatitudeCommand(const core::ParamStore &params);
QString SetLongitudeCommand(const core::ParamStore &params);
QString SetUtcOffsetCommand(const core::ParamStore &params, double zoneHours);
// Reply checks of 601..604: true when the controller accepted.
bool SetDateAccepted(const QString &reply, Controller controller);
bool SetValueAccepted(const QString &reply);

} // namespace qor::telescope
