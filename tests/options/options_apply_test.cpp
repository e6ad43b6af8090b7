// Apply's stage rules, the fill's edge cases and the decision after Apply, in a French locale.
#include "optionsfixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qor;
using namespace qor::options;
using core::DblKey;
using core::IntKey;
using core::SngKey;
using core::StrKey;
using test::OptionsFixture;

namespace {

struct StageCase {
    const char *name;
    std::function<void(OptionsFixture &)> prepare; // settings before the fill
    std::function<void(OptionsValues &)> edit;     // the user's edits
    QStringList messages;                          // numbers shown, in order
    std::function<void(OptionsFixture &)> check;
};

const StageCase kStageCases[] = {
    {"StarMagnitude23_5GivesText44AndNoLimit", nullptr,
     [](OptionsValues &v) { v.stars.magFilter = QStringLiteral("23,5"); }, {QStringLiteral("44")},
     [](OptionsFixture &f) {
         EXPECT_EQ(f.params.get(SngKey::Star_mag_filter), 1000.0f);
         EXPECT_TRUE(f.state.values.stars.magFilter.isEmpty() || f.state.flags.OptionsDialogFilled == -1);
     }},
    {"StarMagnitude23Accepted", nullptr, [](OptionsValues &v) { v.stars.magFilter = QStringLiteral("23"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(SngKey::Star_mag_filter), 23.0f); }},
    {"StarMagnitudeLettersGive53", nullptr, [](OptionsValues &v) { v.stars.magFilter = QStringLiteral("abc"); },
     {QStringLiteral("53")}, [](OptionsFixture &f) { EXPECT_EQ(f.params.get(SngKey::Star_mag_filter), 1000.0f); }},
    {"ZoomFactor1Gives52", nullptr, [](OptionsValues &v) { v.field.zoomFactor = QStringLiteral("1"); },
     {QStringLiteral("52")}, [](OptionsFixture &f) { EXPECT_EQ(f.params.get(SngKey::Zoom_factor), 0.5f); }},
    {"EmptyZoomGives54Only", nullptr, [](OptionsValues &v) { v.field.zoomFactor.clear(); }, {QStringLiteral("54")},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(SngKey::Zoom_factor), 0.5f); }},
    {"TranslationFactor3Accepted", nullptr, [](OptionsValues &v) { v.field.translationFactor = QStringLiteral("3"); },
     {}, [](OptionsFixture &f) { EXPECT_EQ(f.params.get(SngKey::Translation_factor), 3.0f); }},
    {"Longitude180_30Gives7399And180", nullptr,
     [](OptionsValues &v) {
         v.location.lonD = QStringLiteral("180");
         v.location.lonM = QStringLiteral("30");
         v.location.lonS = QStringLiteral("0");
     },
     {QStringLiteral("7399")},
     [](OptionsFixture &f) {
         EXPECT_EQ(f.params.get(IntKey::Longitude_d), 180);
         EXPECT_EQ(f.params.get(IntKey::Longitude_m), 0);
         EXPECT_EQ(f.params.get(DblKey::Longitude_s), 0.0);
     }},
    {"LongitudeLettersMinutes75OnlyFirstMessage", nullptr,
     [](OptionsValues &v) {
         v.location.lonD = QStringLiteral("ab");
         v.location.lonM = QStringLiteral("75");
         v.location.lonS = QStringLiteral("10");
     },
     {QStringLiteral("7393")},
     [](OptionsFixture &f) {
         EXPECT_EQ(f.params.get(IntKey::Longitude_d), 2);
         EXPECT_EQ(f.params.get(IntKey::Longitude_m), 23);
         EXPECT_EQ(f.params.get(DblKey::Longitude_s), 10.0);
     }},
    {"LatitudeSeconds59_999995Rejected", nullptr, [](OptionsValues &v) { v.location.latS = QStringLiteral("59,999995"); },
     {QStringLiteral("7398")}, [](OptionsFixture &f) { EXPECT_EQ(f.params.get(DblKey::Latitude_s), 24.0); }},
    {"SecondsWithDecimalCommaKeepTheirFraction", nullptr,
     [](OptionsValues &v) { v.location.lonS = QStringLiteral("24,5"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(DblKey::Longitude_s), 24.5); }},
    {"Altitude31999_6Stores32000", nullptr, [](OptionsValues &v) { v.location.altitude = QStringLiteral("31999.6"); },
     {}, [](OptionsFixture &f) { EXPECT_EQ(f.params.get(IntKey::Altitude), 32000); }},
    {"Altitude32000LeavesTheSetting", nullptr, [](OptionsValues &v) { v.location.altitude = QStringLiteral("32000"); },
     {}, [](OptionsFixture &f) { EXPECT_EQ(f.params.get(IntKey::Altitude), 24); }},
    {"AltitudeLettersStore0", nullptr, [](OptionsValues &v) { v.location.altitude = QStringLiteral("haut"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(IntKey::Altitude), 0); }},
    {"UtcOffset12Accepted", nullptr, [](OptionsValues &v) { v.location.offsetUtc = QStringLiteral("12"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(DblKey::Delta_gmt), 12.0); }},
    {"UtcOffset12_5Gives5190AndTheOldText", nullptr,
     [](OptionsValues &v) { v.location.offsetUtc = QStringLiteral("12,5"); }, {QStringLiteral("5190")},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(DblKey::Delta_gmt), 1.0); }},
    {"SouthAzimuth200Stores20",
     [](OptionsFixture &f) {
         f.params.set(IntKey::South_origin_az, 1);
         f.params.set(IntKey::Map_field, 0);
     },
     [](OptionsValues &v) { v.map.horizonAzimuth = QStringLiteral("200"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(IntKey::Map_horizon_azimut), 20); }},
    {"SouthAzimuth10Stores190",
     [](OptionsFixture &f) {
         f.params.set(IntKey::South_origin_az, 1);
         f.params.set(IntKey::Map_field, 0);
     },
     [](OptionsValues &v) { v.map.horizonAzimuth = QStringLiteral("10"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(IntKey::Map_horizon_azimut), 190); }},
    {"OtherCatalogueWithoutEntryStoresSao", nullptr,
     [](OptionsValues &v) {
         v.stars.catalogueButton = kOtherStarCatalogueButton;
         v.stars.otherIndex = -1;
     },
     {},
     [](OptionsFixture &f) {
         EXPECT_EQ(f.params.get(IntKey::Star_database), 1);
         EXPECT_EQ(f.params.get(IntKey::Star_other_database), -1);
     }},
    {"FailedFolderCheckFallsBackToSao",
     [](OptionsFixture &f) { f.context.checkStarCatalogueFolder = [](std::int16_t) { return false; }; },
     [](OptionsValues &v) { v.stars.catalogueButton = 11; /* UCAC4 */ v.paths[11] = QStringLiteral("/new/ucac4/"); },
     {},
     [](OptionsFixture &f) {
         EXPECT_EQ(f.params.get(IntKey::Star_database), 1);
         EXPECT_EQ(f.params.get(StrKey::Ucac4_path), QStringLiteral("/new/ucac4"));
     }},
    {"ObjectFilterBoundWithAutomaticFilterGives6285",
     [](OptionsFixture &f) { f.params.set(SngKey::DSOF_mag_max, 12.0f); }, nullptr, {QStringLiteral("6285")},
     [](OptionsFixture &f) {
         EXPECT_EQ(f.params.get(IntKey::Auto_DS_filter), 0);
         EXPECT_EQ(f.params.get(SngKey::Deepsky_mag_filter), 1000.0f);
     }},
    {"RootFolderKeepsItsSlash", nullptr, [](OptionsValues &v) { v.paths[0] = QStringLiteral("/"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(StrKey::Catalog_path), QStringLiteral("/")); }},
    {"FolderLosesOneTrailingSlash", nullptr, [](OptionsValues &v) { v.paths[17] = QStringLiteral("/a/b//"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(StrKey::Logbook_path), QStringLiteral("/a/b/")); }},
    {"GpsDevicePathStored", nullptr, [](OptionsValues &v) { v.misc.gpsPort = QStringLiteral("/dev/ttyUSB0"); }, {},
     [](OptionsFixture &f) { EXPECT_EQ(f.params.get(StrKey::Gps_nmea_device), QStringLiteral("/dev/ttyUSB0")); }},
    {"FixedDate31FebruaryGives368", nullptr,
     [](OptionsValues &v) {
         v.date.fixed[0] = QStringLiteral("31");
         v.date.fixed[1] = QStringLiteral("2");
         v.date.fixed[2] = QStringLiteral("2023");
     },
     {QStringLiteral("368")},
     [](OptionsFixture &f) {
         EXPECT_EQ(f.params.get(IntKey::Date_year), 2023);
         EXPECT_EQ(f.params.get(IntKey::Date_month), 2);
         EXPECT_EQ(f.params.get(IntKey::Date_day), 15);
     }},
};

