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

std::int16_t ImageTypeFromExtension(const QString &e)
{
    if (e == u"gif")
        return GifImage;
    if (e == u"bmp")
        return BmpImage;
    if (e == u"pic")
        return PicImage;
    if (e == u"fit" || e == u"fts" || e == u"its")
        return FitsImage;
    if (e == u"ppm")
        return PpmImage;
    if (e == u"pgm")
        return PgmImage;
    for (const char *raw : {"crw", "cr2", "nef", "pef", "mrw", "raf", "orf", "x3f"})
        if (e == QLatin1StringView(raw))
            return RawImage;
    if (e == u"jpg")
        return JpegImage;
    return UnknownImage;
}

std::int16_t ImageTypeOfFile(const QString &fileName)
{
    return ImageTypeFromExtension(fileName.right(3).toLower());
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
    if (x < 0 || y < 0 || x >= Width || y >= Height || Pixels.size() < std::size_t(Width) * std::size_t(Height))
        return 0;
    return Pixels[std::size_t(y) * std::size_t(Width) + std::size_t(x)];
}

const voz::PixelCount &PixelImage::count()
{
    if (!CountValid) {
        voz::CountPixels(Pixels.data(), Width, Height, Count);
        CountValid = true;
    }
    return Count;
}

void FitsImageInfo::resetHeaderFields()
{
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
