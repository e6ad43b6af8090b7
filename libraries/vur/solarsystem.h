#pragma once
// The computation library's solar-system helpers beyond the Sun-Moon-planets places of
// vur.h: the ecliptic points of vur.sun, Moon phases and illumination, Jupiter's
// central meridians, the orbit view's heliocentric theory (P1901), orbits of asteroids
// and comets, rise/transit/set sampling and the places of planetary satellites.
// Conventions as in vur.h (radians, UT Julian days, 16-bit statuses, UI-text error
// numbers).
#include <cstdint>
#include <functional>
#include <string>

#include "vur/vurtypes.h"

namespace vur {

// Error numbers (UI-text numbers).
inline constexpr std::int16_t ErrSunFileMissing = 401;       // vur.sun cannot be opened or is damaged
inline constexpr std::int16_t ErrSatelliteTheory = 43;       // "Erreur lors du calcul des positions"

// ---------------------------------------------------------------- angles
// An angle in degrees brought into 0 <= value < 360 (value - 360 floor(value / 360)).
// A value already in that range comes back unchanged, so radians 0..2pi pass through.
double NormalizeAngle360(double degrees);

// ---------------------------------------------------------------- ecliptic points
inline constexpr int EclipticPointCount = 365;
// Reads vur.sun: 365 points of the mean ecliptic of J2000, ecliptic longitude
// i * 360/365 degrees (i = 0..364), latitude 0, as right ascension (0..2pi) and
// declination, radians, J2000 equator (obliquity IAU 2006, 84381.406"). The points are
// exact to float precision (0.02"). Returns 0, or -1 with error = 401 when the file is
// missing or damaged (the arrays are then not written).
std::int16_t GetEclipticData(const char *sunPath, float *ra, float *dec, std::int16_t &error);
// Writes vur.sun (through a temporary file renamed over the target). File layout,
// little-endian: "QORSUN01", uint32 point count 365, 365 pairs of float32 (ra, dec),
// uint64 FNV-1a checksum of every byte before it. Returns false with a message on failure.
bool WriteSunFile(const char *sunPath, std::string *error);

// ---------------------------------------------------------------- Moon
// Instants of the Moon's phases (Meeus, Astronomical Algorithms, 2nd ed., ch. 49, with
// the 14 planetary corrections). Each record is read as a date (its time fields are
// used too) and replaced by the UT instant (TD - Delta T of DeltaT()) of its own phase
// nearest to it (before or after): newMoon the new Moon, firstQuarter the first
// quarter, fullMoon the full Moon, lastQuarter the last quarter. Valid -4000..+6000 in
// the book's sense; within 20 s of TD of PyEphem's phases 1900-2100 (17 s found), so
// the UT instant carries Delta T's own uncertainty besides. Returns 0.
std::int16_t MoonPhasesMeeus(DateRecord &newMoon, DateRecord &firstQuarter, DateRecord &fullMoon,
                             DateRecord &lastQuarter);
// The same for one phase (0 new, 1 first quarter, 2 full, 3 last quarter): the Julian
// day TD of that phase nearest to the given Julian day.
double MoonPhaseNearest(double julianDay, int phase);

// Moon's illumination through a theory file (EphemerisBdLEquatorial, body 9, frame 1)
// at jd and jd + 0.0007: the illuminated percentage rounded to 0..100, positive while
// the Moon waxes (waxing = -1) and negative while it wanes (waxing 0); `percentage` is
// the unrounded value with the same sign. Returns -1000 when the theory fails, and
// then writes neither output. Accuracy that of the theory file (illuminated fraction
// better than 0.001).
std::int16_t GetMoonIllumination(const char *theoryPath, double julianDay, float &percentage, std::int16_t &waxing);
// Days since the last new Moon at the UT Julian day `now`: the month of `now` is
// sampled daily at 0 h (GetMoonIllumination), the day nearest 0 % goes to
// MoonPhasesMeeus, and when that new Moon falls after `now` one mean lunation
// (29.530588 days) is taken off. Accuracy: one minute after the month's new Moon;
// before it, the spread of real lunations about the mean (up to 0.3 day).
double ComputeMoonAge(const char *theoryPath, double now);
// Factor 0..1 of the Moon's light on the sky: 0 below the horizon, sqrt|fraction|
// above 30 degrees of altitude, ramped from 0.2 to 1 times that between 0 and 30 degrees.
double MoonLightFactor(double fraction, double altitude);
// Position angle of the Moon's bright limb: the direction of the Sun seen from the Moon's
// centre on the sky, counted from the north through the east (Meeus, Astronomical
// Algorithms, 2nd ed., eq. 48.5). Right ascensions and declinations in radians, the
// Moon's and the Sun's in one frame (both geocentric or both topocentric, J2000 or of
// date). Radians, 0 <= chi < 2 pi; exact as the formula (ERFA's eraPas gives the same).
double BrightLimbPositionAngle(double moonRa, double moonDe, double sunRa, double sunDe);
// The point `distance` radians from (ra, de) along the great circle of position angle
// `angle` (radians, from the north through the east); for drawing directions on a chart.
void PointAtPositionAngle(double ra, double de, double angle, double distance, double &raOut, double &deOut);

// ---------------------------------------------------------------- Jupiter
// Longitudes (degrees, 0 <= value < 360) of Jupiter's central meridian in System I
// and System II at a Julian day: the rotation rates 877.8169147 and 870.1869147
// degrees a day, corrected for Jupiter's equation of centre (5.55 sin M, M the mean
// anomaly of the 4332.897-day orbit) and for the Earth-Jupiter geometry of the
// synodic period (398.884 days: 5 cos C + 11 sin C - 1.25 cos M). Within 5 degrees
// (4.3 found) of the full method of Meeus, Astronomical Algorithms, 2nd ed., ch. 43,
// as PyEphem computes it, over 1990-2030.
double JupiterCentralMeridianI(double julianDay);
double JupiterCentralMeridianII(double julianDay);
// NormalizeAngle360(System II meridian - the Great Red Spot's System II longitude in
// degrees): 0 when the spot sits on the central meridian.
double GreatRedSpotOffset(double julianDay, double spotLongitude);

// ---------------------------------------------------------------- orbits
// Gaussian gravitational constant (AU^1.5 / day, Sun's mass only).
inline constexpr double GaussK = 0.01720209895;

// Kepler's equation E - e sin E = M for an ellipse (0 <= e < 1), M and E radians.
// Newton's method from Danby's starting value, bisection-guarded; |error| < 1e-14 rad
// for every e below 1 and every M.
double SolveKeplerEquation(double meanAnomaly, double eccentricity);

// Two-body motion on any conic (ellipse, parabola, hyperbola) from the perihelion
// distance q (AU, > 0), the eccentricity e (>= 0) and the time since perihelion
// (days): universal-variable form with Stumpff functions (Danby, Fundamentals of
// Celestial Mechanics, 2nd ed., 6.9; Goodyear 1965), so the result is continuous
// across e = 1. Outputs: the position in the orbit plane (AU; x toward perihelion, y
// along the motion at perihelion), the distance r (AU) and the true anomaly (radians,
// -pi..pi). Relative accuracy 1e-12 in r; Newton iterations guarded by bisection.
// Returns 0, -1 for q <= 0 or e < 0 (outputs then 0).
std::int16_t ConicPosition(double q, double e, double daysSincePerihelion, double &x, double &y, double &r,
                           double &trueAnomaly);

// The element block of an asteroid or comet record: nine doubles in this order.
// Angles in degrees, referred to the mean ecliptic and equinox of J2000.
struct OrbitalElements {
    double MeanAnomaly = 0.0;        // at Epoch, degrees (asteroids)
    double SemiMajorAxis = 0.0;      // AU (asteroids)
    double PerihelionDistance = 0.0; // AU (comets)
    double Eccentricity = 0.0;
    double ArgumentOfPerihelion = 0.0; // degrees
    double AscendingNode = 0.0;        // degrees
    double Inclination = 0.0;          // degrees
    double PerihelionTime = 0.0;       // Julian day TT (comets)
    double Epoch = 0.0;                // Julian day TT of MeanAnomaly
};
static_assert(sizeof(OrbitalElements) == 9 * sizeof(double), "element block of nine doubles");

// Heliocentric rectangular position (AU, mean ecliptic and equinox of J2000: x toward
// longitude 0, z toward the north ecliptic pole) and true anomaly nu (radians) of an
// asteroid or comet at a Julian day (taken as TT; the elements' own time scale).
// kind 1: asteroid, the orbit from a, e, M at Epoch (mean motion GaussK / a^1.5); an
// asteroid record with a <= 0 or e >= 1 is taken from q, e and T like a comet
// (q = a (1 - e) when q is not above 0). kind 0: comet, from q, e and T, any e.
// Pure two-body motion (no planetary perturbations): exact to 1e-12 AU for the
// elements given; the elements' osculation limits the real accuracy. References:
// Meeus, Astronomical Algorithms, 2nd ed., ch. 30, 33-35. Returns 0, -1 when the
// record describes no orbit (q and a not above 0, or e < 0): outputs then 0.
std::int16_t CometAsteroidEcliRect(std::int16_t kind, double julianDay, const OrbitalElements &elements, double &x,
                                   double &y, double &z, double &nu);

// The orbit plane's orientation (node and inclination) of a set of elements, for callers that
// place one object at several instants: the overload below gives the same results as the one
// above without recomputing it.
struct OrbitOrientation {
    double CosNode = 1.0, SinNode = 0.0, CosInclination = 1.0, SinInclination = 0.0;
};
OrbitOrientation OrientationOf(const OrbitalElements &elements);
std::int16_t CometAsteroidEcliRect(std::int16_t kind, double julianDay, const OrbitalElements &elements,
                                   const OrbitOrientation &orientation, double &x, double &y, double &z, double &nu);

// ---------------------------------------------------------------- orbit view theory (P1901)
// Day count origin of HelioCoordinatesP1901: days = Julian day - 2415384.5 (1901 Jan 1.0).
inline constexpr double P1901Origin = 2415384.5;
// Prepares HelioCoordinatesP1901. The fast form of VSOP87 is the Chebyshev fit of
// a theory file (theoryfile.h: within 0.01" and 1e-7 AU of the full series); without a path the
// file the library read last (vur.b98 or vur.bdl, read by every chart computation)
// is used. Cheap when the file is unchanged. Returns 0, or -1 when no file could be
// read: HelioCoordinatesP1901 then evaluates the full VSOP87 series (libnova, about
// 90 microseconds a call instead of 0.2).
std::int16_t InitP1901();
std::int16_t InitP1901(const char *theoryPath);
// Heliocentric ecliptic coordinates, mean ecliptic and equinox of J2000 (VSOP87's
// FK5-corrected frame), of body 0 Sun (all 0), 1 Mercury, 2 Venus, 3 Earth, 4 Mars,
// 5 Jupiter, 6 Saturn, 7 Uranus, 8 Neptune, 9 Pluto, at days = Julian day (TT) -
// 2415384.5. Outputs: latitude and longitude (radians, longitude 0..2pi) and the
// distance from the Sun (AU). Mercury to Neptune: VSOP87 (Bretagnon & Francou 1988),
// below 1" from the full series 1900-2100 and a few arcseconds over 1800-2200, fast
// inside the file's range, full series outside. Pluto: Meeus, Astronomical
// Algorithms, 2nd ed., ch. 37 from 1885 to 2099 (0.5" against DE200 in the book's
// tests), outside that range a Keplerian orbit from mean elements (Standish, JPL,
// 1800-2050 fit: about 1 arcminute near those years, growing with the distance from
// them). Returns 0, -1 for a body outside 0..9 (outputs 0).
std::int16_t HelioCoordinatesP1901(std::int16_t body, double days, double &latitude, double &longitude,
                                   double &radius);

// ---------------------------------------------------------------- rise, transit, set
// One horizontal sample of a body: azimuth from the north through the east (radians,
// 0..2pi) and altitude (radians) at a UT Julian day.
using HorizontalSampler = std::function<void(double julianDay, double &azimuth, double &altitude)>;

// Rise, transit and set found by sampling over the 24 hours from t0 (UT Julian day):
// hourly samples 0..24, then 61 minute samples in the hour of each event, the
// crossing interpolated linearly between two minutes (threshold altitude 0 for every
// body). Only the first rise, set and transit of the 24 hours are reported. The
// transit is the upper culmination: the azimuth passing south (pi, increasing) or
// north (0, decreasing), whichever comes first; a lower culmination is not a transit.
// Status 0: a rise or a set was found; 1: neither and the body was above the horizon
// at some whole hour 0..23; -1: neither and never above. Times are UT Julian days, -1
// when not found. Accuracy: the sampler's own plus the interpolation (under one
// second for the Sun, Moon and planets). Returns the status.
std::int16_t SampleRiseTransitSet(double t0, const HorizontalSampler &sample, double &rise, double &transit,
                                  double &set);

// Topocentric, refracted horizontal place of body 0..9 at a UT Julian day: the place
// from a theory file (EphemerisBdLEquatorial; frame 1 astrometric J2000, 0 apparent of
// date), Parallax at the local apparent sidereal time (SideralTime2), the J2000 place
// precessed to the date (frame 1 only: a place of date is not precessed again),
// Equa2Horiz with refraction on (the library's switch is restored afterwards).
// Outputs: azimuth from the north through the east and altitude, radians. Accuracy
// that of the theory file plus the refraction model (about 1' at the horizon).
// Returns 0, or -1 (altitude -pi/2) when the file or the date fails.
std::int16_t GetBodyTopocentricAltAz(std::int16_t body, const char *theoryPath, std::int16_t frame, double julianDay,
                                     const ObserverSite &site, double &azimuth, double &altitude);

// The same for body 0..9 (vur.h numbering) through a theory file, for the calendar day
// of `julianDay` read as local time at the site (the 24 hours start at that date and
// time less the site's time zone). Each sample as GetBodyTopocentricAltAz, with the
// file read once, the precession matrix of mid-period (0.07" from each sample's own)
// and the local sidereal time of the start advanced at the sidereal rate; about 0.3 ms
// a body-day. Accuracy against PyEphem with the same definition (centre, horizon 0,
// refraction at 10 C and 1013 hPa), at latitudes +48, -34 and +65 degrees: Sun 30 s
// (13 s found), Moon and planets 1 min (37 s found). The theory file's range bounds
// the dates (a failed sample counts as altitude -pi/2, azimuth 0).
// Returns the status as above.
std::int16_t SampleRiseTransitSet(std::int16_t body, double julianDay, const char *theoryPath, std::int16_t frame,
                                  const ObserverSite &site, std::int16_t &status, double &rise, double &transit,
                                  double &set);

// ---------------------------------------------------------------- planetary satellites
// Satellite counts of SatellitePositionsIMCCE by planet code.
inline constexpr int SatelliteCount[4] = {2, 4, 8, 5};
// Years (UT calendar) over which SatellitePositionsIMCCE is used for the four planets:
// the years of the planetary theory file vur.b98. Checked against PyEphem's IMCCE-based
// tables over 1999-2039 (every satellite within 1.5", Hyperion 5", Iapetus 2.5"); the
// other years are the same analytical series taken further from the observations they
// were fitted to (no reference at hand checks them there).
inline constexpr int SatelliteTheoryFirstYear = 1800;
inline constexpr int SatelliteTheoryLastYear = 2200;
inline constexpr bool SatelliteTheoryCovers(int year)
{
    return year >= SatelliteTheoryFirstYear && year <= SatelliteTheoryLastYear;
}
// Offsets of a planet's satellites from the planet's centre at a UT instant, as seen
// from the Earth's centre: right ascension offset (alpha_satellite - alpha_planet,
// arcseconds of right ascension, not multiplied by cos delta) and declination offset
// (arcseconds), astrometric J2000 (both bodies at the planet's light-time instant).
// planetCode 0 Mars (Phobos, Deimos), 1 Jupiter (Io, Europa, Ganymede, Callisto),
// 2 Saturn (Mimas, Enceladus, Tethys, Dione, Rhea, Titan, Hyperion, Iapetus),
// 3 Uranus (Miranda, Ariel, Umbriel, Titania, Oberon); the arrays hold at least
// SatelliteCount[planetCode] entries. The planet from VSOP87 (libnova, full series).
// Theories: Jupiter Meeus, Astronomical Algorithms, 2nd ed., ch. 44 (full, E5 of
// Lieske); Saturn Meeus ch. 46; Uranus GUST86 (Laskar & Jacobson 1987); Mars
// precessing ellipses on the Laplace planes (Sinclair 1989). Largest differences from
// PyEphem's IMCCE-based places over 2000-2020, as angles on the sky: Io, Europa,
// Ganymede 0.5", Callisto 1.5"; Mimas to Titan 0.5", Iapetus 1.2", Hyperion 2.4";
// Phobos, Deimos 0.6"; Uranian satellites 0.5" in direction (PyEphem puts them 7% too
// far out). Returns 1, or 0 with error = 43 for a planet code outside 0..3.
std::int16_t SatellitePositionsIMCCE(const DateRecord &date, std::int16_t planetCode, double *raOffsets,
                                     double *decOffsets, std::int16_t &error);

} // namespace vur
