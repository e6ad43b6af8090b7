// PGM and PPM (Netpbm) images of 8 or 16 bits, binary or text, to PIC files.
#include "voz/declaredsize.h"
#include "voz/fileio.h"
#include "voz/voz.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace voz {

namespace {

struct Cursor {
    const std::vector<unsigned char> &bytes;
    std::size_t at = 0;
    bool end() const { return at >= bytes.size(); }
    // Blanks and comments of the header.
    void skipSpace()
    {
        while (!end()) {
            if (bytes[at] == '#') {
                while (!end() && bytes[at] != '\n' && bytes[at] != '\r')
                    ++at;
            } else if (std::isspace(bytes[at])) {
                ++at;
            } else {
                break;
            }
        }
    }
    // A decimal number of at most 9 digits; -1 when there is none.
    long number()
    {
        skipSpace();
        long v = 0;
        int digits = 0;
        while (!end() && std::isdigit(bytes[at])) {
            if (++digits > 9)
                return -1;
            v = v * 10 + (bytes[at] - '0');
            ++at;
        }
        return digits ? v : -1;
    }
};

} // namespace

namespace detail {

bool NetpbmDeclaredSize(const std::string &path, std::int64_t &width, std::int64_t &height)
{
    ReadFile file(path);
    if (!file.open() || file.size() < 3)
        return false;
    // The magic, the two sizes and their blanks and comments lie in the file's first bytes.
    std::vector<unsigned char> bytes(std::size_t(std::min<std::int64_t>(file.size(), 4096)));
    if (!ReadAt(file.fd(), bytes.data(), bytes.size(), 0) || bytes[0] != 'P' || bytes[1] < '2' || bytes[1] > '6'
        || bytes[1] == '4')
        return false;
    Cursor c{bytes, 2};
    width = c.number();
    height = c.number();
    return width >= 0 && height >= 0;
}

} // namespace detail

int PpmPgm2pic(int kind, const std::string &inputPath, const std::string &picPath, Durability durability)
{
    if (kind != 6 && kind != 7)
        return kUnsupported;
    detail::ReadFile file(inputPath);
    if (!file.open())
        return kReadError;
    // The header is read from the first bytes; the data follow it.
    if (file.size() < 3)
        return kUnsupported;
    // The largest image in its text form (six digits and a blank a sample) plus a header.
    if (file.size() > kMaxPixels * 3 * 7 + 4096)
        return kNoMemory;
    std::vector<unsigned char> bytes;
    try {
        bytes.resize(std::size_t(file.size()));
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    if (!detail::ReadAt(file.fd(), bytes.data(), bytes.size(), 0))
        return kReadError;
    if (bytes[0] != 'P')
        return kUnsupported;
    const char magic = char(bytes[1]);
    const bool colour = kind == 6;
    const bool binary = colour ? magic == '6' : magic == '5';
    const bool text = colour ? magic == '3' : magic == '2';
    if (!binary && !text)
        return kUnsupported;
    Cursor c{bytes, 2};
    const long width = c.number();
    const long height = c.number();
    const long maxval = c.number();
    if (width < 0 || height < 0 || maxval < 0)
        return kReadError;
    if (width == 0 || height == 0)
        return kEmpty;
    if (maxval == 0 || maxval > 65535)
        return kUnsupported;
    if (CheckImageSize(width, height) == ImageSize::TooLarge)
        return kNoMemory;
    const int samples = colour ? 3 : 1;
    const int sampleBytes = maxval > 255 ? 2 : 1;
    const std::size_t n = std::size_t(width) * std::size_t(height);
    std::vector<std::int16_t> pixels;
    try {
        pixels.resize(n);
    } catch (const std::bad_alloc &) {
        return kNoMemory;
    }
    auto store = [&](std::size_t index, long sum) {
        // u = value x 65535 / maxval (rounded), pixel = u / 2; the file's top row goes up.
        const long value = sum / samples;
        const long u = (value * 65535 + maxval / 2) / maxval;
        const std::size_t x = index % std::size_t(width);
        const std::size_t y = std::size_t(height) - 1 - index / std::size_t(width);
        pixels[y * std::size_t(width) + x] = std::int16_t(std::min(u, 65535L) >> 1);
    };
    if (binary) {
        // One blank after maxval, then the samples.
        if (c.end() || !std::isspace(bytes[c.at]))
            return kReadError;
        ++c.at;
        const std::size_t need = n * std::size_t(samples) * std::size_t(sampleBytes);
        if (bytes.size() - c.at < need)
            return kReadError;
        const unsigned char *p = bytes.data() + c.at;
        for (std::size_t i = 0; i < n; ++i) {
            long sum = 0;
            for (int s = 0; s < samples; ++s) {
                long v = sampleBytes == 2 ? (long(p[0]) << 8) | p[1] : p[0];
                p += sampleBytes;
                if (v > maxval)
                    v = maxval;
                sum += v;
            }
            store(i, sum);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            long sum = 0;
            for (int s = 0; s < samples; ++s) {
                const long v = c.number();
                if (v < 0)
                    return kReadError;
                sum += std::min(v, maxval);
            }
            store(i, sum);
        }
    }
    PixelImageInfo info;
    info.FileName = picPath;
    info.Width = std::int16_t(width);
    info.Height = std::int16_t(height);
    return writepic(info, pixels.data(), durability);
}

} // namespace voz
