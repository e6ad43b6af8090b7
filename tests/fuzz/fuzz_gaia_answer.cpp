// The Gaia archive script's answer line, as the quick search reads it: two decimals, then
// the place handed to the catalogue search.
#include "find/staridentifiers.h"
#include "vur/findsearch.h"

#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    double ra = 0, dec = 0;
    if (qor::find::ParseGaiaAnswer(line, ra, dec)) {
        double r = 0, d = 0;
        std::int32_t error = 0;
        (void)vur::SearchTrovik3e("1", ra, dec, 1, r, d, error);
    }
    return 0;
}
