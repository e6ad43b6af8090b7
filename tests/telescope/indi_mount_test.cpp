// The INDI mount layer against a real indiserver with the telescope and focuser simulators,
// on a free port of 127.0.0.1 and a private HOME.
#include "telescope/mount/indimount.h"

#include "core/anglehelpers.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "libraries/vur/vur.h"
#include "support/mountenvironment.h"
#include "support/waitfor.h"
#include "support/muteserver.h"
#include "support/refusingport.h"
#include "support/fixedsettings.h"
#include "support/indiserverprocess.h"
#include "support/silentserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

using namespace qor;
using namespace qor::telescope;

namespace {

using qor::test::waitFor;

using IndiServer = test::IndiServerProcess;

struct Rig : test::MountEnvironment {
    IndiMount mount{params, messages, texts, state};

    explicit Rig(int port)
    {
        params.set(core::IntKey::Telescope_type, 2);
        params.set(core::StrKey::Ascom_scope_driver_id, QStringLiteral("127.0.0.1:%1/Telescope Simulator").arg(port));
        params.set(core::StrKey::Ascom_focuser_driver_id, QStringLiteral("127.0.0.1:%1/Focuser Simulator").arg(port));
        params.set(core::IntKey::Ascom_use_focuser, 1);
        params.set(core::IntKey::Ascom_manage_parking, 1);
        IndiMount::Hooks h;
        h.julianDayNow = [] { return 2440587.5 + QDateTime::currentMSecsSinceEpoch() / 86400000.0; };
        mount.setHooks(h);
    }
    const IndiProperty *prop(const QString &name, bool focuser = false) const
    {
        return mount.property(focuser ? mount.focuserDevice() : mount.mountDevice(), name);
    }
    QString on(const QString &name) const
    {
        const IndiProperty *p = prop(name);
        return p ? p->onSwitch() : QString();
    }
    void setGoto(double ra, double dec)
    {
        std::int16_t h = 0, m = 0, d = 0, dm = 0, ds = 0;
        double s = 0;
        vur::R2Hms(ra, h, m, s);
        params.set(core::IntKey::Slew_alpha_h, h);
        params.set(core::IntKey::Slew_alpha_m, m);
        params.set(core::IntKey::Slew_alpha_s, static_cast<std::int16_t>(std::lround(s) % 60));
        double dsec = 0;
        const int neg = vur::R2Dms(dec, 0, d, dm, dsec);
        ds = static_cast<std::int16_t>(std::min(59L, std::lround(dsec)));
        params.set(core::IntKey::Slew_delta_d, d);
        params.set(core::IntKey::Slew_delta_m, dm);
        params.set(core::IntKey::Slew_delta_s, ds);
        params.set(core::IntKey::Slew_delta_neg_zero, neg);
    }
    void poll()
    {
        mount.command(301, {});
        mount.command(302, {});
    }
};

constexpr double kArcmin = M_PI / (180.0 * 60.0);

} // namespace

TEST(IndiMount, AddressesAndRates)
{
    const auto a = IndiAddress::parse("127.0.0.1:7625/Telescope Simulator");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->port, 7625);
    EXPECT_EQ(a->device, "Telescope Simulator");
    EXPECT_EQ(IndiAddress::parse("localhost/LX200")->port, 7624);
    EXPECT_FALSE(IndiAddress::parse("no device"));
    EXPECT_FALSE(IndiAddress::parse("host:x/dev"));
    EXPECT_DOUBLE_EQ(IndiTrackRateRa(0.0), 15.041067);
    EXPECT_NEAR(IndiTrackRateRa(1.0), 15.041067 - 15.0411, 1e-4);
}

