// Speed of the USNO-A2.0 reader on the chart, one core, warm page cache:
//
//   UsnoAField2Deg     a 2 x 2 degree field on the edge of zones 0825 and 0900 (declination
//                      0, right ascension 100) read and computed into the object buffer,
//                      every star within the limit (magnitude 30): the widest field the
//                      chart draws the catalogue in, at the catalogue's density
//   UsnoAField2DegMag16 the same field at a limit of magnitude 16
//   UsnoAField1Deg     a 1 x 0.75 degree field of the same zones
//
// The two zone files are written by the benchmark (once, kept between runs) in the layout
// of the CD-ROMs, 22 million records each (526 million stars in 24 zones), right ascensions
// spread evenly, south-polar distances and magnitudes at random: 264 MB a zone, in
// $QOR_BENCH_DIR, else /var/tmp/qor_bench_usnoa (a disc, not memory).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "vur/computeobjects_internal.h"
#include "vur/publishedstars.h"
#include "vur/usnoa.h"
#include "benchmarks/referenceloop.h"

namespace {

constexpr double Deg = M_PI / 180.0;
constexpr std::uint32_t RecordsPerZone = 22000000;

void putBig(unsigned char *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

bool writeZone(const std::string &folder, int zone)
{
    char name[64];
    std::snprintf(name, sizeof name, "/zone%04d.", zone);
    const std::string cat = folder + name + "cat", acc = folder + name + "acc";
    struct stat st {};
    if (::stat(cat.c_str(), &st) == 0 && st.st_size == std::int64_t(RecordsPerZone) * 12 &&
        ::stat(acc.c_str(), &st) == 0)
        return true;
    std::FILE *f = std::fopen(cat.c_str(), "wb");
    if (!f)
        return false;
    std::mt19937 rng(std::uint32_t(zone));
    std::uniform_int_distribution<std::uint32_t> spd(std::uint32_t(zone * 36000), std::uint32_t(zone * 36000 + 2700000 - 1));
    std::uniform_int_distribution<int> mag(120, 210), field(1, 900);
    const double step = 129600000.0 / RecordsPerZone;  // 0.01" of right ascension a record
    std::vector<unsigned char> chunk(1 << 20);
    std::size_t used = 0;
    std::uint32_t counts[96] = {};
    for (std::uint32_t i = 0; i < RecordsPerZone; ++i) {
        const auto ra = std::uint32_t(i * step);
        ++counts[std::min(95u, ra / 1350000u)];
        unsigned char *p = chunk.data() + used;
        putBig(p, ra);
        putBig(p + 4, spd(rng));
        putBig(p + 8, std::uint32_t(field(rng) * 1000000 + mag(rng) * 1000 + mag(rng)));
        used += 12;
        if (used + 12 > chunk.size()) {
            std::fwrite(chunk.data(), 1, used, f);
            used = 0;
        }
    }
    std::fwrite(chunk.data(), 1, used, f);
    std::fclose(f);
    std::FILE *a = std::fopen(acc.c_str(), "w");
    if (!a)
        return false;
    std::uint32_t first = 1;
    for (int q = 0; q < 96; ++q) {
        std::fprintf(a, "%5.2f%12u%12u\n", q * 0.25, first, counts[q]);
        first += counts[q];
    }
    std::fclose(a);
    return true;
}

const std::string &zoneFolder()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    const char *d = std::getenv("QOR_BENCH_DIR");
    folder = std::string(d ? d : "/var/tmp") + "/qor_bench_usnoa";
    ::mkdir(folder.c_str(), 0755);
    // The field on declination 0 touches zone 0825 (-7.5 .. 0) and zone 0900 (0 .. +7.5).
    if (!writeZone(folder, 825) || !writeZone(folder, 900))
        folder.clear();
    return folder;
}

void field(benchmark::State &state, double fieldDeg, double aspectY, float limit)
{
    const std::string &folder = zoneFolder();
    if (folder.empty()) {
        state.SkipWithError("cannot write the zone files");
        return;
    }
    vur::ChartRequest r;
    r.Usnoa_path = folder;
    r.CentreRA = float(100.0 * Deg);
    r.CentreDE = 0.0f;
    r.Field = float(fieldDeg * Deg);
    r.AspectX = 1.0f;
    r.AspectY = float(aspectY);
    r.FieldOnly = 1;
    r.Staradv_usnoinms = 1;
    vur::ObserverSite site;
    site.Latitude = 48.85 * Deg;
    vur::detail::ChartFrame frame;
    vur::detail::setUpFrame(frame, r, 1.2, 2026.04, site);
    std::vector<vur::ChartObject> objects(192000);
    std::int32_t count = 0;
    bool full = false;
    std::string detail;
    for (auto _ : state) {
        count = 0;
        vur::detail::StarOutput out{objects.data(), std::int32_t(objects.size()), count, full};
        if (vur::detail::writeUsnoAStars(frame, r, limit, out, detail) != 0)
            state.SkipWithError("read error");
        benchmark::DoNotOptimize(objects.data());
    }
    state.counters["stars"] = double(count);
}

void UsnoAField2Deg(benchmark::State &state) { field(state, 2.0, 1.0, 30.0f); }
void UsnoAField2DegMag16(benchmark::State &state) { field(state, 2.0, 1.0, 16.0f); }
void UsnoAField1Deg(benchmark::State &state) { field(state, 1.0, 0.75, 30.0f); }

} // namespace

BENCHMARK(UsnoAField2Deg)->Unit(benchmark::kMillisecond);
BENCHMARK(UsnoAField2DegMag16)->Unit(benchmark::kMillisecond);
BENCHMARK(UsnoAField1Deg)->Unit(benchmark::kMillisecond);
