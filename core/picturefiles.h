#pragma once
// The pictures the program decodes through Qt's readers (GIF and BMP in the picture window,
// the atlas's rendered and GIF pictures, the chart's background images, the console's camera
// pictures), within the one bound of every picture it opens (voz::CheckImageSize), and the box
// of a picture refused for its size.
//
// Qt's readers refuse by default any picture above 128 MB of pixels (a 6000 x 5600 colour
// picture), a limit of the whole process: the first reading here raises it so that the bound
// decides instead, and a picture beyond the bound is refused from its header, before any
// memory is taken for it. So is a GIF, BMP, PNG or JPEG picture shorter than its header needs
// (voz::ReadPictureHeader): a file cut short, or a header declaring more than its bytes hold.
#include "core/fileio.h"
#include "voz/voz.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace qor::core {

class UiTexts;

// The boxes of a picture refused for its size: beyond the bound; memory short.
inline constexpr int kTextPictureTooLarge = 11080;
inline constexpr int kTextPictureNoMemory = 11081;
// The reasons of a file refused as cut: its data cannot hold what its header declares; it ends
// inside them.
inline constexpr int kTextPictureDataShort = 11082;
inline constexpr int kTextPictureEndsInside = 11083;

// The largest file of a picture within the bound (an uncompressed 32-bit picture and its
// header): a reader that takes a picture file whole into memory takes at most this.
inline constexpr qint64 kPictureFileLimit = voz::kMaxPixels * 4 + (qint64(1) << 20);

// Why a picture of a readable file did not become an image.
enum class PictureFit {
    Fits,     // within the bound (read, or not a picture the decoder could read)
    TooLarge, // beyond the bound: refused from its size
    NoMemory, // within the bound, but its memory could not be had
    Cut,      // shorter than its header needs: refused from its header, never decoded
};

struct DecodedPicture {
    QImage image;                                // null when not read
    FileReadStatus file = FileReadStatus::Read;  // what stood at the path (ReadRegularPicture)
    PictureFit fit = PictureFit::Fits;
    QSize size;                                  // the size the picture declares; invalid when unknown
    QString error;                               // the decoder's reason of a failure
    voz::PictureHeader header;                   // what its header asks of the file, when read
};

// Decodes what `reader` reads (its format from its content unless the reader was given
// one), scaled to `scaledTo` when it is valid, as stored (no turn from the picture's
// orientation tag).
DecodedPicture DecodePicture(QImageReader &reader, const QSize &scaledTo = QSize());

// The picture in the regular file at `path` (anything else refused without waiting, file
// telling why).
DecodedPicture ReadRegularPicture(const QString &path, const QSize &scaledTo = QSize());
// The same from the picture's header alone (no pixel read, image null): what stands at the
// path, the size declared and whether it is beyond the bound.
DecodedPicture ReadRegularPictureSize(const QString &path);

// TooLarge beyond the bound, NoMemory within it: what a picture of that size that could not
// be had was refused for.
PictureFit FitOfSize(qint64 width, qint64 height);

// The box of a picture refused for its size (UI text 11080 for TooLarge, 11081 for NoMemory,
// with its size), then the file on a line of its own when one is given.
QString PictureSizeText(const UiTexts &texts, PictureFit fit, qint64 width, qint64 height,
                        const QString &path = QString());

// When the image library refused `file`, an image of type code `kind` (voz::DeclaredImageSize),
// for its size: the box text with the size and `path` (the file the user named). Beyond the
// bound always; within it when `memoryFailed` (the reader could not have its memory). Empty
// when the size was not the reason.
QString LibraryRefusalText(const UiTexts &texts, int kind, const QString &file, const QString &path,
                           bool memoryFailed);

// Why a picture file shorter than its header needs was refused (UI text 11082 with the size
// its header declares, the least its data take and what the file gives them, or 11083 when
// the file ends inside its own structure); empty for a file whose header asks no more than it
// holds, or no header read.
QString PictureCutReason(const UiTexts &texts, const voz::PictureHeader &header);
// The same for the file `file` of type code `kind`.
QString PictureCutReason(const UiTexts &texts, int kind, const QString &file);
// The box of a file refused as cut: `lead` (the reader's text of a file it cannot read), the
// file the user named and the reason, each on a line of its own.
QString CutPictureText(const QString &lead, const QString &path, const QString &reason);
// The box of a picture Qt's readers refused before decoding it (d.fit not Fits): its size
// (PictureSizeText), or `lead`, the file and why it is cut.
QString PictureRefusalText(const UiTexts &texts, const DecodedPicture &d, const QString &lead, const QString &path);

} // namespace qor::core
