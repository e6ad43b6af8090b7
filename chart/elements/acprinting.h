#pragma once
// Asteroids and comets on the printed chart: the same records, tests, labels and trajectory
// samples as the chart picture, drawn on a QPainter page (printer or PDF) with the printed
// chart's symbols, in colour or black, without exclusive-or, tails or label-grid marks.
#include "chart/elements/acdrawing.h"

#include <QPainter>

namespace qor::chart {

// The printed projection: X = Scale * x + CentreX, Y = CentreY - Scale * y (page twips).
struct PrintProjection {
    double Scale = 1.0;
    double CentreX = 0.0, CentreY = 0.0;
};

// One printed page, measured in twips (1/1440 inch) whatever the device: positions handed to
// the page are twips, and the page turns them into device units of the painter.
struct PrintPage {
    QPainter &painter;
    double deviceUnitsPerTwip = 1.0; // device resolution (dots per inch) / 1440
    PrintProjection projection;
    float screenTwipsPerPixelX = 15.0F; // ScreenTwipsPerPixel: symbol sizes and label clearances
    float screenTwipsPerPixelY = 15.0F;
    bool colourPrinting = false;   // Color_printing
    bool maxContrast = false;      // Color_max_contrast
    bool highResolution = false;   // the printer prints above 300 dots per inch
    const ChartColourTable &colours;
    // The printed chart's label queue (QueueLabel): anchor in page twips, clearance and offset
    // in screen pixels, text and colour, no leader line. Unset: labels are not queued.
    std::function<void(float x, float y, int dx, int dy, const QString &text, QRgb colour)> queueLabel;

    // A page on a painter whose device is known (printer, PDF writer, image).
    static double unitsPerTwipOf(const QPaintDevice &device) { return device.logicalDpiX() / 1440.0; }
    QPointF toDevice(double x, double y) const { return {x * deviceUnitsPerTwip, y * deviceUnitsPerTwip}; }
    double printedX(double x) const { return projection.Scale * x + projection.CentreX; }
    double printedY(double y) const { return projection.CentreY - projection.Scale * y; }
};

// The printed chart's symbol of a solar-system object centred on (x, y) page twips. Mode 1,
// codes 11 (asteroid, "a"), 12 (comet, "c"), 13 and 14 (their trajectory points); other modes
// and codes belong to the rest of the printed chart and draw nothing here.
void PrintSolarSystemSymbol(PrintPage &page, int mode, int size, int code, double x, double y);

// Prints every record's position (ShowPosition 1 and Solsys_ac) then its trajectory
// (ShowTrajectory 1 and Solsys_paths) with the chart view's aspects for the visibility test.
// The screen's trajectory point table is not touched.
void PrintAsteroidsAndComets(PrintPage &page, const ChartView &view, const core::OrbitalElementTable &table,
                             const ACDrawSettings &s);

} // namespace qor::chart
