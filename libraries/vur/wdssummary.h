#pragma once
// Reader of the Washington Double Star catalogue's summary file "wdsweb_summ.txt" (USNO,
// Mason et al. 2001, AJ 122, 3466; columns of its format file wdsweb_format.txt), one
// pair a line:
//
//   1-10 WDS identifier (J2000 "hhmmm+ddmm")   11-17 discoverer and number   18-22 components
//   24-27, 29-32 first and last year   34-37 number of measures
//   39-41, 43-45 first and last position angle (deg)   47-51, 53-57 separations (arcsec)
//   59-63, 65-69 magnitudes of the primary and secondary   71-79 spectral type
//   81-84, 85-88 proper motion of the primary in RA and Dec (mas/yr, sign included)
//   90-93, 94-97 the same for the secondary   99-106 Durchmusterung   108-111 notes
//
// Header lines and lines that do not hold an identifier are skipped. The file (about 25
// MB) is read once per folder and indexed by identifier.
#include <cstdint>
#include <string>
#include <string_view>

namespace vur {

struct WdsPair {
    std::string discoverer, components, spectralType, notes, durchmusterung;
    std::int16_t firstYear = 0, lastYear = 0, measures = 0;   // 0 = none
    std::int16_t firstAngle = -1, lastAngle = -1;             // -1 = none
    float firstSeparation = -1.0f, lastSeparation = -1.0f;    // -1 = none
    float secondaryMagnitude = -10.0f;                        // -10 = none
    std::int16_t pmRaPrimary = -1000, pmDecPrimary = -1000;   // -1000 = none
    std::int16_t pmRaSecondary = -1000, pmDecSecondary = -1000;
    std::int16_t pairs = 0;                                   // lines with the same identifier
};

namespace WdsError {
constexpr std::int32_t CannotAccess = 6830;
constexpr std::int32_t NotFound = 6835;
}

// Decodes one line; false when it has no identifier.
bool decodeWdsLine(std::string_view line, std::string &identifier, WdsPair &pair);

// The data build's subset of the summary, in the same columns (the Hipparcos stars of
// the WDS; tools/databuild/wdstext.py says which columns it fills).
constexpr const char *WdsSubsetFile = "wds-subset.txt";

// The first pair of `designation` (its first ten characters, the WDS identifier) in
// `folder`/wdsweb_summ.txt, else in `folder`/wds-subset.txt, `folder` being the data
// folder of the last chart request when empty, with the count of pairs of that
// identifier. Result 0 when found; else -1 with `error` 6830 (no readable file) or 6835
// (not found).
std::int16_t InfoWDS(const std::string &designation, const std::string &folder, WdsPair &pair, std::int32_t &error);
// The same on a text (tests and the fuzz target).
std::int16_t InfoWDSText(std::string_view text, const std::string &designation, WdsPair &pair, std::int32_t &error);

} // namespace vur
