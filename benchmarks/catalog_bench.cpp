// Speed of the chart computation on the real data folder (QOR_DATA_DIR, else
// ../bin/catalog beside this program), warm: the data are loaded by the first
// iteration.
//
//   StarsWhole        every Hipparcos star (about 115,000 in front of the view) into the
//                     object buffer, with the point lists of that view (see ListsWholeSky)
//   StarsNewEpoch     the same with another epoch at each computation (animation): the
//                     stars are carried again by proper motion each time
//   WholeSky          SAO stars to 9, NGC/IC, grid, constellations, horizon, Milky Way
//   Field60           a 60-degree field with the same content
//   ListsWholeSky     the point lists alone of the whole-sky chart
//   BareLoop          the same stars as Stars/whole: one rotation per frame, then per
//                     star a matrix-vector product and the stereographic projection
//   Ucac4Field1Deg    UCAC4 zone files written by the benchmark at Milky-Way density
//                     (20,000 stars per square degree, 10 x 2 degrees): a 1-degree field
//                     read, carried and projected into the object buffer
//   Ucac4FullScan     the same zone files read whole (the cost a reader without zone
//                     and bisection would pay, per byte of page cache)
//   Ucac4LookUp       one star by its designation "zzz-nnnnnn"
//   UsnoAField2Deg    USNO-A2.0 zone files written by the benchmark at the catalogue's
//                     density (22 million records in each of the two zones of the field):
//                     a 2 x 2 degree field on their edge read and computed, every star;
//                     UsnoAField2DegMag16 to magnitude 16; UsnoAField1Deg 1 x 0.75 degree
//   PpmxlField1Deg    PPMXL text files (n00a .. n01d) at the same density, a 1-degree
//                     field by bisection of the lines (no accelerator)
//   GaiaCsvParse      a Gaia EDR3 CSV text of 20,000 sources in the archive's 99 columns,
//                     parsed once per iteration
//   GaiaCsvMemcpy     the same bytes copied: the speed the parse is measured against
#include <benchmark/benchmark.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "vur/catalogfiles.h"
#include "vur/computeobjects.h"
#include "vur/computeobjects_internal.h"
#include "vur/gaia.h"
#include "vur/projection.h"
#include "vur/publishedstars.h"
#include "vur/ucac4.h"
#include "vur/usnoa.h"
#include "benchmarks/referenceloop.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/stat.h>

