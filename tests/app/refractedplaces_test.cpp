// One sky under refraction in the running program: a place put on the chart by any road lands
// where the chart draws its star. Paris on 2024-01-15 at 21:00 UT, stars from 2.3 degrees below
// the horizon to 58 degrees up (PyEphem's altitudes in the table), refraction on and off, the
// field view and the horizon view:
// - the quick search centres the chart on the star (drawn at the centre, listed, so selected and
//   answered by the socket), and its marker stands on the star;
// - "Centrer" on the drawn star puts it at the centre; the landmark set on it is drawn on it;
// - the socket's setra/setde on the star's place draws it where the same request draws it with
//   refraction off (at the centre, to the whole second the socket keeps);
// - Jupiter is raised as the stars around it;
// - the list's marks (the observation planner's circles) are drawn about the star;
// - "Centrer" on an empty point brings the sky place read there to the centre, where the
//   pointer reads it again, and every star still reads its own place where it is drawn;
// - a star grabbed with the mouse and dragged ends under the pointer.
#include "support/runningprogram.h"
#include "support/sexagesimal.h"

#include "chart/interaction/chartinteraction.h"
#include "chart/wiring/chartdrawing.h"
#include "chart/view/chartmarkers.h"
#include "find/wiring/findservice.h"
#include "vur/vur.h"

#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

using qor::core::IntKey;

constexpr double kPi = 3.14159265358979323846;

struct Star {
    const char *name;  // as the quick search takes it
    double altitude;   // degrees, PyEphem's geometric altitude at the instant (for the record)
};

const Star kStars[] = {
    {"Acamar", -2.29}, {"Vega", 0.93},     {"Denebola", 1.05}, {"Diphda", 4.19},
    {"Adhara", 6.82},  {"Sirius", 19.38}, {"Rigel", 32.66},   {"Aldebaran", 57.62},
};

struct Case {
    const char *name;
    int mapField;   // 1 field view, 0 horizon view
    int refraction; // Refraction_used
};

class RefractedPlaces : public qor::test::RunningProgram, public ::testing::WithParamInterface<Case> {
protected:
    QString extraSettings() const override
    {
        return QStringLiteral("Map_field=%1\r\nLongitude_d=2\r\nLongitude_m=20\r\nLongitude_s=14\r\nLongitude_east=1\r\n"
                              "Latitude_d=48\r\nLatitude_m=51\r\nLatitude_s=24\r\nLatitude_south=0\r\n"
                              "Altitude=35\r\nDelta_gmt=0\r\nSummer_time=0\r\nTime_display_local_time=0\r\n"
                              "Date_local_time=0\r\nDate_input_loc=0\r\nStar_database=1\r\nFind_always_center=1\r\n"
                              "Find_integrate=0\r\nInfo_integrate=1\r\nControl_pannel=1\r\nRefraction_used=%2\r\n")
            .arg(GetParam().mapField)
            .arg(GetParam().refraction);
    }
    void SetUp() override
    {
        RunningProgram::SetUp();
        if (!IsSkipped())
            tpp = {app->constants().ScreenTwipsPerPixelX, app->constants().ScreenTwipsPerPixelY};
    }

