// The selected moving body of the running program follows every road that changes the chart's
// date, time or site: the command socket's "setdatetime", "/ow" and site commands, the date
// step key, the PC clock key, a place of the user's list by its key, the options dialog's date
// fields and its GPS readings (a receiver on a pseudo-terminal), the Moon-phase calendar's
// days. After each, the socket's getselectedra/getselectedde and the side panel's right
// ascension, declination and altitude are PyEphem's (python3-ephem, run at test time) for the
// chart's new instant and site. A date or a place the socket sends while the options dialog is
// open is kept by the dialog's OK or Apply, unless the user typed another one in it.
#include "elementbodies.h"
#include "support/runningprogram.h"
#include "support/sexagesimal.h"

#include "../elements/elementstestpeers.h"
#include "../vur/pyephem.h"

#include "chart/solarsystem/solsysdrawing.h"
#include "chart/wiring/solarsystemservice.h"
#include "chart/windows/sidepanel.h"
#include "elements/wiring/elementdatabase.h"
#include "vur/vur.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <sstream>

#include <pty.h>
#include <unistd.h>

namespace {

using namespace qor;
using test::waitFor;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

// The selected body: Vesta of the element table, or Jupiter.
struct Target {
    const char *name;
    bool element;
};

// PyEphem's topocentric astrometric J2000 place (degrees) and airless altitude (degrees).
struct Place {
    double ra = 0, de = 0, altitude = 0;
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

class SelectionFollowsDate : public test::RunningProgram, public ::testing::WithParamInterface<Target> {
protected:
    void SetUp() override
    {
        if (!test::pythonWithEphem())
            GTEST_SKIP() << "python3-ephem is not installed";
        ASSERT_TRUE(dir.isValid());
        test::writeFile(dir.filePath(QStringLiteral("vur.ac")), test::elementFile());
        // A place of the user's list bound to Ctrl+1.
        test::writeFile(dir.filePath(QStringLiteral("user.loc")), "Jardin,France,43 55 50 N,5 42 47 W,650,gmt+0,1\r\n");
        RunningProgram::SetUp();
    }
    QString extraSettings() const override
    {
        return QStringLiteral("Longitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nRefraction_used=0\r\n"
                              "Date_local_time=0\r\nDate_input_loc=0\r\nTime_display_local_time=0\r\n"
                              "Display_alt_dms=1\r\nSolsys_display=1\r\nSolsys_ac=1\r\nSolsys_topo=1\r\n"
                              "Solsys_equinox_date=0\r\nInfo_integrate=1\r\nControl_pannel=1\r\n");
    }

    // The body's place as the last computation drew it (radians).
    std::pair<double, double> drawnPlace()
    {
        if (GetParam().element) {
            for (const chart::AsteroidCometPlace &p : mouse().asteroidsComets)
                if (p.Name == QLatin1String(GetParam().name))
                    return {p.RightAscension, p.Declination};
            return {-1000, -1000};
        }
        const chart::SolarSystemPositions &b = app->services()->solarSystem().solsys().positions();
        return {b.RightAscension[4], b.Declination[4]};
    }

