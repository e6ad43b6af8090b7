#include "info/fieldhistogram.h"

#include "vur/objectinfo.h"

namespace qor::info {

bool ComputeFieldMagnitudeHistogram(double minimumAltitude, std::int16_t southOriginAz,
                                    FieldMagnitudeClasses &classes, const MagnitudeHistogramCall &call)
{
    std::array<std::int32_t, 136> bins{};
    std::int32_t error = 0;
    const std::int16_t status = call ? call(southOriginAz, minimumAltitude, bins.data(), error)
                                     : vur::MagHistogramSAO(southOriginAz, minimumAltitude, bins.data(), error);
    if (status < 0)
        return false;
    classes.fill(0);
    for (int i = 1; i <= 136; ++i)
        for (int k = 1; k <= 17; ++k)
            if (i <= 2 + 5 * k)
                classes[std::size_t(k - 1)] += bins[std::size_t(i - 1)];
    return true;
}

} // namespace qor::info
