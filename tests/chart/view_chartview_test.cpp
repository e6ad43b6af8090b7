#include "chart/view/chartview.h"
#include "chart/view/vurskytransforms.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace qor;
using namespace qor::chart;
using core::DblKey;
using core::IntKey;
using core::SngKey;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;
constexpr float kArcsec30 = 0.00014544411f;

struct ViewFixture : ::testing::Test {
    ViewFixture()
    {
        instant.Date = vur::DateRecord{};
        instant.Date.Day = 15;
        instant.Date.Month = 1;
        instant.Date.Year = 2024;
        instant.Date.Hour = 21;
        site.Latitude = 48.8566 * kDeg;
        site.Longitude = -2.3522 * kDeg; // west positive
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        controller.hooks.refreshChart = [this](std::int16_t recentre, std::int16_t record) {
            refreshes.push_back({recentre, record});
            controller.RecordViewHistory(); // as the chart computation does with record = -1
        };
        controller.hooks.beep = [this] { ++beeps; };
        controller.hooks.openFieldWindow = [this] { ++fieldWindowOpened; };
        controller.hooks.historyCommandsEnabled = [this](bool back, bool next) {
            backEnabled = back;
            nextEnabled = next;
        };
    }

    void setView(int raH, int raM, int raS, int deD, int deM, int deS, int negzero, int fxD, int fxM,
                 int fxS, int fyD, int fyM, int fyS)
    {
        const std::pair<IntKey, int> values[] = {
            {IntKey::Ra_h, raH}, {IntKey::Ra_m, raM}, {IntKey::Ra_s, raS}, {IntKey::De_d, deD},
            {IntKey::De_m, deM}, {IntKey::De_s, deS}, {IntKey::De_negzero, negzero},
            {IntKey::Field_x_d, fxD}, {IntKey::Field_x_m, fxM}, {IntKey::Field_x_s, fxS},
            {IntKey::Field_y_d, fyD}, {IntKey::Field_y_m, fyM}, {IntKey::Field_y_s, fyS}};
        for (auto [k, v] : values)
            params.set(k, static_cast<std::int16_t>(v));
    }

    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    VurSkyTransforms sky;
    vur::ChartInstant instant;
    vur::ObserverSite site;
    ChartViewController controller{params, messages, sky, instant, site};
    struct Refresh {
        std::int16_t recentre, record;
    };
    std::vector<Refresh> refreshes;
    int beeps = 0;
    int fieldWindowOpened = 0;
    bool backEnabled = true;
    bool nextEnabled = true;
};

struct ValidationCase {
    const char *name;
    int raH, raM, raS, deD, deM, deS, negzero, fxD, fxM, fxS, fyD, fyM, fyS;
    int expectedText; // 0 = valid
};

const ValidationCase kValidationCases[] = {
    {"last_second_of_ra", 23, 59, 59, 0, 0, 0, 0, 10, 0, 0, 10, 0, 0, 0},
    {"ra_24h", 24, 0, 0, 0, 0, 0, 0, 10, 0, 0, 10, 0, 0, 7},
    {"ra_minus_1h", -1, 0, 0, 0, 0, 0, 0, 10, 0, 0, 10, 0, 0, 7},
    {"ra_minutes_60", 1, 60, 0, 0, 0, 0, 0, 10, 0, 0, 10, 0, 0, 8},
    {"ra_seconds_60", 1, 0, 60, 0, 0, 0, 0, 10, 0, 0, 10, 0, 0, 9},
    {"de_91", 1, 0, 0, 91, 0, 0, 0, 10, 0, 0, 10, 0, 0, 10},
    {"de_minutes_negative", 1, 0, 0, 10, -1, 0, 0, 10, 0, 0, 10, 0, 0, 11},
    {"de_seconds_60", 1, 0, 0, 10, 0, 60, 0, 10, 0, 0, 10, 0, 0, 12},
    {"south_pole", 0, 0, 0, -90, 0, 0, 0, 10, 0, 0, 10, 0, 0, 0},
    {"beyond_north_pole", 0, 0, 0, 90, 30, 0, 0, 10, 0, 0, 10, 0, 0, 47},
    {"field_200_exactly", 0, 0, 0, 0, 0, 0, 0, 200, 0, 0, 200, 0, 0, 0},
    {"field_200_and_1s", 0, 0, 0, 0, 0, 0, 0, 200, 0, 1, 10, 0, 0, 16},
    {"field_201", 0, 0, 0, 0, 0, 0, 0, 201, 0, 0, 10, 0, 0, 13},
    {"field_minutes_60", 0, 0, 0, 0, 0, 0, 0, 1, 60, 0, 10, 0, 0, 14},
    {"field_seconds_60", 0, 0, 0, 0, 0, 0, 0, 1, 0, 60, 10, 0, 0, 15},
    {"field_zero", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 17},
    {"field_29s", 0, 0, 0, 0, 0, 0, 0, 0, 0, 29, 10, 0, 0, 45},
    {"field_30s", 0, 0, 0, 0, 0, 0, 0, 0, 0, 30, 0, 0, 30, 0},
    {"height_201", 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 201, 0, 0, 13},
    {"height_zero", 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0, 17},
    {"height_29s", 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 29, 45},
    {"ra_checked_before_field", 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 7},
};

} // namespace

