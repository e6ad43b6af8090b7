// A small view low over the horizon in the running program shows what lies in it, refraction on
// and off, in the field view and the horizon view. Paris (35 m), 15 January 2025:
// - Sirius 1.6 degrees up at 03:26 UT in a 12' field, Sirius 3.5 degrees up at 18:40 UT in a
//   6' field, Vega 0.23 degree up (apparent) at 21:20 UT in a 30' field (PyEphem's altitudes);
// - found by the quick search: the chart centres on the star, draws it at the centre pixel with
//   the find marker on it, and the socket's getselectedra answers its place;
// - centred by the socket's setra/setde on its place: drawn where the same request draws it with
//   refraction off (at the centre, to the whole second the socket keeps);
// - a double-click on the drawn star selects it: getselectedra/getselectedde give PyEphem's
//   place, the side panel shows it;
// - the grid's lines through the view (the whole minute of right ascension and the declination
//   nearest the star) are drawn across it, wherever they cross the field.
#include "support/pyephemstars.h"
#include "support/runningprogram.h"
#include "support/sexagesimal.h"

#include "chart/interaction/chartinteraction.h"
#include "chart/view/chartmarkers.h"
#include "chart/windows/sidepanel.h"
#include "find/wiring/findservice.h"
#include "vur/vur.h"

#include <QImage>
#include <QLineEdit>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qor::core::IntKey;

constexpr double kPi = 3.14159265358979323846;
constexpr double kArcsecond = 1.0 / 3600.0; // degrees

struct Case {
    const char *name;
    const char *star;   // as the quick search and PyEphem name it
    int hour, minute;   // UT, 15 January 2025
    double about;       // PyEphem's altitude there, degrees (apparent when `apparent`)
    bool apparent;
    double fieldArcmin;
    int mapField;   // 1 field view, 0 horizon view
    int refraction; // Refraction_used
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.name; }

double separation(double ra1, double de1, double ra2, double de2)
{
    const double d = kPi / 180.0;
    return vur::AngularDistance(ra1 * d, de1 * d, ra2 * d, de2 * d) / d;
}

