// Calendar, Julian day, legal time, Delta T and sidereal time.
#include "vur/vur.h"

#include <erfa.h>

#include <cmath>

namespace vur {

namespace {
constexpr double MjdZero = 2400000.5;
constexpr long long MillisecondsPerDay = 86400000LL;

bool isLeap(long long year)
{
    if (year <= 1582)
        return ((year % 4) + 4) % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

long long floorDiv(long long a, long long b)
{
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}
} // namespace

double Date2JulianDay(const DateRecord &date)
{
    // Month outside 1..12 moves the year; every other field is summed arithmetically.
    long long year = date.Year;
    long long month = date.Month;
    year += floorDiv(month - 1, 12);
    month = month - 12 * floorDiv(month - 1, 12);
    const double dayFraction = (date.Hour + date.Minute / 60.0 + date.Second / 3600.0) / 24.0;
    const bool gregorian = year > 1582 || (year == 1582 && (month > 10 || (month == 10 && date.Day >= 15)));
    if (month <= 2) {
        year -= 1;
        month += 12;
    }
    double b = 0.0;
    if (gregorian) {
        const double a = std::floor(static_cast<double>(year) / 100.0);
        b = 2.0 - a + std::floor(a / 4.0);
    }
    return std::floor(365.25 * static_cast<double>(year + 4716)) + std::floor(30.6001 * static_cast<double>(month + 1))
           + date.Day + b - 1524.5 + dayFraction;
}

std::int16_t JulianDay2Date(double julianDay, std::int16_t mode, DateRecord &date)
{
    if (!(julianDay >= 0.0))
        return -1;
    const double shifted = julianDay + 0.5;
    double z = std::floor(shifted);
    long long ms = std::llround((shifted - z) * static_cast<double>(MillisecondsPerDay));
    if (ms >= MillisecondsPerDay) {
        ms -= MillisecondsPerDay;
        z += 1.0;
    }
    double a = z;
    if (z >= 2299161.0) {
        const double alpha = std::floor((z - 1867216.25) / 36524.25);
        a = z + 1.0 + alpha - std::floor(alpha / 4.0);
    }
    const double b = a + 1524.0;
    const double c = std::floor((b - 122.1) / 365.25);
    const double d = std::floor(365.25 * c);
    const double e = std::floor((b - d) / 30.6001);
    const int day = static_cast<int>(b - d - std::floor(30.6001 * e));
    const int month = e < 14.0 ? static_cast<int>(e) - 1 : static_cast<int>(e) - 13;
    const int year = month > 2 ? static_cast<int>(c) - 4716 : static_cast<int>(c) - 4715;
    date.Day = static_cast<std::int16_t>(day);
    date.Month = static_cast<std::int16_t>(month);
    date.Year = static_cast<std::int16_t>(year);
    if (mode == 1) {
        date.Hour = static_cast<std::int16_t>(ms / 3600000LL);
        date.Minute = static_cast<std::int16_t>((ms / 60000LL) % 60);
        date.Second = static_cast<double>(ms % 60000LL) / 1000.0;
    } else {
        date.Hour = 0;
        date.Minute = 0;
        date.Second = 0.0;
    }
    return 0;
}

std::int16_t DaysInYear(std::int16_t year) { return isLeap(year) ? 366 : 365; }

std::int16_t DaysInMonth(std::int16_t month, std::int16_t year)
{
    static constexpr std::int16_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeap(year))
        return 29;
    return days[month - 1];
}

bool IsCalendarDate(int day, int month, int year)
{
    if (year < -32768 || year > 32767 || month < 1 || month > 12)
        return false;
    if (year == 1582 && month == 10 && day >= 5 && day <= 14)
        return false;
    return day >= 1 && day <= DaysInMonth(static_cast<std::int16_t>(month), static_cast<std::int16_t>(year));
}

std::int16_t Legal2UT(DateRecord &legal, DateRecord &ut, double zoneHours, std::int16_t direction,
                      std::int16_t /*flag*/)
{
    if (direction == 1) {
        const double jd = Date2JulianDay(legal) - zoneHours / 24.0;
        DateRecord out;
        JulianDay2Date(jd, 1, out);
        ut = out;
    } else {
        const double jd = Date2JulianDay(ut) + zoneHours / 24.0;
        DateRecord out;
        JulianDay2Date(jd, 1, out);
        legal = out;
    }
    return 0;
}

double DeltaT(double julianDay)
{
    const double y = 2000.0 + (julianDay - 2451544.5) / 365.2425;
    if (y < 1600.0) {
        const double u = (y - 1820.0) / 100.0;
        return -20.0 + 32.0 * u * u;
    }
    if (y < 1700.0) {
        const double t = y - 1600.0;
        return 120.0 - 0.9808 * t - 0.01532 * t * t + t * t * t / 7129.0;
    }
    if (y < 1800.0) {
        const double t = y - 1700.0;
        return 8.83 + 0.1603 * t - 0.0059285 * t * t + 0.00013336 * t * t * t - t * t * t * t / 1174000.0;
    }
    if (y < 1860.0) {
        const double t = y - 1800.0;
        return 13.72 - 0.332447 * t + 0.0068612 * t * t + 0.0041116 * std::pow(t, 3) - 0.00037436 * std::pow(t, 4)
               + 0.0000121272 * std::pow(t, 5) - 0.0000001699 * std::pow(t, 6) + 0.000000000875 * std::pow(t, 7);
    }
    if (y < 1900.0) {
        const double t = y - 1860.0;
        return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * std::pow(t, 3) - 0.0004473624 * std::pow(t, 4)
               + std::pow(t, 5) / 233174.0;
    }
    if (y < 1920.0) {
        const double t = y - 1900.0;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * std::pow(t, 3) - 0.000197 * std::pow(t, 4);
    }
    if (y < 1941.0) {
        const double t = y - 1920.0;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * std::pow(t, 3);
    }
    if (y < 1961.0) {
        const double t = y - 1950.0;
        return 29.07 + 0.407 * t - t * t / 233.0 + std::pow(t, 3) / 2547.0;
    }
    if (y < 1986.0) {
        const double t = y - 1975.0;
        return 45.45 + 1.067 * t - t * t / 260.0 - std::pow(t, 3) / 718.0;
    }
    if (y < 2005.0) {
        const double t = y - 2000.0;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * std::pow(t, 3) + 0.000651814 * std::pow(t, 4)
               + 0.00002373599 * std::pow(t, 5);
    }
    // Observed values (IERS, rounded to 0.1 s), linear in between, then a linear join
    // to the long-term parabola of Morrison & Stephenson at 2050.
    static constexpr double years[] = {2005, 2010, 2015, 2020, 2025, 2050};
    static constexpr double values[] = {64.7, 66.1, 67.6, 69.4, 69.2, 93.0};
    if (y < 2050.0) {
        int i = 0;
        while (i < 4 && y >= years[i + 1])
            ++i;
        const double f = (y - years[i]) / (years[i + 1] - years[i]);
        return values[i] + f * (values[i + 1] - values[i]);
    }
    const double u = (y - 1820.0) / 100.0;
    if (y < 2150.0)
        return -20.0 + 32.0 * u * u - 0.5628 * (2150.0 - y);
    return -20.0 + 32.0 * u * u;
}

double SideralTime2(double julianDay, double westLongitude)
{
    // eraGst06's Earth rotation angle less the equation of the origins, the latter read from
    // NutationAt (UT1 taken as UT).
    const double utb = julianDay - MjdZero;
    const double ttb = utb + DeltaT(julianDay) / 86400.0;
    double dpsi = 0, deps = 0, eo = 0;
    NutationAt(MjdZero + ttb, dpsi, deps, eo);
    return eraAnp(eraAnp(eraEra00(MjdZero, utb) - eo) - westLongitude);
}

double SideralTime2(double julianDay, double westLongitude, const double (*)[3])
{
    return SideralTime2(julianDay, westLongitude);
}

double SideralTimeForSite(double julianDay, double westLongitude)
{
    return eraAnp(eraGst00b(MjdZero, julianDay - MjdZero) - westLongitude);
}

double SideralTime(const DateRecord &date, const ObserverSite &site)
{
    return SideralTime2(Date2JulianDay(date), site.Longitude);
}

} // namespace vur
