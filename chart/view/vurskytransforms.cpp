/*
 * Implements the view's sky conversions by handing each one to the computation library. The
 * methods keep no state: the library writes its two results into a local point, which is returned
 * by value, so the caller must supply the date, sidereal time or site anew with each call.
 */
#include "chart/view/vurskytransforms.h"

#include "vur/vur.h"

namespace qor::chart {

SkyPoint VurSkyTransforms::precessFromJ2000(SkyPoint radec, const vur::DateRecord &date) const
{
    SkyPoint out;
    // The library takes a Julian day, so the date record is converted first; 1 selects J2000 to
    // date.
    vur::Precession(vur::Date2JulianDay(date), 1, radec.first, radec.second, out.first, out.second);
    return out;
}

SkyPoint VurSkyTransforms::precessToJ2000(SkyPoint radec, const vur::DateRecord &date) const
{
    SkyPoint out;
    // -1 reverses the direction; a round trip needs the same date in both calls.
    vur::Precession(vur::Date2JulianDay(date), -1, radec.first, radec.second, out.first, out.second);
    return out;
}

SkyPoint VurSkyTransforms::equatorialToHorizontal(SkyPoint radec, double lst,
                                                  const vur::ObserverSite &site) const
{
    SkyPoint out;
    vur::Equa2Horiz(0, radec.first, radec.second, lst, site, out.first, out.second);
    return out;
}

SkyPoint VurSkyTransforms::horizontalToEquatorial(SkyPoint azalt, double lst,
                                                  const vur::ObserverSite &site) const
{
    SkyPoint out;
    vur::Horiz2Equa(azalt.first, azalt.second, lst, site, out.first, out.second);
    return out;
}

PlanePoint VurSkyTransforms::equatorialToPlane(SkyPoint radec, double centreRA, double centreDE,
                                               double largerField, double rotation,
                                               std::int16_t mirrorBits) const
{
    PlanePoint p;
    vur::Equa2XY(radec.first, radec.second, centreRA, centreDE, largerField, rotation, mirrorBits,
                 p.x, p.y);
    return p;
}

} // namespace qor::chart