    QPointF tpp{15, 15};
    // A square field of `minutes` arcminutes about the view's present sky centre.
    void setField(double minutes)
    {
        const auto &v = engine().view();
        const float f = float(minutes / 60.0 * kPi / 180.0);
        engine().SetView(v.SkyCentreRA, v.SkyCentreDE, f, f);
        drawn();
    }
    // The pointer's read-out of right ascension and declination (degrees) after a real mouse
    // move to a picture pixel.
    std::pair<double, double> readout(QPoint p)
    {
        app->params().set(IntKey::Legend_pos_RADE, 1);
        QTest::mouseMove(&picture(), p + QPoint(1, 0));
        QTest::mouseMove(&picture(), p);
        QCoreApplication::processEvents();
        QLineEdit *box = w->legendBox(QStringLiteral("txtLgdPos"));
        const QString text = box ? box->text() : QString();
        return {qor::test::Sexagesimal(text.section(QStringLiteral("  "), 0, 0), true),
                qor::test::Sexagesimal(text.section(QStringLiteral("  "), 1, 1), false)};
    }
    static std::pair<double, double> placeOf(const vur::ChartObject &o)
    {
        return {o.RightAscension * 180.0 / kPi, o.Declination * 180.0 / kPi};
    }
    // What a star's checks are traced with: the case, the star and its altitude.
    std::string trace(const Star &s) const
    {
        return std::string(GetParam().name) + ", " + s.name + " at " + std::to_string(s.altitude) + " deg";
    }
    // A chart record's designation, which fills its field without a closing zero when long.
    static std::string designationOf(const vur::ChartObject &o)
    {
        return std::string(o.Designation, strnlen(o.Designation, sizeof o.Designation));
    }
    // The star the quick search made current, in the chart's list; null when not listed.
    const vur::ChartObject *quickSearch(const char *name)
    {
        app->services()->find().QuickSearch(QString::fromLatin1(name));
        drawn();
        const vur::ChartObject &current = mouse().interaction().picker.CurrentObject;
        return current.RightAscension > -1000.0 ? find(current.Designation) : nullptr;
    }
    // Runs `check` on each star of kStars as the quick search finds it (its record and the
    // record's designation), traced; stops at the first fatal failure, as an assertion in a loop.
    template <class Check>
    void eachFoundStar(Check check)
    {
        for (const Star &s : kStars) {
            SCOPED_TRACE(trace(s));
            const vur::ChartObject *found = quickSearch(s.name);
            ASSERT_NE(found, nullptr);
            check(found, designationOf(*found));
            if (HasFatalFailure())
                return;
        }
    }
};

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// What a drawing added to the picture: the pixels of `after` that differ from `before` within 60
// pixels of `near`, their count and their centre (pixel centres averaged).
struct Change {
    double n = 0;
    QPointF centre;
};
Change changedAbout(const QImage &before, const QImage &after, QPointF near)
{
    double sx = 0, sy = 0, n = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y) && std::hypot(x - near.x(), y - near.y()) < 60.0) {
                sx += x + 0.5;
                sy += y + 0.5;
                n += 1;
            }
    return {n, n > 0 ? QPointF(sx / n, sy / n) : QPointF()};
}

// Angular distance of two places (degrees), arcseconds.
double arcseconds(std::pair<double, double> a, std::pair<double, double> b)
{
    const double d = kPi / 180.0;
    return vur::AngularDistance(a.first * d, a.second * d, b.first * d, b.second * d) / d * 3600.0;
}

// The quick search in a 30' field: the star at the centre, selected, the socket's selected
// object, the find marker on it.
TEST_P(RefractedPlaces, TheQuickSearchCentresSelectsAndMarksTheDrawnStar)
{
    setField(30.0);
    for (const Star &s : kStars) {
        SCOPED_TRACE(trace(s));
        const vur::ChartObject *o = quickSearch(s.name);
        ASSERT_NE(mouse().interaction().picker.CurrentObject.RightAscension, -1000.0) << "nothing found";
        ASSERT_NE(o, nullptr) << "found but not on the chart centred on it";
        const QPointF star = drawnPixel(*o), centre = centrePixel();
        EXPECT_LT(distance(star, centre), 1.0 + centreRounding(o->Declination))
            << "star at " << star.x() << "," << star.y() << ", centre " << centre.x() << "," << centre.y();
        const QString reply = socket(QStringLiteral("getselectedra;"));
        EXPECT_FALSE(reply.startsWith(QLatin1String("Error"))) << reply.toStdString();
        const qor::chart::ChartMarkers &m = engine().markers();
        const QPointF marker = picturePixels(m.TargetMarkerX, m.TargetMarkerY);
        EXPECT_LT(distance(marker, star), 1.5) << "marker at " << marker.x() << "," << marker.y() << ", star "
                                              << star.x() << "," << star.y();
    }
}

