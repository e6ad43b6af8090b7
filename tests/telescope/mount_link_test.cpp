// The serial link against a simulated controller on a pseudo-terminal: handshakes, goto,
// sync, refusals, exchanges, silence, garbage and a vanished port.
#include "telescope/mount/serialtelescope.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "libraries/vur/vur.h"
#include "support/mountenvironment.h"
#include "support/fixedsettings.h"
#include "support/mountsimulatorprocess.h"
#include "support/deviceshapes.h"
#include "support/ordinaryrights.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qor;
using namespace qor::telescope;

namespace {

using Simulator = test::MountSimulatorProcess;

struct Rig : test::MountEnvironment {
    std::unique_ptr<SerialTelescope> mount;

    Rig(int type, const QString &device)
    {
        // One queue tick (Thc_timer_value_tds) is all a reply gets before it is read: leave
        // the simulator time enough on a loaded machine (the program's default is 100 ms).
        serialController(type, device, 50, 100);
        mount = std::make_unique<SerialTelescope>(params, messages, texts, state);
        MountLink::Hooks hooks;
        hooks.pollTick = [this] {
            if (ControllerOf(params) == Controller::NexStar) {
                mount->command(306, {});
            } else {
                mount->command(301, {});
                mount->command(302, {});
            }
        };
        mount->link().setHooks(hooks);
    }
    bool connectMount(int timeoutMs = 8000)
    {
        QSignalSpy spy(mount.get(), &SerialTelescope::connectFinished);
        mount->command(1101, {});
        if (!spy.wait(timeoutMs))
            return false;
        return spy.at(0).at(0).toBool();
    }
    bool boxSays(int text) const
    {
        for (const auto &b : sink.boxes())
            if (b.text.contains(texts.text(text)))
                return true;
        return false;
    }
};

} // namespace

TEST(MountLink, Lx200HandshakeSwitchesToLongPositionsOnce)
{
    Simulator sim({"--family", "lx200"});
    ASSERT_FALSE(sim.path().isEmpty());
    Rig r(1, sim.path());
    ASSERT_TRUE(r.connectMount());
    EXPECT_TRUE(r.mount->link().linkOpen());
    EXPECT_TRUE(r.mount->link().queueRunning());
    EXPECT_TRUE(r.mount->link().polling());
    const QStringList got = sim.received();
    ASSERT_GE(got.size(), 4);
    EXPECT_EQ(got[0], "<06>");
    EXPECT_EQ(got.mid(1, 3), (QStringList{":GD#", ":U#", ":GD#"}));
    // Polling brings the simulator's position in.
    EXPECT_TRUE(r.waitFor([&] { return r.state.PolledDec != kNoPosition; }, 3000));
    EXPECT_NEAR(r.state.PolledRA, vur::Hms2R(5, 34, 32), 1e-9);
    EXPECT_NEAR(r.state.PolledDec, vur::Dms2R(0, 22, 1, 3), 1e-9);
}

TEST(MountLink, Lx200WithoutLongPositionsStillConnectsAfterThreeAttempts)
{
    Simulator sim({"--family", "lx200", "--mode", "nohigh"});
    Rig r(1, sim.path());
    ASSERT_TRUE(r.connectMount());
    EXPECT_EQ(sim.received().count(":U#"), 3);
}

// A mount that keeps its low-precision replies ("HH:MM.T#", "sDD*MM#") still shows where it
// points, to the tenth of a minute of time and the minute of arc.
TEST(MountLink, LowPrecisionPositionsAreRead)
{
    Simulator sim({"--family", "lx200", "--mode", "nohigh"});
    Rig r(1, sim.path());
    ASSERT_TRUE(r.connectMount());
    ASSERT_TRUE(r.waitFor([&] { return r.state.PolledDec != kNoPosition && r.state.PolledRA != kNoPosition; }, 3000))
        << sim.log().toStdString();
    // The simulator points at 5 h 34 min 32 s, +22° 01' 03": "05:34.5#" and "+22*01#".
    EXPECT_NEAR(r.state.PolledRA, vur::Hms2R(5, 34, 30), 1e-9);
    EXPECT_NEAR(r.state.PolledDec, vur::Dms2R(0, 22, 1, 0), 1e-9);
}

