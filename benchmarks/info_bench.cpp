// Speed of the object information on the real data folder (QOR_DATA_DIR, else
// ../bin/catalog beside this program), one core, warm.
//
//   BuildSao, BuildHipparcos, BuildNgc   BuildObjectInformation of Betelgeuse (SAO and
//                     HIP) and M 42, with the real look-ups and no script
//   UpdateHorizontal  UpdateObjectHorizontalCoordinates
//   InfoDeepSky       the nearest-object look-up by zone
//   DeepSkyLinear     the same question answered by a scan of every record
//   RiseSet           one star's rise, transit and set
//   HistogramSao      MagHistogramSAO over the whole sky
//   HistogramBareLoop one dot product and a bin per SAO star, no function around it
#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "info/buildobjectinfo.h"
#include "vur/catalogstore.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

namespace {

// Times the building and refreshing of an object's information, the sky look-ups, the rise and set
// calculation and the magnitude histogram. World sets up the process-wide catalogue store and the
// services once, and each benchmark calls World::get() before its loop, so the loading of settings
// stays out of the figures. DeepSkyLinear and HistogramBareLoop go straight through the records of
// the NGC and Hipparcos files, as plain loops to compare the library calls with.
constexpr double Deg = M_PI / 180.0;
constexpr double Hour = M_PI / 12.0;

// The environment variable wins whenever it is set, even to an empty string. Otherwise the path
// starts from the running program's own link, not from the current folder.
std::string dataFolder()
{
    if (const char *d = std::getenv("QOR_DATA_DIR"))
        return d;
    char exe[PATH_MAX] = {};
    // readlink adds no terminating null, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string p = n > 0 ? std::string(exe, std::size_t(n)) : std::string(".");
    // Cuts the program's name: /a/b/info_bench becomes /a/b. The fallback "." holds no slash, so
    // find_last_of gives npos and the whole string is kept.
    p = p.substr(0, p.find_last_of('/'));
    return p + "/../bin/catalog";
}

// The services hold pointers to the other members, so a World must not be copied or moved; the
// single static one in get() stays in place.
struct World {
    qor::core::UiTexts texts;
    qor::core::ParamStore settings;
    qor::info::InfoLibrary library;
    qor::info::InfoServices services;

