#pragma once
// The carry boundaries of sexagesimal texts and their exact expected parts.
//
// A case is a value given as a whole number of microseconds (of time for hours, of arc for
// degrees), so its rounding to the last field a text shows is done here with integer
// arithmetic alone, never with the program's conversions: just below and just above each
// carry (59.5 s, 59.95 min for texts with tenths of a minute, 23 h 59 min 59.5 s), the
// signed zero, the poles and the full circle. The values lie at least a hundredth of the
// smallest unit away from a half, so the double the program receives rounds the same way
// whatever its last bits.
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qor::test {

// Microseconds of a signed value: sign, whole hours or degrees, minutes, microseconds.
constexpr std::int64_t SexagesimalMicro(int sign, std::int64_t whole, std::int64_t minutes, std::int64_t microSeconds)
{
    return sign * ((whole * 60 + minutes) * 60'000'000 + microSeconds);
}

struct SexagesimalCase {
    std::string name;
    std::int64_t micro; // microseconds of time or arc
    double value() const { return double(micro) / 3.6e9; }                          // hours or degrees
    double hourRadians() const { return double(micro) / 3.6e9 * 3.14159265358979323846 / 12.0; }
    double degreeRadians() const { return double(micro) / 3.6e9 * 3.14159265358979323846 / 180.0; }
};

// Right ascensions and hours of the day, 0 <= v < 24 h.
inline std::vector<SexagesimalCase> HourCases()
{
    return {
        {"0h", 0},
        {"12h34m59.49s", SexagesimalMicro(1, 12, 34, 59'490'000)},
        {"12h34m59.51s (second carries into the minute)", SexagesimalMicro(1, 12, 34, 59'510'000)},
        {"12h59m59.51s (carries into the hour)", SexagesimalMicro(1, 12, 59, 59'510'000)},
        {"12h59m29.99s", SexagesimalMicro(1, 12, 59, 29'990'000)},
        {"12h59m30.01s (minute forms carry into the hour)", SexagesimalMicro(1, 12, 59, 30'010'000)},
        {"12h59m56.99s (59.9498 min)", SexagesimalMicro(1, 12, 59, 56'990'000)},
        {"12h59m57.01s (59.9502 min carries)", SexagesimalMicro(1, 12, 59, 57'010'000)},
        {"12h59m59.994s", SexagesimalMicro(1, 12, 59, 59'994'000)},
        {"12h59m59.996s (hundredths carry)", SexagesimalMicro(1, 12, 59, 59'996'000)},
        {"23h59m59.49s", SexagesimalMicro(1, 23, 59, 59'490'000)},
        {"23h59m59.51s (wraps to 0h)", SexagesimalMicro(1, 23, 59, 59'510'000)},
        {"23h59m30.01s (minute forms wrap)", SexagesimalMicro(1, 23, 59, 30'010'000)},
        {"23h59m59.996s (hundredths wrap)", SexagesimalMicro(1, 23, 59, 59'996'000)},
    };
}

// Signed angles within +-90 degrees (declinations, altitudes, latitudes).
inline std::vector<SexagesimalCase> PolarAngleCases()
{
    return {
        {"0", 0},
        {"+48d50m59.49s", SexagesimalMicro(1, 48, 50, 59'490'000)},
        {"+48d50m59.51s (second carries)", SexagesimalMicro(1, 48, 50, 59'510'000)},
        {"+48d59m59.51s (carries into the degree)", SexagesimalMicro(1, 48, 59, 59'510'000)},
        {"+48d59m29.99s", SexagesimalMicro(1, 48, 59, 29'990'000)},
        {"+48d59m30.01s (minute forms carry)", SexagesimalMicro(1, 48, 59, 30'010'000)},
        {"+48d59m56.99s (59.9498')", SexagesimalMicro(1, 48, 59, 56'990'000)},
        {"+48d59m57.01s (59.9502' carries)", SexagesimalMicro(1, 48, 59, 57'010'000)},
        {"+48d59m59.996s (hundredths carry)", SexagesimalMicro(1, 48, 59, 59'996'000)},
        {"+0d59m00s (below one degree)", SexagesimalMicro(1, 0, 59, 0)},
        {"+0d00m00.49s (rounds to zero)", SexagesimalMicro(1, 0, 0, 490'000)},
        {"+0d00m00.51s", SexagesimalMicro(1, 0, 0, 510'000)},
        {"+0d59m59.51s (carries into +1 degree)", SexagesimalMicro(1, 0, 59, 59'510'000)},
        {"-0d00m00.49s (rounds to zero)", SexagesimalMicro(-1, 0, 0, 490'000)},
        {"-0d00m00.51s", SexagesimalMicro(-1, 0, 0, 510'000)},
        {"-0d00m29.99s (minute forms round to zero)", SexagesimalMicro(-1, 0, 0, 29'990'000)},
        {"-0d00m30.01s", SexagesimalMicro(-1, 0, 0, 30'010'000)},
        {"-0d59m59.51s (carries into -1 degree)", SexagesimalMicro(-1, 0, 59, 59'510'000)},
        {"-12d34m59.51s", SexagesimalMicro(-1, 12, 34, 59'510'000)},
        {"+89d59m59.49s", SexagesimalMicro(1, 89, 59, 59'490'000)},
        {"+89d59m59.51s (carries to +90)", SexagesimalMicro(1, 89, 59, 59'510'000)},
        {"-89d59m59.51s (carries to -90)", SexagesimalMicro(-1, 89, 59, 59'510'000)},
        {"+90d", SexagesimalMicro(1, 90, 0, 0)},
        {"-90d", SexagesimalMicro(-1, 90, 0, 0)},
    };
}

// Angles round the circle, 0 <= v < 360 degrees (azimuths).
inline std::vector<SexagesimalCase> CircleCases()
{
    return {
        {"0", 0},
        {"123d45m59.51s", SexagesimalMicro(1, 123, 45, 59'510'000)},
        {"179d59m59.51s", SexagesimalMicro(1, 179, 59, 59'510'000)},
        {"359d59m59.49s", SexagesimalMicro(1, 359, 59, 59'490'000)},
        {"359d59m59.51s (wraps to 0)", SexagesimalMicro(1, 359, 59, 59'510'000)},
        {"359d59m30.01s (minute forms wrap)", SexagesimalMicro(1, 359, 59, 30'010'000)},
        {"359d59m59.996s (hundredths wrap)", SexagesimalMicro(1, 359, 59, 59'996'000)},
    };
}

// The exact parts of a case as a text shows them: rounded to whole minutes (`minuteLast`)
// or seconds, with `decimals` places (0..9) of that field; `wrap` (24, 360; 0 none) brings the
// value into 0..wrap first and reads a carry to `wrap` as 0.
struct ExactSexagesimal {
    bool negative = false; // a value that rounds to 0 is not negative
    std::int64_t whole = 0;
    int minutes = 0, seconds = 0;
    std::int64_t fraction = 0;
};

inline ExactSexagesimal RoundExactly(std::int64_t micro, bool minuteLast, int decimals = 0, std::int64_t wrap = 0)
{
    // Nanoseconds a unit of the last field: decimals up to 9.
    std::int64_t perUnit = minuteLast ? 60'000'000'000LL : 1'000'000'000LL;
    std::int64_t tens = 1;
    for (int i = 0; i < decimals; ++i) {
        perUnit /= 10;
        tens *= 10;
    }
    const std::int64_t unitsPerWhole = (minuteLast ? 60 : 3600) * tens;
    if (wrap > 0) {
        const std::int64_t turn = wrap * 3'600'000'000LL;
        micro = ((micro % turn) + turn) % turn;
    }
    const bool negative = micro < 0;
    const std::int64_t a = std::llabs(micro) * 1000;
    std::int64_t units = a / perUnit + (2 * (a % perUnit) >= perUnit ? 1 : 0);
    if (wrap > 0)
        units %= wrap * unitsPerWhole;
    ExactSexagesimal e;
    e.negative = negative && units != 0;
    e.whole = units / unitsPerWhole;
    const std::int64_t rest = units % unitsPerWhole;
    e.minutes = int(rest / (unitsPerWhole / 60));
    const std::int64_t inMinute = rest % (unitsPerWhole / 60);
    if (minuteLast) {
        e.fraction = inMinute;
    } else {
        e.seconds = int(inMinute / tens);
        e.fraction = inMinute % tens;
    }
    return e;
}

// A non-negative number with at least `width` digits.
inline QString Digits(std::int64_t v, int width = 2)
{
    return QString::number(v).rightJustified(width, QLatin1Char('0'));
}

// `fraction` with `decimals` digits after a point (empty for 0 decimals).
inline QString Decimals(std::int64_t fraction, int decimals, QChar point = QLatin1Char('.'))
{
    return decimals == 0 ? QString() : point + Digits(fraction, decimals);
}

} // namespace qor::test
