// The remote-observatory console's hot paths.
//   BM_AllSkyDecodeScaled   a 1920×1080 all-sky JPEG decoded and scaled to the console's
//                           picture (240×180), as the panel's worker thread does
//   BM_AllSkyOffWindowThread the same handed to a worker thread and its result waited for
//   BM_AllSkyBareDecode     the plain full-size decode, for reference
//   BM_PollTickWithAlarms   one poll tick (a full status reply applied to the console's state)
//                           followed by the alarm evaluation, on the window thread (< 50 µs)
#include "observatory/windows/allskypanel.h"
#include "observatory/console/alarms.h"
#include "observatory/link/controllerlink.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include <QCoreApplication>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <semaphore>

namespace {

// A night-sky-like picture: a radial glow, noise and a few thousand stars, saved at the
// quality cameras use, so that the JPEG is as hard to decode as a real one.
const QByteArray &skyJpeg()
{
    static const QByteArray bytes = [] {
        QImage image(1920, 1080, QImage::Format_RGB32);
        std::mt19937 random(42);
        std::normal_distribution<double> noise(0, 6);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const double dx = (x - 960) / 960.0, dy = (y - 540) / 540.0;
                const int v = std::clamp(int(40 + 50 * (dx * dx + dy * dy) + noise(random)), 0, 255);
                line[x] = qRgb(v, v, std::min(255, v + 10));
            }
        }
        std::uniform_int_distribution<int> px(0, 1919), py(0, 1079), level(120, 255);
        for (int i = 0; i < 3000; ++i) {
            const int v = level(random);
            image.setPixel(px(random), py(random), qRgb(v, v, v));
        }
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG", 90);
        return out;
    }();
    return bytes;
}

void BM_AllSkyDecodeScaled(benchmark::State &state)
{
    const QByteArray &bytes = skyJpeg();
    for (auto _ : state) {
        QImage image = qor::observatory::DecodeScaledImage(bytes, QSize(240, 180));
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["jpeg_kB"] = double(bytes.size()) / 1024.0;
}
BENCHMARK(BM_AllSkyDecodeScaled)->Unit(benchmark::kMillisecond);

void BM_AllSkyOffWindowThread(benchmark::State &state)
{
    const QByteArray &bytes = skyJpeg();
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    for (auto _ : state) {
        std::binary_semaphore done(0);
        QImage image;
        pool.start([&] {
            image = qor::observatory::DecodeScaledImage(bytes, QSize(240, 180));
            done.release();
        });
        done.acquire();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_AllSkyOffWindowThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AllSkyBareDecode(benchmark::State &state)
{
    const QByteArray &bytes = skyJpeg();
    for (auto _ : state) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "jpg");
        QImage image = reader.read();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_AllSkyBareDecode)->Unit(benchmark::kMillisecond);

} // namespace

using namespace qor;
using namespace qor::observatory;

namespace {

// A poll reply of controller 1 and of the PC controller as the observatory sends them.
const QString kReply = QStringLiteral(
    "controller_state_1=1;router_state=1;roof_state=010100;pc_state=1;lights_state=00;webcams_state=11;"
    "fans_state=10;ctrlfan_state=0;thermostat_state=1;flatbox_state=0;power_pc_state=1;power_mount_state=1;"
    "power_camera_state=1;power_robofocus_state=1;power_allsky_state=1;power_cloudsensor_state=1;"
    "power_sqm_state=0;sound_state=0;cw_state=1/-20.5/2/2000/1/3000/3/25/10.5/1/s%1;"
    "mount_state=3/2/1/0/5.52345/20.25/180/45/2461023.5;cap_state=1;"
    "camera_state=1/1/2/30/3/1/1/-20/-19.5/0/95/x/x/0;focuser_state=0;skycalibr_state=0");

void BM_PollTickWithAlarms(benchmark::State &state)
{
    int argc = 0;
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, nullptr);
    (void)app;
    core::ParamStore params;
    core::UiTexts texts;
    ConsoleView view;
    ControllerLink link(params, texts, view);
    link.LoadConsole();
    const auto enabled = EnabledAlarms(params.get(core::StrKey::Tarv_alarms_active));
    int stamp = 0, level = 0;
    for (auto _ : state) {
        // A new cloud-sensor stamp each tick, so that the reply is applied in full.
        link.ApplyStatusPairs(kReply.arg(++stamp));
        level = AlarmLevel(SnapshotOf(link.state(), texts), enabled, texts);
        benchmark::DoNotOptimize(level);
    }
    if (level != 3)
        state.SkipWithError("the reply should raise a level-3 alarm (damp weather, roof open)");
}
BENCHMARK(BM_PollTickWithAlarms)->Unit(benchmark::kMicrosecond);

} // namespace
