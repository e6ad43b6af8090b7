// Catalogue calls of the chart besides the computation itself: constellation label
// positions, extended objects, SAO star details, folder checks.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <glob.h>
#include <string>
#include <sys/stat.h>

#include "vur/catalogstore.h"
#include "vur/computeobjects.h"
#include "vur/publishedstars.h"

namespace vur {

namespace {

// ConstellationNamesPosition returns this code negated; the extended object calls put it in their
// error argument and return -1.
constexpr std::int16_t ErrDataFile = 106;       // "Impossible d'accéder au fichier d'information:"
constexpr std::int16_t ErrObjectNotFound = 255; // "Objet du ciel profond non trouvé"
constexpr std::int16_t ErrHipparcos = 6143;

// Plane position of a place as the last chart computation drew it (raised by its
// refraction), false near the point opposite the centre.
bool projectVector(const ChartProjection &p, const catalog::UnitVector &u, double &x, double &y)
{
    double v[3] = {u.x, u.y, u.z};
    catalog::libraryStore().lastRefraction.refract(v);
    const double d = 1.0 + p.axis[0] * v[0] + p.axis[1] * v[1] + p.axis[2] * v[2];
    if (d < 0.06)
        return false;
    x = (p.rowX[0] * v[0] + p.rowX[1] * v[1] + p.rowX[2] * v[2]) / d;
    y = (p.rowY[0] * v[0] + p.rowY[1] * v[1] + p.rowY[2] * v[2]) / d;
    return true;
}

// A null pointer gives an empty string. Only trailing blanks go, so that names padded to a fixed
// width compare equal to the identifiers in the files; leading blanks stay.
std::string trimmed(const char *text)
{
    std::string s = text ? text : "";
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

} // namespace

// Both arrays need room for 88 floats, indexed by constellation. The projection is built from the
// arguments here, but the refraction applied is that of the last chart. The result is 0 even when
// some or all labels fall outside the view.
std::int16_t ConstellationNamesPosition(double centreRA, double centreDE, double largerField,
                                        double rotation, std::int16_t mirrorBits, float *labelX,
                                        float *labelY)
{
    if (!labelX || !labelY)
        return -1;
    // Filled before the file is opened, so a failed load also leaves each slot at -1000, the mark
    // for no label.
    for (int i = 0; i < 88; ++i)
        labelX[i] = labelY[i] = -1000.0f;
    catalog::CatalogueStore &store = catalog::libraryStore();
    std::string why;
    const auto *labels = store.labels(&why);
    if (!labels)
        return -ErrDataFile;
    const ChartProjection p(centreRA, centreDE, largerField, rotation, mirrorBits);
    for (int i = 0; i < 88; ++i) {
        const catalog::UnitVector &u = (*labels)[std::size_t(i)];
        // A zero vector has no direction to project; its slot keeps -1000.
        if (u.x == 0.0f && u.y == 0.0f && u.z == 0.0f)
            continue;
        double x = 0.0, y = 0.0;
        if (projectVector(p, u, x, y) && std::fabs(x) < 1e4 && std::fabs(y) < 1e4) {
            labelX[i] = float(x);
            labelY[i] = float(y);
        }
    }
    return 0;
}

// Writes the identifiers as one text separated by '#', for instance "A1#B2" for two objects. On
// failure nameCount stays 0 and the buffer is not touched.
std::int16_t BuildExtendedObjectList(std::int32_t capacity, std::int16_t &nameCount, char *buffer,
                                     std::int32_t &error)
{
    nameCount = 0;
    error = 0;
    std::string why;
    catalog::CatalogueStore &store = catalog::libraryStore();
    const auto *objects = store.extendedObjects(&why);
    // Stored on success too: an empty reason then clears the text of an earlier failure.
    store.lastFailure = why;
    if (!objects) {
        error = ErrDataFile;
        return -1;
    }
    std::string text;
    for (const auto &o : *objects) {
        if (!text.empty())
            text += '#';
        text += o.id;
    }
    // The extra 1 is the closing NUL: "A1#B2" has 5 characters and needs a capacity of 6. The sum
    // is made in 64 bits so that it cannot wrap. A short buffer gets the same code as an
    // unreadable file.
    if (!buffer || capacity <= 0 || std::int64_t(text.size()) + 1 > capacity) {
        error = ErrDataFile;
        return -1;
    }
    // Zeroing the whole buffer supplies the terminator, since the copy below writes none.
    std::memset(buffer, 0, std::size_t(capacity));
    std::memcpy(buffer, text.data(), text.size());
    nameCount = std::int16_t(objects->size());
    return 0;
}

// The position comes from the catalogue alone, while label and outline need the projection of an
// earlier chart. The outline is a flat run of parts, each a negative code followed by its x, y
// pairs; valueCount counts the values, codes included.
std::int16_t GetExtendedObject(const char *name, std::int32_t capacity, double *outline,
                               std::int16_t &valueCount, float &rightAscension, float &declination,
                               double &labelX, double &labelY, std::int32_t &error)
{
    valueCount = 0;
    rightAscension = declination = 0.0f;
    labelX = labelY = -1000.0;
    error = 0;
    catalog::CatalogueStore &store = catalog::libraryStore();
    std::string why;
    const auto *objects = store.extendedObjects(&why);
    store.lastFailure = why;
    if (!objects) {
        error = ErrDataFile;
        return -1;
    }
    const std::string id = trimmed(name);
    // The match is exact, including case and inner blanks.
    const auto it = std::find_if(objects->begin(), objects->end(),
                                 [&](const catalog::ExtendedObject &o) { return o.id == id; });
    if (it == objects->end()) {
        error = ErrObjectNotFound;
        return -1;
    }
    const catalog::UnitVector &c = it->centre;
    double ra = std::atan2(double(c.y), double(c.x));
    // atan2 gives -pi to pi; right ascension is returned in radians from 0 to 2 pi.
    if (ra < 0.0)
        ra += 2.0 * M_PI;
    rightAscension = float(ra);
    declination = float(std::atan2(double(c.z), std::hypot(double(c.x), double(c.y))));
    // Still a success: the caller has the position, with valueCount 0 and the label at -1000.
    if (!store.hasLastProjection || !outline || capacity <= 0)
        return 0;
    const ChartProjection &p = store.lastProjection;
    double lx = 0.0, ly = 0.0;
    if (projectVector(p, c, lx, ly)) {
        labelX = lx;
        labelY = ly;
    }
    std::int32_t n = 0;
    for (const auto &ring : it->rings) {
        // At most 511 points a part and what the buffer has room for.
        const std::int32_t room = std::min<std::int32_t>(511, (capacity - n - 1) / 2);
        if (room < 4 || ring.size() < 4)
            break;
        // Rounded up so that the points kept never exceed room. A ring of 1200 points with room
        // 511 gives (1200 + 510) / 511 = 3, so 400 points are kept and 801 values written with the
        // code.
        const std::size_t stride = (ring.size() + std::size_t(room) - 1) / std::size_t(room);
        std::vector<double> pts;
        bool ok = true;
        for (std::size_t i = 0; i < ring.size() && ok; i += stride) {
            double x = 0.0, y = 0.0;
            // One point that cannot be projected ends the loop and drops the whole ring, as a
            // partial outline could not be filled.
            ok = projectVector(p, ring[i], x, y);
            pts.push_back(x);
            pts.push_back(y);
        }
        if (!ok || pts.size() < 8)
            continue; // part behind the view
        // Filled parts: the seed side is the inside of the ring as it appears on an
        // unmirrored chart (counter-clockwise: inside on the left).
        double area = 0.0;
        const std::size_t m = pts.size() / 2;
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t j = (i + 1) % m;
            // Shoelace sum, twice the signed area; j wraps to 0 to close the ring. Positive means
            // counter-clockwise with y upwards.
            area += pts[2 * i] * pts[2 * j + 1] - pts[2 * j] * pts[2 * i + 1];
        }
        // One mirror reverses the sense of the ring, while both together amount to a half turn and
        // keep it.
        const bool oneMirror = (p.mirror & 3) == 1 || (p.mirror & 3) == 2;
        const bool insideLeft = (area > 0.0) != oneMirror;
        // With a positive area and no mirror the code is -1003, inside on the left; the same area
        // under a single mirror gives -1002.
        outline[n++] = insideLeft ? -1003.0 : -1002.0;
        for (double v : pts)
            outline[n++] = v;
    }
    valueCount = std::int16_t(n);
    return 0;
}

// Returns a copy, empty when the last extended object call here could load its file.
std::string LastDataFileFailure()
{
    return catalog::libraryStore().lastFailure;
}

// Returns 0 when the star is found, 1 when the catalogue has no such number and -1 when the file
// cannot be opened. The outputs are reset first, so they hold no data of an earlier star. A
// non-null name must have 32 bytes.
std::int16_t InfoSao(std::int32_t saoNumber, SaoStarRecord &record, char *name,
                     std::int32_t &hdNumber, std::int32_t &error)
{
    record = SaoStarRecord{};
    hdNumber = 0;
    error = 0;
    if (name)
        std::memset(name, 0, 32);
    catalog::CatalogueStore &store = catalog::libraryStore();
    std::string why;
    const auto *details = store.starDetails(&why);
    if (!details) {
        error = ErrHipparcos;
        return -1;
    }
    const catalog::StarDetailsRecord *begin = details->records();
    const catalog::StarDetailsRecord *end = begin + details->count();
    // The binary search relies on the file being sorted by SAO number. It stops at the first
    // record not below the number, hence the equality test that follows.
    const auto *it = std::lower_bound(begin, end, saoNumber,
                                      [](const catalog::StarDetailsRecord &r, std::int32_t n) { return r.sao < n; });
    if (it == end || it->sao != saoNumber)
        return 1;
    const catalog::StarDetailsRecord &d = *it;
    record.SaoNumber = d.sao;
    record.HrNumber = d.hr;
    if (d.hd > 0) {
        char hd[16];
        const int len = std::snprintf(hd, sizeof hd, "HD%d", d.hd);
        // At most 8 characters are copied, "HD" and six digits; the NUL of snprintf is left out.
        std::memcpy(record.OtherDesignation, hd, std::size_t(std::min(len, 8)));
    }
    std::memcpy(record.BsSpectralType, d.spectral, std::min(sizeof d.spectral, sizeof record.BsSpectralType - 1));
    record.FlamsteedNumber = d.flamsteed;
    record.BayerLetter = d.bayer;
    record.BayerIndex = d.bayerIndex;
    record.ConstellationNumber = d.constellation;
    record.StarMagnitude = d.vmag;
    record.VariableFlag = d.variable;
    record.MultipleFlag = d.multiple;
    record.LuminosityCode = d.luminosity;
    record.DistanceLy = d.distanceLy;
    record.HipNumber = d.hip;
    hdNumber = d.hd;
    if (name && d.nameOffset >= 0) {
        // The name offset counts from the start of the blob, and extra() gives the blob's place in
        // the file.
        const std::size_t at = std::size_t(details->extra()) + std::size_t(d.nameOffset);
        if (at < details->size()) {
            const char *text = reinterpret_cast<const char *>(details->base() + at);
            // The copy ends at a NUL, at 31 characters or at the end of the file, whichever comes
            // first. The 32nd byte keeps the zero written at the start.
            const std::size_t maxLen = std::min<std::size_t>(31, details->size() - at);
            std::size_t len = 0;
            while (len < maxLen && text[len] != '\0')
                ++len;
            std::memcpy(name, text, len);
        }
    }
    return 0;
}

// Returns how many regular files match the pattern, so 0 stands for an empty folder, a missing one
// or no pattern at all.
std::int16_t CheckValidPath(const char *pattern)
{
    if (!pattern || !*pattern)
        return 0;
    std::string p = pattern;
    // "folder\*.*" as written for the original platform: "*.*" means every file.
    if (p.size() >= 3 && p.compare(p.size() - 3, 3, "*.*") == 0)
        p.replace(p.size() - 3, 3, "*");
    if (p.find('\\') != std::string::npos) {
        const std::size_t cut = p.find_last_of('\\');
        p = catalog::nativePath(p.substr(0, cut)) + "/" + p.substr(cut + 1);
    }
    // Zeroed so that globfree is valid even when glob finds nothing.
    glob_t g{};
    int count = 0;
    if (::glob(p.c_str(), GLOB_NOSORT, nullptr, &g) == 0) {
        for (std::size_t i = 0; i < g.gl_pathc; ++i) {
            struct stat st {};
            // stat follows links: a link to a regular file counts, while folders and broken links
            // do not.
            if (::stat(g.gl_pathv[i], &st) == 0 && S_ISREG(st.st_mode))
                ++count;
        }
    }
    ::globfree(&g);
    return std::int16_t(std::min(count, 32767));
}

std::int16_t NOMADcatalogType(const char *folder)
{
    // The edition of the folder's zone files; a folder with other files counts as the
    // full catalogue (the chart then asks for it only in fields of a degree or less).
    if (!folder || !*folder)
        return 0;
    const std::string f = trimmed(folder);
    // A nonzero edition wins; the count of files is only tried when none is recognised.
    if (const std::int16_t edition = NomadEdition(f))
        return edition;
    return CheckValidPath((f + "/*").c_str()) > 0 ? 1 : 0;
}

} // namespace vur
