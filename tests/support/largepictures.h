#pragma once
// Pictures of the sizes cameras make, written by the tests into their temporary folders (never
// kept in the source tree): a grid of 16 x 16 flat blocks, each of its own colour (or 16-bit
// value), so that a block's centre has a known value in every format, JPEG's included (its
// error stays within a few units away from the blocks' edges), and a picture turned or
// mirrored on the way is seen at once. Also headers that declare sizes beyond any memory.
//
// JPEG, BMP and PNG are written by Qt, GIF and TIFF by FreeImage (Qt writes neither), FITS
// by CFITSIO (images/imagefixtures.h), PGM and PIC by hand.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QString>
#include <QPointF>
#include <QRectF>
#include <QtEndian>

#include <gtest/gtest.h>

#include "core/uitexts.h"

#include "images/imagefixtures.h"

#include <FreeImage.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace qor::test::pictures {

inline constexpr int kBlocks = 16;

// The block of a pixel (column or row counted from the top) of a side of `side` pixels.
inline int blockOf(int at, int side) { return int(std::int64_t(at) * kBlocks / side); }

// The centre of block i along a side.
inline int blockCentre(int i, int side) { return int((std::int64_t(2 * i + 1) * side) / (2 * kBlocks)); }

// The colour of block (i, j), i from the left, j from the top.
inline QRgb blockColour(int i, int j) { return qRgb(8 + 16 * i, 8 + 16 * j, 128 + ((i + j) % 2) * 64); }

// The unsigned 16-bit value of block (i, j) in the 16-bit kinds (FITS, PGM); the program keeps
// it halved.
inline std::uint16_t blockValue(int i, int j) { return std::uint16_t(1000 + 200 * (j * kBlocks + i)); }

// The picture as Qt holds it.
inline QImage blockPicture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    std::vector<QRgb> row(std::size_t(w), 0);
    for (int y = 0; y < h; ++y) {
        const int j = blockOf(y, h);
        if (y == 0 || j != blockOf(y - 1, h))
            for (int x = 0; x < w; ++x)
                row[std::size_t(x)] = blockColour(blockOf(x, w), j);
        std::memcpy(image.scanLine(y), row.data(), std::size_t(w) * sizeof(QRgb));
    }
    return image;
}

// Written through FreeImage: GIF (8 bits, the 256 block colours as its palette) or TIFF
// (24 bits, uncompressed).
inline bool saveWithFreeImage(const QString &path, int w, int h, FREE_IMAGE_FORMAT format)
{
    const bool indexed = format == FIF_GIF;
    FIBITMAP *dib = FreeImage_Allocate(w, h, indexed ? 8 : 24);
    if (!dib)
        return false;
    if (indexed) {
        RGBQUAD *palette = FreeImage_GetPalette(dib);
        for (int j = 0; j < kBlocks; ++j)
            for (int i = 0; i < kBlocks; ++i) {
                const QRgb c = blockColour(i, j);
                RGBQUAD &p = palette[j * kBlocks + i];
                p.rgbRed = BYTE(qRed(c));
                p.rgbGreen = BYTE(qGreen(c));
                p.rgbBlue = BYTE(qBlue(c));
                p.rgbReserved = 0;
            }
    }
    // FreeImage's rows go from the bottom up; its 24-bit pixels are blue, green, red.
    for (int y = 0; y < h; ++y) {
        BYTE *line = FreeImage_GetScanLine(dib, h - 1 - y);
        const int j = blockOf(y, h);
        for (int x = 0; x < w; ++x) {
            const int i = blockOf(x, w);
            if (indexed) {
                line[x] = BYTE(j * kBlocks + i);
            } else {
                const QRgb c = blockColour(i, j);
                line[3 * x] = BYTE(qBlue(c));
                line[3 * x + 1] = BYTE(qGreen(c));
                line[3 * x + 2] = BYTE(qRed(c));
            }
        }
    }
    const bool saved = FreeImage_Save(format, dib, QFile::encodeName(path).constData(), format == FIF_TIFF ? TIFF_NONE : 0);
    FreeImage_Unload(dib);
    return saved;
}

// Writes the block picture of w x h in the format named by the extension of `path`: "jpg",
// "bmp", "png", "gif", "tif".
inline bool writeBlockPicture(const QString &path, int w, int h)
{
    QFile::remove(path);
    if (path.endsWith(QLatin1String(".gif")))
        return saveWithFreeImage(path, w, h, FIF_GIF);
    if (path.endsWith(QLatin1String(".tif")))
        return saveWithFreeImage(path, w, h, FIF_TIFF);
    const QImage image = blockPicture(w, h);
    if (path.endsWith(QLatin1String(".jpg")))
        return image.save(path, "JPEG", 90);
    if (path.endsWith(QLatin1String(".png")))
        return image.save(path, "PNG", 90); // little compression: written fast
    return image.save(path, "BMP");
}

