#pragma once
// Sky positions of the chart context menu: the sky position of a chart point, and a mount
// preset's horizontal position turned into a J2000 target and its chart point.
#include "chart/view/chartview.h"
#include "vur/refraction.h"
#include "vur/vurtypes.h"

#include <QPointF>
#include <optional>
#include <utility>

namespace qor::app {

// J2000 right ascension and declination (radians) of what the chart draws at a chart-plane
// point given with the signs of the picking: x = (screen centre X - point X) / scale, y =
// (point Y - screen centre Y) / scale; the chart's refraction undone. None outside -1..1
// (bounds included) or where the plane has no sky.
std::optional<std::pair<float, float>> ChartPlaneToSky(const chart::ChartView &view, double x, double y,
                                                       const vur::SkyRefraction &refraction = {});

struct PresetPlacement {
    float ra = 0;  // J2000, radians
    float de = 0;
    QPointF point; // chart picture point (may lie outside the picture)
};

// A preset's azimuth and altitude (degrees, azimuth as the library's Horiz2Equa counts it)
// at the chart's instant: RA and DE of the date from the local sidereal time and the site,
// taken back to J2000 (precession and nutation of the instant's date), then raised by the
// chart's `refraction` as its stars are and projected. None when the point is opposite the
// chart centre. Accuracy: that of the library's conversions (well under 1"), refraction
// removed when the library's switch is on.
std::optional<PresetPlacement> PlacePreset(double azimuthDeg, double altitudeDeg, const vur::ChartInstant &instant,
                                           const vur::ObserverSite &site, const chart::ChartView &view,
                                           const vur::SkyRefraction &refraction);

} // namespace qor::app
