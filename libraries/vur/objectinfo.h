#pragma once
// Look-ups and conversions behind the object information: high-precision sexagesimal
// splits, constellation and Greek-letter names, luminosity classes, the Hipparcos and
// NGC/IC details, rise/transit/set of a fixed or slowly moving object, and the SAO
// magnitude histogram of the last chart.
//
// Texts come back in caller-supplied 8-bit buffers (Windows-1252), NUL-terminated and
// NUL-padded to the stated size. Statuses are 16-bit, 0 on success; an error number
// beside them is a UI-text number.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vur/vurtypes.h"

namespace vur {

#pragma pack(push, 4)
// High-precision right ascension: the seconds keep their fraction.
struct RADetailsHp {
    double RA = 0.0;          // in: radians, any value (brought into 0..2pi)
    std::int16_t Hours = 0;   // out: 0..23
    std::int16_t Minutes = 0; // out: 0..59
    double Seconds = 0.0;     // out: 0 <= s < 60 after rounding to the asked decimals
};
// High-precision declination: note the field order (seconds first).
struct DEDetailsHp {
    double Seconds = 0.0;     // out
    double DE = 0.0;          // in: radians
    std::int16_t Sign = 0;    // out: 1 for a negative angle (after rounding)
    std::int16_t Degrees = 0; // out: without sign
    std::int16_t Minutes = 0; // out
};
#pragma pack(pop)
static_assert(offsetof(RADetailsHp, Seconds) == 12 && offsetof(DEDetailsHp, Sign) == 16
                  && offsetof(DEDetailsHp, Minutes) == 20,
              "details layouts");

// Splits a right ascension into hours, minutes and seconds, the seconds rounded to
// `decimals` places (0..9, halves away from zero) with the carry into the minutes and
// hours done and 24 h wrapped to 0. Returns 0.
std::int32_t ComputeRADetailsHp(RADetailsHp &details, std::int16_t decimals = 7);
// The same for a declination or any signed angle: unsigned degrees, minutes, seconds
// rounded to `decimals` places with the carries, and the sign flag. Returns 0.
std::int32_t ComputeDEDetailsHp(DEDetailsHp &details, std::int16_t decimals = 7);

// The four names of constellation `code` (0..87, the order of the chart's table): Latin
// name, the genitive written after a Bayer letter or a Flamsteed number, the common
// name (French, or the Latin name when `english` is non-zero), the abbreviation; 32-byte
// buffers (null pointers are skipped). Returns 0, or -1 for a code outside 0..87 (the
// buffers are then emptied).
std::int16_t ConstellationName(std::int16_t code, std::int16_t english, char *latin, char *genitive,
                               char *common, char *abbreviation);
// Name of Greek letter `letter` (1 alpha .. 24 omega) in a 32-byte buffer. Returns 0, or
// -1 (empty buffer) outside 1..24.
std::int16_t GreekId(std::int16_t letter, char *buffer);
// Text of a luminosity code (0 Ia, 1 Iab, 2 Ib, 3 II, 4 III, 5 IV, 6 V, 7 VI: the MK
// classes) in a 32-byte buffer. Returns 0, or -1 (empty buffer) for another code.
std::int16_t Luminosity(std::int16_t code, char *buffer);

// Rise, transit and set of an object on one UT day (Meeus, Astronomical Algorithms, 2nd
// ed., ch. 15: interpolation over three days and three correction passes), for the
// standard altitude of the body (StandardRiseSetAltitude). body: 0 Sun, 1..8 planets,
// 9 Moon, -1 any other object. day: the day at 0 h UT. ra, dec: J2000 positions
// (radians) at 0 h UT of the day before, the day and the day after; they are precessed
// to the mean equator of the day inside (IAU 2006) and compared with Greenwich mean
// sidereal time. Outputs: UT times as angles (2pi = 24 h) in 0..2pi; the transit is the
// upper culmination. Status 0: rise, transit and set found; 1: stays above (transit
// only); -1: stays below (nothing). Accuracy: about 10 s of time for stars away from
// the poles; the day's times may fall on the next or previous day near 0 h (the caller
// formats them).
std::int16_t RiseSet(std::int16_t body, const ObserverSite &site, const DateRecord &day,
                     const double ra[3], const double dec[3], double &rise, double &transit,
                     double &set);
// The same search for the crossings of any geometric altitude h0 (radians) by the
// object's centre: the Sun's twilight depths (-18, -12, -6 degrees), the Moon's horizon
// less its semi-diameter. Status as RiseSet's, the altitude h0 taking the horizon's place,
// but the transit is given whatever the status, a rise or set that is not reached is NaN
// (also on the grazing days when only one of them happens, or both near a culmination),
// and the times are not wrapped: a time below 0 or from 2pi on is an event of the day
// before or after (callers keep the events of their own window).
std::int16_t RiseSetAtAltitude(const ObserverSite &site, const DateRecord &day, const double ra[3],
                               const double dec[3], double h0, double &rise, double &transit, double &set);
// The altitude (radians) at which RiseSet finds a body rising or setting: the Sun's
// upper limb on the refracted horizon, -0 deg 50'; every other body's centre, -0 deg 34'
// (the Moon's callers take its semi-diameter off themselves).
double StandardRiseSetAltitude(std::int16_t body);

// Counts the SAO stars standing above `minimumAltitude` (degrees, geometric, no
// refraction) at the site and instant of the last chart computation into 136 bins by
// magnitude: bin i (1-based, bins[i - 1]) holds -1.7 + 0.1 (i - 1) < m <= -1.7 + 0.1 i,
// bin 1 also every brighter star; fainter stars than bin 136 are not counted.
// `azimuthOrigin` is accepted for the callers and changes nothing. Returns 0, or -1
// with `error` set when no chart was computed or the star file cannot be read.
std::int16_t MagHistogramSAO(std::int16_t azimuthOrigin, double minimumAltitude, std::int32_t *bins,
                             std::int32_t &error);

// The Hipparcos details of star `hip` from vur.hpd (the library's data folder).
// Missing values: errors and fit -1000, proper motions -10000, their errors -1, Tycho
// magnitudes and their errors -1000 and -1, variability and magnitude source 0, HD -1,
// empty texts. `proxy`: 0 none, 1 another Hipparcos star within 10". ra and dec are
// not needed (the number decides). Returns 0, or -1 with `error` (6143: data file
// missing, 6155: unknown number).
std::int16_t InfoHipparcos(std::int32_t hip, float ra, float dec, std::int32_t &reserved1,
                           std::int16_t &proxy, std::int32_t &reserved2, std::int32_t &reserved3,
                           float &raError, float &decError, float &pmRA, float &pmDE,
                           float &pmRAError, float &pmDEError, float &fit, float &vJohnson,
                           float &vTycho, float &bTycho, float &bTychoError, float &vTychoError,
                           std::int16_t &variability, std::int16_t &magnitudeSource,
                           float &parallax, float &parallaxError, std::int32_t &hd,
                           char *bonner, char *spectral, std::int32_t &error);

// The NGC/IC object of vur.ngc nearest to (ra, dec) within 1', with its vur.ngd
// details. Outputs: Messier number (0 none), UGC number (0 none), constellation code
// (-1 unknown), major and minor sizes in arcminutes (0 none), inclination (-1: not
// known here), a 21-byte description (empty here). Returns 0, or -1 with `error` 255
// (no object within 1') or 106 (data file missing).
std::int16_t InfoDeepSky(float ra, float dec, std::int16_t &messier, std::int16_t &ugc,
                         std::int16_t &constellation, float &major, float &minor,
                         std::int16_t &inclination, char *description, std::int32_t &error);
// The RNGC/IC record of an object: texts in Windows-1252 without their NUL, missing
// values as the record of InfoRngcic gives them (-1000, 0, -1, empty).
struct RngcIcRecord {
    std::int16_t type = 0, messier = 0, inDreyer = 0, precisePosition = 0, constellation = -1;
    float vMagnitude = -1000.0f, bMagnitude = -1000.0f, bv = -1000.0f, surfaceBrightness = -1000.0f;
    float major = 0.0f, minor = 0.0f;                    // arcminutes
    std::int16_t inclination = -1;                       // degrees
    float redshift = -1000.0f, redshiftDistance = -1000.0f, metricDistance = -1000.0f; // Mpc
    std::int16_t moreDistances = 0;
    std::string description;                             // at most 8 characters
    std::int32_t pgc = 0;
    std::int16_t lastSlot = -1;
    std::string identifications[11];                     // at most 32 characters each
    std::string otherDesignation;                        // at most 11
    std::string discoverer;                              // at most 15
    std::int16_t year = 0, month = 0, day = 0, aperture = 0, instrument = 0, observation = 0;
    std::string herschel;                                // at most 23
};

// The RNGC/IC record of the vur.ngc object nearest to (ra, dec) within 1' (the same
// index as InfoDeepSky; `mode` is accepted and changes nothing), with its vur.ngd and
// vur.ngx details: type, Messier number, Dreyer flag (an NGC/IC entry), constellation,
// V and B magnitudes and B-V (of the catalogue that gives both), surface brightness,
// sizes, position angle (given as the inclination), redshift, catalogue distance
// (metricDistance, Mpc; moreDistances 1 when known, the chart's distance list then
// holds it), PGC number and identifications in other catalogues. The public lists give
// no description, same-object designation, discovery data or Herschel designation: they
// read as missing. Returns 0, or -1 with `error` 255 (nothing within 1') or 106.
std::int16_t InfoRngcic(float ra, float dec, std::int16_t mode, RngcIcRecord &record, std::int32_t &error);

// The same record in the library's flat form. Buffers: description 9, identifications
// 363 (11 slots of 33), otherDesignation 12, discoverer 16, herschel 24 bytes.
std::int16_t InfoRngcic(float ra, float dec, std::int16_t mode, std::int16_t &type, std::int16_t &messier,
                        std::int16_t &inDreyer, std::int16_t &precisePosition, std::int16_t &constellation,
                        float &vMagnitude, float &bMagnitude, float &bv, float &surfaceBrightness, float &major,
                        float &minor, std::int16_t &inclination, float &redshift, float &redshiftDistance,
                        float &metricDistance, std::int16_t &moreDistances, char *description, std::int32_t &pgc,
                        std::int16_t &lastSlot, char *identifications, char *otherDesignation, char *discoverer,
                        std::int16_t &year, std::int16_t &month, std::int16_t &day, std::int16_t &aperture,
                        std::int16_t &instrument, std::int16_t &observation, char *herschel, std::int32_t &error);

// Index of the vur.ngc record nearest to (ra, dec) within `reach` radians, -1 when none;
// the zones of the file are searched, not the whole list.
std::int32_t NearestDeepSkyRecord(double ra, double dec, double reach);

// Writes the known distances of the objects of the last chart (`objects`, `count`) into
// `path` as text lines "designation : distance al", nearest first (at most 500 lines),
// through a temporary file. Returns 0, -1 when the file cannot be written.
struct ChartObject;
std::int16_t WriteDistanceInformation(const std::string &path, const ChartObject *objects,
                                      std::int32_t count);

} // namespace vur
