// Element database speeds on generated inputs (one core): MPCORB parse and import, vur.ac
// load and save, positions of 1.6 M records, name search.
#include "elements/acnamesearch.h"
#include "elements/acpositions.h"
#include "elements/elementfilter.h"
#include "elements/acrepository.h"
#include "elements/elementimport.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "tests/elements/elementsenv.h"
#include "vur/acparsers.h"
#include "vur/acposition.h"
#include "vur/refraction.h"
#include "vur/vur.h"
#include "benchmarks/referenceloop.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include <sys/resource.h>

namespace {

using namespace qor;

constexpr int MpcorbLines = 1300000;

// A generated MPCORB.DAT: header, then numbered lines with varying elements.
const std::string &mpcorbPath()
{
    static QTemporaryDir dir;
    static std::string path;
    if (!path.empty())
        return path;
    path = dir.filePath("MPCORB.DAT").toStdString();
    std::string text = "MPCORB.DAT generated\n"
                       "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e            n           a\n"
                       "-----------------------------------------------------------------------------------------------\n";
    text.reserve(std::size_t(MpcorbLines) * 203 + 400);
    char line[256];
    for (int i = 1; i <= MpcorbLines; ++i) {
        const char head = static_cast<char>(i < 100000 ? '0' + i / 10000 : 'A' + (i / 10000 - 10) % 26);
        std::snprintf(line, sizeof line,
                      "%c%04d   %5.2f  0.15 K2555 %9.5f  %9.5f  %9.5f  %9.5f  %9.7f %11.8f %11.7f  0 E2024-V47  7686 125 "
                      "1801-2024 0.80 M-v 30l MPCLINUX   4000 (%d) Object%-17d 20241101\n",
                      head, i % 10000, 10.0 + (i % 900) / 100.0, (i * 7) % 36000 / 100.0, (i * 13) % 36000 / 100.0,
                      (i * 17) % 36000 / 100.0, (i % 3000) / 100.0, (i % 400) / 1000.0, 0.2, 1.8 + (i % 3000) / 1000.0,
                      i, i);
        text += line;
    }
    std::FILE *f = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    return path;
}

// The same file written 64 KiB at a time, as a download writes it: the page cache then holds
// it in small pieces (a file written in one piece may sit in large ones, which a mapping of
// the file reads far faster than small ones).
const std::string &mpcorbPiecesPath()
{
    static QTemporaryDir dir;
    static std::string path;
    if (!path.empty())
        return path;
    path = dir.filePath("MPCORB.DAT").toStdString();
    std::FILE *in = std::fopen(mpcorbPath().c_str(), "rb");
    std::FILE *out = std::fopen(path.c_str(), "wb");
    std::setvbuf(out, nullptr, _IONBF, 0);
    std::string block(65536, '\0');
    for (std::size_t n; (n = std::fread(block.data(), 1, block.size(), in)) > 0;)
        std::fwrite(block.data(), 1, n, out);
    std::fclose(in);
    std::fclose(out);
    return path;
}

using Db = test::ElementsEnv;

// Baselines for the parse on the same machine at the same moment: the input copied into a
// buffer already in memory, and the output's bytes written to a new file (then removed, as the
// import does). The reference machine: memcpy 15.7 ms, parse target 160 ms.
void BM_MemcpyMpcorb(benchmark::State &state)
{
    const std::string &in = mpcorbPath();
    std::FILE *f = std::fopen(in.c_str(), "rb");
    std::string text(std::size_t(MpcorbLines) * 204 + 400, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_MemcpyMpcorb)->Unit(benchmark::kMillisecond);

void BM_WriteVurActBytes(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::string out = dir.filePath("vur.act").toStdString();
    std::string block(std::size_t(8192) * vur::ACRecordSize, '\x01');
    for (auto _ : state) {
        std::FILE *f = std::fopen(out.c_str(), "wb");
        for (std::size_t done = 0; done < std::size_t(MpcorbLines) * vur::ACRecordSize; done += block.size())
            std::fwrite(block.data(), 1, std::min(block.size(), std::size_t(MpcorbLines) * vur::ACRecordSize - done), f);
        std::fclose(f);
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WriteVurActBytes)->Unit(benchmark::kMillisecond);

// One parse of the file per iteration into a new vur.act (the import removes it once read).
void parseMpcorb(benchmark::State &state, const std::string &in)
{
    QTemporaryDir dir;
    const std::string out = dir.filePath("vur.act").toStdString();
    std::int32_t ignored = 0;
    for (auto _ : state) {
        std::int32_t line = 0;
        benchmark::DoNotOptimize(vur::ParseACmpc(1, 1, in.c_str(), out.c_str(), 0, line, ignored));
        state.PauseTiming();
        std::remove(out.c_str());
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * MpcorbLines);
    // Every line is a record: a parse that skipped lines would only look fast.
    state.counters["ignored"] = ignored;
    if (ignored != 0)
        state.SkipWithError("lines ignored");
}

void BM_ParseMpcorb(benchmark::State &state) { parseMpcorb(state, mpcorbPath()); }
BENCHMARK(BM_ParseMpcorb)->Unit(benchmark::kMillisecond);

void BM_ParseMpcorbWrittenInPieces(benchmark::State &state) { parseMpcorb(state, mpcorbPiecesPath()); }
BENCHMARK(BM_ParseMpcorbWrittenInPieces)->Unit(benchmark::kMillisecond);

void BM_ImportMpcorb(benchmark::State &state)
{
    const std::string &in = mpcorbPath();
    Db db;
    const std::string out = db.dir.filePath("vur.act").toStdString();
    for (auto _ : state) {
        state.PauseTiming();
        db.repo.Load(db.dir.filePath("none"));
        state.ResumeTiming();
        std::int32_t line = 0, ignored = 0;
        vur::ParseACmpc(1, 1, in.c_str(), out.c_str(), 0, line, ignored);
        db.repo.Import(QString::fromStdString(out), 1);
        std::remove(out.c_str());
    }
    state.counters["records"] = db.repo.ElementCount();
}
BENCHMARK(BM_ImportMpcorb)->Unit(benchmark::kMillisecond);

// The import half alone: vur.act parsed once, then read into an empty table.
void BM_ImportVurAct(benchmark::State &state)
{
    const std::string &in = mpcorbPath();
    Db db;
    const std::string out = db.dir.filePath("vur.act").toStdString();
    std::int32_t line = 0, ignored = 0;
    vur::ParseACmpc(1, 1, in.c_str(), out.c_str(), 0, line, ignored);
    for (auto _ : state) {
        state.PauseTiming();
        db.repo.Load(db.dir.filePath("none"));
        state.ResumeTiming();
        db.repo.Import(QString::fromStdString(out), 1);
    }
    state.counters["records"] = db.repo.ElementCount();
}
BENCHMARK(BM_ImportVurAct)->Unit(benchmark::kMillisecond);

// CPU time and minor page faults of the calling thread and of the whole process.
struct Usage {
    double threadCpuMs = 0, processCpuMs = 0, threadFaults = 0;
};
Usage usageNow()
{
    auto ms = [](const rusage &u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    rusage thread{}, process{};
    ::getrusage(RUSAGE_THREAD, &thread);
    ::getrusage(RUSAGE_SELF, &process);
    return {ms(thread), ms(process), double(thread.ru_minflt)};
}

// The import as a user first meets it: MPCORB parsed and read into a table that held nothing
// yet (a program just started, an emptied database), so that every record lands in memory
// the program has not used before. As the program runs it: the file parsed and read on a
// reader thread while the window's thread waits (here without an event loop). The CPU column
// is the window's thread; the time column the whole import, both halves, on the cores the run
// is given (one core pinned: every thread's work). Counters: the window thread's CPU and minor
// page faults, every thread's CPU.
void BM_ImportMpcorbIntoNewTable(benchmark::State &state)
{
    const QString in = QString::fromStdString(mpcorbPath());
    double windowMs = 0, windowFaults = 0, allMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Db>();
        elements::ElementImport import(db->repo, db->params, db->messages,
                                       {db->dir.path(), [] { return 2460600.5; },
                                        [](const std::function<void()> &work) { std::thread(work).join(); }});
        const Usage before = usageNow();
        state.ResumeTiming();
        import.ImportMpcElements(1, in);
        state.PauseTiming();
        const Usage after = usageNow();
        windowMs += after.threadCpuMs - before.threadCpuMs;
        windowFaults += after.threadFaults - before.threadFaults;
        allMs += after.processCpuMs - before.processCpuMs;
        if (db->repo.ElementCount() != MpcorbLines)
            state.SkipWithError("not every line imported");
        db.reset();
        state.ResumeTiming();
    }
    state.counters["window_cpu_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
    state.counters["window_faults"] = benchmark::Counter(windowFaults, benchmark::Counter::kAvgIterations);
    state.counters["all_threads_cpu_ms"] = benchmark::Counter(allMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ImportMpcorbIntoNewTable)->Unit(benchmark::kMillisecond)->Iterations(4);

// The same work on one thread: the parse, then the table's filling, where the target is 300 ms
// of one core for both halves.
void BM_ImportMpcorbIntoNewTableInLine(benchmark::State &state)
{
    const std::string &in = mpcorbPath();
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Db>();
        const std::string out = db->dir.filePath("vur.act").toStdString();
        state.ResumeTiming();
        std::int32_t line = 0, ignored = 0;
        vur::ParseACmpc(1, 1, in.c_str(), out.c_str(), 0, line, ignored);
        db->repo.Import(QString::fromStdString(out), 1);
        std::remove(out.c_str());
        state.PauseTiming();
        if (db->repo.ElementCount() != MpcorbLines)
            state.SkipWithError("not every line imported");
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportMpcorbIntoNewTableInLine)->Unit(benchmark::kMillisecond)->Iterations(4);

// The import half alone into a new table.
void BM_ImportVurActIntoNewTable(benchmark::State &state)
{
    const std::string &in = mpcorbPath();
    Db parsed;
    const std::string out = parsed.dir.filePath("vur.act").toStdString();
    std::int32_t line = 0, ignored = 0;
    vur::ParseACmpc(1, 1, in.c_str(), out.c_str(), 0, line, ignored);
    for (auto _ : state) {
        state.PauseTiming();
        auto db = std::make_unique<Db>();
        state.ResumeTiming();
        db->repo.Import(QString::fromStdString(out), 1);
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportVurActIntoNewTable)->Unit(benchmark::kMillisecond)->Iterations(4);

void fillTable(Db &db, int n)
{
    const std::string &in = mpcorbPath();
    const std::string out = db.dir.filePath("vur.act").toStdString();
    std::int32_t line = 0, ignored = 0;
    vur::ParseACmpc(1, 1, in.c_str(), out.c_str(), 0, line, ignored);
    db.repo.Import(QString::fromStdString(out), 1);
    while (db.repo.ElementCount() < n && db.repo.IncrementTable())
        db.table.record(db.repo.ElementCount()) = db.table.record(db.repo.ElementCount() - MpcorbLines);
    for (auto &r : db.table.records())
        r.ShowPosition = 1;
}

void BM_SaveVurAc(benchmark::State &state)
{
    Db db;
    fillTable(db, MpcorbLines);
    const QString path = db.repo.acPath();
    for (auto _ : state)
        db.repo.Save(path); // includes fsync of the file and the folder
}
BENCHMARK(BM_SaveVurAc)->Unit(benchmark::kMillisecond);

void BM_LoadVurAc(benchmark::State &state)
{
    Db db;
    fillTable(db, MpcorbLines);
    const QString path = db.repo.acPath();
    db.repo.Save(path);
    for (auto _ : state)
        db.repo.Load(path);
    state.counters["records"] = db.repo.ElementCount();
}
BENCHMARK(BM_LoadVurAc)->Unit(benchmark::kMillisecond);

void BM_Positions1600k(benchmark::State &state)
{
    Db db;
    fillTable(db, 1600000);
    elements::ACComputeInputs in;
    in.julianDay = 2460400.5;
    in.field = 1.0;
    for (auto _ : state)
        elements::UpdateAsteroidCometPositions(db.repo, db.params, db.messages, {}, 2, in, 0);
    state.SetItemsProcessed(state.iterations() * db.repo.ElementCount());
}
BENCHMARK(BM_Positions1600k)->Unit(benchmark::kMillisecond);

// The same records on one thread (run it pinned to one core: taskset -c N).
void BM_Positions1600kOneCore(benchmark::State &state)
{
    Db db;
    fillTable(db, 1600000);
    elements::ACComputeInputs in;
    in.julianDay = 2460400.5;
    in.field = 1.0;
    in.threads = 1;
    for (auto _ : state)
        elements::UpdateAsteroidCometPositions(db.repo, db.params, db.messages, {}, 2, in, 0);
    state.SetItemsProcessed(state.iterations() * db.repo.ElementCount());
}
BENCHMARK(BM_Positions1600kOneCore)->Unit(benchmark::kMillisecond);

// The same under the chart's refraction: a 57-degree field centred 10 degrees above the
// eastern horizon of Paris, where the places near the view are raised (one core).
void BM_Positions1600kOneCoreRefracted(benchmark::State &state)
{
    Db db;
    fillTable(db, 1600000);
    elements::ACComputeInputs in;
    in.julianDay = 2460400.5;
    in.site.Latitude = 0.8527;
    in.site.Longitude = -0.0410;
    const double lst = vur::SideralTimeForSite(in.julianDay, in.site.Longitude);
    // East, 10 degrees up: hour angle -90 degrees less a little, declination from the latitude.
    in.centreRA = std::fmod(lst + 1.4 + 2.0 * 3.14159265358979, 2.0 * 3.14159265358979);
    in.centreDE = 0.12;
    in.field = 1.0;
    in.threads = 1;
    in.refraction = vur::ChartSkyRefraction(lst, 2024.25, in.site, true);
    for (auto _ : state)
        elements::UpdateAsteroidCometPositions(db.repo, db.params, db.messages, {}, 2, in, 0);
    state.SetItemsProcessed(state.iterations() * db.repo.ElementCount());
}
BENCHMARK(BM_Positions1600kOneCoreRefracted)->Unit(benchmark::kMillisecond);

// The baseline: one ComputeACObjectPositionAt call per record, on one thread.
void BM_Positions1600kPerRecord(benchmark::State &state)
{
    Db db;
    fillTable(db, 1600000);
    vur::ACPositionContext context;
    vur::PrepareACPositionContext(db.params.get(core::IntKey::Solsys_equinox_date),
                                  db.params.get(core::IntKey::Solsys_topo), 2460400.5, {}, 0.0, 0.0, 1.0, 0.0, 0, "",
                                  context);
    for (auto _ : state)
        for (auto &r : db.table.records()) {
            float distance = 0;
            vur::ComputeACObjectPositionAt(context, r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, r.RA, r.DE,
                                           r.X, r.Y, r.Magnitude, distance);
        }
    state.SetItemsProcessed(state.iterations() * db.repo.ElementCount());
}
BENCHMARK(BM_Positions1600kPerRecord)->Unit(benchmark::kMillisecond);

// The element filter over 1.6 M asteroids: a name text, a number range and an eccentricity
// range switched on together.
void BM_Filter1600k(benchmark::State &state)
{
    Db db;
    fillTable(db, 1600000);
    elements::ElementFilterSettings f;
    f.onName = true;
    f.name = QStringLiteral("object12");
    f.onNumber = true;
    f.number1 = 1000;
    f.number2 = 900000;
    f.onEccentricity = true;
    f.eccentricity1 = 0.1;
    f.eccentricity2 = 0.3;
    f.write(db.params, 1);
    std::int32_t out = 0;
    for (auto _ : state)
        out = elements::UpdateFilter(db.repo, db.params, 1, false).filteredOut;
    state.counters["filtered_out"] = out;
}
BENCHMARK(BM_Filter1600k)->Unit(benchmark::kMillisecond);

// The quick search's asteroid and comet source over 1.6 M records right after the table
// changed (load, import, edit): the packed names are rebuilt, then the equal pass and the
// contained pass run for a name near the end (no record has a position, so both walk every
// candidate). Arg 1: the second search after the change, which builds the hash.
void BM_NameSearch1600k(benchmark::State &state)
{
    Db db;
    fillTable(db, 1600000);
    elements::ACNameIndex index;
    const core::OrbitalElementTable &table = db.table;
    auto visit = [&](std::int32_t n) { return table.record(n).RA > -1000; };
    std::int32_t candidates = 0;
    auto count = [&](std::int32_t) { ++candidates; return false; };
    const bool second = state.range(0) == 1;
    for (auto _ : state) {
        if (second) {
            state.PauseTiming();
            db.repo.NamesChanged();
            index.Refresh(db.repo);
            index.FirstEqual("object1299999", visit);
            state.ResumeTiming();
        } else {
            db.repo.NamesChanged();
        }
        index.Refresh(db.repo);
        benchmark::DoNotOptimize(index.FirstEqual("object1299999", visit));
        candidates = 0;
        benchmark::DoNotOptimize(index.FirstContaining("object1299999", count));
    }
    state.counters["found"] = candidates;
}
BENCHMARK(BM_NameSearch1600k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The baseline: a plain scan lower-casing every record's name into a string.
void BM_NameSearchPlainScan1600k(benchmark::State &state)
{
    Db db;
    fillTable(db, 1600000);
    const std::string wanted = "object1299999";
    for (auto _ : state) {
        std::int32_t found = 0;
        for (std::int32_t i = 1; i <= db.repo.ElementCount(); ++i)
            if (elements::LowerNameKey(db.table.record(i).Name.Bytes).find(wanted) != std::string::npos)
                ++found;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_NameSearchPlainScan1600k)->Unit(benchmark::kMillisecond);

// The quick search's asteroid and comet source over 2,000,000 records (more than the
// repository grows to: the table is filled directly): index build, equal pass, contained pass
// for a name near the end and for a text that matches nothing.
core::OrbitalElementTable &table2M()
{
    static Db db;
    static bool filled = false;
    if (!filled) {
        fillTable(db, MpcorbLines);
        auto &records = db.table.records();
        records.reserve(2000000);
        for (std::size_t i = records.size(); i < 2000000; ++i) {
            records.push_back(records[i - MpcorbLines]);
            std::snprintf(records.back().Name.Bytes, vur::ACNameSize, "Body%zu", i + 1);
        }
        filled = true;
    }
    return db.table;
}

void BM_NameIndexBuild2M(benchmark::State &state)
{
    const core::OrbitalElementTable &table = table2M();
    elements::ACNameIndex index;
    for (auto _ : state)
        index.Build(table);
    state.counters["records"] = index.count();
}
BENCHMARK(BM_NameIndexBuild2M)->Unit(benchmark::kMillisecond);

void BM_QuickSearchEqual2M(benchmark::State &state)
{
    const core::OrbitalElementTable &table = table2M();
    elements::ACNameIndex index;
    index.Build(table);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.FirstEqual("body1999999", [&](std::int32_t n) { return table.record(n).RA > -1000; }));
}
BENCHMARK(BM_QuickSearchEqual2M)->Unit(benchmark::kMicrosecond);

void BM_QuickSearchContained2M(benchmark::State &state)
{
    const core::OrbitalElementTable &table = table2M();
    elements::ACNameIndex index;
    index.Build(table);
    const char *key = state.range(0) == 0 ? "dy1999999" : "nothing like it";
    for (auto _ : state)
        benchmark::DoNotOptimize(index.FirstContaining(key, [&](std::int32_t n) { return table.record(n).RA > -1000; }));
}
BENCHMARK(BM_QuickSearchContained2M)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
