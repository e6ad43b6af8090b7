#pragma once
// The asteroid and comet element table: records numbered from 1, in the layout of vur.ac
// (vur/acrecord.h) with a name that reads and writes as text. The element database
// (elements/ACrepository) owns, loads, grows and saves it; every other reader (orbit view,
// chart picking, command socket) reads it through this class.
#include "core/largepages.h"
#include "vur/acrecord.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace qor::core {

// The 48 name bytes (Windows-1252) of a record, as text: trailing NUL characters and blanks
// are dropped on reading; an embedded NUL stays (readers cut at it); writing pads with NULs.
struct ElementName : vur::ACName {
    ElementName &operator=(const QString &text);
    operator QString() const;
    // The text up to the first NUL, without trailing blanks.
    QString text() const;
};

using OrbitalElementRecord = vur::ACRecordT<ElementName>;
// The records in memory: a full table is a quarter of a gigabyte, held in huge pages.
using OrbitalElementRecords = std::vector<OrbitalElementRecord, LargePageAllocator<OrbitalElementRecord>>;

// A pass over the whole table reads far beyond the caches (a full table is 300 MB). It asks
// for the record RecordsAhead places ahead, every cache line of it: the hardware prefetcher
// then sees one unbroken stream. Asking only for the lines a test reads leaves a stride of
// one line in three when the records start on a line boundary (as they do in the table's
// 2 MiB-aligned block), which the prefetcher does not follow: the list's refresh then waited
// on memory a third longer than with the same records 16 bytes off a boundary.
inline constexpr std::size_t RecordsAhead = 32;
inline void PrefetchRecord(const OrbitalElementRecord &r)
{
    const char *p = reinterpret_cast<const char *>(&r);
    for (std::size_t line = 0; line < sizeof(OrbitalElementRecord); line += 64)
        __builtin_prefetch(p + line);
    __builtin_prefetch(p + sizeof(OrbitalElementRecord) - 1); // the last line of a record off a boundary
}

// Records are found by their place (1..count(), which changes when records before them are
// deleted or the table is read again) and by their key (OrbitalElementRecord::Key), which
// names one record for as long as the program runs. Whatever holds on to a record beyond the
// moment (the chart's picks, the selection, the lists of other windows) holds its key and
// asks find() for it each time: a record deleted since, or a table read again from a file,
// answers "no record" rather than the record that took its place.
//
// Keys are handed out in increasing order to the records that enter the table (appended,
// added, imported, read from a file) and kept by the records that stay (a record replaced in
// its place by an import of the same name, a record edited, the records a pack keeps), so
// they increase along the table and a key is found by bisection.
class OrbitalElementTable {
public:
    std::int32_t count() const { return static_cast<std::int32_t>(m_records.size()); }
    // Record n (1..count()); the caller checks the range with contains().
    const OrbitalElementRecord &record(std::int32_t n) const { return m_records[static_cast<std::size_t>(n - 1)]; }
    OrbitalElementRecord &record(std::int32_t n) { return m_records[static_cast<std::size_t>(n - 1)]; }
    bool contains(std::int32_t n) const { return n >= 1 && n <= count(); }

    // Appended under a key of its own.
    void append(OrbitalElementRecord r)
    {
        r.Key = m_nextKey++;
        m_records.push_back(std::move(r));
    }
    void clear() { m_records.clear(); }

    // The place (1..count()) of the record in use whose key is `key`; 0 when the table no
    // longer holds it (deleted, or the table read again) or never did.
    std::int32_t indexOf(std::int32_t key) const;
    const OrbitalElementRecord *find(std::int32_t key) const
    {
        const std::int32_t n = indexOf(key);
        return n > 0 ? &record(n) : nullptr;
    }
    OrbitalElementRecord *find(std::int32_t key)
    {
        const std::int32_t n = indexOf(key);
        return n > 0 ? &record(n) : nullptr;
    }

    // The records from place `first` to the end take new keys: those that came in through
    // records() (an import, a slot made for Add).
    void keyFrom(std::int32_t first);
    // The key the next record to enter will take.
    std::int32_t nextKey() const { return m_nextKey; }
    // The first of `n` new keys, for records about to enter through records() (a file read).
    std::int32_t takeKeys(std::int32_t n)
    {
        const std::int32_t first = m_nextKey;
        m_nextKey += n;
        return first;
    }

    // The storage, for the element database's loading and growth.
    OrbitalElementRecords &records() { return m_records; }
    const OrbitalElementRecords &records() const { return m_records; }

private:
    OrbitalElementRecords m_records;
    // Never reused while the program runs (2^31 records entering a table: some 1,300 reads
    // of the largest one).
    std::int32_t m_nextKey = 1;
};

} // namespace qor::core
