// The console's commands: frames and their refusals, the jog pad, and every handler against
// the observatory simulator on 127.0.0.1 (its device model answers in the next poll).
#include "observatory/console/consolecontroller.h"
#include "observatory/console/framebuilder.h"
#include "observatory/console/gotocalibr.h"
#include "observatory/console/serviceplatform.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "consolefixture.h"
#include "support/sexagesimalcases.h"

#include <QAbstractSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr int kWait = test::kConsoleWait;
constexpr double kPi = 3.14159265358979323846;

} // namespace

// ---- Frames -------------------------------------------------------------------------------

TEST(FrameBuilder, FieldsAndRefusals)
{
    // Each row gives a field text and the fault expected for it. An empty field is accepted, and
    // so are characters beyond Latin-1 as long as Windows-1252 has them. The semicolon and the
    // dollar sign have their own faults because they separate fields and end the frame, so inside
    // a text they would change how the frame splits.
    struct Row {
        QString field;
        FieldFault fault;
    } rows[] = {
        {QStringLiteral("M31_é"), FieldFault::Ok},
        {QStringLiteral("Nuit 1"), FieldFault::Ok},
        {QStringLiteral(""), FieldFault::Ok},
        {QStringLiteral("a;b"), FieldFault::Separator},
        {QStringLiteral("a$"), FieldFault::Terminator},
        {QStringLiteral("a\tb"), FieldFault::ControlCharacter},
        {QStringLiteral("a\nb"), FieldFault::ControlCharacter},
        {QString(QChar(0x85)), FieldFault::ControlCharacter},
        {QStringLiteral("€‰"), FieldFault::Ok}, // both in Windows-1252
        {QStringLiteral("Ω"), FieldFault::NotWindows1252},
        {QStringLiteral("星"), FieldFault::NotWindows1252},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(CheckFrameField(r.field), r.fault) << r.field.toStdString();
        // The field goes through the builder as well as the plain check, placed between the
        // integers 1 and 2, so a row also shows that neighbouring fields neither hide nor repair a
        // fault.
        FrameBuilder b(QStringLiteral("camera_expose"));
        b.integer(1).text(r.field).integer(2);
        EXPECT_EQ(b.ok(), r.fault == FieldFault::Ok);
        // One bad field empties the whole frame. "a;b" gives an empty string, not
        // "tarv_cmd_camera_expose;1;" with the rest missing, so a caller cannot send a truncated
        // command. For "Nuit 1" the result is "tarv_cmd_camera_expose;1;Nuit 1;2;$", with the
        // prefix and the closing "$" added by the builder.
        EXPECT_EQ(b.frame(), r.fault == FieldFault::Ok ? QStringLiteral("tarv_cmd_camera_expose;1;") + r.field + QStringLiteral(";2;$")
                                                       : QString());
    }
}

TEST(FrameBuilder, NumbersUseAPointWhateverTheLocale)
{
    // French writes 5.5 as "5,5". With that default in force, number formatting that followed the
    // locale would put a comma in the frame and fail the comparisons below.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(FrameBuilder(QStringLiteral("mount_slew")).hours(5.5).degrees(-0.25).frame(),
              QStringLiteral("tarv_cmd_mount_slew;5.5000000;-0.2500000;$"));
    // FrameNumber keeps seven significant digits and drops trailing zeros: 12.345678 becomes
    // "12.34568" and 3600 stays "3600". Negative zero loses its sign. This differs from hours()
    // and degrees(), which write seven decimals even for 5.5.
    const struct {
        double v;
        const char *text;
    } rows[] = {{1, "1"}, {1.5, "1.5"}, {0.001, "0.001"}, {3600, "3600"}, {-0.0, "0"}, {12.345678, "12.34568"}, {5, "5"}};
    for (const auto &r : rows)
        EXPECT_EQ(FrameNumber(r.v), QString::fromLatin1(r.text)) << r.v;
    // The default locale belongs to the whole process, so it is put back to C here; otherwise
    // later tests would run with the French one.
    QLocale::setDefault(QLocale::c());
}

// ---- Cooler set point ------------------------------------------------------------------------

TEST(SetPoint, ParserTable)
{
    // Mode is 1 for "w", 2 for "s" and 0 for a number; relative is 1 for the "@" form. That form
    // takes two digits: "@05" is 5 relative, while "@5" is refused with 8119 and "@-5" with its
    // own message, 8121. A message of 0 means the text was accepted.
    struct Row {
        const char *text;
        int mode, value, relative, message;
    } rows[] = {
        {"w", 1, 0, 0, 0},      {"W", 1, 0, 0, 0},      {"s", 2, 0, 0, 0},      {"S", 2, 0, 0, 0},
        {"ww", 0, 0, 0, 8119},  {"-15", 0, -15, 0, 0},  {"+7", 0, 7, 0, 0},     {"0", 0, 0, 0, 0},
        {"@05", 0, 5, 1, 0},    {"@30", 0, 30, 1, 0},   {"@-5", 0, 0, 1, 8121}, {"@5", 0, 0, 0, 8119},
        {"", 0, 0, 0, 8119},    {"1.5", 0, 0, 0, 8119}, {"12;$", 0, 0, 0, 8119}, {"99999", 0, 0, 0, 8119},
        {"@", 0, 0, 0, 8119},
    };
    for (const Row &r : rows) {
        const SetPoint p = ParseSetPoint(QString::fromLatin1(r.text));
        EXPECT_EQ(p.message, r.message) << r.text;
        // The parsed values are compared for accepted texts only. What a refused set point holds
        // in mode, value and relative is left open, so those columns mean nothing in rows that
        // have a message.
        if (r.message == 0) {
            EXPECT_EQ(p.mode, r.mode) << r.text;
            EXPECT_EQ(p.value, r.value) << r.text;
            EXPECT_EQ(p.relative, r.relative) << r.text;
        }
    }
    // The frame holds mode, value, relative and then the temperature passed as second argument,
    // rounded to a whole number: 12.4 goes out as 12.
    EXPECT_EQ(SetPointFrame(ParseSetPoint(QStringLiteral("@05")), 12.4), QStringLiteral("tarv_cmd_cooler_setpoint;0;5;1;12;$"));
    EXPECT_EQ(SetPointFrame(ParseSetPoint(QStringLiteral("w")), -1000), QStringLiteral("tarv_cmd_cooler_setpoint;1;0;0;-1000;$"));
    // A negative temperature shows the rounding is to the nearest whole number: -3.6 goes out as
    // -4, where cutting the decimals would give -3.
    EXPECT_EQ(SetPointFrame(ParseSetPoint(QStringLiteral("-20")), -3.6), QStringLiteral("tarv_cmd_cooler_setpoint;0;-20;0;-4;$"));
}

// ---- Goto and calibration fields ------------------------------------------------------------

