// Bodies and moving objects on the refracted sky, in the running program: Paris, refraction on
// and off, places from PyEphem at test time. What the chart draws for an asteroid or a comet
// (its symbol, the comet's tail, the points and date marks of its trajectory), an artificial
// satellite and a natural moon stands where the chart shows their places: a place sent to the
// socket's centre is drawn at the centre pixel. Every road to and from what is drawn agrees with
// it: the quick search and its marker, a double-click, the pointer's read-out, "Centrer", the
// telescope's marker after a goto, the lists' marks, the element window's "Position", the
// planner's search and the export of the field's objects.
//
// Vesta on 2024-01-16 at 05:10 UT is 3.0 degrees up (refraction lifts it by 14'), C/2023 A3 on
// 2024-10-14 at 19:00 UT 1.8 degrees (18'), Jupiter on 2024-01-16 at 01:00 UT 4.1 degrees with
// Callisto 9' from it, the ISS on 2024-01-15 at 18:15 UT about 3 degrees.
#include "support/runningprogram.h"
#include "support/mountsimulatorprocess.h"
#include "support/sexagesimal.h"

#include "../elements/elementstestpeers.h"
#include "../vur/pyephem.h"

#include "chart/interaction/chartinteraction.h"
#include "chart/solarsystem/artificialsatellites.h"
#include "chart/view/chartmarkers.h"
#include "chart/wiring/artificialsatellitesservice.h"
#include "chart/wiring/chartdrawing.h"
#include "core/orbitalelementtable.h"
#include "elements/windows/elementwindow.h"
#include "elements/wiring/elementdatabase.h"
#include "find/wiring/findservice.h"
#include "output/chartprint.h"
#include "output/printtarget.h"
#include "output/windows/pagesetupservice.h"
#include "output/wiring/printingservice.h"
#include "planner/windows/plannerwindow.h"
#include "planning/windows/ephemeriswindow.h"
#include "planner/wiring/plannerservice.h"
#include "telescope/wiring/mountsession.h"
#include "vur/vur.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qor::core::IntKey;
using qor::test::waitFor;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;

struct Case {
    const char *name;
    int refraction; // Refraction_used
};
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }
const auto kBothRefractions = ::testing::Values(Case{"refraction on", 1}, Case{"refraction off", 0});
std::string refractionName(const ::testing::TestParamInfo<Case> &i) { return i.param.refraction ? "On" : "Off"; }

// Vesta's elements (the example file's, epoch 2022-08-09) and C/2023 A3's (Tsuchinshan-ATLAS,
// perihelion 2024-09-27.74 TT; PyEphem is given the same elements, so only the computation is
// compared).
struct Orbit {
    bool asteroid;
    double meanAnomaly, axis, perihelion, eccentricity, argument, node, inclination, perihelionTime, epoch;
};
constexpr Orbit kVesta{true,  61.19229900418838, 2.361987199696643, 2.153183058247677, 0.08840189374260063,
                       151.2577798334132, 103.800809741353, 7.140782834645754, 2459575.1233051405, 2459800.5};
constexpr Orbit kComet{false, 0.0, 0.0, 0.39142, 1.000109, 308.4926, 21.5606, 139.1107, 2460581.2416, 2460581.2416};

// One line of the program's own element format: kind; number; name; the nine elements; H; G;
// magnitude law; trajectory from, to (Julian days), steps and unit (3: days).
QString elementLine(const Orbit &o, int number, const QString &name, double from, double to)
{
    QString line = QStringLiteral("%1;%2;%3").arg(o.asteroid ? 1 : 0).arg(number).arg(name);
    for (double v : {o.meanAnomaly, o.axis, o.perihelion, o.eccentricity, o.argument, o.node, o.inclination,
                     o.perihelionTime, o.epoch})
        line += QLatin1Char(';') + QString::number(v, 'g', 17);
    line += o.asteroid ? QStringLiteral(";3.2;0.32;0") : QStringLiteral(";5;4;1");
    line += QStringLiteral(";%1;%2;1;3\r\n").arg(from, 0, 'f', 8).arg(to, 0, 'f', 8);
    return line;
}

// PyEphem's figures of a place: astrometric geocentric J2000 right ascension and declination
// (radians; the program computes the bodies from the Earth's centre here, Solsys_topo = 0), and
// the geometric and apparent altitudes seen from the site (degrees; the apparent one through the
// standard atmosphere at the site's height, 10 C, as the program's rule).
struct Reference {
    double ra = 0, de = 0, geometric = 0, apparent = 0;
};

