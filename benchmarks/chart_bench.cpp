// The whole chart computation (request, library call with the real catalogue files, the
// constellation labels and the Sun, Moon and planets of the instant) for the two charts
// the program computes most: a 60° field chart and the whole-sky horizon chart.
// Data folder: QOR_DATA_DIR, else <build>/bin/catalog.
#include "chart/compute/vurchartengine.h"
#include "chart/solarsystem/solsys.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <array>
#include "benchmarks/benchdata.h"

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::StrKey;

namespace {
using qor::bench::dataFolder;

constexpr double kDeg = 3.141592653589793 / 180.0;

struct ChartSetup {
    ChartSetup()
    {
        instant.Date.Day = 15;
        instant.Date.Month = 1;
        instant.Date.Year = 2024;
        instant.Date.Hour = 21;
        site.Latitude = 48.8566 * kDeg;
        site.Longitude = -2.3522 * kDeg;
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        const QString data = dataFolder();
        params.set(StrKey::Catalog_path, data);
        params.set(IntKey::Star_database, 1);
        params.set(IntKey::Deepsky_database, 11);
        params.set(IntKey::Display_dynamic_catalogues, 0);
        engine.hooks.pictureSize = [] { return QSizeF(19200.0, 14400.0); };
        engine.LoadReferenceLists();
        // The Sun, Moon and planets of the instant with the Moon's age, as the program
        // computes them after each chart.
        theory = (data + QStringLiteral("/vur.b98")).toStdString();
        hasTheory = QFileInfo(QString::fromStdString(theory)).isFile();
        solsys.InitSolarSystem();
        engine.hooks.computeSolarSystemPositions = [this] { solsys.ComputeSolarSystemPositions(); };
    }

    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ChartInstant instant;
    vur::ObserverSite site;
    std::int16_t libraryMessagesOn = -1;
    VurChartEngine chart{ChartEngineContext{params, messages, nullptr, instant, site, QString(), QDir::tempPath(),
                                            &libraryMessagesOn}};
    ChartEngine &engine = chart.engine;
    struct FixedClock : core::Clock {
        vur::DateRecord read() const override { return {}; }
    } clock;
    Solsys solsys{{params, messages, instant, site, clock, &libraryMessagesOn}};
    std::string theory;
    bool hasTheory = false;
};

void reportCounts(benchmark::State &state, const ChartSetup &s)
{
    state.counters["objects"] = s.engine.buffers().ChartObjects.count;
    state.counters["stars"] = s.engine.results().ChartStarCount;
    state.counters["lines"] = s.engine.buffers().ConstellationLinePoints.count;
    state.counters["grid"] = s.engine.buffers().GridPoints.count;
    state.counters["milkyway"] = s.engine.buffers().MilkyWayPoints.count;
    state.counters["errors"] = static_cast<double>(s.sink.boxes().size());
    state.counters["planets"] = s.hasTheory ? 1 : 0;
}

void BM_ComputeChart_Field60(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Map_field, 1);
    s.engine.viewController().StoreViewCentre(static_cast<float>(84 * kDeg), 0.0f);
    for (IntKey k : {IntKey::Field_x_d, IntKey::Field_y_d})
        s.params.set(k, 60);
    s.engine.ValidateView();
    s.engine.viewController().SetProjectionScale(19200.0f, 14400.0f);
    for (auto _ : state)
        s.engine.ComputeChart(0, 1);
    reportCounts(state, s);
}
BENCHMARK(BM_ComputeChart_Field60)->Unit(benchmark::kMillisecond);

void BM_ComputeChart_WholeSkyHorizon(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Map_field, 0);
    s.params.set(IntKey::Display_horizon, 1);
    s.engine.viewController().UpdateHorizonCentre(0.0, 90 * kDeg);
    for (IntKey k : {IntKey::Field_x_d, IntKey::Field_y_d})
        s.params.set(k, 180);
    s.engine.ValidateView();
    s.engine.viewController().SetProjectionScale(19200.0f, 14400.0f);
    for (auto _ : state)
        s.engine.ComputeChart(0, 1);
    reportCounts(state, s);
}
BENCHMARK(BM_ComputeChart_WholeSkyHorizon)->Unit(benchmark::kMillisecond);

// The ten bodies with the Moon's age at a new instant each call (the one-second timer): one
// second later each time; the Moon's age comes from its month's new Moon, found once a month.
void BM_ComputeSolarSystemPositions_NextSecond(benchmark::State &state)
{
    ChartSetup s;
    for (auto _ : state) {
        s.instant.Date.Second += 1.0;
        s.solsys.ComputeSolarSystemPositions();
    }
    state.counters["computations"] = s.solsys.computationCount();
    state.counters["errors"] = static_cast<double>(s.sink.boxes().size());
}
BENCHMARK(BM_ComputeSolarSystemPositions_NextSecond)->Unit(benchmark::kMicrosecond);

// The same when every call falls in another month: the Moon's age searched each time
// (two Moon places a day of the month).
void BM_ComputeSolarSystemPositions_NewMonth(benchmark::State &state)
{
    ChartSetup s;
    for (auto _ : state) {
        s.instant.Date.Month = s.instant.Date.Month == 1 ? 2 : 1;
        s.solsys.ComputeSolarSystemPositions();
    }
    state.counters["computations"] = s.solsys.computationCount();
}
BENCHMARK(BM_ComputeSolarSystemPositions_NewMonth)->Unit(benchmark::kMicrosecond);

// An unchanged instant, site and settings: nothing is computed.
void BM_ComputeSolarSystemPositions_SameInstant(benchmark::State &state)
{
    ChartSetup s;
    s.solsys.ComputeSolarSystemPositions();
    for (auto _ : state)
        s.solsys.ComputeSolarSystemPositions();
    state.counters["computations"] = s.solsys.computationCount();
}
BENCHMARK(BM_ComputeSolarSystemPositions_SameInstant);

} // namespace
