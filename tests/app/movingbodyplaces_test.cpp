// The horizontal places, hour angles, rise, transit and set times and distances that the
// running program shows for a planet and an asteroid, double-clicked on the chart, checked
// against PyEphem (python3-ephem) computed at test time, in both solar-system frames: J2000
// and the equinox of the date; and the places the planner, the observation list and the
// pre-pointing take from them, and the targets a simulated LX200 mount receives by every road
// from a picked body to the mount. Vesta comes from the example element file through the element
// window's import, as a user loads it.
#include "support/sexagesimal.h"
#include "support/runningprogram.h"

#include "../elements/elementstestpeers.h"
#include "../vur/pyephem.h"

#include "chart/solarsystem/solsysdrawing.h"
#include "chart/windows/sidepanel.h"
#include "core/orbitalelementtable.h"
#include "elements/windows/elementwindow.h"
#include "elements/wiring/elementdatabase.h"
#include "info/wiring/objectinformation.h"
#include "obslist/wiring/observationlistservice.h"
#include "planner/windows/plannerwindow.h"
#include "planner/wiring/plannerservice.h"
#include "obslist/windows/schedulerwindow.h"
#include "support/mountsimulatorprocess.h"
#include "telescope/windows/handcontroller.h"
#include "telescope/wiring/mountsession.h"
#include "telescope/wiring/telescopewindows.h"
#include "vur/vur.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QRegularExpression>

#include <sstream>

namespace {

using qor::core::IntKey;
using qor::test::waitFor;

constexpr double kPi = 3.14159265358979323846;

struct Frame {
    const char *name;
    int equinoxOfDate; // Solsys_equinox_date
};

// PyEphem's figures for Jupiter and for an asteroid given by its J2000 elements: topocentric
// azimuth, altitude, hour angle (degrees), transit (minutes of the UT day), the distance from
// the Earth's centre (AU; PyEphem's distance from an observer is shorter by up to an Earth
// radius, 4e-5 AU) and the astrometric J2000 place seen from the site (radians).
struct Reference {
    double azimuth = 0, altitude = 0, hourAngle = 0, transit = 0, distance = 0, ra = 0, de = 0;
};

// The bodies of the checks: where the chart draws each, how the information knows it, and
// PyEphem's figures.
struct Body {
    const char *name;
    std::function<std::pair<double, double>()> place;
    std::function<bool(const vur::ChartObject &)> match;
    Reference ref;
    bool elementBody; // an asteroid of the element table
};

class MovingBodyPlaces : public qor::test::RunningProgram, public ::testing::WithParamInterface<Frame> {
protected:
    // Paris, times in UT, sexagesimal azimuth and altitude, the 24-hour hour angle, no
    // refraction, topocentric places.
    QString extraSettings() const override
    {
        return QStringLiteral("Longitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nTime_display_local_time=0\r\n"
                              "Date_local_time=0\r\nDate_input_loc=0\r\n"
                              "Display_az_dms=1\r\nDisplay_alt_dms=1\r\nHorar_angle_12=0\r\nSouth_origin_az=0\r\n"
                              "Refraction_used=0\r\nSolsys_topo=1\r\nSolsys_display=1\r\nSolsys_ac=1\r\n"
                              "Info_integrate=1\r\nControl_pannel=1\r\nSolsys_equinox_date=%1\r\n")
            .arg(GetParam().equinoxOfDate);
    }

    std::vector<Body> bodies(std::string &skip);

    // The example asteroids imported through the element window (Ctrl+A on the chart).
    bool importExampleAsteroids()
    {
        const QString file = QDir(data).filePath(QStringLiteral("Exemple_asteroides.qor"));
        if (!QFileInfo::exists(file))
            return false;
        w->show();
        w->activateWindow();
        if (!QTest::qWaitForWindowActive(w))
            return false;
        w->picMap()->setFocus();
        QTest::keyClick(w->picMap(), Qt::Key_A, Qt::ControlModifier);
        qor::elements::ElementWindow *elements = app->services()->elementDatabase().window();
        if (!elements || !QTest::qWaitForWindowExposed(elements))
            return false;
        qor::test::whenModal(QStringLiteral("fmToolACimport"), [&](QDialog *d) {
            d->findChild<QRadioButton *>(QStringLiteral("optAorC0"))->click();
            d->findChild<QRadioButton *>(QStringLiteral("optImportSource0"))->click();
            d->findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(file);
            auto *format = d->findChild<QComboBox *>(QStringLiteral("cmbFormat"));
            format->setCurrentIndex(format->findData(547));
            d->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        });
        QTest::mouseClick(elements->findChild<QPushButton *>(QStringLiteral("cmdACimport")), Qt::LeftButton);
        return app->services()->elementDatabase().repository().ElementCount() > 0;
    }

