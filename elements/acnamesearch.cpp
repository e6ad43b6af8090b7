#include "elements/acnamesearch.h"

#include "core/settings/paramstore.h"
#include "core/textcodec.h"
#include "elements/namematch.h"
#include "vur/acposition.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qor::elements {

using core::IntKey;

namespace {

// Eight bytes at a time, each word mixed in by a multiply (constants of MurmurHash64A) and the
// length in the seed; the tail's bytes form one last word (the first byte lowest). With
// `readable` true, eight bytes may be read past the text's end (the packed names keep a field
// of room): the tail is then one load, masked, for the same word.
template <bool readable>
std::uint64_t hashText(const char *p, std::size_t left)
{
    constexpr std::uint64_t M = 0xc6a4a7935bd1e995ULL;
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ (left * M);
    for (; left >= 8; p += 8, left -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * M;
        h ^= h >> 47;
    }
    if (left > 0) {
        std::uint64_t w = 0;
        if constexpr (readable && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
            std::memcpy(&w, p, 8);
            w &= ~std::uint64_t(0) >> (64 - 8 * left);
        } else {
            for (std::size_t i = 0; i < left; ++i)
                w |= std::uint64_t(static_cast<unsigned char>(p[i])) << (8 * i);
        }
        h = (h ^ w) * M;
    }
    h ^= h >> 29;
    h *= M;
    return h ^ (h >> 32);
}

std::uint64_t hashBytes(std::string_view s) { return hashText<false>(s.data(), s.size()); }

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
    BuildNames(repository.table());
    m_table = &repository.table();
    m_generation = repository.NameGeneration();
}

void ACNameIndex::Build(const core::OrbitalElementTable &table)
{
    BuildNames(table);
    BuildSlots();
}

void ACNameIndex::BuildNames(const core::OrbitalElementTable &table)
{
    const auto &records = table.records();
    const std::size_t n = records.size();
    m_table = nullptr;
    m_slotsBuilt = false;
    m_equalScans = 0;
    // The buffers keep their size from one build to the next (no clearing, no new pages); a
    // name is folded 48 bytes at a time, so a whole field of room stays beyond the last one.
    constexpr std::size_t Room = vur::ACNameSize + 1;
    if (m_names.size() < 1 + n * 17 + Room)
        m_names.resize(1 + n * 17 + Room);
    m_starts.resize(n + 1);
    m_names[0] = '\0';
    // The table streams in (core::PrefetchRecord: whole records asked for ahead, so that the
    // hardware follows the stream). Only the names are packed here; the hash waits for the
    // second equal search (BuildSlots), which reads the packed names instead of the table.
    std::size_t used = 1; // the leading NUL
    for (std::size_t i = 0; i < n; ++i) {
        if (i + core::RecordsAhead < n)
            core::PrefetchRecord(records[i + core::RecordsAhead]);
        if (used + Room > m_names.size())
            m_names.resize(std::max(m_names.size() * 2, used + Room));
        char *out = m_names.data() + used;
        const std::size_t len = static_cast<std::size_t>(FoldStoredName(records[i].Name.Bytes, out));
        out[len] = '\0';
        m_starts[i] = static_cast<std::uint32_t>(used);
        used += len + 1;
    }
    m_starts[n] = static_cast<std::uint32_t>(used);
    m_used = used;
}

