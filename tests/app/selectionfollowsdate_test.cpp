// The selected moving body of the running program follows every road that changes the chart's
// date, time or site: the command socket's "setdatetime", "/ow" and site commands, the date
// step key and the tool bar's step button, the PC clock key, a place of the user's list by its
// key, the options dialog's date fields and its GPS readings (a receiver on a pseudo-terminal),
// the Moon-phase calendar's days. After each, the socket's getselectedra/getselectedde, the
// side panel's name, right ascension, declination and altitude, and the identification marker
// stand at the body's place for the chart's new instant and site. A date or a place the socket
// sends while the options dialog is open is kept by the dialog's OK or Apply, unless the user
// typed another one in it.
//
// The places come from PyEphem (python3-ephem, run at test time): the Sun, the Moon, a planet,
// an asteroid and a comet of the element table, Jupiter's Europa and Saturn's Titan (PyEphem
// puts a satellite at its planet's right ascension plus the satellite's eastward offset on the
// sky: the offset is divided by cos(declination) to give the satellite's right ascension).
// PyEphem's astrometric place is the geocentre's: it is seen from the site (ERFA's WGS-84
// site turned to the GCRS) at the body's distance, as the chart shows the topocentric sky.
// The ISS's place is SGP4's (python3-sgp4, the reference implementation of the two-line
// elements' theory) for the same element file, taken from the Earth-fixed frame to the GCRS by
// ERFA's IAU 2006/2000A matrices: PyEphem's own propagation of two-line elements stands tens
// of metres from SGP4's (27" at 420 km) and its astrometric place keeps the nutation (up to
// 14"), so it is held to a wider bound, within the weeks about the elements' epoch where it
// takes them.
//
// An artificial satellite gone from the positions keeps its place and says so until it comes
// back; a selected meteor-shower radiant stands where the chart draws it at each new date.
#include "elementbodies.h"
#include "support/runningprogram.h"
#include "support/sexagesimal.h"

#include "../elements/elementstestpeers.h"
#include "../vur/pyephem.h"

#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/view/chartmarkers.h"
#include "chart/wiring/artificialsatellitesservice.h"
#include "chart/wiring/solarsystemservice.h"
#include "chart/windows/sidepanel.h"
#include "elements/wiring/elementdatabase.h"
#include "vur/vur.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include <pty.h>
#include <unistd.h>