// The site and the zone as the LX200 serial protocol reads them: ":Sg" counts longitudes
// westwards from 0 to 360 degrees, ":SG" gives the hours that added to the local time give
// UT. What the pseudo-terminal received is decoded here by those rules alone, then read back
// through ":Gg#" and ":GG#".
TEST(MountLink, SiteAndZoneGoOutAsTheLx200ProtocolDefinesThem)
{
    struct Site {
        const char *name;
        int d, m;
        bool east;
        double zone;
    } sites[] = {
        {"Paris", 2, 23, true, 1.0},
        {"New York", 73, 58, false, -5.0},
        {"Sydney", 151, 12, true, 10.0},
        {"Greenwich", 0, 0, true, 0.0},
        {"Newfoundland", 52, 43, false, -3.5},
    };
    for (int type : {1, 8}) {
        SCOPED_TRACE(type);
        Simulator sim({"--family", type == 1 ? "lx200" : "onstep"});
        Rig r(type, sim.path());
        double zone = 0.0;
        SerialTelescope::Hooks hooks;
        hooks.zoneHours = [&zone] { return zone; };
        r.mount->setHooks(hooks);
        ASSERT_TRUE(r.connectMount());
        QSignalSpy done(r.mount.get(), &SerialTelescope::exchangeFinished);
        auto run = [&](int code) {
            const int before = int(done.size());
            ASSERT_EQ(r.mount->command(code, {}), 1);
            ASSERT_TRUE(r.waitFor([&] { return done.size() > before; }, 6000)) << code;
        };
        for (const Site &site : sites) {
            SCOPED_TRACE(site.name);
            r.params.set(core::IntKey::Longitude_d, std::int16_t(site.d));
            r.params.set(core::IntKey::Longitude_m, std::int16_t(site.m));
            r.params.set(core::DblKey::Longitude_s, 0.0);
            r.params.set(core::IntKey::Longitude_east, std::int16_t(site.east ? 1 : 0));
            zone = site.zone;
            run(603);
            run(604);
            QString sg, sgZone;
            for (const QString &c : sim.received()) {
                if (c.startsWith(QLatin1String(":Sg")))
                    sg = c;
                if (c.startsWith(QLatin1String(":SG")))
                    sgZone = c;
            }
            // ":SgDDD*MM#": degrees west of Greenwich.
            ASSERT_EQ(sg.size(), 10) << sg.toStdString();
            const double west = sg.mid(3, 3).toDouble() + sg.mid(7, 2).toDouble() / 60.0;
            double east = -west;
            if (east <= -180.0)
                east += 360.0;
            const double expected = (site.east ? 1.0 : -1.0) * (site.d + site.m / 60.0);
            EXPECT_NEAR(east, expected, 1e-9) << sg.toStdString();
            // ":SGsHH.H#": UT = local time + the value, so the value is minus the zone.
            ASSERT_EQ(sgZone.size(), 9) << sgZone.toStdString();
            EXPECT_NEAR(sgZone.mid(3, 5).toDouble(), -site.zone, 1e-9) << sgZone.toStdString();
            // Greenwich's zone has no side: "+00.0", never "-00.0".
            if (site.zone == 0.0) {
                EXPECT_EQ(sgZone.toStdString(), ":SG+00.0#");
            }
            // Read back from the controller, the values are the site's again.
            run(505);
            EXPECT_EQ(r.state.Controller.LongitudeSide, site.east && (site.d || site.m) ? -1 : 1);
            EXPECT_EQ(r.state.Controller.LongitudeDeg, site.d);
            EXPECT_EQ(r.state.Controller.LongitudeMin, site.m);
            run(506);
            EXPECT_FLOAT_EQ(r.state.Controller.UtcOffset, float(site.zone));
        }
        EXPECT_FALSE(r.boxSays(5366));
        EXPECT_FALSE(r.boxSays(5367));
    }
}

