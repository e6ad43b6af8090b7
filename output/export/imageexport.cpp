/*
 * Turns a QImage into a PNG, JPEG, GIF or BMP file by way of FreeImage. The two setting values
 * pick a rule, the pixels are copied into a FreeImage bitmap and brought to the rule's depth, and
 * the result is encoded in memory before the disk is touched. A failure up to that point therefore
 * leaves an old file as it was and the error number at 0.
 */
#include "output/export/imageexport.h"

#include "core/settings/paramstore.h"

#include <FreeImage.h>
#include "core/fileio.h"
#include <memory>

namespace qor::output {

namespace {

struct BitmapDeleter {
    void operator()(FIBITMAP *b) const
    {
        if (b)
            FreeImage_Unload(b);
    }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

// The static local runs the lambda once, even when two threads make their first export together.
void initialiseOnce()
{
    static const bool done = [] {
        FreeImage_Initialise(FALSE);
        return true;
    }();
    (void)done;
}

} // namespace

// The quality counts for format 1 alone: (1, 1) gives JPEG with JPEG_QUALITYGOOD, (0, 1) plain
// PNG, and a format of -1 falls to BMP.
ImageExportFormat ImageExportFormatRule(std::int16_t format, std::int16_t jpegQuality)
{
    switch (format) {
    case 0: return {".png", FIF_PNG, 24, 0};
    case 1: {
        const int flags = jpegQuality == 0 ? JPEG_QUALITYSUPERB : jpegQuality == 1 ? JPEG_QUALITYGOOD : JPEG_QUALITYNORMAL;
        return {".jpg", FIF_JPEG, 24, flags};
    }
    case 2: return {".gif", FIF_GIF, 8, 0};
    default: return {".bmp", FIF_BMP, 24, 0};
    }
}

QString SaveExportedImage(const QImage &image, const QString &pathWithoutExtension, std::int16_t format,
                          std::int16_t jpegQuality, int *error)
{
    if (error)
        *error = 0;
    if (image.isNull())
        return {};
    initialiseOnce();
    const ImageExportFormat rule = ImageExportFormatRule(format, jpegQuality);
    // QImage's 32-bit pixels are B, G, R, A in memory on a little-endian machine, FreeImage's
    // order too; FreeImage's rows run from the bottom, hence the top-down flag.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // FreeImage copies the pixels, so the const_cast leads to no write into `rgb`.
    Bitmap source(FreeImage_ConvertFromRawBits(const_cast<BYTE *>(rgb.constBits()), rgb.width(), rgb.height(),
                                               int(rgb.bytesPerLine()), 32, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                               FI_RGBA_BLUE_MASK, TRUE));
    if (!source)
        return {};
    // A bitmap of 16 bits or more per pixel becomes 8-bit grey levels.
    Bitmap converted(rule.bitsPerPixel == 8 ? FreeImage_ConvertTo8Bits(source.get())
                                            : FreeImage_ConvertTo24Bits(source.get()));
    if (!converted)
        return {};

    // Encoded in memory, then written through a temporary file renamed over the old one.
    std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)> memory(FreeImage_OpenMemory(), &FreeImage_CloseMemory);
    if (!memory || !FreeImage_SaveToMemory(FREE_IMAGE_FORMAT(rule.freeImageFormat), converted.get(), memory.get(),
                                           rule.saveFlags))
        return {};
    // FreeImage_AcquireMemory lends a pointer into the stream's own buffer: `memory` must stay
    // open until the write is done.
    BYTE *bytes = nullptr;
    DWORD size = 0;
    if (!FreeImage_AcquireMemory(memory.get(), &bytes, &size))
        return {};
    // The extension is appended, not exchanged: "moon.12" becomes "moon.12.png".
    const QString target = pathWithoutExtension + QString::fromLatin1(rule.extension);
    core::SaveFile file(target, core::Durability::Kept);
    // A short write counts as a failure and stops before commit(), the step that completes the
    // save.
    if (!file.open() || file.write(reinterpret_cast<const char *>(bytes), qint64(size)) != qint64(size)
        || !file.commit()) {
        if (error)
            *error = file.error();
        return {};
    }
    return target;
}

QString SaveExportedImage(const QImage &image, const QString &pathWithoutExtension, const core::ParamStore &params,
                          int *error)
{
    return SaveExportedImage(image, pathWithoutExtension, params.get(core::IntKey::Exportimages_format),
                             params.get(core::IntKey::Exportimages_jpeg_quality), error);
}

} // namespace qor::output
