#pragma once
// The Tycho-2 catalogue as published (Høg et al. 2000, CDS I/259): "tyc2.dat" (one
// 206-character line per star, fields between "|"), "suppl_1.dat" (the Hipparcos and
// Tycho-1 supplement, 122-character lines) and "index.dat", whose line n gives the
// first line of GSC region n in each of the two files (TYC1 is the region). A look-up
// reads the region's index lines and then only the lines of that region.
#include <cstdint>
#include <string>

#include "vur/publishedfiles.h"

namespace vur {

#pragma pack(push, 4)
// The record of InfoTycho2, 124 bytes; reals are 32-bit, -1000 where a value is missing
// (errors: -1; proper motions: NoProperMotion). Supplement stars (suppl_1.dat) have their place at epoch J1991.25 as the
// observed place; a Hipparcos one also its mean place carried to J2000 with its proper
// motion (mean epochs 1991.25); a Tycho-1 one has no mean place. The correlation is
// exactly -1000 when the visual magnitude is the Hipparcos Hp (the supplement's
// magnitude flag "H"), and NoCorrelation when it is VT with no correlation given.
struct Tycho2Record {
    char reserved1[8];
    float meanRa, meanDec;              // radians, J2000
    float meanEpochRa, meanEpochDec;    // years
    float fitRa, fitDec;                // goodness of fit of the mean position
    std::int16_t errorRa, errorDec;     // mas at the mean epoch (RA with cos DE)
    float pmRa, pmDec;                  // mas/yr (RA with cos DE), NoProperMotion = none
    float errorPmRa, errorPmDec;        // mas/yr
    float fitPmRa, fitPmDec;
    float observedRa, observedDec;      // radians
    float observedEpochRa, observedEpochDec; // years
    char reserved2[4];
    float errorObservedRa, errorObservedDec; // mas
    float vt, bt, errorBt, errorVt;     // magnitudes
    std::int16_t positions;             // number of positions used, -1 = none
    std::int16_t proximity;             // 0.1 arcsec, 999 = none within 10"
    std::int16_t tycho1;                // 1: a Tycho-1 star
    char ccdm[4];                       // CCDM component letters
    std::int16_t solutionType;          // 0 normal, 1 double star, 2 photocentre
    float correlation;                  // RA/DE correlation, -1000 (Hp) or NoCorrelation = none
    std::int32_t hip;                   // -1 = none
};
#pragma pack(pop)
static_assert(sizeof(Tycho2Record) == 124, "Tycho2Record is 124 bytes");
static_assert(offsetof(Tycho2Record, meanRa) == 8 && offsetof(Tycho2Record, errorRa) == 32 &&
                  offsetof(Tycho2Record, pmRa) == 36 && offsetof(Tycho2Record, observedRa) == 60 &&
                  offsetof(Tycho2Record, errorObservedRa) == 80 && offsetof(Tycho2Record, vt) == 88 &&
                  offsetof(Tycho2Record, positions) == 104 && offsetof(Tycho2Record, ccdm) == 110 &&
                  offsetof(Tycho2Record, solutionType) == 114 && offsetof(Tycho2Record, correlation) == 116 &&
                  offsetof(Tycho2Record, hip) == 120,
              "Tycho2Record layout");

// The correlation of a record without one whose visual magnitude is VT.
constexpr float NoCorrelation = -1001.0f;
// The proper motion of a record without one (a Tycho-1 supplement star, a main star
// without mean place). Real motions reach some 10,400 mas/yr (Barnard's star), and
// Tycho-2 holds motions beyond -1000 (Arcturus -1999.4 in declination): the value
// lies far outside any of them, not at -1000.
constexpr float NoProperMotion = -1.0e30f;
// Epoch of the supplement's places (the Hipparcos epoch, Julian years).
constexpr float SupplementEpoch = 1991.25f;

namespace Tycho2Error {
constexpr std::int32_t CannotAccess = 702;
constexpr std::int32_t BadReference = 711;
constexpr std::int32_t NotFound = 754;
}

// Parses one tyc2.dat line (main) or suppl_1.dat line into the record; false when the
// line does not hold a star of this TYC number.
bool parseTycho2Line(const std::string &line, bool supplement, int tyc1, int tyc2, int tyc3,
                     Tycho2Record &record);

// The subfolder of the data folder where the data build's Tycho-2 tier unpacks
// tyc2.dat, suppl_1.dat and index.dat.
constexpr const char *Tycho2DataSubfolder = "tycho2";

// Finds TYC1-TYC2-TYC3 in the Tycho-2 files of `folder` (or, when empty, the folder of
// the last chart request's Tycho2_path, else when that holds no index.dat the data
// folder's "tycho2"). Result 0 when found; else -1 with `error` 702 (files missing or
// damaged), 711 (numbers out of range) or 754 (no such star).
std::int16_t InfoTycho2(std::int16_t tyc1, std::int16_t tyc2, std::int16_t tyc3, float rightAscension,
                        float declination, Tycho2Record &record, std::int32_t &error,
                        const std::string &folder = std::string(),
                        catalog::FileLayer *files = nullptr);

// Remembers the Tycho-2 folder of a chart request (the folder of Tycho2_path, or the
// path itself when it names a folder) and its data folder (Catalog_path).
void SetTycho2Folder(const std::string &tycho2Path, const std::string &dataFolder = std::string());

} // namespace vur
