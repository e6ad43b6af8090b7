// The almanac's computations on the real theory file (QOR_DATA_DIR/vur.b98): the largest
// ephemeris table (ten bodies, an asteroid and a comet, 1,000 daily rows), its first slice,
// its text file, a Moon-phase month and a month of planet positions (computed and drawn).
#include "core/uitexts.h"
#include "planning/ephemeris/ephemerisjob.h"
#include "planning/moon/moonmonth.h"
#include "planning/ephemeris/planetpositions.h"
#include "planning/ephemeris/sharedrisetransitset.h"
#include "vur/nighttimes.h"
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"
#include "benchmarks/referenceloop.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <cstdlib>
#include <ctime>

using namespace qor::planning;

namespace {

QString theoryPath()
{
    const char *dir = std::getenv("QOR_DATA_DIR");
    return QString::fromLocal8Bit(dir ? dir : "build/bin/catalog") + QStringLiteral("/vur.b98");
}

EphemerisRequest largestRequest()
{
    EphemerisRequest r;
    r.ticked.fill(true);
    EphemerisElementBody ceres;
    ceres.elements.MeanAnomaly = 60.07881;
    ceres.elements.SemiMajorAxis = 2.7660961;
    ceres.elements.Eccentricity = 0.0785011;
    ceres.elements.ArgumentOfPerihelion = 73.42179;
    ceres.elements.AscendingNode = 80.25497;
    ceres.elements.Inclination = 10.58688;
    ceres.elements.Epoch = 2460200.5;
    ceres.h = 3.33f;
    ceres.g = 0.12f;
    ceres.name = QStringLiteral("(1) Ceres");
    r.asteroid = ceres;
    EphemerisElementBody comet = ceres;
    comet.isAsteroid = 0;
    comet.elements = {};
    comet.elements.PerihelionDistance = 1.2;
    comet.elements.Eccentricity = 0.9;
    comet.elements.Inclination = 40;
    comet.elements.PerihelionTime = 2460500.5;
    r.comet = comet;
    r.site.Latitude = 0.8527;
    r.site.Longitude = -0.041;
    r.site.TimeZone = 1;
    r.theoryPath = theoryPath();
    r.firstJd = 2378496.5;
    r.lastJd = 2524593.5;
    r.firstText = QStringLiteral("2460310.5");
    r.lastText = QStringLiteral("2461309.5");
    r.stepText = QStringLiteral("1");
    r.stepUnit = 3;
    r.readNumber = [](const QString &t, double &v) {
        bool ok = false;
        v = t.toDouble(&ok);
        return ok;
    };
    return r;
}

void LargestTable(benchmark::State &state)
{
    for (auto _ : state) {
        EphemerisJob job(largestRequest());
        job.runAll();
        benchmark::DoNotOptimize(job.rowsDone());
        if (job.rowsDone() != 12000)
            state.SkipWithError("not 12,000 rows: is QOR_DATA_DIR set?");
    }
}
BENCHMARK(LargestTable)->Unit(benchmark::kMillisecond)->Iterations(2);

// The thread's CPU time, ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The first slice (what the window shows first) and the longest slice of a whole run, in wall
// time (what the user waits, preemption by other programs included) and in CPU time.
void SlicesOfTheLargestTable(benchmark::State &state)
{
    double longest = 0, first = 0, longestCpu = 0;
    // The program has read the theory file at start (the chart draws the planets from it).
    std::shared_ptr<const vur::theory::TheoryData> data;
    vur::theory::loadCached(theoryPath().toStdString(), data);
    for (auto _ : state) {
        EphemerisJob job(largestRequest());
        bool firstSlice = true;
        for (;;) {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = threadCpuMs();
            const bool done = job.runSlice(std::chrono::milliseconds(15));
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            longestCpu = std::max(longestCpu, threadCpuMs() - c0);
            if (firstSlice)
                first = ms;
            firstSlice = false;
            longest = std::max(longest, ms);
            if (done)
                break;
        }
    }
    state.counters["first_slice_ms"] = first;
    state.counters["longest_slice_ms"] = longest;
    state.counters["longest_slice_cpu_ms"] = longestCpu;
}
BENCHMARK(SlicesOfTheLargestTable)->Unit(benchmark::kMillisecond)->Iterations(1);

void TextOfTheLargestTable(benchmark::State &state)
{
    EphemerisJob job(largestRequest());
    job.runAll();
    const EphemerisTable table = job.table();
    for (auto _ : state)
        benchmark::DoNotOptimize(EphemerisText(table));
}
BENCHMARK(TextOfTheLargestTable)->Unit(benchmark::kMillisecond);

void MoonMonthFull(benchmark::State &state)
{
    const QByteArray theory = QFile::encodeName(theoryPath());
    qor::core::UiTexts texts;
    MoonMonthInputs in;
    in.month = 2;
    in.year = 2024;
    in.site.Latitude = 0.8527;
    in.site.Longitude = -0.041;
    in.site.TimeZone = 1;
    in.illumination = [&theory](double jd, float &pct, std::int16_t &waxing) {
        return vur::GetMoonIllumination(theory.constData(), jd, pct, waxing);
    };
    // As the program wires it: the Moon's events of the month from shared hourly samples.
    std::shared_ptr<SharedRiseTransitSet> moonEvents;
    in.moonRiseTransitSet = [&](double jd, double &r, double &t, double &s) {
        const SampledEvents e = moonEvents->events(9, jd);
        r = e.rise;
        t = e.transit;
        s = e.set;
        return e.status;
    };
    // Argument 0: every strip a whole day (48 steps, the most work); 1: the Sun's nights from the
    // library, as the program wires them.
    if (state.range(0) == 0) {
        in.nightTimes = [](double, double &, double &) { return std::int16_t(-1); };
    } else {
        in.nightTimes = [&](double jd, double &rise, double &set) {
            std::int16_t status = 0;
            double transit = 0;
            vur::ComputeNightTimes(0, jd, in.site, theory.constData(), status, rise, transit, set);
            return status;
        };
    }
    in.moonJ2000 = [&theory](double jd, double &ra, double &de) {
        double r[10], d[10], p[10], di[10], m[10], ds[10];
        std::int16_t e = 0;
        if (vur::EphemerisBdLEquatorial(1, 0, 0, -1, jd, theory.constData(), 1, r, d, p, di, m, ds, e) < 0)
            return false;
        ra = r[9];
        de = d[9];
        return true;
    };
    for (auto _ : state) {
        moonEvents = MoonEventsOfAMonth(theory, in.site, 1);
        benchmark::DoNotOptimize(ComputeMoonMonth(in, texts));
    }
}
BENCHMARK(MoonMonthFull)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A planet-positions month at the middle of the night, every body and seven dates, drawn on
// the expanded window's picture (11375 x 5775 twips).
void PlanetPositionsMonthDrawn(benchmark::State &state)
{
    PlanetPositionsInputs in;
    in.site.Latitude = 0.8527;
    in.site.Longitude = -0.041;
    in.site.TimeZone = 1;
    const QByteArray path = QFile::encodeName(theoryPath());
    in.places = [path](double jd, int body, bool ofDate, double *ra, double *de, double *distance) {
        double ph[10], di[10], mg[10];
        std::int16_t e = 0;
        return vur::EphemerisBdLEquatorial(1, 2378496.5, 2524593.5, std::int16_t(body), jd, path.constData(), ofDate ? 0 : 1, ra,
                                           de, ph, di, mg, distance, e)
               == 0;
    };
    in.options.month = 3;
    in.options.year = 2024;
    in.options.night = 1;
    in.options.sevenPositions = true;
    in.options.selected.fill(true);
    QImage image(758, 385, QImage::Format_RGB32);
    PlanetPositionsPicture picture;
    for (int b = 0; b < 10; ++b)
        picture.names[std::size_t(b)] = QStringLiteral("Body");
    picture.utText = QStringLiteral("TU");
    for (auto _ : state) {
        const PlanetPositionsMonth month = ComputePlanetPositions(in);
        qor::chart::DrawSurface surface(image, 15, 15);
        DrawPlanetPositions(surface, month, in.options, PlanetPositionDefaultColours(), picture);
        benchmark::DoNotOptimize(month.marks.size());
    }
}
BENCHMARK(PlanetPositionsMonthDrawn)->Unit(benchmark::kMillisecond);

} // namespace

// The planet-positions drawing measures texts: a (offscreen) GUI application first.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