namespace {

using namespace qor;
using test::waitFor;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// What is selected.
enum class Kind {
    Body,      // the Sun, the Moon or a planet (`body`: its number, 0 Sun .. 9 Moon)
    Element,   // a record of the element table (`body`: its row of test::kBodies)
    Moon,      // a natural satellite (`body`: its planet)
    Satellite, // an artificial satellite of the displayed element file
};

struct Target {
    const char *id;      // the row's name
    const char *name;    // the name the side panel shows
    Kind kind;
    int body;
    const char *ephem;   // PyEphem's class of the body (and of a satellite's planet)
    double tolerance;    // arcseconds between the selection and the reference
    const char *start;   // the chart's instant when the body is selected ("dd/mm/yyyy hh:mm:ss" UT)
};

void PrintTo(const Target &t, std::ostream *out) { *out << t.id; }

// The ISS: seen from Paris 24 degrees up; 30 s later 6.6 degrees away.
const Target kStation{"ISS", "ISS (ZARYA)", Kind::Satellite, 0, nullptr, 10.0, "15/01/2024 16:44:00"};

// The ISS's elements (epoch 2024-01-15 12:00 UT), the file the program displays and the
// reference reads.
const char kStationElements[] = "ISS (ZARYA)\r\n"
                                "1 25544U 98067A   24015.50000000  .00016717  00000-0  10270-3 0  9992\r\n"
                                "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50125391 43536\r\n";

// The reference's place: astrometric topocentric J2000 (degrees) and airless altitude
// (degrees); for the ISS, PyEphem's place besides (NaN beyond the weeks about the elements'
// epoch, where PyEphem refuses them).
struct Place {
    double ra = 0, de = 0, altitude = 0;
    double pyephemRa = 0, pyephemDe = 0;
};

// A GPS receiver on a pseudo-terminal: the program reads the far end.
struct Pty {
    int master = -1, slave = -1;
    QString path;
    Pty()
    {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~Pty()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    void write(const QByteArray &b) { (void)!::write(master, b.constData(), size_t(b.size())); }
};

// An NMEA sentence with its checksum and line end.
QByteArray sentence(const QByteArray &body)
{
    unsigned char sum = 0;
    for (char c : body)
        sum ^= static_cast<unsigned char>(c);
    return "$" + body + "*" + QByteArray::number(sum, 16).toUpper().rightJustified(2, '0') + "\r\n";
}

// A fix at Munich on 23 March 2024 at 12:35:19 UT.
const QByteArray kFix = sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230324,003.1,W")
                        + sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

// Degrees between two places given in degrees.
double separation(double ra1, double de1, double ra2, double de2)
{
    const double c = std::sin(de1 * kDeg) * std::sin(de2 * kDeg)
                     + std::cos(de1 * kDeg) * std::cos(de2 * kDeg) * std::cos((ra1 - ra2) * kDeg);
    return std::acos(std::clamp(c, -1.0, 1.0)) / kDeg;
}

// The reference for every kind: one line "lon lat alt jd" (degrees east and north, metres, UT
// Julian day), one line "kind what".
const char kReferenceScript[] = R"(import ephem, erfa, math, sys
import numpy as np
lon, lat, alt, jd = map(float, sys.stdin.readline().split())
kind, what = sys.stdin.readline().rstrip('\n').split(' ', 1)
o = ephem.Observer()
o.lon, o.lat, o.elevation, o.pressure = str(lon), str(lat), alt, 0
o.date = jd - 2415020.0
u1, u2 = 2400000.5, jd - 2400000.5
t1, t2 = erfa.taitt(*erfa.utctai(u1, u2))
# The GCRS to Earth-fixed rotation (UT1 = UTC, no polar motion) and the site on the WGS-84
# ellipsoid (metres, Earth-fixed).
c2t = erfa.c2t06a(t1, t2, u1, u2, 0.0, 0.0)
site = np.array(erfa.gd2gc(1, math.radians(lon), math.radians(lat), alt))
def direction(v):
    return math.atan2(v[1], v[0]) % (2 * math.pi), math.atan2(v[2], math.hypot(v[0], v[1]))
def topocentric(ra, de, au):
    # PyEphem's astrometric place is the geocentre's: seen from the site at the body's distance.
    body = au * erfa.DAU * np.array([math.cos(de) * math.cos(ra), math.cos(de) * math.sin(ra), math.sin(de)])
    return direction(body - c2t.T @ site)
def altitude(ra, de):
    f = ephem.FixedBody()
    f._ra, f._dec, f._epoch = ra, de, ephem.J2000
    f.compute(o)
    return f.alt
pra = pde = 0.0
if kind == 'element':
    m, a, q, e, w, node, i, t, ep = map(float, what.split())
    b = ephem.EllipticalBody()
    b._a, b._e, b._inc, b._om, b._Om, b._M = a, e, i, w, node, m
    b._epoch_M = ep - 2415020.0
    b._epoch = '2000/1/1.5'
    b.compute(o)
    ra, de = topocentric(b.a_ra, b.a_dec, b.earth_distance)
    h = b.alt
elif kind == 'body':
    b = getattr(ephem, what)()
    b.compute(o)
    ra, de = topocentric(b.a_ra, b.a_dec, b.earth_distance)
    h = b.alt
elif kind == 'moon':
    planet, name = what.split()
    p = getattr(ephem, planet)()
    p.compute(o)
    s = getattr(ephem, name)()
    s.compute(o)
    ra = (p.a_ra + math.remainder(s.a_ra - p.a_ra, 2 * math.pi) / math.cos(p.a_dec)) % (2 * math.pi)
    ra, de = topocentric(ra, s.a_dec, p.earth_distance)
    h = altitude(ra, de)
else:
    from sgp4.api import Satrec, WGS72
    lines = [l.rstrip() for l in open(what) if l.strip()]
    e, r, v = Satrec.twoline2rv(lines[1], lines[2], WGS72).sgp4(u1, u2)
    # TEME to the Earth-fixed frame by the mean sidereal time (the elements' own frame), less
    # the site, to the GCRS.
    fixed = erfa.rz(erfa.gmst82(u1, u2), np.identity(3)) @ (np.array(r) * 1000.0)
    ra, de = direction(c2t.T @ (fixed - site))
    h = altitude(ra, de)
    s = ephem.readtle(*lines[0:3])
    try:
        s.compute(o)
        pra, pde = s.a_ra, s.a_dec
    except ValueError:
        # PyEphem keeps to a few weeks about the elements' epoch.
        pra = pde = math.nan
print('%.12f %.12f %.9f %.12f %.12f' % tuple(map(math.degrees, (ra, de, h, pra, pde))))
)";

class SelectionFollowsDate : public test::RunningProgram, public ::testing::WithParamInterface<Target> {
protected:
    void SetUp() override
    {
        if (!test::pythonWithEphem()
            || std::system((std::string(test::pythonWithEphem()) + " -c 'import erfa, numpy, sgp4' >/dev/null 2>&1")
                               .c_str())
                   != 0)
            GTEST_SKIP() << "python3-ephem, python3-erfa, python3-numpy or python3-sgp4 is not installed";
        ASSERT_TRUE(dir.isValid());
        if (GetParam().kind == Kind::Satellite) {
            const QDir folder(dir.path());
            stationFile = folder.filePath(QStringLiteral("station.tle"));
            test::writeFile(stationFile, kStationElements);
            test::writeFile(folder.filePath(QStringLiteral("vur.sat")), "1 " + stationFile.toUtf8() + "\r\n");
            ASSERT_TRUE(QFile::copy(test::sourceDir() + QStringLiteral("/tools/ephem/qor_ephem.py"),
                                    folder.filePath(QStringLiteral("qor_ephem.py"))));
            // The program runs "python3" from the path: Debian's, which has SGP4.
            qputenv("PATH", "/usr/bin:" + qgetenv("PATH"));
        }
        test::writeFile(dir.filePath(QStringLiteral("vur.ac")), test::elementFile());
        // A place of the user's list bound to Ctrl+1.
        test::writeFile(dir.filePath(QStringLiteral("user.loc")), "Jardin,France,43 55 50 N,5 42 47 W,650,gmt+0,1\r\n");
        RunningProgram::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The instant and site of each computation: what the selection is placed for.
        std::function<void()> &computed = engine().hooks.computed;
        computed = [this, follow = computed] {
            computedAt = vur::Date2JulianDay(app->instant().Date);
            computedSite = app->site();
            if (follow)
                follow();
        };
    }
    QString extraSettings() const override
    {
        QString s = QStringLiteral("Longitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                                   "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                                   "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nRefraction_used=0\r\n"
                                   "Date_local_time=0\r\nDate_input_loc=0\r\nTime_display_local_time=0\r\n"
                                   "Display_alt_dms=1\r\nSolsys_display=1\r\nSolsys_ac=1\r\nSolsys_topo=1\r\n"
                                   "Solsys_equinox_date=0\r\nInfo_integrate=1\r\nControl_pannel=1\r\n"
                                   "Identification_target=1\r\n");
        if (GetParam().kind == Kind::Satellite)
            s += QStringLiteral("Display_artificial_satellites=1\r\nPython_enable=1\r\n");
        return s;
    }

