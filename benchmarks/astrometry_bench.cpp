// Plate solving's work besides solve-field (reading its solution files, naming 500 stars from
// the star file, their saturation flags and GCVS look-ups), image statistics of a 4096 x 4096
// FITS image, and one GCVS look-up by position.
#include "astrometry/pinpointprocess.h"
#include "astrometry/platesolver.h"
#include "benchdata.h"
#include "voz/imagestats.h"
#include "vur/catalogstore.h"
#include "vur/crossidsearch.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fitsio.h>

#include <cmath>
#include <random>

using namespace qor;

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

void setData()
{
    static bool done = false;
    if (!done)
        vur::catalog::libraryStore().setFolder(QFile::encodeName(bench::dataFolder()).toStdString());
    done = true;
}

// A sky with noise and Gaussian stars, written as unsigned 16-bit FITS.
QString imageOf(int size)
{
    const QString path = QDir(folder().path()).filePath(QStringLiteral("image%1.fit").arg(size));
    if (QFile::exists(path))
        return path;
    std::vector<std::uint16_t> u(std::size_t(size) * size);
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> noise(-20, 20);
    for (auto &v : u)
        v = std::uint16_t(1000 + noise(rng));
    std::uniform_real_distribution<double> pos(20, size - 20);
    for (int s = 0; s < 2000; ++s) {
        const double x = pos(rng), y = pos(rng), peak = 500 + 30 * s % 20000;
        for (int j = int(y) - 8; j <= int(y) + 8; ++j)
            for (int i = int(x) - 8; i <= int(x) + 8; ++i) {
                auto &v = u[std::size_t(j) * size + std::size_t(i)];
                v = std::uint16_t(std::min(65535.0, v + peak * std::exp(-((i - x) * (i - x) + (j - y) * (j - y)) / 4.5)));
            }
    }
    fitsfile *f = nullptr;
    int status = 0;
    fits_create_diskfile(&f, QFile::encodeName(path).constData(), &status);
    long naxes[2] = {size, size};
    fits_create_img(f, USHORT_IMG, 2, naxes, &status);
    fits_write_img(f, TUSHORT, 1, LONGLONG(u.size()), u.data(), &status);
    fits_close_file(f, &status);
    return path;
}

// The engine's files of a solved 1024 x 1024 field with 500 matched stars near 05 h 35 m -5 deg.
astrometry::SolvedField fieldOf500(QString &wcs, QString &corr)
{
    wcs = QDir(folder().path()).filePath(QStringLiteral("image.wcs"));
    corr = QDir(folder().path()).filePath(QStringLiteral("image.corr"));
    QFile::remove(wcs);
    QFile::remove(corr);
    fitsfile *f = nullptr;
    int status = 0;
    fits_create_diskfile(&f, QFile::encodeName(wcs).constData(), &status);
    fits_create_img(f, BYTE_IMG, 0, nullptr, &status);
    double v[] = {83.75, -5.0, -0.0024, 0.0014, 0.0014, 0.0024};
    const char *keys[] = {"CRVAL1", "CRVAL2", "CD1_1", "CD1_2", "CD2_1", "CD2_2"};
    for (int k = 0; k < 6; ++k)
        fits_write_key_dbl(f, keys[k], v[k], 12, "", &status);
    fits_close_file(f, &status);
    fits_create_diskfile(&f, QFile::encodeName(corr).constData(), &status);
    char *types[] = {const_cast<char *>("field_x"), const_cast<char *>("field_y"), const_cast<char *>("field_ra"),
                     const_cast<char *>("field_dec"), const_cast<char *>("FLUX")};
    char *forms[] = {const_cast<char *>("D"), const_cast<char *>("D"), const_cast<char *>("D"), const_cast<char *>("D"),
                     const_cast<char *>("D")};
    fits_create_tbl(f, BINARY_TBL, 500, 5, types, forms, nullptr, "corr", &status);
    std::vector<double> x(500), y(500), ra(500), dec(500), flux(500);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> px(1, 1024), d(-1.4, 1.4);
    for (int i = 0; i < 500; ++i) {
        x[std::size_t(i)] = px(rng);
        y[std::size_t(i)] = px(rng);
        ra[std::size_t(i)] = 83.75 + d(rng);
        dec[std::size_t(i)] = -5 + d(rng);
        flux[std::size_t(i)] = 1000 + i;
    }
    fits_write_col(f, TDOUBLE, 1, 1, 1, 500, x.data(), &status);
    fits_write_col(f, TDOUBLE, 2, 1, 1, 500, y.data(), &status);
    fits_write_col(f, TDOUBLE, 3, 1, 1, 500, ra.data(), &status);
    fits_write_col(f, TDOUBLE, 4, 1, 1, 500, dec.data(), &status);
    fits_write_col(f, TDOUBLE, 5, 1, 1, 500, flux.data(), &status);
    fits_close_file(f, &status);
    return *astrometry::ReadSolution(wcs, corr);
}

} // namespace

