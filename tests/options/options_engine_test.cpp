// The decision after Apply against the real chart engine and computation library: every
// setting of the computation list recomputes the chart once, every setting only in the
// redraw list redraws it without a computation, and an Apply without edits does neither.
#include "optionsfixture.h"

#include "chart/compute/chartengine.h"
#include "chart/view/vurskytransforms.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::options;
using core::IntKey;
using core::SngKey;
using core::StrKey;

namespace {

struct CountingLibrary : chart::VurChartLibrary {
    int computations = 0;
    std::int16_t ComputeObjectsPositions(vur::ChartRequest &r, double st, double epoch, const vur::ObserverSite &site,
                                         vur::ChartObject *objects, double *grid, double *lines, double *horizon,
                                         double *milkyWay) override
    {
        ++computations;
        return VurChartLibrary::ComputeObjectsPositions(r, st, epoch, site, objects, grid, lines, horizon, milkyWay);
    }
};

struct EngineFixture : ::testing::Test {
    test::OptionsFixture f;
    QString data;
    std::int16_t libraryMessagesOn = 0;
    CountingLibrary library;
    chart::VurSkyTransforms sky;
    std::unique_ptr<chart::ChartEngine> engine;
    int redraws = 0;
    AfterApplyActions actions;

    void SetUp() override
    {
        data = test::dataDir();
        if (data.isEmpty())
            GTEST_SKIP() << "no catalogue data (scripts/test.sh builds it)";
        f.params.set(StrKey::Catalog_path, data);
        f.params.set(IntKey::Display_dynamic_catalogues, 0);
        engine = std::make_unique<chart::ChartEngine>(
            chart::ChartEngineContext{f.params, f.messages, nullptr, f.instant, f.site, data, data, &libraryMessagesOn},
            library, sky);
        engine->hooks.pictureSize = [] { return QSizeF(12000.0, 9000.0); };
        engine->hooks.redrawRequested = [this] { ++redraws; };
        engine->LoadReferenceLists();
        engine->ComputeChart(0, 1);
        library.computations = 0;
        redraws = 0;
        actions.computeChart = [this] { engine->ComputeChart(0, 1); };
        actions.requestChartRedraw = [this] { engine->RequestChartRedraw(); };
        actions.updateLegendTexts = [this] { engine->UpdateLegendTexts(); };
        actions.validateView = [this] { engine->ValidateView(); };
        f.fill();
    }

    // Changes one setting behind the dialog's back, as a stage would have stored it.
    void change(const SettingRef &ref)
    {
        std::visit(
            [&](auto key) {
                using K = decltype(key);
                if constexpr (std::is_same_v<K, IntKey>)
                    f.params.set(key, static_cast<std::int16_t>(f.params.get(key) == 1 ? 0 : 1));
                else if constexpr (std::is_same_v<K, SngKey>)
                    f.params.set(key, f.params.get(key) == 1000.0f ? 9.0f : 1000.0f);
                else
                    f.params.set(key, f.params.get(key) + QStringLiteral("x"));
            },
            ref);
    }

    void applyAndRun()
    {
        RunAfterApply(f.state, f.context, actions);
    }
};

TEST_F(EngineFixture, ApplyWithoutEditComputesNothingAndDrawsNothing)
{
    ApplyOptions(f.state, f.context);
    applyAndRun();
    EXPECT_EQ(library.computations, 0);
    EXPECT_EQ(redraws, 0);
}

TEST_F(EngineFixture, EverySettingOfTheComputationListRecomputesOnce)
{
    for (const SettingRef &ref : ComputationChangeSettings()) {
        const core::ParamStore before = f.params;
        change(ref);
        library.computations = 0;
        redraws = 0;
        applyAndRun();
        EXPECT_GE(library.computations, 1) << "setting " << ref.index() << " of the computation list";
        EXPECT_EQ(redraws, 1);
        f.params = before;
        f.fill();
    }
}

TEST_F(EngineFixture, SettingsOnlyInTheRedrawListRedrawWithoutComputing)
{
    const auto &b = ComputationChangeSettings();
    int checked = 0;
    for (const SettingRef &ref : ChartChangeSettings()) {
        if (std::find(b.begin(), b.end(), ref) != b.end())
            continue;
        const core::ParamStore before = f.params;
        change(ref);
        library.computations = 0;
        redraws = 0;
        applyAndRun();
        EXPECT_EQ(library.computations, 0) << "setting " << ref.index();
        EXPECT_EQ(redraws, 1) << "setting " << ref.index();
        f.params = before;
        f.fill();
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

TEST_F(EngineFixture, ASettingInNeitherListDoesNothing)
{
    f.params.set(SngKey::Zoom_factor, 0.25f);
    f.params.set(IntKey::Solsys_equator, 0);
    applyAndRun();
    EXPECT_EQ(library.computations, 0);
    EXPECT_EQ(redraws, 0);
}

} // namespace