TEST(GotoFields, ValidationTable)
{
    // Mode 0 is an hour angle, 1 a right ascension and 2 an azimuth with altitude; h12 selects the
    // ±12 h range for the hour angle. The six texts are the three parts of the first coordinate,
    // then the three of the second. Each part has its own message, and a total beyond the limit,
    // such as -90° 0' 1", has another (5332). Seconds are rounded before their range check, so
    // 59.6 counts as 60 and is refused.
    struct Row {
        int mode;
        bool h12;
        GotoFields f;
        int message;
    } rows[] = {
        {1, false, {"23", "59", "59", "89", "59", "59"}, 0},
        {1, false, {"24", "0", "0", "0", "0", "0"}, 5326},
        {0, false, {"-1", "0", "0", "0", "0", "0"}, 5326},
        {0, true, {"-12", "0", "0", "0", "0", "0"}, 0},
        {0, true, {"12", "0", "1", "0", "0", "0"}, 5326},
        {0, true, {"-13", "0", "0", "0", "0", "0"}, 5326},
        {1, false, {"1", "60", "0", "0", "0", "0"}, 5327},
        {1, false, {"1", "0", "60", "0", "0", "0"}, 5328},
        {1, false, {"1", "0", "0", "91", "0", "0"}, 5329},
        {1, false, {"1", "0", "0", "0", "60", "0"}, 5330},
        {1, false, {"1", "0", "0", "0", "0", "59.6"}, 5331}, // rounds to 60
        {1, false, {"1", "0", "0", "-90", "0", "1"}, 5332},
        {2, false, {"360", "0", "0", "0", "0", "0"}, 5874},
        {2, false, {"359", "60", "0", "0", "0", "0"}, 5875},
        {2, false, {"359", "0", "0", "90", "1", "0"}, 5880},
        {1, false, {"abc", "0", "0", "0", "0", "0"}, 0}, // no leading number reads as 0
    };
    for (const Row &r : rows)
        EXPECT_EQ(ValidateGotoFields(r.mode, r.h12, r.f), r.message) << r.f.h.toStdString() << " " << r.f.d.toStdString();
}

// GotoTarget turns the typed fields into radians. An hour angle is subtracted from the sidereal
// time, a right ascension is taken as it is, and an azimuth goes through the conversion function
// passed last. The awkward cases are signs on a zero and carries after rounding.
TEST(GotoFields, ConversionsAndCarries)
{
    // Angles are built from radians per hour, so an hour of right ascension is 15° and the
    // sidereal time below, 5 h 20 min, is 80°.
    const double hour = kPi / 12, minute = hour / 60, second = minute / 60, arcmin = kPi / 180 / 60;
    const double lst = 5 * hour + 20 * minute;
    // "-0" h 30 min in the ±12 h range: 30 minutes east of the meridian.
    auto t = GotoTarget(0, true, {"-0", "30", "0", "10", "0", "0"}, lst, false, {});
    // The sign has to come from the text, because "-0" read as an integer is plain 0. With it the
    // hour angle is -30 min and the result 5 h 20 + 0 h 30 = 5 h 50; without it the result would
    // be 4 h 50.
    EXPECT_NEAR(t.first, lst + 30 * minute, 1e-9);
    // A positive hour angle of 2 h: LST − 2 h.
    t = GotoTarget(0, false, {"2", "0", "0", "0", "0", "0"}, lst, false, {});
    // 5 h 20 min less 2 h gives 3 h 20 min.
    EXPECT_NEAR(t.first, lst - 2 * hour, 1e-9);
    // −3 h in the ±12 h range: LST + 3 h.
    t = GotoTarget(0, true, {"-3", "0", "0", "0", "0", "0"}, lst, false, {});
    EXPECT_NEAR(t.first, lst + 3 * hour, 1e-9);
    // An hour angle giving 23 h 59 min 59.6 s wraps to 0 h 0 min 0 s.
    t = GotoTarget(0, false, {"0", "0", "0.4", "0", "0", "0"}, 0.0, false, {});
    // Sidereal time 0 minus 0.4 s is -0.4 s, which is 23 h 59 min 59.6 s. Rounding to the second
    // carries through minutes and hours up to 24 h, which has to come back as 0 and not as 2π.
    EXPECT_NEAR(t.first, 0.0, 1e-12);
    // " -00" degrees with 30 minutes: −0° 30'.
    t = GotoTarget(1, false, {"6", "0", "0", " -00", "30", "0"}, lst, false, {});
    EXPECT_NEAR(t.first, 6 * hour, 1e-12);
    // The declination keeps the sign of its "-00" even with a space in front of it, so the 30
    // minutes count downwards.
    EXPECT_NEAR(t.second, -30 * arcmin, 1e-12);
    t = GotoTarget(1, false, {"6", "0", "0", "-10", "30", "0"}, lst, false, {});
    // Minutes take the sign of the degrees: -10 and 30 make -10° 30', that is -630 arcminutes, not
    // -9° 30'.
    EXPECT_NEAR(t.second, -(10 * 60 + 30) * arcmin, 1e-12);
    // Azimuth mode: counted from the south, the azimuth turns by π before the conversion.
    double az = -1, alt = -1;
    // The conversion passed in records the horizontal coordinates it receives. The pair it returns
    // is arbitrary and is not checked here, since the test is about the arguments.
    GotoTarget(2, false, {"10", "0", "0", "-0", "30", "0"}, lst, true, [&](double a, double h) {
        az = a, alt = h;
        return std::pair<double, double>(1.0, -0.5);
    });
    // 10° counted from the south is 190° from the north, and the callback has to see the turned
    // value in radians.
    EXPECT_NEAR(az, (190.0) * kPi / 180, 1e-12);
    EXPECT_NEAR(alt, -30 * arcmin, 1e-12);
    (void)second;
}

// ---- Jog pad --------------------------------------------------------------------------------

TEST(JogPad, TargetsWrapsAndClamps)
{
    const double s = 10 * kPi / 180;
    // A diagonal move splits the 10° step between both axes by √2, about 7.07° on each, so it
    // covers roughly the same distance as a straight one.
    const double d = s / std::sqrt(2.0);
    // Buttons 0 to 3 are north, east, south and west, and 5 to 8 are north-west, north-east,
    // south-west and south-east. East increases right ascension. The step is added to right
    // ascension as it is, without dividing by the cosine of the declination: at 0.2 rad the
    // expected change is still the full step.
    struct Row {
        int index;
        double ra, dec, wantRa, wantDec;
    } rows[] = {
        {0, 1.0, 0.2, 1.0, 0.2 + s},
        {1, 1.0, 0.2, 1.0 + s, 0.2},
        {2, 1.0, 0.2, 1.0, 0.2 - s},
        {3, 1.0, 0.2, 1.0 - s, 0.2},
        {5, 1.0, 0.2, 1.0 - d, 0.2 + d},
        {6, 1.0, 0.2, 1.0 + d, 0.2 + d},
        {7, 1.0, 0.2, 1.0 - d, 0.2 - d},
        {8, 1.0, 0.2, 1.0 + d, 0.2 - d},
        // East from 6.2 rad by 10°: wraps to about 0.0913 rad.
        {1, 6.2, 0.0, 6.2 + s - 2 * kPi, 0.0},
        {3, 0.05, 0.0, 0.05 - s + 2 * kPi, 0.0},
        // North from 89.8° by 10°: clamped at the pole.
        {0, 1.0, 89.8 * kPi / 180, 1.0, 1.570796326795},
        {2, 1.0, -89.8 * kPi / 180, 1.0, -1.570796326795},
    };
    for (const Row &r : rows) {
        const auto t = JogTarget(r.index, s, r.ra, r.dec);
        // The target is optional, so it is asserted before it is dereferenced; a missing one ends
        // the test here.
        ASSERT_TRUE(t) << r.index;
        EXPECT_NEAR(t->first, r.wantRa, 1e-12) << r.index;
        EXPECT_NEAR(t->second, r.wantDec, 1e-12) << r.index;
    }
    // The wrap in figures: 6.2 + 0.17453 - 6.28319 = 0.0913 rad.
    EXPECT_NEAR(JogTarget(1, s, 6.2, 0)->first, 0.0913, 1e-4);
    // Button 4 is the centre of the pad, which stops the mount and has no target. Index 9 lies
    // beyond the pad and gives none either.
    EXPECT_FALSE(JogTarget(4, s, 1, 0));
    EXPECT_FALSE(JogTarget(9, s, 1, 0));
}

