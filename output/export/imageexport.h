#pragma once
// The format of every graph image the application saves (visibility graphs, the planets'
// visibility chart, Moon-phase thumbnails), from two settings: Exportimages_format (0 PNG,
// 1 JPEG, 2 GIF, 3 or any other value BMP) and Exportimages_jpeg_quality (0 quality 100,
// 1 quality 75, any other value 50). Images are written with FreeImage: 24-bit colour, or
// 8-bit grey levels for GIF.
#include <QImage>
#include <QString>
#include <cstdint>

namespace qor::core {
class ParamStore;
}

namespace qor::output {

struct ImageExportFormat {
    const char *extension; // ".png", ".jpg", ".gif", ".bmp"
    int freeImageFormat;   // FREE_IMAGE_FORMAT: FIF_PNG 13, FIF_JPEG 2, FIF_GIF 25, FIF_BMP 0
    int bitsPerPixel;      // 24, or 8 (grey) for GIF
    int saveFlags;         // JPEG_QUALITYSUPERB 0x80, JPEG_QUALITYGOOD 0x100, JPEG_QUALITYNORMAL 0x200; else 0
};

// ImageExportFormatRule: what a saver does for a pair of setting values.
ImageExportFormat ImageExportFormatRule(std::int16_t format, std::int16_t jpegQuality);

// Saves `image` as `pathWithoutExtension` + the rule's extension, converted as the rule
// says, through a temporary file in the same folder renamed over an old file. Returns the
// full path written, or an empty text on failure (nothing left behind; `error`, when given,
// receives the system's error number of a failed write, 0 for an image that could not be
// encoded).
QString SaveExportedImage(const QImage &image, const QString &pathWithoutExtension, std::int16_t format,
                          std::int16_t jpegQuality, int *error = nullptr);
// The same with the two settings of the store.
QString SaveExportedImage(const QImage &image, const QString &pathWithoutExtension, const core::ParamStore &params,
                          int *error = nullptr);

} // namespace qor::output
