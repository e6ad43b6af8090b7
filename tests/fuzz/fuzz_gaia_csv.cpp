// The Gaia CSV reader: the input parsed as a bulk source file, and the pixels of the
// places it gives.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vur/gaia.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    GaiaFileContent content;
    parseGaiaCsv(std::string_view(reinterpret_cast<const char *>(data), size), content);
    for (const GaiaStar &s : content.stars)
        (void)healpixNested(8, s.ra, s.dec);
    (void)gaiaClassNumber(std::string_view(reinterpret_cast<const char *>(data), size < 40 ? size : 40));
    return 0;
}
