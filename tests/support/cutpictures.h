#pragma once
// Picture files shorter than their header needs, as users meet them: a copy or a download cut
// short, and a header that declares a size its few bytes cannot hold (a 690-byte JPEG saying
// 16000 x 16000). Each kind the program reads is written whole by the tests (the block
// pictures of support/largepictures.h), then cut, or given a header that declares more.
//
// The lies below need 400 MB to 1 GB for their pixels: more than the margin of an
// AddressSpaceLimit (support/addressspace.h).
#include "support/addressspace.h"
#include "support/largepictures.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>

#include <jpeglib.h>

#include <cstdio>
#include <cstring>

namespace qor::test::pictures {

// ---- Whole pictures of every kind ---------------------------------------------------------

enum class Kind {
    Jpeg,            // baseline, colour 4:2:0 (Qt's writer)
    JpegGrey,        // baseline, one component
    JpegProgressive, // progressive, colour
    JpegArithmetic,  // arithmetic coding (libjpeg)
    Bmp24,
    Bmp8,
    Gif,
    Png,
    Pic,  // plain
    Cps1, // compressed rows
    Cps2, // compressed row differences
    Pgm16,
    Pgm8,
    Ppm8,
    PgmText,
    Fits16,
    FitsFloat,
};

struct KindInfo {
    Kind kind;
    const char *name;
    const char *extension;
    int type; // the program's image type code (PNG: -1, opened by the Qt readers only)
};

inline const KindInfo &kindInfo(Kind k)
{
    static const KindInfo all[] = {
        {Kind::Jpeg, "JPEG", "jpg", 5},          {Kind::JpegGrey, "grey JPEG", "jpg", 5},
        {Kind::JpegProgressive, "progressive JPEG", "jpg", 5},
        {Kind::JpegArithmetic, "arithmetic JPEG", "jpg", 5},
        {Kind::Bmp24, "24-bit BMP", "bmp", 3},   {Kind::Bmp8, "8-bit BMP", "bmp", 3},
        {Kind::Gif, "GIF", "gif", 2},            {Kind::Png, "PNG", "png", -1},
        {Kind::Pic, "PIC", "pic", 1},            {Kind::Cps1, "compressed PIC", "pic", 1},
        {Kind::Cps2, "compressed PIC of row differences", "pic", 1},
        {Kind::Pgm16, "16-bit PGM", "pgm", 7},   {Kind::Pgm8, "8-bit PGM", "pgm", 7},
        {Kind::Ppm8, "PPM", "ppm", 6},           {Kind::PgmText, "text PGM", "pgm", 7},
        {Kind::Fits16, "16-bit FITS", "fits", 4}, {Kind::FitsFloat, "32-bit float FITS", "fits", 4},
    };
    for (const KindInfo &i : all)
        if (i.kind == k)
            return i;
    return all[0];
}

inline QByteArray encoded(const QImage &image, const char *format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (QByteArray(format) == "JPEG")
        writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

// An arithmetic-coded JPEG of the block picture, written by libjpeg.
inline QByteArray arithmeticJpeg(int w, int h)
{
    const QImage image = blockPicture(w, h).convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct c{};
    jpeg_error_mgr e{};
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.arith_code = TRUE;
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    const QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

// The program's PIC file of the block values: plain, or each row deflated after its 32-bit
// length (of the row, or of its difference from the row below).
inline QByteArray picFile(int w, int h, int variant)
{
    const std::vector<std::uint16_t> v = blockValues(w, h);
    QByteArray b(32, 0);
    std::memcpy(b.data(), "QORPIC", 7);
    b[7] = char(variant);
    qToLittleEndian<std::int16_t>(std::int16_t(w), b.data() + 8);
    qToLittleEndian<std::int16_t>(std::int16_t(h), b.data() + 10);
    QByteArray row(2 * w, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint16_t p = std::uint16_t(v[std::size_t(y) * std::size_t(w) + std::size_t(x)] >> 1);
            if (variant == 2 && y > 0)
                p = std::uint16_t(p - (v[std::size_t(y - 1) * std::size_t(w) + std::size_t(x)] >> 1));
            qToLittleEndian<std::uint16_t>(p, row.data() + 2 * x);
        }
        if (variant == 0) {
            b += row;
            continue;
        }
        uLongf length = compressBound(uLong(row.size()));
        QByteArray packed(qsizetype(length), 0);
        compress2(reinterpret_cast<Bytef *>(packed.data()), &length, reinterpret_cast<const Bytef *>(row.constData()),
                  uLong(row.size()), Z_DEFAULT_COMPRESSION);
        char size[4];
        qToLittleEndian<std::uint32_t>(std::uint32_t(length), size);
        b.append(size, 4);
        b.append(packed.left(qsizetype(length)));
    }
    return b;
}

// A PGM (grey, of the block values) or PPM (the block colours) file, binary or text.
inline QByteArray netpbmFile(Kind k, int w, int h)
{
    const bool colour = k == Kind::Ppm8;
    const bool text = k == Kind::PgmText;
    const int maxval = k == Kind::Pgm16 || text ? 65535 : 255;
    QByteArray b = QByteArray(colour ? "P6" : text ? "P2" : "P5") + '\n' + QByteArray::number(w) + ' ' +
                   QByteArray::number(h) + '\n' + QByteArray::number(maxval) + '\n';
    const QImage colours = colour ? blockPicture(w, h) : QImage();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (colour) {
                const QRgb c = colours.pixel(x, y);
                b += char(qRed(c));
                b += char(qGreen(c));
                b += char(qBlue(c));
                continue;
            }
            const std::uint16_t v = blockValue(blockOf(x, w), blockOf(y, h));
            if (text)
                b += QByteArray::number(v) + (x + 1 == w ? '\n' : ' ');
            else if (maxval > 255)
                b += char(v >> 8), b += char(v & 0xff);
            else
                b += char(v >> 8);
        }
    return b;
}

// A FITS of the block values: 16-bit integers, or 32-bit floats.
inline QByteArray fitsFile(Kind k, int w, int h)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.fits"));
    const std::vector<std::uint16_t> v = blockValues(w, h);
    if (k == Kind::Fits16 ? !writeBlockFits(path, w, h)
                          : !images::writeFitsFloat(path, w, h, std::vector<float>(v.begin(), v.end())))
        return {};
    QFile in(path);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

// The whole file of the block picture of w x h of a kind.
inline QByteArray wholePicture(Kind k, int w, int h)
{
    switch (k) {
    case Kind::Jpeg: return encoded(blockPicture(w, h), "JPEG");
    case Kind::JpegGrey: return encoded(blockPicture(w, h).convertToFormat(QImage::Format_Grayscale8), "JPEG");
    case Kind::JpegProgressive: return encoded(blockPicture(w, h), "JPEG", true);
    case Kind::JpegArithmetic: return arithmeticJpeg(w, h);
    case Kind::Bmp24: return encoded(blockPicture(w, h), "BMP");
    case Kind::Bmp8: return encoded(blockPicture(w, h).convertToFormat(QImage::Format_Indexed8), "BMP");
    case Kind::Png: return encoded(blockPicture(w, h), "PNG");
    case Kind::Gif: {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("g.gif"));
        if (!saveWithFreeImage(path, w, h, FIF_GIF))
            return {};
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    case Kind::Pic: return picFile(w, h, 0);
    case Kind::Cps1: return picFile(w, h, 1);
    case Kind::Cps2: return picFile(w, h, 2);
    case Kind::Pgm16:
    case Kind::Pgm8:
    case Kind::Ppm8:
    case Kind::PgmText: return netpbmFile(k, w, h);
    case Kind::Fits16:
    case Kind::FitsFloat: return fitsFile(k, w, h);
    }
    return {};
}

// ---- Headers that declare more -------------------------------------------------------------

// The offset of the first image descriptor of a GIF, or -1.
inline qsizetype gifImageDescriptor(const QByteArray &b)
{
    if (b.size() < 13)
        return -1;
    const auto u = [&b](qsizetype i) { return i < b.size() ? int(std::uint8_t(b[i])) : -1; };
    qsizetype at = 13 + ((u(10) & 0x80) ? 3 * (2 << (u(10) & 7)) : 0);
    while (at < b.size() && u(at) == 0x21) {
        at += 2;
        while (u(at) > 0)
            at += 1 + u(at);
        ++at;
    }
    return u(at) == 0x2c ? at : -1;
}

// A FITS card's value replaced.
inline void setFitsCard(QByteArray &b, const char *key, qint64 value)
{
    const QByteArray name = QByteArray(key).leftJustified(8, ' ') + "= ";
    for (qsizetype at = 0; at + 80 <= b.size() && at < 2880 * 4; at += 80)
        if (b.mid(at, 10) == name) {
            b.replace(at + 10, 20, QByteArray::number(value).rightJustified(20, ' '));
            return;
        }
}

// The file `whole` of a kind with a header that declares w x h pixels instead (the GIF's
// screen and its first image both), its data as they were.
inline QByteArray declaring(Kind k, QByteArray b, qint64 w, qint64 h)
{
    switch (k) {
    case Kind::Jpeg:
    case Kind::JpegGrey:
    case Kind::JpegProgressive:
    case Kind::JpegArithmetic: {
        // The frame header: SOF0, SOF2 or SOF9 after the tables.
        for (qsizetype at = 2; at + 9 < b.size(); ++at)
            if (std::uint8_t(b[at]) == 0xff &&
                (std::uint8_t(b[at + 1]) == 0xc0 || std::uint8_t(b[at + 1]) == 0xc2 || std::uint8_t(b[at + 1]) == 0xc9)) {
                qToBigEndian<std::uint16_t>(std::uint16_t(h), b.data() + at + 5);
                qToBigEndian<std::uint16_t>(std::uint16_t(w), b.data() + at + 7);
                break;
            }
        return b;
    }
    case Kind::Bmp24:
    case Kind::Bmp8:
        qToLittleEndian<std::int32_t>(std::int32_t(w), b.data() + 18);
        qToLittleEndian<std::int32_t>(std::int32_t(h), b.data() + 22);
        return b;
    case Kind::Gif: {
        const qsizetype image = gifImageDescriptor(b);
        qToLittleEndian<std::uint16_t>(std::uint16_t(w), b.data() + 6);
        qToLittleEndian<std::uint16_t>(std::uint16_t(h), b.data() + 8);
        if (image > 0) {
            qToLittleEndian<std::uint16_t>(std::uint16_t(w), b.data() + image + 5);
            qToLittleEndian<std::uint16_t>(std::uint16_t(h), b.data() + image + 7);
        }
        return b;
    }
    case Kind::Png: {
        qToBigEndian<std::uint32_t>(std::uint32_t(w), b.data() + 16);
        qToBigEndian<std::uint32_t>(std::uint32_t(h), b.data() + 20);
        const uLong crc = ::crc32(0, reinterpret_cast<const Bytef *>(b.constData() + 12), 17);
        qToBigEndian<std::uint32_t>(std::uint32_t(crc), b.data() + 29);
        return b;
    }
    case Kind::Pic:
    case Kind::Cps1:
    case Kind::Cps2:
        qToLittleEndian<std::int16_t>(std::int16_t(w), b.data() + 8);
        qToLittleEndian<std::int16_t>(std::int16_t(h), b.data() + 10);
        return b;
    case Kind::Pgm16:
    case Kind::Pgm8:
    case Kind::Ppm8:
    case Kind::PgmText: {
        // The magic, the two sizes, then maxval and what follows as they were.
        const qsizetype sizesEnd = b.indexOf('\n', 3);
        return b.left(3) + QByteArray::number(w) + ' ' + QByteArray::number(h) + b.mid(sizesEnd);
    }
    case Kind::Fits16:
    case Kind::FitsFloat:
        setFitsCard(b, "NAXIS1", w);
        setFitsCard(b, "NAXIS2", h);
        return b;
    }
    return b;
}

// Every kind above.
inline std::vector<Kind> everyKind()
{
    return {Kind::Jpeg,  Kind::JpegGrey, Kind::JpegProgressive, Kind::JpegArithmetic, Kind::Bmp24, Kind::Bmp8,
            Kind::Gif,   Kind::Png,      Kind::Pic,             Kind::Cps1,           Kind::Cps2,  Kind::Pgm16,
            Kind::Pgm8,  Kind::Ppm8,     Kind::PgmText,         Kind::Fits16,         Kind::FitsFloat};
}

// The bytes where a kind's pixel data begin in its whole file of the block picture (for a cut
// just after the header): the first scan's data of a JPEG, the first image's data of a GIF,
// the first IDAT's of a PNG, the data unit of a FITS, the rows of the others.
inline qsizetype dataStart(Kind k, const QByteArray &b)
{
    switch (k) {
    case Kind::Jpeg:
    case Kind::JpegGrey:
    case Kind::JpegProgressive:
    case Kind::JpegArithmetic: {
        const qsizetype sos = b.indexOf(QByteArray::fromHex("ffda"));
        return sos < 0 ? -1 : sos + 2 + ((std::uint8_t(b[sos + 2]) << 8) | std::uint8_t(b[sos + 3]));
    }
    case Kind::Bmp24:
    case Kind::Bmp8: return qFromLittleEndian<std::uint32_t>(b.constData() + 10);
    case Kind::Gif: {
        const qsizetype image = gifImageDescriptor(b);
        const int packed = std::uint8_t(b[image + 9]);
        return image + 10 + ((packed & 0x80) ? 3 * (2 << (packed & 7)) : 0) + 1;
    }
    case Kind::Png: return b.indexOf("IDAT") + 4;
    case Kind::Pic:
    case Kind::Cps1:
    case Kind::Cps2: return 32;
    case Kind::Pgm16:
    case Kind::Pgm8:
    case Kind::Ppm8:
    case Kind::PgmText: {
        qsizetype at = -1;
        for (int n = 0; n < 3; ++n)
            at = b.indexOf('\n', at + 1);
        return at + 1;
    }
    case Kind::Fits16:
    case Kind::FitsFloat: return 2880;
    }
    return -1;
}

// The kinds whose last bytes carry no pixel: a GIF's trailer, a FITS's padding to 2880 bytes, a
// text PGM's last line end. A file cut there is still whole.
inline qsizetype bytesAfterData(Kind k, const QByteArray &b, int w, int h)
{
    switch (k) {
    case Kind::Gif: return 1;
    case Kind::Fits16: return b.size() - 2880 - qsizetype(w) * h * 2;
    case Kind::FitsFloat: return b.size() - 2880 - qsizetype(w) * h * 4;
    case Kind::PgmText: return 1;
    default: return 0;
    }
}

// The lies of a test table: a header declaring 16000 x 16000 (10000 x 10000 for a BMP: its
// 822 bytes then make the 1-KB BMP that says 100 megapixels) over the small file's data.
struct Lie {
    const char *name;
    qint64 w, h;
};
inline Lie headerLie(Kind k)
{
    if (k == Kind::Bmp24 || k == Kind::Bmp8)
        return {"a header declaring 10000 x 10000", 10000, 10000};
    return {"a header declaring 16000 x 16000", 16000, 16000};
}

} // namespace qor::test::pictures
