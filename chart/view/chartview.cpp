/*
 * Turns the stored settings into the geometry the chart is drawn with, and turns requests to
 * centre, zoom or step through the history back into settings. Such a request ends in SetView,
 * which writes the centre and field as whole units and lets ValidateView read them back, check
 * them and rebuild m_view. The view holds two centres: the sky centre as stored, and the axis that
 * RefreshAxis derives from it through shownPlace. A history move marks its direction before
 * SetView, and RecordViewHistory completes it afterwards. SetProjectionScale relies on the field
 * that ValidateView has set.
 */
#include "chart/view/chartview.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "vur/vur.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qor::chart {

using core::DblKey;
using core::IntKey;
using core::SngKey;

namespace {

constexpr int kWarning = 0; // message flag: warning icon

// UI text of the first failing check of one field side, 0 when the side is valid.
int fieldSideError(int d, int m, int s)
{
    if (d < 0 || d > 200)
        return 13;
    if (m < 0 || m > 59)
        return 14;
    if (s < 0 || s > 59)
        return 15;
    // 200 degrees is allowed only exactly: 200° 0' 1" is refused.
    if (d == 200 && (m != 0 || s != 0))
        return 16;
    if (d == 0 && m == 0 && s == 0)
        return 17;
    return 0;
}

// The result is in radians: 1° 30' 36" is 1 + 0.5 + 0.01 = 1.51 degrees, about 0.02635.
float fieldSide(int d, int m, int s)
{
    return static_cast<float>(vur::D2R(d + m / 60.0 + s / 3600.0));
}

} // namespace

// ---------------------------------------------------------------------------------------
// History

void ViewHistory::reset()
{
    HistoryPosition = 1;
    HistoryStep = 0;
    entries.fill(ViewHistoryEntry{});
}

// HistoryStep tells how the view came about: 0 is a new view and changes the entries, 2 a step
// back and 1 a step forward, which only move the position. Entry 1 is the newest and higher
// numbers are older. At position 2 no shift is needed, since the view on screen is already entry 2
// and entry 1 is overwritten.
void ViewHistory::record(const ChartView &view)
{
    if (HistoryStep == 0) {
        const int pos = HistoryPosition;
        if (pos > 2) {
            // The view on screen becomes entry 2; the newer ones (the forward path) go.
            for (int i = pos; i <= kEntries; ++i)
                entries[i - pos + 2] = entries[i];
            // Clears the tail that the shift left behind. From position 5, entry 5 moved to 2 and
            // entry 6 to 3, and clearing starts at 23 - 5 = 18.
            for (int i = 23 - pos; i <= kEntries; ++i)
                entries[i] = ViewHistoryEntry{};
        } else if (pos == 1) {
            // Runs from the end downwards so that each entry is copied before it is overwritten;
            // the oldest one drops out.
            for (int i = kEntries; i >= 2; --i)
                entries[i] = entries[i - 1];
        }
        entries[1] = {view.SkyCentreRA, view.SkyCentreDE, view.FieldWidth, view.FieldHeight};
        HistoryPosition = 1;
    } else if (HistoryStep == 2) {
        ++HistoryPosition;
    } else if (HistoryStep == 1) {
        --HistoryPosition;
    }
    // The mark serves one view only; the next one counts as new unless GoBack or GoForward sets it
    // again.
    HistoryStep = 0;
}

// Older views lie at higher numbers. The limit is tested first so that the index stays inside the
// array.
bool ViewHistory::backEnabled() const
{
    return HistoryPosition + 1 <= kEntries && !entries[HistoryPosition + 1].empty();
}

// Newer views lie at lower numbers, and position 1 has none.
bool ViewHistory::nextEnabled() const
{
    return HistoryPosition - 1 >= 1 && !entries[HistoryPosition - 1].empty();
}

// ---------------------------------------------------------------------------------------
// Controller

ChartViewController::ChartViewController(core::ParamStore &params, core::Messages &messages,
                                         const SkyTransforms &sky,
                                         const vur::ChartInstant &instant,
                                         const vur::ObserverSite &site)
    : m_params(params), m_messages(messages), m_sky(sky), m_instant(instant), m_site(site)
{
    m_history.reset();
}

