// The VizieR plain-text page of the remote USNO-B1.0 query: its column block and
// fixed-width rows read into stars, each encoded as a cache record.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vur/usnobcache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view page(reinterpret_cast<const char *>(data), size);
    std::vector<vur::RemoteUsnoBStar> stars;
    std::int32_t bad = 0;
    (void)vur::ParseVizierUsnoBPage(page, stars, bad);
    unsigned char record[80];
    for (const vur::RemoteUsnoBStar &s : stars)
        vur::EncodeUsnoBRecord(s, record);
    return 0;
}