    chart::ArtificialSatellites &satellites() { return app->services()->satellites().satellites(); }

    // The selected body's place as the last computation or drawing gave it (radians); the
    // planet's for a natural satellite; -1000 when there is none.
    std::pair<double, double> drawnPlace()
    {
        const Target &t = GetParam();
        switch (t.kind) {
        case Kind::Element:
            for (const chart::AsteroidCometPlace &p : mouse().asteroidsComets)
                if (p.Name == QLatin1String(t.name))
                    return {p.RightAscension, p.Declination};
            break;
        case Kind::Body:
        case Kind::Moon: {
            const chart::SolarSystemPositions &b = app->services()->solarSystem().solsys().positions();
            return {b.RightAscension[std::size_t(t.body)], b.Declination[std::size_t(t.body)]};
        }
        case Kind::Satellite:
            for (const chart::SatellitePosition &p : satellites().table().entries)
                if (p.Name == QLatin1String(t.name))
                    return {p.RA, p.DE};
            break;
        }
        return {-1000, -1000};
    }

    // The satellite's script run for the chart's instant and site has answered.
    void satellitesComputed()
    {
        if (GetParam().kind == Kind::Satellite) {
            ASSERT_TRUE(waitFor([&] { return !satellites().running(); }, 15000)) << "the satellites' script runs on";
        }
    }

    // The body centred on a field of 10 degrees (a natural satellite: its planet on 0.2 degree,
    // where the satellites are drawn), the body double-clicked, then centred with the space
    // bar, which keeps the identification marker on it from then on.
    void selectBody()
    {
        const Target &t = GetParam();
        if (t.start) {
            ASSERT_EQ(socket(QStringLiteral("setdatetime=%1;").arg(QLatin1String(t.start))), QStringLiteral("OK"));
            satellitesComputed();
        }
        if (t.kind == Kind::Satellite) {
            ASSERT_TRUE(waitFor([&] { return satellites().table().count() > 0 && !satellites().running(); }, 15000))
                << "no satellite computed";
        }
        std::pair<double, double> p = drawnPlace();
        ASSERT_GT(p.first, -1000.0) << t.id << " is not drawn";
        const chart::ChartView &v = engine().view();
        const float field = float((t.kind == Kind::Moon ? 0.2 : 10.0) * kDeg);
        engine().SetView(float(p.first), float(p.second), field * v.FieldWidth / v.FieldHeight, field);
        drawn();
        satellitesComputed();
        chart::PlanePoint plane;
        if (t.kind == Kind::Moon) {
            const chart::NaturalSatellitePointTable &moons = app->services()->solarSystem().drawer().naturalSatellites();
            const auto found = std::find_if(moons.entries.begin(), moons.entries.end(), [&](const auto &m) {
                return m.Name == QString::fromUtf8(t.name);
            });
            ASSERT_NE(found, moons.entries.end()) << t.id << " is not drawn";
            plane = {found->X, found->Y};
        } else {
            p = drawnPlace();
            plane = chart::ViewProjection(engine().view(), vur::SkyRefraction{}).toPlane(p.first, p.second);
        }
        const app::ProgramConstants &c = app->constants();
        const QPoint at(int(std::floor(engine().view().pictureX(float(plane.x)) / c.ScreenTwipsPerPixelX)),
                        int(std::floor(engine().view().pictureY(float(plane.y)) / c.ScreenTwipsPerPixelY)));
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        ASSERT_TRUE(cell(2).contains(QString::fromUtf8(t.name))) << cell(2).toStdString();
        w->picMap()->setFocus();
        QTest::keyClick(w->picMap(), Qt::Key_Space);
        drawn();
        satellitesComputed();
    }