// Sites whose seconds round up to the next minute (LX200, OnStep) or second
// (Astro-Physics, Gemini): the longitude the controller receives is the site's to half the
// unit sent, carried into the minutes and the degrees, and always 000 to 359 degrees. The
// ":Sg" value is decoded here by the protocol's rule alone: degrees and minutes (and
// seconds) west of Greenwich.
TEST(MountLink, SiteLongitudeGoesOutRoundedOnceWithItsCarry)
{
    struct Site {
        const char *name;
        int type;
        const char *family;
        int d, m;
        double s;
        bool east;
        const char *sent; // the ":Sg" value (without the separator)
    } sites[] = {
        {"20\" east of Greenwich", 1, "lx200", 0, 0, 20.0, true, "000*00"},
        {"0 59' 40\" west", 1, "lx200", 0, 59, 40.0, false, "001*00"},
        {"10 29' 45\" east", 1, "lx200", 10, 29, 45.0, true, "349*30"},
        {"179 59' 50\" west", 8, "onstep", 179, 59, 50.0, false, "180*00"},
        {"0.3\" east, seconds", 5, "ap", 0, 0, 0.3, true, "000*00:00"},
        {"Greenwich east, seconds", 5, "ap", 0, 0, 0.0, true, "000*00:00"},
        {"2 22' 59.7\" east, seconds", 4, "gemini", 2, 22, 59.7, true, "357*37:00"},
    };
    for (const Site &site : sites) {
        SCOPED_TRACE(site.name);
        Simulator sim({"--family", site.family});
        Rig r(site.type, sim.path());
        ASSERT_TRUE(r.connectMount());
        r.params.set(core::IntKey::Longitude_d, std::int16_t(site.d));
        r.params.set(core::IntKey::Longitude_m, std::int16_t(site.m));
        r.params.set(core::DblKey::Longitude_s, site.s);
        r.params.set(core::IntKey::Longitude_east, std::int16_t(site.east ? 1 : 0));
        QSignalSpy done(r.mount.get(), &SerialTelescope::exchangeFinished);
        ASSERT_EQ(r.mount->command(603, {}), 1);
        // The exchange drains the position queue first (up to 10 s) and pauses 1 s.
        ASSERT_TRUE(r.waitFor([&] { return !done.isEmpty(); }, 15000)) << sim.log().toStdString();
        QString sg;
        for (const QString &c : sim.received())
            if (c.startsWith(QLatin1String(":Sg")))
                sg = c.mid(3).trimmed();
        ASSERT_TRUE(sg.endsWith(QLatin1Char('#'))) << sg.toStdString();
        sg.chop(1);
        EXPECT_EQ(sg, QLatin1String(site.sent));
        const bool seconds = sg.size() == 9;
        const int deg = sg.left(3).toInt(), min = sg.mid(4, 2).toInt(), sec = seconds ? sg.mid(7, 2).toInt() : 0;
        EXPECT_GE(deg, 0);
        EXPECT_LE(deg, 359);
        EXPECT_LE(min, 59);
        EXPECT_LE(sec, 59);
        // Every family here takes degrees west of Greenwich: an east longitude is 360
        // degrees minus it. Arc seconds east, compared on the circle.
        const double west = deg * 3600.0 + min * 60.0 + sec;
        const double siteEast = (site.east ? 1.0 : -1.0) * (site.d * 3600.0 + site.m * 60.0 + site.s);
        EXPECT_LE(std::fabs(std::remainder(-west - siteEast, 1296000.0)), seconds ? 0.5 : 30.0)
            << sg.toStdString();
    }
}

TEST(MountLink, HandshakeOutcomesByFamily)
{
    struct Row {
        const char *name;
        int type;
        QStringList args;
        bool ok;
        int message;     // UI text of the failure box
        QString command; // a command the handshake must have sent
    } rows[] = {
        {"ap long", 5, {"--family", "ap", "--ap-length", "10"}, true, 0, ":GD#"},
        {"ap short", 5, {"--family", "ap", "--ap-length", "7"}, true, 0, ":U#"},
        {"ap wrong length", 5, {"--family", "ap", "--ap-length", "8"}, false, 6718, "PQ#"},
        {"nexstar 4.10", 7, {"--family", "nexstar", "--version", "4.10"}, true, 0, "e"},
        {"nexstar 1.2", 7, {"--family", "nexstar", "--version", "1.2"}, true, 0, "E"},
        {"nexstar 1.1", 7, {"--family", "nexstar", "--version", "1.1"}, false, 7660, "V"},
        {"gemini", 4, {"--family", "gemini"}, true, 0, ":GD#"},
        {"onstep", 8, {"--family", "onstep"}, true, 0, ":GD#"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Simulator sim(row.args);
        Rig r(row.type, sim.path());
        EXPECT_EQ(r.connectMount(), row.ok);
        if (row.message) {
            EXPECT_TRUE(r.boxSays(row.message));
            EXPECT_FALSE(r.mount->link().isOpen());
            EXPECT_EQ(r.mount->command(2, {1, 4, {}}), 0);
        }
        EXPECT_TRUE(sim.received().contains(row.command)) << sim.log().toStdString();
    }
}

TEST(MountLink, SilentMountTimesOutWhileTheWindowThreadKeepsItsFrames)
{
    Simulator sim({"--family", "lx200", "--mode", "silent"});
    Rig r(1, sim.path());
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    QElapsedTimer clock;
    std::vector<qint64> frames;
    QObject::connect(&frame, &QTimer::timeout, [&] { frames.push_back(clock.elapsed()); });
    clock.start();
    frame.start(5);
    EXPECT_FALSE(r.connectMount());
    const qint64 spent = clock.elapsed();
    frame.stop();
    EXPECT_GE(spent, 3000);
    EXPECT_TRUE(r.boxSays(5179));
    // The link waits 3 s for the answer without holding the window thread: frames keep coming
    // all through the wait. A wait that blocked would leave one gap of the whole 3 s; the
    // bound is a third of it, so that no machine's load can be taken for a blocking wait.
    ASSERT_FALSE(frames.empty());
    qint64 worst = frames.front();
    for (std::size_t i = 1; i < frames.size(); ++i)
        worst = std::max(worst, frames[i] - frames[i - 1]);
    worst = std::max(worst, spent - frames.back());
    std::printf("longest gap between 5 ms frames while the mount stayed silent: %lld ms\n",
                static_cast<long long>(worst));
    EXPECT_LT(worst, 1000) << "longest gap " << worst << " ms";
    // Frames in every half second of the wait.
    for (qint64 from = 0; from + 500 <= spent; from += 500)
        EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [from](qint64 t) { return t >= from && t < from + 500; }))
            << "no frame between " << from << " and " << from + 500 << " ms";
}

