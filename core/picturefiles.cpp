#include "core/picturefiles.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "voz/voz.h"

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

// The reader set for the bound, and the size its picture declares.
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
    if (!d.size.isValid()) {
        // Qt's BMP reader takes a header beyond 2^28 pixels for a damaged file and gives no
        // size: the header says it.
        std::int64_t w = 0, h = 0;
        if (voz::DeclaredImageSize(3, QFile::encodeName(path).toStdString(), w, h) &&
            voz::CheckImageSize(w, h) == voz::ImageSize::TooLarge) {
            d.image = QImage();
            d.fit = PictureFit::TooLarge;
            d.size = QSize(int(std::min<std::int64_t>(w, INT_MAX)), int(std::min<std::int64_t>(h, INT_MAX)));
        }
    }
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
