#pragma once
// Reader of the published URAT1 catalogue (Zacharias et al. 2015, AJ 150, 101) as
// distributed: zone files "z001".."z900" of 0.2 degree in declination from the south
// pole (only the zones north of about -25 degrees exist), each a run of 80-byte
// little-endian records sorted by right ascension. The ASCII index of the distribution
// is not needed: a zone is bisected on right ascension (see ZonedCatalogue).
#include <cstdint>

#include "vur/ucac4.h"

namespace vur::catalog {

// One URAT1 star, decoded, in the units the information window shows.
struct Urat1Star {
    int zone = 0, number = 0;
    double ra = 0.0, dec = 0.0;           // degrees, ICRS at the mean epoch `epoch`
    std::int16_t scatterError = 0;        // mas
    std::int16_t modelError = 0;          // mas
    std::int16_t setsTotal = 0, setsUsed = 0;
    float epoch = 0.0f;                   // years
    float magnitude = 0.0f;               // URAT model-fit magnitude
    float magnitudeError = 0.0f;
    std::int16_t magnitudeSets = 0;
    std::int16_t referenceFlag = 0;
    std::int16_t imagesTotal = 0, imagesUsed = 0;
    std::int16_t firstOrderTotal = 0, firstOrderUsed = 0;
    float pmRa = 0.0f, pmDec = 0.0f, pmError = 0.0f;  // mas/yr, RA with cos DE
    std::int16_t twoMassMatch = 0, apassMatch = 0;
    std::int32_t twoMassId = 0;
    float j = 0.0f, h = 0.0f, k = 0.0f;
    float twoMassErrors[3] = {};          // J, H, K, magnitudes
    std::int16_t ccFlags[3] = {};
    std::int16_t phFlags[3] = {};
    float apass[5] = {};                  // B, V, g, r, i
    float apassErrors[5] = {};
    std::int16_t apassNights = 0, apassObservations = 0;
};

constexpr std::size_t Urat1RecordSize = 80;
extern const ZoneLayout Urat1Layout;  // 900 zones of 0.2 degree, 80 bytes

// Decodes one 80-byte record: ra, spd (mas, ICRS at the mean epoch of the record, not
// J2000); sigs, sigm (mas); nst, nsu; epoc (0.001 yr after 2000); mmag, sigp (mmag); nsm,
// ref; nit, niu (16-bit); ngt, ngu; pmr, pmd, pme (0.1 mas/yr); mf2, mfa; id2 (32-bit);
// J, H, K and their errors (mmag); cc flags and ph flags (bytes); APASS B, V, g, r, i and
// errors (mmag); nights, observations.
void decodeUrat1(const unsigned char *record, Urat1Star &star);

// Chart magnitude of a record: the URAT magnitude, else APASS V, else 20 (none); a
// magnitude of 20 or more counts as none, 0 and below as the star's own.
float urat1ChartMagnitude(const Urat1Star &star);

namespace Urat1Error {
constexpr std::int16_t CannotAccess = 8485;
constexpr std::int16_t NotFound = 8534;
constexpr std::int16_t Missing = 8532;  // no identifier
}
// Damaged zone files give CannotAccess: the catalogue has no read-error text of its own.
extern const ZoneErrors Urat1Errors;

} // namespace vur::catalog
