// What a picture file's header asks of the file: the size it declares and the least its data
// can take, for the formats the program decodes (the image library's own PIC, FITS, JPEG and
// Netpbm files, and the GIF, BMP and PNG pictures Qt's readers decode), from a file or from
// memory. The bounds of the compressed formats are in voz.h.
#include "voz/fileio.h"
#include "voz/headers.h"
#include "voz/voz.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace voz {

// ---- Sources ---------------------------------------------------------------------------

MemoryBytes::MemoryBytes(const void *data, std::size_t size)
    : m_data(static_cast<const unsigned char *>(data)), m_size(std::int64_t(size))
{
}

bool MemoryBytes::read(std::int64_t offset, void *data, std::size_t n)
{
    if (offset < 0 || offset > m_size || std::int64_t(n) > m_size - offset)
        return false;
    if (n)
        std::memcpy(data, m_data + offset, n);
    return true;
}

namespace detail {

bool FileBytes::read(std::int64_t offset, void *data, std::size_t n)
{
    return m_file.open() && offset >= 0 && std::int64_t(n) <= m_file.size() - offset &&
           ReadAt(m_file.fd(), data, n, offset);
}

// ---- The cursor ------------------------------------------------------------------------

namespace {
// A window read when the walk goes on from the one before (a GIF's sub-blocks, a JPEG's scans).
constexpr std::int64_t kWindow = 64 * 1024;
// A window read after a jump: a chunk's or a row's head.
constexpr std::int64_t kNearWindow = 4096;
} // namespace

ByteCursor::ByteCursor(ByteSource &source, std::int64_t at)
    : m_source(source), m_size(std::max<std::int64_t>(source.size(), 0)), m_at(at), m_memory(source.memory())
{
}

bool ByteCursor::fill()
{
    if (m_at < 0 || m_at >= m_size)
        return false;
    if (m_memory || (m_at >= m_start && m_at < m_start + m_length))
        return true;
    const bool onwards = m_length > 0 && m_at >= m_start && m_at - (m_start + m_length) < kWindow;
    const std::int64_t n = std::min(onwards ? kWindow : kNearWindow, m_size - m_at);
    m_window.resize(std::size_t(kWindow));
    if (!m_source.read(m_at, m_window.data(), std::size_t(n))) {
        // A failed read ends the walk as the file's end would.
        m_size = m_at;
        m_length = 0;
        return false;
    }
    m_start = m_at;
    m_length = n;
    return true;
}

bool ByteCursor::get(void *out, std::size_t n)
{
    auto *p = static_cast<unsigned char *>(out);
    while (n > 0) {
        if (!fill())
            return false;
        const unsigned char *from = m_memory ? m_memory + m_at : m_window.data() + (m_at - m_start);
        const std::int64_t available = m_memory ? m_size - m_at : m_start + m_length - m_at;
        const std::size_t k = std::size_t(std::min<std::int64_t>(available, std::int64_t(n)));
        std::memcpy(p, from, k);
        p += k;
        n -= k;
        m_at += std::int64_t(k);
    }
    return true;
}

int ByteCursor::byte()
{
    unsigned char b = 0;
    return get(&b, 1) ? b : -1;
}

bool ByteCursor::find(unsigned char value)
{
    while (fill()) {
        const unsigned char *from = m_memory ? m_memory + m_at : m_window.data() + (m_at - m_start);
        const std::int64_t available = m_memory ? m_size - m_at : m_start + m_length - m_at;
        if (const void *hit = std::memchr(from, value, std::size_t(available))) {
            m_at += static_cast<const unsigned char *>(hit) - from;
            return true;
        }
        m_at += available;
    }
    return false;
}

} // namespace detail

// ---- The formats Qt decodes, and JPEG ----------------------------------------------------

namespace {

using detail::ByteCursor;

std::int64_t le16(const unsigned char *p) { return std::int64_t(p[0] | (p[1] << 8)); }
std::int64_t be16(const unsigned char *p) { return std::int64_t((p[0] << 8) | p[1]); }
std::int64_t le32s(const unsigned char *p)
{
    return std::int64_t(std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24)));
}
std::int64_t be32(const unsigned char *p)
{
    return std::int64_t((std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) |
                        std::uint32_t(p[3]));
}

// A count of bytes from a product that may exceed 64 bits (the headers' sizes are theirs).
std::int64_t bytesOf(long double n)
{
    constexpr long double top = static_cast<long double>(std::numeric_limits<std::int64_t>::max());
    return n >= top ? std::numeric_limits<std::int64_t>::max() : std::int64_t(n);
}

