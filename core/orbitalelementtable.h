#pragma once
// The asteroid and comet element table as its readers outside the element database see it:
// records numbered from 1, each with its flags, designation and element block. The database
// that loads, filters and edits the records fills it; until a file is loaded it is empty.
#include "vur/solarsystem.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace qor::core {

struct OrbitalElementRecord {
    std::uint8_t InUse = 0;       // 1 = in use
    std::uint8_t Asteroid = 0;    // 1 = asteroid, else comet
    std::uint8_t FilteredOut = 0; // 0 = shown
    QString Name;                 // as stored: cut at its first NUL by the readers
    std::int32_t Number = 0;      // below 1 when the body has no number
    vur::OrbitalElements Elements; // a (AU), q (AU), e, T (JD) and the angles
};

class OrbitalElementTable {
public:
    std::int32_t count() const { return static_cast<std::int32_t>(m_records.size()); }
    // Record n (1..count()); the caller checks the range with contains().
    const OrbitalElementRecord &record(std::int32_t n) const { return m_records[static_cast<std::size_t>(n - 1)]; }
    bool contains(std::int32_t n) const { return n >= 1 && n <= count(); }

    void append(OrbitalElementRecord r) { m_records.push_back(std::move(r)); }
    void clear() { m_records.clear(); }

private:
    std::vector<OrbitalElementRecord> m_records;
};

} // namespace qor::core
