// The readers of the downloaded meteor-shower stream file (vur.met) and exoplanet-transit
// list (vur.etd): the input as either text, looked up by a few reference numbers, and read
// whole as the chart computation does, each radiant drifted to a date.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "vur/dynamiclists.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    std::int32_t error = 0;
    for (std::int16_t n : {0, 1, 7, -1}) {
        vur::MeteorShowerInfo m;
        (void)vur::InfoIAUMetorShowerText(text, n, 0, m, error);
        (void)vur::InfoIAUMetorShowerText(text, n, 1, m, error);
        vur::EtdEntry e;
        (void)vur::SearchETDbyNumText(text, n, e, error);
    }
    std::vector<vur::MeteorRadiant> radiants;
    (void)vur::ReadMeteorRadiantsText(text, radiants, error);
    for (const vur::MeteorRadiant &r : radiants) {
        if (r.solarLongitude > -1000.0)
            (void)vur::JulianDayOfSunLongitude(r.solarLongitude, 2451545.0);
        // Drifted as the chart places it and as a selected radiant follows the date.
        (void)vur::MeteorRadiantAt(r, 2460325.0);
    }
    std::vector<vur::EtdEntry> entries;
    vur::ReadEtdEntriesText(text, entries);
    return 0;
}
