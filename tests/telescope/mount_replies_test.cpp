// The position and time replies of every serial controller family, good and damaged, as a
// simulated controller on a pseudo-terminal sends them: a reply is taken whole when each of
// its fields is numeric and in range, and otherwise nothing of it is taken, as for a reply of
// the wrong length. The values expected are worked out here from the reply's own figures.
// Then every command whose answer the program reads, with the controller's three answers:
// the reply it sends when it takes the command, another reply, and none at all.
#include "telescope/mount/serialtelescope.h"
#include "telescope/mount/trackingrates.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "support/mountenvironment.h"
#include "support/waitfor.h"
#include "support/fixedsettings.h"
#include "support/mountsimulatorprocess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using namespace qor;
using namespace qor::telescope;
using core::IntKey;

namespace {

using qor::test::waitFor;

using Simulator = test::MountSimulatorProcess;

// Expected angles are built from this constant and the two helpers below, not from the program's
// own conversion routines, so an error in those routines cannot cancel itself out in a comparison.
constexpr double kPi = 3.14159265358979323846;

// A full day of 24 h is 2 pi, so one hour is pi/12 radians. For "05:34:32" the sum is 5 + 34/60 +
// 32/3600 = 5.575556 h, which gives about 1.459677 rad.
double hours(double h, double m, double s) { return (h + m / 60.0 + s / 3600.0) * kPi / 12.0; }
// Takes magnitudes only: a southern or negative angle is written as -degrees(5, 23, 10), with the
// sign applied to the finished sum. Passing -5 as d would add the minutes and seconds the wrong
// way and give -4.6139 degrees instead of -5.3861. It also lets "-00*00:30" be expressed, where
// the degrees field alone cannot carry the sign.
double degrees(double d, double m, double s) { return (d + m / 60.0 + s / 3600.0) * kPi / 180.0; }

// A serial mount of `type` on the simulator, polled as the program polls it.
struct Rig : test::MountEnvironment {
    // Built in the constructor body, after the settings are in place. As a member of the derived
    // struct it is destroyed before the base environment that holds the params, messages, texts
    // and state handed to it.
    std::unique_ptr<SerialTelescope> mount;

