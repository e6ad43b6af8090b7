// Time of the printed chart: the Orion chart of the screenshot (Paris, 15 January 2024,
// 21:00 UT, a 60-degree field on 5 h 35 m +2 degrees, star and deep-sky labels on) computed
// once from the catalogue files (QOR_DATA_DIR, else <build>/bin/catalog), then printed to an
// A4 PDF file: the whole job to the closed file, and the layer pass alone (the frame and the
// 29 layers on a started page, the document's end outside the timing), at 300 and 1200 dots
// per inch. Skipped when the data is missing.
#include "chart/compute/vurchartengine.h"
#include "chart/layers/extendedobjects.h"
#include "chart/painter/pagesurface.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "output/chartprint.h"
#include "output/printtarget.h"
#include "vur/vur.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "benchmarks/benchdata.h"

using namespace qor;

namespace {

constexpr double kDeg = 3.141592653589793 / 180.0;

// Holds everything the print needs. The input points at the frame and the extended table, the
// frame at the settings, and the engine reference at chart, all inside the same object, so a copy
// would still lean on the original: keep it in place.
struct OrionPrint {
    OrionPrint()
    {
        instant.Date = {15, 1, 2024, 21, 0, 0, 0.0};
        site.Latitude = 48.8566 * kDeg;
        site.Longitude = -2.3522 * kDeg;
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        params.set(core::StrKey::Catalog_path, bench::dataFolder());
        params.set(core::IntKey::Display_dynamic_catalogues, 0);
        params.set(core::IntKey::Stars_label_names, 1);
        params.set(core::IntKey::Deepsky_label_names, 1);
        params.set(core::IntKey::Map_field, 1);
        // The picture is 28800 by 16200 units. The same size returns in SetProjectionScale and in
        // the input's width and height, so change them together.
        engine.hooks.pictureSize = [] { return QSizeF(1920 * 15.0, 1080 * 15.0); };
        // 5 h 35 m is 5.5833 hours; times 15 that gives 83.75 degrees, about 1.4617 radians.
        engine.viewController().StoreViewCentre(float((5 + 35.0 / 60.0) * 15.0 * kDeg), float(2.0 * kDeg));
        for (auto k : {core::IntKey::Field_x_d, core::IntKey::Field_y_d})
            params.set(k, 60);
        engine.ValidateView();
        engine.viewController().SetProjectionScale(1920 * 15.0f, 1080 * 15.0f);
        // The print command fits the whole field before the print.
        engine.viewController().view().PictureAspect = 1.0f;
        engine.ComputeChart(0, 1);
        settings = chart::PainterSettings::fromStore(params);
        chart::SetChartComputation(frame, engine.view(), engine.buffers(), engine.results());
        frame.instant = instant;
        frame.site = site;
        frame.settings = &settings;
        std::int16_t folderValid = -1;
        chart::LoadExtendedObjects(extended, source, folderValid, messages);
        input.frame = &frame;
        input.pictureWidth = 1920 * 15;
        input.pictureHeight = 1080 * 15;
        input.settings = output::PrintSettings::fromStore(params);
        // Set after fromStore, whose result would otherwise overwrite it.
        input.settings.Color_printing = 1;
        input.dateCaption = QStringLiteral("15/01/2024 21:00:00 TU");
        input.extendedObjects = &extended;
        input.extendedSource = source;
        // An empty chart is taken as missing data; the benchmarks then skip instead of timing a
        // blank page.
        ok = engine.buffers().ChartObjects.count > 0;
    }
    // Members are built in this order, before the constructor body runs. The chart context takes
    // params, messages, instant, site and the address of libraryMessagesOn, so those must stay
    // above it.
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ChartInstant instant;
    vur::ObserverSite site;
    std::int16_t libraryMessagesOn = -1;
    chart::VurChartEngine chart{chart::ChartEngineContext{params, messages, nullptr, instant, site, QString(),
                                                          QDir::tempPath(), &libraryMessagesOn}};
    chart::ChartEngine &engine = chart.engine;
    chart::PainterSettings settings;
    chart::ChartFrame frame;
    chart::ExtendedObjectTable extended;
    chart::ExtendedObjectSource source = chart::LibraryExtendedObjectSource();
    output::PrintChartInput input;
    bool ok = false;
};

// The first call builds the chart and later calls return the same one, so the catalogue work is
// done once for the four benchmarks and before any timed loop.
OrionPrint &orion()
{
    static OrionPrint o;
    return o;
}

void job(benchmark::State &state, int dpi)
{
    OrionPrint &o = orion();
    if (!o.ok) {
        state.SkipWithError("no chart data");
        return;
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orion.pdf"));
    output::PrintEnvironment env;
    env.pageSetup = [] { return true; };
    // Makes a new target on the same path whenever one is asked for, so the file size read after
    // the loop is that of a single job, not a sum.
    env.printer = [&] { return std::make_unique<output::PdfTarget>(path, dpi, 15.0f, 15.0f); };
    output::ChartPrinter printer;
    for (auto _ : state) {
        if (printer.PrintChart(o.input, env) != output::PrintOutcome::Printed) {
            state.SkipWithError("print failed");
            return;
        }
    }
    state.counters["objects"] = double(o.frame.objects.size());
    // Read while dir still exists, since the folder and the PDF vanish when the function returns.
    state.counters["kB"] = double(QFileInfo(path).size()) / 1024.0;
}

void layers(benchmark::State &state, int dpi)
{
    OrionPrint &o = orion();
    if (!o.ok) {
        state.SkipWithError("no chart data");
        return;
    }
    QTemporaryDir dir;
    output::ChartPrinter printer;
    for (auto _ : state) {
        // The file, the writer and the start of the page are prepared with the clock stopped, so
        // that they do not weigh on the time of DrawPage.
        state.PauseTiming();
        QFile file(dir.filePath(QStringLiteral("layers.pdf")));
        file.open(QIODevice::WriteOnly);
        QPdfWriter writer(&file);
        writer.setResolution(dpi);
        // Resolution and layout come before begin() because the page size in dots follows from
        // them: A4 landscape is about 3508 by 2480 at 300 dots per inch, and four times that each
        // way at 1200.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
        chart::PageSurface page(writer, 15.0f, 15.0f);
        page.begin();
        state.ResumeTiming();
        printer.DrawPage(page, o.input, page.width(), page.height(), dpi > 300);
        state.PauseTiming();
        page.end();
        // The clock must be running again here, because the next pass, or the end of the loop,
        // stops it.
        state.ResumeTiming();
    }
}

void BM_PrintOrionPdf300(benchmark::State &state)
{
    job(state, 300);
}
void BM_PrintOrionPdf1200(benchmark::State &state)
{
    job(state, 1200);
}
void BM_PrintOrionLayers300(benchmark::State &state)
{
    layers(state, 300);
}
void BM_PrintOrionLayers1200(benchmark::State &state)
{
    layers(state, 1200);
}

} // namespace

BENCHMARK(BM_PrintOrionPdf300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintOrionPdf1200)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintOrionLayers300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintOrionLayers1200)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // This has to precede QGuiApplication, which reads the variable as it is built; offscreen lets
    // the run work without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
