#pragma once
// Asteroids and comets by name: the quick search's last-but-one source. The name of a record
// is its 48 bytes up to the first NUL, lower-cased (FoldNameByte); a search looks first for
// records whose name equals the text, then for records whose name contains it, each in table
// order, and takes the first record that has (or gets) a position.
#include "elements/acpositions.h"
#include "elements/acrepository.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace qor::elements {

// The folded names of every record packed into one buffer ("\0name1\0name2\0...\0") with a
// hash of whole names, so that an equal name is found in a few probes and a contained one by
// one pass over about 15 bytes a record instead of 48 scattered ones. The packed names are
// built from the table on first use and again whenever the repository's NameGeneration or
// count differs; the hash at the second equal search after that (the first one reads the packed
// names), so that a search right after a change costs one pass over the table.
class ACNameIndex {
public:
    // Rebuilds the packed names when the table changed since the last build.
    void Refresh(const ACrepository &repository);
    // Packed names and hash.
    void Build(const core::OrbitalElementTable &table);
    bool isCurrent(const ACrepository &repository) const;

    // Visits the records (1-based) whose folded name equals / contains key, in table order,
    // until visit returns true. Returns the record that stopped the walk, or 0.
    std::int32_t FirstEqual(std::string_view key, const std::function<bool(std::int32_t)> &visit);
    std::int32_t FirstContaining(std::string_view key, const std::function<bool(std::int32_t)> &visit) const;

    std::int32_t count() const { return static_cast<std::int32_t>(m_starts.size()) - 1; }
    std::string_view name(std::int32_t record) const;

private:
    void BuildNames(const core::OrbitalElementTable &table);
    void BuildSlots();
    std::int32_t ScanEqual(std::string_view key, const std::function<bool(std::int32_t)> &visit) const;
    // Visits, in table order, the record of each hit of pattern in the packed names; the
    // record's name starts lead bytes after the hit (1 when the pattern opens with the NUL
    // before a name).
    std::int32_t WalkHits(std::string_view pattern, std::uint32_t lead,
                          const std::function<bool(std::int32_t)> &visit) const;

    std::vector<char> m_names;          // NUL, then each folded name followed by NUL (m_used bytes)
    std::size_t m_used = 0;
    std::vector<std::uint32_t> m_home;     // build scratch, kept between builds: home slot of each record
    std::vector<std::uint64_t> m_byRegion; // build scratch: home << 32 | record index, by region
    std::vector<std::uint32_t> m_starts; // offset of record i's name (i from 0), then the end
    std::vector<std::int32_t> m_slots;   // open addressing: record number, 0 empty
    std::size_t m_slotCount = 0;         // size of the hash (a power of two)
    int m_regionShift = 0;               // slots of one region: 1 << m_regionShift
    std::vector<std::uint32_t> m_regionStart; // records whose home lies in each region (then offsets)
    bool m_slotsBuilt = false;
    int m_equalScans = 0;
    std::uint64_t m_generation = ~std::uint64_t(0);
    const void *m_table = nullptr;
};

// Folded Windows-1252 bytes of a lower-cased typed text; false when a character has no byte
// there (such a text is no record's name).
bool FoldedSearchKey(const QString &text, std::string &key);

// The quick search over the element table: pass 0 equal names, pass 1 contained names. A
// matching record whose ShowPosition is 0 gets its position now (at the inputs' instant,
// settings Solsys_equinox_date and Solsys_topo) and ShowPosition 1, in memory only: the file
// is not written and HasChanged is untouched. A record without a position (RA or DE -1000 or
// less, or a failed computation, which sets RA, DE and magnitude to -1000) is passed over.
// Found: ra, dec (radians) of the record and its number in record.
bool SearchAsteroidComet(ACrepository &repository, ACNameIndex &index, const core::ParamStore &params,
                         const std::function<ACComputeInputs()> &inputs, const QString &text, int pass, double &ra,
                         double &dec, std::int32_t *record = nullptr);

} // namespace qor::elements
