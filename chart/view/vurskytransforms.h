#pragma once
// The chart view's coordinate conversions done by the computation library: IAU 2006/2000A
// precession-nutation (Precession), the horizontal conversions with the library's
// refraction switch (Equa2Horiz, Horiz2Equa) and the chart's stereographic projection
// (Equa2XY).
#include "chart/view/skytransforms.h"

namespace qor::chart {

class VurSkyTransforms : public SkyTransforms {
public:
    SkyPoint precessFromJ2000(SkyPoint radec, const vur::DateRecord &date) const override;
    SkyPoint precessToJ2000(SkyPoint radec, const vur::DateRecord &date) const override;
    SkyPoint equatorialToHorizontal(SkyPoint radec, double lst,
                                    const vur::ObserverSite &site) const override;
    SkyPoint horizontalToEquatorial(SkyPoint azalt, double lst,
                                    const vur::ObserverSite &site) const override;
    PlanePoint equatorialToPlane(SkyPoint radec, double centreRA, double centreDE,
                                 double largerField, double rotation,
                                 std::int16_t mirrorBits) const override;
};

} // namespace qor::chart
