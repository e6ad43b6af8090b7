// Angle conversions and sexagesimal splitting.
#include "vur/vur.h"

#include <cfenv>
#include <cmath>

namespace vur {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

// Whole seconds with their carry into minutes and the next unit.
struct Parts {
    long long unit;
    int minutes;
    int seconds;
};

// Splits a non-negative amount of units (hours or degrees) into whole units, minutes
// and whole seconds, rounding the seconds (halves to even) and carrying 60 upward.
Parts splitRounded(double amount)
{
    // Round on the total of seconds so that 59.5 s, 59 min 59.5 s... carry exactly.
    const double totalSeconds = NearestInt(amount * 3600.0);
    const long long total = static_cast<long long>(totalSeconds);
    Parts p;
    p.unit = total / 3600;
    p.minutes = static_cast<int>((total / 60) % 60);
    p.seconds = static_cast<int>(total % 60);
    return p;
}

void splitExact(double amount, std::int16_t &units, std::int16_t &minutes, double &seconds)
{
    // Work on whole microseconds of the total so that 5 deg 7 min does not come out
    // as 5 deg 6 min 59.999999999 s from binary noise; the split itself truncates.
    const long long micro = std::llround(amount * 3600.0 * 1e6);
    const long long wholeSeconds = micro / 1000000LL;
    units = static_cast<std::int16_t>(wholeSeconds / 3600);
    minutes = static_cast<std::int16_t>((wholeSeconds / 60) % 60);
    seconds = static_cast<double>(wholeSeconds % 60) + static_cast<double>(micro % 1000000LL) / 1e6;
}
} // namespace

double D2R(double degrees) { return degrees * (Pi / 180.0); }
double R2D(double radians) { return radians * (180.0 / Pi); }

double Hms2R(std::int16_t hours, std::int16_t minutes, double seconds)
{
    return D2R((hours + minutes / 60.0 + seconds / 3600.0) * 15.0);
}

double Dms2R(std::int16_t negative, std::int16_t degrees, std::int16_t minutes, double seconds)
{
    const double value = std::abs(static_cast<double>(degrees)) + std::abs(minutes / 60.0)
                         + std::abs(seconds / 3600.0);
    const bool neg = negative != 0 || degrees < 0;
    return D2R(neg ? -value : value);
}

std::int16_t R2Hms(double radians, std::int16_t &hours, std::int16_t &minutes, double &seconds)
{
    double a = std::fmod(radians, TwoPi);
    if (a < 0.0)
        a += TwoPi;
    if (a >= TwoPi)
        a = 0.0;
    splitExact(R2D(a) / 15.0, hours, minutes, seconds);
    if (hours > 23)
        hours = 0; // a hair below 24 h reached 24 h at the microsecond
    return 0;
}

std::int16_t D2Dms(double degreesIn, std::int16_t mode, std::int16_t &degrees, std::int16_t &minutes,
                   double &seconds)
{
    const bool negative = degreesIn < 0.0;
    splitExact(std::abs(degreesIn), degrees, minutes, seconds);
    if (mode == 1)
        return negative ? 1 : 0;
    if (negative && degrees != 0) {
        degrees = static_cast<std::int16_t>(-degrees);
        return 0;
    }
    return negative ? 1 : 0;
}

std::int16_t R2Dms(double radians, std::int16_t mode, std::int16_t &degrees, std::int16_t &minutes,
                   double &seconds)
{
    return D2Dms(R2D(radians), mode, degrees, minutes, seconds);
}

double NearestInt(double value)
{
    // The default floating-point rounding mode rounds halves to the even neighbour.
    const int previous = std::fegetround();
    if (previous != FE_TONEAREST)
        std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    if (previous != FE_TONEAREST)
        std::fesetround(previous);
    return r;
}

std::int16_t ComputeRADetailsLp(RADetails &details)
{
    double a = std::fmod(details.Angle, TwoPi);
    if (a < 0.0)
        a += TwoPi;
    const Parts p = splitRounded(R2D(a) / 15.0);
    details.Hours = static_cast<std::int16_t>(p.unit % 24);
    details.Minutes = static_cast<std::int16_t>(p.minutes);
    details.Seconds = static_cast<std::int16_t>(p.seconds);
    return 0;
}

std::int16_t ComputeDEDetailsLp(DEDetails &details)
{
    const double deg = R2D(details.Angle);
    const bool negative = deg < 0.0;
    const Parts p = splitRounded(std::abs(deg));
    details.Minutes = static_cast<std::int16_t>(p.minutes);
    details.Seconds = static_cast<std::int16_t>(p.seconds);
    const bool zeroAll = p.unit == 0 && p.minutes == 0 && p.seconds == 0;
    if (negative && p.unit != 0) {
        details.Degrees = static_cast<std::int16_t>(-p.unit);
        details.Sign = 0;
    } else {
        details.Degrees = static_cast<std::int16_t>(p.unit);
        details.Sign = (negative && !zeroAll) ? 1 : 0;
    }
    return 0;
}

} // namespace vur
