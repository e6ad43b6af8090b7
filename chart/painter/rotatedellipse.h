#pragma once
// Turned ellipses drawn as short line segments, the step growing with the ellipse's
// size so that small ellipses stay smooth and large ones cheap.
#include <QRgb>
#include <utility>

namespace qor::chart {

class ChartSurface;

// Turns the plane vector (x, y) by angle radians: x' = x cos a - y sin a, y' = x sin a + y cos a,
// in single precision. On the screen (y downward) a positive angle turns clockwise.
std::pair<float, float> Rotate2D(float x, float y, double angle);

// Draws an ellipse centred on (cx, cy) twips with semi-axes a (its own x axis) and b (its
// own y axis), turned by angle radians, in the colour with the surface's current line
// style and width. Callers pass a >= one horizontal pixel and b >= one vertical pixel.
void DrawRotatedEllipse(ChartSurface &surface, float cx, float cy, float a, float b, double angle, QRgb colour);

} // namespace qor::chart