// The 16-bit block values, FITS row order (row 0 at the bottom).
inline std::vector<std::uint16_t> blockValues(int w, int h)
{
    std::vector<std::uint16_t> v(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const int j = blockOf(h - 1 - y, h);
        for (int x = 0; x < w; ++x)
            v[std::size_t(y) * std::size_t(w) + std::size_t(x)] = blockValue(blockOf(x, w), j);
    }
    return v;
}

// A 16-bit FITS (BITPIX 16, BZERO 32768) of the block values.
inline bool writeBlockFits(const QString &path, int w, int h)
{
    return images::writeFits16(path, w, h, blockValues(w, h));
}

// A 16-bit FITS star field: a sky of 1000 with a deterministic noise of +-20 and Gaussian
// stars of `sigma` pixels and a peak of 20000 on a grid `spacing` pixels apart (each drawn over
// its own neighbourhood only, so that a picture of 100 megapixels is written in a second).
inline bool writeStarFieldFits(const QString &path, int w, int h, double sigma, int spacing = 400)
{
    std::vector<std::uint16_t> v(std::size_t(w) * std::size_t(h));
    std::uint32_t seed = 12345;
    for (auto &p : v) {
        seed = seed * 1664525u + 1013904223u;
        p = std::uint16_t(1000 + int(seed >> 24) % 41 - 20);
    }
    const int reach = int(std::ceil(5 * sigma));
    for (int cy = spacing / 2; cy < h - reach; cy += spacing)
        for (int cx = spacing / 2; cx < w - reach; cx += spacing) {
            // A quarter of a pixel off the grid, so that no star sits on a pixel's centre.
            const double sx = cx + 0.25, sy = cy + 0.25;
            for (int y = cy - reach; y <= cy + reach; ++y)
                for (int x = cx - reach; x <= cx + reach; ++x) {
                    const double r2 = (x - sx) * (x - sx) + (y - sy) * (y - sy);
                    auto &p = v[std::size_t(y) * std::size_t(w) + std::size_t(x)];
                    p = std::uint16_t(std::min(65535.0, p + 20000.0 * std::exp(-r2 / (2 * sigma * sigma))));
                }
        }
    return images::writeFits16(path, w, h, v);
}

// A binary 16-bit PGM of the block values (top row first).
inline bool writeBlockPgm(const QString &path, int w, int h)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(QByteArray("P5\n") + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n65535\n");
    QByteArray row(2 * w, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            qToBigEndian<std::uint16_t>(blockValue(blockOf(x, w), blockOf(y, h)), row.data() + 2 * x);
        if (file.write(row) != row.size())
            return false;
    }
    return true;
}

// ---- Headers of pictures no memory holds ---------------------------------------------------

// The first bytes of a file of that kind declaring w x h pixels, followed by a little data:
// enough for every reader to find the size.
inline QByteArray bmpHeader(std::uint32_t w, std::uint32_t h)
{
    QByteArray b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    qToLittleEndian<std::uint32_t>(54 + 4096, b.data() + 2);
    qToLittleEndian<std::uint32_t>(54, b.data() + 10);
    qToLittleEndian<std::uint32_t>(40, b.data() + 14);
    qToLittleEndian<std::uint32_t>(w, b.data() + 18);
    qToLittleEndian<std::uint32_t>(h, b.data() + 22);
    qToLittleEndian<std::uint16_t>(1, b.data() + 26);
    qToLittleEndian<std::uint16_t>(24, b.data() + 28);
    return b + QByteArray(4096, 0);
}

inline QByteArray gifHeader(std::uint16_t w, std::uint16_t h)
{
    QByteArray b("GIF89a");
    char screen[7] = {0};
    qToLittleEndian<std::uint16_t>(w, screen);
    qToLittleEndian<std::uint16_t>(h, screen + 2);
    screen[4] = char(0x80); // a global colour table of 2 entries
    b.append(screen, 7);
    b.append(QByteArray(6, 0)); // the two colours
    // An image descriptor of the whole screen, the start of its data, then the trailer.
    char image[10] = {','};
    qToLittleEndian<std::uint16_t>(w, image + 5);
    qToLittleEndian<std::uint16_t>(h, image + 7);
    b.append(image, 10);
    b.append(QByteArray::fromHex("02024c01003b"));
    return b;
}

// A small JPEG written by Qt whose frame header (SOF0) is made to declare w x h: every marker
// a decoder needs is there, the data end long before such a picture would.
inline QByteArray jpegHeader(std::uint16_t w, std::uint16_t h)
{
    QByteArray b;
    {
        QBuffer buffer(&b);
        buffer.open(QIODevice::WriteOnly);
        blockPicture(16, 16).save(&buffer, "JPEG", 90);
    }
    const qsizetype sof = b.indexOf(QByteArray::fromHex("ffc0"));
    if (sof < 0)
        return {};
    qToBigEndian<std::uint16_t>(h, b.data() + sof + 5);
    qToBigEndian<std::uint16_t>(w, b.data() + sof + 7);
    return b;
}