    QString cell(int i)
    {
        chart::SidePanel *side = app->services()->sidePanel();
        QLineEdit *e = side ? side->findChild<QLineEdit *>(QStringLiteral("txt_2I(%1)").arg(i)) : nullptr;
        return e ? e->text() : QStringLiteral("<no cell>");
    }

    // A number of the socket's reply "value;OK".
    double number(const QString &request)
    {
        const QString reply = socket(request);
        bool ok = false;
        const double v = reply.section(QLatin1Char(';'), 0, 0).toDouble(&ok);
        EXPECT_TRUE(ok) << request.toStdString() << ": " << reply.toStdString();
        return v;
    }

    // The socket's command that sets the chart's date `days` after its present one.
    QString later(double days)
    {
        vur::DateRecord d;
        vur::JulianDay2Date(chartJulianDay() + days, 1, d);
        return QStringLiteral("setdatetime=%1/%2/%3 %4:%5:%6;")
            .arg(d.Day, 2, 10, QLatin1Char('0'))
            .arg(d.Month, 2, 10, QLatin1Char('0'))
            .arg(d.Year)
            .arg(d.Hour, 2, 10, QLatin1Char('0'))
            .arg(d.Minute, 2, 10, QLatin1Char('0'))
            .arg(int(std::lround(d.Second)), 2, 10, QLatin1Char('0'));
    }

    // The chart's instant (Julian day, UT) as the socket gives it.
    double chartJulianDay()
    {
        static const QRegularExpression re(QStringLiteral("^(\\d+)/(\\d+)/(\\d+) (\\d+):(\\d+):(\\d+)"));
        const QRegularExpressionMatch m = re.match(socket(QStringLiteral("getdatetimeut;")));
        if (!m.hasMatch())
            return 0;
        vur::DateRecord d;
        d.Day = std::int16_t(m.captured(1).toInt());
        d.Month = std::int16_t(m.captured(2).toInt());
        d.Year = std::int16_t(m.captured(3).toInt());
        d.Hour = std::int16_t(m.captured(4).toInt());
        d.Minute = std::int16_t(m.captured(5).toInt());
        d.Second = m.captured(6).toDouble();
        return vur::Date2JulianDay(d);
    }

    // The reference's place of the body for the instant and site of the last computation (the
    // socket's longitude and latitude).
    std::optional<Place> reference()
    {
        const Target &t = GetParam();
        const double lon = number(QStringLiteral("getlongitude;")), lat = number(QStringLiteral("getlatitude;"));
        std::ostringstream in;
        in.precision(17);
        in << lon << ' ' << lat << ' ' << computedSite.Altitude << ' ' << computedAt << '\n';
        switch (t.kind) {
        case Kind::Element:
            in << "element";
            for (double e : test::kBodies[t.body].elements)
                in << ' ' << e;
            break;
        case Kind::Body: in << "body " << t.ephem; break;
        case Kind::Moon: in << "moon " << t.ephem << ' ' << t.id; break;
        case Kind::Satellite: in << "satellite " << stationFile.toStdString(); break;
        }
        in << '\n';
        bool ok = false;
        std::istringstream out(test::runPyEphem(kReferenceScript, in.str(), ok));
        // strtod reads "nan", which a stream does not.
        std::string field[5];
        if (!ok || !(out >> field[0] >> field[1] >> field[2] >> field[3] >> field[4]))
            return std::nullopt;
        Place p;
        for (auto [value, text] : {std::pair{&p.ra, &field[0]}, {&p.de, &field[1]}, {&p.altitude, &field[2]},
                                   {&p.pyephemRa, &field[3]}, {&p.pyephemDe, &field[4]}})
            *value = std::strtod(text->c_str(), nullptr);
        return p;
    }

    // The identification marker's place on the sky (degrees) and the angle of a pixel there.
    std::tuple<double, double, double> markerPlace()
    {
        const chart::ChartMarkers &m = engine().markers();
        const chart::ChartView &v = engine().view();
        const chart::LayerProjection projection = chart::ViewProjection(v, vur::SkyRefraction{});
        auto sky = [&](double x, double y) {
            const chart::SkyPoint s = projection.toSky((x - v.ScreenCentreX) / v.Scale, (v.ScreenCentreY - y) / v.Scale);
            return std::pair<double, double>(s.first / kDeg, s.second / kDeg);
        };
        const auto [ra, de] = sky(m.TargetMarkerX, m.TargetMarkerY);
        const auto [ra1, de1] =
            sky(m.TargetMarkerX + app->constants().ScreenTwipsPerPixelX, m.TargetMarkerY);
        return {ra, de, separation(ra, de, ra1, de1)};
    }

