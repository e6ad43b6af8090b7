// The user's catalogue files and their list: the input read as vur.ucl, as an object list
// (*.qor), as a field export (*.txt) and as a compiled catalogue (*.ccc), whose writer must
// give back what its reader kept.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <string_view>
#include <vector>

#include "vur/usercatalogues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    vur::UserCatalogueList list;
    (void)vur::ReadUserCatalogueListText(text, list);
    vur::UserCatalogue c;
    vur::ParseObjectListCatalogue(text, c);
    vur::ParseTextCatalogue(text, "fuzz.txt", c);
    // The sky index never loses a record of a field: every record within the radius of a
    // centre taken from the input is among those it returns.
    vur::BuildUserCatalogueSkyIndex(c);
    if (size >= 3 && !c.records.empty()) {
        const double ra = data[0] * (6.283185307179586 / 256), dec = (data[1] - 128) * (1.5707963267948966 / 128);
        const double radius = data[2] * (3.141592653589793 / 256);
        const double centre[3] = {std::cos(dec) * std::cos(ra), std::cos(dec) * std::sin(ra), std::sin(dec)};
        std::vector<std::uint32_t> near;
        vur::UserCatalogueRecordsNear(c, centre, radius, near);
        std::vector<bool> in(c.records.size(), false);
        for (std::uint32_t k : near)
            in[k] = true;
        for (std::size_t k = 0; k < c.records.size(); ++k) {
            const double d = centre[0] * c.sky.places[k].x + centre[1] * c.sky.places[k].y + centre[2] * c.sky.places[k].z;
            if (d > std::cos(radius) && !in[k])
                __builtin_trap();
        }
    }
    if (vur::ParseCompiledCatalogue(text, c)) {
        const std::string again = vur::CompiledCatalogueBytes(c.description, c.records);
        vur::UserCatalogue back;
        if (!vur::ParseCompiledCatalogue(again, back) || back.records.size() != c.records.size())
            __builtin_trap();
    }
    return 0;
}
