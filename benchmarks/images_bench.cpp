// The picture window's work on a 4096 x 4096 16-bit FITS image held in the page cache:
// opening to the first rendered frame, a threshold change to the next frame, the first
// histogram (with the full count) and a histogram zoom (folded from the kept count), and
// the star profile of a 40 x 40 window; on camera JPEGs of 24 to 108 megapixels, the open to
// the first frame with its peak memory, and a frame of the view. The work folder lies on a real disk, and the
// flushes to the disk of an open and of a threshold change are counted.
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "images/histogramview.h"
#include "images/picturemodel.h"
#include "images/windows/picturewindow.h"
#include "voz/voz.h"
#include "benchmarks/benchdata.h"
#include "tests/support/synccounter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScrollBar>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fitsio.h>

#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <random>
#include <algorithm>
#include <map>
#include <memory>

using namespace qor;

namespace {

constexpr int kSide = 4096;

// Messages go nowhere: a benchmark has nobody to read them.
struct QuietSink : core::MessageSink {
    void show(core::MessageIcon, const QString &, const QString &) override {}
    core::MessageButton ask(core::MessageIcon, const QString &, const QString &, int,
                            core::MessageButton d) override
    {
        return d;
    }
};

struct Bench {
    QTemporaryDir work{bench::realDiskTemplate(QStringLiteral("images"))};
    core::UiTexts texts;
    QuietSink sink;
    core::Messages messages{texts, sink};
    core::ParamStore params;
    QString fits;

