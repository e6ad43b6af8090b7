// The USNO-A zone reader: the input split at its first NUL into an accelerator (the text
// before it; none when the input begins with the NUL) and zone file 0825 (the bytes after it); fields through 0h, across the zone's
// edge (zone 0900 missing) and over a pole, the records decoded, and the chart's writer over
// the same files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "memorylayer.h"
#include "vur/computeobjects_internal.h"
#include "vur/publishedstars.h"
#include "vur/usnoa.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace vur::catalog;
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::size_t nul = input.find('\0');
    fuzz::MemoryLayer layer;
    if (nul == std::string::npos) {
        layer.files["c/zone0825.cat"] = input;
    } else if (nul == 0) {
        layer.files["c/zone0825.cat"] = input.substr(1);  // no accelerator
    } else {
        layer.files["c/zone0825.acc"] = input.substr(0, nul);
        layer.files["c/zone0825.cat"] = input.substr(nul + 1);
    }
    UsnoACatalogue cat(layer, {"c"});
    UsnoAStar s;
    std::vector<int> missing;
    std::string detail;
    auto visit = [&](const unsigned char *p, std::size_t n, int, std::int32_t) {
        for (std::size_t k = 0; k < n; ++k)
            decodeUsnoA(p + k * UsnoARecordSize, s);
    };
    (void)cat.readRaw(-5.0, -1.0, 359.0, 1.0, visit, missing, detail);
    (void)cat.readRaw(-1.0, 1.0, 0.0, 360.0, visit, missing, detail);
    (void)cat.readRaw(-3.0, -2.9, 100.0, 100.5, visit, missing, detail);

    // The chart over the same zone.
    vur::SetUsnoAFileLayer(&layer);
    for (const double dec : {-4.0, -0.2, -89.9}) {
        vur::ChartRequest r;
        r.Usnoa_path = "c";
        r.CentreRA = 0.01f;
        r.CentreDE = float(dec * M_PI / 180.0);
        r.Field = float(2.0 * M_PI / 180.0);
        r.FieldOnly = 1;
        r.Staradv_usnoinms = 1;
        r.PromptUsnoa = "%d %d %s";
        vur::ObserverSite site;
        vur::detail::ChartFrame frame;
        vur::detail::setUpFrame(frame, r, 1.0, 2026.0, site);
        std::vector<vur::ChartObject> objects(64);
        std::int32_t count = 0;
        bool full = false;
        vur::detail::StarOutput out{objects.data(), std::int32_t(objects.size()), count, full};
        (void)vur::detail::writeUsnoAStars(frame, r, 30.0f, out, detail);
    }
    vur::SetUsnoAFileLayer(nullptr);
    return 0;
}
