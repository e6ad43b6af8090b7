#pragma once
// Readers of the two downloaded lists of the work folder that the information window
// asks about by reference: the meteor-shower stream file (vur.met) and the
// exoplanet-transit list (vur.etd). Both files are read at each call (each is a few
// hundred kilobytes at most; a file above MaxListBytes is refused as damaged).
//
// vur.met is the IAU Meteor Data Center's stream file as downloaded: comment lines begin
// with ":", among them the column header ":LP|IAUNo|AdNo|Code|shower name|...", and every
// other line is one solution of a shower, fields separated by "|", each possibly in
// double quotes and padded with blanks. The columns are found by their header names
// (case and blanks ignored): IAUNo, AdNo, shower name, activity, s (status), LaSun, Ra,
// De, dRa, dDe, Vg, Parent body, and ZHR when a list has it. Ra and De are the radiant
// at the activity peak (degrees, J2000); dRa and dDe its drift in degrees per degree of
// the Sun's longitude (LaSun, degrees, J2000 equinox), about one day.
//
// vur.etd is the list the transit build writes: one line a star, fifteen fields
// separated by ";": Number;Name;Page;Constellation;DataCount;MeasuresFrom;MeasuresTo;
// LastChange;RightAscension;Declination;FirstInputValue;Epoch;FirstValueAfterInputs;
// SecondValueAfterInputs;DurationMinutes (radians, Julian day, minutes; "." decimals).
// The transit database's star table gives, in that order: the period in days (the first
// input value), the epoch, the star's V magnitude, the transit depth in magnitudes and
// the duration.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vur {

inline constexpr std::int64_t MaxListBytes = 64 << 20;

namespace ListError {
constexpr std::int32_t CannotOpen = 1;   // missing, unreadable or oversized file
constexpr std::int32_t NoHeader = 2;     // vur.met without the column header
constexpr std::int32_t NotFound = 3;
}

// A meteor shower's values; texts of at most 40 characters. Numbers -1000 when the list
// gives none.
struct MeteorShowerInfo {
    std::string name;
    double raMotion = -1000.0, deMotion = -1000.0; // degrees per degree of the Sun's longitude
    double velocity = -1000.0;                     // geocentric, km/s
    std::string parentBody;
};

// The shower of IAU number `iauNumber` and solution `additionalNumber` in the stream file
// at `path`. Result 0 when found; else -1 with `error` a ListError and `shower` untouched.
std::int16_t InfoIAUMetorShower(const std::string &path, std::int16_t iauNumber, std::int16_t additionalNumber,
                                MeteorShowerInfo &shower, std::int32_t &error);
// The same on the text of a stream file (the fuzz target's entry).
std::int16_t InfoIAUMetorShowerText(std::string_view text, std::int16_t iauNumber, std::int16_t additionalNumber,
                                    MeteorShowerInfo &shower, std::int32_t &error);

// A shower's radiant and the values the chart object carries for it.
struct MeteorRadiant {
    std::int16_t iauNumber = 0, additionalNumber = 0;
    std::string name;                // at most 23 characters (the chart designation)
    std::string code;                // the list's three-letter code
    std::int16_t activity = -1;      // -1 not given, 0 annual, > 0 the year of an outburst,
                                     // < -1 minus the only year of activity
    std::int32_t status = 99;        // the list's status code; 99 when not given
    std::int16_t rate = -100;        // zenithal hourly rate; -100 not given
    double solarLongitude = -1000.0; // the Sun's longitude at the peak, degrees; -1000 none
    double rightAscension = 0.0, declination = 0.0; // degrees, J2000, at the peak
    double raDrift = 0.0, deDrift = 0.0;             // degrees per degree of the Sun's longitude
};

// Every radiant of a stream file: solutions whose numbers, Ra and De read. Result 0, or
// -1 with `error` a ListError (CannotOpen, NoHeader).
std::int16_t ReadMeteorRadiants(const std::string &path, std::vector<MeteorRadiant> &radiants, std::int32_t &error);
std::int16_t ReadMeteorRadiantsText(std::string_view text, std::vector<MeteorRadiant> &radiants,
                                    std::int32_t &error);

// Find's searches. The shower whose name or code, or the transit star whose name, equals
// `text` without regard to case or surrounding blanks: its place as the list gives it
// (radians, J2000; a radiant at its activity peak). Result 0 when found; else -1 with
// `error` a ListError.
std::int16_t SearchIAUMetorShower(const std::string &path, const std::string &text, double &rightAscension,
                                  double &declination, std::int32_t &error);
std::int16_t SearchETDbyName(const std::string &path, const std::string &text, double &rightAscension,
                             double &declination, std::int32_t &error);

// The Sun's geometric ecliptic longitude referred to the J2000 equinox, degrees 0..360, at
// Julian day `jd` (Meeus, "Astronomical Algorithms", ch. 25 low-precision series, with
// the general precession removed; about 0.01 degree).
double SunLongitudeJ2000(double jd);
// The Julian day nearest to `nearJd` at which the Sun's J2000 longitude is
// `solarLongitude` degrees.
double JulianDayOfSunLongitude(double solarLongitude, double nearJd);

// A radiant at Julian day `jd`: its place at the activity peak moved by its drift over the
// Sun's J2000 longitude from the peak to `jd`, at most 30 degrees of it either way (the drift
// is a fit over the weeks of activity, meaningless a season away), the declination held to
// +-90; J2000 degrees, the right ascension in [0, 360). `peak`: the Julian day of the peak
// nearest to `jd`, 0 for a radiant without a peak (which keeps its place).
struct RadiantPlace {
    double rightAscension = 0.0, declination = 0.0;
    double peak = 0.0;
};
RadiantPlace MeteorRadiantAt(const MeteorRadiant &radiant, double jd);
// The radiant of the stream file at `path` with these IAU and additional numbers at Julian
// day `jd` (MeteorRadiantAt); false when the file cannot be read or holds no such radiant.
bool FindMeteorRadiantAt(const std::string &path, std::int16_t iauNumber, std::int16_t additionalNumber, double jd,
                         RadiantPlace &place);

// An entry of the exoplanet-transit list, texts cut at the sizes of the library's
// buffers (name 23, page 127, constellation 15, measures 31, last change 63 characters).
struct EtdEntry {
    std::int16_t number = 0;
    std::string name, page, constellation;
    std::int32_t dataCount = 0;
    std::string firstMeasure, lastMeasure, lastChange;
    double rightAscension = 0.0, declination = 0.0; // radians
    double firstInput = 0.0, epoch = 0.0;           // period (days); epoch: Julian day
    double firstAfter = 0.0, secondAfter = 0.0;     // V magnitude; depth (magnitudes)
    double duration = 0.0;                          // minutes
};

// The entry numbered `number` in the list at `path`. Result 0 when found; else -1 with
// `error` a ListError. Lines that do not hold fifteen fields or whose numbers do not
// read are skipped.
std::int16_t SearchETDbyNum(const std::string &path, std::int16_t number, EtdEntry &entry, std::int32_t &error);
std::int16_t SearchETDbyNumText(std::string_view text, std::int16_t number, EtdEntry &entry, std::int32_t &error);

// Every readable entry of the list (same line rules). Result 0, or -1 with `error`
// CannotOpen.
std::int16_t ReadEtdEntries(const std::string &path, std::vector<EtdEntry> &entries, std::int32_t &error);
void ReadEtdEntriesText(std::string_view text, std::vector<EtdEntry> &entries);

} // namespace vur
