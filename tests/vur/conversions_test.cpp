// Angle conversions and the sexagesimal splitters with their carries.
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Feeds known angles in radians to the splitters into hours or degrees, minutes and seconds, and
// known parts to the composing functions, to fix where each one rounds, carries, wraps and puts
// the sign. The two record-based functions read the Angle set by the caller and give whole,
// rounded seconds; R2Hms and R2Dms keep the fraction instead.
constexpr double Pi = 3.14159265358979323846;

double hoursToRad(double h) { return h * Pi / 12.0; }
double degToRad(double d) { return d * Pi / 180.0; }

struct RaRow {
    const char *name;
    double radians;
    int h, m, s;
};

TEST(ComputeRADetails, RoundsWholeSecondsAndCarries)
{
    // A second rounded up to 60 has to move on: 59.5 s becomes 60, so the minute goes from 7 to 8
    // and the seconds to 0. At 23 59 59.6 the carry runs through to 24 h, which is expected as 0.
    const RaRow rows[] = {
        {"plain", hoursToRad(5 + 7 / 60.0 + 9.2 / 3600.0), 5, 7, 9},
        {"half second rounds to even", hoursToRad(5 + 7 / 60.0 + 8.5 / 3600.0), 5, 7, 8},
        {"59.5 s carries into minute", hoursToRad(5 + 7 / 60.0 + 59.5 / 3600.0), 5, 8, 0},
        {"59.9995 s carries into hour", hoursToRad(5 + 59 / 60.0 + 59.9995 / 3600.0), 6, 0, 0},
        {"24 h wraps to 0", hoursToRad(23 + 59 / 60.0 + 59.6 / 3600.0), 0, 0, 0},
        {"exactly 2 pi", 2 * Pi, 0, 0, 0},
        {"negative angle wraps", -hoursToRad(1.0), 23, 0, 0},
        {"zero", 0.0, 0, 0, 0},
    };
    for (const RaRow &r : rows) {
        vur::RADetails d;
        d.Angle = r.radians;
        vur::ComputeRADetailsLp(d);
        EXPECT_EQ(d.Hours, r.h) << r.name;
        EXPECT_EQ(d.Minutes, r.m) << r.name;
        EXPECT_EQ(d.Seconds, r.s) << r.name;
    }
}

struct DeRow {
    const char *name;
    double degrees;
    int sign, d, m, s;
};

TEST(ComputeDEDetails, SignedDegreesWithTheMinusZeroFlag)
{
    // Whole degrees have no minus zero, so Sign is 1 only if the degrees end as 0 and something
    // negative is left after rounding. -0 59 59.7 rounds to a full degree and needs no flag; -0.1
    // second rounds to nothing.
    const DeRow rows[] = {
        {"positive", 12 + 30 / 60.0 + 15.4 / 3600.0, 0, 12, 30, 15},
        {"negative degrees carry the sign", -(12 + 30 / 60.0 + 15.4 / 3600.0), 0, -12, 30, 15},
        {"minus zero degrees uses the flag", -(10 / 60.0), 1, 0, 10, 0},
        {"-0 59 59.7 carries to -1", -(59 / 60.0 + 59.7 / 3600.0), 0, -1, 0, 0},
        {"89 59 59.6 carries to 90", 89 + 59 / 60.0 + 59.6 / 3600.0, 0, 90, 0, 0},
        {"+90", 90.0, 0, 90, 0, 0},
        {"-90", -90.0, 0, -90, 0, 0},
        {"tiny negative rounding to zero has no flag", -0.1 / 3600.0, 0, 0, 0, 0},
        {"200 degree field", 200.0, 0, 200, 0, 0},
    };
    for (const DeRow &r : rows) {
        vur::DEDetails d;
        d.Angle = degToRad(r.degrees);
        vur::ComputeDEDetailsLp(d);
        EXPECT_EQ(d.Sign, r.sign) << r.name;
        EXPECT_EQ(d.Degrees, r.d) << r.name;
        EXPECT_EQ(d.Minutes, r.m) << r.name;
        EXPECT_EQ(d.Seconds, r.s) << r.name;
    }
}

TEST(R2Dms, ModesSplitWithoutRounding)
{
    std::int16_t d = 0, m = 0;
    double s = 0;
    // Mode 0: degrees carry the sign, the flag only marks -0.
    EXPECT_EQ(vur::R2Dms(degToRad(-(5 + 7 / 60.0 + 9.5 / 3600.0)), 0, d, m, s), 0);
    EXPECT_EQ(d, -5);
    EXPECT_EQ(m, 7);
    EXPECT_NEAR(s, 9.5, 1e-6);
    // The rounding splitter turns this angle into -1 0 0; here 59.7 is kept, nothing carries, and
    // the returned flag alone holds the minus.
    EXPECT_EQ(vur::R2Dms(degToRad(-(59 / 60.0 + 59.7 / 3600.0)), 0, d, m, s), 1);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(m, 59);
    EXPECT_NEAR(s, 59.7, 1e-6);
    // Mode 1: unsigned parts, the flag marks every negative angle.
    EXPECT_EQ(vur::R2Dms(degToRad(-(5 + 7 / 60.0)), 1, d, m, s), 1);
    EXPECT_EQ(d, 5);
    EXPECT_EQ(m, 7);
    EXPECT_NEAR(s, 0.0, 1e-6);
}

TEST(R2Hms, WrapsIntoOneTurnAndKeepsTheFraction)
{
    std::int16_t h = 0, m = 0;
    double s = 0;
    vur::R2Hms(hoursToRad(23 + 59 / 60.0 + 59.9995 / 3600.0), h, m, s);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(m, 59);
    EXPECT_NEAR(s, 59.9995, 1e-6);
    // The angle is about 1.4e-9 s of time short of a full turn and is expected as 0 h, not as 23
    // 59 59.99.
    vur::R2Hms(2 * Pi - 1e-13, h, m, s);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(m, 0);
    EXPECT_LT(s, 1e-5);
    vur::R2Hms(hoursToRad(-0.5), h, m, s);
    EXPECT_EQ(h, 23);
    EXPECT_EQ(m, 30);
    EXPECT_NEAR(s, 0.0, 1e-6);
}

TEST(Sexagesimal, ComposeAndDecomposeAgree)
{
    EXPECT_NEAR(vur::Hms2R(6, 30, 0.0), Pi * 6.5 / 12.0, 1e-15);
    // The nonzero first argument negates an angle whose degrees are 0. In the next line the minus
    // sits on the degrees and covers the minutes too: -10 30 is -10.5, not -9.5.
    EXPECT_NEAR(vur::Dms2R(1, 0, 30, 0.0), -degToRad(0.5), 1e-15);
    EXPECT_NEAR(vur::Dms2R(0, -10, 30, 0.0), -degToRad(10.5), 1e-15);
    EXPECT_NEAR(vur::Dms2R(0, 90, 0, 0.0), Pi / 2, 1e-15);
    EXPECT_NEAR(vur::D2R(180.0), Pi, 1e-15);
    EXPECT_NEAR(vur::R2D(Pi / 2), 90.0, 1e-13);
}

TEST(NearestInt, HalvesGoToEven)
{
    const struct {
        double in, out;
    } rows[] = {{2.5, 2.0}, {3.5, 4.0}, {-2.5, -2.0}, {-3.5, -4.0}, {2.49, 2.0}, {-0.4, -0.0}, {59.9995, 60.0}};
    for (const auto &r : rows)
        EXPECT_EQ(vur::NearestInt(r.in), r.out) << r.in;
}

} // namespace
