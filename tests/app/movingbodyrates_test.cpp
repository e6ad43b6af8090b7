// The tracking rate the running program sends a mount for a body picked on the chart with the
// context menu's "Mettre à jour la vitesse de poursuite sur l'objet" (a Gemini Pulsar simulated
// on a pseudo-terminal, or INDI's telescope simulator behind an indiserver), against the
// body's motion seen from the site as PyEphem (python3-ephem) computes it at test time: the Moon at several sites and hours (at its
// transit, low over the horizon, a southern site, a mountain), a comet 0.48 AU away, and
// Jupiter, Vesta and the ISS, whose rates the site's parallax changes by less than the last
// digit sent; and the Moon's place the mount receives for a goto from the same menu. Then a
// Pulsar that does not answer, said as such in the running program.
#include "elementbodies.h"
#include "support/indiserverprocess.h"
#include "support/mountsimulatorprocess.h"
#include "support/runningprogram.h"
#include "support/sexagesimal.h"

#include "../vur/pyephem.h"

#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/wiring/artificialsatellitesservice.h"
#include "vur/vur.h"
#include "elements/wiring/elementdatabase.h"
#include "telescope/mount/indimount.h"
#include "telescope/windows/handcontroller.h"
#include "telescope/wiring/mountsession.h"
#include "telescope/wiring/telescopewindows.h"

#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <sstream>

