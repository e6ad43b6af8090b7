#pragma once
// What the drift plot shows for one axis choice (X, Y or both): the display factor, the value
// scale, the shown samples scaled to arcseconds, the fifteen time labels and the read-outs;
// and the view navigation over the series (global view, pan, zoom from buttons and clicks).
#include "core/settings/paramstore.h"
#include "observing/guidinglog.h"

#include <QPointF>
#include <QString>
#include <array>
#include <vector>

namespace qor::observing {

struct DriftPlotSettings {
    float resolution = 1;  // Tracking_test_resolution, arcseconds per pixel
    float delta = 0;       // Tracking_test_delta, degrees
    bool regression = true;
    bool normRegression = false;
    bool centerVertical = false;
    bool scaleAuto = true;
    bool scaleMaxOk = false, scaleMinOk = false;
    float scaleMax = 0, scaleMin = 0;

    // Reads the Tracking_test_ settings; exchanges a minimum above the maximum in the store.
    static DriftPlotSettings fromStore(core::ParamStore &p);
};

struct DriftPlotColumn {
    bool isX = true;
    std::vector<QPointF> points; // time (s), value (arcseconds): shown samples, thinned
    // Least-squares line of the shown series (value = a + b·t), drawn when regression is on.
    double a = 0, b = 0;
};

struct DriftPlotModel {
    float factor = 1;           // display factor
    bool pixelControlsEnabled = true;
    bool fixedScale = false;
    float axisMin = 0, axisMax = 0;
    int divisions = 10;
    bool regression = false;
    int first = 0, last = 0;    // 0-based shown samples
    std::vector<DriftPlotColumn> columns;
    std::array<QString, 15> timeLabels;
    QString sigmaText;
    QString amplitudeText;
    std::int32_t visibleSpan = 0;
};

// Major divisions of a fixed scale from its range.
int ScaleDivisions(float range);
// Time label of t seconds under the plot for a step between labels.
QString TimeLabel(float t, float step);

// The plot for axis 0 (X), 1 (Y) or 2 (both). `amplitudeLabels` are UI texts 6288, 6289
// and 6290. `columnsWide`: beyond that many shown samples each column keeps its minimum and
// maximum per slice of the time axis, so the drawn line keeps every excursion. Writes
// VisibleSpan into the series.
DriftPlotModel BuildDriftPlot(DriftSeries &series, const DriftPlotSettings &s, int axis,
                              const std::array<QString, 3> &amplitudeLabels, QChar decimal = QLatin1Char(','),
                              int columnsWide = 2000);

// Navigation: each returns false when no series is loaded.
bool GlobalView(DriftSeries &d);
bool PanLeft(DriftSeries &d);
bool PanRight(DriftSeries &d);
bool ZoomIn(DriftSeries &d);
bool ZoomOut(DriftSeries &d);
// A click at fraction `f` (0..1) of the plot's width: zoom in around it with the left button,
// out with any other.
bool ZoomAt(DriftSeries &d, float f, bool leftButton);
// The time under fraction f of the plot's width.
float TimeAt(const DriftSeries &d, float f);

} // namespace qor::observing
