// Drawing time of the chart painter on a 1920 x 1080 picture, drawing only (the chart
// computation is done once before the timing): a 60-degree field chart and the
// whole-sky horizon chart, plus the star layer against a bare loop that writes the same
// discs as raw pixels. The objects are synthetic, with the counts and the magnitude
// spread of the real charts (about 47,000 stars on the whole sky).
#include "chart/compute/vurchartengine.h"
#include "chart/painter/chartpainter.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "chart/painter/labelengine.h"
#include "chart/painter/stardiscs.h"
#include "vur/vur.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <random>
#include <vector>
#include "benchmarks/benchdata.h"

using namespace qor::chart;

namespace {
using qor::bench::dataFolder;
constexpr double Pi = 3.141592653589793;
double deg(double d)
{
    return d * Pi / 180.0;
}

struct Chart {
    QImage image{1920, 1080, QImage::Format_RGB32};
    ChartView view;
    PainterSettings settings;
    ChartFrame frame;
    std::vector<vur::ChartObject> objects;
    std::vector<double> grid, constellations, horizon, milkyWay;
    std::vector<float> eclRA, eclDE;

    Chart(double raDeg, double deDeg, double fieldDeg, int stars, int deepSky, bool horizonChart)
    {
        const float W = 1920 * 15.0f, H = 1080 * 15.0f;
        view.CentreRA = float(deg(raDeg));
        view.CentreDE = float(deg(deDeg));
        view.FieldWidth = view.FieldHeight = view.LargerField = float(deg(fieldDeg));
        view.Scale = W / 2 - W / 180;
        view.RadiusX = view.RadiusY = view.Scale;
        view.PictureAspect = W / H;
        view.ScreenCentreX = W / 2;
        view.ScreenCentreY = H / 2;
        frame.site.Latitude = deg(48.85);
        frame.site.Longitude = -deg(2.35);
        frame.instant.Date = {15, 1, 2024, 21, 0, 0, 0.0};
        frame.instant.SiderealTime = vur::SideralTime(frame.instant.Date, frame.site);
        settings.Map_field = horizonChart ? 0 : 1;
        settings.Stars_label_names = 1;
        settings.Deepsky_label_names = 1;

        std::mt19937 rng(42);
        std::uniform_real_distribution<double> u(0, 1);
        auto addObject = [&](std::int16_t kind, std::int16_t cat, double ra, double de) -> vur::ChartObject * {
            double x, y;
            if (vur::Equa2XY(ra, de, view.CentreRA, view.CentreDE, view.LargerField, 0, 0, x, y) != 0)
                return nullptr;
            if (std::fabs(x) > 1.05 || std::fabs(y) > 0.6)
                return nullptr;
            vur::ChartObject o;
            o.X = float(x);
            o.Y = float(y);
            o.Kind = kind;
            o.Catalogue = cat;
            o.RightAscension = ra;
            o.Declination = de;
            objects.push_back(o);
            return &objects.back();
        };
        // Stars: counts grow about threefold per magnitude (10^0.45), as in the sky.
        while (int(objects.size()) < stars) {
            const double ra = 2 * Pi * u(rng), de = std::asin(2 * u(rng) - 1);
            vur::ChartObject *o = addObject(0, 1, ra, de);
            if (!o)
                continue;
            const double mag = std::max(-1.5, 9.0 + std::log10(std::max(u(rng), 1e-9)) / 0.45);
            o->Magnitude = float(mag);
            o->Attribute1 = std::int16_t(std::clamp(int(std::lround((10.0 - mag) * 2.3)), 1, 25));
            o->Attribute2 = std::int16_t(1 + int(u(rng) * 10) % 10);
            std::snprintf(o->Designation, sizeof o->Designation, "SAO %d", int(objects.size()));
        }
        // Catalogue order: zones of 10 degrees of declination, by right ascension within a zone.
        std::sort(objects.begin(), objects.end(), [](const vur::ChartObject &a, const vur::ChartObject &b) {
            const int za = int(std::floor(a.Declination * 18 / Pi)), zb = int(std::floor(b.Declination * 18 / Pi));
            return za != zb ? za < zb : a.RightAscension < b.RightAscension;
        });
        for (int n = 0; n < deepSky;) {
            const double ra = 2 * Pi * u(rng), de = std::asin(2 * u(rng) - 1);
            vur::ChartObject *o = addObject(std::int16_t(8 + int(u(rng) * 7)), 11, ra, de);
            if (!o)
                continue;
            ++n;
            o->Magnitude = float(8 + 6 * u(rng));
            o->Attribute1 = std::int16_t(u(rng) < 0.5 ? 0 : 5 + int(60 * u(rng)));
            o->Attribute2 = std::int16_t(o->Attribute1 / 2);
            o->Attribute3 = std::int16_t(int(180 * u(rng)));
            std::snprintf(o->Designation, sizeof o->Designation, "NGC %d", n);
        }
        // Grid: 24 meridians and 17 parallels as polylines with labels.
        auto addPoint = [&](std::vector<double> &list, double ra, double de) {
            double x, y;
            vur::Equa2XY(ra, de, view.CentreRA, view.CentreDE, view.LargerField, 0, 0, x, y);
            list.push_back(x);
            list.push_back(y);
        };
        for (int h = 0; h < 24; ++h) {
            grid.push_back(-1000);
            for (int d = -80; d <= 80; d += 4)
                addPoint(grid, h * Pi / 12, deg(d));
            grid.insert(grid.end(), {-1001, h * Pi / 12});
        }
        for (int d = -80; d <= 80; d += 10) {
            grid.push_back(-1000);
            for (int a = 0; a <= 360; a += 4)
                addPoint(grid, deg(a), deg(d));
            grid.insert(grid.end(), {-1002, deg(d)});
        }
        // Figures (700 segments) and boundaries (3,000 points).
        for (int i = 0; i < 700; ++i) {
            const double ra = 2 * Pi * u(rng), de = std::asin(2 * u(rng) - 1);
            addPoint(constellations, ra, de);
            addPoint(constellations, ra + 0.05, de + 0.03);
            constellations.push_back(-1000);
        }
        constellations.push_back(-2000);
        for (int i = 0; i < 300; ++i) {
            const double ra = 2 * Pi * u(rng), de = std::asin(2 * u(rng) - 1);
            for (int k = 0; k < 10; ++k)
                addPoint(constellations, ra + 0.01 * k, de + ((k & 1) ? 0.01 : 0.0));
            constellations.push_back(-1000);
        }
        // The horizon and the Milky Way band along the galactic equator.
        double m[3][3];
        vur::PrecessionMatrix(vur::Date2JulianDay(frame.instant.Date), m);
        for (int az = 0; az <= 360; az += 2) {
            double ra, de;
            vur::Horiz2Equa(deg(az), 0, frame.instant.SiderealTime, frame.site, ra, de);
            double x, y;
            vur::Equa2XY(ra, de, view.CentreRA, view.CentreDE, view.LargerField, 0, 0, x, y);
            horizon.insert(horizon.end(), {x, y, -1000, -1000});
        }
        // Both edges run the same way: the band lies right of the first and left of the second.
        for (int side : {-1, 1}) {
            if (side == 1)
                milkyWay.push_back(-2000);
            for (int l = 0; l <= 360; l += 3) {
                // Galactic (l, b = +-8 degrees) to equatorial, J2000 (IAU 1958 pole).
                const double b = deg(8 * side), L = deg(l);
                const double ag = deg(192.85948), dg = deg(27.12825), l0 = deg(122.93192);
                const double sd = std::sin(dg) * std::sin(b) + std::cos(dg) * std::cos(b) * std::cos(l0 - L);
                const double de = std::asin(sd);
                const double ra = ag + std::atan2(std::cos(b) * std::sin(l0 - L),
                                                  std::cos(dg) * std::sin(b) - std::sin(dg) * std::cos(b) * std::cos(l0 - L));
                addPoint(milkyWay, ra, de);
            }
        }
        for (int i = 0; i < 365; ++i) {
            const double l = 2 * Pi * i / 365.0, e = deg(23.4393);
            eclRA.push_back(float(std::atan2(std::sin(l) * std::cos(e), std::cos(l))));
            eclDE.push_back(float(std::asin(std::sin(e) * std::sin(l))));
        }
        frame.view = &view;
        frame.objects = objects;
        frame.gridList.values = grid;
        frame.constellationList.values = constellations;
        frame.horizonList.values = horizon;
        frame.milkyWayList.values = milkyWay;
        frame.eclipticRA = eclRA;
        frame.eclipticDE = eclDE;
        frame.settings = &settings;
    }
    int starCount() const
    {
        int n = 0;
        for (const auto &o : objects)
            n += o.Kind == 0;
        return n;
    }
};

void BM_Field60(benchmark::State &state)
{
    Chart c(83.8, 0, 60, 15000, 1500, false);
    ChartPainter p;
    for (auto _ : state) {
        p.DrawChart(c.image, c.frame);
        benchmark::DoNotOptimize(c.image.constBits());
    }
    state.counters["stars"] = c.starCount();
}
BENCHMARK(BM_Field60)->Unit(benchmark::kMillisecond);

void BM_WholeSkyHorizon(benchmark::State &state)
{
    // The zenith of the chart instant at the centre, 180 degrees across.
    Chart probe(0, 0, 180, 0, 0, true);
    const double lst = probe.frame.instant.SiderealTime * 180 / Pi;
    Chart c(lst, 48.85, 180, 47000, 3000, true);
    ChartPainter p;
    for (auto _ : state) {
        p.DrawChart(c.image, c.frame);
        benchmark::DoNotOptimize(c.image.constBits());
    }
    state.counters["stars"] = c.starCount();
}
BENCHMARK(BM_WholeSkyHorizon)->Unit(benchmark::kMillisecond);

// The star layer alone: every other layer switched off (the picture is still cleared,
// framed and masked; BM_FrameOnly measures that part with no object at all).
void starLayerChart(benchmark::State &state, int stars)
{
    Chart c(0, 0, 180, stars, 0, false);
    PainterSettings &s = c.settings;
    s.Milkyway_displayed = s.Display_horizon = s.Grid_displayed = s.Constellation_boundaries_displayed = 0;
    s.Constellation_displayed = s.Solsys_ecliptic = s.Solsys_equator = s.Field_border = s.Field_circle = 0;
    s.Stars_label_names = s.Deepsky_label_names = s.Solsys_label_names = s.Frames_label_names = 0;
    s.Display_map_type = s.Dso_database_name = s.Star_database_name = s.Solsys_ac = s.Solsys_paths = 0;
    ChartPainter p;
    for (auto _ : state) {
        p.DrawChart(c.image, c.frame);
        benchmark::DoNotOptimize(c.image.constBits());
    }
    state.counters["stars"] = c.starCount();
}
void BM_StarLayer(benchmark::State &state)
{
    starLayerChart(state, 47000);
}
BENCHMARK(BM_StarLayer)->Unit(benchmark::kMillisecond);
void BM_FrameOnly(benchmark::State &state)
{
    starLayerChart(state, 0);
}
BENCHMARK(BM_FrameOnly)->Unit(benchmark::kMillisecond);

// Baseline: write the same discs as raw pixels, nothing else (BM_FillOnly: the clear alone).
// Baseline: clear the picture and write the same discs as raw pixels, nothing else.
void BM_RawDiscLoop(benchmark::State &state)
{
    Chart c(0, 0, 180, 47000, 0, false);
    std::vector<DiscShape> shapes(26);
    for (int k = 1; k <= 25; ++k)
        shapes[std::size_t(k)] = makeDiscShape(starDiscSizes()[std::size_t(k)] / 15.0f, starDiscSizes()[std::size_t(k)] / 15.0f);
    const int shift = 0;
    for (auto _ : state) {
        c.image.fill(Qt::black);
        auto *bits = reinterpret_cast<std::uint32_t *>(c.image.bits());
        const int w = c.image.width(), h = c.image.height();
        for (const auto &o : c.objects) {
            const float x = o.X * c.view.Scale + c.view.ScreenCentreX, y = c.view.ScreenCentreY - o.Y * c.view.Scale;
            const int cx = int(std::nearbyint(x / 15.0f)), cy = int(std::nearbyint(y / 15.0f));
            const DiscShape &d = shapes[std::size_t(std::clamp(o.Attribute1 + shift, 1, 25))];
            const std::uint32_t col = starColours()[std::size_t(o.Attribute2)];
            for (const auto &r : d.rows) {
                const int yy = cy + r.dy;
                if (yy < 0 || yy >= h)
                    continue;
                std::uint32_t *row = bits + std::ptrdiff_t(yy) * w;
                for (int xx = std::max(cx - r.outer, 0); xx <= std::min(cx + r.outer, w - 1); ++xx)
                    row[xx] = col;
            }
        }
        benchmark::DoNotOptimize(c.image.constBits());
    }
}
BENCHMARK(BM_RawDiscLoop)->Unit(benchmark::kMillisecond);

void BM_FillOnly(benchmark::State &state)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::black);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_FillOnly)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- real data
// The same two charts computed from the catalogue files (QOR_DATA_DIR, else
// <build>/bin/catalog) by the chart engine, then drawn; skipped when the data is missing.
struct RealChart {
    explicit RealChart(bool wholeSky)
    {
        instant.Date = {15, 1, 2024, 21, 0, 0, 0.0};
        site.Latitude = deg(48.8566);
        site.Longitude = -deg(2.3522);
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        params.set(qor::core::StrKey::Catalog_path, dataFolder());
        params.set(qor::core::IntKey::Display_dynamic_catalogues, 0);
        params.set(qor::core::IntKey::Stars_label_names, 1);
        params.set(qor::core::IntKey::Deepsky_label_names, 1);
        params.set(qor::core::IntKey::Constellation_names_displayed, 0);
        engine.hooks.pictureSize = [] { return QSizeF(1920 * 15.0, 1080 * 15.0); };
        if (wholeSky) {
            params.set(qor::core::IntKey::Map_field, 0);
            engine.viewController().UpdateHorizonCentre(0.0, deg(90));
            for (auto k : {qor::core::IntKey::Field_x_d, qor::core::IntKey::Field_y_d})
                params.set(k, 180);
        } else {
            params.set(qor::core::IntKey::Map_field, 1);
            engine.viewController().StoreViewCentre(float(deg(84)), 0.0f);
            for (auto k : {qor::core::IntKey::Field_x_d, qor::core::IntKey::Field_y_d})
                params.set(k, 60);
        }
        engine.ValidateView();
        engine.viewController().SetProjectionScale(1920 * 15.0f, 1080 * 15.0f);
        engine.ComputeChart(0, 1);
        settings = PainterSettings::fromStore(params);
        SetChartComputation(frame, engine.view(), engine.buffers(), engine.results());
        frame.instant = instant;
        frame.site = site;
        frame.settings = &settings;
        ok = engine.buffers().ChartObjects.count > 0 && sink.boxes().empty();
    }
    qor::core::ParamStore params;
    qor::core::UiTexts texts;
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
    vur::ChartInstant instant;
    vur::ObserverSite site;
    std::int16_t libraryMessagesOn = -1;
    VurChartEngine chart{ChartEngineContext{params, messages, nullptr, instant, site, QString(), QDir::tempPath(),
                                            &libraryMessagesOn}};
    ChartEngine &engine = chart.engine;
    PainterSettings settings;
    ChartFrame frame;
    QImage image{1920, 1080, QImage::Format_RGB32};
    bool ok = false;
};