namespace {

using namespace qor;
using test::waitFor;

constexpr double kPi = 3.14159265358979323846;

enum class Kind { Moon, Jupiter, Vesta, Comet, Iss };

struct Site {
    const char *name;
    double latitude, eastLongitude; // degrees
    int altitude;                   // metres
};
const Site kParis{"Paris", 48.8566, 2.3522, 35};
const Site kSydney{"Sydney", -33.8688, 151.2093, 58};
const Site kPicDuMidi{"Pic du Midi", 42.9364, 0.1411, 2877};

// The mount the rates go to.
enum class Mount { Gemini, Indi };

struct RateRow {
    const char *name;
    Kind body;
    Site site;
    int year, month, day, hour, minute, second; // UT
    // The site's parallax changes the body's rate by less than the last digit sent: the rate
    // sent is the one computed from the Earth's centre too.
    bool parallaxNegligible;
    Mount mount = Mount::Gemini;
};

void PrintTo(const RateRow &row, std::ostream *os) { *os << row.name; }

// A comet of 2024 (C/2023 A3's orbit, parabolic): 0.48 AU from the Earth on 14 October 2024.
const test::Body kComet{false, 0, "C/2023 A3",
                        {0.0, 0.0, 0.3914, 1.0, 308.49, 21.56, 139.11, 2460581.24, 2460581.24}, 5.0F, 4.0F, 1};
const test::Body &kVesta = test::kBodies[1];

// The ISS's elements of 15 January 2024.
const char *const kIssName = "ISS (ZARYA)";
const char *const kIssLine1 = "1 25544U 98067A   24015.50000000  .00016717  00000-0  10270-3 0  9992";
const char *const kIssLine2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50125391 43536";

// Degrees as the settings hold them: whole degrees, minutes and seconds.
QString dmsSettings(const char *key, double degrees)
{
    const double a = std::fabs(degrees);
    const int d = int(a), m = int((a - d) * 60.0);
    const double s = (a - d - m / 60.0) * 3600.0;
    return QStringLiteral("%1_d=%2\r\n%1_m=%3\r\n%1_s=%4\r\n").arg(QLatin1String(key)).arg(d).arg(m).arg(s, 0, 'f', 3);
}

// Rates in radians of right ascension and of declination per minute.
struct Rate {
    double ra = 0, dec = 0;
};

// What PyEphem finds: the rates seen from the site and from the Earth's centre, and the
// J2000 place seen from the site (radians).
struct Reference {
    Rate topocentric, geocentric;
    double ra = 0, dec = 0;
};

// PyEphem's rates of the body at the UT Julian day: seen from the site, from a centred
// difference of its places a minute each side (a satellite: over the minute the program
// takes, 30 seconds each side of its middle), each place taken back to J2000; and seen from
// the Earth's centre (astrometric places, a minute each side: PyEphem's places of a comet
// jump by a few tenths of an arcsecond at some instants, which a difference over the hour
// could straddle); and its place seen from the site. `ok` false when PyEphem failed.
Reference pyEphem(const RateRow &row, const vur::ObserverSite &site, double julianDay, bool &ok)
{
    std::ostringstream in;
    in.precision(17);
    in << int(row.body) << ' ' << -site.Longitude << ' ' << site.Latitude << ' ' << site.Altitude << ' '
       << julianDay << '\n';
    const test::Body &b = row.body == Kind::Comet ? kComet : kVesta;
    for (double e : b.elements)
        in << e << ' ';
    in << '\n' << kIssName << '\n' << kIssLine1 << '\n' << kIssLine2 << '\n';
    const std::string script = R"(import ephem, math, sys
kind, lon, lat, alt, jd = sys.stdin.readline().split()
kind, lon, lat, alt, jd = int(kind), float(lon), float(lat), float(alt), float(jd)
M, a, q, e, w, node, inc, T, ep = map(float, sys.stdin.readline().split())
tle = [sys.stdin.readline().strip() for _ in range(3)]
d = 2415020.0
if kind == 0: body = ephem.Moon()
elif kind == 1: body = ephem.Jupiter()
elif kind == 2:
    body = ephem.EllipticalBody()
    body._a, body._e, body._inc, body._om, body._Om, body._M = a, e, inc, w, node, M
    body._epoch_M = ep - d
    body._epoch = '2000/1/1.5'
elif kind == 3:
    body = ephem.ParabolicBody()
    body._q, body._inc, body._om, body._Om = q, inc, w, node
    body._epoch_p = T - d
    body._epoch = '2000/1/1.5'
else: body = ephem.readtle(*tle)
o = ephem.Observer()
o.lon, o.lat, o.elevation, o.pressure = lon, lat, alt, 0
def wrap(x):
    return x - 2 * math.pi if x > math.pi else x + 2 * math.pi if x < -math.pi else x
def topocentric(t):
    o.date = t - d
    body.compute(o)
    p = ephem.Equatorial(ephem.Equatorial(body.ra, body.dec, epoch=o.date), epoch=ephem.J2000)
    return float(p.ra), float(p.dec)
def geocentric(t):
    body.compute(t - d)
    return float(body.a_ra), float(body.a_dec)
def rate(place, middle, half):
    r1, d1 = place(middle - half)
    r2, d2 = place(middle + half)
    minutes = 2 * half * 1440.0
    return wrap(r2 - r1) / minutes, (d2 - d1) / minutes
if kind == 4:
    topo = rate(topocentric, jd + 0.5 / 1440, 0.5 / 1440)
    geo = (0.0, 0.0)
else:
    topo = rate(topocentric, jd, 1.0 / 1440)
    geo = rate(geocentric, jd, 1.0 / 1440)
print('%.12e %.12e %.12e %.12e %.12f %.12f' % (topo + geo + topocentric(jd)))
)";
    std::istringstream out(test::runPyEphem(script, in.str(), ok));
    Reference r;
    if (!(out >> r.topocentric.ra >> r.topocentric.dec >> r.geocentric.ra >> r.geocentric.dec >> r.ra >> r.dec))
        ok = false;
    return r;
}

