// One file of the computation library's data folder, named by QOR_FUZZ_FILE at build time:
// opened through the library's store as the chart does, then used as its callers use it
// (proper motion carried zone by zone, star details and extended objects looked up, label
// points projected).
#include "fuzzsupport.h"

#include "vur/catalogstore.h"
#include "vur/computeobjects.h"
#include "vur/objectinfo.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kFile = QOR_FUZZ_FILE;

template <typename File>
void carryEveryZone(vur::catalog::LoadedStars<File> *stars)
{
    if (!stars)
        return;
    const File &file = *stars->file;
    for (std::uint32_t z = 0; z < file.zoneCount(); ++z)
        stars->carry(26.5, int(z), file.zoneStart(int(z) + 1));
}

void lookUpStarDetails(const vur::catalog::StarDetailsFile *details)
{
    if (!details)
        return;
    const std::uint32_t n = std::min<std::uint32_t>(details->count(), 16);
    for (std::uint32_t i = 0; i < n; ++i) {
        vur::SaoStarRecord record;
        char name[32];
        std::int32_t hd = 0, error = 0;
        vur::InfoSao(details->records()[i].sao, record, name, hd, error);
    }
}

void lookUpHipparcosDetails(const vur::catalog::HipDetailsFile *details)
{
    if (!details)
        return;
    const std::uint32_t n = std::min<std::uint32_t>(details->count(), 16);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::int32_t r1, r2, r3, hd, error;
        std::int16_t proxy, variability, source;
        float f[16];
        char bonner[11], spectral[13];
        vur::InfoHipparcos(details->records()[i].hip, 0, 0, r1, proxy, r2, r3, f[0], f[1], f[2], f[3], f[4], f[5],
                           f[6], f[7], f[8], f[9], f[10], f[11], variability, source, f[12], f[13], hd, bonner,
                           spectral, error);
    }
}

void lookUpExtendedObjects()
{
    std::vector<char> names(1 << 16);
    std::int16_t count = 0;
    std::int32_t error = 0;
    if (vur::BuildExtendedObjectList(std::int32_t(names.size()), count, names.data(), error) != 0)
        return;
    std::vector<double> outline(20000);
    std::string_view list(names.data());
    for (int k = 0; k < 16 && !list.empty(); ++k) {
        const std::size_t hash = list.find('#');
        const std::string id(list.substr(0, hash));
        list = hash == std::string_view::npos ? std::string_view() : list.substr(hash + 1);
        std::int16_t values = 0;
        float ra = 0, de = 0;
        double lx = 0, ly = 0;
        vur::GetExtendedObject(id.c_str(), std::int32_t(outline.size()), outline.data(), values, ra, de, lx,
                               ly, error);
    }
}

// A deep-sky texts file read as the look-ups read it: every record's texts.
void readDeepSkyTexts(const std::string &path)
{
    std::string why;
    const auto file = vur::catalog::DeepSkyTextFile::open(path, vur::catalog::FileKind::DeepSkyTexts, &why);
    if (!file)
        return;
    const std::uint32_t n = std::min<std::uint32_t>(file->count(), 64);
    for (std::uint32_t i = 0; i < n; ++i)
        (void)vur::catalog::deepSkyTexts(*file, i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vur::catalog::CatalogueStore &store = vur::catalog::libraryStore();
    store.setFolder("/"); // closes the files of the last input
    const std::string path = qor::fuzz::writeInput(std::string(kFile), data, size);
    store.setFolder(qor::fuzz::folder());
    store.lastProjection = vur::ChartProjection(1.5, 0.3, 2.0, 0.0, 0);
    store.hasLastProjection = true;
    std::string error;
    if (kFile == "vur.hip")
        carryEveryZone(store.hipparcos(&error));
    else if (kFile == "vur.ty2")
        carryEveryZone(store.tycho2(path, &error));
    else if (kFile == "vur.gcv")
        carryEveryZone(store.gcvs(&error));
    else if (kFile == "vur.wds")
        carryEveryZone(store.wds(&error));
    else if (kFile == "vur.ngc")
        store.ngc(&error);
    else if (kFile == "vur.pgc")
        store.pgc(&error);
    else if (kFile == "vur.sac")
        store.sac(&error);
    else if (kFile == "vur.sai")
        lookUpStarDetails(store.starDetails(&error));
    else if (kFile == "vur.hpd")
        lookUpHipparcosDetails(store.hipDetails(&error));
    else if (kFile == "vur.cst")
        store.constellationLines(&error);
    else if (kFile == "vur.cbd")
        store.boundaries(&error);
    else if (kFile == "vur.mkw")
        store.milkyWay(path, &error);
    else if (kFile == "vur.cnp") {
        float x[88], y[88];
        vur::ConstellationNamesPosition(1.5, 0.3, 2.0, 0.0, 0, x, y);
    } else if (kFile == "vur.ext")
        lookUpExtendedObjects();
    else if (kFile == "vur.ngx")
        readDeepSkyTexts(path);
    else
        __builtin_trap();
    return 0;
}
