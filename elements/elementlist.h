#pragma once
// The element window's list: which records it shows (ElementListRows, at most 3,000), in
// which order, and the text of each row.
#include "core/orbitalelementtable.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qor::elements {

struct ElementListRows {
    static constexpr std::int32_t Capacity = 3000;
    std::vector<std::int32_t> Rows; // table indexes, one per row
    std::int16_t Kind = 1;          // 1 asteroids, 0 comets
    bool Truncated = false;         // more records qualified than the list holds (UI text 576)
};

// Records in use, not filtered out, of the kind, in table order, up to 3,000.
ElementListRows BuildElementList(const core::OrbitalElementTable &table, std::int16_t kind);

// Reorders the rows by sort code: 0 name (French collation, case ignored), 1 number,
// 2 eccentricity, 3 H, 4 computed magnitude (3 and 4: missing values, -1000, last); other
// codes leave table order. Comb sort with the rule of eleven, on the index map only.
void SortElementList(const core::OrbitalElementTable &table, std::vector<std::int32_t> &rows, std::int16_t code);

// The row text: asteroids "(number) name" when displayNumbers and both are given, the name
// alone, or "(number)" for an empty name; comets their name.
QString ElementRowText(const core::OrbitalElementRecord &r, bool displayNumbers);

} // namespace qor::elements
