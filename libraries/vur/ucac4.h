#pragma once
// Reader of the published UCAC4 catalogue (Zacharias et al. 2013, AJ 145, 44) as
// distributed: 900 zone files "z001".."z900" of 0.2 degree in declination from the
// south pole, each a run of 78-byte little-endian records sorted by right ascension,
// and the optional index "u4index.unf" (two arrays of 1440 x 900 32-bit integers, the
// right ascension bin of 0.25 degree varying fastest: the stars of a zone before the
// bin, then the stars in it). Zone files are looked for in the folder and in its
// subfolder "u4b", the index in the folder and in "u4i".
//
// Only what a field touches is read: per zone, the records of its right-ascension
// bins (from the index) or of its right-ascension interval (by bisection of the zone
// file, which is sorted). Every offset and count is checked against the file's size;
// a damaged file gives the read error, never a read outside it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vur/publishedfiles.h"

namespace vur::catalog {

// One UCAC4 star as its record holds it. Angles in degrees at J2000 (ICRS); the other
// values are the catalogue's scaled integers, kept as integers so that its codes are
// compared exactly and each value is written at the catalogue's precision:
// magnitudes in millimagnitudes (signed; 20000 = none for the UCAC and APASS ones),
// magnitude errors in 0.01 mag (UCAC: 99 = none), epochs in 0.01 yr after 1900, proper
// motions and their errors in 0.1 mas/yr (RA with cos DE; the errors 251..255 are codes
// for 27.5, 32.5, 37.5, 45 mas/yr and none).
struct Ucac4Star {
    int zone = 0;              // 1..900
    int number = 0;            // running number in the zone, from 1
    double ra = 0.0, dec = 0.0;
    int modelMmag = 20000, apertureMmag = 20000, magnitudeErrorCmag = 99;
    int objectType = 0, doubleStarFlag = 0, doubleStarType = 0;
    int raError = 0, decError = 0;        // mas at the central epoch
    int imagesTotal = 0, imagesUsed = 0, cataloguesUsed = 0;
    int epochRa = 0, epochDec = 0;        // 0.01 yr after 1900
    int pmRa = 0, pmDec = 0;              // 0.1 mas/yr
    int pmRaError = 0, pmDecError = 0;    // 0.1 mas/yr, 251..255 codes
    std::uint32_t twoMassId = 0;
    int j = 0, h = 0, k = 0;              // mmag
    int twoMassQuality[3] = {};
    int twoMassErrors[3] = {};            // 0.01 mag
    int apass[5] = {};                    // B, V, g, r, i in mmag
    int apassErrors[5] = {};              // 0.01 mag
    int yaleFlags = 0;
    std::int32_t catalogueFlags = 0;      // the 9 digits of the source catalogues
    int ledaFlag = 0, twoMassExtendedFlag = 0;
    std::int32_t uniqueNumber = 0;
    int ucac2Zone = 0;
    std::int32_t ucac2Number = 0;
};

constexpr std::size_t Ucac4RecordSize = 78;
// Decodes one record of 78 bytes, in the order of the catalogue's description (u4
// binary record): ra, spd (I*4, mas); magm, maga (I*2, mmag); sigmag (I*1, 0.01 mag);
// objt; cdf (double-star flag * 10 + type); sigra, sigdc (I*1 less 128, mas); na1, nu1,
// cu1; cepra, cepdc (I*2, 0.01 yr after 1900); pmrac, pmdc (I*2, 0.1 mas/yr); sigpmr,
// sigpmd (I*1 less 128, 0.1 mas/yr); pts_key (I*4); j_m, h_m, k_m (I*2, mmag); icqflg (3
// bytes); e2mpho (3 bytes, 0.01 mag); apasm (5 I*2, mmag); apase (5 bytes, 0.01 mag);
// gcflg; icf (I*4); leda; x2m; rnm (I*4); zn2 (I*2); rn2 (I*4).
void decodeUcac4(const unsigned char *record, Ucac4Star &star);

// Error numbers (UI texts).
namespace Ucac4Error {
constexpr std::int16_t CannotAccess = 7225;
constexpr std::int16_t IndexRead = 7235;
constexpr std::int16_t CannotOpenData = 7234;
constexpr std::int16_t DataRead = 7236;
constexpr std::int16_t NotFound = 7274;
}

// The layout of a catalogue of declination zones, each a file of fixed-size records
// sorted by right ascension (UCAC2, UCAC3, UCAC4).
struct ZoneLayout {
    int zones;                 // files "z001" .. 
    double zoneHeight;         // degrees, from the south pole
    std::size_t recordSize;
    bool southPoleDistance;    // the second 32-bit word is the south-pole distance (else
                               // the declination), both in mas
    const char *subfolder;     // where the zone files may also stand ("u4b")
    const char *indexName;     // the index of right-ascension bins, nullptr when none
    const char *indexSubfolder;
};
extern const ZoneLayout Ucac4Layout;   // 900 zones of 0.2 degree, 78 bytes
// 360 zones of 0.5 degree, 84 bytes; the optional index "u3index.unf" of the folder has
// the UCAC4 index's form for 360 zones (two arrays of 1440 x 360 32-bit integers).
extern const ZoneLayout Ucac3Layout;
extern const ZoneLayout Ucac2Layout;   // 288 zones of 0.5 degree, 44 bytes

// The place of a raw record (degrees at J2000).
void recordPlace(const ZoneLayout &layout, const unsigned char *record, double &ra, double &dec);

// Error numbers of a zoned catalogue (UI texts): the UCAC4 numbers by default.
struct ZoneErrors {
    std::int16_t cannotAccess = Ucac4Error::CannotAccess;
    std::int16_t indexRead = Ucac4Error::IndexRead;
    std::int16_t dataRead = Ucac4Error::DataRead;
    std::int16_t notFound = Ucac4Error::NotFound;
};

class ZonedCatalogue {
public:
    static constexpr int RaBins = 1440;

