// The visibility tools' drawings on the real theory file (vur.b98 in QOR_DATA_DIR, skipped
// when absent), Paris, January 2024: the night graph with the ten bodies, a target and the
// Moon's light; the twelve-month graph with the ten bodies; the planets' chart with its
// table; the nine Sun times; a 31-day PNG export of the planets' chart.
#include "chart/painter/drawsurface.h"
#include "planning/visibility/graphexport.h"
#include "planning/visibility/planetchart.h"
#include "planning/visibility/suntimes.h"
#include "planning/visibility/visibilitygraphs.h"
#include "benchmarks/referenceloop.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

using namespace qor::planning;
constexpr double Pi = 3.14159265358979323846;

// Builds the ephemeris into e, then tries it once so that an absent file is met here and not
// inside a timed loop. On false the benchmark is already marked as skipped and the caller must
// return without entering its loop.
bool theory(benchmark::State &state, BodyEphemeris &e)
{
    const QByteArray folder = qgetenv("QOR_DATA_DIR");
    const std::string path = folder.toStdString() + "/vur.b98";
    BodyArrays a;
    e = TheoryFileEphemeris(path);
    // 2460325.5 is 0 h on 16 January 2024, three hours after the instant drawn. The empty-folder
    // test comes first and spares the trial call on a bare /vur.b98.
    if (folder.isEmpty() || !e(2460325.5, a)) {
        state.SkipWithError("no vur.b98 in QOR_DATA_DIR");
        return false;
    }
    return true;
}

// Radians again, with east longitude negative.
vur::ObserverSite paris()
{
    vur::ObserverSite s;
    s.Latitude = 48.85 * Pi / 180;
    s.Longitude = -2.35 * Pi / 180;
    s.TimeZone = 1;
    return s;
}

vur::DateRecord january()
{
    vur::DateRecord d;
    d.Year = 2024, d.Month = 1, d.Day = 15, d.Hour = 21;
    return d;
}

VisibilityGraphInput graphInput(const BodyEphemeris &e)
{
    VisibilityGraphInput in;
    in.instant = january();
    in.site = paris();
    in.ephemeris = e;
    in.solarSystem = QStringLiteral("1,1,1,1,1,1,1,1,1,1");
    // The target stands at 83.8 degrees, about 5 h 35 m, and -5.4 degrees, both turned into
    // radians.
    in.target.RightAscension = float(83.8 * Pi / 180);
    in.target.Declination = float(-5.4 * Pi / 180);
    in.moonPhase = 0.3;
    return in;
}

void NightGraph(benchmark::State &state)
{
    BodyEphemeris e;
    if (!theory(state, e))
        return;
    QImage image(480, 240, QImage::Format_RGB32);
    const VisibilityGraphInput in = graphInput(e);
    for (auto _ : state) {
        // The surface is made anew on each pass and counts in the time, while the image is reused.
        qor::chart::DrawSurface s(image, 15, 15);
        benchmark::DoNotOptimize(DrawNightAltitudeGraph(s, in));
    }
}
BENCHMARK(NightGraph)->Unit(benchmark::kMillisecond);

void TwelveMonthGraph(benchmark::State &state)
{
    BodyEphemeris e;
    if (!theory(state, e))
        return;
    QImage image(480, 240, QImage::Format_RGB32);
    // Not const, unlike in NightGraph, because the months option is changed after the shared input
    // is built.
    VisibilityGraphInput in = graphInput(e);
    in.options.months = 2;
    for (auto _ : state) {
        qor::chart::DrawSurface s(image, 15, 15);
        benchmark::DoNotOptimize(DrawMonthsVisibilityGraph(s, in));
    }
}
BENCHMARK(TwelveMonthGraph)->Unit(benchmark::kMillisecond);

PlanetChartInput chartInput(const BodyEphemeris &e)
{
    PlanetChartInput in;
    in.instant = january();
    in.site = paris();
    in.ephemeris = e;
    in.colours = PlanetVisibilityDefaultColours();
    return in;
}

void PlanetsChart(benchmark::State &state)
{
    BodyEphemeris e;
    if (!theory(state, e))
        return;
    QImage image(573, 245, QImage::Format_RGB32);
    const PlanetChartInput in = chartInput(e);
    for (auto _ : state) {
        qor::chart::DrawSurface s(image, 15, 15);
        benchmark::DoNotOptimize(DrawPlanetVisibilityChart(s, in));
    }
}
BENCHMARK(PlanetsChart)->Unit(benchmark::kMillisecond);

void SunTimesOfADate(benchmark::State &state)
{
    BodyEphemeris e;
    if (!theory(state, e))
        return;
    const vur::ObserverSite site = paris();
    const vur::DateRecord d = january();
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeSunTimes(d, -1, site, e));
}
BENCHMARK(SunTimesOfADate)->Unit(benchmark::kMicrosecond);

void MonthExportPng(benchmark::State &state)
{
    BodyEphemeris e;
    if (!theory(state, e))
        return;
    // The folder outlives the loop, so both passes write into it; it is deleted with its images
    // when the function returns.
    QTemporaryDir dir;
    const PlanetChartInput base = chartInput(e);
    for (auto _ : state) {
        GraphExportRequest r;
        r.folder = dir.path();
        r.prefix = QStringLiteral("VP");
        r.dayFirst = false;
        r.year = 2024;
        r.month = 1;
        // Each call copies base and changes only the day, so nothing carries over from one drawing
        // to the next, and hands back an image of its own. Capturing by reference holds because r
        // is gone before base is.
        r.drawDay = [&](int day) {
            PlanetChartInput in = base;
            in.instant.Day = std::int16_t(day);
            QImage image(573, 245, QImage::Format_RGB32);
            qor::chart::DrawSurface s(image, 15, 15);
            DrawPlanetVisibilityChart(s, in);
            return image;
        };
        benchmark::DoNotOptimize(ExportGraphImages(r));
    }
}
// A pass draws and writes a whole month, so the count is fixed at two instead of being left to the
// library.
BENCHMARK(MonthExportPng)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so the variable must be
    // set first. A value already given is kept; unset or empty becomes offscreen, which needs no
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // QGuiApplication has already taken its own options out of argv; Initialize then takes the
    // benchmark ones from what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
