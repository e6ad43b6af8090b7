// Router, hand-pad machine, position split and display, meridian-flip watch and the trace.
#include "telescope/mount/mountcontrol.h"
#include "telescope/mount/telescopetrace.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "libraries/vur/vur.h"
#include "support/fixedsettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

using namespace qor;
using namespace qor::telescope;
using core::IntKey;

namespace {

struct Rig {
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    TelescopeState state;
    PadState pad;
    QStringList sent;     // "code/action/value" as the serial dispatcher received them
    QStringList messages; // ShowTelescopeMessage
    MountControl control{params, state, pad, hooks()};

    MountControlHooks hooks()
    {
        MountControlHooks h;
        h.serial = [this](int code, const TelescopeCommandArgs &a) {
            sent << QStringLiteral("%1/%2/%3").arg(code).arg(a.Action).arg(a.Value);
            return 1;
        };
        h.showMessage = [this](const QString &t) { messages << t; };
        h.uiText = [this](int n) { return texts.text(n); };
        return h;
    }
    void press(int button, int state)
    {
        pad.requested[button] = state;
        control.ProcessControlPadChange();
    }
};

} // namespace

TEST(MountRouter, PadMessagesFlagsAndReversal)
{
    Rig r;
    r.control.TelescopeCommand(3, 1, 4);
    EXPECT_EQ(r.messages.last(), r.texts.text(5539) + "Delta -");
    EXPECT_EQ(r.state.DeltaMotion, 32);
    r.control.TelescopeCommand(3, 0, 0);
    EXPECT_EQ(r.messages.last(), r.texts.text(5293) + "Delta -");
    EXPECT_EQ(r.state.DeltaMotion, 0);

    r.params.set(IntKey::Thc_reverse_alp, 1);
    r.control.TelescopeCommand(4, 1, 8);
    EXPECT_EQ(r.messages.last(), r.texts.text(5540) + "Alpha +");
    EXPECT_EQ(r.state.AlphaMotion, 16);
    EXPECT_EQ(r.sent.last(), "5/1/8");

    r.sent.clear();
    r.params.set(IntKey::Telescope_type, 3);
    r.control.TelescopeCommand(2, 1, 2);
    EXPECT_EQ(r.state.DeltaMotion, 16);
    EXPECT_TRUE(r.sent.isEmpty());
    r.params.set(IntKey::Telescope_type, 2);
    r.control.TelescopeCommand(306, -1, -1); // serial whatever the type
    EXPECT_EQ(r.sent, QStringList{"306/-1/-1"});
    r.state.PierSideKnown = true;
    r.control.TelescopeCommand(1001, 0, 0);
    EXPECT_FALSE(r.state.PierSideKnown);
    r.sent.clear();
    r.control.TelescopeCommand(6, 1, 2);
    r.control.TelescopeCommand(999, 1, 2);
    EXPECT_TRUE(r.sent.isEmpty());
}

TEST(MountPad, LatchesOppositesAndTrackingSuspension)
{
    Rig r;
    r.state.TrackingManaged = true;
    r.params.set(core::LngKey::Control_mode_alpha, 8);
    r.press(1, 1); // tracking on
    EXPECT_EQ(r.sent.last(), "1/1/-1");
    r.sent.clear();
    r.press(5, 1); // east: tracking off while it moves
    EXPECT_EQ(r.sent, (QStringList{"1/0/-1", "4/1/8"}));
    EXPECT_TRUE(r.pad.trackingSuspended);
    r.sent.clear();
    r.press(3, 1); // west drops east first
    EXPECT_EQ(r.sent, (QStringList{"4/0/0", "5/1/8"}));
    r.sent.clear();
    r.press(3, 0); // released: tracking back on
    EXPECT_EQ(r.sent, (QStringList{"5/0/0", "1/1/-1"}));
    EXPECT_FALSE(r.pad.trackingSuspended);

    r.sent.clear();
    r.press(10, 1); // latch of north holds the move
    EXPECT_EQ(r.sent, (QStringList{"2/1/4"}));
    r.sent.clear();
    r.press(2, 1); // stop: tracking off, latched move released
    EXPECT_EQ(r.sent, (QStringList{"1/0/-1", "2/0/0"}));
    EXPECT_EQ(r.pad.requested[10], 0);
    EXPECT_EQ(r.pad.requested[9], 0);
}