    Bench()
    {
        fits = QDir(work.path()).filePath(QStringLiteral("big.fits"));
        // A sky of 1000 with noise and a few hundred Gaussian stars.
        std::vector<std::uint16_t> values(std::size_t(kSide) * kSide);
        std::mt19937 random(38);
        std::normal_distribution<double> noise(1000.0, 20.0);
        for (auto &v : values)
            v = std::uint16_t(std::clamp(noise(random), 0.0, 65535.0));
        std::uniform_int_distribution<int> where(20, kSide - 21);
        for (int s = 0; s < 400; ++s) {
            const int cx = where(random), cy = where(random);
            for (int y = -10; y <= 10; ++y)
                for (int x = -10; x <= 10; ++x) {
                    auto &v = values[std::size_t(cy + y) * kSide + std::size_t(cx + x)];
                    v = std::uint16_t(std::min(65535.0, v + 30000.0 * std::exp(-(x * x + y * y) / 8.0)));
                }
        }
        fitsfile *f = nullptr;
        int status = 0;
        const QByteArray p = QFile::encodeName(fits);
        fits_create_diskfile(&f, p.constData(), &status);
        long naxes[2] = {kSide, kSide};
        fits_create_img(f, USHORT_IMG, 2, naxes, &status);
        fits_write_img(f, TUSHORT, 1, LONGLONG(values.size()), values.data(), &status);
        fits_close_file(f, &status);
    }
};

Bench &bench()
{
    static int argc = 1;
    static char name[] = "images_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    (void)app;
    static Bench b;
    return b;
}

void BM_OpenToFirstFrame(benchmark::State &state)
{
    Bench &b = bench();
    images::PictureModel m(b.messages, b.params, {b.work.path(), b.work.path(), 0, 20000});
    // An image of the same size already shown (twice: the decoding buffers alternate), as
    // when the user steps through a night's frames; the very first open pays for the pages.
    m.OpenFile(b.fits);
    m.OpenFile(b.fits);
    m.renderer().flush();
    const long flushes = test::SyncCalls();
    for (auto _ : state) {
        if (!m.OpenFile(b.fits))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(m.picture().constBits());
    }
    m.renderer().flush();
    state.counters["fsyncs"] = double(test::SyncCalls() - flushes) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ThresholdChangeToFrame(benchmark::State &state)
{
    Bench &b = bench();
    images::PictureModel m(b.messages, b.params, {b.work.path(), b.work.path(), 0, 20000});
    m.OpenFile(b.fits);
    m.renderer().flush();
    const long flushes = test::SyncCalls();
    int i = 0;
    for (auto _ : state) {
        ++i;
        m.Render(400 + (i & 7), 2000 + (i & 15));
        benchmark::DoNotOptimize(m.picture().constBits());
    }
    m.renderer().flush();
    state.counters["fsyncs"] = double(test::SyncCalls() - flushes) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_ThresholdChangeToFrame)->Unit(benchmark::kMillisecond);

// A frame of the picture view after a zoom or a scroll: the visible part of the picture
// scaled into a 1000 x 750 viewport. Arguments: the zoom in percent.
// Frames of a 1000 x 750 view of `picture` at the zoom (0: the zoom that fits), each scrolled.
void viewFrames(benchmark::State &state, const QImage &picture, double zoom)
{
    images::PictureView view;
    view.resize(1000, 750);
    view.setPicture(picture);
    QImage frame(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    if (zoom == 0)
        zoom = view.fitZoom();
    int i = 0;
    for (auto _ : state) {
        ++i;
        view.setZoomAt(zoom, 37 * (i & 15), 53 * (i & 7));
        view.viewport()->render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void BM_ZoomScrollFrame(benchmark::State &state)
{
    Bench &b = bench();
    images::PictureModel m(b.messages, b.params, {b.work.path(), b.work.path(), 0, 20000});
    m.OpenFile(b.fits);
    viewFrames(state, m.picture(), double(state.range(0)) / 100.0);
}
// Qt may scale on worker threads: the CPU time is the process's.
BENCHMARK(BM_ZoomScrollFrame)->Arg(18)->Arg(100)->Arg(300)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A camera's JPEG of the given megapixels (24: 6000 x 4000, 45: 8256 x 5504, 108: 12000 x 9000)
// with the texture of a photograph (a gradient under a fine grain, which the coder keeps), held
// in the page cache, written once per size.
QString cameraJpeg(int megapixels)
{
    static std::map<int, QString> written;
    if (auto it = written.find(megapixels); it != written.end())
        return it->second;
    const QSize size = megapixels >= 100 ? QSize(12000, 9000) : megapixels >= 40 ? QSize(8256, 5504) : QSize(6000, 4000);
    QImage photo(size, QImage::Format_RGB32);
    std::uint32_t seed = 7;
    for (int y = 0; y < size.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = int(seed >> 27) - 16;
            row[x] = qRgb(std::clamp(x * 255 / size.width() + grain, 0, 255), std::clamp(y * 255 / size.height() + grain, 0, 255),
                          std::clamp(128 + grain, 0, 255));
        }
    }
    const QString path = QDir(bench().work.path()).filePath(QStringLiteral("camera%1.jpg").arg(megapixels));
    photo.save(path, "JPEG", 92);
    return written[megapixels] = path;
}

// This process's resident memory (VmRSS) or its peak since the last reset (VmHWM), in MB.
double residentMB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Forgets the peak so far: the next VmHWM is the peak from now on.
void resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// A camera's JPEG opened in the picture window, from the Open to the first frame (a model of
// its own: the first picture it shows), its work bitmap written after the frame not counted
// (the counter write_ms gives it). peak_MB: the highest memory the open took above what the
// process held before it. Arguments: megapixels.
void BM_OpenJpegToFirstFrame(benchmark::State &state)
{
    Bench &b = bench();
    const QString jpeg = cameraJpeg(int(state.range(0)));
    double peak = 0, write = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto m = std::make_unique<images::PictureModel>(b.messages, b.params,
                                                        images::PictureEnvironment{b.work.path(), b.work.path(), 0, 20000});
        const double before = residentMB("VmRSS:");
        resetPeak();
        state.ResumeTiming();
        if (!m->OpenFile(jpeg))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(m->picture().constBits());
        state.PauseTiming();
        peak = std::max(peak, residentMB("VmHWM:") - before);
        QElapsedTimer clock;
        clock.start();
        m->renderer().flush();
        write += double(clock.nsecsElapsed()) / 1e6;
        m.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.counters["write_ms"] = write / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_OpenJpegToFirstFrame)->Arg(24)->Arg(45)->Arg(108)->Iterations(5)->Unit(benchmark::kMillisecond);

// What the open of a camera's JPEG now reads before its pixels' memory is taken: its header and
// the whole of its scans up to the end-of-image marker, from its file in the page cache (the
// part of BM_OpenJpegToFirstFrame the check of a file shorter than its header adds). mb_s: the
// walk's speed in MB of file a second. Arguments: megapixels.
void BM_JpegHeaderWalk(benchmark::State &state)
{
    const QString jpeg = cameraJpeg(int(state.range(0)));
    const std::string path = QFile::encodeName(jpeg).toStdString();
    for (auto _ : state) {
        voz::PictureHeader header;
        if (!voz::ReadPictureHeader(5, path, header) || !header.whole())
            state.SkipWithError("the camera's JPEG reads as cut");
        benchmark::DoNotOptimize(header.dataBytes);
    }
    state.counters["mb_s"] = benchmark::Counter(double(QFileInfo(jpeg).size()) / 1e6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(BM_JpegHeaderWalk)->Arg(24)->Arg(108)->Unit(benchmark::kMillisecond);

// A frame of the picture view showing a 45-megapixel colour picture fitted to a 1000 x 750
// viewport, and at 100 %.
void BM_ColourPictureFrame(benchmark::State &state)
{
    Bench &b = bench();
    images::PictureModel m(b.messages, b.params, {b.work.path(), b.work.path(), 0, 20000});
    if (!m.OpenFile(cameraJpeg(45))) {
        state.SkipWithError("open failed");
        return;
    }
    viewFrames(state, m.picture(), double(state.range(0)) / 100.0);
}
// Qt may scale on worker threads: the CPU time is the process's. Arguments: the zoom in
// percent, 0 for the zoom that fits the picture.
BENCHMARK(BM_ColourPictureFrame)->Arg(0)->Arg(100)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The bare loops over a 4096 x 4096 16-bit image the figures above are measured against:
// reading the file, a copy, the byte swap with the shift, the 16 -> 8-bit table and the full
// count, each into buffers already in use.
void BM_BareRead(benchmark::State &state)
{
    Bench &b = bench();
    const QByteArray path = QFile::encodeName(b.fits);
    std::vector<char> buffer(std::size_t(kSide) * kSide * 2 + 2880 * 2);
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_RDONLY);
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
            if (n <= 0)
                break;
            done += std::size_t(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

struct BareBuffers {
    std::vector<std::int16_t> in = std::vector<std::int16_t>(std::size_t(kSide) * kSide);
    std::vector<std::int16_t> out16 = std::vector<std::int16_t>(std::size_t(kSide) * kSide);
    std::vector<std::uint8_t> out8 = std::vector<std::uint8_t>(std::size_t(kSide) * kSide);
    BareBuffers()
    {
        std::mt19937 random(5);
        std::normal_distribution<double> noise(1000.0, 20.0);
        for (auto &v : in)
            v = std::int16_t(noise(random));
    }
};

BareBuffers &bare()
{
    static BareBuffers b;
    return b;
}

void BM_BareMemcpy(benchmark::State &state)
{
    BareBuffers &b = bare();
    for (auto _ : state) {
        std::memcpy(b.out16.data(), b.in.data(), b.in.size() * 2);
        benchmark::DoNotOptimize(b.out16.data());
    }
}
BENCHMARK(BM_BareMemcpy)->Unit(benchmark::kMillisecond);

void BM_BareSwapShift(benchmark::State &state)
{
    BareBuffers &b = bare();
    for (auto _ : state) {
        const std::uint16_t *in = reinterpret_cast<const std::uint16_t *>(b.in.data());
        std::int16_t *out = b.out16.data();
        const std::size_t n = b.in.size();
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::int16_t(std::uint16_t(__builtin_bswap16(in[i]) ^ 0x8000u) >> 1);
        benchmark::DoNotOptimize(b.out16.data());
    }
}
BENCHMARK(BM_BareSwapShift)->Unit(benchmark::kMillisecond);

void BM_BareTable(benchmark::State &state)
{
    BareBuffers &b = bare();
    std::array<std::uint8_t, 65536> table;
    voz::BuildRenderTable(900, 1100, table);
    for (auto _ : state) {
        const std::uint8_t *t = table.data() + 32768;
        const std::int16_t *in = b.in.data();
        std::uint8_t *out = b.out8.data();
        const std::size_t n = b.in.size();
        for (std::size_t i = 0; i < n; ++i)
            out[i] = t[in[i]];
        benchmark::DoNotOptimize(b.out8.data());
    }
}
BENCHMARK(BM_BareTable)->Unit(benchmark::kMillisecond);

// The library's rendering loop on the same buffers as the bare table.
void BM_RenderRows(benchmark::State &state)
{
    BareBuffers &b = bare();
    std::array<std::uint8_t, 65536> table;
    voz::BuildRenderTable(900, 1100, table);
    for (auto _ : state) {
        voz::RenderRows(b.in.data(), kSide, 0, 0, kSide - 1, kSide - 1, table, b.out8.data(), kSide);
        benchmark::DoNotOptimize(b.out8.data());
    }
}
BENCHMARK(BM_RenderRows)->Unit(benchmark::kMillisecond);

void BM_BareCount(benchmark::State &state)
{
    BareBuffers &b = bare();
    voz::PixelCount count;
    for (auto _ : state) {
        voz::CountPixels(b.in.data(), kSide, kSide, count);
        benchmark::DoNotOptimize(count.counts.data());
    }
}
BENCHMARK(BM_BareCount)->Unit(benchmark::kMillisecond);

void BM_FirstHistogram(benchmark::State &state)
{
    Bench &b = bench();
    images::PictureModel m(b.messages, b.params, {b.work.path(), b.work.path(), 0, 20000});
    m.OpenFile(b.fits);
    images::ImageHistogramView v;
    for (auto _ : state) {
        m.image().pixelsChanged(); // the count is made again
        benchmark::DoNotOptimize(images::ComputeHistogram(m.image(), v));
    }
}
BENCHMARK(BM_FirstHistogram)->Unit(benchmark::kMillisecond);

void BM_HistogramZoom(benchmark::State &state)
{
    Bench &b = bench();
    images::PictureModel m(b.messages, b.params, {b.work.path(), b.work.path(), 0, 20000});
    m.OpenFile(b.fits);
    images::ImageHistogramView v;
    images::ComputeHistogram(m.image(), v);
    bool in = true;
    for (auto _ : state) {
        images::HistogramMouseDown(v, 2145, 800, in);
        in = !in;
        benchmark::DoNotOptimize(images::ComputeHistogram(m.image(), v));
    }
}
BENCHMARK(BM_HistogramZoom)->Unit(benchmark::kMicrosecond);

void BM_StarProfile40(benchmark::State &state)
{
    // One star of FWHM 4 pixels on a sky of 500 in a 40 x 40 window.
    std::vector<std::int16_t> pixels(40 * 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            pixels[std::size_t(y * 40 + x)] =
                std::int16_t(500 + 10000 * std::exp(-((x - 19.3) * (x - 19.3) + (y - 20.6) * (y - 20.6)) / (2 * 1.7 * 1.7)));
    double fx, fy, cx, cy, bg, in;
    for (auto _ : state) {
        voz::Compute_PSF(1, 1, 40, 40, pixels.data(), 40, 40, fx, fy, cx, cy, bg, in);
        benchmark::DoNotOptimize(fx);
    }
}
BENCHMARK(BM_StarProfile40)->Unit(benchmark::kMicrosecond);

} // namespace
