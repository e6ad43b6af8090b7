#pragma once
// Find searches of the computation library: objects looked up by number or by name.
//
// Every search writes the right ascension and declination (radians, J2000 equator, the
// chart's frame) of the place the last chart computation gives the object: a star
// carried by its proper motion to that computation's epoch (J2000 before any
// computation), with no aberration, exactly as the star loop computes it; a deep-sky
// object at its catalogue place. Selecting by those coordinates rounded to singles
// therefore finds the drawn object. Results are 16-bit statuses: zero or positive
// found; negative not found, with `error` a UI-text number when a catalogue cannot be
// opened (0 otherwise). Texts are 8-bit (Windows-1252); names are compared folded
// (letter case and accents ignored). The first call on a catalogue builds its index
// once; a repeated key leads to its first record in file order.
#include <cstdint>
#include <string>
#include <vector>

namespace vur {

// "Cannot open" UI texts of the catalogues.
inline constexpr std::int32_t CannotOpenHipparcos = 6143;
inline constexpr std::int32_t CannotOpenStarDetails = 106;
inline constexpr std::int32_t CannotOpenGcvs = 6345;
inline constexpr std::int32_t CannotOpenWds = 6829;
inline constexpr std::int32_t CannotOpenNgc = 106;
inline constexpr std::int32_t CannotOpenPgc = 106;
inline constexpr std::int32_t CannotOpenSac = 106;
inline constexpr std::int32_t CannotOpenTycho2 = 702;
inline constexpr std::int32_t CannotOpenGsc = 164;
inline constexpr std::int32_t CannotOpenUsnoB = 329;
inline constexpr std::int32_t CannotOpenUcac3 = 6726;
inline constexpr std::int32_t CannotOpenUcac4 = 7234;
inline constexpr std::int32_t CannotOpenUrat1 = 8485;
inline constexpr std::int32_t CannotOpenNomad = 6144;
inline constexpr std::int32_t CannotOpenLoneos = 6429;
inline constexpr std::int32_t CannotOpenGliese = 7929;
inline constexpr std::int32_t CannotOpenGaia = 8793;
inline constexpr std::int32_t CannotOpenAtlas = 93;

// Lower case ASCII with the Windows-1252 accented letters folded to their plain letter.
std::string FoldName(const std::string &text);
// Blanks at the ends dropped, inner runs of blanks made one.
std::string NormaliseDesignation(const std::string &text);
// Constellation code 0..87 of a Latin, genitive, French or abbreviated name (folded); -1.
std::int16_t ConstellationIndex(const char *name);

// A proper name that the star details do not hold, with its star's designation.
struct ProperNameAlias {
    const char *name;        // Windows-1252
    const char *designation; // "alpha UMi" (lowest component), "17 Tau" or "HIP 45080"
};
const std::vector<ProperNameAlias> &ProperNameAliases();

// Stars of vur.hip / vur.sai. SearchSaoNum is declared in vur.h.
std::int16_t SearchHipparcos(std::int16_t properMotion, std::int32_t hip, double &ra, double &dec,
                             std::int32_t &error);
std::int16_t SearchHD(std::int32_t hd, double &ra, double &dec, std::int32_t &error);
// A proper name only (English names of the star details, French names, aliases).
std::int16_t SearchProperName(const char *name, double &ra, double &dec, std::int32_t &saoNumber);
std::int16_t SearchGCVSbyName(const char *name, double &ra, double &dec, std::int32_t &error);
std::int16_t SearchWDSbyName(std::int16_t properMotion, const char *name, double &ra, double &dec,
                             std::int32_t &error);
// A star of the nearby-star list (catalog.dat, else gliese-subset.dat of the data folder)
// by its designation: "gl " and the number as typed ("gl 559 A", "gl 411", "gl NN 3622",
// "gl Wo 9520"); see FindGlieseStar for the components. Its place is carried by its proper
// motion to the last chart computation's epoch as the chart draws it.
std::int16_t SearchGliese(const char *text, double &ra, double &dec, std::int32_t &error);
// Tycho-2 (vur.ty2 of the data folder) by its three parts.
std::int16_t SearchTycho2(std::int16_t properMotion, std::int16_t part1, std::int16_t part2, std::int16_t part3,
                          double &ra, double &dec, std::int32_t &error);
// A Gaia source by its identifier, from the approximate place the archive gave (radians,
// ICRS, epoch J2016.0). No local Gaia catalogue is installed with this data set, so the
// archive's place, which is the catalogue's own, is the answer: 0 with ra, dec when it is a
// place on the sphere, else -1 with error CannotOpenGaia. properMotion is accepted for the
// local catalogue's readers.
std::int16_t SearchTrovik3e(const char *sourceId, double approxRa, double approxDec, std::int16_t properMotion,
                            double &ra, double &dec, std::int32_t &error);

// Deep sky. Catalogue codes: 1 NGC, 2 IC, 3 Messier. Not found: -2 (PGC: -3).
std::int16_t SearchDeepSkyObject(std::uint8_t catalogue, const char *number, double &ra, double &dec,
                                 std::int32_t &error);
std::int16_t SearchRngcicObject(std::uint8_t catalogue, std::int16_t number, const char *suffix,
                                std::int16_t component, double &ra, double &dec, std::int32_t &error);
std::int16_t SearchPgc(std::int32_t number, double &ra, double &dec, std::int32_t &error);
// vur.sac by designation ("M 31", "PGC 18394", any letter case and spacing).
std::int16_t SearchSacObject(const char *text, double &ra, double &dec, std::int32_t &error);

// Constellations by any of their names. BayerRef writes 24 flags (alpha..omega present),
// FlamsRef 200 (numbers 1..200 present). SearchConstellation: with a Greek letter name the
// lowest component of that letter (alpha1 before alpha2), with a Flamsteed number >= 1
// that star, with neither the constellation's label point.
std::int16_t ConstellationBayerRef(const char *name, std::int16_t *flags, std::int32_t &error);
std::int16_t ConstellationFlamsRef(const char *name, std::int16_t *flags, std::int32_t &error);
std::int16_t SearchConstellation(const char *name, const char *greek, std::int16_t flamsteed, double &ra,
                                 double &dec, std::int32_t &error);

} // namespace vur
