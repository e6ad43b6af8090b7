#pragma once
// Reference lists that the data folder may override: the constellation names
// (constellations_fr.txt), the extra addresses of the dynamic catalogues
// (dynamic_catalogues.txt) and the order and captions of the chart colours (colorlkp.txt).
// A broken file is never reported: the built-in list (or no extra address) is used.
#include <QString>
#include <array>
#include <cstdint>

namespace qor::core {
class UiTexts;
}

namespace qor::chart {

inline constexpr int kConstellationCount = 88;

// Codes 0..87 are the constellations in the case-insensitive alphabetical order of their
// three-letter abbreviations, the order in which the computation library numbers them.
struct ConstellationNameTable {
    std::array<QString, kConstellationCount> LatinNames;
    std::array<QString, kConstellationCount> Abbreviations;
    std::array<QString, kConstellationCount> Genitives;
    std::array<QString, kConstellationCount> FrenchNames;
    // Positions 1..89: 1 the empty text (no constellation), 2..89 the names of the naming
    // mode in ascending order. [0] unused.
    std::array<QString, kConstellationCount + 2> ActiveNames;
    std::array<std::int16_t, kConstellationCount> ActivePositions{};     // by code: 2..89
    std::array<std::int16_t, kConstellationCount + 2> ActiveCodes{};     // by position; -1 at 1
    std::int16_t ConstellationListChanged = 0;

    // The label of constellation `code` in the naming mode; empty for a code out of range.
    QString activeName(int code) const;
};

// Fills the four name lists from `path` (constellations_fr.txt) or, when it is missing or
// broken, from the built-in list (UI texts 3001..3088).
void LoadConstellationNames(ConstellationNameTable &table, const QString &path,
                            const core::UiTexts &texts);
// Rebuilds the active list for a naming mode (0 Latin, 1 abbreviations, 2 French),
// sorted without regard to case by the French collation.
void BuildConstellationNameList(ConstellationNameTable &table, int constellationNameType);

// The extra download addresses of the three dynamic catalogues.
struct DynamicCatalogueAddresses {
    QString beStars;           // key "arasbeam"
    QString exoplanetTransits; // key "exoplanet"
    QString meteorShowers;     // key "meteor"
};
void LoadDynamicCatalogueList(DynamicCatalogueAddresses &addresses, const QString &path);

struct ColourLookupEntry {
    std::int16_t ColourIndex = 0; // which of the 49 colour preferences the item edits
    std::int16_t CaptionText = 0; // UI-text number of the item's caption
};
inline constexpr int kColourLookupCount = 49;
using ColourLookupTable = std::array<ColourLookupEntry, kColourLookupCount>;

ColourLookupTable builtInColourLookup();
// The table of `path` (colorlkp.txt) when it holds exactly 49 valid lines whose colour
// indexes are 0..48 and whose captions exist in `texts`; otherwise the built-in table.
ColourLookupTable LoadColourLookup(const QString &path, const core::UiTexts &texts);

} // namespace qor::chart
