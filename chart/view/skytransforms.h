#pragma once
// The coordinate conversions the chart view needs, behind an interface so that the view
// logic can be driven in tests with a simple sky. The program uses VurSkyTransforms,
// which calls the computation library.
#include "vur/vurtypes.h"

#include <cstdint>

namespace qor::chart {

struct SkyPoint {
    double first = 0.0;  // right ascension or azimuth, radians
    double second = 0.0; // declination or altitude, radians
};

struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
};

class SkyTransforms {
public:
    virtual ~SkyTransforms() = default;
    // Mean J2000 equator and equinox → mean equator and equinox of the date (and back).
    virtual SkyPoint precessFromJ2000(SkyPoint radec, const vur::DateRecord &date) const = 0;
    virtual SkyPoint precessToJ2000(SkyPoint radec, const vur::DateRecord &date) const = 0;
    // Equatorial of date → horizontal (azimuth from north through east, altitude) at the
    // local sidereal time `lst` (radians) and back.
    virtual SkyPoint equatorialToHorizontal(SkyPoint radec, double lst,
                                            const vur::ObserverSite &site) const = 0;
    virtual SkyPoint horizontalToEquatorial(SkyPoint azalt, double lst,
                                            const vur::ObserverSite &site) const = 0;
    // Chart-plane position of a sky point for a view (|x|, |y| <= 1 across the larger
    // field side, y up).
    virtual PlanePoint equatorialToPlane(SkyPoint radec, double centreRA, double centreDE,
                                         double largerField, double rotation,
                                         std::int16_t mirrorBits) const = 0;
};

} // namespace qor::chart
