#pragma once
// The SAC and PGC records of the information window, found by position in the library's
// deep-sky lists (vur.sac from the SAC 8.1 list of d3-celestial, vur.pgc from
// Stellarium's galaxy list) and their texts (vur.sax, vur.pgx). SAC: other designation,
// constellation, class, magnitude, surface brightness, sizes and position angle (given
// as the inclination); the atlas pages, star counts, brightest stars, catalogue codes,
// descriptions and notes of SAC 8.1 are in none of the public lists at hand and read as
// missing. PGC: object type (a galaxy, or a galaxy in a multiple system for the list's
// interacting galaxies), morphological type, sizes, position angle (as the inclination)
// and up to 12 other names; the errors of the diameter and axis ratio read as missing.
#include <cstdint>
#include <string>

namespace vur {

// What InfoSac gives; texts without their NUL, -1000 (surface brightness -100) = missing.
struct SacRecord {
    std::string otherDesignation;
    std::int16_t constellation = -1;       // 0..87, -1 unknown
    float magnitude = -1000.0f;
    float surfaceBrightness = -100.0f;     // mag/arcmin^2
    std::int16_t uranometria = 0, tirion = 0; // atlas page and chart, 0 = not given
    float major = 0.0f, minor = 0.0f;      // arcminutes, 0 = none
    std::int16_t inclination = -1;         // degrees, below 0 = none
    std::string objectClass;
    std::int16_t stars = 0;
    float brightestStar = -1000.0f;
    std::string catalogues, description, notes;
};

// What InfoPgc gives: object type 1 galaxy, 2 multiple system, else a galaxy in a
// multiple system; sizes and errors in arcminutes (0 = none); up to 12 other names,
// `lastName` the index of the last slot to examine (-1 = none).
struct PgcRecord {
    std::int16_t type = 1;
    std::string morphology;
    float major = 0.0f, minor = 0.0f, diameterError = 0.0f, ratioError = 0.0f;
    std::int16_t inclination = -1;
    std::int16_t lastName = -1;
    std::string names[12];
};

// The record of the object nearest to the place (radians, J2000) within one arcminute.
// Result 0 when found; else -1 with `error` 106 (the list cannot be read) or 255 (no
// object there).
std::int16_t InfoSac(float rightAscension, float declination, SacRecord &record, std::int32_t &error);
std::int16_t InfoPgc(float rightAscension, float declination, PgcRecord &record, std::int32_t &error);

} // namespace vur