// Asks PyEphem for each request: "orbit" with the elements of `o` or a body PyEphem knows by
// name ("Jupiter", "Callisto"), at a UT Julian day. Empty when PyEphem failed.
struct Ask {
    const Orbit *orbit = nullptr;
    const char *body = nullptr;
    double julianDay = 0;
};
std::vector<Reference> pyephem(const vur::ObserverSite &site, const std::vector<Ask> &asks)
{
    std::ostringstream in;
    in.precision(17);
    in << -site.Longitude << ' ' << site.Latitude << ' ' << site.Altitude << '\n';
    for (const Ask &a : asks) {
        if (a.orbit) {
            const Orbit &o = *a.orbit;
            in << (o.asteroid ? "E " : "H ") << o.meanAnomaly << ' ' << o.axis << ' ' << o.perihelion << ' '
               << o.eccentricity << ' ' << o.argument << ' ' << o.node << ' ' << o.inclination << ' '
               << o.perihelionTime << ' ' << o.epoch << ' ' << a.julianDay << '\n';
        } else {
            in << "P " << a.body << ' ' << a.julianDay << '\n';
        }
    }
    const std::string script =
        "import ephem, math, sys\n"
        "lon, lat, elev = map(float, sys.stdin.readline().split())\n"
        "for line in sys.stdin:\n"
        "    f = line.split()\n"
        "    if f[0] == 'P':\n"
        "        b, jd = getattr(ephem, f[1])(), float(f[2])\n"
        "    else:\n"
        "        m, a, q, e, w, node, i, tp, ep, jd = map(float, f[1:])\n"
        "        if f[0] == 'E':\n"
        "            b = ephem.EllipticalBody()\n"
        "            b._a, b._M, b._epoch_M = a, m, ep - 2415020.0\n"
        "        else:\n"
        "            b = ephem.HyperbolicBody()\n"
        "            b._q, b._epoch_p = q, tp - 2415020.0\n"
        "        b._e, b._inc, b._om, b._Om = e, i, w, node\n"
        "        b._epoch = '2000/1/1.5'\n"
        "    o = ephem.Observer()\n"
        "    o.lon, o.lat, o.elevation, o.pressure = lon, lat, elev, 0\n"
        "    o.date = jd - 2415020.0\n"
        "    b.compute(o)\n"
        "    ra, de, geometric = float(b.a_ra), float(b.a_dec), math.degrees(b.alt)\n"
        "    o.pressure, o.temp = 1013.25 * math.exp(-elev / 8150.0), 10.0\n"
        "    b.compute(o)\n"
        "    print('%.12f %.12f %.9f %.9f' % (ra, de, geometric, math.degrees(b.alt)))\n";
    bool ok = false;
    std::istringstream out(qor::test::runPyEphem(script, in.str(), ok));
    std::vector<Reference> refs(asks.size());
    for (Reference &r : refs)
        if (!(out >> r.ra >> r.de >> r.geometric >> r.apparent))
            ok = false;
    return ok ? refs : std::vector<Reference>();
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Angular distance of two places (radians), arcseconds.
double arcseconds(double ra1, double de1, double ra2, double de2)
{
    return vur::AngularDistance(ra1, de1, ra2, de2) / kDeg * 3600.0;
}

// What a drawing adds to the picture: a patch of changed pixels, its count and bounding box.
struct Patch {
    int n = 0;
    QRect box;
    // The box's centre in picture pixels (a pixel's centre at +0.5).
    QPointF centre() const { return {box.left() + box.width() / 2.0, box.top() + box.height() / 2.0}; }
};

// The pixels of `after` that differ from `before`, grouped in patches of touching pixels (8
// neighbours), largest first.
std::vector<Patch> patches(const QImage &before, const QImage &after)
{
    const int w = after.width(), h = after.height();
    std::vector<char> seen(std::size_t(w * h), 0);
    auto changed = [&](int x, int y) { return after.pixel(x, y) != before.pixel(x, y); };
    std::vector<Patch> out;
    for (int y0 = 0; y0 < h; ++y0)
        for (int x0 = 0; x0 < w; ++x0) {
            if (seen[std::size_t(y0 * w + x0)] || !changed(x0, y0))
                continue;
            Patch p;
            std::vector<QPoint> stack{{x0, y0}};
            seen[std::size_t(y0 * w + x0)] = 1;
            while (!stack.empty()) {
                const QPoint q = stack.back();
                stack.pop_back();
                ++p.n;
                p.box = p.box.isNull() ? QRect(q, QSize(1, 1)) : p.box.united(QRect(q, QSize(1, 1)));
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int x = q.x() + dx, y = q.y() + dy;
                        if (x < 0 || y < 0 || x >= w || y >= h || seen[std::size_t(y * w + x)] || !changed(x, y))
                            continue;
                        seen[std::size_t(y * w + x)] = 1;
                        stack.push_back({x, y});
                    }
            }
            out.push_back(p);
        }
    std::sort(out.begin(), out.end(), [](const Patch &a, const Patch &b) { return a.n > b.n; });
    return out;
}

// Every body's checks run in the field view of a program started at the body's instant.
class RefractedBodies : public qor::test::RunningProgram, public ::testing::WithParamInterface<Case> {
protected:
    // The chart's instant, as lines of qor.ini.
    virtual QString instant() const = 0;
    QString extraSettings() const override
    {
        return QStringLiteral("Map_field=1\r\nLongitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nTime_display_local_time=0\r\n"
                              "Date_local_time=0\r\nDate_input_loc=0\r\nStar_database=1\r\nFind_always_center=1\r\n"
                              "Find_integrate=0\r\nInfo_integrate=1\r\nControl_pannel=1\r\nRefraction_used=%1\r\n"
                              "Solsys_display=1\r\nSolsys_ac=1\r\nSolsys_paths=1\r\nSolsys_topo=0\r\n"
                              "Solsys_equinox_date=0\r\nSolsys_label_names=0\r\nSolsys_label_dates=0\r\n"
                              "Solsys_comet_tail=0\r\nSolsys_planet_images=0\r\nDisplay_tooltips_help=0\r\n")
                   .arg(GetParam().refraction)
               + instant();
    }
    void SetUp() override
    {
        RunningProgram::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        tpp = {app->constants().ScreenTwipsPerPixelX, app->constants().ScreenTwipsPerPixelY};
        if (!qor::test::pythonWithEphem())
            GTEST_SKIP() << "python3-ephem is not installed";
    }
    double julianDay() { return vur::Date2JulianDay(app->instant().Date); }
    std::string trace(const std::string &what) const { return std::string(GetParam().name) + ", " + what; }

    QPointF tpp{15, 15};
    QPointF pixels(double x, double y) const { return {x / tpp.x(), y / tpp.y()}; }
    QPointF centrePixel() { return pixels(engine().view().ScreenCentreX, engine().view().ScreenCentreY); }
    // Pixels of the centre's rounding to whole seconds of time and of arc (the socket keeps the
    // centre so) at declination `de` (radians).
    double centreRounding(double de)
    {
        const auto &v = engine().view();
        const double pixelsPerRadian = v.Scale / tpp.x() / (2.0 * std::tan(v.LargerField / 4.0));
        const double second = kPi / 180.0 / 3600.0;
        return pixelsPerRadian * std::hypot(7.5 * second * std::cos(de), 0.5 * second);
    }
    // The chart centred by the socket on a J2000 place (radians) in a square field (degrees).
    void centreBySocket(double ra, double de, double fieldDegrees)
    {
        const QString request = QStringLiteral("setra=%1;setde=%2;setfieldx=%3;setfieldy=%3;")
                                    .arg(ra * 12.0 / kPi, 0, 'f', 7)
                                    .arg(de / kDeg, 0, 'f', 7)
                                    .arg(fieldDegrees, 0, 'f', 5);
        ASSERT_EQ(socket(request), QStringLiteral("OK"));
        drawn();
    }
    // The patches a layer draws: the chart drawn with `show(false)`, then with `show(true)`,
    // redrawn without a new computation.
    std::vector<Patch> drawnBy(const std::function<void(bool)> &show)
    {
        show(false);
        drawn();
        const QImage before = picture().buffer().copy();
        show(true);
        drawn();
        return patches(before, picture().buffer());
    }
    std::function<void(bool)> setting(IntKey key)
    {
        return [this, key](bool on) { app->params().set(key, std::int16_t(on ? 1 : 0)); };
    }
    // The patch nearest to a picture point (pixels), among those of at least `least` pixels.
    static const Patch *nearest(const std::vector<Patch> &all, QPointF to, int least = 1)
    {
        const Patch *best = nullptr;
        for (const Patch &p : all)
            if (p.n >= least && (!best || distance(p.centre(), to) < distance(best->centre(), to)))
                best = &p;
        return best;
    }
    // The asteroid and comet symbols drawn, nearest to `to`.
    std::optional<QPointF> drawnSymbol(QPointF to)
    {
        const std::vector<Patch> all = drawnBy(setting(IntKey::Solsys_ac));
        const Patch *p = nearest(all, to, 8);
        if (!p)
            return std::nullopt;
        return p->centre();
    }
    // The asteroid or comet symbol drawn nearest the centre, checked on the centre pixel within
    // `tolerance` pixels.
    std::optional<QPointF> expectSymbolAtCentre(double tolerance)
    {
        const std::optional<QPointF> symbol = drawnSymbol(centrePixel());
        EXPECT_TRUE(symbol) << "no symbol drawn";
        if (symbol) {
            EXPECT_LT(distance(*symbol, centrePixel()), tolerance)
                << "symbol at " << symbol->x() << "," << symbol->y() << ", centre " << centrePixel().x() << ","
                << centrePixel().y();
        }
        return symbol;
    }
    // The pointer's read-out after a real mouse move to a picture pixel: right ascension and
    // declination (degrees), or azimuth and altitude.
    std::pair<double, double> readout(QPoint p, bool equatorial)
    {
        app->params().set(IntKey::Legend_pos_RADE, std::int16_t(equatorial ? 1 : 0));
        QTest::mouseMove(&picture(), p + QPoint(1, 0));
        QTest::mouseMove(&picture(), p);
        QCoreApplication::processEvents();
        QLineEdit *box = w->legendBox(QStringLiteral("txtLgdPos"));
        const QString text = box ? box->text() : QString();
        return {qor::test::Sexagesimal(text.section(QStringLiteral("  "), 0, 0), equatorial),
                qor::test::Sexagesimal(text.section(QStringLiteral("  "), 1, 1), false)};
    }
    const vur::ChartObject &current() { return mouse().interaction().picker.CurrentObject; }

