#pragma once
// Records exchanged with the computation library. Layouts are fixed: callers and the
// library's own files rely on the field order, offsets and sizes (4-byte packing, as
// the records were laid out by the original 32-bit interface).
#include <cstddef>
#include <cstdint>

namespace vur {

#pragma pack(push, 4)

// Date and time (UT unless a function says otherwise). 20 bytes; Second at offset 12.
struct DateRecord {
    std::int16_t Day = 1;     // 1..31
    std::int16_t Month = 1;   // 1..12
    std::int16_t Year = 2000; // negative years allowed (astronomical numbering)
    std::int16_t Hour = 0;    // 0..23
    std::int16_t Minute = 0;  // 0..59
    std::int16_t padding_ = 0;
    double Second = 0.0;      // seconds with fraction
};

// The observer's site, passed whole to every function that needs it. 28 bytes.
struct ObserverSite {
    double Latitude = 0.0;       // radians, north positive
    double Longitude = 0.0;      // radians, west positive (east negative)
    std::int16_t Altitude = 0;   // metres above sea level
    std::int16_t padding_ = 0;
    double TimeZone = 0.0;       // hours; legal time = UT + TimeZone
};

// The chart's instant in UT followed by the local sidereal time (radians) at the site.
// 28 bytes.
struct ChartInstant {
    DateRecord Date;
    double SiderealTime = 0.0;
};

#pragma pack(pop)

static_assert(sizeof(DateRecord) == 20 && offsetof(DateRecord, Second) == 12, "DateRecord layout");
static_assert(sizeof(ObserverSite) == 28 && offsetof(ObserverSite, Altitude) == 16
                  && offsetof(ObserverSite, TimeZone) == 20,
              "ObserverSite layout");
static_assert(sizeof(ChartInstant) == 28 && offsetof(ChartInstant, SiderealTime) == 20,
              "ChartInstant layout");

} // namespace vur
