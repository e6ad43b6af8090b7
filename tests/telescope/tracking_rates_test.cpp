// Custom tracking rates for moving bodies: the rate texts of both interfaces, the wrap at
// 0 h, the Moon's and the asteroids' and comets' rates seen from the site against PyEphem run
// at test time, and the request flow against the Gemini simulator (confirmation, ":YSZ"
// bytes, the controller's answer reported).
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
#include <vector>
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

// The site of a row: latitude and east longitude in degrees, height in metres.
struct RateSite {
    double latitude, eastLongitude;
    int altitude;
};

vur::ObserverSite observerSite(const RateSite &s)
{
    vur::ObserverSite site;
    site.Latitude = s.latitude * kPi / 180;
    site.Longitude = -s.eastLongitude * kPi / 180;
    site.Altitude = std::int16_t(s.altitude);
    return site;
}

// PyEphem's places of a body seen from the site (pressure 0: no refraction) at the UT Julian
// days given, J2000 or apparent of date; `body` (Python) makes the body `b`.
std::vector<std::pair<double, double>> pyEphemSitePlaces(const std::string &body, const RateSite &site,
                                                         const std::vector<double> &days, bool &ok,
                                                         bool ofDate = false)
{
    std::ostringstream input;
    input.precision(17);
    input << site.latitude << ' ' << site.eastLongitude << ' ' << site.altitude << '\n';
    for (double jd : days)
        input << jd << '\n';
    const std::string script = "import ephem, math, sys\n" + body +
                               "lat, lon, alt = map(float, sys.stdin.readline().split())\n"
                               "o = ephem.Observer()\n"
                               "o.lat, o.lon, o.elevation, o.pressure = math.radians(lat), math.radians(lon), alt, 0\n"
                               "for line in sys.stdin:\n"
                               "    o.date = float(line) - 2415020.0\n"
                               "    b.compute(o)\n"
                               "    p = ephem.Equatorial(b.ra, b.dec, epoch=o.date)\n" +
                               std::string(ofDate ? "" : "    p = ephem.Equatorial(p, epoch=ephem.J2000)\n") +
                               "    print('%.12f %.12f' % (float(p.ra), float(p.dec)))\n";
    std::istringstream out(test::runPyEphem(script, input.str(), ok));
    std::vector<std::pair<double, double>> places(days.size());
    for (auto &p : places)
        if (!(out >> p.first >> p.second))
            ok = false;
    return places;
}

// The motion per hour PyEphem finds from the site, by a centred difference a minute each side
// of julianDay (PyEphem's places of a comet jump by tenths of an arcsecond at some instants,
// which a difference over the hour could straddle).
void pyEphemSiteMotion(const std::string &body, const RateSite &site, double julianDay, double &dRa, double &dDec,
                       bool &ok, bool ofDate = false)
{
    const std::vector<std::pair<double, double>> p =
        pyEphemSitePlaces(body, site, {julianDay - 1.0 / 1440, julianDay + 1.0 / 1440}, ok, ofDate);
    BodyMotionPerHour({BodyPositions::Kind::Moving, p[0].first, p[0].second, p[1].first, p[1].second, 30.0}, dRa,
                      dDec);
}

// The Moon's two places made topocentric from its geocentric ones (PyEphem's, with its
// distance), in both frames of the places, give the motion PyEphem finds from the site in that
// frame, at several sites and hours: within 0.5 % of it plus 2e-5 rad per hour, the difference
// over the hour against one over two minutes (the site's turn curves the Moon's motion: its
// parallax, 0.018 rad at most, times the cube of the Earth's turn, 0.2625 rad per hour, times
// the square of the half hour, over 6). From the Earth's centre its rate is 30 to 50 % off
// near the meridian.
TEST(TrackingRates, MoonSeenFromTheSite)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem not installed";
    struct Row {
        const char *name;
        RateSite site;
        double julianDay; // UT
    } rows[] = {
        {"Paris, evening", {48.8566, 2.3522, 35}, 2460598.2916666665},         // 2024-10-14 19:00
        {"Paris, transit", {48.8566, 2.3522, 35}, 2460328.2580092594},         // 2024-01-18 18:11:32
        {"Paris, low in the west", {48.8566, 2.3522, 35}, 2460328.5486111110}, // 2024-01-19 01:10
        {"Sydney, transit", {-33.8688, 151.2093, 58}, 2460389.9493865743},     // 2024-03-20 10:47:07
        {"Pic du Midi, rising", {42.9364, 0.1411, 2877}, 2460482.3125},        // 2024-06-20 19:30
        {"Quito, on the equator", {-0.1807, -78.4678, 2850}, 2460400.1},
        {"Tromso, far north", {69.6492, 18.9553, 10}, 2460310.9},
    };
    // PyEphem's geocentric places and distance (AU): astrometric J2000, and apparent of date.
    const char *geocentric = R"(import ephem, sys