    qor::elements::ElementWindow &elementWindow()
    {
        qor::elements::ElementWindow *elements = app->services()->elementDatabase().window();
        if (!elements || !elements->isVisible()) {
            w->show();
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            w->picMap()->setFocus();
            QTest::keyClick(w->picMap(), Qt::Key_A, Qt::ControlModifier);
            elements = app->services()->elementDatabase().window();
        }
        EXPECT_NE(elements, nullptr);
        return *elements;
    }
    // In the element window, the list of asteroids or of comets shown (real clicks).
    void listKind(qor::elements::ElementWindow &elements, bool asteroids)
    {
        // On its round: the button takes clicks on its round and its text only.
        auto *radio = elements.findChild<QRadioButton *>(asteroids ? QStringLiteral("optAC0") : QStringLiteral("optAC1"));
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(6, radio->height() / 2));
    }
    // In the element window, the row of `name` clicked and the tick box `box` ("Position" or
    // "Trajectoire") brought to `on` by clicking it; false when no row shows the name.
    bool tick(qor::elements::ElementWindow &elements, const QString &name, const char *box, bool on)
    {
        auto *list = elements.findChild<QListView *>(QStringLiteral("lstAC"));
        auto *check = elements.findChild<QCheckBox *>(QString::fromLatin1(box));
        if (!list || !check)
            return false;
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            const QString shown = index.data().toString();
            if (shown != name && !shown.endsWith(QLatin1Char(' ') + name))
                continue;
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(index).center());
            if (check->isChecked() != on)
                QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(6, check->height() / 2));
            return check->isChecked() == on;
        }
        for (int row = 0; row < list->model()->rowCount(); ++row)
            ADD_FAILURE() << "row " << row << ": " << list->model()->index(row, 0).data().toString().toStdString();
        return false;
    }
    // "Fermer" of the element window.
    void closeElementWindow(qor::elements::ElementWindow &elements)
    {
        QTest::mouseClick(elements.findChild<QPushButton *>(QStringLiteral("cmdACclose")), Qt::LeftButton);
    }
    // The element file written and imported through the element window (Ctrl+A on the chart),
    // asteroids then comets, each record's "Position" ticked (and "Trajectoire" for those in
    // `paths`) with real clicks, then "Appliquer" and "Fermer".
    void importElements(const QString &text, const QStringList &positions, const QStringList &paths)
    {
        const QString file = dir.filePath(QStringLiteral("elements.qor"));
        qor::test::writeFile(file, QByteArray("QOR-ELEMENTS 1\r\n") + text.toUtf8());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        qor::elements::ElementWindow &elements = elementWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&elements));
        for (const bool asteroids : {true, false}) {
            // The kinds the file holds: "1;" asteroids, "0;" comets, at the start of a line.
            const QString kind = QLatin1String(asteroids ? "1;" : "0;");
            if (!text.startsWith(kind) && !text.contains(QStringLiteral("\n") + kind))
                continue;
            listKind(elements, asteroids);
            qor::test::whenModal(QStringLiteral("fmToolACimport"), [&](QDialog *d) {
                d->findChild<QRadioButton *>(asteroids ? QStringLiteral("optAorC0") : QStringLiteral("optAorC1"))->click();
                d->findChild<QRadioButton *>(QStringLiteral("optImportSource0"))->click();
                d->findChild<QLineEdit *>(QStringLiteral("txtFile"))->setText(file);
                auto *format = d->findChild<QComboBox *>(QStringLiteral("cmbFormat"));
                format->setCurrentIndex(format->findData(547));
                d->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
            });
            QTest::mouseClick(elements.findChild<QPushButton *>(QStringLiteral("cmdACimport")), Qt::LeftButton);
            auto ofThisKind = [&](const QString &name) {
                return recordNamed(name) > 0 && (record(recordNamed(name)).IsAsteroid == 1) == asteroids;
            };
            for (const QString &name : positions)
                if (ofThisKind(name)) {
                    EXPECT_TRUE(tick(elements, name, "chkACDisplayPosition", true)) << name.toStdString();
                }
            for (const QString &name : paths)
                if (ofThisKind(name)) {
                    EXPECT_TRUE(tick(elements, name, "chkACDisplayTrajectory", true)) << name.toStdString();
                }
        }
        QTest::mouseClick(elements.findChild<QPushButton *>(QStringLiteral("cmdACapply")), Qt::LeftButton);
        closeElementWindow(elements);
        drawn();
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
    const qor::core::OrbitalElementRecord &record(std::int32_t n)
    {
        return app->services()->elementDatabase().repository().table().record(n);
    }
};

// ---------------------------------------------------------------------------------------------
// Vesta

class RefractedVesta : public RefractedBodies {
protected:
    QString instant() const override
    {
        return QStringLiteral("Date_day=16\r\nDate_month=1\r\nDate_year=2024\r\nDate_hours=5\r\nDate_minutes=10\r\n"
                              "Date_seconds=0\r\n");
    }
    // Vesta (record 1), shown, and its place at the chart instant by PyEphem.
    void showVesta()
    {
        const double jd = julianDay();
        importElements(elementLine(kVesta, 4, QStringLiteral("Vesta"), jd, jd), {QStringLiteral("Vesta")}, {});
        vesta = recordNamed(QStringLiteral("Vesta"));
        ASSERT_GT(vesta, 0);
        const std::vector<Reference> r = pyephem(app->site(), {{&kVesta, nullptr, jd}});
        ASSERT_EQ(r.size(), 1u) << "PyEphem failed";
        place = r[0];
        SCOPED_TRACE(trace("Vesta"));
        // The J2000 place the program keeps, whatever the refraction.
        EXPECT_LT(arcseconds(record(vesta).RA, record(vesta).DE, place.ra, place.de), 2.0)
            << record(vesta).RA << " " << record(vesta).DE << " against PyEphem's " << place.ra << " " << place.de;
    }
    std::int32_t vesta = 0;
    Reference place;
};

