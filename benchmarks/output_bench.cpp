// The object export of a full chart buffer (192,000 objects: the bytes alone, and written
// to a file with its commit), the polar clock of 512 stars from the model to the saved
// document, and libharu alone drawing 12 x 512 dots on two compressed pages.
#include "core/uitexts.h"
#include "output/export/objectexport.h"
#include "output/pdf/pdfdocument.h"
#include "output/polarclock/polarclock.h"
#include "vur/chartrecords.h"
#include "benchmarks/referenceloop.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

using namespace qor;

namespace {

constexpr int kChartBuffer = 192000;

// Stars of the usual catalogues with their designations, and a few deep-sky objects.
std::vector<vur::ChartObject> chartObjects()
{
    std::mt19937 random(46);
    std::uniform_real_distribution<double> ra(0.0, 2 * M_PI), de(-1.5, 1.5);
    std::uniform_real_distribution<float> magnitude(-1.0f, 18.0f);
    const std::int16_t catalogues[] = {1, 2, 28, 36, 18, 11};
    std::vector<vur::ChartObject> objects(kChartBuffer);
    for (int i = 0; i < kChartBuffer; ++i) {
        vur::ChartObject &o = objects[std::size_t(i)];
        o.Catalogue = catalogues[i % 6];
        o.Kind = o.Catalogue == 11 ? 8 : 0;
        o.RightAscension = ra(random);
        o.Declination = de(random);
        o.Magnitude = magnitude(random);
        char designation[32];
        std::snprintf(designation, sizeof designation, "%03d-%06d", 1 + i % 900, i);
        std::memcpy(o.Designation, designation, std::strlen(designation));
    }
    return objects;
}

output::ExportInputs exportInputs(const std::vector<vur::ChartObject> &objects)
{
    output::ExportInputs in;
    in.objects = objects;
    in.settings.solsysDisplay = 0;
    in.settings.magBands = 0;
    return in;
}

void BM_ExportBytes192000(benchmark::State &state)
{
    const std::vector<vur::ChartObject> objects = chartObjects();
    const output::ExportInputs in = exportInputs(objects);
    const core::UiTexts texts;
    for (auto _ : state)
        benchmark::DoNotOptimize(output::FormatFieldObjects(in, texts));
}
BENCHMARK(BM_ExportBytes192000)->Unit(benchmark::kMillisecond);

// The same with the file written through its temporary file and committed (the commit
// waits for the disk).
void BM_ExportFile192000(benchmark::State &state)
{
    const std::vector<vur::ChartObject> objects = chartObjects();
    const output::ExportInputs in = exportInputs(objects);
    const core::UiTexts texts;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("objets.txt"));
    for (auto _ : state)
        benchmark::DoNotOptimize(output::WriteExportFile(path, output::FormatFieldObjects(in, texts)));
}
BENCHMARK(BM_ExportFile192000)->Unit(benchmark::kMillisecond);

std::vector<output::PolarClockStar> polarStars()
{
    std::mt19937 random(512);
    std::uniform_real_distribution<double> ra(0.0, 2 * M_PI), de(60.0, 89.9);
    std::uniform_real_distribution<float> magnitude(2.0f, 9.0f);
    std::vector<output::PolarClockStar> stars(output::kPolarClockMaxStars);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        stars[i].text = QString::number(10000 + i);
        stars[i].sao = std::int32_t(10000 + i);
        stars[i].ra = ra(random);
        stars[i].de = de(random) * M_PI / 180.0;
        stars[i].mag = magnitude(random);
    }
    return stars;
}

void BM_PolarClock512(benchmark::State &state)
{
    const std::vector<output::PolarClockStar> stars = polarStars();
    vur::ChartInstant instant;
    instant.Date = {};
    instant.Date.Year = 2024;
    instant.Date.Month = 3;
    instant.Date.Day = 15;
    instant.Date.Hour = 22;
    vur::ObserverSite site;
    site.Latitude = 48.85 * M_PI / 180.0;
    site.Longitude = -2.35 * M_PI / 180.0;
    site.TimeZone = 1.0;
    output::PolarClockNight night;
    night.status = 0;
    night.set = (18.7 / 24.0) * 2 * M_PI;
    output::PolarClockHeading heading;
    heading.title = QStringLiteral("Horloge polaire");
    heading.version = QStringLiteral("Version 2.1.15");
    heading.date = QStringLiteral("Date: 15/3/2024");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("horloge.pdf"));
    for (auto _ : state) {
        const output::PolarClockModel model = output::ComputePolarClock(stars, instant, site, night, 1, 0);
        output::PolarClockPdfErrors errors;
        benchmark::DoNotOptimize(output::WritePolarClockPdf(model, heading, output::PdfPaper::A4, path, true, errors));
    }
}
BENCHMARK(BM_PolarClock512)->Unit(benchmark::kMillisecond);

// libharu alone: 12 x 512 filled dots on two compressed A4 pages, saved.
void BM_LibharuDots(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("points.pdf"));
    std::mt19937 random(12);
    std::uniform_real_distribution<float> place(0.0f, 1.0f);
    std::vector<float> xs(12 * 512), ys(12 * 512);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = place(random);
        ys[i] = place(random);
    }
    for (auto _ : state) {
        output::PdfDocument document(true);
        for (int p = 0; p < 2; ++p) {
            output::PdfPage page = document.addPage(output::PdfPaper::A4);
            page.setGrayFill(0.0f);
            for (int v = 0; v < 6; ++v)
                for (int s = 0; s < 512; ++s) {
                    const std::size_t i = std::size_t((p * 6 + v) * 512 + s);
                    page.circle(20 + xs[i] * 550, 20 + ys[i] * 800, 1.5f);
                    page.fillStroke();
                }
        }
        benchmark::DoNotOptimize(document.save(path));
    }
}
BENCHMARK(BM_LibharuDots)->Unit(benchmark::kMillisecond);

} // namespace
