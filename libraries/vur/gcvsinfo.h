#pragma once
// InfoGCVS: the record of a GCVS variable star, found by its designation in the GCVS text
// file of the data folder (gcvstext.h), else in vur.gcv.
#include <cstdint>

namespace vur {

#pragma pack(push, 1)
// 156 bytes, little-endian; texts are NUL-padded Windows-1252. Magnitudes -1000 = none.
struct GcvsRecord {
    std::int16_t constellation;     // 0..87, as ConstellationName takes it
    std::int16_t number;            // within the constellation (R = 1 ... QZ = 334, V335 = 335); 0 unknown
    std::int16_t component;         // 1..9, 10 "A", 11+ "B"; 0 none
    std::int16_t positionPrecision; // above 0 = flagged
    char reserved[20];
    char variabilityType[12];
    float maxMagnitude;
    std::int16_t maxKind;           // 1 faint limit, 2 bright limit, 3 amplitude
    std::int16_t maxFlag;
    std::int16_t maxAlternativeSystem;
    std::int16_t minKind;           // 2 bright limit, 3 amplitude
    float minMagnitude;             // or amplitude
    char minAlternativeSystem[4];
    char photometricSystem[4];
    double epoch;                   // Julian day of maximum light, 0 none
    std::int16_t minFlag;
    std::int16_t epochQualifier;    // 1 uncertain, 2 possibly later, 3 possibly earlier
    std::int16_t novaYear;          // 0 none
    std::int16_t novaYearFlag;
    double period;                  // days, 0 none
    std::int16_t periodQualifier;   // 1 upper limit, 2 lower limit, 3 mean cycle
    std::int16_t periodUncertain;
    std::int16_t periodRelation;    // 1 may be a multiple, 2 a fraction of P
    std::int16_t riseDuration;      // percent of the period (M-m/D), below 0 none
    std::int16_t riseDurationUncertain;
    char spectralType[24];
    char starReference[8];
    char chartReference[8];
    char otherName[16];
    char fill[2];
};
#pragma pack(pop)
static_assert(sizeof(GcvsRecord) == 156);

// Error texts of the look-up.
inline constexpr std::int32_t GcvsNotFound = 6352;

// Argelander's order of the GCVS names: "R" 1 ... "Z" 9, "RR" 10 ... "ZZ" 54, "AA" 55 ...
// "QZ" 334 (no J), "V335" 335; 0 for any other name (Bayer letters, numbers).
std::int16_t GcvsNameNumber(const char *letters);

// The full record of the star named `designation` in the data folder's gcvs5.txt (else
// its gcvs-subset.txt); failing that, the record cleared and filled with what vur.gcv
// holds (constellation, number, maximum and minimum magnitudes, period), every other
// field missing. 0 when found; else -1 and `error` 6345 (vur.gcv cannot be opened) or
// 6352 (no such star). The place is not used: names are unique in the files.
std::int16_t InfoGCVS(const char *designation, float ra, float dec, GcvsRecord &record, std::int32_t &error);

} // namespace vur