TEST(MountPad, EmergencyStopStopsEverythingAndEndsAFlip)
{
    Rig r;
    r.state.FlipState = 3;
    r.press(13, 1);
    r.sent.clear();
    r.control.EmergencyStopTelescope(false);
    EXPECT_EQ(r.sent, (QStringList{"801/0/0", "1401/0/-1", "4/0/0", "5/0/0", "2/0/0", "3/0/0", "10/0/0",
                                   "11/0/0", "801/1/0"}));
    EXPECT_EQ(r.state.FlipState, 0);
    r.sent.clear();
    r.control.EmergencyStopTelescope(true);
    EXPECT_TRUE(r.sent.contains("1/0/-1"));
}

TEST(MountGoto, TargetsAreStoredSplitAndConfirmedWhileMoving)
{
    Rig r;
    r.state.TelescopeConnected = true;
    r.control.SlewTelescopeTo(vur::Hms2R(23, 59, 59.6), -vur::D2R(0.5));
    EXPECT_EQ(r.params.get(IntKey::Slew_alpha_h), 0);
    EXPECT_EQ(r.params.get(IntKey::Slew_alpha_m), 0);
    EXPECT_EQ(r.params.get(IntKey::Slew_alpha_s), 0);
    EXPECT_EQ(r.params.get(IntKey::Slew_delta_d), 0);
    EXPECT_EQ(r.params.get(IntKey::Slew_delta_m), 30);
    EXPECT_EQ(r.params.get(IntKey::Slew_delta_neg_zero), 1);
    EXPECT_EQ(r.sent.last(), "1401/1/-1");

    int asked = 0;
    r.control.hooks().confirmStopMotion = [&] {
        ++asked;
        return false;
    };
    r.press(7, 1);
    r.sent.clear();
    r.control.SlewTelescopeTo(1.0, 0.2);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(r.sent.isEmpty()); // the south move keeps going

    r.state.TelescopeConnected = false;
    r.control.SyncTelescopeTo(1.0, 0.2); // no connection, no hook: nothing
    EXPECT_TRUE(r.sent.isEmpty());
}

TEST(MountDisplay, SplitsTextsAndAirmass)
{
    Rig r;
    r.state.PolledRA = vur::Hms2R(5, 0, 0);
    r.state.PolledDec = -vur::D2R(0.5);
    r.state.LocalSiderealTime = vur::Hms2R(17, 30, 0); // hour angle 12 h 30 min
    r.control.SplitTelescopeRA();
    r.control.SplitTelescopeDec();
    EXPECT_EQ(r.state.HourAngleHms[0], 12);
    EXPECT_EQ(r.state.HourAngleHms[1], 30);
    r.params.set(IntKey::Thc_alpha_12, 1);
    r.params.set(IntKey::Thc_display_hangle, 1);
    vur::ObserverSite site;
    site.Latitude = vur::D2R(48.84);
    const auto d = ComputePositionDisplay(r.params, r.state, site, 2461000.5);
    EXPECT_EQ(d.hourAngle, "-11h30m00s");
    EXPECT_TRUE(d.alphaMinus);
    EXPECT_EQ(d.bigDelta[0], "00");
    EXPECT_TRUE(d.deltaMinus);
    EXPECT_EQ(d.declination, "-00°30'00\"");
    EXPECT_TRUE(d.positionChanged);
    EXPECT_FALSE(ComputePositionDisplay(r.params, r.state, site, 2461000.5).positionChanged);

    // Airmass 2.000 at 30° of altitude: a position of the date on the meridian, 60° from the
    // zenith, taken back to J2000 as the mount layer holds it.
    vur::UpdateRefractionInDLL(0);
    double ra0 = 0, dec0 = 0;
    vur::Precession(2461000.5, -1, 0.0, site.Latitude - vur::D2R(60.0), ra0, dec0);
    r.state.PolledRA = ra0;
    r.state.PolledDec = dec0;
    r.state.HourAngleSiderealTime = 0.0;
    const auto m = ComputePositionDisplay(r.params, r.state, site, 2461000.5);
    EXPECT_NEAR(vur::R2D(r.state.TelescopeAltitude), 30.0, 1e-6);
    EXPECT_EQ(m.airmass, "2.000");
    r.state.PolledDec = -1.5;
    EXPECT_EQ(ComputePositionDisplay(r.params, r.state, site, 2461000.5).airmass, "");
}

