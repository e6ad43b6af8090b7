// Planetary theory files (vur.b98, vur.bdl). The checksum at the end of the input is replaced
// by the right one, so that inputs reach the checks after it; the positions of every series
// are then computed across the file's range.
#include "fuzzsupport.h"

#include "vur/theoryfile.h"

#include <cstring>
#include <vector>

namespace {

std::uint64_t fnv1a(const std::uint8_t *data, std::size_t size)
{
    std::uint64_t h = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= data[i];
        h *= 1099511628211ULL;
    }
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(data, data + size);
    if (bytes.size() >= 8) {
        const std::uint64_t sum = fnv1a(bytes.data(), bytes.size() - 8);
        std::memcpy(bytes.data() + bytes.size() - 8, &sum, 8);
    }
    const std::string path = qor::fuzz::writeInput("vur.b98", bytes.data(), bytes.size());
    std::shared_ptr<const vur::theory::TheoryData> theory;
    if (vur::theory::TheoryData::read(path, theory) != vur::theory::ReadStatus::Ok)
        return 0;
    const double first = theory->firstJd(), last = theory->lastJd();
    for (int k = 0; k <= 8; ++k) {
        const double jd = first + (last - first) * k / 8.0;
        if (!theory->covers(jd))
            continue;
        for (int series = 0; series < vur::theory::SeriesCount; ++series) {
            double xyz[3];
            theory->position(series, jd, xyz);
        }
    }
    return 0;
}