class MovingBodyRates : public test::RunningProgram, public ::testing::WithParamInterface<RateRow> {
public:
    void SetUp() override
    {
        if (!test::pythonWithEphem())
            GTEST_SKIP() << "python3-ephem is not installed";
        if (GetParam().mount == Mount::Indi) {
            server = std::make_unique<test::IndiServerProcess>(QStringList{QStringLiteral("indi_simulator_telescope")});
            if (!server->installed)
                GTEST_SKIP() << "indiserver is not installed";
            ASSERT_TRUE(server->running) << "indiserver did not start";
        } else {
            sim = std::make_unique<test::MountSimulatorProcess>(simulatorArguments());
            ASSERT_FALSE(sim->path().isEmpty());
        }
        ASSERT_TRUE(dir.isValid());
        const QDir folder(dir.path());
        test::writeFile(folder.filePath(QStringLiteral("vur.ac")), test::elementFile({kVesta, kComet}));
        if (GetParam().body == Kind::Iss) {
            if (std::system("/usr/bin/python3 -c 'import sgp4, erfa' >/dev/null 2>&1") != 0)
                GTEST_SKIP() << "python3-sgp4 or python3-erfa is not installed";
            test::writeFile(folder.filePath(QStringLiteral("station.tle")),
                            QByteArray(kIssName) + "\r\n" + kIssLine1 + "\r\n" + kIssLine2 + "\r\n");
            test::writeFile(folder.filePath(QStringLiteral("vur.sat")),
                            "1 " + folder.filePath(QStringLiteral("station.tle")).toUtf8() + "\r\n");
            ASSERT_TRUE(QFile::copy(test::sourceDir() + QStringLiteral("/tools/ephem/qor_ephem.py"),
                                    folder.filePath(QStringLiteral("qor_ephem.py"))));
            // The program runs "python3" from the path: Debian's, which has SGP4.
            qputenv("PATH", "/usr/bin:" + qgetenv("PATH"));
        }
        RunningProgram::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The hand controller first, then the link, as a user opens them.
        app->services()->telescopeWindows().handController();
        app->services()->mount().connectMount();
        ASSERT_TRUE(waitFor([&] { return app->services()->mount().connected(); }, 20000));
    }
    virtual QStringList simulatorArguments() const { return {QStringLiteral("--family"), QStringLiteral("gemini")}; }
    QString extraSettings() const override
    {
        const RateRow &r = GetParam();
        return dmsSettings("Latitude", r.site.latitude) + dmsSettings("Longitude", r.site.eastLongitude) +
               QStringLiteral("Latitude_south=%1\r\nLongitude_east=%2\r\nAltitude=%3\r\n")
                   .arg(r.site.latitude < 0 ? 1 : 0)
                   .arg(r.site.eastLongitude > 0 ? 1 : 0)
                   .arg(r.site.altitude) +
               QStringLiteral("Date_day=%1\r\nDate_month=%2\r\nDate_year=%3\r\nDate_hours=%4\r\nDate_minutes=%5\r\n"
                              "Date_seconds=%6\r\n")
                   .arg(r.day)
                   .arg(r.month)
                   .arg(r.year)
                   .arg(r.hour)
                   .arg(r.minute)
                   .arg(r.second) +
               QStringLiteral("Delta_gmt=0\r\nSummer_time=0\r\nRefraction_used=0\r\nSolsys_display=1\r\nSolsys_ac=1\r\n"
                              "Solsys_topo=1\r\nSolsys_equinox_date=0\r\nDisplay_artificial_satellites=%1\r\n"
                              "Python_enable=1\r\nThc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\n"
                              "Thc_auto_connect=0\r\n")
                   .arg(r.body == Kind::Iss ? 1 : 0) +
               (r.mount == Mount::Indi
                    ? QStringLiteral("Telescope_type=2\r\nAscom_scope_driver_id=127.0.0.1:%1/Telescope Simulator\r\n")
                          .arg(server->port)
                    : QStringLiteral("Telescope_type=1\r\nLx200_type=4\r\nLx200_com_device=%1\r\n").arg(sim->path()));
    }

    // The body's place as the chart holds it (radians), once the chart has it.
    std::optional<std::pair<double, double>> place()
    {
        switch (GetParam().body) {
        case Kind::Moon:
        case Kind::Jupiter: {
            const chart::SolarSystemPositions &s = app->services()->solarSystem().solsys().positions();
            const int i = GetParam().body == Kind::Moon ? 9 : 4;
            return std::pair<double, double>{s.RightAscension[i], s.Declination[i]};
        }
        case Kind::Vesta:
        case Kind::Comet: {
            const QString name = QString::fromLatin1(GetParam().body == Kind::Comet ? kComet.name : kVesta.name);
            for (const chart::AsteroidCometPlace &p : mouse().asteroidsComets)
                if (p.Name == name)
                    return std::pair<double, double>{p.RightAscension, p.Declination};
            return std::nullopt;
        }
        case Kind::Iss: {
            const chart::SatellitePositionTable &t = app->services()->satellites().satellites().table();
            if (!waitFor([&] { return t.count() > 0; }, 15000))
                return std::nullopt;
            return std::pair<double, double>{t.entries[0].RA, t.entries[0].DE};
        }
        }
        return std::nullopt;
    }

