// The PPMXL reader: the input as file n00a.dat and, split at its middle, as the same file
// with an accelerator made of the second half; fields through 0h and over the band, and
// every line decoded.
#include <cstddef>
#include <cstdint>

#include <algorithm>
#include <vector>

#include "memorylayer.h"
#include "vur/ppmxl.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    const std::string input(reinterpret_cast<const char *>(data), size);
    for (int withAccelerator = 0; withAccelerator < 2; ++withAccelerator) {
        fuzz::MemoryLayer layer;
        std::string accel;
        if (withAccelerator) {
            // A header the reader accepts, then rows from the input repeated to the expected
            // size: copied in doubling blocks, not byte by byte (2 MB per input).
            accel.assign("QORTXI1\0", 8);
            accel += std::string("\xd0\x02\0\0\x68\x01\0\0", 8);
            const std::size_t rows = 720 * 362 * 8;
            std::string body = input.substr(size / 2);
            if (body.empty())
                body = "x";
            accel.reserve(16 + rows);
            accel += body.substr(0, rows);
            while (accel.size() < 16 + rows)
                accel.append(accel, 16, std::min(accel.size() - 16, 16 + rows - accel.size()));
            layer.files["p/vur.ppi"] = std::move(accel);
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
