#pragma once
// Records of the chart computation: the request the application fills, the object
// records the library writes in place, and the codes they carry.
//
// ChartObject keeps the library's binary layout (84 bytes, little-endian, 4-byte
// alignment) because the application writes the records into one array that the
// library fills directly. ChartRequest is held in its in-process form: the same
// fields as the fixed 9,580-byte record, texts as std::string (a text longer than
// its fixed size is cut to it when written to a file or a foreign interface).
#include <cstddef>
#include <cstdint>
#include <string>

#include "vur/vurtypes.h"

namespace vur {

// Kind of a chart object; codes 0..20 are also the planner's object types.
namespace ObjectKind {
enum : std::int16_t {
    Star = 0,
    SingleStar = 1,
    BinaryStar = 2,
    TripleStar = 3,
    MultipleStar = 4,
    Asteroid = 5,
    Comet = 6,
    Satellite = 7,
    Galaxy = 8,
    GalaxyCluster = 9,
    OpenCluster = 10,
    GlobularCluster = 11,
    DiffuseNebula = 12,
    DarkNebula = 13,
    PlanetaryNebula = 14,
    ClusterWithNebula = 15,
    NebulaInGalaxy = 16,
    Supernova = 17,
    Pulsar = 18,
    Quasar = 19,
    UserObject = 20,
    Unknown = 21,
    SolarSystemObject = 22,
    Asterism = 23,
    MeteorShower = 24,
    Frame = 25,
    GlobularClusterInGalaxy = 26,
    ClusterWithNebulaInGalaxy = 27,
    ArtificialSatellite = 28,
};
}

// Catalogue of a chart object; the same code space as the settings Star_database and
// Deepsky_database.
namespace CatalogueCode {
enum : std::int16_t {
    Sao = 1,
    Gsc = 2,
    UsnoA = 3,
    Tycho2 = 4,
    ImageAtlas = 5,
    DeepSky = 6,
    Unspecified = 9,
    SolarSystemBody = 7,
    AsteroidComet = 8,
    TrajectoryPoint = 10,
    RngcIc = 11,
    Ucac1 = 12,
    NaturalSatellite = 13,
    UserCatalogue = 14,
    Ucac2 = 15,
    UsnoB = 16,
    Hipparcos = 17,
    Nomad = 18,
    Gcvs = 19,
    Loneos = 20,
    Pgc = 21,
    Ucac3 = 22,
    Wds = 23,
    BeStars = 24,
    ExoplanetTransits = 25,
    Asterisms = 26,
    Ppmxl = 27,
    Ucac4 = 28,
    ExtendedObjects = 29,
    MeteorShowers = 30,
    Gliese = 31,
    Cmc15 = 32,
    Urat1 = 33,
    Sac = 34,
    ArtificialSatellites = 35,
    Gaia = 36,
};
}

#pragma pack(push, 4)
// One object of the chart, 84 bytes. Meaning of the four 16-bit attributes, the
// number and the second and third values by catalogue, as this library writes them:
//
// Stars (catalogues 1, 4, 17, 19, 23):
//   Attribute1  size class 1 (faintest) .. 25 (brightest), from the magnitude
//   Attribute2  colour index 1..10 from B-V (0 = B-V unknown)
//   Attribute3  catalogue 23: position angle of the pair, degrees (-1 = none); else 0
//   Attribute4  constellation number 0..87 (-1 = unknown)
//   Number      1: SAO number; 17: parallax in micro-arcseconds; 4: HIP number or 0;
//               19, 23: HIP number
//   Magnitude   V; SecondValue B-V (-1000 = none)
//   ThirdValue  19: period in days (0 = none); 23: separation in arcseconds; else 0
//   Flags       4: kind of catalogue entry: 0, 1, 2 main catalogue with a normal mean
//               position, one referring to the BT photocentre, none (observed
//               position); 3 supplement star from Hipparcos, 4 supplement star from
//               Tycho-1 (no proper motion); 19: 1 = has range; 1: the first letter of
//               the spectral type (character code, 0 = unknown); else 0
//   Designation "SAO 12345", "HIP 12345", "TYC 1-2-3", the GCVS or WDS name
// Deep sky (catalogues 6, 11, 21, 34):
//   Attribute1, Attribute2  major and minor diameter, tenths of arcminute (0 = none)
//   Attribute3  position angle of the major axis, degrees from north through east
//               (-1 = none)
//   Attribute4  galaxy class 1..8 (elliptical, lenticular, spiral, irregular,
//               peculiar, compact, dwarf, ring), 0 = none or not a galaxy
//   Number      NGC number, IC number as -n (6, 34); for catalogue 11 the distance in
//               light-years (0 = unknown); PGC number for catalogue 21
//   Magnitude   visual (else blue) magnitude, -1000 = none
//   SecondValue surface brightness, mag/arcmin^2 (-1000 = none)
//   ThirdValue  distance in parsecs (0 = unknown)
//   Flags       Messier number, 0 = none
struct ChartObject {
    float X = 0.0f;                 // chart plane; inside the view when |X| <= AspectX
    float Y = 0.0f;                 // chart plane, y up; inside when |Y| <= AspectY
    std::int16_t Kind = 0;          // ObjectKind
    std::int16_t Catalogue = 0;     // CatalogueCode
    double RightAscension = 0.0;    // radians, J2000 equator (the chart's frame)
    double Declination = 0.0;       // radians
    std::int16_t Attribute1 = 0;
    std::int16_t Attribute2 = 0;
    std::int16_t Attribute3 = 0;
    std::int16_t Attribute4 = 0;
    std::int32_t Number = 0;
    float Magnitude = -1000.0f;     // -1000 = none
    float SecondValue = 0.0f;
    double ThirdValue = 0.0;
    char Designation[24] = {};      // ANSI, NUL-padded
    std::uint8_t Flags = 0;
    std::uint8_t padding_[3] = {};
};

// The star record of InfoSao, 68 bytes.
struct SaoStarRecord {
    std::int32_t SaoNumber = 0;
    std::int32_t HrNumber = 0;            // <= 0: none
    char OtherDesignation[8] = {};        // e.g. "HD 48915" cut to 8, NUL-padded
    char BsSpectralType[24] = {};
    std::int16_t FlamsteedNumber = 0;     // <= 0: none
    std::int16_t BayerLetter = -1;        // 1 alpha .. 24 omega; < 0: none
    std::int16_t BayerIndex = -1;         // the 1 of alpha1; < 0: none
    std::int16_t ConstellationNumber = -1;// 0..87 in ConstellationName's order; < 0: none
    float StarMagnitude = 0.0f;
    std::int16_t VariableFlag = 0;        // > 0: variable
    std::int16_t MultipleFlag = 0;        // > 0: multiple
    std::int16_t LuminosityCode = -1;     // < 0: none
    std::int16_t DistanceLy = 0;          // <= 0: unknown
    std::int32_t HipNumber = 0;
    std::int32_t Reserved = 0;
};
#pragma pack(pop)

static_assert(sizeof(ChartObject) == 84, "ChartObject is 84 bytes");
static_assert(offsetof(ChartObject, RightAscension) == 12, "ChartObject layout");
static_assert(offsetof(ChartObject, Number) == 36, "ChartObject layout");
static_assert(offsetof(ChartObject, Designation) == 56, "ChartObject layout");
static_assert(offsetof(ChartObject, Flags) == 80, "ChartObject layout");
static_assert(sizeof(SaoStarRecord) == 68, "SaoStarRecord is 68 bytes");
static_assert(offsetof(SaoStarRecord, ConstellationNumber) == 46, "SaoStarRecord layout");
static_assert(offsetof(SaoStarRecord, StarMagnitude) == 48, "SaoStarRecord layout");
static_assert(offsetof(SaoStarRecord, DistanceLy) == 58, "SaoStarRecord layout");

// Marker values inside the point lists (chart-plane x, y pairs otherwise).
namespace PointMarker {
constexpr double EndOfLine = -1000.0;      // ends a polyline
constexpr double CloseArea = -2000.0;      // closes an area; in the constellation list:
                                           // the lines end and the boundaries follow
// Grid labels: a marker -1001..-1011 is followed by one x, y pair where the label of
// that kind stands, then the label value (one double). See computeobjects.h.
constexpr double GridLabelFirst = -1001.0;
constexpr double GridLabelLast = -1011.0;
}

// Error numbers (UI-text numbers) of the chart computation.
namespace ChartError {
constexpr std::int16_t Internal = -1;
constexpr std::int16_t TooManyObjects = 109;
constexpr std::int16_t TooManyGridPoints = 110;
constexpr std::int16_t TooManyConstellationPoints = 111;
constexpr std::int16_t TooManyHorizonPoints = 425;
constexpr std::int16_t TooManyMilkyWayPoints = 5831;
}

// The chart request. Input fields are set by the application, fields marked "out" by
// the library. Flags are 1 or 0. Angles in radians.
struct ChartRequest {
    std::string ProgramFolder;
    std::string Catalog_path;
    std::string GuideStar_path;
    std::string Usnoa_path;
    std::string Usnoa_path_alt;
    std::string UsnobPath;              // work folder + "usnob"
    std::string Tycho2_path;
    std::string Ucac1_path;
    std::string Ucac2_path;
    std::string Ucac3_path;
    std::string Ucac4_path;
    std::string Urat1_path;
    std::string Gaia_path;
    std::string Nomad_path;
    std::string Ppmxl_path;
    std::string PpmxlIndexPath;         // Catalog_path + "vur.ppi"
    std::string PpmxlDataPath;          // Catalog_path + "vur.ppx"
    std::string Cmc15_path;
    std::string Cmc15IndexPath;         // Catalog_path + "vur.cmi"
    std::string Cmc15DataPath;          // Catalog_path + "vur.cmx"
    std::string UserCatalogueListPath;  // work folder + "vur.ucl"
    std::string MilkyWayPath;           // Catalog_path + "vur.mkw"
    std::string User_horizon_path;      // empty when no user horizon
    std::string User_horizon_name;
    std::string PromptGsc1;             // UI text 226
    std::string PromptGsc2;             // UI text 227
    std::string PromptUsnoa;            // UI text 331
    std::string BoundaryConstellationName; // empty: none

