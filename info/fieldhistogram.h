#pragma once
// FieldMagnitudeClasses: 17 cumulative counts of the SAO stars above a minimum altitude
// by magnitude limit, summed from the computation library's 136 bins (class k holds
// bins 1 to 2 + 5k, that is m <= -1.5 + 0.5 k).
#include <array>
#include <cstdint>
#include <functional>

namespace qor::info {

using FieldMagnitudeClasses = std::array<std::int32_t, 17>;
// The library's call: azimuth origin, minimum altitude (degrees), 136 bins; status.
using MagnitudeHistogramCall = std::function<std::int16_t(std::int16_t, double, std::int32_t *, std::int32_t &)>;

// True when `classes` was filled; on a negative status the table keeps its values.
// An unset `call` uses the computation library's MagHistogramSAO.
bool ComputeFieldMagnitudeHistogram(double minimumAltitude, std::int16_t southOriginAz,
                                    FieldMagnitudeClasses &classes, const MagnitudeHistogramCall &call = {});

} // namespace qor::info