// A mount at the celestial pole (where German mounts park) stands at azimuth 0, never
// "360°00'00"", whatever its hour angle; a height just below the horizon keeps its sign.
TEST(MountDisplay, AzimuthAtNorthAndHeightBelowTheHorizon)
{
    Rig r;
    vur::UpdateRefractionInDLL(0);
    vur::ObserverSite site;
    site.Latitude = vur::D2R(48.84);
    const double jd = 2461000.5;
    double ra0 = 0, dec0 = 0;
    vur::Precession(jd, -1, 0.0, M_PI / 2, ra0, dec0); // the pole of the date, in J2000
    for (int h = 0; h < 24; ++h) {
        r.state.PolledRA = ra0;
        r.state.PolledDec = dec0;
        r.state.HourAngleSiderealTime = vur::Hms2R(std::int16_t(h), 7, 0);
        const auto d = ComputePositionDisplay(r.params, r.state, site, jd);
        EXPECT_EQ(d.azimuth, QStringLiteral("00°00'00\"")) << h;
        EXPECT_EQ(d.altitude, QStringLiteral("48°50'24\"")) << h;
    }
    // On the meridian, 90.5° south of the pole: half a degree below the southern horizon.
    vur::Precession(jd, -1, 0.0, site.Latitude - vur::D2R(90.5), ra0, dec0);
    r.state.PolledRA = ra0;
    r.state.PolledDec = dec0;
    r.state.HourAngleSiderealTime = 0.0;
    const auto low = ComputePositionDisplay(r.params, r.state, site, jd);
    EXPECT_EQ(low.altitude, QStringLiteral("-00°30'00\""));
    EXPECT_EQ(low.azimuth, QStringLiteral("180°00'00\""));
}

TEST(MountDisplay, AzimuthUsesTheSiteLatitude)
{
    // Equator, on the meridian at declination 0: the zenith region; north pole latitude: the
    // azimuth of an hour angle of 6 h is 90° + ... (independent check against Equa2Horiz).
    for (double latDeg : {-33.9, 0.0, 48.84, 70.0}) {
        const double lat = vur::D2R(latDeg);
        const double ha = vur::Hms2R(3, 0, 0);
        const double dec = vur::D2R(12.0);
        double az = 0, alt = 0;
        RotateSphericalAt(ha, dec, lat, az, alt);
        vur::ObserverSite site;
        site.Latitude = lat;
        double az2 = 0, alt2 = 0;
        vur::UpdateRefractionInDLL(0);
        vur::Equa2Horiz(0, 0.0, dec, ha, site, az2, alt2);
        EXPECT_NEAR(az, az2, 1e-9) << latDeg;
        EXPECT_NEAR(alt, alt2, 1e-9) << latDeg;
    }
}

TEST(MountFlip, BandEntryAndStartTowardsTheEast)
{
    Rig r;
    r.params.set(IntKey::Thc_swing_on, 1);
    r.state.FlipState = 0;
    const double pastMeridian = vur::Hms2R(23, 50, 0); // HA ≥ π: pier side 1
    auto a = WatchMeridianFlip(r.params, r.state, pastMeridian, 0);
    EXPECT_EQ(r.state.PierSide, 1);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].kind, FlipAction::AskPierSide);
    a = WatchMeridianFlip(r.params, r.state, vur::Hms2R(23, 59, 0), 0);
    EXPECT_EQ(r.state.FlipState, 1);
    WatchMeridianFlip(r.params, r.state, vur::Hms2R(0, 1, 0), 0);
    EXPECT_EQ(r.state.FlipState, 2);
    a = WatchMeridianFlip(r.params, r.state, vur::Hms2R(0, 10, 0), 0);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].kind, FlipAction::Start);
    EXPECT_EQ(r.state.FlipDirection, 2);
}

