#include "vur/sexagesimal.h"

#include "vur/vur.h"

#include <algorithm>
#include <cmath>

namespace vur {

namespace {

std::int64_t powerOfTen(int n)
{
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// Units of the last field (with its decimals) in one hour or degree.
std::int64_t unitsPerWhole(SexagesimalField last, int decimals)
{
    return (last == SexagesimalField::Minute ? 60 : 3600) * powerOfTen(decimals);
}

} // namespace

SexagesimalParts SplitSexagesimal(double value, SexagesimalField last, int decimals, std::int64_t wrap,
                                  SexagesimalHalves halves)
{
    SexagesimalParts p;
    decimals = std::clamp(decimals, 0, 9);
    // 1e9 hours or degrees in nanoseconds of arc stay below 2^63; no real field comes near.
    if (!std::isfinite(value) || std::fabs(value) > 1e9)
        return p;
    if (wrap > 0) {
        value = std::fmod(value, double(wrap));
        if (value < 0.0)
            value += double(wrap);
    }
    const std::int64_t perWhole = unitsPerWhole(last, decimals);
    const double scaled = std::fabs(value) * double(perWhole);
    // Rounded once, on the whole value in the last field's units.
    std::int64_t units = halves == SexagesimalHalves::ToEven ? std::int64_t(NearestInt(scaled))
                                                             : std::int64_t(std::round(scaled));
    if (wrap > 0)
        units %= wrap * perWhole;
    p.negative = value < 0.0 && units != 0;
    p.whole = units / perWhole;
    const std::int64_t rest = units % perWhole;
    const std::int64_t perMinute = perWhole / 60;
    p.minutes = int(rest / perMinute);
    const std::int64_t inMinute = rest % perMinute;
    const std::int64_t perField = powerOfTen(decimals);
    if (last == SexagesimalField::Second) {
        p.seconds = int(inMinute / perField);
        p.fraction = inMinute % perField;
    } else {
        p.fraction = inMinute;
    }
    return p;
}

std::int64_t SexagesimalUnits(const SexagesimalParts &parts, SexagesimalField last, int decimals)
{
    decimals = std::clamp(decimals, 0, 9);
    std::int64_t units = parts.whole * 60 + parts.minutes;
    if (last == SexagesimalField::Second)
        units = units * 60 + parts.seconds;
    units = units * powerOfTen(decimals) + parts.fraction;
    return parts.negative ? -units : units;
}

} // namespace vur
