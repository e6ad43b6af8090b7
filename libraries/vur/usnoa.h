#pragma once
// USNO-A2.0 (Monet et al. 1998, "USNO-A V2.0, a catalog of astrometric standards",
// 526,280,881 stars) and its one-volume editions USNO-SA2.0 and USNO-SA1.0, in the layout
// of their CD-ROMs (the read-use notes READUSE.V10 and READUSE.V20 of the distribution):
//
// - the sky in 24 zones of 7.5 degrees of south-polar distance, zone NNNN = 10 x the
//   zone's first south-polar distance (0000, 0075, ..., 1725): zone 0000 holds the
//   declinations -90 to -82.5, zone 1725 +82.5 to +90;
// - per zone a binary file "zoneNNNN.cat" of 12-byte records sorted by right ascension,
//   three big-endian 32-bit integers:
//     right ascension in 0.01 arcsecond (J2000, at the mean epoch of the plates),
//     south-polar distance (declination + 90 degrees) in 0.01 arcsecond,
//     the magnitudes and flags as the decimal digits SQFFFBBBRRR of its absolute value:
//     Q = 1 when the magnitude is probably wrong, FFF the plate's field, BBB and RRR ten
//     times the blue and the red magnitude; a negative value marks a star matched to a
//     star of the astrometric reference catalogue (ACT for the 2.0 editions, the Guide
//     Star Catalog for 1.0), whose magnitudes come from that catalogue's photometry;
// - beside it the accelerator "zoneNNNN.acc": 96 text lines, one per quarter hour of
//   right ascension, the hour the quarter starts (0.00, 0.25, ...), its first record
//   (from 1) and its number of records.
//
// A star is named by its zone and its record number in the zone: "0750-12345678".
//
// USNO-A2.0 came on eleven CD-ROMs, its zones spread over them to fill each disc
// (UsnoADisc); the SA editions on one. The catalogue is read from one or two folders (a
// CD-ROM drive each, or the discs copied to a hard disc): the zone files stand in a
// folder itself or in one of its sub-folders (one per disc copied), named in lower or
// upper case (ISO 9660 discs may show "ZONE0750.CAT"). Every read looks the zone up again
// and keeps no file open, so that a disc can be changed between two charts.
//
// A field reads only the records of its quarter hours, narrowed by bisection on the right
// ascension (the whole zone by bisection when its accelerator is missing); counts and
// offsets are checked against the file's size.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vur/chartrecords.h"
#include "vur/publishedfiles.h"

namespace vur::catalog {

constexpr int UsnoAZones = 24;
constexpr int UsnoAZoneStep = 75;               // tenths of a degree of south-polar distance
constexpr std::size_t UsnoARecordSize = 12;
constexpr double UsnoAUnitsPerDegree = 360000.0; // 0.01 arcsecond

namespace UsnoAError {
// "Impossible d'accéder au CD-ROM USNO": no zone file in the folders, a damaged zone.
constexpr std::int16_t CannotAccess = 329;
// "Insérez le CD-ROM USNO-SA1.0 ou bien le CD-ROM USNO-A2.0 N° %d": a zone of the field on
// none of the folders.
constexpr std::int16_t InsertDisc = 331;
} // namespace UsnoAError

// One record.
struct UsnoAStar {
    int zone = 0;                 // 0, 75, ... 1725
    std::int32_t number = 0;      // record number in the zone, from 1
    double ra = 0.0, dec = 0.0;   // degrees, J2000
    float blue = -1000.0f, red = -1000.0f;  // magnitudes; -1000 none (beyond 30 in the file)
    int field = 0;                // the plate's field number
    bool matched = false;         // matched to a reference-catalogue star (negative word)
    bool doubtfulMagnitude = false;
};

std::uint32_t be32(const unsigned char *p);
void decodeUsnoA(const unsigned char *record, UsnoAStar &star);

// The USNO-A2.0 disc (1..11) that holds zone 0, 75, ... 1725; 0 for any other number.
int UsnoADisc(int zone);

// "zzzz-nnnnnnnn" of a zone and a record number, NUL-padded to 24 bytes.
void setUsnoADesignation(char *designation, int zone, std::int32_t number);

class UsnoACatalogue {
public:
    // `folders`: the folders to look in, in order (empty ones are skipped).
    UsnoACatalogue(FileLayer &files, std::vector<std::string> folders);

    // True when one of the folders (or a sub-folder) holds a zone file.
    bool anyZone();
    // The zone file of zone 0, 75, ... 1725; empty when no folder holds it.
    std::string zoneFile(int zone);

    // A run of `count` records in place, the first numbered `firstNumber` in `zone`.
    using RunVisit = std::function<void(const unsigned char *records, std::size_t count, int zone,
                                        std::int32_t firstNumber)>;
    // The records of the band and interval (degrees; raMin > raMax runs through 0h) given run
    // by run (the visitor keeps those of the band). Zones of the band that no folder holds
    // go into `missing` (zone numbers, in order). Result 0, or CannotAccess with `detail`
    // the damaged file; the other zones are read all the same.
    std::int16_t readRaw(double decMin, double decMax, double raMin, double raMax, const RunVisit &visit,
                         std::vector<int> &missing, std::string &detail);

private:
    struct Files {
        std::string cat, acc;
        bool unreadable = false;  // `cat` names something that is not a file (a folder, a FIFO)
    };
    bool find(int zone, Files &files);
    const std::vector<std::string> &places();
    std::int16_t readZone(int zone, const Files &f, double raMin, double raMax, const RunVisit &visit,
                          std::string &detail);
    bool quarters(const std::string &acc, std::uint64_t count, std::uint64_t first[96], std::uint64_t end[96]);
    bool lowerBound(const std::string &cat, std::uint64_t lo, std::uint64_t hi, std::uint32_t key,
                    std::uint64_t &at);

    FileLayer &m_files;
    std::vector<std::string> m_folders;
    std::vector<std::string> m_places;  // each folder, then its sub-folders
    bool m_placesListed = false;
    std::vector<unsigned char> m_buffer;
};

} // namespace vur::catalog

namespace vur {

namespace detail {
struct ChartFrame;
struct StarOutput;
// The USNO-A stars of the view from Usnoa_path, then Usnoa_path_alt, brighter than `limit`
// (blue, or red with Staradv_usnomagrb; the other band when that one is missing), written as
// catalogue 3. Returns 0; CannotAccess (329) with the folder or the damaged file in
// `detail`; or InsertDisc (331) with the request's prompt, its "%d" the disc of the first
// zone of the field that no folder holds (the stars of the other zones are written).
std::int16_t writeUsnoAStars(const ChartFrame &frame, const ChartRequest &request, float limit, StarOutput out,
                             std::string &detail);
} // namespace detail

// True when Usnoa_path or Usnoa_path_alt of the request holds a zone file.
bool UsnoAReadable(const ChartRequest &request);

// The stars of a band and interval (degrees; raMin > raMax through 0h) of the catalogue in
// `folders`. 0 when every zone of the band was read; else CannotAccess (no zone file in
// the folders, a damaged file) or InsertDisc (a zone missing), with the folder, the file or
// the missing zone's file name in `detail`.
std::int16_t ReadUsnoAStars(const std::vector<std::string> &folders, double decMin, double decMax, double raMin,
                            double raMax, const std::function<void(const catalog::UsnoAStar &)> &visit,
                            std::string &detail);

// The file layer of the USNO-A readers (a test's layer); nullptr: the system's files, opened
// for each read and closed after it.
void SetUsnoAFileLayer(catalog::FileLayer *layer);

} // namespace vur
