// Asteroids and comets on the chart picture: symbols by exclusive-or, edges, labels, tails and
// the trajectory point table.
#include "chart/elements/acdrawing.h"
#include "chart/elements/actrajectory.h"

#include "vur/acposition.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>

namespace {

using namespace qor::chart;
using qor::core::OrbitalElementRecord;
using qor::core::OrbitalElementTable;

struct Picture {
    QImage image{400, 400, QImage::Format_RGB32};
    DrawSurface surface{image, 15.0f, 15.0f};
    ChartView view;
    LayerProjection projection{[this](double ra, double de) {
                                   double x = 0, y = 0;
                                   vur::Equa2XY(ra, de, view.CentreRA, view.CentreDE, view.LargerField, view.Rotation,
                                                view.MirrorBits, x, y);
                                   return PlanePoint{x, y};
                               },
                               nullptr};
    ChartColourTable colours = defaultChartColours();
    LayerContext ctx{surface, view, projection, colours, nullptr};
    Picture()
    {
        image.fill(0xFF000000u);
        view.AspectX = view.AspectY = 1.0f;
        view.Scale = 2850.0f;
        view.ScreenCentreX = view.ScreenCentreY = 3000.0f;
        view.LargerField = 0.5f;
    }
    int lit() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFFu) != 0;
        return n;
    }
};

int symbolPixels(int entry)
{
    const QImage s = ACSymbol(entry);
    int n = 0;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x)
            n += (s.pixel(x, y) & 0xFFFFFFu) != 0;
    return n;
}

OrbitalElementRecord shown(bool asteroid, float x, float y)
{
    OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.ShowPosition = 1;
    r.X = x;
    r.Y = y;
    r.RA = 0.1F;
    r.DE = 0.2F;
    return r;
}

TEST(ACDrawing, SymbolsXorEdgesAndSwitches)
{
    Picture p;
    OrbitalElementTable table;
    table.append(shown(true, 1.0F, 0.0F));   // on the edge: drawn
    table.append(shown(true, 0.0F, -0.5F));  // inside
    table.append(shown(true, 1.01F, 0.0F));  // beyond
    ACDrawSettings s;
    s.labelNames = false;
    s.cometTail = false;
    ACTrajectoryPointTable points;
    DrawAsteroidsAndComets(p.ctx, table, s, points, {});
    EXPECT_EQ(p.lit(), 2 * symbolPixels(11));
    // Drawing again at the same places erases them (exclusive-or).
    DrawAsteroidsAndComets(p.ctx, table, s, points, {});
    EXPECT_EQ(p.lit(), 0);
    // Solsys_ac 0: no position symbol.
    s.positions = false;
    DrawAsteroidsAndComets(p.ctx, table, s, points, {});
    EXPECT_EQ(p.lit(), 0);
}

TEST(ACDrawing, CometTailPointsAwayFromTheSun)
{
    Picture p;
    OrbitalElementTable table;
    OrbitalElementRecord comet = shown(false, 0.0F, 0.0F);
    comet.RA = 0.0F;
    comet.DE = 0.0F;
    table.append(comet);
    ACDrawSettings s;
    s.labelNames = false;
    s.sunRA = 0.0; // the Sun due north of the comet on its hour circle
    s.sunDE = 0.3;
    ACTrajectoryPointTable points;
    DrawAsteroidsAndComets(p.ctx, table, s, points, {});
    // The comet sits at pixel (200, 200); north is up, so the tail runs down from it.
    int redBelow = 0, redAbove = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 190; x <= 210; ++x)
            if (p.image.pixel(x, y) == 0xFFFF0000u) {
                if (y > 210)
                    ++redBelow;
                else if (y < 190)
                    ++redAbove;
            }
    EXPECT_GT(redBelow, 10);
    EXPECT_EQ(redAbove, 0);
}

