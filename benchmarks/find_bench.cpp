// Find searches on the real data folder: numbers and names through the indexes against a
// plain scan of the same records, a whole quick search to "not found" (alone and through the
// Find window's controller reading the program's tables), and the index build of every
// catalogue.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "benchdata.h"
#include "chart/compute/referencelists.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "find/findcontroller.h"
#include "find/nametables.h"
#include "find/quicksearch.h"
#include "vur/catalogstore.h"
#include "vur/findsearch.h"
#include "vur/vur.h"

namespace {

void useData()
{
    static bool done = false;
    if (!done) {
        vur::catalog::libraryStore().setFolder(qor::bench::dataFolder().toStdString());
        done = true;
    }
}

void BM_SaoNumber(benchmark::State &state)
{
    useData();
    double ra = 0, dec = 0;
    vur::SearchSaoNum(113271, ra, dec);
    for (auto _ : state)
        benchmark::DoNotOptimize(vur::SearchSaoNum(113271, ra, dec));
}
BENCHMARK(BM_SaoNumber);

void BM_SaoNumberLinearScan(benchmark::State &state)
{
    useData();
    std::string why;
    auto *stars = vur::catalog::libraryStore().hipparcos(&why);
    for (auto _ : state) {
        const vur::catalog::StarRecord *r = stars->file->records();
        std::uint32_t found = 0;
        for (std::uint32_t i = 0; i < stars->file->count(); ++i)
            if (r[i].id == 113271) {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_SaoNumberLinearScan);

void BM_HipHdNgcPgcNumbers(benchmark::State &state)
{
    useData();
    double ra = 0, dec = 0;
    std::int32_t e = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vur::SearchHipparcos(1, 27989, ra, dec, e));
        benchmark::DoNotOptimize(vur::SearchHD(39801, ra, dec, e));
        benchmark::DoNotOptimize(vur::SearchDeepSkyObject(1, "1976", ra, dec, e));
        benchmark::DoNotOptimize(vur::SearchPgc(6249, ra, dec, e));
    }
    state.counters["per_search_us"] =
        benchmark::Counter(double(state.iterations()) * 4, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                           benchmark::Counter::kIs1000);
}
BENCHMARK(BM_HipHdNgcPgcNumbers);

void BM_Names(benchmark::State &state)
{
    useData();
    double ra = 0, dec = 0;
    std::int32_t e = 0, sao = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vur::SearchProperName("Betelgeuse", ra, dec, sao));
        benchmark::DoNotOptimize(vur::SearchGCVSbyName("alf Ori", ra, dec, e));
        benchmark::DoNotOptimize(vur::SearchSacObject("M 99", ra, dec, e));
    }
}
BENCHMARK(BM_Names);

