// Any file as a picture of every kind: the size each kind's header declares (the image
// library's own header readers, GIF and BMP among them) and the program's Qt picture reader
// with its bound, its pixels read only for a small picture.
#include "imagefile.h"

#include "core/picturefiles.h"
#include "voz/voz.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = qor::fuzz::inputFile(".img", data, size);
    for (int kind = 1; kind <= 7; ++kind) {
        std::int64_t w = 0, h = 0;
        (void)voz::DeclaredImageSize(kind, path, w, h);
    }
    const QString file = QString::fromStdString(path);
    const qor::core::DecodedPicture header = qor::core::ReadRegularPictureSize(file);
    if (!header.image.isNull())
        __builtin_trap();
    // A picture beyond the bound is never decoded.
    if (header.size.isValid() && qint64(header.size.width()) * header.size.height() <= 1 << 22) {
        const qor::core::DecodedPicture d = qor::core::ReadRegularPicture(file);
        if (!d.image.isNull() && voz::CheckImageSize(d.image.width(), d.image.height()) != voz::ImageSize::Accepted)
            __builtin_trap();
    }
    return 0;
}