    float CentreRA = 0.0f;              // J2000
    float CentreDE = 0.0f;
    float Field = 0.0f;                 // larger field side
    float AspectX = 1.0f;
    float AspectY = 1.0f;
    float PictureAspect = 1.0f;
    float Rotation = 0.0f;
    std::int16_t MirrorBits = 0;        // 1 horizontal, 2 vertical
    std::int16_t Refraction_used = 0;

    std::int16_t SaoDisplayed = 0;
    std::int16_t GscDisplayed = 0;
    std::int16_t Staradv_gscnso = 0;
    std::int16_t Staradv_gscemo = 0;
    std::int16_t UsnoaDisplayed = 0;
    std::int16_t UsnobDisplayed = 0;
    std::int16_t Staradv_usnomagrb = 0;
    std::int16_t Staradv_usnoinms = 0;
    std::int16_t Tycho2Displayed = 0;
    std::int16_t GcvsDisplayed = 0;
    std::int16_t WdsDisplayed = 0;
    std::int16_t GlieseDisplayed = 0;
    std::int16_t LoneosDisplayed = 0;
    std::int16_t HipparcosDisplayed = 0;
    std::int16_t Staradv_tycmagbv = 0;
    std::int16_t Staradv_hipmagbv = 0;
    std::int16_t Ucac1Displayed = 0;
    std::int16_t Ucac2Displayed = 0;
    std::int16_t Ucac3Displayed = 0;
    std::int16_t Staradv_ucac3mag = 0;
    std::string Compoundmag_p_ucac3;
    std::string Compoundmag_i_ucac3;
    std::int16_t Reserved1 = 0;
    std::int16_t Ucac4Displayed = 0;
    std::int16_t Staradv_ucac4mag = 0;
    std::string Compoundmag_p_ucac4;
    std::string Compoundmag_i_ucac4;
    std::int16_t Staradv_ucac4inms = 0;
    std::int16_t Reserved2 = 0;
    std::int16_t Urat1Displayed = 0;
    std::int16_t Staradv_urat1mag = 0;
    std::string Compoundmag_p_urat1;
    std::string Compoundmag_i_urat1;
    std::int16_t Staradv_urat1inms = 0;
    std::int16_t Reserved3 = 0;
    std::int16_t GaiaDisplayed = 0;
    std::int16_t Staradv_gaiamag = 0;
    std::int16_t Staradv_gaiainms = 0;
    std::int16_t NomadDisplayed = 0;
    std::int16_t Staradv_nomadmag = 0;
    std::string Compoundmag_p_nomad;
    std::string Compoundmag_i_nomad;
    std::int16_t Staradv_nomadinms = 0;
    std::int16_t Staradv_nomadex = 0;
    std::int16_t PpmxlDisplayed = 0;
    std::int16_t Staradv_ppmxlmag = 0;
    std::string Compoundmag_p_ppmxl;
    std::string Compoundmag_i_ppmxl;
    std::int16_t Staradv_ppmxlinms = 0;
    std::int16_t Staradv_ppmxlex = 0;
    std::int16_t Cmc15Displayed = 0;
    std::int16_t Staradv_cmc15mag = 0;
    std::int16_t Staradv_cmc15inms = 0;
    std::int16_t Staradv_ucacpm = 0;
    std::int16_t Staradv_ucac3pm = 0;
    std::int16_t Staradv_ucac4pm = 0;
    std::int16_t Staradv_urat1pm = 0;
    std::int16_t Staradv_gaiapm = 0;
    std::int16_t Staradv_tycho2pm = 0;
    std::int16_t Staradv_wdspm = 0;
    std::int16_t Staradv_hipparcospm = 0;
    std::int16_t Staradv_nomadpm = 0;
    std::int16_t Staradv_ppmxlpm = 0;
    std::int16_t DeepSkyDisplayed = 0;      // code 6
    std::int16_t RngcIcDisplayed = 0;
    std::int16_t PgcDisplayed = 0;
    std::int16_t SacDisplayed = 0;
    std::int16_t Dsadv_visual_magnitude = 0;
    std::int16_t Dsadv_inmo = 0;
    std::int16_t ImageAtlasDisplayed = 0;
    std::int16_t UserCataloguesDisplayed = 0;
    // -1: every ticked user catalogue; else only the one at this place of the list (from 0),
    // for the listing of one catalogue.
    std::int16_t OnlyUserCatalogue = -1;
    std::int16_t DynamicCataloguesDisplayed = 0;
    std::int16_t BeStarsDisplayed = 0;
    std::int16_t BeStarsIgnoreMagnitude = 0;
    std::int16_t ExoplanetTransitsDisplayed = 0;
    std::int16_t ExoplanetTransitsIgnoreMagnitude = 0;
    std::int16_t MeteorShowersDisplayed = 0;
    std::int16_t MeteorShowerStatusFilter = 0;
    std::int16_t MeteorShowerDateFilter = 0;
    double Dc_filter_ms_start = 0.0;
    double Dc_filter_ms_end = 0.0;
    std::string BeStarsPath;                // work folder + "vur.arb"
    std::string ExoplanetTransitsPath;      // work folder + "vur.etd"
    std::string MeteorShowersPath;          // work folder + "vur.met"
    std::string AdiPath;                    // work folder + "vur.adi"
    float StarMagnitudeLimit = 0.0f;
    float DeepSkyMagnitudeLimit = 1000.0f;  // 1000 = none
    std::int16_t StarLut = 0;