class StageRules : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageRules, MessagesAndStoredValues)
{
    const StageCase &c = GetParam();
    OptionsFixture f;
    if (c.prepare) {
        c.prepare(f);
        f.fill();
    }
    if (c.edit)
        c.edit(f.state.values);
    ApplyOptions(f.state, f.context);
    EXPECT_EQ(f.shown(), c.messages);
    c.check(f);
}

INSTANTIATE_TEST_SUITE_P(French, StageRules, ::testing::ValuesIn(kStageCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FixedDate, LocalTimeToUtCarriesRoundedSecondsIntoTheMinutes)
{
    OptionsFixture f;
    f.params.set(IntKey::Date_input_loc, 1);
    f.site.TimeZone = 1.0 + 0.4 / 3600.0; // the local date then lands 0.4 s before a whole minute
    DateTab t;
    t.fixed = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2000"), QStringLiteral("0"),
               QStringLiteral("30"), QStringLiteral("0")};
    ValidateFixedDateFields(t, f.context);
    EXPECT_EQ(f.params.get(IntKey::Date_seconds), 0);
    EXPECT_EQ(f.params.get(IntKey::Date_minutes), 30);
    EXPECT_EQ(f.params.get(IntKey::Date_hours), 23);
    EXPECT_EQ(f.params.get(IntKey::Date_day), 31);
    EXPECT_EQ(f.params.get(IntKey::Date_year), 1999);
}

