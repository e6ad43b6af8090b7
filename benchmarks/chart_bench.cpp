// The whole chart computation (request, library call with the real catalogue files, the
// constellation labels and the Sun, Moon and planets of the instant) for the two charts
// the program computes most: a 60° field chart and the whole-sky horizon chart.
// Data folder: QOR_DATA_DIR, else <build>/bin/catalog. The work folder (where a chart
// rewrites its scratch files) lies on a real disk, and the flushes to the disk are counted.
#include "chart/compute/vurchartengine.h"
#include "chart/interaction/chartgeometry.h"
#include "chart/interaction/picking.h"
#include "chart/layers/asterisms.h"
#include "chart/solarsystem/artificialsatellites.h"
#include "chart/solarsystem/analemma.h"
#include "chart/solarsystem/solsys.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "chart/solarsystem/trajectories.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/vur.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <array>
#include "benchmarks/benchdata.h"
#include "benchmarks/referenceloop.h"
#include "tests/support/synccounter.h"

#include <QTemporaryDir>

using namespace qor;
using namespace qor::chart;
using core::IntKey;
using core::StrKey;

namespace {
using qor::bench::dataFolder;

constexpr double kDeg = 3.141592653589793 / 180.0;

struct ChartSetup {
    ChartSetup()
    {
        instant.Date.Day = 15;
        instant.Date.Month = 1;
        instant.Date.Year = 2024;
        instant.Date.Hour = 21;
        site.Latitude = 48.8566 * kDeg;
        site.Longitude = -2.3522 * kDeg;
        instant.SiderealTime = vur::SideralTime(instant.Date, site);
        const QString data = dataFolder();
        params.set(StrKey::Catalog_path, data);
        params.set(IntKey::Star_database, 1);
        params.set(IntKey::Deepsky_database, 11);
        params.set(IntKey::Display_dynamic_catalogues, 0);
        engine.hooks.pictureSize = [] { return QSizeF(19200.0, 14400.0); };
        engine.LoadReferenceLists();
        // The Sun, Moon and planets of the instant with the Moon's age, as the program
        // computes them after each chart.
        theory = (data + QStringLiteral("/vur.b98")).toStdString();
        hasTheory = QFileInfo(QString::fromStdString(theory)).isFile();
        solsys.InitSolarSystem();
        engine.hooks.computeSolarSystemPositions = [this] { solsys.ComputeSolarSystemPositions(); };
    }

