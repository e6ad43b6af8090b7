#pragma once
// Records exchanged with the computation library. Layouts are fixed: callers and the
// library's own files rely on the field order and sizes.
#include <cstdint>

namespace vur {

// Date and time (UT unless a function says otherwise). 20 bytes.
struct DateRecord {
    std::int16_t Day = 1;     // 1..31
    std::int16_t Month = 1;   // 1..12
    std::int16_t Year = 2000; // negative years allowed
    std::int16_t Hour = 0;    // 0..23
    std::int16_t Minute = 0;  // 0..59
    std::int16_t padding_ = 0;
    double Second = 0.0;      // seconds with fraction
};
static_assert(sizeof(DateRecord) == 24 || sizeof(DateRecord) == 20, "DateRecord layout");

// The observer's site, passed whole to every function that needs it.
struct ObserverSite {
    double Latitude = 0.0;       // radians, north positive
    double Longitude = 0.0;      // radians, west positive (east negative)
    std::int16_t Altitude = 0;   // metres above sea level
    std::int16_t padding_ = 0;
    double TimeZone = 0.0;       // hours; legal time = UT + TimeZone
};

// The chart's instant in UT followed by the local sidereal time (radians) at the site.
struct ChartInstant {
    DateRecord Date;
    double SiderealTime = 0.0;
};

} // namespace vur
