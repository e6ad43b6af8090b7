#pragma once
// The USNO-B1.0 cache of the work folder ("usnob"): the stars a VizieR query returned
// (catalogue I/284, plain-text output), kept in the published catalogue's zone layout so
// that the chart, the information window and the search read them as the published files:
// one file "bZZZZ.cat" a zone of 0.1 degree with its accelerator "bZZZZ.acc", straight in
// the folder (see acczones.h). A cached record keeps its USNO-B1.0 number, minus, in its
// last word (never negative in the published files), so that a partial zone still names
// its stars rightly.
//
// VizieR's plain-text page: "#" lines (the column block and remarks), then a line of column
// names, a line of units and a line of dashes whose runs give each column's place and
// width; then one fixed-width row a star, a blank cell meaning "none", up to the first
// empty line or "#" line. Columns are found by name: USNO-B1.0, RAJ2000, DEJ2000 (decimal
// degrees) are needed; R1mag, B1mag, Epoch, e_RAJ2000, e_DEJ2000 (mas), pmRA, pmDE,
// e_pmRA, e_pmDE (mas/yr) are read when present. A row that does not read is skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vur {

inline constexpr std::uint64_t MaxRemotePageBytes = 64ull << 20;

// One star of a page.
struct RemoteUsnoBStar {
    int zone = 0;
    std::int32_t number = 0;                   // within the zone
    double ra = 0.0, dec = 0.0;                // degrees, J2000
    float r1 = -1000.0f, b1 = -1000.0f;        // magnitudes, -1000 none
    double epoch = 0.0;                        // years, 0 none
    int raError = 0, decError = 0;             // mas
    float pmRa = 0.0f, pmDec = 0.0f;           // mas/yr
    int pmRaError = 0, pmDecError = 0;         // mas/yr
};

// Reads a page. 0 and the stars (skipped rows counted in `badRows`); -4 when it holds no
// column block or no row; -5 when its column lines do not read or lack a needed column.
std::int16_t ParseVizierUsnoBPage(std::string_view page, std::vector<RemoteUsnoBStar> &stars,
                                  std::int32_t &badRows);

// The 80-byte published record of a star, with the number mark in its last word.
void EncodeUsnoBRecord(const RemoteUsnoBStar &star, unsigned char *record);

// Reads the page at `pagePath` and merges its stars into the zone files of `cacheFolder`
// (deduplicated by USNO-B1.0 number; each zone rewritten through a temporary file and a
// rename). `transferred` receives the stars read, `added` those new to the cache. Result 0,
// or -1 page not found, -2 cannot be opened, -3 reading cannot start (not a text page),
// -4 no data, -5 syntax error, -6 error while writing the cache.
std::int16_t ProcessUsnoBfile(const std::string &pagePath, const std::string &cacheFolder,
                              std::int32_t &transferred, std::int32_t &added);

} // namespace vur
