// The options dialog: building and filling it, and an Apply without change with a fixed date
// (which must neither compute nor draw the chart).
#include "options/afterapply.h"
#include "options/apply.h"
#include "options/fill.h"
#include "options/windows/optionsdialog.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace qor;
using namespace qor::options;

namespace {

QApplication &application()
{
    static int argc = 1;
    static char name[] = "options_bench";
    static char *argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication app(argc, argv);
    return app;
}

struct FixedClock : core::Clock {
    vur::DateRecord read() const override
    {
        vur::DateRecord d;
        d.Day = 15;
        d.Month = 1;
        d.Year = 2024;
        d.Hour = 21;
        return d;
    }
};

struct Setting {
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ObserverSite site;
    vur::ChartInstant instant;
    core::LocationList locations;
    FixedClock clock;
    chart::ConstellationNameTable names;
    ChartColourArray colours{};
    MainWindowMirrors mirrors;
    OptionsContext context{params, messages, site, instant, locations, clock, names, colours, mirrors};
    OptionsState state;
    Setting()
    {
        params.set(core::IntKey::Date_PC_time, 0);
        core::UpdateObserverSite(site, params, locations);
        core::UpdateChartInstant(instant, site, params, clock);
    }
};

void BM_DialogBuiltAndFilled(benchmark::State &s)
{
    application();
    Setting setting;
    for (auto _ : s) {
        OptionsDialog dialog(setting.state, setting.context, {});
        setting.state.flags.OptionsDialogFilled = 0;
        FillOptions(setting.state, setting.context);
        dialog.showValues();
        benchmark::DoNotOptimize(&dialog);
    }
}
BENCHMARK(BM_DialogBuiltAndFilled)->Unit(benchmark::kMillisecond);

void BM_ApplyWithoutChange(benchmark::State &s)
{
    application();
    Setting setting;
    int computations = 0;
    AfterApplyActions actions;
    actions.computeChart = [&computations] { ++computations; };
    FillOptions(setting.state, setting.context);
    for (auto _ : s) {
        ApplyOptions(setting.state, setting.context);
        RunAfterApply(setting.state, setting.context, actions);
    }
    if (computations != 0)
        s.SkipWithError("an Apply without change computed the chart");
}
BENCHMARK(BM_ApplyWithoutChange)->Unit(benchmark::kMicrosecond);

} // namespace
