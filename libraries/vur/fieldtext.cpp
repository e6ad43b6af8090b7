#include "vur/fieldtext.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vur {

namespace {

// Unicode of the Windows-1252 bytes 0x80..0x9F (code page 1252 table, Microsoft); the five
// undefined bytes map to the C1 control of the same value.
constexpr std::array<char32_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8Char(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// One UTF-8 character at `i`: its code point and length; 0 when the bytes there are not one.
std::size_t utf8At(std::string_view s, std::size_t i, char32_t &c)
{
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = b(i);
    std::size_t n;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    if ((b0 & 0xE0) == 0xC0) {
        n = 2;
        c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3;
        c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4;
        c = b0 & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (b(i + k) & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return n;
}

// The Windows-1252 byte of a code point; -1 when the code page has none.
int cp1252Byte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (std::size_t k = 0; k < kHigh.size(); ++k)
        if (kHigh[k] == c)
            return int(0x80 + k);
    return -1;
}

// The bytes the writing rule gives for a whole text (valid UTF-8).
std::string encodeWhole(std::string_view text)
{
    std::string cp;
    cp.reserve(text.size());
    bool wide = false;
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = utf8At(text, i, c);
        const int b = cp1252Byte(c);
        if (b < 0)
            return std::string(text);
        wide = wide || b >= 0x80;
        cp += char(b);
        i += n;
    }
    if (wide && IsValidUtf8(cp))
        return std::string(text);
    return cp;
}

} // namespace

std::u32string Utf8CodePoints(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t n = utf8At(text, i, c);
        if (n == 0) {
            out += Cp1252CharOf(static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out += c;
            i += n;
        }
    }
    return out;
}

void AppendUtf8(std::string &out, char32_t c) { appendUtf8Char(out, c); }

int Cp1252ByteOf(char32_t c) { return cp1252Byte(c); }

char32_t Cp1252CharOf(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t(b); }

bool IsPlainAscii(std::string_view bytes)
{
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

bool IsValidUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t c;
        const std::size_t n = utf8At(bytes, i, c);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + 8);
    for (const char ch : bytes)
        appendUtf8Char(out, Cp1252CharOf(static_cast<unsigned char>(ch)));
    return out;
}

std::string FieldBytesToUtf8(std::string_view bytes, bool full)
{
    if (const auto nul = bytes.find('\0'); nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    if (full && !bytes.empty()) {
        // The start of the last character: its lead byte after at most three continuation
        // bytes (10xxxxxx).
        std::size_t lead = bytes.size() - 1;
        while (lead > 0 && bytes.size() - lead < 4 && (static_cast<unsigned char>(bytes[lead]) & 0xC0) == 0x80)
            --lead;
        const auto b = static_cast<unsigned char>(bytes[lead]);
        const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        const std::string_view whole = bytes.substr(0, lead);
        if (length > bytes.size() - lead && !IsPlainAscii(whole) && IsValidUtf8(whole))
            return std::string(whole);
    }
    return Cp1252ToUtf8(bytes);
}

std::string FieldToUtf8(const char *field, std::size_t width)
{
    std::string_view bytes(field, width);
    const auto nul = bytes.find('\0');
    const std::size_t n = nul == std::string_view::npos ? width : nul;
    return FieldBytesToUtf8(bytes.substr(0, n), n + 1 >= width);
}

std::string Utf8ToFieldBytes(std::string_view text, std::size_t width, std::size_t limit, bool *cut)
{
    limit = std::min(limit, width);
    // Plain ASCII (most texts) is the same bytes in either encoding: its first `limit`
    // characters, up to a NUL.
    if (IsPlainAscii(text)) {
        std::string_view t = text;
        if (const auto nul = t.find('\0'); nul != std::string_view::npos)
            t = t.substr(0, nul);
        const std::size_t n = std::min(t.size(), limit);
        if (cut)
            *cut = n < t.size();
        return std::string(t.substr(0, n));
    }
    // Invalid bytes are Windows-1252 characters; a NUL ends the text as it ends a field.
    std::string sane;
    if (IsValidUtf8(text)) {
        sane = std::string(text);
    } else {
        for (const char32_t c : Utf8CodePoints(text))
            appendUtf8Char(sane, c);
    }
    if (const auto nul = sane.find('\0'); nul != std::string::npos)
        sane.resize(nul);
    // Where each character starts, and the end.
    // Where each character starts, and the end; how many characters come before the first
    // that Windows-1252 lacks.
    std::vector<std::size_t> starts;
    std::size_t narrow = std::string::npos;
    for (std::size_t i = 0; i < sane.size();) {
        char32_t c = 0;
        const std::size_t n = utf8At(sane, i, c);
        if (narrow == std::string::npos && cp1252Byte(c) < 0)
            narrow = starts.size();
        starts.push_back(i);
        i += n;
    }
    starts.push_back(sane.size());
    const std::size_t count = starts.size() - 1;
    narrow = std::min(narrow, count);
    const auto readsBack = [width, limit](const std::string &bytes, std::string_view prefix) {
        return bytes.size() <= limit && FieldBytesToUtf8(bytes, bytes.size() + 1 >= width) == prefix;
    };
    // The longest start of the text that reads back whole: at most `limit` characters, and
    // when its bytes are UTF-8 at most as many characters as `limit` bytes of UTF-8 hold.
    std::size_t k = std::min(count, limit);
    for (;;) {
        const std::string_view prefix = std::string_view(sane).substr(0, starts[k]);
        const std::string bytes = encodeWhole(prefix);
        if (readsBack(bytes, prefix)) {
            if (cut)
                *cut = k < count;
            return bytes;
        }
        if (k == 0)
            break;
        std::size_t next = k - 1;
        if (bytes.size() > limit && k > narrow) {
            // Too long in UTF-8: the next candidates are the longest start that fits in UTF-8
            // and the longest start before the first wide character.
            std::size_t utf8 = next;
            while (utf8 > 0 && starts[utf8] > limit)
                --utf8;
            next = std::max(utf8, std::min(next, narrow));
        }
        k = next;
    }
    if (cut)
        *cut = count > 0;
    return {};
}

} // namespace vur