TEST(ACDrawing, TrajectoryPointsAndOverflow)
{
    Picture p;
    p.view.CentreRA = 0.0f;
    p.view.LargerField = 6.0f; // almost the whole sky
    OrbitalElementTable table;
    OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = 1;
    r.ShowTrajectory = 1;
    r.Elements.SemiMajorAxis = 2.7;
    r.Elements.Eccentricity = 0.1;
    r.Elements.Inclination = 10;
    r.Elements.Epoch = 2460000.5;
    r.TrajectoryFrom = 2460000.5;
    r.TrajectoryTo = 2460000.5 + 5000; // more than 1000 steps: 1000 samples only
    r.TrajectorySteps = 1;
    r.TrajectoryStepUnit = 3;
    for (int i = 0; i < 3; ++i)
        table.append(r);
    table.record(2).TrajectoryTo = table.record(2).TrajectoryFrom; // one sample
    ACDrawSettings s;
    s.labelDates = false;
    s.topocentric = 0;
    ACTrajectoryPointTable points;
    int overflows = 0;
    DrawAsteroidsAndComets(p.ctx, table, s, points, [&] { ++overflows; });
    // Two long trajectories (1000 samples each, most of them on the chart) and one sample:
    // the table keeps the first 1000 points and the overflow is reported once.
    EXPECT_EQ(points.Count, 1000);
    EXPECT_EQ(overflows, 1);
    EXPECT_EQ(points.Points[999].Record, 3);
    EXPECT_EQ(points.Points[0].Record, 1);
    EXPECT_DOUBLE_EQ(points.Points[1].JulianDay, 2460001.5);
    // The stored point is the library's place of that date.
    vur::ACPositionContext c;
    vur::PrepareACPositionContext(0, 0, 2460001.5, s.site, p.view.CentreRA, p.view.CentreDE, p.view.LargerField, 0, 0,
                                  "", c);
    float ra, de, x, y, m, d;
    vur::ComputeACObjectPositionAt(c, 1, r.Elements, r.H, r.G, 0, ra, de, x, y, m, d);
    EXPECT_EQ(points.Points[1].RA, ra);
    EXPECT_EQ(points.Points[1].X, x);
    // Paths off: nothing, table empty.
    s.paths = false;
    DrawAsteroidsAndComets(p.ctx, table, s, points, [&] { ++overflows; });
    EXPECT_EQ(points.Count, 0);
    EXPECT_EQ(overflows, 1);
}

// The date and time written beside a trajectory point (on the chart and on paper): the
// seconds rounded once and carried into the minute, the hour and the calendar, never 60; a
// time of 00:00:00 is left out. Julian days worked out apart (Python's calendar).
TEST(ACDrawing, DateLabelsCarryTheirSeconds)
{
    const struct {
        const char *name, *date, *time;
        double julianDay;
    } rows[] = {{"below a minute", "2024/03/05", "10:42:00", 2460374.94582870},   // 10:41:59.6
                {"below an hour", "2024/03/05", "11:00:00", 2460374.95832870},    // 10:59:59.6
                {"below midnight", "2024/03/06", "", 2460375.49999537},           // 23:59:59.6
                {"month end", "2024/03/01", "", 2460370.49999537},                // 29 Feb 23:59:59.6
                {"year end", "2025/01/01", "", 2460676.49999537},                 // 31 Dec 23:59:59.6
                {"59.4 s stays", "2024/12/31", "23:59:59", 2460676.49999306}};
    for (const auto &r : rows) {
        QString date, time;
        ACDateTexts(r.julianDay, 2, date, time);
        EXPECT_EQ(date, QLatin1String(r.date)) << r.name;
        EXPECT_EQ(time, QLatin1String(r.time)) << r.name;
    }
}

// Drawing settings of the trajectory checks: no date labels, a fixed site, the frame given.
ACDrawSettings trackSettings(std::int16_t topocentric, std::int16_t ofDate)
{
    ACDrawSettings s;
    s.labelDates = false;
    s.topocentric = topocentric;
    s.equinoxOfDate = ofDate;
    s.site.Latitude = 0.8;
    s.site.Longitude = -0.1;
    s.site.Altitude = 200;
    return s;
}

