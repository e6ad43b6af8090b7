// The NOMAD and USNO-B1.0 zone readers: the input split at its first NUL into an
// accelerator (the text before it) and zone file 900 (the bytes after it); fields
// through 0h and across the zone, look-ups and decoding of every record given. NOMAD's
// edition (88- or 32-byte records) is chosen from the accelerator and the size.
#include <cstddef>
#include <cstdint>

#include "memorylayer.h"
#include "vur/acczones.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::size_t nul = input.find('\0');
    for (const AccZoneLayout *layout : {&NomadLayout, &UsnoBLayout}) {
        fuzz::MemoryLayer layer;
        const std::string base = std::string("c/090/") + layout->prefix + "0900";
        if (nul == std::string::npos) {
            layer.files[base + ".cat"] = input;
        } else {
            layer.files[base + ".acc"] = input.substr(0, nul);
            layer.files[base + ".cat"] = input.substr(nul + 1);
        }
        AccZoneCatalogue cat(layer, *layout, layout == &NomadLayout ? NomadErrors : UsnoBErrors);
        if (!cat.open("c"))
            continue;
        NomadStar n;
        UsnoBStar u;
        auto visit = [&](const unsigned char *p, int, int) {
            if (layout == &NomadLayout)
                decodeNomadRecord(cat, p, n);
            else
                decodeUsnoB(p, u);
        };
        (void)cat.readRaw(-0.01, 0.09, 359.0, 1.0, visit);
        (void)cat.readRaw(0.0, 0.1, 0.0, 360.0, visit);
        (void)cat.readRaw(0.05, 0.06, 100.0, 100.5, visit);
        unsigned char record[96];
        for (int k : {1, 2, 1000000})
            if (cat.lookUpRaw(900, k, record) == 0)
                visit(record, 900, k);
        int zone = 0, number = 0;
        (void)AccZoneCatalogue::parseIdentifier(input.substr(0, std::min<std::size_t>(size, 24)), zone, number);
    }
    return 0;
}