namespace {

constexpr double Deg = M_PI / 180.0;

std::string dataFolder()
{
    if (const char *d = std::getenv("QOR_DATA_DIR"))
        return d;
    char exe[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string p = n > 0 ? std::string(exe, std::size_t(n)) : std::string(".");
    p = p.substr(0, p.find_last_of('/'));
    return p + "/../bin/catalog";
}

struct Chart {
    vur::ChartRequest request;
    std::vector<vur::ChartObject> objects;
    std::vector<double> grid, lines, horizon, milkyWay;
    vur::ObserverSite site;

    Chart(double raDeg, double decDeg, double fieldDeg)
    {
        const std::string data = dataFolder();
        vur::ChartRequest &r = request;
        r.Catalog_path = data;
        r.MilkyWayPath = data + "/vur.mkw";
        r.CentreRA = float(raDeg * Deg);
        r.CentreDE = float(decDeg * Deg);
        r.Field = float(fieldDeg * Deg);
        r.AspectX = 1.0f;
        r.AspectY = 0.75f;
        r.StarMagnitudeLimit = 9.0f;
        r.DeepSkyMagnitudeLimit = 1000.0f;
        r.Dsadv_inmo = 1;
        r.ObjectCapacity = 192000;
        r.GridCapacity = 13500;
        r.ConstellationLineCapacity = 7500;
        r.HorizonCapacity = 2800;
        r.MilkyWayCapacity = 3400;
        r.FieldOnly = 1;
        objects.resize(192000);
        grid.resize(13500);
        lines.resize(7500);
        horizon.resize(2800);
        milkyWay.resize(3400);
        site.Latitude = 48.85 * Deg;
        site.Longitude = -2.35 * Deg;
    }

    int run()
    {
        const std::int16_t s = vur::ComputeObjectsPositions(request, 1.2, 2026.04, site, objects.data(),
                                                            grid.data(), lines.data(), horizon.data(),
                                                            milkyWay.data());
        return s < 0 ? -request.ErrorNumber : request.ObjectCount;
    }
};

void report(benchmark::State &state, Chart &c, int result)
{
    if (result < 0)
        state.SkipWithError(("error " + std::to_string(-result)).c_str());
    state.counters["objects"] = double(c.request.ObjectCount);
    state.counters["stars"] = double(c.request.StarCount);
    state.counters["points"] = double(c.request.GridCount + c.request.ConstellationLineCount +
                                      c.request.HorizonCount + c.request.MilkyWayCount);
}

void StarsWhole(benchmark::State &state)
{
    Chart c(90.0, 0.0, 180.0);
    c.request.HipparcosDisplayed = 1;
    c.request.StarMagnitudeLimit = 30.0f;
    c.request.FieldOnly = 0;
    int result = c.run();
    for (auto _ : state)
        benchmark::DoNotOptimize(result = c.run());
    report(state, c, result);
}

void StarsNewEpoch(benchmark::State &state)
{
    Chart c(90.0, 0.0, 180.0);
    c.request.HipparcosDisplayed = 1;
    c.request.StarMagnitudeLimit = 30.0f;
    c.request.FieldOnly = 0;
    int result = c.run();
    double epoch = 2026.04;
    for (auto _ : state) {
        epoch += 1.0 / 365.25;
        const std::int16_t s = vur::ComputeObjectsPositions(c.request, 1.2, epoch, c.site, c.objects.data(),
                                                            c.grid.data(), c.lines.data(), c.horizon.data(),
                                                            c.milkyWay.data());
        benchmark::DoNotOptimize(result = s < 0 ? -c.request.ErrorNumber : c.request.ObjectCount);
    }
    report(state, c, result);
}

void WholeSky(benchmark::State &state)
{
    Chart c(90.0, 20.0, 180.0);
    c.request.SaoDisplayed = 1;
    c.request.RngcIcDisplayed = 1;
    c.request.FieldOnly = 0;
    int result = c.run();
    for (auto _ : state)
        benchmark::DoNotOptimize(result = c.run());
    report(state, c, result);
}

void Field60(benchmark::State &state)
{
    Chart c(270.0, -25.0, 60.0);
    c.request.SaoDisplayed = 1;
    c.request.RngcIcDisplayed = 1;
    int result = c.run();
    for (auto _ : state)
        benchmark::DoNotOptimize(result = c.run());
    report(state, c, result);
}

// The point lists alone (grid, constellations, horizon, Milky Way) of a whole-sky chart.
void ListsWholeSky(benchmark::State &state)
{
    Chart c(90.0, 20.0, 180.0);
    int result = c.run();
    for (auto _ : state)
        benchmark::DoNotOptimize(result = c.run());
    report(state, c, result);
}

void BareLoop(benchmark::State &state)
{
    std::string why;
    auto file = vur::catalog::StarFile::open(dataFolder() + "/vur.hip", vur::catalog::FileKind::Stars, &why);
    if (!file) {
        state.SkipWithError(why.c_str());
        return;
    }
    std::vector<float> xy(2 * file->count());
    for (auto _ : state) {
        const vur::ChartProjection p(90.0 * Deg, 0.0, 180.0 * Deg, 0.0, 0);
        const auto *s = file->records();
        const std::uint32_t n = file->count();
        for (std::uint32_t i = 0; i < n; ++i) {
            const double v[3] = {s[i].x, s[i].y, s[i].z};
            double x = 0.0, y = 0.0;
            p.projectUnit(v, &x, &y);
            xy[2 * i] = float(x);
            xy[2 * i + 1] = float(y);
        }
        benchmark::DoNotOptimize(xy.data());
        benchmark::ClobberMemory();
    }
    state.counters["stars"] = double(file->count());
}

} // namespace

// UCAC4 zones 446..455 (declination -1 to +1), right ascension 0 to 10 degrees, at
// 20,000 stars per square degree, in a folder of /tmp written once.
std::string ucac4Folder()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    folder = "/tmp/qor_bench_ucac4";
    ::mkdir(folder.c_str(), 0755);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int perZone = 20000 * 10 / 5;  // 0.2 x 10 square degrees
    for (int z = 446; z <= 455; ++z) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/z%03d", folder.c_str(), z);
        struct stat st {};
        if (::stat(name, &st) == 0 && st.st_size == std::int64_t(perZone) * 78)
            continue;
        std::vector<double> ra(perZone);
        for (double &a : ra)
            a = u(rng) * 10.0;
        std::sort(ra.begin(), ra.end());
        std::string bytes(std::size_t(perZone) * 78, '\0');
        for (int i = 0; i < perZone; ++i) {
            unsigned char *r = reinterpret_cast<unsigned char *>(&bytes[std::size_t(i) * 78]);
            const std::int32_t raMas = std::int32_t(ra[i] * 3.6e6);
            const std::int32_t spd = std::int32_t(((z - 1) * 0.2 + u(rng) * 0.2) * 3.6e6);
            const std::uint16_t mag = std::uint16_t(9000 + u(rng) * 7000);
            std::memcpy(r, &raMas, 4);
            std::memcpy(r + 4, &spd, 4);
            std::memcpy(r + 8, &mag, 2);
            std::memcpy(r + 10, &mag, 2);
            const std::int16_t pm = std::int16_t(u(rng) * 200 - 100);
            std::memcpy(r + 24, &pm, 2);
            std::memcpy(r + 26, &pm, 2);
        }
        std::ofstream(name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    return folder;
}

// A field read, carried and projected by `write`: centred at (raDeg, decDeg), `fieldDeg`
// wide and `aspectY` of that high, stars to `limit`.
using PublishedWriter = std::int16_t (*)(const vur::detail::ChartFrame &, const vur::ChartRequest &, float,
                                         vur::detail::StarOutput, std::string &);
void publishedField(benchmark::State &state, vur::ChartRequest r, double raDeg, double decDeg, double fieldDeg,
                    float aspectY, float limit, PublishedWriter write)
{
    r.CentreRA = float(raDeg * Deg);
    r.CentreDE = float(decDeg * Deg);
    r.Field = float(fieldDeg * Deg);
    r.AspectX = 1.0f;
    r.AspectY = aspectY;
    vur::ObserverSite site;
    site.Latitude = 48.85 * Deg;
    vur::detail::ChartFrame frame;
    vur::detail::setUpFrame(frame, r, 1.2, 2026.04, site);
    std::vector<vur::ChartObject> objects(60000);
    std::int32_t count = 0;
    bool full = false;
    std::string detail;
    for (auto _ : state) {
        count = 0;
        vur::detail::StarOutput out{objects.data(), std::int32_t(objects.size()), count, full};
        if (write(frame, r, limit, out, detail) != 0)
            state.SkipWithError("read error");
        benchmark::DoNotOptimize(objects.data());
    }
    state.counters["stars"] = double(count);
}

// A 1-degree field centred at (5, decDeg) degrees.
void publishedField1Deg(benchmark::State &state, vur::ChartRequest r, double decDeg, PublishedWriter write)
{
    publishedField(state, r, 5.0, decDeg, 1.0, 0.75f, 30.0f, write);
}

void Ucac4Field1Deg(benchmark::State &state)
{
    vur::ChartRequest r;
    r.Ucac4_path = ucac4Folder();
    publishedField1Deg(state, r, 0.0, vur::detail::writeUcac4Stars);
}

void Ucac4FullScan(benchmark::State &state)
{
    const std::string folder = ucac4Folder();
    std::vector<char> buffer(1 << 20);
    std::size_t total = 0;
    for (auto _ : state) {
        total = 0;
        for (int z = 446; z <= 455; ++z) {
            char name[64];
            std::snprintf(name, sizeof name, "%s/z%03d", folder.c_str(), z);
            std::FILE *f = std::fopen(name, "rb");
            if (!f)
                continue;
            std::size_t n;
            while ((n = std::fread(buffer.data(), 1, buffer.size(), f)) > 0)
                total += n;
            std::fclose(f);
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(total));
}

void Ucac4LookUp(benchmark::State &state)
{
    const std::string folder = ucac4Folder();
    vur::catalog::Ucac4Star star;
    std::int32_t error = 0;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> zone(446, 455), number(1, 40000);
    char id[16];
    for (auto _ : state) {
        std::snprintf(id, sizeof id, "%03d-%06d", zone(rng), number(rng));
        if (vur::LookUpUcac4(id, folder, star, error) != 0)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(star.ra);
    }
}

// PPMXL files n00a .. n01d (declination 0 to +2), right ascension 0 to 10 degrees, at
// 20,000 stars per square degree, in a folder of /tmp written once.
std::string ppmxlFolder()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    folder = "/tmp/qor_bench_ppmxl";
    ::mkdir(folder.c_str(), 0755);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int perFile = 20000 * 10 / 4;  // 0.25 x 10 square degrees
    for (int f = 0; f < 8; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "%s/n%02d%c.dat", folder.c_str(), f / 4, 'a' + f % 4);
        struct stat st {};
        if (::stat(name, &st) == 0 && st.st_size == std::int64_t(perFile) * 155)
            continue;
        std::vector<double> ra(perFile);
        for (double &a : ra)
            a = u(rng) * 10.0;
        std::sort(ra.begin(), ra.end());
        std::string text;
        text.reserve(std::size_t(perFile) * 155);
        char line[200];
        for (int i = 0; i < perFile; ++i) {
            std::snprintf(line, sizeof line,
                          "%19d%11.7f%11.7f%8.1f%8.1f%7.2f%7.2f%3d%3d%5.1f%5.1f%6.3f%5.3f%6.3f%5.3f%6.3f%5.3f"
                          "%5.2f%5.2f%5.2f%5.2f%5.2f%5s%2d%2d\n",
                          f * 1000000 + i, ra[std::size_t(i)], f * 0.25 + u(rng) * 0.25, u(rng) * 200 - 100,
                          u(rng) * 200 - 100, 1990.0, 1990.0, 100, 100, 5.0, 5.0, 10.0, 0.02, 9.8, 0.03, 9.7,
                          0.03, 12.0, 12.1, 9.0 + u(rng) * 7.0, 11.1, 11.0, "12345", 4, 0);
            text += line;
        }
        std::ofstream(name, std::ios::binary).write(text.data(), std::streamsize(text.size()));
    }
    return folder;
}