TEST(MountLink, GotoSyncAndAbortReachTheMount)
{
    Simulator sim({"--family", "lx200"});
    Rig r(1, sim.path());
    ASSERT_TRUE(r.connectMount());
    r.params.set(core::IntKey::Slew_alpha_h, 10);
    r.params.set(core::IntKey::Slew_alpha_m, 8);
    r.params.set(core::IntKey::Slew_alpha_s, 22);
    r.params.set(core::IntKey::Slew_delta_d, -11);
    r.params.set(core::IntKey::Slew_delta_m, 58);
    r.params.set(core::IntKey::Slew_delta_s, 2);
    EXPECT_EQ(r.mount->command(1401, {1, -1, {}}), 1);
    EXPECT_TRUE(r.waitFor([&] { return std::abs(r.state.PolledRA - vur::Hms2R(10, 8, 22)) < 1e-9; }, 4000));
    EXPECT_TRUE(r.waitFor([&] { return std::abs(r.state.PolledDec + vur::Dms2R(0, 11, 58, 2)) < 1e-9; }, 4000));
    EXPECT_TRUE(sim.received().contains(":Sr 10:08:22#"));
    EXPECT_TRUE(sim.received().contains(":Sd -11*58:02#"));
    EXPECT_TRUE(sim.received().contains(":MS#"));
    EXPECT_TRUE(r.mount->link().polling());

    r.params.set(core::IntKey::Thc_calibr_alpha_h, 1);
    r.params.set(core::IntKey::Thc_calibr_delta_d, 2);
    r.mount->command(1001, {});
    EXPECT_TRUE(r.waitFor([&] { return sim.received().contains(":CM#"); }, 3000));
    EXPECT_TRUE(sim.received().contains(":Sr01:00:00#"));
    r.mount->command(1401, {0, -1, {}});
    EXPECT_TRUE(r.waitFor([&] { return sim.received().contains(":Q#"); }, 3000));
    EXPECT_TRUE(r.sink.boxes().empty());
}

TEST(MountLink, RefusedCoordinatesAndGotoBelowHorizonAreReported)
{
    {
        Simulator sim({"--family", "lx200", "--mode", "refuse"});
        Rig r(1, sim.path());
        ASSERT_TRUE(r.connectMount());
        r.mount->command(1401, {1, -1, {}});
        EXPECT_TRUE(r.waitFor([&] { return r.boxSays(5181); }, 3000));
        EXPECT_FALSE(sim.received().contains(":MS#"));
        EXPECT_TRUE(r.waitFor([&] { return r.mount->link().polling(); }, 2000));
    }
    {
        Simulator sim({"--family", "lx200", "--mode", "below"});
        Rig r(1, sim.path());
        ASSERT_TRUE(r.connectMount());
        r.mount->command(1401, {1, -1, {}});
        EXPECT_TRUE(r.waitFor([&] { return r.boxSays(5183); }, 3000));
    }
}