// "Centrer" on the drawn star of a 2-degree field puts it at the centre; the landmark set on it
// ("Poser le repère") is drawn on it (the centre of the cross the new picture adds).
TEST_P(RefractedPlaces, CentreAndLandmarkStandOnTheDrawnStar)
{
    setField(120.0);
    eachFoundStar([&](const vur::ChartObject *found, const std::string &designation) {
        // The view moved 20' west and 15' south of the star's place, so that "Centrer" has work.
        const auto &v = engine().view();
        engine().SetView(float(found->RightAscension + 20.0 / 60.0 * kPi / 180.0 / std::cos(found->Declination)),
                         float(found->Declination - 15.0 / 60.0 * kPi / 180.0), v.FieldWidth, v.FieldHeight);
        drawn();
        const vur::ChartObject *o = find(designation.c_str());
        ASSERT_NE(o, nullptr);
        mouse().interaction().ExecuteChartAction(3, v.pictureX(o->X), v.pictureY(o->Y));
        drawn();
        o = find(designation.c_str());
        ASSERT_NE(o, nullptr);
        const QPointF star = drawnPixel(*o), centre = centrePixel();
        EXPECT_LT(distance(star, centre), 1.5) << "Centrer: star at " << star.x() << "," << star.y() << ", centre "
                                              << centre.x() << "," << centre.y();

        // The landmark: what the picture gains.
        app->params().set(qor::core::DblKey::Target_ra, -1000.0);
        app->params().set(qor::core::DblKey::Target_de, -1000.0);
        drawn();
        const QImage before = picture().buffer().copy();
        mouse().interaction().ExecuteChartAction(9, v.pictureX(o->X), v.pictureY(o->Y));
        drawn();
        const QImage after = picture().buffer();
        ASSERT_EQ(before.size(), after.size());
        const Change added = changedAbout(before, after, star);
        const QPointF starNow = drawnPixel(*find(designation.c_str()));
        ASSERT_GT(added.n, 8) << "no landmark near the star";
        // The cross is symmetric about its point.
        EXPECT_LT(distance(added.centre, starNow), 1.5) << "landmark at " << added.centre.x() << ","
                                                        << added.centre.y() << ", star " << starNow.x() << ","
                                                        << starNow.y();
    });
}

// The socket's centre: the star of the place given is drawn where the same request draws it with
// refraction off, to the whole second of time and of arc the socket keeps (about the centre).
TEST_P(RefractedPlaces, TheSocketsCentreShowsItsStarAtTheCentre)
{
    eachFoundStar([&](const vur::ChartObject *found, const std::string &designation) {
        const double raHours = found->RightAscension * 12.0 / kPi, deDegrees = found->Declination * 180.0 / kPi;
        const QString request = QStringLiteral("setra=%1;setde=%2;setfieldx=2;setfieldy=2;")
                                    .arg(raHours, 0, 'f', 7)
                                    .arg(deDegrees, 0, 'f', 7);
        auto offset = [&](int refraction) {
            app->params().set(IntKey::Refraction_used, refraction);
            socket(QStringLiteral("setra=0;setde=0;"));
            EXPECT_EQ(socket(request), QStringLiteral("OK"));
            drawn();
            const vur::ChartObject *o = find(designation.c_str());
            EXPECT_NE(o, nullptr);
            return o ? drawnPixel(*o) - centrePixel() : QPointF(1e6, 1e6);
        };
        const QPointF on = offset(GetParam().refraction), off = offset(0);
        // Whole seconds of time: at most 15" (about 2 px in 2 degrees) from the place given.
        EXPECT_LT(std::hypot(off.x(), off.y()), 3.0);
        EXPECT_LT(distance(on, off), 1.5) << "refraction " << GetParam().refraction << ": " << on.x() << ","
                                          << on.y() << " from the centre, off: " << off.x() << "," << off.y();
    });
}

