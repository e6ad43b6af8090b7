#pragma once
// The Milky Way: its outline as smooth curves through the projected points, and the fill
// of the areas it encloses, seeded beside the longest segment of each area.
#include "chart/painter/chartframe.h"

#include <QPointF>
#include <QRgb>

namespace qor::chart {

class DrawSurface;

// Control points of the cubic segment from p1 to p2 with neighbours p0 and p3 and
// tension k: with m the middle of p1 p2, c1 = (p1 + k (p1 - p0) / 2 + m) / 2 and
// c2 = (p2 + k (p2 - p3) / 2 + m) / 2, in single precision.
void BezierControlPoints(QPointF p0, QPointF p1, QPointF p2, QPointF p3, float k, QPointF &c1, QPointF &c2);
QPointF BezierPoint(QPointF p1, QPointF p2, QPointF c1, QPointF c2, float t);

// Draws the smooth segment p1 -> p2 as `steps` straight pieces in the colour (tension
// 0.8) and returns its middle point (the end of the first piece past half the steps).
QPointF DrawSmoothSegment(DrawSurface &surface, QPointF p0, QPointF p1, QPointF p2, QPointF p3, int steps, QRgb colour);

// The point one pixel beside the middle m of the segment a -> b (picture axes, y down),
// on its right side (or left side).
QPointF SeedBeside(QPointF a, QPointF b, QPointF m, bool rightSide, float pixelX, float pixelY);

struct MilkyWayParams {
    const ChartView *view = nullptr;
    QRgb outline = 0, fill = 0, background = 0;
    bool filled = true;
    std::int16_t mapField = 0, symmetryH = 0, symmetryV = 0, fullFieldVisible = 0;
};

// Step count of the smooth segments for the larger field side (radians).
int MilkyWaySteps(float fieldMax);
// Draws the outline list; returns the number of areas filled.
int DrawMilkyWay(DrawSurface &surface, const PointList &list, const MilkyWayParams &p);

} // namespace qor::chart
