// The remote-observatory console's hot paths.
//   BM_AllSkyDecodeScaled   a 1920×1080 all-sky JPEG decoded and scaled to the console's
//                           picture (240×180), as the panel's worker thread does
//   BM_AllSkyOffWindowThread the same handed to a worker thread and its result waited for
//   BM_AllSkyBareDecode     the plain full-size decode, for reference
#include "observatory/windows/allskypanel.h"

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
