// The size an image file declares, by kind. GIF and BMP are read here from their headers (the
// library decodes neither; Qt's readers do, and a reader that refuses a header beyond its own
// limit gives no size).
#include "voz/declaredsize.h"
#include "voz/fileio.h"
#include "voz/voz.h"

#include <cstring>

namespace voz {

namespace {

std::int64_t little16(const unsigned char *p) { return std::int64_t(p[0] | (p[1] << 8)); }

std::int64_t little32(const unsigned char *p)
{
    return std::int64_t(std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
                                     (std::uint32_t(p[3]) << 24)));
}

// GIF: the logical screen's size follows the six bytes of "GIF87a" or "GIF89a".
bool gifDeclaredSize(const std::string &path, std::int64_t &width, std::int64_t &height)
{
    detail::ReadFile file(path);
    unsigned char head[10];
    if (!file.open() || file.size() < 10 || !detail::ReadAt(file.fd(), head, sizeof head, 0) ||
        (std::memcmp(head, "GIF87a", 6) != 0 && std::memcmp(head, "GIF89a", 6) != 0))
        return false;
    width = little16(head + 6);
    height = little16(head + 8);
    return true;
}

// BMP: the information header after the 14-byte file header, of 12 bytes (16-bit sizes, then
// planes and bits) or of one of the later lengths (32-bit sizes, a negative height for the rows
// top first); one plane and a depth BMP files have, or it is no header.
bool bmpDeclaredSize(const std::string &path, std::int64_t &width, std::int64_t &height)
{
    detail::ReadFile file(path);
    unsigned char head[30];
    if (!file.open() || file.size() < std::int64_t(sizeof head) || !detail::ReadAt(file.fd(), head, sizeof head, 0) ||
        head[0] != 'B' || head[1] != 'M')
        return false;
    const std::int64_t info = little32(head + 14);
    const bool core = info == 12;
    if (!core && info != 40 && info != 52 && info != 56 && info != 64 && info != 108 && info != 124)
        return false;
    const unsigned char *planes = head + (core ? 22 : 26);
    const std::int64_t bits = little16(planes + 2);
    if (little16(planes) != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;
    width = core ? little16(head + 18) : little32(head + 18);
    height = core ? little16(head + 20) : little32(head + 22);
    if (height < 0)
        height = -height;
    return true;
}

} // namespace

bool DeclaredImageSize(int kind, const std::string &path, std::int64_t &width, std::int64_t &height)
{
    width = height = 0;
    switch (kind) {
    case 1: return detail::PicDeclaredSize(path, width, height);
    case 2: return gifDeclaredSize(path, width, height);
    case 3: return bmpDeclaredSize(path, width, height);
    case 4: return detail::FitsDeclaredSize(path, width, height);
    case 5: return detail::JpegDeclaredSize(path, width, height);
    case 6:
    case 7: return detail::NetpbmDeclaredSize(path, width, height);
    default: return false;
    }
}

} // namespace voz