    std::int32_t ObjectCapacity = 0;        // records in ChartObjectList
    std::int16_t GridCapacity = 0;          // doubles in each point list
    std::int16_t ConstellationLineCapacity = 0;
    std::int16_t HorizonCapacity = 0;
    std::int16_t MilkyWayCapacity = 0;
    std::int16_t FullFieldVisible = 0;
    std::int16_t Grid_type = 0;             // see computeobjects.h

    std::int16_t ErrorNumber = -1;          // -1 on input; out: UI-text number on failure
    std::int16_t ErrorDetailNumber = 0;     // out: line of a faulty file
    std::string ErrorDetailText;            // out: name of the faulty catalogue or file
    std::int32_t StarCount = 0;             // out
    std::int32_t Unused[6] = {};            // out, not read by the application
    std::int32_t ObjectCount = 0;           // out
    std::int16_t GridCount = 0;             // out, doubles written
    std::int16_t ConstellationLineCount = 0;// out
    std::int16_t HorizonCount = 0;          // out
    std::int16_t MilkyWayCount = 0;         // out
    std::int16_t BeStarsError = 0;          // out, UI-text number, 0 = none
    std::int16_t ExoplanetTransitsError = 0;// out
    std::int16_t MeteorShowersError = 0;    // out
    std::int16_t FieldOnly = 1;             // 1 = objects of the visible field, 0 = whole catalogues
};

} // namespace vur
