// The magnitude indicators, the half-magnitude buttons and the star-size sliders, on a chart
// engine whose library computes nothing (the limits in force come from the settings).
#include "chart/interaction/magnitudecontrols.h"
#include "chart/view/vurskytransforms.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <vector>

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

struct CountingLibrary : ChartLibrary {
    int calls = 0;
    std::int16_t ComputeObjectsPositions(vur::ChartRequest &r, double, double, const vur::ObserverSite &,
                                         vur::ChartObject *, double *, double *, double *, double *) override
    {
        ++calls;
        lastLut = r.StarLut;
        lastFieldOnly = r.FieldOnly;
        r.ObjectCount = 0;
        r.StarCount = 1;
        return 0;
    }
    std::int16_t ConstellationNamesPosition(double, double, double, double, std::int16_t, float *, float *) override
    {
        return 0;
    }
    std::int16_t NOMADcatalogType(const char *) override { return 1; }
    int lastLut = -1;
    int lastFieldOnly = -1;
};

struct Tip {
    QString text;
    int index;
};

struct Magnitudes : ::testing::Test {
    Magnitudes()
    {
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        engine.hooks.pictureSize = [] { return QSizeF(12000.0, 9000.0); };
        engine.hooks.redrawRequested = [this] { ++redraws; };
        params.set(IntKey::Map_field, 1);
        engine.viewController().StoreViewCentre(float(84 * kDeg), float(7 * kDeg));
        engine.viewController().StoreViewField(float(10 * kDeg), float(10 * kDeg));
        EXPECT_TRUE(engine.ValidateView());
        engine.SetProjectionScale(12000.0f, 9000.0f);
        MagnitudeControlHooks &h = mc.hooks;
        h.text = [this](int n) { return texts.text(n); };
        h.askText = [this](const QString &prompt, const QString &title) {
            prompts.push_back(title + QLatin1Char('|') + prompt);
            return answer;
        };
        h.message = [this](int n) { messagesShown.push_back(n); };
        h.showTip = [this](const QString &t, int i) { tips.push_back({t, i}); };
        h.deepSkyFilterActive = [this] { return filterActive; };
        h.readNumber = [](const QString &t, double &v) {
            bool ok = false;
            v = QLocale().toDouble(t, &ok);
            return ok;
        };
        // The manual deep-sky limit applies; in a 10-degree field the star limit is the
        // manual one too.
        params.set(IntKey::Auto_DS_filter, 0);
    }
    ~Magnitudes() override { QLocale::setDefault(QLocale::c()); }

    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ChartInstant instant;
    vur::ObserverSite site;
    CountingLibrary library;
    VurSkyTransforms sky;
    ChartEngine engine{ChartEngineContext{params, messages, nullptr, instant, site, QString(), QString()}, library, sky};
    MagnitudeControls mc{params, engine};
    QString answer;
    bool filterActive = false;
    int redraws = 0;
    std::vector<QString> prompts;
    std::vector<int> messagesShown;
    std::vector<Tip> tips;
};

} // namespace

TEST(MagnitudeIndicators, DeepSkyLedFirstMatchingRowDecides)
{
    struct Row {
        const char *name;
        MagnitudeIndicatorInputs in;
        Led led;
    };
    auto make = [](auto change) {
        MagnitudeIndicatorInputs in;
        change(in);
        return in;
    };
    const Row rows[] = {
        {"deep sky off", make([](auto &i) { i.displayDeepsky = 0; }), Led::Grey},
        {"deep sky off but a user catalogue",
         make([](auto &i) {
             i.displayDeepsky = 0;
             i.userCatalogueDisplayed = true;
         }),
         Led::Green},
        {"no limit", make([](auto &) {}), Led::Green},
        {"no limit, Messier only", make([](auto &i) { i.deepskyMessierOnly = 1; }), Led::DarkRed},
        {"no limit, object filter", make([](auto &i) { i.deepSkyFilterActive = true; }), Led::DarkRed},
        {"automatic limit",
         make([](auto &i) {
             i.deepSkyLimitInForce = 12;
             i.deepSkyAutoActive = -1;
         }),
         Led::Yellow},
        {"automatic flag without Auto_DS_filter",
         make([](auto &i) {
             i.deepSkyLimitInForce = 12;
             i.deepSkyAutoActive = -1;
             i.autoDsFilter = 0;
         }),
         Led::Red},
        {"manual limit", make([](auto &i) { i.deepSkyLimitInForce = 14; }), Led::Red},
    };
    for (const Row &r : rows)
        EXPECT_EQ(DeepSkyIndicatorLed(r.in), r.led) << r.name;
}

