#pragma once
// The refraction the chart is drawn with, for the chart's instant, site and the option as it
// stands: the roads from the chart back to the sky (read-outs, clicked points, goto, sync,
// landmarks) undo it with `unrefract`, the roads to the chart apply it with `refract`.
#include "vur/refraction.h"
#include "vur/vurtypes.h"

namespace qor::chart {

// The epoch (Julian years) the chart computation carries its places to, from the chart's
// date: year + (month - 1) / 12 + day / days of the year.
double ChartDateEpoch(const vur::DateRecord &date);

// The chart computation's refraction (vur::ChartSkyRefraction) at this instant and site;
// `on` as the setting Refraction_used.
vur::SkyRefraction ChartRefraction(const vur::ChartInstant &instant, const vur::ObserverSite &site, bool on);

} // namespace qor::chart