// Rebuilds m_view from the settings. The first failing check shows its message and ends the method
// with false. The order matters: the axis needs the centre, and the horizon rotation at the end
// needs the axis, the altitude and the larger field side.
bool ChartViewController::ValidateView()
{
    const int raH = m_params.get(IntKey::Ra_h);
    const int raM = m_params.get(IntKey::Ra_m);
    const int raS = m_params.get(IntKey::Ra_s);
    const int deD = m_params.get(IntKey::De_d);
    const int deM = m_params.get(IntKey::De_m);
    const int deS = m_params.get(IntKey::De_s);
    const int fxD = m_params.get(IntKey::Field_x_d);
    const int fxM = m_params.get(IntKey::Field_x_m);
    const int fxS = m_params.get(IntKey::Field_x_s);
    const int fyD = m_params.get(IntKey::Field_y_d);
    const int fyM = m_params.get(IntKey::Field_y_m);
    const int fyS = m_params.get(IntKey::Field_y_s);

    auto fail = [this](int text) {
        m_messages.MsgRes(text, kWarning);
        return false;
    };

    if (raH < 0 || raH > 23)
        return fail(7);
    if (raM < 0 || raM > 59)
        return fail(8);
    if (raS < 0 || raS > 59)
        return fail(9);
    if (deD < -90 || deD > 90)
        return fail(10);
    if (deM < 0 || deM > 59)
        return fail(11);
    if (deS < 0 || deS > 59)
        return fail(12);
    if (const int e = fieldSideError(fxD, fxM, fxS))
        return fail(e);
    if (const int e = fieldSideError(fyD, fyM, fyS))
        return fail(e);

    // An hour is 15 degrees, a minute 0.25 and a second 1/240, so 6h 30m gives 97.5 degrees before
    // the change to radians.
    m_view.CentreRA = static_cast<float>(vur::D2R(raH * 15.0 + raM * 0.25 + raS * 0.004166667));
    if (m_view.CentreRA < 0.0f || m_view.CentreRA > 6.2831855f)
        return fail(46);

    // Minutes and seconds extend the angle away from zero, so -5 degrees and 30 minutes give -5.5,
    // not -4.5.
    double deDegrees = deD < 0 ? deD - deM / 60.0 - deS / 3600.0 : deD + deM / 60.0 + deS / 3600.0;
    // A whole number cannot hold -0, so the sign has its own setting: 0 degrees 30 minutes gives
    // 0.5, which is turned into -0.5 here.
    if (m_params.get(IntKey::De_negzero) == 1)
        deDegrees = -deDegrees;
    m_view.CentreDE = static_cast<float>(vur::D2R(deDegrees));
    // Needed besides the check of the degrees: 90° 30' passes each single range and is caught only
    // here.
    if (m_view.CentreDE < -static_cast<float>(kHalfPi12) || m_view.CentreDE > static_cast<float>(kHalfPi12))
        return fail(47);

    // The centre is precessed to the chart's date before the horizon conversion, which works with
    // the sidereal time of the instant.
    const SkyPoint ofDate =
        m_sky.precessFromJ2000({m_view.CentreRA, m_view.CentreDE}, m_instant.Date);
    const SkyPoint azAlt = m_sky.equatorialToHorizontal(ofDate, m_instant.SiderealTime, m_site);
    m_params.set(DblKey::Az, azAlt.first);
    m_params.set(DblKey::Alt, azAlt.second);
    m_view.SkyCentreRA = m_view.CentreRA;
    m_view.SkyCentreDE = m_view.CentreDE;
    RefreshAxis();

    m_view.FieldWidth = fieldSide(fxD, fxM, fxS);
    // A side that is not zero can still be smaller than the chart allows.
    if (m_view.FieldWidth < kMinFieldSide)
        return fail(45);
    m_view.FieldHeight = fieldSide(fyD, fyM, fyS);
    if (m_view.FieldHeight < kMinFieldSide)
        return fail(45);

    // The larger side gets the factor 1 and the other its fraction: 2° by 1° gives AspectX 1,
    // AspectY 0.5 and a LargerField of 2°.
    if (m_view.FieldWidth >= m_view.FieldHeight) {
        m_view.AspectX = 1.0f;
        m_view.AspectY = m_view.FieldHeight / m_view.FieldWidth;
        m_view.LargerField = m_view.FieldWidth;
    } else {
        m_view.AspectY = 1.0f;
        m_view.AspectX = m_view.FieldWidth / m_view.FieldHeight;
        m_view.LargerField = m_view.FieldHeight;
    }

    // Here rotation and mirroring come straight from the settings. Horizontal symmetry is bit 1
    // and vertical bit 2, so both together give 3.
    if (m_params.get(IntKey::Map_field) == 1) {
        m_view.Rotation = static_cast<float>(vur::D2R(m_params.get(SngKey::Map_field_rotation)));
        m_view.MirrorBits = static_cast<std::int16_t>((m_params.get(IntKey::Map_symmetry_H) == 1 ? 1 : 0)
                                                      + (m_params.get(IntKey::Map_symmetry_V) == 1 ? 2 : 0));
        return true;
    }

    // Horizon projection: turn the chart so that the point half a field above the centre,
    // on the centre's vertical, stands straight up.
    m_view.MirrorBits = 0;
    // The cap keeps the point from passing the zenith: a centre at 80° with a 40° field would
    // otherwise ask for 100°.
    const double raisedAlt = std::min(azAlt.second + m_view.LargerField / 2.0, kHalfPi12);
    const SkyPoint raisedOfDate =
        m_sky.horizontalToEquatorial({azAlt.first, raisedAlt}, m_instant.SiderealTime, m_site);
    // The raised point must take the same way as the axis, back to J2000 and through shownPlace,
    // or the two would not be comparable on the plane.
    SkyPoint raised = m_sky.precessToJ2000(raisedOfDate, m_instant.Date);
    if (shownPlace)
        raised = shownPlace(raised.first, raised.second);
    // Rotation 0 and no mirroring give the unturned position, from which the needed turn is read.
    const PlanePoint xy = m_sky.equatorialToPlane(raised, m_view.CentreRA, m_view.CentreDE,
                                                  m_view.LargerField, 0.0, 0);
    // The angle runs from straight up towards positive x over the full circle, which a single
    // arctangent cannot cover. x = 1, y = 1 gives 45°, x = 1, y = -1 gives 45 + 90 = 135°, and x =
    // -1, y = -1 gives -135°. With y = 0 it is a quarter turn, also when x is 0.
    double rotation;
    if (xy.y > 0.0)
        rotation = std::atan(xy.x / xy.y);
    else if (xy.y < 0.0) {
        if (xy.x == 0.0)
            rotation = kPi12;
        else if (xy.x > 0.0)
            rotation = std::atan(-xy.y / xy.x) + kHalfPi12;
        else
            rotation = -std::atan(xy.y / xy.x) - kHalfPi12;
    } else {
        rotation = xy.x >= 0.0 ? kHalfPi12 : -kHalfPi12;
    }
    m_view.Rotation = static_cast<float>(rotation);
    return true;
}

