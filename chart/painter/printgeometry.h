#pragma once
// Where the chart lands on a printed page. PrintPageGeometry holds, in page twips, the
// printed chart's scale and frame: a chart-plane point (x, y) prints at
// (CentreX + x Scale, CentreY - y Scale), and the frame runs from CentreX - HalfWidth to
// CentreX + HalfWidth and from CentreY - HalfHeight to CentreY + HalfHeight. The chart's
// layers read it through a copy of the chart view (PrintChartView), so that the code that
// draws the chart picture draws the page too.
#include "chart/view/chartview.h"

namespace qor::chart {

struct PrintPageGeometry {
    float Scale = 1.0f;      // twips per chart-plane unit, both axes
    float HalfWidth = 1.0f;  // half the frame's width
    float HalfHeight = 1.0f; // half the frame's height
    float CentreX = 0.0f;    // page position of the chart centre
    float CentreY = 0.0f;
    bool inFrame(double x, double y) const
    {
        return x >= CentreX - HalfWidth && x <= CentreX + HalfWidth && y >= CentreY - HalfHeight
               && y <= CentreY + HalfHeight;
    }
};

// The geometry for a page of width W and height H twips. A square frame (fieldSquare) has
// sides of 7/8 of the smaller page side; otherwise the frame follows the view's field
// aspect and its longer side spans 7/8 of the page side that limits it. The centre stands a
// fortieth of the page left of and above the page's centre. A value that comes out not
// above 0 becomes 1.
PrintPageGeometry ComputePrintPageGeometry(float pageWidth, float pageHeight, const ChartView &view, bool fieldSquare);

// True when the geometry holds finite numbers only (a degenerate field gives none).
bool IsFinite(const PrintPageGeometry &g);

// The view with the page's projection: its scale and centre those of the geometry, its frame
// half sizes HalfWidth and HalfHeight, the whole frame fitted (aspect 1).
ChartView PrintChartView(const ChartView &view, const PrintPageGeometry &g);

} // namespace qor::chart