// Jupiter (41.9 degrees up) keeps its place among the stars with refraction on: its drawn disc
// (what the solar system adds to the picture) keeps its offset from the star nearest to it.
TEST_P(RefractedPlaces, JupiterIsRaisedWithTheStarsAroundIt)
{
    app->params().set(IntKey::Solsys_display, 1);
    app->params().set(IntKey::Solsys_label_names, 0);
    app->params().set(IntKey::Solsys_planet_images, 0);
    app->services()->find().QuickSearch(QStringLiteral("Jupiter"));
    setField(60.0);
    auto jupiterAndStar = [&](int refraction) {
        app->params().set(IntKey::Refraction_used, refraction);
        app->params().set(IntKey::Solsys_display, 0);
        engine().RefreshChart(0, 0);
        drawn();
        const QImage without = picture().buffer().copy();
        app->params().set(IntKey::Solsys_display, 1);
        engine().RefreshChart(0, 0);
        drawn();
        const QImage with = picture().buffer();
        // The largest patch of changed pixels: the disc (the moons are single dots).
        const int w = with.width(), h = with.height();
        std::vector<int> seen(std::size_t(w * h), 0);
        QPointF best;
        int bestCount = 0;
        for (int y0 = 0; y0 < h; ++y0)
            for (int x0 = 0; x0 < w; ++x0) {
                if (seen[std::size_t(y0 * w + x0)] || with.pixel(x0, y0) == without.pixel(x0, y0))
                    continue;
                std::vector<QPoint> stack{{x0, y0}};
                seen[std::size_t(y0 * w + x0)] = 1;
                double sx = 0, sy = 0;
                int count = 0;
                while (!stack.empty()) {
                    const QPoint p = stack.back();
                    stack.pop_back();
                    sx += p.x() + 0.5;
                    sy += p.y() + 0.5;
                    ++count;
                    for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                        const QPoint q = p + d;
                        if (q.x() < 0 || q.y() < 0 || q.x() >= w || q.y() >= h || seen[std::size_t(q.y() * w + q.x())]
                            || with.pixel(q) == without.pixel(q))
                            continue;
                        seen[std::size_t(q.y() * w + q.x())] = 1;
                        stack.push_back(q);
                    }
                }
                if (count > bestCount) {
                    bestCount = count;
                    best = {sx / count, sy / count};
                }
            }
        EXPECT_GT(bestCount, 4) << "no disc drawn";
        // The brightest star of the field other than the planet.
        const auto &objects = engine().buffers().ChartObjects;
        const vur::ChartObject *star = nullptr;
        for (std::int32_t i = 0; i < objects.count; ++i) {
            const vur::ChartObject &o = objects.records[std::size_t(i)];
            if (o.Kind <= vur::ObjectKind::MultipleStar && std::fabs(o.X) < 0.8f && std::fabs(o.Y) < 0.8f
                && (!star || o.Magnitude < star->Magnitude))
                star = &o;
        }
        EXPECT_NE(star, nullptr);
        return star ? best - drawnPixel(*star) : QPointF(1e6, 1e6);
    };
    const QPointF on = jupiterAndStar(GetParam().refraction), off = jupiterAndStar(0);
    EXPECT_LT(distance(on, off), 1.5) << "Jupiter from the star: " << on.x() << "," << on.y()
                                      << " with refraction " << GetParam().refraction << ", " << off.x() << ","
                                      << off.y() << " without";
}

// The list's mark of a star (a circle about its place) is drawn about the drawn star: the centre
// of what the mark adds to the picture.
TEST_P(RefractedPlaces, TheListsMarkIsDrawnAboutTheStar)
{
    app->params().set(IntKey::Plnr_display, 1);
    setField(120.0);
    std::vector<qor::chart::PlannerEntryPosition> &marks = app->services()->drawing().layers().plannerPositions;
    eachFoundStar([&](const vur::ChartObject *found, const std::string &designation) {
        marks.clear();
        drawn();
        const QImage before = picture().buffer().copy();
        marks.push_back({float(found->RightAscension), float(found->Declination)});
        drawn();
        const QImage after = picture().buffer();
        const vur::ChartObject *o = find(designation.c_str());
        ASSERT_NE(o, nullptr);
        const QPointF star = drawnPixel(*o);
        const Change added = changedAbout(before, after, star);
        ASSERT_GT(added.n, 8) << "no mark near the star";
        EXPECT_LT(distance(added.centre, star), 1.5) << "mark about " << added.centre.x() << "," << added.centre.y()
                                                     << ", star " << star.x() << "," << star.y();
    });
    marks.clear();
}

