#pragma once
// The kinds of image file the program opens, told from the file's extension: one table for
// every reader of an image name (the picture window's Open, Previous and Next, the start
// argument, the focus tool's series, the logbook's images, the user's images of an object).
#include <QStringView>
#include <cstdint>

namespace qor::core {

// The image type codes of the picture window: the road each kind takes through the loader.
enum ImageType : std::int16_t {
    NoImage = 0,
    PicImage = 1,  // PIC, and its compressed variants saved as CPS
    GifImage = 2,
    BmpImage = 3,
    FitsImage = 4,
    JpegImage = 5,
    PpmImage = 6,
    PgmImage = 7,
    RawImage = 8,  // camera raw, through the raw converter
    UnknownImage = -1,
};

// The kind of an extension, compared whole and in any case, with or without its dot:
// "pic" and "cps" 1; "gif" 2; "bmp" 3; "fits", "fit" and "fts" 4; "jpg" and "jpeg" 5;
// "ppm" 6; "pgm" 7; the camera-raw extensions "crw", "cr2", "nef", "pef", "mrw", "raf",
// "orf", "x3f" and "dng" 8; anything else -1 (".fts2", "its", "png", "").
std::int16_t ImageTypeFromExtension(QStringView extension);

// The kind of a file name or path by the extension after the last "." of its name (a folder's
// dots do not count); -1 when the name has none. `extensionLength`, when given, receives the
// length of a known extension (4 for "NGC 224_2.fits"), else 0.
std::int16_t ImageTypeOfFile(QStringView fileName, int *extensionLength = nullptr);

} // namespace qor::core