    // The selection, as the socket, the side panel and the marker give it, against the
    // reference; and moved from where it stood before the road (degrees).
    void expectFollows(const char *road, const std::pair<double, double> &before)
    {
        SCOPED_TRACE(road);
        const Target &t = GetParam();
        satellitesComputed();
        const std::optional<Place> ref = reference();
        ASSERT_TRUE(ref) << "the reference failed";
        const double ra = number(QStringLiteral("getselectedra;")) * 15.0, de = number(QStringLiteral("getselectedde;"));
        const double arcsecond = 1.0 / 3600.0;
        EXPECT_LT(separation(ra, de, ref->ra, ref->de) / arcsecond, t.tolerance)
            << "getselectedra/de " << ra / 15.0 << " h " << de << "°, reference " << ref->ra / 15.0 << " h " << ref->de
            << "°";
        if (t.kind == Kind::Satellite && std::isfinite(ref->pyephemRa)) {
            EXPECT_LT(separation(ra, de, ref->pyephemRa, ref->pyephemDe) / arcsecond, 40.0)
                << "getselectedra/de " << ra / 15.0 << " h " << de << "°, PyEphem " << ref->pyephemRa / 15.0 << " h "
                << ref->pyephemDe << "°";
        }
        // The panel writes whole seconds of time and of arc.
        EXPECT_TRUE(cell(2).contains(QString::fromUtf8(t.name))) << "panel name " << cell(2).toStdString();
        const double panelRa = test::Sexagesimal(cell(3), true), panelDe = test::Sexagesimal(cell(4), false);
        const double rounding = std::hypot(7.5 * std::cos(ref->de * kDeg), 0.5);
        EXPECT_LT(separation(panelRa, panelDe, ref->ra, ref->de) / arcsecond, t.tolerance + rounding)
            << "panel " << cell(3).toStdString() << " " << cell(4).toStdString();
        const double altitude = test::Sexagesimal(cell(6), false);
        EXPECT_LT(std::abs(altitude - ref->altitude) / arcsecond, 60.0)
            << "panel altitude " << cell(6).toStdString() << ", reference " << ref->altitude;
        // The identification marker, drawn on the chart drawn anew, within a pixel.
        drawn();
        const auto [markerRa, markerDe, pixel] = markerPlace();
        EXPECT_LT(separation(markerRa, markerDe, ref->ra, ref->de), t.tolerance * arcsecond + 1.5 * pixel)
            << "marker at " << markerRa / 15.0 << " h " << markerDe << "°, reference " << ref->ra / 15.0 << " h "
            << ref->de << "° (a pixel " << pixel / arcsecond << "\")";
        // What the road moved: a selection left behind would be this far off.
        RecordProperty(std::string(road) + " moved (arcmin)",
                       std::to_string(separation(before.first, before.second, ref->ra, ref->de) * 60.0));
        RecordProperty(std::string(road) + " selection from the reference (arcsec)",
                       std::to_string(separation(ra, de, ref->ra, ref->de) / arcsecond));
    }
    std::pair<double, double> selected()
    {
        return {number(QStringLiteral("getselectedra;")) * 15.0, number(QStringLiteral("getselectedde;"))};
    }

    // The options dialog opened from the menu, its GPS port the receiver's line, one of its GPS
    // buttons pressed while the receiver sends its fix, then OK.
    void readGps(const char *button)
    {
        Pty receiver;
        ASSERT_FALSE(receiver.path.isEmpty());
        bool read = false;
        test::whenModal(QStringLiteral("fmOptions"), [&](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("txtGPSComPortNumber"))->setText(receiver.path);
            QTimer feed;
            QObject::connect(&feed, &QTimer::timeout, [&] { receiver.write(kFix); });
            feed.start(100);
            d->findChild<QAbstractButton *>(QString::fromLatin1(button))->click();
            feed.stop();
            read = true;
            d->findChild<QAbstractButton *>(QStringLiteral("cmdOptionsOk"))->click();
        });
        w->entry(QStringLiteral("OptionsMenuItem"))->trigger();
        ASSERT_TRUE(read);
    }

    // The instant and site the last computation was made for.
    double computedAt = 0.0;
    vur::ObserverSite computedSite{};
    // The ISS's element file.
    QString stationFile;
};

} // namespace