    // The order matters: the controller type, device and Audecom_mode go into params first, then
    // the mount is created, then the poll hook is installed. Tests that need a quiet line replace
    // the hook with an empty one before connecting.
    Rig(int type, int audeMode, const QString &device)
    {
        params.set(IntKey::Telescope_type, 1);
        serialController(type, device, 20, 200);
        params.set(IntKey::Audecom_mode, static_cast<std::int16_t>(audeMode));
        mount = std::make_unique<SerialTelescope>(params, messages, texts, state);
        MountLink::Hooks hooks;
        // Captures this, so the rig has to stay where it was built while the mount can still poll;
        // the tests keep it as a local and never move it. The type is looked up again at each
        // poll. Type 7 gets both axes from the single command 306, the others need 301 for right
        // ascension and 302 for declination, which is why a row for one axis checks that axis
        // alone.
        hooks.pollTick = [this] {
            if (params.get(IntKey::Lx200_type) == 7) {
                mount->command(306, {});
            } else {
                mount->command(301, {});
                mount->command(302, {});
            }
        };
        mount->link().setHooks(hooks);
    }
    bool connectMount()
    {
        // The spy must exist before the command is given. QSignalSpy::wait() counts only a signal
        // emitted while it is running, so this helper relies on connectFinished arriving from the
        // event loop after command() has returned. The result is true when the signal came within
        // 8 s and its first argument was true; a timeout gives false without reading the empty
        // spy, thanks to the short circuit.
        QSignalSpy spy(mount.get(), &SerialTelescope::connectFinished);
        mount->command(1101, {});
        return spy.wait(8000) && spy.at(0).at(0).toBool();
    }
    // Runs a read exchange (501..508) to its end; its final result.
    int read(int code)
    {
        // Attached before the command is sent, and tested below by looking at what it has
        // collected, so an exchange that finishes inside command() itself is caught as well as one
        // that finishes later.
        QSignalSpy done(mount.get(), &SerialTelescope::exchangeFinished);
        // -1 covers both a command that was not accepted and an exchange that did not finish
        // within 6 s. It differs from the 1 and 0 the tests expect for a reply taken and a reply
        // rejected, so neither kind of row can pass on a timeout here.
        if (mount->command(code, {}) != 1 || !waitFor([&] { return !done.isEmpty(); }, 6000))
            return -1;
        // The final result is the second argument of the signal.
        return done.at(0).at(1).toInt();
    }
};

// Ties the two ends of the line together: the first field makes the simulator speak a dialect, the
// other two make the program expect it. They have to agree, or a row would test a mismatch of
// dialects instead of a damaged reply.
struct Family {
    const char *simulator; // --family of the simulator
    int type;              // Lx200_type
    int audeMode;          // Audecom_mode
};
// Type 3 appears twice: the mode tells the LX200 dialect of the Aude controller (2) from its
// native commands (1). The remaining families carry mode 2 as well, so that the mode stays defined
// for each rig.
const Family kLx200{"lx200", 1, 2}, kSkysensor{"skysensor", 2, 2}, kAudeLx200{"aude", 3, 2},
    kAudeNative{"aude", 3, 1}, kGemini{"gemini", 4, 2}, kAstroPhysics{"ap", 5, 2}, kPicAstro{"picastro", 6, 2},
    kNexStar{"nexstar", 7, 2}, kOnStep{"onstep", 8, 2};

// Says which coordinates the changed reply feeds, and so which are checked. The simulator answers
// the other axis with a position of its own, about which a row has nothing to say. Both is for the
// NexStar, whose one reply carries the two.
enum class Axis { Ra, Dec, Both };

// An empty ra or dec has two readings that depend on axis: for an axis under test it means that
// the reply must be rejected, for the other axis it is a mere filler that is not looked at.
struct PolledRow {
    const char *name;
    Family family;
    const char *command; // what the simulator answers with `reply` ("GR", "GD", "A", "D", "e", "E")
    const char *reply;
    Axis axis;
    std::optional<double> ra;  // radians expected, or nothing taken
    std::optional<double> dec;
    // The version decides which command the program polls with: rows at 4.10 answer "e" with eight
    // hex digits per axis, rows at 1.2 answer "E" with four. A row whose version and command
    // disagree would never see its reply requested. The version is passed to the simulator for the
    // other families too.
    const char *version = "4.10"; // NexStar firmware
};

// Since the log's line `from` (the handshake's own replies before it), the simulator wrote
// `reply` twice and received a command after the second: that reply has been read and parsed
// by then.
bool secondReplyParsed(const Simulator &sim, const QString &reply, qsizetype from)
{
    // A rejected reply changes nothing in the state, so there is no value to wait for; the
    // simulator's log is what shows that the program got past it. The queue reads an awaited reply
    // before it sends the next polling command, so a command received after the reply means that
    // the reply was dealt with.
    int replies = 0;
    // "W " lines are what the simulator wrote and "R " lines what it received. With the sequence W
    // reply, R, W reply, R, the first R is passed over because only one reply has been counted,
    // and the last one returns true.
    for (const QString &line : sim.log().split(QLatin1Char('\n')).mid(from)) {
        // The whole line is compared, so the simulator's answers to other commands are not counted
        // unless their text is the same as the row's.
        if (line == QStringLiteral("W ") + reply)
            ++replies;
        else if (replies >= 2 && line.startsWith(QLatin1String("R ")))
            return true;
    }
    return false;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PolledRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const PolledRow &row, std::ostream *os) { *os << row.name << " " << row.reply; }

class PolledReplies : public ::testing::TestWithParam<PolledRow> {};

// Each row runs a complete session: start a simulator with one answer replaced, connect, let the
// ordinary polling fetch that answer twice, then look at the state. Nothing is sent by the test
// itself after the connection, so what is checked is the same path that feeds the position in
// normal use.
TEST_P(PolledReplies, AreTakenOnlyWhenNumericAndInRange)
{
    const PolledRow &row = GetParam();
    // The override has the form command=reply, for example "GR=24:00:00#", and touches that
    // command only. The simulator is declared before the rig, so at the end of the test the mount
    // is destroyed while the other end of its line still exists.
    Simulator sim({"--family", row.family.simulator, "--version", row.version, "--answer",
                   QStringLiteral("%1=%2").arg(QLatin1String(row.command), QLatin1String(row.reply))});
    ASSERT_FALSE(sim.path().isEmpty());
    Rig rig(row.family.type, row.family.audeMode, sim.path());
    ASSERT_TRUE(rig.connectMount()) << sim.log().toStdString();
    // The split yields one piece more than there are line ends, so size() - 1 is the index of the
    // line still to be written. For a log of "a\nb\n" the pieces are "a", "b" and an empty one,
    // and from is 2. If the last line is only half written at this moment, it is included.
    const qsizetype from = sim.log().split(QLatin1Char('\n')).size() - 1;
    ASSERT_TRUE(waitFor([&] { return secondReplyParsed(sim, QLatin1String(row.reply), from); }, 8000))
        << sim.log().toStdString();
    // The tolerance of 1e-9 rad is far below one second of time (about 7.3e-5 rad) or one
    // arcsecond (about 4.8e-6 rad), so a lost or misread seconds field fails the row. A rejected
    // reply must leave exactly kNoPosition, with no tolerance: a row gives the same damaged reply
    // at each poll, so no good value can have come in between.
    if (row.axis != Axis::Dec) {
        if (row.ra)
            EXPECT_NEAR(rig.state.PolledRA, *row.ra, 1e-9) << row.reply;
        else
            EXPECT_EQ(rig.state.PolledRA, kNoPosition) << row.reply;
    }
    // For a row with Axis::Both this block runs as well as the one above. That is how the NexStar
    // rows show that one bad field discards the whole reply: "4000000G,20000000#" has a valid
    // declination, yet neither axis may be set.
    if (row.axis != Axis::Ra) {
        if (row.dec)
            EXPECT_NEAR(rig.state.PolledDec, *row.dec, 1e-9) << row.reply;
        else
            EXPECT_EQ(rig.state.PolledDec, kNoPosition) << row.reply;
    }
    // A damaged position reply is dropped silently. Polling repeats, so a box for each bad reply
    // would come back again and again.
    EXPECT_TRUE(rig.sink.boxes().empty());
    rig.mount->command(1102, {});
}

// Converts to an empty std::optional<double>, which keeps the row tables narrow.
const std::nullopt_t kNone = std::nullopt;

// NexStar fields are fractions of a full turn. 40000000 out of 2^32 is 1/4 turn, or pi/2; E000 out
// of 65536 is 7/8, read as -1/8 turn, or -pi/4 in declination. C0000000 is -1/4 turn, exactly the
// pole and accepted, while 80000000 (half a turn) and 5000 (112.5 degrees) lie beyond it. "14000"
// is rejected for its fifth digit. In the low precision form "05:34.5" the decimal is tenths of a
// minute, hence 30 s. Limits are tested from both sides: 23:59:59 and +90*00:00 pass, 24:00:00 and
// -90*00:01 do not.
INSTANTIATE_TEST_SUITE_P(
    EveryFamily, PolledReplies,
    ::testing::Values(
        PolledRow{"Lx200Ra", kLx200, "GR", "05:34:32#", Axis::Ra, hours(5, 34, 32), kNone},
        PolledRow{"Lx200RaLastSecondOfTheDay", kLx200, "GR", "23:59:59#", Axis::Ra, hours(23, 59, 59), kNone},
        PolledRow{"Lx200RaOutOfRange", kLx200, "GR", "99:99:99#", Axis::Ra, kNone, kNone},
        PolledRow{"Lx200RaHours24", kLx200, "GR", "24:00:00#", Axis::Ra, kNone, kNone},
        PolledRow{"Lx200RaMinutes60", kLx200, "GR", "05:60:00#", Axis::Ra, kNone, kNone},
        PolledRow{"Lx200RaLetters", kLx200, "GR", "ab:cd:ef#", Axis::Ra, kNone, kNone},
        PolledRow{"Lx200RaSignedField", kLx200, "GR", "-5:34:32#", Axis::Ra, kNone, kNone},
        PolledRow{"Lx200RaLowPrecision", kLx200, "GR", "05:34.5#", Axis::Ra, hours(5, 34, 30), kNone},
        PolledRow{"Lx200RaLowPrecisionLetter", kLx200, "GR", "05:34.x#", Axis::Ra, kNone, kNone},
        PolledRow{"Lx200Dec", kLx200, "GD", "-05*23:10#", Axis::Dec, kNone, -degrees(5, 23, 10)},
        PolledRow{"Lx200DecPole", kLx200, "GD", "+90*00:00#", Axis::Dec, kNone, degrees(90, 0, 0)},
        PolledRow{"Lx200DecOutOfRange", kLx200, "GD", "+99*99'99#", Axis::Dec, kNone, kNone},
        PolledRow{"Lx200DecBeyondThePole", kLx200, "GD", "-90*00:01#", Axis::Dec, kNone, kNone},
        PolledRow{"Lx200DecLetters", kLx200, "GD", "+ab*cd:ef#", Axis::Dec, kNone, kNone},
        PolledRow{"Lx200DecSeconds60", kLx200, "GD", "+12*30:60#", Axis::Dec, kNone, kNone},
        PolledRow{"Lx200DecLowPrecision", kLx200, "GD", "+12*30#", Axis::Dec, kNone, degrees(12, 30, 0)},
        PolledRow{"Lx200DecLowPrecisionLetters", kLx200, "GD", "+1x*30#", Axis::Dec, kNone, kNone},
        PolledRow{"SkysensorRaOutOfRange", kSkysensor, "GR", "25:00:00#", Axis::Ra, kNone, kNone},
        PolledRow{"SkysensorDec", kSkysensor, "GD", "+45*30:10#", Axis::Dec, kNone, degrees(45, 30, 10)},
        PolledRow{"AudeLx200RaLetters", kAudeLx200, "GR", "0x:34:32#", Axis::Ra, kNone, kNone},
        PolledRow{"AudeLx200Dec", kAudeLx200, "GD", "-45*30:10#", Axis::Dec, kNone, -degrees(45, 30, 10)},
        PolledRow{"GeminiRa", kGemini, "GR", "12:00:01#", Axis::Ra, hours(12, 0, 1), kNone},
        PolledRow{"GeminiDecOutOfRange", kGemini, "GD", "+91*00:00#", Axis::Dec, kNone, kNone},
        PolledRow{"PicAstroRaSeconds99", kPicAstro, "GR", "05:34:99#", Axis::Ra, kNone, kNone},
        PolledRow{"PicAstroDec", kPicAstro, "GD", "-00*00:30#", Axis::Dec, kNone, -degrees(0, 0, 30)},
        PolledRow{"OnStepRa", kOnStep, "GR", "00:00:00#", Axis::Ra, hours(0, 0, 0), kNone},
        PolledRow{"OnStepDecLetters", kOnStep, "GD", "+4O*30:10#", Axis::Dec, kNone, kNone},
        PolledRow{"AstroPhysicsRaLong", kAstroPhysics, "GR", "05:34:32.5#", Axis::Ra, hours(5, 34, 32.5), kNone},
        PolledRow{"AstroPhysicsRaLongSeconds60", kAstroPhysics, "GR", "05:34:60.0#", Axis::Ra, kNone, kNone},
        PolledRow{"AstroPhysicsRaLongLetters", kAstroPhysics, "GR", "05:34:3x.5#", Axis::Ra, kNone, kNone},
        PolledRow{"AstroPhysicsRaShort", kAstroPhysics, "GR", "05:34.5#", Axis::Ra, hours(5, 34, 30), kNone},
        PolledRow{"AstroPhysicsRaShortHours24", kAstroPhysics, "GR", "24:34.5#", Axis::Ra, kNone, kNone},
        PolledRow{"AstroPhysicsDecShort", kAstroPhysics, "GD", "+12*30#", Axis::Dec, kNone, degrees(12, 30, 0)},
        PolledRow{"AstroPhysicsDecLong", kAstroPhysics, "GD", "-12*30:15#", Axis::Dec, kNone, -degrees(12, 30, 15)},
        PolledRow{"AstroPhysicsDecOutOfRange", kAstroPhysics, "GD", "+95*30:15#", Axis::Dec, kNone, kNone},
        PolledRow{"AstroPhysicsDecLetters", kAstroPhysics, "GD", "+1a*30#", Axis::Dec, kNone, kNone},
        PolledRow{"AudeNativeRa", kAudeNative, "A", "053432", Axis::Ra, hours(5, 34, 32), kNone},
        PolledRow{"AudeNativeRaOutOfRange", kAudeNative, "A", "993432", Axis::Ra, kNone, kNone},
        PolledRow{"AudeNativeRaLetters", kAudeNative, "A", "05ab32", Axis::Ra, kNone, kNone},
        PolledRow{"AudeNativeRaShort", kAudeNative, "A", "0534", Axis::Ra, kNone, kNone},
        PolledRow{"AudeNativeDec", kAudeNative, "D", "-052310", Axis::Dec, kNone, -degrees(5, 23, 10)},
        PolledRow{"AudeNativeDecOutOfRange", kAudeNative, "D", "995959", Axis::Dec, kNone, kNone},
        PolledRow{"AudeNativeDecLetters", kAudeNative, "D", "-0x2310", Axis::Dec, kNone, kNone},
        PolledRow{"NexStarLong", kNexStar, "e", "40000000,20000000#", Axis::Both, kPi / 2, kPi / 4},
        PolledRow{"NexStarLongSouthPole", kNexStar, "e", "00000000,C0000000#", Axis::Both, 0.0, -kPi / 2},
        PolledRow{"NexStarLongBeyondThePole", kNexStar, "e", "40000000,80000000#", Axis::Both, kNone, kNone},
        PolledRow{"NexStarLongLetters", kNexStar, "e", "4000000G,20000000#", Axis::Both, kNone, kNone},
        PolledRow{"NexStarShort", kNexStar, "E", "4000,E000#", Axis::Both, kPi / 2, -kPi / 4, "1.2"},
        PolledRow{"NexStarShortTooWide", kNexStar, "E", "14000,2000#", Axis::Both, kNone, kNone, "1.2"},
        PolledRow{"NexStarShortBeyondThePole", kNexStar, "E", "4000,5000#", Axis::Both, kNone, kNone, "1.2"}),
    [](const ::testing::TestParamInfo<PolledRow> &info) { return std::string(info.param.name); });

// The controller's set-up values read with codes 501 to 508.
struct ReadRow {
    const char *name;
    Family family;
    // Selects the exchange to run, and must match the command below: 501 asks GC, 502 GL, 503 GS,
    // 504 Gt, 505 Gg, 506 GG, 507 GZ and 508 GA. With a wrong pair the changed reply would not be
    // requested, and the log check in the test would fail.
    int code;
    const char *command;
    const char *reply;
    // What the reply gives; unset: nothing is taken and the read fails.
    std::function<void(ControllerValues &)> gives;
};

// A filler that no row expects as a result, so any field written by mistake stands out. It catches
// half-taken replies: after "21:07:60.0#" the hour must still be 77, not 21. The signs and the
// longitude side are not filled here; rows that expect them set them explicitly.
ControllerValues sentinel()
{
    ControllerValues v;
    v.Month = v.Day = v.Year = 77;
    v.Hour = v.Minute = v.Second = 77;
    v.SiderealHour = v.SiderealMinute = v.SiderealSecond = 77;
    v.LatitudeDeg = v.LatitudeMin = v.LatitudeSec = 77;
    v.LongitudeDeg = v.LongitudeMin = v.LongitudeSec = 77;
    v.AzimuthDeg = v.AzimuthMin = v.AzimuthSec = 77;
    v.AltitudeDeg = v.AltitudeMin = v.AltitudeSec = 77;
    // 7.5 and the offsets the rows expect (1.0, -5.5, 5.0) are exact in binary, so the struct can
    // be compared with == without a tolerance.
    v.UtcOffset = 7.5f;
    return v;
}

void PrintTo(const ReadRow &row, std::ostream *os) { *os << row.name << " " << row.reply; }

class ReadReplies : public ::testing::TestWithParam<ReadRow> {};

// The expected result is the filler with the row's changes applied, and the whole structure is
// compared. This proves two things at once: the right fields were set, and the fields of the other
// exchanges were left alone. The position polling of the rig stays on here, so the read takes its
// turn among the polls.
TEST_P(ReadReplies, AreTakenOnlyWhenNumericAndInRange)
{
    const ReadRow &row = GetParam();
    Simulator sim({"--family", row.family.simulator, "--answer",
                   QStringLiteral("%1=%2").arg(QLatin1String(row.command), QLatin1String(row.reply))});
    ASSERT_FALSE(sim.path().isEmpty());
    Rig rig(row.family.type, row.family.audeMode, sim.path());
    ASSERT_TRUE(rig.connectMount()) << sim.log().toStdString();
    // Filled after the connection, so that anything stored while connecting is overwritten and
    // cannot be taken for an effect of the read.
    rig.state.Controller = sentinel();
    const int result = rig.read(row.code);
    // A row that expects a rejection looks the same as one where the controller sent nothing
    // usable at all. Finding the reply in the log shows that the failure was caused by this very
    // text.
    ASSERT_TRUE(sim.log().contains(QStringLiteral("W ") + QLatin1String(row.reply))) << sim.log().toStdString();
    // A row with {} holds an empty std::function, which tests as false: expected then stays the
    // plain filler, and the result below must be 0 instead of 1.
    ControllerValues expected = sentinel();
    if (row.gives)
        row.gives(expected);
    EXPECT_EQ(result, row.gives ? 1 : 0) << row.reply;
    EXPECT_EQ(rig.state.Controller, expected) << row.reply;
    rig.mount->command(1102, {});
}

// The controller counts longitude westward through the full circle: 071*30:15 is 71 degrees on
// side 1, while 358*00 becomes 360 - 358 = 2 degrees on side -1. A signed longitude is accepted up
// to 180, so "-002*20" is also side -1 and "-181*00" is rejected. The offset changes sign on
// reading: "-01" gives 1.0 and "+05.5" gives -5.5. Absent seconds become 0, "21:07.5" gives 30 s,
// and the fraction of "45.7" is cut, not rounded. February 29 depends on the year: 24 passes, 25
// does not.
INSTANTIATE_TEST_SUITE_P(
    EveryFamily, ReadReplies,
    ::testing::Values(
        ReadRow{"Lx200Date", kLx200, 501, "GC", "03/15/25#", [](ControllerValues &v) { v.Month = 3, v.Day = 15, v.Year = 25; }},
        ReadRow{"Lx200DateLeapDay", kLx200, 501, "GC", "02/29/24#", [](ControllerValues &v) { v.Month = 2, v.Day = 29, v.Year = 24; }},
        ReadRow{"Lx200DateNoLeapDay", kLx200, 501, "GC", "02/29/25#", {}},
        ReadRow{"Lx200DateMonth13", kLx200, 501, "GC", "13/15/25#", {}},
        ReadRow{"Lx200DateDay32", kLx200, 501, "GC", "01/32/25#", {}},
        ReadRow{"Lx200DateDay0", kLx200, 501, "GC", "01/00/25#", {}},
        ReadRow{"Lx200DateLetters", kLx200, 501, "GC", "ab/cd/ef#", {}},
        ReadRow{"Lx200Time", kLx200, 502, "GL", "21:07:09#", [](ControllerValues &v) { v.Hour = 21, v.Minute = 7, v.Second = 9; }},
        ReadRow{"Lx200TimeOutOfRange", kLx200, 502, "GL", "25:61:99#", {}},
        ReadRow{"Lx200TimeLetters", kLx200, 502, "GL", "2x:07:09#", {}},
        ReadRow{"Lx200Sidereal", kLx200, 503, "GS", "03:10:20#",
                [](ControllerValues &v) { v.SiderealHour = 3, v.SiderealMinute = 10, v.SiderealSecond = 20; }},
        ReadRow{"Lx200SiderealSeconds60", kLx200, 503, "GS", "03:10:60#", {}},
        ReadRow{"Lx200Latitude", kLx200, 504, "Gt", "-33*52#",
                [](ControllerValues &v) { v.LatitudeSign = -1, v.LatitudeDeg = 33, v.LatitudeMin = 52, v.LatitudeSec = 0; }},
        ReadRow{"Lx200LatitudeBeyondThePole", kLx200, 504, "Gt", "+90*01#", {}},
        ReadRow{"Lx200LatitudeLetters", kLx200, 504, "Gt", "+4a*52:10#", {}},
        ReadRow{"Lx200LongitudeEast", kLx200, 505, "Gg", "358*00#",
                [](ControllerValues &v) { v.LongitudeSide = -1, v.LongitudeDeg = 2, v.LongitudeMin = 0, v.LongitudeSec = 0; }},
        ReadRow{"Lx200LongitudeWest", kLx200, 505, "Gg", "071*30:15#",
                [](ControllerValues &v) { v.LongitudeSide = 1, v.LongitudeDeg = 71, v.LongitudeMin = 30, v.LongitudeSec = 15; }},
        ReadRow{"Lx200Longitude360", kLx200, 505, "Gg", "360*00#", {}},
        ReadRow{"Lx200LongitudeMinutes60", kLx200, 505, "Gg", "002*60#", {}},
        ReadRow{"Lx200LongitudeSignedBeyond180", kLx200, 505, "Gg", "-181*00#", {}},
        ReadRow{"Lx200LongitudeLetters", kLx200, 505, "Gg", "0x2*20#", {}},
        ReadRow{"Lx200Offset", kLx200, 506, "GG", "-01#", [](ControllerValues &v) { v.UtcOffset = 1.0f; }},
        ReadRow{"Lx200OffsetTenths", kLx200, 506, "GG", "+05.5#", [](ControllerValues &v) { v.UtcOffset = -5.5f; }},
        ReadRow{"Lx200OffsetOutOfRange", kLx200, 506, "GG", "+99.9#", {}},
        ReadRow{"Lx200OffsetLetters", kLx200, 506, "GG", "-ab#", {}},
        ReadRow{"Lx200Azimuth", kLx200, 507, "GZ", "123*45:06#",
                [](ControllerValues &v) { v.AzimuthDeg = 123, v.AzimuthMin = 45, v.AzimuthSec = 6; }},
        ReadRow{"Lx200Azimuth360", kLx200, 507, "GZ", "360*00:00#", {}},
        ReadRow{"Lx200AzimuthLetters", kLx200, 507, "GZ", "12x*45#", {}},
        ReadRow{"Lx200Altitude", kLx200, 508, "GA", "+45*30:10#",
                [](ControllerValues &v) { v.AltitudeSign = 1, v.AltitudeDeg = 45, v.AltitudeMin = 30, v.AltitudeSec = 10; }},
        ReadRow{"Lx200AltitudeBeyondTheZenith", kLx200, 508, "GA", "+99*99:99#", {}},
        ReadRow{"Lx200AltitudeLetters", kLx200, 508, "GA", "-ab*cd#", {}},
        ReadRow{"AstroPhysicsDate", kAstroPhysics, 501, "GC", "3/5/25#", [](ControllerValues &v) { v.Month = 3, v.Day = 5, v.Year = 25; }},
        ReadRow{"AstroPhysicsDateMonth13", kAstroPhysics, 501, "GC", "13/5/25#", {}},
        ReadRow{"AstroPhysicsDateLetters", kAstroPhysics, 501, "GC", "3/x/25#", {}},
        ReadRow{"AstroPhysicsTime", kAstroPhysics, 502, "GL", "21:07:45.7#",
                [](ControllerValues &v) { v.Hour = 21, v.Minute = 7, v.Second = 45; }},
        ReadRow{"AstroPhysicsTimeSeconds60", kAstroPhysics, 502, "GL", "21:07:60.0#", {}},
        ReadRow{"AstroPhysicsTimeShort", kAstroPhysics, 502, "GL", "21:07.5#", [](ControllerValues &v) { v.Hour = 21, v.Minute = 7, v.Second = 30; }},
        ReadRow{"AstroPhysicsTimeShortLetter", kAstroPhysics, 502, "GL", "21:07.x#", {}},
        ReadRow{"AstroPhysicsLongitude", kAstroPhysics, 505, "Gg", "+071*30:00#",
                [](ControllerValues &v) { v.LongitudeSide = 1, v.LongitudeDeg = 71, v.LongitudeMin = 30, v.LongitudeSec = 0; }},
        ReadRow{"AstroPhysicsLongitudeOutOfRange", kAstroPhysics, 505, "Gg", "+999*30:00#", {}},
        ReadRow{"AstroPhysicsOffset", kAstroPhysics, 506, "GG", "-05#", [](ControllerValues &v) { v.UtcOffset = 5.0f; }},
        ReadRow{"AstroPhysicsOffsetLetters", kAstroPhysics, 506, "GG", "-x5#", {}},
        ReadRow{"GeminiLongitude", kGemini, 505, "Gg", "358*00:00#",
                [](ControllerValues &v) { v.LongitudeSide = -1, v.LongitudeDeg = 2, v.LongitudeMin = 0, v.LongitudeSec = 0; }},
        ReadRow{"GeminiLongitudeSeconds60", kGemini, 505, "Gg", "358*00:60#", {}},
        ReadRow{"GeminiTimeOutOfRange", kGemini, 502, "GL", "24:00:00#", {}},
        ReadRow{"OnStepLatitude", kOnStep, 504, "Gt", "+48*50:11#",
                [](ControllerValues &v) { v.LatitudeSign = 1, v.LatitudeDeg = 48, v.LatitudeMin = 50, v.LatitudeSec = 11; }},
        ReadRow{"OnStepDateLetters", kOnStep, 501, "GC", "0?/15/25#", {}},
        ReadRow{"AudeLx200Longitude", kAudeLx200, 505, "Gg", "-002*20#",
                [](ControllerValues &v) { v.LongitudeSide = -1, v.LongitudeDeg = 2, v.LongitudeMin = 20, v.LongitudeSec = 0; }},
        ReadRow{"AudeLx200LongitudeBeyond180", kAudeLx200, 505, "Gg", "-202*20#", {}},
        ReadRow{"PicAstroAzimuthLetters", kPicAstro, 507, "GZ", "1x3*45#", {}},
        ReadRow{"SkysensorSiderealLetters", kSkysensor, 503, "GS", "03:1O:20#", {}}),
    [](const ::testing::TestParamInfo<ReadRow> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the three answers

// What the program says: the UI texts of one box (joined as the message family joins
// them) and, for a box that quotes what came, that text.
struct Said {
    // Identifiers of interface texts, not the texts themselves, so the expectations hold whichever
    // language is loaded. Their order is the order of the lines in the box.
    std::vector<int> texts;
    QString free = {};
    // Kept apart from free, so that quoting an empty text would still add its line to the box and
    // not be mistaken for a box without a quotation.
    bool quoted = false;
};
// The braces matter in the rows: box({5178, 5181}) is one box of two lines, whereas {box({5178}),
// box({5181})} would be two boxes.
Said box(std::initializer_list<int> texts) { return Said{texts}; }
Said quoting(int text, const QString &free) { return Said{{text}, free, true}; }
// A controller that does not answer, whatever the command: the port's interface, then
// "Le télescope ne répond pas.".
const Said kSilent = box({5178, 5179});

// The switch in the test turns each value into a command code and into a way of knowing that it
// has ended: Goto and Sync are over when the queue is empty, the set-up and OnStep commands when
// exchangeFinished comes, and Rate when its request stops waiting.
enum class Command {
    Goto,      // 1401: right ascension, declination, then the move
    Sync,      // 1001
    Rate,      // 703 on a Gemini, asked as the chart asks it
    SetDate,   // 601..604: the controller's set-up written
    SetTime,
    SetSite,
    SetZone,
    OnStepSetPark, // 1501..1503
    OnStepPark,
    OnStepUnpark,
};

// A row names one command and one change to the controller's behaviour, and lists what the user
// must then be told. The other commands of the same sequence keep their normal answers, so a
// refusal can be placed at one chosen step, such as the declination of a goto whose right
// ascension was accepted.
struct AnswerRow {
    const char *name;
    Family family;
    Command command;
    // The command whose reply the simulator changes (its --answer key), and that reply: ""
    // for none. No key: the controller answers as it does.
    const char *key;
    // Ignored when key is null. With a key, the empty string makes the simulator stay silent for
    // that command, which differs from having no key.
    const char *reply;
    // The boxes in the order they appear. An empty list is a real expectation: the command must
    // end without any message.
    std::vector<Said> said;
};

void PrintTo(const AnswerRow &row, std::ostream *os) { *os << row.name; }

class CommandAnswers : public ::testing::TestWithParam<AnswerRow> {};

// The Astro-Physics controller's answer to a date: 66 characters (its length is what the program checks).
const QString kApDateReply = QStringLiteral("Updating        planetary data#").leftJustified(66, QLatin1Char(' '));

// One body serves each family and command. It connects with polling off, stores targets and date
// for whichever command comes, runs the command to its end, and compares all the boxes shown since
// then with the row's list. A missing box, an extra one and a wrong order all fail.
TEST_P(CommandAnswers, EachAnswerIsSaidWithItsOwnText)
{
    const AnswerRow &row = GetParam();
    QStringList args{"--family", row.family.simulator};
    // Rows without a key use the simulator's own answers, with one exception: the Astro-Physics
    // date (type 5) is given its 66-character reply here, because that length is what makes the
    // program accept it.
    if (row.key)
        args << "--answer" << QStringLiteral("%1=%2").arg(QLatin1String(row.key), QLatin1String(row.reply));
    else if (row.command == Command::SetDate && row.family.type == 5)
        args << "--answer" << QStringLiteral("SC*=%1").arg(kApDateReply);
    Simulator sim(args);
    ASSERT_FALSE(sim.path().isEmpty());
    Rig rig(row.family.type, row.family.audeMode, sim.path());
    // No position polling: the queue holds the command alone.
    rig.mount->link().setHooks({});
    ASSERT_TRUE(rig.connectMount()) << sim.log().toStdString();
    core::ParamStore &p = rig.params;
    // J2000 targets sent as stored: 2 h 5 min 9 s, +22 deg 1' 3".
    p.set(IntKey::Thc_send_J2000, 1);
    // The goto and the sync have separate target parameters; both get the same position, so the
    // loop need not know which command the row runs. Only the first element spells out std::pair,
    // the other braces take their type from it. The values are deduced as int, hence the cast when
    // they are stored.
    for (auto [k, v] : {std::pair{IntKey::Slew_alpha_h, 2}, {IntKey::Slew_alpha_m, 5}, {IntKey::Slew_alpha_s, 9},
                        {IntKey::Slew_delta_d, 22}, {IntKey::Slew_delta_m, 1}, {IntKey::Slew_delta_s, 3},
                        {IntKey::Thc_calibr_alpha_h, 2}, {IntKey::Thc_calibr_alpha_m, 5},
                        {IntKey::Thc_calibr_alpha_s, 9}, {IntKey::Thc_calibr_delta_d, 22},
                        {IntKey::Thc_calibr_delta_m, 1}, {IntKey::Thc_calibr_delta_s, 3}})
        p.set(k, std::int16_t(v));
    // The order is day, month, year, then the time. The rows for a refused date and time quote
    // these figures in the controller's format: "03/05/25", month first with a two-digit year, and
    // "21:07:09".
    rig.state.SetValues = SetDateTime{5, 3, 2025, 21, 7, 9};
    // Drops anything reported while connecting, so the boxes counted below belong to the command.
    rig.sink.clear();
    std::size_t question = 0; // boxes asking before the command went
    // An empty queue marks the end of a goto or a sync, whether it ran through or was cut short by
    // a refusal. This works because polling is off: position requests would otherwise keep
    // refilling the queue.
    const auto queueRun = [&] { return waitFor([&] { return rig.mount->link().queue().empty(); }, 8000); };
    // An ASSERT inside a lambda leaves only the lambda, not the test. The HasFatalFailure() check
    // after the switch is what stops the test when one of these fails.
    const auto exchange = [&](int code) {
        QSignalSpy done(rig.mount.get(), &SerialTelescope::exchangeFinished);
        ASSERT_EQ(rig.mount->command(code, {}), 1);
        ASSERT_TRUE(waitFor([&] { return !done.isEmpty(); }, 8000));
    };
    switch (row.command) {
    case Command::Goto:
        ASSERT_EQ(rig.mount->command(1401, {1, -1, {}}), 1);
        ASSERT_TRUE(queueRun());
        break;
    case Command::Sync:
        ASSERT_EQ(rig.mount->command(1001, {}), 1);
        ASSERT_TRUE(queueRun());
        break;
    // The rate goes through TrackingRateRequest, not straight to the mount, because that class
    // asks the question, sends the command and words the outcome. Its hooks are replaced by fixed
    // figures on the chart side, while the command hook still leads to the real mount and the
    // simulator.
    case Command::Rate: {
        TrackingRateRequest::Hooks h;
        h.chartJulianDay = [] { return 2460598.2916666665; };
        // Returns the same moving body whatever object and time are asked for, so the row does not
        // depend on computed positions.
        h.positions = [](const vur::ChartObject &, double) {
            return BodyPositions{BodyPositions::Kind::Moving, 1.0, 0.2, 1.001, 0.2, 1.0};
        };
        h.connected = [] { return true; };
        h.command = [&](int code, const TelescopeCommandArgs &a) { return rig.mount->command(code, a); };
        TrackingRateRequest request(rig.params, rig.messages, rig.texts, rig.state, h);
        // Has to be set before the request is made, since the question is asked inside the call
        // below, which needs its answer to go on.
        rig.sink.presetAnswer(core::Yes);
        vur::ChartObject moon;
        moon.Catalogue = 7;
        ASSERT_TRUE(request.SetTrackingRateForObject(moon, false, false));
        // The call above only starts the exchange; the controller's answer, or its absence, is
        // handled later from the event loop. Waiting here lets the final box appear before the
        // boxes are compared.
        ASSERT_TRUE(waitFor([&] { return !request.waiting(); }, 8000));
        // The question asked before anything was sent; what follows is the answer's.
        ASSERT_FALSE(rig.sink.boxes().empty());
        EXPECT_EQ(rig.sink.boxes().front().title, rig.texts.text(8666));
        // Box 0 was the question, checked just above by its title, so the comparison with the row
        // starts at box 1.
        question = 1;
        break;
    }
    case Command::SetDate: exchange(601); break;
    case Command::SetTime: exchange(602); break;
    case Command::SetSite: exchange(603); break;
    case Command::SetZone: exchange(604); break;
    case Command::OnStepSetPark: exchange(1501); break;
    case Command::OnStepPark: exchange(1502); break;
    case Command::OnStepUnpark: exchange(1503); break;
    }
    // Without this the test would go on after a failed exchange and report missing boxes on top of
    // the real cause.
    if (HasFatalFailure())
        return;
    // The reply changed did come (or, for none, the command was sent and nothing came).
    if (row.key && *row.reply) {
        EXPECT_TRUE(sim.log().contains(QStringLiteral("W ") + QLatin1String(row.reply))) << sim.log().toStdString();
    }
    QStringList expected;
    // Rebuilds each box as a single string. For {5178, 5181} that is the two texts joined by
    // "\r\n"; for a quoting box the quoted text comes as the last line.
    for (const Said &s : row.said) {
        QStringList parts;
        for (int t : s.texts)
            parts << rig.texts.text(t);
        if (s.quoted)
            parts << s.free;
        expected << parts.join(QStringLiteral("\r\n"));
    }
    QStringList got;
    for (std::size_t i = question; i < rig.sink.boxes().size(); ++i)
        got << rig.sink.boxes()[i].text;
    // One box a line, its lines joined by " / ".
    const auto shown = [](const QStringList &boxes) {
        // Boxes are joined with a bare "\n" first and only then is "\r\n" replaced, so the breaks
        // within a box turn into " / " while the breaks between boxes survive.
        return boxes.join(QLatin1Char('\n')).replace(QStringLiteral("\r\n"), QStringLiteral(" / ")).toStdString();
    };
    // Comparing one string for all the boxes checks number, order and wording together, and a
    // failure prints both lists in readable form. Two empty strings mean that silence was expected
    // and kept.
    EXPECT_EQ(shown(got), shown(expected)) << sim.log().toStdString();
    rig.mount->command(1102, {});
}

// The goto of every family: each coordinate acknowledged with "1", then the move with "0"
// (the NexStar: one command acknowledged with "#"); the Aude controller's native commands
// have no acknowledgment.
#define GOTO_ROWS(F, N)                                                                                              \
    AnswerRow{N "GotoTaken", F, Command::Goto, nullptr, "", {}},                                                    \
        AnswerRow{N "GotoRaRefused", F, Command::Goto, "Sr*", "0", {box({5178, 5181})}},                             \
        AnswerRow{N "GotoRaUnanswered", F, Command::Goto, "Sr*", "", {kSilent}},                                     \
        AnswerRow{N "GotoDecRefused", F, Command::Goto, "Sd*", "0", {box({5178, 5182})}},                            \
        AnswerRow{N "GotoDecUnanswered", F, Command::Goto, "Sd*", "", {kSilent}},                                    \
        AnswerRow{N "GotoBelowTheHorizon", F, Command::Goto, "MS", "1", {box({5178, 5183})}},                        \
        AnswerRow{N "GotoAboveTheHighLimit", F, Command::Goto, "MS", "2", {box({5178, 5184})}},                      \
        AnswerRow{N "GotoMoveUnanswered", F, Command::Goto, "MS", "", {box({5178, 6721})}}
// The sync: each coordinate acknowledged with "1" (or nothing), then ":CM#", whose reply only
// the Astro-Physics controller and the NexStar check.
#define SYNC_ROWS(F, N)                                                                                              \
    AnswerRow{N "SyncTaken", F, Command::Sync, nullptr, "", {}},                                                    \
        AnswerRow{N "SyncRaRefused", F, Command::Sync, "Sr*", "0", {box({5333})}},                                   \
        AnswerRow{N "SyncRaWithoutAcknowledgment", F, Command::Sync, "Sr*", "", {}},                                 \
        AnswerRow{N "SyncDecRefused", F, Command::Sync, "Sd*", "0", {box({5334})}}

// Silence is not treated alike everywhere. An unanswered coordinate stops a goto with a message
// but lets a sync go on; an unanswered date passes on the LX200 and is reported on the
// Astro-Physics. An unanswered move has its own text, 6721, not the general one. The Astro-Physics
// goto rows are written out because its reply to the move differs: a long sentence means below the
// horizon, and "2" raises no box, where the families of GOTO_ROWS report 5184. The macros glue the
// family name to the row name, so N must be a string literal.
INSTANTIATE_TEST_SUITE_P(
    EveryFamily, CommandAnswers,
    ::testing::Values(
        GOTO_ROWS(kLx200, "Lx200"), GOTO_ROWS(kSkysensor, "Skysensor"), GOTO_ROWS(kAudeLx200, "AudeLx200"),
        GOTO_ROWS(kGemini, "Gemini"), GOTO_ROWS(kPicAstro, "PicAstro"), GOTO_ROWS(kOnStep, "OnStep"),
        AnswerRow{"AstroPhysicsGotoTaken", kAstroPhysics, Command::Goto, nullptr, "", {}},
        AnswerRow{"AstroPhysicsGotoRaRefused", kAstroPhysics, Command::Goto, "Sr*", "0", {box({5178, 5181})}},
        AnswerRow{"AstroPhysicsGotoRaUnanswered", kAstroPhysics, Command::Goto, "Sr*", "", {kSilent}},
        AnswerRow{"AstroPhysicsGotoDecRefused", kAstroPhysics, Command::Goto, "Sd*", "0", {box({5178, 5182})}},
        AnswerRow{"AstroPhysicsGotoDecUnanswered", kAstroPhysics, Command::Goto, "Sd*", "", {kSilent}},
        AnswerRow{"AstroPhysicsGotoBelowTheHorizon", kAstroPhysics, Command::Goto, "MS",
                  "1Object is below horizon        #", {box({5178, 5183})}},
        AnswerRow{"AstroPhysicsGotoOtherMoveReply", kAstroPhysics, Command::Goto, "MS", "2", {}},
        AnswerRow{"AstroPhysicsGotoMoveUnanswered", kAstroPhysics, Command::Goto, "MS", "", {box({5178, 6721})}},
        AnswerRow{"NexStarGotoTaken", kNexStar, Command::Goto, nullptr, "", {}},
        AnswerRow{"NexStarGotoRefused", kNexStar, Command::Goto, "r", "?", {box({5178, 6721})}},
        AnswerRow{"NexStarGotoUnanswered", kNexStar, Command::Goto, "r", "", {kSilent}},
        AnswerRow{"AudeNativeGotoWithoutAcknowledgments", kAudeNative, Command::Goto, nullptr, "", {}},
        SYNC_ROWS(kLx200, "Lx200"), SYNC_ROWS(kSkysensor, "Skysensor"), SYNC_ROWS(kAudeLx200, "AudeLx200"),
        SYNC_ROWS(kGemini, "Gemini"), SYNC_ROWS(kPicAstro, "PicAstro"), SYNC_ROWS(kOnStep, "OnStep"),
        SYNC_ROWS(kAstroPhysics, "AstroPhysics"),
        AnswerRow{"AstroPhysicsSyncNotMatched", kAstroPhysics, Command::Sync, "CM", "x#", {box({6720})}},
        AnswerRow{"AstroPhysicsSyncUnanswered", kAstroPhysics, Command::Sync, "CM", "", {kSilent}},
        AnswerRow{"NexStarSyncTaken", kNexStar, Command::Sync, nullptr, "", {}},
        AnswerRow{"NexStarSyncRefused", kNexStar, Command::Sync, "s", "?", {box({6720})}},
        AnswerRow{"NexStarSyncUnanswered", kNexStar, Command::Sync, "s", "", {kSilent}},
        AnswerRow{"AudeNativeSyncWithoutAcknowledgments", kAudeNative, Command::Sync, nullptr, "", {}},
        AnswerRow{"AudeNativeSyncRaRefused", kAudeNative, Command::Sync, "w*", "0", {box({5333})}},
        AnswerRow{"GeminiRateAccepted", kGemini, Command::Rate, nullptr, "", {box({8658})}},
        AnswerRow{"GeminiRateRefused", kGemini, Command::Rate, "YSZ*", "0", {box({8660})}},
        AnswerRow{"GeminiRateOtherReply", kGemini, Command::Rate, "YSZ*", "x#", {box({8661})}},
        AnswerRow{"GeminiRateUnanswered", kGemini, Command::Rate, "YSZ*", "", {box({8659})}},
        AnswerRow{"Lx200DateTaken", kLx200, Command::SetDate, nullptr, "", {}},
        AnswerRow{"Lx200DateRefused", kLx200, Command::SetDate, "SC*", "0", {quoting(5359, "03/05/25")}},
        AnswerRow{"Lx200DateWithoutAcknowledgment", kLx200, Command::SetDate, "SC*", "", {}},
        AnswerRow{"AstroPhysicsDateTaken", kAstroPhysics, Command::SetDate, nullptr, "", {}},
        AnswerRow{"AstroPhysicsDateRefused", kAstroPhysics, Command::SetDate, "SC*", "0", {quoting(5359, "03/05/25")}},
        AnswerRow{"AstroPhysicsDateUnanswered", kAstroPhysics, Command::SetDate, "SC*", "", {kSilent}},
        AnswerRow{"Lx200TimeTaken", kLx200, Command::SetTime, nullptr, "", {}},
        AnswerRow{"Lx200TimeRefused", kLx200, Command::SetTime, "SL*", "0", {quoting(5362, "21:07:09")}},
        AnswerRow{"Lx200TimeUnanswered", kLx200, Command::SetTime, "SL*", "", {kSilent}},
        AnswerRow{"GeminiTimeUnanswered", kGemini, Command::SetTime, "SL*", "", {kSilent}},
        AnswerRow{"Lx200SiteTaken", kLx200, Command::SetSite, nullptr, "", {}},
        AnswerRow{"Lx200LatitudeRefused", kLx200, Command::SetSite, "St*", "0", {box({5365})}},
        AnswerRow{"Lx200LatitudeUnanswered", kLx200, Command::SetSite, "St*", "", {kSilent}},
        AnswerRow{"Lx200LongitudeRefused", kLx200, Command::SetSite, "Sg*", "0", {box({5366})}},
        AnswerRow{"Lx200LongitudeUnanswered", kLx200, Command::SetSite, "Sg*", "", {kSilent}},
        AnswerRow{"Lx200SiteUnanswered", kLx200, Command::SetSite, "S*", "", {kSilent}},
        AnswerRow{"Lx200ZoneTaken", kLx200, Command::SetZone, nullptr, "", {}},
        AnswerRow{"Lx200ZoneRefused", kLx200, Command::SetZone, "SG*", "0", {box({5367})}},
        AnswerRow{"Lx200ZoneUnanswered", kLx200, Command::SetZone, "SG*", "", {kSilent}},
        AnswerRow{"OnStepZoneUnanswered", kOnStep, Command::SetZone, "SG*", "", {kSilent}},
        AnswerRow{"OnStepSetParkTaken", kOnStep, Command::OnStepSetPark, nullptr, "", {box({8719})}},
        AnswerRow{"OnStepSetParkRefused", kOnStep, Command::OnStepSetPark, "hQ", "0", {box({8720})}},
        AnswerRow{"OnStepSetParkOtherReply", kOnStep, Command::OnStepSetPark, "hQ", "x", {quoting(8721, "x")}},
        AnswerRow{"OnStepSetParkUnanswered", kOnStep, Command::OnStepSetPark, "hQ", "", {kSilent}},
        AnswerRow{"OnStepParkTaken", kOnStep, Command::OnStepPark, nullptr, "", {box({8725})}},
        AnswerRow{"OnStepParkRefused", kOnStep, Command::OnStepPark, "hP", "0", {box({8726})}},
        AnswerRow{"OnStepParkOtherReply", kOnStep, Command::OnStepPark, "hP", "x", {quoting(8727, "x")}},
        AnswerRow{"OnStepParkUnanswered", kOnStep, Command::OnStepPark, "hP", "", {kSilent}},
        AnswerRow{"OnStepUnparkTaken", kOnStep, Command::OnStepUnpark, nullptr, "", {box({8728})}},
        AnswerRow{"OnStepUnparkRefused", kOnStep, Command::OnStepUnpark, "hR", "0", {box({8729})}},
        AnswerRow{"OnStepUnparkOtherReply", kOnStep, Command::OnStepUnpark, "hR", "x", {quoting(8730, "x")}},
        AnswerRow{"OnStepUnparkUnanswered", kOnStep, Command::OnStepUnpark, "hR", "", {kSilent}}),
    [](const ::testing::TestParamInfo<AnswerRow> &info) { return std::string(info.param.name); });

} // namespace
