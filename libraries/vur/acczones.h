#pragma once
// Readers of the catalogues cut in 1,800 zones of 0.1 degree of south-polar distance,
// each a binary file of fixed-size little-endian records sorted by right ascension with
// a text accelerator beside it: USNO-B1.0 (Monet et al. 2003, AJ 125, 984: "ddd/bdddd.cat",
// 80-byte records) and NOMAD (Zacharias et al. 2004, BAAS 36, 1418: "ddd/mdddd.cat",
// 88-byte records). The accelerator "bdddd.acc" / "mdddd.acc" has 96 lines, one per
// quarter hour of right ascension: the hour it starts, the first record of that quarter
// (from 1) and the number of records. The zone files may also stand directly in the
// folder (the extraction the remote-catalogue window writes). Zone 1234 and record 56
// are the star "1234-0000056".
//
// NOMAD's short edition ("NOMAD (version courte)") keeps the same zones, names and
// accelerators with 32-byte records, the fields the chart and the information window
// use most, all little-endian:
//   0  int32  right ascension, mas (J2000, ICRS)      4  int32  south-polar distance, mas
//   8  int32  proper motion in RA x cos(Dec), 0.1 mas/yr
//   12 int32  proper motion in Dec, 0.1 mas/yr
//   16 int16 x 6  B, V, R, J, H, K in mmag (30000 for none)
//   28 int32  the flags word of the full record (sources and flags)
// Position errors, epochs, proper-motion errors and the other catalogues' identifiers
// are not kept: the star reads them as "none". A folder's edition is that of its first
// zone file: the record count of its accelerator divides the file's size into 88 or 32
// bytes; without an accelerator, a size that 88 does not divide and 32 does is the short
// edition.
//
// A field reads only the records of the quarter hours it touches (whole zone by
// bisection when the accelerator is missing). Counts and offsets are checked against the
// file's size: damage gives the catalogue's read error.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vur/publishedfiles.h"

namespace vur::catalog {

struct AccZoneLayout {
    char prefix;               // 'b' USNO-B, 'm' NOMAD
    std::size_t recordSize;
    double unitsPerDegree;     // of the first two words, RA and south-polar distance
    std::size_t shortRecordSize = 0;  // of a short edition, 0 when there is none
};
extern const AccZoneLayout UsnoBLayout;  // 80 bytes, 0.01 arcsecond
extern const AccZoneLayout NomadLayout;  // 88 bytes (short edition 32), milliarcseconds
constexpr std::size_t NomadShortRecordSize = 32;

struct AccZoneErrors {
    std::int16_t cannotAccess, dataRead, accelerator, notFound, badIdentifier;
};

class AccZoneCatalogue {
public:
    static constexpr int Zones = 1800;
    static constexpr int Quarters = 96;

    AccZoneCatalogue(FileLayer &files, const AccZoneLayout &layout, AccZoneErrors errors)
        : m_files(files), m_layout(layout), m_errors(errors), m_recordSize(layout.recordSize) {}
    bool open(const std::string &folder);
    const std::string &folder() const { return m_folder; }
    // The record size of the folder's edition, and whether it is the short one.
    std::size_t recordSize() const { return m_recordSize; }
    bool shortEdition() const { return m_recordSize != m_layout.recordSize; }
    const AccZoneErrors &errors() const { return m_errors; }

    using RawVisit = std::function<void(const unsigned char *record, int zone, int number)>;
    // Every record in the band and interval (degrees; raMin > raMax runs through 0h).
    std::int16_t readRaw(double decMin, double decMax, double raMin, double raMax, const RawVisit &visit);
    // Record `number` (from 1) of `zone` (0..1799).
    std::int16_t lookUpRaw(int zone, int number, unsigned char *record);
    // The records of `zone`'s file: -1 when there is none, -2 when its size is not a whole
    // number of records.
    std::int64_t recordCount(int zone);
    // "zzzz-nnnnnnn" (blanks allowed around the numbers): false when it does not read.
    static bool parseIdentifier(const std::string &text, int &zone, int &number);

    void place(const unsigned char *record, double &ra, double &dec) const;

private:
    std::string zonePath(int zone, const char *extension) const;
    std::int16_t readZone(int zone, double raMin, double raMax, double decMin, double decMax, const RawVisit &visit);
    bool quarterRange(int zone, std::uint64_t count, int q0, int q1, std::uint64_t &first, std::uint64_t &last,
                      bool &damaged);
    bool lowerBound(const std::string &path, std::uint64_t count, std::int64_t raUnits, std::uint64_t &at);

