#pragma once
// The observation planner's records and searches: the 168-byte list entry and the 292-byte
// criteria record exchanged with the program as raw memory, the one predicate every search
// shares (zone, magnitude, horizon), the catalogue searches over the data files of
// libraryStore() and the reader of the planner's object lists (*.qor).
//
// Every search takes the site, the instant and the sidereal time it works for explicitly
// (PlannerSky, normally those of the last chart computation): nothing is read from hidden
// state but the catalogue files.
//
// Open points of the criteria, fixed here:
// - SpecType (list index): 0 all, 1 "O/W" (O or W), 2 B, 3 A, 4 F, 5 "G/+" (G, or a
//   composite spectrum written with "+"), 6 K, 7 M, 8 "C/R" (C or R), 9 N; the first letter
//   of the spectral type decides. A star without a spectral type is handled by SpecWithout.
// - SepComparison: 0 "<", 1 "<=", 2 "=" (within 0.1 arcsecond), 3 ">=", 4 ">", 5 between
//   SepValue1 and SepValue2 (either order, ends included); a value of -1000 or less applies
//   no separation test.
// - MagType 1 takes the B magnitude of the deep-sky details file (vur.ngx); objects without
//   one are "without magnitude".
// - A field a source lacks stays unknown in the entry (1000 magnitude, -1000 size, -1
//   distance and separation, empty texts).
#include "vurtypes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace vur {

#pragma pack(push, 1)
struct PlannerEntry {
    float RA = 0;        // J2000, radians
    float DE = 0;        // J2000, radians
    float Azimuth = 0;   // radians, from the north (from the south when South_origin_az is 1)
    float Altitude = 0;  // radians
    std::int16_t Kind = 0;
    std::int16_t Catalogue = 0;
    char Name[64] = {};
    float Magnitude = 1000;  // 1000 or more: unknown
    float Magnitude2 = 1000; // secondary of a double star
    float Size = -1000;      // arcminutes, -1000 or less: none
    float Distance = -1;     // light-years, negative: unknown
    float Separation = -1;   // arcseconds, negative: unknown
    char SpectralType[24] = {};
    char Name2[32] = {};
    std::int16_t BodyIndex = -1;
    std::int16_t padding_ = 0;
    std::int32_t ElementIndex = -1; // an asteroid or comet: the element record's key
};

struct PlannerCriteria {
    char CatalogueFolder[128];
    std::int16_t MaxEntries;
    std::int16_t padding1_;
    float CentreRA, CentreDE, ZoneDiameter, ZoneWidthRA, ZoneHeightDE;
    float MagPrimMin, MagPrimMax, MagSecMin, MagSecMax;
    std::int16_t MagWithout, MagType;
    std::int16_t Kinds[29];
    std::int16_t GalaxyClasses[9];
    float SizeMin, SizeMax;
    std::int16_t SizeWithout;
    std::int16_t padding2_;
    float AzMin, AzMax, AltMin, AltMax;
    std::int16_t SpecType, SpecWithout, SepComparison;
    std::int16_t padding3_;
    float SepValue1, SepValue2;
};
#pragma pack(pop)

static_assert(sizeof(PlannerEntry) == 168);
static_assert(offsetof(PlannerEntry, Kind) == 16 && offsetof(PlannerEntry, Name) == 20 &&
              offsetof(PlannerEntry, Magnitude) == 84 && offsetof(PlannerEntry, Separation) == 100 &&
              offsetof(PlannerEntry, SpectralType) == 104 && offsetof(PlannerEntry, Name2) == 128 &&
              offsetof(PlannerEntry, BodyIndex) == 160 && offsetof(PlannerEntry, ElementIndex) == 164);
static_assert(sizeof(PlannerCriteria) == 292);
static_assert(offsetof(PlannerCriteria, MaxEntries) == 128 && offsetof(PlannerCriteria, CentreRA) == 132 &&
              offsetof(PlannerCriteria, MagPrimMin) == 152 && offsetof(PlannerCriteria, MagWithout) == 168 &&
              offsetof(PlannerCriteria, Kinds) == 172 && offsetof(PlannerCriteria, GalaxyClasses) == 230 &&
              offsetof(PlannerCriteria, SizeMin) == 248 && offsetof(PlannerCriteria, SizeWithout) == 256 &&
              offsetof(PlannerCriteria, AzMin) == 260 && offsetof(PlannerCriteria, SpecType) == 276 &&
              offsetof(PlannerCriteria, SepComparison) == 280 && offsetof(PlannerCriteria, SepValue1) == 284 &&
              offsetof(PlannerCriteria, SepValue2) == 288);

// The site and instant a search works for.
struct PlannerSky {
    ObserverSite Site;
    double JulianDay = 2451545.0; // UT of the instant (for the precession to the date)
    double SiderealTime = 0.0;    // local apparent sidereal time, radians
};

// Error numbers (UI texts) of the searches and of the reader.
inline constexpr std::int32_t PlannerTooManyObjects = 5499;
inline constexpr std::int32_t PlannerFileNotFound = 5638;
inline constexpr std::int32_t PlannerFileCannotOpen = 5639;
inline constexpr std::int32_t PlannerFileBadLine = 5641;
inline constexpr std::int32_t PlannerFileTooMany = 5642;
// A catalogue file of the search cannot be read (LastDataFileFailure names it).
inline constexpr std::int32_t PlannerCatalogueMissing = 9850;
// A source this library cannot search (its catalogue file is not part of the data).
inline constexpr std::int32_t PlannerSourceUnavailable = 9851;

