// The ephemeris script's answer for a planet's natural satellites, as the printed chart reads
// it: records "name;ra;dec" ended by "#", for every satellite count the planets have.
#include "output/satelliteanswer.h"

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    for (int count : {2, 4, 5, 8}) {
        double ra[8] = {}, de[8] = {};
        if (qor::output::ParseNaturalSatelliteAnswer(line, count, 1.0, 0.5, ra, de))
            for (int i = 0; i < 8; ++i)
                if (!std::isfinite(ra[i]) || !std::isfinite(de[i]))
                    std::abort();
    }
    return 0;
}