// 5 to 14 October 1582 never existed: a fixed date among them is refused with the day's
// message and the stored date stays; the days each side of the reform are taken as typed.
TEST(FixedDate, ADayTheReformSkippedIsRefused)
{
    const struct {
        const char *name;
        const char *day;
        bool taken;
    } rows[] = {{"4 October 1582", "4", true}, {"10 October 1582", "10", false}, {"15 October 1582", "15", true}};
    for (const auto &r : rows) {
        OptionsFixture f;
        f.context.theoryYears = [] { return std::pair<int, int>{1000, 3000}; };
        f.params.set(IntKey::Date_input_loc, 0);
        f.params.set(IntKey::Date_day, 1);
        f.params.set(IntKey::Date_hours, 3);
        DateTab t;
        t.fixed = {QString::fromLatin1(r.day), QStringLiteral("10"), QStringLiteral("1582"), QStringLiteral("21"),
                   QStringLiteral("0"), QStringLiteral("0")};
        ValidateFixedDateFields(t, f.context);
        EXPECT_EQ(f.params.get(IntKey::Date_day), r.taken ? QString::fromLatin1(r.day).toInt() : 1) << r.name;
        EXPECT_EQ(f.params.get(IntKey::Date_hours), r.taken ? 21 : 3) << r.name;
        if (r.taken) {
            EXPECT_TRUE(f.sink.boxes().empty()) << r.name;
        } else {
            ASSERT_EQ(f.sink.boxes().size(), 1u) << r.name;
            EXPECT_EQ(f.sink.boxes()[0].text, QStringLiteral("368")) << r.name;
        }
    }
}

TEST(FixedDate, LocalMidnightThirtyIsStoredAsTheDayBefore)
{
    OptionsFixture f;
    f.params.set(IntKey::Date_input_loc, 1);
    f.site.TimeZone = 1.0;
    DateTab t;
    t.fixed = {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2000"), QStringLiteral("0"),
               QStringLiteral("30"), QStringLiteral("0")};
    ValidateFixedDateFields(t, f.context);
    EXPECT_EQ(f.params.get(IntKey::Date_day), 31);
    EXPECT_EQ(f.params.get(IntKey::Date_month), 12);
    EXPECT_EQ(f.params.get(IntKey::Date_hours), 23);
    EXPECT_EQ(f.params.get(IntKey::Date_minutes), 30);
    EXPECT_EQ(f.params.get(IntKey::Date_seconds), 0);
}

