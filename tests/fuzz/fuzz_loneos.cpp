// The LONEOS reader: the input as loneos.phot, fields through 0h and at the pole, and
// look-ups by name, exact and loose.
#include <cstddef>
#include <cstdint>

#include "memorylayer.h"
#include "vur/loneos.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    fuzz::MemoryLayer layer;
    layer.files["loneos.phot"] = std::string(reinterpret_cast<const char *>(data), size);
    LoneosCatalogue cat(layer);
    if (cat.open("loneos.phot") != 0)
        return 0;
    std::size_t seen = 0;
    auto visit = [&](const LoneosStar &s) { seen += s.name.size(); };
    cat.readField(-10.0, 10.0, 359.0, 1.0, visit);
    cat.readField(-90.0, -89.0, 0.0, 360.0, visit);
    (void)cat.find("Twin", 83.8, -5.4);
    (void)cat.findLoose(" twin ");
    return seen > size ? 1 : 0;
}