// A criteria record of zero bytes.
PlannerCriteria EmptyPlannerCriteria();

// Writes a text into a byte field: every byte 0, then the first `width` bytes of the text.
void StringToByteArray(const std::string &text, char *field, std::size_t width);
// The field's bytes up to the first NUL (all of them when there is none).
std::string ByteArrayToString(const char *field, std::size_t width);

// The zone, magnitude and horizon tests of one search at one instant: the precession matrix
// of the instant is made once; each test is a few multiplications and one Equa2Horiz.
class PlannerTest {
public:
    PlannerTest(const PlannerCriteria &criteria, const PlannerSky &sky, std::int16_t southOrigin);
    // Zone test of a J2000 position (radians); always true without a zone.
    bool zone(double ra, double de) const;
    // Bounds on a known magnitude (MagPrimMin/Max), compared as 32-bit floats.
    bool magnitude(float m) const;
    // Azimuth and altitude of a J2000 position at the instant (32-bit), then the bounds.
    bool horizon(double ra, double de, float &azimuth, float &altitude) const;
    // The same from a J2000 unit vector.
    bool horizonOfVector(const double v[3], float &azimuth, float &altitude) const;

private:
    const PlannerCriteria &m_c;
    PlannerSky m_sky;
    std::int16_t m_south;
    double m_toDate[3][3];
    bool m_zone = false, m_circle = false, m_altBound = false;
    double m_sinLat = 0, m_cosLat = 1, m_sinLst = 0, m_cosLst = 1;
};

// Keeps entries and the 5499 count; true while there is room.
struct PlannerSink {
    PlannerEntry *list;
    std::int32_t &count;
    std::int32_t max;
    bool overflow = false;
    PlannerEntry *next()
    {
        if (count >= max) {
            overflow = true;
            return nullptr;
        }
        PlannerEntry *e = list + count;
        *e = PlannerEntry();
        ++count;
        return e;
    }
};

// The deep-sky objects of vur.ngc in `CatalogueFolder` (kinds by Kinds, galaxies by
// GalaxyClasses, magnitude, size, zone, horizon). Returns 0, or -1 with error 5499 (the list
// holds the first MaxEntries matches) or 9850 (vur.ngc cannot be read).
std::int16_t ComputePlannerRngcic(const PlannerCriteria &criteria, PlannerEntry *list, std::int16_t southOrigin,
                                  std::int32_t &count, std::int32_t &error, const PlannerSky &sky);
// The Hipparcos stars of vur.hip (spectral type from the record, distance in light-years
// from the parallax of vur.hpd when it is above 0). `bvMagnitude` 1 compares B = V + (B-V).
std::int16_t ComputePlannerHipparcos(const PlannerCriteria &criteria, PlannerEntry *list, std::int16_t southOrigin,
                                     std::int16_t bvMagnitude, std::int32_t &count, std::int32_t &error,
                                     const PlannerSky &sky);
// The SAO stars of the star details file (vur.sao details and the Hipparcos/Tycho places of
// the data folder).
std::int16_t ComputePlannerSAO(const PlannerCriteria &criteria, PlannerEntry *list, std::int16_t southOrigin,
                               std::int32_t &count, std::int32_t &error, const PlannerSky &sky);
// The WDS double and multiple stars of vur.wds (separation, both magnitudes).
std::int16_t ComputePlannerWDS(std::int16_t properMotion, const PlannerCriteria &criteria, PlannerEntry *list,
                               std::int16_t southOrigin, std::int32_t &count, std::int32_t &error,
                               const PlannerSky &sky);

// The objects of the shown user catalogues listed in `listPath` (vur.ucl), of every kind
// (Kinds is not read): magnitude, size (major axis), zone and horizon; their stars (kinds 0
// to 4) carry no spectral type, so SpecWithout 1 leaves them out. Catalogue code 14. Returns 0, or -1 with error 5499
// (the list holds the first MaxEntries matches) or 9850 (the list cannot be read).
std::int16_t ComputePlannerUserCatalogues(const std::string &listPath, const PlannerCriteria &criteria,
                                          PlannerEntry *list, std::int16_t southOrigin, std::int32_t &count,
                                          std::int32_t &error, const PlannerSky &sky);

// The word of an object kind in a planner file ("galaxie", "amas ouvert", ...), codes 0 to
// 20; empty for other codes. Kind of a word: -1 when unknown.
std::string PlannerKindWord(int kind);
int PlannerKindOfWord(const std::string &word);

// The largest planner object list read: 2,000 objects of a line each, with room for comments.
inline constexpr std::uint64_t MaxPlannerFileBytes = 16u << 20;

// Reads a planner object list (lines "type, hh mm ss, +dd mm ss, mag, size..., \"name\"",
// "#" lines and empty lines skipped) into `list`, with azimuth and altitude for `sky`.
// Returns 0, or -1 with error 5638 (missing, or not a regular file), 5639 (cannot read, or
// larger than MaxPlannerFileBytes), 5641 (a bad line, its number in `line`) or 5642 (more
// than `max` objects). The entries read before an error stay in the list and `count`.
std::int16_t ParsePlannerFile(const std::string &path, PlannerEntry *list, std::int16_t southOrigin,
                              std::int32_t &count, std::int32_t max, std::int16_t &error, std::int16_t &line,
                              const PlannerSky &sky);
// One line of a planner file into an entry (no horizontal position); false when malformed.
bool ParsePlannerLine(const std::string &line, PlannerEntry &entry);

} // namespace vur
