#include "vur/sexagesimal.h"

#include "vur/vur.h"

#include <algorithm>
#include <cmath>

namespace vur {

namespace {

constexpr std::int64_t powerOfTen(int n)
{
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

// The same powers as doubles (exact up to 1e22): a scale read from a table, not a loop.
constexpr double PowersOfTen[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// std::round for the magnitudes split here (0 <= x < 2^63): halves away from zero, without the
// library call. The cast truncates exactly; the rest is exact (from 2^52 on there is none).
inline std::int64_t roundHalfUp(double x)
{
    const auto whole = static_cast<std::int64_t>(x);
    return whole + (x - static_cast<double>(whole) >= 0.5 ? 1 : 0);
}

// Splits `scaled`, the magnitude in units of the last field, rounded once. Every divisor is a
// constant of the form (the field, its decimals), so that the compiler turns the divisions into
// multiplications: a text of 192,000 places splits 384,000 values.
template <SexagesimalField Last, int Decimals>
SexagesimalParts splitScaled(double scaled, bool negative, std::int64_t wrap, SexagesimalHalves halves)
{
    constexpr std::uint64_t perField = std::uint64_t(powerOfTen(Decimals));
    constexpr std::uint64_t perMinute = (Last == SexagesimalField::Minute ? 1 : 60) * perField;
    constexpr std::uint64_t perWhole = 60 * perMinute;
    // A count of the last field's units that 63 bits cannot hold (1e9 hours with more than three
    // decimals of seconds) has no parts.
    if (!(scaled < 9223372036854775808.0))
        return {};
    std::uint64_t units = halves == SexagesimalHalves::ToEven ? std::uint64_t(NearestInt(scaled))
                                                              : std::uint64_t(roundHalfUp(scaled));
    // The usual turns as constants too; any other by division.
    if (wrap == 24)
        units %= 24 * perWhole;
    else if (wrap == 360)
        units %= 360 * perWhole;
    else if (wrap > 0)
        units %= std::uint64_t(wrap) * perWhole;
    // The whole count of each field from the units at once (independent divisions), each part
    // the difference to the next larger one.
    const std::uint64_t whole = units / perWhole;
    const std::uint64_t totalMinutes = units / perMinute;
    SexagesimalParts p;
    p.negative = negative && units != 0;
    p.whole = std::int64_t(whole);
    p.minutes = int(totalMinutes - whole * 60);
    if constexpr (Last == SexagesimalField::Second) {
        const std::uint64_t totalSeconds = units / perField;
        p.seconds = int(totalSeconds - totalMinutes * 60);
        p.fraction = std::int64_t(units - totalSeconds * perField);
    } else {
        p.fraction = std::int64_t(units - totalMinutes * perMinute);
    }
    return p;
}

template <SexagesimalField Last>
SexagesimalParts splitScaled(double scaled, bool negative, int decimals, std::int64_t wrap, SexagesimalHalves halves)
{
    switch (decimals) {
    case 0: return splitScaled<Last, 0>(scaled, negative, wrap, halves);
    case 1: return splitScaled<Last, 1>(scaled, negative, wrap, halves);
    case 2: return splitScaled<Last, 2>(scaled, negative, wrap, halves);
    case 3: return splitScaled<Last, 3>(scaled, negative, wrap, halves);
    case 4: return splitScaled<Last, 4>(scaled, negative, wrap, halves);
    case 5: return splitScaled<Last, 5>(scaled, negative, wrap, halves);
    case 6: return splitScaled<Last, 6>(scaled, negative, wrap, halves);
    case 7: return splitScaled<Last, 7>(scaled, negative, wrap, halves);
    case 8: return splitScaled<Last, 8>(scaled, negative, wrap, halves);
    default: return splitScaled<Last, 9>(scaled, negative, wrap, halves);
    }
}

SexagesimalParts splitScaled(double scaled, bool negative, SexagesimalField last, int decimals, std::int64_t wrap,
                             SexagesimalHalves halves)
{
    return last == SexagesimalField::Minute
               ? splitScaled<SexagesimalField::Minute>(scaled, negative, decimals, wrap, halves)
               : splitScaled<SexagesimalField::Second>(scaled, negative, decimals, wrap, halves);
}

// Units of the last field (with its decimals) in one hour or degree.
double unitsPerWhole(SexagesimalField last, int decimals)
{
    return (last == SexagesimalField::Minute ? 60.0 : 3600.0) * PowersOfTen[decimals];
}

// Brings `value` into 0 <= v < turn by whole turns; false when nothing can be split.
bool reduce(double &value, double limit, double turn)
{
    if (!std::isfinite(value) || std::fabs(value) > limit)
        return false;
    if (turn > 0.0) {
        // Within a turn either side fmod gives the value itself (it is exact): no call for the
        // values of every day.
        if (!(value > -turn && value < turn))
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
    return splitScaled(std::fabs(value) * unitsPerWhole(last, decimals), value < 0.0, last, decimals, wrap, halves);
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
    const double scaled = last == SexagesimalField::Minute ? magnitude / 60.0 * PowersOfTen[decimals]
                                                           : magnitude * PowersOfTen[decimals];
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
