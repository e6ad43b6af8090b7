/*
 * Turns pointer positions, drags, wheel turns and arrow keys into sky places, new view centres and
 * field sides, and formats angles as text. The path runs from picture units to the chart plane
 * with PlaneOfPointer, then to the sky with SkyOfPlane or TrueSkyOfPlane, and the view functions
 * build a new centre from there. Nothing is kept between calls: the view comes in as const and the
 * result goes back to the caller, who applies it. Sky angles are radians, and splitting them into
 * sexagesimal parts is left to the vur library.
 */
#include "chart/interaction/chartgeometry.h"

#include "vur/vur.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace qor::chart {

namespace {

// The single nearest to 2π lies slightly above it (6.2831855 against 6.2831853), so singles are
// compared with this constant while the turn itself is added or subtracted in double.
constexpr float kTwoPiSingle = 6.2831855f;

// The sign is dropped here, so callers must write it themselves. Two digits are the minimum: 7
// gives 07, 123 stays 123.
QString two(int n) { return QStringLiteral("%1").arg(std::abs(n), 2, 10, QLatin1Char('0')); }

struct Dms {
    bool negative = false;
    int d = 0, m = 0, s = 0;
};

Dms splitAngle(double angle)
{
    vur::DEDetails det;
    det.Angle = angle;
    vur::ComputeDEDetailsLp(det);
    // An angle such as -0° 30' has zero degrees, which can't carry a minus, so the sign is taken
    // from the separate flag as well as from negative degrees.
    return {det.Sign == 1 || det.Degrees < 0, std::abs(int(det.Degrees)), int(det.Minutes), int(det.Seconds)};
}

} // namespace

PointerPlane PlaneOfPointer(const ChartView &view, double x, double y)
{
    return {(double(view.ScreenCentreX) - x) / view.Scale, (y - double(view.ScreenCentreY)) / view.Scale};
}

PointerSky SkyOfPlane(const PointerPlane &p, float centreRA, float centreDE, const ChartView &view)
{
    vur::ChartPointRecord r;
    r.X = static_cast<float>(p.u);
    r.Y = static_cast<float>(p.v);
    r.CentreRA = centreRA;
    r.CentreDE = centreDE;
    r.Field = view.LargerField;
    r.Rotation = view.Rotation;
    r.Mirror = view.MirrorBits;
    vur::ComputeObjectCoordinates(r);
    return {r.RightAscension, r.Declination, r.RaHours, r.RaMinutes, r.RaSeconds,
            r.DeDegrees,      r.DeMinutes,   r.DeSeconds, r.DeSign};
}

PointerSky TrueSkyOfPlane(const PointerPlane &p, const ChartView &view, const vur::SkyRefraction &refraction)
{
    PointerSky sky = SkyOfPlane(p, view);
    if (!refraction.on)
        return sky;
    // unrefract changes its arguments in place, in double. The parts filled by SkyOfPlane describe
    // the place before that, so all of them are recomputed below; otherwise the read-out and the
    // radians would disagree.
    double ra = sky.ra, de = sky.de;
    refraction.unrefract(ra, de);
    sky.ra = static_cast<float>(ra);
    sky.de = static_cast<float>(de);
    vur::RADetails rd;
    rd.Angle = ra;
    vur::ComputeRADetailsLp(rd);
    sky.raH = rd.Hours;
    sky.raM = rd.Minutes;
    sky.raS = rd.Seconds;
    vur::DEDetails dd;
    dd.Angle = de;
    vur::ComputeDEDetailsLp(dd);
    sky.deD = dd.Degrees;
    sky.deM = dd.Minutes;
    sky.deS = dd.Seconds;
    sky.deSign = dd.Sign;
    return sky;
}

// One turn at most is added or taken away, so the input must lie within a turn of the range.
float WrapRightAscension(float ra)
{
    if (ra >= kTwoPiSingle)
        return static_cast<float>(ra - kTwoPi12);
    if (ra < 0.0f)
        return static_cast<float>(ra + kTwoPi12);
    return ra;
}

