// Nearest-star look-ups for the solved stars of an image: a declination-sorted index of each
// star file, searched in the band of the radius and checked by the angle between unit vectors.
#include "vur/crossidsearch.h"
#include "vur/catalogstore.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace vur {

namespace {

using namespace vur::catalog;

// The two vectors run in parallel: dec[k] belongs to the star at record[k] in the file. The
// records themselves are not copied, so the file must stay loaded while the index is used.
struct DecIndex {
    const void *file = nullptr; // the records the index was built on
    std::vector<double> dec;     // sorted declinations, radians
    std::vector<std::uint32_t> record;
};

// Lets build and nearest work on both record layouts. A further record type needs its own
// specialization.
template <typename Record>
const StarRecord &starOf(const Record &r);
template <>
const StarRecord &starOf<StarRecord>(const StarRecord &r) { return r; }
template <>
const StarRecord &starOf<NamedStarRecord>(const NamedStarRecord &r) { return r.star; }

template <typename Record>
void build(DecIndex &ix, const RecordFile<Record> &f)
{
    // The address of the records identifies the file: the same address keeps the index, another
    // one rebuilds it.
    if (ix.file == f.records())
        return;
    const std::uint32_t n = f.count();
    std::vector<std::pair<double, std::uint32_t>> v(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        const StarRecord &s = starOf(f.records()[i]);
        // Rounding in the stored float can push z just past 1, where asin would give NaN and spoil
        // the sort order.
        v[i] = {std::asin(std::clamp(double(s.z), -1.0, 1.0)), i};
    }
    std::sort(v.begin(), v.end());
    ix.dec.resize(n);
    ix.record.resize(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        ix.dec[i] = v[i].first;
        ix.record[i] = v[i].second;
    }
    ix.file = f.records();
}

// Index of the nearest record within radius, or -1.
template <typename Record>
long nearest(const DecIndex &ix, const RecordFile<Record> &f, double ra, double dec, double radius)
{
    const double cd = std::cos(dec);
    const double px = cd * std::cos(ra), py = cd * std::sin(ra), pz = std::sin(dec);
    // Float unit vectors carry about 1e-7 of error: a margin on the band.
    const double margin = radius + 1e-6;
    // The band limits declination only, so stars of every right ascension in it are tested. That
    // costs time but needs no special case at 0 h or near the poles.
    auto lo = std::lower_bound(ix.dec.begin(), ix.dec.end(), dec - margin);
    const double minCos = std::cos(radius);
    long best = -1;
    // Lies below every cosine, so the first star within the radius is taken. On equal cosines the
    // earlier one in declination order stays.
    double bestCos = -2;
    for (auto it = lo; it != ix.dec.end() && *it <= dec + margin; ++it) {
        const std::uint32_t r = ix.record[std::size_t(it - ix.dec.begin())];
        const StarRecord &s = starOf(f.records()[r]);
        // Dividing by the stored vector's length matters: at 10 arc seconds the cosine is only
        // about 1.2e-9 below 1, while float rounding alone can change the length by some 6e-8.
        const double c = (px * s.x + py * s.y + pz * s.z) /
                         std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z);
        if (c >= minCos && c > bestCos) {
            bestCos = c;
            best = long(r);
        }
    }
    return best;
}

std::string nameOf(const NamedStarRecord &r, std::size_t length)
{
    // A name may fill the whole array with no terminating zero, so the length is bounded by the
    // array.
    std::size_t n = strnlen(r.name, sizeof r.name);
    std::string s(r.name, n);
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    if (s.size() > length)
        s.resize(length);
    return s;
}

// Shared body of the two named searches. The designation is emptied first, and value is written
// only when 0 is returned, so callers must check the result before using it.
int searchNamed(LoadedStars<NamedStarFile> *loaded, DecIndex &ix, std::size_t length, bool firstValue, double ra,
                double dec, std::string &designation, double &value, int &errorNumber)
{
    designation.clear();
    errorNumber = 0;
    if (loaded == nullptr || !loaded->file) {
        errorNumber = 1;
        return 2;
    }
    build(ix, *loaded->file);
    const long i = nearest(ix, *loaded->file, ra, dec, kCrossIdRadius);
    if (i < 0)
        return 1;
    const NamedStarRecord &r = loaded->file->records()[i];
    designation = nameOf(r, length);
    value = firstValue ? r.value1 : r.value2;
    return 0;
}

// One index per file. Sharing one between files would rebuild it whenever the searches alternate.
DecIndex g_gcvs, g_wds, g_hip;

} // namespace

int SearchGCVSbyPos(double ra, double dec, std::string &designation, double &value, int &errorNumber)
{
    std::string error;
    return searchNamed(libraryStore().gcvs(&error), g_gcvs, 13, true, ra, dec, designation, value, errorNumber);
}

int SearchWDSbyPos(double ra, double dec, std::string &designation, double &value, int &errorNumber)
{
    std::string error;
    return searchNamed(libraryStore().wds(&error), g_wds, 11, false, ra, dec, designation, value, errorNumber);
}

// Leaves star untouched when it returns false.
bool NearestReferenceStar(double ra, double dec, double radius, ReferenceStar &star)
{
    std::string error;
    LoadedStars<StarFile> *hip = libraryStore().hipparcos(&error);
    if (hip == nullptr || !hip->file)
        return false;
    build(g_hip, *hip->file);
    const long i = nearest(g_hip, *hip->file, ra, dec, radius);
    if (i < 0)
        return false;
    const StarRecord &s = hip->file->records()[i];
    star.hip = s.hip;
    star.sao = s.id;
    const double norm = std::sqrt(double(s.x) * s.x + double(s.y) * s.y + double(s.z) * s.z);
    // The ratio of y to x needs no normalizing, unlike z below. atan2 gives -pi to pi, so negative
    // results move up by a full turn.
    star.ra = std::atan2(double(s.y), double(s.x));
    if (star.ra < 0)
        star.ra += 2 * M_PI;
    star.dec = std::asin(std::clamp(double(s.z) / norm, -1.0, 1.0));
    star.vmag = s.vmag / 1000.0;
    star.bv = s.bv / 1000.0;
    return true;
}

} // namespace vur
