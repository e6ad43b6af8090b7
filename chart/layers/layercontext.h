#pragma once
// What every chart layer of this folder needs to draw: the surface (the chart picture or a
// printed page, twips), the view, the projection of the current chart both ways, the chart
// colours, the label queue and, on paper, the paper's colour rules. The painter builds one
// LayerContext per drawing, the chart print one per printed page.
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

// How a printed page colours what it prints: Color_printing = 1 (colour, else black and
// grey), Color_autocolor = 1 (colours meant for the dark screen that would vanish on white
// paper are replaced), Color_max_contrast non-zero (black rather than grey in black and
// white), and whether the printer printed above 300 dots per inch before the job.
struct PaperStyle {
    bool colourPrinting = false;
    bool autoColour = true;
    bool maxContrast = false;
    bool highResolution = false;
};

// A label colour on paper: black without colour printing, and black in place of a colour
// that would vanish on white paper (`vanishing`, e.g. mid grey) under automatic colours.
inline QRgb PaperLabelColour(QRgb colour, const PaperStyle &paper, QRgb vanishing)
{
    if (!paper.colourPrinting || (paper.autoColour && (colour | 0xFF000000u) == (vanishing | 0xFF000000u)))
        return 0xFF000000u;
    return colour;
}

struct LayerContext {
    ChartSurface &surface;
    // On a printed page: the view's scale, centre and frame are the page's (PrintChartView).
    const ChartView &view;
    LayerProjection projection;
    const ChartColourTable &colours;
    LabelEngine *labels = nullptr; // null: labels are not queued (e.g. a test without labels)
    const PaperStyle *paper = nullptr; // null on the screen

    // The chart picture's pixels (pasted pictures, flood fills), null on a printed page.
    DrawSurface *picture() const { return surface.raster(); }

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
