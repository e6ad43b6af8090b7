/*
 * Turns the chart date into a fractional year, dividing in floating point so that months and days
 * count, and computes the refraction from it.
 */
#include "chart/view/chartrefraction.h"

#include "vur/vur.h"

namespace qor::chart {

double ChartDateEpoch(const vur::DateRecord &date)
{
    return date.Year + (date.Month - 1) / 12.0 + date.Day / static_cast<double>(vur::DaysInYear(date.Year));
}

vur::SkyRefraction ChartRefraction(const vur::ChartInstant &instant, const vur::ObserverSite &site, bool on)
{
    return vur::ChartSkyRefraction(instant.SiderealTime, ChartDateEpoch(instant.Date), site, on);
}

} // namespace qor::chart
