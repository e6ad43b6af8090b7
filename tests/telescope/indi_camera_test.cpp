// The INDI camera against a real indiserver running the CCD and filter-wheel simulators, on a
// free port of 127.0.0.1 with a private HOME: link, filters, binning, sub-frame, a 0.2 s
// exposure written as FITS, abort, set point, and the server's death.
#include "telescope/camera/indicamera.h"

#include "support/waitfor.h"
#include "support/fixedsettings.h"
#include "support/indiserverprocess.h"
#include "support/refusingport.h"
#include "support/silentserver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;

namespace {

using qor::test::waitFor;

// Links, then lets events run until the answer comes: the answer, or nothing by the time limit.
std::optional<bool> linkNow(IndiCamera &camera, int timeoutMs)
{
    std::optional<bool> answer;
    camera.link(timeoutMs, [&answer](bool linked) { answer = linked; });
    waitFor([&] { return answer.has_value(); }, timeoutMs + 5000);
    return answer;
}

// The value of a keyword of a FITS header (80-column cards up to END).
QString fitsValue(const QByteArray &file, const QString &keyword)
{
    for (qsizetype at = 0; at + 80 <= file.size(); at += 80) {
        const QString card = QString::fromLatin1(file.mid(at, 80));
        if (card.startsWith(QLatin1String("END ")))
            break;
        if (card.left(8).trimmed() == keyword)
            return card.mid(10).section(QLatin1Char('/'), 0, 0).trimmed();
    }
    return {};
}

struct Rig {
    core::ParamStore params{test::fixedSettingsEnvironment()};
    IndiCamera camera{params};
    explicit Rig(int port)
    {
        params.set(core::StrKey::Camera_indi_server, QStringLiteral("127.0.0.1:%1").arg(port));
        params.set(core::StrKey::Camera_indi_wheel, QStringLiteral("Filter Simulator"));
    }
    std::optional<double> number(const QString &device, const QString &name, const QString &element) const
    {
        const IndiProperty *p = camera.property(device, name);
        return p ? p->number(element) : std::nullopt;
    }
};

} // namespace

TEST(IndiCamera, NoServerIsReportedAsSuch)
{
    core::ParamStore params{test::fixedSettingsEnvironment()};
    const test::RefusingPort refusing;
    ASSERT_NE(refusing.port, 0);
    params.set(core::StrKey::Camera_indi_server, QStringLiteral("127.0.0.1:%1").arg(refusing.port));
    IndiCamera camera(params);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(linkNow(camera, 3000), false);
    EXPECT_TRUE(camera.serverFailed());
    EXPECT_FALSE(camera.linked());
    EXPECT_EQ(camera.cameraStatus(), 0);
    EXPECT_LT(t.elapsed(), 5000);
    params.set(core::StrKey::Camera_indi_server, QStringLiteral("no port:x"));
    EXPECT_EQ(linkNow(camera, 100), false);
    EXPECT_TRUE(camera.serverFailed());
}

// A server whose address never answers the connection (see SilentServer): the events go on
// while the link waits, then the link says the server was not reached.
TEST(IndiCamera, AServerThatNeverAnswersDoesNotStopTheEvents)
{
    test::SilentServer silent;
    ASSERT_NE(silent.port, 0);
    core::ParamStore params{test::fixedSettingsEnvironment()};
    params.set(core::StrKey::Camera_indi_server, QStringLiteral("127.0.0.1:%1").arg(silent.port));
    IndiCamera camera(params);
    int ticks = 0, ticksAtAnswer = -1;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(20);
    std::optional<bool> answer;
    camera.link(1000, [&](bool linked) {
        answer = linked;
        ticksAtAnswer = ticks;
    });
    EXPECT_FALSE(answer.has_value()) << "the link waited for the server on the caller's thread";
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }, 10000));
    EXPECT_FALSE(*answer);
    EXPECT_GT(ticksAtAnswer, 0) << "no timer event ran while the link waited";
    EXPECT_TRUE(camera.serverFailed());
    EXPECT_FALSE(camera.linked());
}

