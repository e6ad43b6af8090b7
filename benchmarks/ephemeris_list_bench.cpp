// The ephemeris window's asteroid list over a full element table: 1.6 million records, of
// which the filter keeps 2,000 (the list holds at most 3,000). Target: 20 ms a fill.
#include "core/messages.h"
#include "core/orbitalelementtable.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "planning/windows/ephemeriswindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>

#include <benchmark/benchmark.h>

using namespace qor;

namespace {

void BM_AsteroidList1600k(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "ephemeris_list_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    (void)app;
    core::OrbitalElementTable table;
    table.records().resize(1'600'000);
    for (std::size_t n = 0; n < table.records().size(); ++n) {
        core::OrbitalElementRecord &r = table.records()[n];
        r.InUse = 1;
        r.IsAsteroid = n % 50 == 0 ? 0 : 1; // a comet now and then
        r.FilteredOut = n % 800 == 1 ? 0 : 1;
        r.Number = std::int32_t(n + 1);
        r.Name = QStringLiteral("Asteroide %1").arg(n + 1);
    }
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages(texts, sink);
    planning::EphemerisWindowHooks hooks;
    hooks.elements = [&table] { return &table; };
    planning::EphemerisWindow window(params, texts, messages, hooks);
    auto *box = window.findChild<QCheckBox *>(QStringLiteral("chkObject(10)"));
    box->setChecked(true);
    auto *list = window.findChild<QComboBox *>(QStringLiteral("cmbAsteroid"));
    for (auto _ : state)
        window.chkObject_Click(10);
    if (!list || list->count() != 2000)
        state.SkipWithError("the list should hold the 2,000 asteroids the filter keeps");
}
BENCHMARK(BM_AsteroidList1600k)->Unit(benchmark::kMillisecond);

// For reference: the bare pass over the same records, reading the three flags of each.
void BM_BareRecordPass1600k(benchmark::State &state)
{
    core::OrbitalElementTable table;
    table.records().resize(1'600'000);
    for (std::size_t n = 0; n < table.records().size(); ++n) {
        core::OrbitalElementRecord &r = table.records()[n];
        r.InUse = 1;
        r.IsAsteroid = n % 50 == 0 ? 0 : 1;
        r.FilteredOut = n % 800 == 1 ? 0 : 1;
    }
    for (auto _ : state) {
        int kept = 0;
        for (const core::OrbitalElementRecord &r : table.records())
            kept += r.InUse == 1 && r.FilteredOut == 0 && r.IsAsteroid == 1;
        benchmark::DoNotOptimize(kept);
    }
    state.counters["record_bytes"] = double(sizeof(core::OrbitalElementRecord));
}
BENCHMARK(BM_BareRecordPass1600k)->Unit(benchmark::kMillisecond);

} // namespace
