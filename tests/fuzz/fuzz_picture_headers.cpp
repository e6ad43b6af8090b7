// Any bytes as a picture's header, from memory and from a file of every kind: what the header
// declares and what it asks of the file. Both roads read the same header; a file whose header
// asks more than it holds is never decoded by the program's Qt reader.
#include "imagefile.h"

#include "core/picturefiles.h"
#include "voz/voz.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

namespace {

bool same(const voz::PictureHeader &a, const voz::PictureHeader &b)
{
    return a.format == b.format && a.width == b.width && a.height == b.height && a.dataBytes == b.dataBytes &&
           a.leastDataBytes == b.leastDataBytes && a.endsInside == b.endsInside;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    voz::MemoryBytes memory(data, size);
    voz::PictureHeader fromMemory;
    const bool read = voz::ReadPictureHeader(memory, fromMemory);
    if (read != fromMemory.read() || fromMemory.dataBytes < 0 || fromMemory.leastDataBytes < 0)
        __builtin_trap();

    const std::string path = qor::fuzz::inputFile(".img", data, size);
    for (int kind = 1; kind <= 7; ++kind) {
        voz::PictureHeader fromFile;
        if (voz::ReadPictureHeader(kind, path, fromFile) && kind != 4 && !same(fromFile, fromMemory))
            __builtin_trap();
    }

    // The program's Qt reader, from memory: a header that asks more than the bytes hold gives
    // no picture.
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (read && !fromMemory.whole() &&
        voz::CheckImageSize(fromMemory.width, fromMemory.height) == voz::ImageSize::Accepted) {
        const qor::core::DecodedPicture d = qor::core::DecodePicture(reader);
        if (!d.image.isNull() || d.fit != qor::core::PictureFit::Cut)
            __builtin_trap();
    }
    return 0;
}
