// Moon phases (Meeus ch. 49), Moon illumination and age, Jupiter's central meridians.
#include "vur/solarsystem.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vur {

namespace {
// Computes the times of the Moon's four principal phases, its illumination and age, and a few
// related sky angles. Phase times come from a polynomial plus sine series evaluated near a given
// date; illumination comes from a theory file, as the Moon's phase sampled at two close instants.
// ComputeMoonAge joins the two: daily illuminations pick a rough date for each phase,
// MoonPhasesMeeus refines them, and the new Moon gives the age. The Jupiter, moonlight and
// position-angle functions are independent closed formulas. Phases are numbered 0 new, 1 first
// quarter, 2 full, 3 last quarter throughout.
constexpr double Pi = 3.14159265358979323846;
constexpr double Deg = Pi / 180.0;
constexpr double Lunation = 29.530588861;
constexpr double PhaseEpoch = 2451550.09766; // JDE of the new Moon k = 0 (2000 Jan 6)

// JDE of the phase with lunation number k (k integer + 0, 0.25, 0.5, 0.75), Meeus
// eq. 49.1 and the corrections of ch. 49.
double phaseJde(double k, int phase)
{
    // Time in Julian centuries from 2000: 1236.85 lunations make one century, so k = 1236.85 gives
    // t = 1.
    const double t = k / 1236.85;
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    double jde = PhaseEpoch + Lunation * k + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
    // Scales terms that contain the Sun's anomaly m, following the slow change of the Earth's
    // orbital eccentricity; terms in 2m take it squared.
    const double e = 1.0 - 0.002516 * t - 0.0000074 * t2;
    const double m = (2.5534 + 29.10535670 * k - 0.0000014 * t2 - 0.00000011 * t3) * Deg;
    const double mp = (201.5643 + 385.81693528 * k + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4) * Deg;
    const double f = (160.7108 + 390.67050284 * k - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4) * Deg;
    const double om = (124.7746 - 1.56375588 * k + 0.0020672 * t2 + 0.00000215 * t3) * Deg;
    const double s = std::sin(om);
    double c = 0.0;
    // New and full Moon share the same sine arguments; only the first seven coefficients differ.
    // The quarters need a series of their own.
    if (phase == 0 || phase == 2) {
        const bool full = phase == 2;
        c = (full ? -0.40614 : -0.40720) * std::sin(mp) + (full ? 0.17302 : 0.17241) * e * std::sin(m)
            + (full ? 0.01614 : 0.01608) * std::sin(2 * mp) + (full ? 0.01043 : 0.01039) * std::sin(2 * f)
            + (full ? 0.00734 : 0.00739) * e * std::sin(mp - m) - (full ? 0.00515 : 0.00514) * e * std::sin(mp + m)
            + (full ? 0.00209 : 0.00208) * e * e * std::sin(2 * m) - 0.00111 * std::sin(mp - 2 * f)
            - 0.00057 * std::sin(mp + 2 * f) + 0.00056 * e * std::sin(2 * mp + m) - 0.00042 * std::sin(3 * mp)
            + 0.00042 * e * std::sin(m + 2 * f) + 0.00038 * e * std::sin(m - 2 * f)
            - 0.00024 * e * std::sin(2 * mp - m) - 0.00017 * s - 0.00007 * std::sin(mp + 2 * m)
            + 0.00004 * std::sin(2 * mp - 2 * f) + 0.00004 * std::sin(3 * m) + 0.00003 * std::sin(mp + m - 2 * f)
            + 0.00003 * std::sin(2 * mp + 2 * f) - 0.00003 * std::sin(mp + m + 2 * f)
            + 0.00003 * std::sin(mp - m + 2 * f) - 0.00002 * std::sin(mp - m - 2 * f)
            - 0.00002 * std::sin(3 * mp + m) + 0.00002 * std::sin(4 * mp);
    } else {
        c = -0.62801 * std::sin(mp) + 0.17172 * e * std::sin(m) - 0.01183 * e * std::sin(mp + m)
            + 0.00862 * std::sin(2 * mp) + 0.00804 * std::sin(2 * f) + 0.00454 * e * std::sin(mp - m)
            + 0.00204 * e * e * std::sin(2 * m) - 0.00180 * std::sin(mp - 2 * f) - 0.00070 * std::sin(mp + 2 * f)
            - 0.00040 * std::sin(3 * mp) - 0.00034 * e * std::sin(2 * mp - m) + 0.00032 * e * std::sin(m + 2 * f)
            + 0.00032 * e * std::sin(m - 2 * f) - 0.00028 * e * e * std::sin(mp + 2 * m)
            + 0.00027 * e * std::sin(2 * mp + m) - 0.00017 * s - 0.00005 * std::sin(mp - m - 2 * f)
            + 0.00004 * std::sin(2 * mp + 2 * f) - 0.00004 * std::sin(mp + m + 2 * f)
            + 0.00004 * std::sin(mp - 2 * m) + 0.00003 * std::sin(mp + m - 2 * f) + 0.00003 * std::sin(3 * m)
            + 0.00002 * std::sin(2 * mp - 2 * f) + 0.00002 * std::sin(mp - m + 2 * f)
            - 0.00002 * std::sin(3 * mp + m);
        const double w = 0.00306 - 0.00038 * e * std::cos(m) + 0.00026 * std::cos(mp) - 0.00002 * std::cos(mp - m)
                         + 0.00002 * std::cos(mp + m) + 0.00002 * std::cos(2 * f);
        // The quarters share one series and differ only in the sign of w: added for the first
        // quarter, subtracted for the last.
        c += phase == 1 ? w : -w;
    }
    // Additional corrections for all phases (planetary arguments A1..A14).
    static constexpr double a0[14] = {299.77, 251.88, 251.83, 349.42, 84.66,  141.74, 207.14,
                                      154.84, 34.52,  207.19, 291.34, 161.72, 239.56, 331.55};
    static constexpr double a1[14] = {0.107408, 0.016321, 26.651886, 36.412478, 18.206239, 53.303771, 2.453732,
                                      7.306860, 27.261239, 0.121824, 1.844379,  24.198154, 25.513099, 3.592518};
    static constexpr double amp[14] = {0.000325, 0.000165, 0.000164, 0.000126, 0.000110, 0.000062, 0.000060,
                                       0.000056, 0.000047, 0.000042, 0.000040, 0.000037, 0.000035, 0.000023};
    double extra = 0.0;
    for (int i = 0; i < 14; ++i) {
        double arg = a0[i] + a1[i] * k;
        // Only the first planetary argument has a term in t squared.
        if (i == 0)
            arg -= 0.009173 * t2;
        extra += amp[i] * std::sin(arg * Deg);
    }
    // The result is in dynamical time; MoonPhasesMeeus takes off Delta T to reach UT.
    return jde + c + extra;
}

double julianDayOf(const DateRecord &d) { return Date2JulianDay(d); }
} // namespace