TEST_P(SelectionFollowsDate, EveryRoadThatChangesTheDateOrTheSiteMovesTheSelection)
{
    selectBody();
    ASSERT_FALSE(HasFatalFailure());
    struct Road {
        const char *name;
        std::function<void()> go;
    };
    const Road roads[] = {
        {"setdatetime 30 s later", [&] { ASSERT_EQ(socket(later(30.0 / 86400.0)), QStringLiteral("OK")); }},
        {"setdatetime three hours later", [&] { ASSERT_EQ(socket(later(3.0 / 24.0)), QStringLiteral("OK")); }},
        {"tool bar's step button twice",
         [&] {
             action(QStringLiteral("incrPlus"))->trigger();
             action(QStringLiteral("incrPlus"))->trigger();
         }},
        {"setdatetime two days later", [&] { ASSERT_EQ(socket(later(2.0)), QStringLiteral("OK")); }},
        {"setdatetime", [&] { ASSERT_EQ(socket(QStringLiteral("setdatetime=25/01/2024 21:00:00;")), QStringLiteral("OK")); }},
        {"/ow eventTime",
         [&] {
             sendOnly("/ow eventTime=04/02/2024 22:30:00;");
             ASSERT_TRUE(waitFor([&] { return socket(QStringLiteral("getdatetimeut;")).startsWith(QLatin1String("04/02/2024")); }));
         }},
        {"date step key '+'", [&] { QTest::keyClick(w->picMap(), Qt::Key_Plus); }},
        {"setlatitude and setlongitude",
         [&] { ASSERT_EQ(socket(QStringLiteral("setlatitude=-33.9;setlongitude=18.4;")), QStringLiteral("OK")); }},
        {"options dialog's date fields",
         [&] {
             test::ModalCloser closer;
             bool typed = false;
             closer.beforeClose = [&](QWidget *d) {
                 if (d->objectName() != QLatin1String("fmOptions") || typed)
                     return;
                 typed = true;
                 auto *day = d->findChild<QLineEdit *>(QStringLiteral("txtFixedDateDay"));
                 auto *month = d->findChild<QLineEdit *>(QStringLiteral("txtFixedDateMonth"));
                 day->setText(QStringLiteral("14"));
                 month->setText(QStringLiteral("3"));
                 d->findChild<QAbstractButton *>(QStringLiteral("cmdOptionsOk"))->click();
             };
             w->entry(QStringLiteral("OptionsMenuItem"))->trigger();
             ASSERT_TRUE(typed);
         }},
        {"Moon-phase calendar's day",
         [&] {
             w->entry(QStringLiteral("MoonPhasesMenuItem"))->trigger();
             QWidget *moon = nullptr;
             ASSERT_TRUE(waitFor([&] {
                 for (QWidget *t : QApplication::topLevelWidgets())
                     if (t->objectName() == QLatin1String("fmMoonPhases") && t->isVisible())
                         moon = t;
                 return moon != nullptr;
             }));
             QWidget *grid = moon->findChild<QWidget *>(QStringLiteral("picMoonGrid"));
             // The fourth row's second cell (a day of the month shown, not the chart's 14th).
             QTest::mouseDClick(grid, Qt::LeftButton, Qt::NoModifier, QPoint(16 + 56 * 1 + 25, 52 + 72 * 3 + 25));
             moon->close();
         }},
        {"place of the user's list (Ctrl+1)", [&] { QTest::keyClick(w->picMap(), Qt::Key_1, Qt::ControlModifier); }},
        {"GPS position (options)", [&] { readGps("cmdGPSNMEAPosition"); }},
        {"GPS date (options)", [&] { readGps("cmdSetGPSNMEADateAndTime"); }},
        {"PC clock key '='", [&] { QTest::keyClick(w->picMap(), Qt::Key_Equal); }},
    };
    for (const Road &r : roads) {
        const std::pair<double, double> before = selected();
        const double jd = chartJulianDay();
        const double lat = number(QStringLiteral("getlatitude;"));
        // The main window active again, the chart holding the keyboard, as after a user's click
        // (the focus below is what the keys need; activation is only awaited).
        w->activateWindow();
        static_cast<void>(QTest::qWaitForWindowActive(w));
        w->picMap()->setFocus();
        r.go();
        QCoreApplication::processEvents();
        ASSERT_FALSE(HasFatalFailure()) << r.name;
        EXPECT_TRUE(chartJulianDay() != jd || number(QStringLiteral("getlatitude;")) != lat) << r.name << " changed nothing";
        expectFollows(r.name, before);
    }
}

