// Rendering of 16-bit images through two thresholds and a palette into 8-bit BMP files.
#include "voz/fileio.h"
#include "voz/voz.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace voz {

namespace {

// Clamping each channel keeps a value above 255 or below 0 from spilling into the neighbouring
// byte of 0xRRGGBB.
std::uint32_t rgb(int r, int g, int b)
{
    return (std::uint32_t(std::clamp(r, 0, 255)) << 16) | (std::uint32_t(std::clamp(g, 0, 255)) << 8) |
           std::uint32_t(std::clamp(b, 0, 255));
}

// Colours at evenly spaced stops, linear between them.
std::array<std::uint32_t, 256> ramp(std::initializer_list<std::array<int, 3>> stops)
{
    std::array<std::uint32_t, 256> out{};
    const std::vector<std::array<int, 3>> s(stops);
    // At least two stops are required: with one, segments is 0 and k below becomes -1.
    const int segments = int(s.size()) - 1;
    for (int i = 0; i < 256; ++i) {
        // With five stops, i = 100 gives t = 1.57, so k = 1 and f = 0.57: in the orange palette
        // that lies between (128, 0, 0) and (255, 128, 0) and rounds to (200, 73, 0). At i = 255,
        // t equals segments; capping k at segments - 1 makes f = 1, which gives the last stop
        // exactly without reading past it.
        const double t = i / 255.0 * segments;
        const int k = std::min(int(t), segments - 1);
        const double f = t - k;
        int c[3];
        for (int j = 0; j < 3; ++j)
            c[j] = int(std::lround(s[std::size_t(k)][std::size_t(j)] * (1 - f) + s[std::size_t(k + 1)][std::size_t(j)] * f));
        out[std::size_t(i)] = rgb(c[0], c[1], c[2]);
    }
    return out;
}

// Storing byte by byte, low byte first, gives BMP's little-endian order on every machine and needs
// no alignment: the header has 32-bit fields at offsets such as 2 and 10.
void put16(unsigned char *p, std::uint16_t v)
{
    p[0] = std::uint8_t(v & 0xff);
    p[1] = std::uint8_t(v >> 8);
}

void put32(unsigned char *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = std::uint8_t((v >> (8 * i)) & 0xff);
}

} // namespace

std::array<std::uint32_t, 256> PaletteColours(int palette)
{
    switch (palette) {
    case 2: return ramp({{0, 0, 0}, {128, 0, 0}, {255, 128, 0}, {255, 220, 0}, {255, 255, 255}});
    case 3: return ramp({{0, 0, 96}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}});
    default: return ramp({{0, 0, 0}, {255, 255, 255}});
    }
}

void BuildRenderTable(int low, int high, std::array<std::uint8_t, 65536> &table)
{
    // A negative is built as the positive table of the swapped thresholds and flipped at the end,
    // so the tests below can rely on a <= b.
    const bool negative = low > high;
    const int a = negative ? high : low; // the value shown black (white for a negative)
    const int b = negative ? low : high;
    // Equal thresholds leave no value strictly between a and b, so the table is a step: 0 up to a,
    // 255 above it. The floor of 1 keeps the divisor non-zero.
    const double span = std::max(1, b - a);
    for (int i = 0; i < 65536; ++i) {
        const int v = i - 32768;
        int index;
        if (v <= a)
            index = 0;
        else if (v >= b)
            index = 255;
        else
            index = int((v - a) * 255.0 / span + 0.5);
        // For low 100 and high 300, the value 200 gives 100 * 255 / 200 + 0.5 = 128; with the
        // thresholds exchanged it gives 255 - 128 = 127.
        table[std::size_t(i)] = std::uint8_t(negative ? 255 - index : index);
    }
}

void RenderRows(const std::int16_t *pixels, int width, int x1, int y1, int x2, int y2,
                const std::array<std::uint8_t, 65536> &table, std::uint8_t *out, std::ptrdiff_t stride)
{
    // Pointing at the entry of value 0 lets a signed pixel, -32768 to 32767, index the table
    // directly.
    const std::uint8_t *t = table.data() + 32768;
    const int n = x2 - x1 + 1;
    // The image is read forwards, in memory order (the larger stream), the output rows
    // written from the last up.
    for (int y = y1; y <= y2; ++y) {
        // The window is not checked here: the caller must keep it inside the image. The product is
        // formed in size_t so that it does not depend on the range of int.
        const std::int16_t *in = pixels + std::size_t(y) * std::size_t(width) + std::size_t(x1);
        // For rows 10 to 12, image row 10 goes to output row 2 and row 12 to output row 0. The
        // buffer must hold y2 - y1 strides plus n bytes.
        std::uint8_t *o = out + std::ptrdiff_t(y2 - y) * stride;
        for (int x = 0; x < n; ++x)
            o[x] = t[in[x]];
    }
}

