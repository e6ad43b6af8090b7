#pragma once
// What the element window's editor shows and reads, without the window: the numbers of its
// boxes (one writer and one reader, whatever the user's locale), the computed place of a
// record, and what several selected records have in common.
#include "core/orbitalelementtable.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace qor::elements {

// A real as a box shows it: general number text of at most `significant` digits, the
// locale's decimal separator, no grouping (15 digits for the elements, 7 for H and G).
QString FormatBoxReal(double value, int significant);
// A Julian day as the trajectory and date boxes show it: at least one and at most five
// decimals ("0.0####"), the locale's decimal separator, no grouping.
QString FormatBoxJulianDay(double julianDay);
// A box's text as a real: either decimal separator, blanks and no-break spaces (a grouped
// number) ignored; false for anything else, empty text and infinities included.
bool ParseBoxReal(const QString &text, double &value);

// The computed right ascension as "05h07m09s" (seconds rounded to the nearest whole, halves
// to even, carried into minutes and hours, 24 h wrapped to 0); empty for -1000 or below.
QString FormatComputedRA(float radians);
// The computed declination as "+12°05'09\"": rounded once to the whole second (halves to
// even) and carried into the minutes and degrees, "+" for a value that rounds to 0; empty
// when the right ascension was not computed.
QString FormatComputedDE(float radians, float ra);

// What the selected records share, walked in list order: the sums of their display flags,
// and the trajectory settings (a start, end or step count is taken from the records until one
// above 0 is found, after which a record with another value makes it mixed; the step unit is
// the first record's, mixed by any other).
struct SharedSelection {
    int count = 0;
    int positionSum = 0, trajectorySum = 0;
    double from = 0.0, to = 0.0;
    std::int32_t steps = 0;
    std::int16_t unit = -1;
    bool fromMixed = false, toMixed = false, stepsMixed = false, unitMixed = false;
};
SharedSelection GatherSelection(const core::OrbitalElementTable &table, const std::vector<std::int32_t> &records);

} // namespace qor::elements
