// The URAT1 reader: the input as zone file z451, fields through 0h and across the zone,
// look-ups of a few running numbers, each record decoded.
#include <cstddef>
#include <cstdint>

#include "memorylayer.h"
#include "vur/urat1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    fuzz::MemoryLayer layer;
    layer.files["u1/z451"] = std::string(reinterpret_cast<const char *>(data), size);
    ZonedCatalogue cat(layer, Urat1Layout, Urat1Errors);
    if (!cat.open("u1"))
        return 0;
    Urat1Star s;
    auto visit = [&](const unsigned char *p, int, int) { decodeUrat1(p, s); (void)urat1ChartMagnitude(s); };
    (void)cat.readRaw(-0.1, 0.3, 359.0, 1.0, visit);
    (void)cat.readRaw(0.0, 0.2, 0.0, 360.0, visit);
    (void)cat.readRaw(0.05, 0.06, 100.0, 100.5, visit);
    unsigned char record[Urat1RecordSize];
    for (int n : {1, 2, int(size / Urat1RecordSize), int(size / Urat1RecordSize) + 1})
        if (cat.lookUpRaw(451, n, record) == 0)
            decodeUrat1(record, s);
    return 0;
}
