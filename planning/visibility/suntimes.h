#pragma once
// Rise, transit, set and twilights of the Sun, the Moon and the planets for the visibility
// tools, as pure functions of a date, the site and an ephemeris of the ten bodies.
//
// Times of day are angles (2 pi = 24 h). Rise and set are the crossings of each body's
// standard altitude (vur::StandardRiseSetAltitude: the Sun's upper limb on the refracted
// horizon; the Moon's centre 34' below the horizon less its semi-diameter; the planets'
// centre at -0 deg 34'); a twilight limit is the crossing of a depth (-6, -12, -18 degrees)
// by the Sun's centre without refraction, found by the same search (Meeus, Astronomical
// Algorithms, 2nd ed., ch. 15). The transit is the upper culmination.
#include "vur/vurtypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace qor::planning {

// The ten bodies (0 Sun .. 8 Pluto, 9 Moon) at one instant: geocentric, astrometric J2000
// right ascension and declination (radians), illuminated fraction, apparent diameter
// (radians), magnitude and distance (AU).
struct BodyArrays {
    std::array<double, 10> ra{}, dec{}, phase{}, diameter{}, magnitude{}, distance{};
};
// The ten bodies at a UT Julian day; false when they cannot be computed.
using BodyEphemeris = std::function<bool(double julianDay, BodyArrays &out)>;
// The ephemeris of a theory file (vur.b98 or vur.bdl), read once; always J2000, whatever
// the chart's equinox, since every caller precesses to the instant itself.
BodyEphemeris TheoryFileEphemeris(const std::string &theoryPath);

// Events of one body within a 24-hour window, as UT Julian days; -1 when the event does not
// occur in the window. status: 0 rise and set both found; 1 the body stays above the
// crossed altitude all the window; -1 it stays below; 2 only one of rise and set found;
// -2 the ephemeris could not give the body's places.
struct WindowEvents {
    std::int16_t status = -1;
    double rise = -1.0, transit = -1.0, set = -1.0;
};
// The body's events in [windowStart, windowStart + 1) (UT Julian days). altitude: the
// crossed altitude in radians; NaN gives the body's standard altitude.
WindowEvents BodyEventsInWindow(std::int16_t body, double windowStart, const vur::ObserverSite &site,
                                const BodyEphemeris &ephemeris, double altitude = std::numeric_limits<double>::quiet_NaN());

// ComputeBodyRiseSet: one body (0..9) on the UT day of `date` (its time is ignored): the
// status and rise, transit and set as UT time angles; a missing event is -1000.
void ComputeBodyRiseSet(std::int16_t body, const vur::DateRecord &date, const vur::ObserverSite &site,
                        const BodyEphemeris &ephemeris, std::int16_t &status, double &rise, double &transit,
                        double &set);

// The nine Sun times of a calendar date. Status 0 when the Sun both rises and sets that
// day, 1 when it stays up, -1 when it stays down, 2 when only one of the two happens. A
// time that does not occur that day is -1; each twilight depth is given whenever the Sun
// crosses it, whatever the status.
struct SunTimes {
    std::int16_t status = -1;
    double rise = -1, transit = -1, set = -1;
    double astronomicalEveningEnd = -1, nauticalEveningEnd = -1, civilEveningEnd = -1;
    double astronomicalMorningStart = -1, nauticalMorningStart = -1, civilMorningStart = -1;
};
// ComputeSunTimes: the day is the local calendar date (localTime -1: the times are legal
// times of the site, 0 h to 24 h of that date) or the UT date (any other value: UT times).
SunTimes ComputeSunTimes(const vur::DateRecord &date, std::int16_t localTime, const vur::ObserverSite &site,
                         const BodyEphemeris &ephemeris);

// The Sun over one night (local noon to local noon about a local midnight): what the night
// graph and the planets' chart paint their sky band from. Fractions of the night, 0 at the
// first local noon, 1 at the next.
struct NightSun {
    std::int16_t status = -1;     // 0 the Sun sets and rises; -1 it stays down; 1 it stays up; -2 unknown
    double setFraction = 0, duskFraction = 0, dawnFraction = 1, riseFraction = 1;
    bool darkness = false;        // astronomical darkness: the Sun goes below -18 degrees
    double setJd = -1, riseJd = -1, duskJd = -1, dawnJd = -1; // UT Julian days, -1 none
};
// midnightJd: UT Julian day of the night's local midnight.
NightSun ComputeNightSun(double midnightJd, const vur::ObserverSite &site, const BodyEphemeris &ephemeris);

// The local date of the morning of the night that contains a UT instant (GetNightDate), at
// 0 h, and the UT Julian day of its local midnight.
double NightMidnightJulianDay(const vur::DateRecord &instant, const vur::ObserverSite &site);

} // namespace qor::planning