void BM_GcvsNameLinearScan(benchmark::State &state)
{
    useData();
    std::string why;
    auto *stars = vur::catalog::libraryStore().gcvs(&why);
    for (auto _ : state) {
        std::uint32_t found = 0;
        for (std::uint32_t i = 0; i < stars->file->count(); ++i)
            if (vur::FoldName(std::string(stars->file->records()[i].name, strnlen(stars->file->records()[i].name, 16))) ==
                "alf ori") {
                found = i;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_GcvsNameLinearScan);

const qor::core::UiTexts &uiTexts()
{
    static const qor::core::UiTexts texts;
    return texts;
}

// The program's constellation names in French, sorted, as the start-up builds them.
const qor::chart::ConstellationNameTable &constellationNames()
{
    static const qor::chart::ConstellationNameTable names = [] {
        qor::chart::ConstellationNameTable t;
        qor::chart::LoadConstellationNames(t, QStringLiteral("/nonexistent/x.txt"), uiTexts());
        qor::chart::BuildConstellationNameList(t, 2);
        return t;
    }();
    return names;
}

void BM_QuickSearchNotFound(benchmark::State &state)
{
    useData();
    const qor::core::UiTexts &texts = uiTexts();
    const qor::chart::ConstellationNameTable &names = constellationNames();
    qor::find::QuickSearchTables t;
    t.constellations = &names;
    for (int i = 1; i <= qor::chart::kConstellationCount + 1; ++i)
        t.constellationEntries << names.ActiveNames[std::size_t(i)];
    t.starNames = qor::find::ProperStarNames();
    t.deepSkyNames = qor::find::DeepSkyCatalogueChoices();
    for (int n = 385; n <= 394; ++n)
        t.solsysNames << texts.text(n);
    qor::find::QuickSearchSettings s;
    qor::find::QuickSearchHooks h;
    for (auto _ : state)
        benchmark::DoNotOptimize(qor::find::ResolveQuickSearch(QStringLiteral("no such object"), s, t, h));
}
BENCHMARK(BM_QuickSearchNotFound);

// The same search through the Find window's controller, which reads the program's tables at
// each search: the 88 constellation names in force and the chart's named places (a full
// asterism table of 4,096 names, 37 extended objects, 2,000 satellites). The ratio to
// BM_QuickSearchNotFound is what reading them at each search costs.
void BM_QuickSearchNotFoundReadingTheTables(benchmark::State &state)
{
    useData();
    const qor::core::UiTexts &texts = uiTexts();
    const qor::chart::ConstellationNameTable &names = constellationNames();
    std::vector<qor::find::NamedPlace> asterisms(4096), extended(37), satellites(2000);
    for (std::size_t i = 0; i < asterisms.size(); ++i)
        asterisms[i].name = QStringLiteral("Asterisme %1").arg(i);
    qor::core::ParamStore params;
    qor::find::FindServices services;
    services.constellationNames = [&names] {
        QStringList active;
        for (int i = 2; i <= qor::chart::kConstellationCount + 1; ++i)
            active << names.ActiveNames[std::size_t(i)];
        return active;
    };
    services.chartPlaces = [&](qor::find::QuickSearchTables &t) {
        t.asterisms = asterisms;
        t.extendedObjects = extended;
        t.satellites = satellites;
    };
    services.largerFieldSide = [] { return 1.0; };
    qor::find::FindController c(params, std::move(services));
    c.quickTables.constellations = &names;
    QStringList bodies;
    for (int n = 385; n <= 394; ++n)
        bodies << texts.text(n);
    c.Load(bodies, c.services().constellationNames(), {}, texts.text(203));
    c.quickSearchText = QStringLiteral("no such object");
    for (auto _ : state)
        benchmark::DoNotOptimize(c.txtQuickSearch_Enter());
}
BENCHMARK(BM_QuickSearchNotFoundReadingTheTables);

// Reopening the folder drops the files; the first searches reopen them and rebuild every
// index (118k stars with HD and names, 14k NGC/IC, 79k PGC, 16k SAC, GCVS, WDS).
void BM_OpenAndIndexAll(benchmark::State &state)
{
    const std::string data = qor::bench::dataFolder().toStdString();
    double ra = 0, dec = 0;
    std::int32_t e = 0;
    for (auto _ : state) {
        vur::catalog::libraryStore().setFolder("/nonexistent");
        vur::catalog::libraryStore().setFolder(data);
        vur::SearchSaoNum(113271, ra, dec);
        vur::SearchDeepSkyObject(1, "1976", ra, dec, e);
        vur::SearchPgc(6249, ra, dec, e);
        vur::SearchSacObject("M 99", ra, dec, e);
        vur::SearchGCVSbyName("alf Ori", ra, dec, e);
        vur::SearchWDSbyName(1, "21395+3009", ra, dec, e);
    }
}
BENCHMARK(BM_OpenAndIndexAll)->Unit(benchmark::kMillisecond);

// The same files opened without searching: the difference is the indexes' build.
void BM_OpenOnly(benchmark::State &state)
{
    const std::string data = qor::bench::dataFolder().toStdString();
    std::string why;
    for (auto _ : state) {
        auto &store = vur::catalog::libraryStore();
        store.setFolder("/nonexistent");
        store.setFolder(data);
        benchmark::DoNotOptimize(store.hipparcos(&why));
        benchmark::DoNotOptimize(store.starDetails(&why));
        benchmark::DoNotOptimize(store.ngc(&why));
        benchmark::DoNotOptimize(store.pgc(&why));
        benchmark::DoNotOptimize(store.sac(&why));
        benchmark::DoNotOptimize(store.gcvs(&why));
        benchmark::DoNotOptimize(store.wds(&why));
    }
}
BENCHMARK(BM_OpenOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