// Trajectories sampled at the same dates share each date's Earth, site and rotation: every
// drawn point, of either trajectory, topocentric or geocentric, J2000 or of date, is still
// the library's place of its own date.
TEST(ACDrawing, SharedSampleDatesKeepEachPlace)
{
    struct Case {
        const char *name;
        std::int16_t topocentric, ofDate;
    };
    const Case cases[] = {{"geocentric J2000", 0, 0}, {"topocentric J2000", 1, 0}, {"topocentric of date", 1, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Picture p;
        p.view.LargerField = 6.0f;
        OrbitalElementTable table;
        for (int i = 0; i < 2; ++i) {
            OrbitalElementRecord r;
            r.InUse = 1;
            r.IsAsteroid = 1;
            r.ShowTrajectory = 1;
            r.Elements.SemiMajorAxis = 1.2 + i;
            r.Elements.Eccentricity = 0.2;
            r.Elements.Inclination = 5 + 10 * i;
            r.Elements.MeanAnomaly = 40.0 * i;
            r.Elements.Epoch = 2460000.5;
            r.TrajectoryFrom = 2460000.5;
            r.TrajectoryTo = 2460000.5 + 60;
            r.TrajectorySteps = 12;
            r.TrajectoryStepUnit = 2; // hours
            table.append(r);
        }
        const ACDrawSettings s = trackSettings(k.topocentric, k.ofDate);
        ACTrajectoryPointTable points;
        DrawAsteroidsAndComets(p.ctx, table, s, points, {});
        ASSERT_GT(points.Count, 150);
        int seen[3] = {};
        for (int n = 0; n < points.Count; ++n) {
            const ACTrajectoryPoint &q = points.Points[std::size_t(n)];
            const OrbitalElementRecord &r = table.record(q.Record);
            ++seen[q.Record];
            float ra, de, x, y, m, d;
            vur::ACPositionContext c;
            vur::PrepareACPositionContext(k.ofDate, k.topocentric, q.JulianDay, s.site, p.view.CentreRA,
                                          p.view.CentreDE, p.view.LargerField, 0, 0, "", c);
            vur::ComputeACObjectPositionAt(c, 1, r.Elements, r.H, r.G, 0, ra, de, x, y, m, d);
            ASSERT_EQ(q.RA, ra) << n;
            ASSERT_EQ(q.DE, de) << n;
            ASSERT_EQ(q.X, x) << n;
        }
        EXPECT_GT(seen[1], 50);
        EXPECT_GT(seen[2], 50);
    }
}

// Every drawn trajectory point, whatever path computed it (the vector lanes for closed
// orbits with e < 0.9, the per-date path for the others), lands on the pixel of the library's
// place of its own date, and its magnitude is that place's.
TEST(ACDrawing, TrajectoryPointsLandOnThePixelsOfTheirDatesPlaces)
{
    struct Case {
        const char *name;
        std::int16_t asteroid;
        double e, sizeAU; // semi-major axis (asteroids) or perihelion distance (comets)
        std::int16_t topocentric, ofDate;
    };
    const Case cases[] = {{"asteroid e 0.3, geocentric J2000", 1, 0.3, 2.4, 0, 0},
                          {"elliptic comet, topocentric of date", 0, 0.6, 0.9, 1, 1},
                          {"near-parabolic comet e 0.98, topocentric J2000", 0, 0.98, 0.7, 1, 0},
                          {"hyperbolic comet e 1.2, geocentric of date", 0, 1.2, 1.3, 0, 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Picture p;
        p.view.LargerField = 6.0f;
        OrbitalElementRecord r;
        r.InUse = 1;
        r.IsAsteroid = k.asteroid;
        r.ShowTrajectory = 1;
        r.Elements.Eccentricity = k.e;
        r.Elements.SemiMajorAxis = k.asteroid == 1 ? k.sizeAU : 0.0;
        r.Elements.PerihelionDistance = k.asteroid == 1 ? 0.0 : k.sizeAU;
        r.Elements.Inclination = 35;
        r.Elements.AscendingNode = 80;
        r.Elements.ArgumentOfPerihelion = 150;
        r.Elements.MeanAnomaly = 60;
        r.Elements.Epoch = 2460000.5;
        r.Elements.PerihelionTime = 2460200.5;
        r.H = 9.0F;
        r.G = k.asteroid == 1 ? 0.2F : 4.0F;
        r.MagnitudeLaw = k.asteroid == 1 ? vur::MagnitudeLawHG : vur::MagnitudeLawComet;
        r.TrajectoryFrom = 2460000.5;
        r.TrajectoryTo = 2460000.5 + 600;
        r.TrajectorySteps = 1;
        r.TrajectoryStepUnit = 3; // days
        OrbitalElementTable table;
        table.append(r);
        const ACDrawSettings s = trackSettings(k.topocentric, k.ofDate);
        ACTrajectoryPointTable points;
        DrawAsteroidsAndComets(p.ctx, table, s, points, {});
        ASSERT_GT(points.Count, 300);
        const float tx = p.surface.twipsPerPixelX(), ty = p.surface.twipsPerPixelY();
        for (int n = 0; n < points.Count; ++n) {
            const ACTrajectoryPoint &q = points.Points[std::size_t(n)];
            vur::ACPositionContext c;
            vur::PrepareACPositionContext(k.ofDate, k.topocentric, q.JulianDay, s.site, p.view.CentreRA,
                                          p.view.CentreDE, p.view.LargerField, 0, 0, "", c);
            float ra, de, x, y, m, d;
            ASSERT_EQ(vur::ComputeACObjectPositionAt(c, r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, ra, de, x,
                                                     y, m, d),
                      0);
            ASSERT_EQ(std::nearbyint(p.view.pictureX(q.X) / tx), std::nearbyint(p.view.pictureX(x) / tx)) << n;
            ASSERT_EQ(std::nearbyint(p.view.pictureY(q.Y) / ty), std::nearbyint(p.view.pictureY(y) / ty)) << n;
            ASSERT_NEAR(q.RA, ra, 1e-6) << n;
            ASSERT_NEAR(q.DE, de, 1e-6) << n;
            ASSERT_NEAR(q.Magnitude, m, 1e-4) << n;
        }
    }
}

} // namespace
