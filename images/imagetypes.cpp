/*
 * Sorts image kinds by their number, reads single pixels, and keeps the count of pixel values
 * until the pixels change. It also clears the header part of an image record without touching its
 * statistics.
 */
#include "images/imagetypes.h"

namespace qor::images {

bool Is16BitKind(int type)
{
    return type == PicImage || type == FitsImage || type == PpmImage || type == PgmImage || type == RawImage;
}

bool IsPictureKind(int type)
{
    return type == GifImage || type == BmpImage || type == JpegImage;
}

QString ImageTypeName(int type)
{
    static const char *const names[] = {"-", "PIC", "GIF", "BMP", "FITS", "JPEG", "PPM", "PGM", "RAW"};
    if (type < 0 || type > 8)
        return {};
    return QString::fromLatin1(names[type]);
}

std::int16_t PixelImage::at(int x, int y) const
{
    // The size test covers an image whose dimensions are set while its pixels are not yet all
    // there.
    if (x < 0 || y < 0 || x >= Width || y >= Height || Pixels.size() < std::size_t(Width) * std::size_t(Height))
        return 0;
    return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
}

const voz::PixelCount &PixelImage::count()
{
    // Code that alters Pixels must call pixelsChanged, or the old count is returned here.
    if (!CountValid) {
        voz::CountPixels(Pixels.data(), Width, Height, Count);
        CountValid = true;
    }
    return Count;
}

void FitsImageInfo::resetHeaderFields()
{
    // Everything is overwritten and the statistics are put back, so a new header field is reset by
    // itself, but a new statistic must be saved and restored here.
    const FitsImageInfo defaults;
    const QString fileName = FileName;
    const auto rows = Rows, columns = Columns;
    const double fwhm = FwhmPixels, sky = SkyBackground, sigma = SkySigma, mode = StatisticalMode;
    const auto high = HighestPixel, low = LowestPixel;
    *this = defaults;
    FileName = fileName;
    Rows = rows;
    Columns = columns;
    FwhmPixels = fwhm;
    SkyBackground = sky;
    SkySigma = sigma;
    StatisticalMode = mode;
    HighestPixel = high;
    LowestPixel = low;
}

} // namespace qor::images