// The socket's centre on Vesta's place (PyEphem's): its symbol is drawn at the centre pixel, in a
// 2-degree field and in a 20' one, and its name label beside it.
TEST_P(RefractedVesta, TheSocketsCentreOnVestaDrawsItAtTheCentre)
{
    showVesta();
    ASSERT_FALSE(HasFatalFailure());
    for (double field : {2.0, 20.0 / 60.0}) {
        SCOPED_TRACE(trace("field " + std::to_string(field) + " deg"));
        centreBySocket(place.ra, place.de, field);
        const std::optional<QPointF> symbol = expectSymbolAtCentre(1.5 + centreRounding(place.de));
        ASSERT_TRUE(symbol);
        // The label: what the names add near the symbol, its nearest pixel within the label
        // engine's clearance of the symbol (the symbol's 11 pixels, and a few more).
        const std::vector<Patch> names = drawnBy(setting(IntKey::Solsys_label_names));
        app->params().set(IntKey::Solsys_label_names, 0);
        QRect label;
        for (const Patch &q : names)
            if (distance(q.centre(), *symbol) < 100)
                label = label.isNull() ? q.box : label.united(q.box);
        ASSERT_FALSE(label.isNull()) << "no label drawn";
        const double dx = std::max({double(label.left()) - symbol->x(), symbol->x() - double(label.right() + 1), 0.0});
        const double dy = std::max({double(label.top()) - symbol->y(), symbol->y() - double(label.bottom() + 1), 0.0});
        EXPECT_LT(std::hypot(dx, dy), 20.0) << "label at " << label.x() << "," << label.y() << " " << label.width()
                                            << "x" << label.height();
    }
}

// The quick search in a 30' field: the chart centres on Vesta, drawn there, selected (the
// socket's selected object is Vesta's place), and the find marker stands on the symbol.
TEST_P(RefractedVesta, TheQuickSearchCentresSelectsAndMarksTheDrawnVesta)
{
    showVesta();
    ASSERT_FALSE(HasFatalFailure());
    centreBySocket(place.ra + 0.5 * kDeg, place.de - 0.3 * kDeg, 0.5);
    app->services()->find().QuickSearch(QStringLiteral("Vesta"));
    drawn();
    EXPECT_EQ(current().Catalogue, 8);
    EXPECT_EQ(current().Number, vesta);
    const std::optional<QPointF> symbol = expectSymbolAtCentre(1.5 + centreRounding(place.de));
    ASSERT_TRUE(symbol);
    const qor::chart::ChartMarkers &m = engine().markers();
    const QPointF marker = pixels(m.TargetMarkerX, m.TargetMarkerY);
    EXPECT_LT(distance(marker, *symbol), 1.5) << "marker at " << marker.x() << "," << marker.y();
    const QString ra = socket(QStringLiteral("getselectedra;")), de = socket(QStringLiteral("getselectedde;"));
    EXPECT_LT(arcseconds(ra.section(QLatin1Char(';'), 0, 0).toDouble() * 15.0 * kDeg,
                         de.section(QLatin1Char(';'), 0, 0).toDouble() * kDeg, place.ra, place.de),
              2.0)
        << ra.toStdString() << " " << de.toStdString();
}

// In a 30' field with Vesta 8' from the centre: the pointer on the drawn symbol reads Vesta's
// place (PyEphem's J2000 place, and its altitude as the option shows altitudes); a double-click
// there selects Vesta; "Centrer" of the chart's menu there puts the symbol at the centre.
TEST_P(RefractedVesta, ThePointerReadsADoubleClickSelectsAndCentrerCentresTheDrawnVesta)
{
    showVesta();
    ASSERT_FALSE(HasFatalFailure());
    centreBySocket(place.ra + 6.0 / 60.0 * kDeg / std::cos(place.de), place.de - 5.0 / 60.0 * kDeg, 0.5);
    const std::optional<QPointF> found = drawnSymbol(centrePixel() + QPointF(-160, -160));
    ASSERT_TRUE(found) << "no symbol drawn";
    const QPoint at = found->toPoint();
    ASSERT_TRUE(picture().rect().adjusted(20, 20, -20, -20).contains(at)) << at.x() << "," << at.y();

    // The read-outs, within 20": the place to whole seconds of time and tens of arcseconds in
    // this field (a pixel is 2"); the altitude to whole seconds, the rule within 0.2' of
    // PyEphem's (refraction.h), and the body placed from the Earth's centre (5" of parallax).
    // The refraction left out or counted twice is 14' here.
    const std::pair<double, double> equatorial = readout(at, true);
    EXPECT_LT(arcseconds(equatorial.first * kDeg, equatorial.second * kDeg, place.ra, place.de), 20.0)
        << "read " << equatorial.first / 15.0 << " h " << equatorial.second << " deg";
    const double altitude = readout(at, false).second;
    const double expected = GetParam().refraction ? place.apparent : place.geometric;
    EXPECT_LT(std::fabs(altitude - expected) * 3600.0, 20.0)
        << "altitude read " << altitude << ", PyEphem " << expected;

    // A double-click on the symbol.
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(current().Catalogue, 8);
    EXPECT_EQ(current().Number, vesta);

    // "Centrer" of the chart's menu on the symbol.
    qor::test::ModalCloser closer;
    QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, at);
    closer.closeNow();
    QAction *centre = action(QStringLiteral("PopupCenterMenuItem"));
    ASSERT_NE(centre, nullptr);
    centre->trigger();
    drawn();
    SCOPED_TRACE("after Centrer");
    expectSymbolAtCentre(1.5);
}

