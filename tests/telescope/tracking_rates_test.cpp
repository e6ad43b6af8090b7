// Custom tracking rates for moving bodies: the rate texts of both interfaces, the wrap at
// 0 h, the Moon's rate against PyEphem run at test time, and the request flow against the
// Gemini simulator (confirmation, ":YSZ" bytes, the controller's answer reported).
#include "telescope/mount/trackingrates.h"

#include "../vur/pyephem.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/testsupport.h"
#include "support/waitfor.h"
#include "support/fixedsettings.h"
#include "support/mountsimulatorprocess.h"
#include "telescope/mount/serialtelescope.h"
#include "libraries/vur/vur.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstring>
#include <sstream>
#include <gtest/gtest.h>

using namespace qor;
using namespace qor::telescope;

namespace {

using qor::test::waitFor;

constexpr double kPi = 3.14159265358979323846;

// A request on a mount of the serial interface that the test answers itself: the settings, the
// texts, the boxes the user sees and the mount's state.
struct SerialMountRequest {
    SerialMountRequest() { params.set(core::IntKey::Telescope_type, 1); }
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    TelescopeState state;
    TrackingRateRequest::Hooks hooks;
};

} // namespace

TEST(TrackingRates, TextsOfBothInterfaces)
{
    // RA decreasing by 0.001 rad per hour: -0.0000167 rad/min on a Gemini.
    TrackingRateTexts g = FormatTrackingRates(-0.001, 0.0, false);
    EXPECT_EQ(g.ra, "-0.0000167");
    EXPECT_EQ(g.dec, "+0.0000000");
    EXPECT_EQ(TrackingRateCommand(g, false), ":YSZ-0.0000167,+0.0000000#");
    // 15" per hour in declination is 15/3600 "/s; 15 s of time per hour in RA is
    // 15 * 15 / 3600 deg/h, i.e. 0.0625 * 0.9972695677 / 15 s per sidereal second.
    const double arcsec = kPi / (180.0 * 3600.0);
    TrackingRateTexts i = FormatTrackingRates(-15.0 * 15.0 * arcsec, 15.0 * arcsec, true);
    EXPECT_EQ(i.dec, "0.0041666667");
    EXPECT_EQ(i.ra, "-0.0041552899");
    EXPECT_EQ(TrackingRateCommand(ResetTrackingRates(false), false), ":YSZ+0.0000000,+0.0000000#");
    EXPECT_EQ(TrackingRateCommand(ResetTrackingRates(true), true), "0,0");
}

TEST(TrackingRates, RightAscensionThroughZeroHoursIsSmall)
{
    BodyPositions p{BodyPositions::Kind::Moving, 2 * kPi - 0.001, 0.1, 0.0005, 0.1002, 1.0};
    double dRa = 0, dDec = 0;
    BodyMotionPerHour(p, dRa, dDec);
    EXPECT_NEAR(dRa, 0.0015, 1e-12);
    EXPECT_NEAR(dDec, 0.0002, 1e-12);
    p = {BodyPositions::Kind::Moving, 0.0005, 0.0, 2 * kPi - 0.001, 0.0, 60.0};
    BodyMotionPerHour(p, dRa, dDec);
    EXPECT_NEAR(dRa, -0.0015 * 60, 1e-9);
}

// The Moon crossing 0 h (2024-04-07 10:30 UT): positions half an hour each side, as the
// program takes them, give the Gemini rate PyEphem finds over two minutes (radians per
// minute; tolerance 2e-7, the text's last digit plus the curvature over the hour).
TEST(TrackingRates, MoonRateAgreesWithPyEphem)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem not installed";
    const char *script = R"(import ephem, math
m = ephem.Moon()
t = ephem.Date('2024/04/07 10:30:00')
def at(d):
    m.compute(ephem.Date(t + d))
    return float(m.ra), float(m.dec)
r1, d1 = at(-1.0 / 48)
r2, d2 = at(1.0 / 48)
a1, b1 = at(-1.0 / 1440)
a2, b2 = at(1.0 / 1440)
da = a2 - a1
if da < -math.pi: da += 2 * math.pi
if da > math.pi: da -= 2 * math.pi
print('%.12f %.12f %.12f %.12f %.12e %.12e' % (r1, d1, r2, d2, da / 2.0, (b2 - b1) / 2.0))
)";
    bool ok = false;
    std::istringstream in(test::runPyEphem(script, "", ok));
    ASSERT_TRUE(ok);
    BodyPositions p;
    p.kind = BodyPositions::Kind::Moving;
    double raPerMin = 0, decPerMin = 0;
    in >> p.ra1 >> p.dec1 >> p.ra2 >> p.dec2 >> raPerMin >> decPerMin;
    ASSERT_TRUE(std::fabs(p.ra2 - p.ra1) > kPi) << "the Moon should cross 0 h in this hour";
    double dRa = 0, dDec = 0;
    BodyMotionPerHour(p, dRa, dDec);
    const TrackingRateTexts g = FormatTrackingRates(dRa, dDec, false);
    EXPECT_NEAR(g.ra.toDouble(), raPerMin, 2e-7) << g.ra.toStdString();
    EXPECT_NEAR(g.dec.toDouble(), decPerMin, 2e-7) << g.dec.toStdString();
    EXPECT_GT(g.ra.toDouble(), 0.0); // eastward, as the Moon always moves
}

