#pragma once
// The computation library's flat interface: conversions, time, coordinates, the chart
// projection and the Sun, Moon and planets.
//
// Conventions shared by every function here:
// - Angles are radians (right ascension, declination, azimuth, altitude, field sizes,
//   rotation, sidereal time) unless a comment says degrees or hours.
// - Instants are DateRecord records (UT) or Julian days (UT unless said otherwise).
// - Statuses are 16-bit, negative on failure; an error number returned beside them is
//   the number of a UI text that the caller shows.
// - Sexagesimal parts are 16-bit integers; seconds are doubles.
// Calls come from one thread at a time (the library keeps its refraction switch and a
// cache of the last theory file read).
#include <cstddef>
#include <cstdint>

#include "vur/vurtypes.h"

namespace vur {

// Error numbers (UI-text numbers) returned by the theory-file functions.
inline constexpr std::int16_t ErrTheoryFileMissing = 379; // cannot be opened
inline constexpr std::int16_t ErrTheoryFileDamaged = 380; // bad header, size or checksum
inline constexpr std::int16_t ErrTheoryDateRange = 381;   // instant outside the file's range

// Bodies of EphemerisBdLEquatorial, indexes into its ten-element arrays.
enum Body : std::int16_t {
    Sun = 0, Mercury = 1, Venus = 2, Mars = 3, Jupiter = 4, Saturn = 5,
    Uranus = 6, Neptune = 7, Pluto = 8, Moon = 9
};
inline constexpr int BodyCount = 10;

// Records of the sexagesimal splitters.
#pragma pack(push, 4)
struct RADetails {
    double Angle = 0.0;        // in: radians, any value (brought into 0..2pi)
    std::int16_t Hours = 0;    // out: 0..23
    std::int16_t Minutes = 0;  // out: 0..59
    std::int16_t Seconds = 0;  // out: whole seconds 0..59, rounding carried
};
struct DEDetails {
    double Angle = 0.0;        // in: radians
    std::int16_t Sign = 0;     // out: 1 when the angle is negative and Degrees is 0
    std::int16_t Degrees = 0;  // out: signed degrees
    std::int16_t Minutes = 0;  // out: 0..59
    std::int16_t Seconds = 0;  // out: whole seconds 0..59, rounding carried
};
// The record of ComputeObjectCoordinates. 52 bytes.
struct ChartPointRecord {
    float X = 0.0f;            // in: chart plane point with both signs reversed
    float Y = 0.0f;            //     (X = -x, Y = -y of Equa2XY), as the picking passes it
    float CentreRA = 0.0f;     // in: radians, J2000
    float CentreDE = 0.0f;     // in: radians
    float Field = 0.0f;        // in: larger field side, radians
    float Rotation = 0.0f;     // in: radians
    std::int16_t Mirror = 0;   // in: bit 1 horizontal, bit 2 vertical
    std::int16_t padding_ = 0;
    float RightAscension = 0.0f; // out: radians, J2000, 0..2pi
    float Declination = 0.0f;    // out: radians
    std::int16_t RaHours = 0, RaMinutes = 0, RaSeconds = 0;         // out, as ComputeRADetailsLp
    std::int16_t DeDegrees = 0, DeMinutes = 0, DeSeconds = 0, DeSign = 0; // out, as ComputeDEDetailsLp
};
#pragma pack(pop)
static_assert(sizeof(RADetails) == 16 && sizeof(DEDetails) == 16, "details records");
static_assert(sizeof(ChartPointRecord) == 52 && offsetof(ChartPointRecord, RightAscension) == 28,
              "ChartPointRecord layout");

// ---------------------------------------------------------------- conversions
// Degrees to radians and back (full double precision pi).
double D2R(double degrees);
double R2D(double radians);
// Hours, minutes, seconds of time to radians: (h + m/60 + s/3600) * 15 degrees.
double Hms2R(std::int16_t hours, std::int16_t minutes, double seconds);
// Degrees, minutes, seconds of arc to radians. The result is negative when
// `negative` is non-zero or `degrees` < 0 (so "-0 12 30" is expressed by the flag).
double Dms2R(std::int16_t negative, std::int16_t degrees, std::int16_t minutes, double seconds);
// Radians to hours, minutes and seconds with fraction; the angle is first brought into
// 0 <= a < 2pi. No rounding. Returns 0.
std::int16_t R2Hms(double radians, std::int16_t &hours, std::int16_t &minutes, double &seconds);
// Radians to degrees, minutes and seconds with fraction, no rounding. Mode 0: the
// degrees carry the sign, the result (negative flag) is 1 only for a negative angle
// whose degrees are 0 (-0 deg 10 min). Mode 1: unsigned parts, the flag is 1 for any
// negative angle. Returns the flag.
std::int16_t R2Dms(double radians, std::int16_t mode, std::int16_t &degrees, std::int16_t &minutes,
                   double &seconds);
// The same split of an angle given in degrees. Returns the negative flag.
std::int16_t D2Dms(double degreesIn, std::int16_t mode, std::int16_t &degrees, std::int16_t &minutes,
                   double &seconds);
// Nearest whole number, halves to the even one (2.5 -> 2, 3.5 -> 4).
double NearestInt(double value);
// Whole hours, minutes, seconds of a right ascension, 59.5 s carried into the minute,
// 60 min into the hour and 24 h wrapped to 0. Returns 0.
std::int16_t ComputeRADetailsLp(RADetails &details);
// Signed whole degrees, minutes, seconds of an angle with the same carries (no clamp:
// fields up to 200 degrees use it too); the sign flag marks a negative angle whose
// degrees are 0 ("-0 deg 30 min"). Returns 0.
std::int16_t ComputeDEDetailsLp(DEDetails &details);

// ---------------------------------------------------------------- star look-ups
// Place of the SAO star (see findsearch.h: the place the last chart computation gives it).
// Returns 0, -1 when the number is not there, -2 when the file cannot be read.
std::int16_t SearchSaoNum(std::int32_t saoNumber, double &ra, double &dec);
// The same by name: "SAO n", a proper name (as the star details hold it, any letter case),
// a Bayer designation ("alpha UMi", "alf UMi", "alp2 Cen") or a Flamsteed one ("61 Cyg"),
// the constellation by its abbreviation. The SAO number is returned too.
std::int16_t SearchSaoName(const char *name, double &ra, double &dec, std::int32_t &saoNumber);

// ---------------------------------------------------------------- time
// Julian day of a calendar date and time: Gregorian calendar from 15 October 1582,
// Julian before (Meeus, Astronomical Algorithms, 2nd ed., ch. 7). Out-of-range
// fields (hour 25, day 0, second 61) are taken arithmetically.
double Date2JulianDay(const DateRecord &date);
// Calendar date of a Julian day (inverse of Date2JulianDay). Mode 1 fills the time of
// day too (seconds rounded to the millisecond, so never 60); any other mode leaves the
// time fields at 0. Returns 0, or -1 for a Julian day below 0.
std::int16_t JulianDay2Date(double julianDay, std::int16_t mode, DateRecord &date);
// 365 or 366 (Julian leap rule before 1583, Gregorian after).
std::int16_t DaysInYear(std::int16_t year);
// Days of the month (1..12) in the year; 0 for a month outside 1..12.
std::int16_t DaysInMonth(std::int16_t month, std::int16_t year);
// True when day/month/year is a day of the calendar Date2JulianDay reads: the day within
// DaysInMonth (29 February in every fourth year before 1583), and none of 5 to 14 October
// 1582, which the Gregorian reform skipped (4 October, Julian, was followed by 15 October).
// Every date the user types is held to this one rule, so that a date kept is the date the
// Julian day gives back.
bool IsCalendarDate(int day, int month, int year);
// Converts between legal time and UT: direction 1 reads `legal` and writes
// `ut` = legal - zone hours; direction 0 reads `ut` and writes `legal` = ut + zone.
// The two records may be the same object. `flag` is accepted for compatibility and
// changes nothing. Returns 0.
std::int16_t Legal2UT(DateRecord &legal, DateRecord &ut, double zoneHours, std::int16_t direction,
                      std::int16_t flag);
// Local apparent sidereal time (radians, 0..2pi) of a UT instant at the site:
// Greenwich apparent sidereal time IAU 2006/2000A (ERFA eraGst06a: the Earth rotation angle
// less the equation of the origins, the latter from NutationAt; UT1 taken as UT,
// TT = UT + Delta T) minus the west longitude. Within 0.07 mas (5 microseconds of time) of
// eraGst06a over 1800-2200; better than 0.001 s of time.
double SideralTime(const DateRecord &date, const ObserverSite &site);
// The same from a Julian day (UT) and a west longitude (radians).
double SideralTime2(double julianDay, double westLongitude);
// The same for callers holding the date's PrecessionMatrix (toDate): identical results, the
// matrix is not needed.
double SideralTime2(double julianDay, double westLongitude, const double toDate[3][3]);
// The local apparent sidereal time for placing the site in space (the parallax of near
// bodies), where a milliarcsecond is a few 1e-12 AU of the site's position: Greenwich apparent
// sidereal time with the IAU 2000B nutation (ERFA eraGst00b, UT1 taken as UT) minus the west
// longitude. Within 5 mas of SideralTime2 from 1995 to 2050, 25 mas over 1800-2200; about
// twenty times cheaper, for callers that need it at many instants (trajectories).
double SideralTimeForSite(double julianDay, double westLongitude);
// Delta T = TT - UT in seconds for a Julian day (UT): Espenak & Meeus polynomials
// (NASA, 2006) up to 2005, IERS values 2005-2025, then a smooth extrapolation.
double DeltaT(double julianDay);

// ---------------------------------------------------------------- coordinates
// Nutation of the true equator and equinox at a TT Julian day: dpsi in longitude and deps in
// obliquity (radians), IAU 2000A with the IAU 2006 adjustments (ERFA eraNut06a), and the
// equation of the origins eo (radians; the Earth rotation angle less the Greenwich apparent
// sidereal time, as eraGst06 forms it from eraPnm06a and the CIO locator eraS06). Read from
// the full series at every whole day of TT (JD 2451545.0 + k; a day's value: the terms under
// 60 days summed there, the others read from every eighth day, within 4.2 microarcseconds of
// the series) by six-point Lagrange interpolation over the days k-2 .. k+3 around tt: within
// 0.07 mas of eraNut06a in dpsi, 0.03 mas in deps and 0.07 mas of eraGst06a's equation of
// the origins over 1800-2200 (measured every 0.0913 day: 0.063, 0.031 and 0.059 mas at
// worst). The grid's values
// are kept per thread (the last 512 days asked), so that instants near one another (a
// table's rows, a track's points, a graph's samples, every body of an instant) cost the
// series once per day instead of once per instant; a value never depends on what was
// asked before it.
void NutationAt(double tt, double &dpsi, double &deps, double &eo);
// The same dpsi and deps without the equation of the origins (the same numbers as NutationAt's,
// for callers that only rotate between frames, at less cost for a new day).
void NutationAnglesAt(double tt, double &dpsi, double &deps);
// Rotation between the J2000 frame of the catalogues (ICRS) and the true equator and
// equinox of a date: frame bias, IAU 2006 precession and IAU 2000A nutation
// (eraPnm06a's construction, the nutation from NutationAt: within 0.07 mas of eraPnm06a over
// 1800-2200). direction -1 takes (ra, dec) of the date to J2000; any other value
// takes J2000 to the date. julianDay is UT. Exact inverse of itself. Returns 0.
std::int16_t Precession(double julianDay, std::int16_t direction, double ra, double dec,
                        double &raOut, double &decOut);
// The matrix of Precession (J2000 -> date: v_date = m * v_j2000), for bulk use.
void PrecessionMatrix(double julianDay, double m[3][3]);
// Equatorial (of date) to horizontal. azimuthOrigin 0: azimuth from the north through
// the east; any other value: from the south through the west. With the refraction
// switch on, the altitude is the apparent (refracted) one. Returns 0.
std::int16_t Equa2Horiz(std::int16_t azimuthOrigin, double ra, double dec, double siderealTime,
                        const ObserverSite &site, double &azimuth, double &altitude);
// Inverse of Equa2Horiz with the azimuth from the north; the refraction (when on) is
// removed exactly (the forward formula inverted by iteration). ra in 0..2pi.
std::int16_t Horiz2Equa(double azimuth, double altitude, double siderealTime, const ObserverSite &site,
                        double &ra, double &dec);
// Sets the refraction switch used by Equa2Horiz and Horiz2Equa (non-zero = on). The
// refraction is the chart's own (refraction.h: Saemundsson near the horizon, ERFA above 20
// degrees, faded out from -1 to -3 degrees) for 10 C and the standard pressure at the
// site's height.
void UpdateRefractionInDLL(std::int16_t on);
std::int16_t RefractionInDLL();
// Geocentric to topocentric right ascension and declination for a body at
// `distanceAU` (rigorous vector difference, site on the WGS84 ellipsoid). Returns 0,
// -1 for a distance not above 0 (the position is then copied unchanged).
std::int16_t Parallax(const ObserverSite &site, double distanceAU, double siderealTime, double ra,
                      double dec, double &raOut, double &decOut);
// The two halves of Parallax, for many bodies seen from one site at one instant: the site's
// geocentric position (AU, equator of date, x towards the equinox) at a local sidereal time
// (returns 0, -1 when the site has no such position), then the topocentric place of a body at
// distanceAU from the Earth's centre (same results as Parallax).
std::int16_t ParallaxObserver(const ObserverSite &site, double siderealTime, double observer[3]);
std::int16_t ParallaxFromObserver(const double observer[3], double distanceAU, double ra, double dec,
                                  double &raOut, double &decOut);
// Angular separation of two positions (radians, 0..pi), exact at every distance.
double AngularDistance(double ra1, double dec1, double ra2, double dec2);

// ---------------------------------------------------------------- projection
// Chart-plane position of a J2000 point: stereographic projection about the centre,
// north up and east to the left, scaled so that the larger field side spans -1..1,
// then turned by `rotation` (counter-clockwise) and mirrored (bit 1: x = -x, bit 2:
// y = -y). Works for fields up to 200 degrees and any centre, poles included.
// Returns 0, or -1 for the point opposite the centre (x, y then 1e6).
std::int16_t Equa2XY(double ra, double dec, double centreRA, double centreDE, double field,
                     double rotation, std::int16_t mirror, double &x, double &y);
// Exact inverse of Equa2XY for the point (-record.X, -record.Y); also fills the
// sexagesimal parts. Returns 0, -1 for a field not above 0.
std::int16_t ComputeObjectCoordinates(ChartPointRecord &record);

// ---------------------------------------------------------------- Sun, Moon, planets
// Geocentric positions of the Sun, Moon and planets from a theory file (vur.b98 or
// vur.bdl: Chebyshev fits of VSOP87 and ELP2000-82B, see theoryfile.h).
// theory: 0 = vur.bdl, other = vur.b98 (only a label: the file decides). firstJd and
// lastJd: the caller's idea of the range (checked against the file's). body -1 = all
// ten, else 0..9. julianDay: UT. frame 1: astrometric J2000 (light time; no aberration,
// so the bodies sit right among the catalogue stars); 0: apparent place of date (light
// time, deflection, annual aberration, precession-nutation). Outputs, arrays of ten:
// right ascension, declination (radians), illuminated fraction 0..1, apparent
// equatorial diameter (radians), visual magnitude, distance from the Earth (AU).
// Returns 0, or -1 with `error` = 379, 380 or 381.
std::int16_t EphemerisBdLEquatorial(std::int16_t theory, double firstJd, double lastJd, std::int16_t body,
                                    double julianDay, const char *theoryPath, std::int16_t frame,
                                    double *ra, double *dec, double *phase, double *diameter,
                                    double *magnitude, double *distance, std::int16_t &error);
// First and last Julian day covered by a theory file. Returns 0, or -1 with `error`
// = 379 (missing) or 380 (damaged).
std::int16_t GetSLP98Boundaries(const char *theoryPath, double &firstJd, double &lastJd,
                                std::int16_t &error);

} // namespace vur