// ---- Against the simulator ------------------------------------------------------------------

namespace {

// The derived class adds nothing to the fixture; it gives these tests their own suite name.
class Console : public test::ConsoleFixture {};

} // namespace

// Switches that need no confirmation: each call sends a single frame at once, and the lamps change
// later, when a poll brings back the simulator's new state.
TEST_F(Console, PlainSwitchesReachTheDeviceModel)
{
    start();
    // The first character of the expected text is the controller number and the rest is the frame
    // itself. A lamp of 0 means no lamp is checked for that row.
    struct Row {
        int index;
        const char *frame; // controller number and frame
        int lamp;
        int lampState;
    } rows[] = {
        {0, "1tarv_cmd_lights_switch;white;1;$", 7, LampYellow},
        {2, "1tarv_cmd_lights_switch;red;1;$", 8, LampYellow},
        {1, "1tarv_cmd_lights_switch;white;0;$", 0, 0},
        {3, "1tarv_cmd_lights_switch;red;0;$", 0, 0},
        {12, "1tarv_cmd_fans_switch;1;1;$", 0, 0},
        {15, "1tarv_cmd_fans_switch;2;0;$", 0, 0},
        {16, "1tarv_cmd_ctrlfan_switch;1;$", 0, 0},
        {17, "1tarv_cmd_ctrlfan_switch;0;$", 0, 0},
        {32, "1tarv_cmd_flatbox_switch;1;$", 0, 0},
        {33, "1tarv_cmd_flatbox_switch;0;$", 0, 0},
        {35, "1tarv_cmd_sound_switch;0;$", 0, 0},
    };
    // Reading the received frames also clears them. Doing it here drops those left from the
    // connection, so that the first frame seen in the loop is the one its row caused.
    received();
    for (const Row &r : rows) {
        console->cmdTarvOnOff(r.index);
        const QStringList got = expectFrames({QString::fromLatin1(r.frame)});
        ASSERT_FALSE(got.isEmpty()) << r.index;
        EXPECT_EQ(got.first(), QString::fromLatin1(r.frame)) << r.index;
        if (r.lamp) {
            // The lamp is not set by the command itself. The order goes to the simulator, its
            // model changes, and a following poll reply turns the lamp, hence the wait.
            EXPECT_TRUE(waitFor([&] { return link->state().lamps[std::size_t(r.lamp)] == r.lampState; }, 10000)) << r.index;
        }
    }
    EXPECT_TRUE(asker.questions.isEmpty());
}

// An outlet order passes several checks in turn: whether the outlet is already in the requested
// state, the power lock, then the questions. A check that fails ends the order before the next
// one, and nothing is sent.
TEST_F(Console, PowerOutletsAskLockAndRefuse)
{
    start();
    // Power states of the simulator: pc 1, mount 1, camera 1, robofocus 0, allsky 1, cw 1, sqm 0.
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[18] == LampRed && link->state().lamps[15] == LampGreen; }));
    // Outlet 24 appears three times with the same device state and shows the sequence: locked
    // gives message 7754, unlocked and answered No gives the question alone, and answered Yes
    // gives the frame. An empty frame means nothing may be sent.
    struct Row {
        int index;
        int lock, confirm;
        std::vector<Answer> answers;
        QStringList questions; // question texts by number
        QStringList messages;
        QString frame;
    } rows[] = {
        // Already in the requested state: its own message, before the lock.
        {18, 1, 1, {}, {}, {texts(7759)}, {}},
        {25, 1, 1, {}, {}, {texts(7771)}, {}},
        // Locked.
        {24, 1, 1, {}, {}, {texts(7754)}, {}},
        // Unlocked, confirmation refused, then accepted.
        {24, 0, 1, {Answer::No}, {texts(7770)}, {}, {}},
        {24, 0, 1, {Answer::Yes}, {texts(7770)}, {}, QStringLiteral("1tarv_cmd_power_robofocus_switch;1;$")},
        // No confirmation asked when the setting is 0.
        {30, 0, 0, {}, {}, {}, QStringLiteral("1tarv_cmd_power_sqm_switch;1;$")},
        // PC off while the PC does not read "Arrêté": the extra question comes first.
        {19, 0, 0, {Answer::No}, {texts(7981)}, {}, {}},
        // Cloud sensor off while the sensor is off: only the confirmation.
        {29, 0, 1, {Answer::Yes}, {texts(7780)}, {}, QStringLiteral("1tarv_cmd_power_cloudsensor_switch;0;$")},
    };
    for (const Row &r : rows) {
        params.set(IntKey::Tarv_power_lock, std::int16_t(r.lock));
        params.set(IntKey::Tarv_confirm_critical_actions, std::int16_t(r.confirm));
        asker.questions.clear();
        asker.messages.clear();
        // The whole queue is replaced, so an answer left unused by one row cannot reply to a
        // question of the next.
        asker.answers.assign(r.answers.begin(), r.answers.end());
        received();
        console->cmdTarvOnOff(r.index);
        QStringList asked;
        // A recorded question is two texts joined by a bar. Only the part after the bar is kept,
        // to match the expected texts.
        for (const QString &q : asker.questions)
            asked << q.section(u'|', 1);
        EXPECT_EQ(asked, r.questions) << r.index;
        EXPECT_EQ(asker.messages, r.messages) << r.index;
        if (r.frame.isEmpty()) {
            // Absence can only be checked after giving a stray frame time to arrive. Without this
            // wait the empty list below would also pass for a frame still on its way.
            settle();
            EXPECT_EQ(received(), QStringList()) << r.index;
        } else {
            // Taking value(0) gives an empty string when no frame came, so the comparison fails
            // cleanly instead of reading past the end of the list.
            EXPECT_EQ(expectFrames({r.frame}).value(0), r.frame) << r.index;
        }
    }
}

