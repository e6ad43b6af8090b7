// Field-marker sizes from the instrument settings, with the worked examples an observer can
// check by hand: true field = apparent field / magnification, sensor field = 2 atan(s / 2F).
#include "chart/fieldmarkers/fieldmarkersettings.h"

#include <gtest/gtest.h>
#include <cmath>

using namespace qor::chart;

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

struct Fixture {
    FieldMarkerSettings s;
    FieldMarkerArrays a;
    FieldMarkerSizes compute()
    {
        ParseEyepieceCircle2Values(s, a);
        ParseFinderCircle2Values(s, a);
        ParseCcdRectangle2Values(s, a);
        return ComputeFieldMarkerSizes(s, a);
    }
};

} // namespace

TEST(FieldMarkerSizes, EyepieceTrueFieldWithBarlow)
{
    struct Row {
        const char *name;
        std::int16_t barlow;
        double expectedDeg;
    } rows[] = {
        {"no Barlow", 0, 0.625},
        {"Barlow x2", 1, 0.3125},
        {"Barlow x4", 2, 0.15625},
        {"unknown Barlow code leaves M", 7, 0.625},
    };
    for (const Row &r : rows) {
        Fixture f;
        f.s.Fm_type = 0;
        f.s.Fm_eyepiece_0 = 1;
        f.s.Fm_eyepiece_foc = 2.0f;    // m
        f.s.Fm_eyepiece_efoc = 25.0f;  // mm
        f.s.Fm_eyepiece_efield = 50.0f; // degrees
        f.s.Fm_barlow = r.barlow;
        f.s.Fm_eyepiece_label1 = QStringLiteral("Plössl 25");
        const FieldMarkerSizes z = f.compute();
        EXPECT_NEAR(z.Width[0], r.expectedDeg * kDeg, 1e-7) << r.name;
        EXPECT_EQ(z.Height[0], 0.0f) << r.name;
        EXPECT_EQ(z.Label[0], QStringLiteral("Plössl 25")) << r.name;
        EXPECT_EQ(z.Width[1], 0.0f) << r.name;
    }
    Fixture f;
    f.s.Fm_eyepiece_0 = 1;
    f.s.Fm_eyepiece_foc = 2.0f;
    f.s.Fm_eyepiece_efoc = 25.0f;
    f.s.Fm_eyepiece_efield = 50.0f;
    EXPECT_NEAR(f.compute().Width[0], 0.0109083, 1e-7);
}

TEST(FieldMarkerSizes, FinderFocalInCentimetresAndNoBarlow)
{
    Fixture f;
    f.s.Fm_type = 1;
    f.s.Fm_finder_0 = 1;
    f.s.Fm_finder_foc = 20.0f; // cm
    f.s.Fm_finder_efoc = 25.0f;
    f.s.Fm_finder_efield = 50.0f;
    f.s.Fm_barlow = 2; // belongs to the eyepiece kind only
    // Eyepiece values left over from an earlier use must not leak into the finder kind.
    f.s.Fm_eyepiece_0 = 1;
    f.s.Fm_eyepiece_foc = 2.0f;
    f.s.Fm_eyepiece_efoc = 25.0f;
    f.s.Fm_eyepiece_efield = 50.0f;
    const FieldMarkerSizes z = f.compute();
    EXPECT_NEAR(z.Width[0], 6.25 * kDeg, 1e-6);
}

TEST(FieldMarkerSizes, CcdSensorFieldAndOffAxisGuider)
{
    Fixture f;
    f.s.Fm_type = 2;
    f.s.Fm_ccd_0 = 1;
    f.s.Fm_ccd_foc = 1.0f;
    f.s.Fm_ccd_x = 36.0f;
    f.s.Fm_ccd_y = 24.0f;
    f.s.Fm_ccd_g_x = 4.8f;
    f.s.Fm_ccd_g_y = 3.6f;
    f.s.Fm_ccd_g_d_x = 30.0f;
    f.s.Fm_ccd_g_d_y = 0.0f;
    FieldMarkerSizes z = f.compute();
    EXPECT_NEAR(z.Width[0] / kDeg, 2.06243, 1e-5);
    EXPECT_NEAR(z.Height[0] / kDeg, 1.37503, 1e-5);
    EXPECT_NEAR(z.GuiderShiftX, std::atan(30.0 / 2000.0), 1e-7); // half-angle, not doubled
    EXPECT_NEAR(z.GuiderShiftY, 0.0, 1e-9);
    EXPECT_NEAR(z.GuiderWidth, 2 * std::atan(4.8 / 2000.0), 1e-7);
    EXPECT_EQ(z.GuideScopeRaShift, -1000.0f);

    // A missing shift leaves the guider at its reset values even with its size given.
    f.s.Fm_ccd_g_d_x = -1000.0f;
    z = f.compute();
    EXPECT_EQ(z.GuiderWidth, 0.0f);
    EXPECT_EQ(z.GuiderShiftX, -1000.0f);
    EXPECT_GT(z.Width[0], 0.0f);
}