TEST(IndiCamera, SimulatorsExposeFilterAndCool)
{
    test::IndiServerProcess server({QStringLiteral("indi_simulator_ccd"), QStringLiteral("indi_simulator_wheel")});
    if (!server.installed)
        GTEST_SKIP() << "indiserver not installed";
    ASSERT_TRUE(server.running) << "indiserver did not start";
    Rig r(server.port);
    IndiCamera &c = r.camera;
    // The link returns before its answer, which the server's replies bring later.
    std::optional<bool> linked;
    c.link(20000, [&linked](bool ok) { linked = ok; });
    EXPECT_FALSE(linked.has_value());
    ASSERT_TRUE(waitFor([&] { return linked.has_value(); }, 25000));
    ASSERT_TRUE(*linked);
    EXPECT_EQ(c.cameraDevice(), QStringLiteral("CCD Simulator"));
    EXPECT_EQ(c.wheelDevice(), QStringLiteral("Filter Simulator"));
    EXPECT_EQ(c.cameraStatus(), 2);
    ASSERT_TRUE(waitFor([&] { return c.hasFilterWheel() && c.filterNames().size() >= 4; }, 10000));
    EXPECT_EQ(c.filterNames().mid(0, 3), (QStringList{"Red", "Green", "Blue"}));
    EXPECT_TRUE(c.canSetTemperature());
    ASSERT_TRUE(waitFor([&] { return c.sensorWidth().has_value(); }, 5000));
    const int W = *c.sensorWidth(), H = *c.sensorHeight();
    EXPECT_GT(W, 100);
    EXPECT_GT(H, 100);
    // The driver's own temperature ramp is off.
    EXPECT_TRUE(waitFor([&] { return r.number(c.cameraDevice(), "CCD_TEMP_RAMP", "RAMP_SLOPE") == 0.0; }, 5000));

    // Filter slot 3 (0-based 2).
    ASSERT_TRUE(c.setFilter(2));
    EXPECT_TRUE(waitFor([&] { return r.number(c.wheelDevice(), "FILTER_SLOT", "FILTER_SLOT_VALUE") == 3.0; }, 10000));

    // Binning 2 and a 400 × 300 sub-frame: a 200 × 150 image.
    ASSERT_TRUE(c.setBinning(2));
    EXPECT_EQ(c.binX(), 2);
    ASSERT_TRUE(c.setSubFrame(100, 50, 400, 300));
    ASSERT_TRUE(waitFor([&] { return r.number(c.cameraDevice(), "CCD_FRAME", "WIDTH") == 400.0; }, 5000));
    ASSERT_TRUE(c.expose(0.2, true));
    ASSERT_TRUE(waitFor([&] { return c.imageReady(); }, 15000));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("_Qorw_tmp_acq.fit"));
    ASSERT_TRUE(c.saveImage(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("SIMPLE  ="));
    EXPECT_EQ(fitsValue(bytes, "NAXIS1"), QStringLiteral("200"));
    EXPECT_EQ(fitsValue(bytes, "NAXIS2"), QStringLiteral("150"));
    EXPECT_EQ(fitsValue(bytes, "XBINNING"), QStringLiteral("2"));
    EXPECT_EQ(fitsValue(bytes, "FRAME").remove(QLatin1Char('\'')).trimmed(), QStringLiteral("Light"));

    // Full frame, dark, then aborted: no image comes.
    ASSERT_TRUE(c.setBinning(1));
    ASSERT_TRUE(c.setFullFrame());
    ASSERT_TRUE(c.expose(5, false));
    EXPECT_TRUE(waitFor([&] {
        const IndiProperty *e = c.property(c.cameraDevice(), "CCD_EXPOSURE");
        return e && e->state == 2; // busy
    }, 3000));
    ASSERT_TRUE(c.abortExposure());
    EXPECT_FALSE(waitFor([&] { return c.imageReady(); }, 1500));
    EXPECT_FALSE(c.saveImage(path + QStringLiteral(".2")));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".2")));

    // The cooler and a set point below the sensor: the sensor goes down.
    ASSERT_TRUE(c.setCoolerOn(true));
    ASSERT_TRUE(waitFor([&] { return c.temperature().has_value(); }, 5000));
    const double t0 = *c.temperature();
    ASSERT_TRUE(c.setTemperatureSetpoint(t0 - 5));
    EXPECT_EQ(c.temperatureSetpoint(), t0 - 5);
    EXPECT_TRUE(waitFor([&] { return c.temperature() && *c.temperature() < t0 - 0.4; }, 15000));
    EXPECT_EQ(c.coolerPower(), std::nullopt); // the simulator has no power read-out

    // The server dies: the camera is lost at once, and nothing waits on it.
    QSignalSpy lost(&c, &IndiCamera::serverLost);
    server.stop();
    ASSERT_TRUE(waitFor([&] { return lost.count() > 0; }, 5000));
    EXPECT_EQ(c.cameraStatus(), 0);
    EXPECT_FALSE(c.linked());
    EXPECT_FALSE(c.expose(1, true));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(linkNow(c, 2000), false);
    EXPECT_LT(t.elapsed(), 4000);
}

// A device the server does not have: the link gives up at its deadline, measured by a timer
// while the events go on, and answers once.
TEST(IndiCamera, AMissingDeviceEndsTheLinkAtItsDeadline)
{
    test::IndiServerProcess server({QStringLiteral("indi_simulator_ccd")});
    if (!server.installed)
        GTEST_SKIP() << "indiserver not installed";
    ASSERT_TRUE(server.running) << "indiserver did not start";
    Rig r(server.port);
    r.params.set(core::StrKey::Camera_indi_device, QStringLiteral("Nobody"));
    r.params.set(core::StrKey::Camera_indi_wheel, QString());
    int answers = 0;
    bool linked = true;
    QElapsedTimer t;
    t.start();
    r.camera.link(1500, [&](bool ok) {
        ++answers;
        linked = ok;
    });
    EXPECT_EQ(answers, 0);
    ASSERT_TRUE(waitFor([&] { return answers > 0; }, 10000));
    EXPECT_GE(t.elapsed(), 1400);
    EXPECT_FALSE(linked);
    EXPECT_FALSE(r.camera.serverFailed());
    waitFor([] { return false; }, 300);
    EXPECT_EQ(answers, 1);
}