TEST_F(Console, MountOnInitialisesAfterFiveSecondsAndMountOffTurnsItOff)
{
    start();
    params.set(IntKey::Tarv_power_lock, 0);
    params.set(IntKey::Tarv_confirm_critical_actions, 0);
    // The simulator starts with the mount powered, and an order for a state already reached only
    // gives a message. The outlet is therefore switched off in the model first, and the next line
    // waits until the console has seen it.
    sim->command(QStringLiteral("state 1 power_mount_state=0"));
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[16] == LampRed; }));
    received();
    console->cmdTarvOnOff(20);
    // One button sends two orders to two places: the power goes to controller 1, the
    // initialisation to the observatory PC, numbered 3. The order matters, since a mount without
    // power cannot be initialised.
    const QStringList got = expectFrames({QStringLiteral("1tarv_cmd_power_mount_switch;1;$"), QStringLiteral("3tarv_cmd_mount_init;1;$")});
    EXPECT_EQ(got, (QStringList{QStringLiteral("1tarv_cmd_power_mount_switch;1;$"), QStringLiteral("3tarv_cmd_mount_init;1;$")}));
    ASSERT_TRUE(waitFor([&] { return !console->busy() && link->state().lamps[16] == LampGreen; }));
    // The console reports busy once for the whole sequence and free once at its end, not once per
    // frame.
    EXPECT_EQ(asker.busyLog, (QList<bool>{true, false}));
    console->cmdTarvOnOff(21);
    // Switching off also involves both ends, but without the long wait: the outlet order to
    // controller 1 and the mount_off order to the PC follow from the one call.
    EXPECT_EQ(expectFrames({{}, {}}),
              (QStringList{QStringLiteral("1tarv_cmd_power_mount_switch;0;$"), QStringLiteral("3tarv_cmd_mount_off;$")}));
}

TEST_F(Console, RoofTable)
{
    start();
    link->state().IppsRoleState[3] = 1; // roof motor powered
    // Lamp 6 decides whether a movement is allowed. When it is red, a plain order is refused, and
    // a forced one asks 8017 before the usual question. The open frame carries force, partial and
    // a count one above the stored setting, so 2 goes out as 3; the close frame carries force
    // alone.
    struct Row {
        int index;
        int lamp6;
        bool force, partial;
        int count;
        std::vector<Answer> answers;
        QStringList questions;
        QStringList messages;
        QString frame;
        QString logLine;
    } rows[] = {
        {0, LampRed, false, false, 0, {}, {}, {texts(8016) + QStringLiteral(" [E]")}, {}, {}},
        {1, LampRed, false, false, 0, {}, {}, {texts(8018) + QStringLiteral(" [E]")}, {}, {}},
        {0, LampRed, true, false, 0, {Answer::No}, {texts(8017)}, {}, {}, {}},
        {0, LampRed, true, true, 2, {Answer::Yes, Answer::Yes}, {texts(8017), texts(7787)}, {}, QStringLiteral("1tarv_cmd_roof_open;1;1;3;$"), texts(8652)},
        {0, LampGreen, false, false, 2, {Answer::Yes}, {texts(7787)}, {}, QStringLiteral("1tarv_cmd_roof_open;0;0;3;$"), texts(8650)},
        {1, LampGreen, false, true, 4, {Answer::Yes}, {texts(7788)}, {}, QStringLiteral("1tarv_cmd_roof_close;0;$"), texts(8651)},
        {1, LampGreen, false, false, 0, {Answer::No}, {texts(7788)}, {}, {}, {}},
    };
    for (const Row &r : rows) {
        // The lamp is written straight into the link's state, which the handler reads. The
        // simulator does not need to be brought to each condition.
        link->state().lamps[6] = std::int16_t(r.lamp6);
        params.set(IntKey::Tarv_roof_partial_count, std::int16_t(r.count));
        asker.questions.clear();
        asker.messages.clear();
        asker.answers.assign(r.answers.begin(), r.answers.end());
        view.lines.clear();
        received();
        // The handler is called directly and not through the buttons, so the controls that one
        // movement disables do not stop the next row.
        console->roofOpenClose(r.index, r.force, r.partial);
        QStringList asked;
        for (const QString &q : asker.questions)
            asked << q.section(u'|', 1);
        EXPECT_EQ(asked, r.questions);
        EXPECT_EQ(asker.messages, r.messages);
        if (r.frame.isEmpty()) {
            settle();
            EXPECT_EQ(received(), QStringList());
        } else {
            EXPECT_EQ(expectFrames({r.frame}).value(0), r.frame);
            EXPECT_TRUE(view.lines.contains(r.logLine)) << view.lines.join('\n').toStdString();
            // Once a movement has been sent, the force box and the movement buttons are disabled;
            // the stop below enables the movement again.
            EXPECT_FALSE(link->state().isEnabled(QStringLiteral("chkRoofForceMovement")));
            EXPECT_FALSE(link->state().isEnabled(QStringLiteral("cmdRoofOpenClose(0)")));
        }
    }
    // Stop: sent at once, movement controls back.
    console->roofStop();
    EXPECT_EQ(expectFrames({{}}).value(0), QStringLiteral("1tarv_cmd_roof_stop;$"));
    EXPECT_TRUE(link->state().isEnabled(QStringLiteral("cmdRoofOpenClose(0)")));
    // Unknown outlet state: 8223, nothing sent.
    link->state().IppsRoleState[3] = -1;
    // The lamp is set back to green so that the unknown outlet state is the one reason left for a
    // refusal.
    link->state().lamps[6] = LampGreen;
    asker.messages.clear();
    console->roofOpenClose(0, false, false);
    EXPECT_EQ(asker.messages, QStringList{texts(8223)});
}

// A question runs while the connection goes on living, so what was true before it may no longer
// hold when the answer comes. The send after the question has to deal with a socket that closed in
// between.
TEST_F(Console, SocketClosedDuringAQuestionSendsNothingAndSaysSo)
{
    start();
    link->state().IppsRoleState[3] = 1;
    link->state().lamps[6] = LampGreen;
    received();
    // The roof controller drops its link while the user reads the question.
    asker.onAsk = [this] {
        // The simulator closes controller 1 from inside the question, and the callback returns
        // only once the link has noticed. The Yes therefore arrives after the loss, never before
        // it.
        sim->command(QStringLiteral("close 1"));
        (void)waitFor([&] { return !link->socketConnected(0); }, 10000);
    };
    // The answer is Yes, so a refusal cannot explain the missing frame; the closed socket does.
    asker.answers = {Answer::Yes};
    console->roofOpenClose(0, false, false);
    asker.onAsk = nullptr;
    settle();
    EXPECT_EQ(received(), QStringList());
    EXPECT_TRUE(view.lines.contains(texts(10450).arg(QStringLiteral("tarv_cmd_roof_open")))) << view.lines.join('\n').toStdString();
    // 8650 is the line logged for an opening that was sent. It must be absent, or the log would
    // report a movement that never started, next to the 10450 line naming the unsent command.
    EXPECT_FALSE(view.lines.contains(texts(8650)));
}

