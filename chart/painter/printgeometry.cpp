/*
 * Fits the chart's frame to a printed page. ComputePrintPageGeometry turns page size and field
 * shape into scale, half sizes and centre, and IsFinite tests such a result. PrintChartView writes
 * it into a copy of the view, leaving the caller's view unchanged.
 */
#include "chart/painter/printgeometry.h"

#include <cmath>

namespace qor::chart {

PrintPageGeometry ComputePrintPageGeometry(float W, float H, const ChartView &view, bool fieldSquare)
{
    PrintPageGeometry g;
    if (fieldSquare) {
        const float m = W < H ? W : H;
        g.Scale = g.HalfWidth = g.HalfHeight = (m - m / 8.0f) / 2.0f;
    } else {
        const float f = view.FieldWidth / view.FieldHeight;
        const float gpage = W / H;
        const bool wide = view.FieldWidth > view.FieldHeight;
        // In all four branches Scale is half the frame's longer side. Here the page width is the
        // limit: W 12000, H 16000 and f 2 give Scale 5250 and HalfHeight 2625.
        if (f >= gpage) {
            if (wide) {
                g.Scale = (W - W / 8.0f) / 2.0f;
                g.HalfWidth = g.Scale;
                g.HalfHeight = g.Scale / f;
            } else {
                g.Scale = (W - W / 8.0f) / (2.0f * f);
                g.HalfWidth = (W - W / 8.0f) / 2.0f;
                g.HalfHeight = g.Scale;
            }
        } else {
            if (wide) {
                g.Scale = f * (H - H / 8.0f) / 2.0f;
                g.HalfWidth = g.Scale;
                g.HalfHeight = (H - H / 8.0f) / 2.0f;
            } else {
                g.Scale = (H - H / 8.0f) / 2.0f;
                g.HalfWidth = g.Scale * f;
                g.HalfHeight = g.Scale;
            }
        }
    }
    // Written as !(x > 0) so that NaN also becomes 1, as HalfWidth does for a 0 by 0 field;
    // infinity passes.
    if (!(g.Scale > 0)) g.Scale = 1;
    if (!(g.HalfWidth > 0)) g.HalfWidth = 1;
    if (!(g.HalfHeight > 0)) g.HalfHeight = 1;
    g.CentreX = W / 2.0f - W / 40.0f;
    g.CentreY = H / 2.0f - H / 40.0f;
    return g;
}

bool IsFinite(const PrintPageGeometry &g)
{
    return std::isfinite(g.Scale) && std::isfinite(g.HalfWidth) && std::isfinite(g.HalfHeight)
           && std::isfinite(g.CentreX) && std::isfinite(g.CentreY);
}

ChartView PrintChartView(const ChartView &view, const PrintPageGeometry &g)
{
    ChartView v = view;
    v.Scale = g.Scale;
    v.ScreenCentreX = g.CentreX;
    v.ScreenCentreY = g.CentreY;
    v.RadiusX = g.HalfWidth;
    v.RadiusY = g.HalfHeight;
    v.PictureAspect = 1.0f;
    return v;
}

} // namespace qor::chart
