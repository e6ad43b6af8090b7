#pragma once
// The catalogue data of one data folder, opened on first use and kept between chart
// computations, and the state the library keeps between calls (the view and epoch of
// the last chart request, used by the look-ups that receive no folder or view).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vur/catalogfiles.h"
#include "vur/chartrecords.h"
#include "vur/projection.h"
#include "vur/refraction.h"

namespace vur::catalog {

// Per-star values derived once from a star file, as structure of arrays so that the
// star loop reads only what it uses: the J2000 right ascension and declination and
// their yearly rates (no trigonometry per star) and the magnitude for the cut of each
// zone.
struct StarAngles {
    std::vector<double> ra, dec;         // radians at J2000.0
    std::vector<float> raRate, decRate;  // radians per year
    std::vector<std::int16_t> vmag;      // millimagnitudes, as in the file
};

// The stars carried to one epoch by proper motion (a linear change of the unit vector
// and of the angles), kept while the epoch is unchanged. Filled zone by zone, as far
// down in magnitude as the computations have needed.
struct StarEpochPlaces {
    double years = std::numeric_limits<double>::quiet_NaN(); // from J2000.0; NaN: none yet
    std::vector<double> x, y, z;         // the unit vector (to first order) at the epoch
    std::vector<double> ra, dec;         // the angles at the epoch, radians
    std::vector<std::uint32_t> readyEnd; // per zone: records [zoneStart, readyEnd) are carried
};

// Elements after the last star in StarEpochPlaces::x, y, z, ra and dec.
constexpr std::uint32_t PlacesPadding = 8;

// The ways a star file is listed in the object buffer (SAO, Hipparcos, ...).
constexpr int StarListingCount = 5;

// The part of a star's object record that does not depend on the chart (all but X, Y,
// RightAscension and Declination), one cache line per star: the bytes of Kind and
// Catalogue, then those from Attribute1 to the end.
struct alignas(64) StarPrototype {
    static constexpr std::size_t HeadOffset = offsetof(ChartObject, Kind);
    static constexpr std::size_t TailOffset = offsetof(ChartObject, Attribute1);
    unsigned char head[offsetof(ChartObject, RightAscension) - HeadOffset];
    unsigned char tail[sizeof(ChartObject) - TailOffset];

    void set(const ChartObject &o)
    {
        std::memcpy(head, reinterpret_cast<const unsigned char *>(&o) + HeadOffset, sizeof head);
        std::memcpy(tail, reinterpret_cast<const unsigned char *>(&o) + TailOffset, sizeof tail);
    }
    std::int32_t number() const
    {
        std::int32_t n;
        std::memcpy(&n, tail + (offsetof(ChartObject, Number) - TailOffset), sizeof n);
        return n;
    }
};
static_assert(sizeof(StarPrototype) == 64);

// The static part of a star's record in half the room, for listings where every star
// has the same kind and catalogue, a third value of 0 and a designation of at most 11
// characters (the star loop then reads 32 bytes a star instead of 64).
struct alignas(32) CompactStarPrototype {
    static constexpr std::size_t FieldsOffset = offsetof(ChartObject, Attribute1);
    static constexpr std::size_t FieldsSize = offsetof(ChartObject, ThirdValue) - FieldsOffset;
    static constexpr std::size_t DesignationSize = 11;
    unsigned char fields[FieldsSize]; // Attribute1 .. SecondValue as in the record
    char designation[DesignationSize];
    std::uint8_t flags;