TEST(MountFlip, RunningFlipStopsAxesAndFinishes)
{
    Rig r;
    r.params.set(IntKey::Thc_swing_on, 1);
    auto &st = r.state;
    st.PierSideKnown = true;
    st.FlipState = 3;
    st.FlipDirection = 1;
    st.FlipTargetRa = 1.0;
    st.FlipTargetDec = 0.5;
    st.FlipRaLastGap = st.FlipDecLastGap = 10.0;
    st.FlipNewPierSide = 2;
    const double ha = 1.0;
    qint64 now = 0;
    struct Step {
        double ra, dec;
    } steps[] = {{1.5, 0.9}, {1.1, 0.6}, {1.01, 0.51}};
    QStringList got;
    for (const auto &s : steps) {
        st.PolledRA = s.ra;
        st.PolledDec = s.dec;
        now += 1000;
        for (const auto &a : WatchMeridianFlip(r.params, st, ha, now))
            got << QStringLiteral("%1:%2").arg(a.kind).arg(a.code);
    }
    EXPECT_EQ(got, (QStringList{QString("%1:4").arg(FlipAction::StopRa), QString("%1:2").arg(FlipAction::StopDec),
                                QString("%1:0").arg(FlipAction::Finish)}));
    EXPECT_EQ(st.FlipState, 0);
    EXPECT_EQ(st.PierSide, 2);
}

TEST(MountFlip, StalledOrEndlessFlipIsStopped)
{
    struct Row {
        const char *name;
        qint64 step;
        bool moving;
        int message;
    } rows[] = {{"position frozen", 2000, false, 9601}, {"moving for ever", 20000, true, 9602}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Rig r;
        r.params.set(IntKey::Thc_swing_on, 1);
        auto &st = r.state;
        st.PierSideKnown = true;
        st.FlipState = 3;
        st.FlipStartedMs = st.FlipLastMoveMs = 0;
        st.FlipTargetRa = 3.0;
        st.FlipTargetDec = -1.0;
        std::vector<FlipAction> last;
        qint64 now = 0;
        for (int i = 0; i < 100 && st.FlipState == 3; ++i) {
            now += row.step;
            if (row.moving)
                st.PolledRA += 0.001;
            last = WatchMeridianFlip(r.params, st, 1.0, now);
        }
        EXPECT_EQ(st.FlipState, 0);
        ASSERT_FALSE(last.empty());
        EXPECT_EQ(last.back().kind, FlipAction::Stalled);
        EXPECT_EQ(last.back().message, row.message);
        EXPECT_LE(now, row.moving ? kFlipLongestMs + row.step : kFlipStallMs + row.step);
    }
}

