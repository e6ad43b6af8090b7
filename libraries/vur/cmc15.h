#pragma once
// Reader of the CMC15 catalogue (Carlsberg Meridian Catalogue 15, Niels Bohr Institute,
// Cambridge and Real Instituto y Observatorio de la Armada, 2014; CDS I/327), as a folder
// of 36 text files of five degrees of declination each, "cmc15_00.dat" (-90 to -85
// degrees) .. "cmc15_35.dat" (+85 to +90), one star a line sorted by right ascension,
// in these columns (1-based, the fields of the CDS table in their order):
//
//   1-19 identifier "Jhhmmss.ss+ddmmss.s"   21-31 RA (deg)   33-43 Dec (deg), J2000
//   45-48, 50-53 standard deviations of RA*cos(Dec) and Dec (mas)
//   55-59 mean epoch, days after Julian day 2451264.0 (MJD 51263.5)
//   61-63 nt, 65-67 na, 69-71 np: total, astrometric and photometric observations
//   73-78 r' (mag), 80-84 its standard deviation   86-91 J, 93-98 H, 100-105 Ks (2MASS)
//   107 photometric flag
//
// Blank magnitudes are missing (-1000 in the decoded star), blank deviations 0. CMC15
// has no proper motions: its stars keep their places. The survey covers -40 to +50
// degrees; the other files may be absent. The accelerator (vur.cmi in the data folder)
// is written zone by zone by ComputeCmc15Accelerator.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vur/textzones.h"

namespace vur::catalog {

struct Cmc15Star {
    std::string id;                          // "J000000.26+000015.1"
    double ra = 0.0, dec = 0.0;              // degrees
    float raDeviation = 0.0f, decDeviation = 0.0f, magDeviation = 0.0f; // mas, mas, mag
    float r = -1000.0f, j = -1000.0f, h = -1000.0f, k = -1000.0f;
    std::int16_t epochDays = 0;
    std::int16_t observations = 0, astrometric = 0, photometric = 0, photometricFlag = 0;
};

// Decodes a line; false when it holds no position.
bool decodeCmc15(std::string_view line, Cmc15Star &star);
// The right ascension of a line (degrees).
bool cmc15Ra(std::string_view line, double &ra);
// What the chart needs of a line: place (degrees), chart magnitude (r', else J; 20 when
// neither) and the identifier.
bool decodeCmc15Chart(std::string_view line, double &ra, double &dec, float &magnitude, std::string_view &id);

namespace Cmc15Error {
constexpr std::int16_t CannotAccess = 8235;
constexpr std::int16_t DataRead = 8241;
constexpr std::int16_t AcceleratorWrite = 8244;
constexpr std::int16_t Accelerator = 8245;
constexpr std::int16_t Zones = 8246;
constexpr std::int16_t NotFound = 8255;
}
extern const TextZoneErrors Cmc15Errors;

constexpr int Cmc15Zones = 36;
// The 36 files, zone 0 (south pole) first.
std::vector<TextBand> cmc15Bands();

} // namespace vur::catalog