TEST_F(Console, MountButtonsAndUnpark)
{
    start();
    params.set(IntKey::Tarv_confirm_critical_actions, 1);
    received();
    // The first Park is answered No and sends nothing. The second is answered Yes, and Stop
    // follows with no answer queued for it, so three calls give exactly two frames.
    asker.answers = {Answer::No};
    console->mountCommand(ConsoleController::MountButton::Park);
    EXPECT_EQ(asker.questions.value(0), texts(8074) + u'|' + texts(8072));
    asker.answers = {Answer::Yes};
    console->mountCommand(ConsoleController::MountButton::Park);
    console->mountCommand(ConsoleController::MountButton::Stop);
    EXPECT_EQ(expectFrames({{}, {}}), (QStringList{QStringLiteral("3tarv_cmd_mount_park;$"), QStringLiteral("3tarv_cmd_mount_stop_slew;$")}));
    // Lamp 30 turns green when a poll reports the mount parked, the starting point the unpark
    // sequence needs.
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[30] == LampGreen; }));

    // Unpark: out of park, tracking, the move to the rest position, tracking off.
    console->chart.horizontalToJ2000 = [](double az, double alt) {
        EXPECT_NEAR(az, 310 * kPi / 180, 1e-12);
        EXPECT_NEAR(alt, 28 * kPi / 180, 1e-12);
        // The conversion returns a made-up target that is easy to recognise in the slew frame: π/2
        // is 6 h and -π/6 is -30°. This shows that the frame uses the converted position and not
        // the horizontal one.
        return std::pair<double, double>(kPi / 2, -kPi / 6);
    };
    asker.answers = {Answer::Yes};
    asker.busyLog.clear();
    console->mountUnpark();
    ASSERT_TRUE(waitFor([&] { return !console->busy(); }));
    EXPECT_EQ(received(), (QStringList{QStringLiteral("3tarv_cmd_mount_unpark;$"), QStringLiteral("3tarv_cmd_mount_track_on;$"),
                                       QStringLiteral("3tarv_cmd_mount_slew;6.0000000;-30.0000000;$"),
                                       QStringLiteral("3tarv_cmd_mount_track_off;$")}));
    EXPECT_EQ(asker.busyLog, (QList<bool>{true, false}));
    EXPECT_TRUE(asker.messages.isEmpty()) << asker.messages.join('\n').toStdString();

    // A mount that never leaves park: 8317 after 15 s (of the console's clock), no track frame.
    asker.answers = {Answer::Yes};
    console->mountCommand(ConsoleController::MountButton::Park);
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[30] == LampGreen; }));
    sim->command(QStringLiteral("mount stuck=1"));
    // Clears the Park frame sent just above, so the final comparison holds only what the failed
    // unpark sends.
    received();
    // With confirmations off the unpark asks nothing, so the single message expected afterwards is
    // the timeout's.
    params.set(IntKey::Tarv_confirm_critical_actions, 0);
    console->mountUnpark();
    ASSERT_TRUE(waitFor([&] { return !console->busy(); }));
    EXPECT_EQ(asker.messages, QStringList{texts(8317)});
    // The sequence stops at the step that failed: no tracking, slew or tracking-off order may
    // follow for a mount still in park.
    EXPECT_EQ(received(), QStringList{QStringLiteral("3tarv_cmd_mount_unpark;$")});
}

TEST_F(Console, JogChecksAndSlews)
{
    start();
    // -1000 marks a position not yet known. The jog computes its target from the current position,
    // so the test waits for the first poll that gives one.
    ASSERT_TRUE(waitFor([&] { return link->state().mountRa > -1000; }));
    std::vector<std::pair<double, double>> slews;
    // The slew is a replaceable function of the console. Recording its arguments keeps the
    // confirmation and the frame of the default one out of this test.
    console->slewMountTo = [&](double ra, double dec) { slews.push_back({ra, dec}); };
    struct Row {
        QString text;
        int unit;
        int message; // 0: none
    } rows[] = {
        {QStringLiteral("abc"), 0, 8104}, {QStringLiteral("0"), 0, 8106}, {QStringLiteral("-2"), 1, 8106},
        {QStringLiteral("61"), 0, 8107},  {QStringLiteral("30"), 1, 0},
    };
    // A known value is stored first, so that a refused input which still wrote its number would be
    // seen.
    params.set(SngKey::Tarv_mount_jog_val, 1);
    for (const Row &r : rows) {
        asker.messages.clear();
        console->jog(0, r.text, r.unit);
        EXPECT_EQ(asker.messages, r.message ? QStringList{texts(r.message)} : QStringList()) << r.text.toStdString();
        if (r.message) {
            EXPECT_EQ(params.get(SngKey::Tarv_mount_jog_val), 1.0f); // stored only when the input passed
        }
    }
    // Five inputs were tried and one was valid, so a second slew here would mean a refused text
    // got through.
    ASSERT_EQ(slews.size(), 1u);
    // Unit 1 is arcminutes: 30 of them are half a degree, or π/360. Button 0 is north, so the step
    // is added to the declination. The expected value goes through float as the step does, hence a
    // tolerance of 2e-6 where the pure double tests use 1e-12.
    EXPECT_NEAR(slews[0].second, float(link->state().mountDec + double(float(kPi / 360))), 2e-6);
    EXPECT_EQ(params.get(SngKey::Tarv_mount_jog_val), 30.0f);
    EXPECT_EQ(params.get(IntKey::Tarv_mount_jog_unit), 1);
    // Unknown position: refused before any slew.
    link->state().mountRa = link->state().mountDec = -1000;
    asker.messages.clear();
    console->jog(1, QStringLiteral("1"), 0);
    EXPECT_EQ(asker.messages, QStringList{texts(10451)});
    // The count is unchanged, so the unknown position was refused before any target was computed
    // from -1000.
    EXPECT_EQ(slews.size(), 1u);
    // The centre button stops the mount.
    received();
    console->jog(4, QString(), 0);
    // The centre button is given an empty text, which the other buttons would refuse; the stop
    // does not depend on the step box.
    EXPECT_EQ(expectFrames({{}}).value(0), QStringLiteral("3tarv_cmd_mount_stop_slew;$"));
}

TEST_F(Console, DefaultSlewConfirmsAndSendsSevenDecimals)
{
    start();
    ASSERT_TRUE(waitFor([&] { return link->state().cell(QStringLiteral("lblRoof")).caption == u"Fermé"; }));
    received();
    asker.answers = {Answer::Yes};
    // The arguments are radians: 15° times 2.5 is 37.5°, or 2 h 30 min. The question shows it in
    // hours, minutes and seconds, and the frame carries decimal hours and decimal degrees.
    console->slewMountTo(15 * kPi / 180 * 2.5, -(10.5) * kPi / 180);
    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_EQ(asker.questions[0], texts(8111) + u'|' + texts(8110) + QStringLiteral("\r\n") + texts(8112)
                                      + QStringLiteral("02h30m00s  DE:-10°30'00\""));
    EXPECT_EQ(expectFrames({{}}).value(0), QStringLiteral("3tarv_cmd_mount_slew;2.5000000;-10.5000000;$"));
}

