// Speed of the Guide Star Catalog on the chart, at the published density (about 19 million
// entries in 9,537 regions, 460 a square degree), on files the benchmark writes in the
// discs' layout: the whole region index and, at full density, every region that the widest
// field the chart draws the catalogue in (12 degrees, 4:3) can touch, centred at 5h35m +22.
// Magnitudes follow a cumulative count rising 0.33 dex a magnitude up to 15.5 (about 1.5 %
// of the entries are 10 or brighter, as in the catalogue).
//
//   GscField12Deg/10      the 12-degree field at its default limit (10, the "10 to 15
//                         degrees" value of the deep catalogues): regions chosen, entries
//                         read and selected, projected into the object buffer
//   GscField12Deg/1000    the same field with every entry (the object buffer's largest size)
//   GscOpen               the region index read (once per folder)
//   GscOpenAndField12Deg  a catalogue opened afresh each time (index and region headers read)
//                         then the same field: the first chart after choosing the catalogue
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/vur/gscfiles.h"
#include "vur/computeobjects_internal.h"
#include "vur/gscstars.h"
#include "vur/publishedstars.h"

namespace {

constexpr double Deg = M_PI / 180.0;
constexpr double CentreRa = 83.75, CentreDec = 22.0, FieldDeg = 12.0;

std::string gscFolder()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    folder = "/tmp/qor_bench_gsc";
    const std::filesystem::path root(folder);
    const auto bounds = gsc_files::partition();
    if (!std::filesystem::exists(root / "tables" / "regions.tbl"))
        gsc_files::writeFile(root / "tables" / "regions.tbl", gsc_files::regionsTable(bounds));
    // Every region within 9.5 degrees of the centre (the field's corners lie 7.5 away).
    double raMin, raMax, decMin, decMax;
    vur::detail::fieldBounds(CentreRa * Deg, CentreDec * Deg, 9.5 * Deg, raMin, raMax, decMin, decMax);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int r = 1; r <= 9537; ++r) {
        const gsc_files::Bounds &b = bounds[std::size_t(r)];
        if (b.decHigh < decMin || b.decLow > decMax || b.raLow > raMax || b.raHigh < raMin)
            continue;
        const std::filesystem::path path = gsc_files::regionPath(root, r);
        if (std::filesystem::exists(path))
            continue;
        const double area = (b.raHigh - b.raLow) * (std::sin(b.decHigh * Deg) - std::sin(b.decLow * Deg)) / Deg;
        const int objects = int(std::lround(area * 19.0e6 / 41253.0));
        std::vector<gsc_files::Row> rows;
        for (int n = 1; n <= objects; ++n) {
            gsc_files::Row row;
            row.id = n;
            row.ra = b.raLow + u(rng) * (b.raHigh - b.raLow);
            row.dec = std::asin(std::sin(b.decLow * Deg) + u(rng) * (std::sin(b.decHigh * Deg) - std::sin(b.decLow * Deg))) / Deg;
            row.mag = std::max(3.0, 15.5 + std::log10(std::max(u(rng), 1e-9)) / 0.33);
            row.magErr = 0.1 + 0.3 * u(rng);
            row.posErr = 0.2 + 0.5 * u(rng);
            row.cls = u(rng) < 0.2 ? 3 : 0;
            // About one object in twenty sits on two plates.
            if (u(rng) < 0.05) {
                row.multiple = 'T';
                rows.push_back(row);
                row.plate = "0DUI";
                row.ra += 1e-5;
            }
            rows.push_back(row);
        }
        gsc_files::writeFile(path, gsc_files::regionFile(rows));
    }
    return folder;
}

struct Field {
    vur::ChartRequest request;
    vur::detail::ChartFrame frame;
    std::vector<vur::ChartObject> objects = std::vector<vur::ChartObject>(192000);
    Field()
    {
        request.GuideStar_path = gscFolder();
        request.GscDisplayed = 1;
        request.Staradv_gscnso = 1;
        request.Staradv_gscemo = 1;
        request.CentreRA = float(CentreRa * Deg);
        request.CentreDE = float(CentreDec * Deg);
        request.Field = float(FieldDeg * Deg);
        request.AspectX = 1.0f;
        request.AspectY = 0.75f;
        request.FieldOnly = 1;
        vur::ObserverSite site;
        site.Latitude = 48.85 * Deg;
        vur::detail::setUpFrame(frame, request, 1.2, 2026.04, site);
    }
    std::int32_t run(benchmark::State &state, float limit)
    {
        std::int32_t count = 0;
        bool full = false;
        std::string detail;
        vur::detail::StarOutput out{objects.data(), std::int32_t(objects.size()), count, full};
        if (vur::detail::writeGscStars(frame, request, limit, out, detail) != 0)
            state.SkipWithError(("read error " + detail).c_str());
        benchmark::DoNotOptimize(objects.data());
        return count;
    }
};

// The field at a magnitude limit of state.range(0) (1000: none).
void GscField12Deg(benchmark::State &state)
{
    Field f;
    std::int32_t n = 0;
    for (auto _ : state)
        n = f.run(state, float(state.range(0)));
    state.counters["stars"] = double(n);
}

void GscOpenAndField12Deg(benchmark::State &state)
{
    Field f;
    std::int32_t n = 0;
    for (auto _ : state) {
        // The reader keeps its catalogue while the folder stays: a new layer drops it.
        vur::SetGscFileLayer(nullptr);
        n = f.run(state, 10.0f);
    }
    state.counters["stars"] = double(n);
}

void GscOpen(benchmark::State &state)
{
    const std::string folder = gscFolder();
    vur::catalog::SystemFileLayer files;
    for (auto _ : state) {
        vur::catalog::GscCatalogue cat(files);
        std::int16_t error = 0;
        std::string detail;
        if (!cat.open(folder, error, detail))
            state.SkipWithError("open");
        benchmark::DoNotOptimize(cat.regions().data());
    }
}

} // namespace

BENCHMARK(GscOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(GscField12Deg)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(GscOpenAndField12Deg)->Unit(benchmark::kMillisecond);