float ClampDeclination(float de)
{
    return std::clamp(de, static_cast<float>(-kHalfPi12), static_cast<float>(kHalfPi12));
}

std::optional<NewView> ZoomRectangleView(const ChartView &view, float x0, float y0, float x1, float y1,
                                         float pictureWidth, float pictureHeight, float tppX, float tppY,
                                         bool fieldSquare, bool zoomOut)
{
    // Both sides must be small for the drag to be dropped: at 15 units per pixel the limit is 45,
    // so a 40 by 200 rectangle still zooms.
    if (std::fabs(x1 - x0) <= 3.0f * tppX && std::fabs(y1 - y0) <= 3.0f * tppY)
        return std::nullopt;
    // The end point clamped to the picture, to whole picture units (halves to even).
    const float xe = std::nearbyint(std::clamp(x1, 0.0f, pictureWidth));
    const float ye = std::nearbyint(std::clamp(y1, 0.0f, pictureHeight));
    // The centre uses the clamped end point, so a drag released outside the picture zooms on the
    // part inside it.
    const float cx = std::nearbyint((x0 + xe) / 2.0f);
    const float cy = std::nearbyint((y0 + ye) / 2.0f);
    const PointerPlane centre = PlaneOfPointer(view, cx, cy);
    if (!centre.onPlane())
        return std::nullopt;
    const PointerSky sky = SkyOfPlane(centre, view);
    const double w = std::fabs(x0 - xe);
    const double h = std::fabs(y0 - ye);
    const double f = view.FieldWidth, g = view.FieldHeight;
    double nw = 0.0, nh = 0.0;
    if (fieldSquare) {
        // The side filling the larger share of the picture decides. In a 1000 by 800 picture a 250
        // by 400 rectangle has shares 0.25 and 0.5, so a 10° field becomes 5° zooming in and 20°
        // zooming out.
        const double r = std::max(w / pictureWidth, h / pictureHeight);
        if (r <= 0.0)
            return std::nullopt;
        nw = nh = zoomOut ? f / r : f * r;
    } else if (w > h) {
        // w exceeds h here and is therefore above zero, so dividing by it below is defined.
        const double r = w / (2.0 * view.RadiusX);
        nw = zoomOut ? f / r : f * r;
        nh = h * nw / w;
    } else {
        const double r = h / (2.0 * view.RadiusY);
        // w is not above h in this branch, so a zero h means an empty rectangle, which clamping
        // the end point can produce.
        if (r <= 0.0)
            return std::nullopt;
        nh = zoomOut ? g / r : g * r;
        nw = w * nh / h;
    }
    auto hold = [](double side) {
        return std::clamp(static_cast<float>(side), kMinFieldSide, kMaxFieldSide);
    };
    return NewView{sky.ra, sky.de, hold(nw), hold(nh)};
}

PanResult FieldViewPan(const ChartView &view, const SkyTransforms &skyT, float ra0, float de0, PointerPlane p)
{
    float rac = view.CentreRA, dec = view.CentreDE;
    for (int n = 1;; ++n) {
        const PointerSky under = SkyOfPlane(p, rac, dec, view);
        // Moves the centre by the sky error under the pointer; the plane isn't linear in the sky,
        // hence the passes. Across 0h the raw difference is nearly a turn and the wrap cures it:
        // 0.1 - (6.2 - 0.05) = -6.05 becomes 0.233.
        rac = rac - (under.ra - ra0);
        rac = WrapRightAscension(rac);
        dec = dec - (under.de - de0);
        if (dec > kHalfPi12)
            return {rac, static_cast<float>(kHalfPi12), 8319};
        if (dec < -kHalfPi12)
            return {rac, static_cast<float>(-kHalfPi12), 8320};
        const PlanePoint q = skyT.equatorialToPlane({ra0, de0}, rac, dec, view.LargerField, view.Rotation,
                                                    view.MirrorBits);
        // p has the reversed signs of the pointer plane and q the chart's own, so a match makes
        // the sums zero, not the differences. The fifth pass returns what it has reached, within
        // tolerance or not.
        if ((std::fabs(p.u + q.x) <= 0.01 && std::fabs(p.v + q.y) <= 0.01) || n == 5)
            return {rac, dec, 0};
    }
}