// "Position" ticked in the element window, the quick search of a record not shown, the
// ephemeris window (whose last row's place the record keeps) and the planner's search (which
// shows on the chart the asteroids it finds) place the record themselves, before any new chart
// computation: the chart redrawn shows it on its place.
TEST_P(RefractedVesta, VestaPlacedByEveryRoadIsDrawnOnItsPlace)
{
    showVesta();
    ASSERT_FALSE(HasFatalFailure());
    centreBySocket(place.ra, place.de, 1.0);
    qor::core::OrbitalElementRecord &r =
        app->services()->elementDatabase().repository().table().record(vesta);
    struct Road {
        const char *name;
        std::function<void()> place;
    };
    const Road roads[] = {
        {"element window, Position",
         [&] {
             qor::elements::ElementWindow &elements = elementWindow();
             listKind(elements, true);
             ASSERT_TRUE(tick(elements, QStringLiteral("Vesta"), "chkACDisplayPosition", false));
             // Unticked, its place is as a failed computation leaves it.
             r.X = r.Y = vur::ACNotComputed;
             ASSERT_TRUE(tick(elements, QStringLiteral("Vesta"), "chkACDisplayPosition", true));
             closeElementWindow(elements);
         }},
        {"quick search of a record not shown",
         [&] {
             r.ShowPosition = 0;
             r.X = r.Y = vur::ACNotComputed;
             app->params().set(IntKey::Find_always_center, 0);
             app->services()->find().QuickSearch(QStringLiteral("Vesta"));
             app->params().set(IntKey::Find_always_center, 1);
         }},
        {"ephemeris window, Vesta at the chart's instant",
         [&] {
             r.X = r.Y = vur::ACNotComputed;
             action(QStringLiteral("EphemerisMenuItem"))->trigger();
             qor::planning::EphemerisWindow *window = nullptr;
             for (QWidget *top : QApplication::topLevelWidgets())
                 if (top->objectName() == QLatin1String("fmEphemeris") && top->isVisible())
                     window = qobject_cast<qor::planning::EphemerisWindow *>(top);
             ASSERT_NE(window, nullptr);
             // No planet; the asteroid Vesta; from a day before the chart's instant to it, a row a day
             // (Julian days typed).
             auto click = [&](const char *name) {
                 auto *b = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
                 ASSERT_NE(b, nullptr) << name;
                 const bool box = qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b);
                 QTest::mouseClick(b, Qt::LeftButton, {}, box ? QPoint(6, b->height() / 2) : b->rect().center());
             };
             auto type = [&](const char *name, const QString &text) {
                 auto *e = window->findChild<QLineEdit *>(QString::fromLatin1(name));
                 ASSERT_NE(e, nullptr) << name;
                 e->setFocus();
                 e->selectAll();
                 QTest::keyClick(e, Qt::Key_Delete);
                 QTest::keyClicks(e, text);
             };
             click("cmdNone");
             auto *asteroid = window->findChild<QCheckBox *>(QStringLiteral("chkObject(10)"));
             if (!asteroid->isChecked())
                 click("chkObject(10)");
             auto *list = window->findChild<QComboBox *>(QStringLiteral("cmbAsteroid"));
             ASSERT_GE(list->findText(QStringLiteral("Vesta"), Qt::MatchEndsWith), 0);
             list->setCurrentIndex(list->findText(QStringLiteral("Vesta"), Qt::MatchEndsWith));
             if (auto *comet = window->findChild<QCheckBox *>(QStringLiteral("chkObject(11)")); comet->isChecked())
                 click("chkObject(11)");
             type("txtEphRange(0)", QLocale().toString(julianDay() - 1.0, 'f', 8));
             type("txtEphRange(1)", QLocale().toString(julianDay(), 'f', 8));
             type("txtEphNbSteps", QStringLiteral("1"));
             window->findChild<QComboBox *>(QStringLiteral("cmbEphTypesStep"))->setCurrentIndex(3);
             click("cmdApply");
             ASSERT_TRUE(waitFor([&] { return !window->computing(); }, 10000));
             window->close();
             ASSERT_GT(r.X, vur::ACNotComputed) << "the ephemeris left no place";
         }},
        {"planner's search for asteroids about the chart's centre",
         [&] {
             r.ShowPosition = 0;
             r.X = r.Y = vur::ACNotComputed;
             qor::core::ParamStore &p = app->params();
             p.set(IntKey::Plnr_object_type, 0);
             p.set(IntKey::Plnr_solsys_planets, 0);
             p.set(IntKey::Plnr_solsys_asteroids, 1);
             p.set(IntKey::Plnr_solsys_comets, 0);
             action(QStringLiteral("ObservationPlannerMenuItem"))->trigger();
             qor::planner::PlannerWindow &planner = app->services()->planner().window();
             ASSERT_TRUE(waitFor([&] { return planner.isVisible(); }));
             QTest::mouseClick(planner.findChild<QPushButton *>(QStringLiteral("cmdPlnrApply")), Qt::LeftButton);
             planner.close();
         }},
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(trace(road.name));
        road.place();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(r.ShowPosition, 1);
        drawn();
        expectSymbolAtCentre(1.5 + centreRounding(place.de));
    }
}

// The list's mark (the planner's circle about a place) is drawn about the drawn Vesta.
TEST_P(RefractedVesta, TheListsMarkIsDrawnAboutVesta)
{
    showVesta();
    ASSERT_FALSE(HasFatalFailure());
    app->params().set(IntKey::Plnr_display, 1);
    centreBySocket(place.ra, place.de, 1.0);
    const std::optional<QPointF> symbol = drawnSymbol(centrePixel());
    ASSERT_TRUE(symbol) << "no symbol drawn";
    std::vector<qor::chart::PlannerEntryPosition> &marks = app->services()->drawing().layers().plannerPositions;
    const qor::core::OrbitalElementRecord &r = record(vesta);
    const std::vector<Patch> all = drawnBy([&](bool on) {
        marks.clear();
        if (on)
            marks.push_back({r.RA, r.DE});
    });
    ASSERT_FALSE(all.empty()) << "no mark drawn";
    EXPECT_LT(distance(all.front().centre(), *symbol), 1.5)
        << "mark about " << all.front().centre().x() << "," << all.front().centre().y() << ", Vesta at "
        << symbol->x() << "," << symbol->y();
    marks.clear();
}

// The export of the field's objects lists Vesta when it is drawn in the view: its drawn place
// 10' below the centre of a 30' field (its place without refraction would lie 4' below the
// field), and not when drawn 10' below a field 10' high.
TEST_P(RefractedVesta, TheExportListsVestaWhenItIsDrawnInTheView)
{
    showVesta();
    ASSERT_FALSE(HasFatalFailure());
    const QString file = dir.filePath(QStringLiteral("objets.txt"));
    w->commands().targets.saveFileDialog = [&](const qor::app::FileDialogRequest &) { return file; };
    app->params().set(IntKey::Export_open, 0);
    struct Row {
        double field; // degrees
        bool listed;
    };
    for (const Row row : {Row{0.5, true}, Row{10.0 / 60.0, false}}) {
        SCOPED_TRACE(trace("field " + std::to_string(row.field * 60.0) + "'"));
        centreBySocket(place.ra, place.de + 10.0 / 60.0 * kDeg, row.field);
        QFile::remove(file);
        qor::test::whenModal(QStringLiteral("fmExport"), [](QDialog *d) {
            QTest::mouseClick(d->findChild<QAbstractButton *>(QStringLiteral("cmdExport")), Qt::LeftButton);
        });
        action(QStringLiteral("ExportObjectsMenuItem"))->trigger();
        const QByteArray text = qor::test::readFile(file);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(text.contains(" Vesta\r\n"), row.listed) << text.right(400).toStdString();
    }
}

