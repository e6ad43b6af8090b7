#pragma once
// The catalogue data of one data folder, opened on first use and kept between chart
// computations, and the state the library keeps between calls (the view and epoch of
// the last chart request, used by the look-ups that receive no folder or view).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "vur/catalogfiles.h"
#include "vur/projection.h"

namespace vur::catalog {

// Per-star values derived once from a star file: the J2000 right ascension and
// declination and their yearly rates, so that a computation needs no trigonometry
// per star.
struct StarAngles {
    std::vector<double> ra, dec;         // radians at J2000.0
    std::vector<float> raRate, decRate;  // radians per year
    std::vector<float> secDec;           // 1 / cos(declination), 0 within 0.01" of a pole
};

template <typename File>
struct LoadedStars {
    std::unique_ptr<File> file;
    StarAngles angles;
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
    const LoadedStars<StarFile> *hipparcos(std::string *error);
    const LoadedStars<StarFile> *tycho2(const std::string &tycho2Path, std::string *error);
    const LoadedStars<NamedStarFile> *gcvs(std::string *error);
    const LoadedStars<NamedStarFile> *wds(std::string *error);
    const LoadedDeepSky *ngc(std::string *error);
    const LoadedDeepSky *pgc(std::string *error);
    const LoadedDeepSky *sac(std::string *error);
    const StarDetailsFile *starDetails(std::string *error);
    const std::vector<Polyline> *constellationLines(std::string *error);
    const PolylineSet *boundaries(std::string *error);
    const PolylineSet *milkyWay(const std::string &path, std::string *error);
    const std::vector<UnitVector> *labels(std::string *error);
    const std::vector<ExtendedObject> *extendedObjects(std::string *error);

    // The view and epoch of the last chart computation.
    ChartProjection lastProjection;
    double lastEpoch = 2000.0;
    bool hasLastProjection = false;

    // Scratch buffers reused by every computation (no allocation once warm).
    std::vector<double> scratch;

    std::string path(const char *name) const;

private:
    std::string m_folder;
    std::unique_ptr<LoadedStars<StarFile>> m_hip, m_tycho2;
    std::string m_tycho2Path;
    std::unique_ptr<LoadedStars<NamedStarFile>> m_gcvs, m_wds;
    std::unique_ptr<LoadedDeepSky> m_ngc, m_pgc, m_sac;
    std::unique_ptr<StarDetailsFile> m_details;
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