b = ephem.Moon()
for line in sys.stdin:
    b.compute(float(line) - 2415020.0)
    print('%.12f %.12f %.12f %.12f %.12f' % (b.a_ra, b.a_dec, b.g_ra, b.g_dec, b.earth_distance))
)";
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        std::ostringstream days;
        days.precision(17);
        days << r.julianDay - 1.0 / 48 << '\n' << r.julianDay + 1.0 / 48 << '\n';
        bool ok = false;
        std::istringstream out(test::runPyEphem(geocentric, days.str(), ok));
        ASSERT_TRUE(ok);
        struct Place {
            double ra, dec, raOfDate, decOfDate, distance;
        } at[2];
        for (Place &p : at)
            ASSERT_TRUE(out >> p.ra >> p.dec >> p.raOfDate >> p.decOfDate >> p.distance);
        for (const bool ofDate : {false, true}) {
            SCOPED_TRACE(ofDate ? "places of date" : "J2000 places");
            double refRa = 0, refDec = 0;
            pyEphemSiteMotion("b = ephem.Moon()\n", r.site, r.julianDay, refRa, refDec, ok, ofDate);
            ASSERT_TRUE(ok);
            const GeocentricPlace place = [&](double t, double &ra, double &dec, double &distance) {
                const Place &p = at[t < r.julianDay ? 0 : 1];
                ra = ofDate ? p.raOfDate : p.ra;
                dec = ofDate ? p.decOfDate : p.dec;
                distance = p.distance;
                return true;
            };
            const BodyPositions p = SiteBodyPositions(place, r.julianDay, observerSite(r.site), ofDate);
            ASSERT_EQ(p.kind, BodyPositions::Kind::Moving);
            double dRa = 0, dDec = 0;
            BodyMotionPerHour(p, dRa, dDec);
            EXPECT_NEAR(dRa, refRa, 0.005 * std::fabs(refRa) + 2e-5);
            EXPECT_NEAR(dDec, refDec, 0.005 * std::fabs(refDec) + 2e-5);
        }
    }
}

TEST(TrackingRates, APlaceThatCannotBeComputedFails)
{
    const GeocentricPlace failing = [](double, double &, double &, double &) { return false; };
    EXPECT_EQ(SiteBodyPositions(failing, 2460400.5, vur::ObserverSite{}, false).kind, BodyPositions::Kind::Failed);
    EXPECT_EQ(SiteBodyPositions(nullptr, 2460400.5, vur::ObserverSite{}, false).kind, BodyPositions::Kind::Failed);
}

// Asteroids and comets: the program's motion over the hour against PyEphem's motion seen from
// the site at the chart instant. Tolerance 1.5e-6 rad per hour (0.3" per hour): the library's
// places are floats (about 4e-7 rad each near 2 pi). From the Earth's centre the comet 0.48 AU
// away, at its transit, moves 1.5e-5 rad per hour differently in right ascension.
TEST(TrackingRates, AsteroidRatesAgreeWithPyEphem)
{
    if (!test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem not installed";
    struct Row {
        const char *name;
        bool asteroid;
        double elements[9]; // M, a, q, e, peri, node, incl (degrees, AU), T, epoch (Julian days)
        double jd;          // UT
    } rows[] = {
        {"Ceres-like", true, {188.7, 2.766, 0, 0.0794, 73.27, 80.25, 10.588, 0, 2460000.5}, 2460400.5},
        {"Mars-crosser", true, {300.0, 1.9, 0, 0.35, 31.4, 88.0, 22.2, 0, 2460000.5}, 2460610.25},
        {"Near-Earth", true, {150.0, 1.458, 0, 0.2229, 178.8, 304.3, 10.83, 0, 2460000.5}, 2460100.75},
        {"Trojan", true, {45.0, 5.2, 0, 0.09, 150.0, 300.0, 28.0, 0, 2460000.5}, 2459800.5},
        // C/2023 A3's orbit, parabolic, 0.48 AU away: at its transit at Paris (2024-10-14
        // 13:00 UT), and low in the west (19:00 UT).
        {"Comet at its transit", false, {0, 0, 0.3914, 1.0, 308.49, 21.56, 139.11, 2460581.24, 2460581.24},
         2460598.0416666665},
        {"Comet low in the west", false, {0, 0, 0.3914, 1.0, 308.49, 21.56, 139.11, 2460581.24, 2460581.24},
         2460598.2916666665},
    };
    const RateSite paris{48.8566, 2.3522, 35};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const double *e = r.elements;
        std::ostringstream body;
        body.precision(15);
        if (r.asteroid)
            body << "b = ephem.EllipticalBody()\n"
                 << "b._a, b._e, b._inc, b._om, b._Om, b._M = " << e[1] << ", " << e[3] << ", " << e[6] << ", " << e[4]
                 << ", " << e[5] << ", " << e[0] << "\n"
                 << "b._epoch_M = " << e[8] - 2415020.0 << "\n";
        else
            body << "b = ephem.ParabolicBody()\n"
                 << "b._q, b._inc, b._om, b._Om = " << e[2] << ", " << e[6] << ", " << e[4] << ", " << e[5] << "\n"
                 << "b._epoch_p = " << e[7] - 2415020.0 << "\n";
        body << "b._epoch = '2000/1/1.5'\n";
        bool ok = false;
        double refRa = 0, refDec = 0;
        pyEphemSiteMotion(body.str(), paris, r.jd, refRa, refDec, ok);
        ASSERT_TRUE(ok);
        const std::vector<std::pair<double, double>> ref = pyEphemSitePlaces(body.str(), paris, {r.jd - 1.0 / 48}, ok);
        ASSERT_TRUE(ok);
        vur::OrbitalElements el;
        vur::SetElementBlock(el, r.elements);
        const BodyPositions p = AsteroidCometPositions(1, r.asteroid ? 1 : 0, el, -1000.0F, -1000.0F, 0, r.jd,
                                                       observerSite(paris), "");
        ASSERT_EQ(p.kind, BodyPositions::Kind::Moving);
        EXPECT_EQ(p.perHour, 1.0);
        double dRa = 0, dDec = 0;
        BodyMotionPerHour(p, dRa, dDec);
        EXPECT_GT(std::hypot(refRa, refDec), 2e-5) << "a motion too small to check";
        EXPECT_NEAR(dRa, refRa, 1.5e-6);
        EXPECT_NEAR(dDec, refDec, 1.5e-6);
        // The place itself, within the light time and aberration PyEphem's carry.
        EXPECT_LT(vur::AngularDistance(p.ra1, p.dec1, ref[0].first, ref[0].second), 60 * kPi / 180 / 3600);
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