TEST_F(ViewFixture, ValidationTableGivesTheFirstFailingMessage)
{
    for (const ValidationCase &c : kValidationCases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        setView(c.raH, c.raM, c.raS, c.deD, c.deM, c.deS, c.negzero, c.fxD, c.fxM, c.fxS, c.fyD, c.fyM, c.fyS);
        const bool ok = controller.ValidateView();
        EXPECT_EQ(ok, c.expectedText == 0);
        if (c.expectedText == 0) {
            EXPECT_TRUE(sink.boxes().empty());
            continue;
        }
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Warning);
        if (texts.has(c.expectedText))
            EXPECT_EQ(sink.boxes()[0].text, texts.text(c.expectedText)) << "expected UI text " << c.expectedText;
        else
            EXPECT_FALSE(sink.boxes()[0].text.isEmpty());
    }
}

TEST_F(ViewFixture, ValidViewDerivesCentreFieldAndAspect)
{
    struct Case {
        const char *name;
        int deD, deM, negzero;
        double expectedDeDegrees;
    };
    const Case cases[] = {
        {"negative_zero_degrees", 0, 30, 1, -0.5},
        {"negative_degrees_without_flag", -10, 30, 0, -10.5},
        {"sign_flag_with_positive_degrees", 10, 30, 1, -10.5},
        {"positive", 45, 0, 0, 45.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setView(6, 30, 0, c.deD, c.deM, 0, c.negzero, 20, 0, 0, 10, 0, 0);
        ASSERT_TRUE(controller.ValidateView());
        const ChartView &v = controller.view();
        EXPECT_NEAR(v.CentreRA, 97.5 * kDeg, 1e-6);
        EXPECT_NEAR(v.CentreDE, c.expectedDeDegrees * kDeg, 1e-6);
        EXPECT_NEAR(v.FieldWidth, 20 * kDeg, 1e-6);
        EXPECT_FLOAT_EQ(v.LargerField, v.FieldWidth);
        EXPECT_FLOAT_EQ(v.AspectX, 1.0f);
        EXPECT_NEAR(v.AspectY, 0.5f, 1e-6);
    }
}

TEST_F(ViewFixture, ValidationWritesTheCentresHorizontalCoordinates)
{
    // Betelgeuse's neighbourhood seen from Paris on a January evening: high in the south-east.
    setView(5, 55, 10, 7, 24, 25, 0, 60, 0, 0, 60, 0, 0);
    ASSERT_TRUE(controller.ValidateView());
    double ra, de, az, alt;
    vur::Precession(vur::Date2JulianDay(instant.Date), 1, controller.view().CentreRA, controller.view().CentreDE, ra, de);
    vur::Equa2Horiz(0, ra, de, instant.SiderealTime, site, az, alt);
    EXPECT_NEAR(params.get(DblKey::Az), az, 1e-9);
    EXPECT_NEAR(params.get(DblKey::Alt), alt, 1e-9);
    EXPECT_GT(params.get(DblKey::Alt), 20 * kDeg);
}

TEST_F(ViewFixture, FieldProjectionTakesRotationAndMirror)
{
    params.set(IntKey::Map_field, 1);
    params.set(SngKey::Map_field_rotation, 30.0f);
    params.set(IntKey::Map_symmetry_H, 1);
    params.set(IntKey::Map_symmetry_V, 1);
    setView(1, 0, 0, 10, 0, 0, 0, 10, 0, 0, 10, 0, 0);
    ASSERT_TRUE(controller.ValidateView());
    EXPECT_NEAR(controller.view().Rotation, 30 * kDeg, 1e-6);
    EXPECT_EQ(controller.view().MirrorBits, 3);
}

TEST_F(ViewFixture, HorizonProjectionTurnsTheZenithUp)
{
    params.set(IntKey::Map_field, 0);
    setView(5, 55, 10, 7, 24, 25, 0, 60, 0, 0, 60, 0, 0);
    ASSERT_TRUE(controller.ValidateView());
    const ChartView &v = controller.view();
    EXPECT_EQ(v.MirrorBits, 0);
    // A point straight above the centre (same azimuth, higher altitude) must project with
    // x = 0 and y > 0 under the view's rotation.
    const double az = params.get(DblKey::Az), alt = params.get(DblKey::Alt) + 5 * kDeg;
    double raD, deD, ra, de, x, y;
    vur::Horiz2Equa(az, alt, instant.SiderealTime, site, raD, deD);
    vur::Precession(vur::Date2JulianDay(instant.Date), -1, raD, deD, ra, de);
    vur::Equa2XY(ra, de, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, x, y);
    EXPECT_NEAR(x, 0.0, 2e-3);
    EXPECT_GT(y, 0.0);
}

TEST_F(ViewFixture, HorizonProjectionNearTheZenithCapsTheRotationPoint)
{
    params.set(IntKey::Map_field, 0);
    // Put the centre 1° below the zenith: half the 60° field above it passes the zenith.
    controller.UpdateHorizonCentre(3.0, 89 * kDeg);
    params.set(IntKey::Field_x_d, 60);
    params.set(IntKey::Field_y_d, 60);
    ASSERT_TRUE(controller.ValidateView());
    EXPECT_TRUE(std::isfinite(controller.view().Rotation));
}

TEST_F(ViewFixture, SetViewStoresSexagesimalPartsAndRefreshesWithHistory)
{
    params.set(IntKey::Field_square, 1);
    controller.SetView(static_cast<float>(83.0 * kDeg), static_cast<float>(-0.5 * kDeg),
                       static_cast<float>(2 * kDeg), static_cast<float>(1 * kDeg));
    EXPECT_EQ(params.get(IntKey::Ra_h), 5);
    EXPECT_EQ(params.get(IntKey::Ra_m), 32);
    EXPECT_EQ(params.get(IntKey::Ra_s), 0);
    EXPECT_EQ(params.get(IntKey::De_d), 0);
    EXPECT_EQ(params.get(IntKey::De_m), 30);
    EXPECT_EQ(params.get(IntKey::De_negzero), 1);
    // A square field stores the width twice.
    EXPECT_EQ(params.get(IntKey::Field_x_d), 2);
    EXPECT_EQ(params.get(IntKey::Field_y_d), 2);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].recentre, 0);
    EXPECT_EQ(refreshes[0].record, -1);
    EXPECT_NEAR(controller.view().CentreDE, -0.5 * kDeg, 1e-6);
}

