#include "elements/acnamesearch.h"

#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "vur/acposition.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qor::elements {

using core::IntKey;

namespace {

std::uint64_t hashBytes(std::string_view s)
{
    // FNV-1a, 64 bits.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h ^ (h >> 29);
}

// First occurrence of key (not empty) in [p, end), or end. Candidates are the places where
// both the first and the last byte of the key match, sixteen starts at a time.
const char *findBytes(const char *p, const char *end, std::string_view key)
{
    const std::size_t k = key.size();
    if (static_cast<std::size_t>(end - p) < k)
        return end;
    const char *last = end - k; // last possible start
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(key.front());
    const __m128i final = _mm_set1_epi8(key.back());
    for (; p + 15 <= last; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k - 1));
        unsigned mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, final))));
        while (mask != 0) {
            const int bit = __builtin_ctz(mask);
            if (std::memcmp(p + bit, key.data(), k) == 0)
                return p + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; p <= last; ++p)
        if (*p == key.front() && std::memcmp(p, key.data(), k) == 0)
            return p;
    return end;
}

} // namespace

bool FoldedSearchKey(const QString &text, std::string &key)
{
    bool lossless = true;
    const QByteArray bytes = core::encodeWindows1252(text, &lossless);
    if (!lossless)
        return false;
    key.resize(static_cast<std::size_t>(bytes.size()));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        key[static_cast<std::size_t>(i)] = static_cast<char>(FoldNameByte(static_cast<unsigned char>(bytes[i])));
    return true;
}

bool ACNameIndex::isCurrent(const ACrepository &repository) const
{
    return m_table == &repository.table() && m_generation == repository.NameGeneration() &&
           count() == repository.ElementCount();
}

void ACNameIndex::Refresh(const ACrepository &repository)
{
    if (isCurrent(repository))
        return;
    Build(repository.table());
    m_table = &repository.table();
    m_generation = repository.NameGeneration();
}

void ACNameIndex::Build(const core::OrbitalElementTable &table)
{
    const auto &records = table.records();
    const std::size_t n = records.size();
    m_table = nullptr;
    m_names.clear();
    m_starts.clear();
    m_names.resize(1 + n * 17);
    m_starts.resize(n + 1);
    std::size_t used = 1; // the leading NUL
    for (std::size_t i = 0; i < n; ++i) {
        const char *bytes = records[i].Name.Bytes;
        const std::size_t len = static_cast<std::size_t>(vur::ACNameLength(bytes));
        if (used + len + 1 > m_names.size())
            m_names.resize(std::max(m_names.size() * 2, used + len + 1));
        char *out = m_names.data() + used;
        m_starts[i] = static_cast<std::uint32_t>(used);
        for (std::size_t c = 0; c < len; ++c)
            out[c] = static_cast<char>(FoldNameByte(static_cast<unsigned char>(bytes[c])));
        out[len] = '\0';
        used += len + 1;
    }
    m_names.resize(used);
    m_starts[n] = static_cast<std::uint32_t>(used);

    std::size_t slotCount = 16;
    while (slotCount < 2 * n)
        slotCount *= 2;
    m_slots.assign(slotCount, 0);
    const std::size_t maskBits = slotCount - 1;
    // Home slots first, then the insertions with the slot a few records ahead prefetched:
    // the table is far larger than the caches and each insertion is a random access.
    std::vector<std::uint32_t> home(n);
    for (std::size_t i = 0; i < n; ++i)
        home[i] = static_cast<std::uint32_t>(hashBytes(name(static_cast<std::int32_t>(i + 1))) & maskBits);
    constexpr std::size_t Ahead = 16;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + Ahead < n)
            __builtin_prefetch(&m_slots[home[i + Ahead]], 1);
        std::size_t s = home[i];
        while (m_slots[s] != 0)
            s = (s + 1) & maskBits;
        m_slots[s] = static_cast<std::int32_t>(i + 1);
    }
}

std::string_view ACNameIndex::name(std::int32_t record) const
{
    const std::size_t i = static_cast<std::size_t>(record - 1);
    return {m_names.data() + m_starts[i], m_starts[i + 1] - 1 - m_starts[i]};
}

std::int32_t ACNameIndex::FirstEqual(std::string_view key, const std::function<bool(std::int32_t)> &visit) const
{
    if (m_slots.empty())
        return 0;
    // Linear probing keeps records of one name in insertion (table) order along the probe
    // sequence.
    const std::size_t maskBits = m_slots.size() - 1;
    for (std::size_t s = hashBytes(key) & maskBits; m_slots[s] != 0; s = (s + 1) & maskBits) {
        const std::int32_t r = m_slots[s];
        if (name(r) == key && visit(r))
            return r;
    }
    return 0;
}

std::int32_t ACNameIndex::FirstContaining(std::string_view key, const std::function<bool(std::int32_t)> &visit) const
{
    const std::int32_t n = count();
    if (key.empty()) {
        for (std::int32_t r = 1; r <= n; ++r)
            if (visit(r))
                return r;
        return 0;
    }
    if (key.find('\0') != std::string_view::npos)
        return 0;
    const char *base = m_names.data();
    const char *end = base + m_names.size();
    const char *p = base;
    for (;;) {
        const char *hit = findBytes(p, end, key);
        if (hit == end)
            return 0;
        const auto offset = static_cast<std::uint32_t>(hit - base);
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end() - 1, offset);
        const auto i = static_cast<std::int32_t>(it - m_starts.begin()); // record number (1-based)
        if (visit(i))
            return i;
        p = base + m_starts[static_cast<std::size_t>(i)] - 1; // this record's closing NUL
    }
}

bool SearchAsteroidComet(ACrepository &repository, ACNameIndex &index, const core::ParamStore &params,
                         const std::function<ACComputeInputs()> &inputs, const QString &text, int pass, double &ra,
                         double &dec, std::int32_t *record)
{
    if (repository.ElementCount() == 0)
        return false;
    std::string key;
    if (!FoldedSearchKey(text, key))
        return false;
    index.Refresh(repository);
    core::OrbitalElementTable &table = repository.table();
    bool prepared = false;
    vur::ACPositionContext context;
    auto visit = [&](std::int32_t n) {
        core::OrbitalElementRecord &r = table.record(n);
        if (r.ShowPosition == 0) {
            if (!prepared) {
                const ACComputeInputs in = inputs ? inputs() : ACComputeInputs{};
                vur::PrepareACPositionContext(params.get(IntKey::Solsys_equinox_date), params.get(IntKey::Solsys_topo),
                                              in.julianDay, in.site, in.centreRA, in.centreDE, in.field, in.rotation,
                                              in.mirror, in.theoryPath.constData(), context);
                prepared = true;
            }
            float pRA = 0, pDE = 0, x = 0, y = 0, magnitude = 0, distance = 0;
            if (vur::ComputeACObjectPositionAt(context, r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, pRA, pDE,
                                               x, y, magnitude, distance) < 0) {
                r.RA = r.DE = r.Magnitude = vur::ACNotComputed;
            } else {
                r.Magnitude = magnitude;
                r.RA = pRA;
                r.DE = pDE;
                r.X = x;
                r.Y = y;
                r.ShowPosition = 1;
            }
        }
        if (r.RA <= vur::ACNotComputed || r.DE <= vur::ACNotComputed)
            return false;
        ra = r.RA;
        dec = r.DE;
        return true;
    };
    const std::int32_t found = pass == 0 ? index.FirstEqual(key, visit) : index.FirstContaining(key, visit);
    if (record)
        *record = found;
    return found != 0;
}

} // namespace qor::elements
