// The chart computation over a small data folder in which one file is the input: the values
// a damaged file passes on (positions, magnitudes, indices, line points) meet the star, deep-
// sky, line and Milky Way code. QOR_FUZZ_DATA_DIR names the folder of good files (scripts/
// fuzz.sh makes one from slices of the real data). The first input byte chooses the file, the
// second the view, the rest is the file.
#include "fuzzsupport.h"

#include "vur/catalogstore.h"
#include "vur/computeobjects.h"
#include "vur/vur.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

const char *const kFiles[] = {"vur.hip", "vur.ty2", "vur.gcv", "vur.wds", "vur.ngc", "vur.pgc",
                              "vur.sac", "vur.cst", "vur.cbd", "vur.mkw", "vur.cnp", "vur.ext"};
constexpr int kFileCount = int(std::size(kFiles));

const std::map<std::string, std::vector<std::uint8_t>> &goodFiles()
{
    static const auto files = [] {
        std::map<std::string, std::vector<std::uint8_t>> m;
        const char *dir = std::getenv("QOR_FUZZ_DATA_DIR");
        if (!dir || !*dir) {
            std::fprintf(stderr, "QOR_FUZZ_DATA_DIR is not set: every other data file is missing\n");
            return m;
        }
        for (const char *name : kFiles) {
            std::ifstream in(std::string(dir) + "/" + name, std::ios::binary);
            if (in)
                m[name] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
        }
        return m;
    }();
    return files;
}

// Puts file k back as the good one, or removes it when there is none.
void restoreGoodFile(int k)
{
    if (const auto it = goodFiles().find(kFiles[k]); it != goodFiles().end())
        qor::fuzz::writeInput(kFiles[k], it->second.data(), it->second.size());
    else
        std::remove((qor::fuzz::folder() + "/" + kFiles[k]).c_str());
}

struct View {
    double raDeg, deDeg, fieldDeg, rotationDeg;
    std::int16_t mirror, fieldOnly;
};
constexpr View kViews[] = {
    {85.0, 5.0, 180.0, 0.0, 0, 1},   // the whole sky with the horizon
    {40.0, 89.0, 2.0, 30.0, 1, 1},   // a small field on the pole
    {270.0, -30.0, 60.0, -45.0, 3, 1},
    {180.0, 0.0, 20.0, 0.0, 0, 0},   // whole catalogues
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int chosen = data[0] % kFileCount;
    const View &v = kViews[data[1] % std::size(kViews)];
    vur::catalog::libraryStore().setFolder("/"); // closes the files of the last input
    // The good files are written once; then only the file the last input replaced is put
    // back before this input takes its place.
    static int replaced = [] {
        for (int k = 0; k < kFileCount; ++k)
            restoreGoodFile(k);
        return -1;
    }();
    if (replaced >= 0 && replaced != chosen)
        restoreGoodFile(replaced);
    qor::fuzz::writeInput(kFiles[chosen], data + 2, size - 2);
    replaced = chosen;
    constexpr double Deg = M_PI / 180.0;
    vur::ChartRequest r;
    const std::string folder = qor::fuzz::folder();
    r.ProgramFolder = folder;
    r.Catalog_path = folder;
    r.MilkyWayPath = folder + "/vur.mkw";
    r.Tycho2_path = folder + "/vur.ty2";
    r.CentreRA = float(v.raDeg * Deg);
    r.CentreDE = float(v.deDeg * Deg);
    r.Field = float(v.fieldDeg * Deg);
    r.Rotation = float(v.rotationDeg * Deg);
    r.MirrorBits = v.mirror;
    r.AspectX = 1.0f;
    r.AspectY = 0.75f;
    r.Refraction_used = 1;
    r.SaoDisplayed = r.HipparcosDisplayed = r.Tycho2Displayed = r.GcvsDisplayed = r.WdsDisplayed = 1;
    r.DeepSkyDisplayed = r.RngcIcDisplayed = r.PgcDisplayed = r.SacDisplayed = 1;
    r.Dsadv_inmo = 1;
    r.StarMagnitudeLimit = 12.0f;
    r.DeepSkyMagnitudeLimit = 1000.0f;
    r.ObjectCapacity = 20000;
    r.GridCapacity = 13500;
    r.ConstellationLineCapacity = 7500;
    r.HorizonCapacity = 2800;
    r.MilkyWayCapacity = 3400;
    r.FieldOnly = v.fieldOnly;
    // The output arrays are allocated once and cleared at every input, as new ones would be.
    static std::vector<vur::ChartObject> objects(std::size_t(r.ObjectCapacity));
    static std::vector<double> grid(std::size_t(r.GridCapacity)), lines(std::size_t(r.ConstellationLineCapacity)),
        horizon(std::size_t(r.HorizonCapacity)), milkyWay(std::size_t(r.MilkyWayCapacity));
    std::fill(objects.begin(), objects.end(), vur::ChartObject{});
    for (auto *v : {&grid, &lines, &horizon, &milkyWay})
        std::fill(v->begin(), v->end(), 0.0);
    vur::ObserverSite site;
    site.Latitude = 48.8566 * Deg;
    site.Longitude = -2.3522 * Deg;
    site.Altitude = 35;
    site.TimeZone = 1.0;
    vur::DateRecord date;
    date.Year = 2026;
    date.Month = 1;
    date.Day = 15;
    date.Hour = 21;
    vur::ComputeObjectsPositions(r, vur::SideralTime(date, site), 2026.04, site, objects.data(), grid.data(),
                                 lines.data(), horizon.data(), milkyWay.data());
    float labelX[88], labelY[88];
    vur::ConstellationNamesPosition(r.CentreRA, r.CentreDE, r.Field, r.Rotation, r.MirrorBits, labelX, labelY);
    return 0;
}