    QTemporaryDir work{bench::realDiskTemplate(QStringLiteral("chart"))};
    core::ParamStore params;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    vur::ChartInstant instant;
    vur::ObserverSite site;
    std::int16_t libraryMessagesOn = -1;
    VurChartEngine chart{ChartEngineContext{params, messages, nullptr, instant, site, QString(), work.path(),
                                            &libraryMessagesOn}};
    ChartEngine &engine = chart.engine;
    struct FixedClock : core::Clock {
        vur::DateRecord read() const override { return {}; }
    } clock;
    Solsys solsys{{params, messages, instant, site, clock, &libraryMessagesOn}};
    std::string theory;
    bool hasTheory = false;
};

void reportCounts(benchmark::State &state, const ChartSetup &s)
{
    state.counters["objects"] = s.engine.buffers().ChartObjects.count;
    state.counters["stars"] = s.engine.results().ChartStarCount;
    state.counters["lines"] = s.engine.buffers().ConstellationLinePoints.count;
    state.counters["grid"] = s.engine.buffers().GridPoints.count;
    state.counters["milkyway"] = s.engine.buffers().MilkyWayPoints.count;
    state.counters["errors"] = static_cast<double>(s.sink.boxes().size());
    state.counters["planets"] = s.hasTheory ? 1 : 0;
    if (bench::onMemoryFileSystem(s.work.path()))
        state.SetLabel("work folder in memory: flushes cost nothing");
}

// The flushes to the disk per iteration of the loop that ran since `before` flushes.
void reportFlushes(benchmark::State &state, long before)
{
    state.counters["fsyncs"] = double(test::SyncCalls() - before) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void BM_ComputeChart_Field60(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Map_field, 1);
    s.engine.viewController().StoreViewCentre(static_cast<float>(84 * kDeg), 0.0f);
    for (IntKey k : {IntKey::Field_x_d, IntKey::Field_y_d})
        s.params.set(k, 60);
    s.engine.ValidateView();
    s.engine.viewController().SetProjectionScale(19200.0f, 14400.0f);
    const long flushes = test::SyncCalls();
    for (auto _ : state)
        s.engine.ComputeChart(0, 1);
    reportFlushes(state, flushes);
    reportCounts(state, s);
}
BENCHMARK(BM_ComputeChart_Field60)->Unit(benchmark::kMillisecond);

// Argument: the refraction option (every star and line then raised one by one).
void BM_ComputeChart_WholeSkyHorizon(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Map_field, 0);
    s.params.set(IntKey::Display_horizon, 1);
    s.params.set(IntKey::Refraction_used, std::int16_t(state.range(0)));
    s.engine.viewController().UpdateHorizonCentre(0.0, 90 * kDeg);
    for (IntKey k : {IntKey::Field_x_d, IntKey::Field_y_d})
        s.params.set(k, 180);
    s.engine.ValidateView();
    s.engine.viewController().SetProjectionScale(19200.0f, 14400.0f);
    const long flushes = test::SyncCalls();
    for (auto _ : state)
        s.engine.ComputeChart(0, 1);
    reportFlushes(state, flushes);
    reportCounts(state, s);
}
BENCHMARK(BM_ComputeChart_WholeSkyHorizon)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 2-degree horizon view a degree over the east-south-east horizon, where refraction lifts
// the stars by a fifth of the field; argument: the refraction option.
void BM_ComputeChart_LowSmallField(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Map_field, 0);
    s.params.set(IntKey::Refraction_used, std::int16_t(state.range(0)));
    s.engine.viewController().UpdateHorizonCentre(120 * kDeg, 1 * kDeg);
    for (IntKey k : {IntKey::Field_x_d, IntKey::Field_y_d})
        s.params.set(k, 2);
    s.engine.ValidateView();
    s.engine.viewController().SetProjectionScale(19200.0f, 14400.0f);
    for (auto _ : state)
        s.engine.ComputeChart(0, 1);
    reportCounts(state, s);
}
BENCHMARK(BM_ComputeChart_LowSmallField)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The ten bodies with the Moon's age at a new instant each call (the one-second timer): one
// second later each time; the Moon's age comes from its month's new Moon, found once a month.
void BM_ComputeSolarSystemPositions_NextSecond(benchmark::State &state)
{
    ChartSetup s;
    for (auto _ : state) {
        s.instant.Date.Second += 1.0;
        s.solsys.ComputeSolarSystemPositions();
    }
    state.counters["computations"] = s.solsys.computationCount();
    state.counters["errors"] = static_cast<double>(s.sink.boxes().size());
}
BENCHMARK(BM_ComputeSolarSystemPositions_NextSecond)->Unit(benchmark::kMicrosecond);

// The same when every call falls in another month: the Moon's age searched each time
// (two Moon places a day of the month).
void BM_ComputeSolarSystemPositions_NewMonth(benchmark::State &state)
{
    ChartSetup s;
    for (auto _ : state) {
        s.instant.Date.Month = s.instant.Date.Month == 1 ? 2 : 1;
        s.solsys.ComputeSolarSystemPositions();
    }
    state.counters["computations"] = s.solsys.computationCount();
}
BENCHMARK(BM_ComputeSolarSystemPositions_NewMonth)->Unit(benchmark::kMicrosecond);

// An unchanged instant, site and settings: nothing is computed.
void BM_ComputeSolarSystemPositions_SameInstant(benchmark::State &state)
{
    ChartSetup s;
    s.solsys.ComputeSolarSystemPositions();
    for (auto _ : state)
        s.solsys.ComputeSolarSystemPositions();
    state.counters["computations"] = s.solsys.computationCount();
}
BENCHMARK(BM_ComputeSolarSystemPositions_SameInstant);

