#pragma once
// Look-ups of a catalogued star at a position: the variable star (GCVS, vur.gcv) or double star
// (WDS, vur.wds) nearest a solved star, and the nearest star of the chart's star file
// (vur.hip) for naming solved stars. Positions are J2000.0, radians. Each file is indexed
// once by declination on first use; calls come from one thread at a time.
#include <cstdint>
#include <string>

namespace vur {

// The largest distance at which a catalogued star is taken, radians (10 arc seconds).
inline constexpr double kCrossIdRadius = 10.0 / 206264.80624709636;

// The designation of the nearest GCVS star within kCrossIdRadius, cut to 13 characters. 0 when
// found; 1 none there; 2 the file cannot be read (errorNumber then 1). value is the star's
// brightest magnitude.
int SearchGCVSbyPos(double ra, double dec, std::string &designation, double &value, int &errorNumber);
// The same in the WDS file (designation cut to 11 characters, value the separation in arc
// seconds).
int SearchWDSbyPos(double ra, double dec, std::string &designation, double &value, int &errorNumber);

// The nearest star of vur.hip within `radius` radians of the position: true with its
// Hipparcos number (0 when none), SAO number, V magnitude and B-V colour index.
struct ReferenceStar {
    std::int32_t hip = 0;
    std::int32_t sao = 0;
    double ra = 0, dec = 0; // J2000.0, radians
    double vmag = 0;
    double bv = 0;
};
bool NearestReferenceStar(double ra, double dec, double radius, ReferenceStar &star);

} // namespace vur
