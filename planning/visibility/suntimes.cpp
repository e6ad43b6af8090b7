/*
 * Finds rise, transit, set and twilight times by searching a 24-hour window that may start at any
 * instant. The public functions turn their date or midnight into a window start; placesFor then
 * samples the ephemeris at 0 h UT on four days, and eventsFrom runs the search on the two UT days
 * the window can touch, keeping what falls inside it. Results travel as UT Julian days with -1 for
 * a missing event, and each caller converts them to its own unit: time angles or fractions of the
 * night.
 */
#include "planning/visibility/suntimes.h"

#include "vur/nighttimes.h"
#include "vur/objectinfo.h"
#include "vur/theoryfile.h"
#include "vur/vur.h"

#include <cmath>
#include <memory>

namespace qor::planning {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kDegree = kPi / 180.0;
// Equatorial radius of the Earth over one astronomical unit (IAU 2009: 6378.1366 km).
constexpr double kEarthRadiusAU = 6378.1366 / 149597870.700;

// The body's geocentric J2000 places at 0 h UT of four days, first one day before the
// first UT day the window touches: RiseSet interpolates places taken at 0 h UT of the day
// before, the day and the day after.
struct DayPlaces {
    double firstDay = 0; // 0 h UT Julian day of places[0]
    double ra[4] = {}, dec[4] = {}, distance[4] = {}, diameter[4] = {};
    bool ok = false;
};

DayPlaces placesFor(std::int16_t body, double windowStart, const BodyEphemeris &ephemeris)
{
    DayPlaces p;
    // Julian days begin at noon, so 0 h UT ends in .5. A window starting at 2460000.9 gives day0 =
    // 2460000.5 and firstDay = 2459999.5; places[1] and places[2] are then the two UT days the
    // window touches, each with a neighbour on both sides.
    const double day0 = std::floor(windowStart - 0.5) + 0.5;
    p.firstDay = day0 - 1.0;
    if (!ephemeris)
        return p;
    for (int k = 0; k < 4; ++k) {
        BodyArrays a;
        if (!ephemeris(p.firstDay + k, a))
            return p;
        p.ra[k] = a.ra[std::size_t(body)];
        p.dec[k] = a.dec[std::size_t(body)];
        p.distance[k] = a.distance[std::size_t(body)];
        p.diameter[k] = a.diameter[std::size_t(body)];
    }
    // Set after the fourth day has succeeded, so a partial set of places is never searched;
    // eventsFrom reports it as status -2.
    p.ok = true;
    return p;
}

// The crossed altitude of the body's centre seen from the Earth's centre on day k of the
// places: the standard altitude, and for the Moon its semi-diameter and horizontal parallax
// (Meeus ch. 15: h0 = 0.7275 pi - 0 deg 34', here with the day's own semi-diameter).
double crossedAltitude(std::int16_t body, const DayPlaces &p, int k, double altitude)
{
    if (!std::isnan(altitude))
        return altitude;
    const double standard = vur::StandardRiseSetAltitude(body);
    if (body != 9 || p.distance[k] <= 0)
        return standard;
    // At 0.00257 AU the ratio is about 0.0166, a parallax of about 0.95 degrees. The min keeps
    // asin in its domain.
    const double parallax = std::asin(std::min(1.0, kEarthRadiusAU / p.distance[k]));
    return standard - p.diameter[k] / 2.0 + parallax;
}

double altitudeAt(std::int16_t body, double jd, const vur::ObserverSite &site, const BodyEphemeris &ephemeris)
{
    BodyArrays a;
    // Called without a null test: eventsFrom comes here after p.ok, which placesFor sets only for
    // a non-null ephemeris. A failed call returns the nadir, which counts as below the horizon.
    if (!ephemeris(jd, a))
        return -kPi / 2;
    double ra = 0, dec = 0, az = 0, alt = 0;
    vur::Precession(jd, 0, a.ra[std::size_t(body)], a.dec[std::size_t(body)], ra, dec);
    // The refraction setting is shared state outside this function. It is switched off because the
    // standard altitude compared against already includes refraction, and must be put back before
    // returning.
    const std::int16_t refraction = vur::RefractionInDLL();
    vur::UpdateRefractionInDLL(0);
    vur::Equa2Horiz(0, ra, dec, vur::SideralTime2(jd, site.Longitude), site, az, alt);
    vur::UpdateRefractionInDLL(refraction);
    return alt;
}

WindowEvents eventsFrom(std::int16_t body, double windowStart, const vur::ObserverSite &site, const DayPlaces &p,
                        double altitude, const BodyEphemeris &ephemeris)
{
    WindowEvents w;
    if (!p.ok) {
        w.status = -2;
        return w;
    }
    const double end = windowStart + 1.0;
    bool anyAbove = false;
    // A window that starts after 0 h UT runs into the next UT day, so both days are searched with
    // their own three places. Angles count from 0 h UT of day k.
    for (int k = 1; k <= 2; ++k) {
        const double day = p.firstDay + k;
        vur::DateRecord record;
        vur::JulianDay2Date(day, 0, record);
        const double ra[3] = {p.ra[k - 1], p.ra[k], p.ra[k + 1]};
        const double dec[3] = {p.dec[k - 1], p.dec[k], p.dec[k + 1]};
        double rise = 0, transit = 0, set = 0;
        const std::int16_t s = vur::RiseSetAtAltitude(site, record, ra, dec, crossedAltitude(body, p, k, altitude),
                                                      rise, transit, set);
        if (s == 1)
            anyAbove = true;
        auto keep = [&](double &slot, double angle) {
            if (std::isnan(angle))
                return;
            const double jd = day + angle / kTwoPi;
            // The window is half open, so an event at its end belongs to the next one. If both
            // days give an event inside the window, the earlier is kept; a negative slot means
            // still empty.
            if (jd >= windowStart && jd < end && (slot < 0 || jd < slot))
                slot = jd;
        };
        keep(w.transit, transit);
        keep(w.rise, rise);
        keep(w.set, set);
    }
    if (w.rise >= 0 && w.set >= 0) {
        w.status = 0;
    } else if (w.rise >= 0 || w.set >= 0) {
        w.status = 2;
    } else {
        // Neither crossing in the window: above or below all along, as the culmination says.
        const double h0 = crossedAltitude(body, p, 1, altitude);
        // With no crossing, the altitude at the transit decides for the whole window. If the
        // window holds no transit either, the search's own status 1 on either day decides.
        if (w.transit >= 0)
            w.status = altitudeAt(body, w.transit, site, ephemeris) > h0 ? 1 : -1;
        else
            w.status = anyAbove ? 1 : -1;
    }
    return w;
}

double dayAngle(double jd, double start) { return jd < 0 ? -1.0 : (jd - start) * kTwoPi; }

} // namespace