void PpmxlField1Deg(benchmark::State &state)
{
    vur::ChartRequest r;
    r.Ppmxl_path = ppmxlFolder();
    publishedField1Deg(state, r, 1.0, vur::detail::writePpmxlStars);
}

// An EDR3 gaia_source text in the archive's 99 columns and their order (the columns the
// reader uses lie between the 3rd and the 90th), each row about 1,100 bytes as in the
// published files.
const std::string &gaiaText()
{
    static std::string text;
    if (!text.empty())
        return text;
    static const char *const columns[] = {
        "solution_id", "designation", "source_id", "random_index", "ref_epoch", "ra", "ra_error", "dec",
        "dec_error", "parallax", "parallax_error", "parallax_over_error", "pm", "pmra", "pmra_error", "pmdec",
        "pmdec_error", "ra_dec_corr", "ra_parallax_corr", "ra_pmra_corr", "ra_pmdec_corr", "dec_parallax_corr",
        "dec_pmra_corr", "dec_pmdec_corr", "parallax_pmra_corr", "parallax_pmdec_corr", "pmra_pmdec_corr",
        "astrometric_n_obs_al", "astrometric_n_obs_ac", "astrometric_n_good_obs_al", "astrometric_n_bad_obs_al",
        "astrometric_gof_al", "astrometric_chi2_al", "astrometric_excess_noise", "astrometric_excess_noise_sig",
        "astrometric_params_solved", "astrometric_primary_flag", "nu_eff_used_in_astrometry", "pseudocolour",
        "pseudocolour_error", "ra_pseudocolour_corr", "dec_pseudocolour_corr", "parallax_pseudocolour_corr",
        "pmra_pseudocolour_corr", "pmdec_pseudocolour_corr", "astrometric_matched_transits",
        "visibility_periods_used", "astrometric_sigma5d_max", "matched_transits", "new_matched_transits",
        "matched_transits_removed", "ipd_gof_harmonic_amplitude", "ipd_gof_harmonic_phase", "ipd_frac_multi_peak",
        "ipd_frac_odd_win", "ruwe", "scan_direction_strength_k1", "scan_direction_strength_k2",
        "scan_direction_strength_k3", "scan_direction_strength_k4", "scan_direction_mean_k1",
        "scan_direction_mean_k2", "scan_direction_mean_k3", "scan_direction_mean_k4", "duplicated_source",
        "phot_g_n_obs", "phot_g_mean_flux", "phot_g_mean_flux_error", "phot_g_mean_flux_over_error",
        "phot_g_mean_mag", "phot_bp_n_obs", "phot_bp_mean_flux", "phot_bp_mean_flux_error",
        "phot_bp_mean_flux_over_error", "phot_bp_mean_mag", "phot_rp_n_obs", "phot_rp_mean_flux",
        "phot_rp_mean_flux_error", "phot_rp_mean_flux_over_error", "phot_rp_mean_mag",
        "phot_bp_n_contaminated_transits", "phot_bp_n_blended_transits", "phot_rp_n_contaminated_transits",
        "phot_rp_n_blended_transits", "phot_proc_mode", "phot_bp_rp_excess_factor", "bp_rp", "bp_g", "g_rp",
        "dr2_radial_velocity", "dr2_radial_velocity_error", "dr2_rv_nb_transits", "dr2_rv_template_teff",
        "dr2_rv_template_logg", "dr2_rv_template_fe_h", "l", "b", "ecl_lon", "ecl_lat"};
    for (const char *c : columns) {
        text += c;
        text += ',';
    }
    text.back() = '\n';
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    char value[64];
    for (int n = 0; n < 20000; ++n) {
        const unsigned long long id = 4295806720ULL + 137ULL * std::uint64_t(n);
        for (const char *c : columns) {
            const std::string_view name(c);
            if (name == "solution_id")
                std::snprintf(value, sizeof value, "1636042515805110273");
            else if (name == "designation")
                std::snprintf(value, sizeof value, "Gaia EDR3 %llu", id);
            else if (name == "source_id")
                std::snprintf(value, sizeof value, "%llu", id);
            else if (name == "ref_epoch")
                std::snprintf(value, sizeof value, "2016.0");
            else if (name == "ra")
                std::snprintf(value, sizeof value, "%.15f", u(rng) * 10.0);
            else if (name == "dec")
                std::snprintf(value, sizeof value, "%.15f", u(rng) * 2.0 - 1.0);
            else if (name.find("mag") != std::string_view::npos)
                std::snprintf(value, sizeof value, "%.6f", 10.0 + u(rng) * 9.0);
            else if (name == "duplicated_source" || name == "astrometric_primary_flag")
                std::snprintf(value, sizeof value, "False");
            else if (n % 3 == 0 && name.find("dr2_r") == 0)
                std::snprintf(value, sizeof value, "null");
            else
                std::snprintf(value, sizeof value, "%.*f", 4 + int(name.size() % 12), u(rng) * 100.0 - 20.0);
            text += value;
            text += ',';
        }
        text.back() = '\n';
    }
    return text;
}