TEST(MagnitudeIndicators, StarLedSetsTheButtons)
{
    MagnitudeIndicatorInputs off;
    off.displayStars = 0;
    off.displayDeepsky = 0;
    StarIndicator s = StarIndicatorLed(off);
    EXPECT_EQ(s.led, Led::Grey);
    EXPECT_FALSE(s.buttonsEnabled);
    EXPECT_EQ(s.buttonColour, kButtonFace);

    // Only deep-sky objects shown: the star LED shows the star limit, buttons enabled.
    MagnitudeIndicatorInputs deepOnly;
    deepOnly.displayStars = 0;
    deepOnly.starLimitInForce = 9;
    s = StarIndicatorLed(deepOnly);
    EXPECT_EQ(s.led, Led::Red);
    EXPECT_TRUE(s.buttonsEnabled);
    EXPECT_EQ(s.buttonColour, 0x8080FFu); // (255, 128, 128)

    MagnitudeIndicatorInputs none;
    EXPECT_EQ(StarIndicatorLed(none).led, Led::Green);
    EXPECT_EQ(StarIndicatorLed(none).buttonColour, 0xC0FFC0u); // (192, 255, 192)
    MagnitudeIndicatorInputs automatic;
    automatic.starLimitInForce = 8;
    automatic.starAutoActive = -1;
    EXPECT_EQ(StarIndicatorLed(automatic).led, Led::Yellow);
    EXPECT_EQ(StarIndicatorLed(automatic).buttonColour, 0x80FFFFu); // (255, 255, 128)
}

TEST_F(Magnitudes, ManualStepsAreClampedAtTheBounds)
{
    struct Row {
        const char *name;
        SngKey key;
        float start;
        int index, shift;
        float expected;
    };
    const Row rows[] = {
        {"stars up past 23", SngKey::Star_mag_filter, 22.8f, 0, 0, 23.0f},
        {"stars down past -2", SngKey::Star_mag_filter, -1.8f, 1, 0, -2.0f},
        {"stars plain step", SngKey::Star_mag_filter, 10.0f, 0, 0, 10.5f},
        {"deep sky up past 30 with Ctrl", SngKey::Deepsky_mag_filter, 29.8f, 0, 2, 30.0f},
        {"deep sky down past -2", SngKey::Deepsky_mag_filter, -1.9f, 1, 2, -2.0f},
        {"Ctrl+Shift acts on the stars", SngKey::Star_mag_filter, 12.0f, 1, 3, 11.5f},
    };
    for (const Row &r : rows) {
        params.set(SngKey::Star_mag_filter, 1000.0f);
        params.set(SngKey::Deepsky_mag_filter, 1000.0f);
        params.set(r.key, r.start);
        engine.ComputeChart(0, 0);
        const int calls = library.calls;
        tips.clear();
        mc.MagAdjust(r.index, 1, r.shift);
        EXPECT_FLOAT_EQ(params.get(r.key), r.expected) << r.name;
        EXPECT_EQ(library.calls, calls + 1) << r.name;
        // The objects of the view, as every chart computation but the whole-catalogue listing.
        EXPECT_EQ(library.lastFieldOnly, 1) << r.name;
        ASSERT_EQ(tips.size(), 1u) << r.name;
        EXPECT_EQ(tips[0].text, QLocale().toString(double(r.expected), 'g', QLocale::FloatingPointShortest)) << r.name;
        // Deep-sky tips by the raising button; star tips by the pressed one.
        EXPECT_EQ(tips[0].index, r.key == SngKey::Deepsky_mag_filter ? 0 : r.index) << r.name;
        EXPECT_TRUE(prompts.empty()) << r.name;
    }
    // The computation took the new star limit.
    EXPECT_FLOAT_EQ(engine.results().CurrentStarMagnitudeLimit, 11.5f);
}

TEST_F(Magnitudes, NoLimitAsksForOneAndChecksTheAnswer)
{
    struct Row {
        const char *name;
        int shift;
        QString answer;
        float stored;
        int message;
    };
    const Row rows[] = {
        {"stars 23 accepted", 0, QStringLiteral("23"), 23.0f, 0},
        {"stars 23,5 refused", 0, QStringLiteral("23,5"), 1000.0f, 44},
        {"stars -2 accepted", 0, QStringLiteral("-2"), -2.0f, 0},
        {"stars 12,5 in the French locale", 0, QStringLiteral("12,5"), 12.5f, 0},
        {"stars not a number", 0, QStringLiteral("douze"), 1000.0f, 44},
        {"stars cancelled", 0, QString(), 1000.0f, 0},
        {"deep sky 30 accepted", 2, QStringLiteral("30"), 30.0f, 0},
        {"deep sky 30,5 refused", 2, QStringLiteral("30,5"), 1000.0f, 6655},
        {"deep sky -2 accepted", 2, QStringLiteral("-2"), -2.0f, 0},
    };
    for (const Row &r : rows) {
        const SngKey key = r.shift == 2 ? SngKey::Deepsky_mag_filter : SngKey::Star_mag_filter;
        params.set(key, 1000.0f);
        prompts.clear();
        messagesShown.clear();
        answer = r.answer;
        // The lowering button: a press never steps from "no limit".
        mc.MagAdjust(1, 1, r.shift);
        ASSERT_EQ(prompts.size(), 1u) << r.name;
        EXPECT_TRUE(prompts[0].startsWith(texts.text(r.shift == 2 ? 6657 : 959))) << r.name;
        EXPECT_FLOAT_EQ(params.get(key), r.stored) << r.name;
        if (r.message)
            EXPECT_EQ(messagesShown, std::vector<int>{r.message}) << r.name;
        else
            EXPECT_TRUE(messagesShown.empty()) << r.name;
    }
}

