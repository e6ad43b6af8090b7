#include "elements/namematch.h"

#include "elements/acrepository.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qor::elements {

static_assert(vur::ACNameSize == 48, "the name is read as three blocks of sixteen bytes");

namespace {

#if defined(__SSE2__)
// Bytes of x between lo and hi inclusive (unsigned), as 0xFF lanes.
inline __m128i inRange(__m128i x, unsigned char lo, unsigned char hi)
{
    const __m128i d = _mm_sub_epi8(x, _mm_set1_epi8(static_cast<char>(lo)));
    return _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(static_cast<char>(hi - lo))), d);
}

inline __m128i equalTo(__m128i x, unsigned char c) { return _mm_cmpeq_epi8(x, _mm_set1_epi8(static_cast<char>(c))); }

// FoldNameByte on sixteen bytes: A-Z and 0xC0-0xDE but 0xD7 gain 0x20; Š Œ Ž (0x8A 0x8C 0x8E)
// gain 0x10; Ÿ (0x9F) gains 0x60 and becomes ÿ (0xFF).
inline __m128i fold16(__m128i x)
{
    const __m128i plus20 =
        _mm_or_si128(inRange(x, 'A', 'Z'), _mm_andnot_si128(equalTo(x, 0xD7), inRange(x, 0xC0, 0xDE)));
    const __m128i plus10 = _mm_or_si128(_mm_or_si128(equalTo(x, 0x8A), equalTo(x, 0x8C)), equalTo(x, 0x8E));
    const __m128i plus60 = equalTo(x, 0x9F);
    const __m128i delta = _mm_or_si128(_mm_or_si128(_mm_and_si128(plus20, _mm_set1_epi8(0x20)),
                                                    _mm_and_si128(plus10, _mm_set1_epi8(0x10))),
                                       _mm_and_si128(plus60, _mm_set1_epi8(0x60)));
    return _mm_add_epi8(x, delta);
}

inline std::uint64_t mask48(__m128i a, __m128i b, __m128i c, __m128i needle)
{
    return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, needle)))) |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, needle)))) << 16 |
           static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, needle)))) << 32;
}
#endif

} // namespace

int FoldStoredName(const char *bytes, char *out)
{
#if defined(__SSE2__)
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out), fold16(a));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 16), fold16(b));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 32), fold16(c));
    const std::uint64_t nul = mask48(a, b, c, _mm_setzero_si128());
    int length = nul != 0 ? __builtin_ctzll(nul) : vur::ACNameSize;
#else
    for (int i = 0; i < vur::ACNameSize; ++i)
        out[i] = static_cast<char>(FoldNameByte(static_cast<unsigned char>(bytes[i])));
    int length = vur::ACNameLength(bytes);
#endif
    // The blanks that pad a name added by hand are no part of it.
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    return length;
}

StoredNameMatcher::StoredNameMatcher(std::string_view text, bool matchCase)
    : m_key(text), m_fold(!matchCase),
      m_never(text.empty() || text.size() > std::size_t(vur::ACNameSize) || text.find('\0') != std::string_view::npos)
{
    if (m_fold)
        for (char &ch : m_key)
            ch = static_cast<char>(FoldNameByte(static_cast<unsigned char>(ch)));
}

bool StoredNameMatcher::matches(const char *bytes) const
{
    if (m_never)
        return false;
    const std::size_t k = m_key.size();
#if defined(__SSE2__)
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 16));
    __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + 32));
    const std::uint64_t nul = mask48(a, b, c, _mm_setzero_si128());
    std::size_t length = nul != 0 ? std::size_t(__builtin_ctzll(nul)) : std::size_t(vur::ACNameSize);
    while (length > 0 && bytes[length - 1] == ' ')
        --length;
    if (length < k)
        return false;
    if (m_fold) {
        a = fold16(a);
        b = fold16(b);
        c = fold16(c);
    }
    // Starts 0 .. length - k where the first and the last byte of the key match.
    std::uint64_t starts = mask48(a, b, c, _mm_set1_epi8(m_key.front())) &
                           (mask48(a, b, c, _mm_set1_epi8(m_key.back())) >> (k - 1)) &
                           ((std::uint64_t(2) << (length - k)) - 1);
    if (starts == 0)
        return false;
    if (k <= 2)
        return true;
    alignas(16) char name[vur::ACNameSize];
    _mm_store_si128(reinterpret_cast<__m128i *>(name), a);
    _mm_store_si128(reinterpret_cast<__m128i *>(name + 16), b);
    _mm_store_si128(reinterpret_cast<__m128i *>(name + 32), c);
    for (; starts != 0; starts &= starts - 1)
        if (std::memcmp(name + __builtin_ctzll(starts) + 1, m_key.data() + 1, k - 2) == 0)
            return true;
    return false;
#else
    char name[vur::ACNameSize];
    const std::size_t length = m_fold ? std::size_t(FoldStoredName(bytes, name)) : std::size_t(vur::ACNameLength(bytes));
    return std::string_view(m_fold ? name : bytes, length).find(m_key) != std::string_view::npos;
#endif
}

} // namespace qor::elements
