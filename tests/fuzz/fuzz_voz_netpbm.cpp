// PGM and PPM files (also the raw converter's output) to a PIC file.
#include "imagefile.h"
#include "voz/voz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string in = qor::fuzz::inputFile(".pnm", data, size);
    const std::string out = qor::fuzz::outputFile(".pic");
    for (int kind : {6, 7})
        (void)voz::PpmPgm2pic(kind, in, out, voz::Durability::Scratch);
    return 0;
}
