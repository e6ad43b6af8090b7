// FITS files from anywhere: the header dump, the encoding probe and the conversion to 16-bit
// pixels must refuse damaged sizes and data beyond the end of the file.
#include "imagefile.h"
#include "voz/voz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string in = qor::fuzz::inputFile(".fits", data, size);
    int status = 0;
    (void)voz::FitsBitPix(in, status);
    (void)voz::FitsInfo(in, qor::fuzz::outputFile(".fti"), voz::Durability::Scratch);
    voz::PixelImageInfo info;
    std::vector<std::int16_t> pixels;
    if (voz::ReadFitsPixels(in, size > 0 && data[0] & 1 ? 0.3 : 0.0, info, pixels) == 0 &&
        pixels.size() != std::size_t(info.Width) * std::size_t(info.Height))
        __builtin_trap();
    return 0;
}
