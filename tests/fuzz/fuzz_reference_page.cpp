// The VizieR plain-text reply of the reference cone query that names solved stars: read as
// USNO-B1.0 and as NOMAD, every star's place on the sky and every band magnitude a number or
// none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "astrometry/referencecatalogues.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view page(reinterpret_cast<const char *>(data), size);
    std::vector<qor::astrometry::ReferenceStar> stars;
    for (int code : {8, 9}) {
        (void)qor::astrometry::ParseReferencePage(page, code, stars);
        for (const auto &s : stars) {
            if (!(s.ra >= 0 && s.ra < 360 && s.dec >= -90 && s.dec <= 90) || s.name.isEmpty())
                std::abort();
            for (float m : s.bands)
                if (!std::isnan(m) && !(m > -5 && m < 30))
                    std::abort();
        }
    }
    return 0;
}
