/*
 * Converts between chart positions and J2000 sky positions, in both directions. Going from chart
 * to sky, refraction is taken off after the projection is undone; going from sky to chart, it is
 * added before projecting. Failures come back as an empty optional.
 */
#include "app/commands/chartpositions.h"

#include "vur/vur.h"

#include <algorithm>

namespace qor::app {

std::optional<std::pair<float, float>> ChartPlaneToSky(const chart::ChartView &view, double x, double y,
                                                       const vur::SkyRefraction &refraction)
{
    if (x < -1 || x > 1 || y < -1 || y > 1)
        return std::nullopt;
    vur::ChartPointRecord r;
    r.X = float(x);
    r.Y = float(y);
    r.CentreRA = view.CentreRA;
    r.CentreDE = view.CentreDE;
    r.Field = view.LargerField;
    r.Rotation = view.Rotation;
    r.Mirror = view.MirrorBits;
    // Only the low 16 bits of the result carry the status; zero there means r now holds a
    // position.
    if ((vur::ComputeObjectCoordinates(r) & 0xFFFF) != 0)
        return std::nullopt;
    double ra = r.RightAscension, de = r.Declination;
    refraction.unrefract(ra, de);
    return std::pair{float(ra), float(de)};
}

std::optional<PresetPlacement> PlacePreset(double azimuthDeg, double altitudeDeg, const vur::ChartInstant &instant,
                                           const vur::ObserverSite &site, const chart::ChartView &view,
                                           const vur::SkyRefraction &refraction)
{
    double raDate = 0, deDate = 0;
    vur::Horiz2Equa(vur::D2R(azimuthDeg), vur::D2R(altitudeDeg), instant.SiderealTime, site, raDate, deDate);
    double ra = 0, de = 0;
    vur::Precession(vur::Date2JulianDay(instant.Date), -1, raDate, deDate, ra, de);
    // Drawn where the chart draws that place (its refraction raises it as the stars).
    double sx = ra, sy = de;
    // Refraction goes into copies, so ra and de stay the unrefracted target that is returned.
    refraction.refract(sx, sy);
    double x = 0, y = 0;
    if (vur::Equa2XY(sx, sy, view.CentreRA, view.CentreDE, view.LargerField, view.Rotation, view.MirrorBits, x, y) != 0)
        return std::nullopt;
    PresetPlacement p;
    p.ra = float(ra);
    p.de = float(de);
    // Picture Y grows downwards, so y is subtracted: y 0.5 at scale 400 and centre 300 gives 100.
    p.point = QPointF(x * view.Scale + view.ScreenCentreX, view.ScreenCentreY - y * view.Scale);
    return p;
}

} // namespace qor::app
