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
//   14  optional: every designation of the object in the atlas's catalogues, separated
//       by ";", each a catalogue prefix and the object's number in it ("M 42;NGC 1976",
//       "Sh2-155"); the prefixes are those of AtlasCatalogues()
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
    std::vector<std::string> designations; // field 14, in the file's order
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
constexpr std::int32_t UnknownObject = 92; // "Objet ... non trouvé": no object of that name
}

// The 51 catalogue names of the atlas, in the browser's order, each with the prefix its
// designations carry in field 14 (empty: the index names no object of that catalogue).
struct AtlasCatalogue {
    const char *name;
    const char *prefix;
};
const std::vector<AtlasCatalogue> &AtlasCatalogues();
inline constexpr const char *kNgcCatalogue = "New General Catalogue (NGC)";
// The largest index read (the atlas's index with its texts is a few megabytes).
inline constexpr std::uint64_t MaxAtlasIndexBytes = 256u << 20;
// Size of the shared list buffer of QueryBTObjectList (names each ended by a NUL).
inline constexpr std::size_t kAtlasListBufferSize = 4096;

// The atlas objects of a catalogue: the text after the catalogue's prefix of every
// designation in that catalogue ("42" for "M 42"), ordered by number then text, each
// followed by a NUL in `buffer` (kAtlasListBufferSize bytes, Windows-1252) while they fit;
// `count` the names written. A non-empty `numberFilter` keeps the names that start with
// it (the NGC numbers typed so far). `english` is accepted and changes nothing.
// 0; -1 with `error` CannotOpen (no index) or UnknownObject (a name not in the list).
std::int16_t QueryBTObjectList(const std::string &catalogue, std::int16_t english, std::int16_t &count,
                               char *buffer, std::int32_t &error, const std::string &numberFilter);
// The place (radians, J2000) of an atlas object: by its name in a catalogue of the list
// (`object` as QueryBTObjectList gives it), or, with an empty catalogue, by the NGC number
// in `number`. 0 found; -1 with `error` CannotOpen or UnknownObject.
std::int16_t SearchBTobject(const std::string &number, const std::string &catalogue, const std::string &object,
                            std::int16_t english, double &ra, double &dec, std::int32_t &error);
// The atlas entry at (ra, dec): InfoBTinField's look-up, the texts into buffers of 9, 10,
// 14 and 9 bytes (name, other designation, comment, picture name). 0, or -1 with `error`
// a UI-text number: CannotOpen (no index) or UnknownObject (nothing within 1').
std::int16_t InfoBTinCatalog(float ra, float dec, char *name, char *otherName, char *comment, char *image,
                             std::int32_t &unused, std::int32_t &error);
// The same look-ups under the names the Find window uses.
std::int16_t QueryOstraObjectList(const std::string &catalogue, std::int16_t english, std::int16_t &count,
                                  char *buffer, std::int32_t &error, const std::string &numberFilter);
std::int16_t SearchOstraobject(const std::string &number, const std::string &catalogue, const std::string &object,
                               std::int16_t english, double &ra, double &dec, std::int32_t &error);

// The names of a buffer filled by QueryBTObjectList.
std::vector<std::string> AtlasListNames(const char *buffer, std::int16_t count);

// The GIF edition keeps the INF texts of a folder's pictures in one index file, "HHH.IDX":
// a sequence of entries, each a header line "*NAME SIZE" (NAME the picture's base name,
// at most 8 characters, SIZE the byte count in decimal, LF-ended) followed by exactly SIZE
// bytes of INF text. ExtractInfFile writes the INF text of `imageBase` (compared without
// case) into `outputPath`, replacing it; 0, or -1 for an index that cannot be read, is
// damaged before the entry, or lacks it, -2 when the output cannot be written.
std::int16_t ExtractInfFile(const std::string &indexPath, const std::string &outputPath, const std::string &imageBase);
// The entry of `imageBase` in an index's text; false when absent or damaged before it.
bool FindInfInIndex(std::string_view index, std::string_view imageBase, std::string &inf);

// The atlas object nearest to (ra, dec) (radians) within one arcminute, in the index of
// the data folder of the last chart request: its name, other designation, comment and
// picture name into buffers of 9, 10, 14 and 9 bytes (NUL-ended, Windows-1252), its
// Messier number into `number`. `inMo` is accepted and changes nothing. Result 0; -1 with
// `error` CannotOpen (no index) or NotFound, the buffers empty and `number` 0.
std::int16_t InfoBTinField(float ra, float dec, std::int16_t inMo, char *name, char *otherName, char *comment,
                           char *image, std::int16_t &number, std::int32_t &error);

} // namespace vur
