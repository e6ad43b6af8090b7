// Picture files shorter than their header needs, in every kind the program reads: a file cut
// short (just after its header, in its middle, one byte before the end of its data) and a
// header that declares 16000 x 16000 over the data of a 16 x 16 picture (10000 x 10000 for a
// BMP: the 1-KB BMP that says 100 megapixels). Each reader refuses them before it takes memory
// for their pixels (the calls run with the process's address space limited to 256 MB more
// than it maps, where such a picture needs 400 MB to 1 GB), and the picture window says the
// file is cut, with its name and the reason. The neighbours open as before: the same pictures
// whole, followed by other bytes, or cut where no pixel lies (a GIF's trailer, a FITS's
// padding, a text PGM's last line end).
#include "images/picturemodel.h"
#include "picturemodelfixture.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/picturefiles.h"
#include "core/settings/paramstore.h"
#include "support/cutpictures.h"
#include "support/testsupport.h"
#include "voz/imagestats.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <cstdio>

namespace {

using namespace qor;
using namespace qor::images;
using namespace qor::test::pictures;

// One file of a table: a kind's whole picture, cut, or given a header that declares more.
struct Case {
    std::string name;
    Kind kind;
    QByteArray bytes;
    qint64 w = 0, h = 0; // the size its header declares
    bool whole = false;  // a picture to open; otherwise refused as cut
    bool lie = false;    // a header declaring far more than the data (the address space is limited)
};

// The cases of a kind: its 640 x 480 picture whole, followed by other bytes, cut where no pixel
// lies, then cut one byte before the end of its data, in its middle, just after its header,
// and a 16 x 16 picture's data under a header declaring more. An arithmetic-coded JPEG codes a
// uniform block in a small part of a bit: its length bounds nothing, and only its cuts are
// refused.
std::vector<Case> casesOf(Kind k)
{
    constexpr int w = 640, h = 480;
    const KindInfo &info = kindInfo(k);
    const QByteArray whole = wholePicture(k, w, h);
    std::vector<Case> cases;
    const auto add = [&](const char *what, QByteArray bytes, qint64 cw, qint64 ch, bool ok, bool lie = false) {
        cases.push_back({std::string(info.name) + ", " + what, k, std::move(bytes), cw, ch, ok, lie});
    };
    add("whole", whole, w, h, true);
    const bool closed = k == Kind::Jpeg || k == Kind::JpegGrey || k == Kind::JpegProgressive ||
                        k == Kind::JpegArithmetic || k == Kind::Bmp24 || k == Kind::Bmp8 || k == Kind::Gif ||
                        k == Kind::Png || k == Kind::Fits16 || k == Kind::FitsFloat;
    if (closed)
        add("followed by other bytes", whole + QByteArray(1000, '\x5a'), w, h, true);
    const qsizetype after = bytesAfterData(k, whole, w, h);
    if (after > 0)
        add("cut where no pixel lies", whole.left(whole.size() - after), w, h, true);
    // A text PGM's last sample loses a digit and still reads: it loses the whole sample instead.
    const qsizetype oneShort = k == Kind::PgmText ? whole.lastIndexOf(' ') : whole.size() - after - 1;
    add("cut one byte short of its data", whole.left(oneShort), w, h, false);
    add("cut in its middle", whole.left(whole.size() / 2), w, h, false);
    add("cut just after its header", whole.left(dataStart(k, whole) + 8), w, h, false);
    if (k != Kind::JpegArithmetic) {
        const Lie lie = headerLie(k);
        add(lie.name, declaring(k, wholePicture(k, 16, 16), lie.w, lie.h), lie.w, lie.h, false, true);
    }
    if (k == Kind::Gif) {
        // The screen alone declaring 16000 x 16000 around the whole 640 x 480 image: a
        // gigabyte for Qt's reader from a file of some 30 KB.
        QByteArray screen = whole;
        qToLittleEndian<std::uint16_t>(16000, screen.data() + 6);
        qToLittleEndian<std::uint16_t>(16000, screen.data() + 8);
        add("its screen declaring 16000 x 16000 around its image", screen, 16000, 16000, false, true);
    }
    return cases;
}

std::vector<Case> casesOf(std::initializer_list<Kind> kinds)
{
    std::vector<Case> all;
    for (Kind k : kinds)
        for (Case &c : casesOf(k))
            all.push_back(std::move(c));
    return all;
}

struct CutPictures : test::images::PictureModelFixture {
    // The case's file, the n-th of the test.
    QString write(const Case &c, int n)
    {
        const QString path = file(QStringLiteral("case%1.%2").arg(n).arg(QString::fromLatin1(kindInfo(c.kind).extension)));
        test::writeFile(path, c.bytes);
        return path;
    }
};

// The leading words of a UI text (before its first argument).
QString lead(const core::UiTexts &texts, int number)
{
    return texts.text(number).section(QLatin1Char('%'), 0, 0).trimmed();
}

// The box of a cut picture: the kind's own text of a file it cannot read, the file, and the
// reason (11082: the data cannot hold what the header declares; 11083: the file ends inside
// them) with the size the header declares.
::testing::AssertionResult saysCut(const core::UiTexts &texts, const QString &box, int kindText, const QString &path,
                                   qint64 w, qint64 h)
{
    const QString first = lead(texts, kindText);
    const QString reasonA = lead(texts, 11082), reasonB = lead(texts, 11083);
    const QString size = QStringLiteral("%1 × %2 pixels").arg(w).arg(h);
    if (first.isEmpty() || !box.startsWith(first) || !box.contains(QDir::toNativeSeparators(path)) ||
        reasonA.isEmpty() || reasonB.isEmpty() || !(box.contains(reasonA) || box.contains(reasonB)) ||
        !box.contains(size))
        return ::testing::AssertionFailure() << "expected the box " << kindText << " with the file and the reason 11082 or 11083 ("
                                             << size.toStdString() << "), got: " << box.simplified().toStdString();
    return ::testing::AssertionSuccess();
}

// The text of a file the kind's reader cannot read.
int failureText(Kind k)
{
    switch (kindInfo(k).type) {
    case 2: return 223;
    case 3: return 5080;
    case 4: return 6098;
    case 5: return 5719;
    case 1: return 96;
    default: return 93;
    }
}

// The image library's readers, as the picture window, the atlas and the image analysis call
// them: a cut file is refused with the read-error status before any pixel memory is taken (the
// caller's buffer stays empty, the address space is limited): a PIC's pixels, a FITS's data, a
// PGM's or PPM's conversion, a JPEG at its header.
TEST_F(CutPictures, TheImageLibraryRefusesThemBeforeTakingMemory)
{
    int n = 0;
    for (const Case &c : casesOf({Kind::Pic, Kind::Cps1, Kind::Cps2, Kind::Pgm16, Kind::Pgm8, Kind::Ppm8,
                                  Kind::PgmText, Kind::Fits16, Kind::FitsFloat, Kind::Jpeg, Kind::JpegGrey,
                                  Kind::JpegProgressive, Kind::JpegArithmetic})) {
        SCOPED_TRACE(c.name);
        const QString path = write(c, ++n);
        const std::string p = QFile::encodeName(path).toStdString();
        std::unique_ptr<AddressSpaceLimit> limit;
        if (c.lie) {
            limit = std::make_unique<AddressSpaceLimit>();
            ASSERT_TRUE(limit->set());
        }
        const int type = kindInfo(c.kind).type;
        if (type == PicImage) {
            voz::PixelImageInfo info;
            info.FileName = p;
            const int variant = voz::GetPicImageInfo(info);
            std::vector<std::int16_t> pixels;
            const int read = variant >= 0 && variant <= 3 ? voz::ReadPicPixels(info, variant, pixels) : -1;
            std::printf("%s: header %d, pixels %d (%zu held)\n", c.name.c_str(), variant, read, pixels.capacity());
            // The header itself reads; the pixels are refused before their memory is taken.
            EXPECT_TRUE(variant >= 0 && variant <= 3) << variant;
            EXPECT_EQ(read, c.whole ? voz::kOk : voz::kReadError);
            if (!c.whole) {
                EXPECT_EQ(pixels.capacity(), 0u);
            }
        } else if (type == PgmImage || type == PpmImage) {
            const int r = voz::PpmPgm2pic(type, p, p + ".pic", voz::Durability::Scratch);
            std::printf("%s: %d\n", c.name.c_str(), r);
            EXPECT_EQ(r, c.whole ? voz::kOk : voz::kReadError);
        } else if (type == FitsImage) {
            voz::PixelImageInfo info;
            std::vector<std::int16_t> pixels;
            const int r = voz::ReadFitsPixels(p, 0.0, info, pixels);
            int status = 0;
            const int converted = voz::FitsConv(p, "!" + p + ".16.fits", status, voz::Durability::Scratch);
            const int toPic = voz::Fits2pic(p, p + ".pic", 0.0, 0, 0, voz::Durability::Scratch);
            int uw = 0, uh = 0;
            std::vector<std::uint16_t> u;
            const int unsignedRead = voz::ReadFitsUnsignedPixels(p, uw, uh, u);
            std::printf("%s: %d (%zu held), conversion %d, PIC %d, unsigned %d (%zu held)\n", c.name.c_str(), r,
                        pixels.capacity(), converted, toPic, unsignedRead, u.capacity());
            // CFITSIO's END_OF_FILE: the data lie beyond the end of the file.
            constexpr int kEndOfFile = 107;
            EXPECT_EQ(r, c.whole ? 0 : kEndOfFile);
            EXPECT_EQ(toPic, c.whole ? 0 : kEndOfFile);
            EXPECT_EQ(unsignedRead, c.whole ? 0 : kEndOfFile);
            // A 16-bit file is not converted, whole or not.
            EXPECT_EQ(converted, c.kind == Kind::Fits16 ? -1 : c.whole ? 0 : kEndOfFile);
            if (!c.whole) {
                EXPECT_EQ(pixels.capacity(), 0u);
                EXPECT_EQ(u.capacity(), 0u);
            }
        } else {
            voz::JpegConversionInfo jpeg;
            jpeg.JpegPath = p;
            const int r = voz::GetJpegImageInfo(jpeg);
            std::printf("%s: %d %s\n", c.name.c_str(), r, jpeg.ErrorText.c_str());
            EXPECT_EQ(r, c.whole ? voz::kOk : voz::kReadError) << jpeg.ErrorText;
        }
    }
}

// The pictures the program decodes through Qt's readers (the picture window's GIF and BMP, the
// chart's background images, the planets' pictures, the atlas's GIF pictures, the console's
// cameras, which also send PNG and JPEG), from a file and from memory: a cut one gives no
// picture, says it could not be read (not that it is too large or that memory is short), and
// takes no memory for its pixels.
TEST_F(CutPictures, TheQtReadersRefuseThemBeforeTakingMemory)
{
    int n = 0;
    for (const Case &c : casesOf({Kind::Gif, Kind::Bmp24, Kind::Bmp8, Kind::Png, Kind::Jpeg, Kind::JpegGrey,
                                  Kind::JpegProgressive})) {
        SCOPED_TRACE(c.name);
        const QString path = write(c, ++n);
        std::unique_ptr<AddressSpaceLimit> limit;
        if (c.lie) {
            limit = std::make_unique<AddressSpaceLimit>();
            ASSERT_TRUE(limit->set());
        }
        core::FileReadStatus why = core::FileReadStatus::Read;
        const QImage image = core::ReadRegularImage(path, &why);
        const core::DecodedPicture size = core::ReadRegularPictureSize(path);
        QBuffer buffer;
        buffer.setData(c.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const core::DecodedPicture fromMemory = core::DecodePicture(reader);
        std::printf("%s: %s (why %d), header fit %d, from memory %s (fit %d)\n", c.name.c_str(),
                    image.isNull() ? "none" : "read", int(why), int(size.fit), fromMemory.image.isNull() ? "none" : "read",
                    int(fromMemory.fit));
        if (c.whole) {
            EXPECT_EQ(image.size(), QSize(640, 480));
            EXPECT_EQ(why, core::FileReadStatus::Read);
            EXPECT_EQ(size.fit, core::PictureFit::Fits);
            EXPECT_EQ(fromMemory.image.size(), QSize(640, 480));
            continue;
        }
        EXPECT_TRUE(image.isNull());
        EXPECT_EQ(why, core::FileReadStatus::Unreadable);
        EXPECT_TRUE(fromMemory.image.isNull());
        for (core::PictureFit fit : {size.fit, fromMemory.fit}) {
            EXPECT_NE(fit, core::PictureFit::Fits) << "refused from its header";
            EXPECT_NE(fit, core::PictureFit::TooLarge);
            EXPECT_NE(fit, core::PictureFit::NoMemory);
        }
    }
}

// The picture window's one loader, on every kind it opens: a cut file gives the kind's box of
// a file it cannot read with the file and the reason, the picture shown before stays; the
// neighbours open. The same through the road of a picture laid under the chart.
TEST_F(CutPictures, ThePictureWindowSaysTheFileIsCutAndKeepsItsPicture)
{
    const QString shown = file(QStringLiteral("shown.jpg"));
    test::writeFile(shown, wholePicture(Kind::Jpeg, 320, 240));
    int added = 0;
    model->addBackgroundImage = [&added](const QString &, const QString &, const QString &) { ++added; };

    int n = 0;
    for (const Case &c : casesOf({Kind::Jpeg, Kind::JpegGrey, Kind::JpegProgressive, Kind::JpegArithmetic,
                                  Kind::Bmp24, Kind::Bmp8, Kind::Gif, Kind::Pic, Kind::Cps1, Kind::Cps2,
                                  Kind::Pgm16, Kind::Pgm8, Kind::Ppm8, Kind::PgmText, Kind::Fits16,
                                  Kind::FitsFloat})) {
        SCOPED_TRACE(c.name);
        const QString path = write(c, ++n);
        const int type = kindInfo(c.kind).type;
        for (const bool background : {false, true}) {
            SCOPED_TRACE(background ? "laid under the chart" : "shown");
            ASSERT_TRUE(model->OpenFile(shown)) << boxes().toStdString();
            const QImage before = model->picture();
            sink.clear();
            added = 0;
            std::unique_ptr<AddressSpaceLimit> limit;
            if (c.lie) {
                limit = std::make_unique<AddressSpaceLimit>();
                ASSERT_TRUE(limit->set());
            }
            const bool opened =
                model->LoadImageFile(type, path, QStringLiteral("cut"), background ? -1 : 0, -1, 0, QString(), 0, 0, 0);
            limit.reset();
            std::printf("%s%s: %s\n", c.name.c_str(), background ? " (under the chart)" : "",
                        opened ? "shown" : added ? "laid" : qPrintable(boxes().simplified()));
            if (c.whole) {
                EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
                if (background)
                    EXPECT_EQ(added, 1);
                else
                    EXPECT_EQ(model->picture().size(), QSize(640, 480));
                continue;
            }
            EXPECT_FALSE(opened);
            EXPECT_EQ(added, 0);
            if (sink.boxes().size() != 1u) {
                ADD_FAILURE() << "expected one box, got: " << boxes().toStdString();
                continue;
            }
            EXPECT_TRUE(saysCut(texts, sink.boxes().front().text, failureText(c.kind), path, c.w, c.h));
            EXPECT_EQ(sink.boxes().front().icon, core::MessageIcon::Error);
            EXPECT_EQ(model->title(), QStringLiteral("shown.jpg"));
            EXPECT_EQ(model->picture(), before);
        }
    }
}

// What each kind's header asks of a whole 640 x 480 file, from the formats' own rules: the
// bytes its uncompressed rows take, or the least its compressed data can take (JPEG: 2 bits a
// block sequential, 1 progressive, none with arithmetic coding; PNG: the filtered rows over
// 1032, plus zlib's 6 bytes; GIF: the pixels over 2730; the compressed PIC: a zlib stream of at
// least 6 + max(1, row bytes / 1032) bytes a row; text PGM: 2 bytes a sample less one), the
// same from the file and from memory.
TEST_F(CutPictures, TheHeadersSayWhatTheirDataTakeAtLeast)
{
    constexpr std::int64_t w = 640, h = 480, pixels = w * h;
    const auto blocks = [](std::int64_t cw, std::int64_t ch) { return ((cw + 7) / 8) * ((ch + 7) / 8); };
    int n = 0;
    for (Kind k : everyKind()) {
        SCOPED_TRACE(kindInfo(k).name);
        const QByteArray bytes = wholePicture(k, int(w), int(h));
        const auto u8 = [&bytes](qsizetype i) { return std::int64_t(std::uint8_t(bytes[i])); };
        std::int64_t least = -1;
        switch (k) {
        case Kind::Jpeg:
        case Kind::JpegProgressive: {
            // The luminance's sampling in the frame header (the first component of SOF0 or
            // SOF2): 2 x 2 for 4:2:0, 1 x 1 for 4:4:4; both chroma components at 1 x 1.
            const bool progressive = k == Kind::JpegProgressive;
            const qsizetype sof = bytes.indexOf(QByteArray::fromHex(progressive ? "ffc2" : "ffc0"));
            ASSERT_GT(sof, 0);
            const std::int64_t hs = u8(sof + 11) >> 4, vs = u8(sof + 11) & 15;
            least = (blocks(w, h) + 2 * blocks(w / hs, h / vs)) * (progressive ? 1 : 2) / 8;
            break;
        }
        case Kind::JpegGrey: least = blocks(w, h) * 2 / 8; break;
        case Kind::JpegArithmetic: least = 0; break;
        case Kind::Bmp24: least = ((w * 24 + 31) / 32) * 4 * h; break;
        case Kind::Bmp8: least = ((w * 8 + 31) / 32) * 4 * h; break;
        case Kind::Gif: least = pixels / 2730; break;
        case Kind::Png: {
            // The colour type: 2 RGB, 6 RGBA, at 8 bits.
            const std::int64_t channels = u8(25) == 6 ? 4 : u8(25) == 2 ? 3 : 1;
            ASSERT_EQ(u8(24), 8);
            ASSERT_EQ(u8(28), 0) << "not interlaced";
            least = h * (1 + w * channels) / 1032 + 6;
            break;
        }
        case Kind::Pic: least = pixels * 2; break;
        case Kind::Cps1:
        case Kind::Cps2: least = h * (6 + std::max<std::int64_t>(1, 2 * w / 1032)); break;
        case Kind::Pgm16: least = pixels * 2; break;
        case Kind::Pgm8: least = pixels; break;
        case Kind::Ppm8: least = pixels * 3; break;
        case Kind::PgmText: least = 2 * pixels - 1; break;
        case Kind::Fits16: least = pixels * 2; break;
        case Kind::FitsFloat: least = pixels * 4; break;
        }
        const Case c{kindInfo(k).name, k, bytes, w, h, true, false};
        const QString path = write(c, ++n);
        // PNG has no type code: it is read by its content only.
        const int type = kindInfo(k).type;
        voz::PictureHeader fromFile;
        if (type > 0) {
            ASSERT_TRUE(voz::ReadPictureHeader(type, QFile::encodeName(path).toStdString(), fromFile));
        }
        voz::MemoryBytes memory(bytes.constData(), std::size_t(bytes.size()));
        voz::PictureHeader fromMemory;
        const bool inMemory = voz::ReadPictureHeader(memory, fromMemory);
        const voz::PictureHeader &header = k == Kind::Fits16 || k == Kind::FitsFloat ? fromFile : fromMemory;
        std::printf("%s: %lld x %lld, data %lld bytes, at least %lld\n", kindInfo(k).name, qlonglong(header.width),
                    qlonglong(header.height), qlonglong(header.dataBytes), qlonglong(header.leastDataBytes));
        EXPECT_EQ(header.width, w);
        EXPECT_EQ(header.height, h);
        EXPECT_EQ(header.leastDataBytes, least);
        EXPECT_GE(header.dataBytes, header.leastDataBytes);
        EXPECT_FALSE(header.endsInside);
        EXPECT_TRUE(header.whole());
        if (k != Kind::Fits16 && k != Kind::FitsFloat) {
            EXPECT_TRUE(inMemory);
            if (k != Kind::Png) {
                EXPECT_EQ(fromFile.leastDataBytes, fromMemory.leastDataBytes);
                EXPECT_EQ(fromFile.dataBytes, fromMemory.dataBytes);
            }
        }
    }
}

// A GIF whose logical screen declares 65535 x 65535 (beyond the bound, as a GIF of 65000 x
// 65000) gets the box of a picture too large with its size, like every other kind, whether its
// first image fills the screen or is a small one in its corner.
TEST_F(CutPictures, AGifOfTheLargestScreenIsRefusedWithItsSize)
{
    for (const bool smallImage : {true, false})
    for (const auto &[w, h] : {std::pair{65535, 65535}, {65535, 16}, {16, 65535}, {40000, 40000}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + (smallImage ? ", a 16 x 16 image" : ""));
        sink.clear();
        const QString path = file(QStringLiteral("screen%1x%2.gif").arg(w).arg(h));
        QByteArray gif = gifHeader(smallImage ? 16 : std::uint16_t(w), smallImage ? 16 : std::uint16_t(h));
        qToLittleEndian<std::uint16_t>(std::uint16_t(w), gif.data() + 6);
        qToLittleEndian<std::uint16_t>(std::uint16_t(h), gif.data() + 8);
        test::writeFile(path, gif);
        EXPECT_FALSE(model->OpenFile(path));
        std::printf("%d x %d: %s\n", w, h, qPrintable(boxes().simplified()));
        ASSERT_EQ(sink.boxes().size(), 1u) << boxes().toStdString();
        EXPECT_TRUE(saysTooLarge(texts, sink.boxes().front().text, w, h));
        std::int64_t dw = 0, dh = 0;
        EXPECT_TRUE(voz::DeclaredImageSize(2, QFile::encodeName(path).toStdString(), dw, dh));
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
    }
}

} // namespace