// Asteroids: the program's two places, an hour apart, against PyEphem's astrometric places
// differenced over the same hour. The site's parallax, taken at one sidereal time for both
// places, stays out of the difference. Tolerance 1.5e-6 rad per hour (0.3" per hour): the
// library's places are floats (about 4e-7 rad each near 2 pi).
TEST(TrackingRates, AsteroidRatesAgreeWithPyEphem)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem not installed";
    struct Row {
        const char *name;
        double a, e, i, w, node, m, jd;
    } rows[] = {{"Ceres-like", 2.766, 0.0794, 10.588, 73.27, 80.25, 188.7, 2460400.5},
                {"Mars-crosser", 1.9, 0.35, 22.2, 31.4, 88.0, 300.0, 2460610.25},
                {"Near-Earth", 1.458, 0.2229, 10.83, 178.8, 304.3, 150.0, 2460100.75},
                {"Trojan", 5.2, 0.09, 28.0, 150.0, 300.0, 45.0, 2459800.5}};
    const double epoch = 2460000.5;
    const char *script = R"(import ephem, sys
for line in sys.stdin:
    a, e, i, w, node, m, ep, jd = map(float, line.split())
    b = ephem.EllipticalBody()
    b._a, b._e, b._inc, b._om, b._Om, b._M = a, e, i, w, node, m
    b._epoch_M = ep - 2415020.0
    b._epoch = '2000/1/1.5'
    out = []
    for d in (-1.0 / 48, 1.0 / 48):
        b.compute(jd + d - 2415020.0)
        out += [float(b.a_ra), float(b.a_dec)]
    print('%.12f %.12f %.12f %.12f' % tuple(out))
)";
    std::ostringstream input;
    input.precision(15);
    for (const Row &r : rows)
        input << r.a << ' ' << r.e << ' ' << r.i << ' ' << r.w << ' ' << r.node << ' ' << r.m << ' ' << epoch << ' '
              << r.jd << "\n";
    bool ok = false;
    std::istringstream out(test::runPyEphem(script, input.str(), ok));
    ASSERT_TRUE(ok);
    vur::ObserverSite site;
    site.Latitude = 48.85 * kPi / 180;
    site.Longitude = -2.35 * kPi / 180;
    for (const Row &r : rows) {
        double ra1 = 0, de1 = 0, ra2 = 0, de2 = 0;
        ASSERT_TRUE(out >> ra1 >> de1 >> ra2 >> de2);
        vur::OrbitalElements el;
        el.SemiMajorAxis = r.a;
        el.Eccentricity = r.e;
        el.Inclination = r.i;
        el.ArgumentOfPerihelion = r.w;
        el.AscendingNode = r.node;
        el.MeanAnomaly = r.m;
        el.Epoch = epoch;
        const BodyPositions p = AsteroidCometPositions(1, 1, el, -1000.0F, -1000.0F, 0, r.jd, site, "");
        ASSERT_EQ(p.kind, BodyPositions::Kind::Moving) << r.name;
        EXPECT_EQ(p.perHour, 1.0);
        double dRa = 0, dDec = 0;
        BodyMotionPerHour(p, dRa, dDec);
        BodyPositions ref{BodyPositions::Kind::Moving, ra1, de1, ra2, de2, 1.0};
        double refRa = 0, refDec = 0;
        BodyMotionPerHour(ref, refRa, refDec);
        EXPECT_GT(std::hypot(refRa, refDec), 2e-5) << r.name << ": a motion too small to check";
        EXPECT_NEAR(dRa, refRa, 1.5e-6) << r.name;
        EXPECT_NEAR(dDec, refDec, 1.5e-6) << r.name;
        // The places themselves: PyEphem's geocentric ones moved by the site's parallax only.
        EXPECT_LT(vur::AngularDistance(p.ra1, p.dec1, ra1, de1), 60 * kPi / 180 / 3600) << r.name;
    }
}

TEST(TrackingRates, AsteroidWithoutAnOrbitFails)
{
    vur::OrbitalElements el;
    el.SemiMajorAxis = -1.0;
    el.Eccentricity = -0.5;
    vur::ObserverSite site;
    EXPECT_EQ(AsteroidCometPositions(1, 1, el, -1000.0F, -1000.0F, 0, 2460400.5, site, "").kind,
              BodyPositions::Kind::Failed);
}