// The ten bodies' trajectories one position a day for 1,000 days from the chart's date.
TrajectorySettings tenBodiesDaily(ChartSetup &s)
{
    s.params.set(core::StrKey::Sstraj_objects, QStringLiteral("1,1,1,1,1,1,1,1,1,1"));
    s.params.set(core::DblKey::Sstraj_from, vur::Date2JulianDay(s.instant.Date));
    s.params.set(core::DblKey::Sstraj_to, vur::Date2JulianDay(s.instant.Date) + 999.0);
    return TrajectorySettings::fromStore(s.params);
}

// Trajectories of the ten bodies, topocentric, one position a day from the chart's date: 1,000
// dates (one ten-body call each, the zenith of each date's own sidereal time). Arg 0: in J2000
// (the default); 1: in the frame of each date (the places turned to the true equator and
// equinox of their date by its precession-nutation).
void BM_TrajectoryPlaces_1000Dates(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Solsys_equinox_date, std::int16_t(state.range(0)));
    const TrajectorySettings settings = tenBodiesDaily(s);
    const TheoryEphemeris ephemeris = TheoryEphemeris::of(s.solsys, s.params.get(IntKey::Solsys_planetary_pos));
    TrajectoryLayer layer;
    for (auto _ : state) {
        layer.invalidate();
        layer.update(settings, ephemeris, s.site);
    }
    state.counters["dates"] = double(layer.paths().julianDays.size());
    int failed = 0;
    for (std::uint8_t ok : layer.paths().bodies.front().ok)
        failed += ok == 0;
    state.counters["failed"] = failed;
}
BENCHMARK(BM_TrajectoryPlaces_1000Dates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Baseline of the above: the 1,000 ten-body ephemeris calls alone.
void BM_TenBodyPlaces_1000Dates(benchmark::State &state)
{
    ChartSetup s;
    const TheoryEphemeris ephemeris = TheoryEphemeris::of(s.solsys, s.params.get(IntKey::Solsys_planetary_pos));
    const double jd0 = vur::Date2JulianDay(s.instant.Date);
    BodyPlaces p;
    for (auto _ : state)
        for (int k = 0; k < 1000; ++k)
            ephemeris.places(jd0 + k, -1, 1, p);
}
BENCHMARK(BM_TenBodyPlaces_1000Dates)->Unit(benchmark::kMillisecond);

// A redraw on a 1920 x 1080 picture: the places kept, projected and drawn.
struct DrawingSetup {
    DrawingSetup(double fieldDegrees)
    {
        if (!QGuiApplication::instance()) {
            static int argc = 1;
            static char name[] = "chart_bench";
            static char *argv[] = {name, nullptr};
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            static QGuiApplication app(argc, argv);
        }
        const float W = 1920 * 15.0f, H = 1080 * 15.0f;
        view.CentreRA = float(290 * kDeg);
        view.CentreDE = float(-20 * kDeg);
        view.FieldWidth = view.FieldHeight = view.LargerField = float(fieldDegrees * kDeg);
        view.Scale = H / 2;
        view.ScreenCentreX = W / 2;
        view.ScreenCentreY = H / 2;
        image.fill(Qt::black);
    }
    QImage image{1920, 1080, QImage::Format_RGB32};
    ChartView view;
    ChartColourTable colours = defaultChartColours();
};

// Ten bodies, 1,000 dates a day apart, on the whole sky (every position drawn); argument 1:
// with the date labels (some 460 labels of a date and a time) and the names, 0: without.
void BM_TrajectoryRedraw_10000Points(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Solsys_label_dates, std::int16_t(state.range(0)));
    s.params.set(IntKey::Solsys_label_names, std::int16_t(state.range(0)));
    const TrajectorySettings settings = tenBodiesDaily(s);
    const TheoryEphemeris ephemeris = TheoryEphemeris::of(s.solsys, s.params.get(IntKey::Solsys_planetary_pos));
    TrajectoryLayer layer;
    layer.update(settings, ephemeris, s.site);
    DrawingSetup d(200.0);
    TrajectoryDrawStyle style = ScreenTrajectoryStyle(d.colours);
    TrajectoryPointTable table;
    int drawn = 0;
    for (auto _ : state) {
        DrawSurface surface(d.image, 15.0f, 15.0f);
        LayerContext c{surface, d.view, ViewProjection(d.view, vur::SkyRefraction{}), d.colours, nullptr};
        layer.draw(c, ScreenPageProjection(d.view), style, &table);
        drawn = table.count;
    }
    state.counters["recorded"] = drawn;
}
BENCHMARK(BM_TrajectoryRedraw_10000Points)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The analemma at a new instant each time (a day later), one point a day (365 points).
void BM_AnalemmaPoints_NewInstant(benchmark::State &state)
{
    ChartSetup s;
    const TheoryEphemeris ephemeris = TheoryEphemeris::of(s.solsys, s.params.get(IntKey::Solsys_planetary_pos));
    AnalemmaLayer layer;
    for (auto _ : state) {
        s.instant.Date.Day = s.instant.Date.Day == 15 ? 16 : 15;
        layer.update(s.instant, s.site, float(10 * kDeg), ephemeris);
    }
    state.counters["points"] = double(layer.points().size());
}
BENCHMARK(BM_AnalemmaPoints_NewInstant)->Unit(benchmark::kMillisecond);

