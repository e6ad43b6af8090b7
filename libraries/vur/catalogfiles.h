#pragma once
// Readers of the library's own catalogue files (written by tools/databuild).
//
// Every file starts with a 32-byte header: "QORCAT1\0", kind, record size, record
// count, zone count, a kind-specific value and a reserved word (all u32,
// little-endian). Star and deep-sky files follow it with zoneCount + 1 record indices
// (declination zones of CatalogueZoneDegrees from -90 degrees, each sorted by
// magnitude) and then the fixed-size records, which are read in place from a
// read-only memory map. Positions are unit vectors on the J2000 (ICRS) equator.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vur::catalog {

constexpr double CatalogueZoneDegrees = 2.0;
constexpr int CatalogueZoneCount = 90;

enum class FileKind : std::uint32_t {
    Stars = 1,
    NamedStars = 2,
    DeepSky = 3,
    Polylines = 4,
    Labels = 5,
    StarDetails = 6,
    Extended = 7,
    HipDetails = 8,
    DeepSkyDetails = 9,
    DeepSkyTexts = 10,
};

#pragma pack(push, 1)
struct FileHeader {
    char magic[8];
    std::uint32_t kind;
    std::uint32_t recordSize;
    std::uint32_t count;
    std::uint32_t zoneCount;
    std::uint32_t extra;
    std::uint32_t reserved;
};

// 44 bytes. Magnitudes in millimagnitudes, -32768 = none.
struct StarRecord {
    float x, y, z;          // unit vector at J2000.0
    float vx, vy, vz;       // its rate, radians per Julian year (proper motion)
    std::int16_t vmag;
    std::int16_t bv;
    std::int32_t hip;
    std::int32_t id;        // SAO number (0 = none); Tycho-2: tyc1 << 16 | tyc2 << 2 | tyc3
    std::int32_t parallax;  // micro-arcseconds, 0 = unknown
    std::int16_t constellation; // 0..87, -1 unknown
    std::uint8_t flags;     // 1 variable, 2 multiple; Tycho-2: entry kind 0..4
    std::uint8_t spectral;  // vur.hip: first letter of the spectral type (character
                            // code), 0 unknown; other files: 0
};

// 72 bytes: a star with a 16-character name and three values (GCVS: maximum and
// minimum magnitude, period in days; WDS: position angle in degrees, separation in
// arcseconds, year of the measure).
struct NamedStarRecord {
    StarRecord star;
    char name[16];
    float value1, value2, value3;
};

// 64 bytes.
struct DeepSkyRecord {
    float x, y, z;
    std::int16_t kind;          // ObjectKind
    std::int16_t major, minor;  // tenths of arcminute, 0 = none
    std::int16_t positionAngle; // degrees from north through east, -1 = none
    std::int16_t galaxyClass;   // 1..8, 0 = none
    std::uint8_t messier;
    std::uint8_t flags;         // 1 NGC/IC object, 2 entry outside NGC/IC, 4 a star the
                                // star catalogue draws (not drawn again)
    std::int32_t number;        // NGC n, IC -n, PGC n
    float magnitude;            // -1000 = none
    float surfaceBrightness;    // mag/arcmin^2, -1000 = none
    float distance;             // parsecs, 0 = unknown
    char designation[24];
};

// 56 bytes, sorted by SAO number.
struct StarDetailsRecord {
    std::int32_t sao, hip, hd, hr;
    std::int16_t flamsteed, bayer, bayerIndex, constellation;
    float vmag;
    std::int16_t variable, multiple, luminosity, distanceLy;
    std::int32_t nameOffset;    // into the name blob, -1 = none
    char spectral[16];
};

// 44 bytes, sorted by HIP (vur.hpd). Proper motions in mas/yr (-10000 = none), parallax
// and its error in mas (-1000 and -1 = none), V (-1000 = none), HD (-1 = none), proxy
// flag (0 none, 1 another Hipparcos star within 10").
struct HipDetailsRecord {
    std::int32_t hip;
    float pmRA, pmDE, parallax, parallaxError, vmag;
    std::int32_t hd;
    std::int16_t proxy;
    char spectral[14];
};

// 4 bytes, one per vur.ngc record in the same order (vur.ngd).
struct DeepSkyDetailsRecord {
    std::int16_t ugc;           // 0 = none
    std::int16_t constellation; // 0..87, -1 unknown
};

