// PIC files: header, the four readers and the two writers.
#include "voz/fileio.h"
#include "voz/headers.h"
#include "voz/voz.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace voz {

namespace {

constexpr char kMagic[7] = {'Q', 'O', 'R', 'P', 'I', 'C', '\0'};
constexpr int kFixedWidth = 146;
constexpr int kFixedHeight = 221;

std::int16_t get16(const unsigned char *p)
{
    return std::int16_t(std::uint16_t(p[0] | (p[1] << 8)));
}

void put16(unsigned char *p, std::int16_t v)
{
    p[0] = std::uint8_t(std::uint16_t(v) & 0xff);
    p[1] = std::uint8_t(std::uint16_t(v) >> 8);
}

struct Header {
    int variant = -1;
    int width = 0;
    int height = 0;
    std::int16_t high = 0;
    std::int16_t low = 0;
};

// 0 with the header read, else the result of GetPicImageInfo.
int readHeader(const detail::ReadFile &file, Header &h)
{
    if (!file.open())
        return kReadError;
    unsigned char raw[kPicHeaderSize];
    if (file.size() < kPicHeaderSize || !detail::ReadAt(file.fd(), raw, sizeof raw, 0))
        return file.size() >= 0 && file.size() < kPicHeaderSize ? kUnsupported : kReadError;
    if (std::memcmp(raw, kMagic, sizeof kMagic) != 0 || raw[7] > 3)
        return kUnsupported;
    h.variant = raw[7];
    h.width = get16(raw + 8);
    h.height = get16(raw + 10);
    h.high = get16(raw + 12);
    h.low = get16(raw + 14);
    if (h.variant == 3) {
        h.width = kFixedWidth;
        h.height = kFixedHeight;
    }
    switch (CheckImageSize(h.width, h.height)) {
    case ImageSize::Empty: return kEmpty;
    case ImageSize::TooLarge: return kNoMemory;
    case ImageSize::Accepted: return kOk;
    }
    return kOk;
}

bool sameSize(const PixelImageInfo &info, const Header &h)
{
    return info.Width == h.width && info.Height == h.height;
}

int readPlain(PixelImageInfo &info, std::int16_t *pixels, int wantedVariant)
{
    detail::ReadFile file(info.FileName);
    Header h;
    if (const int r = readHeader(file, h); r != kOk)
        return r == kNoMemory ? kNoMemory : kReadError;
    if (h.variant != wantedVariant || !sameSize(info, h) || pixels == nullptr)
        return kReadError;
    const std::int64_t bytes = std::int64_t(h.width) * h.height * 2;
    if (file.size() < kPicHeaderSize + bytes)
        return kReadError;
    if (!detail::ReadAt(file.fd(), pixels, std::size_t(bytes), kPicHeaderSize))
        return kReadError;
    if constexpr (std::endian::native != std::endian::little) {
        auto *p = reinterpret_cast<unsigned char *>(pixels);
        for (std::int64_t i = 0; i < bytes; i += 2)
            std::swap(p[i], p[i + 1]);
    }
    return kOk;
}

int readCompressed(PixelImageInfo &info, std::int16_t *pixels, int wantedVariant)
{
    detail::ReadFile file(info.FileName);
    Header h;
    if (const int r = readHeader(file, h); r != kOk)
        return r == kNoMemory ? kNoMemory : kReadError;
    if (h.variant != wantedVariant || !sameSize(info, h) || pixels == nullptr)
        return kReadError;
    const std::size_t rowBytes = std::size_t(h.width) * 2;
    // Each row is its own zlib stream after its 32-bit length. The rows are read in one call
    // (no more than the longest rows the file can hold) and inflated straight into the
    // picture by one decompressor: a stream set up afresh for each row cost more than the
    // inflating itself.
    const std::int64_t longest = std::int64_t(h.height) * (4 + std::int64_t(compressBound(uLong(rowBytes))));
    const std::int64_t available = std::min<std::int64_t>(file.size() - kPicHeaderSize, longest);
    if (available < 0)
        return kReadError;
    std::vector<unsigned char> data;
    try {
        data.resize(std::size_t(available));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    if (!data.empty() && !detail::ReadAt(file.fd(), data.data(), data.size(), kPicHeaderSize))
        return kReadError;
    // One decompressor for every row; libdeflate inflates a whole buffer at once, about twice
    // as fast as zlib's streaming inflate, and checks each row's Adler-32 as zlib does.
    libdeflate_decompressor *inflater = libdeflate_alloc_decompressor();
    if (!inflater)
        return kNoMemory;
    const std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor *)> owner(
        inflater, libdeflate_free_decompressor);
    constexpr bool little = std::endian::native == std::endian::little;
    std::vector<unsigned char> row(little ? 0 : rowBytes);
    std::size_t offset = 0;
    for (int y = 0; y < h.height; ++y) {
        if (data.size() - offset < 4)
            return kReadError;
        const unsigned char *p = data.data() + offset;
        const std::uint32_t length = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24);
        offset += 4;
        // A row never deflates to more than compressBound of its size.
        if (length == 0 || length > compressBound(uLong(rowBytes)) || length > data.size() - offset)
            return kReadError;
        std::int16_t *out = pixels + std::size_t(y) * std::size_t(h.width);
        unsigned char *target = little ? reinterpret_cast<unsigned char *>(out) : row.data();
        // The stream must give exactly one row (bytes after its end are not looked at).
        std::size_t produced = 0;
        if (libdeflate_zlib_decompress(inflater, p + 4, length, target, rowBytes, &produced) != LIBDEFLATE_SUCCESS ||
            produced != rowBytes)
            return kReadError;
        offset += length;
        if constexpr (!little)
            for (int x = 0; x < h.width; ++x)
                out[x] = get16(row.data() + 2 * x);
        if (wantedVariant == 2 && y > 0) {
            const std::int16_t *below = out - h.width;
            for (int x = 0; x < h.width; ++x)
                out[x] = std::int16_t(std::uint16_t(out[x]) + std::uint16_t(below[x]));
        }
    }
    return kOk;
}

