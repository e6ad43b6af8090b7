#pragma once
// The computation library's chart entry points, behind an interface so that the chart
// computation can be driven by a stub (buffer-full reports, errors) in tests.
#include "vur/chartrecords.h"
#include "vur/vurtypes.h"

#include <cstdint>

namespace qor::chart {

class ChartLibrary {
public:
    virtual ~ChartLibrary() = default;
    virtual std::int16_t ComputeObjectsPositions(vur::ChartRequest &request, double siderealTime,
                                                 double epoch, const vur::ObserverSite &site,
                                                 vur::ChartObject *objects, double *gridPoints,
                                                 double *constellationLinePoints,
                                                 double *horizonPoints, double *milkyWayPoints) = 0;
    virtual std::int16_t ConstellationNamesPosition(double centreRA, double centreDE,
                                                    double largerField, double rotation,
                                                    std::int16_t mirrorBits, float *labelX,
                                                    float *labelY) = 0;
    virtual std::int16_t NOMADcatalogType(const char *folder) = 0;
    // Whether the library can read the star catalogue `code` (a CatalogueCode) with the
    // data folder and the catalogue paths of the request. A library that says nothing reads
    // every catalogue.
    virtual bool ReadsStarCatalogue(std::int16_t code, const vur::ChartRequest &request)
    {
        (void)code;
        (void)request;
        return true;
    }
};

// The program's library: calls straight into vur.
class VurChartLibrary : public ChartLibrary {
public:
    std::int16_t ComputeObjectsPositions(vur::ChartRequest &request, double siderealTime,
                                         double epoch, const vur::ObserverSite &site,
                                         vur::ChartObject *objects, double *gridPoints,
                                         double *constellationLinePoints, double *horizonPoints,
                                         double *milkyWayPoints) override;
    std::int16_t ConstellationNamesPosition(double centreRA, double centreDE, double largerField,
                                            double rotation, std::int16_t mirrorBits,
                                            float *labelX, float *labelY) override;
    std::int16_t NOMADcatalogType(const char *folder) override;
    // SAO, Hipparcos, GCVS and WDS come with the data folder; Tycho-2 when its tier is
    // built (vur.ty2 in the data folder, or a Tycho2_path naming such a file). The other
    // star catalogues are not distributed here.
    bool ReadsStarCatalogue(std::int16_t code, const vur::ChartRequest &request) override;
};

} // namespace qor::chart