// The slew's confirmation writes the target rounded once to the second with its carries,
// "+" for a declination that rounds to 0.
TEST_F(Console, SlewConfirmationRoundsOnceWithItsCarries)
{
    start();
    ASSERT_TRUE(waitFor([&] { return link->state().cell(QStringLiteral("lblRoof")).caption == u"Fermé"; }));
    const auto ras = test::HourCases();
    const auto decs = test::PolarAngleCases();
    // The two case lists may differ in length. The loop runs to the longer one and the modulo
    // starts the shorter one again, so each case of both is used at least once.
    for (std::size_t i = 0; i < std::max(ras.size(), decs.size()); ++i) {
        const auto &ra = ras[i % ras.size()];
        const auto &de = decs[i % decs.size()];
        asker.questions.clear();
        // Answering No sends no slew, so the mount stays where it is and each pass depends on its
        // own question only.
        asker.answers = {Answer::No};
        console->slewMountTo(ra.hourRadians(), de.degreeRadians());
        ASSERT_EQ(asker.questions.size(), 1) << ra.name;
        // The expected text is worked out from the cases' own micro values and not from the
        // radians given to the console, so a rounding slip in the console is not repeated here.
        // The hours are given 24 as their limit, and the declination has none.
        const test::ExactSexagesimal a = test::RoundExactly(ra.micro, false, 0, 24), d = test::RoundExactly(de.micro, false);
        EXPECT_EQ(asker.questions[0], texts(8111) + u'|' + texts(8110) + QStringLiteral("\r\n") + texts(8112) +
                                          test::Digits(a.whole) + 'h' + test::Digits(a.minutes) + 'm' +
                                          test::Digits(a.seconds) + QStringLiteral("s  DE:") + (d.negative ? '-' : '+') +
                                          test::Digits(d.whole) + QStringLiteral("°") + test::Digits(d.minutes) + '\'' +
                                          test::Digits(d.seconds) + '"')
            << ra.name << " / " << de.name;
    }
}

TEST_F(Console, CameraSeriesValidatesStoresAndSends)
{
    start();
    // Each row breaks one field and expects its message alone. A text that is no number and a
    // number out of range have different messages: "x" gives 8128, "0" gives 8129. A count too
    // large for any integer type gives the same 8078 as 10000.
    struct Row {
        QString time, count, root, index;
        int type;
        int message;
    } rows[] = {
        {QStringLiteral(""), QStringLiteral("1"), QStringLiteral("M31"), QStringLiteral("1"), 0, 8128},
        {QStringLiteral("x"), QStringLiteral("1"), QStringLiteral("M31"), QStringLiteral("1"), 0, 8128},
        {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("M31"), QStringLiteral("1"), 0, 8129},
        {QStringLiteral("3600,5"), QStringLiteral("1"), QStringLiteral("M31"), QStringLiteral("1"), 0, 8129},
        {QStringLiteral("10"), QStringLiteral("1.5"), QStringLiteral("M31"), QStringLiteral("1"), 0, 8077},
        {QStringLiteral("10"), QStringLiteral("10000"), QStringLiteral("M31"), QStringLiteral("1"), 0, 8078},
        {QStringLiteral("10"), QStringLiteral("99999999999999999999"), QStringLiteral("M31"), QStringLiteral("1"), 0, 8078},
        {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral(""), QStringLiteral("1"), 0, 8130},
        {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("M;31"), QStringLiteral("1"), 0, 8132},
        {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("M31$"), QStringLiteral("1"), 0, 8132},
        {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("M\x01"), QStringLiteral("1"), 0, 8132},
        {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("M31"), QStringLiteral(""), 0, 8204},
        {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("M31"), QStringLiteral("a"), 0, 8205},
        {QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("M31"), QStringLiteral("0"), 0, 8206},
    };
    // With a French default, "3600,5" is read as 3600.5 and refused for its range, not for its
    // form. The accepted "2,5" below relies on the same reading.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    for (const Row &r : rows) {
        // Camera and cooler are shown on again for each row, so neither the camera-off message nor
        // the cooling question can come before the check of the fields.
        link->state().lamps[33] = LampGreen;
        link->state().lamps[36] = LampGreen;
        asker.messages.clear();
        ExposureForm f;
        f.type = r.type;
        f.time = r.time;
        f.count = r.count;
        f.fileRoot = r.root;
        f.fileIndex = r.index;
        f.filterName = QStringLiteral("Red");
        EXPECT_FALSE(console->cameraStart(f));
        EXPECT_EQ(asker.messages, QStringList{texts(r.message)}) << r.time.toStdString() << " " << r.count.toStdString();
    }
    // Camera off: 8125 first. Cooling off: 8126, No stores nothing.
    link->state().lamps[33] = LampRed;
    asker.messages.clear();
    // The form is empty, which would also fail the field checks. The single 8125 shows that the
    // camera's state is tested before any field is read.
    EXPECT_FALSE(console->cameraStart({}));
    EXPECT_EQ(asker.messages, QStringList{texts(8125)});
    // A stored count that differs from the 3 typed below, so that storing it before the question
    // is answered would show.
    params.set(IntKey::Tarv_camera_nbexposures, 1);
    link->state().lamps[33] = LampGreen;
    link->state().lamps[36] = 3;
    asker.questions.clear();
    ExposureForm f;
    f.type = 0;
    f.time = QStringLiteral("2,5");
    // A leading plus sign is accepted and dropped: the frame and the setting both get 3.
    f.count = QStringLiteral("+3");
    f.fileRoot = QStringLiteral("M31 é");
    f.fileIndex = QStringLiteral("7");
    f.binning = 1;
    f.filter = 4;
    f.filterName = QStringLiteral("H-alpha");
    f.dithering = true;
    EXPECT_FALSE(console->cameraStart(f));
    EXPECT_EQ(asker.questions, QStringList{texts(8127) + u'|' + texts(8126)});
    EXPECT_EQ(params.get(IntKey::Tarv_camera_nbexposures), 1);
    // Accepted: the frame's 15 fields, the settings stored.
    received();
    asker.answers = {Answer::Yes};
    link->state().lamps[33] = LampGreen;
    link->state().lamps[36] = 3;
    params.set(IntKey::Tarv_dithering_box_index, 4);
    ASSERT_TRUE(console->cameraStart(f));
    // The French input "2,5" goes out as 2.5, the root keeps its space and accent, and the filter
    // name is cut to its first letter, "H-alpha" to "H".
    EXPECT_EQ(expectFrames({{}}).value(0), QStringLiteral("3tarv_cmd_camera_expose;0;2.5;3;1;4;1;M31 é;7;H;1;0;1;5;0;$"));
    EXPECT_EQ(params.get(IntKey::Tarv_camera_nbexposures), 3);
    EXPECT_EQ(params.get(SngKey::Tarv_camera_exposure), 2.5f);
    EXPECT_EQ(params.get(StrKey::Tarv_camera_fileroot), QStringLiteral("M31 é"));
    EXPECT_TRUE(link->state().isEnabled(QStringLiteral("cmdCameraExposure(1)")));
    // Bias: the time box is neither read nor stored; the time field is 0.
    f.type = 3;
    f.time = QStringLiteral("nonsense");
    // The cooler is shown on this time, so the bias starts without the cooling question and needs
    // no answer.
    link->state().lamps[33] = LampGreen;
    link->state().lamps[36] = LampGreen;
    ASSERT_TRUE(console->cameraStart(f));
    EXPECT_EQ(expectFrames({{}}).value(0), QStringLiteral("3tarv_cmd_camera_expose;3;0;3;1;4;1;M31 é;7;H;1;0;1;5;0;$"));
    // The 2.5 s of the previous series is still stored, so going back to another exposure type
    // finds the user's last time and not the bias's 0.
    EXPECT_EQ(params.get(SngKey::Tarv_camera_exposure), 2.5f);
    QLocale::setDefault(QLocale::c());
    // Abort and purge.
    console->cameraAbort();
    // The duration is cleared by the abort call itself, without waiting for a reply from the PC.
    EXPECT_EQ(link->state().ExposureDuration, 0.0f);
    asker.answers = {Answer::Yes};
    console->cameraPurge(false);
    EXPECT_EQ(expectFrames({{}, {}}), (QStringList{QStringLiteral("3tarv_cmd_camera_abort_exposure;$"),
                                                   QStringLiteral("3tarv_cmd_camera_purge_images;0;$")}));
}