// A row of a compressed PIC deflates at most 1032:1 (a match of 258 bytes coded in two bits),
// behind zlib's 2-byte header and before its 4-byte check, and takes at least one byte.
std::int64_t leastRowStream(std::int64_t rowBytes)
{
    return 6 + std::max<std::int64_t>(1, rowBytes / 1032);
}

// True when the file holds every row its header declares: read before the pixels' memory is
// taken.
bool holdsItsRows(const std::string &path)
{
    detail::FileBytes file(path);
    PictureHeader h;
    return file.open() && detail::PicHeader(file, h) && h.whole();
}

bool validSize(const PixelImageInfo &info)
{
    return CheckImageSize(info.Width, info.Height) == ImageSize::Accepted;
}

void fillHeader(unsigned char *raw, const PixelImageInfo &info, int variant)
{
    std::memset(raw, 0, kPicHeaderSize);
    std::memcpy(raw, kMagic, sizeof kMagic);
    raw[7] = std::uint8_t(variant);
    put16(raw + 8, info.Width);
    put16(raw + 10, info.Height);
    put16(raw + 12, info.HighThreshold);
    put16(raw + 14, info.LowThreshold);
}

} // namespace

namespace detail {

// The plain variants' rows follow the header; each compressed row is its 32-bit length and its
// zlib stream, the rows one after the other to the last.
bool PicHeader(ByteSource &source, PictureHeader &header)
{
    unsigned char raw[kPicHeaderSize];
    if (!source.read(0, raw, sizeof raw) || std::memcmp(raw, kMagic, sizeof kMagic) != 0 || raw[7] > 3)
        return false;
    const int variant = raw[7];
    header.format = PictureFormat::Pic;
    header.width = variant == 3 ? kFixedWidth : get16(raw + 8);
    header.height = variant == 3 ? kFixedHeight : get16(raw + 10);
    if (CheckImageSize(header.width, header.height) != ImageSize::Accepted)
        return true;
    const std::int64_t rowBytes = header.width * 2;
    if (variant == 0 || variant == 3) {
        header.dataBytes = source.size() - kPicHeaderSize;
        header.leastDataBytes = rowBytes * header.height;
        return true;
    }
    header.leastDataBytes = leastRowStream(rowBytes) * header.height;
    ByteCursor c(source, kPicHeaderSize);
    for (std::int64_t y = 0; y < header.height; ++y) {
        unsigned char length[4];
        if (!c.get(length, sizeof length)) {
            header.endsInside = true;
            return true;
        }
        const std::int64_t n = std::int64_t(length[0]) | (std::int64_t(length[1]) << 8) |
                               (std::int64_t(length[2]) << 16) | (std::int64_t(length[3]) << 24);
        // A length no row has: damaged, said by the reader; the bound alone holds for the file.
        if (n == 0 || n > std::int64_t(compressBound(uLong(rowBytes)))) {
            header.dataBytes = source.size() - kPicHeaderSize;
            return true;
        }
        if (c.at() + n > c.size()) {
            header.endsInside = true;
            return true;
        }
        header.dataBytes += n;
        c.skip(n);
    }
    return true;
}

} // namespace detail