// 20 bytes, one per record of a deep-sky file in the same order (vur.ngx for vur.ngc,
// vur.pgx for vur.pgc, vur.sax for vur.sac), with a blob of texts after the records
// (its offset in the header's extra word). By file:
//   vur.ngx  number: PGC number (0 none); value1, value2: V and B-V in millimagnitudes
//            (-32768 none); value3, value4: B magnitude and redshift (-1000 none);
//            texts: the identifications in other catalogues
//   vur.pgx  number: PGC number; value1: 1 a galaxy, 2 a multiple system, 3 a galaxy in
//            a multiple system; texts: the morphological type, then the other names
//   vur.sax  value1: constellation code (-1 unknown); texts: the other designation,
//            the class
struct DeepSkyTextRecord {
    std::int32_t number;
    std::int16_t value1, value2;
    float value3, value4;
    std::uint32_t text;         // offset in the blob, NoDeepSkyText = none
};
constexpr std::uint32_t NoDeepSkyText = 0xFFFFFFFFu;
#pragma pack(pop)

static_assert(sizeof(FileHeader) == 32);
static_assert(sizeof(HipDetailsRecord) == 44);
static_assert(sizeof(DeepSkyDetailsRecord) == 4);
static_assert(sizeof(DeepSkyTextRecord) == 20);
static_assert(sizeof(StarRecord) == 44);
static_assert(sizeof(NamedStarRecord) == 72);
static_assert(sizeof(DeepSkyRecord) == 64);
static_assert(sizeof(StarDetailsRecord) == 56);

// A read-only memory map of a whole file.
class MappedFile {
public:
    static std::unique_ptr<MappedFile> open(const std::string &path, std::string *error);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    const unsigned char *data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    MappedFile() = default;
    const unsigned char *m_data = nullptr;
    std::size_t m_size = 0;
};

// A file of fixed-size records, optionally zoned. The records are the map's bytes.
template <typename Record>
class RecordFile {
public:
    // Opens and checks the file; nullptr with the reason in `error` when it is
    // missing, of another kind, or its sizes do not add up.
    static std::unique_ptr<RecordFile> open(const std::string &path, FileKind kind,
                                            std::string *error);
    const Record *records() const { return m_records; }
    std::uint32_t count() const { return m_count; }
    std::uint32_t zoneCount() const { return static_cast<std::uint32_t>(m_zones.size()) - 1; }
    // Records of zone z are [zoneStart(z), zoneStart(z + 1)).
    std::uint32_t zoneStart(int zone) const { return m_zones[zone]; }
    std::uint32_t extra() const { return m_extra; }
    const unsigned char *base() const { return m_file->data(); }
    std::size_t size() const { return m_file->size(); }

private:
    std::unique_ptr<MappedFile> m_file;
    const Record *m_records = nullptr;
    std::uint32_t m_count = 0;
    std::uint32_t m_extra = 0;
    std::vector<std::uint32_t> m_zones;
};

using StarFile = RecordFile<StarRecord>;
using NamedStarFile = RecordFile<NamedStarRecord>;
using DeepSkyFile = RecordFile<DeepSkyRecord>;
using StarDetailsFile = RecordFile<StarDetailsRecord>;
using HipDetailsFile = RecordFile<HipDetailsRecord>;
using DeepSkyDetailsFile = RecordFile<DeepSkyDetailsRecord>;
using DeepSkyTextFile = RecordFile<DeepSkyTextRecord>;

// The texts of record i of a deep-sky texts file: its blob fields (Windows-1252, split
// at the unit separator 0x1F), empty when it has none. A field or an offset that runs
// past the file gives no texts.
std::vector<std::string> deepSkyTexts(const DeepSkyTextFile &file, std::uint32_t i);

struct UnitVector {
    float x, y, z;
};

// A polyline file (constellation lines, boundaries, Milky Way): each line has a tag
// (constellation code, isophote level) and its points.
struct Polyline {
    std::int32_t tag = 0;
    std::vector<UnitVector> points;
};
bool readPolylines(const std::string &path, std::vector<Polyline> &lines, std::string *error);

// Label positions of the 88 constellations (a zero vector: none).
bool readLabels(const std::string &path, std::vector<UnitVector> &labels, std::string *error);

// The extended objects: identifier, centre and outline rings.
struct ExtendedObject {
    std::string id;
    UnitVector centre{};
    std::vector<std::vector<UnitVector>> rings;
};
bool readExtendedObjects(const std::string &path, std::vector<ExtendedObject> &objects,
                         std::string *error);

// Zone index of a declination in radians.
int zoneOf(double declination);

} // namespace vur::catalog