    World()
    {
        vur::catalog::CatalogueStore &store = vur::catalog::libraryStore();
        store.setFolder(dataFolder());
        store.hasLastProjection = true;
        // 2024.04 agrees with the date set below, 15 January 2024. It must be set before the
        // refraction, which is computed from it.
        store.lastEpoch = 2024.04;
        vur::ObserverSite site;
        site.Latitude = 48.85 * Deg;
        store.lastRefraction = vur::ChartSkyRefraction(1.5, store.lastEpoch, site, false);
        services.settings = &settings;
        services.texts = &texts;
        services.library = &library;
        services.instant.Date.Day = 15;
        services.instant.Date.Month = 1;
        services.instant.Date.Year = 2024;
        services.instant.Date.Hour = 21;
        services.site.Latitude = 48.85 * Deg;
        services.site.Longitude = -2.35 * Deg;
        // Needs the date and the site, so it comes after both are filled.
        services.instant.SiderealTime = vur::SideralTime(services.instant.Date, services.site);
    }
    static World &get()
    {
        // Built on the first call, which the benchmarks make before their timed loops.
        static World w;
        return w;
    }
};

vur::ChartObject object(std::int16_t catalogue, const char *designation, double ra, double dec)
{
    vur::ChartObject o;
    o.Catalogue = catalogue;
    // Catalogue 6 is the one used for M 42 here; the other objects passed in are stars.
    o.Kind = catalogue == 6 ? vur::ObjectKind::ClusterWithNebula : vur::ObjectKind::Star;
    o.RightAscension = ra;
    o.Declination = dec;
    o.Magnitude = 0.5f;
    // strncpy pads a shorter designation with zeros, and the bound keeps a longer one off the last
    // byte.
    std::strncpy(o.Designation, designation, sizeof o.Designation - 1);
    return o;
}

// The divisors are written as doubles because 55 / 60 in integers would be 0. The right ascension
// comes to 5.9195 hours, or 88.79 degrees.
const double kBetelRA = (5 + 55 / 60.0 + 10.3 / 3600) * Hour, kBetelDE = (7 + 24 / 60.0 + 25 / 3600.0) * Deg;
const double kM42RA = (5 + 35 / 60.0 + 17.3 / 3600) * Hour, kM42DE = -(5 + 23 / 60.0 + 28 / 3600.0) * Deg;

void build(benchmark::State &state, const vur::ChartObject &o)
{
    World &w = World::get();
    for (auto _ : state)
        benchmark::DoNotOptimize(qor::info::BuildObjectInformation(o, w.services));
}

void BuildSao(benchmark::State &state)
{
    build(state, object(1, "SAO 113271", kBetelRA, kBetelDE));
}
void BuildHipparcos(benchmark::State &state)
{
    build(state, object(17, "27989", kBetelRA, kBetelDE));
}
void BuildNgc(benchmark::State &state)
{
    build(state, object(6, "NGC 1976", kM42RA, kM42DE));
}

void UpdateHorizontal(benchmark::State &state)
{
    World &w = World::get();
    const vur::ChartObject o = object(1, "SAO 113271", kBetelRA, kBetelDE);
    // Built once outside the loop, because the update works on an information record that already
    // exists.
    qor::info::ObjectInfo info = qor::info::BuildObjectInformation(o, w.services);
    for (auto _ : state) {
        qor::info::UpdateObjectHorizontalCoordinates(o, w.services, info);
        benchmark::DoNotOptimize(info.txtInfoAz);
    }
}

void InfoDeepSky(benchmark::State &state)
{
    // Called for its side effect: it gives the store its data folder.
    World::get();
    std::int16_t m, u, c, i;
    float a, b;
    char d[21];
    std::int32_t e;
    for (auto _ : state)
        benchmark::DoNotOptimize(vur::InfoDeepSky(float(kM42RA), float(kM42DE), m, u, c, a, b, i, d, e));
}

void DeepSkyLinear(benchmark::State &state)
{
    World::get();
    std::string why;
    const auto *ngc = vur::catalog::libraryStore().ngc(&why);
    // The target as a unit vector, so that one dot product with a record's vector gives the cosine
    // of the angle between them.
    const double v[3] = {std::cos(kM42DE) * std::cos(kM42RA), std::cos(kM42DE) * std::sin(kM42RA), std::sin(kM42DE)};
    for (auto _ : state) {
        std::int32_t best = -1;
        // Pi / 10800 is one arcminute, so the starting value is also the search radius, and best
        // stays -1 when nothing lies within it. The sum is kept in double because 1 - cos(1') is
        // only 4.2e-8, less than a float's step just below 1.
        double bestCos = std::cos(M_PI / 10800.0);
        const auto *r = ngc->file->records();
        for (std::uint32_t k = 0; k < ngc->file->count(); ++k) {
            const double c = r[k].x * v[0] + r[k].y * v[1] + r[k].z * v[2];
            // A larger cosine means a smaller angle, so no arc cosine is needed. On a tie the
            // later record wins.
            if (c >= bestCos) {
                bestCos = c;
                best = std::int32_t(k);
            }
        }
        benchmark::DoNotOptimize(best);
    }
}

void RiseSet(benchmark::State &state)
{
    World &w = World::get();
    vur::DateRecord day = w.services.instant.Date;
    // Changes a copy; the shared instant keeps its 21 hours for the other benchmarks.
    day.Hour = 0;
    // A star keeps the same place, so the three positions are equal.
    const double ra[3] = {kBetelRA, kBetelRA, kBetelRA}, de[3] = {kBetelDE, kBetelDE, kBetelDE};
    double r, t, s;
    for (auto _ : state)
        benchmark::DoNotOptimize(vur::RiseSet(-1, w.services.site, day, ra, de, r, t, s));
}

void HistogramSao(benchmark::State &state)
{
    World::get();
    std::vector<std::int32_t> bins(136);
    std::int32_t error = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(vur::MagHistogramSAO(0, -90.0, bins.data(), error));
}

void HistogramBareLoop(benchmark::State &state)
{
    World::get();
    std::string why;
    const auto *hip = vur::catalog::libraryStore().hipparcos(&why);
    std::vector<std::int32_t> bins(136);
    // The axis is slightly shorter than 1, so its product with a unit vector stays above -1 and
    // the limit turns no star away: the whole sky is counted, yet the test is still paid for.
    const float zx = 0.1f, zy = 0.5f, zz = 0.86f, limit = -1.0f;
    for (auto _ : state) {
        const auto *r = hip->file->records();
        for (std::uint32_t i = 0; i < hip->file->count(); ++i) {
            if (r[i].id <= 0 || r[i].x * zx + r[i].y * zy + r[i].z * zz < limit)
                continue;
            const int over = r[i].vmag + 1700;
            // Rounds up to steps of 100, with everything at or below 0 in bin 1: vmag 50 gives
            // over = 1750 and bin 18, stored at index 17. Above vmag 11900 the bin passes 136 and
            // the star is left out.
            const int bin = over <= 0 ? 1 : (over + 99) / 100;
            // The bins are not cleared between passes, so the counts add up; only the time matters
            // here.
            if (bin <= 136)
                ++bins[std::size_t(bin - 1)];
        }
        benchmark::DoNotOptimize(bins.data());
    }
}

BENCHMARK(BuildSao)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildHipparcos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BuildNgc)->Unit(benchmark::kMicrosecond);
BENCHMARK(UpdateHorizontal)->Unit(benchmark::kMicrosecond);
BENCHMARK(InfoDeepSky)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeepSkyLinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(RiseSet)->Unit(benchmark::kMicrosecond);
BENCHMARK(HistogramSao)->Unit(benchmark::kMillisecond);
BENCHMARK(HistogramBareLoop)->Unit(benchmark::kMillisecond);

} // namespace
