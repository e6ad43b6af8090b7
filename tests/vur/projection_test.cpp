// The chart projection: orientation, scale, and exact round trips with its inverse.
#include "vur/projection.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;
double deg(double d) { return d * Pi / 180.0; }

struct View {
    const char *name;
    double ra, dec, field, rotation;
    std::int16_t mirror;
};

const View Views[] = {
    {"small field", deg(83.8), deg(-5.4), deg(0.5), 0.0, 0},
    {"60 degrees", deg(200.0), deg(30.0), deg(60.0), 0.0, 0},
    {"north pole", 0.0, deg(90.0), deg(40.0), 0.0, 0},
    {"south pole", deg(123.0), deg(-90.0), deg(90.0), deg(15.0), 0},
    {"200 degree field", deg(10.0), deg(45.0), deg(200.0), 0.0, 0},
    {"rotated", deg(250.0), deg(-30.0), deg(20.0), deg(37.0), 0},
    {"horizontal mirror", deg(250.0), deg(-30.0), deg(20.0), deg(37.0), 1},
    {"vertical mirror", deg(250.0), deg(-30.0), deg(20.0), deg(-100.0), 2},
    {"both mirrors", deg(359.9), deg(0.0), deg(120.0), deg(180.0), 3},
};

// Sky points relative to a view: at the centre, at the edges and corners, and far out.
TEST(Projection, RoundTripsThroughTheInverse)
{
    const double plane[][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {0.3, -0.7}, {2.5, 1.5}};
    for (const View &v : Views) {
        const vur::ChartProjection p(v.ra, v.dec, v.field, v.rotation, v.mirror);
        for (const auto &pt : plane) {
            double ra = 0, dec = 0;
            p.unproject(pt[0], pt[1], &ra, &dec);
            double x = 0, y = 0;
            ASSERT_EQ(vur::Equa2XY(ra, dec, v.ra, v.dec, v.field, v.rotation, v.mirror, x, y), 0) << v.name;
            EXPECT_NEAR(x, pt[0], 1e-9) << v.name << " at (" << pt[0] << ", " << pt[1] << ")";
            EXPECT_NEAR(y, pt[1], 1e-9) << v.name << " at (" << pt[0] << ", " << pt[1] << ")";
            // The picking record takes the plane point with both signs reversed.
            vur::ChartPointRecord rec;
            rec.X = static_cast<float>(-pt[0]);
            rec.Y = static_cast<float>(-pt[1]);
            rec.CentreRA = static_cast<float>(v.ra);
            rec.CentreDE = static_cast<float>(v.dec);
            rec.Field = static_cast<float>(v.field);
            rec.Rotation = static_cast<float>(v.rotation);
            rec.Mirror = v.mirror;
            ASSERT_EQ(vur::ComputeObjectCoordinates(rec), 0);
            // Single precision inputs: 1e-6 rad of agreement.
            EXPECT_LT(vur::AngularDistance(rec.RightAscension, rec.Declination, ra, dec), 2e-6 * std::max(1.0, v.field))
                << v.name;
        }
    }
}

TEST(Projection, NorthUpEastLeftAndScaleOfTheLargerSide)
{
    const double field = deg(30.0);
    double x = 0, y = 0;
    // A point half a field north of the centre lies at the top edge.
    vur::Equa2XY(deg(100.0), deg(25.0), deg(100.0), deg(10.0), field, 0.0, 0, x, y);
    EXPECT_NEAR(x, 0.0, 1e-12);
    EXPECT_NEAR(y, 1.0, 1e-12);
    // East (greater right ascension) is to the left.
    vur::Equa2XY(deg(101.0), deg(10.0), deg(100.0), deg(10.0), field, 0.0, 0, x, y);
    EXPECT_LT(x, 0.0);
    // Rotation turns counter-clockwise: north goes to the left for +90 degrees.
    vur::Equa2XY(deg(100.0), deg(25.0), deg(100.0), deg(10.0), field, deg(90.0), 0, x, y);
    EXPECT_NEAR(x, -1.0, 1e-12);
    EXPECT_NEAR(y, 0.0, 1e-12);
    // Mirror bits flip x (1), y (2), or both.
    const struct {
        std::int16_t mirror;
        double sx, sy;
    } mirrors[] = {{0, 1, 1}, {1, -1, 1}, {2, 1, -1}, {3, -1, -1}};
    double x0 = 0, y0 = 0;
    vur::Equa2XY(deg(104.0), deg(16.0), deg(100.0), deg(10.0), field, deg(20.0), 0, x0, y0);
    for (const auto &m : mirrors) {
        vur::Equa2XY(deg(104.0), deg(16.0), deg(100.0), deg(10.0), field, deg(20.0), m.mirror, x, y);
        EXPECT_NEAR(x, m.sx * x0, 1e-12) << "mirror " << m.mirror;
        EXPECT_NEAR(y, m.sy * y0, 1e-12) << "mirror " << m.mirror;
    }
}

TEST(Projection, WideFieldsAndPolesBehave)
{
    double x = 0, y = 0;
    // 200 degree field: the point 100 degrees from the centre is on the edge.
    vur::Equa2XY(deg(0.0), deg(-10.0), deg(0.0), deg(90.0), deg(200.0), 0.0, 0, x, y);
    EXPECT_NEAR(std::hypot(x, y), 1.0, 1e-12);
    EXPECT_LT(y, 0.0);
    // Centre on the pole: every right ascension at the same declination lies on one circle.
    const double r0 = [] {
        double a = 0, b = 0;
        vur::Equa2XY(0.0, deg(80.0), 0.0, deg(90.0), deg(40.0), 0.0, 0, a, b);
        return std::hypot(a, b);
    }();
    for (int h = 0; h < 24; h += 5) {
        vur::Equa2XY(deg(h * 15.0), deg(80.0), 0.0, deg(90.0), deg(40.0), 0.0, 0, x, y);
        EXPECT_NEAR(std::hypot(x, y), r0, 1e-12) << h;
        EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    }
    EXPECT_NEAR(r0, std::tan(deg(10.0) / 2) / std::tan(deg(40.0) / 4), 1e-12);
    // The point opposite the centre has no image.
    EXPECT_EQ(vur::Equa2XY(deg(180.0), deg(-20.0), 0.0, deg(20.0), deg(60.0), 0.0, 0, x, y), -1);
}

TEST(Projection, FastFormMatchesTheFlatFunction)
{
    const vur::ChartProjection p(deg(280.0), deg(38.0), deg(12.0), deg(-25.0), 3);
    for (int i = 0; i < 50; ++i) {
        const double ra = deg(270.0 + i * 0.4), dec = deg(33.0 + i * 0.2);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        p.project(ra, dec, &x1, &y1);
        vur::Equa2XY(ra, dec, deg(280.0), deg(38.0), deg(12.0), deg(-25.0), 3, x2, y2);
        EXPECT_DOUBLE_EQ(x1, x2);
        EXPECT_DOUBLE_EQ(y1, y2);
    }
}

TEST(Projection, BadFieldIsRefusedByTheInverse)
{
    vur::ChartPointRecord rec;
    rec.Field = 0.0f;
    EXPECT_EQ(vur::ComputeObjectCoordinates(rec), -1);
}

} // namespace