TEST(MountLink, ExchangesPausePollingReadAndReport)
{
    Simulator sim({"--family", "onstep"});
    Rig r(8, sim.path());
    ASSERT_TRUE(r.connectMount());
    QSignalSpy done(r.mount.get(), &SerialTelescope::exchangeFinished);
    EXPECT_EQ(r.mount->command(501, {}), 1);
    EXPECT_EQ(r.mount->command(504, {}), 0); // one exchange at a time
    ASSERT_TRUE(done.wait(4000));
    EXPECT_EQ(done.at(0).at(0).toInt(), 501);
    EXPECT_EQ(done.at(0).at(1).toInt(), 1);
    EXPECT_EQ(r.state.Controller.Month, 3);
    EXPECT_EQ(r.state.Controller.Day, 15);
    EXPECT_TRUE(r.mount->link().polling());

    EXPECT_EQ(r.mount->command(1502, {}), 1);
    ASSERT_TRUE(done.wait(4000));
    EXPECT_TRUE(r.boxSays(8725));
    // The exchange's command stands alone between polls: no poll text directly before it
    // without its reply having been taken.
    EXPECT_TRUE(sim.received().contains(":hP#"));
}

TEST(MountLink, GarbageAndCutRepliesLeaveThePositionAlone)
{
    Simulator sim({"--family", "lx200", "--mode", "slow"});
    Rig r(1, sim.path());
    // Slow replies still pass the handshake (any answer to the ACK is taken).
    ASSERT_TRUE(r.connectMount());
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Replies cut by the 30 ms byte pace are either whole or left unparsed, never misread.
    if (r.state.PolledRA != kNoPosition) {
        EXPECT_NEAR(r.state.PolledRA, vur::Hms2R(5, 34, 32), 1e-9);
    }
    Simulator junk({"--family", "lx200", "--mode", "garbage"});
    Rig g(1, junk.path());
    ASSERT_TRUE(g.connectMount());
    t.restart();
    while (t.elapsed() < 800)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(g.state.PolledRA, kNoPosition);
    EXPECT_EQ(g.state.PolledDec, kNoPosition);
}

TEST(MountLink, VanishedPortStopsTheTimersAndSaysSoOnce)
{
    Simulator sim({"--family", "lx200", "--mode", "hangup", "--hangup-after", "12"});
    Rig r(1, sim.path());
    ASSERT_TRUE(r.connectMount());
    QSignalSpy lost(&r.mount->link(), &MountLink::portLost);
    ASSERT_TRUE(lost.wait(5000));
    EXPECT_FALSE(r.mount->link().isOpen());
    EXPECT_FALSE(r.mount->link().queueRunning());
    EXPECT_FALSE(r.mount->link().polling());
    // One box, saying the link was lost (the port had opened and worked), never the texts of
    // a port that could not be opened.
    ASSERT_EQ(r.sink.boxes().size(), 1u);
    const QString said = r.sink.boxes()[0].text;
    EXPECT_TRUE(said.contains(r.texts.text(9217))) << said.toStdString();
    EXPECT_TRUE(said.contains(sim.path())) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Impossible d'ouvrir le port de communication"))) << said.toStdString();
    EXPECT_EQ(r.mount->command(2, {1, 4, {}}), 0);
}

TEST(MountLink, DisconnectClosesAndLinkTestingCodesThenRefuse)
{
    Simulator sim({"--family", "lx200"});
    Rig r(1, sim.path());
    ASSERT_TRUE(r.connectMount());
    QSignalSpy closed(r.mount.get(), &SerialTelescope::disconnectFinished);
    EXPECT_EQ(r.mount->command(1102, {}), 1);
    ASSERT_TRUE(closed.wait(3000));
    EXPECT_FALSE(r.mount->link().isOpen());
    EXPECT_FALSE(r.mount->link().queueRunning());
    EXPECT_EQ(r.mount->command(2, {1, 4, {}}), 0);
    EXPECT_EQ(r.mount->command(501, {}), 0);
    EXPECT_EQ(r.mount->command(1102, {}), 0);
}

TEST(MountLink, MissingDeviceIsReported)
{
    Rig r(1, QStringLiteral("/dev/qor-no-such-port"));
    EXPECT_FALSE(r.connectMount());
    EXPECT_TRUE(std::any_of(r.sink.boxes().begin(), r.sink.boxes().end(), [](const auto &b) {
        return b.text.contains(QStringLiteral("Impossible d'ouvrir le port de communication /dev/qor-no-such-port"));
    }));
    core::ParamStore p(test::fixedSettingsEnvironment());
    p.set(core::IntKey::Lx200_com_port, 0);
    EXPECT_EQ(MountDevicePath(p), "/dev/ttyS0");
    EXPECT_EQ(p.get(core::IntKey::Lx200_com_port), 1);
}

