// The exoplanet-transit database's pages: the input as the index page (through libxml2's
// HTML parser and the index rules) and as a star page, and the list written from them.
#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "catalogues/transitpages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray html(reinterpret_cast<const char *>(data), int(size));
    std::vector<qor::catalogues::TransitStarRecord> stars;
    (void)qor::catalogues::ReadTransitIndex(qor::catalogues::TransitIndexLines(html), stars);
    qor::catalogues::TransitStarRecord star;
    qor::catalogues::ReadTransitStarPage(html, star);
    stars.push_back(star);
    for (auto &s : stars)
        (void)qor::catalogues::TransitPageRequest(s.page);
    int missing = 0;
    (void)qor::catalogues::TransitCatalogueText(stars, missing);
    return 0;
}
