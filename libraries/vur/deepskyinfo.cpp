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
    const int zoneLow = std::max(0, catalog::zoneOf(dec - Reach));
    const int zoneHigh = std::min(int(f.zoneCount()) - 1, catalog::zoneOf(dec + Reach));
    const catalog::DeepSkyRecord *best = nullptr;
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
    record = Record{};
    if (!list) {
        error = ErrDataFile;
        return nullptr;
    }
    const catalog::DeepSkyRecord *r = nearest(list, ra, dec);
    error = r ? 0 : ErrNotFound;
    return r;
}

float arcminutes(std::int16_t tenths) { return tenths > 0 ? float(tenths) / 10.0f : 0.0f; }

} // namespace

std::int16_t InfoSac(float ra, float dec, SacRecord &record, std::int32_t &error)
{
    std::string why;
    const catalog::DeepSkyRecord *r = find(catalog::libraryStore().sac(&why), ra, dec, record, error);
    if (!r)
        return -1;
    record.magnitude = r->magnitude > -1000.0f ? r->magnitude : -1000.0f;
    record.surfaceBrightness = r->surfaceBrightness > -100.0f ? r->surfaceBrightness : -100.0f;
    record.major = arcminutes(r->major);
    record.minor = arcminutes(r->minor);
    return 0;
}

std::int16_t InfoPgc(float ra, float dec, PgcRecord &record, std::int32_t &error)
{
    std::string why;
    const catalog::DeepSkyRecord *r = find(catalog::libraryStore().pgc(&why), ra, dec, record, error);
    if (!r)
        return -1;
    record.type = 1;
    record.major = arcminutes(r->major);
    record.minor = arcminutes(r->minor);
    return 0;
}

} // namespace vur