// Expects the sky centre, not the axis, since ValidateView applies shownPlace to what is stored
// here. The settings hold whole seconds, so the centre read back is no finer than that.
void ChartViewController::StoreViewCentre(float centreRA, float centreDE)
{
    vur::RADetails ra;
    ra.Angle = centreRA;
    vur::ComputeRADetailsLp(ra);
    m_params.set(IntKey::Ra_h, ra.Hours);
    m_params.set(IntKey::Ra_m, ra.Minutes);
    m_params.set(IntKey::Ra_s, ra.Seconds);
    vur::DEDetails de;
    de.Angle = centreDE;
    vur::ComputeDEDetailsLp(de);
    m_params.set(IntKey::De_negzero, de.Sign);
    m_params.set(IntKey::De_d, de.Degrees);
    m_params.set(IntKey::De_m, de.Minutes);
    m_params.set(IntKey::De_s, de.Seconds);
}

// The declination splitter serves for plain degrees, minutes and seconds; the absolute value keeps
// the sign out of it. With a square field the height is taken from the width and the argument is
// ignored.
void ChartViewController::StoreViewField(float width, float height)
{
    auto split = [](float side) {
        vur::DEDetails d;
        d.Angle = std::fabs(side);
        vur::ComputeDEDetailsLp(d);
        return d;
    };
    const vur::DEDetails w = split(width);
    m_params.set(IntKey::Field_x_d, w.Degrees);
    m_params.set(IntKey::Field_x_m, w.Minutes);
    m_params.set(IntKey::Field_x_s, w.Seconds);
    const vur::DEDetails h = m_params.get(IntKey::Field_square) != 0 ? w : split(height);
    m_params.set(IntKey::Field_y_d, h.Degrees);
    m_params.set(IntKey::Field_y_m, h.Minutes);
    m_params.set(IntKey::Field_y_s, h.Seconds);
}

