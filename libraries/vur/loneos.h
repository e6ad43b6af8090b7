#pragma once
// Reader of the Lowell Observatory LONEOS photometric catalogue (B. Skiff, "Photometry of
// stars for the LONEOS survey"), the text file "loneos.phot" of the data folder: one star
// a line, Windows-1252, fixed columns (1-based, inclusive):
//
//     1- 20  A20   name (the star's designation; blanks at the end are not part of it)
//    22- 23  I2    right ascension, hours          (J2000)
//    25- 26  I2    minutes
//    28- 32  F5.2  seconds
//    34      A1    declination sign, "+" or "-"
//    35- 36  I2    degrees
//    38- 39  I2    arcminutes
//    41- 44  F4.1  arcseconds
//    46- 49  A4    source of the coordinates
//    51- 55  F5.2  V magnitude
//    57- 62  F6.3  B-V
//    64- 69  F6.3  U-B
//    71- 76  F6.3  V-R
//    78- 83  F6.3  V-I
//    85-100  A16   GSC number
//   102-125  A24   source publication of the photometry
//   127-150  A24   comment
//
// A blank value (or a line ending before it) is missing: -1000 for a magnitude, an empty
// text. Lines beginning with "#" and blank lines are skipped; a line whose name or place
// does not read is skipped and counted, the others stay. The catalogue has a few tens of
// thousands of lines: it is read once (at most 64 MB) and served from memory, sorted by
// declination.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "vur/publishedfiles.h"

namespace vur::catalog {

struct LoneosStar {
    std::string name;
    double ra = 0.0, dec = 0.0;  // degrees, J2000
    std::string coordinateSource, gsc, publication, comment;
    float v = -1000.0f, bv = -1000.0f, ub = -1000.0f, vr = -1000.0f, vi = -1000.0f;
    std::int32_t line = 0;  // 1-based line of the file
};

// One line: false when it holds no star (comment, blank, or a name or place that does
// not read).
bool parseLoneosLine(std::string_view line, LoneosStar &star);

namespace LoneosError {
constexpr std::int16_t CannotOpen = 6429;
constexpr std::int16_t Read = 6431;
constexpr std::int16_t NotFound = 6434;
}

class LoneosCatalogue {
public:
    static constexpr std::int64_t MaxBytes = 64LL << 20;

    explicit LoneosCatalogue(FileLayer &files) : m_files(files) {}

    // Reads `path` whole: 0, CannotOpen (missing, empty) or Read (too large, a read error).
    std::int16_t open(const std::string &path);
    const std::string &path() const { return m_path; }
    std::size_t size() const { return m_stars.size(); }
    int rejected() const { return m_rejected; }

    // Every star in the band and interval (degrees; raMin > raMax runs through 0h).
    void readField(double decMin, double decMax, double raMin, double raMax,
                   const std::function<void(const LoneosStar &)> &visit) const;
    // The star called `name` (exactly); of several, the one nearest the place (degrees).
    const LoneosStar *find(const std::string &name, double ra, double dec) const;
    // The first star called `name`, case and blanks at the ends ignored (Find).
    const LoneosStar *findLoose(const std::string &name) const;

private:
    FileLayer &m_files;
    std::string m_path;
    std::vector<LoneosStar> m_stars;  // by declination
    std::unordered_multimap<std::string, std::size_t> m_byName;
    int m_rejected = 0;
};

} // namespace vur::catalog
