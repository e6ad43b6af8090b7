// The UCAC1 reader: the input as the catalogue file, fields through 0h, across a zone and
// at the pole, and look-ups by number, each star decoded.
#include <cstddef>
#include <cstdint>

#include "memorylayer.h"
#include "vur/ucac1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    fuzz::MemoryLayer layer;
    layer.files["UCAC1.DAT"] = std::string(reinterpret_cast<const char *>(data), size);
    Ucac1Catalogue cat(layer);
    if (!cat.open("UCAC1.DAT"))
        return 0;
    float sum = 0.0f;
    auto visit = [&](const Ucac1Star &s) { sum += s.magnitude; };
    (void)cat.readField(-40.5, -39.5, 359.0, 1.0, visit);
    (void)cat.readField(-90.0, -89.5, 0.0, 360.0, visit);
    (void)cat.readField(-30.25, -29.75, 100.0, 100.5, visit);
    Ucac1Star s;
    const auto n = std::int32_t(size / Ucac1RecordSize);
    for (std::int32_t number : {1, 2, n, n + 1, 27425433})
        (void)cat.lookUp(number, s);
    return sum > 1e30f ? 1 : 0;
}