// Everything the program does after solve-field has ended, for 500 solved stars.
static void BM_SolveOverheadBesidesSolveField(benchmark::State &state)
{
    setData();
    const QString image = imageOf(1024);
    QString wcs, corr;
    fieldOf500(wcs, corr);
    const astrometry::ReferenceLookup reference = astrometry::ProjectStarReference();
    for (auto _ : state) {
        const auto field = astrometry::ReadSolution(wcs, corr);
        auto stars = astrometry::BuildSolvedStars(*field, image, 2, 1, reference);
        benchmark::DoNotOptimize(stars);
    }
}
BENCHMARK(BM_SolveOverheadBesidesSolveField)->Unit(benchmark::kMillisecond);

static void BM_StatisticsOfA4096FitsFile(benchmark::State &state)
{
    const QString image = imageOf(4096);
    QTemporaryDir work;
    for (auto _ : state) {
        images::FitsImageInfo info;
        int message = 0;
        benchmark::DoNotOptimize(astrometry::AnalyzeImage(image, info, message, work.path()));
    }
}
BENCHMARK(BM_StatisticsOfA4096FitsFile)->Unit(benchmark::kMillisecond);

// The same without the file: the statistics alone, and the bare extremes and sum for scale.
static void BM_StatisticsOf4096Pixels(benchmark::State &state)
{
    const QString image = imageOf(4096);
    std::vector<std::uint16_t> u;
    int w = 0, h = 0;
    voz::ReadFitsUnsignedPixels(QFile::encodeName(image).toStdString(), w, h, u);
    for (auto _ : state) {
        voz::ImageStatistics st;
        benchmark::DoNotOptimize(voz::MeasureImageStatistics(u.data(), w, h, st));
    }
}
BENCHMARK(BM_StatisticsOf4096Pixels)->Unit(benchmark::kMillisecond);

static void BM_BareMinMaxSumOf4096Pixels(benchmark::State &state)
{
    const QString image = imageOf(4096);
    std::vector<std::uint16_t> u;
    int w = 0, h = 0;
    voz::ReadFitsUnsignedPixels(QFile::encodeName(image).toStdString(), w, h, u);
    for (auto _ : state) {
        std::uint16_t lo = 65535, hi = 0;
        std::uint64_t sum = 0;
        for (std::uint16_t v : u) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        benchmark::DoNotOptimize(lo);
        benchmark::DoNotOptimize(hi);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_BareMinMaxSumOf4096Pixels)->Unit(benchmark::kMillisecond);

static void BM_SearchGCVSbyPos(benchmark::State &state)
{
    setData();
    std::string d;
    double value = 0;
    int error = 0;
    vur::SearchGCVSbyPos(1.46, -0.087, d, value, error); // index built once
    double ra = 1.4;
    for (auto _ : state) {
        ra += 1e-4;
        if (ra > 1.6)
            ra = 1.4;
        benchmark::DoNotOptimize(vur::SearchGCVSbyPos(ra, -0.087, d, value, error));
    }
}
BENCHMARK(BM_SearchGCVSbyPos)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
