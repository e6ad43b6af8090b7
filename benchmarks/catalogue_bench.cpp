// The additional catalogues' readers: a VizieR page of 3,000 rows merged into the USNO-B1.0
// cache, a 100,000-object user catalogue read once and then charted over a 60-degree field,
// and the downloaded meteor-shower and transit lists read whole.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "vur/chartrecords.h"
#include "vur/computeobjects.h"
#include "vur/dynamiclists.h"
#include "vur/usercatalogues.h"
#include "vur/usnobcache.h"
#include "benchmarks/referenceloop.h"

namespace {

namespace fs = std::filesystem;

// This run's own folder in the temporary folder, so that two runs side by side (two builds
// compared on two cores) never write into each other's files; removed when the run ends.
struct RunFolder {
    // The process number keeps the name unique among processes running at the same moment, as no
    // two of them share one.
    fs::path path = fs::temp_directory_path() / ("qor_catalogue_bench_" + std::to_string(::getpid()));
    ~RunFolder()
    {
        // With an error code given, a failed removal is dropped quietly; the form without it
        // throws, and an exception leaving a destructor ends the program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// Gives a named subfolder of the run's folder, made on demand. The static holder is built at the
// first call and destroyed at normal exit, so the files outlive each benchmark function, which the
// library may call several times with growing iteration counts.
fs::path scratch(const char *name)
{
    static const RunFolder run;
    const fs::path p = run.path / name;
    // Creates the missing parents too and accepts a folder that already exists, so a repeated call
    // with the same name is harmless.
    fs::create_directories(p);
    return p;
}

// Builds the page as text: title, column names, units, a line of dashes, then fixed-width rows.
// The field widths in the format match the runs of dashes, so both must change together.
std::string vizierPage(int rows)
{
    std::string p = "#Title: USNO-B1.0\n\nUSNO-B1.0    RAJ2000    DEJ2000    R1mag B1mag  Epoch e_RAJ2000 e_DEJ2000   pmRA   pmDE\n"
                    "             deg        deg        mag   mag     yr       mas       mas mas/yr mas/yr\n"
                    "------------ ---------- ---------- ----- ----- ------ --------- --------- ------ ------\n";
    char line[160];
    for (int i = 0; i < rows; ++i) {
        // Zero padding holds the columns in place: row 0 starts "0899-0001000 083.500000
        // -00.050000", which is 12, 10 and 10 characters. The remainders vary the values, the last
        // two columns running from -20 to 19 and from -15 to 14.
        std::snprintf(line, sizeof line, "0899-%07d %010.6f %+010.6f %5.2f %5.2f %6.1f %9d %9d %6d %6d\n", 1000 + i,
                      83.5 + i * 0.00008, -0.05 + i * 0.00001, 12.0 + i % 7, 13.0 + i % 5, 1983.5, 120, 130, i % 40 - 20,
                      i % 30 - 15);
        p += line;
    }
    return p;
}

void BM_ProcessUsnoBfile(benchmark::State &state)
{
    const fs::path dir = scratch("usnob");
    const std::string page = (dir / "_Qorw_tmp_rc.htm").string();
    // The unnamed stream is closed at the end of this statement, so the page is complete on disk
    // before the loop reads it.
    std::ofstream(page, std::ios::binary) << vizierPage(3000);
    for (auto _ : state) {
        // Emptying the cache folder is left out of the timing. Without it, later passes would
        // merge the page into a cache that already holds its rows.
        state.PauseTiming();
        fs::remove_all(dir / "usnob");
        fs::create_directories(dir / "usnob");
        state.ResumeTiming();
        std::int32_t transferred = 0, added = 0;
        benchmark::DoNotOptimize(vur::ProcessUsnoBfile(page, (dir / "usnob").string(), transferred, added));
    }
}
BENCHMARK(BM_ProcessUsnoBfile)->Unit(benchmark::kMillisecond);

std::string userCatalogue(int count)
{
    std::string text = "# Cent mille objets\r\n";
    char line[128];
    for (int i = 0; i < count; ++i) {
        // Multiples of two irrational-like steps scatter the objects without a random generator,
        // so every run gets the same sky. Taking the arcsine of a value from -1 to 1 spreads them
        // evenly over the sphere instead of crowding the poles.
        const double ra = std::fmod(i * 0.61803398875 * 24.0, 24.0), de = std::asin(std::fmod(i * 0.7548776662, 2.0) - 1.0) * 180 / M_PI;
        // Each part is cut, not rounded, so no 60 appears: for i = 1, 14.8328 hours gives 14 49
        // 58.
        const int h = int(ra), m = int((ra - h) * 60), s = int(((ra - h) * 60 - m) * 60);
        // The sign is printed apart from the size, since a declination between -1 and 0 degrees
        // has 0 whole degrees and would lose its minus. For i = 1, -14.1891 degrees becomes -14 11
        // 20.
        const double ad = std::fabs(de);
        const int d = int(ad), dm = int((ad - d) * 60), ds = int(((ad - d) * 60 - dm) * 60);
        std::snprintf(line, sizeof line, "galaxie, %02d %02d %02d, %c%02d %02d %02d,  %.1f,  %.1f 0 -1, \"U %d\"\r\n", h, m,
                      s, de < 0 ? '-' : '+', d, dm, ds, 8.0 + i % 10, 1.0 + i % 5, i);
        text += line;
    }
    return text;
}

void BM_UserCatalogueFirstRead(benchmark::State &state)
{
    const fs::path dir = scratch("ucl");
    const std::string text = userCatalogue(100000);
    for (auto _ : state) {
        // A new catalogue for each pass keeps records from piling up; its destruction is therefore
        // timed as well.
        vur::UserCatalogue c;
        vur::ParseObjectListCatalogue(text, c);
        benchmark::DoNotOptimize(c.records.size());
    }
}
BENCHMARK(BM_UserCatalogueFirstRead)->Unit(benchmark::kMillisecond);

void BM_UserCatalogueField60(benchmark::State &state)
{
    const fs::path dir = scratch("ucl60");
    const std::string cat = (dir / "big.qor").string();
    std::ofstream(cat, std::ios::binary) << userCatalogue(100000);
    // The list holds a single line, "1 " and the full path of the catalogue just written.
    std::ofstream((dir / "vur.ucl").string(), std::ios::binary) << "1 " << cat << "\r\n";
    vur::ChartRequest r;
    r.UserCatalogueListPath = (dir / "vur.ucl").string();
    r.UserCataloguesDisplayed = 1;
    r.Field = float(60.0 * M_PI / 180.0);
    r.CentreRA = 1.0f;
    r.CentreDE = 0.3f;
    r.StarMagnitudeLimit = 9.0f;
    std::vector<vur::ChartObject> objects(100000);
    // The library receives a bare pointer to the objects, so this capacity must follow the
    // vector's real size.
    r.ObjectCapacity = std::int32_t(objects.size());
    r.GridCapacity = r.ConstellationLineCapacity = r.HorizonCapacity = r.MilkyWayCapacity = 30000;
    std::vector<double> grid(30000), lines(30000), horizon(30000), milky(30000);
    vur::ObserverSite site;
    // The catalogue is read by the first computation (BM_UserCatalogueFirstRead measures that):
    // done before the timing, which would otherwise hold it when it takes the whole time given.
    vur::ComputeObjectsPositions(r, 1.0, 2000.0, site, objects.data(), grid.data(), lines.data(), horizon.data(),
                                 milky.data());
    for (auto _ : state)
        benchmark::DoNotOptimize(vur::ComputeObjectsPositions(r, 1.0, 2000.0, site, objects.data(), grid.data(),
                                                              lines.data(), horizon.data(), milky.data()));
    state.counters["objects"] = r.ObjectCount;
}
BENCHMARK(BM_UserCatalogueField60)->Unit(benchmark::kMillisecond);

void BM_MeteorAndTransitLists(benchmark::State &state)
{
    std::string met = ":===========\n:LP|IAUNo|AdNo|Code|shower name|activity|s|LaSun|Ra|De|dRa|dDe|Vg|Parent body|\n";
    std::string etd;
    char line[200];
    for (int i = 0; i < 1000; ++i) {
        // The numbers differ on each row while the code repeats every 100 rows, X00 to X99. The
        // angles run from 0.0 to 359.6 and from -45.0 to 44.0.
        std::snprintf(line, sizeof line, "\"%05d\"|\"%05d\"|\"00000\"|\"X%02d\"|\"shower %d\"|\"annual\"|\"1\"|%.1f|%.1f|%.1f|0.5|0.1|40|\"\"|\n",
                      i, i, i % 100, i, i * 0.36, i * 0.36, i % 90 - 45.0);
        met += line;
    }
    for (int i = 0; i < 700; ++i) {
        std::snprintf(line, sizeof line, "%d;star %d;etd.php?STARNAME=S%d;dra;12;2006-09-11;2024-05-01;2024;%.14f;%.15f;2.5;2453957.6;11.5;0.012;110\r\n",
                      i, i, i, i * 0.008, i * 0.001 - 0.3);
        etd += line;
    }
    for (auto _ : state) {
        // Both lists start empty in each pass, so their memory growth is part of the measured
        // time.
        std::vector<vur::MeteorRadiant> radiants;
        std::int32_t error = 0;
        vur::ReadMeteorRadiantsText(met, radiants, error);
        std::vector<vur::EtdEntry> entries;
        vur::ReadEtdEntriesText(etd, entries);
        // The sum depends on both lists, which keeps the compiler from discarding either result.
        benchmark::DoNotOptimize(radiants.size() + entries.size());
    }
}
BENCHMARK(BM_MeteorAndTransitLists)->Unit(benchmark::kMillisecond);

} // namespace