TEST(MountTrace, FileStampsListLimitAndSafeReplacement)
{
    QTemporaryDir dir;
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    TelescopeTrace trace(params, messages);
    trace.ShowTelescopeTrace("a");
    EXPECT_FALSE(trace.fileOpen());
    const QString path = dir.filePath("mount.dbg");
    params.set(core::StrKey::Thc_debug_trace_file, path);
    params.set(IntKey::Thc_debug_trace_in_file, 1);
    params.set(IntKey::Thc_debug_trace_ticks, 1);
    trace.elapsedMs = [] { return qint64(83457); };
    trace.OpenTelescopeTraceFile();
    ASSERT_TRUE(trace.fileOpen());
    trace.ShowTelescopeTrace("TELESCOPE ****** :GR#");
    params.set(IntKey::Thc_msg_gui, 0);
    trace.ShowTelescopeMessage("hidden");
    trace.CloseTelescopeTraceFile();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[083.457] TELESCOPE ****** :GR#\r\n[083.457] hidden\r\n"));
    EXPECT_FALSE(trace.lines().contains("hidden"));

    for (int i = 0; i < 70; ++i)
        trace.ShowTelescopeTrace(QString::number(i));
    EXPECT_EQ(trace.lines().size(), 64);
    EXPECT_EQ(trace.lines().first(), "a");
    EXPECT_EQ(trace.lines().last(), "69");

    // A document that is not a trace is never overwritten; the box says so and names it
    // (its path is valid: the box does not send the user to check it).
    const QString doc = dir.filePath("notes.txt");
    QFile d(doc);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write("keep me");
    d.close();
    params.set(core::StrKey::Thc_debug_trace_file, doc);
    trace.OpenTelescopeTraceFile();
    EXPECT_FALSE(trace.fileOpen());
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(QStringLiteral("n'est pas un fichier de traces écrit par le programme")))
        << sink.boxes()[0].text.toStdString();
    EXPECT_TRUE(sink.boxes()[0].text.contains(doc)) << sink.boxes()[0].text.toStdString();
    EXPECT_FALSE(sink.boxes()[0].text.contains(texts.text(5300).left(20)));
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    EXPECT_EQ(d.readAll(), QByteArray("keep me"));

    // A path that cannot be opened (its folder is missing): the box asks to check the path,
    // names it and gives the system's reason.
    sink.clear();
    const QString missing = dir.filePath("no-such-folder/mount.dbg");
    params.set(core::StrKey::Thc_debug_trace_file, missing);
    trace.OpenTelescopeTraceFile();
    EXPECT_FALSE(trace.fileOpen());
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(texts.text(5300).left(20))) << sink.boxes()[0].text.toStdString();
    EXPECT_TRUE(sink.boxes()[0].text.contains(missing)) << sink.boxes()[0].text.toStdString();
    EXPECT_TRUE(sink.boxes()[0].text.contains(core::FileErrorText(texts, ENOENT))) << sink.boxes()[0].text.toStdString();
}

TEST(MountFlip, ManualFlipAimsAtTheMirrorPositionAndMovesAtFullSpeed)
{
    Rig r;
    QList<int> boxes;
    r.control.hooks().messageBox = [&](int n) { boxes << n; };
    r.control.FlipTelescopeNow();
    EXPECT_EQ(boxes, QList<int>{5792});
    r.state.TelescopeConnected = true;
    r.params.set(IntKey::Thc_swing_on, 1);
    r.state.PierSideKnown = true;
    r.state.PierSide = 1;
    r.state.FlipState = 2; // inside the band
    r.control.FlipTelescopeNow();
    EXPECT_EQ(boxes.last(), 5795);

    r.state.FlipState = 0;
    r.state.HourAngleSiderealTime = vur::Hms2R(10, 0, 0);
    r.state.PolledRA = vur::Hms2R(12, 0, 0); // hour angle 22 h
    r.state.PolledDec = 0.3;
    int asked = 0;
    r.control.hooks().flipDialog = [&](int mode) {
        asked = mode;
        return 0;
    };
    r.sent.clear();
    r.control.FlipTelescopeNow();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(r.state.FlipState, 3);
    EXPECT_EQ(r.state.FlipDirection, 2);
    EXPECT_NEAR(r.state.FlipTargetRa, vur::Hms2R(8, 0, 0), 1e-9); // hour angle 2 h
    EXPECT_DOUBLE_EQ(r.state.FlipTargetDec, 0.3);
    ASSERT_GE(r.sent.size(), 2);
    EXPECT_EQ(r.sent.mid(r.sent.size() - 2), (QStringList{"5/1/8", "2/1/8"}));

    // Cancelled: the mount stays stopped, tracking off, no flip.
    r.state.FlipState = 0;
    r.control.hooks().flipDialog = [](int) { return -1; };
    r.sent.clear();
    r.control.FlipTelescopeNow();
    EXPECT_EQ(r.state.FlipState, 0);
    EXPECT_TRUE(r.sent.contains("1/0/-1"));
    EXPECT_FALSE(r.sent.contains("5/1/8"));
}