// Has to run after each change of the sky centre. Without shownPlace the axis equals the sky
// centre.
void ChartViewController::RefreshAxis()
{
    SkyPoint axis{m_view.SkyCentreRA, m_view.SkyCentreDE};
    if (shownPlace)
        axis = shownPlace(axis.first, axis.second);
    m_view.CentreRA = static_cast<float>(axis.first);
    m_view.CentreDE = static_cast<float>(axis.second);
}

void ChartViewController::SetViewOnPlane(float planeRA, float planeDE, float width, float height)
{
    SkyPoint sky{planeRA, planeDE};
    // For the present axis the stored sky centre is used as it is, because a conversion there and
    // back could shift it by rounding.
    if (planeRA == m_view.CentreRA && planeDE == m_view.CentreDE)
        sky = {m_view.SkyCentreRA, m_view.SkyCentreDE};
    else if (skyOfPlane)
        sky = skyOfPlane(planeRA, planeDE);
    SetView(static_cast<float>(sky.first), static_cast<float>(sky.second), width, height);
}

void ChartViewController::SetView(float centreRA, float centreDE, float width, float height)
{
    // A caller that wants to keep the centre may pass the axis. It is swapped for the sky centre,
    // or shownPlace would be applied to an already shown place and the chart would creep with each
    // call.
    if (centreRA == m_view.CentreRA && centreDE == m_view.CentreDE) {
        centreRA = m_view.SkyCentreRA;
        centreDE = m_view.SkyCentreDE;
    }
    StoreViewCentre(centreRA, centreDE);
    // An unchanged field is not split again, so its stored values do not suffer another rounding.
    if (width != m_view.FieldWidth || height != m_view.FieldHeight)
        StoreViewField(width, height);
    if (ValidateView()) {
        if (hooks.refreshChart)
            hooks.refreshChart(0, -1);
    } else {
        // Set before the window is opened, because FillFieldWindow reads the flag and clears it.
        FieldWindowFocusPending = -1;
        if (hooks.openFieldWindow)
            hooks.openFieldWindow();
    }
}

void ChartViewController::Zoom(bool zoomIn, float centreRA, float centreDE)
{
    // A factor of 0.5 gives f = 1.5: a 3° side becomes 2° zooming in and 4.5° zooming out. Each
    // side is limited on its own, so an oblong field can change its proportions at a limit.
    const float f = 1.0f + m_params.get(SngKey::Zoom_factor);
    float width, height;
    bool clamped = false;
    if (zoomIn) {
        width = m_view.FieldWidth / f;
        height = m_view.FieldHeight / f;
        if (width < kMinFieldSide) {
            width = kMinFieldSide;
            clamped = true;
        }
        if (height < kMinFieldSide) {
            height = kMinFieldSide;
            clamped = true;
        }
    } else {
        width = m_view.FieldWidth * f;
        height = m_view.FieldHeight * f;
        if (width > kMaxFieldSide) {
            width = kMaxFieldSide;
            clamped = true;
        }
        if (height > kMaxFieldSide) {
            height = kMaxFieldSide;
            clamped = true;
        }
    }
    if (clamped && m_params.get(IntKey::Zoom_beep) != 0)
        beep();
    // At the limit nothing changes, so no redraw is started.
    if (width == m_view.FieldWidth && height == m_view.FieldHeight)
        return;
    SetViewOnPlane(centreRA, centreDE, width, height);
}

void ChartViewController::SetFieldSize(float field)
{
    float side = field;
    if (field < kMinFieldSide) {
        beep();
        side = kMinFieldSide;
    } else if (field > kMaxFieldSide) {
        beep();
        side = kMaxFieldSide;
    }
    // Passing the axis keeps the centre, as SetView recognises it. The field becomes square.
    SetView(m_view.CentreRA, m_view.CentreDE, side, side);
}

// Azimuths count from north through east. A direction outside the four named ones takes the
// setting, which is in degrees.
double ChartViewController::azimuthOfDirection(std::int16_t direction) const
{
    switch (direction) {
    case HorizonSouth:
        return 3.14159265359;
    case HorizonEast:
        return 1.570796326795;
    case HorizonNorth:
        return 0.0;
    case HorizonWest:
        return 4.71238898038;
    default:
        return vur::D2R(m_params.get(IntKey::Map_horizon_azimut));
    }
}

// The reverse of the steps by which ValidateView finds azimuth and altitude.
SkyPoint ChartViewController::horizonDirectionToJ2000(double azimuth, double altitude) const
{
    const SkyPoint ofDate =
        m_sky.horizontalToEquatorial({azimuth, altitude}, m_instant.SiderealTime, m_site);
    return m_sky.precessToJ2000(ofDate, m_instant.Date);
}

