#pragma once
// Reader of the published PPMXL catalogue (Roeser, Demleitner & Schilbach 2010, AJ 139,
// 2440): 720 text files "n00a.dat" .. "n89d.dat", "s00a.dat" .. "s89d.dat", each the stars
// of a quarter degree of declination (n07c: +7.50 to +7.75 degrees; s07c: -7.75 to -7.50),
// one star a line sorted by right ascension, in the columns of the catalogue's ReadMe:
//
//   1-19 identifier        20-30 RA (deg)        31-41 Dec (deg)
//   42-49 pmRA*cosDE, 50-57 pmDE (mas/yr)       58-64, 65-71 mean epochs RA, DE (yr)
//   72-74, 75-77 errors RA*cosDE, DE at the mean epoch (mas)
//   78-82, 83-87 errors of the proper motions (mas/yr)
//   88-93 J, 94-98 e_J, 99-104 H, 105-109 e_H, 110-115 Ks, 116-120 e_Ks (mag)
//   121-125 b1, 126-130 b2, 131-135 r1, 136-140 r2, 141-145 i (USNO-B, mag)
//   146-150 surveys of the USNO-B magnitudes   151-152 observations used   153-154 flags
//
// Blank fields are missing values (-1000 in the decoded star). The accelerator (vur.ppi
// in the data folder) is written by ComputePpmxlAccelerator.
#include <cstdint>
#include <string>
#include <string_view>

#include "vur/textzones.h"

namespace vur::catalog {

struct PpmxlStar {
    std::string id;                      // the identifier's digits
    double ra = 0.0, dec = 0.0;          // degrees, J2000 at epoch 2000
    float pmRa = 0.0f, pmDec = 0.0f;     // mas/yr
    float epochRa = 0.0f, epochDec = 0.0f;
    std::int16_t raError = 0, decError = 0;          // mas
    float pmRaError = 0.0f, pmDecError = 0.0f;       // mas/yr
    float j = -1000.0f, jError = -1000.0f, h = -1000.0f, hError = -1000.0f, k = -1000.0f, kError = -1000.0f;
    float b1 = -1000.0f, b2 = -1000.0f, r1 = -1000.0f, r2 = -1000.0f, i = -1000.0f;
    char surveys[6] = {};                // NUL-padded
    std::int16_t observations = -1000;
    std::int16_t flags = -1000;
    std::int16_t recordKind = 1;         // every published line is a full record
};

// Decodes a line; false when it holds no position.
bool decodePpmxl(std::string_view line, PpmxlStar &star);
// What the chart needs of a line, without the rest: place (degrees), proper motion
// (mas/yr), the chart magnitude of ppmxlChartMagnitude and the identifier's digits.
bool decodePpmxlChart(std::string_view line, double &ra, double &dec, float &pmRa, float &pmDec, float &magnitude,
                      std::string_view &id);
// The right ascension of a line (degrees).
bool ppmxlRa(std::string_view line, double &ra);
// Chart magnitude: r1, else r2, b1, b2, J; 20 when none.
float ppmxlChartMagnitude(const PpmxlStar &star);

namespace PpmxlError {
constexpr std::int16_t CannotAccess = 7121;
constexpr std::int16_t AcceleratorWrite = 7155;
constexpr std::int16_t Accelerator = 7156;
constexpr std::int16_t Zones = 7158;
constexpr std::int16_t NotFound = 7161;
}
// Damaged data files have no text of their own: they give CannotAccess.
extern const TextZoneErrors PpmxlErrors;

// The 720 files in the order of the accelerator (hemisphere, band, part).
std::vector<TextBand> ppmxlBands();
// Index of a file: hemisphere 0 north / 1 south, band 0..89, part 0..3; -1 outside.
int ppmxlBandIndex(int hemisphere, int band, int part);

} // namespace vur::catalog