TEST(IndiMount, SimulatorsFollowTheMountCommands)
{
    IndiServer server;
    if (!server.installed)
        GTEST_SKIP() << "indiserver not installed";
    ASSERT_TRUE(server.running) << "indiserver did not start";
    Rig r(server.port);
    QSignalSpy connected(&r.mount, &IndiMount::connectFinished);
    EXPECT_EQ(r.mount.command(1101, {}), 1);
    ASSERT_TRUE(connected.wait(20000));
    ASSERT_TRUE(connected.at(0).at(0).toBool());
    EXPECT_TRUE(r.state.TelescopeConnected);
    EXPECT_EQ(r.mount.devices(kIndiTelescopeInterface), QStringList{"Telescope Simulator"});
    EXPECT_TRUE(waitFor([&] { return r.mount.devices(kIndiFocuserInterface) == QStringList{"Focuser Simulator"}; },
                        10000));
    ASSERT_TRUE(waitFor([&] { return r.mount.slewRates().size() >= 2; }, 5000));

    if (r.mount.parked()) {
        r.mount.command(901, {});
        ASSERT_TRUE(waitFor([&] { return !r.mount.parked(); }, 10000));
    }
    // Tracking on and off.
    r.mount.command(1, {1, -1, {}});
    EXPECT_TRUE(waitFor([&] { return r.on("TELESCOPE_TRACK_STATE") == "TRACK_ON"; }, 5000));

    // Goto a few degrees away, read back in J2000 within 1'.
    ASSERT_TRUE(waitFor([&] { return r.prop("EQUATORIAL_EOD_COORD") != nullptr; }, 5000));
    r.poll();
    const double ra0 = r.state.PolledRA;
    const double targetRa = core::NormalizeAngle2Pi(ra0 + vur::D2R(3.0));
    const double targetDec = vur::D2R(84.0);
    r.setGoto(targetRa, targetDec);
    EXPECT_EQ(r.mount.command(1401, {1, -1, {}}), 1);
    const bool arrived = waitFor(
        [&] {
            r.poll();
            return std::fabs(r.state.PolledDec - targetDec) < kArcmin &&
                   core::AngleDifference(r.state.PolledRA, targetRa) * std::cos(targetDec) < kArcmin &&
                   r.prop("EQUATORIAL_EOD_COORD")->state != 2; // not busy
        },
        60000);
    EXPECT_TRUE(arrived) << "dec " << vur::R2D(r.state.PolledDec);

    // Sync on a nearby position: read back at once.
    r.params.set(core::IntKey::Thc_calibr_alpha_h, r.params.get(core::IntKey::Slew_alpha_h));
    r.params.set(core::IntKey::Thc_calibr_alpha_m, r.params.get(core::IntKey::Slew_alpha_m));
    r.params.set(core::IntKey::Thc_calibr_alpha_s, r.params.get(core::IntKey::Slew_alpha_s));
    r.params.set(core::IntKey::Thc_calibr_delta_d, 83);
    r.params.set(core::IntKey::Thc_calibr_delta_m, 30);
    EXPECT_EQ(r.mount.command(1001, {}), 1);
    EXPECT_TRUE(waitFor(
        [&] {
            r.poll();
            return std::fabs(r.state.PolledDec - vur::Dms2R(0, 83, 30, 0)) < kArcmin;
        },
        10000));

    // A long goto, then abort: the mount stops short.
    r.setGoto(targetRa, vur::D2R(20.0));
    r.mount.command(1401, {1, -1, {}});
    ASSERT_TRUE(waitFor([&] { return r.prop("EQUATORIAL_EOD_COORD")->state == 2; }, 5000));
    r.mount.command(1401, {0, -1, {}});
    EXPECT_TRUE(waitFor([&] { return r.prop("EQUATORIAL_EOD_COORD")->state != 2; }, 10000));
    r.poll();
    EXPECT_GT(vur::R2D(r.state.PolledDec), 30.0);

    // Pad move east at the second slew rate, then stop.
    r.params.set(core::DblKey::Ascom_rate_ra_p, 1);
    EXPECT_EQ(r.mount.command(4, {1, 4, {}}), 1);
    EXPECT_TRUE(waitFor([&] { return r.on("TELESCOPE_MOTION_WE") == "MOTION_EAST"; }, 5000));
    EXPECT_EQ(r.on("TELESCOPE_SLEW_RATE"), r.mount.slewRates().at(1));
    r.mount.command(4, {0, 0, {}});
    EXPECT_TRUE(waitFor([&] { return r.on("TELESCOPE_MOTION_WE").isEmpty(); }, 5000));
    // An unset rate is refused with its message.
    r.params.set(core::DblKey::Ascom_rate_ra_m, -1);
    EXPECT_EQ(r.mount.command(5, {1, 8, {}}), 0);
    EXPECT_FALSE(r.sink.boxes().empty());

    // Custom tracking rate for a moving body.
    EXPECT_EQ(r.mount.command(703, {4, 0, QStringLiteral("0.5,2")}), 1);
    EXPECT_TRUE(waitFor(
        [&] {
            const IndiProperty *p = r.prop("TELESCOPE_TRACK_RATE");
            return p && std::fabs(p->number("TRACK_RATE_RA").value_or(0) - IndiTrackRateRa(0.5)) < 1e-3 &&
                   std::fabs(p->number("TRACK_RATE_DE").value_or(0) - 2.0) < 1e-3;
        },
        5000));

    // Focuser: move, read the position, halt.
    ASSERT_TRUE(waitFor([&] { return r.prop("ABS_FOCUS_POSITION", true) != nullptr; }, 10000));
    r.params.set(core::LngKey::Thc_focus_value, 52000);
    r.mount.command(12, {});
    EXPECT_TRUE(waitFor(
        [&] {
            r.mount.command(305, {});
            return r.state.FocuserPosition == 52000;
        },
        20000));
    EXPECT_EQ(r.mount.command(13, {}), 1);

    // Park, with its lamp, and the park guard refuses a move.
    QSignalSpy lamp(&r.mount, &IndiMount::parkStateChanged);
    EXPECT_EQ(r.mount.parkState(), 0);
    r.mount.command(901, {});
    EXPECT_TRUE(waitFor([&] { return r.mount.parked(); }, 60000));
    ASSERT_FALSE(lamp.isEmpty());
    EXPECT_EQ(lamp.last().at(0).toInt(), 1);
    // Parking not managed: the toggle only says so.
    r.params.set(core::IntKey::Ascom_manage_parking, 0);
    r.sink.clear();
    EXPECT_EQ(r.mount.parkState(), -1);
    EXPECT_EQ(r.mount.command(901, {}), 1);
    ASSERT_EQ(r.sink.boxes().size(), 1u);
    EXPECT_EQ(r.sink.boxes()[0].text, r.texts.text(5791));
    EXPECT_TRUE(r.mount.parked());
    r.params.set(core::IntKey::Ascom_manage_parking, 1);
    const auto boxes = r.sink.boxes().size();
    EXPECT_EQ(r.mount.command(2, {1, 4, {}}), 0);
    EXPECT_EQ(r.sink.boxes().size(), boxes + 1);

    // The server goes away: disconnected, and the window thread keeps running.
    QSignalSpy gone(&r.mount, &IndiMount::disconnected);
    server.stop();
    EXPECT_TRUE(gone.wait(10000));
    EXPECT_FALSE(r.state.TelescopeConnected);
    EXPECT_EQ(r.mount.command(301, {}), 0);
}

