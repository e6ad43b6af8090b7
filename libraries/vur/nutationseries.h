// The IAU 2000A nutation series with the IAU 2006 adjustments, evaluated without a sine and a
// cosine per term.
#pragma once

namespace vur {

// Nutation in longitude and obliquity (radians) at the TT Julian day date1 + date2: the same
// series as ERFA's eraNut06a (the 678 luni-solar and 687 planetary terms of IAU 2000A, the
// IAU 2006 adjustment of the precession's J2 rate), the same to rounding (below a
// microarcsecond), about fifteen times cheaper.
void NutationSeries06a(double date1, double date2, double &dpsi, double &deps);

} // namespace vur
