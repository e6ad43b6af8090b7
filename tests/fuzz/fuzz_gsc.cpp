// The Guide Star Catalog reader: the first byte chooses which file of a small catalogue the
// rest of the input stands for (0 the region index, 1 a region file, 2 the plate table);
// the others are written well formed. Fields through 0h, at the pole and across the
// regions, with every selection, and the look-up of an object.
#include <cstddef>
#include <cstdint>

#include "memorylayer.h"
#include "vur/gsc.h"
#include "vur/gscfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    if (size < 1)
        return 0;
    static const std::string index = gsc_files::regionsTable(gsc_files::partition());
    static const std::string region1 = gsc_files::regionFile(
        {{1, 0.5, 1.0, 0.2, 9.5, 0.3, 1, 0, "0DUH", 'F'}, {2, 0.6, 1.1, 0.2, 10.5, 0.3, 1, 3, "0DUH", 'T'},
         {2, 0.61, 1.11, 0.2, 10.6, 0.3, 1, 3, "0DUI", 'T'}});
    static const std::string plates = gsc_files::platesTable({{"0DUH", 1982.5}, {"0DUI", 1985.1}});
    const std::string input(reinterpret_cast<const char *>(data) + 1, size - 1);
    fuzz::MemoryLayer layer;
    layer.files["c/tables/regions.tbl"] = data[0] % 3 == 0 ? input : index;
    layer.files["c/gsc/n0000/0001.gsc"] = data[0] % 3 == 1 ? input : region1;
    layer.files["c/tables/plates.tbl"] = data[0] % 3 == 2 ? input : plates;
    // A region of the pole cap and one of the southern disc with the same bytes.
    layer.files["c/gsc/n8230/4662.gsc"] = layer.files["c/gsc/n0000/0001.gsc"];
    layer.files["c/gsc/s8230/9537.gsc"] = layer.files["c/gsc/n0000/0001.gsc"];
    GscCatalogue cat(layer);
    std::int16_t error = 0;
    std::string detail;
    if (!cat.open("c", error, detail))
        return 0;
    std::size_t seen = 0;
    const auto visit = [&](const GscEntry &e) { seen += std::size_t(e.number) + e.plate[0]; };
    for (const bool latest : {false, true}) {
        GscCatalogue::Selection s;
        s.latestOnly = latest;
        s.nonStellar = !latest;
        s.magnitudeLimit = latest ? 10.0f : 1000.0f;
        (void)cat.readField(0.0, 4.0, 359.0, 2.0, s, visit, detail);
        (void)cat.readField(86.0, 90.0, 0.0, 360.0, s, visit, detail);
        (void)cat.readField(-90.0, -80.0, 300.0, 360.0, s, visit, detail);
    }
    std::vector<GscEntry> entries;
    (void)cat.lookUp(1, 2, entries, detail);
    (void)cat.lookUp(9537, 1, entries, detail);
    (void)cat.lookUp(0, 1, entries, detail);
    return int(seen & 0);
}