    // The chart centred on the body on a 10-degree field, the body double-clicked.
    void selectBody()
    {
        std::pair<double, double> p = drawnPlace();
        ASSERT_GT(p.first, -1000.0) << GetParam().name << " is not drawn";
        const chart::ChartView &v = engine().view();
        const float field = float(10.0 * kDeg);
        engine().SetView(float(p.first), float(p.second), field * v.FieldWidth / v.FieldHeight, field);
        drawn();
        p = drawnPlace();
        const chart::PlanePoint plane = chart::ViewProjection(engine().view(), vur::SkyRefraction{}).toPlane(p.first, p.second);
        const app::ProgramConstants &c = app->constants();
        const QPoint at(int(std::floor(engine().view().pictureX(plane.x) / c.ScreenTwipsPerPixelX)),
                        int(std::floor(engine().view().pictureY(plane.y) / c.ScreenTwipsPerPixelY)));
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        ASSERT_TRUE(cell(2).contains(QLatin1String(GetParam().name))) << cell(2).toStdString();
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

    // PyEphem's place of the body for the chart's instant and site.
    std::optional<Place> reference()
    {
        const double jd = chartJulianDay();
        const double lon = number(QStringLiteral("getlongitude;")), lat = number(QStringLiteral("getlatitude;"));
        std::ostringstream in;
        in.precision(17);
        const test::Body &vesta = test::kBodies[1];
        in << lon << ' ' << lat << " 35 " << jd << ' ' << (GetParam().element ? 1 : 0) << '\n';
        for (double e : vesta.elements)
            in << e << ' ';
        in << '\n';
        const std::string script =
            "import ephem, math, sys\n"
            "lon, lat, alt, jd, element = map(float, sys.stdin.readline().split())\n"
            "m, a, q, e, w, node, i, t, ep = map(float, sys.stdin.readline().split())\n"
            "if element:\n"
            "    b = ephem.EllipticalBody()\n"
            "    b._a, b._e, b._inc, b._om, b._Om, b._M = a, e, i, w, node, m\n"
            "    b._epoch_M = ep - 2415020.0\n"
            "    b._epoch = '2000/1/1.5'\n"
            "else:\n"
            "    b = ephem.Jupiter()\n"
            "o = ephem.Observer()\n"
            "o.lon, o.lat, o.elevation, o.pressure = str(lon), str(lat), alt, 0\n"
            "o.date = jd - 2415020.0\n"
            "b.compute(o)\n"
            "print('%.12f %.12f %.9f' % (math.degrees(b.a_ra), math.degrees(b.a_dec), math.degrees(b.alt)))\n";
        bool ok = false;
        std::istringstream out(test::runPyEphem(script, in.str(), ok));
        Place p;
        if (!ok || !(out >> p.ra >> p.de >> p.altitude))
            return std::nullopt;
        return p;
    }

    // The selection, as the socket and the side panel give it, against PyEphem; and moved
    // from where it stood before the road (degrees).
    void expectFollows(const char *road, const std::pair<double, double> &before)
    {
        SCOPED_TRACE(road);
        const std::optional<Place> ref = reference();
        ASSERT_TRUE(ref) << "PyEphem failed";
        const double ra = number(QStringLiteral("getselectedra;")) * 15.0, de = number(QStringLiteral("getselectedde;"));
        const double arcminute = 1.0 / 60.0;
        EXPECT_LT(separation(ra, de, ref->ra, ref->de) * 60.0, 1.0)
            << "getselectedra/de " << ra / 15.0 << " h " << de << "°, PyEphem " << ref->ra / 15.0 << " h " << ref->de
            << "°";
        const double panelRa = test::Sexagesimal(cell(3), true), panelDe = test::Sexagesimal(cell(4), false);
        EXPECT_LT(separation(panelRa, panelDe, ref->ra, ref->de) * 60.0, 1.0)
            << "panel " << cell(3).toStdString() << " " << cell(4).toStdString();
        const double altitude = test::Sexagesimal(cell(6), false);
        EXPECT_LT(std::abs(altitude - ref->altitude), arcminute)
            << "panel altitude " << cell(6).toStdString() << ", PyEphem " << ref->altitude;
        // What the road moved: a selection left behind would be this far off.
        RecordProperty(std::string(road) + " moved (arcmin)",
                       std::to_string(separation(before.first, before.second, ref->ra, ref->de) * 60.0));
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

INSTANTIATE_TEST_SUITE_P(Bodies, SelectionFollowsDate,
                         ::testing::Values(Target{"Vesta", true}, Target{"Jupiter", false}),
                         [](const ::testing::TestParamInfo<Target> &i) { return std::string(i.param.name); });