// The INDI connection's failures have their own texts (no serial-port text): no device
// chosen, no focuser chosen, no server, and the server dying under a connected mount gives a
// box, not only a red lamp. The mount's own tracking reports (on, off, parked) are passed on.
TEST(IndiMount, FailuresSayWhatFailedAndTrackingIsReported)
{
    auto boxSays = [](const Rig &r, int text) {
        int n = 0;
        for (const auto &b : r.sink.boxes())
            n += b.text.contains(r.texts.text(text)) ? 1 : 0;
        return n;
    };
    QStringList lines;
    auto withLines = [&lines](Rig &r) {
        IndiMount::Hooks h;
        h.julianDayNow = [] { return 2440587.5 + QDateTime::currentMSecsSinceEpoch() / 86400000.0; };
        h.showMessage = [&lines](const QString &t) { lines << t; };
        r.mount.setHooks(h);
    };
    {
        Rig r(7624);
        withLines(r);
        r.params.set(core::StrKey::Ascom_scope_driver_id, QString());
        QSignalSpy done(&r.mount, &IndiMount::connectFinished);
        EXPECT_EQ(r.mount.command(1101, {}), 0);
        ASSERT_EQ(done.size(), 1);
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_EQ(boxSays(r, 5732), 1);
        EXPECT_EQ(boxSays(r, 5178), 0);
    }
    {
        Rig r(7624);
        withLines(r);
        r.params.set(core::StrKey::Ascom_focuser_driver_id, QStringLiteral("nothing"));
        EXPECT_EQ(r.mount.command(1101, {}), 0);
        EXPECT_EQ(boxSays(r, 5802), 1);
    }
    {
        // A port where nothing listens, an address whose server never takes the connection
        // (see SilentServer) and a server that takes it and never says a word: the connection
        // is tried without stopping the events (a timer ticks meanwhile), then refused: the
        // state first (connectFinished), then 5731 naming the server and what happened, and
        // the progress line 5734.
        test::SilentServer silent;
        ASSERT_NE(silent.port, 0);
        test::MuteServer mute;
        ASSERT_NE(mute.port, 0);
        const test::RefusingPort refusingPort;
        ASSERT_NE(refusingPort.port, 0);
        const int refusing = refusingPort.port;
        const struct {
            int port;
            int what; // the UI text of what happened
            int seconds;
        } rows[] = {{refusing, 9656, 0}, {silent.port, 9658, 2}, {mute.port, 9659, 15}};
        for (const auto &row : rows) {
            const int port = row.port;
            Rig r(port);
            withLines(r);
            lines.clear();
            int ticks = 0, ticksAtAnswer = -1;
            std::size_t boxesAtAnswer = 99;
            QTimer ticker;
            QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
            ticker.start(20);
            QObject::connect(&r.mount, &IndiMount::connectFinished, [&](bool) {
                ticksAtAnswer = ticks;
                boxesAtAnswer = r.sink.boxes().size();
            });
            QSignalSpy done(&r.mount, &IndiMount::connectFinished);
            EXPECT_EQ(r.mount.command(1101, {}), 1) << port;
            EXPECT_EQ(done.size(), 0) << port;
            ASSERT_TRUE(done.wait(20000)) << port;
            EXPECT_FALSE(done.at(0).at(0).toBool()) << port;
            if (port != refusing) {
                EXPECT_GT(ticksAtAnswer, 0) << "no timer event ran while the connection waited";
            }
            EXPECT_EQ(boxesAtAnswer, 0u) << "the box came before the state";
            ASSERT_EQ(r.sink.boxes().size(), 1u) << port;
            const QString what = row.what == 9656 ? r.texts.text(9656) : r.texts.text(row.what).arg(row.seconds);
            EXPECT_EQ(r.sink.boxes()[0].text, r.texts.text(5731) + core::kCrLf + r.texts.text(9651)
                                                  + QStringLiteral(" 127.0.0.1:%1").arg(port) + core::kCrLf + what);
            EXPECT_EQ(lines, (QStringList{r.texts.text(5733), r.texts.text(5734)})) << port;
        }
    }

    IndiServer server;
    if (!server.installed)
        GTEST_SKIP() << "indiserver not installed";
    ASSERT_TRUE(server.running) << "indiserver did not start";
    Rig r(server.port);
    withLines(r);
    r.params.set(core::IntKey::Ascom_use_focuser, 0);
    lines.clear();
    QSignalSpy tracking(&r.mount, &IndiMount::trackingReported);
    QSignalSpy connected(&r.mount, &IndiMount::connectFinished);
    EXPECT_EQ(r.mount.command(1101, {}), 1);
    ASSERT_TRUE(connected.wait(20000));
    ASSERT_TRUE(connected.at(0).at(0).toBool());
    EXPECT_EQ(lines.mid(0, 2), (QStringList{r.texts.text(5733), r.texts.text(5735)}));
    ASSERT_TRUE(waitFor([&] { return r.prop("TELESCOPE_TRACK_STATE") && r.prop("TELESCOPE_PARK"); }, 10000));
    if (r.mount.parked()) {
        r.mount.command(901, {});
        ASSERT_TRUE(waitFor([&] { return !r.mount.parked(); }, 10000));
    }
    auto lastReport = [&] { return tracking.isEmpty() ? -1 : int(tracking.last().at(0).toBool()); };
    r.mount.command(1, {1, -1, {}});
    EXPECT_TRUE(waitFor([&] { return lastReport() == 1; }, 5000));
    r.mount.command(1, {0, -1, {}});
    EXPECT_TRUE(waitFor([&] { return lastReport() == 0; }, 5000));
    r.mount.command(1, {1, -1, {}});
    EXPECT_TRUE(waitFor([&] { return lastReport() == 1; }, 5000));
    // Parked, the mount does not track, whatever its tracking switch says.
    r.mount.command(901, {});
    EXPECT_TRUE(waitFor([&] { return r.mount.parked() && lastReport() == 0; }, 60000));

    QSignalSpy lost(&r.mount, &IndiMount::disconnected);
    const int before = int(r.sink.boxes().size());
    // The loss is told before its box opens.
    int boxesAtLoss = -1;
    QObject::connect(&r.mount, &IndiMount::disconnected, [&] { boxesAtLoss = int(r.sink.boxes().size()); });
    server.stop();
    ASSERT_TRUE(lost.wait(10000));
    waitFor([] { return false; }, 300);
    EXPECT_EQ(boxSays(r, 9202), 1);
    EXPECT_EQ(boxesAtLoss, before) << "the box came before the loss was told";
    EXPECT_TRUE(r.sink.boxes().back().text.endsWith(QStringLiteral("127.0.0.1:%1").arg(server.port)));
    EXPECT_EQ(int(r.sink.boxes().size()), before + 1);
    EXPECT_FALSE(r.state.TelescopeConnected);
}

