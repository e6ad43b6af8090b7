#pragma once
// The user's own catalogues: the list file vur.ucl of the work folder and the three
// catalogue formats it may name.
//
// vur.ucl: one line a catalogue, "1 " (shown) or "0 " (not shown) then the full path;
// lines end with CR LF (LF alone is read too); any first character other than "1" reads
// as not shown, the second character is skipped whatever it is, empty lines take no
// index, and a line of one character ends the reading as a failure (the entries before
// it stay).
//
// Catalogue formats, chosen by the file's extension (case ignored):
//  *.qor  the planner's object list: one object a line, six fields separated by ",":
//         type word, right ascension "hh mm ss", declination "+dd mm ss", magnitude (or
//         "?"), size "s [minor angle]" (arcminutes; minor 0 = round, angle -1 = none) and
//         the name between double quotes. Lines beginning with "#" are comments; the
//         first comment is the catalogue's description. Empty lines are skipped.
//  *.txt  the field export's layout: right ascension "05h34m31.94s", declination
//         "+22°00'52\"", the French type text, the magnitude ("-" none; "." or ","
//         decimal) and the name, joined by any separator; an optional header line
//         beginning with "AD". The description is the file name.
//  *.ccc  compiled: the 8 bytes "QORCCC01", the description (128 bytes, NUL-padded), the
//         record count (uint32), then per record: kind (int16), right ascension and
//         declination (double, radians, J2000), magnitude (float, -1000 none), major and
//         minor size (float, arcminutes, 0 none), inclination of the major axis (float,
//         degrees from north through east, -1 none), frame (int16, 0 = J2000 equator, the
//         only one read), name length (uint8, <= 104) and text length (uint16, <= 8192)
//         followed by the name and the text bytes. Little-endian throughout.
// Windows-1252 or UTF-8 text is accepted; names keep their bytes.
//
// A bad line or record is skipped and counted, the first one's error and line kept; the
// good ones stay. Files above MaxUserCatalogueBytes are refused.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vur {

inline constexpr std::uint64_t MaxUserCatalogueBytes = 256ull << 20;
inline constexpr std::size_t MaxUserCatalogueName = 104;
inline constexpr std::size_t MaxUserCatalogueText = 8192;

// UI-text numbers of the failures the chart computation reports for user catalogues.
namespace UserCatalogueError {
constexpr std::int16_t ListUnreadable = 5221; // vur.ucl holds a line of one character
constexpr std::int16_t NotFound = 5222;       // detail: the catalogue's path
constexpr std::int16_t CannotOpen = 5223;     // detail: the path
constexpr std::int16_t UnknownType = 5224;    // detail: the path, line number
constexpr std::int16_t BadRightAscension = 5226;
constexpr std::int16_t BadDeclination = 5228;
constexpr std::int16_t BadMagnitudeOrSize = 5229;
constexpr std::int16_t BadName = 5231;
constexpr std::int16_t NotCompiled = 5382;    // *.ccc without its signature
constexpr std::int16_t Damaged = 5383;        // *.ccc cut short or a record out of range
}

// The list vur.ucl holds, indexed from 0 in the file's order.
struct UserCatalogueList {
    std::vector<std::string> CataloguePaths;
    std::vector<std::int16_t> CatalogueDisplayed; // -1 shown, 0 not
    std::int16_t CatalogueCount = 0;
};

// Reads the text of vur.ucl into `list` (CatalogueCount reset first). True when the
// text was read to its end; false at a line of one character.
bool ReadUserCatalogueListText(std::string_view text, UserCatalogueList &list);
// The same from the file; false when it cannot be opened (CatalogueCount 0).
bool ReadUserCatalogueList(const std::string &path, UserCatalogueList &list);
// The text of vur.ucl for the entries given: "1 " or "0 ", the path, CR LF.
std::string UserCatalogueListText(const std::vector<std::string> &paths, const std::vector<bool> &shown);

// Kind of a user catalogue, as GetUserCatalogueInfo reports it.
namespace UserCatalogueKind {
constexpr std::int16_t ObjectList = 0; // *.qor
constexpr std::int16_t Text = 1;       // *.txt
constexpr std::int16_t Compiled = 2;   // *.ccc
}

struct UserCatalogueRecord {
    std::int16_t kind = 20;           // ObjectKind (20: user object)
    double rightAscension = 0.0;      // radians, J2000
    double declination = 0.0;         // radians, J2000
    float magnitude = -1000.0f;       // -1000 none
    float majorSize = 0.0f;           // arcminutes, 0 none
    float minorSize = 0.0f;           // arcminutes, 0 none
    float inclination = -1.0f;        // degrees, -1 none
    std::string name;                 // at most 104 bytes
    std::string text;                 // compiled catalogues only, at most 8192 bytes
};