void drawReal(benchmark::State &state, bool wholeSky)
{
    RealChart c(wholeSky);
    if (!c.ok) {
        state.SkipWithError("no chart data");
        return;
    }
    ChartPainter p;
    for (auto _ : state) {
        p.DrawChart(c.image, c.frame);
        benchmark::DoNotOptimize(c.image.constBits());
    }
    state.counters["objects"] = double(c.frame.objects.size());
    state.counters["stars"] = c.frame.chartStarCount;
}
void BM_RealField60(benchmark::State &state)
{
    drawReal(state, false);
}
BENCHMARK(BM_RealField60)->Unit(benchmark::kMillisecond);
void BM_RealWholeSkyHorizon(benchmark::State &state)
{
    drawReal(state, true);
}
BENCHMARK(BM_RealWholeSkyHorizon)->Unit(benchmark::kMillisecond);

// Time spent per layer, printed with --layers [folder] (not a benchmark: a look at where the
// time goes); with a folder, the two pictures are saved there to be looked at.
class TimingSurface : public DrawSurface {
public:
    using DrawSurface::DrawSurface;
    void beginLayer(int layer) override
    {
        const auto now = std::chrono::steady_clock::now();
        if (m_current >= 0)
            totals[std::size_t(m_current)] += std::chrono::duration<double, std::milli>(now - m_start).count();
        m_current = layer;
        m_start = now;
    }
    void finish() { beginLayer(-1); }
    std::array<double, 64> totals{};

private:
    int m_current = -1;
    std::chrono::steady_clock::time_point m_start;
};