    // The chart centred on the body on a 10-degree field; the body's pixel.
    std::optional<QPoint> bodyPixel()
    {
        auto p = place();
        if (!p)
            return std::nullopt;
        const chart::ChartView &v = engine().view();
        const float field = float(10.0 * kPi / 180.0);
        engine().SetView(float(p->first), float(p->second), field * v.FieldWidth / v.FieldHeight, field);
        drawn();
        // A satellite's table comes from the script after the drawing: its place once there.
        if (GetParam().body == Kind::Iss)
            waitFor([&] { return app->services()->satellites().satellites().table().count() > 0; }, 15000);
        p = place();
        if (!p)
            return std::nullopt;
        const chart::PlanePoint plane =
            chart::ViewProjection(engine().view(), vur::SkyRefraction{}).toPlane(p->first, p->second);
        const QPointF pixels = picturePixels(engine().view().pictureX(plane.x), engine().view().pictureY(plane.y));
        return QPoint(int(std::floor(pixels.x())), int(std::floor(pixels.y())));
    }

    // The entry of the chart's context menu opened over the body; false when the body is not
    // on the chart.
    bool contextEntry(const char *entry)
    {
        const std::optional<QPoint> at = bodyPixel();
        if (!at)
            return false;
        {
            test::ModalCloser closer;
            QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, *at);
            closer.closeNow();
        }
        w->entry(QString::fromLatin1(entry))->trigger();
        return true;
    }

    // The INDI mount's TELESCOPE_TRACK_RATE as the simulator last reported it.
    std::optional<std::pair<double, double>> indiTrackRate()
    {
        const telescope::IndiMount &indi = app->services()->mount().indi();
        const telescope::IndiProperty *p = indi.property(indi.mountDevice(), QStringLiteral("TELESCOPE_TRACK_RATE"));
        const auto ra = p ? p->number(QStringLiteral("TRACK_RATE_RA")) : std::nullopt;
        const auto de = p ? p->number(QStringLiteral("TRACK_RATE_DE")) : std::nullopt;
        if (!ra || !de)
            return std::nullopt;
        return std::pair<double, double>{*ra, *de};
    }

    // The rate asked on the chart's context menu over the body, answered Yes: what the mount
    // received, in radians per minute (nothing when it received none), with the command's
    // text (the Gemini's ":YSZ" command, or INDI's two numbers) and the boxes that followed
    // the question.
    std::optional<Rate> askRate(QString &sent, QStringList &said)
    {
        sink.clear();
        const int before = sim ? int(sim->received().size()) : 0;
        const auto indiBefore = server ? indiTrackRate() : std::nullopt;
        sink.presetAnswer(core::Yes);
        if (!contextEntry("PopupSetTrackingRateMenuItem(0)")) {
            ADD_FAILURE() << "the body is not on the chart";
            return std::nullopt;
        }
        telescope::TrackingRateRequest &request = app->services()->telescopeWindows().trackingRate();
        EXPECT_TRUE(waitFor([&] { return !request.waiting(); }, 10000));
        const QString title = app->texts().text(8666);
        bool asked = false;
        for (const auto &b : sink.boxes()) {
            if (b.title == title)
                asked = true;
            else
                said << b.text;
        }
        EXPECT_TRUE(asked) << "no question was asked";
        if (server) {
            // The simulator reports the rates it took: seconds of arc per second, the right
            // ascension as the mount's own rate (the sidereal rate less the body's motion).
            std::optional<std::pair<double, double>> now;
            waitFor([&] { return (now = indiTrackRate()) && now != indiBefore; }, 10000);
            if (!now || now == indiBefore)
                return std::nullopt;
            sent = QStringLiteral("TRACK_RATE_RA %1, TRACK_RATE_DE %2").arg(now->first, 0, 'g', 12).arg(now->second, 0, 'g', 12);
            const double arcsecond = kPi / 180.0 / 3600.0;
            // 1" per second is 1 degree per hour; the sidereal rate as the INDI layer counts it.
            return Rate{(15.041067 - now->first) * 3600.0 * arcsecond / 60.0, now->second * 3600.0 * arcsecond / 60.0};
        }
        for (const QString &c : sim->received().mid(before))
            if (c.startsWith(QLatin1String(":YSZ")))
                sent = c;
        static const QRegularExpression command(QStringLiteral("^:YSZ([+-]\\d\\.\\d{7}),([+-]\\d\\.\\d{7})#$"));
        const QRegularExpressionMatch m = command.match(sent);
        if (!m.hasMatch())
            return std::nullopt;
        return Rate{m.captured(1).toDouble(), m.captured(2).toDouble()};
    }

    std::unique_ptr<test::IndiServerProcess> server;
    std::unique_ptr<test::MountSimulatorProcess> sim;
};