// A date or a place sent on the socket while the options dialog is open is the chart's after
// the dialog's OK (after an Apply too); a date or a place typed in the dialog is the chart's
// after OK whatever the socket sent.
TEST_P(SelectionFollowsDate, WhatTheSocketSendsWhileTheOptionsAreOpenIsKeptByOk)
{
    selectBody();
    ASSERT_FALSE(HasFatalFailure());
    struct Row {
        const char *name;
        const char *sent;       // while the dialog is open
        const char *typed;      // a field of the dialog and its new text, or none
        const char *typedText;
        bool applyFirst;        // Appliquer pressed before the socket's command
        const char *request;    // what the socket reads back after OK
        const char *expected;
    };
    const Row rows[] = {
        {"date, fields untouched", "setdatetime=15/01/2024 03:12:00;", nullptr, nullptr, false, "getdatetimeut;",
         "15/01/2024 03:12:00;OK"},
        {"date, after Apply", "setdatetime=15/01/2024 03:25:00;", nullptr, nullptr, true, "getdatetimeut;",
         "15/01/2024 03:25:00;OK"},
        {"date, a day typed in the dialog", "setdatetime=15/01/2024 03:12:00;", "txtFixedDateDay", "20", false,
         "getdatetimeut;", "20/01/2024 03:00:00;OK"},
        {"place, fields untouched", "setlatitude=45.5;", nullptr, nullptr, false, "getlatitude;", "45.500000;OK"},
        {"place, after Apply", "setlatitude=44.25;", nullptr, nullptr, true, "getlatitude;", "44.250000;OK"},
        {"place, a latitude typed in the dialog", "setlatitude=45.5;", "txtLatD", "40", false, "getlatitude;",
         "40.856667;OK"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(socket(QStringLiteral("setdatetime=15/01/2024 03:00:00;setlatitude=48.856667;")), QStringLiteral("OK"));
        bool done = false;
        test::whenModal(QStringLiteral("fmOptions"), [&](QDialog *d) {
            done = true;
            if (row.typed)
                d->findChild<QLineEdit *>(QString::fromLatin1(row.typed))->setText(QString::fromLatin1(row.typedText));
            if (row.applyFirst)
                d->findChild<QAbstractButton *>(QStringLiteral("cmdOptionsApply"))->click();
            EXPECT_EQ(socket(QString::fromLatin1(row.sent)), QStringLiteral("OK"));
            d->findChild<QAbstractButton *>(QStringLiteral("cmdOptionsOk"))->click();
        });
        const std::pair<double, double> before = selected();
        w->entry(QStringLiteral("OptionsMenuItem"))->trigger();
        ASSERT_TRUE(done);
        EXPECT_EQ(socket(QString::fromLatin1(row.request)).toStdString(), std::string(row.expected));
        expectFollows(row.name, before);
    }
}

// Every kind the chart selects that moves with the date: the Sun, the Moon, a planet, an
// asteroid and a comet of the element table, a satellite of Jupiter and one of Saturn, the
// ISS. Each is held within 2" of its reference (found: 0.9" at most), the ISS within 10" of
// SGP4 (found: 0.05"), the Moon within a minute of arc (the chart's ELP2000-82B stands up to 47"
// from PyEphem's Moon).
INSTANTIATE_TEST_SUITE_P(Bodies, SelectionFollowsDate,
                         ::testing::Values(Target{"Sun", "Soleil", Kind::Body, 0, "Sun", 2.0, nullptr},
                                           Target{"Moon", "Lune", Kind::Body, 9, "Moon", 60.0, nullptr},
                                           Target{"Jupiter", "Jupiter", Kind::Body, 4, "Jupiter", 2.0, nullptr},
                                           Target{"Vesta", "Vesta", Kind::Element, 1, nullptr, 2.0, nullptr},
                                           Target{"Encke", "2P/Encke", Kind::Element, 2, nullptr, 2.0, nullptr},
                                           Target{"Europa", "Europe", Kind::Moon, 4, "Jupiter", 2.0, nullptr},
                                           Target{"Titan", "Titan", Kind::Moon, 5, "Saturn", 2.0, nullptr},
                                           kStation),
                         [](const ::testing::TestParamInfo<Target> &i) { return std::string(i.param.id); });

// A satellite gone from the positions (its file now holds another satellite) keeps the place
// where it was drawn, under its name, and its information says it is gone; back in the file,
// it follows the date again.
class SatelliteGone : public SelectionFollowsDate {};

TEST_P(SatelliteGone, KeepsItsPlaceAndSaysSoUntilItComesBack)
{
    selectBody();
    ASSERT_FALSE(HasFatalFailure());
    const std::pair<double, double> drawnAt = selected();
    const QString gone = QStringLiteral("Ce satellite n'a plus de position pour la date de la carte (ses éléments ne "
                                        "la donnent plus, ou son fichier n'est plus affiché) : il reste à la place où "
                                        "il a été dessiné.");
    auto information = [&] {
        chart::SidePanel *side = app->services()->sidePanel();
        const QPlainTextEdit *e = side ? side->findChild<QPlainTextEdit *>(QStringLiteral("txt_2I(33)")) : nullptr;
        return e ? e->toPlainText() : QStringLiteral("<no cell>");
    };
    EXPECT_FALSE(information().contains(gone));

    QByteArray other = kStationElements;
    other.replace("ISS (ZARYA)", "TIANHE");
    test::writeFile(stationFile, other);
    ASSERT_EQ(socket(later(30.0 / 86400.0)), QStringLiteral("OK"));
    satellitesComputed();
    ASSERT_EQ(satellites().table().count(), 1);
    ASSERT_EQ(satellites().table().entries[0].Name, QStringLiteral("TIANHE"));
    const std::pair<double, double> kept = selected();
    EXPECT_EQ(kept, drawnAt) << "the place where it was drawn";
    EXPECT_TRUE(cell(2).contains(QString::fromUtf8(GetParam().name))) << cell(2).toStdString();
    EXPECT_TRUE(information().contains(gone)) << information().toStdString();

    test::writeFile(stationFile, kStationElements);
    ASSERT_EQ(socket(later(30.0 / 86400.0)), QStringLiteral("OK"));
    expectFollows("back in its file", kept);
    EXPECT_FALSE(information().contains(gone)) << information().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Station, SatelliteGone, ::testing::Values(kStation),
                         [](const ::testing::TestParamInfo<Target> &i) { return std::string(i.param.id); });

namespace {

// The Quadrantids of the work folder's stream file, their radiant drifting 0.8 degree of right
// ascension and -0.2 of declination per degree of the Sun's longitude, the dynamic catalogues
// shown on a 40-degree field.
class RadiantFollowsDate : public test::RunningProgram {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        test::writeFile(dir.filePath(QStringLiteral("vur.met")),
                        ":==========\r\n:LP|IAUNo|AdNo|Code|shower name|activity|s|LaSun|Ra|De|dRa|dDe|Vg|Parent body|\r\n"
                        "\"00001\"|\"00010\"|\"00001\"|\"QUA\"|\"Quadrantids\"|\"annual\"|\"1\"|283.15|230.1|48.5|"
                        "0.8|-0.2|40.2|\"2003 EH1\"|\r\n");
        RunningProgram::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        engine().dynamicCatalogues().meteorShowers.displayed = -1;
        engine().ComputeChart(0, 1);
        drawn();
    }
    QString extraSettings() const override
    {
        return QStringLiteral("Display_dynamic_catalogues=1\r\nInfo_integrate=1\r\nControl_pannel=1\r\n"
                              "Identification_target=1\r\nRa_h=15\r\nRa_m=50\r\nRa_s=0\r\nDe_d=46\r\nDe_m=0\r\n"
                              "De_s=0\r\nField_x_d=40\r\nField_y_d=40\r\n");
    }
    const vur::ChartObject *radiant()
    {
        const auto &objects = engine().buffers().ChartObjects;
        for (std::int32_t i = 0; i < objects.count; ++i)
            if (objects.records[std::size_t(i)].Catalogue == vur::CatalogueCode::MeteorShowers)
                return &objects.records[std::size_t(i)];
        return nullptr;
    }
    std::pair<double, double> selected()
    {
        auto number = [&](const QString &request) { return socket(request).section(QLatin1Char(';'), 0, 0).toDouble(); };
        return {number(QStringLiteral("getselectedra;")) * 15.0, number(QStringLiteral("getselectedde;"))};
    }
};

} // namespace

