// The IAU 2000A nutation series with the IAU 2006 adjustments, evaluated without a sine and a
// cosine per term.
#pragma once

namespace vur {

// Nutation in longitude and obliquity (radians) at the TT Julian day date1 + date2: the same
// series as ERFA's eraNut06a (the 678 luni-solar and 687 planetary terms of IAU 2000A, the
// IAU 2006 adjustment of the precession's J2 rate), the same to rounding (below a
// microarcsecond), about ten times cheaper.
// part: the whole series, or only the terms of periods under ShortPeriodDays (the Moon's
// arguments: fortnightly, monthly, ...), or only the others (their sum varies slowly enough to
// be read from a grid of a few days). The two parts add up to the whole to rounding.
enum class NutationTerms { All, ShortPeriod, LongPeriod };
constexpr double ShortPeriodDays = 60.0;
void NutationSeries06a(double date1, double date2, double &dpsi, double &deps,
                       NutationTerms part = NutationTerms::All);

} // namespace vur
