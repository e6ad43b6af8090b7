// The orbit view without its window: view angles and presets, the date step, the zoom
// limits, the animation states, picking within five pixels, the position computation with
// its small bodies and list checks, and the drawing into a QImage.
#include "chart/orbitview/orbitview.h"
#include "core/settings/paramstore.h"
#include "vur/vur.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>

using namespace qor::chart;
using qor::core::DblKey;
using qor::core::IntKey;
using qor::core::SngKey;

namespace {

double jdOf(int year, int month, int day)
{
    vur::DateRecord d;
    d.Year = std::int16_t(year);
    d.Month = std::int16_t(month);
    d.Day = std::int16_t(day);
    return vur::Date2JulianDay(d);
}

vur::DateRecord dateOf(double jd)
{
    vur::DateRecord d;
    vur::JulianDay2Date(jd, 1, d);
    return d;
}

qor::core::OrbitalElementRecord record(bool asteroid, const QString &name, int number, double a, double q, double e)
{
    qor::core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.Name = name;
    r.Number = number;
    r.Elements.SemiMajorAxis = a;
    r.Elements.PerihelionDistance = q;
    r.Elements.Eccentricity = e;
    r.Elements.Inclination = 10.0;
    r.Elements.AscendingNode = 80.0;
    r.Elements.ArgumentOfPerihelion = 70.0;
    r.Elements.MeanAnomaly = 30.0;
    r.Elements.Epoch = 2460000.5;
    r.Elements.PerihelionTime = 2460100.5;
    return r;
}

double norm(const EclipticVector &v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

} // namespace

TEST(OrbitViewGeometry, PresetsLookWhereTheirNamesSay)
{
    // Where the unit axes land on the area for each preset (X right, Y up).
    struct Row {
        const char *name;
        int k;
        QPointF x, y, z;
    } rows[] = {
        {"edge-on from longitude 0", 0, {0, 0}, {1, 0}, {0, 1}},
        {"from the north pole", 1, {0, -1}, {1, 0}, {0, 0}},
        {"22.5 deg above", 2, {0, -std::sin(M_PI / 8)}, {1, 0}, {0, std::cos(M_PI / 8)}},
    };
    for (const Row &r : rows) {
        EclipticVector a;
        ASSERT_TRUE(OrbitViewPresetAngles(r.k, a)) << r.name;
        const QPointF px = RotateEclipticVector({1, 0, 0}, a), py = RotateEclipticVector({0, 1, 0}, a),
                      pz = RotateEclipticVector({0, 0, 1}, a);
        for (auto [got, want] : {std::pair{px, r.x}, std::pair{py, r.y}, std::pair{pz, r.z}}) {
            EXPECT_NEAR(got.x(), want.x(), 1e-9) << r.name;
            EXPECT_NEAR(got.y(), want.y(), 1e-9) << r.name;
        }
    }
    EclipticVector a;
    ASSERT_TRUE(OrbitViewPresetAngles(3, a));
    EXPECT_NEAR(a.z, 117.0 * M_PI / 180.0, 1e-9);
    EXPECT_FALSE(OrbitViewPresetAngles(4, a));
    // All angles 0: edge-on from -y, +x right, +z up, y gives depth only.
    const QPointF p = RotateEclipticVector({2, 5, 3}, {0, 0, 0});
    EXPECT_DOUBLE_EQ(p.x(), 2.0);
    EXPECT_DOUBLE_EQ(p.y(), 3.0);
}

TEST(OrbitViewGeometry, DraggingTheWholeWidthTurnsOnce)
{
    const EclipticVector start{0.1, 0.2, 0.3};
    const EclipticVector plain = DraggedOrbitViewAngles(start, -10, 0, 10, 5, 10, false);
    EXPECT_NEAR(plain.z, 0.3 - 2 * 3.14159265359, 1e-9);
    EXPECT_NEAR(plain.y, 0.2 - 3.14159265359 / 2, 1e-9);
    EXPECT_DOUBLE_EQ(plain.x, 0.1);
    const EclipticVector held = DraggedOrbitViewAngles(start, 0, 0, 0, 5, 10, true);
    EXPECT_NEAR(held.x, 0.1 - 3.14159265359 / 2, 1e-9);
    EXPECT_DOUBLE_EQ(held.y, 0.2);
}

TEST(OrbitViewDate, StepsByDayWeekMonthAndYear)
{
    struct Row {
        const char *name;
        int incr;
        bool forward;
        int y, m, d;       // from
        int ty, tm, td;    // to
    } rows[] = {
        {"31 Jan + month (31 days)", 2, true, 2023, 1, 31, 2023, 3, 3},
        {"15 Mar - month (31 days)", 2, false, 2023, 3, 15, 2023, 2, 12},
        {"leap February + month", 2, true, 2024, 2, 10, 2024, 3, 10},
        {"+ week", 1, true, 2023, 12, 28, 2024, 1, 4},
        {"- day", 0, false, 2024, 3, 1, 2024, 2, 29},
        {"+ leap year", 3, true, 2024, 1, 1, 2025, 1, 1},
        {"unknown step", 7, true, 2024, 1, 1, 2024, 1, 1},
    };
    for (const Row &r : rows) {
        qor::core::ParamStore params;
        params.set(DblKey::Ecliptic_date_jd, jdOf(r.y, r.m, r.d));
        params.set(IntKey::Ecliptic_incr, std::int16_t(r.incr));
        StepOrbitViewDate(params, r.forward);
        const vur::DateRecord got = dateOf(params.get(DblKey::Ecliptic_date_jd));
        EXPECT_EQ(got.Year * 10000 + got.Month * 100 + got.Day, r.ty * 10000 + r.tm * 100 + r.td) << r.name;
    }
    qor::core::ParamStore params;
    params.set(DblKey::Ecliptic_date_jd, -1.0);
    StepOrbitViewDate(params, true);
    EXPECT_EQ(params.get(DblKey::Ecliptic_date_jd), -1.0) << "the chart's date is not stepped";
}

TEST(OrbitViewZoom, HeldBetweenATenthAndAHundred)
{
    double s = 10;
    for (int i = 0; i < 40; ++i)
        s = ZoomedOrbitViewScale(s, true);
    EXPECT_DOUBLE_EQ(s, 0.1);
    for (int i = 0; i < 40; ++i)
        s = ZoomedOrbitViewScale(s, false);
    EXPECT_DOUBLE_EQ(s, 100.0);
    EXPECT_NEAR(ZoomedOrbitViewScale(9, true), 6.0, 1e-12);
    EXPECT_NEAR(ZoomedOrbitViewScale(9, false), 12.0, 1e-12);
    struct Row {
        const char *name;
        double stored, usable;
    } rows[] = {{"zero", 0, 0.1}, {"negative", -4, 0.1}, {"huge", 1e6, 100}, {"not a number", NAN, 10},
                {"in range", 2.5, 2.5}};
    for (const Row &r : rows)
        EXPECT_DOUBLE_EQ(UsableOrbitViewScale(r.stored), r.usable) << r.name;
}

TEST(OrbitViewAnimation, ButtonsAndSpeeds)
{
    struct Row {
        int state, button, next;
    } rows[] = {{0, 0, 1}, {2, 0, 1}, {1, 0, 0}, {0, 1, 2}, {1, 1, 2}, {2, 1, 0}, {1, 2, 0}, {2, 2, 0}, {0, 2, 0}};
    for (const Row &r : rows)
        EXPECT_EQ(NextOrbitViewAnimation(r.state, r.button), r.next) << r.state << " button " << r.button;
    const int intervals[] = {1000, 500, 100, 50, 20, 5};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(OrbitViewTimerInterval(k), intervals[k]);
    EXPECT_EQ(OrbitViewTimerInterval(6), -1);
}

TEST(OrbitViewPick, WithinFivePixelsPlanetsFirst)
{
    // Area 500 pixels wide at s = 10: c = 10 s / W = 0.2 AU is five pixels.
    const double c = 10.0 * 10 / 500;
    OrbitViewPositions pos;
    for (auto &b : pos.bodies)
        b = {50, 0, 50}; // far outside
    pos.bodies[4] = {1.0, 0.0, 1.0};
    pos.bodies[6] = {1.1, 0.0, 1.0};
    pos.asteroid.shown = true;
    pos.asteroid.current = {-3.0, 0.0, 0.0};
    pos.comet.shown = false;
    pos.comet.current = {3.0, 0.0, 0.0};
    const EclipticVector edgeOn{0, 0, 0};
    struct Row {
        const char *name;
        double x, y;
        int target;
    } rows[] = {
        {"on Mars", 1.0, 1.0, 4},
        {"between Mars and Saturn: the lower number", 1.06, 1.0, 4},
        {"just inside five pixels of Saturn only", 1.1 + 0.19, 1.0, 6},
        {"five pixels is too far", 1.1 + 0.2 + 1e-9, 1.0, 0},
        {"the shown asteroid", -3.1, 0.1, 10},
        {"a comet not shown", 3.0, 0.0, 0},
    };
    for (const Row &r : rows)
        EXPECT_EQ(PickOrbitViewTarget(pos, edgeOn, r.x, r.y, c), r.target) << r.name;
    pos.comet.shown = true;
    EXPECT_EQ(PickOrbitViewTarget(pos, edgeOn, 3.0, 0.0, c), 11);
}

TEST(OrbitViewLists, FilteredCappedAndNamed)
{
    qor::core::OrbitalElementTable table;
    table.append(record(true, QStringLiteral("Ceres"), 1, 2.77, 0, 0.08));
    qor::core::OrbitalElementRecord unnamed = record(true, QString(), 433, 1.46, 0, 0.22);
    table.append(unnamed);
    table.append(record(true, QStringLiteral("2004 MN4") + QChar(0) + QStringLiteral("junk"), 0, 0.92, 0, 0.19));
    qor::core::OrbitalElementRecord filtered = record(true, QStringLiteral("Filtered"), 5, 2.5, 0, 0.1);
    filtered.FilteredOut = 1;
    table.append(filtered);
    qor::core::OrbitalElementRecord unused = record(true, QStringLiteral("Unused"), 6, 2.5, 0, 0.1);
    unused.InUse = 0;
    table.append(unused);
    table.append(record(false, QStringLiteral("C/2020 F3"), 0, 0, 0.29, 0.999));

    const OrbitViewList withNumbers = FillOrbitViewList(table, true, 1);
    EXPECT_EQ(withNumbers.texts, QStringList({"(1) Ceres", "(433)", "2004 MN4"}));
    EXPECT_EQ(withNumbers.records, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(FillOrbitViewList(table, true, 0).texts, QStringList({"Ceres", "(433)", "2004 MN4"}));
    const OrbitViewList comets = FillOrbitViewList(table, false, 1);
    EXPECT_EQ(comets.texts, QStringList({"C/2020 F3"}));
    EXPECT_EQ(comets.records, (std::vector<std::int32_t>{6}));
    EXPECT_FALSE(comets.overflow);

    qor::core::OrbitalElementTable big;
    for (int i = 0; i < 3001; ++i)
        big.append(record(true, QStringLiteral("A%1").arg(i), i + 1, 2.5, 0, 0.1));
    const OrbitViewList capped = FillOrbitViewList(big, true, 1);
    EXPECT_TRUE(capped.overflow);
    EXPECT_EQ(capped.texts.size(), 3000);
    big.clear();
    for (int i = 0; i < 3000; ++i)
        big.append(record(true, QStringLiteral("A%1").arg(i), i + 1, 2.5, 0, 0.1));
    EXPECT_FALSE(FillOrbitViewList(big, true, 1).overflow) << "exactly 3,000 fit";
}

TEST(OrbitViewCompute, ChartDateAtMidnightAndThePlanets)
{
    qor::core::ParamStore params;
    vur::ChartInstant instant;
    instant.Date.Day = 1;
    instant.Date.Month = 1;
    instant.Date.Year = 2000;
    instant.Date.Hour = 18;
    OrbitViewPositions pos;
    ComputeOrbitViewPositions(params, instant, {}, {}, {}, pos);
    EXPECT_DOUBLE_EQ(params.get(DblKey::Ecliptic_date_jd), 2451544.5) << "0 h UT of the chart's date, stored";
    EXPECT_EQ(pos.date.Day, 1);
    EXPECT_EQ(pos.date.Year, 2000);
    EXPECT_EQ(norm(pos.bodies[0]), 0.0);
    // The Earth on 2000 Jan 1.0: heliocentric longitude 99.8689 deg (J2000 ecliptic) and
    // 0.98333 AU from PyEphem 4.1 (Sun's hlon and earth_distance at 2000/1/1 0h, epoch 2000);
    // 1e-4 AU and 0.01 deg (the 64 s of TT - UT move the Earth by 0.0007 deg).
    EXPECT_NEAR(norm(pos.bodies[3]), 0.98333, 1e-4);
    EXPECT_NEAR(std::atan2(pos.bodies[3].y, pos.bodies[3].x) * 180 / M_PI, 99.8689, 0.01);
    // The last sample lies one period on: back where it started (Earth 0.01 AU; Jupiter's
    // sidereal period is not its perturbed one: 0.2 AU).
    EXPECT_LT(norm({pos.samples[3][50].x - pos.bodies[3].x, pos.samples[3][50].y - pos.bodies[3].y, 0}), 0.01);
    EXPECT_LT(norm({pos.samples[5][50].x - pos.bodies[5].x, pos.samples[5][50].y - pos.bodies[5].y, 0}), 0.2);
    EXPECT_NEAR(norm(pos.samples[9][25]), 39.5, 10.0) << "Pluto half a period on";
    EXPECT_FALSE(pos.asteroid.shown);
    EXPECT_FALSE(pos.comet.shown);
    // A stored date is kept.
    params.set(DblKey::Ecliptic_date_jd, 2460000.25);
    ComputeOrbitViewPositions(params, instant, {}, {}, {}, pos);
    EXPECT_DOUBLE_EQ(pos.julianDay, 2460000.25);
}

TEST(OrbitViewCompute, SmallBodiesAndTheirOrbits)
{
    qor::core::OrbitalElementTable table;
    table.append(record(true, QStringLiteral("Ceres"), 1, 2.77, 0, 0.08));         // 1: closed
    table.append(record(true, QStringLiteral("No axis"), 2, 0.0, 1.2, 0.3));        // 2: a <= 0
    table.append(record(true, QStringLiteral("Hyperbolic"), 3, 5.0, 1.2, 1.2));     // 3: e >= 1
    table.append(record(false, QStringLiteral("Parabolic"), 0, 0, 0.9, 1.0));       // 4: e = 1
    table.append(record(false, QStringLiteral("Halley-like"), 0, 0, 0.59, 0.967));  // 5: closed comet
    table.append(record(false, QStringLiteral("Nothing"), 0, 0, 0.0, 0.5));         // 6: no orbit
    const OrbitViewList asteroids = FillOrbitViewList(table, true, 1);
    const OrbitViewList comets = FillOrbitViewList(table, false, 1);
    qor::core::ParamStore params;
    params.set(DblKey::Ecliptic_date_jd, 2460300.5);
    params.set(IntKey::Ecliptic_asteroid_display, 1);
    params.set(IntKey::Ecliptic_comet_display, 1);

    struct Row {
        const char *name;
        int asteroidIndex, cometIndex;
        bool asteroidShown, asteroidOrbit, cometShown, cometOrbit, cometClosed;
    } rows[] = {
        {"closed asteroid, parabolic comet", 0, 0, true, true, true, true, false},
        {"a <= 0: position only", 1, 1, true, false, true, true, true},
        {"e >= 1 asteroid: position only", 2, 2, true, false, false, false, false},
        {"index beyond the list", 3, 3, false, false, false, false, false},
        {"none chosen", -1, -1, false, false, false, false, false},
    };
    for (const Row &r : rows) {
        params.set(IntKey::Ecliptic_asteroid_index, std::int16_t(r.asteroidIndex));
        params.set(IntKey::Ecliptic_comet_index, std::int16_t(r.cometIndex));
        OrbitViewPositions pos;
        ComputeOrbitViewPositions(params, {}, table, asteroids, comets, pos);
        EXPECT_EQ(pos.asteroid.shown, r.asteroidShown) << r.name;
        EXPECT_EQ(pos.asteroid.hasOrbit, r.asteroidOrbit) << r.name;
        EXPECT_EQ(pos.comet.shown, r.cometShown) << r.name;
        EXPECT_EQ(pos.comet.hasOrbit, r.cometOrbit) << r.name;
        EXPECT_EQ(pos.comet.closed, r.cometClosed) << r.name;
    }

    // The closed asteroid orbit: every point between perihelion and aphelion, the last one a
    // full period on, back at the current position.
    params.set(IntKey::Ecliptic_asteroid_index, 0);
    params.set(IntKey::Ecliptic_comet_index, 0);
    OrbitViewPositions pos;
    ComputeOrbitViewPositions(params, {}, table, asteroids, comets, pos);
    for (int i = 1; i <= 100; ++i) {
        EXPECT_GE(norm(pos.asteroid.points[i]), 2.77 * 0.92 - 1e-9) << i;
        EXPECT_LE(norm(pos.asteroid.points[i]), 2.77 * 1.08 + 1e-9) << i;
        EXPECT_EQ(pos.asteroid.above[i], pos.asteroid.points[i].z >= 0) << i;
    }
    const EclipticVector &last = pos.asteroid.points[100], &now = pos.asteroid.current;
    EXPECT_LT(norm({last.x - now.x, last.y - now.y, last.z - now.z}), 1e-6);
    // The parabola: perihelion distance the smallest, points on both branches.
    double smallest = 1e9;
    for (int i = 1; i <= 100; ++i)
        smallest = std::min(smallest, norm(pos.comet.points[i]));
    EXPECT_GE(smallest, 0.9 - 1e-9);
    EXPECT_LT(smallest, 1.2);

    // The table changed after the lists were filled: record 1 is now a comet.
    qor::core::OrbitalElementTable changed;
    changed.append(record(false, QStringLiteral("Other"), 0, 0, 1.0, 0.5));
    ComputeOrbitViewPositions(params, {}, changed, asteroids, comets, pos);
    EXPECT_FALSE(pos.asteroid.shown) << "a record of another kind";
    EXPECT_FALSE(pos.comet.shown) << "a record number beyond the table";
}

namespace {

int countColour(const QImage &img, QRgb colour, QRect area = {})
{
    if (area.isNull())
        area = img.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += (img.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

int countNotBackground(const QImage &img, QRect area)
{
    return area.width() * area.height() - countColour(img, qRgb(224, 224, 224), area);
}

// Every body far off the area: the drawings below place the ones they look at.
OrbitViewPositions emptySky()
{
    OrbitViewPositions pos;
    for (auto &b : pos.bodies)
        b = {1e4, 0, 1e4};
    return pos;
}

qor::core::ParamStore quietParams(double scale)
{
    qor::core::ParamStore p;
    p.set(SngKey::Ecliptic_scale, float(scale));
    for (IntKey k : {IntKey::Ecliptic_axes, IntKey::Ecliptic_names, IntKey::Ecliptic_orbits, IntKey::Ecliptic_labels})
        p.set(k, 0);
    return p;
}

OrbitViewDrawing names()
{
    OrbitViewDrawing t;
    t.names = MakeOrbitViewNames(QStringLiteral("Soleil,Mercure,Vénus,Terre,Mars,Jupiter,Saturne,Uranus,Neptune,Pluton,Lune"),
                                 QStringLiteral("S,M,V,T,M,J,S,U,N,P,L"));
    return t;
}

} // namespace

TEST(OrbitViewDrawing, DotSizeFollowsTheScale)
{
    struct Row {
        double scale;
        int dot;
    } rows[] = {{0.1, 9}, {3, 9}, {3.1, 7}, {7, 7}, {10, 5}, {11, 3}, {100, 3}};
    for (const Row &r : rows) {
        OrbitViewPositions pos = emptySky();
        pos.bodies[5] = {0, 0, 0};
        QImage img(201, 201, QImage::Format_RGB32);
        DrawOrbitView(img, pos, quietParams(r.scale), names());
        int run = 0;
        for (int x = 0; x < img.width(); ++x)
            run += (img.pixel(x, 100) & 0xffffff) == 0x800000;
        EXPECT_NEAR(run, r.dot, 1) << "scale " << r.scale;
        EXPECT_EQ(img.pixel(0, 0) & 0xffffff, 0xe0e0e0u) << "light grey background";
    }
}

TEST(OrbitViewDrawing, NamesOrbitsAndElongation)
{
    // Names: inner bodies long up to 4 AU, short up to 10, none beyond; outer ones long up
    // to 40, short beyond. The name's top-left corner lies s/40 up and right of the dot.
    struct NameRow {
        int body;
        double scale;
        bool named;
    } nameRows[] = {{4, 4, true}, {4, 10, true}, {4, 11, false}, {5, 40, true}, {5, 50, true}};
    for (const NameRow &r : nameRows) {
        OrbitViewPositions pos = emptySky();
        pos.bodies[r.body] = {0, 0, 0};
        qor::core::ParamStore p = quietParams(r.scale);
        p.set(IntKey::Ecliptic_names, 1);
        QImage img(400, 400, QImage::Format_RGB32);
        DrawOrbitView(img, pos, p, names());
        EXPECT_EQ(countNotBackground(img, QRect(206, 190, 150, 25)) > 0, r.named)
            << "body " << r.body << " scale " << r.scale;
    }

    // An orbit is drawn only while the body's point lies within 1.2 s.
    for (double x : {1.15, 1.25}) {
        OrbitViewPositions pos = emptySky();
        pos.bodies[5] = {x * 10, 0, 0};
        for (int k = 1; k <= 50; ++k)
            pos.samples[5][k] = {5 * std::cos(k * 0.12), 0, 5 * std::sin(k * 0.12)};
        qor::core::ParamStore p = quietParams(10);
        p.set(IntKey::Ecliptic_orbits, 1);
        QImage img(400, 400, QImage::Format_RGB32);
        DrawOrbitView(img, pos, p, names());
        EXPECT_EQ(countColour(img, qRgb(0, 0, 255)) > 0, x < 1.2) << x;
    }

    // Elongation: target 3 draws the Earth-Sun line; target 10 without an asteroid draws
    // nothing at all.
    for (int target : {3, 10}) {
        OrbitViewPositions pos = emptySky();
        pos.bodies[0] = {0, 0, 0};
        pos.bodies[3] = {1, 0, 0};
        qor::core::ParamStore p = quietParams(2);
        p.set(IntKey::Ecliptic_display_elongation, 1);
        p.set(IntKey::Ecliptic_elongation, std::int16_t(target));
        QImage img(400, 400, QImage::Format_RGB32);
        DrawOrbitView(img, pos, p, names());
        EXPECT_EQ(countColour(img, qRgb(0, 128, 0)) > 0, target == 3) << target;
    }
}