// Several short scenarios share one connection. Where a state matters it is either commanded in
// the simulator and awaited, or written straight into the lamps just before the call that reads
// it.
TEST_F(Console, GuidingCloudSensorPcShutdownAndPrograms)
{
    start();
    // Guiding with the mount parked: 8367, nothing sent.
    sim->command(QStringLiteral("mount park=1"));
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[30] == LampGreen; }));
    received();
    console->guidingOn();
    ASSERT_FALSE(view.boxes.isEmpty());
    // This refusal appears in the view's boxes and not among the asker's messages, so it has to be
    // looked for there.
    EXPECT_EQ(view.boxes.last(), texts(8367));
    sim->command(QStringLiteral("mount park=2"));
    // Guiding needs the mount out of park and lamp 31 green. Both are awaited, because a poll may
    // still show the old state just after the command.
    ASSERT_TRUE(waitFor([&] { return link->state().lamps[30] == LampDarkGreen && link->state().lamps[31] == LampGreen; }));
    params.set(IntKey::Tarv_guiding_exp_index, 0);
    params.set(IntKey::Tarv_guiding_calibration, 1);
    console->guidingOn();
    console->guidingOff();
    EXPECT_EQ(expectFrames({{}, {}}), (QStringList{QStringLiteral("3tarv_cmd_guiding_switch;1;1;-1;$"),
                                                   QStringLiteral("3tarv_cmd_guiding_switch;0;1;0;$")}));
    // Cloud sensor (controller 2 claims no cw here: the PC does not either) — off while stopped.
    asker.messages.clear();
    // The sensor's lamp decides the outcome: grey makes a stop pointless (7986), green makes a
    // start pointless (7987). Neither call gets as far as a frame.
    link->state().lamps[23] = LampGrey;
    console->cloudSensorOff();
    EXPECT_EQ(asker.messages, QStringList{texts(7986)});
    link->state().lamps[23] = LampGreen;
    asker.messages.clear();
    console->cloudSensorOn();
    EXPECT_EQ(asker.messages, QStringList{texts(7987)});
    // PC wake-up and shutdown (pc on controller 1).
    params.set(IntKey::Tarv_confirm_critical_actions, 1);
    asker.questions.clear();
    asker.answers = {Answer::Yes};
    console->pcWakeUp();
    EXPECT_EQ(expectFrames({{}}).value(0), QStringLiteral("1tarv_cmd_pc_switch;1;$"));
    asker.answers = {Answer::No};
    console->pcShutdown();
    settle();
    // The wake-up frame was already read above, so an empty list here means the refused shutdown
    // sent nothing.
    EXPECT_EQ(received(), QStringList());
    // Emergency shutdown: undetermined state refuses.
    asker.messages.clear();
    link->state().lamps[25] = LampGrey;
    console->shutdownLaunch();
    EXPECT_EQ(asker.messages, QStringList{texts(8031)});
    link->state().lamps[25] = LampGreen;
    // Confirmations are switched off on purpose, to show that the emergency shutdown does not
    // follow that setting.
    params.set(IntKey::Tarv_confirm_critical_actions, 0);
    asker.questions.clear();
    asker.answers = {Answer::Yes};
    console->shutdownLaunch();
    EXPECT_EQ(asker.questions.size(), 1); // asked whatever the setting
    console->autoShutdownToggle();
    // Only one question was counted before the toggle, and both orders arrive in the order of the
    // calls, on controller 1.
    EXPECT_EQ(expectFrames({{}, {}}), (QStringList{QStringLiteral("1tarv_cmd_obs_enter_shutdown;$"),
                                                   QStringLiteral("1tarv_cmd_obs_toggle_auto_shutdown;$")}));
    EXPECT_FALSE(link->state().isEnabled(QStringLiteral("cmdShutdownLaunch")));
    // Observation program stop.
    asker.answers = {Answer::Yes};
    console->obsProgStop(2);
    // The program number does not travel as a number: 2 goes out as the letter "s".
    EXPECT_EQ(expectFrames({{}}).value(0), QStringLiteral("3tarv_cmd_obs_prog_stop;s;$"));
}