    // Takes the static part of `o`; false when it does not fit this form or its kind and
    // catalogue bytes are not `head`.
    bool set(const ChartObject &o, const unsigned char *head)
    {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(&o);
        if (std::memcmp(b + StarPrototype::HeadOffset, head, sizeof StarPrototype::head) != 0)
            return false;
        unsigned char any = 0;
        for (std::size_t q = offsetof(ChartObject, ThirdValue); q < offsetof(ChartObject, Designation); ++q)
            any |= b[q];
        for (std::size_t q = offsetof(ChartObject, Designation) + DesignationSize; q < offsetof(ChartObject, Flags); ++q)
            any |= b[q];
        for (std::size_t q = offsetof(ChartObject, Flags) + 1; q < sizeof(ChartObject); ++q)
            any |= b[q];
        if (any != 0)
            return false;
        std::memcpy(fields, b + FieldsOffset, FieldsSize);
        std::memcpy(designation, o.Designation, DesignationSize);
        flags = o.Flags;
        return true;
    }
    std::int32_t number() const
    {
        std::int32_t n;
        std::memcpy(&n, fields + (offsetof(ChartObject, Number) - FieldsOffset), sizeof n);
        return n;
    }
};
static_assert(sizeof(CompactStarPrototype) == 32);

template <typename File>
struct LoadedStars {
    std::unique_ptr<File> file;
    StarAngles angles;
    StarEpochPlaces places;
    // Per listing, the static part of each star's record (designation, numbers,
    // classes), built on first use; the star loop copies it beside the place. In the
    // compact form when every star of the listing fits it (with the kind and catalogue
    // bytes they share), else in the full one; both left empty for files too large to
    // keep them (Tycho-2).
    std::vector<StarPrototype> prototypes[StarListingCount];
    std::vector<CompactStarPrototype> compactPrototypes[StarListingCount];
    unsigned char compactHead[StarListingCount][sizeof StarPrototype::head] = {};
    bool prototypesBuilt[StarListingCount] = {};

    // Makes the places at `years` of the records [zoneStart(zone), end) available.
    void carry(double years, int zone, std::uint32_t end)
    {
        StarEpochPlaces &p = places;
        if (!(years == p.years)) {
            const std::uint32_t n = file->count();
            // Room after the last star for the few that the star loop places together
            // past the end of a zone.
            p.x.resize(n + PlacesPadding);
            p.y.resize(n + PlacesPadding);
            p.z.resize(n + PlacesPadding);
            p.ra.resize(n + PlacesPadding);
            p.dec.resize(n + PlacesPadding);
            p.readyEnd.resize(file->zoneCount());
            for (std::uint32_t z = 0; z < file->zoneCount(); ++z)
                p.readyEnd[z] = file->zoneStart(int(z));
            p.years = years;
        }
        const double t = years;
        const auto *__restrict records = file->records();
        const double *__restrict ra0 = angles.ra.data();
        const double *__restrict dec0 = angles.dec.data();
        const float *__restrict raRate = angles.raRate.data();
        const float *__restrict decRate = angles.decRate.data();
        double *__restrict x = p.x.data();
        double *__restrict y = p.y.data();
        double *__restrict z = p.z.data();
        double *__restrict ra = p.ra.data();
        double *__restrict dec = p.dec.data();
        const std::uint32_t from = p.readyEnd[zone];
        for (std::uint32_t i = from; i < end; ++i) {
            const StarRecord &s = starOf(records[i]);
            x[i] = s.x + s.vx * t;
            y[i] = s.y + s.vy * t;
            z[i] = s.z + s.vz * t;
            ra[i] = ra0[i] + raRate[i] * t;
            dec[i] = dec0[i] + decRate[i] * t;
        }
        if (end > from)
            p.readyEnd[zone] = end;
    }

private:
    static const StarRecord &starOf(const StarRecord &s) { return s; }
    static const StarRecord &starOf(const NamedStarRecord &s) { return s.star; }
};

struct DeepSkyAngles {
    std::vector<double> ra, dec;
};

struct LoadedDeepSky {
    std::unique_ptr<DeepSkyFile> file;
    DeepSkyAngles angles;
};

// A polyline set at several levels of detail (points at least `step` radians apart,
// ends kept), with a bounding cap per line so that lines far from the view cost one
// dot product.
struct PolylineSet {
    struct Level {
        double step = 0.0;
        std::vector<Polyline> lines;
    };
    std::vector<Level> levels;          // finest first; level 0 is the file's own
    std::vector<UnitVector> capCentre;  // per line
    std::vector<double> capRadius;      // radians (pi: whole sphere)
    static std::unique_ptr<PolylineSet> build(std::vector<Polyline> lines, const double *steps, int n);
};

class CatalogueStore {
public:
    // Chooses the data folder; the files of another folder are closed. Backslashes are
    // taken as folder separators when the folder does not exist as written.
    void setFolder(const std::string &folder);
    const std::string &folder() const { return m_folder; }

