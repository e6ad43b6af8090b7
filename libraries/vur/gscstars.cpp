#include "vur/gscstars.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "vur/computeobjects_internal.h"
#include "vur/publishedstars.h"

namespace vur {

namespace {

constexpr double Deg = M_PI / 180.0;

struct GscState {
    // The chart computes on the window thread; the astrometry names its stars on a worker
    // with a catalogue of its own, so this lock only keeps the chart's and Find's apart.
    std::mutex mutex;
    catalog::SystemFileLayer system;
    catalog::FileLayer *layer = &system;
    std::unique_ptr<catalog::GscCatalogue> catalogue;
    std::string folder;  // of the last chart request
};

GscState &state()
{
    static GscState s;
    return s;
}

// The catalogue of `folder`, opened once while the folder stays the same; nullptr with the
// opening's error and detail.
catalog::GscCatalogue *gsc(const std::string &folder, std::int16_t &error, std::string &detail)
{
    GscState &s = state();
    if (s.catalogue && s.catalogue->root() == folder)
        return s.catalogue.get();
    // A folder that did not open is looked at again next time (a disc put in).
    auto c = std::make_unique<catalog::GscCatalogue>(*s.layer);
    if (!c->open(folder, error, detail)) {
        s.catalogue.reset();
        return nullptr;
    }
    s.catalogue = std::move(c);
    return s.catalogue.get();
}

std::int16_t hundredths(float v)
{
    if (v < 0.0f)
        return -1;
    const long h = std::lround(double(v) * 100.0);
    return std::int16_t(h > 32767 ? 32767 : h);
}

void completeGsc(const void *context, ChartObject &o)
{
    const auto &e = *static_cast<const catalog::GscEntry *>(context);
    o.Attribute2 = e.objectClass != 0 ? 1 : 0;
    o.Attribute3 = hundredths(e.positionError);
    o.Attribute4 = std::int16_t(e.band >= 0 ? e.band : -1);
    o.Number = e.magnitudeError >= 0.0f ? std::int32_t(std::lround(double(e.magnitudeError) * 100.0)) : -1;
    o.ThirdValue = e.plateEpoch;
    o.Flags = std::uint8_t(e.multiple);
    SetGscDesignation(o.Designation, e);
}

} // namespace

void SetGscDesignation(char *designation, const catalog::GscEntry &e)
{
    std::memset(designation, 0, 24);
    std::snprintf(designation, 24, "%.4s %04d-%04d", e.plate, e.region, e.number);
}

namespace detail {

std::int16_t writeGscStars(const ChartFrame &frame, const ChartRequest &request, float limit, StarOutput out,
                           std::string &detail)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().folder = request.GuideStar_path;
    std::int16_t error = 0;
    catalog::GscCatalogue *cat = gsc(request.GuideStar_path, error, detail);
    if (!cat)
        return error;
    catalog::GscCatalogue::Selection selection;
    selection.magnitudeLimit = limit;
    selection.nonStellar = request.Staradv_gscnso != 0;
    selection.latestOnly = request.Staradv_gscemo != 0;
    return writeOwnStars(frame, CatalogueCode::Gsc, false, limit, out,
                         [&](double decMin, double decMax, double raMin, double raMax, const OwnEmit &emit) {
                             std::string d;
                             const std::int16_t e = cat->readField(
                                 decMin, decMax, raMin, raMax, selection,
                                 [&](const catalog::GscEntry &g) {
                                     OwnStar s;
                                     s.ra = g.ra;
                                     s.dec = g.dec;
                                     s.magnitude = g.magnitude > -1000.0f ? g.magnitude : 20.0f;
                                     s.complete = completeGsc;
                                     s.context = &g;
                                     emit(s);
                                 },
                                 d);
                             if (e != 0)
                                 detail = d;
                             return e;
                         });
}

} // namespace detail

bool GscCatalogueReadable(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    std::int16_t error = 0;
    std::string detail;
    return gsc(folder, error, detail) != nullptr;
}

void UseGscFolder(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().folder = folder;
}

std::int16_t SearchGsc(std::int16_t region, std::int16_t number, double &ra, double &dec, std::int32_t &error)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ra = dec = 0.0;
    std::int16_t e = 0;
    std::string detail;
    catalog::GscCatalogue *cat = gsc(state().folder, e, detail);
    if (!cat) {
        error = e;
        return -1;
    }
    std::vector<catalog::GscEntry> entries;
    e = cat->lookUp(region, number, entries, detail);
    if (e != 0) {
        error = e > 0 ? e : catalog::GscError::CannotAccess;
        return -1;
    }
    const catalog::GscEntry *best = &entries.front();
    for (const catalog::GscEntry &g : entries)
        if (g.plateEpoch > best->plateEpoch)
            best = &g;
    ra = best->ra * Deg;
    dec = best->dec * Deg;
    error = 0;
    return 0;
}

void SetGscFileLayer(catalog::FileLayer *layer)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    GscState &s = state();
    s.catalogue.reset();
    s.layer = layer ? layer : &s.system;
    s.system.closeAll();
}

} // namespace vur
