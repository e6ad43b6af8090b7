/*
 * Checks how a chart's magnitude limits for stars and deep-sky objects follow from the field
 * width, the star database and the lists held in the settings. The tests write settings to the
 * fixture's store, then call the AutoMagnitude object built on that same store. A limit comes back
 * as the return value, and a flag on the object tells whether it was automatic (-1) or not (0).
 * The step functions go the other way and write a changed list back to the store, where the tests
 * read it. Fields are passed in radians.
 */
#include "chart/compute/automagnitude.h"
#include "core/settings/paramstore.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kDeg = 3.14159265359 / 180.0;

struct AutoMagFixture : ::testing::Test {
    AutoMagFixture()
    {
        params.set(StrKey::Automag_star, kAutomagStarDefault);
        // 14.5 is not in the default star list, so a result of 14.5 shows that the fixed filter
        // was used.
        params.set(SngKey::Star_mag_filter, 14.5f);
        params.set(SngKey::Deepsky_mag_filter, 11.0f);
    }
    core::ParamStore params;
    DynamicCatalogueFlags dynamic;
    // Built from the two members above, so it must be declared after them. Settings changed later
    // by a test still take effect at the next call.
    AutoMagnitude automag{params, dynamic};
};

// The default list serves three ranges: the first eight values for wide fields, the next four and
// the last two for narrower fields of certain databases. Database 22 at 7 degrees gives the
// eleventh value, 12.
struct StarCase {
    const char *name;
    int database;
    double fieldDegrees;
    float expected;
    std::int16_t expectedAuto;
};

// Default list: 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9 | 10, 11, 12, 13 | 10, 11; fixed filter 14.5.
const StarCase kStarCases[] = {
    {"whole_sky_180", 1, 180, 5.5f, -1},
    {"wide_130", 1, 130, 6.0f, -1},
    {"wide_100", 1, 100, 6.5f, -1},
    {"exactly_90_is_not_above", 1, 90, 7.0f, -1},
    {"field_50", 1, 50, 7.5f, -1},
    {"field_40", 1, 40, 8.0f, -1},
    {"field_30", 1, 30, 8.5f, -1},
    {"field_20", 1, 20, 9.0f, -1},
    {"sao_narrow_uses_filter", 1, 10, 14.5f, 0},
    {"hipparcos_narrow_uses_filter", 17, 5, 14.5f, 0},
    {"ucac3_12", 22, 12, 10.0f, -1},
    {"ucac3_9", 22, 9, 11.0f, -1},
    {"ucac3_7", 22, 7, 12.0f, -1},
    {"ucac3_5", 22, 5, 13.0f, -1},
    {"ucac3_2_uses_filter", 22, 2, 14.5f, 0},
    {"tycho2_14", 4, 14, 10.0f, -1},
    {"tycho2_10", 4, 10, 11.0f, -1},
    {"tycho2_5_uses_filter", 4, 5, 14.5f, 0},
    {"tycho2_wide", 4, 60, 7.5f, -1},
    {"gcvs_always_filter", 19, 180, 14.5f, 0},
    {"wds_always_filter", 23, 5, 14.5f, 0},
    {"gliese_always_filter", 31, 60, 14.5f, 0},
    {"loneos_always_filter", 20, 60, 14.5f, 0},
};

} // namespace

TEST_F(AutoMagFixture, StarLimitTable)
{
    params.set(IntKey::Display_stars, 1);
    for (const StarCase &c : kStarCases) {
        SCOPED_TRACE(c.name);
        params.set(IntKey::Star_database, static_cast<std::int16_t>(c.database));
        // 99 is neither result, so a call that leaves the flag alone fails.
        automag.StarMagnitudeAuto = 99;
        EXPECT_FLOAT_EQ(automag.AutoStarMagnitudeLimit(static_cast<float>(c.fieldDegrees * kDeg)), c.expected);
        EXPECT_EQ(automag.StarMagnitudeAuto, c.expectedAuto);
    }
}

// At 180 degrees the list would give 5.5, so 14.5 shows that the displayed transit catalogue took
// the list out of use.
TEST_F(AutoMagFixture, DynamicCataloguesAloneUseTheFixedFilter)
{
    params.set(IntKey::Star_database, 1);
    params.set(IntKey::Display_stars, 0);
    params.set(IntKey::Display_dynamic_catalogues, 1);
    dynamic.exoplanetTransits.displayed = -1;
    EXPECT_FLOAT_EQ(automag.AutoStarMagnitudeLimit(static_cast<float>(180 * kDeg)), 14.5f);
    EXPECT_EQ(automag.StarMagnitudeAuto, 0);
    dynamic.exoplanetTransits.displayed = 0;
    dynamic.meteorShowers.displayed = -1; // meteor showers do not count
    EXPECT_FLOAT_EQ(automag.AutoStarMagnitudeLimit(static_cast<float>(180 * kDeg)), 5.5f);
}