    // The element window's row of `name` clicked, then "Aller à": the body's place is shown on
    // the chart and the chart centred on it.
    bool showOnChart(const QString &name)
    {
        qor::elements::ElementWindow *elements = app->services()->elementDatabase().window();
        auto *list = elements ? elements->findChild<QListView *>(QStringLiteral("lstAC")) : nullptr;
        if (!list)
            return false;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (!index.data().toString().endsWith(name))
                continue;
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
            QTest::mouseClick(elements->findChild<QPushButton *>(QStringLiteral("cmdACgoto")), Qt::LeftButton);
            drawn();
            elements->close();
            return true;
        }
        return false;
    }

    // The 1-based record of the element table named `name`, 0 when none.
    std::int32_t recordNamed(const QString &name)
    {
        const qor::core::OrbitalElementTable &t = app->services()->elementDatabase().repository().table();
        for (std::int32_t i = 1; i <= t.count(); ++i)
            if (t.record(i).Name.text() == name)
                return i;
        return 0;
    }

    // The chart centred on the body drawn at the place `place` gives (radians), on a 10-degree
    // field; the body's point in the picture's scale (twips).
    QPointF centreOn(const std::function<std::pair<double, double>()> &place)
    {
        std::pair<double, double> p = place();
        const qor::chart::ChartView &v = engine().view();
        const float field = float(10.0 * kPi / 180.0);
        engine().SetView(float(p.first), float(p.second), field * v.FieldWidth / v.FieldHeight, field);
        drawn();
        p = place(); // as the new drawing placed it
        const qor::chart::PlanePoint plane = qor::chart::ViewProjection(engine().view(), vur::SkyRefraction{}).toPlane(p.first, p.second);
        return {engine().view().pictureX(plane.x), engine().view().pictureY(plane.y)};
    }

    // The information of that body opened as a user does: a double-click on it.
    qor::info::InfoWindow &openAt(const std::function<std::pair<double, double>()> &place)
    {
        const QPointF twips = centreOn(place);
        const qor::app::ProgramConstants &c = app->constants();
        const QPoint at(int(std::floor(twips.x() / c.ScreenTwipsPerPixelX)),
                        int(std::floor(twips.y() / c.ScreenTwipsPerPixelY)));
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        return app->services()->objectInformation().infoWindow();
    }
};

// Minutes of the day of "21h44m"; -1 when the text is no time.
double minutesOfDay(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d\\d)h(\\d\\d)m$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    return m.hasMatch() ? m.captured(1).toDouble() * 60 + m.captured(2).toDouble() : -1;
}

// The difference of two angles in degrees, wrapped into [-180, 180).
double angleDifference(double a, double b)
{
    return std::fmod(std::fmod(a - b + 180.0, 360.0) + 360.0, 360.0) - 180.0;
}

// The difference of two minutes of the day, wrapped into [-720, 720).
double minuteDifference(double a, double b)
{
    return std::fmod(std::fmod(a - b + 720.0, 1440.0) + 1440.0, 1440.0) - 720.0;
}