TEST_F(ViewFixture, SetViewWithAnUnchangedFieldKeepsItsSettings)
{
    setView(0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 5, 0, 0);
    params.set(IntKey::Field_square, 0);
    ASSERT_TRUE(controller.ValidateView());
    // The settings now say 10° 0' 7" while the view still holds 10°: a SetView with the
    // view's own field leaves the settings exactly as they are.
    params.set(IntKey::Field_x_s, 7);
    controller.SetView(1.0f, 0.2f, controller.view().FieldWidth, controller.view().FieldHeight);
    EXPECT_EQ(params.get(IntKey::Field_x_d), 10);
    EXPECT_EQ(params.get(IntKey::Field_x_s), 7);
    EXPECT_EQ(params.get(IntKey::Field_y_d), 5);
}

TEST_F(ViewFixture, FailedSetViewOpensTheFieldWindowWithFocus)
{
    params.set(IntKey::Field_square, 0);
    setView(0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 10, 0, 0);
    ASSERT_TRUE(controller.ValidateView());
    params.set(IntKey::Field_y_d, 0);
    params.set(IntKey::Field_y_m, 0);
    params.set(IntKey::Field_y_s, 0);
    // The field does not change, so its settings stay as they are (height 0): validation fails.
    controller.SetView(0.5f, 0.1f, controller.view().FieldWidth, controller.view().FieldHeight);
    EXPECT_TRUE(refreshes.empty());
    EXPECT_EQ(fieldWindowOpened, 1);
    const FieldWindowContent c = controller.FillFieldWindow();
    EXPECT_TRUE(c.focusFieldWidthDegrees);
    EXPECT_EQ(controller.FieldWindowFocusPending, 0);
    EXPECT_EQ(c.heightD, QStringLiteral("0"));
}