namespace {

// The file and information headers of a BMP of `bits` a pixel, its rows bottom first, with
// room for `colours` palette entries after them (left 0).
std::vector<unsigned char> bmpHeader(int width, int height, int bits, int colours, std::uint64_t imageBytes)
{
    // 14 bytes of file header, 40 of information header and 4 per palette entry: 54 + 1024 = 1078
    // bytes for 256 colours, which is also where the pixels start.
    const std::uint32_t headerBytes = 14 + 40 + std::uint32_t(colours) * 4;
    std::vector<unsigned char> head(headerBytes, 0);
    head[0] = 'B';
    head[1] = 'M';
    // The total fits this 32-bit field because both writers refuse larger files before they build
    // the header.
    put32(&head[2], std::uint32_t(headerBytes + imageBytes));
    put32(&head[10], headerBytes);
    put32(&head[14], 40);
    put32(&head[18], std::uint32_t(width));
    put32(&head[22], std::uint32_t(height)); // positive: bottom row first
    put16(&head[26], 1);
    put16(&head[28], std::uint16_t(bits));
    put32(&head[34], std::uint32_t(imageBytes));
    put32(&head[38], 2835); // 72 dots per inch
    put32(&head[42], 2835);
    put32(&head[46], std::uint32_t(colours));
    return head;
}

} // namespace

int WriteBmp8(const std::string &path, const std::uint8_t *indexes, int width, int height, std::ptrdiff_t stride,
              const std::array<std::uint32_t, 256> &colours, Durability durability)
{
    if (width <= 0 || height <= 0)
        return kNoMemory;
    // BMP rows take a multiple of 4 bytes: a width of 5 gives (5 + 3) & ~3 = 8.
    const std::uint32_t rowBytes = (std::uint32_t(width) + 3u) & ~3u;
    const std::uint32_t headerBytes = 14 + 40 + 256 * 4;
    const std::uint64_t imageBytes = std::uint64_t(rowBytes) * std::uint64_t(height);
    if (imageBytes + headerBytes > 0xffffffffull)
        return kNoMemory;
    // A false from the callback ends the write, and the caller then gets kWriteError whichever
    // step failed.
    const bool ok = detail::WriteAtomically(path, durability, [&](int fd) {
        std::vector<unsigned char> head = bmpHeader(width, height, 8, 256, imageBytes);
        for (int i = 0; i < 256; ++i) {
            const std::uint32_t c = colours[std::size_t(i)];
            unsigned char *p = &head[54 + 4 * std::size_t(i)];
            // Palette entries are stored blue, green, red; the fourth byte keeps the 0 of
            // bmpHeader.
            p[0] = std::uint8_t(c & 0xff);
            p[1] = std::uint8_t((c >> 8) & 0xff);
            p[2] = std::uint8_t((c >> 16) & 0xff);
        }
        if (!detail::WriteAll(fd, head.data(), head.size()))
            return false;
        // Rows go bottom first; a block of rows per write keeps the calls few.
        constexpr std::size_t kBlock = 1 << 20;
        std::vector<unsigned char> block;
        // A block is below kBlock before a row is added, so it stays under kBlock + rowBytes and
        // this one reservation serves the whole file.
        block.reserve(kBlock + rowBytes);
        for (int y = height - 1; y >= 0; --y) {
            const std::uint8_t *row = indexes + std::ptrdiff_t(y) * stride;
            block.insert(block.end(), row, row + width);
            block.resize(block.size() + (rowBytes - std::uint32_t(width)), 0);
            // The test on y writes out the last block, which is usually only partly filled.
            if (block.size() >= kBlock || y == 0) {
                if (!detail::WriteAll(fd, block.data(), block.size()))
                    return false;
                block.clear();
            }
        }
        return true;
    });
    return ok ? kOk : kWriteError;
}

