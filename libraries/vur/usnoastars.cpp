// USNO-A stars on the chart and around a place (the reader is usnoa.cpp).
#include "vur/usnoa.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

#include "vur/computeobjects_internal.h"
#include "vur/publishedstars.h"

namespace vur {

namespace {

std::atomic<catalog::FileLayer *> testLayer{nullptr};

// The test's layer, else the system's files for one read: nothing stays open after it, so
// that a disc can be taken out of its drive between two charts.
struct ReadLayer {
    catalog::SystemFileLayer system;
    catalog::FileLayer *files;
    ReadLayer() : files(testLayer.load()) { files = files ? files : &system; }
};

std::string firstFolder(const std::vector<std::string> &folders)
{
    for (const std::string &f : folders)
        if (!f.empty())
            return f;
    return {};
}

std::string zoneName(int zone)
{
    char name[16];
    std::snprintf(name, sizeof name, "zone%04d.cat", zone);
    return name;
}

// The prompt's "%d" replaced by the disc's number (the text is never used as a format).
std::string discPrompt(const std::string &prompt, int zone)
{
    if (prompt.empty())
        return zoneName(zone);
    std::string text = prompt;
    const std::size_t at = text.find("%d");
    if (at != std::string::npos)
        text.replace(at, 2, std::to_string(catalog::UsnoADisc(zone)));
    return text;
}

} // namespace

void SetUsnoAFileLayer(catalog::FileLayer *layer) { testLayer.store(layer); }

bool UsnoAReadable(const ChartRequest &request)
{
    ReadLayer layer;
    catalog::UsnoACatalogue cat(*layer.files, {request.Usnoa_path, request.Usnoa_path_alt});
    return cat.anyZone();
}

std::int16_t ReadUsnoAStars(const std::vector<std::string> &folders, double decMin, double decMax, double raMin,
                            double raMax, const std::function<void(const catalog::UsnoAStar &)> &visit,
                            std::string &detail)
{
    detail.clear();
    ReadLayer layer;
    catalog::UsnoACatalogue cat(*layer.files, folders);
    if (!cat.anyZone()) {
        detail = firstFolder(folders);
        return catalog::UsnoAError::CannotAccess;
    }
    std::vector<int> missing;
    catalog::UsnoAStar s;
    std::int16_t e = cat.readRaw(
        decMin, decMax, raMin, raMax,
        [&](const unsigned char *p, std::size_t n, int zone, std::int32_t first) {
            for (std::size_t k = 0; k < n; ++k, p += catalog::UsnoARecordSize) {
                catalog::decodeUsnoA(p, s);
                if (s.dec < decMin || s.dec > decMax)
                    continue;
                s.zone = zone;
                s.number = first + std::int32_t(k);
                visit(s);
            }
        },
        missing, detail);
    if (e == 0 && !missing.empty()) {
        e = catalog::UsnoAError::InsertDisc;
        detail = zoneName(missing.front());
    }
    return e;
}

namespace detail {

std::int16_t writeUsnoAStars(const ChartFrame &frame, const ChartRequest &request, float limit, StarOutput out,
                             std::string &detail)
{
    detail.clear();
    const std::vector<std::string> folders{request.Usnoa_path, request.Usnoa_path_alt};
    ReadLayer layer;
    catalog::UsnoACatalogue cat(*layer.files, folders);
    if (!cat.anyZone()) {
        detail = firstFolder(folders);
        return catalog::UsnoAError::CannotAccess;
    }
    constexpr double Deg = M_PI / 180.0;
    // The catalogue gives no proper motions: its places stand at J2000, read over the view's
    // reach.
    double raMin, raMax, decMin, decMax;
    fieldBounds(frame.reachRA, frame.reachDE, frame.reachAngle, raMin, raMax, decMin, decMax);
    if (frame.fieldOnly)
        narrowToView(frame, 0.01, raMin, raMax, decMin, decMax);

    const bool red = request.Staradv_usnomagrb != 0;
    // Stars without a magnitude are drawn, at the size of magnitude 20, unless the option
    // leaves them out (as for the other published catalogues).
    const bool withoutMagnitude = request.Staradv_usnoinms != 0;
    const auto spdLo = std::uint32_t(std::max(0.0, std::floor((decMin + 90.0) * catalog::UsnoAUnitsPerDegree)));
    const auto spdHi = std::uint32_t(std::min(180.0 * catalog::UsnoAUnitsPerDegree,
                                              std::ceil((decMax + 90.0) * catalog::UsnoAUnitsPerDegree)));
    constexpr double Unit = Deg / catalog::UsnoAUnitsPerDegree;
    const NearAngle nearDec(frame.reachDE), nearRa(frame.reachRA);
    std::vector<int> missing;
    std::int16_t e = cat.readRaw(
        decMin, decMax, raMin, raMax,
        [&](const unsigned char *p, std::size_t n, int zone, std::int32_t first) {
            for (std::size_t k = 0; k < n; ++k, p += catalog::UsnoARecordSize) {
                const std::uint32_t spd = catalog::be32(p + 4);
                if (spd < spdLo || spd > spdHi)
                    continue;
                // SQFFFBBBRRR: BBB and RRR, ten times the blue and red magnitudes; beyond 30
                // none.
                const auto word = std::int32_t(catalog::be32(p + 8));
                const std::uint32_t a = word < 0 ? 0u - std::uint32_t(word) : std::uint32_t(word);
                const int blue = int(a / 1000 % 1000), redTenths = int(a % 1000);
                int tenths = red ? redTenths : blue;
                if (tenths > 300)
                    tenths = red ? blue : redTenths;
                float m = 20.0f;
                if (tenths > 300) {
                    if (!withoutMagnitude)
                        continue;
                } else {
                    m = catalog::scaledValue(tenths, 10.0);
                    if (m > limit)
                        continue;
                }
                const double ra = double(catalog::be32(p)) * Unit, dec = double(spd) * Unit - M_PI / 2;
                double sd, cd, sa, ca;
                nearDec.sinCos(dec, sd, cd);
                nearRa.sinCos(ra, sa, ca);
                double v[3] = {cd * ca, cd * sa, sd};
                frame.refraction.refract(v);
                double x = 0.0, y = 0.0;
                if (!frame.listedAt(v, x, y) || (frame.fieldOnly && !frame.nearView(x, y)))
                    continue;
                ChartObject *record = starRecord(frame, out, CatalogueCode::UsnoA, x, y, v, ra, dec);
                if (!record)
                    return;
                ChartObject &o = *record;
                o.Attribute1 = starSizeClass(m);
                o.Attribute4 = -1;
                o.Number = first + std::int32_t(k);
                o.Magnitude = tenths > 300 ? -1000.0f : m;
                o.SecondValue = -1000.0f;
                catalog::setUsnoADesignation(o.Designation, zone, o.Number);
                // Flags: 1 a star of the reference catalogue, 2 a doubtful magnitude.
                o.Flags = std::uint8_t((word < 0 ? 1 : 0) | (a / 1000000000 % 10 != 0 ? 2 : 0));
            }
        },
        missing, detail);
    if (e == 0 && !missing.empty()) {
        e = catalog::UsnoAError::InsertDisc;
        detail = discPrompt(request.PromptUsnoa, missing.front());
    }
    return e;
}

} // namespace detail

} // namespace vur
