// The image statistics of a FITS file as the astrometry analysis reads it: the unsigned 16-bit
// pixels, the sky background, the star detection and widths, and a peak look-up.
#include "imagefile.h"
#include "voz/imagestats.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = qor::fuzz::inputFile(".fit", data, size);
    int width = 0, height = 0;
    std::vector<std::uint16_t> u;
    if (voz::ReadFitsUnsignedPixels(path, width, height, u) != 0)
        return 0;
    // Keep the run short on large declared images.
    if (std::int64_t(width) * height > 4 << 20)
        return 0;
    voz::ImageStatistics st;
    (void)voz::MeasureImageStatistics(u.data(), width, height, st);
    (void)voz::PeakNear(u.data(), width, height, width / 2.0, height / 2.0, 2);
    (void)voz::PeakNear(u.data(), width, height, -5, height + 5, 2);
    return 0;
}