BodyEphemeris TheoryFileEphemeris(const std::string &theoryPath)
{
    std::shared_ptr<const vur::theory::TheoryData> data;
    // A file that cannot be loaded still gives a callable ephemeris, one that fails on each call,
    // so searches end with status -2.
    if (vur::theory::loadCached(theoryPath, data) != vur::theory::ReadStatus::Ok || !data)
        return [](double, BodyArrays &) { return false; };
    // Capturing the shared pointer by value keeps the theory data alive as long as any copy of the
    // function exists.
    return [data](double jd, BodyArrays &out) {
        std::int16_t error = 0;
        return vur::theory::ephemerisFromData(*data, 0.0, 0.0, -1, jd, 1, out.ra.data(), out.dec.data(),
                                              out.phase.data(), out.diameter.data(), out.magnitude.data(),
                                              out.distance.data(), error)
               == 0;
    };
}

WindowEvents BodyEventsInWindow(std::int16_t body, double windowStart, const vur::ObserverSite &site,
                                const BodyEphemeris &ephemeris, double altitude)
{
    // Guards the array indexing in placesFor; an invalid body gets the default result, status -1
    // without events.
    if (body < 0 || body > 9)
        return {};
    return eventsFrom(body, windowStart, site, placesFor(body, windowStart, ephemeris), altitude, ephemeris);
}

void ComputeBodyRiseSet(std::int16_t body, const vur::DateRecord &date, const vur::ObserverSite &site,
                        const BodyEphemeris &ephemeris, std::int16_t &status, double &rise, double &transit,
                        double &set)
{
    vur::DateRecord day = date;
    day.Hour = day.Minute = 0;
    day.Second = 0;
    const double start = vur::Date2JulianDay(day);
    const WindowEvents w = BodyEventsInWindow(body, start, site, ephemeris);
    status = w.status;
    auto angle = [start](double jd) { return jd < 0 ? -1000.0 : (jd - start) * kTwoPi; };
    rise = angle(w.rise);
    transit = angle(w.transit);
    set = angle(w.set);
}