// Its redraw: 365 points projected, the closed curve of 3,650 pieces and the marks.
void BM_AnalemmaRedraw(benchmark::State &state)
{
    ChartSetup s;
    const TheoryEphemeris ephemeris = TheoryEphemeris::of(s.solsys, s.params.get(IntKey::Solsys_planetary_pos));
    AnalemmaLayer layer;
    DrawingSetup d(10.0);
    d.view.CentreRA = float(s.instant.SiderealTime);
    d.view.CentreDE = float(10 * kDeg);
    d.view.Scale = 1920 * 15.0f / 2;
    layer.update(s.instant, s.site, d.view.LargerField, ephemeris);
    AnalemmaPointTable table;
    for (auto _ : state) {
        DrawSurface surface(d.image, 15.0f, 15.0f);
        LayerContext c{surface, d.view, ViewProjection(d.view, vur::SkyRefraction{}), d.colours, nullptr};
        layer.draw(c, ScreenPageProjection(d.view), AnalemmaDrawStyle(), table);
    }
    state.counters["points"] = table.count;
}
BENCHMARK(BM_AnalemmaRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

// The identification of a clicked point over the whole-sky chart without magnitude limit
// (every star of the catalogue above the horizon): Arg 0 the chart objects alone, Arg 1 with
// 4,096 asterisms, 3,000 trajectory points and 2,000 artificial satellites switched on.
void BM_PickObjectAt_WholeSky(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Map_field, 0);
    s.params.set(IntKey::Auto_DS_filter, 0);
    s.params.set(StrKey::Automag_star, QStringLiteral("30,30,30,30,30,30,30,30,30,30,30,30,30,30"));
    s.engine.viewController().UpdateHorizonCentre(0.0, 90 * kDeg);
    for (IntKey k : {IntKey::Field_x_d, IntKey::Field_y_d})
        s.params.set(k, 180);
    s.engine.ValidateView();
    s.engine.viewController().SetProjectionScale(19200.0f, 14400.0f);
    s.engine.ComputeChart(0, 1);
    VurSkyTransforms sky;
    ObjectPicker picker(sky);
    PickSources sources;
    sources.chartObjects = &s.engine.buffers().ChartObjects;
    sources.bodies = &s.solsys.positions();
    AsterismTable asterisms;
    TrajectoryPointTable trajectory;
    SatellitePositionTable satellites;
    PickSettings settings;
    if (state.range(0) == 1) {
        for (int i = 0; i < AsterismTable::Capacity; ++i) {
            Asterism a;
            a.RightAscension = i * 0.0015;
            a.Declination = (i % 160 - 80) * kDeg;
            asterisms.entries.push_back(a);
        }
        trajectory.count = TrajectoryPointTable::Capacity;
        for (int i = 0; i < TrajectoryPointTable::Capacity; ++i) {
            trajectory.entries[std::size_t(i)].X = float(i % 100) / 50.0f - 1.0f;
            trajectory.entries[std::size_t(i)].Y = float(i / 100) / 15.0f - 1.0f;
        }
        for (int i = 0; i < 2000; ++i) {
            SatellitePosition p;
            p.RA = i * 0.0031;
            p.DE = (i % 140 - 70) * kDeg;
            satellites.entries.push_back(p);
        }
        sources.asterisms = &asterisms;
        sources.trajectoryPoints = &trajectory;
        sources.artificialSatellites = &satellites;
        settings.Display_asterisms = 1;
        settings.Display_artificial_satellites = 1;
    }
    const ChartView &v = s.engine.view();
    // A point half way to the horizon, where the stars are dense.
    const float x = v.ScreenCentreX + 0.37f * v.Scale, y = v.ScreenCentreY - 0.21f * v.Scale;
    int found = 0;
    for (auto _ : state)
        found += picker.PickObjectAt(x, y, v, sources, settings, PickFilter{}) ? 1 : 0;
    benchmark::DoNotOptimize(found);
    reportCounts(state, s);
}
BENCHMARK(BM_PickObjectAt_WholeSky)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The cursor read-out's sky conversion and text on a mouse move (before the widget update).
void BM_MouseMoveReadout(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Map_field, 1);
    for (IntKey k : {IntKey::Field_x_d, IntKey::Field_y_d})
        s.params.set(k, 60);
    s.engine.ValidateView();
    s.engine.viewController().SetProjectionScale(19200.0f, 14400.0f);
    const ChartView &v = s.engine.view();
    float x = 5000.0f;
    for (auto _ : state) {
        x = x > 15000.0f ? 5000.0f : x + 15.0f;
        const PointerPlane p = PlaneOfPointer(v, x, 7000.0);
        benchmark::DoNotOptimize(EquatorialReadout(SkyOfPlane(p, v), std::min(v.FieldWidth, v.FieldHeight)));
    }
}
BENCHMARK(BM_MouseMoveReadout)->Unit(benchmark::kMicrosecond);

