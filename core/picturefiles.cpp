#include "core/picturefiles.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "voz/voz.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <new>

namespace qor::core {

namespace {

// Qt's allocation limit in MB: the largest picture within the bound at the widest pixels Qt
// decodes to (64-bit RGBA of 16-bit PNG files) passes, so that the bound alone refuses.
constexpr int kQtAllocationLimitMB = int((voz::kMaxPixels * 8) >> 20);

// True when the memory of a 32-bit picture of that size can be had now (taken and given back
// at once, its pages never touched).
bool memoryFor(const QSize &size)
{
    const std::size_t bytes = std::size_t(size.width()) * std::size_t(size.height()) * 4;
    return std::unique_ptr<unsigned char[]>(new (std::nothrow) unsigned char[bytes]) != nullptr;
}

} // namespace

PictureFit FitOfSize(qint64 width, qint64 height)
{
    return voz::CheckImageSize(width, height) == voz::ImageSize::TooLarge ? PictureFit::TooLarge : PictureFit::NoMemory;
}

namespace {

bool beyondBound(const QSize &size)
{
    return size.isValid() && voz::CheckImageSize(size.width(), size.height()) == voz::ImageSize::TooLarge;
}

// The device a reader reads, as the image library's byte source: read where asked, the device
// left where it was (the reader has not read from it yet).
class DeviceBytes final : public voz::ByteSource {
public:
    explicit DeviceBytes(QIODevice &device) : m_device(device), m_start(device.pos()) {}
    ~DeviceBytes() override { m_device.seek(m_start); }
    DeviceBytes(const DeviceBytes &) = delete;
    DeviceBytes &operator=(const DeviceBytes &) = delete;
    std::int64_t size() const override { return m_device.size(); }
    bool read(std::int64_t offset, void *data, std::size_t n) override
    {
        return m_device.seek(offset) && m_device.read(static_cast<char *>(data), qint64(n)) == qint64(n);
    }

private:
    QIODevice &m_device;
    qint64 m_start;
};

// The header of the picture `reader` reads (GIF, BMP, PNG, JPEG), read from its device; false
// for another format or a device read in sequence only.
bool readHeader(QImageReader &reader, voz::PictureHeader &header)
{
    QIODevice *device = reader.device();
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    // A picture in memory is walked where it lies.
    if (const auto *buffer = qobject_cast<const QBuffer *>(device)) {
        const QByteArray &bytes = buffer->data();
        voz::MemoryBytes memory(bytes.constData(), std::size_t(bytes.size()));
        return voz::ReadPictureHeader(memory, header);
    }
    DeviceBytes bytes(*device);
    return voz::ReadPictureHeader(bytes, header);
}

QSize sizeOf(std::int64_t width, std::int64_t height)
{
    return QSize(int(std::clamp<std::int64_t>(width, 0, INT_MAX)), int(std::clamp<std::int64_t>(height, 0, INT_MAX)));
}

// The reader set for the bound, and the size its picture declares: beyond the bound, or shorter
// than its header needs, it is refused here.
DecodedPicture inspect(QImageReader &reader)
{
    // Qt's limit is one for the whole process, read by every decoding thread: set once.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(kQtAllocationLimitMB);
        return true;
    }();
    (void)limited;
    DecodedPicture d;
    reader.setAutoTransform(false);
    if (readHeader(reader, d.header)) {
        // The size the header declares, also where Qt's reader gives none (a BMP beyond 2^28
        // pixels, a GIF's screen of 65535 pixels).
        d.size = sizeOf(d.header.width, d.header.height);
        if (voz::CheckImageSize(d.header.width, d.header.height) == voz::ImageSize::TooLarge)
            d.fit = PictureFit::TooLarge;
        else if (!d.header.whole())
            d.fit = PictureFit::Cut;
        return d;
    }
    d.size = reader.size();
    if (beyondBound(d.size))
        d.fit = PictureFit::TooLarge;
    return d;
}

DecodedPicture readRegular(const QString &path, bool pixels, const QSize &scaledTo)
{
    QFile file;
    FileReadStatus why = FileReadStatus::Read;
    if (!OpenRegularFile(file, path, &why)) {
        DecodedPicture d;
        d.file = why;
        return d;
    }
    QImageReader reader(&file);
    DecodedPicture d = pixels ? DecodePicture(reader, scaledTo) : inspect(reader);
    if (pixels && d.image.isNull() && d.fit == PictureFit::Fits)
        d.file = FileReadStatus::Unreadable;
    return d;
}

} // namespace