// A PNG signature and a header chunk (IHDR, with its CRC) declaring w x h, 8-bit RGB.
inline QByteArray pngHeader(std::uint32_t w, std::uint32_t h)
{
    QByteArray chunk = QByteArray::fromHex("49484452");
    char size[8];
    qToBigEndian<std::uint32_t>(w, size);
    qToBigEndian<std::uint32_t>(h, size + 4);
    chunk.append(size, 8);
    chunk.append(QByteArray::fromHex("0802000000"));
    char crc[4];
    qToBigEndian<std::uint32_t>(std::uint32_t(::crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()))), crc);
    return QByteArray::fromHex("89504e470d0a1a0a0000000d") + chunk + QByteArray(crc, 4) + QByteArray(256, 0);
}

inline QByteArray fitsHeader(long w, long h)
{
    QByteArray cards;
    auto card = [&cards](const QByteArray &text) { cards += text.leftJustified(80, ' '); };
    card("SIMPLE  =                    T");
    card("BITPIX  =                   16");
    card("NAXIS   =                    2");
    card("NAXIS1  = " + QByteArray::number(qlonglong(w)).rightJustified(20, ' '));
    card("NAXIS2  = " + QByteArray::number(qlonglong(h)).rightJustified(20, ' '));
    card("END");
    return cards.leftJustified(2880, ' ') + QByteArray(2880, 0);
}

inline QByteArray pgmHeader(long w, long h)
{
    return QByteArray("P5\n") + QByteArray::number(qlonglong(w)) + ' ' + QByteArray::number(qlonglong(h))
           + "\n65535\n" + QByteArray(4096, 0);
}

// A plain PIC header (variant 0) of the program's own image file.
inline QByteArray picHeader(std::int16_t w, std::int16_t h)
{
    QByteArray b(32, 0);
    std::memcpy(b.data(), "QORPIC", 7);
    qToLittleEndian<std::int16_t>(w, b.data() + 8);
    qToLittleEndian<std::int16_t>(h, b.data() + 10);
    return b + QByteArray(4096, 0);
}

// ---- What a reader shows --------------------------------------------------------------------

// How many of the blocks' centres of a picture of w x h, drawn into `shown` over `area`, have
// their block's colour within `tolerance`.
inline int blocksSeen(const QImage &shown, const QRectF &area, int w, int h, int tolerance)
{
    int seen = 0;
    for (int j = 0; j < kBlocks; ++j)
        for (int i = 0; i < kBlocks; ++i) {
            const int x = blockCentre(i, w), y = blockCentre(j, h);
            const QPoint at(int(area.left() + (x + 0.5) * area.width() / w), int(area.top() + (y + 0.5) * area.height() / h));
            if (!shown.rect().contains(at))
                continue;
            const QRgb want = blockColour(blockOf(x, w), blockOf(y, h));
            const QRgb got = shown.pixel(at);
            seen += std::abs(qRed(got) - qRed(want)) <= tolerance && std::abs(qGreen(got) - qGreen(want)) <= tolerance &&
                    std::abs(qBlue(got) - qBlue(want)) <= tolerance;
        }
    return seen;
}

// Where the blocks of the block picture appear in `shown`, drawn at a size and place of its
// own: the mean place of the pixels of each block's colour (within `tolerance`), when at least
// `least` of them are there; absent blocks are (-1, -1).
inline std::vector<QPointF> blockPlaces(const QImage &shown, int tolerance, int least)
{
    std::vector<QPointF> sum(kBlocks * kBlocks);
    std::vector<int> count(kBlocks * kBlocks, 0);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            // The block's colour: red and green give its place, blue its parity.
            const int i = qRed(c) / 16, j = qGreen(c) / 16;
            if (i < 0 || j < 0 || i >= kBlocks || j >= kBlocks)
                continue;
            const QRgb want = blockColour(i, j);
            if (std::abs(qRed(c) - qRed(want)) > tolerance || std::abs(qGreen(c) - qGreen(want)) > tolerance ||
                std::abs(qBlue(c) - qBlue(want)) > tolerance)
                continue;
            sum[std::size_t(j * kBlocks + i)] += QPointF(x, y);
            ++count[std::size_t(j * kBlocks + i)];
        }
    std::vector<QPointF> places(kBlocks * kBlocks, QPointF(-1, -1));
    for (std::size_t k = 0; k < places.size(); ++k)
        if (count[k] >= least)
            places[k] = sum[k] / count[k];
    return places;
}

// The box of a picture too large: the text of the bound with the picture's own size.
inline ::testing::AssertionResult saysTooLarge(const core::UiTexts &texts, const QString &box, qint64 w, qint64 h)
{
    const QString lead = texts.text(11080).section(QLatin1Char('%'), 0, 0).trimmed();
    const QString size = QStringLiteral("%1 × %2 pixels").arg(w).arg(h);
    if (lead.isEmpty() || !box.startsWith(lead) || !box.contains(size))
        return ::testing::AssertionFailure() << "expected the too-large box with " << size.toStdString() << ", got "
                                             << box.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace qor::test::pictures