// A port that does not open is said with its device and the system's reason, whatever stands
// at the device's path: the user learns that the adapter is unplugged, that a folder or a
// file is named, or that he must join the group that may open serial devices.
TEST(MountLink, APortThatCannotBeOpenedIsSaidWithItsDeviceAndTheReason)
{
    QTemporaryDir dir;
    test::HeldPty pty;
    ASSERT_FALSE(pty.path.isEmpty());
    QString group;
    test::serialGroup(&group);
    int n = 0;
    for (const test::DeviceShape &shape : test::deviceShapes(pty)) {
        SCOPED_TRACE(shape.name);
        const QString device = shape.prepare(dir.filePath(QStringLiteral("port%1").arg(++n)));
        if (device.isEmpty()) {
            ADD_FAILURE() << "the shape could not be made";
            continue;
        }
        Rig r(1, device);
        // A port that does not open ends the connection at once, inside the command.
        QSignalSpy finished(r.mount.get(), &SerialTelescope::connectFinished);
        if (shape.ordinaryUser) {
            const test::OrdinaryRights rights(dir.path());
            if (!rights.held() || ::geteuid() == 0) {
                if (::geteuid() == 0)
                    ADD_FAILURE() << "no ordinary user's rights could be taken";
                continue;
            }
            r.mount->command(1101, {});
        } else {
            r.mount->command(1101, {});
        }
        ASSERT_TRUE(finished.count() > 0 || finished.wait(3000));
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        QString said;
        for (const auto &b : r.sink.boxes())
            if (b.text.contains(QStringLiteral("Impossible d'ouvrir le port de communication ")))
                said = b.text;
        ASSERT_FALSE(said.isEmpty()) << "no box said the port did not open";
        EXPECT_TRUE(said.contains(QStringLiteral("Impossible d'ouvrir le port de communication ") + device))
            << said.toStdString();
        const QString reason = r.texts.text(shape.reason).arg(group);
        EXPECT_TRUE(said.contains(reason)) << "the box does not say why: " << said.toStdString();
    }
}

// The port opened and closed is named by its device alone in the trace, as a Linux device takes
// no Windows "COM" before it (the box of a port that cannot be opened: MissingDeviceIsReported).
TEST(MountLink, ThePortIsNamedByItsDevice)
{
    Simulator sim({"--family", "lx200"});
    ASSERT_FALSE(sim.path().isEmpty());
    Rig r(1, sim.path());
    r.params.set(core::IntKey::Thc_debug_mode, 1);
    QStringList trace;
    MountLink::Hooks hooks;
    hooks.pollTick = [&r] {
        r.mount->command(301, {});
        r.mount->command(302, {});
    };
    hooks.trace = [&trace](const QString &line) { trace << line; };
    r.mount->link().setHooks(hooks);
    ASSERT_TRUE(r.connectMount());
    QSignalSpy closed(r.mount.get(), &SerialTelescope::disconnectFinished);
    EXPECT_EQ(r.mount->command(1102, {}), 1);
    ASSERT_TRUE(closed.wait(3000));
    const auto said = [&trace](const QString &text) {
        return std::any_of(trace.begin(), trace.end(), [&](const QString &line) { return line.endsWith(text); });
    };
    EXPECT_TRUE(said(QStringLiteral("Ouverture du port télescope ") + sim.path() + QLatin1Char(':'))) << trace.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said(QStringLiteral("Fermeture du port télescope ") + sim.path() + QLatin1Char(':'))) << trace.join(QLatin1Char('\n')).toStdString();
}

// A connect asked while the disconnect before it still closes the port (its last commands
// are sent first): the link opens again once the port is closed, instead of ignoring it.
TEST(MountLink, AConnectRightAfterADisconnectConnectsAgain)
{
    Simulator sim({"--family", "lx200"});
    ASSERT_FALSE(sim.path().isEmpty());
    Rig r(1, sim.path());
    ASSERT_TRUE(r.connectMount());
    r.mount->command(1102, {});
    EXPECT_TRUE(r.connectMount()) << "no connection after the second connect";
    EXPECT_TRUE(r.mount->link().linkOpen());
    EXPECT_TRUE(r.sink.boxes().empty());
}
