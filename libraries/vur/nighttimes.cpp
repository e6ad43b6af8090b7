#include "vur/nighttimes.h"

#include "vur/objectinfo.h"
#include "vur/vur.h"

namespace vur {

namespace {

// The twelve-digit constants of the time-zone shift.
constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;

// Julian day (local calendar) of the morning date of the night that contains a local record.
double morningJulianDay(const DateRecord &local)
{
    const double jd = Date2JulianDay(local);
    return local.Hour < 12 ? jd : jd + 1.0;
}

DateRecord dateAtMidnight(double julianDay)
{
    DateRecord d;
    JulianDay2Date(julianDay, 1, d);
    d.Hour = 0;
    d.Minute = 0;
    d.Second = 0.0;
    return d;
}

} // namespace

std::int16_t GetNightDate(const DateRecord &instant, const ObserverSite &site, DateRecord &nightDate)
{
    DateRecord ut;
    JulianDay2Date(Date2JulianDay(instant), 1, ut);
    DateRecord local;
    Legal2UT(local, ut, site.TimeZone, 0, 0);
    nightDate = dateAtMidnight(morningJulianDay(local));
    return 1;
}

void ComputeNightTimes(std::int16_t localTime, double julianDay, const ObserverSite &site, const SunPlaceAt &sun,
                       std::int16_t &status, double &rise, double &transit, double &set)
{
    const double tz = site.TimeZone;
    DateRecord ut;
    JulianDay2Date(julianDay, 1, ut);
    DateRecord local;
    Legal2UT(local, ut, tz, 0, 0);
    const DateRecord morning = dateAtMidnight(morningJulianDay(local));
    // RiseSet interpolates the places given at 0 h UT of the day before, the day and the
    // day after: places taken at the local midnight instead would shift every time by the
    // Sun's motion over the time zone (two minutes at +10 h).
    const double j0 = Date2JulianDay(morning);

    double ra[3] = {}, dec[3] = {};
    const double instants[3] = {j0 - 1.0, j0, j0 + 1.0};
    for (int k = 0; k < 3; ++k) {
        double a = 0, d = 0, distance = 0;
        if (!sun || !sun(instants[k], a, d, distance)) {
            status = -1;
            rise = transit = set = 0.0;
            return;
        }
        DateRecord date;
        JulianDay2Date(instants[k], 1, date);
        Parallax(site, distance, SideralTime(date, site), a, d, ra[k], dec[k]);
    }
    status = RiseSet(0, site, morning, ra, dec, rise, transit, set);
    if (localTime == -1)
        for (double *t : {&rise, &set, &transit}) {
            *t += tz * kPi / 12.0;
            if (*t >= kTwoPi)
                *t -= kTwoPi;
            else if (*t < 0.0)
                *t += kTwoPi;
        }
}

void ComputeNightTimes(std::int16_t localTime, double julianDay, const ObserverSite &site, const char *theoryPath,
                       std::int16_t &status, double &rise, double &transit, double &set)
{
    double first = 0, last = 0;
    std::int16_t error = 0;
    if (GetSLP98Boundaries(theoryPath, first, last, error) != 0) {
        status = -1;
        rise = transit = set = 0.0;
        return;
    }
    const SunPlaceAt sun = [&](double jd, double &ra, double &dec, double &distance) {
        double a[10], d[10], phase[10], diameter[10], magnitude[10], dist[10];
        std::int16_t e = 0;
        if (EphemerisBdLEquatorial(1, first, last, 0, jd, theoryPath, 1, a, d, phase, diameter, magnitude, dist, e) != 0)
            return false;
        ra = a[0];
        dec = d[0];
        distance = dist[0];
        return true;
    };
    ComputeNightTimes(localTime, julianDay, site, sun, status, rise, transit, set);
}

} // namespace vur
