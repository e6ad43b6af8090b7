#pragma once
// The geometry of the chart's mouse, wheel and key commands, free of any window: the
// pointer on the chart plane and in the sky, the zoom rectangle's new view, the pan that
// brings a grabbed sky point under the pointer, the zoom about the pointer, the arrow-key
// steps, and the texts of the angular distance and the cursor read-outs.
#include "chart/view/chartview.h"
#include "chart/view/skytransforms.h"
#include "vur/refraction.h"
#include "vur/vurtypes.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace qor::chart {

// Plane coordinates of a picture point as the sky conversion takes them (both signs
// reversed against the chart objects' X, Y): u = (centre X - x) / scale,
// v = (y - centre Y) / scale.
struct PointerPlane {
    double u = 0.0, v = 0.0;
    bool onPlane() const { return u >= -1.0 && u <= 1.0 && v >= -1.0 && v <= 1.0; }
};
PointerPlane PlaneOfPointer(const ChartView &view, double x, double y);

// Sky point (J2000 radians, singles) under a plane point for a centre (ComputeObjectCoordinates;
// its result is not tested). With the sexagesimal parts for the read-out.
struct PointerSky {
    float ra = 0.0f, de = 0.0f;
    std::int16_t raH = 0, raM = 0, raS = 0, deD = 0, deM = 0, deS = 0, deSign = 0;
};
PointerSky SkyOfPlane(const PointerPlane &p, float centreRA, float centreDE, const ChartView &view);
inline PointerSky SkyOfPlane(const PointerPlane &p, const ChartView &view)
{
    return SkyOfPlane(p, view.CentreRA, view.CentreDE, view);
}
// The sky place (J2000) of what the chart draws at a plane point: SkyOfPlane with the chart's
// refraction undone (vur::SkyRefraction::unrefract). Every read-out and every point handed
// to a mount, a landmark or a search takes this one; the view's own moves (zoom, wheel, pan)
// stay on the chart's plane with SkyOfPlane.
PointerSky TrueSkyOfPlane(const PointerPlane &p, const ChartView &view, const vur::SkyRefraction &refraction);

// Right ascension brought into 0..2π as the interactive moves do it (2π tested as a
// single), declination held within ±π/2.
float WrapRightAscension(float ra);
float ClampDeclination(float de);

// The new view of a zoom rectangle from (x0, y0) to (x1, y1) (picture units); nullopt when
// the rectangle is 3 pixels or less both ways or its centre is off the plane.
struct NewView {
    float ra = 0.0f, de = 0.0f, width = 0.0f, height = 0.0f;
};
std::optional<NewView> ZoomRectangleView(const ChartView &view, float x0, float y0, float x1, float y1,
                                         float pictureWidth, float pictureHeight, float twipsPerPixelX,
                                         float twipsPerPixelY, bool fieldSquare, bool zoomOut);

// The field-view pan: the centre that brings (ra0, de0) under the plane point (u, v), at
// most 5 passes; limitText 8319 / 8320 when a pole stopped it, else 0.
struct PanResult {
    float ra = 0.0f, de = 0.0f;
    int limitText = 0;
};
PanResult FieldViewPan(const ChartView &view, const SkyTransforms &sky, float ra0, float de0, PointerPlane p);

// The wheel's target centre (zoom about the pointer); the current centre when the pointer
// is off the picture or the plane or `aboutPointer` is false. The offset from the pointer's
// sky point to the centre is scaled by the zoom, its right ascension taken the shorter way
// round (within ±π), so a field across 0h or over a pole does not jump.
NewView WheelZoomCentre(const ChartView &view, bool aboutPointer, float zoomFactor, int delta, double px,
                        double py, float pictureWidth, float pictureHeight);

// Pan step multiplier of the arrow keys by shift state (bits 1 Shift, 2 Ctrl, 4 Alt).
double ArrowStepFactor(int shift);
// Arrow keys (37..40) in the field view: the new centre (singles).
NewView FieldViewArrow(const ChartView &view, int key, int shift, float translationFactor, float rotationDegrees,
                       bool mirrorH, bool mirrorV);

// "dd° mm' ss\"" or "dd° mm' " of an angle (radians) by ComputeDEDetailsLp; every number
// with at least two digits.
QString DistanceText(double angle, bool withSeconds);
// The equatorial cursor read-out, rounded to steps that grow with the smaller field side.
QString EquatorialReadout(const PointerSky &sky, float smallerField);
// The horizontal read-out "Az = dd° mm' ..." of the Shift+Ctrl tip and the "ddd°mm'ss\""
// legend form.
QString AzAltTipText(double azimuth, double altitude, bool withSeconds);
QString HorizontalReadout(double azimuth, double altitude, bool withSeconds);

} // namespace qor::chart
