// The zone readers: the input as UCAC4 zone file z451, with and without an index whose
// words repeat the input's first 64 bytes, then as UCAC3 zone z181 (with and without such
// an index) and UCAC2 zone z181; fields
// through 0h and across the zone, look-ups of a few running numbers (decoded as the
// information window does) and of UCAC2 catalogue numbers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "vur/ucac23.h"
#include "vur/ucac4.h"

namespace {

using namespace vur::catalog;

class MemoryLayer : public FileLayer {
public:
    std::map<std::string, std::string> files;
    std::string indexPattern;  // the index, when not empty: this pattern over indexBytes
    std::string indexPath = "u4/u4index.unf";
    std::uint64_t indexBytes = 1440ULL * 900 * 8;

    std::int64_t size(const std::string &path) override
    {
        if (path == indexPath)
            return indexPattern.empty() ? -1 : std::int64_t(indexBytes);
        auto it = files.find(path);
        return it == files.end() ? -1 : std::int64_t(it->second.size());
    }
    bool read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n) override
    {
        auto *out = static_cast<char *>(buffer);
        if (path == indexPath) {
            if (indexPattern.empty() || offset + n > indexBytes)
                return false;
            for (std::size_t i = 0; i < n; ++i)
                out[i] = indexPattern[(offset + i) % indexPattern.size()];
            return true;
        }
        auto it = files.find(path);
        if (it == files.end() || offset > it->second.size() || it->second.size() - offset < n)
            return false;
        std::memcpy(out, it->second.data() + offset, n);
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::size_t head = std::min<std::size_t>(64, size);
    for (int withIndex = 0; withIndex < 2; ++withIndex) {
        MemoryLayer layer;
        layer.files["u4/z451"] = std::string(reinterpret_cast<const char *>(data), size);
        if (withIndex && head > 0)
            layer.indexPattern.assign(reinterpret_cast<const char *>(data), head);
        Ucac4Catalogue cat(layer);
        if (!cat.open("u4"))
            return 0;
        std::size_t seen = 0;
        auto visit = [&](const Ucac4Star &s) { seen += std::size_t(s.number > 0); };
        (void)cat.readField(-0.1, 0.3, 359.0, 1.0, visit);
        (void)cat.readField(0.0, 0.2, 0.0, 360.0, visit);
        (void)cat.readField(0.05, 0.06, 100.0, 100.5, visit);
        Ucac4Star s;
        for (int n : {1, 2, int(size / 78), int(size / 78) + 1})
            (void)cat.lookUp(451, n, s);
    }
    // UCAC3 with and without its index "u3index.unf", then UCAC2.
    for (int pass = 0; pass < 3; ++pass) {
        const ZoneLayout *layout = pass < 2 ? &Ucac3Layout : &Ucac2Layout;
        MemoryLayer layer;
        layer.files["u4/z181"] = std::string(reinterpret_cast<const char *>(data), size);
        layer.indexPath = "u4/u3index.unf";
        layer.indexBytes = 1440ULL * 360 * 8;
        if (pass == 1 && head > 0)
            layer.indexPattern.assign(reinterpret_cast<const char *>(data), head);
        ZonedCatalogue cat(layer, *layout);
        if (!cat.open("u4"))
            return 0;
        std::size_t seen = 0;
        auto visit = [&](const unsigned char *, int, int number) { seen += std::size_t(number > 0); };
        (void)cat.readRaw(0.0, 0.5, 359.0, 1.0, visit);
        (void)cat.readRaw(-1.0, 1.0, 0.0, 360.0, visit);
        unsigned char record[84];
        for (int n : {1, int(size / layout->recordSize), int(size / layout->recordSize) + 1})
            if (cat.lookUpRaw(181, n, record) == 0) {
                // The information window's decoding of the record found.
                Ucac3Star u3;
                Ucac2Star u2;
                if (layout == &Ucac3Layout)
                    decodeUcac3(record, u3);
                else
                    decodeUcac2(record, u2);
            }
        // UCAC2 numbering over the zone files: the first, last and one past the last.
        int zone = 0, running = 0;
        for (std::int64_t n : {std::int64_t(1), std::int64_t(size / layout->recordSize),
                               std::int64_t(size / layout->recordSize) + 1})
            if (cat.locateNumber(n, zone, running))
                (void)cat.lookUpRaw(zone, running, record);
    }
    return 0;
}