// USNO-A2.0 zones 0825 (-7.5 .. 0) and 0900 (0 .. +7.5) in the layout of the CD-ROMs, at the
// catalogue's density (526 million stars in 24 zones: 22 million records a zone, 264 MB),
// right ascensions evenly spread, south-polar distances and magnitudes at random; written
// once in $QOR_BENCH_DIR, else /var/tmp (a disc, not memory), and kept between runs.
void putBig(unsigned char *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

bool writeUsnoAZone(const std::string &folder, int zone)
{
    constexpr std::uint32_t Records = 22000000;
    char name[64];
    std::snprintf(name, sizeof name, "/zone%04d.", zone);
    const std::string cat = folder + name + "cat", acc = folder + name + "acc";
    struct stat st {};
    if (::stat(cat.c_str(), &st) == 0 && st.st_size == std::int64_t(Records) * 12 && ::stat(acc.c_str(), &st) == 0)
        return true;
    std::FILE *f = std::fopen(cat.c_str(), "wb");
    if (!f)
        return false;
    std::mt19937 rng{std::uint32_t(zone)};
    std::uniform_int_distribution<std::uint32_t> spd(std::uint32_t(zone * 36000), std::uint32_t(zone * 36000 + 2699999));
    std::uniform_int_distribution<int> mag(120, 210), field(1, 900);
    const double step = 129600000.0 / Records;  // 0.01" of right ascension a record
    std::vector<unsigned char> chunk(1 << 20);
    std::size_t used = 0;
    std::uint32_t counts[96] = {};
    for (std::uint32_t i = 0; i < Records; ++i) {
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

const std::string &usnoAFolder()
{
    static std::string folder;
    if (!folder.empty())
        return folder;
    const char *d = std::getenv("QOR_BENCH_DIR");
    folder = std::string(d ? d : "/var/tmp") + "/qor_bench_usnoa";
    ::mkdir(folder.c_str(), 0755);
    if (!writeUsnoAZone(folder, 825) || !writeUsnoAZone(folder, 900))
        folder.clear();
    return folder;
}

// The widest field the chart draws USNO-A in, 2 x 2 degrees, on the edge of the two zones
// (declination 0, right ascension 100): every star (the chart's limit below 3 degrees is
// none), or those to magnitude 16; and a 1 x 0.75 degree field.
void usnoAField(benchmark::State &state, double fieldDeg, float aspectY, float limit)
{
    vur::ChartRequest r;
    r.Usnoa_path = usnoAFolder();
    r.FieldOnly = 1;
    r.Staradv_usnoinms = 1;
    if (r.Usnoa_path.empty()) {
        state.SkipWithError("cannot write the zone files");
        return;
    }
    publishedField(state, r, 100.0, 0.0, fieldDeg, aspectY, limit, vur::detail::writeUsnoAStars);
}
void UsnoAField2Deg(benchmark::State &state) { usnoAField(state, 2.0, 1.0f, 30.0f); }
void UsnoAField2DegMag16(benchmark::State &state) { usnoAField(state, 2.0, 1.0f, 16.0f); }
void UsnoAField1Deg(benchmark::State &state) { usnoAField(state, 1.0, 0.75f, 30.0f); }

void GaiaCsvParse(benchmark::State &state)
{
    const std::string &text = gaiaText();
    vur::catalog::GaiaFileContent content;
    for (auto _ : state) {
        vur::catalog::parseGaiaCsv(text, content);
        benchmark::DoNotOptimize(content.stars.data());
    }
    if (content.stars.size() != 20000)
        state.SkipWithError("rows lost");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void GaiaCsvMemcpy(benchmark::State &state)
{
    const std::string &text = gaiaText();
    std::string copy(text.size(), '\0');
    for (auto _ : state) {
        std::memcpy(copy.data(), text.data(), text.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

BENCHMARK(Ucac4Field1Deg)->Unit(benchmark::kMillisecond);
BENCHMARK(PpmxlField1Deg)->Unit(benchmark::kMillisecond);
BENCHMARK(Ucac4FullScan)->Unit(benchmark::kMillisecond);
BENCHMARK(Ucac4LookUp)->Unit(benchmark::kMicrosecond);
BENCHMARK(UsnoAField2Deg)->Unit(benchmark::kMillisecond);
BENCHMARK(UsnoAField2DegMag16)->Unit(benchmark::kMillisecond);
BENCHMARK(UsnoAField1Deg)->Unit(benchmark::kMillisecond);
BENCHMARK(GaiaCsvParse)->Unit(benchmark::kMillisecond);
BENCHMARK(GaiaCsvMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(StarsWhole)->Unit(benchmark::kMillisecond);
BENCHMARK(StarsNewEpoch)->Unit(benchmark::kMillisecond);
BENCHMARK(BareLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(ListsWholeSky)->Unit(benchmark::kMillisecond);
BENCHMARK(WholeSky)->Unit(benchmark::kMillisecond);
BENCHMARK(Field60)->Unit(benchmark::kMillisecond);