double NormalizeAngle360(double degrees)
{
    // An angle already in range is returned unchanged, without rounding from the arithmetic below.
    if (degrees >= 0.0 && degrees < 360.0)
        return degrees;
    const double v = degrees - 360.0 * std::floor(degrees / 360.0);
    // A tiny negative input such as -1e-20 becomes exactly 360.0 after rounding, which would break
    // the half-open range 0..360, so it is turned into 0.
    return v >= 360.0 ? 0.0 : v;
}

double MoonPhaseNearest(double julianDay, int phase)
{
    const double offset = 0.25 * phase;
    // Rounds to a whole lunation after removing the phase's quarter, then puts the quarter back,
    // so k0 keeps the fraction phaseJde expects. For full Moon 20 days after PhaseEpoch: 20 /
    // 29.53 - 0.5 = 0.18, rounds to 0, and k0 = 0.5.
    const double k0 = std::round((julianDay - PhaseEpoch) / Lunation - offset) + offset;
    double best = phaseJde(k0, phase);
    // k0 comes from the mean lunation, while true phases stray from the mean by hours. Near the
    // midpoint between two phases the neighbour can be the closer one, so both are tried.
    for (double k : {k0 - 1.0, k0 + 1.0}) {
        const double jde = phaseJde(k, phase);
        if (std::abs(jde - julianDay) < std::abs(best - julianDay))
            best = jde;
    }
    return best;
}