DecodedPicture DecodePicture(QImageReader &reader, const QSize &scaledTo)
{
    DecodedPicture d = inspect(reader);
    if (d.fit != PictureFit::Fits)
        return d;
    if (scaledTo.isValid() && !scaledTo.isEmpty())
        reader.setScaledSize(scaledTo);
    d.image = reader.read();
    if (d.image.isNull()) {
        d.error = reader.errorString();
        // A decoder says the same of damaged data and of memory it could not have.
        if (d.size.isValid() && !d.size.isEmpty() && !memoryFor(d.size))
            d.fit = PictureFit::NoMemory;
    } else if (!scaledTo.isValid() && beyondBound(d.image.size())) {
        // A reader that could not tell the size beforehand.
        d.size = d.image.size();
        d.image = QImage();
        d.fit = PictureFit::TooLarge;
    }
    return d;
}

DecodedPicture ReadRegularPicture(const QString &path, const QSize &scaledTo)
{
    return readRegular(path, true, scaledTo);
}

DecodedPicture ReadRegularPictureSize(const QString &path)
{
    return readRegular(path, false, QSize());
}

QString PictureSizeText(const UiTexts &texts, PictureFit fit, qint64 width, qint64 height, const QString &path)
{
    const QString text =
        fit == PictureFit::TooLarge
            ? texts.text(kTextPictureTooLarge).arg(width).arg(height).arg(voz::kMaxSide).arg(voz::kMaxPixels / 1000000)
            : texts.text(kTextPictureNoMemory).arg(width).arg(height).arg(std::llround(double(width) * double(height) / 1e6));
    return path.isEmpty() ? text : text + kCrLf + QDir::toNativeSeparators(path);
}

QString PictureCutReason(const UiTexts &texts, const voz::PictureHeader &header)
{
    if (header.whole())
        return QString();
    if (header.endsInside)
        return texts.text(kTextPictureEndsInside).arg(header.width).arg(header.height);
    return texts.text(kTextPictureDataShort)
        .arg(header.width)
        .arg(header.height)
        .arg(header.leastDataBytes)
        .arg(header.dataBytes);
}

QString PictureCutReason(const UiTexts &texts, int kind, const QString &file)
{
    voz::PictureHeader header;
    if (!voz::ReadPictureHeader(kind, QFile::encodeName(file).toStdString(), header))
        return QString();
    return PictureCutReason(texts, header);
}

QString CutPictureText(const QString &lead, const QString &path, const QString &reason)
{
    return lead + kCrLf + QDir::toNativeSeparators(path) + kCrLf + reason;
}

QString PictureRefusalText(const UiTexts &texts, const DecodedPicture &d, const QString &lead, const QString &path)
{
    if (d.fit == PictureFit::Cut)
        return CutPictureText(lead, path, PictureCutReason(texts, d.header));
    return PictureSizeText(texts, d.fit, d.size.width(), d.size.height(), path);
}

QString LibraryRefusalText(const UiTexts &texts, int kind, const QString &file, const QString &path,
                           bool memoryFailed)
{
    std::int64_t width = 0, height = 0;
    if (!voz::DeclaredImageSize(kind, QFile::encodeName(file).toStdString(), width, height))
        return QString();
    const voz::ImageSize size = voz::CheckImageSize(width, height);
    if (size == voz::ImageSize::Empty || (size == voz::ImageSize::Accepted && !memoryFailed))
        return QString();
    return PictureSizeText(texts, FitOfSize(width, height), width, height, path);
}

} // namespace qor::core