int WriteBmp24(const std::string &path, const std::uint32_t *pixels, int width, int height, std::ptrdiff_t stride,
               Durability durability)
{
    if (width <= 0 || height <= 0 || pixels == nullptr)
        return kNoMemory;
    // Three bytes a pixel, rounded up to a multiple of 4: a width of 5 takes 15 bytes, stored as
    // 16.
    const std::uint32_t rowBytes = (std::uint32_t(width) * 3u + 3u) & ~3u;
    const std::uint32_t headerBytes = 14 + 40;
    const std::uint64_t imageBytes = std::uint64_t(rowBytes) * std::uint64_t(height);
    if (imageBytes + headerBytes > 0xffffffffull)
        return kNoMemory;
    const bool ok = detail::WriteAtomically(path, durability, [&](int fd) {
        const std::vector<unsigned char> head = bmpHeader(width, height, 24, 0, imageBytes);
        if (!detail::WriteAll(fd, head.data(), head.size()))
            return false;
        // Rows go bottom first as blue, green, red; a block of rows per write keeps the calls
        // few and the memory small.
        const std::size_t rowsPerBlock = std::max<std::size_t>(1, (std::size_t(1) << 20) / rowBytes);
        // The loop below writes only the 3 * width colour bytes of a row, so the padding keeps
        // these zeros each time the block is reused.
        std::vector<unsigned char> block(rowsPerBlock * rowBytes, 0);
        std::size_t filled = 0;
        for (int y = height - 1; y >= 0; --y) {
            // The stride counts bytes, not pixels, so the row is located through a byte pointer
            // before it is read as 32-bit pixels.
            const auto *in = reinterpret_cast<const std::uint32_t *>(reinterpret_cast<const unsigned char *>(pixels) +
                                                                     std::ptrdiff_t(y) * stride);
            unsigned char *out = block.data() + filled * rowBytes;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t c = in[x];
                // Shifts take the channels by value, whatever the machine's byte order; the top
                // byte of the pixel is dropped.
                out[3 * x] = std::uint8_t(c);
                out[3 * x + 1] = std::uint8_t(c >> 8);
                out[3 * x + 2] = std::uint8_t(c >> 16);
            }
            if (++filled == rowsPerBlock || y == 0) {
                if (!detail::WriteAll(fd, block.data(), filled * rowBytes))
                    return false;
                filled = 0;
            }
        }
        return true;
    });
    return ok ? kOk : kWriteError;
}

int savewindowbmp(const PixelImageInfo &info, const std::int16_t *pixels, int x1, int y1, int x2, int y2,
                  Durability durability)
{
    // Tested first, so equal thresholds are reported even when the pixels are null or the size is
    // refused.
    if (info.HighThreshold == info.LowThreshold)
        return kEqualThresholds;
    if (pixels == nullptr || CheckImageSize(info.Width, info.Height) != ImageSize::Accepted)
        return kNoMemory;
    // The size check above guarantees sides of at least 1, which std::clamp needs for its bounds
    // to be in order. A window wholly outside shrinks to the nearest edge: columns 150 to 200 of a
    // 100-pixel width both become 100.
    x1 = std::clamp(x1, 1, int(info.Width));
    x2 = std::clamp(x2, 1, int(info.Width));
    y1 = std::clamp(y1, 1, int(info.Height));
    y2 = std::clamp(y2, 1, int(info.Height));
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const int w = x2 - x1 + 1;
    const int h = y2 - y1 + 1;
    std::array<std::uint8_t, 65536> table;
    BuildRenderTable(info.LowThreshold, info.HighThreshold, table);
    std::vector<std::uint8_t> out;
    try {
        out.resize(std::size_t(w) * std::size_t(h));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    // The corners become 0-based here. Rows are packed w bytes apart, and WriteBmp8 adds the
    // file's padding itself.
    RenderRows(pixels, info.Width, x1 - 1, y1 - 1, x2 - 1, y2 - 1, table, out.data(), w);
    return WriteBmp8(info.FileName, out.data(), w, h, w, PaletteColours(info.Palette), durability);
}

int savebmp(const PixelImageInfo &info, const std::int16_t *pixels, Durability durability)
{
    return savewindowbmp(info, pixels, 1, 1, info.Width, info.Height, durability);
}

} // namespace voz
