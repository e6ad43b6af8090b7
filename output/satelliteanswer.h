#pragma once
// The ephemeris script's answer for a planet's natural satellites ("natsat"), as the printed
// chart reads it: its first line holds one record per satellite, each "name;ra;dec" with the
// right ascension and declination in radians (decimal point) and ended by "#".
#include <QString>

namespace qor::output {

// Offsets of the satellites from the planet (arcseconds, differences of right ascension and
// of declination) into entries 0..count-1. False, and nothing written, unless the line splits
// at "#" into exactly count + 1 parts; a record without exactly three fields leaves its
// entries as they were. A field that does not begin with a number reads as 0.
bool ParseNaturalSatelliteAnswer(const QString &line, int count, double planetRA, double planetDE, double *raOffsets,
                                 double *deOffsets);

} // namespace qor::output