void ChartViewController::CenterOnHorizonDirection()
{
    if (HorizonDirection < 0)
        return;
    const float field = m_params.get(SngKey::Global_field_value);
    // A quarter of the field as altitude puts the horizon a quarter up from the lower edge: a 60°
    // field centred at 15° reaches from -15° to 45°.
    const SkyPoint c = horizonDirectionToJ2000(azimuthOfDirection(HorizonDirection), field / 4.0);
    SetView(static_cast<float>(c.first), static_cast<float>(c.second), field, field);
}

void ChartViewController::CenterOnZenith()
{
    const float field = m_params.get(SngKey::Global_field_value);
    // At the zenith the azimuth has no effect, so 0 will do.
    const SkyPoint c = horizonDirectionToJ2000(0.0, kHalfPi12);
    SetView(static_cast<float>(c.first), static_cast<float>(c.second), field, field);
}

void ChartViewController::CenterOnHorizonAt85(float field)
{
    // Five degrees short of the zenith the azimuth still counts; without a chosen direction north
    // is used, where CenterOnHorizonDirection would return.
    const double az = HorizonDirection < 0 ? 0.0 : azimuthOfDirection(HorizonDirection);
    const SkyPoint c = horizonDirectionToJ2000(az, vur::D2R(85.0));
    SetView(static_cast<float>(c.first), static_cast<float>(c.second), field, field);
}

// Moves the centre without ValidateView or a redraw; field, rotation and scale stay as they are.
// The sky centre is stored, not the axis.
void ChartViewController::UpdateHorizonCentre(double azimuth, double altitude)
{
    const SkyPoint c = horizonDirectionToJ2000(azimuth, altitude);
    // fmod keeps the sign of its argument, so -30° stays -30° and needs the full turn added to
    // become 330°.
    double ra = std::fmod(c.first, 2.0 * std::numbers::pi);
    if (ra < 0.0)
        ra += 2.0 * std::numbers::pi;
    m_view.SkyCentreRA = static_cast<float>(ra);
    m_view.SkyCentreDE = static_cast<float>(c.second);
    RefreshAxis();
    StoreViewCentre(m_view.SkyCentreRA, m_view.SkyCentreDE);
}

// Finds the half sides of the field in picture units (RadiusX, RadiusY) and Scale, the half length
// of the larger side when the full field is visible. The field ratio is a divisor, so the view
// should be validated first.
void ChartViewController::SetProjectionScale(float W, float H)
{
    ChartView &v = m_view;
    if (m_params.get(IntKey::FullFieldVisible) != 1) {
        // The width alone decides here: W = 3600 gives 1800 - 20 = 1780, and a 2:1 field gets a
        // RadiusY of 890.
        v.Scale = W / 2.0f - W / 180.0f;
        v.RadiusX = v.Scale;
        v.RadiusY = v.Scale / (v.FieldWidth / v.FieldHeight);
        v.PictureAspect = W / H;
    } else if (m_params.get(IntKey::Field_square) == 1) {
        // The shorter side less 4 percent holds the square: 3000 by 2000 gives 1920 and radii of
        // 960.
        const float m = W >= H ? H - H / 25.0f : W - W / 25.0f;
        v.Scale = v.RadiusX = v.RadiusY = m / 2.0f;
        v.PictureAspect = 1.0f;
    } else {
        const float t = v.FieldWidth / v.FieldHeight;
        const float u = W / H;
        v.PictureAspect = 1.0f;
        // A field relatively wider than the picture is limited by the width, otherwise by the
        // height. A 2:1 field in 1000 by 1000 gives w = 960, RadiusX 480 and RadiusY 240; in 3000
        // by 1000 it gives h = 960, RadiusX 960 and RadiusY 480.
        if (t >= u) {
            const float w = W - W / 25.0f;
            if (v.FieldWidth > v.FieldHeight) {
                v.Scale = w / 2.0f;
                v.RadiusX = w / 2.0f;
                v.RadiusY = (w / 2.0f) / t;
            } else {
                v.Scale = w / (2.0f * t);
                v.RadiusX = w / 2.0f;
                v.RadiusY = v.Scale;
            }
        } else {
            const float h = H - H / 25.0f;
            if (v.FieldWidth > v.FieldHeight) {
                v.Scale = h * t / 2.0f;
                v.RadiusX = v.Scale;
                v.RadiusY = h / 2.0f;
            } else {
                v.Scale = h / 2.0f;
                v.RadiusX = v.Scale * t;
                v.RadiusY = v.Scale;
            }
        }
    }
    // A picture of no size (or a view not yet validated) must not give a zero divisor.
    if (!(v.Scale > 0.0f))
        v.Scale = 1.0f;
    // The negated comparison also catches NaN, which a field of 0 by 0 produces and which a test
    // for <= 0 would let through.
    if (!(v.RadiusX > 0.0f))
        v.RadiusX = 1.0f;
    if (!(v.RadiusY > 0.0f))
        v.RadiusY = 1.0f;
    // A height of 0 makes the ratio infinite, which is greater than 0 and so needs its own test.
    if (!std::isfinite(v.PictureAspect) || !(v.PictureAspect > 0.0f))
        v.PictureAspect = 1.0f;
    v.ScreenCentreX = W / 2.0f - W / 360.0f;
    v.ScreenCentreY = H / 2.0f - H / 360.0f;
}

