#pragma once
// What every chart layer of this folder needs to draw: the picture (DrawSurface, twips),
// the view, the projection of the current chart both ways, the chart colours and the
// label queue. The painter builds one LayerContext per drawing.
#include "chart/painter/drawsurface.h"
#include "chart/painter/labelengine.h"
#include "chart/painter/palette.h"
#include "chart/view/chartview.h"

#include <QString>
#include <functional>

namespace qor::chart {

struct LayerProjection {
    // Chart-plane point of a J2000 position (radians) for the view's centre, larger field
    // side, rotation and mirror bits (the computation library's Equa2XY).
    std::function<PlanePoint(double ra, double de)> toPlane;
    // J2000 position of a chart-plane point for the same view (ComputeObjectCoordinates).
    std::function<SkyPoint(double x, double y)> toSky;
};

struct LabelFont {
    QString name = QStringLiteral("Arial");
    float size = 7.0f; // points
    bool bold = false;
    bool italic = false;
};

struct LayerContext {
    DrawSurface &surface;
    const ChartView &view;
    LayerProjection projection;
    const ChartColourTable &colours;
    LabelEngine *labels = nullptr; // null: labels are not queued (e.g. a test without labels)

    // Picture position (twips) of a J2000 position.
    QPointF project(double ra, double de) const
    {
        const PlanePoint p = projection.toPlane(ra, de);
        return {view.pictureX(float(p.x)), view.pictureY(float(p.y))};
    }
    void queueLabel(float x, float y, int dx, int dy, const QString &text, QRgb colour, int leader) const
    {
        if (labels)
            labels->queue(x, y, surface.twipsPerPixelX(), surface.twipsPerPixelY(), std::int16_t(dx),
                          std::int16_t(dy), text, colour, std::int16_t(leader));
    }
};

// Great-circle distance between two positions (radians), by the haversine formula which
// stays accurate for small separations (Meeus, Astronomical Algorithms, ch. 17).
double AngularDistance(double ra1, double de1, double ra2, double de2);

} // namespace qor::chart