// The printed chart (File, Imprimer, into a PDF file) shows Vesta, and the point of its
// trajectory at the chart's instant, at the printed chart's centre when the socket centred the
// chart on Vesta: what a print with the layer adds to the page, rendered at 100 dots per inch.
TEST_P(RefractedVesta, ThePrintedChartShowsVestaAndItsTrajectoryOnItsPlace)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "poppler-utils missing";
    const double jd = julianDay();
    importElements(elementLine(kVesta, 4, QStringLiteral("Vesta"), jd, jd), {QStringLiteral("Vesta")},
                   {QStringLiteral("Vesta")});
    const std::vector<Reference> r = pyephem(app->site(), {{&kVesta, nullptr, jd}});
    ASSERT_EQ(r.size(), 1u) << "PyEphem failed";
    centreBySocket(r[0].ra, r[0].de, 1.0);
    const QString pdf = dir.filePath(QStringLiteral("carte.pdf"));
    qor::output::PrintingService &printing = app->services()->printing();
    printing.openPrinter = [&pdf]() -> std::unique_ptr<qor::output::PrintTarget> {
        return std::make_unique<qor::output::PdfTarget>(pdf, 300, 15, 15);
    };
    constexpr int dpi = 100;
    // File, Imprimer, then "Imprimer" in the page set-up; the page at 100 dots per inch.
    auto page = [&] {
        QFile::remove(pdf);
        QTimer::singleShot(0, [&] {
            qor::output::PageSetupDialog &d = printing.pageSetup().pageSetupDialog();
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("cmdPaperSizeOk")), Qt::LeftButton);
        });
        action(QStringLiteral("PrintMenuItem"))->trigger();
        const QString base = dir.filePath(QStringLiteral("page"));
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, base});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    };
    struct Row {
        const char *name;
        IntKey layer; // the other layer of the two is off
        IntKey other;
    };
    for (const Row row : {Row{"position", IntKey::Solsys_ac, IntKey::Solsys_paths},
                          Row{"trajectory's point", IntKey::Solsys_paths, IntKey::Solsys_ac}}) {
        SCOPED_TRACE(trace(row.name));
        app->params().set(row.other, 0);
        app->params().set(row.layer, 0);
        const QImage without = page();
        app->params().set(row.layer, 1);
        const QImage with = page();
        app->params().set(row.other, 1);
        ASSERT_FALSE(with.isNull());
        ASSERT_EQ(with.size(), without.size());
        const qor::chart::PrintPageGeometry &g = printing.chartPrinter().state().geometry;
        const QPointF centre(g.CentreX * dpi / 1440.0, g.CentreY * dpi / 1440.0);
        const std::vector<Patch> added = patches(without, with);
        const Patch *symbol = nearest(added, centre, 8);
        ASSERT_NE(symbol, nullptr) << "nothing printed";
        // Whole seconds of the centre (15" is 2 dots here) and the rendering's dot.
        EXPECT_LT(distance(symbol->centre(), centre), 3.0)
            << "printed at " << symbol->centre().x() << "," << symbol->centre().y() << ", the chart's centre at "
            << centre.x() << "," << centre.y();
    }
}

INSTANTIATE_TEST_SUITE_P(Refraction, RefractedVesta,
                         kBothRefractions, refractionName);

// ---------------------------------------------------------------------------------------------
// Vesta's trajectory

class RefractedTrajectory : public RefractedVesta {};

// Two one-point trajectories of Vesta (at the chart's instant and a day later): each point is
// drawn where the socket's centre on PyEphem's place of its date puts it, its date mark beside
// it, and a double-click there picks that point, whose place the pointer reads.
TEST_P(RefractedTrajectory, EachPointAndDateMarkStandsOnItsPlace)
{
    const double jd = julianDay();
    const double dates[2] = {jd, jd + 1.0};
    importElements(elementLine(kVesta, 4, QStringLiteral("Vesta"), dates[0], dates[0])
                       + elementLine(kVesta, 0, QStringLiteral("Vesta J+1"), dates[1], dates[1]),
                   {}, {QStringLiteral("Vesta"), QStringLiteral("Vesta J+1")});
    const std::vector<Reference> refs = pyephem(app->site(), {{&kVesta, nullptr, dates[0]}, {&kVesta, nullptr, dates[1]}});
    ASSERT_EQ(refs.size(), 2u) << "PyEphem failed";
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(trace(k == 0 ? "the chart's instant" : "a day later"));
        const Reference &p = refs[std::size_t(k)];
        centreBySocket(p.ra, p.de, 1.0);
        app->params().set(IntKey::Solsys_label_dates, 0);
        const std::vector<Patch> points = drawnBy(setting(IntKey::Solsys_paths));
        const Patch *point = nearest(points, centrePixel(), 8);
        ASSERT_NE(point, nullptr) << "no trajectory point drawn";
        EXPECT_LT(distance(point->centre(), centrePixel()), 1.5 + centreRounding(p.de))
            << "point at " << point->centre().x() << "," << point->centre().y() << ", centre "
            << centrePixel().x() << "," << centrePixel().y();

        // The date mark: its text written from 11 pixels right of the point and 5.5 above it
        // (the glyphs' tops a few pixels lower), date and time on two lines.
        app->params().set(IntKey::Solsys_label_dates, 1);
        const std::vector<Patch> marked = drawnBy(setting(IntKey::Solsys_paths));
        app->params().set(IntKey::Solsys_label_dates, 0);
        // A picture for a look by eye, when asked for.
        if (const QString shots = qEnvironmentVariable("QOR_TEST_PICTURES"); !shots.isEmpty())
            picture().buffer().save(shots + QStringLiteral("/trajectory-%1-%2.png").arg(k).arg(GetParam().refraction));
        const QPointF anchor = point->centre() + QPointF(11.0, -5.5);
        QRect text;
        for (const Patch &q : marked)
            if (!q.box.intersects(point->box) && q.box.left() >= point->box.right() && distance(q.centre(), anchor) < 90)
                text = text.isNull() ? q.box : text.united(q.box);
        ASSERT_FALSE(text.isNull()) << "no date mark beside the point";
        EXPECT_GE(text.left(), anchor.x() - 1.0) << "date mark from " << text.left() << "," << text.top();
        EXPECT_LE(text.left(), anchor.x() + 3.0) << "date mark from " << text.left() << "," << text.top();
        EXPECT_GE(text.top(), anchor.y() - 1.0) << "date mark from " << text.left() << "," << text.top();
        EXPECT_LE(text.top(), anchor.y() + 6.0) << "date mark from " << text.left() << "," << text.top();

        // The pointer on the point and a double-click.
        const QPoint at = point->centre().toPoint();
        const std::pair<double, double> read = readout(at, true);
        EXPECT_LT(arcseconds(read.first * kDeg, read.second * kDeg, p.ra, p.de), 20.0)
            << "read " << read.first / 15.0 << " h " << read.second << " deg";
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(current().Catalogue, 9);
        EXPECT_EQ(current().Number, recordNamed(k == 0 ? QStringLiteral("Vesta") : QStringLiteral("Vesta J+1")));
    }
}