// Changes the settings only; m_view follows at the next ValidateView.
void ChartViewController::ResetViewCentreAndField()
{
    for (IntKey k : {IntKey::Ra_h, IntKey::Ra_m, IntKey::Ra_s, IntKey::De_d, IntKey::De_m,
                     IntKey::De_s, IntKey::De_negzero, IntKey::Field_x_m, IntKey::Field_x_s,
                     IntKey::Field_y_m, IntKey::Field_y_s})
        m_params.set(k, 0);
    // One degree a side, since a field of zero would be refused.
    m_params.set(IntKey::Field_x_d, 1);
    m_params.set(IntKey::Field_y_d, 1);
}

void ChartViewController::ResetViewHistory()
{
    m_history.reset();
    if (hooks.historyCommandsEnabled)
        hooks.historyCommandsEnabled(false, false);
}

// Meant to run once for each view shown: a second call would find HistoryStep at 0 and enter the
// same view as a new one.
void ChartViewController::RecordViewHistory()
{
    m_history.record(m_view);
    announceHistory();
}

void ChartViewController::announceHistory()
{
    if (hooks.historyCommandsEnabled)
        hooks.historyCommandsEnabled(m_history.backEnabled(), m_history.nextEnabled());
}

void ChartViewController::GoBack()
{
    if (!m_history.backEnabled())
        return;
    // A copy, so that the values hold even if the entries are rearranged while SetView runs.
    const ViewHistoryEntry e = m_history.entries[m_history.HistoryPosition + 1];
    // Only the mark is set here; the position itself moves when the view is recorded.
    m_history.HistoryStep = 2;
    SetView(e.CentreRA, e.CentreDE, e.FieldWidth, e.FieldHeight);
}

void ChartViewController::GoForward()
{
    if (!m_history.nextEnabled())
        return;
    const ViewHistoryEntry e = m_history.entries[m_history.HistoryPosition - 1];
    m_history.HistoryStep = 1;
    SetView(e.CentreRA, e.CentreDE, e.FieldWidth, e.FieldHeight);
}

FieldWindowContent ChartViewController::FillFieldWindow()
{
    FieldWindowContent c;
    auto n = [this](IntKey k) { return QString::number(m_params.get(k)); };
    c.raH = n(IntKey::Ra_h);
    c.raM = n(IntKey::Ra_m);
    c.raS = n(IntKey::Ra_s);
    // The sign is put in front as text so that -0 degrees can be shown.
    c.deD = (m_params.get(IntKey::De_negzero) == 1 ? QStringLiteral("-") : QString()) + n(IntKey::De_d);
    c.deM = n(IntKey::De_m);
    c.deS = n(IntKey::De_s);
    c.widthD = n(IntKey::Field_x_d);
    c.widthM = n(IntKey::Field_x_m);
    c.widthS = n(IntKey::Field_x_s);
    // With a square field the height texts stay empty, as the width stands for both.
    c.heightEnabled = m_params.get(IntKey::Field_square) == 0;
    if (c.heightEnabled) {
        c.heightD = n(IntKey::Field_y_d);
        c.heightM = n(IntKey::Field_y_m);
        c.heightS = n(IntKey::Field_y_s);
    }
    // The focus request holds for one filling only and is cleared at once.
    c.focusFieldWidthDegrees = FieldWindowFocusPending == -1;
    FieldWindowFocusPending = 0;
    return c;
}

void ChartViewController::beep()
{
    if (hooks.beep)
        hooks.beep();
}

} // namespace qor::chart
