#pragma once
// What the console draws besides its lamps and cells, computed without widgets: the climate
// chart's time labels, the forecast pop-up's text and the mount's dot on the altitude-azimuth
// diagram.
#include "observatory/link/consolestate.h"

#include <QPointF>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <vector>

namespace qor::observatory {

// The four time labels under the climate chart ("HH:mm"), at the first sample, a third and two
// thirds of the span, and the last; the first three rounded to 5, 15 or 30 minutes when the
// span exceeds 30 minutes, 3 hours or 5 hours. Empty without samples.
QStringList ClimateTimeLabels(const std::vector<ClimateSample> &history);

// The pop-up text of a forecast cell: the sentences of its tool tip one to a line (split at
// ". ", joined with CR LF); empty when there is nothing to show.
QString InfoPopupText(const QString &tip);

// The mount's dot on the console's sky diagram, in the diagram's twips: zenith at (1560, 930),
// the horizon on the circle of radius 750, north up and east to the left. `parked` paints it
// cyan, else the altitude chooses the colour (red below the horizon to green above 60°).
struct SkyPlotDot {
    bool visible = false;
    QPointF centre;
    QRgb colour = 0;
    bool operator==(const SkyPlotDot &) const = default;
};
SkyPlotDot SkyPlotPosition(double altitudeDeg, double azimuthDeg, bool parked);
// The dot as it is drawn: its centre moves only when it changes by 15 twips or more along an
// axis, so that small jitter does not repaint the diagram.
SkyPlotDot MoveSkyPlotDot(const SkyPlotDot &shown, const SkyPlotDot &wanted);

} // namespace qor::observatory