TEST_F(Magnitudes, RightButtonRemovesTheManualLimit)
{
    for (int shift : {0, 2}) {
        const SngKey key = shift == 2 ? SngKey::Deepsky_mag_filter : SngKey::Star_mag_filter;
        params.set(key, 11.0f);
        tips.clear();
        mc.MagAdjust(0, 2, shift);
        EXPECT_FLOAT_EQ(params.get(key), 1000.0f);
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_EQ(tips[0].text, QStringLiteral("Pas de filtre"));
    }
}

TEST_F(Magnitudes, DeepSkyObjectFilterRefusesALimit)
{
    filterActive = true;
    params.set(SngKey::Deepsky_mag_filter, 12.0f);
    mc.MagAdjust(0, 1, 2);
    EXPECT_EQ(messagesShown, std::vector<int>{6660});
    EXPECT_FLOAT_EQ(params.get(SngKey::Deepsky_mag_filter), 12.0f);
    EXPECT_TRUE(tips.empty());
}

TEST_F(Magnitudes, NothingShownMeansNoStarStep)
{
    params.set(IntKey::Display_stars, 0);
    params.set(SngKey::Star_mag_filter, 12.0f);
    mc.MagAdjust(0, 1, 0);
    EXPECT_FLOAT_EQ(params.get(SngKey::Star_mag_filter), 12.0f);
    EXPECT_TRUE(tips.empty());
    // A user catalogue shown lets the buttons act on the star limit.
    mc.hooks.userCatalogueDisplayed = [] { return true; };
    mc.MagAdjust(0, 1, 0);
    EXPECT_FLOAT_EQ(params.get(SngKey::Star_mag_filter), 12.5f);
}

TEST_F(Magnitudes, AutomaticTableShiftsOrReturnsToItsDefaults)
{
    // A 50-degree field takes the fifth value of the automatic star table.
    engine.viewController().StoreViewField(float(50 * kDeg), float(50 * kDeg));
    ASSERT_TRUE(engine.ValidateView());
    engine.SetProjectionScale(12000.0f, 9000.0f);
    params.set(SngKey::Star_mag_filter, 1000.0f);
    params.set(StrKey::Automag_star, QStringLiteral("5.5,6,6.5,7,7.5,8,8.5,9,10,11,12,13,10,11"));
    engine.ComputeChart(0, 0);
    ASSERT_EQ(engine.autoMagnitude().StarMagnitudeAuto, -1);
    const float before = engine.autoMagnitude().AutoStarMagnitudeLimit(engine.view().FieldWidth);
    EXPECT_FLOAT_EQ(before, 7.5f);
    mc.MagAdjust(0, 1, 0);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].index, 1);
    const float after = engine.autoMagnitude().AutoStarMagnitudeLimit(engine.view().FieldWidth);
    EXPECT_FLOAT_EQ(after, before + 0.5f);
    EXPECT_EQ(tips[0].text, QLocale().toString(double(after), 'g', QLocale::FloatingPointShortest));
    // The right button: the defaults again, the tip says so.
    mc.MagAdjust(1, 2, 0);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[1].text, QStringLiteral("Défault : ") +
                                QLocale().toString(double(before), 'g', QLocale::FloatingPointShortest));
    EXPECT_EQ(params.get(StrKey::Automag_star).remove(QLatin1Char(' ')),
              QStringLiteral("5.5,6,6.5,7,7.5,8,8.5,9,10,11,12,13,10,11"));
}

TEST_F(Magnitudes, SliderReleases)
{
    engine.ComputeChart(0, 0);
    int calls = library.calls;
    EXPECT_EQ(mc.LutReleased(1, 3), 3);
    EXPECT_EQ(params.get(IntKey::StarLut), 3);
    EXPECT_EQ(library.calls, calls + 1);
    EXPECT_EQ(library.lastLut, 3);
    EXPECT_EQ(library.lastFieldOnly, 1) << "the objects of the view";
    EXPECT_EQ(mc.LutReleased(2, 4), 0);
    EXPECT_EQ(params.get(IntKey::StarLut), 0);

    // Size shift: a redraw without recomputation.
    calls = library.calls;
    const int redrawsBefore = redraws;
    EXPECT_EQ(mc.SizeShiftReleased(1, -4), -4);
    EXPECT_EQ(params.get(IntKey::SizeShift), -4);
    EXPECT_EQ(mc.SizeShiftReleased(2, 3), 0);
    EXPECT_EQ(params.get(IntKey::SizeShift), 0);
    EXPECT_EQ(library.calls, calls);
    EXPECT_GT(redraws, redrawsBefore);
}
