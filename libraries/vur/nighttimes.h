#pragma once
// The night that contains an instant and the Sun's rise, transit and set for it: what the
// visibility graphs, the Moon-phase calendar and the polar clock start their hours from.
//
// A night runs from local noon to the next local noon and is named by the local date of
// its morning (the date of the local midnight inside it). Times of day are angles of the
// Sun's hour circle (2 pi = 24 hours), in UT, or in the site's legal time when asked.
#include <cstdint>
#include <functional>

#include "vur/vurtypes.h"

namespace vur {

// The Sun's geocentric place at a UT Julian day: right ascension and declination (radians,
// J2000) and distance from the Earth (AU). False when it cannot be computed.
using SunPlaceAt = std::function<bool(double julianDay, double &ra, double &dec, double &distanceAU)>;

// The date of the night that contains `instant` (UT) at the site: the local date when the
// local time is before noon, else the next day, at 0 h. Returns 1.
std::int16_t GetNightDate(const DateRecord &instant, const ObserverSite &site, DateRecord &nightDate);

// The Sun's rise, transit and set for the night that contains the UT Julian day: RiseSet
// (Meeus, Astronomical Algorithms, 2nd ed., ch. 15; the Sun's upper limb on the refracted
// horizon, its centre at -0 deg 50') on
// the night's date, with the Sun's topocentric places at 0 h UT of that date and of the
// days before and after. Status: 0 rise, transit and set
// found; 1 the Sun stays up (transit only); -1 it stays down. localTime -1 gives the legal
// times of the site (the time zone added, wrapped once into 0..2 pi), any other value UT.
// Accuracy: within 5 s of PyEphem's times for the same definition up to 50 degrees of
// latitude (measured: see tests/vur/nighttimes_test.cpp).
void ComputeNightTimes(std::int16_t localTime, double julianDay, const ObserverSite &site, const SunPlaceAt &sun,
                       std::int16_t &status, double &rise, double &transit, double &set);

// The same with the Sun from a theory file (vur.b98 or vur.bdl, EphemerisBdLEquatorial,
// astrometric J2000). A file that cannot be read gives status -1.
void ComputeNightTimes(std::int16_t localTime, double julianDay, const ObserverSite &site, const char *theoryPath,
                       std::int16_t &status, double &rise, double &transit, double &set);

} // namespace vur
