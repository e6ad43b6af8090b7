// The CMC15 reader: the input as zone file cmc15_18.dat and, split at its middle, as the
// same file with an accelerator made of the second half; fields through 0h and over the
// zone, and every line decoded.
#include <cstddef>
#include <cstdint>

#include "memorylayer.h"
#include "vur/cmc15.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    const std::string input(reinterpret_cast<const char *>(data), size);
    for (int withAccelerator = 0; withAccelerator < 2; ++withAccelerator) {
        fuzz::MemoryLayer layer;
        if (withAccelerator) {
            std::string accel("QORTXI1\0", 8);
            accel += std::string("\x24\0\0\0\x68\x01\0\0", 8);
            std::string body = input.substr(size / 2);
            if (body.empty())
                body = "x";
            accel.resize(16 + std::size_t(Cmc15Zones) * 362 * 8);
            for (std::size_t i = 16; i < accel.size(); ++i)
                accel[i] = body[(i - 16) % body.size()];
            layer.files["c/vur.cmi"] = accel;
            layer.files["c/cmc15_18.dat"] = input.substr(0, size / 2);
        } else {
            layer.files["c/cmc15_18.dat"] = input;
        }
        TextZoneCatalogue cat(layer, cmc15Bands(), cmc15Ra, Cmc15Errors);
        if (!cat.open("c", withAccelerator ? "c/vur.cmi" : ""))
            continue;
        Cmc15Star s;
        double ra, dec;
        float m;
        std::string_view id;
        auto visit = [&](std::string_view line, int) {
            (void)decodeCmc15(line, s);
            (void)decodeCmc15Chart(line, ra, dec, m, id);
        };
        (void)cat.readLines(0.0, 5.0, 359.0, 1.0, visit);
        (void)cat.readLines(-1.0, 6.0, 0.0, 360.0, visit);
        (void)cat.readLines(2.0, 2.5, 100.0, 100.5, visit);
    }
    return 0;
}
