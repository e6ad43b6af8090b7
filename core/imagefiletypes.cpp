#include "core/imagefiletypes.h"

#include <QString>

#include <algorithm>

namespace qor::core {

namespace {

struct Extension {
    const char *text;
    ImageType type;
};

// Compared whole: "its", the end of ".fits", is no extension of its own.
constexpr Extension kExtensions[] = {
    {"pic", PicImage},  {"cps", PicImage},  {"gif", GifImage},  {"bmp", BmpImage},  {"fits", FitsImage},
    {"fit", FitsImage}, {"fts", FitsImage}, {"jpg", JpegImage}, {"jpeg", JpegImage}, {"ppm", PpmImage},
    {"pgm", PgmImage},  {"crw", RawImage},  {"cr2", RawImage},  {"nef", RawImage},  {"pef", RawImage},
    {"mrw", RawImage},  {"raf", RawImage},  {"orf", RawImage},  {"x3f", RawImage},  {"dng", RawImage},
};

// The text after the last "." of the name part; empty without one.
QStringView extensionOf(QStringView fileName)
{
    const qsizetype slash = std::max(fileName.lastIndexOf(u'/'), fileName.lastIndexOf(u'\\'));
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > slash ? fileName.mid(dot + 1) : QStringView();
}

} // namespace

std::int16_t ImageTypeFromExtension(QStringView extension)
{
    if (extension.startsWith(u'.'))
        extension = extension.mid(1);
    // Compared in place, without a lower-case copy: a folder listing classifies every name.
    for (const Extension &e : kExtensions)
        if (extension.compare(QLatin1StringView(e.text), Qt::CaseInsensitive) == 0)
            return e.type;
    return UnknownImage;
}

std::int16_t ImageTypeOfFile(QStringView fileName, int *extensionLength)
{
    const QStringView extension = extensionOf(fileName);
    const std::int16_t type = extension.isEmpty() ? std::int16_t(UnknownImage) : ImageTypeFromExtension(extension);
    if (extensionLength)
        *extensionLength = type > 0 ? int(extension.size()) : 0;
    return type;
}

} // namespace qor::core