class LowSmallViews : public qor::test::RunningProgram, public ::testing::WithParamInterface<Case> {
protected:
    QString extraSettings() const override
    {
        const Case &c = GetParam();
        return QStringLiteral("Map_field=%1\r\nRefraction_used=%2\r\nDate_day=15\r\nDate_month=1\r\nDate_year=2025\r\n"
                              "Date_hours=%3\r\nDate_minutes=%4\r\n"
                              "Longitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nTime_display_local_time=0\r\n"
                              "Date_local_time=0\r\nDate_input_loc=0\r\nStar_database=1\r\nFind_always_center=1\r\n"
                              "Find_integrate=0\r\nInfo_integrate=1\r\nControl_pannel=1\r\nGrid_displayed=0\r\n"
                              "Grid_type=0\r\n")
            .arg(c.mapField)
            .arg(c.refraction)
            .arg(c.hour)
            .arg(c.minute);
    }
    // A square field of the case's size about the view's sky centre.
    void setField()
    {
        const auto &v = engine().view();
        const float f = float(GetParam().fieldArcmin / 60.0 * kPi / 180.0);
        engine().SetView(v.SkyCentreRA, v.SkyCentreDE, f, f);
        drawn();
    }
    // The star's record among the chart's objects: the one nearest PyEphem's place, within 20".
    const vur::ChartObject *drawnStar(const qor::test::PyEphemStar &ref)
    {
        const auto &objects = engine().buffers().ChartObjects;
        const vur::ChartObject *best = nullptr;
        double bestOff = 20.0 * kArcsecond;
        for (std::int32_t i = 0; i < objects.count; ++i) {
            const vur::ChartObject &o = objects.records[std::size_t(i)];
            if (o.Kind > vur::ObjectKind::MultipleStar)
                continue;
            const double off =
                separation(o.RightAscension * 180.0 / kPi, o.Declination * 180.0 / kPi, ref.ra, ref.de);
            if (off < bestOff) {
                bestOff = off;
                best = &o;
            }
        }
        return best;
    }
    QString panelCell(int i)
    {
        qor::chart::SidePanel *side = app->services()->sidePanel();
        QLineEdit *e = side ? side->findChild<QLineEdit *>(QStringLiteral("txt_2I(%1)").arg(i)) : nullptr;
        return e ? e->text() : QStringLiteral("<no cell>");
    }
    // The socket's selected place (degrees), or a message.
    bool selectedPlace(double &ra, double &de, std::string &reply)
    {
        const QString r = socket(QStringLiteral("getselectedra;getselectedde;"));
        reply = r.toStdString();
        const QStringList parts = r.split(QLatin1Char(';'));
        if (parts.size() != 3 || r.startsWith(QLatin1String("Error")))
            return false;
        ra = parts[0].toDouble() * 15.0;
        de = parts[1].toDouble();
        return true;
    }
    // A double-click on the drawn star selects it: the socket's place and the side panel's.
    void selectByDoubleClick(const vur::ChartObject &o, const qor::test::PyEphemStar &ref)
    {
        const std::string designation(o.Designation, strnlen(o.Designation, sizeof o.Designation));
        const QPoint at = drawnPixel(o).toPoint();
        mouse().interaction().picker.ResetCurrentObject();
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, at);
        QCoreApplication::processEvents();
        const vur::ChartObject &current = mouse().interaction().picker.CurrentObject;
        ASSERT_GT(current.RightAscension, -1000.0) << "nothing selected at " << at.x() << "," << at.y();
        EXPECT_EQ(std::string(current.Designation, strnlen(current.Designation, sizeof current.Designation)), designation);
        double ra = 0, de = 0;
        std::string reply;
        ASSERT_TRUE(selectedPlace(ra, de, reply)) << reply;
        EXPECT_LT(separation(ra, de, ref.ra, ref.de), 20.0 * kArcsecond)
            << "getselectedra/getselectedde " << reply << " against PyEphem's " << ref.ra / 15.0 << " h " << ref.de;
        const QString panelRa = panelCell(3), panelDe = panelCell(4);
        EXPECT_FALSE(panelCell(2).trimmed().isEmpty()) << "no name in the side panel";
        EXPECT_LT(separation(qor::test::Sexagesimal(panelRa, true), qor::test::Sexagesimal(panelDe, false), ref.ra, ref.de),
                  20.0 * kArcsecond)
            << "side panel " << panelRa.toStdString() << " " << panelDe.toStdString();
    }
    // The grid's line of right ascension `ra` (or declination `de`, degrees) drawn across the
    // view: wherever it crosses the field (points a pixel apart, the picture's last 30 pixels
    // aside), a pixel within two of it changes when the grid is switched on.
    void checkGridLine(bool meridian, double value, double raNear, double deNear)
    {
        app->params().set(IntKey::Grid_displayed, 0);
        drawn();
        const QImage without = picture().buffer().copy();
        app->params().set(IntKey::Grid_displayed, 1);
        drawn();
        const QImage with = picture().buffer().copy();
        app->params().set(IntKey::Grid_displayed, 0);
        const auto &v = engine().view();
        const double span = 2.0 * GetParam().fieldArcmin / 60.0;
        int inside = 0, missing = 0;
        QPoint firstMissing;
        for (int i = 0; i <= 4000; ++i) {
            const double t = -span + 2.0 * span * i / 4000.0;
            const double ra = meridian ? value : raNear + t / std::cos(deNear * kPi / 180.0);
            const double de = meridian ? deNear + t : value;
            const qor::chart::PlanePoint p = engine().skyToPlane(ra * kPi / 180.0, de * kPi / 180.0);
            if (std::fabs(p.x) > 0.97 * v.AspectX || std::fabs(p.y) > 0.97 * v.AspectY)
                continue;
            const QPoint px = picturePixels(v.pictureX(p.x), v.pictureY(p.y)).toPoint();
            // The picture's edges aside: the legends and the frame are drawn over the grid there.
            if (!with.rect().adjusted(30, 30, -30, -30).contains(px))
                continue;
            ++inside;
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx)
                    found = with.pixel(px + QPoint(dx, dy)) != without.pixel(px + QPoint(dx, dy));
            if (!found && missing++ == 0)
                firstMissing = px;
        }
        EXPECT_GT(inside, 50) << "the line does not cross the view";
        EXPECT_EQ(missing, 0) << (meridian ? "right ascension " : "declination ") << value << " deg: " << missing
                              << " of " << inside << " points of the line in the view not drawn, the first at "
                              << firstMissing.x() << "," << firstMissing.y();
    }
};

