#pragma once
// How many labels a drawing writes: thresholds chosen so that the number of labelled
// objects stays near the configured maximum.
#include "vur/chartrecords.h"

#include <cstdint>
#include <functional>
#include <span>

namespace qor::chart {

// True for the records the deep-sky labels count: user-catalogue objects of the deep-sky
// kinds (8..16, 26, 27) and every record of catalogues 5, 6, 11, 21 and 34.
bool IsDeepSkyKind(const vur::ChartObject &o);

// Magnitude class 1..30 up to which deep-sky objects get a label. `onPicture` tells
// whether a record lies on the picture; `counted` whether it passes the filters in force.
float ComputeDeepSkyLabelLimit(std::span<const vur::ChartObject> objects, std::int32_t maxLabels,
                               const std::function<bool(const vur::ChartObject &)> &onPicture,
                               const std::function<bool(const vur::ChartObject &)> &counted);

// Size value 1..25 from which stars get a label (1: every visible star).
std::int16_t ComputeStarLabelLimit(std::span<const vur::ChartObject> objects, std::int32_t maxLabels,
                                   const std::function<bool(const vur::ChartObject &)> &onPicture);

} // namespace qor::chart
