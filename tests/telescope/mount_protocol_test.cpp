// Command texts and reply readings of the serial controller families, byte for byte.
#include "telescope/mount/mountprotocol.h"

#include "core/settings/paramkeys.h"
#include "support/fixedsettings.h"
#include "libraries/vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qor;
using namespace qor::telescope;
using core::IntKey;

namespace {

// Builds the settings that each test hands to the protocol functions. The type number picks the
// controller family: 1 LX200, 2 Skysensor, 3 Aude, 4 Gemini, 5 Astro-Physics, 6 PicAstro, 7
// NexStar, 8 OnStep. audeMode matters for type 3, where 1 selects the native command set and the
// default 2 the LX200 texts.
core::ParamStore store(int type, int audeMode = 2)
{
    // Keys that a test leaves alone keep the values of this fixed environment. The site test
    // relies on that for its latitude and longitude, so changing those defaults changes its
    // expected texts.
    core::ParamStore p(test::fixedSettingsEnvironment());
    p.set(IntKey::Lx200_type, static_cast<std::int16_t>(type));
    p.set(IntKey::Audecom_mode, static_cast<std::int16_t>(audeMode));
    return p;
}

// Facts of a mount with its link open. The default version 4.10 makes a NexStar use the
// eight-digit precise commands and accept a sync; pass std::nullopt for a version that is not
// known.
MountFacts openFacts(std::optional<NexStarVersion> v = NexStarVersion{4, 10})
{
    MountFacts f;
    f.linkOpen = true;
    f.nexStar = v;
    return f;
}

// Keeps the texts of the OpSend entries in queue order and drops the other entries, so a test can
// compare what goes over the line without depending on the steps around it.
QStringList sentTexts(const QueueEntries &q)
{
    QStringList out;
    for (const auto &e : q)
        if (e.opcode == OpSend)
            out << e.text;
    return out;
}

// Writes the queue as one readable line: each opcode number, then "c" if the entry is chained,
// then "t" if it is traced. A chained and traced entry 13 gives "13ct", an unmarked entry 2 gives
// "2". In these strings 3 is the send step, which is why the count of "3t" equals the count of
// sent texts.
QString opcodes(const QueueEntries &q)
{
    QStringList out;
    for (const auto &e : q)
        out << QString::number(e.opcode) + (e.chain ? "c" : "") + (e.trace ? "t" : "");
    return out.join(' ');
}

// Stores a goto target. The integer degrees cannot carry a sign when they are 0, so negZero does
// it: d = 0, dm = 30, negZero = 1 means -0° 30', whereas d = 0 with negZero = 0 is north of the
// equator.
void setGoto(core::ParamStore &p, int h, int m, int s, int d, int dm, int ds, int negZero)
{
    p.set(IntKey::Slew_alpha_h, h);
    p.set(IntKey::Slew_alpha_m, m);
    p.set(IntKey::Slew_alpha_s, s);
    p.set(IntKey::Slew_delta_d, d);
    p.set(IntKey::Slew_delta_m, dm);
    p.set(IntKey::Slew_delta_s, ds);
    p.set(IntKey::Slew_delta_neg_zero, negZero);
}

} // namespace

TEST(MountSettings, TheComDeviceKeyFollowsTheOwnKeysAndIsFoundByName)
{
    // The lookup ignores case here, so this spelling finds Lx200_com_device although the letters
    // differ in case.
    const auto ref = core::findParamKey(u"lx200_COM_device", Qt::CaseInsensitive);
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(ref->index, static_cast<int>(core::StrKey::Lx200_com_device));
    // Keys from kStrKeySortedCount on lie outside the sorted part of the string table. A lookup
    // that searched just the sorted part would miss this one.
    EXPECT_GE(ref->index, core::kStrKeySortedCount); // after the table's own keys
    EXPECT_TRUE(core::findParamKey(u"Visibility_solar_system", Qt::CaseSensitive).has_value());
}

// One goto case: the texts expected on the line and the whole entry sequence in the notation of
// opcodes(). Checking both catches a lost reply or wait step that the texts alone would not show.
struct GotoRow {
    const char *name;
    int type;
    int audeMode;
    QStringList texts;
    QString ops;
};