// AudeCom: past the pole during a flip the user reverses the declination axis by hand. OK
// re-synchronises on the mirror position through the pole and drives both axes on; Cancel
// leaves the mount stopped. Refreshes running under the open question neither time the
// stopped mount out nor start another flip.
TEST(MountFlip, AudeComManualDeclinationReversal)
{
    struct Row {
        const char *name;
        int answer; // 1 OK, 0 Cancel, -1 no prompt wired
        int flipStateAfter;
        bool moved;
    } rows[] = {{"OK", 1, 3, true}, {"Cancel", 0, 0, false}, {"no prompt", -1, 0, false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Rig r;
        r.params.set(IntKey::Thc_swing_on, 1);
        r.params.set(IntKey::Lx200_type, 3);
        auto &st = r.state;
        st.TelescopeConnected = true;
        st.PierSideKnown = true;
        st.FlipState = 3;
        st.FlipDirection = 1;
        st.FlipTargetRa = 2.9;
        st.FlipTargetDec = 1.2;
        st.PolledRA = 6.0;
        st.PolledDec = 1.6; // past the pole
        qint64 now = 1000;
        r.control.hooks().nowMs = [&now] { return now; };
        int boxes = 0;
        r.control.hooks().messageBox = [&boxes](int n) {
            EXPECT_EQ(n, 5455);
            ++boxes;
        };
        bool asked = false;
        if (row.answer >= 0)
            r.control.hooks().audeReversalPrompt = [&] {
                asked = true;
                // A minute with the mount stopped, refreshes running meanwhile.
                for (int i = 0; i < 30; ++i) {
                    now += 2000;
                    r.control.ApplyFlipActions(WatchMeridianFlip(r.params, st, 1.0, now));
                }
                r.control.StartMeridianFlip(st.PolledRA, st.PolledDec, true);
                EXPECT_EQ(st.FlipState, 0);
                return row.answer == 1;
            };
        r.control.ApplyFlipActions(WatchMeridianFlip(r.params, st, 1.0, now));
        EXPECT_EQ(asked, row.answer >= 0);
        EXPECT_EQ(boxes, row.answer < 0 ? 1 : 0);
        EXPECT_TRUE(st.FlipDeltaReversed);
        EXPECT_EQ(st.FlipState, row.flipStateAfter);
        if (!row.moved) {
            EXPECT_FALSE(r.sent.contains("1001/-1/-1"));
            EXPECT_EQ(r.sent.filter("/1/8").size(), 0);
            continue;
        }
        // Sync on RA + 180° (6.0 + π − 2π = 2.8584 rad = 10h55m05s) and 180° − Dec (88°19'),
        // then east-west as the flip goes and south.
        ASSERT_GE(r.sent.size(), 3);
        EXPECT_EQ(r.sent.mid(r.sent.size() - 3), (QStringList{"1001/-1/-1", "4/1/8", "3/1/8"}));
        EXPECT_EQ(r.params.get(IntKey::Thc_calibr_alpha_h), 10);
        EXPECT_EQ(r.params.get(IntKey::Thc_calibr_alpha_m), 55);
        EXPECT_EQ(r.params.get(IntKey::Thc_calibr_delta_d), 88);
        EXPECT_EQ(r.params.get(IntKey::Thc_calibr_delta_m), 19);
        // The flip goes on: the declination, now below the pole and closing in, stops with
        // the reversed code.
        st.PolledRA = 2.9;
        st.PolledDec = 1.25;
        now += 1000;
        r.control.ApplyFlipActions(WatchMeridianFlip(r.params, st, 1.0, now));
        st.PolledDec = 1.21;
        now += 1000;
        r.sent.clear();
        r.control.ApplyFlipActions(WatchMeridianFlip(r.params, st, 1.0, now));
        EXPECT_TRUE(r.sent.contains("3/0/0")) << r.sent.join(' ').toStdString();
    }
}
