/*
 * Traces one quadrant of the ellipse and mirrors each point into the other three before turning
 * it, so four polylines grow side by side. The walk first steps evenly in x from the y axis to
 * about three quarters of a, then evenly in y, because near the end of the a axis equal steps in x
 * would leave long gaps.
 */
#include "chart/painter/rotatedellipse.h"

#include "chart/painter/chartsurface.h"

#include <cmath>

namespace qor::chart {

std::pair<float, float> Rotate2D(float x, float y, double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    return {float(double(x) * c - double(y) * s), float(double(x) * s + double(y) * c)};
}

void DrawRotatedEllipse(ChartSurface &surface, float cx, float cy, float a, float b, double angle, QRgb colour)
{
    const float tpx = surface.twipsPerPixelX(), tpy = surface.twipsPerPixelY();
    // With a of 150 pixels x moves 6 pixels and y 4 at a time; under 10 pixels both move one.
    float sx = tpx, sy = tpx;
    if (a >= 100.0f * tpx) {
        sx = 6.0f * tpx;
        sy = 4.0f * tpx;
    } else if (a >= 10.0f * tpx) {
        sx = 4.0f * tpx;
        sy = 2.0f * tpx;
    }
    float xEnd = 3.0f * a / 4.0f;
    if (xEnd < tpx)
        xEnd = tpx;

    constexpr float none = -10000.0f;
    float prevX[4] = {none, none, none, none}, prevY[4] = {none, none, none, none};
    auto plot = [&](float x, float y) {
        const float qx[4] = {x, x, -x, -x}, qy[4] = {y, -y, y, -y};
        for (int q = 0; q < 4; ++q) {
            const auto [u, v] = Rotate2D(qx[q], qy[q], angle);
            const float px = cx + u, py = cy + v;
            if (prevX[q] != none)
                surface.line(prevX[q], prevY[q], px, py, colour);
            prevX[q] = px;
            prevY[q] = py;
        }
    };

    float lastY = b;
    for (float x = 0.0f; x <= xEnd; x += sx) {
        const float t = 1.0f - (x * x) / (a * a);
        lastY = std::sqrt(std::max(0.0f, t * b * b));
        plot(x, lastY);
    }
    float y = float(std::nearbyint(lastY)) - tpy;
    for (;;) {
        const float t = 1.0f - (y * y) / (b * b);
        const float x = std::sqrt(std::max(0.0f, t * a * a));
        plot(x, y);
        if (y == -tpy)
            break;
        y -= sy;
        // The walk ends one pixel past the a axis, so the mirrored branches cross and close the
        // outline. Setting y to exactly -tpy also lets the equality test above end the loop.
        if (y < 0.0f)
            y = -tpy;
    }
}

} // namespace qor::chart