// ---- Fill ------------------------------------------------------------------------------------

TEST(Fill, EdgeCases)
{
    OptionsFixture f;
    f.params.set(IntKey::Global_field_index, 9);
    f.params.set(IntKey::Star_database, 31);
    f.params.set(IntKey::Date_format, -1);
    f.params.set(IntKey::South_origin_az, 1);
    f.params.set(IntKey::Map_horizon_azimut, 30);
    f.params.set(IntKey::Deepsky_database, 0);
    f.params.set(IntKey::FullFieldVisible, 0);
    f.params.set(IntKey::Field_circle, 0);
    f.fill();
    const OptionsValues &v = f.state.values;
    EXPECT_EQ(v.field.globalField, 7);
    EXPECT_EQ(v.stars.catalogueButton, kOtherStarCatalogueButton);
    EXPECT_EQ(v.stars.otherIndex, 3);
    EXPECT_TRUE(v.stars.otherListEnabled);
    EXPECT_EQ(f.params.get(IntKey::Date_format), 0);
    EXPECT_EQ(v.map.horizonAzimuth, QStringLiteral("210"));
    EXPECT_EQ(v.deepSky.catalogueButton, 0);
    EXPECT_EQ(v.field.squareField, 1);
    EXPECT_FALSE(v.field.squareFieldEnabled);
    EXPECT_EQ(v.field.circle, 0);
    EXPECT_TRUE(v.field.circleEnabled);

    f.params.set(IntKey::Star_database, 0);
    f.params.set(IntKey::Map_horizon_azimut, 200);
    f.fill();
    EXPECT_EQ(f.state.values.stars.catalogueButton, -1);
    EXPECT_FALSE(f.state.values.stars.otherListEnabled);
    EXPECT_EQ(f.state.values.map.horizonAzimuth, QStringLiteral("20"));
}

TEST(Fill, LocalFixedDateShowsTheNextYear)
{
    OptionsFixture f;
    f.params.set(IntKey::Date_input_loc, 1);
    f.params.set(IntKey::Date_year, 2023);
    f.params.set(IntKey::Date_month, 12);
    f.params.set(IntKey::Date_day, 31);
    f.params.set(IntKey::Date_hours, 23);
    f.params.set(IntKey::Date_minutes, 30);
    f.site.TimeZone = 1.0;
    f.fill();
    const auto &d = f.state.values.date.fixed;
    EXPECT_EQ(d[0], QStringLiteral("1"));
    EXPECT_EQ(d[1], QStringLiteral("1"));
    EXPECT_EQ(d[2], QStringLiteral("2024"));
    EXPECT_EQ(d[3], QStringLiteral("0"));
    EXPECT_EQ(d[4], QStringLiteral("30"));
    EXPECT_EQ(f.state.values.date.inputScale, 1);
}

TEST(Fill, SecondActivationKeepsUnappliedEdits)
{
    OptionsFixture f;
    f.state.values.field.zoomFactor = QStringLiteral("0,7");
    f.state.flags.OptionsRedrawPending = -1;
    EXPECT_FALSE(FillOptions(f.state, f.context));
    EXPECT_EQ(f.state.values.field.zoomFactor, QStringLiteral("0,7"));
    EXPECT_EQ(f.state.flags.OptionsRedrawPending, -1);
}

TEST(Fill, PredefinedLocationOverridesTheSiteSettings)
{
    OptionsFixture f;
    core::LocationEntry e;
    e.name = QStringLiteral("Lyon");
    e.latitudeDegrees = 45;
    e.latitudeMinutes = 45;
    e.north = true;
    e.longitudeDegrees = 4;
    e.longitudeMinutes = 50;
    e.east = true;
    e.altitude = 170;
    e.timeZone = 1;
    f.locations.entries = {e, e, e};
    f.locations.entries[2].name = QStringLiteral("Quito");
    f.locations.entries[2].north = false;
    f.locations.entries[2].latitudeDegrees = 0;
    f.params.set(IntKey::Predef_loc, 3);
    f.fill();
    EXPECT_EQ(f.state.values.location.latD, QStringLiteral("0"));
    EXPECT_EQ(f.state.values.location.south, 0);
    EXPECT_EQ(f.state.values.location.predefined, 3);
}