TEST_F(Console, MaintenanceOrdersTargetsAndDebugCode)
{
    start();
    // The service platform, reached for the order only (as the console's window makes it).
    params.set(LngKey::Tarv_port_ser, sim->port("ser"));
    // The platform registers with the console when it is built. As a local object it is destroyed
    // at the end of the test body, before the fixture takes down the console it refers to.
    ServicePlatform platform(*console, texts, asker);
    // Targets are 4 and 5 for controllers 1 and 2, 6 for both, 7 for the PC, 8 for the service
    // platform and 3 for none. In the expected frames, "S" in place of a number stands for the
    // platform. The debug code must be an optional sign and digits, so the text with ";$" in it
    // cannot add a second command to the frame.
    struct Row {
        int order;
        int target;
        QString typed;
        QStringList frames;
        QStringList messages;
    } rows[] = {
        {0, 6, {}, {QStringLiteral("1tarv_cmd_ctrl_healthcheck;$"), QStringLiteral("2tarv_cmd_ctrl_healthcheck;$")}, {}},
        {0, 7, {}, {}, {}},  // health check never goes to the PC
        {3, 7, {}, {}, {}},  // nor a reboot
        {5, 7, {}, {QStringLiteral("3tarv_cmd_ctrl_clear_logs;$")}, {}},
        {1, 3, {}, {}, {}},  // "Aucun"
        {8, 5, QStringLiteral("-12"), {QStringLiteral("2tarv_cmd_debug;-12;$")}, {}},
        // The code goes out as typed: its sign kept, however many digits it has.
        {8, 4, QStringLiteral("+7"), {QStringLiteral("1tarv_cmd_debug;+7;$")}, {}},
        {8, 4, QStringLiteral("123456789012345678901234567890"),
         {QStringLiteral("1tarv_cmd_debug;123456789012345678901234567890;$")}, {}},
        {8, 4, QStringLiteral(" 5"), {}, {texts(8358)}},
        {8, 4, QStringLiteral("1.5"), {}, {texts(8358)}},
        {8, 4, QStringLiteral(""), {}, {texts(8358)}},
        {8, 4, QStringLiteral("1;$tarv_cmd_ctrl_halt"), {}, {texts(8358)}},
        // The service platform: every order but the health check (and the endurance test).
        {5, 8, {}, {QStringLiteral("Starv_cmd_ctrl_clear_logs;$")}, {}},
        {3, 8, {}, {QStringLiteral("Starv_cmd_ctrl_reboot;$")}, {}},
        {8, 8, QStringLiteral("-3"), {QStringLiteral("Starv_cmd_debug;-3;$")}, {}},
        {0, 8, {}, {}, {}},
    };
    for (const Row &r : rows) {
        // Two answers are queued because an order may ask more than one question; the queue is
        // refilled for each row, so unused ones do not pile up.
        asker.answers = {Answer::Yes, Answer::Yes};
        asker.target = r.target;
        asker.typed = r.typed;
        asker.messages.clear();
        received();
        console->maintenance(r.order);
        EXPECT_EQ(asker.messages, r.messages) << r.order << " " << r.target;
        if (r.frames.isEmpty()) {
            settle();
            EXPECT_EQ(received(), QStringList()) << r.order << " " << r.target;
        } else {
            QStringList got = expectFrames(r.frames);
            // An order for both controllers travels over two sockets, and which frame arrives
            // first is not fixed. Sorting removes that, so the rows must list their frames in
            // sorted order, controller 1 before 2.
            got.sort();
            EXPECT_EQ(got, r.frames) << r.order << " " << r.target;
        }
    }
    // The platform's link is closed after the order; a platform that cannot be reached is
    // skipped without a message.
    EXPECT_TRUE(waitFor([&] { return !platform.connected() && !console->busy(); }));
    EXPECT_TRUE(view.lines.filter(QStringLiteral("non envoy")).isEmpty()) << view.lines.join('\n').toStdString();
    // With the platform disabled in the settings, the same target that worked in the rows above
    // has to give neither a frame nor a message.
    params.set(IntKey::Tarv_controllerser_enabled, 0);
    asker.answers = {Answer::Yes};
    asker.target = 8;
    asker.messages.clear();
    received();
    console->maintenance(6);
    settle();
    EXPECT_EQ(received(), QStringList());
    EXPECT_TRUE(asker.messages.isEmpty());
}

TEST_F(Console, DisconnectWithTheCoolerOnAnsweredNo)
{
    start();
    received();
    link->state().lamps[36] = LampGreen;
    link->state().lamps[33] = LampGreen;
    asker.answers = {Answer::No};
    console->Disconnect();
    // The cooler question offers Cancel besides Yes and No; the next test uses that third answer
    // to stay connected.
    EXPECT_EQ(asker.cancels.value(0), true);
    // The disconnection goes on after the call returns, so both the sockets and the busy state are
    // awaited before anything is compared.
    ASSERT_TRUE(waitFor([&] { return !link->socketConnected(0) && !link->socketConnected(2) && !console->busy(); }));
    // Cooler and camera stay on; the mount is disconnected; every socket closed.
    EXPECT_EQ(received(), QStringList{QStringLiteral("3tarv_cmd_mount_disconnect;$")});
    EXPECT_FALSE(link->socketConnected(1));
    EXPECT_TRUE(view.lines.contains(texts(7705) + u'1'));
    EXPECT_TRUE(view.lines.contains(texts(7705) + u'3'));
}

TEST_F(Console, DisconnectCancelledAndNoPassword)
{
    start();
    link->state().lamps[36] = LampGreen;
    // Cancel gives up the whole disconnection, unlike No, which leaves the cooler running but
    // still disconnects.
    asker.answers = {Answer::Cancel};
    console->Disconnect();
    settle();
    EXPECT_TRUE(link->socketConnected(0));
    // No password: 8850 and nothing opened.
    console->connectPassword = [] { return QString(); };
    asker.messages.clear();
    console->Connect();
    // An empty password ends the connection at its first step, with one message. The " [E]" is the
    // mark the test's asker puts on some messages, as in the roof table.
    EXPECT_EQ(asker.messages, QStringList{texts(8850) + QStringLiteral(" [E]")});
}

// The test goes through halt, power-off wait and abort. Its waits are crossed by moving the
// console's clock with jump, so minutes of waiting take almost no real time.
TEST_F(Console, EnduranceTestAbortedInThePowerOffWaitSwitchesTheControllersBackOn)
{
    start();
    params.set(IntKey::Tarv_ipps_type, 1);
    QStringList shown;
    QObject::connect(console.get(), &ConsoleController::maintenanceMessage, [&](const QString &t) { shown << t; });
    received();
    asker.answers = {Answer::Yes};
    console->maintenance(7);
    ASSERT_TRUE(console->enduranceRunning());
    EXPECT_EQ(shown, QStringList{texts(7970)});
    // Ten seconds on the console's clock end the first wait, after which both controllers are told
    // to halt.
    jump += 10000;
    EXPECT_EQ(expectFrames({{}, {}}), (QStringList{QStringLiteral("1tarv_cmd_ctrl_halt;$"), QStringLiteral("2tarv_cmd_ctrl_halt;$")}));
    // Another sixty seconds give them time to halt before their outlet is cut; the request ending
    // in "=0" is that cut.
    jump += 60000;
    ASSERT_TRUE(waitFor([&] { return !switchRequests.isEmpty(); }, 10000));
    EXPECT_EQ(switchRequests, QStringList{QStringLiteral("+p62=0")});
    EXPECT_EQ(shown.last(), texts(7974));
    // Escape while the controllers are without power: back on first, then the test ends.
    console->abortEndurance();
    // No wait stands between the abort and this check: the request to restore the power must be
    // made within the call itself, so the controllers are not left off.
    EXPECT_EQ(switchRequests, (QStringList{QStringLiteral("+p62=0"), QStringLiteral("+p62=1")}));
    EXPECT_FALSE(console->enduranceRunning());
    // An empty text clears the maintenance message from the display.
    EXPECT_EQ(shown.last(), QString());
    // Ten more minutes pass on the clock. A timer still alive would go on with the cycle and add a
    // third request.
    jump += 600000;
    settle();
    EXPECT_EQ(switchRequests.size(), 2);
}

// Before the halt has been sent there is nothing to undo, so unlike the abort during the power-off
// wait, this one must not ask for the power to be restored.
TEST_F(Console, EnduranceTestAbortedDuringTheFirstWaitSendsNothing)
{
    start();
    received();
    asker.answers = {Answer::Yes};
    console->maintenance(7);
    console->abortEndurance();
    // 100 s is more than the 10 s and 60 s waits together, so a step left scheduled would fall due
    // and show up as a frame or a switch request.
    jump += 100000;
    settle();
    EXPECT_EQ(received(), QStringList());
    EXPECT_TRUE(switchRequests.isEmpty());
    EXPECT_FALSE(console->enduranceRunning());
}