INSTANTIATE_TEST_SUITE_P(Refraction, RefractedTrajectory,
                         kBothRefractions, refractionName);

// ---------------------------------------------------------------------------------------------
// The telescope's marker

class RefractedMountTarget : public RefractedVesta {
protected:
    void SetUp() override
    {
        sim = std::make_unique<qor::test::MountSimulatorProcess>(
            QStringList{QStringLiteral("--family"), QStringLiteral("lx200")});
        ASSERT_FALSE(sim->path().isEmpty());
        RefractedVesta::SetUp();
    }
    QString extraSettings() const override
    {
        return RefractedVesta::extraSettings()
               + QStringLiteral("Telescope_type=1\r\nLx200_type=1\r\nLx200_com_device=%1\r\nThc_auto_connect=0\r\n"
                                "Thc_timer_value_slow=200\r\nThc_timer_value_tds=50\r\nThc_confirm_cs=0\r\n"
                                "Thc_send_J2000=1\r\n")
                     .arg(sim->path());
    }
    std::unique_ptr<qor::test::MountSimulatorProcess> sim;
};

// "Pointer l'objet" of the chart's menu on the drawn Vesta: the telescope's marker, from the
// position the mount reports, stands on the symbol (the LX200 keeps whole seconds: 15" is 1.5
// pixels in this 2-degree field).
TEST_P(RefractedMountTarget, TheTelescopesMarkerStandsOnVestaAfterAGoto)
{
    showVesta();
    ASSERT_FALSE(HasFatalFailure());
    qor::telescope::MountSession &mount = app->services()->mount();
    mount.connectMount();
    ASSERT_TRUE(waitFor([&] { return mount.connected(); }, 8000));
    centreBySocket(place.ra + 0.4 * kDeg, place.de - 0.3 * kDeg, 2.0);
    const std::optional<QPointF> symbol = drawnSymbol(centrePixel() + QPointF(-100, 100));
    ASSERT_TRUE(symbol) << "no symbol drawn";
    qor::test::ModalCloser closer;
    QTest::mouseClick(&picture(), Qt::RightButton, Qt::NoModifier, symbol->toPoint());
    closer.closeNow();
    action(QStringLiteral("PopupSlewToObjectMenuItem"))->trigger();
    const qor::chart::ChartMarkers &m = engine().markers();
    auto marker = [&] { return pixels(m.TelescopeMarkerX, m.TelescopeMarkerY); };
    EXPECT_TRUE(waitFor([&] { return m.TelescopeMarkerShown != 0 && distance(marker(), *symbol) < 2.5; }, 8000))
        << "marker at " << marker().x() << "," << marker().y() << ", Vesta at " << symbol->x() << "," << symbol->y();
    mount.disconnectMount();
    waitFor([&] { return !mount.serial().link().isOpen(); }, 3000);
}

INSTANTIATE_TEST_SUITE_P(Refraction, RefractedMountTarget,
                         kBothRefractions, refractionName);

// ---------------------------------------------------------------------------------------------
// C/2023 A3

class RefractedComet : public RefractedBodies {
protected:
    QString instant() const override
    {
        return QStringLiteral("Date_day=14\r\nDate_month=10\r\nDate_year=2024\r\nDate_hours=19\r\nDate_minutes=0\r\n"
                              "Date_seconds=0\r\n");
    }
};

// The socket's centre and the quick search on the comet draw it at the centre, the find marker on
// it; its tail leaves it in the same direction as without refraction (the refraction bends
// directions by 2 degrees at most at this height), and so does the tail of its trajectory's
// point at the chart's instant; the pointer reads its place and a double-click selects it.
TEST_P(RefractedComet, TheCometAndItsTailAreDrawnOnItsPlace)
{
    const double jd = julianDay();
    const QString name = QStringLiteral("C/2023 A3 (Tsuchinshan-ATLAS)");
    importElements(elementLine(kComet, 0, name, jd, jd), {name}, {});
    const std::int32_t comet = recordNamed(name);
    ASSERT_GT(comet, 0);
    const std::vector<Reference> refs = pyephem(app->site(), {{&kComet, nullptr, jd}});
    ASSERT_EQ(refs.size(), 1u) << "PyEphem failed";
    const Reference &p = refs[0];
    EXPECT_LT(arcseconds(record(comet).RA, record(comet).DE, p.ra, p.de), 2.0)
        << record(comet).RA << " " << record(comet).DE << " shown " << int(record(comet).ShowPosition) << " against "
        << p.ra << " " << p.de;

    // The tail's direction from the drawn centre (degrees, the picture's y down).
    auto tailAngle = [&](QPointF from) -> std::optional<double> {
        const std::vector<Patch> tail = drawnBy(setting(IntKey::Solsys_comet_tail));
        double sx = 0, sy = 0, n = 0;
        for (const Patch &q : tail)
            if (distance(q.centre(), from) < 30) {
                sx += q.centre().x() * q.n;
                sy += q.centre().y() * q.n;
                n += q.n;
            }
        if (n < 5)
            return std::nullopt;
        return std::atan2(sy / n - from.y(), sx / n - from.x()) / kDeg;
    };
    auto tailAngleAtCentre = [&](int refraction) -> std::optional<double> {
        app->params().set(IntKey::Refraction_used, std::int16_t(refraction));
        // Away first: a centre sent again as it stands computes nothing anew.
        socket(QStringLiteral("setra=0;setde=0;"));
        centreBySocket(p.ra, p.de, 2.0);
        SCOPED_TRACE(::testing::Message() << "refraction " << refraction);
        const std::optional<QPointF> symbol = expectSymbolAtCentre(1.5 + centreRounding(p.de));
        return symbol ? tailAngle(*symbol) : std::nullopt;
    };
    const std::optional<double> off = tailAngleAtCentre(0), on = tailAngleAtCentre(GetParam().refraction);
    ASSERT_TRUE(off && on) << "no tail drawn";
    EXPECT_LT(std::fabs(std::remainder(*on - *off, 360.0)), 5.0)
        << "tail at " << *on << " deg with refraction " << GetParam().refraction << ", " << *off << " deg without";

    // The trajectory's point at the chart's instant lies on the comet, its tail along the
    // comet's.
    const std::optional<QPointF> symbol = drawnSymbol(centrePixel());
    ASSERT_TRUE(symbol);
    app->params().set(IntKey::Solsys_ac, 0);
    {
        qor::elements::ElementWindow &elements = elementWindow();
        listKind(elements, false);
        ASSERT_TRUE(tick(elements, name, "chkACDisplayTrajectory", true));
        closeElementWindow(elements);
    }
    app->params().set(IntKey::Solsys_comet_tail, 0);
    const std::vector<Patch> points = drawnBy(setting(IntKey::Solsys_paths));
    const Patch *point = nearest(points, centrePixel(), 8);
    ASSERT_NE(point, nullptr) << "no trajectory point drawn";
    EXPECT_LT(distance(point->centre(), *symbol), 1.5)
        << "point at " << point->centre().x() << "," << point->centre().y();
    const std::optional<double> pathTail = tailAngle(point->centre());
    ASSERT_TRUE(pathTail) << "no tail at the trajectory's point";
    EXPECT_LT(std::fabs(std::remainder(*pathTail - *on, 360.0)), 5.0)
        << "trajectory tail at " << *pathTail << " deg, the comet's at " << *on;

    // The quick search in a 30' field.
    app->params().set(IntKey::Solsys_ac, 1);
    app->params().set(IntKey::Solsys_comet_tail, 0);
    centreBySocket(p.ra + 0.5 * kDeg, p.de - 0.3 * kDeg, 0.5);
    app->services()->find().QuickSearch(QStringLiteral("2023 A3"));
    drawn();
    EXPECT_EQ(current().Catalogue, 8);
    EXPECT_EQ(current().Number, comet);
    const std::optional<QPointF> found = expectSymbolAtCentre(1.5 + centreRounding(p.de));
    ASSERT_TRUE(found);
    const qor::chart::ChartMarkers &m = engine().markers();
    EXPECT_LT(distance(pixels(m.TargetMarkerX, m.TargetMarkerY), *found), 1.5);

    // The pointer on the drawn comet reads its place (20": see Vesta's read-out); a double-click
    // there selects it again once nothing is selected.
    const QPoint at = found->toPoint();
    const std::pair<double, double> read = readout(at, true);
    EXPECT_LT(arcseconds(read.first * kDeg, read.second * kDeg, p.ra, p.de), 20.0)
        << "read " << read.first / 15.0 << " h " << read.second << " deg";
    mouse().interaction().picker.ResetCurrentObject();
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(current().Catalogue, 8);
    EXPECT_EQ(current().Number, comet);
}