// Steps over a chain of sub-blocks (a length byte, then that many bytes, until a length of 0),
// adding their lengths to `bytes`; false when the file ends inside it.
bool subBlocks(ByteCursor &c, std::int64_t &bytes)
{
    for (;;) {
        const int n = c.byte();
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (c.at() + n > c.size())
            return false;
        bytes += n;
        c.skip(n);
    }
}

// GIF: the logical screen (the picture Qt's reader makes) and its first image, whose LZW codes
// are the data. The k-th code after a clear gives at most k pixels, and the entry it may name
// was made at the k-th code or before, at index first free + k - 2 at most (the first free
// index is 4 for the smallest code size): a code of w bits (12 at most) names an index below
// 2^w, so it gives at most 2^w - 3 pixels, 4093 for 12 bits: at most 341.1 pixels a bit,
// fewer than 2730 a byte. The screen's pixels are counted with the first image's: what the
// image leaves takes the background colour, but a screen thousands of times larger than what
// its codes could fill (16000 x 16000 over a picture of 27 KB, a gigabyte for Qt's reader) is
// a header that lies, not the first frame of an animation.
constexpr std::int64_t kGifPixelsPerByte = 2730;

bool gifHeader(ByteCursor &c, PictureHeader &h)
{
    unsigned char head[13];
    if (!c.get(head, sizeof head) || (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0))
        return false;
    h.format = PictureFormat::Gif;
    h.width = le16(head + 6);
    h.height = le16(head + 8);
    if (head[10] & 0x80)
        c.skip(3 * (std::int64_t(2) << (head[10] & 7)));
    for (;;) {
        const int block = c.byte();
        if (block < 0) {
            h.endsInside = true;
            return true;
        }
        if (block == 0x21) {
            std::int64_t ignored = 0;
            if (c.byte() < 0 || !subBlocks(c, ignored)) {
                h.endsInside = true;
                return true;
            }
            continue;
        }
        if (block == 0x3b)
            return true; // the trailer before any image: left to the decoder
        if (block != 0x2c)
            return false; // no block of a GIF: bytes that only begin like one
        unsigned char image[9];
        if (!c.get(image, sizeof image)) {
            h.endsInside = true;
            return true;
        }
        if (image[8] & 0x80)
            c.skip(3 * (std::int64_t(2) << (image[8] & 7)));
        h.leastDataBytes = std::max(le16(image + 4) * le16(image + 6), h.width * h.height) / kGifPixelsPerByte;
        // The LZW code size, then the codes.
        h.endsInside = c.byte() < 0 || !subBlocks(c, h.dataBytes);
        return true;
    }
}