// Each record is both input and output: its date on entry selects the nearest phase of its kind,
// and the UT of that phase replaces it. The four are handled independently, so they need not come
// out in chronological order.
std::int16_t MoonPhasesMeeus(DateRecord &newMoon, DateRecord &firstQuarter, DateRecord &fullMoon,
                             DateRecord &lastQuarter)
{
    DateRecord *records[4] = {&newMoon, &firstQuarter, &fullMoon, &lastQuarter};
    for (int phase = 0; phase < 4; ++phase) {
        DateRecord &r = *records[phase];
        const double jde = MoonPhaseNearest(julianDayOf(r), phase);
        const double ut = jde - DeltaT(jde) / 86400.0;
        JulianDay2Date(ut, 1, r);
    }
    return 0;
}

namespace {
// GetMoonIllumination on a file already read.
std::int16_t moonIllumination(const theory::TheoryData &data, double julianDay, float &percentage,
                              std::int16_t &waxing)
{
    // The ephemeris fills arrays indexed by body, so they are sized for all bodies although only
    // the Moon's phase is used.
    double ra[BodyCount], dec[BodyCount], phase[BodyCount], diameter[BodyCount], magnitude[BodyCount],
        distance[BodyCount];
    std::int16_t error = 0;
    if (theory::ephemerisFromData(data, 0.0, 0.0, Moon, julianDay, 1, ra, dec, phase, diameter, magnitude, distance,
                                  error)
        < 0)
        return -1000;
    // Saved now because the second call overwrites the same arrays.
    const double k = phase[Moon];
    // A second sample about one minute later (0.0007 day) shows whether the lit fraction is
    // growing.
    if (theory::ephemerisFromData(data, 0.0, 0.0, Moon, julianDay + 0.0007, 1, ra, dec, phase, diameter, magnitude,
                                  distance, error)
        < 0)
        return -1000;
    double rounded = NearestInt(k * 100.0);
    rounded = std::max(0.0, std::min(100.0, rounded));
    const auto l = static_cast<std::int16_t>(rounded);
    percentage = static_cast<float>(k * 100.0);
    // The sign carries the direction. A fraction of 0.424 that grows gives percentage 42.4, waxing
    // -1 and return 42; one that shrinks, or stays equal, gives -42.4, 0 and -42. Valid returns
    // stay within -100..100, so -1000 is unambiguous as failure, and then percentage and waxing
    // are left untouched.
    if (phase[Moon] > k) {
        waxing = -1;
        return l;
    }
    percentage = -percentage;
    waxing = 0;
    return static_cast<std::int16_t>(-l);
}
} // namespace

std::int16_t GetMoonIllumination(const char *theoryPath, double julianDay, float &percentage, std::int16_t &waxing)
{
    std::shared_ptr<const theory::TheoryData> data;
    if (theoryPath == nullptr || theory::loadCached(theoryPath, data) != theory::ReadStatus::Ok)
        return -1000;
    return moonIllumination(*data, julianDay, percentage, waxing);
}

double ComputeMoonAge(const char *theoryPath, double now)
{
    DateRecord date;
    JulianDay2Date(now, 1, date);
    const int n = DaysInMonth(date.Month, date.Year);
    // Starting distances exceed any real one but stay below the 10001 used for excluded
    // candidates, so a quarter with no sample on its side of the cycle keeps day 15.
    float best[4] = {10000.0f, 10000.0f, 10000.0f, 10000.0f};
    std::int16_t day[4] = {15, 15, 15, 15};
    float p = 0.0f;
    // The file is read (or its cached copy checked) once for the month's samples.
    std::shared_ptr<const theory::TheoryData> data;
    const bool loaded = theoryPath != nullptr && theory::loadCached(theoryPath, data) == theory::ReadStatus::Ok;
    for (int d = 1; d <= n; ++d) {
        DateRecord r;
        r.Day = static_cast<std::int16_t>(d);
        r.Month = date.Month;
        r.Year = date.Year;
        float value = 0.0f;
        std::int16_t waxing = 0;
        // A day whose sample fails reuses the previous day's value; with no file at all, p stays 0
        // for the whole month.
        if (loaded && moonIllumination(*data, Date2JulianDay(r), value, waxing) != -1000)
            p = value;
        const float a = std::abs(p);
        // Distances to 0 %, 50 % growing, 100 % and 50 % shrinking. For p = 48 they are 48, 2, 52,
        // 10001; for p = -48 they are 48, 10001, 52, 2, so the sign tells the quarters apart.
        const float candidates[4] = {a, p > 0 ? std::abs(a - 50.0f) : 10001.0f, std::abs(a - 100.0f),
                                     p < 0 ? std::abs(a - 50.0f) : 10001.0f};
        for (int i = 0; i < 4; ++i)
            if (candidates[i] < best[i]) {
                best[i] = candidates[i];
                day[i] = static_cast<std::int16_t>(d);
            }
    }
    DateRecord records[4];
    for (int i = 0; i < 4; ++i) {
        records[i].Day = day[i];
        records[i].Month = date.Month;
        records[i].Year = date.Year;
    }
    MoonPhasesMeeus(records[0], records[1], records[2], records[3]);
    double newMoon = Date2JulianDay(records[0]);
    // When the new Moon found is still ahead, the previous one is estimated one mean lunation
    // earlier: if it is 10 days away, the age is about 19.5 days.
    if (newMoon > now)
        newMoon -= 29.530588;
    return now - newMoon;
}