// ---- Decision after Apply --------------------------------------------------------------------

struct DecisionCase {
    const char *name;
    std::function<void(OptionsFixture &)> edit;
    ChartFollowUp expected;
};

const DecisionCase kDecisionCases[] = {
    {"NoEditWithFixedDateDoesNothing", [](OptionsFixture &) {}, ChartFollowUp::Nothing},
    {"MilkyWayFillOnlyRedraws", [](OptionsFixture &f) { f.state.values.field.milkyWayFilled = 0; },
     ChartFollowUp::Redraw},
    {"StarCatalogueRecomputes", [](OptionsFixture &f) { f.state.values.stars.catalogueButton = 1; },
     ChartFollowUp::Recompute},
    {"LogbookFolderRecomputes", [](OptionsFixture &f) { f.state.values.paths[17] = QStringLiteral("/logs"); },
     ChartFollowUp::Recompute},
    {"FailedCatalogueCheckChangesNothing",
     [](OptionsFixture &f) {
         f.context.checkStarCatalogueFolder = [](std::int16_t) { return false; };
         f.state.values.stars.catalogueButton = 3;
     },
     ChartFollowUp::Nothing},
    {"SiteMoveRecomputes", [](OptionsFixture &f) { f.state.values.location.latD = QStringLiteral("45"); },
     ChartFollowUp::Recompute},
    {"HighContrastRedraws", [](OptionsFixture &f) { f.state.values.stars.highContrast = 1; }, ChartFollowUp::Redraw},
    {"ZoomFactorAloneDoesNothing", [](OptionsFixture &f) { f.state.values.field.zoomFactor = QStringLiteral("0,25"); },
     ChartFollowUp::Nothing},
    {"HorizonDirectionRecentres",
     [](OptionsFixture &f) {
         f.state.values.map.mapType = 1;
         f.state.values.map.horizonDirection = 2;
         f.state.values.stars.catalogueButton = 1;
     },
     ChartFollowUp::Recentre},
};

class Decision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(Decision, FollowUp)
{
    OptionsFixture f;
    GetParam().edit(f);
    ApplyOptions(f.state, f.context);
    const AfterApplyDecision d = DecideAfterApply(f.state, f.params);
    EXPECT_EQ(static_cast<int>(d.chart), static_cast<int>(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(French, Decision, ::testing::ValuesIn(kDecisionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Decision, ApplyWithoutEditStillRebuildsTheToolBarsAndRefills)
{
    OptionsFixture f;
    int computations = 0;
    AfterApplyActions a;
    a.computeChart = [&] { ++computations; };
    ApplyOptions(f.state, f.context);
    RunAfterApply(f.state, f.context, a);
    EXPECT_EQ(computations, 0);
    EXPECT_EQ(f.mirrors.toolBarBuilds, 1);
    EXPECT_EQ(f.state.flags.OptionsDialogFilled, -1);
}

TEST(Decision, ListBIsPartOfListA)
{
    for (const SettingRef &b : ComputationChangeSettings())
        EXPECT_NE(std::find(ChartChangeSettings().begin(), ChartChangeSettings().end(), b), ChartChangeSettings().end())
            << b.index();
}

TEST(Decision, SiteMovedByApplyRefreshesTheShownVisibilityWindows)
{
    struct Row {
        const char *name;
        QString latitude;
        bool shown;
        int refreshes;
    } rows[] = {{"moved, both shown", QStringLiteral("45"), true, 1},
                {"moved, none shown", QStringLiteral("45"), false, 0},
                {"same place", QString(), true, 0}};
    for (const Row &r : rows) {
        OptionsFixture f;
        int graphs = 0, planets = 0;
        core::VisibilityHooks hooks;
        hooks.visibilityShown = [&] { return r.shown; };
        hooks.refreshVisibility = [&](bool, bool) { ++graphs; };
        hooks.planetVisibilityShown = [&] { return r.shown; };
        hooks.refreshPlanetVisibility = [&] { ++planets; };
        f.context.visibilityHooks = &hooks;
        if (!r.latitude.isEmpty())
            f.state.values.location.latD = r.latitude;
        ApplyOptions(f.state, f.context);
        EXPECT_EQ(graphs, r.refreshes) << r.name;
        EXPECT_EQ(planets, r.refreshes) << r.name;
    }
}

} // namespace