TEST_P(MovingBodyRates, TheRateSentIsTheMotionSeenFromTheSite)
{
    const RateRow &row = GetParam();
    bool ok = false;
    const Reference ref = pyEphem(row, app->site(), vur::Date2JulianDay(app->instant().Date), ok);
    ASSERT_TRUE(ok) << "PyEphem failed";
    const Rate &topocentric = ref.topocentric, &geocentric = ref.geocentric;
    QString sent;
    QStringList said;
    const std::optional<Rate> received = askRate(sent, said);
    ASSERT_TRUE(received) << "sent: " << sent.toStdString();
    // The Gemini says the controller took the rates; INDI's mount reports them as above.
    EXPECT_EQ(said.join(QLatin1Char('|')).toStdString(),
              row.mount == Mount::Gemini ? app->texts().text(8658).toStdString() : std::string());
    const Rate got = *received;
    // Within 0.2 % of the motion seen from the site, plus 1.5e-7 rad/min: the last digit sent
    // and the difference over the hour, whose curvature (the site's turn) takes up to 1.4e-7
    // rad/min from the Moon's rate at its transit. From the Earth's centre the Moon's rate is
    // 30 to 50 % off near the meridian, the comet's 0.7 % in right ascension and 4 % in
    // declination at its transit.
    // INDI's numbers carry more digits: 1e-8 rad/min there.
    const double digit = row.mount == Mount::Indi ? 1e-8 : 1.5e-7;
    const double raTolerance = 0.002 * std::fabs(topocentric.ra) + digit;
    const double decTolerance = 0.002 * std::fabs(topocentric.dec) + digit;
    EXPECT_NEAR(got.ra, topocentric.ra, raTolerance)
        << "right ascension " << sent.toStdString() << " against " << topocentric.ra << " seen from the site, "
        << geocentric.ra << " from the Earth's centre";
    EXPECT_NEAR(got.dec, topocentric.dec, decTolerance)
        << "declination " << sent.toStdString() << " against " << topocentric.dec << " seen from the site, "
        << geocentric.dec << " from the Earth's centre";
    if (row.parallaxNegligible && row.body != Kind::Iss) {
        // As from the Earth's centre: within the last digit sent and its rounding.
        EXPECT_NEAR(got.ra, geocentric.ra, digit) << sent.toStdString();
        EXPECT_NEAR(got.dec, geocentric.dec, digit) << sent.toStdString();
    }
}

// The Moon at several sites and hours.
const RateRow kMoonRows[] = {
    {"MoonParisEvening", Kind::Moon, kParis, 2024, 10, 14, 19, 0, 0, false},
    {"MoonParisTransit", Kind::Moon, kParis, 2024, 1, 18, 18, 11, 32, false},
    {"MoonParisLowInTheWest", Kind::Moon, kParis, 2024, 1, 19, 1, 10, 0, false},
    {"MoonSydneyTransit", Kind::Moon, kSydney, 2024, 3, 20, 10, 47, 7, false},
    {"MoonPicDuMidiRising", Kind::Moon, kPicDuMidi, 2024, 6, 20, 19, 30, 0, false},
};

std::string rowName(const ::testing::TestParamInfo<RateRow> &i) { return i.param.name; }

