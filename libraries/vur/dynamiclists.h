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
// (case and blanks ignored): IAUNo, AdNo, shower name, dRa, dDe, Vg, Parent body.
//
// vur.etd is the list the transit build writes: one line a star, fifteen fields
// separated by ";": Number;Name;Page;Constellation;DataCount;MeasuresFrom;MeasuresTo;
// LastChange;RightAscension;Declination;FirstInputValue;Epoch;FirstValueAfterInputs;
// SecondValueAfterInputs;DurationMinutes (radians, Julian day, minutes; "." decimals).
#include <cstdint>
#include <string>
#include <string_view>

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
    double raMotion = -1000.0, deMotion = -1000.0; // degrees per day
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

// An entry of the exoplanet-transit list, texts cut at the sizes of the library's
// buffers (name 23, page 127, constellation 15, measures 31, last change 63 characters).
struct EtdEntry {
    std::int16_t number = 0;
    std::string name, page, constellation;
    std::int32_t dataCount = 0;
    std::string firstMeasure, lastMeasure, lastChange;
    double rightAscension = 0.0, declination = 0.0; // radians
    double firstInput = 0.0, epoch = 0.0;           // epoch: Julian day
    double firstAfter = 0.0, secondAfter = 0.0;
    double duration = 0.0;                          // minutes
};

// The entry numbered `number` in the list at `path`. Result 0 when found; else -1 with
// `error` a ListError. Lines that do not hold fifteen fields or whose numbers do not
// read are skipped.
std::int16_t SearchETDbyNum(const std::string &path, std::int16_t number, EtdEntry &entry, std::int32_t &error);
std::int16_t SearchETDbyNumText(std::string_view text, std::int16_t number, EtdEntry &entry, std::int32_t &error);

} // namespace vur
