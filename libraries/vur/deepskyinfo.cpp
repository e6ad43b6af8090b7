/*
 * Finds the catalogue object closest to a position, within one arcminute, and fills a record
 * describing it. Both public functions take a list from the shared store, pass it through find,
 * which resets the record and sets the error code, and then copy the numeric fields over. A
 * separate text file, matched by record index, adds names and classes. If it is absent the call
 * still succeeds, with those fields left at their defaults.
 */
#include "vur/deepskyinfo.h"

#include <cmath>
#include <cstring>

#include "vur/catalogstore.h"

namespace vur {

namespace {

constexpr std::int32_t ErrDataFile = 106;
constexpr std::int32_t ErrNotFound = 255;
// The chart's places and the lists' agree to a few arcseconds; a place found by a search
// may carry up to 20" of aberration.
constexpr double Reach = M_PI / 10800.0;

const catalog::DeepSkyRecord *nearest(const catalog::LoadedDeepSky *list, double ra, double dec)
{
    const catalog::DeepSkyFile &f = *list->file;
    const double cd = std::cos(dec);
    const double v[3] = {cd * std::cos(ra), cd * std::sin(ra), std::sin(dec)};
    // Only zones touching the declination band are scanned, and the clamping keeps the band inside
    // the table near the poles.
    const int zoneLow = std::max(0, catalog::zoneOf(dec - Reach));
    const int zoneHigh = std::min(int(f.zoneCount()) - 1, catalog::zoneOf(dec + Reach));
    const catalog::DeepSkyRecord *best = nullptr;
    // Starting at the cosine of the reach makes the distance limit part of the comparison: a
    // farther object can never become best, and the result stays null.
    double bestCos = std::cos(Reach);
    for (int z = zoneLow; z <= zoneHigh; ++z)
        for (std::uint32_t i = f.zoneStart(z); i < f.zoneStart(z + 1); ++i) {
            const catalog::DeepSkyRecord &r = f.records()[i];
            const double c = r.x * v[0] + r.y * v[1] + r.z * v[2];
            if (c >= bestCos) {
                bestCos = c;
                best = &r;
            }
        }
    return best;
}

template <class Record>
const catalog::DeepSkyRecord *find(const catalog::LoadedDeepSky *list, float ra, float dec, Record &record,
                                   std::int32_t &error)
{
    // Cleared before any check, so a failed search never leaves data from an earlier one.
    record = Record{};
    if (!list) {
        error = ErrDataFile;
        return nullptr;
    }
    const catalog::DeepSkyRecord *r = nearest(list, ra, dec);
    error = r ? 0 : ErrNotFound;
    return r;
}

// Sizes are stored in tenths: 125 gives 12.5. Zero and negative values both come out as 0.
float arcminutes(std::int16_t tenths) { return tenths > 0 ? float(tenths) / 10.0f : 0.0f; }

} // namespace

std::int16_t InfoSac(float ra, float dec, SacRecord &record, std::int32_t &error)
{
    std::string why;
    catalog::CatalogueStore &store = catalog::libraryStore();
    const catalog::LoadedDeepSky *sac = store.sac(&why);
    const catalog::DeepSkyRecord *r = find(sac, ra, dec, record, error);
    if (!r)
        return -1;
    // Values at or below the floor, and NaN, become exactly -1000, so a caller can test for one
    // number. Surface brightness does the same with -100.
    record.magnitude = r->magnitude > -1000.0f ? r->magnitude : -1000.0f;
    record.surfaceBrightness = r->surfaceBrightness > -100.0f ? r->surfaceBrightness : -100.0f;
    record.major = arcminutes(r->major);
    record.minor = arcminutes(r->minor);
    record.inclination = r->positionAngle >= 0 ? r->positionAngle : std::int16_t(-1);
    if (const catalog::DeepSkyTextFile *t = store.sacTexts(&why)) {
        // r points into the list's own record array, so the difference is its index. The text file
        // must therefore keep the same order as the list.
        const std::uint32_t i = std::uint32_t(r - sac->file->records());
        record.constellation = t->records()[i].value1;
        const std::vector<std::string> texts = catalog::deepSkyTexts(*t, i);
        if (texts.size() > 0)
            record.otherDesignation = texts[0].substr(0, 18);
        if (texts.size() > 1)
            record.objectClass = texts[1].substr(0, 11);
    }
    return 0;
}

std::int16_t InfoPgc(float ra, float dec, PgcRecord &record, std::int32_t &error)
{
    std::string why;
    catalog::CatalogueStore &store = catalog::libraryStore();
    const catalog::LoadedDeepSky *pgc = store.pgc(&why);
    const catalog::DeepSkyRecord *r = find(pgc, ra, dec, record, error);
    if (!r)
        return -1;
    // Stands when there is no text file; a stored type outside 1 to 3 also falls back to it.
    record.type = 1;
    record.major = arcminutes(r->major);
    record.minor = arcminutes(r->minor);
    record.inclination = r->positionAngle >= 0 ? r->positionAngle : std::int16_t(-1);
    if (const catalog::DeepSkyTextFile *t = store.pgcTexts(&why)) {
        const std::uint32_t i = std::uint32_t(r - pgc->file->records());
        const std::int16_t type = t->records()[i].value1;
        record.type = type >= 1 && type <= 3 ? type : std::int16_t(1);
        const std::vector<std::string> texts = catalog::deepSkyTexts(*t, i);
        if (!texts.empty())
            record.morphology = texts[0].substr(0, 7);
        // Text 0 is the morphology, so names start at text 1 and at most 12 are taken. Four texts
        // fill names[0] to names[2] and leave lastName at 2, an index and not a count.
        for (std::size_t k = 1; k < texts.size() && k <= 12; ++k) {
            record.names[k - 1] = texts[k].substr(0, 22);
            record.lastName = std::int16_t(k - 1);
        }
    }
    return 0;
}

} // namespace vur