NewView WheelZoomCentre(const ChartView &view, bool aboutPointer, float zoomFactor, int delta, double px, double py,
                        float pictureWidth, float pictureHeight)
{
    NewView target{view.CentreRA, view.CentreDE, view.FieldWidth, view.FieldHeight};
    if (!aboutPointer || px < 0.0 || px >= pictureWidth || py < 0.0 || py >= pictureHeight)
        return target;
    const PointerPlane p = PlaneOfPointer(view, px, py);
    if (!p.onPlane())
        return target;
    const PointerSky sky = SkyOfPlane(p, view);
    // With a zoom factor of 0.5, an offset of 0.3 shrinks to 0.2 zooming in and grows to 0.45
    // zooming out.
    const double f = 1.0 + zoomFactor;
    // The shorter way round: across 0h the two right ascensions differ by nearly 2π.
    double dra = std::remainder(double(view.CentreRA) - sky.ra, 2.0 * 3.14159265358979323846);
    double dde = double(view.CentreDE) - sky.de;
    if (delta > 0) {
        dra /= f;
        dde /= f;
    } else {
        dra *= f;
        dde *= f;
    }
    target.ra = WrapRightAscension(static_cast<float>(sky.ra + dra));
    target.de = ClampDeclination(static_cast<float>(sky.de + dde));
    return target;
}

double ArrowStepFactor(int shift)
{
    // The order settles combinations: Ctrl+Shift must be tested before either key alone, and Alt
    // counts when neither is down, so Ctrl+Alt gives 0.1.
    const bool s = shift & 1, c = shift & 2, a = shift & 4;
    if (c && s)
        return 0.01;
    if (c)
        return 0.1;
    if (s)
        return 0.5;
    if (a)
        return 2.0;
    return 1.0;
}

NewView FieldViewArrow(const ChartView &view, int key, int shift, float translationFactor, float rotationDegrees,
                       bool mirrorH, bool mirrorV)
{
    NewView out{view.CentreRA, view.CentreDE, view.FieldWidth, view.FieldHeight};
    const bool horizontal = key == 37 || key == 39;
    const double field = horizontal ? view.FieldWidth : view.FieldHeight;
    // A 10° side, a translation factor of 0.5 and Shift give 10 × 0.5 × 0.5 = 2.5°.
    const double step = field * translationFactor * ArrowStepFactor(shift);
    const double r = rotationDegrees * kPi12 / 180.0;
    const double cd = std::cos(double(view.CentreDE));
    double a = 0.0, b = 0.0;
    const bool fixed = rotationDegrees == 0.0f;
    switch (key) {
    // a and b are the shares of the step in right ascension and declination. Unrotated, the right
    // arrow (39) lowers right ascension and the up arrow (38) raises declination; a rotated field
    // mixes the two.
    case 39: a = fixed ? -1.0 : -std::cos(r); b = fixed ? 0.0 : -std::sin(r) * cd; break;
    case 37: a = fixed ? 1.0 : std::cos(r); b = fixed ? 0.0 : std::sin(r) * cd; break;
    case 38: a = fixed ? 0.0 : -std::sin(r); b = fixed ? 1.0 : std::cos(r) * cd; break;
    case 40: a = fixed ? 0.0 : std::sin(r); b = fixed ? -1.0 : -std::cos(r) * cd; break;
    default: return out;
    }
    if ((horizontal && mirrorH) || (!horizontal && mirrorV)) {
        a = -a;
        b = -b;
    }
    float ra = static_cast<float>(view.CentreRA + step * a);
    float de = static_cast<float>(view.CentreDE + step * b);
    if (ra >= 0.0f && ra > kTwoPiSingle)
        ra = static_cast<float>(ra - kTwoPi12);
    else if (ra < 0.0f)
        ra = static_cast<float>(ra + kTwoPi12);
    out.ra = ra;
    out.de = ClampDeclination(de);
    return out;
}

