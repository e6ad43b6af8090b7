#pragma once
// Reader of the catalogue of nearby stars of Gliese and Jahreiss (CNS3, preliminary
// version 1991, CDS catalogue V/70A), file "catalog.dat", one star a line in fixed
// columns (1-based bytes, as its ReadMe gives them):
//
//     1-  8 A8   Name     designation: "Gl", "GJ", "NN" or "Wo" and the number
//     9- 10 A2   Comp     components
//        11 A1   DistRel  reliability of the distance (s, x, p, q)
//    13- 14 I2   RAh      right ascension B1950, hours
//    16- 17 I2   RAm      minutes
//    19- 20 I2   RAs      seconds
//        22 A1   DE-      declination sign
//    23- 24 I2   DEd      declination B1950, degrees
//    26- 29 F4.1 DEm      arcminutes
//    31- 36 F6.3 pm       total proper motion, arcsec/yr
//        37 A1   u_pm     note on the proper motion
//    38- 42 F5.1 pmPA     position angle of the proper motion, degrees
//    44- 49 F6.1 RV       radial velocity, km/s
//    51- 53 A3   n_RV     note on the radial velocity
//    55- 66 A12  Sp       spectral type or colour class
//        67 A1   r_Sp     source of Sp
//    68- 73 F6.2 Vmag     apparent magnitude
//        74 A1   r_Vmag   source of the magnitude
//        75 A1   n_Vmag   joint magnitude flag
//    76- 80 F5.2 B-V      colour, then 81 r_B-V and 82 n_B-V
//    83- 87 F5.2 U-B      colour, then 88 r_U-B and 89 n_U-B
//    90- 94 F5.2 R-I      colour, then 95 r_R-I and 96 n_R-I
//    97-102 F6.1 trplx    trigonometric parallax, mas
//   103-107 F5.1 e_trplx  its standard error
//   109-114 F6.1 plx      resulting parallax, mas
//   115-119 F5.1 e_plx    its standard error
//       120 A1   n_plx    code of the parallax
//   122-126 F5.2 Mv       absolute visual magnitude
//   127-128 A2   n_Mv     note on Mv
//       129 A1   q_Mv     quality of Mv
//   132-135 I4   U        space velocities, km/s
//   137-140 I4   V
//   142-145 I4   W
//   147-152 I6   HD       HD number
//   154-165 A12  DM       Durchmusterung
//   167-175 A9   Giclas   Giclas number
//   177-181 A5   LHS      LHS number
//   183-187 A5   Other    other designation
//   189-257 A69  Remarks
//
// A blank numeric field is missing. A line without a name or a readable B1950 place is
// skipped; a line may end early (its missing columns are blank). The same reader takes
// the data build's subset "gliese-subset.dat", written in this layout from the
// Hipparcos stars that carry a GJ, NN or Wo number.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vur {

struct GlieseStar {
    std::string name, component;     // "GJ 4.1", "A" (blanks collapsed)
    std::string designation;         // the chart's: name, then a blank and the components
    std::string distanceReliability; // column 11
    double ra1950 = 0.0, de1950 = 0.0;   // radians, equinox B1950, epoch 1950
    double ra2000 = 0.0, de2000 = 0.0;   // radians, J2000, epoch 2000 (FK4 -> FK5)
    float pmRa2000 = 0.0f, pmDe2000 = 0.0f; // mas/yr (RA with cos DE), J2000
    float properMotion = -1000.0f;      // mas/yr
    std::string properMotionNote;
    float properMotionAngle = -1000.0f; // degrees
    float radialVelocity = -1000.0f;    // km/s
    std::string radialVelocityNote, spectralType, spectralSource;
    float vmag = -1000.0f;
    std::string vmagSource, vmagJoint;
    float bv = -1000.0f, ub = -1000.0f, ri = -1000.0f;
    std::string bvFlags[2], ubFlags[2], riFlags[2];
    float trigParallax = -1000.0f, trigParallaxError = 0.0f; // mas
    float parallax = -1000.0f, parallaxError = 0.0f;         // resultant, mas
    std::string parallaxCode;
    float absoluteMagnitude = -1000.0f;
    std::string absoluteMagnitudeNote, absoluteMagnitudeQuality;
    std::int16_t u = -1000, v = -1000, w = -1000; // km/s
    std::int32_t hd = -1000;
    std::string dm, giclas, lhs, other, remarks;
};

namespace GlieseError {
constexpr std::int32_t CannotOpen = 7929;  // no readable file in the folder
constexpr std::int32_t ReadError = 7930;   // too large, or not one readable line
constexpr std::int32_t NotFound = 7932;
}

// Decodes one line; false when it has no name or no readable B1950 place.
bool decodeGlieseLine(std::string_view line, GlieseStar &star);

// A designation folded for comparison: blanks dropped, upper case, "GL" read as "GJ"
// (one numbering).
std::string FoldGlieseName(std::string_view designation);

// The stars of a whole file's text; lines that do not decode are counted in `skipped`.
std::vector<GlieseStar> ReadGlieseText(std::string_view text, std::size_t *skipped = nullptr);

// The stars of the folder's catalog.dat, else of its gliese-subset.dat (the data folder
// of the last chart request when `folder` is empty), read once per file. nullptr with
// `error` 7929 or 7930 when neither gives a star.
const std::vector<GlieseStar> *GlieseStars(const std::string &folder, std::int32_t &error);

// The star of a chart designation; among stars of the same designation the one nearest
// the place (radians, J2000). Result 0 when found; else -1 with `error` 7929, 7930 or
// 7932.
std::int16_t InfoGliese(const std::string &designation, float ra, float dec, GlieseStar &star, std::int32_t &error,
                        const std::string &folder = {});
// The key Find looks a typed designation up by: folded as FoldGlieseName, a bare number
// taken as a GJ number ("559 A" -> "GJ559A", "Wo 9520" -> "WO9520").
std::string GlieseSearchKey(std::string_view text);
// The star a typed designation names: the one of exactly that designation (components
// included), else the first in file order whose name is that (all its components). Result 0
// when found; else -1 with `error` 7929, 7930 or 7932. The indexes are built once per file.
std::int16_t FindGlieseStar(std::string_view text, GlieseStar &star, std::int32_t &error,
                            const std::string &folder = {});
// The same over a file's text (tests and the fuzz target).
std::int16_t InfoGlieseText(std::string_view text, const std::string &designation, float ra, float dec,
                            GlieseStar &star, std::int32_t &error);

} // namespace vur