TEST(FieldMarkerSizes, ParallelGuideScopeShiftIsSigned)
{
    Fixture f;
    f.s.Fm_type = 2;
    f.s.Fm_ccd_0 = 1;
    f.s.Fm_ccd_foc = 1.0f;
    f.s.Fm_ccd_x = 36.0f;
    f.s.Fm_ccd_y = 24.0f;
    f.s.Fm_ccd_guide_type = 1;
    f.s.Fm_ccd_g_foc = 0.5f;
    f.s.Fm_ccd_g_x = 5.0f;
    f.s.Fm_ccd_g_y = 4.0f;
    f.s.Fm_ccd_g_ra_m = 4; // 4 min of time = 1 degree
    f.s.Fm_ccd_g_ra_sign = 1;
    f.s.Fm_ccd_g_de_d = 2;
    f.s.Fm_ccd_g_de_m = 30;
    const FieldMarkerSizes z = f.compute();
    EXPECT_NEAR(z.GuideScopeRaShift, -1.0 * kDeg, 1e-7);
    EXPECT_NEAR(z.GuideScopeDeShift, 2.5 * kDeg, 1e-7);
    EXPECT_NEAR(z.GuiderWidth, 2 * std::atan(5.0 / 1000.0), 1e-7);
    EXPECT_EQ(z.GuiderShiftX, -1000.0f);
}

TEST(FieldMarkerSizes, FixedMarkersFromValueLists)
{
    struct Row {
        const char *name;
        const char *list;
        double widthA; // degrees, 0 when inactive
        double widthB;
    } rows[] = {
        {"2A of 1 deg 30 min", "1,30,0,-1,-1,-1", 1.5, 0},
        {"2B only", "-1,-1,-1,0,30,0", 0, 0.5},
        {"five entries", "1,30,0,-1,-1", 0, 0},
        {"seven entries", "1,30,0,-1,-1,-1,2", 0, 0},
        {"leading blank is empty", " 1,30,0,-1,-1,-1", 0.5, 0},
        {"decimal point is empty", "1.5,30,0,-1,-1,-1", 0.5, 0},
        {"beyond 16 bits is empty", "40000,30,0,-1,-1,-1", 0.5, 0},
        {"seconds", "0,0,36,0,1,0", 0.01, 1.0 / 60},
        {"empty text", "", 0, 0},
    };
    for (const Row &r : rows) {
        Fixture f;
        f.s.Fm_type = 0;
        f.s.Fm_eyepiece_1 = 1;
        f.s.Fm_eyepiece_dms = QString::fromLatin1(r.list);
        f.s.Fm_eyepiece_label2a = QStringLiteral("A");
        f.s.Fm_eyepiece_label2b = QStringLiteral("B");
        const FieldMarkerSizes z = f.compute();
        EXPECT_NEAR(z.Width[1], r.widthA * kDeg, 1e-7) << r.name;
        EXPECT_NEAR(z.Width[2], r.widthB * kDeg, 1e-7) << r.name;
        EXPECT_EQ(z.Label[1].isEmpty(), r.widthA == 0) << r.name;
        EXPECT_EQ(z.Label[2].isEmpty(), r.widthB == 0) << r.name;
    }
}

TEST(FieldMarkerSizes, LabelWithoutOptics)
{
    Fixture f;
    f.s.Fm_eyepiece_0 = 1;
    f.s.Fm_eyepiece_label1 = QStringLiteral("Nagler");
    f.s.Fm_eyepiece_foc = 2.0f;
    f.s.Fm_eyepiece_efoc = 0.0f;
    const FieldMarkerSizes z = f.compute();
    EXPECT_EQ(z.Label[0], QStringLiteral("Nagler"));
    EXPECT_EQ(z.Width[0], 0.0f);
}

TEST(FieldMarkerSizes, CcdRectanglesNeedWidthAndHeight)
{
    Fixture f;
    f.s.Fm_type = 2;
    f.s.Fm_ccd_1 = 1;
    f.s.Fm_ccd_0 = 0;
    // 2A: width given, height empty -> inactive; 2B: 30' x 20'.
    f.s.Fm_ccd_dms = QStringLiteral("1,0,0,-1,-1,-1,0,30,0,0,20,0");
    const FieldMarkerSizes z = f.compute();
    EXPECT_EQ(z.Width[1], 0.0f);
    EXPECT_NEAR(z.Width[2], 0.5 * kDeg, 1e-7);
    EXPECT_NEAR(z.Height[2], (1.0 / 3) * kDeg, 1e-7);
    EXPECT_EQ(z.Width[0], 0.0f);
    EXPECT_EQ(z.GuiderShiftX, -1000.0f);
    EXPECT_EQ(z.GuiderWidth, 0.0f);
}

TEST(FieldMarkerSizes, UnknownKindComputesNothing)
{
    Fixture f;
    f.s.Fm_type = 3;
    f.s.Fm_eyepiece_0 = 1;
    f.s.Fm_eyepiece_foc = 2.0f;
    f.s.Fm_eyepiece_efoc = 25.0f;
    f.s.Fm_eyepiece_efield = 50.0f;
    const FieldMarkerSizes z = f.compute();
    EXPECT_EQ(z.Width[0], 0.0f);
    EXPECT_EQ(z.GuiderShiftX, -1000.0f);
}

TEST(FieldMarkerSizes, RotationsFollowTheCcdListParse)
{
    FieldMarkerSettings s;
    FieldMarkerArrays a;
    s.Fm_ccd_dms = QStringLiteral("bad");
    s.Fm_ccd_dms_rota = 12.5f;
    s.Fm_ccd_dms_rotb = 45.0f;
    ParseCcdRectangle2Values(s, a);
    for (auto v : a.CcdRectangle2Values)
        EXPECT_EQ(v, -1);
    EXPECT_EQ(a.CcdRectangle2Rotations[0], 12.5f);
    EXPECT_EQ(a.CcdRectangle2Rotations[1], 45.0f);
    EXPECT_EQ(JoinValueList(a.CcdRectangle2Values.data(), 3), QStringLiteral("-1,-1,-1"));
}
