#pragma once
// The index of the deep-sky image atlas, "vur.bti" in the data folder: the objects of
// the atlas with their names and the picture that shows each of them. The file is text,
// Windows-1252, one object a line, lines ending in LF or CR LF; a line starting with "#"
// is a comment, a blank line is skipped. Fields are separated by "|" (no field holds
// one), blanks around a field are ignored:
//
//    1  right ascension, degrees (J2000, ICRS), 0 <= ra < 360
//    2  declination, degrees, -90..90
//    3  kind: the chart's object kind (ObjectKind, 0..28)
//    4  major axis, tenths of an arcminute (0 = none)
//    5  minor axis, tenths of an arcminute (0 = none, negative: a single size)
//    6  inclination, degrees (negative = none)
//    7  Messier number (0 = none)
//    8  magnitude (empty = none)
//    9  designation, at most 23 characters; "N" or "I" and a number for an NGC or IC
//       object ("N224", "I434")
//   10  name, at most 8 characters
//   11  other designation, at most 9 characters
//   12  comment, at most 13 characters
//   13  picture name, at most 8 characters (the atlas image file without extension)
//
// Example:
//    10.6848|41.2690|8|1780|700|35|31|3.4|N224|M31|NGC224|Androm. gal.|ATL00031
//
// A line whose fields do not read (too few, a number that is not one, a value out of its
// range, a text too long) is skipped and counted; the good lines are kept.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vur {

struct AtlasObject {
    double ra = 0.0, dec = 0.0;        // radians, J2000
    std::int16_t kind = 0;
    std::int16_t major = 0, minor = 0; // tenths of an arcminute
    std::int16_t inclination = -1;     // degrees, negative = none
    std::int16_t messier = 0;
    float magnitude = -1000.0f;        // -1000 = none
    std::string designation, name, otherName, comment, image; // Windows-1252
};

struct AtlasIndex {
    std::vector<AtlasObject> objects;
    std::size_t rejected = 0;          // lines that did not read
};

// Parses the text of an index file.
void parseAtlasIndex(std::string_view text, AtlasIndex &index);

// The index of `folder` (the data folder), read once while the file keeps its size and
// time; nullptr when it is missing or unreadable.
const AtlasIndex *LoadAtlasIndex(const std::string &folder);

namespace AtlasError {
constexpr std::int32_t CannotOpen = 93;   // "Impossible d'ouvrir le fichier image:"
constexpr std::int32_t NotFound = 255;    // no atlas object at that place
}

// The atlas object nearest to (ra, dec) (radians) within one arcminute, in the index of
// the data folder of the last chart request: its name, other designation, comment and
// picture name into buffers of 9, 10, 14 and 9 bytes (NUL-ended, Windows-1252), its
// Messier number into `number`. `inMo` is accepted and changes nothing. Result 0; -1 with
// `error` CannotOpen (no index) or NotFound, the buffers empty and `number` 0.
std::int16_t InfoBTinField(float ra, float dec, std::int16_t inMo, char *name, char *otherName, char *comment,
                           char *image, std::int16_t &number, std::int32_t &error);

} // namespace vur