QString DistanceText(double angle, bool withSeconds)
{
    const Dms d = splitAngle(angle);
    QString t = two(d.d) + QStringLiteral("° ") + two(d.m) + QStringLiteral("' ");
    if (withSeconds)
        t += two(d.s) + QLatin1Char('"');
    return t;
}

QString EquatorialReadout(const PointerSky &sky, float m)
{
    int raStep = 0, deStep = 0;
    const float pi = static_cast<float>(kPi12);
    // The limits are 8°, 4°, 2°, 1°, 50', 20' and 5'. A 3° field rounds right ascension to 5 s and
    // declination to whole minutes; a step left at zero keeps the seconds as they are.
    if (m > pi / 22.5f) {
        raStep = 30; deStep = 60;
    } else if (m > pi / 45.0f) {
        raStep = 10; deStep = 60;
    } else if (m > pi / 90.0f) {
        raStep = 5; deStep = 60;
    } else if (m > pi / 180.0f) {
        raStep = 5; deStep = 30;
    } else if (m > pi / 216.0f) {
        deStep = 30;
    } else if (m > pi / 540.0f) {
        deStep = 10;
    } else if (m > pi / 2160.0f) {
        deStep = 5;
    }
    int h = sky.raH, rm = sky.raM, rs = sky.raS;
    const bool negative = sky.deSign == 1 || sky.deD < 0;
    int d = std::abs(int(sky.deD)), dm = sky.deM, ds = sky.deS;
    // Halves go to the even multiple in the default rounding mode: with step 30, 15 gives 0 and 45
    // gives 60, which the carries below must absorb.
    auto round = [](int seconds, int step) { return int(std::nearbyint(double(seconds) / step)) * step; };
    if (raStep > 0) {
        rs = round(rs, raStep);
        // 23h59m50s at step 30 rounds to 60 seconds and carries through to 00h00m00s.
        if (rs >= 60) {
            rs = 0;
            if (++rm >= 60) {
                rm = 0;
                if (++h >= 24)
                    h = 0;
            }
        }
    }
    if (deStep > 0) {
        ds = round(ds, deStep);
        if (ds >= 60) {
            ds = 0;
            if (++dm >= 60) {
                dm = 0;
                ++d;
            }
        }
    }
    return two(h) + QLatin1Char('h') + two(rm) + QLatin1Char('m') + two(rs) + QLatin1Char('s') +
           (negative ? QStringLiteral("  -") : QStringLiteral("  +")) + two(d) + QStringLiteral("°") + two(dm) +
           QLatin1Char('\'') + two(ds) + QLatin1Char('"');
}

QString AzAltTipText(double azimuth, double altitude, bool withSeconds)
{
    const Dms az = splitAngle(azimuth);
    const Dms alt = splitAngle(altitude);
    QString t = QStringLiteral("Az = ") + two(az.d) + QStringLiteral("° ") + two(az.m) + QStringLiteral("' ");
    if (withSeconds)
        t += two(az.s) + QLatin1Char('"');
    t += QStringLiteral(" / Alt = ");
    // The sign is written apart because two drops it; an altitude of -0° 30' still shows its
    // minus.
    if (alt.negative)
        t += QLatin1Char('-');
    t += two(alt.d) + QStringLiteral("° ") + two(alt.m) + QStringLiteral("' ");
    if (withSeconds)
        t += two(alt.s) + QLatin1Char('"');
    return t;
}

QString HorizontalReadout(double azimuth, double altitude, bool withSeconds)
{
    auto form = [withSeconds](const Dms &a) {
        return two(a.d) + QStringLiteral("°") + two(a.m) + QLatin1Char('\'') +
               (withSeconds ? two(a.s) : QStringLiteral("00")) + QLatin1Char('"');
    };
    const Dms alt = splitAngle(altitude);
    return form(splitAngle(azimuth)) + QStringLiteral("  ") + (alt.negative ? QStringLiteral("-") : QString()) +
           form(alt);
}

} // namespace qor::chart
