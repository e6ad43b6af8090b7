#pragma once
// Sexagesimal splits for every text the program writes from an angle or a time: the value
// is rounded once, as a whole number of the last field it shows (whole minutes, whole
// seconds, or their tenths, hundredths...), and only that whole number is split, so a
// carry reaches the minutes, the hours or the degrees before any part is written:
// 23 h 59 min 59.6 s is 0 h 0 min 0 s, 48 deg 50 min 59.7 s is 48 deg 51 min 0 s, and a
// seconds field never reads 60.
#include <cstdint>

namespace vur {

// The last field a text shows.
enum class SexagesimalField : std::int8_t { Minute, Second };
// How an exact half of the last field's unit goes: to the even neighbour (NearestInt, the
// rounding of most of the program's fields) or away from zero.
enum class SexagesimalHalves : std::int8_t { ToEven, AwayFromZero };

// One rounded value: its sign and unsigned parts.
struct SexagesimalParts {
    bool negative = false;     // below zero after rounding (a value that rounds to 0 is not)
    std::int64_t whole = 0;    // hours or degrees
    int minutes = 0;           // 0..59
    int seconds = 0;           // 0..59; 0 when the last field is the minute
    std::int64_t fraction = 0; // the last field's decimals as digits: 0 .. 10^decimals - 1
};

// Splits `value` (hours or degrees, any sign) rounded to `decimals` places (0..9) of the
// last field. `wrap` (24 for an hour of the day or a right ascension, 360 for an azimuth
// or a longitude counted round the circle, 0 for none) first brings the value into
// 0 <= v < wrap by whole turns, and a carry that reaches `wrap` reads 0. Without a wrap the
// sign is kept and the parts are those of the magnitude. A value that is not finite, beyond
// 1e9 hours or degrees, or whose count of the last field's units reaches 2^63 (1e9 hours with
// more than three decimals of seconds), gives zero parts.
SexagesimalParts SplitSexagesimal(double value, SexagesimalField last, int decimals = 0, std::int64_t wrap = 0,
                                  SexagesimalHalves halves = SexagesimalHalves::ToEven);

// The same split of a value given in seconds (of time or of arc): for values kept as whole
// degrees, minutes and seconds, whose total of seconds is exact, so that a half of the last
// unit typed as such (59.5 s, 30 s before a whole minute) rounds as a half.
SexagesimalParts SplitSexagesimalSeconds(double seconds, SexagesimalField last, int decimals = 0,
                                         std::int64_t wrap = 0,
                                         SexagesimalHalves halves = SexagesimalHalves::ToEven);

// The rounded value of `parts` as a signed count of the last field's units (with its
// decimals): for the callers that compute on the rounded value (a complement to 360
// degrees, a hemisphere test).
std::int64_t SexagesimalUnits(const SexagesimalParts &parts, SexagesimalField last, int decimals = 0);

} // namespace vur
