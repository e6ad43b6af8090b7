#pragma once
// The colour dialog's data: the three colour sets (chart 49, planet positions 18, planet
// visibility 8) with their item captions, the chart defaults as colour codes, the text of a
// colour, and the check of the sky-background colour indexes. Colour codes are 0x00BBGGRR.
#include "chart/compute/referencelists.h"
#include "core/uitexts.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace qor::options {

// The items a mode lists: caption and the working-copy entry each edits.
struct ColourItems {
    QStringList captions;
    std::vector<int> entries;
};
// Mode 1: in the order of the lookup table, each editing the slot its entry names.
ColourItems ChartColourItems(const chart::ColourLookupTable &lookup, const core::UiTexts &texts);
// Modes 2 (planet positions) and 3 (planet visibility): item i edits entry i.
ColourItems PlanetColourItems(int mode, const core::UiTexts &texts);

// The 49 chart colours the program starts from.
std::array<std::uint32_t, 49> ChartColourDefaults();

// "255/128/0" for orange.
QString ColourText(std::uint32_t colour);

// Close in mode 1: the first failing rule's message (1861 empty, 1862 not an integer,
// 1863 outside 0..511, night first), or 0 with the indexes to store; a night index above
// the day index swaps them and gives message 1864.
struct SkyBackgroundIndexes {
    int message = 0;
    bool store = false;
    int night = 0, day = 0;
};
SkyBackgroundIndexes CheckSkyBackgroundIndexes(const QString &night, const QString &day);

} // namespace qor::options