SunTimes ComputeSunTimes(const vur::DateRecord &date, std::int16_t localTime, const vur::ObserverSite &site,
                         const BodyEphemeris &ephemeris)
{
    vur::DateRecord day = date;
    day.Hour = day.Minute = 0;
    day.Second = 0;
    // For legal time the window opens at local midnight: with TimeZone 2 it starts at 22 h UT of
    // the previous date. An event a quarter day later becomes pi/2, that is 6 h local.
    const double start = vur::Date2JulianDay(day) - (localTime == -1 ? site.TimeZone / 24.0 : 0.0);
    // The places are fetched once and serve all four searches, since these differ only in the
    // altitude crossed.
    const DayPlaces places = placesFor(0, start, ephemeris);
    SunTimes t;
    const WindowEvents sun = eventsFrom(0, start, site, places, std::numeric_limits<double>::quiet_NaN(), ephemeris);
    t.status = sun.status;
    t.rise = dayAngle(sun.rise, start);
    t.transit = dayAngle(sun.transit, start);
    t.set = dayAngle(sun.set, start);
    const struct {
        double depth;
        double *morning, *evening;
    } depths[] = {{-18.0, &t.astronomicalMorningStart, &t.astronomicalEveningEnd},
                  {-12.0, &t.nauticalMorningStart, &t.nauticalEveningEnd},
                  {-6.0, &t.civilMorningStart, &t.civilEveningEnd}};
    for (const auto &d : depths) {
        const WindowEvents w = eventsFrom(0, start, site, places, d.depth * kDegree, ephemeris);
        *d.morning = dayAngle(w.rise, start);
        *d.evening = dayAngle(w.set, start);
    }
    return t;
}

NightSun ComputeNightSun(double midnightJd, const vur::ObserverSite &site, const BodyEphemeris &ephemeris)
{
    // The window runs from local noon to local noon, which puts the evening set before the morning
    // rise.
    const double start = midnightJd - 0.5;
    const DayPlaces places = placesFor(0, start, ephemeris);
    NightSun n;
    const WindowEvents sun = eventsFrom(0, start, site, places, std::numeric_limits<double>::quiet_NaN(), ephemeris);
    auto fraction = [start](double jd) { return jd - start; };
    if (sun.status == 1 || (sun.status == 2 && sun.set < 0 && sun.rise < 0)) {
        n.status = 1;
        // With each limit at 1 the whole night lies before sunset, so it counts as day throughout.
        n.setFraction = n.duskFraction = n.dawnFraction = n.riseFraction = 1.0;
        return n;
    }
    if (sun.status == -1 || sun.status == -2) {
        n.status = sun.status;
        // Here the night spans the full window, from 0 to 1; darkness stays false and no Julian
        // day is filled in.
        n.setFraction = n.duskFraction = 0.0;
        n.dawnFraction = n.riseFraction = 1.0;
        return n;
    }
    // A set without a rise in the window (or the reverse) happens only on the days the polar
    // night begins or ends: the missing event is taken at the window's edge.
    n.status = 0;
    n.setJd = sun.set;
    n.riseJd = sun.rise;
    n.setFraction = sun.set >= 0 ? fraction(sun.set) : 0.0;
    n.riseFraction = sun.rise >= 0 ? fraction(sun.rise) : 1.0;
    const WindowEvents deep = eventsFrom(0, start, site, places, -18.0 * kDegree, ephemeris);
    // Darkness needs both crossings of -18 degrees in evening-to-morning order.
    if (deep.set >= 0 && deep.rise >= 0 && deep.set < deep.rise) {
        n.darkness = true;
        n.duskJd = deep.set;
        n.dawnJd = deep.rise;
        n.duskFraction = fraction(deep.set);
        n.dawnFraction = fraction(deep.rise);
    } else {
        // Without full darkness, dusk and dawn meet halfway between set and rise, leaving no dark
        // stretch: 0.25 and 0.75 give 0.5 for both.
        n.duskFraction = n.dawnFraction = n.setFraction + (n.riseFraction - n.setFraction) / 2.0;
    }
    return n;
}

double NightMidnightJulianDay(const vur::DateRecord &instant, const vur::ObserverSite &site)
{
    vur::DateRecord night;
    vur::GetNightDate(instant, site, night);
    // Local midnight in UT: with TimeZone 2 it falls two hours before 0 h UT of the morning's
    // date.
    return vur::Date2JulianDay(night) - site.TimeZone / 24.0;
}

} // namespace qor::planning
