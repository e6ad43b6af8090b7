// The observing tools' speed: the pre-pointing track (1,439 and 60 points, again and at a new
// date, against a fresh precession-nutation per point), its drawing and the one-second marker update; a 100,000-sample
// PHD log read with its statistics; the FFT of 16,384 samples and the spectrum window's binning;
// the drift plot of 100,000 samples.
#include "chart/painter/drawsurface.h"
#include "chart/painter/palette.h"
#include "observing/driftplot.h"
#include "observing/driftspectrum.h"
#include "observing/guidinglog.h"
#include "observing/prepoint.h"
#include "vur/vur.h"
#include "benchmarks/referenceloop.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <cmath>

using namespace qor::observing;

namespace {

vur::ObserverSite site()
{
    vur::ObserverSite s;
    s.Latitude = vur::D2R(48.85);
    s.Longitude = vur::D2R(-2.35);
    s.TimeZone = 1;
    return s;
}

PrepointSettings settings(int minutes)
{
    PrepointSettings s;
    s.raH = 0, s.raM = 42, s.raS = 44, s.deD = 41, s.deM = 16, s.deS = 9;
    s.day = 15, s.month = 1, s.year = 2024, s.hour = 22;
    s.durationH = std::int16_t(minutes / 60), s.durationM = std::int16_t(minutes % 60);
    return s;
}

PrepointProjection view()
{
    PrepointProjection v;
    v.centreRA = vur::D2R(10.7), v.centreDE = vur::D2R(41.3), v.field = vur::D2R(10);
    return v;
}

void BM_PrepointTrack(benchmark::State &state)
{
    const PrepointSettings s = settings(int(state.range(0)));
    PrepointState st;
    for (auto _ : state) {
        ComputePrepointTrack(s, site(), view(), "Loc", "TU", st);
        benchmark::DoNotOptimize(st.Points.data());
    }
}
BENCHMARK(BM_PrepointTrack)->Arg(1439)->Arg(60)->Unit(benchmark::kMicrosecond);

// The same with the target a year later at each call: no nutation value of the library is kept
// from an earlier track (the first track of a new date).
void BM_PrepointTrackNewDate(benchmark::State &state)
{
    PrepointSettings s = settings(int(state.range(0)));
    PrepointState st;
    int k = 0;
    for (auto _ : state) {
        s.year = std::int16_t(1950 + k++ % 150);
        ComputePrepointTrack(s, site(), view(), "Loc", "TU", st);
        benchmark::DoNotOptimize(st.Points.data());
    }
}
BENCHMARK(BM_PrepointTrackNewDate)->Arg(1439)->Arg(60)->Unit(benchmark::kMicrosecond);

// The baseline: the library's precession (IAU 2006/2000A) evaluated afresh for each point.
void BM_PrepointFreshPrecessionPerPoint(benchmark::State &state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        double r = 0, d = 0;
        for (int i = 0; i < n; ++i)
            vur::Precession(2460325.4 - i / 1440.0, -1, 1.0, 0.5, r, d);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PrepointFreshPrecessionPerPoint)->Arg(1439)->Unit(benchmark::kMillisecond);

void BM_PrepointDrawing(benchmark::State &state)
{
    PrepointState st;
    ComputePrepointTrack(settings(60), site(), view(), "Loc", "TU", st);
    QImage image(1200, 900, QImage::Format_RGB32);
    qor::chart::DrawSurface surface(image, 15, 15);
    qor::chart::ChartView v;
    v.FieldWidth = v.FieldHeight = v.LargerField = float(vur::D2R(10));
    v.Scale = 600 * 15, v.ScreenCentreX = 600 * 15, v.ScreenCentreY = 450 * 15;
    const qor::chart::ChartColourTable colours = qor::chart::defaultChartColours();
    qor::chart::LayerContext ctx{surface, v, {}, colours};
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawPrepointTrack(ctx, st, {}));
}
BENCHMARK(BM_PrepointDrawing)->Unit(benchmark::kMicrosecond);

void BM_PrepointCurrentTarget(benchmark::State &state)
{
    PrepointState st;
    ComputePrepointTrack(settings(60), site(), view(), "Loc", "TU", st);
    PrepointTargetInputs in;
    in.site = site();
    in.projection = view();
    in.view.Scale = 9000, in.view.ScreenCentreX = 9000, in.view.ScreenCentreY = 6750;
    in.pictureWidth = 18000, in.pictureHeight = 13500;
    in.instant.Date.Day = 15, in.instant.Date.Month = 1, in.instant.Date.Year = 2024, in.instant.Date.Hour = 21;
    in.instant.Date.Minute = 30;
    in.instant.SiderealTime = vur::SideralTime(in.instant.Date, in.site);
    int k = 0;
    for (auto _ : state) {
        st.TargetLastX = -1000; // a new position every second
        in.instant.Date.Second = (k++ % 60);
        UpdatePrepointCurrentTarget(st, in, -1, [](std::int16_t, float, float) {});
    }
}
BENCHMARK(BM_PrepointCurrentTarget)->Unit(benchmark::kMicrosecond);

QByteArray phd(int n)
{
    QByteArray out = "PHD Guide 2.6\r\nFrame,Time,dx,dy,a,b,c,d,e,f,g\r\n";
    for (int i = 0; i < n; ++i)
        out += QByteArray::number(i + 1) + ',' + QByteArray::number(2.0 * i, 'f', 3) + ',' +
               QByteArray::number(std::sin(i * 0.01), 'f', 4) + ',' + QByteArray::number(std::cos(i * 0.02), 'f', 4) +
               ",0.0,120,1.25,80,0.75,12345,25.5\r\n";
    return out;
}

void BM_PhdLogWithStatistics(benchmark::State &state)
{
    const QByteArray text = phd(100000);
    for (auto _ : state) {
        GuidingLogParse p = ParseGuidingLogText(LayoutPhd, text);
        DriftSeries d = MakeDriftSeries(LayoutPhd, std::move(p.t), std::move(p.x), std::move(p.y), false);
        benchmark::DoNotOptimize(d.SigmaX);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_PhdLogWithStatistics)->Unit(benchmark::kMillisecond);

void BM_Fft16384(benchmark::State &state)
{
    std::vector<double> re0(16384), im0(16384, 0.0);
    for (int i = 0; i < 16384; ++i)
        re0[std::size_t(i)] = std::sin(i * 0.1);
    for (auto _ : state) {
        std::vector<double> re = re0, im = im0;
        ComputeFft(re, im);
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_Fft16384)->Unit(benchmark::kMicrosecond);

DriftSeries series(int n)
{
    std::vector<float> t, x, y;
    for (int i = 0; i < n; ++i) {
        t.push_back(2.0f * float(i));
        x.push_back(float(std::sin(i * 0.05)));
        y.push_back(float(std::cos(i * 0.02)));
    }
    return MakeDriftSeries(LayoutPhd, t, x, y, false);
}

void BM_SpectrumWindowData(benchmark::State &state)
{
    const DriftSeries d = series(16384);
    for (auto _ : state)
        benchmark::DoNotOptimize(BinSpectrum(ComputeDriftSpectrum(d, 0)).H);
}
BENCHMARK(BM_SpectrumWindowData)->Unit(benchmark::kMillisecond);

void BM_DriftPlot100k(benchmark::State &state)
{
    DriftSeries d = series(100000);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildDriftPlot(d, {}, 2, {QString(), QString(), QString()}, QLatin1Char(','), 1200));
}
BENCHMARK(BM_DriftPlot100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
