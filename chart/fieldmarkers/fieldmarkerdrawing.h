#pragma once
// The field markers of the user's instruments drawn around the chart centre (eyepiece and
// finder circles, CCD rectangles with the guiding camera), the frames that user catalogues
// declare, and the marks of telescope-alignment reference stars.
#include "chart/fieldmarkers/fieldmarkersettings.h"
#include "chart/layers/layercontext.h"
#include "vur/chartrecords.h"

#include <array>

namespace qor::chart {

// Settings of the field-marker drawing that are not instrument values.
struct FieldMarkerDrawOptions {
    LabelFont font;                       // Font_marker_name/size/bold/italic
    bool fullFieldVisible = false;        // FullFieldVisible = 1
    bool toolbarDisplaySecondary = true;  // Toolbar_display_secondary = 1
};

// What the main window shows after a drawing: the "M1".."M3" buttons of the secondary tool
// bar (only meaningful when buttonsUpdated) and the export-marker menu entry.
struct FieldMarkerCommandState {
    bool buttonsUpdated = false;
    std::array<bool, 3> buttonEnabled{};
    bool exportEnabled = false;
};

// The chart's angular scale at its centre: the angle between the sky positions at one
// quarter and three quarters of the picture's width on the chart's horizontal axis
// (radians). An angle a spans width * a / (2 * HalfWidthAngle) twips.
double HalfWidthAngle(const LayerContext &ctx);
// The same over a span of w twips (the points at w/4 and 3w/4): the page measures it over the
// printed frame's half width (markers) or the page's width (user frames).
double HalfWidthAngle(const LayerContext &ctx, double w);

// Draws the three markers of `sizes` centred on the chart centre, their labels, the guiding
// camera's frame and sweep circles, the painting outside the largest marker and the centre
// cross. Colours: chart colours 2 (painting around), 30..32 (markers), 35 (labels). On a
// printed page (PrintFieldMarkers) the scale is measured over the frame's half width, nothing
// is painted around, black and white prints black or dark grey, and a rectangle's label
// stands 1.2 text heights above it.
FieldMarkerCommandState DrawFieldMarkers(const LayerContext &ctx, const FieldMarkerSizes &sizes,
                                         const FieldMarkerSettings &fm, const FieldMarkerDrawOptions &options);

// One frame of a user catalogue at (x, y) twips: full angular width and height (radians),
// its own rotation (radians), colour and line style (0 solid, 1 dotted, 2 dashed,
// 3 dash-dot, other dash-dot-dot). `northAngle` is the screen angle of north at the chart
// centre. Returns 1 when drawn, 0 when under two pixels wide or high.
struct UserFrameOptions {
    bool labelNames = true; // Frames_label_names = 1
    LabelFont font;         // Font_objects_*
};
int DrawUserFrame(const LayerContext &ctx, float x, float y, float width, float height, double frameRotation,
                  QRgb colour, std::int16_t lineStyle, const QString &label, double northAngle,
                  const UserFrameOptions &options);
// The same for a frame record of the chart computation (kind 25) at (x, y) twips: colour
// from its first three 16-bit values, line style from the fourth, width and height in the
// magnitude and the value after it, rotation in the third value, label its designation.
int DrawUserFrameRecord(const LayerContext &ctx, const vur::ChartObject &frame, float x, float y,
                        double northAngle, const UserFrameOptions &options);

// A telescope-alignment reference mark: a 14-pixel ring and the name, green above 20°,
// pale yellow above 0°, olive at or below the horizon. `altitudeDeg` gives the altitude in
// degrees of a J2000 position at the chart instant (precessed to the date first).
using AltitudeFunction = std::function<double(double ra, double de)>;
void DrawReferenceMark(const LayerContext &ctx, double ra, double de, const QString &label,
                       const AltitudeFunction &altitudeDeg);

} // namespace qor::chart
