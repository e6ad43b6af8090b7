#pragma once
// Reader of UCAC1 (Zacharias et al. 2000, AJ 120, 2131; CDS I/268) as one file, the one
// `Ucac1_path` names ("UCAC1.DAT"). The published zone files z001.bin.. (0.5 degree from
// the south pole, packed in chunks of 2^24 mas of right ascension) are unpacked into this
// file in catalogue-number order, which is the zones' order from the south pole and,
// within a zone, right-ascension order. One 36-byte little-endian record per star:
//
//   offset size  field
//    0     i4    right ascension, mas (0 .. 1,296,000,000), J2000, ICRS
//    4     i4    south-pole distance, mas (declination + 90 degrees)
//    8     i2    magnitude in the UCAC passband (579-642 nm), 0.01 mag; 0 = none
//   10     i2    standard error of RA*cos(DE), mas
//   12     i2    standard error of DE, mas
//   14     u1    number of observations (CCD images)
//   15     u1    number of catalogue positions used for the proper motion
//   16     i2    mean epoch of the position, 0.001 year after 1997.0
//   18     i2    reserved, 0
//   20     i4    proper motion in RA*cos(DE), 0.1 mas/yr
//   24     i4    proper motion in DE, 0.1 mas/yr
//   28     i2    standard error of the proper motion in RA*cos(DE), 0.1 mas/yr
//   30     i2    standard error of the proper motion in DE, 0.1 mas/yr
//   32     i4    UCAC1 number (1 .. 27,425,433), ascending through the file
//
// Only what a field touches is read: per zone, the records between two bisections on
// (zone, right ascension); a look-up by number reads the record at its place in a
// complete file, else bisects on the number. The size must be a whole number of records;
// every offset is checked against it.
#include <cstdint>
#include <functional>
#include <string>

#include "vur/publishedfiles.h"

namespace vur::catalog {

constexpr std::size_t Ucac1RecordSize = 36;
constexpr int Ucac1Zones = 360;  // of 0.5 degree from the south pole

// One UCAC1 star, decoded: angles in degrees at J2000, errors in mas, proper motions and
// their errors in mas per year (RA with cos DE), magnitude 20 when none.
struct Ucac1Star {
    std::int32_t number = 0;
    double ra = 0.0, dec = 0.0;
    float magnitude = 20.0f;
    int raError = 0, decError = 0, observations = 0, positions = 0;
    float epoch = 0.0f;  // year
    float pmRa = 0.0f, pmDec = 0.0f, pmRaError = 0.0f, pmDecError = 0.0f;
};

void decodeUcac1(const unsigned char *record, Ucac1Star &star);
// The zone (1..360) of a south-pole distance in mas; 0 outside the sphere.
int ucac1Zone(std::int64_t southPoleDistanceMas);

// Error numbers (UI texts). The catalogue has one text; its builder shows none.
namespace Ucac1Error {
constexpr std::int16_t CannotAccess = 5006;
}

class Ucac1Catalogue {
public:
    explicit Ucac1Catalogue(FileLayer &files) : m_files(files) {}

    // The file `path`: false when it is missing or not a whole number of records.
    bool open(const std::string &path);
    const std::string &path() const { return m_path; }
    std::uint64_t count() const { return m_count; }

    // Every star whose catalogue place lies in the band and interval (degrees; raMin >
    // raMax runs through 0h). 0, or CannotAccess when a read fails (the stars before it
    // have been given).
    std::int16_t readField(double decMin, double decMax, double raMin, double raMax,
                           const std::function<void(const Ucac1Star &)> &visit);
    // The star of UCAC1 number `number`: 0, or CannotAccess (not there, or a read error).
    std::int16_t lookUp(std::int32_t number, Ucac1Star &star);

private:
    bool keyAt(std::uint64_t index, std::uint64_t &key);
    bool lowerBound(std::uint64_t key, std::uint64_t &at);
    std::int16_t readZone(int zone, double raMin, double raMax, double decMin, double decMax,
                          const std::function<void(const Ucac1Star &)> &visit);

    FileLayer &m_files;
    std::string m_path;
    std::uint64_t m_count = 0;
};

} // namespace vur::catalog