TEST_F(ViewFixture, ZoomClampsAndBeepsAndSkipsAnUnchangedField)
{
    params.set(SngKey::Zoom_factor, 0.5f);
    params.set(IntKey::Zoom_beep, 1);
    setView(0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0, 0, 40);
    ASSERT_TRUE(controller.ValidateView());

    controller.Zoom(true, controller.view().CentreRA, controller.view().CentreDE);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(params.get(IntKey::Field_x_s), 30);
    EXPECT_FLOAT_EQ(controller.view().FieldWidth, kArcsec30);

    controller.Zoom(true, controller.view().CentreRA, controller.view().CentreDE);
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(refreshes.size(), 1u) << "an unchanged field is not recomputed";

    params.set(IntKey::Zoom_beep, 0);
    controller.Zoom(true, controller.view().CentreRA, controller.view().CentreDE);
    EXPECT_EQ(beeps, 2);
}

TEST_F(ViewFixture, ZoomOutClampsAt200Degrees)
{
    params.set(SngKey::Zoom_factor, 0.5f);
    params.set(IntKey::Field_square, 0);
    setView(0, 0, 0, 0, 0, 0, 0, 150, 0, 0, 100, 0, 0);
    ASSERT_TRUE(controller.ValidateView());
    controller.Zoom(false, 0.0f, 0.0f);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(params.get(IntKey::Field_x_d), 200);
    EXPECT_EQ(params.get(IntKey::Field_y_d), 150);
    EXPECT_EQ(params.get(IntKey::Field_x_m), 0);
    ASSERT_EQ(refreshes.size(), 1u);
}