    // Each accessor opens its file on first use; nullptr when it cannot be read, with
    // the reason and the path in `error`.
    LoadedStars<StarFile> *hipparcos(std::string *error);
    LoadedStars<StarFile> *tycho2(const std::string &tycho2Path, std::string *error);
    LoadedStars<NamedStarFile> *gcvs(std::string *error);
    LoadedStars<NamedStarFile> *wds(std::string *error);
    const LoadedDeepSky *ngc(std::string *error);
    const LoadedDeepSky *pgc(std::string *error);
    const LoadedDeepSky *sac(std::string *error);
    const StarDetailsFile *starDetails(std::string *error);
    const HipDetailsFile *hipDetails(std::string *error);
    // vur.ngd, checked to hold one record per vur.ngc record.
    const DeepSkyDetailsFile *ngcDetails(std::string *error);
    // vur.ngx, vur.pgx and vur.sax, each checked to hold one record per record of its
    // deep-sky file; nullptr when missing (older data) or when they do not match.
    const DeepSkyTextFile *ngcTexts(std::string *error);
    const DeepSkyTextFile *pgcTexts(std::string *error);
    const DeepSkyTextFile *sacTexts(std::string *error);
    const std::vector<Polyline> *constellationLines(std::string *error);
    const PolylineSet *boundaries(std::string *error);
    const PolylineSet *milkyWay(const std::string &path, std::string *error);
    const std::vector<UnitVector> *labels(std::string *error);
    const std::vector<ExtendedObject> *extendedObjects(std::string *error);

    // The view and epoch of the last chart computation.
    ChartProjection lastProjection;
    // The refraction the last chart computation lifted its places with, and its site's
    // zenith (J2000) whether on or not.
    SkyRefraction lastRefraction;
    double lastEpoch = 2000.0;
    bool hasLastProjection = false;

    // The file and reason of the last failed look-up (LastDataFileFailure).
    std::string lastFailure;

    // Scratch buffers reused by every computation (no allocation once warm).
    std::vector<double> scratch;
    // The cosines and sines of the latitudes along the grid's lines of constant longitude.
    std::vector<double> scratchCos, scratchSin;

    std::string path(const char *name) const;

private:
    std::string m_folder;
    std::unique_ptr<LoadedStars<StarFile>> m_hip, m_tycho2;
    std::string m_tycho2Path;
    std::unique_ptr<LoadedStars<NamedStarFile>> m_gcvs, m_wds;
    std::unique_ptr<LoadedDeepSky> m_ngc, m_pgc, m_sac;
    std::unique_ptr<StarDetailsFile> m_details;
    std::unique_ptr<HipDetailsFile> m_hipDetails;
    std::unique_ptr<DeepSkyDetailsFile> m_ngcDetails;
    std::unique_ptr<DeepSkyTextFile> m_ngcTexts, m_pgcTexts, m_sacTexts;
    const DeepSkyTextFile *texts(std::unique_ptr<DeepSkyTextFile> &slot, const char *name,
                                 const LoadedDeepSky *main, std::string *error);
    std::unique_ptr<std::vector<Polyline>> m_lines;
    std::unique_ptr<PolylineSet> m_bounds, m_milkyWay;
    std::string m_milkyWayPath;
    std::unique_ptr<std::vector<UnitVector>> m_labels;
    std::unique_ptr<std::vector<ExtendedObject>> m_extended;
};

// The library's state between calls. Calls come from one thread at a time.
CatalogueStore &libraryStore();

// A path as the application wrote it, with "\" read as "/" when the path does not
// exist as written.
std::string nativePath(const std::string &path);

} // namespace vur::catalog
