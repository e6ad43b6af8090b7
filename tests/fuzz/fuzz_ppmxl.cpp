// The PPMXL reader: the input as file n00a.dat and, split at its middle, as the same file
// with an accelerator made of the second half; fields through 0h and over the band, and
// every line decoded.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <algorithm>
#include <vector>

#include "memorylayer.h"
#include "vur/ppmxl.h"

namespace {

// The accelerator is a header the reader accepts, then rows from the second half of the
// input repeated to the expected size (2 MB). The layer serves its bytes where they are
// read instead of holding the 2 MB copy: the reader sees the same file, byte for byte.
class AcceleratorLayer : public fuzz::MemoryLayer {
public:
    static constexpr std::size_t HeaderSize = 16;
    static constexpr std::size_t Rows = 720 * 362 * 8;

    std::string acceleratorPath;
    std::string body; // never empty

    std::int64_t size(const std::string &path) override
    {
        if (path == acceleratorPath)
            return std::int64_t(HeaderSize + Rows);
        return MemoryLayer::size(path);
    }
    bool read(const std::string &path, std::uint64_t offset, void *buffer, std::size_t n) override
    {
        if (path != acceleratorPath)
            return MemoryLayer::read(path, offset, buffer, n);
        const std::uint64_t total = HeaderSize + Rows;
        if (offset > total || total - offset < n)
            return false;
        static const char header[HeaderSize + 1] = "QORTXI1\0\xd0\x02\0\0\x68\x01\0\0";
        auto *out = static_cast<char *>(buffer);
        while (n > 0 && offset < HeaderSize) {
            *out++ = header[offset++];
            --n;
        }
        // Past the header, byte k of the rows is byte k of the body, cyclically (a body longer
        // than the rows is cut to them).
        std::size_t k = std::size_t(offset - HeaderSize) % body.size();
        while (n > 0) {
            const std::size_t run = std::min(n, body.size() - k);
            std::memcpy(out, body.data() + k, run);
            out += run;
            n -= run;
            k = 0;
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    const std::string input(reinterpret_cast<const char *>(data), size);
    for (int withAccelerator = 0; withAccelerator < 2; ++withAccelerator) {
        AcceleratorLayer layer;
        if (withAccelerator) {
            layer.acceleratorPath = "p/vur.ppi";
            layer.body = input.substr(size / 2, AcceleratorLayer::Rows);
            if (layer.body.empty())
                layer.body = "x";
            layer.files["p/n00a.dat"] = input.substr(0, size / 2);
        } else {
            layer.files["p/n00a.dat"] = input;
        }
        // The 720 band names are built once, not at every input.
        static const std::vector<TextBand> bands = ppmxlBands();
        TextZoneCatalogue cat(layer, bands, ppmxlRa, PpmxlErrors);
        if (!cat.open("p", withAccelerator ? "p/vur.ppi" : ""))
            continue;
        PpmxlStar s;
        auto visit = [&](std::string_view line, int) {
            if (decodePpmxl(line, s))
                (void)ppmxlChartMagnitude(s);
        };
        (void)cat.readLines(0.0, 0.25, 359.0, 1.0, visit);
        (void)cat.readLines(-1.0, 1.0, 0.0, 360.0, visit);
        (void)cat.readLines(0.1, 0.2, 100.0, 100.5, visit);
    }
    return 0;
}