TEST_P(LowSmallViews, TheStarIsDrawnSelectedAndTheGridCrossesTheView)
{
    if (!qor::test::pythonWithEphem())
        GTEST_SKIP() << "python3-ephem is not installed";
    const Case &c = GetParam();
    std::vector<qor::test::PyEphemStar> refs;
    ASSERT_TRUE(qor::test::pyephemStars(app->site(), vur::Date2JulianDay(app->instant().Date), {c.star}, refs))
        << "PyEphem failed";
    const qor::test::PyEphemStar ref = refs[0];
    ASSERT_NEAR(c.apparent ? ref.apparent : ref.geometric, c.about, 0.1) << "not the instant meant";

    // The quick search: centred, drawn at the centre, marked, selected.
    setField();
    app->services()->find().QuickSearch(QString::fromLatin1(c.star));
    drawn();
    {
        SCOPED_TRACE("quick search");
        const vur::ChartObject *o = drawnStar(ref);
        ASSERT_NE(o, nullptr) << "the star found is not drawn";
        const QPointF star = drawnPixel(*o), centre = centrePixel();
        EXPECT_LT(std::hypot(star.x() - centre.x(), star.y() - centre.y()), 1.0 + centreRounding(ref.de * kPi / 180.0))
            << "star at " << star.x() << "," << star.y() << ", centre " << centre.x() << "," << centre.y();
        const qor::chart::ChartMarkers &m = engine().markers();
        const QPointF marker = picturePixels(m.TargetMarkerX, m.TargetMarkerY);
        EXPECT_LT(std::hypot(marker.x() - star.x(), marker.y() - star.y()), 1.5)
            << "find marker at " << marker.x() << "," << marker.y();
        double ra = 0, de = 0;
        std::string reply;
        ASSERT_TRUE(selectedPlace(ra, de, reply)) << reply;
        EXPECT_LT(separation(ra, de, ref.ra, ref.de), 20.0 * kArcsecond) << reply;
        selectByDoubleClick(*o, ref);
    }

    // The grid's lines through the view: the whole minute of right ascension nearest the star
    // (a line in every field below a degree) and the nearest declination the grid draws there
    // (its lines stand every 1' or 2' in fields of 6' and 12', every 5' in 30').
    {
        SCOPED_TRACE("grid");
        const double minute = 0.25; // degrees of right ascension
        checkGridLine(true, std::round(ref.ra / minute) * minute, ref.ra, ref.de);
        const double step = (c.fieldArcmin >= 30.0 ? 10.0 : 2.0) / 60.0;
        checkGridLine(false, std::round(ref.de / step) * step, ref.ra, ref.de);
    }

    // The socket: the star drawn where the same request draws it with refraction off.
    {
        SCOPED_TRACE("socket");
        const QString request = QStringLiteral("setra=%1;setde=%2;setfieldx=%3;setfieldy=%3;")
                                    .arg(ref.ra / 15.0, 0, 'f', 7)
                                    .arg(ref.de, 0, 'f', 7)
                                    .arg(c.fieldArcmin / 60.0, 0, 'f', 4);
        auto offset = [&](int refraction) {
            app->params().set(IntKey::Refraction_used, refraction);
            socket(QStringLiteral("setra=0;setde=0;"));
            EXPECT_EQ(socket(request), QStringLiteral("OK"));
            drawn();
            const vur::ChartObject *o = drawnStar(ref);
            EXPECT_NE(o, nullptr) << "the star is not drawn, refraction " << refraction;
            return o ? drawnPixel(*o) - centrePixel() : QPointF(1e6, 1e6);
        };
        const QPointF off = offset(0), on = offset(c.refraction);
        EXPECT_LT(std::hypot(off.x(), off.y()), centreRounding(ref.de * kPi / 180.0) + 1.0);
        EXPECT_LT(std::hypot(on.x() - off.x(), on.y() - off.y()), 1.5)
            << "refraction " << c.refraction << ": " << on.x() << "," << on.y() << " from the centre, off: " << off.x()
            << "," << off.y();
        const vur::ChartObject *o = drawnStar(ref);
        ASSERT_NE(o, nullptr);
        selectByDoubleClick(*o, ref);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stars, LowSmallViews,
    ::testing::Values(Case{"Sirius at 1.6 deg, 12', field view, refraction on", "Sirius", 3, 26, 1.6, false, 12.0, 1, 1},
                      Case{"Sirius at 1.6 deg, 12', horizon view, refraction on", "Sirius", 3, 26, 1.6, false, 12.0, 0, 1},
                      Case{"Sirius at 1.6 deg, 12', field view, refraction off", "Sirius", 3, 26, 1.6, false, 12.0, 1, 0},
                      Case{"Sirius at 1.6 deg, 12', horizon view, refraction off", "Sirius", 3, 26, 1.6, false, 12.0, 0, 0},
                      Case{"Sirius at 3.5 deg, 6', field view, refraction on", "Sirius", 18, 40, 3.5, false, 6.0, 1, 1},
                      Case{"Sirius at 3.5 deg, 6', horizon view, refraction on", "Sirius", 18, 40, 3.5, false, 6.0, 0, 1},
                      Case{"Sirius at 3.5 deg, 6', field view, refraction off", "Sirius", 18, 40, 3.5, false, 6.0, 1, 0},
                      Case{"Vega at +0.23 deg, 30', horizon view, refraction on", "Vega", 21, 20, 0.23, true, 30.0, 0, 1},
                      Case{"Vega at +0.23 deg, 30', field view, refraction on", "Vega", 21, 20, 0.23, true, 30.0, 1, 1},
                      Case{"Vega at +0.23 deg, 30', horizon view, refraction off", "Vega", 21, 20, 0.23, true, 30.0, 0, 0}),
    [](const ::testing::TestParamInfo<Case> &i) {
        std::string name;
        for (const char *p = i.param.name; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

} // namespace