    ZonedCatalogue(FileLayer &files, const ZoneLayout &layout, ZoneErrors errors = {})
        : m_files(files), m_layout(layout), m_errors(errors) {}
    const ZoneLayout &layout() const { return m_layout; }
    const ZoneErrors &errors() const { return m_errors; }

    bool open(const std::string &folder);
    const std::string &folder() const { return m_folder; }
    bool hasIndex() const { return !m_indexPath.empty(); }

    // Every raw record whose place lies in the band and interval (degrees; raMin >
    // raMax runs through 0h), with its zone and running number (from 1). Returns 0 or
    // an error number; the records before a damaged file have been given.
    using RawVisit = std::function<void(const unsigned char *record, int zone, int number)>;
    std::int16_t readRaw(double decMin, double decMax, double raMin, double raMax, const RawVisit &visit);
    // The raw record `number` (from 1) of `zone`: 0, notFound or dataRead.
    std::int16_t lookUpRaw(int zone, int number, unsigned char *record);
    // Splits "zzz-nnnnnn" into zone and number (zone in the first three characters,
    // running number in the last six).
    bool parseIdentifier(const std::string &text, int &zone, int &number) const;
    // Numbering over the whole catalogue (UCAC2): the records of the zone files before
    // `zone` (a missing file counts none, a damaged size -1), from the file sizes read
    // once per folder; and the zone and running number of catalogue number `number`
    // (from 1), false when no zone holds it.
    std::int64_t recordsBefore(int zone);
    bool locateNumber(std::int64_t number, int &zone, int &running);

private:
    std::string zonePath(int zone) const;
    std::int16_t readZone(int zone, double raMin, double raMax, double decMin, double decMax,
                          const RawVisit &visit);
    std::int16_t readRecords(const std::string &path, int zone, std::uint64_t first, std::uint64_t count,
                             double raMin, double raMax, double decMin, double decMax,
                             const RawVisit &visit);
    bool lowerBound(const std::string &path, std::uint64_t count, std::int64_t raMas, std::uint64_t &at);

    FileLayer &m_files;
    const ZoneLayout &m_layout;
    ZoneErrors m_errors;
    std::string m_folder, m_zoneFolder, m_indexPath;
    std::vector<unsigned char> m_buffer;
    std::vector<std::int64_t> m_before;  // records before each zone, zones + 1 entries
    bool countZones();
};

class Ucac4Catalogue {
public:
    static constexpr int Zones = 900;
    static constexpr int RaBins = 1440;

    explicit Ucac4Catalogue(FileLayer &files) : m_zones(files, Ucac4Layout) {}

    // Finds the zone files and the index of `folder`; false (CannotAccess) when no
    // zone file is there. An index of the wrong size is ignored (bisection instead).
    bool open(const std::string &folder) { return m_zones.open(folder); }
    const std::string &folder() const { return m_zones.folder(); }
    bool hasIndex() const { return m_zones.hasIndex(); }

    // Every star whose catalogue place lies in the declination band [decMin, decMax]
    // and the right-ascension interval [raMin, raMax] (degrees; raMin > raMax runs
    // through 0h). Returns 0, or an error number when a file is damaged (the stars
    // read before it have been given).
    std::int16_t readField(double decMin, double decMax, double raMin, double raMax,
                           const std::function<void(const Ucac4Star &)> &visit);

    // Star `number` (from 1) of `zone` (1..900): 0, NotFound, or a read error.
    std::int16_t lookUp(int zone, int number, Ucac4Star &star);

    // Splits "zzz-nnnnnn" (the chart designation) into zone and number.
    static bool parseIdentifier(const std::string &text, int &zone, int &number);

private:
    ZonedCatalogue m_zones;
};

} // namespace vur::catalog