TEST_F(ViewFixture, SetFieldSizeClampsAndAlwaysBeeps)
{
    params.set(IntKey::Zoom_beep, 0);
    setView(0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 10, 0, 0);
    ASSERT_TRUE(controller.ValidateView());
    struct Case {
        const char *name;
        float field;
        int degrees, minutes, seconds, beeps;
    };
    const Case cases[] = {
        {"below_30s", 1e-6f, 0, 0, 30, 1},
        {"above_200", 4.0f, 200, 0, 0, 1},
        {"inside", static_cast<float>(5 * kDeg), 5, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        beeps = 0;
        controller.SetFieldSize(c.field);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(params.get(IntKey::Field_x_d), c.degrees);
        EXPECT_EQ(params.get(IntKey::Field_x_m), c.minutes);
        EXPECT_EQ(params.get(IntKey::Field_x_s), c.seconds);
        EXPECT_EQ(params.get(IntKey::Field_y_s), c.seconds);
    }
}

TEST_F(ViewFixture, ProjectionScaleFitsThePicture)
{
    setView(0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 10, 0, 0);
    params.set(IntKey::Field_square, 0);
    ASSERT_TRUE(controller.ValidateView());

    params.set(IntKey::FullFieldVisible, 0);
    controller.SetProjectionScale(800.0f, 600.0f);
    const ChartView &v = controller.view();
    EXPECT_NEAR(v.Scale, 395.5556f, 1e-3);
    EXPECT_NEAR(v.ScreenCentreX, 397.7778f, 1e-3);
    EXPECT_NEAR(v.ScreenCentreY, 298.3333f, 1e-3);
    EXPECT_NEAR(v.RadiusY, v.Scale / 2.0f, 1e-3);
    EXPECT_NEAR(v.PictureAspect, 800.0f / 600.0f, 1e-6);

    // Whole field fitted, 2:1 field in a 4:3 picture: the width limits.
    params.set(IntKey::FullFieldVisible, 1);
    controller.SetProjectionScale(800.0f, 600.0f);
    EXPECT_NEAR(v.Scale, (800.0f - 32.0f) / 2.0f, 1e-3);
    EXPECT_NEAR(v.RadiusY, (800.0f - 32.0f) / 4.0f, 1e-3);
    EXPECT_FLOAT_EQ(v.PictureAspect, 1.0f);

    // A picture of no size never leaves a zero radius.
    controller.SetProjectionScale(0.0f, 0.0f);
    EXPECT_GT(v.Scale, 0.0f);
    EXPECT_GT(v.RadiusX, 0.0f);
    EXPECT_GT(v.RadiusY, 0.0f);
}

TEST_F(ViewFixture, HistoryBackAndNextFollowTheRecordedViews)
{
    controller.ResetViewHistory();
    EXPECT_FALSE(backEnabled);
    EXPECT_FALSE(nextEnabled);
    params.set(IntKey::Field_square, 1);
    auto show = [&](double raDeg) {
        controller.SetView(static_cast<float>(raDeg * kDeg), 0.0f, static_cast<float>(10 * kDeg),
                           static_cast<float>(10 * kDeg));
    };
    auto centreDeg = [&] { return controller.view().CentreRA / kDeg; };
    show(10); // A
    show(20); // B
    show(30); // C
    EXPECT_EQ(controller.history().HistoryPosition, 1);
    EXPECT_TRUE(backEnabled);
    EXPECT_FALSE(nextEnabled);

    controller.GoBack();
    EXPECT_NEAR(centreDeg(), 20, 1e-3);
    EXPECT_EQ(controller.history().HistoryPosition, 2);
    EXPECT_TRUE(nextEnabled);
    controller.GoBack();
    EXPECT_NEAR(centreDeg(), 10, 1e-3);
    EXPECT_EQ(controller.history().HistoryPosition, 3);
    EXPECT_FALSE(backEnabled) << "entry 4 is empty";
    controller.GoForward();
    EXPECT_NEAR(centreDeg(), 20, 1e-3);
    EXPECT_EQ(controller.history().HistoryPosition, 2);

    show(40); // D: the forward path (C) is dropped
    const ViewHistory &h = controller.history();
    EXPECT_EQ(h.HistoryPosition, 1);
    EXPECT_NEAR(h.entries[1].CentreRA / kDeg, 40, 1e-3);
    EXPECT_NEAR(h.entries[2].CentreRA / kDeg, 20, 1e-3);
    EXPECT_NEAR(h.entries[3].CentreRA / kDeg, 10, 1e-3);
    EXPECT_TRUE(h.entries[4].empty());
    EXPECT_FALSE(nextEnabled);
}

TEST_F(ViewFixture, HistoryKeepsTheTwentyNewestViews)
{
    controller.ResetViewHistory();
    params.set(IntKey::Field_square, 1);
    for (int i = 1; i <= 25; ++i)
        controller.SetView(static_cast<float>(i * kDeg), 0.0f, static_cast<float>(10 * kDeg),
                           static_cast<float>(10 * kDeg));
    const ViewHistory &h = controller.history();
    for (int e = 1; e <= 20; ++e)
        EXPECT_NEAR(h.entries[e].CentreRA / kDeg, 26 - e, 1e-3) << "entry " << e;

    // Nineteen steps back reach the oldest kept view; then back is disabled.
    for (int i = 0; i < 19; ++i)
        controller.GoBack();
    EXPECT_EQ(h.HistoryPosition, 20);
    EXPECT_NEAR(controller.view().CentreRA / kDeg, 6, 1e-3);
    EXPECT_FALSE(backEnabled);
    EXPECT_TRUE(nextEnabled);
    const std::size_t before = refreshes.size();
    controller.GoBack();
    EXPECT_EQ(refreshes.size(), before) << "no view beyond the oldest";

    // A new view from position 20 keeps the view on screen as entry 2 and empties the rest.
    controller.SetView(static_cast<float>(100 * kDeg), 0.0f, static_cast<float>(10 * kDeg),
                       static_cast<float>(10 * kDeg));
    EXPECT_EQ(h.HistoryPosition, 1);
    EXPECT_NEAR(h.entries[2].CentreRA / kDeg, 6, 1e-3);
    for (int e = 3; e <= 20; ++e)
        EXPECT_TRUE(h.entries[e].empty()) << "entry " << e;
}

TEST_F(ViewFixture, UpdateHorizonCentreKeepsTheDirection)
{
    const double az = 200 * kDeg, alt = 30 * kDeg;
    controller.UpdateHorizonCentre(az, alt);
    params.set(IntKey::Field_x_d, 30);
    params.set(IntKey::Field_y_d, 30);
    ASSERT_TRUE(controller.ValidateView());
    // Whole-second rounding of the stored centre moves it by at most ~8 arcseconds.
    EXPECT_NEAR(params.get(DblKey::Az), az, 1e-4 / std::cos(alt));
    EXPECT_NEAR(params.get(DblKey::Alt), alt, 1e-4);
}

TEST_F(ViewFixture, CentreOnZenithUsesThePresetField)
{
    params.set(SngKey::Global_field_value, static_cast<float>(90 * kDeg));
    controller.CenterOnZenith();
    EXPECT_EQ(params.get(IntKey::Field_x_d), 90);
    EXPECT_NEAR(params.get(DblKey::Alt), 90 * kDeg, 1e-4);
    EXPECT_EQ(refreshes.size(), 1u);
}
