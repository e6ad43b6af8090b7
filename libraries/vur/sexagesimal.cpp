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

// Splits `scaled`, the magnitude in units of the last field, rounded once.
SexagesimalParts splitScaled(double scaled, bool negative, SexagesimalField last, int decimals, std::int64_t wrap,
                             SexagesimalHalves halves)
{
    SexagesimalParts p;
    const std::int64_t perWhole = unitsPerWhole(last, decimals);
    std::int64_t units = halves == SexagesimalHalves::ToEven ? std::int64_t(NearestInt(scaled))
                                                             : std::int64_t(std::round(scaled));
    if (wrap > 0)
        units %= wrap * perWhole;
    p.negative = negative && units != 0;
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

// Brings `value` into 0 <= v < turn by whole turns; false when nothing can be split.
bool reduce(double &value, double limit, double turn)
{
    // 1e9 hours or degrees in nanoseconds of arc stay below 2^63; no real field comes near.
    if (!std::isfinite(value) || std::fabs(value) > limit)
        return false;
    if (turn > 0.0) {
        value = std::fmod(value, turn);
        if (value < 0.0)
            value += turn;
    }
    return true;
}

} // namespace

SexagesimalParts SplitSexagesimal(double value, SexagesimalField last, int decimals, std::int64_t wrap,
                                  SexagesimalHalves halves)
{
    decimals = std::clamp(decimals, 0, 9);
    if (!reduce(value, 1e9, double(wrap)))
        return {};
    return splitScaled(std::fabs(value) * double(unitsPerWhole(last, decimals)), value < 0.0, last, decimals, wrap,
                       halves);
}

SexagesimalParts SplitSexagesimalSeconds(double seconds, SexagesimalField last, int decimals, std::int64_t wrap,
                                         SexagesimalHalves halves)
{
    decimals = std::clamp(decimals, 0, 9);
    if (!reduce(seconds, 3.6e12, double(wrap) * 3600.0))
        return {};
    // Seconds to minutes by one division, exact wherever the quotient is representable
    // (2930.5 minutes from 175830 seconds), then the decimals.
    const double magnitude = std::fabs(seconds);
    const double scaled = last == SexagesimalField::Minute ? magnitude / 60.0 * double(powerOfTen(decimals))
                                                           : magnitude * double(powerOfTen(decimals));
    return splitScaled(scaled, seconds < 0.0, last, decimals, wrap, halves);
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