double MoonLightFactor(double fraction, double altitude)
{
    if (altitude <= 0.0)
        return 0.0;
    // The absolute value lets a signed fraction through; the square root keeps a thin crescent
    // from counting for too little.
    double f = std::sqrt(std::abs(fraction));
    // Altitude is in radians. Below 30 degrees the light ramps from 0.2 to 1, meeting the full
    // value without a step: a fraction of 0.25 at 15 degrees gives 0.5 * 0.6 = 0.3.
    if (altitude <= Pi / 6.0)
        f *= 0.2 + 0.8 * altitude / (Pi / 6.0);
    return f >= 1.0 ? 1.0 : f;
}

namespace {
// Periodic correction in degrees, shared by both meridian systems and added to their uniform
// rotation. The angle a turns once in 4332.89709 days, c once in 398.884 days, less the swing b.
double jupiterCorrection(double jd)
{
    const double a = (jd - 2455636.938) * 360.0 / 4332.89709;
    const double b = 5.55 * std::sin(D2R(a));
    const double c = (jd - 2451870.628) * 360.0 / 398.884 - b;
    return 5.0 * std::cos(D2R(c)) + 11.0 * std::sin(D2R(c)) - 1.25 * std::cos(D2R(a)) - b;
}
// Floor rather than truncation, so negative values also land in range: -30 gives 330.
double reduce360(double v) { return v - 360.0 * std::floor(v / 360.0); }
} // namespace

double JupiterCentralMeridianI(double julianDay)
{
    return reduce360(julianDay * 877.8169147 + 156.84 + jupiterCorrection(julianDay));
}

double JupiterCentralMeridianII(double julianDay)
{
    return reduce360(julianDay * 870.1869147 + 181.62 + jupiterCorrection(julianDay));
}

double GreatRedSpotOffset(double julianDay, double spotLongitude)
{
    // The spot's longitude must be in System II. With the meridian at 10 and the spot at 350, the
    // difference -340 becomes 20: the spot crossed the meridian about 33 minutes ago at 870
    // degrees a day.
    return NormalizeAngle360(JupiterCentralMeridianII(julianDay) - spotLongitude);
}

double BrightLimbPositionAngle(double moonRa, double moonDe, double sunRa, double sunDe)
{
    const double dra = sunRa - moonRa;
    // All angles are in radians. The two-argument arctangent keeps the quadrant: a Sun due east of
    // the Moon on the equator gives pi/2, one due west -pi/2, which the return turns into 3 pi/2.
    const double chi = std::atan2(std::cos(sunDe) * std::sin(dra),
                                  std::sin(sunDe) * std::cos(moonDe) - std::cos(sunDe) * std::sin(moonDe) * std::cos(dra));
    constexpr double twoPi = 6.283185307179586476925;
    return chi < 0 ? chi + twoPi : chi;
}

void PointAtPositionAngle(double ra, double de, double angle, double distance, double &raOut, double &deOut)
{
    const double sd = std::sin(de) * std::cos(distance) + std::cos(de) * std::sin(distance) * std::cos(angle);
    // Rounding can push the sine just past 1 near a pole, where asin would return NaN.
    deOut = std::asin(std::clamp(sd, -1.0, 1.0));
    // The right ascension is not wrapped, so it may fall outside 0..2 pi. From declination 0,
    // angle pi/2 and distance 0.1 give ra + 0.1 with the declination still 0.
    raOut = ra + std::atan2(std::sin(angle) * std::sin(distance) * std::cos(de),
                            std::cos(distance) - std::sin(de) * sd);
}

} // namespace vur
