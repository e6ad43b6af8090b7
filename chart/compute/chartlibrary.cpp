#include "chart/compute/chartlibrary.h"

#include "vur/computeobjects.h"

namespace qor::chart {

std::int16_t VurChartLibrary::ComputeObjectsPositions(vur::ChartRequest &request, double siderealTime,
                                                      double epoch, const vur::ObserverSite &site,
                                                      vur::ChartObject *objects, double *gridPoints,
                                                      double *constellationLinePoints,
                                                      double *horizonPoints, double *milkyWayPoints)
{
    return vur::ComputeObjectsPositions(request, siderealTime, epoch, site, objects, gridPoints,
                                        constellationLinePoints, horizonPoints, milkyWayPoints);
}

std::int16_t VurChartLibrary::ConstellationNamesPosition(double centreRA, double centreDE,
                                                         double largerField, double rotation,
                                                         std::int16_t mirrorBits, float *labelX,
                                                         float *labelY)
{
    return vur::ConstellationNamesPosition(centreRA, centreDE, largerField, rotation, mirrorBits,
                                           labelX, labelY);
}

std::int16_t VurChartLibrary::NOMADcatalogType(const char *folder)
{
    return vur::NOMADcatalogType(folder);
}

} // namespace qor::chart