template <typename C>
void printLayerTimes(C &c, const char *title, const QString &pictureFile)
{
    ChartPainter p;
    TimingSurface s(c.image, 15, 15, &p.textCache());
    for (int i = 0; i < 20; ++i) {
        p.DrawChart(s, c.frame);
        s.finish();
    }
    std::printf("%s: %d labels queued, star label limit %d\n", title, p.labels().queueCount(), p.state().StarLabelLimit);
    if (!pictureFile.isEmpty())
        c.image.save(pictureFile);
    for (int i = 0; i < 64; ++i)
        if (s.totals[std::size_t(i)] > 0.05 * 20)
            std::printf("  %-24s %7.2f ms\n", paintLayerName(PaintLayer(i)), s.totals[std::size_t(i)] / 20);
}

// The label-grid marks of the stars alone (one mark per drawn star).
void BM_StarMarks(benchmark::State &state)
{
    Chart c(0, 0, 180, 47000, 0, false);
    std::vector<QPoint> points;
    for (const auto &o : c.objects) {
        const float x = o.X * c.view.Scale + c.view.ScreenCentreX, y = c.view.ScreenCentreY - o.Y * c.view.Scale;
        if (x >= 0 && y >= 0 && x <= 1920 * 15 && y <= 1080 * 15)
            points.emplace_back(int(x / 15), int(y / 15));
    }
    LabelEngine e;
    for (auto _ : state) {
        e.init(1080, 1920);
        for (const QPoint &p : points)
            e.mark(p.x(), p.y(), 1, 1);
        benchmark::ClobberMemory();
    }
    state.counters["marks"] = double(points.size());
}
BENCHMARK(BM_StarMarks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc > 1 && std::string(argv[1]) == "--layers") {
        const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
        auto file = [&](const char *name) { return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + QLatin1String(name); };
        Chart a(83.8, 0, 60, 15000, 1500, false);
        printLayerTimes(a, "60-degree field", file("painter_field60.png"));
        Chart probe(0, 0, 180, 0, 0, true);
        Chart b(probe.frame.instant.SiderealTime * 180 / Pi, 48.85, 180, 47000, 3000, true);
        printLayerTimes(b, "whole-sky horizon chart", file("painter_wholesky.png"));
        for (bool whole : {false, true}) {
            RealChart r(whole);
            if (r.ok)
                printLayerTimes(r, whole ? "real whole-sky horizon chart" : "real 60-degree field",
                                file(whole ? "painter_real_wholesky.png" : "painter_real_field60.png"));
            else
                std::printf("real data: none in %s\n", qPrintable(dataFolder()));
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