INSTANTIATE_TEST_SUITE_P(Refraction, RefractedComet,
                         kBothRefractions, refractionName);

// ---------------------------------------------------------------------------------------------
// A natural moon

class RefractedMoon : public RefractedBodies {
protected:
    QString instant() const override
    {
        return QStringLiteral("Date_day=16\r\nDate_month=1\r\nDate_year=2024\r\nDate_hours=1\r\nDate_minutes=0\r\n"
                              "Date_seconds=0\r\n");
    }
};

// The socket's centre on PyEphem's place of Callisto, 9' from Jupiter at 4 degrees up: the
// moon's mark is drawn at the centre (the moons' theory and PyEphem's agree within a few
// arcseconds: 3 pixels of this 30' field), and a double-click there names it.
TEST_P(RefractedMoon, CallistoIsDrawnOnItsPlace)
{
    const std::vector<Reference> refs = pyephem(app->site(), {{nullptr, "Callisto", julianDay()}});
    ASSERT_EQ(refs.size(), 1u) << "PyEphem failed";
    const Reference &p = refs[0];
    centreBySocket(p.ra, p.de, 0.5);
    const std::vector<Patch> all = drawnBy(setting(IntKey::Solsys_display));
    const Patch *moon = nearest(all, centrePixel());
    ASSERT_NE(moon, nullptr) << "nothing drawn";
    EXPECT_LT(distance(moon->centre(), centrePixel()), 3.0 + centreRounding(p.de))
        << "Callisto at " << moon->centre().x() << "," << moon->centre().y() << ", centre " << centrePixel().x()
        << "," << centrePixel().y();
    const QPoint at = moon->centre().toPoint();
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(current().Catalogue, 13);
    EXPECT_EQ(std::string(current().Designation, strnlen(current().Designation, sizeof current().Designation)),
              "Callisto");
}

INSTANTIATE_TEST_SUITE_P(Refraction, RefractedMoon,
                         kBothRefractions, refractionName);

// ---------------------------------------------------------------------------------------------
// An artificial satellite

class RefractedSatellite : public RefractedBodies {
protected:
    void SetUp() override
    {
        if (!QFile::exists(QStringLiteral("/usr/bin/python3"))
            || std::system("/usr/bin/python3 -c 'import sgp4, erfa' >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "python3-sgp4 or python3-erfa is not installed";
        ASSERT_TRUE(dir.isValid());
        const QDir folder(dir.path());
        qor::test::writeFile(folder.filePath(QStringLiteral("station.tle")),
                             "ISS (ZARYA)\r\n"
                             "1 25544U 98067A   24015.50000000  .00016717  00000-0  10270-3 0  9990\r\n"
                             "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50125391 43530\r\n");
        qor::test::writeFile(folder.filePath(QStringLiteral("vur.sat")),
                             "1 " + folder.filePath(QStringLiteral("station.tle")).toUtf8() + "\r\n");
        ASSERT_TRUE(QFile::copy(qor::test::sourceDir() + QStringLiteral("/tools/ephem/qor_ephem.py"),
                                folder.filePath(QStringLiteral("qor_ephem.py"))));
        // The program runs "python3" from the path: Debian's, which has SGP4.
        qputenv("PATH", "/usr/bin:" + qgetenv("PATH"));
        RefractedBodies::SetUp();
    }
    QString instant() const override
    {
        return QStringLiteral("Date_day=15\r\nDate_month=1\r\nDate_year=2024\r\nDate_hours=18\r\nDate_minutes=15\r\n"
                              "Date_seconds=0\r\nDisplay_artificial_satellites=1\r\nPython_enable=1\r\n");
    }
};

// The socket's centre on the place the ephemeris script gives the ISS: its symbol is drawn at the
// centre, and a double-click there picks it.
TEST_P(RefractedSatellite, TheSatelliteIsDrawnOnItsPlace)
{
    const auto &table = app->services()->satellites().satellites().table();
    ASSERT_TRUE(waitFor([&] { return table.count() > 0; }, 15000)) << "no satellite computed";
    const double ra = table.entries[0].RA, de = table.entries[0].DE;
    centreBySocket(ra, de, 2.0);
    ASSERT_TRUE(waitFor([&] { return table.count() > 0; }, 15000));
    const std::vector<Patch> all = drawnBy(setting(IntKey::Display_artificial_satellites));
    const Patch *satellite = nearest(all, centrePixel(), 4);
    ASSERT_NE(satellite, nullptr) << "no satellite drawn";
    EXPECT_LT(distance(satellite->centre(), centrePixel()), 1.5 + centreRounding(de))
        << "satellite at " << satellite->centre().x() << "," << satellite->centre().y() << ", centre "
        << centrePixel().x() << "," << centrePixel().y();
    const QPoint at = satellite->centre().toPoint();
    QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();
    EXPECT_EQ(current().Catalogue, 35);
}

INSTANTIATE_TEST_SUITE_P(Refraction, RefractedSatellite,
                         kBothRefractions, refractionName);

} // namespace
