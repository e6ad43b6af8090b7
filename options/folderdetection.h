#pragma once
// Catalogue-folder detection of the paths tab and the planetary theory's date range.
#include "options/optionsvalues.h"

#include <QString>

namespace qor::options {

// Fills path rows 1 to 17 from the direct sub-folders of `folder` whose names (compared in
// lower case) are known catalogue, image, observation or logbook folders. Entries are taken
// in name order; a rule "always" overwrites a row this run filled, "if free" does not.
// Row 0 and the rows no sub-folder matches keep their text.
void DetectCatalogueFolders(const QString &folder, std::array<QString, kPathBoxCount> &paths);

// The theory's range as the "?" label shows it: first and last whole years and the Julian
// days of its bounds. BDL82 (theory 0) covers 1987 to 2009; SLP98 the range of vur.b98 in
// the data folder. False when the SLP98 file cannot be read.
struct TheoryRange {
    int firstYear = 0, lastYear = 0;
    double firstJd = 0, lastJd = 0;
};
bool PlanetaryTheoryRangeOf(int theory, const QString &dataFolder, TheoryRange &range);

} // namespace qor::options