INSTANTIATE_TEST_SUITE_P(TheMoon, MovingBodyRates, ::testing::ValuesIn(kMoonRows), rowName);
INSTANTIATE_TEST_SUITE_P(
    SitesAndBodies, MovingBodyRates,
    ::testing::Values(RateRow{"CometParisTransit", Kind::Comet, kParis, 2024, 10, 14, 13, 0, 0, false},
                      RateRow{"CometParisLowInTheWest", Kind::Comet, kParis, 2024, 10, 14, 19, 0, 0, false},
                      RateRow{"JupiterParis", Kind::Jupiter, kParis, 2024, 1, 15, 21, 0, 0, true},
                      RateRow{"VestaParis", Kind::Vesta, kParis, 2024, 1, 15, 21, 0, 0, true},
                      RateRow{"IssParis", Kind::Iss, kParis, 2024, 1, 15, 21, 0, 0, true},
                      RateRow{"MoonParisTransitIndi", Kind::Moon, kParis, 2024, 1, 18, 18, 11, 32, false, Mount::Indi},
                      RateRow{"MoonSydneyTransitIndi", Kind::Moon, kSydney, 2024, 3, 20, 10, 47, 7, false, Mount::Indi},
                      RateRow{"CometParisTransitIndi", Kind::Comet, kParis, 2024, 10, 14, 13, 0, 0, false, Mount::Indi},
                      RateRow{"JupiterParisIndi", Kind::Jupiter, kParis, 2024, 1, 15, 21, 0, 0, false, Mount::Indi}),
    rowName);

class MoonGotoPlaces : public MovingBodyRates {};

// A goto on the Moon from the same menu: the mount receives the place the site sees (the
// J2000 coordinates sent as they are), within a minute of arc of PyEphem's; the Moon's
// parallax is up to a degree.
TEST_P(MoonGotoPlaces, AreSeenFromTheSite)
{
    const RateRow &row = GetParam();
    bool ok = false;
    const Reference ref = pyEphem(row, app->site(), vur::Date2JulianDay(app->instant().Date), ok);
    ASSERT_TRUE(ok) << "PyEphem failed";
    app->params().set(core::IntKey::Thc_send_J2000, 1);
    const int before = int(sim->received().size());
    sink.presetAnswer(core::Yes); // Thc_confirm_cs
    ASSERT_TRUE(contextEntry("PopupSlewToObjectMenuItem"));
    ASSERT_TRUE(waitFor([&] { return sim->received().mid(before).contains(QStringLiteral(":MS#")); }, 8000))
        << sim->received().mid(before).join(QLatin1Char(' ')).toStdString();
    sink.dropAnswers();
    QString ra, de;
    for (const QString &c : sim->received().mid(before)) {
        if (c.startsWith(QLatin1String(":Sr")))
            ra = c.mid(3);
        else if (c.startsWith(QLatin1String(":Sd")))
            de = c.mid(3);
    }
    const double distance = vur::AngularDistance(test::Sexagesimal(ra, true) * kPi / 180.0,
                                                 test::Sexagesimal(de, false) * kPi / 180.0, ref.ra, ref.dec);
    EXPECT_LT(distance * 180.0 / kPi * 60.0, 1.0) << ":Sr" << ra.toStdString() << " :Sd" << de.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TheMoon, MoonGotoPlaces, ::testing::ValuesIn(kMoonRows), rowName);

// A Pulsar that never answers the rate command, asked from the chart's context menu, and
// its park button on the hand controller, clicked: each time the program says that the
// controller does not answer.
class SilentPulsar : public MovingBodyRates {
public:
    QStringList simulatorArguments() const override
    {
        return {QStringLiteral("--family"), QStringLiteral("gemini"), QStringLiteral("--answer"),
                QStringLiteral("YSZ*="), QStringLiteral("--answer"), QStringLiteral("YGk=")};
    }
};

TEST_P(SilentPulsar, IsSaidNotToAnswer)
{
    QString sent;
    QStringList said;
    EXPECT_TRUE(askRate(sent, said)) << sent.toStdString();
    EXPECT_EQ(said.join(QLatin1Char('|')).toStdString(), app->texts().text(8659).toStdString());

    telescope::HandController &hand = app->services()->telescopeWindows().handController();
    hand.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hand));
    auto *park = hand.findChild<QPushButton *>(QStringLiteral("cmdParkUnpark"));
    ASSERT_NE(park, nullptr);
    ASSERT_TRUE(park->isVisible() && park->isEnabled());
    sink.clear();
    const int before = int(sim->received().size());
    QTest::mouseClick(park, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !hand.busyFlow(); }, 10000));
    EXPECT_TRUE(sim->received().mid(before).contains(QStringLiteral(":YGk#")));
    QStringList boxes;
    for (const auto &b : sink.boxes())
        boxes << b.text;
    EXPECT_EQ(boxes.join(QLatin1Char('|')).toStdString(), app->texts().text(8659).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Paris, SilentPulsar, ::testing::Values(kMoonRows[0]), rowName);

} // namespace