    FileLayer &m_files;
    const AccZoneLayout &m_layout;
    AccZoneErrors m_errors;
    std::string m_folder;
    std::size_t m_recordSize;
    bool m_subfolders = true;
    std::vector<unsigned char> m_buffer;
    void chooseEdition(int zone);
};

// USNO-B1.0: a record's proper motion (mas/yr, RA with cos DE) from word 2 (iPDDDDRRRR,
// 2 mas/yr less 5000) and the magnitudes B1, R1, B2, R2, I from words 5..9 (the last
// four digits, 0.01 mag; 0 when none: returned as -1000).
struct UsnoBStar {
    int zone = 0, number = 0;
    double ra = 0.0, dec = 0.0;
    float pmRa = 0.0f, pmDec = 0.0f;
    int pmProbability = 0, motionFlag = 0;
    float magnitudes[5] = {-1000.0f, -1000.0f, -1000.0f, -1000.0f, -1000.0f};
    int surveys[5] = {}, fields[5] = {}, starGalaxy[5] = {};
    // Word 3 (jMRQyyyxxx): proper-motion errors (mas/yr), detections, diffraction-spike
    // flag; word 4 (keeevvvuuu): position errors (mas), mean epoch (years), YS4.0 flag.
    int pmRaError = 0, pmDecError = 0, detections = 0, diffractionSpike = 0;
    int raError = 0, decError = 0, ys4 = 0;
    double epoch = 0.0;
    char tycho2[16] = {};          // the Tycho-2 designation of an added Tycho-2 star, else empty
    std::int32_t words[20] = {};   // the raw record
};
void decodeUsnoB(const unsigned char *record, UsnoBStar &star);

// NOMAD: words 0..21 (RA and SPD at J2000 and their errors in mas, proper motions and
// their errors in 0.1 mas/yr, central epochs of RA and SPD in 0.001 yr, B V R J H K in
// mmag with 30000 for none, the ids of USNO-B, 2MASS, YB6, UCAC2, Tycho-2, and the
// flags).
struct NomadStar {
    int zone = 0, number = 0;
    double ra = 0.0, dec = 0.0;
    float raError = 0.0f, decError = 0.0f;      // mas
    float epochRa = 0.0f, epochDec = 0.0f;      // years
    float pmRa = 0.0f, pmDec = 0.0f, pmRaError = 0.0f, pmDecError = 0.0f;  // mas/yr
    float magnitudes[6] = {};                   // B V R J H K; -1000 when none
    std::int32_t usnoB = 0, twoMass = 0, yb6 = 0, ucac2 = 0, tycho2 = 0;
    std::int32_t flags = 0;
    // The flags word: sources of the astrometry and of the blue, visual and red
    // photometry in bits 0-2, 3-5, 6-8, 9-11 (1 USNO-B, 2 2MASS, 3 YB6, 4 UCAC-2, 5
    // Tycho-2, 6 Hipparcos), then the catalogue's 19 flags in bits 12-30 (1 = set).
    std::int16_t sources[4] = {};
    std::int16_t flagEntries[19] = {};
};
void decodeNomad(const unsigned char *record, NomadStar &star);
// A record of the short edition (32 bytes): errors, epochs and identifiers it does not
// keep read as none (errors 999 mas, the rest 0).
void decodeNomadShort(const unsigned char *record, NomadStar &star);
// The record of the catalogue's edition.
inline void decodeNomadRecord(const AccZoneCatalogue &catalogue, const unsigned char *record, NomadStar &star)
{
    if (catalogue.shortEdition())
        decodeNomadShort(record, star);
    else
        decodeNomad(record, star);
}

namespace UsnoBError {
constexpr std::int16_t CannotAccess = 329;
constexpr std::int16_t DataRead = 6013;
constexpr std::int16_t Locate = 6014;
constexpr std::int16_t NotFound = 6015;
}
namespace NomadError {
constexpr std::int16_t CannotAccess = 6144;
constexpr std::int16_t BadIdentifier = 6193;
constexpr std::int16_t NotFound = 6217;
constexpr std::int16_t IndexOpen = 6233;
constexpr std::int16_t IndexRead = 6234;
}
extern const AccZoneErrors UsnoBErrors;
extern const AccZoneErrors NomadErrors;

} // namespace vur::catalog
