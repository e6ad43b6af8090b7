// Angle conversions and sexagesimal splitting.
#include "vur/vur.h"

#include "vur/sexagesimal.h"

#include <cfenv>
#include <cmath>

namespace vur {

namespace {
constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;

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
    const SexagesimalParts p = SplitSexagesimal(R2D(details.Angle) / 15.0, SexagesimalField::Second, 0, 24);
    details.Hours = static_cast<std::int16_t>(p.whole);
    details.Minutes = static_cast<std::int16_t>(p.minutes);
    details.Seconds = static_cast<std::int16_t>(p.seconds);
    return 0;
}

std::int16_t ComputeDEDetailsLp(DEDetails &details)
{
    const SexagesimalParts p = SplitSexagesimal(R2D(details.Angle), SexagesimalField::Second);
    details.Minutes = static_cast<std::int16_t>(p.minutes);
    details.Seconds = static_cast<std::int16_t>(p.seconds);
    // The degrees carry the sign; the flag marks a negative angle whose degrees are 0.
    details.Degrees = static_cast<std::int16_t>(p.negative ? -p.whole : p.whole);
    details.Sign = (p.negative && p.whole == 0) ? 1 : 0;
    return 0;
}

} // namespace vur