// BMP: the rows of an uncompressed picture (no compression, or bit fields) begin where the file
// header says (after the information header, the bit fields' masks and the palette), each row
// padded to 4 bytes. Run-length rows may end the picture with one code (the rest takes the
// first colour): their length bounds nothing.
bool bmpHeader(ByteCursor &c, PictureHeader &h)
{
    unsigned char head[50] = {};
    if (!c.get(head, 30) || head[0] != 'B' || head[1] != 'M')
        return false;
    const std::int64_t info = le32s(head + 14);
    const bool core = info == 12;
    if (!core && info != 40 && info != 52 && info != 56 && info != 64 && info != 108 && info != 124)
        return false;
    const unsigned char *planes = head + (core ? 22 : 26);
    const std::int64_t bits = le16(planes + 2);
    if (le16(planes) != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    h.format = PictureFormat::Bmp;
    h.width = core ? le16(head + 18) : le32s(head + 18);
    h.height = core ? le16(head + 20) : le32s(head + 22);
    if (h.height < 0)
        h.height = -h.height;
    // The compression and the palette's count of colours (0: all of them).
    std::int64_t compression = 0, colours = 0;
    if (!core) {
        if (!c.get(head + 30, 20))
            return true; // the information header cut short: left to the decoder
        compression = le32s(head + 30);
        colours = le32s(head + 46);
    }
    // 0 none, 3 bit fields, 6 bit fields with alpha.
    if ((compression != 0 && compression != 3 && compression != 6) || h.width <= 0 || h.height <= 0)
        return true;
    const std::int64_t masks = info == 40 ? (compression == 3 ? 12 : compression == 6 ? 16 : 0) : 0;
    const std::int64_t palette =
        bits <= 8 ? (colours > 0 && colours < (1 << bits) ? colours : (1 << bits)) * (core ? 3 : 4) : 0;
    const std::int64_t offset = std::int64_t(std::uint32_t(le32s(head + 10)));
    const std::int64_t start = std::max(14 + info + masks + palette, offset);
    h.dataBytes = std::max<std::int64_t>(0, c.size() - start);
    h.leastDataBytes = bytesOf(std::floor((static_cast<long double>(h.width) * bits + 31) / 32) * 4 * h.height);
    return true;
}

// PNG: the filtered rows (a filter byte and the row's bytes, or the seven passes of an
// interlaced picture, at least its pixels' bytes) deflated in the IDAT chunks: at most 1032
// bytes for one (a match of 258 bytes coded in two bits), plus zlib's 2-byte header and 4-byte
// check. A chunk that runs past the end, or no IEND chunk, is a file cut short.
constexpr long double kDeflateRatio = 1032;

bool pngHeader(ByteCursor &c, PictureHeader &h)
{
    unsigned char head[29];
    if (!c.get(head, sizeof head) || std::memcmp(head, "\x89PNG\r\n\x1a\n", 8) != 0 ||
        std::memcmp(head + 12, "IHDR", 4) != 0)
        return false;
    h.format = PictureFormat::Png;
    h.width = be32(head + 16);
    h.height = be32(head + 20);
    const int depth = head[24], type = head[25], interlaced = head[28];
    const int channels = type == 0 || type == 3 ? 1 : type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 0;
    if (channels > 0 && depth > 0 && h.width > 0 && h.height > 0) {
        const long double bits = static_cast<long double>(channels) * depth;
        const long double rows = interlaced ? std::floor(static_cast<long double>(h.width) * h.height * bits / 8)
                                            : h.height * (1 + std::ceil(h.width * bits / 8));
        h.leastDataBytes = bytesOf(std::floor(rows / kDeflateRatio) + 6);
    }
    c.seek(8);
    for (;;) {
        unsigned char chunk[8];
        if (!c.get(chunk, sizeof chunk)) {
            h.endsInside = true;
            return true;
        }
        const std::int64_t length = be32(chunk);
        if (length > 0x7fffffff) {
            // Damaged: left to the decoder, the bound alone holding for the rest of the file.
            h.dataBytes += c.size() - c.at();
            return true;
        }
        if (c.at() + length + 4 > c.size()) {
            h.endsInside = true;
            return true;
        }
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0)
            h.dataBytes += length;
        c.skip(length + 4);
        if (std::memcmp(chunk + 4, "IEND", 4) == 0)
            return true;
    }
}

// JPEG: the frame header (SOFn) gives the size and the components' sampling; the scans'
// entropy-coded data follow each SOS segment up to the next marker that is no stuffed byte
// and no restart; EOI ends the picture. With Huffman coding every 8 x 8 block of every
// component takes at least 2 bits in a sequential file (its DC code and its end-of-block
// code, each at least a bit), at least 1 in a progressive one (its DC code in the first DC
// scan). Arithmetic coding codes a uniform block in a small part of a bit: its length bounds
// nothing, only its end is looked for.
bool isFrame(int code)
{
    return code >= 0xc0 && code <= 0xcf && code != 0xc4 && code != 0xc8 && code != 0xcc;
}

// The code of a marker whose first 0xff was read: the next byte after its fill bytes (more
// 0xff); -1 at the end.
int markerCode(ByteCursor &c)
{
    int code = c.byte();
    while (code == 0xff)
        code = c.byte();
    return code;
}