// Where a catalogue's records lie on the sky, made once when the catalogue is read: what a
// chart reads of each record before it places it, and the records ordered by declination band
// of one degree and, within a band, by right ascension, so that a chart field visits only the
// records near it.
struct UserCatalogueSkyIndex {
    static constexpr int Bands = 180;
    // A record's J2000 unit vector; the right ascension (0..2 pi) and declination of that vector
    // as the chart keeps an object's place, refraction or not (the same functions on the same
    // numbers: the same bits); its magnitude and kind. Together, so that a visit reads one place.
    struct Place {
        double x = 0.0, y = 0.0, z = 0.0;
        double shownRA = 0.0, shownDE = 0.0;
        float magnitude = -1000.0f;
        std::int16_t kind = 0;
    };
    std::vector<Place> places;                    // per record
    std::vector<std::uint32_t> order;             // record indices, band after band
    std::vector<double> orderRA;                  // their right ascensions, radians, 0..2 pi
    std::array<std::uint32_t, Bands + 1> bandStart{}; // first place of each band in `order`
};

struct UserCatalogue {
    std::int16_t kind = UserCatalogueKind::ObjectList;
    std::string description;          // at most 127 bytes
    std::vector<UserCatalogueRecord> records;
    std::int32_t badRecords = 0;      // lines or records skipped
    std::int16_t firstError = 0;      // UserCatalogueError of the first one skipped, 0 none
    std::int32_t firstErrorLine = 0;  // its line (text) or record number (compiled), from 1
    UserCatalogueSkyIndex sky;        // made by BuildUserCatalogueSkyIndex (LoadUserCatalogue does)
};

// Fills c.sky from c.records.
void BuildUserCatalogueSkyIndex(UserCatalogue &c);
// The records that may lie within `radius` (radians) of the J2000 unit vector `centre`: every
// one that does, and a few more, in record order. Needs c.sky.
void UserCatalogueRecordsNear(const UserCatalogue &c, const double centre[3], double radius,
                              std::vector<std::uint32_t> &out);

// The kind the path's extension gives (".ccc" compiled, ".txt" text, anything else the
// object list).
std::int16_t UserCatalogueKindOf(const std::string &path);

// Parsers of one catalogue's bytes. `fileName` names the *.txt catalogue's description.
void ParseObjectListCatalogue(std::string_view text, UserCatalogue &out);
void ParseTextCatalogue(std::string_view text, const std::string &fileName, UserCatalogue &out);
// False (5382 or 5383 in out.firstError) when the file is not a compiled catalogue or its
// header is cut short; records after a damaged one are lost, the earlier ones kept.
bool ParseCompiledCatalogue(std::string_view bytes, UserCatalogue &out);
// The bytes of a compiled catalogue: description cut to 127 bytes, names to 104, texts to
// 8192; records whose values are not finite are written as they are (the reader skips
// them).
std::string CompiledCatalogueBytes(const std::string &description, const std::vector<UserCatalogueRecord> &records);

// The catalogue at `path`, read once and then kept while its size and modification time
// stay the same. Null with `error` (5222 missing, 5223 unreadable, 5382, 5383) when it
// cannot be read, and for 5222 and 5223 why in `reason` when given (ENOENT, or as
// files::ReadFailureNumber); the pointer stays valid until the next call for the same path.
const UserCatalogue *LoadUserCatalogue(const std::string &path, std::int16_t &error, int *reason = nullptr);

// Description (at most 127 characters), kind and object count of a catalogue. 0 when the
// file was read, else the error number.
std::int16_t GetUserCatalogueInfo(const std::string &path, std::string &description, std::int16_t &kind,
                                  std::int32_t &count);
// Object `index` (from 0) of the catalogue at `path`. 0 when found, else -1.
std::int16_t InfoUserCatalogueObject(const std::string &path, std::int32_t index, UserCatalogueRecord &record);

// The object of a text catalogue (*.qor, *.txt) nearest to a chart object's place (radians,
// J2000; within 0.01 degree) among those of its kind. 0 when found, else -1.
std::int16_t InfoTextCatalogueObject(const std::string &path, double rightAscension, double declination,
                                     std::int16_t kind, UserCatalogueRecord &record);

// An object found by name in the listed catalogues.
struct UserCatalogueHit {
    std::int16_t catalogueIndex = 0; // position in vur.ucl
    std::int32_t objectIndex = 0;    // position in its catalogue
    UserCatalogueRecord record;
};
// Find's search: every object of the shown catalogues of `listPath` whose name equals
// `text` without regard to case and surrounding blanks, in list order. -1 when the list
// cannot be read, else the number of hits.
std::int32_t SearchUserCatalogues(const std::string &listPath, const std::string &text,
                                  std::vector<UserCatalogueHit> &hits);
// The planner's records: every object of the shown catalogues of `listPath`, in list
// order (catalogues that cannot be read are left out). -1 when the list cannot be read.
std::int32_t PlannerRecords(const std::string &listPath, std::vector<UserCatalogueHit> &records);

} // namespace vur