bool pyEphemReferences(const vur::ObserverSite &site, double julianDay, const vur::OrbitalElements &e,
                       Reference &jupiter, Reference &asteroid)
{
    std::ostringstream in;
    in.precision(17);
    // The site as the program holds it: east longitude is minus its west longitude.
    in << -site.Longitude << ' ' << site.Latitude << ' ' << site.Altitude << ' ' << julianDay << '\n'
       << e.SemiMajorAxis << ' ' << e.Eccentricity << ' ' << e.Inclination << ' ' << e.ArgumentOfPerihelion << ' '
       << e.AscendingNode << ' ' << e.MeanAnomaly << ' ' << e.Epoch << '\n';
    const std::string script =
        "import ephem, math, sys\n"
        "lon, lat, alt, jd = map(float, sys.stdin.readline().split())\n"
        "a, e, i, w, node, m, ep = map(float, sys.stdin.readline().split())\n"
        "b = ephem.EllipticalBody()\n"
        "b._a, b._e, b._inc, b._om, b._Om, b._M = a, e, i, w, node, m\n"
        "b._epoch_M = ep - 2415020.0\n"
        "b._epoch = '2000/1/1.5'\n"
        "o = ephem.Observer()\n"
        "o.lon, o.lat, o.elevation, o.pressure = lon, lat, alt, 0\n"
        "for body in (ephem.Jupiter(), b):\n"
        "    body.compute(ephem.Date(jd - 2415020.0))\n"
        "    dist = body.earth_distance\n"
        "    o.date = jd - 2415020.0\n"
        "    body.compute(o)\n"
        "    ha = math.degrees(o.sidereal_time() - body.ra)\n"
        "    az, al = math.degrees(body.az), math.degrees(body.alt)\n"
        "    ra, de = float(body.a_ra), float(body.a_dec)\n"
        "    o.date = math.floor(jd - 0.5) + 0.5 - 2415020.0\n"
        "    t = (o.next_transit(body) + 2415020.0 - (math.floor(jd - 0.5) + 0.5)) * 1440.0\n"
        "    print('%.9f %.9f %.9f %.6f %.9f %.12f %.12f' % (az, al, ha, t, dist, ra, de))\n";
    bool ok = false;
    std::istringstream out(qor::test::runPyEphem(script, in.str(), ok));
    Reference *r[2] = {&jupiter, &asteroid};
    for (Reference *x : r)
        if (!(out >> x->azimuth >> x->altitude >> x->hourAngle >> x->transit >> x->distance >> x->ra >> x->de))
            return false;
    return ok;
}


// Jupiter and Vesta (imported, shown on the chart) with PyEphem's figures; empty when the test
// cannot run here (the reason in `skip`).
std::vector<Body> MovingBodyPlaces::bodies(std::string &skip)
{
    if (!qor::test::pythonWithEphem()) {
        skip = "python3-ephem is not installed";
        return {};
    }
    if (!QFileInfo::exists(QDir(data).filePath(QStringLiteral("Exemple_asteroides.qor")))) {
        skip = "no example element file in " + data.toStdString();
        return {};
    }
    std::vector<Body> out;
    EXPECT_TRUE(importExampleAsteroids());
    const std::int32_t vesta = recordNamed(QStringLiteral("Vesta"));
    EXPECT_GT(vesta, 0);
    EXPECT_TRUE(showOnChart(QStringLiteral("Vesta")));
    const vur::ChartInstant &instant = app->instant();
    EXPECT_EQ(instant.Date.Day, 15);
    EXPECT_EQ(instant.Date.Hour, 21);
    if (vesta <= 0 || instant.Date.Hour != 21)
        return out;
    const qor::core::OrbitalElementTable &table = app->services()->elementDatabase().repository().table();
    Reference jupiterRef, vestaRef;
    if (!pyEphemReferences(app->site(), vur::Date2JulianDay(instant.Date), table.record(vesta).Elements, jupiterRef,
                           vestaRef)) {
        ADD_FAILURE() << "PyEphem failed";
        return out;
    }
    const qor::chart::SolarSystemPositions &planets = app->services()->solarSystem().solsys().positions();
    out.push_back({"Jupiter",
                   [&planets] { return std::pair<double, double>{planets.RightAscension[4], planets.Declination[4]}; },
                   [](const vur::ChartObject &o) { return o.Catalogue == 7 && o.Attribute1 == 4; }, jupiterRef,
                   false});
    out.push_back({"Vesta",
                   [&table, vesta] { return std::pair<double, double>{table.record(vesta).RA, table.record(vesta).DE}; },
                   [vesta](const vur::ChartObject &o) { return o.Catalogue == 8 && o.Number == vesta; }, vestaRef,
                   true});
    return out;
}

constexpr double kArcminute = 1.0 / 60.0;