void ACNameIndex::BuildSlots()
{
    const std::size_t n = m_starts.size() - 1;
    std::size_t slotCount = 16;
    while (slotCount < 2 * n)
        slotCount *= 2;
    const std::size_t maskBits = slotCount - 1;
    // Inserting in table order straight away would be one random access per record in a slot
    // table far larger than the caches; instead the records are grouped by the region of the
    // slot table their home slot lies in (a stable counting sort on the home's top bits) and
    // inserted region after region, each region small enough for the second-level cache.
    // Records of one name share a home, hence a region, and are inserted in table order, so
    // they lie in table order along their probe sequence, as FirstEqual needs.
    int slotBits = 0;
    while ((std::size_t(1) << slotBits) < slotCount)
        ++slotBits;
    constexpr int RegionBits = 12; // 4,096 slots, 16 KB
    m_regionShift = std::min(slotBits, RegionBits);
    const int shift = m_regionShift;
    m_regionStart.assign((slotCount >> shift) + 1, 0);
    m_slotCount = slotCount;
    m_home.resize(n);
    // The packed names keep a field of room past the last one: the hash may read beyond a name.
    for (std::size_t i = 0; i < n; ++i) {
        const char *name = m_names.data() + m_starts[i];
        const std::size_t len = m_starts[i + 1] - 1 - m_starts[i];
        const auto home = static_cast<std::uint32_t>(hashText<true>(name, len) & maskBits);
        m_home[i] = home;
        ++m_regionStart[(home >> shift) + 1];
    }
    std::vector<std::uint32_t> &regionStart = m_regionStart;
    m_slots.resize(slotCount); // cleared region by region below
    m_slotsBuilt = true;
    for (std::size_t r = 1; r < regionStart.size(); ++r)
        regionStart[r] += regionStart[r - 1];
    m_byRegion.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        m_byRegion[regionStart[m_home[i] >> shift]++] = (std::uint64_t(m_home[i]) << 32) | i;
    // Slots are cleared a region at a time just before they are probed, so the region being
    // filled is still in the cache. A probe run never skips a slot, so it meets the end of the
    // cleared part before any slot beyond it; a run past the table's end wraps to cleared slots.
    const std::size_t regionSlots = std::size_t(1) << shift;
    std::size_t cleared = 0;
    auto clearNext = [&] {
        std::memset(m_slots.data() + cleared, 0, regionSlots * sizeof(std::int32_t));
        cleared += regionSlots;
    };
    for (const std::uint64_t entry : m_byRegion) {
        std::size_t slot = static_cast<std::size_t>(entry >> 32);
        while (cleared <= slot)
            clearNext();
        for (;;) {
            if (slot == cleared)
                clearNext();
            if (m_slots[slot] == 0)
                break;
            slot = (slot + 1) & maskBits;
        }
        m_slots[slot] = static_cast<std::int32_t>((entry & 0xFFFFFFFFULL) + 1);
    }
    while (cleared < slotCount)
        clearNext();
}

std::string_view ACNameIndex::name(std::int32_t record) const
{
    const std::size_t i = static_cast<std::size_t>(record - 1);
    return {m_names.data() + m_starts[i], m_starts[i + 1] - 1 - m_starts[i]};
}

std::int32_t ACNameIndex::FirstEqual(std::string_view key, const std::function<bool(std::int32_t)> &visit)
{
    if (m_starts.empty())
        return 0;
    if (!m_slotsBuilt) {
        // The first equal search since the names changed reads the packed names (about as long
        // as a contained search); the second builds the hash, which then answers in a few probes.
        if (m_equalScans++ == 0)
            return ScanEqual(key, visit);
        BuildSlots();
    }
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

std::int32_t ACNameIndex::WalkHits(std::string_view pattern, std::uint32_t lead,
                                   const std::function<bool(std::int32_t)> &visit) const
{
    const char *base = m_names.data();
    const char *end = base + m_used;
    const char *p = base;
    for (;;) {
        const char *hit = findBytes(p, end, pattern);
        if (hit == end)
            return 0;
        const auto offset = static_cast<std::uint32_t>(hit - base) + lead;
        const auto it = std::upper_bound(m_starts.begin(), m_starts.end() - 1, offset);
        const auto i = static_cast<std::int32_t>(it - m_starts.begin()); // record number (1-based)
        if (visit(i))
            return i;
        p = base + m_starts[static_cast<std::size_t>(i)] - 1; // this record's closing NUL
    }
}

std::int32_t ACNameIndex::ScanEqual(std::string_view key, const std::function<bool(std::int32_t)> &visit) const
{
    if (key.find('\0') != std::string_view::npos)
        return 0;
    // Each name lies between two NULs in the packed buffer; a hit starts at the NUL before it.
    std::string bounded(key.size() + 2, '\0');
    key.copy(bounded.data() + 1, key.size());
    return WalkHits(bounded, 1, visit);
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
    return WalkHits(key, 0, visit);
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
                                              in.mirror, in.theoryPath.constData(), context, in.refraction);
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