int GetPicImageInfo(PixelImageInfo &info)
{
    detail::ReadFile file(info.FileName);
    Header h;
    const int r = readHeader(file, h);
    if (r == kNoMemory)
        return kReadError;
    if (r != kOk)
        return r;
    info.Width = std::int16_t(h.width);
    info.Height = std::int16_t(h.height);
    info.HighThreshold = h.high;
    info.LowThreshold = h.low;
    return h.variant;
}

int readpic(PixelImageInfo &info, std::int16_t *pixels) { return readPlain(info, pixels, 0); }
int readcps1(PixelImageInfo &info, std::int16_t *pixels) { return readCompressed(info, pixels, 1); }
int readcps2(PixelImageInfo &info, std::int16_t *pixels) { return readCompressed(info, pixels, 2); }
int readpic7852(PixelImageInfo &info, std::int16_t *pixels) { return readPlain(info, pixels, 3); }

int ReadPicPixels(PixelImageInfo &info, int variant, std::vector<std::int16_t> &pixels)
{
    if (variant == 3) {
        info.Width = kFixedWidth;
        info.Height = kFixedHeight;
    }
    if (!validSize(info) || variant < 0 || variant > 3)
        return kReadError;
    // A file cut short, or whose header declares more than it holds, takes no memory.
    if (!holdsItsRows(info.FileName))
        return kReadError;
    try {
        pixels.resize(std::size_t(info.Width) * std::size_t(info.Height));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    switch (variant) {
    case 0: return readpic(info, pixels.data());
    case 1: return readcps1(info, pixels.data());
    case 2: return readcps2(info, pixels.data());
    default: return readpic7852(info, pixels.data());
    }
}

int writepic(const PixelImageInfo &info, const std::int16_t *pixels, Durability durability)
{
    if (!validSize(info) || pixels == nullptr)
        return kNoMemory;
    const bool ok = detail::WriteAtomically(info.FileName, durability, [&](int fd) {
        unsigned char raw[kPicHeaderSize];
        fillHeader(raw, info, 0);
        if (!detail::WriteAll(fd, raw, sizeof raw))
            return false;
        const std::size_t bytes = std::size_t(info.Width) * std::size_t(info.Height) * 2;
        if constexpr (std::endian::native == std::endian::little)
            return detail::WriteAll(fd, pixels, bytes);
        std::vector<unsigned char> row(std::size_t(info.Width) * 2);
        for (int y = 0; y < info.Height; ++y) {
            for (int x = 0; x < info.Width; ++x)
                put16(row.data() + 2 * x, pixels[std::size_t(y) * std::size_t(info.Width) + std::size_t(x)]);
            if (!detail::WriteAll(fd, row.data(), row.size()))
                return false;
        }
        return true;
    });
    return ok ? kOk : kWriteError;
}

int WriteCps(const PixelImageInfo &info, const std::int16_t *pixels, int variant, Durability durability)
{
    if (!validSize(info) || pixels == nullptr || (variant != 1 && variant != 2))
        return kNoMemory;
    const bool ok = detail::WriteAtomically(info.FileName, durability, [&](int fd) {
        unsigned char raw[kPicHeaderSize];
        fillHeader(raw, info, variant);
        if (!detail::WriteAll(fd, raw, sizeof raw))
            return false;
        const std::size_t rowBytes = std::size_t(info.Width) * 2;
        std::vector<unsigned char> row(rowBytes);
        std::vector<unsigned char> packed(compressBound(uLong(rowBytes)) + 4);
        for (int y = 0; y < info.Height; ++y) {
            const std::int16_t *in = pixels + std::size_t(y) * std::size_t(info.Width);
            for (int x = 0; x < info.Width; ++x) {
                std::int16_t v = in[x];
                if (variant == 2 && y > 0)
                    v = std::int16_t(std::uint16_t(v) - std::uint16_t(in[x - info.Width]));
                put16(row.data() + 2 * x, v);
            }
            uLongf length = uLongf(packed.size() - 4);
            if (compress2(packed.data() + 4, &length, row.data(), uLong(rowBytes), Z_DEFAULT_COMPRESSION) != Z_OK)
                return false;
            for (int i = 0; i < 4; ++i)
                packed[std::size_t(i)] = std::uint8_t((length >> (8 * i)) & 0xff);
            if (!detail::WriteAll(fd, packed.data(), length + 4))
                return false;
        }
        return true;
    });
    return ok ? kOk : kWriteError;
}

} // namespace voz
