// PIC files of every variant: the header and the four readers on damaged files.
#include "imagefile.h"
#include "voz/voz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    voz::PixelImageInfo info;
    info.FileName = qor::fuzz::inputFile(".pic", data, size);
    const int variant = voz::GetPicImageInfo(info);
    if (variant < 0 || variant > 3)
        return 0;
    std::vector<std::int16_t> pixels;
    if (voz::ReadPicPixels(info, variant, pixels) == 0 &&
        pixels.size() != std::size_t(info.Width) * std::size_t(info.Height))
        __builtin_trap();
    return 0;
}
