#pragma once
// The coordinate grid as the chart computation codes it: a list of chart-plane points
// and markers (lift the pen, colour changes, label requests). InterpretGridList walks it
// once and returns the segments to draw and the labels with their final places.
#include "chart/painter/chartframe.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <vector>

namespace qor::chart {

struct GridLabel;

struct GridSegment {
    float x1, y1, x2, y2;  // twips
    bool equatorColour;    // drawn in the equator colour rather than the grid colour
};

struct GridWalkResult {
    std::vector<GridSegment> segments;
    std::vector<GridLabel> labels; // at most 64
    int droppedLabels = 0;         // label requests past the 64th
};

struct GridWalkInput {
    float scale = 1, centreX = 0, centreY = 0; // projection (twips)
    float width = 0, height = 0;               // picture (twips)
    bool equatorColourOn = false;              // the equator line is shown (-1011 then switches colour)
    // The part of the picture the chart's field frame shows (twips; the rest is masked):
    // labels are placed wholly inside it. Empty: the whole picture.
    QRectF frame;
    // Text width and height in twips in the picture's current font.
    std::function<QSizeF(const QString &)> measure;
};

GridWalkResult InterpretGridList(const PointList &list, const GridWalkInput &in);

// Label texts: a right ascension in hours ("6h", "6h30m", "6h0m15s") and an angle in
// degrees ("45°", "-30°15'", "-0°30'", "12°5'30\"").
QString GridHoursText(double ra);
QString GridDegreesText(double angle);

} // namespace qor::chart
