// The searches by identifier of the published catalogues on damaged files: the input split at
// its first NUL into an accelerator (the text before it) and a zone file (the bytes after it,
// or the whole input), given as UCAC3 zones 1 and 181, UCAC4 zones 1 and 451, URAT1 zone 451,
// NOMAD zone 900 and the USNO-B1.0 cache's zone 900 (whose records name their stars, found by
// bisection); every search by zone and number and by the number over the catalogue, and the
// input's first characters typed as an identifier of each of these catalogues.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include <QString>

#include "find/staridentifiers.h"
#include "memorylayer.h"
#include "vur/publishedstars.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    const std::size_t nul = input.find('\0');
    const std::string zone = nul == std::string::npos ? input : input.substr(nul + 1);
    const std::string accelerator = nul == std::string::npos ? std::string() : input.substr(0, nul);

    fuzz::MemoryLayer layer;
    for (const char *name : {"u3/z001", "u3/z181", "u4/z001", "u4/z451", "r1/z451"})
        layer.files[name] = zone;
    for (const char *prefix : {"m/090/m0900", "b/090/b0900"}) {
        layer.files[std::string(prefix) + ".cat"] = zone;
        if (nul != std::string::npos)
            layer.files[std::string(prefix) + ".acc"] = accelerator;
    }
    vur::SetPublishedFileLayer(&layer);
    vur::ChartRequest request{};
    request.Ucac3_path = "u3";
    request.Ucac4_path = "u4";
    request.Urat1_path = "r1";
    request.Nomad_path = "m";
    vur::detail::keepSearchFolders(request);

    double ra = 0, dec = 0;
    std::int32_t error = 0;
    for (const std::int32_t n : {1, 2, 7, 1000, std::numeric_limits<std::int32_t>::max(), -1}) {
        for (const std::int16_t form : {std::int16_t(0), std::int16_t(1)}) {
            (void)vur::SearchUCAC3ByID(form, 181, n, 1, ra, dec, error);
            (void)vur::SearchUCAC4ByID(form, 451, n, 1, ra, dec, error);
        }
        (void)vur::SearchURAT1(451, n, 1, ra, dec, error);
        (void)vur::SearchNOMAD(1, 900, n, ra, dec, error);
        (void)vur::SearchUsnoB("b", 900, n, ra, dec, error);
    }
    // The input's first characters typed in the quick search with each of these catalogues
    // in use, read as the identifier's form allows and searched in the same files.
    const QString typed = QString::fromUtf8(input.data(), qsizetype(std::min<std::size_t>(size, 32)));
    qor::find::StarIdentifierSettings settings;
    settings.usnobFolder = QStringLiteral("b");
    for (const std::int16_t database : {16, 18, 22, 28, 33})
        (void)qor::find::SearchStarIdentifier(typed, database, settings, ra, dec);
    vur::SetPublishedFileLayer(nullptr);
    return 0;
}
