// The Tycho-2 look-up: the input as tyc2.dat and suppl_1.dat behind a fixed index, then
// as index.dat in front of fixed data lines; look-ups of a few TYC numbers.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "vur/tycho2text.h"

namespace {

class MemoryLayer : public vur::catalog::FileLayer {
public:
    std::map<std::string, std::string> files;
    std::int64_t size(const std::string &path) override
    {
        auto it = files.find(path);
        return it == files.end() ? -1 : std::int64_t(it->second.size());
    }
    bool read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n) override
    {
        auto it = files.find(path);
        if (it == files.end() || offset > it->second.size() || it->second.size() - offset < n)
            return false;
        std::memcpy(buffer, it->second.data() + offset, n);
        return true;
    }
};

const char *Line =
    "0001 00008 1| |  2.31750494|  2.23184345|  -16.3|   -9.0| 68| 73| 1.7| 1.8|"
    "1958.89|1951.94| 4|1.0|1.0|0.9|1.0|12.146|0.158|12.146|0.223|999| |         |"
    "  2.31754222|  2.23186444|1.67|1.54| 88.0|100.8| | -0.2\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::string index = "      1|     1|\n      3|     3|\n      3|     3|\n";
    for (int pass = 0; pass < 2; ++pass) {
        MemoryLayer layer;
        layer.files["t/index.dat"] = pass == 0 ? index : input;
        layer.files["t/tyc2.dat"] = pass == 0 ? input : std::string(Line) + Line;
        layer.files["t/suppl_1.dat"] = pass == 0 ? input : std::string();
        for (const auto &tyc : {std::array<int, 3>{1, 8, 1}, std::array<int, 3>{1, 39, 1}, std::array<int, 3>{2, 1, 1}}) {
            vur::Tycho2Record r;
            std::int32_t error = 0;
            (void)vur::InfoTycho2(std::int16_t(tyc[0]), std::int16_t(tyc[1]), std::int16_t(tyc[2]), 0, 0, r, error, "t",
                                  &layer);
        }
    }
    return 0;
}
