// The atlas picture of the PIC edition: a 1024 x 1024 compressed PIC (variant 1, the data
// build's) read through the image library and rendered into the window's bitmap, as a
// display or Next does; and a threshold change rendered again. The work folder lies on a
// real disk, and the flushes to the disk are counted.
#include "atlas/atlasfiles.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "voz/voz.h"
#include "benchmarks/referenceloop.h"
#include "benchmarks/benchdata.h"
#include "tests/support/synccounter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <random>

using namespace qor;

namespace {

struct QuietSink : core::MessageSink {
    void show(core::MessageIcon, const QString &, const QString &) override {}
    core::MessageButton ask(core::MessageIcon, const QString &, const QString &, int,
                            core::MessageButton d) override
    {
        return d;
    }
};

int kVariant = 1;

struct Bench {
    QTemporaryDir root{bench::realDiskTemplate(QStringLiteral("atlas"))};
    QTemporaryDir work{bench::realDiskTemplate(QStringLiteral("atlaswork"))};
    core::UiTexts texts;
    QuietSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    std::unique_ptr<atlas::AtlasFiles> files;

    Bench()
    {
        QDir().mkpath(root.filePath(QStringLiteral("05H")));
        voz::PixelImageInfo info;
        info.FileName = QFile::encodeName(root.filePath(QStringLiteral("05H/M42_1.PIC"))).toStdString();
        info.Width = info.Height = 1024;
        info.LowThreshold = 500;
        info.HighThreshold = 20000;
        // A sky picture's texture: smooth light with noise, as the grey pictures of the
        // data build (8-bit levels times 128).
        std::mt19937 rng(7);
        std::vector<std::int16_t> pixels(1024 * 1024);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                pixels[std::size_t(y) * 1024 + std::size_t(x)] =
                    std::int16_t(std::min(255, int(40 + ((x ^ y) & 63) + (rng() % 16))) * 128);
        if (kVariant == 0)
            voz::writepic(info, pixels.data(), voz::Durability::Scratch);
        else
            voz::WriteCps(info, pixels.data(), kVariant, voz::Durability::Scratch);
        params.set(core::StrKey::BT_images_path, root.path());
        params.set(core::IntKey::Bt_format, 1);
        files = std::make_unique<atlas::AtlasFiles>(params, messages, work.path());
        files->SetAtlasImageFormat();
        files->DisplayAtlasObjectAtHour(QStringLiteral("M 42"), QStringLiteral("M42_1"), 5, {});
    }
};

void BM_AtlasPicReadAndRendered(benchmark::State &state)
{
    Bench b;
    const long flushes = test::SyncCalls();
    for (auto _ : state) {
        const bool ok = b.files->ReadCurrentPic();
        benchmark::DoNotOptimize(ok);
    }
    state.counters["fsyncs"] = double(test::SyncCalls() - flushes) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_AtlasPicReadAndRendered)->Unit(benchmark::kMillisecond);

// The same picture stored plain (variant 0): the share of the decompression.
void BM_AtlasPlainPicReadAndRendered(benchmark::State &state)
{
    kVariant = 0;
    Bench b;
    kVariant = 1;
    for (auto _ : state) {
        const bool ok = b.files->ReadCurrentPic();
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_AtlasPlainPicReadAndRendered)->Unit(benchmark::kMillisecond);

void BM_AtlasThresholdChangeRendered(benchmark::State &state)
{
    Bench b;
    b.files->ReadCurrentPic();
    int k = 0;
    const long flushes = test::SyncCalls();
    for (auto _ : state) {
        const std::int16_t r = b.files->RenderAtlasImage(std::int16_t(400 + (k++ & 7)), 18000, 1, QString());
        benchmark::DoNotOptimize(r);
    }
    state.counters["fsyncs"] = double(test::SyncCalls() - flushes) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    if (bench::onMemoryFileSystem(b.work.path()))
        state.SetLabel("work folder in memory: flushes cost nothing");
}
BENCHMARK(BM_AtlasThresholdChangeRendered)->Unit(benchmark::kMillisecond);

} // namespace