bool jpegHeader(ByteCursor &c, PictureHeader &h)
{
    unsigned char start[3];
    if (!c.get(start, sizeof start) || start[0] != 0xff || start[1] != 0xd8 || start[2] != 0xff)
        return false;
    c.seek(2);
    int frame = -1;
    struct Sampling {
        int h, v;
    };
    std::vector<Sampling> components;
    std::int64_t width = 0, height = 0, entropy = 0, firstData = -1;
    bool ended = false, damaged = false;
    for (;;) {
        const int b = c.byte();
        if (b < 0) {
            ended = true;
            break;
        }
        if (b != 0xff) {
            // Bytes between segments: the decoder looks for the next marker.
            if (!c.find(0xff)) {
                ended = true;
                break;
            }
            continue;
        }
        const int code = markerCode(c);
        if (code < 0) {
            ended = true;
            break;
        }
        if (code == 0xd9)
            break;
        if (code == 0x00 || code == 0x01 || (code >= 0xd0 && code <= 0xd7))
            continue;
        if (code == 0xd8) {
            damaged = true; // a second start
            break;
        }
        unsigned char length[2];
        if (!c.get(length, 2)) {
            ended = true;
            break;
        }
        const std::int64_t bytes = be16(length);
        if (bytes < 2) {
            damaged = true;
            break;
        }
        const std::int64_t end = c.at() + bytes - 2;
        if (end > c.size()) {
            ended = true;
            break;
        }
        if (isFrame(code) && frame < 0) {
            unsigned char f[6];
            if (bytes < 8 || !c.get(f, sizeof f)) {
                damaged = true;
                break;
            }
            frame = code;
            height = be16(f + 1);
            width = be16(f + 3);
            for (int i = 0; i < f[5] && c.at() + 3 <= end; ++i) {
                unsigned char k[3];
                c.get(k, sizeof k);
                components.push_back({k[1] >> 4, k[1] & 15});
            }
        }
        c.seek(end);
        if (code != 0xda)
            continue;
        // The scan's data, up to the next marker.
        const std::int64_t data = c.at();
        if (firstData < 0)
            firstData = data;
        for (;;) {
            if (!c.find(0xff)) {
                ended = true;
                break;
            }
            const std::int64_t marker = c.at();
            c.skip(1);
            const int next = markerCode(c);
            if (next < 0) {
                ended = true;
                break;
            }
            if (next == 0x00 || (next >= 0xd0 && next <= 0xd7))
                continue;
            entropy += marker - data;
            c.seek(c.at() - 2);
            break;
        }
        if (ended) {
            entropy += c.size() - data;
            break;
        }
    }
    if (frame < 0)
        return false;
    h.format = PictureFormat::Jpeg;
    h.width = width;
    h.height = height;
    // A structure damaged on the way is left to the decoder: the bound alone holds, against
    // every byte from the first scan's data on.
    h.dataBytes = damaged ? c.size() - (firstData >= 0 ? firstData : c.at()) : entropy;
    h.endsInside = ended;
    const int bitsPerBlock = frame == 0xc0 || frame == 0xc1 ? 2 : frame == 0xc2 ? 1 : 0;
    int hMax = 0, vMax = 0;
    for (const Sampling &s : components) {
        if (s.h < 1 || s.h > 4 || s.v < 1 || s.v > 4)
            return true; // sampling a decoder refuses
        hMax = std::max(hMax, s.h);
        vMax = std::max(vMax, s.v);
    }
    std::int64_t blocks = 0;
    for (const Sampling &s : components) {
        const std::int64_t w = (width * s.h + hMax - 1) / hMax, ht = (height * s.v + vMax - 1) / vMax;
        blocks += ((w + 7) / 8) * ((ht + 7) / 8);
    }
    h.leastDataBytes = (blocks * bitsPerBlock + 7) / 8;
    return true;
}

} // namespace

// ---- Dispatch --------------------------------------------------------------------------------

bool ReadPictureHeader(ByteSource &source, PictureHeader &header)
{
    header = PictureHeader{};
    unsigned char magic[8] = {};
    const std::int64_t size = source.size();
    if (size < 2 || !source.read(0, magic, std::size_t(std::min<std::int64_t>(size, sizeof magic))))
        return false;
    ByteCursor c(source);
    bool read = false;
    if (magic[0] == 'G' && magic[1] == 'I')
        read = gifHeader(c, header);
    else if (magic[0] == 'B' && magic[1] == 'M')
        read = bmpHeader(c, header);
    else if (magic[0] == 0xff && magic[1] == 0xd8)
        read = jpegHeader(c, header);
    else if (magic[0] == 0x89 && magic[1] == 'P')
        read = pngHeader(c, header);
    else if (magic[0] == 'Q')
        read = detail::PicHeader(source, header);
    else if (magic[0] == 'P')
        read = detail::NetpbmHeader(source, header);
    if (!read)
        header = PictureHeader{};
    return read;
}

bool ReadPictureHeader(int kind, const std::string &path, PictureHeader &header)
{
    header = PictureHeader{};
    if (kind == 4)
        return detail::FitsHeader(path, header);
    detail::FileBytes file(path);
    if (!file.open())
        return false;
    const PictureFormat wanted = kind == 1   ? PictureFormat::Pic
                                 : kind == 2 ? PictureFormat::Gif
                                 : kind == 3 ? PictureFormat::Bmp
                                 : kind == 5 ? PictureFormat::Jpeg
                                 : kind == 6 || kind == 7 ? PictureFormat::Netpbm
                                              : PictureFormat::Unknown;
    if (!ReadPictureHeader(file, header) || header.format != wanted) {
        header = PictureHeader{};
        return false;
    }
    return true;
}

bool DeclaredImageSize(int kind, const std::string &path, std::int64_t &width, std::int64_t &height)
{
    PictureHeader h;
    const bool read = ReadPictureHeader(kind, path, h);
    width = h.width;
    height = h.height;
    return read;
}

} // namespace voz