TEST(TrackingRates, GeminiRequestAsksSendsAndReports)
{
    test::MountSimulatorProcess sim({"--family", "gemini"});
    ASSERT_FALSE(sim.path().isEmpty());
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    TelescopeState state;
    params.set(core::IntKey::Telescope_type, 1);
    params.set(core::IntKey::Lx200_type, 4);
    params.set(core::StrKey::Lx200_com_device, sim.path());
    params.set(core::IntKey::Thc_timer_value_tds, 50);
    SerialTelescope serial(params, messages, texts, state);
    TrackingRateRequest::Hooks h;
    h.chartJulianDay = [] { return 2460000.5; }; // the chart's instant
    h.positions = [](const vur::ChartObject &o, double) {
        if (o.Catalogue != 7)
            return BodyPositions{};
        return BodyPositions{BodyPositions::Kind::Moving, 1.0, 0.2, 0.999, 0.2, 1.0};
    };
    // Connected once the handshake is over, as the session reports it.
    bool up = false;
    QObject::connect(&serial, &SerialTelescope::connectFinished, [&](bool ok) { up = ok; });
    h.connected = [&] { return up; };
    h.connect = [&] { serial.command(1101, {}); };
    h.command = [&](int code, const TelescopeCommandArgs &a) { return serial.command(code, a); };
    TrackingRateRequest request(params, messages, texts, state, h);

    vur::ChartObject moon;
    moon.Catalogue = 7;
    std::strcpy(moon.Designation, "Lune");
    // No: nothing sent, no connection.
    sink.presetAnswer(core::No);
    EXPECT_FALSE(request.SetTrackingRateForObject(moon, false, false));
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains("Lune"));
    EXPECT_TRUE(sink.boxes()[0].text.contains("-0.0000167"));
    EXPECT_FALSE(serial.link().linkOpen());
    // Yes: the request connects, sends and reports the controller's acceptance.
    sink.presetAnswer(core::Yes);
    EXPECT_TRUE(request.SetTrackingRateForObject(moon, false, false));
    ASSERT_TRUE(waitFor([&] { return !request.waiting(); }, 15000));
    EXPECT_TRUE(sim.received().contains(":YSZ-0.0000167,+0.0000000#")) << sim.received().join(' ').toStdString();
    EXPECT_EQ(state.TrackingRateReply, 1);
    EXPECT_EQ(sink.boxes().back().text, texts.text(8658));
    // A reset asks nothing.
    const std::size_t boxes = sink.boxes().size();
    EXPECT_TRUE(request.SetTrackingRateForObject(moon, false, true));
    ASSERT_TRUE(waitFor([&] { return !request.waiting(); }, 8000));
    EXPECT_TRUE(sim.received().contains(":YSZ+0.0000000,+0.0000000#"));
    EXPECT_EQ(sink.boxes().size(), boxes + 1); // only the outcome
}

TEST(TrackingRates, SilentGeminiIsReportedAfterFiveSeconds)
{
    SerialMountRequest m;
    auto &[params, texts, sink, messages, state, h] = m;
    params.set(core::IntKey::Lx200_type, 4);
    h.chartJulianDay = [] { return 2460000.5; };
    h.positions = [](const vur::ChartObject &, double) { return BodyPositions{}; }; // fixed
    h.connected = [] { return true; };
    int sent = 0;
    h.command = [&](int, const TelescopeCommandArgs &) { return ++sent; };
    TrackingRateRequest request(params, messages, texts, state, h);
    vur::ChartObject star; // a star: zero rates, still asked
    sink.presetAnswer(core::Yes);
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(request.SetTrackingRateForObject(star, false, false));
    ASSERT_TRUE(waitFor([&] { return !request.waiting(); }, 8000));
    EXPECT_GE(t.elapsed(), TrackingRateRequest::kReplyDeadlineMs);
    EXPECT_EQ(sent, 1);
    EXPECT_EQ(sink.boxes().back().text, texts.text(8659));
}

// An asteroid picked on the chart whose record the user has since removed from the element
// database: the user is told why no rate comes, and nothing is sent.
TEST(TrackingRates, AnObjectRemovedFromTheElementDatabaseIsSaid)
{
    SerialMountRequest m;
    auto &[params, texts, sink, messages, state, h] = m;
    h.chartJulianDay = [] { return 2460000.5; };
    h.positions = [](const vur::ChartObject &, double) { return BodyPositions{BodyPositions::Kind::Unavailable}; };
    h.connected = [] { return true; };
    int sent = 0;
    h.command = [&](int, const TelescopeCommandArgs &) { return ++sent; };
    TrackingRateRequest request(params, messages, texts, state, h);
    vur::ChartObject asteroid;
    asteroid.Catalogue = 8;
    std::strcpy(asteroid.Designation, "(4) Vesta");
    sink.presetAnswer(core::Yes);
    EXPECT_FALSE(request.SetTrackingRateForObject(asteroid, false, false));
    ASSERT_EQ(sink.boxes().size(), 1u);
    const QString said = sink.boxes()[0].text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("(4) Vesta : "))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("base des éléments"))) << said.toStdString();
    EXPECT_FALSE(test::saysUnconnected(said)) << said.toStdString();
    EXPECT_EQ(sent, 0);
}