// A selected radiant goes with the chart's date where the chart draws it; the place alone
// changing leaves it where it is.
TEST_F(RadiantFollowsDate, TheSelectedRadiantIsWhereTheChartDrawsIt)
{
    const vur::ChartObject *r = radiant();
    ASSERT_NE(r, nullptr) << "the radiant is not drawn";
    const QPoint at = pixelOf(*r);
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    ASSERT_EQ(mouse().interaction().picker.CurrentObject.Catalogue, vur::CatalogueCode::MeteorShowers);
    const struct {
        const char *name;
        const char *request;
        bool moves;
    } roads[] = {
        {"setdatetime a day later", "setdatetime=16/01/2024 21:00:00;", true},
        {"setdatetime three days later", "setdatetime=19/01/2024 21:00:00;", true},
        {"setlatitude", "setlatitude=-33.9;", false},
        {"/ow eventTime", "/ow eventTime=22/01/2024 22:30:00;", true},
    };
    for (const auto &road : roads) {
        SCOPED_TRACE(road.name);
        const std::pair<double, double> before = selected();
        if (QByteArray(road.request).startsWith("/ow")) {
            sendOnly(road.request);
            ASSERT_TRUE(waitFor([&] { return socket(QStringLiteral("getdatetimeut;")).startsWith(QLatin1String("22/01/2024")); }));
        } else {
            ASSERT_EQ(socket(QString::fromLatin1(road.request)), QStringLiteral("OK"));
        }
        drawn();
        r = radiant();
        ASSERT_NE(r, nullptr) << "the radiant left the field";
        const std::pair<double, double> now = selected();
        EXPECT_LT(separation(now.first, now.second, r->RightAscension / kDeg, r->Declination / kDeg) * 3600.0, 0.5)
            << "selected " << now.first << " " << now.second << ", drawn " << r->RightAscension / kDeg << " "
            << r->Declination / kDeg;
        EXPECT_EQ(separation(now.first, now.second, before.first, before.second) > 0.1, road.moves)
            << "moved " << separation(now.first, now.second, before.first, before.second) << " degree";
        const chart::ChartMarkers &m = engine().markers();
        const QPointF drawnAt = drawnPixel(*r);
        EXPECT_LT(std::hypot(m.TargetMarkerX / app->constants().ScreenTwipsPerPixelX - drawnAt.x(),
                             m.TargetMarkerY / app->constants().ScreenTwipsPerPixelY - drawnAt.y()),
                  1.0)
            << "the identification marker";
    }
}