TEST(IndiMount, ServerCheckAnswersFromTheEventLoop)
{
    // The check of a server's address returns at once and answers later, once, from the event
    // loop: a timer keeps ticking while a server that never answers is asked.
    IndiServer server; // the telescope and focuser simulators
    test::SilentServer silent;
    ASSERT_NE(silent.port, 0);
    const test::RefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    struct Row {
        const char *name;
        QString host;
        int port;
        bool answers;
    };
    std::vector<Row> rows = {
        {"never answers", QStringLiteral("127.0.0.1"), silent.port, false},
        {"nobody listens", QStringLiteral("127.0.0.1"), refusing.port, false},
        {"no port", QStringLiteral("127.0.0.1"), 0, false},
        {"name that cannot exist", QStringLiteral("nowhere.invalid"), 7624, false},
    };
    if (server.installed) {
        ASSERT_TRUE(server.running) << "indiserver did not start";
        rows.push_back({"indiserver with the simulators", QStringLiteral("localhost"), server.port, true});
    }
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QObject context;
        int ticks = 0, answers = 0, ticksAtAnswer = -1;
        bool got = !row.answers;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        ticker.start(10);
        IndiMount::IsAscomAvailable(row.host, row.port, &context, [&](bool up) {
            ++answers;
            got = up;
            ticksAtAnswer = ticks;
        });
        EXPECT_EQ(answers, 0) << "answered inside the call";
        ASSERT_TRUE(waitFor([&] { return answers > 0; }, 10000));
        EXPECT_EQ(got, row.answers);
        if (row.port == silent.port) {
            EXPECT_GT(ticksAtAnswer, 0) << "no timer event ran while the server was asked";
        }
        // Nothing more comes (the deadline after a refusal, a late connection).
        QTest::qWait(IndiMount::kServerReachMs / 4);
        EXPECT_EQ(answers, 1);
    }
    // A check whose asker is gone says nothing.
    int late = 0;
    {
        QObject context;
        IndiMount::IsAscomAvailable(QStringLiteral("127.0.0.1"), silent.port, &context, [&](bool) { ++late; });
    }
    QTest::qWait(50);
    EXPECT_EQ(late, 0);
}