TEST_P(MovingBodyPlaces, JupiterAndVestaStandWherePyEphemPutsThem)
{
    std::string skip;
    const std::vector<Body> all = bodies(skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_EQ(all.size(), 2u);
    const double arcminute = kArcminute;
    for (const Body &b : all) {
        SCOPED_TRACE(std::string(GetParam().name) + ", " + b.name);
        qor::info::InfoWindow &info = openAt(b.place);
        ASSERT_TRUE(b.match(app->services()->objectInformation().currentObject()));
        auto box = [&info](const char *name) { return info.findChild<QLineEdit *>(QString::fromLatin1(name))->text(); };
        const QString az = box("txtInfoAz"), alt = box("txtInfoAlt"), ha = box("txtInfoH");
        EXPECT_LT(std::abs(angleDifference(qor::test::Sexagesimal(az, false), b.ref.azimuth)), arcminute)
            << az.toStdString() << " against " << b.ref.azimuth;
        EXPECT_LT(std::abs(qor::test::Sexagesimal(alt, false) - b.ref.altitude), arcminute)
            << alt.toStdString() << " against " << b.ref.altitude;
        EXPECT_LT(std::abs(angleDifference(qor::test::Sexagesimal(ha, true), b.ref.hourAngle)), arcminute)
            << ha.toStdString() << " against " << b.ref.hourAngle / 15.0 << " h";

        // The side panel: the same horizontal place, the transit to the minute as shown.
        qor::chart::SidePanel *side = app->services()->sidePanel();
        ASSERT_NE(side, nullptr);
        auto cell = [side](int i) {
            QLineEdit *e = side->findChild<QLineEdit *>(QStringLiteral("txt_2I(%1)").arg(i));
            return e ? e->text() : QStringLiteral("<no cell>");
        };
        EXPECT_EQ(cell(5), az);
        EXPECT_EQ(cell(6), alt);
        EXPECT_EQ(cell(7), ha);
        const QString transit = cell(11);
        EXPECT_LE(std::abs(minuteDifference(minutesOfDay(transit), b.ref.transit)), 1.0)
            << transit.toStdString() << " against " << b.ref.transit << " min";

        if (b.elementBody) {
            // "1.663749 UA" in the detail text and in the panel's Distance cell.
            const QString misc = info.findChild<QPlainTextEdit *>(QStringLiteral("txtInfoMisc"))->toPlainText();
            static const QRegularExpression au(QStringLiteral("^(\\d+[.,]\\d{6}) UA$"),
                                               QRegularExpression::MultilineOption);
            const QRegularExpressionMatch m = au.match(misc);
            ASSERT_TRUE(m.hasMatch()) << misc.toStdString();
            const double shown = QString(m.captured(1)).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            EXPECT_NEAR(shown, b.ref.distance, 2e-6) << misc.toStdString();
            EXPECT_EQ(cell(21), m.captured(0));
        }
        info.close();
    }
}

// Decimal degrees of an angle cell: sexagesimal, or decimal with a degree sign.
double cellDegrees(const QString &text)
{
    const double dms = qor::test::Sexagesimal(text, false);
    if (dms < 1e8)
        return dms;
    QString t = text;
    t.remove(QChar(0x00B0)).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 1e9;
}

// The planner's solar-system search lists Jupiter and Vesta where PyEphem puts them on the sky,
// and the chart's "add to the observation list" hands the list Jupiter's J2000 place.
TEST_P(MovingBodyPlaces, ThePlannerAndTheObservationListReadEachBodyInItsFrame)
{
    std::string skip;
    const std::vector<Body> all = bodies(skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_EQ(all.size(), 2u);
    app->params().set(IntKey::Plnr_object_type, 0);
    app->params().set(IntKey::Plnr_solsys_planets, 1);
    app->params().set(IntKey::Plnr_solsys_asteroids, 1);
    app->params().set(IntKey::Plnr_solsys_comets, 0);
    app->params().set(IntKey::Plnr_pos_az_high_precision, 1);
    app->params().set(IntKey::Plnr_pos_alt_high_precision, 1);
    action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
    qor::planner::PlannerWindow &planner = app->services()->planner().window();
    ASSERT_TRUE(waitFor([&] { return planner.isVisible(); }));
    const QAbstractItemModel *grid = planner.grid()->model();
    for (const Body &b : all) {
        SCOPED_TRACE(std::string(GetParam().name) + ", planner, " + b.name);
        // The search's zone is around the chart's centre.
        centreOn(b.place);
        QTest::mouseClick(planner.findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
        // The grid's rows are the planner list's entries.
        const qor::planner::PlannerList &found = app->services()->planner().list();
        int row = -1;
        for (int r = 0; r < found.count; ++r) {
            const vur::PlannerEntry &e = found.at(r);
            if (b.elementBody ? e.Catalogue == 8 && grid->index(r, 0).data().toString().endsWith(QString::fromLatin1(b.name))
                              : e.Catalogue == 7 && e.BodyIndex == 4)
                row = r;
        }
        ASSERT_GE(row, 0) << found.count << " entries";
        // As found, then as the Refresh button recomputes them.
        for (const char *when : {"found", "refreshed"}) {
            if (std::strcmp(when, "refreshed") == 0)
                QTest::mouseClick(planner.findChild<QAbstractButton *>(QStringLiteral("cmdPlnrRefresh")),
                                  Qt::LeftButton);
            const QString az = grid->index(row, 3).data().toString(), alt = grid->index(row, 4).data().toString();
            EXPECT_LT(std::abs(angleDifference(cellDegrees(az), b.ref.azimuth)), kArcminute)
                << when << ": " << az.toStdString() << " against " << b.ref.azimuth;
            EXPECT_LT(std::abs(cellDegrees(alt) - b.ref.altitude), kArcminute)
                << when << ": " << alt.toStdString() << " against " << b.ref.altitude;
        }
        // The row added to the observation list goes there at J2000.
        QTableView *view = planner.grid();
        view->scrollTo(grid->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(grid->index(row, 0)).center());
        const int before = app->services()->observationList().list().count();
        QTest::mouseClick(planner.findChild<QAbstractButton *>(QStringLiteral("cmdPlnrAddToScheduler")), Qt::LeftButton);
        const qor::obslist::ObservationList &list = app->services()->observationList().list();
        ASSERT_EQ(list.count(), before + 1);
        const double distance = vur::AngularDistance(list.items.back().RightAscension, list.items.back().Declination,
                                                     b.ref.ra, b.ref.de);
        EXPECT_LT(distance * 180.0 / kPi, kArcminute) << "the planner's row in the observation list";
    }
    planner.close();

    const Body &jupiter = all[0];
    const QPointF at = centreOn(jupiter.place);
    mouse().interaction().ExecuteChartAction(11, float(at.x()), float(at.y())); // "Ajouter au programme d'observations"
    const qor::obslist::ObservationList &list = app->services()->observationList().list();
    ASSERT_GE(list.count(), 1);
    const double distance = vur::AngularDistance(list.items.back().RightAscension, list.items.back().Declination,
                                                 jupiter.ref.ra, jupiter.ref.de);
    EXPECT_LT(distance * 180.0 / kPi, kArcminute) << GetParam().name << ": the list's place is J2000";
}

// The pre-pointing's "current object" takes the body picked on the chart at J2000, the frame
// of its target boxes.
TEST_P(MovingBodyPlaces, ThePrePointingTakesThePickedBodyAtJ2000)
{
    std::string skip;
    const std::vector<Body> all = bodies(skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_EQ(all.size(), 2u);
    for (const Body &b : all) {
        SCOPED_TRACE(std::string(GetParam().name) + ", pre-pointing, " + b.name);
        openAt(b.place).close();
        ASSERT_TRUE(b.match(mouse().interaction().picker.CurrentObject));
        QString ra, de;
        qor::test::whenModal(QStringLiteral("fmPrepoint"), [&](QDialog *d) {
            QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cmdCurrentObject")), Qt::LeftButton);
            auto box = [d](const char *name) { return d->findChild<QLineEdit *>(QString::fromLatin1(name))->text(); };
            ra = box("txtTargetRaH") + QStringLiteral("h ") + box("txtTargetRaM") + QStringLiteral("m ")
                 + box("txtTargetRaS") + QLatin1Char('s');
            de = box("txtTargetDeD") + QStringLiteral("° ") + box("txtTargetDeM") + QStringLiteral("' ")
                 + box("txtTargetDeS") + QLatin1Char('"');
            d->reject();
        });
        action(QStringLiteral("TelescopePrepointTrackMenuItem"))->trigger();
        const double distance = vur::AngularDistance(qor::test::Sexagesimal(ra, true) * kPi / 180.0,
                                                     qor::test::Sexagesimal(de, false) * kPi / 180.0, b.ref.ra, b.ref.de);
        EXPECT_LT(distance * 180.0 / kPi, kArcminute) << ra.toStdString() << " " << de.toStdString();
    }
}

// "Mesurer le mouvement" from a star (stored at J2000) to Jupiter: the distance shown is the
// distance between the two J2000 places, whatever frame the body was computed in.
TEST_P(MovingBodyPlaces, TheMovementFromAStarToABodyIsMeasuredInOneFrame)
{
    std::string skip;
    const std::vector<Body> all = bodies(skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    // Hamal (alpha Ari), 12 degrees from Jupiter that night.
    const auto hamal = [] { return std::pair<double, double>((2.0 + 7.0 / 60.0 + 10.4 / 3600.0) * 15.0 * kPi / 180.0,
                                                             (23.0 + 27.0 / 60.0 + 45.0 / 3600.0) * kPi / 180.0); };
    const QPointF star = centreOn(hamal);
    mouse().interaction().ExecuteChartAction(18, float(star.x()), float(star.y())); // start of the measure
    const vur::ChartObject picked = mouse().interaction().picker.PickedObject;
    ASSERT_LT(vur::AngularDistance(picked.RightAscension, picked.Declination, hamal().first, hamal().second) * 180.0 / kPi,
              kArcminute)
        << "Hamal picked";
    const Body &jupiter = all[0];
    const QPointF at = centreOn(jupiter.place);
    sink.clear();
    mouse().interaction().ExecuteChartAction(19, float(at.x()), float(at.y())); // the measure
    ASSERT_FALSE(sink.boxes().empty());
    const QString text = sink.boxes().back().text;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(\\d+)\"\\s*$")).match(text.trimmed());
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    const double expected =
        vur::AngularDistance(picked.RightAscension, picked.Declination, jupiter.ref.ra, jupiter.ref.de) * 180.0 / kPi;
    EXPECT_LT(std::abs(m.captured(1).toDouble() / 3600.0 - expected), kArcminute)
        << GetParam().name << ": " << text.toStdString() << " against " << expected * 3600.0 << "\"";
}

INSTANTIATE_TEST_SUITE_P(BothFrames, MovingBodyPlaces,
                         ::testing::Values(Frame{"J2000", 0}, Frame{"equinox of date", 1}),
                         [](const ::testing::TestParamInfo<Frame> &i) { return i.param.equinoxOfDate ? "OfDate" : "J2000"; });

// The same program with a simulated LX200 controller on a pseudo-terminal.
class MovingBodyMountTargets : public MovingBodyPlaces {
protected:
    void SetUp() override
    {
        sim = std::make_unique<qor::test::MountSimulatorProcess>(
            QStringList{QStringLiteral("--family"), QStringLiteral("lx200")});
        ASSERT_FALSE(sim->path().isEmpty());
        MovingBodyPlaces::SetUp();
    }
    // The goto and sync questions asked (Thc_confirm_cs) and answered by the sink.
    QString extraSettings() const override
    {
        return MovingBodyPlaces::extraSettings()
               + QStringLiteral("Telescope_type=1\r\nLx200_type=1\r\nLx200_com_device=%1\r\nThc_auto_connect=0\r\n"
                                "Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\nThc_confirm_cs=1\r\n"
                                "Thc_calibr_alpha_ra=1\r\n")
                     .arg(sim->path());
    }
    QStringList sentSince(int count) { return sim->received().mid(count); }
    // The texts of the boxes shown so far, for a failure's message.
    QString boxTexts() const
    {
        QStringList out;
        for (const auto &b : sink.boxes())
            out << b.text;
        return out.join(QStringLiteral(" | "));
    }
    // The body's pixel on the chart centred on it.
    QPoint pixelAt(const std::function<std::pair<double, double>()> &place)
    {
        const QPointF twips = centreOn(place);
        const qor::app::ProgramConstants &c = app->constants();
        return {int(std::floor(twips.x() / c.ScreenTwipsPerPixelX)), int(std::floor(twips.y() / c.ScreenTwipsPerPixelY))};
    }
    // A right click on the body, then the entry of the chart's context menu.
    void contextEntry(const Body &b, const char *entry)
    {
        QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, pixelAt(b.place));
        w->entry(QString::fromLatin1(entry))->trigger();
    }
    // The planner's row of the body, found by its solar-system search around the body.
    int plannerRow(const Body &b)
    {
        // The search's criteria as the window opens with them.
        app->params().set(IntKey::Plnr_object_type, 0);
        app->params().set(IntKey::Plnr_solsys_planets, 1);
        app->params().set(IntKey::Plnr_solsys_asteroids, 1);
        app->params().set(IntKey::Plnr_solsys_comets, 0);
        action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
        qor::planner::PlannerWindow &planner = app->services()->planner().window();
        if (!waitFor([&] { return planner.isVisible(); }))
            return -1;
        centreOn(b.place);
        QTest::mouseClick(planner.findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
        const qor::planner::PlannerList &found = app->services()->planner().list();
        const QAbstractItemModel *grid = planner.grid()->model();
        for (int r = 0; r < found.count; ++r) {
            const vur::PlannerEntry &e = found.at(r);
            if (b.elementBody ? e.Catalogue == 8 && grid->index(r, 0).data().toString().endsWith(QString::fromLatin1(b.name))
                              : e.Catalogue == 7 && e.BodyIndex == 4)
                return r;
        }
        return -1;
    }

    std::unique_ptr<qor::test::MountSimulatorProcess> sim;
};

// The J2000 places `places` precessed by PyEphem to the UT Julian day `julianDay` (radians).
std::vector<std::pair<double, double>> precessedByPyEphem(const std::vector<std::pair<double, double>> &places,
                                                         double julianDay, bool &ok)
{
    std::ostringstream in;
    in.precision(17);
    in << julianDay << '\n';
    for (const auto &p : places)
        in << p.first << ' ' << p.second << '\n';
    const std::string script = "import ephem, sys\n"
                               "jd = float(sys.stdin.readline())\n"
                               "for line in sys.stdin:\n"
                               "    ra, de = map(float, line.split())\n"
                               "    e = ephem.Equatorial(ra, de, epoch=ephem.J2000)\n"
                               "    d = ephem.Equatorial(e, epoch=ephem.Date(jd - 2415020.0))\n"
                               "    print('%.12f %.12f' % (float(d.ra), float(d.dec)))\n";
    std::istringstream out(qor::test::runPyEphem(script, in.str(), ok));
    std::vector<std::pair<double, double>> result(places.size());
    for (auto &r : result)
        if (!(out >> r.first >> r.second))
            ok = false;
    return result;
}

// Every road from a picked body to the mount hands the controller the body's place in the
// frame it expects: J2000 with "Envoi des coordonnées J2000", else of the PC clock's date, as
// PyEphem places it at the chart's instant, whatever frame the solar system is computed in.
TEST_P(MovingBodyMountTargets, TheMountReceivesEachBodyWherePyEphemPutsIt)
{
    std::string skip;
    const std::vector<Body> all = bodies(skip);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    ASSERT_EQ(all.size(), 2u);
    qor::telescope::MountSession &mount = app->services()->mount();
    // The hand controller first, then the link, as a user opens them.
    qor::telescope::HandController &hand = app->services()->telescopeWindows().handController();
    mount.connectMount();
    ASSERT_TRUE(waitFor([&] { return mount.connected(); }, 8000));
    qor::test::ModalCloser closer;

    // The mount's date: the PC clock now (precession moves a place by 0.006" an hour).
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 2440587.5;
    bool ok = false;
    const std::vector<std::pair<double, double>> ofDate =
        precessedByPyEphem({{all[0].ref.ra, all[0].ref.de}, {all[1].ref.ra, all[1].ref.de}}, now, ok);
    ASSERT_TRUE(ok) << "PyEphem failed";

    auto handButton = [&](const char *name) {
        sink.presetAnswer(qor::core::Yes); // "Voulez-vous ..." of the hand controller
        hand.findChild<QPushButton *>(QString::fromLatin1(name))->click();
    };
    auto sidePanel = [&](const Body &b, Qt::KeyboardModifiers modifiers) {
        openAt(b.place).close();
        sink.presetAnswer(qor::core::Yes); // Thc_confirm_cs
        QTest::mouseClick(app->services()->sidePanel()->button(0), Qt::LeftButton, modifiers);
    };
    struct Road {
        const char *name;
        const char *ends; // the command that closes the goto or the sync
        std::function<void(const Body &)> run;
    };
    // The planner's search first: it shows on the chart the asteroids it finds, and only those.
    const std::vector<Road> roads = {
        {"planner's telescope button", ":MS#",
         [&](const Body &b) {
             const int row = plannerRow(b);
             ASSERT_GE(row, 0);
             qor::planner::PlannerWindow &planner = app->services()->planner().window();
             QTableView *view = planner.grid();
             const QModelIndex index = view->model()->index(row, 0);
             view->scrollTo(index);
             QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
             QTest::mouseClick(planner.findChild<QAbstractButton *>(QStringLiteral("cmdPlnrTelescope")), Qt::LeftButton);
             planner.close();
         }},
        {"context menu, goto on the object", ":MS#", [&](const Body &b) { contextEntry(b, "PopupSlewToObjectMenuItem"); }},
        {"context menu, sync on the object", ":CM#",
         [&](const Body &b) { contextEntry(b, "PopupCalibrateOnObjectMenuItem"); }},
        {"context menu's copy, then the hand controller's goto", ":MS#",
         [&](const Body &b) {
             contextEntry(b, "PopupTelescopeCopyMenuItem");
             handButton("cmdSlew");
         }},
        {"context menu's copy, then the hand controller's sync", ":CM#",
         [&](const Body &b) {
             contextEntry(b, "PopupTelescopeCopyMenuItem");
             handButton("cmdCalib");
         }},
        {"side panel's telescope button", ":MS#", [&](const Body &b) { sidePanel(b, Qt::NoModifier); }},
        {"side panel's telescope button with Shift", ":CM#", [&](const Body &b) { sidePanel(b, Qt::ShiftModifier); }},
        {"observation list's telescope button", ":MS#",
         [&](const Body &b) {
             contextEntry(b, "AddScheduleContextMenuItem");
             qor::obslist::SchedulerWindow &list = app->services()->observationList().window();
             list.show();
             auto *table = list.findChild<QTableWidget *>();
             ASSERT_NE(table, nullptr);
             ASSERT_GT(table->rowCount(), 0);
             const QModelIndex index = table->model()->index(table->rowCount() - 1, 0);
             table->scrollTo(index);
             QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, table->visualRect(index).center());
             QTest::mouseClick(list.findChild<QAbstractButton *>(QStringLiteral("cmdSchedulerTelescope")), Qt::LeftButton);
             list.close();
         }},
    };

    for (const int sendJ2000 : {1, 0}) {
        app->params().set(IntKey::Thc_send_J2000, std::int16_t(sendJ2000));
        for (std::size_t k = 0; k < all.size(); ++k) {
            const Body &b = all[k];
            const std::pair<double, double> expected =
                sendJ2000 ? std::pair<double, double>{b.ref.ra, b.ref.de} : ofDate[k];
            for (const Road &road : roads) {
                SCOPED_TRACE(std::string(GetParam().name) + ", " + b.name + ", " + road.name
                             + (sendJ2000 ? ", J2000 sent" : ", of date sent"));
                const int before = int(sim->received().size());
                road.run(b);
                ASSERT_TRUE(waitFor([&] { return sentSince(before).contains(QString::fromLatin1(road.ends)); }, 5000))
                    << sentSince(before).join(QLatin1Char(' ')).toStdString() << boxTexts().toStdString();
                QString ra, de;
                for (const QString &c : sentSince(before)) {
                    if (c == QLatin1String(road.ends))
                        break;
                    if (c.startsWith(QLatin1String(":Sr")))
                        ra = c.mid(3);
                    else if (c.startsWith(QLatin1String(":Sd")))
                        de = c.mid(3);
                }
                const double distance = vur::AngularDistance(qor::test::Sexagesimal(ra, true) * kPi / 180.0,
                                                             qor::test::Sexagesimal(de, false) * kPi / 180.0, expected.first,
                                                             expected.second);
                EXPECT_LT(distance * 180.0 / kPi, kArcminute)
                    << ":Sr" << ra.toStdString() << " :Sd" << de.toStdString() << " against "
                    << expected.first * 12.0 / kPi << " h " << expected.second * 180.0 / kPi << " deg";
            }
        }
    }
    for (const auto &box : sink.boxes())
        EXPECT_FALSE(qor::test::saysUnconnected(box.text)) << box.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothFrames, MovingBodyMountTargets,
                         ::testing::Values(Frame{"J2000", 0}, Frame{"equinox of date", 1}),
                         [](const ::testing::TestParamInfo<Frame> &i) { return i.param.equinoxOfDate ? "OfDate" : "J2000"; });

} // namespace
