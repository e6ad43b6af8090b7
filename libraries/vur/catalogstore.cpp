/*
 * Loads each catalogue at its first request and keeps it until the folder or its own path changes.
 * The accessors share one pattern: return the cached object, or open the file, derive what the
 * charts need and cache the result. Failures are not cached, so a later call tries again, and
 * error is written only when something fails. Returned pointers belong to the store and end with
 * setFolder, or with a path change for the Tycho-2 and Milky Way files. Companion files are
 * matched to their main catalogue by record count, because records correspond by index.
 */
#include "vur/catalogstore.h"

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace vur::catalog {

namespace {

// True for folders as well as files; a name that cannot be reached counts as absent.
bool exists(const std::string &p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// Computes the angles once for all records, in arrays with the same index as the file. The star
// argument picks the StarRecord out of either record type, so the two kinds share this loop.
template <typename Record>
void deriveAngles(const Record *records, std::uint32_t count, StarAngles &a,
                  const StarRecord &(*star)(const Record &))
{
    a.ra.resize(count);
    a.dec.resize(count);
    a.raRate.resize(count);
    a.decRate.resize(count);
    a.vmag.resize(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const StarRecord &s = star(records[i]);
        // Squared distance from the polar axis, made in double because both rates divide by it or
        // its root.
        const double rho2 = double(s.x) * s.x + double(s.y) * s.y;
        const double rho = std::sqrt(rho2);
        double ra = std::atan2(double(s.y), double(s.x));
        if (ra < 0.0)
            ra += 2.0 * M_PI;
        a.ra[i] = ra;
        a.dec[i] = std::atan2(double(s.z), rho);
        // The derivative of atan2(y, x), in radians of right ascension a year, with no cosine of
        // the declination applied. For x = 0.6, y = 0 and vy = 3e-6 it is 0.6 * 3e-6 / 0.36 =
        // 5e-6. Within 1e-9 of the axis it would blow up and is set to 0.
        a.raRate[i] = rho2 > 1e-18 ? float((double(s.x) * s.vy - double(s.y) * s.vx) / rho2) : 0.0f;
        // For a unit vector z is the sine of the declination and rho its cosine, so the rate is vz
        // / rho. The threshold is the one above before squaring.
        a.decRate[i] = rho > 1e-9 ? float(s.vz / rho) : 0.0f;
        // Stays in millimagnitudes, with -32768 still meaning none.
        a.vmag[i] = s.vmag;
    }
}

// Both return a reference into the record itself, so no star is copied while the angles are
// derived.
const StarRecord &plainStar(const StarRecord &s) { return s; }
const StarRecord &namedStar(const NamedStarRecord &s) { return s.star; }

// The reason is prefixed with the path, so the message names the file that failed.
template <typename File, typename Record>
std::unique_ptr<LoadedStars<File>> loadStars(const std::string &path, FileKind kind,
                                             const StarRecord &(*star)(const Record &),
                                             std::string *error)
{
    std::string why;
    auto file = File::open(path, kind, &why);
    if (!file) {
        *error = path + " : " + why;
        return nullptr;
    }
    auto loaded = std::make_unique<LoadedStars<File>>();
    // Must come before the move below, which leaves file empty.
    deriveAngles(file->records(), file->count(), loaded->angles, star);
    loaded->file = std::move(file);
    return loaded;
}

// Same scheme as loadStars, but these records carry no motion, so only the two angles are derived.
std::unique_ptr<LoadedDeepSky> loadDeepSky(const std::string &path, std::string *error)
{
    std::string why;
    auto file = DeepSkyFile::open(path, FileKind::DeepSky, &why);
    if (!file) {
        *error = path + " : " + why;
        return nullptr;
    }
    auto loaded = std::make_unique<LoadedDeepSky>();
    const std::uint32_t n = file->count();
    loaded->angles.ra.resize(n);
    loaded->angles.dec.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const DeepSkyRecord &r = file->records()[i];
        double ra = std::atan2(double(r.y), double(r.x));
        loaded->angles.ra[i] = ra < 0.0 ? ra + 2.0 * M_PI : ra;
        loaded->angles.dec[i] = std::atan2(double(r.z), std::hypot(double(r.x), double(r.y)));
    }
    loaded->file = std::move(file);
    return loaded;
}

std::unique_ptr<std::vector<Polyline>> loadPolylines(const std::string &path, std::string *error)
{
    auto lines = std::make_unique<std::vector<Polyline>>();
    std::string why;
    if (!readPolylines(path, *lines, &why)) {
        *error = path + " : " + why;
        return nullptr;
    }
    return lines;
}

} // namespace

std::string nativePath(const std::string &path)
{
    // A backslash is a legal character in a file name here, so a path that exists as written is
    // kept.
    if (path.find('\\') == std::string::npos || exists(path))
        return path;
    std::string p = path;
    for (char &c : p)
        if (c == '\\')
            c = '/';
    return p;
}

// Changing folder frees each loaded catalogue, and pointers obtained earlier must not be used
// afterwards.
void CatalogueStore::setFolder(const std::string &folder)
{
    std::string f = nativePath(folder);
    // Makes "data/" and "data" equal, so that a trailing slash does not cause a reload. The size
    // test preserves the root "/".
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    if (f == m_folder)
        return;
    m_folder = f;
    m_hip.reset();
    m_tycho2.reset();
    // Cleared with the file it describes; the two are compared together in tycho2.
    m_tycho2Path.clear();
    m_gcvs.reset();
    m_wds.reset();
    m_ngc.reset();
    m_pgc.reset();
    m_sac.reset();
    m_details.reset();
    m_hipDetails.reset();
    m_ngcDetails.reset();
    m_ngcTexts.reset();
    m_pgcTexts.reset();
    m_sacTexts.reset();
    m_lines.reset();
    m_bounds.reset();
    m_milkyWay.reset();
    m_milkyWayPath.clear();
    m_labels.reset();
    m_extended.reset();
}

std::string CatalogueStore::path(const char *name) const
{
    // With no folder set, the name is relative to the working directory.
    return m_folder.empty() ? std::string(name) : m_folder + "/" + name;
}

LoadedStars<StarFile> *CatalogueStore::hipparcos(std::string *error)
{
    // When the file is already loaded, error is left as it was; callers should test the pointer,
    // not the text.
    if (!m_hip)
        m_hip = loadStars<StarFile, StarRecord>(path("vur.hip"), FileKind::Stars, plainStar, error);
    return m_hip.get();
}

LoadedStars<StarFile> *CatalogueStore::tycho2(const std::string &tycho2Path, std::string *error)
{
    // The extended tier lives in the data folder; a Tycho2_path naming one of our
    // files is accepted too.
    std::string p = path("vur.ty2");
    // The file in the data folder comes first; the given path is used only when that one is
    // absent.
    if (!exists(p) && !tycho2Path.empty())
        p = nativePath(tycho2Path);
    // Both conditions are needed: the path is recorded even when loading fails, and a null result
    // must lead to another attempt.
    if (m_tycho2 && p == m_tycho2Path)
        return m_tycho2.get();
    m_tycho2Path = p;
    // The assignment frees the file of the former path, or leaves null when the new one cannot be
    // opened.
    m_tycho2 = loadStars<StarFile, StarRecord>(p, FileKind::Stars, plainStar, error);
    return m_tycho2.get();
}

LoadedStars<NamedStarFile> *CatalogueStore::gcvs(std::string *error)
{
    if (!m_gcvs)
        m_gcvs = loadStars<NamedStarFile, NamedStarRecord>(path("vur.gcv"), FileKind::NamedStars,
                                                           namedStar, error);
    return m_gcvs.get();
}

LoadedStars<NamedStarFile> *CatalogueStore::wds(std::string *error)
{
    if (!m_wds)
        m_wds = loadStars<NamedStarFile, NamedStarRecord>(path("vur.wds"), FileKind::NamedStars,
                                                          namedStar, error);
    return m_wds.get();
}

const LoadedDeepSky *CatalogueStore::ngc(std::string *error)
{
    if (!m_ngc)
        m_ngc = loadDeepSky(path("vur.ngc"), error);
    return m_ngc.get();
}

const LoadedDeepSky *CatalogueStore::pgc(std::string *error)
{
    if (!m_pgc)
        m_pgc = loadDeepSky(path("vur.pgc"), error);
    return m_pgc.get();
}

const LoadedDeepSky *CatalogueStore::sac(std::string *error)
{
    if (!m_sac)
        m_sac = loadDeepSky(path("vur.sac"), error);
    return m_sac.get();
}

const StarDetailsFile *CatalogueStore::starDetails(std::string *error)
{
    if (!m_details) {
        std::string why;
        m_details = StarDetailsFile::open(path("vur.sai"), FileKind::StarDetails, &why);
        if (!m_details)
            *error = path("vur.sai") + " : " + why;
    }
    return m_details.get();
}

const HipDetailsFile *CatalogueStore::hipDetails(std::string *error)
{
    if (!m_hipDetails) {
        std::string why;
        m_hipDetails = HipDetailsFile::open(path("vur.hpd"), FileKind::HipDetails, &why);
        if (!m_hipDetails)
            *error = path("vur.hpd") + " : " + why;
    }
    return m_hipDetails.get();
}

const DeepSkyDetailsFile *CatalogueStore::ngcDetails(std::string *error)
{
    if (!m_ngcDetails) {
        std::string why;
        m_ngcDetails = DeepSkyDetailsFile::open(path("vur.ngd"), FileKind::DeepSkyDetails, &why);
        const LoadedDeepSky *n = ngc(error);
        // Record i here describes record i of vur.ngc, so differing counts would attach details to
        // the wrong objects. The file is also refused when vur.ngc itself is not available.
        if (m_ngcDetails && (!n || n->file->count() != m_ngcDetails->count())) {
            m_ngcDetails.reset();
            why = "ne correspond pas à vur.ngc";
        }
        if (!m_ngcDetails)
            *error = path("vur.ngd") + " : " + why;
    }
    return m_ngcDetails.get();
}

// Shared by the three text files. slot is the member that caches the result, and main the
// catalogue whose records the texts follow one for one.
const DeepSkyTextFile *CatalogueStore::texts(std::unique_ptr<DeepSkyTextFile> &slot, const char *name,
                                             const LoadedDeepSky *main, std::string *error)
{
    if (!slot) {
        std::string why;
        slot = DeepSkyTextFile::open(path(name), FileKind::DeepSkyTexts, &why);
        if (slot && (!main || main->file->count() != slot->count())) {
            slot.reset();
            why = "ne correspond pas au fichier du ciel profond";
        }
        if (!slot)
            *error = path(name) + " : " + why;
    }
    return slot.get();
}

const DeepSkyTextFile *CatalogueStore::ngcTexts(std::string *error)
{
    // The main catalogue is requested on each call, which costs little once it is cached.
    return texts(m_ngcTexts, "vur.ngx", ngc(error), error);
}

const DeepSkyTextFile *CatalogueStore::pgcTexts(std::string *error)
{
    return texts(m_pgcTexts, "vur.pgx", pgc(error), error);
}

const DeepSkyTextFile *CatalogueStore::sacTexts(std::string *error)
{
    return texts(m_sacTexts, "vur.sax", sac(error), error);
}

const std::vector<Polyline> *CatalogueStore::constellationLines(std::string *error)
{
    if (!m_lines)
        m_lines = loadPolylines(path("vur.cst"), error);
    return m_lines.get();
}

// For each line it stores a bounding cap, centre and angular radius, then builds thinner copies of
// the lines for each step. Caps and lines share the same index at every level.
std::unique_ptr<PolylineSet> PolylineSet::build(std::vector<Polyline> lines, const double *steps, int n)
{
    auto set = std::make_unique<PolylineSet>();
    for (const Polyline &l : lines) {
        double c[3] = {0, 0, 0};
        for (const UnitVector &u : l.points) {
            c[0] += u.x;
            c[1] += u.y;
            c[2] += u.z;
        }
        // The sum of the points gives the centre direction. When there are no points or they
        // cancel out, it has none, and the cap stays at radius pi, the whole sphere.
        const double norm = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
        UnitVector centre{0, 0, 1};
        double capRadius = M_PI;
        if (norm > 1e-9 && !l.points.empty()) {
            centre = {float(c[0] / norm), float(c[1] / norm), float(c[2] / norm)};
            // The smallest dot product belongs to the farthest point, and its arc cosine is the
            // radius that takes in all of them.
            double minDot = 1.0;
            for (const UnitVector &u : l.points)
                minDot = std::min(minDot, double(u.x) * centre.x + double(u.y) * centre.y + double(u.z) * centre.z);
            // A small allowance for the float rounding.
            capRadius = std::min(M_PI, std::acos(std::max(-1.0, minDot)) + 0.001);
        }
        set->capCentre.push_back(centre);
        set->capRadius.push_back(capRadius);
    }
    // Level 0, step 0, holds the full lines. The argument is empty after this move, so the loops
    // below read from levels[0].
    set->levels.push_back({0.0, std::move(lines)});
    for (int k = 0; k < n; ++k) {
        // For unit vectors a dot product above this cosine means nearer than the step, which saves
        // an arc cosine per point.
        const double cosStep = std::cos(steps[k]);
        Level level;
        level.step = steps[k];
        for (const Polyline &l : set->levels[0].lines) {
            Polyline d;
            d.tag = l.tag;
            for (std::size_t i = 0; i < l.points.size(); ++i) {
                const UnitVector &u = l.points[i];
                // The first and last points are always kept, so open lines keep their ends and
                // closed ones stay closed. Distances run from the last point kept: with a step of
                // 0.001 and points 0.0004 apart, those at 0.0004 and 0.0008 are dropped and the
                // one at 0.0012 stays.
                if (!d.points.empty() && i + 1 < l.points.size()) {
                    const UnitVector &last = d.points.back();
                    if (double(u.x) * last.x + double(u.y) * last.y + double(u.z) * last.z > cosStep)
                        continue;
                }
                d.points.push_back(u);
            }
            level.lines.push_back(std::move(d));
        }
        // Added after the loop over levels[0], because growing the vector may move its elements
        // and would break the references in use there.
        set->levels.push_back(std::move(level));
    }
    return set;
}

namespace {
// Radians, each step twice the one before, from about 1.7 arcminutes to 0.9 degree. The calls to
// build pass the length as a literal 6, to be changed together with this list.
constexpr double LevelSteps[] = {0.0005, 0.001, 0.002, 0.004, 0.008, 0.016};
}

const PolylineSet *CatalogueStore::boundaries(std::string *error)
{
    // The file's own lines are moved into the set, so the full detail exists once, as level 0.
    if (!m_bounds) {
        auto lines = loadPolylines(path("vur.cbd"), error);
        if (lines)
            m_bounds = PolylineSet::build(std::move(*lines), LevelSteps, 6);
    }
    return m_bounds.get();
}

// An empty p selects vur.mkw in the data folder; another path replaces the cached set.
const PolylineSet *CatalogueStore::milkyWay(const std::string &p, std::string *error)
{
    const std::string native = p.empty() ? path("vur.mkw") : nativePath(p);
    if (!m_milkyWay || native != m_milkyWayPath) {
        m_milkyWayPath = native;
        // Dropped before loading, so that a failure returns null and not the lines of the former
        // path.
        m_milkyWay.reset();
        auto lines = loadPolylines(native, error);
        if (lines)
            m_milkyWay = PolylineSet::build(std::move(*lines), LevelSteps, 6);
    }
    return m_milkyWay.get();
}

const std::vector<UnitVector> *CatalogueStore::labels(std::string *error)
{
    if (!m_labels) {
        auto l = std::make_unique<std::vector<UnitVector>>();
        std::string why;
        // Callers index 88 entries without a test, so a well-formed file of another length is
        // refused; why is then empty and the general message is used.
        if (readLabels(path("vur.cnp"), *l, &why) && l->size() == 88)
            m_labels = std::move(l);
        else
            *error = path("vur.cnp") + " : " + (why.empty() ? "contenu inattendu" : why);
    }
    return m_labels.get();
}

const std::vector<ExtendedObject> *CatalogueStore::extendedObjects(std::string *error)
{
    if (!m_extended) {
        // Read into a separate vector and cached only when complete, as the reader may fail
        // halfway.
        auto e = std::make_unique<std::vector<ExtendedObject>>();
        std::string why;
        if (readExtendedObjects(path("vur.ext"), *e, &why))
            m_extended = std::move(e);
        else
            *error = path("vur.ext") + " : " + why;
    }
    return m_extended.get();
}

CatalogueStore &libraryStore()
{
    // One store for the whole process, created at the first call. The last projection, refraction
    // and failure text that other calls rely on are shared through it.
    static CatalogueStore store;
    return store;
}

} // namespace vur::catalog
