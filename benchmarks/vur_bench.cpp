// Speed of the computation library's hot paths: the chart projection per star, the
// precession of one position, one full Sun-Moon-planets computation, and the
// solar-system helpers (rise/transit/set, orbit-view theory, orbits, satellites).
#include "vur/projection.h"
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Stars {
    std::vector<double> ra, dec, unit;
    explicit Stars(std::size_t n)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> a(0.0, 2 * Pi), z(-1.0, 1.0);
        for (std::size_t i = 0; i < n; ++i) {
            const double r = a(rng), d = std::asin(z(rng));
            ra.push_back(r);
            dec.push_back(d);
            unit.push_back(std::cos(d) * std::cos(r));
            unit.push_back(std::cos(d) * std::sin(r));
            unit.push_back(std::sin(d));
        }
    }
};

const Stars &stars()
{
    static const Stars s(120000);
    return s;
}

// The flat function, building the projection for every star.
void BM_Equa2XY(benchmark::State &state)
{
    const Stars &s = stars();
    std::size_t i = 0;
    for (auto _ : state) {
        double x = 0, y = 0;
        vur::Equa2XY(s.ra[i], s.dec[i], 1.2, 0.4, 0.8, 0.3, 1, x, y);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        if (++i == s.ra.size())
            i = 0;
    }
}
BENCHMARK(BM_Equa2XY);

// The per-chart form from right ascension and declination.
void BM_ChartProjection_RaDec(benchmark::State &state)
{
    const Stars &s = stars();
    const vur::ChartProjection p(1.2, 0.4, 0.8, 0.3, 1);
    std::size_t i = 0;
    for (auto _ : state) {
        double x = 0, y = 0;
        p.project(s.ra[i], s.dec[i], &x, &y);
        benchmark::DoNotOptimize(x);
        benchmark::DoNotOptimize(y);
        if (++i == s.ra.size())
            i = 0;
    }
}
BENCHMARK(BM_ChartProjection_RaDec);

