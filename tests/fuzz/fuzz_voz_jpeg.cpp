// JPEG files through the size probe and the conversion to BMP.
#include "imagefile.h"
#include "voz/voz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    voz::JpegConversionInfo jpeg;
    jpeg.JpegPath = qor::fuzz::inputFile(".jpg", data, size);
    jpeg.BitmapPath = qor::fuzz::outputFile(".bmp");
    if (voz::GetJpegImageInfo(jpeg) == 0)
        (void)voz::ReadJpegImage(jpeg, voz::Durability::Scratch);
    return 0;
}
