// PGM and PPM (Netpbm) images of 8 or 16 bits, binary or text, to PIC files.
#include "voz/fileio.h"
#include "voz/headers.h"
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

// The text samples from `at` on, counted up to `wanted`: numbers between blanks and comments.
std::int64_t countSamples(ByteSource &source, std::int64_t at, std::int64_t wanted)
{
    detail::ByteCursor c(source, at);
    std::int64_t count = 0;
    bool inNumber = false, inComment = false;
    for (int b = c.byte(); b >= 0 && count < wanted; b = c.byte()) {
        if (inComment) {
            inComment = b != '\n' && b != '\r';
            continue;
        }
        const bool digit = b >= '0' && b <= '9';
        if (digit && !inNumber)
            ++count;
        inNumber = digit;
        inComment = b == '#';
    }
    return count;
}

} // namespace

namespace detail {

// Binary samples are one or two bytes each after the one blank that ends the header; text
// samples a digit at least and a blank between two (all of them counted when the file is long
// enough: a text sample cut short is still a number).
bool NetpbmHeader(ByteSource &source, PictureHeader &header)
{
    // The magic, the sizes, maxval and their blanks and comments lie in the file's first bytes.
    std::vector<unsigned char> bytes(std::size_t(std::clamp<std::int64_t>(source.size(), 0, 4096)));
    if (bytes.size() < 3 || !source.read(0, bytes.data(), bytes.size()) || bytes[0] != 'P' || bytes[1] < '2' ||
        bytes[1] > '6' || bytes[1] == '4')
        return false;
    Cursor c{bytes, 2};
    header.format = PictureFormat::Netpbm;
    header.width = c.number();
    header.height = c.number();
    if (header.width < 0 || header.height < 0)
        return false;
    const long maxval = c.number();
    if (maxval <= 0 || maxval > 65535 || CheckImageSize(header.width, header.height) != ImageSize::Accepted)
        return true;
    const bool binary = bytes[1] == '5' || bytes[1] == '6';
    const std::int64_t samples = header.width * header.height * (bytes[1] == '3' || bytes[1] == '6' ? 3 : 1);
    header.dataBytes = std::max<std::int64_t>(0, source.size() - std::int64_t(c.at) - (binary ? 1 : 0));
    header.leastDataBytes = binary ? samples * (maxval > 255 ? 2 : 1) : 2 * samples - 1;
    if (!binary && header.dataBytes >= header.leastDataBytes &&
        countSamples(source, std::int64_t(c.at), samples) < samples)
        header.endsInside = true;
    return true;
}

} // namespace detail

int PpmPgm2pic(int kind, const std::string &inputPath, const std::string &picPath, Durability durability)
{
    if (kind != 6 && kind != 7)
        return kUnsupported;
    detail::ReadFile file(inputPath);
    if (!file.open())
        return kReadError;
    // A picture beyond the bound, or a file shorter than its header needs, is refused from its
    // header, before the file or its pixels are taken into memory.
    {
        detail::FileBytes bytes(inputPath);
        PictureHeader h;
        if (detail::NetpbmHeader(bytes, h)) {
            if (CheckImageSize(h.width, h.height) == ImageSize::TooLarge)
                return kNoMemory;
            if (!h.whole())
                return kReadError;
        }
    }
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