// The per-chart form over 120,000 stars held as unit vectors: one chart's star loop.
void BM_ChartProjection_120000Unit(benchmark::State &state)
{
    const Stars &s = stars();
    std::vector<double> out(2 * s.ra.size());
    for (auto _ : state) {
        const vur::ChartProjection p(1.2, 0.4, 0.8, 0.3, 1);
        for (std::size_t i = 0; i < s.ra.size(); ++i)
            p.projectUnit(&s.unit[3 * i], &out[2 * i], &out[2 * i + 1]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(s.ra.size()));
}
BENCHMARK(BM_ChartProjection_120000Unit)->Unit(benchmark::kMicrosecond);

// One position, the matrix of the date already known (the usual case: one chart date).
void BM_Precession(benchmark::State &state)
{
    double ra = 1.0;
    for (auto _ : state) {
        double r = 0, d = 0;
        vur::Precession(2460676.5, 1, ra, 0.3, r, d);
        benchmark::DoNotOptimize(r);
        ra += 1e-9;
    }
}
BENCHMARK(BM_Precession);

// A new date each time: the IAU 2006/2000A matrix itself.
void BM_Precession_NewDate(benchmark::State &state)
{
    double jd = 2460676.5;
    for (auto _ : state) {
        double r = 0, d = 0;
        vur::Precession(jd, 1, 1.0, 0.3, r, d);
        benchmark::DoNotOptimize(r);
        jd += 0.001;
    }
}
BENCHMARK(BM_Precession_NewDate);

// All ten bodies, apparent places of date, from a theory file in the temporary folder.
void BM_EphemerisBdLEquatorial(benchmark::State &state)
{
    const std::string path = (std::filesystem::temp_directory_path() / ("qor_vur_bench_" + std::to_string(::getpid()) + ".b98")).string();
    std::string error;
    if (!vur::theory::writeTheoryFile(path, 2460600.5, 2460800.5, 0, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double ra[10], dec[10], phase[10], diameter[10], magnitude[10], distance[10];
    double jd = 2460676.5;
    for (auto _ : state) {
        std::int16_t err = 0;
        vur::EphemerisBdLEquatorial(1, 0, 0, -1, jd, path.c_str(), 0, ra, dec, phase, diameter, magnitude, distance,
                                    err);
        benchmark::DoNotOptimize(ra[9]);
        jd += 1e-4;
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_EphemerisBdLEquatorial)->Unit(benchmark::kMicrosecond);

// A theory file in the temporary folder for the solar-system benchmarks, one per run (its name
// carries the process, so that two runs side by side keep their own), removed when it ends.
struct RunTheoryFile {
    std::string path;
    ~RunTheoryFile()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

const std::string &benchTheoryFile()
{
    static const RunTheoryFile file{[] {
        const std::string p =
            (std::filesystem::temp_directory_path() / ("qor_vur_bench_solsys_" + std::to_string(::getpid()) + ".b98"))
                .string();
        std::string error;
        vur::theory::writeTheoryFile(p, 2460600.5, 2460800.5, 0, &error);
        return p;
    }()};
    return file.path;
}

// One body-day of rise, transit and set (J2000 mode, refraction on): 25 hourly and up
// to 3 x 61 minute samples.
void BM_SampleRiseTransitSet(benchmark::State &state)
{
    const std::string &path = benchTheoryFile();
    vur::ObserverSite site;
    site.Latitude = 48.85 * Pi / 180;
    site.Longitude = -2.35 * Pi / 180;
    site.TimeZone = 1.0;
    double jd = 2460650.5;
    std::int16_t body = 0;
    for (auto _ : state) {
        std::int16_t status = 0;
        double rise, transit, set;
        vur::SampleRiseTransitSet(body, jd, path.c_str(), 1, site, status, rise, transit, set);
        benchmark::DoNotOptimize(rise);
        body = static_cast<std::int16_t>((body + 1) % 10);
        if (body == 0)
            jd += 1.0;
        if (jd > 2460780.5)
            jd = 2460650.5;
    }
}
BENCHMARK(BM_SampleRiseTransitSet)->Unit(benchmark::kMillisecond);

// The Moon's age at the chart instant: two Moon places for each day of the month.
void BM_ComputeMoonAge(benchmark::State &state)
{
    const std::string &path = benchTheoryFile();
    double jd = 2460650.3;
    for (auto _ : state) {
        benchmark::DoNotOptimize(vur::ComputeMoonAge(path.c_str(), jd));
        jd += 0.01;
    }
}
BENCHMARK(BM_ComputeMoonAge)->Unit(benchmark::kMicrosecond);

// One orbit-view computation's planet calls: 10 positions and 9 x 50 orbit samples
// (up to one Pluto period ahead), with the data folder's vur.b98 (1800-2200) as the
// fast form: QOR_DATA_DIR names the folder.
void BM_P1901_OrbitView460(benchmark::State &state)
{
    const char *folder = std::getenv("QOR_DATA_DIR");
    const std::string path = folder ? std::string(folder) + "/vur.b98" : std::string();
    if (vur::InitP1901(path.c_str()) != 0) {
        state.SkipWithError("QOR_DATA_DIR holds no vur.b98");
        return;
    }
    static constexpr double periods[10] = {0, 0.240852, 0.615211, 1.00004, 1.880932, 11.863075, 29.471362, 84.039492, 164.79246, 246.77027};
    double jd = 2460700.5;
    for (auto _ : state) {
        vur::InitP1901();
        double b, l, r, sum = 0;
        for (int body = 0; body < 10; ++body) {
            vur::HelioCoordinatesP1901(static_cast<std::int16_t>(body), jd - vur::P1901Origin, b, l, r);
            sum += r;
        }
        for (int p = 1; p <= 9; ++p) {
            const double step = periods[p] * 365.242191 / 50;
            double t = jd - vur::P1901Origin;
            for (int k = 1; k <= 50; ++k) {
                t += step;
                vur::HelioCoordinatesP1901(static_cast<std::int16_t>(p), t, b, l, r);
                sum += r;
            }
        }
        benchmark::DoNotOptimize(sum);
        jd += 1.0;
    }
}
BENCHMARK(BM_P1901_OrbitView460)->Unit(benchmark::kMicrosecond);

// One planet position from the full VSOP87 series (the orbit view without the fast form).
void BM_P1901_FullSeries(benchmark::State &state)
{
    vur::InitP1901("");
    double jd = 2460700.5;
    for (auto _ : state) {
        double b, l, r;
        vur::HelioCoordinatesP1901(5, jd - vur::P1901Origin, b, l, r);
        benchmark::DoNotOptimize(r);
        jd += 0.5;
    }
}
BENCHMARK(BM_P1901_FullSeries)->Unit(benchmark::kMicrosecond);

// One comet position (universal variables) on a near-parabolic orbit.
void BM_CometAsteroidEcliRect(benchmark::State &state)
{
    vur::OrbitalElements el;
    el.PerihelionDistance = 0.9;
    el.Eccentricity = 0.999;
    el.ArgumentOfPerihelion = 12.0;
    el.AscendingNode = 80.0;
    el.Inclination = 120.0;
    el.PerihelionTime = 2460700.5;
    double jd = 2460500.5;
    for (auto _ : state) {
        double x, y, z, nu;
        vur::CometAsteroidEcliRect(0, jd, el, x, y, z, nu);
        benchmark::DoNotOptimize(x);
        jd += 0.7;
    }
}
BENCHMARK(BM_CometAsteroidEcliRect);

// The satellites of one planet (Saturn: eight).
void BM_SatellitePositionsIMCCE(benchmark::State &state)
{
    vur::DateRecord date;
    date.Year = 2010;
    double ra[8], dec[8];
    for (auto _ : state) {
        std::int16_t error = 0;
        vur::SatellitePositionsIMCCE(date, 2, ra, dec, error);
        benchmark::DoNotOptimize(ra[0]);
        date.Second += 1.0;
    }
}
BENCHMARK(BM_SatellitePositionsIMCCE)->Unit(benchmark::kMicrosecond);

} // namespace