// "Centrer" on an empty point of a 30' field near the star: the place the pointer read there is
// read at the centre afterwards, and the star, read where it is now drawn, gives its own place.
// The read-out keeps whole seconds of time and tens of arcseconds at this field (a pixel is
// about 3"); the refraction counted twice or left out is off by 36" at 58 degrees up and by
// 20' near the horizon.
TEST_P(RefractedPlaces, APointCentredReadsTheSamePlaceAtTheCentre)
{
    setField(30.0);
    eachFoundStar([&](const vur::ChartObject *found, const std::string &designation) {
        const QPointF star = drawnPixel(*found);
        // A point about 7' from the star where nothing is picked.
        QPoint point(-1, -1);
        for (const QPoint d : {QPoint(90, -60), QPoint(-90, 60), QPoint(-90, -60), QPoint(90, 60), QPoint(0, -110),
                               QPoint(110, 0), QPoint(0, 110), QPoint(-110, 0)}) {
            const QPoint c = star.toPoint() + d;
            if (picture().rect().adjusted(8, 8, -8, -8).contains(c)
                && !mouse().interaction().PickObjectAt(float(c.x() * tpp.x()), float(c.y() * tpp.y()))) {
                point = c;
                break;
            }
        }
        ASSERT_GE(point.x(), 0) << "no empty point near the star";
        const std::pair<double, double> clicked = readout(point);
        ASSERT_LT(clicked.first, 1e8);
        mouse().interaction().ExecuteChartAction(3, float(point.x() * tpp.x()), float(point.y() * tpp.y()));
        drawn();
        const std::pair<double, double> centre = readout(centrePixel().toPoint());
        EXPECT_LT(arcseconds(centre, clicked), 20.0)
            << "read " << clicked.first / 15.0 << " h " << clicked.second << " deg at the point clicked, "
            << centre.first / 15.0 << " h " << centre.second << " deg at the centre afterwards";
        const vur::ChartObject *o = find(designation.c_str());
        ASSERT_NE(o, nullptr) << "the star left the chart";
        const std::pair<double, double> read = readout(drawnPixel(*o).toPoint());
        EXPECT_LT(arcseconds(read, placeOf(*o)), 20.0)
            << "read " << read.first / 15.0 << " h " << read.second << " deg on the star at "
            << placeOf(*o).first / 15.0 << " h " << placeOf(*o).second << " deg";
    });
}

// A star grabbed with the left button (the button set to move the chart) and released 144
// pixels away is drawn under the pointer; the pan stops within a hundredth of the plane's
// half-width of the point. The refraction counted twice or left out moves the chart by its
// whole lift, 20' near the horizon (hundreds of pixels in a 1-degree field).
TEST_P(RefractedPlaces, ADraggedStarEndsUnderThePointer)
{
    app->params().set(IntKey::Mouse_left_button_behavior, 1);
    setField(60.0);
    eachFoundStar([&](const vur::ChartObject *found, const std::string &designation) {
        const QPointF star = drawnPixel(*found);
        const QPoint a = star.toPoint(), b = a + QPoint(120, 80);
        ASSERT_TRUE(picture().rect().contains(b));
        QTest::mousePress(&picture(), Qt::LeftButton, Qt::NoModifier, a);
        QMouseEvent move(QEvent::MouseMove, QPointF(b), picture().mapToGlobal(QPointF(b)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&picture(), &move);
        QTest::mouseRelease(&picture(), Qt::LeftButton, Qt::NoModifier, b);
        drawn();
        const vur::ChartObject *o = find(designation.c_str());
        ASSERT_NE(o, nullptr) << "the star left the chart";
        const QPointF expected = QPointF(b) + (star - QPointF(a)), now = drawnPixel(*o);
        const double tolerance = 0.01 * engine().view().Scale / tpp.x() + 1.0;
        EXPECT_LT(distance(now, expected), tolerance)
            << "star at " << now.x() << "," << now.y() << ", pointer released at " << expected.x() << ","
            << expected.y();
    });
}

INSTANTIATE_TEST_SUITE_P(Views, RefractedPlaces,
                         ::testing::Values(Case{"field view, refraction on", 1, 1},
                                           Case{"horizon view, refraction on", 0, 1},
                                           Case{"field view, refraction off", 1, 0},
                                           Case{"horizon view, refraction off", 0, 0}),
                         [](const ::testing::TestParamInfo<Case> &i) {
                             return std::string(i.param.mapField ? "Field" : "Horizon")
                                    + (i.param.refraction ? "On" : "Off");
                         });

} // namespace
