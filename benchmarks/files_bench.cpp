// The one writer's cost per file against the size of its folder: a file of 1 KB written
// whole into a folder of 0, 10,000 or 50,000 other files, as a program that rewrites its
// scratch file (never flushed) or saves the user's file (flushed, with its folder); and the
// one clean-up of a folder, made at the first write into it in a run. The folders lie on a
// real disk (QOR_BENCH_WORK, else beside the program); the flushes are counted.
#include "vur/atomicfile.h"
#include "tests/support/synccounter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using vur::files::Durability;

fs::path benchFolder()
{
    if (const char *env = std::getenv("QOR_BENCH_WORK"); env && *env)
        return env;
    return fs::read_symlink("/proc/self/exe").parent_path() / "work";
}

// A folder holding `count` files of the user's, made once per run and removed at its end.
struct Crowd {
    fs::path folder;
    explicit Crowd(long count)
    {
        folder = benchFolder() / ("files-" + std::to_string(count) + "-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        for (long i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%06ld.fit", i);
            std::FILE *f = std::fopen((folder / name).c_str(), "wb");
            if (f)
                std::fclose(f);
        }
    }
    ~Crowd()
    {
        std::error_code e;
        fs::remove_all(folder, e);
    }
};

Crowd &crowd(long count)
{
    static std::map<long, std::unique_ptr<Crowd>> made;
    auto &c = made[count];
    if (!c)
        c = std::make_unique<Crowd>(count);
    return *c;
}

bool writeOne(const fs::path &path, const std::string &bytes, Durability durability)
{
    vur::files::AtomicFile file(durability);
    return file.Open(path.string()) && file.Write(bytes) && file.Commit();
}

void writeFiles(benchmark::State &state, Durability durability)
{
    Crowd &c = crowd(state.range(0));
    const std::string bytes(1024, 'x');
    long k = 0;
    const long flushes = qor::test::SyncCalls();
    for (auto _ : state) {
        // A hundred names in turn: the folder keeps its size.
        if (!writeOne(c.folder / ("ecrit_" + std::to_string(k++ % 100) + ".txt"), bytes, durability))
            state.SkipWithError("write failed");
    }
    state.counters["fsyncs"] = double(qor::test::SyncCalls() - flushes) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_WriteScratchFileIntoFolderOf(benchmark::State &state)
{
    writeFiles(state, Durability::Scratch);
}
BENCHMARK(BM_WriteScratchFileIntoFolderOf)->Arg(0)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_WriteKeptFileIntoFolderOf(benchmark::State &state)
{
    writeFiles(state, Durability::Kept);
}
BENCHMARK(BM_WriteKeptFileIntoFolderOf)->Arg(0)->Arg(50000)->Unit(benchmark::kMicrosecond);

// The clean-up the first write into a folder makes once in a run.
void BM_CleanFolderOf(benchmark::State &state)
{
    Crowd &c = crowd(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(vur::files::RemoveLeftTemporaries(c.folder.string()));
}
BENCHMARK(BM_CleanFolderOf)->Arg(0)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

} // namespace
