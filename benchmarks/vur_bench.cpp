// Speed of the computation library's hot paths: the chart projection per star, the
// precession of one position, and one full Sun-Moon-planets computation.
#include "vur/projection.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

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
    const std::string path = (std::filesystem::temp_directory_path() / "qor_vur_bench.b98").string();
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

} // namespace
