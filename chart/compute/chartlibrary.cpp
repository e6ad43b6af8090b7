#include "chart/compute/chartlibrary.h"

#include "vur/computeobjects.h"
#include "vur/gscstars.h"
#include "vur/publishedstars.h"

#include <QDir>
#include <QFileInfo>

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

bool VurChartLibrary::ReadsStarCatalogue(std::int16_t code, const vur::ChartRequest &request)
{
    switch (code) {
    case 1:  // SAO
    case 17: // Hipparcos
    case 19: // GCVS
    case 23: // WDS
        return true;
    case 4: {
        const QString folder = QString::fromStdString(request.Catalog_path);
        const QString path = QString::fromStdString(request.Tycho2_path);
        return (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("vur.ty2"))).isFile())
               || (!path.isEmpty() && QFileInfo(path).isFile());
    }
    case 2: return vur::GscCatalogueReadable(request.GuideStar_path);
    default: return vur::PublishedCatalogueReadable(code, request);
    }
}

} // namespace qor::chart