TEST_F(AutoMagFixture, BrokenListFallsBackToTheDefault)
{
    params.set(IntKey::Star_database, 1);
    params.set(StrKey::Automag_star, QStringLiteral("1,2,3"));
    EXPECT_FLOAT_EQ(automag.AutoStarMagnitudeLimit(static_cast<float>(100 * kDeg)), 6.5f);
    // A value that does not read counts as 0.
    params.set(StrKey::Automag_star, QStringLiteral("x,6,6.5,7,7.5,8,8.5,9,10,11,12,13,10,11"));
    EXPECT_FLOAT_EQ(automag.AutoStarMagnitudeLimit(static_cast<float>(180 * kDeg)), 0.0f);
}

// 1000 stands for no limit in narrow fields. The broken list of three numbers gives 12, the first
// of the default values, and not its own 10.
TEST_F(AutoMagFixture, DeepSkyLimitTable)
{
    struct Case {
        const char *name;
        const char *list;
        int autoFilter;
        double field;
        float expected;
        std::int16_t expectedAuto;
    };
    const Case cases[] = {
        {"whole_sky", "10,11,12,13", 1, 180, 10.0f, -1},
        {"field_130", "10,11,12,13", 1, 130, 11.0f, -1},
        {"field_90", "10,11,12,13", 1, 90, 12.0f, -1},
        {"field_45", "10,11,12,13", 1, 45, 13.0f, -1},
        {"field_20_no_limit", "10,11,12,13", 1, 20, 1000.0f, 0},
        {"three_numbers_use_default", "10,11,12", 1, 180, 12.0f, -1},
        {"automatic_off", "10,11,12,13", 0, 180, 11.0f, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params.set(StrKey::Automag_deepsky, QString::fromLatin1(c.list));
        params.set(IntKey::Auto_DS_filter, static_cast<std::int16_t>(c.autoFilter));
        EXPECT_FLOAT_EQ(automag.AutoDeepSkyMagnitudeLimit(static_cast<float>(c.field * kDeg)), c.expected);
        EXPECT_EQ(automag.DeepSkyMagnitudeAuto, c.expectedAuto);
    }
}

// The call shifts and stores the part of the list that the database uses; a fallback of -1 makes
// database 28 shift the first eight values instead of the next four. The blank before a number
// holds the place of a sign.
TEST_F(AutoMagFixture, StepShiftsOnlyTheValuesInUse)
{
    struct Case {
        const char *name;
        int database;
        std::int16_t fallback;
        const char *expected;
    };
    const Case cases[] = {
        {"sao_first_eight", 1, 0, " 6, 6.5, 7, 7.5, 8, 8.5, 9, 9.5, 10, 11, 12, 13, 10, 11"},
        {"ucac4_deep_values", 28, 0, " 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9, 10.5, 11.5, 12.5, 13.5, 10, 11"},
        {"ucac4_after_fallback", 28, -1, " 6, 6.5, 7, 7.5, 8, 8.5, 9, 9.5, 10, 11, 12, 13, 10, 11"},
        {"tycho2_last_two", 4, 0, " 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9, 10, 11, 12, 13, 10.5, 11.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        params.set(StrKey::Automag_star, kAutomagStarDefault);
        params.set(IntKey::Star_database, static_cast<std::int16_t>(c.database));
        automag.LoadAutoMagnitudeStars(0, 0.5, c.fallback);
        EXPECT_EQ(params.get(StrKey::Automag_star), QString::fromLatin1(c.expected));
    }
}

TEST_F(AutoMagFixture, StepKeepsValuesWithinTheirRangeAndResetRestores)
{
    params.set(IntKey::Star_database, 1);
    params.set(StrKey::Automag_star, QStringLiteral("30,-1,5,5,5,5,5,5,5,5,5,5,5,5"));
    // 30 + 0.5 would leave the range and stays 30, while -1 becomes -0.5. The step of -1 further
    // down takes 30 to 29 but leaves -0.5, as -1.5 would be too low.
    automag.LoadAutoMagnitudeStars(0, 0.5, 0);
    EXPECT_TRUE(params.get(StrKey::Automag_star).startsWith(QStringLiteral(" 30,-0.5, 5.5")));
    automag.LoadAutoMagnitudeStars(0, -1.0, 0);
    EXPECT_TRUE(params.get(StrKey::Automag_star).startsWith(QStringLiteral(" 29,-0.5, 4.5")))
        << qPrintable(params.get(StrKey::Automag_star));
    automag.LoadAutoMagnitudeStars(-1, 0.0, 0);
    EXPECT_EQ(params.get(StrKey::Automag_star),
              QStringLiteral(" 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9, 10, 11, 12, 13, 10, 11"));

    // A list of two numbers is replaced by the default 12, 13, 14, 15 before the step is added.
    params.set(StrKey::Automag_deepsky, QStringLiteral("1,2"));
    automag.LoadAutoMagnitudeDeepSky(0, 0.5);
    EXPECT_EQ(params.get(StrKey::Automag_deepsky), QStringLiteral(" 12.5, 13.5, 14.5, 15.5"));
}