// The same read-out as the program gives it: the place of what is drawn under the pointer,
// the chart's refraction undone (argument: the refraction option).
void BM_MouseMoveReadoutTrueSky(benchmark::State &state)
{
    ChartSetup s;
    s.params.set(IntKey::Map_field, 1);
    s.params.set(IntKey::Refraction_used, std::int16_t(state.range(0)));
    s.site.Latitude = 0.85;
    s.instant.SiderealTime = 1.2;
    for (IntKey k : {IntKey::Field_x_d, IntKey::Field_y_d})
        s.params.set(k, 60);
    s.engine.ValidateView();
    s.engine.viewController().SetProjectionScale(19200.0f, 14400.0f);
    // The pointer reads the chart as drawn: its computation's refraction.
    s.engine.ComputeChart(0, 1);
    const ChartView &v = s.engine.view();
    const vur::SkyRefraction &refraction = s.engine.drawnRefraction();
    state.counters["refracted"] = refraction.on ? 1 : 0;
    float x = 5000.0f;
    for (auto _ : state) {
        x = x > 15000.0f ? 5000.0f : x + 15.0f;
        const PointerPlane p = PlaneOfPointer(v, x, 7000.0);
        benchmark::DoNotOptimize(
            EquatorialReadout(TrueSkyOfPlane(p, v, refraction), std::min(v.FieldWidth, v.FieldHeight)));
    }
}
BENCHMARK(BM_MouseMoveReadoutTrueSky)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