// Sends the same target through four command dialects. The Astro-Physics row has one more send
// than the LX200 row, ":RS1#", and it shows up as "3t 3t" because no "1t 4c" pair follows that
// command.
TEST(MountProtocol, GotoTextsAndEntriesByController)
{
    // The NexStar words are fractions of a turn scaled to 2^32. 02:05:09 is 7509 s of 86400,
    // giving 373274414.65, rounded to 163FB72F. -0° 30' gives -5965232, which in two's complement
    // is FFA4FA50.
    const GotoRow rows[] = {
        {"lx200", 1, 2, {":Sr 02:05:09#", ":Sd -00*30:00#", ":MS#"},
         "13ct 2 3t 1t 4c 7c 2 3t 1t 4c 8c 3t 1t 4c 9c 14ct 12ct"},
        {"astrophysics", 5, 2, {":Sr 02:05:09#", ":Sd -00*30:00#", ":RS1#", ":MS#"},
         "13ct 2 3t 1t 4c 7c 2 3t 1t 4c 8c 3t 3t 1t 4c 9c 14ct 12ct"},
        {"aude native", 3, 1, {"a020509\r", "d-003000\r"}, "13ct 2 3t 1t 4c 2 3t 1t 4c 1t 4c 9c 14ct 12ct"},
        {"nexstar 4.10", 7, 2, {"r163FB72F,FFA4FA50"}, "13ct 2 3t 1t 4ct 9ct 14ct 12ct"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto p = store(row.type, row.audeMode);
        // The target is 2 h 5 min 9 s and -0° 30' 0". Zero degrees with a minus is the hard case:
        // a sign taken from the degrees would send "+00*30:00".
        setGoto(p, 2, 5, 9, 0, 30, 0, 1);
        const auto q = BuildGotoEntries(p, openFacts());
        EXPECT_EQ(sentTexts(q), row.texts);
        EXPECT_EQ(opcodes(q), row.ops);
    }
}

// Version 1.2 gets the upper-case "R" command with 16-bit words instead of "r" with 32-bit ones. 6
// h is a quarter turn, 0x4000, and 45° is an eighth, 0x2000.
TEST(MountProtocol, NexStarOldControllersGetFourDigitsAndTheCommaAlone)
{
    auto p = store(7);
    setGoto(p, 6, 0, 0, 45, 0, 0, 0);
    const auto q = BuildGotoEntries(p, openFacts(NexStarVersion{1, 2}));
    EXPECT_EQ(sentTexts(q), QStringList{"R4000,2000"});
    // Negative angles go out in two's complement at the chosen width: an eighth of a turn below
    // zero is 0x10000 - 0x2000 = 0xE000, or E0000000 with eight digits. The flag is true for the
    // four-digit form.
    EXPECT_EQ(NexStarHex(-M_PI / 4, true), "E000");
    EXPECT_EQ(NexStarHex(-M_PI / 4, false), "E0000000");
    EXPECT_EQ(NexStarHex(2 * M_PI, false), "00000000"); // a whole turn wraps
}

// Major and minor numbers are compared one after the other, as integers. Joining them into a
// decimal would turn 4.10 into 4.1 and put it below 4.2.
TEST(MountProtocol, NexStarVersionsCompareAsPairs)
{
    // The reply holds two raw bytes and a closing "#", not digits: 0x04 and 0x0a are 4 and 10. The
    // explicit lengths state how many bytes belong to the reply, and without the "#" it yields no
    // version.
    EXPECT_EQ(ParseNexStarVersion(QByteArray("\x04\x0a#", 3)), (NexStarVersion{4, 10}));
    EXPECT_FALSE(ParseNexStarVersion(QByteArray("\x04\x0a", 2)).has_value());
    // 4.2 reads "4.2" > "4.1" as a decimal, but is older than 4.10: no sync.
    auto p = store(7);
    // Code 1001 is the sync. A controller that is too old is refused with message 7661 and gets no
    // queue at all.
    const auto old = BuildSerialCommand(1001, {}, p, openFacts(NexStarVersion{4, 2}));
    EXPECT_EQ(old.kind, SerialPlan::Kind::Refused);
    EXPECT_EQ(old.message, 7661);
    // A version that could not be read is refused as well, rather than taken for a recent one.
    const auto none = BuildSerialCommand(1001, {}, p, openFacts(std::nullopt));
    EXPECT_EQ(none.kind, SerialPlan::Kind::Refused);
    // Setting the right ascension is enough: 6 h gives 40000000 and the declination stays at 0.
    // The sync uses "s" where the goto uses "r".
    p.set(IntKey::Thc_calibr_alpha_h, 6);
    const auto ok = BuildSerialCommand(1001, {}, p, openFacts(NexStarVersion{4, 10}));
    ASSERT_EQ(ok.kind, SerialPlan::Kind::Queue);
    EXPECT_EQ(sentTexts(ok.entries), QStringList{"s40000000,00000000"});
}

// The LX200 sync texts have no space after ":Sr" and ":Sd", while Astro-Physics puts one there.
// Positive declinations carry an explicit "+".
TEST(MountProtocol, SyncUsesTheSeparatorAndAstroPhysicsChecksTheMatch)
{
    auto lx = store(1);
    lx.set(IntKey::Thc_calibr_alpha_h, 10);
    lx.set(IntKey::Thc_calibr_delta_d, -5);
    lx.set(IntKey::Thc_calibr_delta_m, 7);
    EXPECT_EQ(sentTexts(BuildSyncEntries(lx, openFacts())), (QStringList{":Sr10:00:00#", ":Sd-05*07:00#", ":CM#"}));
    auto ap = store(5);
    ap.set(IntKey::Thc_calibr_alpha_h, 10);
    const auto q = BuildSyncEntries(ap, openFacts());
    EXPECT_EQ(sentTexts(q), (QStringList{":Sr 10:00:00#", ":Sd +00*00:00#", ":CM#"}));
    // Entry 17 comes after the ":CM#" exchange and before the closing 2 and 12. The goto sequences
    // do not have it.
    EXPECT_EQ(opcodes(q), "13ct 2 3t 1t 4ct 10ct 2 3t 1t 4ct 11ct 3t 1t 4ct 17ct 2 12ct");
}

// With Thc_send_J2000 at 0, the stored J2000 target must be brought to the equinox of the given
// Julian day before it is split into hours, degrees, minutes and seconds.
TEST(MountProtocol, GotoTargetIsPrecessedWhenNotSentAsJ2000)
{
    auto p = store(1);
    p.set(IntKey::Thc_send_J2000, 0);
    setGoto(p, 5, 34, 32, 22, 0, 52, 0); // M1, J2000
    const double jd = 2461000.5;       // 2025-11-21
    const SendCoordinates c = GotoCoordinates(p, jd);
    double ra = 0, dec = 0;
    // The expected position comes straight from the library, which writes its result into ra and
    // dec. The test therefore checks how GotoCoordinates uses it and rounds, not the precession
    // formula itself.
    vur::Precession(jd, 1, vur::Hms2R(5, 34, 32), vur::Dms2R(0, 22, 0, 52), ra, dec);
    // Rounded to whole seconds: within 1 s of time and 1" of arc of the library's value.
    EXPECT_NEAR(vur::Hms2R(c.h, c.m, c.s), ra, vur::Hms2R(0, 0, 1));
    // The sign travels in c.negative, so the degrees are passed without theirs; otherwise it would
    // count twice. The limit is 1.01" to leave a little room above one whole second of arc.
    EXPECT_NEAR(vur::Dms2R(c.negative, std::abs(c.d), c.dm, c.ds), dec, vur::Dms2R(0, 0, 0, 1.01));
    // Guards against both sides being left unprecessed: if the library returned its input
    // unchanged, the two comparisons above would still pass.
    EXPECT_NE(c, (SendCoordinates{5, 34, 32, 22, 0, 52, false}));
}

// One pad press or release. Codes 2 to 5 are north, south, east and west; action 1 starts the
// motion and 0 ends it. On a press, value selects the speed: 4 is pointing and 2 is centring.
struct PadRow {
    const char *name;
    int type;
    int audeMode;
    int code;
    int action;
    int value;
    int centeringMini;
    QStringList texts;
};

// A press sends the rate first and the motion second, so the mount starts at the right speed. A
// release sends just the stop for that direction.
TEST(MountProtocol, PadMovesRatesAndStops)
{
    // centeringMini lowers the centring rate one step: ":RC1#" becomes ":RC0#" for Astro-Physics,
    // and ":RC#" becomes ":RG#" for LX200. The speed 16 matches no rate, so the move goes out
    // alone at whatever rate the mount already has.
    const PadRow rows[] = {
        {"lx200 east pointing", 1, 2, 4, 1, 4, 0, {":RM#", ":Me#"}},
        {"ap east pointing", 5, 2, 4, 1, 4, 0, {":RC2#", ":Me#"}},
        {"ap north centring", 5, 2, 2, 1, 2, 0, {":RC1#", ":Mn#"}},
        {"ap north centring mini", 5, 2, 2, 1, 2, 1, {":RC0#", ":Mn#"}},
        {"lx200 north centring", 1, 2, 2, 1, 2, 0, {":RC#", ":Mn#"}},
        {"lx200 north centring mini", 1, 2, 2, 1, 2, 1, {":RG#", ":Mn#"}},
        {"aude centring", 3, 2, 2, 1, 2, 1, {":RG#", ":Mn#"}},
        {"unknown speed", 1, 2, 3, 1, 16, 0, {":Ms#"}},
        {"west released", 1, 2, 5, 0, 0, 0, {":Qw#"}},
        {"aude native west released", 3, 1, 5, 0, 0, 0, {"x\r", ":Qw#", ":Lx#", "E\r"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto p = store(row.type, row.audeMode);
        p.set(IntKey::Control_centering_mini, row.centeringMini);
        const auto plan = BuildSerialCommand(row.code, {static_cast<std::int16_t>(row.action), row.value, {}}, p,
                                             openFacts());
        ASSERT_EQ(plan.kind, SerialPlan::Kind::Queue);
        EXPECT_EQ(sentTexts(plan.entries), row.texts);
    }
    auto native = store(3, 1);
    // In native mode the stop ":Qw#" is an LX200 text, so it is wrapped between "x\r" before and
    // ":Lx#", "E\r" after. The four sends follow one another with no reply step between them.
    const auto framed = BuildSerialCommand(5, {0, 0, {}}, native, openFacts());
    EXPECT_EQ(opcodes(framed.entries), "13ct 3t 3t 3t 3t 2t 12ct");
}

// Tells apart the ways a command can end without a queue: LinkClosed when there is no link,
// Nothing when this mount has nothing to do for the code, and NotBuilt when the code is not built
// here.
TEST(MountProtocol, LinkClosedAndNoCommandCases)
{
    auto p = store(1);
    // A default MountFacts has its link closed, which is the state this case needs.
    MountFacts closed;
    EXPECT_EQ(BuildSerialCommand(2, {1, 4, {}}, p, closed).kind, SerialPlan::Kind::LinkClosed);
    // Code 301 yields its five entries even with the link closed, unlike the pad command above.
    const auto poll = BuildSerialCommand(301, {}, p, closed);
    ASSERT_EQ(poll.kind, SerialPlan::Kind::Queue);
    EXPECT_EQ(poll.entries.size(), 5u);
    EXPECT_EQ(BuildSerialCommand(304, {}, p, openFacts()).kind, SerialPlan::Kind::Nothing);
    EXPECT_EQ(BuildSerialCommand(2050, {}, p, openFacts()).kind, SerialPlan::Kind::NotBuilt);
    EXPECT_EQ(BuildSerialCommand(2100, {}, p, openFacts()).kind, SerialPlan::Kind::Nothing);
    EXPECT_EQ(BuildSerialCommand(10, {1, 1, {}}, store(7), openFacts()).kind, SerialPlan::Kind::Nothing);
    // Parking depends on the family: code 1502 does nothing on an LX200, while OnStep gets a
    // direct exchange of ":hP#" instead of queue entries.
    EXPECT_EQ(BuildSerialCommand(1502, {}, p, openFacts()).kind, SerialPlan::Kind::Nothing);
    const auto park = BuildSerialCommand(1502, {}, store(8), openFacts());
    ASSERT_EQ(park.kind, SerialPlan::Kind::Exchange);
    EXPECT_EQ(park.exchange.command, ":hP#");
    const auto home = BuildSerialCommand(1602, {}, store(8), openFacts());
    // The home command is an exchange too, but one that must not wait for an answer.
    EXPECT_FALSE(home.exchange.readReply);
    MountFacts alphaHeld = openFacts();
    // With this bit set in the right ascension pad state, code 1 with action 0 and value -1 sends
    // nothing.
    alphaHeld.alphaPadState = 0x20;
    EXPECT_EQ(BuildSerialCommand(1, {0, -1, {}}, p, alphaHeld).kind, SerialPlan::Kind::Nothing);
    auto aude = store(3, 1);
    aude.set(core::LngKey::Thc_tracking_ra, 1234);
    // The tracking value is padded with zeros to eight digits, 1234 giving "u00001234", whereas
    // the focus value below goes out unpadded as "f1200".
    EXPECT_EQ(sentTexts(BuildSerialCommand(701, {}, aude, openFacts()).entries), QStringList{"u00001234\r"});
    aude.set(core::LngKey::Thc_focus_value, 1200);
    EXPECT_EQ(sentTexts(BuildSerialCommand(12, {}, aude, openFacts()).entries), QStringList{"f1200\r"});
}

// One coordinate reply and the angle it must give. An empty expected value means the reply has to
// be rejected, not read as zero.
struct ReplyRow {
    const char *name;
    int type;
    int audeMode;
    QString reply;
    std::optional<double> expected; // radians
};

// Short replies carry tenths of a minute, so "05:34.5#" is 5 h 34 min 30 s and "23:59.9#" ends in
// 54 s. "05:34:5#" has the same eight characters but no point, so length alone cannot decide the
// form. The native Aude reply is six bare digits with no "#".
TEST(MountProtocol, RightAscensionReplies)
{
    const ReplyRow rows[] = {
        {"lx200", 1, 2, "05:34:32#", vur::Hms2R(5, 34, 32)},
        // The low-precision form of a mount that refuses ":U#" (tenths of a minute).
        {"lx200 low precision", 1, 2, "05:34.5#", vur::Hms2R(5, 34, 30)},
        {"onstep low precision", 8, 2, "23:59.9#", vur::Hms2R(23, 59, 54)},
        {"gemini low precision", 4, 2, "00:00.0#", vur::Hms2R(0, 0, 0)},
        {"lx200 eight characters without a point", 1, 2, "05:34:5#", std::nullopt},
        {"ap short", 5, 2, "05:34.5#", vur::Hms2R(5, 34, 30)},
        {"ap long", 5, 2, "05:34:32.5#", vur::Hms2R(5, 34, 32.5)},
        {"ap cut", 5, 2, "05:34", std::nullopt},
        {"aude native", 3, 1, "053432", vur::Hms2R(5, 34, 32)},
        {"empty", 1, 2, "", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The cast relies on the Controller enumerators having the same numbers as the stored type
        // setting. Native reading applies to type 3 in mode 1.
        const auto got = ParseRaReply(row.reply, static_cast<Controller>(row.type), row.type == 3 && row.audeMode == 1);
        // This must be an ASSERT: a mere EXPECT would go on to dereference an empty expected
        // value. It also leaves the test, so rows after a failing one are not run.
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (got) {
            EXPECT_NEAR(*got, *row.expected, 1e-12);
        }
    }
}

// The sign has to be read from the text, not from the degrees: "-00*30#" is -0° 30' although its
// degrees are 0. Short replies have no seconds and count them as 0, and Astro-Physics may leave
// out the plus.
TEST(MountProtocol, DeclinationReplies)
{
    // In the OnStep row the literal is split after "\xdf" because a hex escape would otherwise
    // swallow the digits "59". fromLatin1 turns that byte into a single character, the degree sign
    // of the mount.
    const ReplyRow rows[] = {
        {"lx200 south", 1, 2, "-05*23:10#", -vur::Dms2R(0, 5, 23, 10)},
        {"lx200 low precision", 1, 2, "+05*23#", vur::Dms2R(0, 5, 23, 0)},
        {"lx200 low precision south", 1, 2, "-00*30#", -vur::Dms2R(0, 0, 30, 0)},
        {"onstep low precision, degree sign", 8, 2, QString::fromLatin1("+89\xdf" "59#"), vur::Dms2R(0, 89, 59, 0)},
        {"lx200 low precision with a tail", 1, 2, "+05*23#+0", std::nullopt},
        {"ap seven", 5, 2, "+12*30#", vur::Dms2R(0, 12, 30, 0)},
        {"ap long unsigned", 5, 2, "12*30:15#", vur::Dms2R(0, 12, 30, 15)},
        {"ap negative", 5, 2, "-12*30:15#", -vur::Dms2R(0, 12, 30, 15)},
        {"aude native negative", 3, 1, "-002310", -vur::Dms2R(0, 0, 23, 10)},
        {"empty", 1, 2, "", std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto got = ParseDecReply(row.reply, static_cast<Controller>(row.type), row.type == 3 && row.audeMode == 1);
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (got) {
            EXPECT_NEAR(*got, *row.expected, 1e-12);
        }
    }
}

// The inverse of NexStarHex: each word is a fraction of a turn, and the second is signed. 4000 is
// a quarter turn, π/2, and E000 is 0xE000 - 0x10000 = -0x2000, or -π/4.
TEST(MountProtocol, NexStarAxes)
{
    auto a = ParseNexStarAxes("4000,2000#", true);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->first, M_PI / 2, 1e-12);
    EXPECT_NEAR(a->second, M_PI / 4, 1e-12);
    a = ParseNexStarAxes("4000,E000#", true);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->second, -M_PI / 4, 1e-12);
    a = ParseNexStarAxes("40000000,E0000000#", false);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->second, -M_PI / 4, 1e-12);
    // The comma between the words, the closing "#" and pure hex digits are all required.
    // "40002000#" has the right digits but cannot be split without its comma.
    EXPECT_FALSE(ParseNexStarAxes("40002000#", true));
    EXPECT_FALSE(ParseNexStarAxes("4000,2000", true));
    EXPECT_FALSE(ParseNexStarAxes("40G0,2000#", true));
}

// GotoStartRefusal gives 0 when the goto may go on, otherwise the number of the message to show.
// The same reply differs by family: a bare "1" is no refusal for Astro-Physics, which needs the
// horizon text, but means 5183 for a native Aude. Silence gives 6721, 5179 for NexStar, and 0 for
// a native Aude.
TEST(MountProtocol, GotoStartReplies)
{
    // audeNative comes last with a default, so rows for the other families can leave it out.
    struct Row {
        const char *name;
        Controller c;
        QString reply;
        int refusal;
        bool audeNative = false;
    } rows[] = {
        {"lx200 accepted", Controller::Lx200, "0", 0},
        {"lx200 below", Controller::Lx200, "1Object below horizon#", 5183},
        {"lx200 above", Controller::Lx200, "2", 5184},
        {"lx200 no reply", Controller::Lx200, "", 6721},
        {"ap below", Controller::AstroPhysics, "1Object is below horizon        #", 5183},
        {"ap other 1", Controller::AstroPhysics, "1", 0},
        {"ap no reply", Controller::AstroPhysics, "", 6721},
        {"nexstar ok", Controller::NexStar, "#", 0},
        {"nexstar junk", Controller::NexStar, "?", 6721},
        {"nexstar no reply", Controller::NexStar, "", 5179},
        {"aude native below", Controller::Aude, "1", 5183, true},
        {"aude native, its goto unanswered", Controller::Aude, "", 0, true},
        {"aude lx200 no reply", Controller::Aude, "", 6721, false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(GotoStartRefusal(r.reply, r.c, r.audeNative), r.refusal) << r.name;
    // Everything up to and including "<ok>" is cut, along with any characters before it, for
    // Skysensor and PicAstro. An LX200 reply passes through unchanged.
    EXPECT_EQ(StripOkPrefix("ab<ok>12:00:00#", Controller::Skysensor), "12:00:00#");
    EXPECT_EQ(StripOkPrefix("<ok>", Controller::PicAstro), "");
    EXPECT_EQ(StripOkPrefix("ab<ok>1", Controller::Lx200), "ab<ok>1");
    // The closing "#" is optional, and a reply that is neither 0 nor 1 reads as -1.
    EXPECT_EQ(TrackingRateReply("1#"), 1);
    EXPECT_EQ(TrackingRateReply("0"), 0);
    EXPECT_EQ(TrackingRateReply("x"), -1);
    EXPECT_EQ(ParkStateReply("0#"), "0");
    EXPECT_EQ(ParkStateReply("1#"), "1");
    // The park state is returned as text, so an unreadable reply, "-1", stays distinct from
    // silence, which gives an empty string.
    EXPECT_EQ(ParkStateReply("x#"), "-1");
    EXPECT_EQ(ParkStateReply(""), ""); // no reply: no state
}

// Codes 501 to 508 read date, time, site, offset and horizontal position into one
// ControllerValues. Fractions of a second are dropped, 45.7 giving 45, while a fraction of a
// minute becomes seconds, 07.5 giving 7 min 30 s.
TEST(MountProtocol, ControllerReadReplies)
{
    // check looks at the fields that the reply should have filled. It is null for replies that
    // must be refused, and the loop then expects the values to be untouched.
    struct Row {
        const char *name;
        int code;
        Controller c;
        QString reply;
        bool parsed;
        std::function<void(const ControllerValues &)> check;
    } rows[] = {
        {"date", 501, Controller::Lx200, "03/15/25#", true,
         [](auto &v) { EXPECT_EQ(std::tie(v.Month, v.Day, v.Year), std::make_tuple(3, 15, 25)); }},
        {"ap date", 501, Controller::AstroPhysics, "3/5/25#", true,
         [](auto &v) { EXPECT_EQ(std::tie(v.Month, v.Day, v.Year), std::make_tuple(3, 5, 25)); }},
        {"ap short date", 501, Controller::AstroPhysics, "3/5#", false, nullptr},
        {"ap time long", 502, Controller::AstroPhysics, "21:07:45.7#", true,
         [](auto &v) { EXPECT_EQ(std::tie(v.Hour, v.Minute, v.Second), std::make_tuple(21, 7, 45)); }},
        {"ap time tenths", 502, Controller::AstroPhysics, "21:07.5#", true,
         [](auto &v) { EXPECT_EQ(std::tie(v.Hour, v.Minute, v.Second), std::make_tuple(21, 7, 30)); }},
        {"latitude", 504, Controller::Lx200, "-33*52#", true,
         [](auto &v) {
             // The sign has its own field, so the degrees are stored positive. "-33*52#" gives -1,
             // 33, 52 and, as the reply has no seconds, 0.
             EXPECT_EQ(std::tie(v.LatitudeSign, v.LatitudeDeg, v.LatitudeMin, v.LatitudeSec),
                       std::make_tuple(-1, 33, 52, 0));
         }},
        // LX200 longitudes count westwards (Meade's serial protocol): 2° 20' west, then
        // 358° that is 2° east, then the signed form with east negative.
        {"lx200 west", 505, Controller::Lx200, "002*20#", true,
         [](auto &v) {
             // LongitudeSide is 1 for west and -1 for east, with the degrees stored positive from
             // 0 to 180.
             EXPECT_EQ(std::tie(v.LongitudeSide, v.LongitudeDeg, v.LongitudeMin), std::make_tuple(1, 2, 20));
         }},
        {"lx200 east", 505, Controller::Lx200, "358*00#", true,
         [](auto &v) {
             // 358° counted westwards is past the half turn, so it becomes 360 - 358 = 2° on the
             // east side.
             EXPECT_EQ(std::tie(v.LongitudeSide, v.LongitudeDeg, v.LongitudeMin, v.LongitudeSec),
                       std::make_tuple(-1, 2, 0, 0));
         }},
        {"onstep signed east", 505, Controller::OnStep, "-002*23#", true,
         [](auto &v) {
             EXPECT_EQ(std::tie(v.LongitudeSide, v.LongitudeDeg, v.LongitudeMin, v.LongitudeSec),
                       std::make_tuple(-1, 2, 23, 0));
         }},
        {"onstep signed west with seconds", 505, Controller::OnStep, "+071*30:15#", true,
         [](auto &v) {
             EXPECT_EQ(std::tie(v.LongitudeSide, v.LongitudeDeg, v.LongitudeMin, v.LongitudeSec),
                       std::make_tuple(1, 71, 30, 15));
         }},
        {"lx200 cut", 505, Controller::Lx200, "357*3", false, nullptr},
        {"ap east", 505, Controller::AstroPhysics, "+358*00:00#", true,
         [](auto &v) {
             EXPECT_EQ(std::tie(v.LongitudeSide, v.LongitudeDeg, v.LongitudeMin, v.LongitudeSec),
                       std::make_tuple(-1, 2, 0, 0));
         }},
        {"ap west", 505, Controller::AstroPhysics, "+071*30:00#", true,
         [](auto &v) { EXPECT_EQ(std::tie(v.LongitudeSide, v.LongitudeDeg, v.LongitudeMin), std::make_tuple(1, 71, 30)); }},
        {"aude", 505, Controller::Aude, "-002*20#", true,
         [](auto &v) { EXPECT_EQ(std::tie(v.LongitudeSide, v.LongitudeDeg, v.LongitudeMin), std::make_tuple(-1, 2, 20)); }},
        {"skysensor offset", 506, Controller::Skysensor, "-01#", true, [](auto &v) { EXPECT_FLOAT_EQ(v.UtcOffset, 1.0f); }},
        // ":GG#" answers the hours added to the local time to give UT: -01.0 is UTC+1.
        {"lx200 offset", 506, Controller::Lx200, "-01.0#", true, [](auto &v) { EXPECT_FLOAT_EQ(v.UtcOffset, 1.0f); }},
        {"onstep offset west", 506, Controller::OnStep, "+05#", true,
         [](auto &v) { EXPECT_FLOAT_EQ(v.UtcOffset, -5.0f); }},
        {"lx200 offset zero", 506, Controller::Lx200, "+00#", true,
         [](auto &v) { EXPECT_FALSE(std::signbit(v.UtcOffset)); }},
        {"ap offset", 506, Controller::AstroPhysics, "-05#", true, [](auto &v) { EXPECT_FLOAT_EQ(v.UtcOffset, 5.0f); }},
        {"ap offset unsigned", 506, Controller::AstroPhysics, "05#", true,
         [](auto &v) { EXPECT_FLOAT_EQ(v.UtcOffset, -5.0f); }},
        {"azimuth", 507, Controller::Lx200, "123*45:06#", true,
         [](auto &v) { EXPECT_EQ(std::tie(v.AzimuthDeg, v.AzimuthMin, v.AzimuthSec), std::make_tuple(123, 45, 6)); }},
        {"altitude silent", 508, Controller::Lx200, "", false, nullptr},
        {"time silent", 502, Controller::Lx200, "", false, nullptr},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        ControllerValues v;
        // 99 is a month that none of the replies contains. A refused reply that cleared or half
        // filled the values would thus differ from the copy taken next.
        v.Month = 99;
        const ControllerValues before = v;
        EXPECT_EQ(ApplyControllerReply(r.code, r.reply, r.c, v), r.parsed);
        if (r.check)
            r.check(v);
        else
            EXPECT_EQ(v, before);
    }
}

// Checks the texts that set up the mount. Astro-Physics puts a space after the command letters and
// sends seconds of arc; LX200 and OnStep have no space and stop at whole minutes.
TEST(MountProtocol, SiteDateTimeAndOffsetTexts)
{
    SetDateTime dt;
    dt.Day = 5;
    dt.Month = 3;
    dt.Year = 2025;
    dt.Hour = 21;
    dt.Minute = 7;
    dt.Second = 9;
    EXPECT_EQ(SetDateCommand(store(1), dt), ":SC03/05/25#");
    EXPECT_EQ(SetDateCommand(store(5), dt), ":SC 03/05/25#");
    EXPECT_EQ(SetTimeCommand(store(8), dt), ":SL21:07:09#");

    auto lx = store(1); // Paris defaults: 48° 50' 24" N, 2° 23' 0" E
    EXPECT_EQ(SetLatitudeCommand(lx), ":St+48*50#");
    lx.set(core::DblKey::Latitude_s, 30);
    // Latitude is rounded to the nearest minute, not cut: 24" leaves 50', while 30" gives 51'.
    EXPECT_EQ(SetLatitudeCommand(lx), ":St+48*51#");
    lx.set(IntKey::Latitude_m, 59);
    lx.set(core::DblKey::Latitude_s, 45);
    // Rounding has to carry into the degrees: 48° 59' 45" becomes 49° 00', not 48° 60'.
    EXPECT_EQ(SetLatitudeCommand(lx), ":St+49*00#");
    EXPECT_EQ(SetLatitudeCommand(store(5)), ":St +48*50:24#");
    // LX200, Skysensor and OnStep count longitudes westwards from 0 to 360 degrees.
    EXPECT_EQ(SetLongitudeCommand(store(1)), ":Sg357*37#");
    EXPECT_EQ(SetLongitudeCommand(store(8)), ":Sg357*37#");
    EXPECT_EQ(SetLongitudeCommand(store(2)), ":Sg 357*37#");
    auto west = store(1);
    west.set(IntKey::Longitude_east, 0);
    EXPECT_EQ(SetLongitudeCommand(west), ":Sg002*23#");
    // The side stays east here, so the plain subtraction gives 360°. It has to wrap round to 000.
    auto greenwich = store(8);
    greenwich.set(IntKey::Longitude_d, 0);
    greenwich.set(IntKey::Longitude_m, 0);
    EXPECT_EQ(SetLongitudeCommand(greenwich), ":Sg000*00#");
    EXPECT_EQ(SetLongitudeCommand(store(5)), ":Sg 357*37:00#");
    // NexStar gets the signed form instead, with east negative and no turn added.
    EXPECT_EQ(SetLongitudeCommand(store(7)), ":Sg -002*23#");

    // ":SG" takes the hours added to the local time to give UT.
    EXPECT_EQ(SetUtcOffsetCommand(store(1), 1.0), ":SG-01.0#");
    EXPECT_EQ(SetUtcOffsetCommand(store(8), 2.0), ":SG-02.0#");
    EXPECT_EQ(SetUtcOffsetCommand(store(8), -5.5), ":SG+05.5#");
    EXPECT_EQ(SetUtcOffsetCommand(store(1), 0.0), ":SG+00.0#");
    EXPECT_EQ(SetUtcOffsetCommand(store(2), 1.0), ":SG -01.0#");
    EXPECT_EQ(SetUtcOffsetCommand(store(5), 1.0), ":SG -01:00.0#");
    // Astro-Physics takes minutes and tenths rather than tenths of an hour, so half an hour is
    // "30.0" and not ".5".
    EXPECT_EQ(SetUtcOffsetCommand(store(5), -5.5), ":SG +05:30.0#");
    EXPECT_TRUE(SetDateAccepted("1", Controller::Lx200));
    EXPECT_FALSE(SetDateAccepted("0", Controller::Lx200));
    // Silence after setting the date counts as accepted; for the other values, checked by
    // SetValueAccepted, it does not.
    EXPECT_TRUE(SetDateAccepted("", Controller::Lx200));
    EXPECT_FALSE(SetValueAccepted(""));
}

// The first call opens the native move frame and the other two close it. With one stop text
// between them, "13ct 3t" and "3t 3t 2t 12ct" make up the sequence expected for the west release
// above. The argument -1 leaves out the final 12, so more entries can follow in the same queue.
TEST(MountProtocol, AudeMoveModeFrames)
{
    EXPECT_EQ(opcodes(AudeMoveModeEntries(true, 0)), "13ct 3t");
    EXPECT_EQ(opcodes(AudeMoveModeEntries(false, 1)), "3t 3t 2t 12ct");
    EXPECT_EQ(opcodes(AudeMoveModeEntries(false, -1)), "3t 3t 2t");
}

// ":SG" of every family, byte for byte, for zones that go out as zero and for ordinary ones:
// the separator of each family, "00.0" (Astro-Physics "00:00.0") and the sign by the family's
// rule; a zone that goes out as zero (0, -0, and offsets below the last digit shown either
// side of Greenwich) carries "+" whatever the family, never "-00.0".
TEST(MountProtocol, TimeZoneZeroGoesOutWithAPlusInEveryFamily)
{
    // What sets a family apart in its offset text: the separator after ":SG", the hours and
    // minutes form of Astro-Physics, and the sign used for east.
    struct Family {
        const char *name;
        int type, audeMode;
        const char *separator;
        bool astroPhysics;
        // The sign of a zone east of Greenwich (z > 0).
        char east;
    } families[] = {
        {"LX200", 1, 2, "", false, '-'},         {"Skysensor 2000", 2, 2, " ", false, '-'},
        {"Aude (LX200 mode)", 3, 2, " ", false, '+'}, {"Aude (native)", 3, 1, "", false, '+'},
        {"Gemini", 4, 2, " ", false, '+'},       {"Astro-Physics", 5, 2, " ", true, '-'},
        {"PicAstro", 6, 2, " ", false, '+'},     {"NexStar", 7, 2, " ", false, '+'},
        {"OnStep", 8, 2, "", false, '-'},
    };
    for (const Family &f : families) {
        SCOPED_TRACE(f.name);
        const auto p = store(f.type, f.audeMode);
        const std::string head = std::string(":SG") + f.separator;
        const std::string zero = f.astroPhysics ? "+00:00.0#" : "+00.0#";
        // 0.0008 h is 0.048 minute, which shows as zero in both forms. The sign must therefore be
        // chosen after rounding; taken from z itself it would give "-00.0". The comparison with
        // 0.01 below is exact because z holds that same literal.
        for (const double z : {0.0, -0.0, 0.01, -0.01, 0.0008, -0.0008}) {
            // 0.01 h is 0.6 minute: zero for the families that write tenths of an hour only.
            if (f.astroPhysics && std::fabs(z) == 0.01)
                continue;
            EXPECT_EQ(SetUtcOffsetCommand(p, z).toStdString(), head + zero) << z;
        }
        // West takes the opposite sign, so a family cannot pass by using one fixed sign for both
        // sides.
        const char west = f.east == '-' ? '+' : '-';
        EXPECT_EQ(SetUtcOffsetCommand(p, 1.0).toStdString(),
                  head + f.east + (f.astroPhysics ? "01:00.0#" : "01.0#"));
        EXPECT_EQ(SetUtcOffsetCommand(p, -5.5).toStdString(),
                  head + west + (f.astroPhysics ? "05:30.0#" : "05.5#"));
        if (f.astroPhysics) {
            // 0.6 minute is visible in the Astro-Physics form, so the ordinary sign rule applies
            // again as soon as one digit is not zero.
            EXPECT_EQ(SetUtcOffsetCommand(p, 0.01).toStdString(), head + "-00:00.6#");
            EXPECT_EQ(SetUtcOffsetCommand(p, -0.01).toStdString(), head + "+00:00.6#");
        }
    }
}
