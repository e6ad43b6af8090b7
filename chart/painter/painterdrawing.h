#pragma once
// Internal to the painter: the working values of one drawing shared by its layer files.
#include "chart/layers/layercontext.h"
#include "chart/painter/chartpainter.h"

#include <QPointF>

namespace qor::chart::detail {

inline constexpr double Pi = 3.14159265359;
inline float piOver(double d) { return float(Pi / d); }

struct Drawing {
    Drawing(ChartPainter &painter, DrawSurface &surface, const ChartFrame &frame);

    ChartPainter &painter;
    DrawSurface &s;
    const ChartFrame &f;
    const PainterSettings &st;
    const ChartView &v;
    PainterState &state;
    LabelEngine &labels;
    LayerContext ctx;
    const ChartColourTable &col;
    float W = 0, H = 0;   // picture, twips
    float tx = 15, ty = 15;
    bool bigField = false;
    double julianDay = 0;

    void layer(PaintLayer id) { s.beginLayer(int(id)); }
    float picX(double X) const { return float(X) * v.Scale + v.ScreenCentreX; }
    float picY(double Y) const { return v.ScreenCentreY - float(Y) * v.Scale; }
    int nearestX(double twips) const { return s.toPixelX(twips); }
    int nearestY(double twips) const { return s.toPixelY(twips); }
    bool onPicture(float x, float y) const { return x >= 0 && x <= W && y >= 0 && y <= H; }
    // Half the height of the field frame: the part of the picture left unmasked.
    float frameHalfHeight() const;
    // J2000 position to chart plane for the current view.
    bool toPlane(double ra, double de, double &X, double &Y) const;
    // The frame rectangle (frame outline of the field) in a colour, outline only.
    void frameRectangle(QRgb colour);
    // Symbol picture i: the frame's, else the painter's own.
    const QImage &symbol(int i);
    void paintSymbolCentred(int i, float x, float y, RasterOp op);
    void setObjectFont();

    // Layers, in their files.
    void milkyWay();
    void horizonLayer();
    void drawHorizonLine(bool secondPoints);
    void grid();
    void boundaries();
    void constellationLines();
    void ecliptic();
    void equator();
    void meridian();
    void fieldOutline();
    void deepSkyLabelFont();
    void extendedObjects();
    void nonStarPass();
    void stars();
    void movingBodiesAndFlush();
    void gridLabelsAndCardinals();
    void constellationNames();
    void overlays();
    void landmarkMaskFrame();
    void viewIndicator();
    void catalogueLegend();
    void filterLabelsAndEnd();

    // Deep-sky symbol of one object; returns the form (1 icon, 2 circle, 3 ellipse, 4 dot, 5 outline).
    int drawDeepSkyObject(float x, float y, double ra, double de, int kind, int s1, int s2, int pa, int level,
                          const QString &designation, QRgb background);
    double northAngleAtCentre();
    float projectedRadius(float x, float y, double ra, double de, int size);
    void deepSkyLabel(const vur::ChartObject &o, float x, float y, int form);
    void tags(const vur::ChartObject &o, float x, float y);
    QString objectLabelText(const vur::ChartObject &o, double &distance) const;

    bool northAngleDone = false;
    double northAngle = 0;
};

// Number in the locale's general format (shortest text, locale decimal separator).
QString localeNumber(double value, int significant);

} // namespace qor::chart::detail
