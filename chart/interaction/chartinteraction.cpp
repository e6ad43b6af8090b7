/*
 * Turns mouse, wheel and keyboard events on the chart into picks, view changes, read-outs and
 * commands for the telescope, logbook and lists. MouseDown starts a drag by setting one overlay
 * flag, MouseMove updates what that flag shows, and MouseUp clears it and applies the zoom or pan
 * through the engine. Picks go through the picker, whose PickedObject the tips and chart actions
 * then read. The outside world is reached through optional hooks and targets, which are tested
 * before use and often have a fallback or an "unwired" notice. Settings are read from the
 * ParamStore when an event arrives, and map-mode changes are written back there.
 */
#include "chart/interaction/chartinteraction.h"
#include "core/numbertext.h"

#include "chart/interaction/deepskyfilter.h"
#include "core/chartinstant.h"
#include "core/settings/paramstore.h"
#include "core/wiring/programwindows.h"
#include "vur/vur.h"

#include <QLocale>
#include <cmath>

namespace qor::chart {

using core::DblKey;
using core::IntKey;
using core::SngKey;

namespace {

// Field side up to which read-outs show seconds; π / 36 is 5°.
constexpr float kFiveDegrees = static_cast<float>(3.14159265359 / 36.0);
constexpr std::uint32_t kKeepColour = 0xFFFFFFFFu;
constexpr std::uint32_t kDarkGreen = 0x004000;
constexpr std::uint32_t kDarkRed = 0x000080;

// Shortest digits that still give the value back, with the locale's decimal sign: 12.5 or 12,5.
QString number(double v) { return QLocale().toString(v, 'g', QLocale::FloatingPointShortest); }

} // namespace

ChartInteraction::ChartInteraction(core::ParamStore &params, ChartEngine &engine, const SkyTransforms &sky,
                                   const vur::ChartInstant &instant, const vur::ObserverSite &site,
                                   const core::ProgramWindows &windows)
    : picker(sky), m_params(params), m_engine(engine), m_sky(sky), m_instant(instant), m_site(site),
      m_windows(windows)
{
    picker.ResetCurrentObject();
    // The lambda holds the engine by reference, so the engine must outlive the picker.
    picker.shownPlace = [&engine](double ra, double de) { return engine.shownPlace(ra, de); };
}

// Tells the user, under the given caption, that a command has nothing connected to it. Without the
// notAvailable hook the call does nothing.
void ChartInteraction::unwired(int captionText) const
{
    if (hooks.notAvailable)
        hooks.notAvailable(text(captionText));
}

void ChartInteraction::runOrUnwired(const std::function<void()> &command, int captionText) const
{
    if (command)
        command();
    else
        unwired(captionText);
}

// Built anew for each pick, so a changed display setting counts at the next click without any
// notification.
PickSettings ChartInteraction::pickSettings() const
{
    PickSettings s;
    s.Solsys_display = m_params.get(IntKey::Solsys_display);
    s.Solsys_analemma_sun = m_params.get(IntKey::Solsys_analemma_sun);
    s.Solsys_ac = m_params.get(IntKey::Solsys_ac);
    s.Solsys_paths = m_params.get(IntKey::Solsys_paths);
    s.Display_asterisms = m_params.get(IntKey::Display_asterisms);
    s.Display_artificial_satellites = m_params.get(IntKey::Display_artificial_satellites);
    s.Display_deepsky = m_params.get(IntKey::Display_deepsky);
    s.Deepsky_extobj = m_params.get(IntKey::Deepsky_extobj);
    s.Display_identify_DSO_first = m_params.get(IntKey::Display_identify_DSO_first);
    return s;
}

bool ChartInteraction::PickObjectAt(float x, float y)
{
    // Sources and filter are asked for at pick time and not kept. With no hook set, the picker
    // gets default-constructed ones. The callers read the result from picker.PickedObject when
    // this returns true.
    const PickSources sources = hooks.pickSources ? hooks.pickSources() : PickSources{};
    const PickFilter filter = hooks.pickFilter ? hooks.pickFilter() : PickFilter{};
    return picker.PickObjectAt(x, y, m_engine.view(), sources, pickSettings(), filter);
}

bool ChartInteraction::SelectObjectByCoordinates(float ra, float de)
{
    const PickSources sources = hooks.pickSources ? hooks.pickSources() : PickSources{};
    // Unlike PickObjectAt, this passes no filter on to the picker.
    return picker.SelectObjectByCoordinates(ra, de, m_engine.view(), sources, pickSettings());
}

// ---------------------------------------------------------------- button down

void ChartInteraction::MouseDown(int button, int shift, float x, float y)
{
    // Without a colour function, the entries come out as 0.
    const auto c = [this](int entry) { return colour ? colour(entry) : 0u; };
    if (button == 1) {
        // Kept for DoubleClick, which is called without a position of its own.
        drag.LastClickX = x;
        drag.LastClickY = y;
        // The shift state is compared as a whole, not bit by bit. Shift (1), Shift+Ctrl (3) and
        // Alt (4) have their own commands here; other combinations, such as Shift+Alt (5), fall
        // through to the pan or zoom drag.
        if (shift == 1) {
            showObjectTip(x, y);
        } else if (shift == 3) {
            showHorizontalReadout(x, y);
        } else if (shift == 4) {
            // Resetting all overlays first keeps a single drag active; MouseMove and MouseUp test
            // the flags one after another and would otherwise run several.
            overlays = {};
            overlays.distanceVisible = true;
            overlays.colour = c(16);
            overlays.line = QLineF(x, y, x, y);
            drag.DistanceStatusShown = 0;
            const ChartView &v = m_engine.view();
            // Both sides must be at most 5° for seconds to appear. MouseMove applies the same
            // test, so the starting text and the later ones have the same form.
            const bool seconds = v.FieldWidth <= kFiveDegrees && v.FieldHeight <= kFiveDegrees;
            if (hooks.showPopup)
                hooks.showPopup(seconds ? QStringLiteral("00° 00' 00\"") : QStringLiteral("00° 00'"), c(20), x, y);
            overlaysChanged();
        } else if (m_params.get(IntKey::Mouse_left_button_behavior) != 0) {
            // A default QSizeF is -1 by -1, so without the pictureSize function the bounds test
            // below rejects the point and no pan starts.
            const QSizeF size = pictureSize ? pictureSize() : QSizeF();
            const PointerPlane p = PlaneOfPointer(m_engine.view(), x, y);
            if (x < 0 || y < 0 || x >= size.width() || y >= size.height() || !p.onPlane())
                return;
            // The grabbed place is kept as the chart's plane gives it, with refraction left in,
            // because MouseUp looks for the centre that puts this same drawn point under the
            // pointer.
            const PointerSky sky = SkyOfPlane(p, m_engine.view());
            drag.PanStartRA = sky.ra;
            drag.PanStartDE = sky.de;
            overlays = {};
            overlays.panVisible = true;
            overlays.colour = c(47);
            overlays.line = QLineF(x, y, x, y);
            overlaysChanged();
        } else {
            // Non-zero means zooming out. Ctrl alone selects it, and MouseMove and MouseUp read it
            // for the status text and the direction of the zoom.
            drag.ZoomOut = shift == 2 ? -1 : 0;
            overlays = {};
            overlays.zoomVisible = true;
            overlays.colour = c(shift == 2 ? 15 : 14);
            drag.ZoomStartX = x;
            drag.ZoomStartY = y;
            overlays.rect = QRectF(x, y, 0, 0);
            // Zero makes the first MouseMove of this drag write the status text once.
            drag.ZoomStatusShown = 0;
            overlaysChanged();
        }
    } else if (button == 2) {
        if (shift == 1) {
            // A negative position makes DoubleClick return at once, so a double-click that follows
            // has no place to act on.
            drag.LastClickX = drag.LastClickY = -1.0f;
            if (hooks.databaseMenu)
                hooks.databaseMenu();
        } else if (shift == 4) {
            drag.LastClickX = drag.LastClickY = -1.0f;
            ExecuteChartAction(3, x, y);
        } else if (shift == 2) {
            // The last click position is left as it was in this branch.
            if (hooks.timeIncrementMenu)
                hooks.timeIncrementMenu();
        } else {
            drag.LastClickX = x;
            drag.LastClickY = y;
            if (hooks.mapMenu)
                hooks.mapMenu(x, y);
        }
    }
}

void ChartInteraction::showObjectTip(float x, float y)
{
    if (!PickObjectAt(x, y))
        return;
    // The hook's text comes first; an empty answer or a missing hook falls back to the
    // designation. SelectPickedObject isn't called, so a tip by itself is not an identification.
    QString t = hooks.tipText ? hooks.tipText(picker.PickedObject) : QString();
    if (t.isEmpty())
        t = DesignationText(picker.PickedObject);
    if (hooks.hidePopup)
        hooks.hidePopup();
    if (hooks.showPopup)
        hooks.showPopup(t, colour ? colour(19) : 0u, x, y);
}

PointerSky ChartInteraction::trueSkyOfPlane(const PointerPlane &p) const
{
    // Uses the refraction the chart was drawn with, not the present one, because the pointer is on
    // what the last drawing shows.
    return TrueSkyOfPlane(p, m_engine.view(), m_engine.drawnRefraction());
}

void ChartInteraction::showHorizontalReadout(float x, float y)
{
    const ChartView &v = m_engine.view();
    const PointerSky sky = trueSkyOfPlane(PlaneOfPointer(v, x, y));
    // The horizontal conversion works with the sidereal time of the moment, so the J2000 place is
    // first precessed to the instant's date.
    const SkyPoint date = m_sky.precessFromJ2000({sky.ra, sky.de}, m_instant.Date);
    double az = 0, alt = 0;
    vur::Equa2Horiz(m_params.get(IntKey::South_origin_az), date.first, date.second, m_instant.SiderealTime, m_site,
                    az, alt);
    const QString t = AzAltTipText(az, alt, v.LargerField <= kFiveDegrees);
    if (hooks.hidePopup)
        hooks.hidePopup();
    if (hooks.showPopup)
        hooks.showPopup(t, kKeepColour, x, y);
}

// ---------------------------------------------------------------- move and release

void ChartInteraction::MouseMove(float x, float y)
{
    // The three drags share this handler; the one whose overlay flag MouseDown set does its part.
    // The cursor read-out at the end follows the pointer in all cases, drag or not.
    if (overlays.zoomVisible) {
        if (!drag.ZoomStatusShown) {
            status(drag.ZoomOut ? 13 : 12);
            drag.ZoomStatusShown = -1;
        }
        // The rectangle keeps positive sides whatever the drag's direction: from (100, 100) to
        // (60, 140) it becomes 40 by 40 at (60, 100). The true start stays in drag for MouseUp.
        overlays.rect = QRectF(std::min(drag.ZoomStartX, x), std::min(drag.ZoomStartY, y),
                               std::fabs(x - drag.ZoomStartX), std::fabs(y - drag.ZoomStartY));
        overlaysChanged();
    }
    if (overlays.distanceVisible) {
        if (!drag.DistanceStatusShown) {
            status(15);
            drag.DistanceStatusShown = -1;
        }
        overlays.line.setP2(QPointF(x, y));
        const ChartView &v = m_engine.view();
        const QPointF a = overlays.line.p1();
        const PointerPlane pa = PlaneOfPointer(v, a.x(), a.y());
        const PointerPlane pb = PlaneOfPointer(v, x, y);
        // With no distance yet, or with an end outside the projection, the popup keeps its last
        // text; the line on the chart still follows.
        if ((a.x() != x || a.y() != y) && pa.onPlane() && pb.onPlane()) {
            // Both ends have the refraction undone, so the distance is between sky places and not
            // between their drawn positions.
            const PointerSky sa = trueSkyOfPlane(pa), sb = trueSkyOfPlane(pb);
            const double d = vur::AngularDistance(sa.ra, sa.de, sb.ra, sb.de);
            const bool seconds = v.FieldWidth <= kFiveDegrees && v.FieldHeight <= kFiveDegrees;
            if (hooks.setPopupText)
                hooks.setPopupText(DistanceText(d, seconds));
        }
        overlaysChanged();
    }
    if (overlays.panVisible) {
        // While panning, the line alone moves. The view changes once, at the release.
        overlays.line.setP2(QPointF(x, y));
        overlaysChanged();
    }
    ShowCursorPosition(x, y);
}

void ChartInteraction::MouseUp(float x, float y)
{
    const QSizeF size = pictureSize ? pictureSize() : QSizeF();
    if (overlays.zoomVisible) {
        // The overlay is taken down and its change reported before the view is touched, here and
        // in the two branches below.
        overlays.zoomVisible = false;
        overlaysChanged();
        const auto nv = ZoomRectangleView(m_engine.view(), drag.ZoomStartX, drag.ZoomStartY, x, y,
                                          float(size.width()), float(size.height()), m_windows.twipsPerPixelX(),
                                          m_windows.twipsPerPixelY(),
                                          m_params.get(IntKey::Field_square) != 0, drag.ZoomOut != 0);
        // A click without a real drag ends here: the view stays and the ready status comes back.
        if (!nv) {
            drag.ZoomStatusShown = 0;
            status(1);
        } else {
            m_engine.SetViewOnPlane(nv->ra, nv->de, nv->width, nv->height);
        }
    }
    if (overlays.distanceVisible) {
        overlays.distanceVisible = false;
        overlaysChanged();
        drag.DistanceStatusShown = 0;
        status(1);
    }
    if (overlays.panVisible) {
        overlays.panVisible = false;
        overlaysChanged();
        status(1);
        const ChartView &v = m_engine.view();
        const PointerPlane p = PlaneOfPointer(v, x, y);
        // A pan released outside the picture or the projection is dropped, with the view
        // unchanged.
        if (x >= 0 && y >= 0 && x < size.width() && y < size.height() && p.onPlane()) {
            // The field view moves its equatorial centre in one call. The other case solves for
            // azimuth and altitude instead, since those define the horizon view's centre.
            if (m_params.get(IntKey::Map_field) == 1) {
                const PanResult r = FieldViewPan(v, m_sky, drag.PanStartRA, drag.PanStartDE, p);
                if (r.limitText && hooks.flashLimitMessage)
                    hooks.flashLimitMessage(r.limitText);
                // FieldViewPan worked on the plane, so its result goes to SetViewOnPlane, while
                // the field sides are passed through unchanged. A limit at a pole still moves the
                // view, after the message.
                m_engine.SetViewOnPlane(r.ra, r.de, v.FieldWidth, v.FieldHeight);
            } else {
                horizonViewPan(float(p.u), float(p.v));
            }
        }
    }
    // Closes whatever popup is up at the release, such as an object tip, the horizontal read-out
    // or the distance text.
    if (hooks.popupVisible && hooks.popupVisible() && hooks.hidePopup)
        hooks.hidePopup();
}

void ChartInteraction::horizonViewPan(float u, float v)
{
    // The chart's places are drawn refracted: the horizontal place of a direction of the plane
    // is that of the sky place drawn there (the refraction undone), read with the altitudes'
    // own refraction (the apparent altitude). The grabbed point was drawn by the last
    // computation; the views tried below are drawn with the refraction as it now stands.
    auto horizontal = [this](float ra, float de, const vur::SkyRefraction &refraction) {
        // unrefract works in place, so copies are handed to it and the captured arguments stay
        // intact.
        double r = ra, d = de;
        refraction.unrefract(r, d);
        const SkyPoint date = m_sky.precessFromJ2000({r, d}, m_instant.Date);
        return m_sky.equatorialToHorizontal(date, m_instant.SiderealTime, m_site);
    };
    // Computed once, before the loop, because the grabbed point's horizontal place is the fixed
    // goal while the centre moves.
    const SkyPoint start = horizontal(drag.PanStartRA, drag.PanStartDE, m_engine.drawnRefraction());
    bool zenith = false, nadir = false;
    const PointerPlane p{u, v};
    const double tenth = 0.1 * kPi12 / 180.0;
    // Each pass shifts the centre by the horizontal error under the pointer, lets the engine
    // rebuild the view, then checks where the grabbed point falls. A single shift isn't enough
    // because the plane isn't linear in azimuth and altitude.
    for (int n = 1;; ++n) {
        const ChartView &view = m_engine.view();
        const PointerSky under = SkyOfPlane(p, view);
        const SkyPoint now = horizontal(under.ra, under.de, m_engine.refraction());
        // Across the azimuth origin the difference is nearly a full turn, and the wrap below
        // repairs it: with the centre at 10°, now at 359° and start at 1°, 10 - 358 = -348 becomes
        // 12°.
        double az = m_params.get(DblKey::Az) - (now.first - start.first);
        if (az >= kTwoPi12)
            az -= kTwoPi12;
        else if (az < 0)
            az += kTwoPi12;
        double alt = m_params.get(DblKey::Alt) - (now.second - start.second);
        // Stops 0.1° short of the zenith instead of on it, and likewise at the nadir. The flags
        // stay set through later passes, so the message appears even when the last pass didn't
        // touch the limit.
        if (alt > kHalfPi12) {
            alt = kHalfPi12 - tenth;
            zenith = true;
        } else if (alt < -kHalfPi12) {
            alt = -kHalfPi12 + tenth;
            nadir = true;
        }
        m_engine.UpdateHorizonCentre(az, alt);
        // The test below needs the centre, field and rotation that belong to the new azimuth and
        // altitude, so the view is validated before it is read again.
        m_engine.viewController().ValidateView();
        const ChartView &nv = m_engine.view();
        // PanStartRA and PanStartDE go in as grabbed, with no refraction undone, since they are
        // places on the chart's plane.
        const PlanePoint q = m_sky.equatorialToPlane({drag.PanStartRA, drag.PanStartDE}, nv.CentreRA, nv.CentreDE,
                                                     nv.LargerField, nv.Rotation, nv.MirrorBits);
        // The pointer plane has reversed signs, so the sums vanish when the point is reached. The
        // fifth pass ends the search even without a match.
        if ((std::fabs(u + q.x) <= 0.01 && std::fabs(v + q.y) <= 0.01) || n == 5)
            break;
    }
    const ChartView &nv = m_engine.view();
    // The loop moved the centre without this call; now the view found is set as a whole, once,
    // instead of at each trial.
    m_engine.SetView(nv.CentreRA, nv.CentreDE, nv.FieldWidth, nv.FieldHeight);
    if (hooks.flashLimitMessage) {
        if (zenith)
            hooks.flashLimitMessage(8321);
        else if (nadir)
            hooks.flashLimitMessage(8322);
    }
}

// ---------------------------------------------------------------- double-click

void ChartInteraction::setMapField(std::int16_t value)
{
    // The setting is written before the toolbar is told. The toolbar gets -1 for the field view
    // and 0 for any other value.
    m_params.set(IntKey::Map_field, value);
    if (hooks.updateToolBarToggles)
        hooks.updateToolBarToggles(value == 1 ? -1 : 0);
}

void ChartInteraction::DoubleClick()
{
    // Read once at the start, because setMapField below overwrites the setting while the later
    // tests need the mode as it was at the click.
    const std::int16_t mapField = m_params.get(IntKey::Map_field);
    if (mapField == 2)
        return;
    const float x = drag.LastClickX, y = drag.LastClickY;
    // Negative coordinates are the mark MouseDown leaves after a right click with Shift or Alt.
    if (x < 0 || y < 0)
        return;
    ChartViewController &vc = m_engine.viewController();
    if (hooks.horizonCaption)
        for (int i = 0; i < 8; ++i) {
            const QPointF c = hooks.horizonCaption(i);
            // A caption at x = -1000 or less is skipped as not being on the chart.
            if (c.x() <= -1000.0)
                continue;
            // A caption is hit within a radius of 12 pixels; at 15 units per pixel that is 180
            // picture units.
            if (std::hypot(y - c.y(), x - c.x()) >= 12.0 * m_windows.twipsPerPixelX())
                continue;
            // The view history is cleared when the mode really changes. Going from one caption to
            // another within the horizon view keeps it.
            if (mapField != 0)
                m_engine.ResetViewHistory();
            setMapField(0);
            // Both tables are indexed by caption. The odd captions share direction 4 and are told
            // apart by their azimuth, 45, 135, 225 or 315; the even ones have a direction of their
            // own.
            static const std::int16_t dirs[8] = {2, 4, 1, 4, 0, 4, 3, 4};
            static const std::int16_t azimuths[8] = {0, 45, 0, 135, 0, 225, 0, 315};
            vc.HorizonDirection = dirs[i];
            m_params.set(IntKey::Map_horizon_azimut, azimuths[i]);
            vc.CenterOnHorizonDirection();
            return;
        }
    // The top left corner, 32 by 32 pixels, asks for a number: the field rotation outside the
    // horizon view, the azimuth inside it. A double-click elsewhere identifies the object there.
    if (x < 32.0f * m_windows.twipsPerPixelX() && y < 32.0f * m_windows.twipsPerPixelY()) {
        if (!hooks.askText)
            return;
        if (mapField != 0) {
            const float current = m_params.get(SngKey::Map_field_rotation);
            const QString answer = hooks.askText(text(942), text(941), core::ShortestText(current)).trimmed();
            // An empty answer, which includes one of blanks alone, changes nothing and gives no
            // warning.
            if (answer.isEmpty())
                return;
            bool ok = false;
            // Read with the locale's decimal sign, so a user with a decimal comma can type one.
            const double value = QLocale().toDouble(answer, &ok);
            if (!ok) {
                if (hooks.warning)
                    hooks.warning(944);
                return;
            }
            if (float(value) < -359.999f || float(value) > 359.999f) {
                if (hooks.warning)
                    hooks.warning(945);
                return;
            }
            // The direction is cleared before validating. The order after that matters: the
            // setting is stored, the view validated from it, the chart computed, and then the
            // redraw is requested.
            vc.HorizonDirection = HorizonNone;
            m_params.set(SngKey::Map_field_rotation, float(value));
            m_engine.ValidateView();
            m_engine.ComputeChart(-1, 1);
            m_engine.RequestChartRedraw();
        } else {
            const QString answer =
                hooks.askText(text(937), text(936), QString::number(m_params.get(IntKey::Map_horizon_azimut))).trimmed();
            if (answer.isEmpty())
                return;
            bool ok = false;
            // Whole degrees are required: toInt refuses 12.5, and the user gets the same warning
            // as for letters.
            const int value = answer.toInt(&ok);
            if (!ok) {
                if (hooks.warning)
                    hooks.warning(939);
                return;
            }
            if (value < 0 || value > 359) {
                if (hooks.warning)
                    hooks.warning(940);
                return;
            }
            vc.HorizonDirection = HorizonAzimuthSetting;
            int az = value;
            // With azimuths counted from the south, the typed number is turned by half a circle
            // before it is stored: 0 becomes 180, and 200 becomes 380, then 20.
            if (m_params.get(IntKey::South_origin_az) == 1) {
                az += 180;
                if (az >= 360)
                    az -= 360;
            }
            m_params.set(IntKey::Map_horizon_azimut, std::int16_t(az));
            vc.CenterOnHorizonDirection();
        }
        return;
    }
    identified(x, y);
}

// Picks the object at a point and makes it the current one, then shows its information and marks
// it. The return value tells whether anything was found.
bool ChartInteraction::identified(float x, float y)
{
    status(4);
    if (hooks.busy)
        hooks.busy(true);
    const bool found = PickObjectAt(x, y);
    if (found) {
        picker.SelectPickedObject();
        if (hooks.showObjectInformation)
            hooks.showObjectInformation(picker.CurrentObject);
        // The object holds chart coordinates, so the view converts them to picture units for the
        // marker.
        const ChartView &v = m_engine.view();
        if (hooks.drawTargetMarker)
            hooks.drawTargetMarker(v.pictureX(picker.CurrentObject.X), v.pictureY(picker.CurrentObject.Y), 1);
    } else {
        status(5);
    }
    if (hooks.busy)
        hooks.busy(false);
    // After a failed pick the "not found" status 5 stays on display; the ready status returns
    // after a success alone.
    if (found)
        status(1);
    return found;
}

// ---------------------------------------------------------------- wheel

void ChartInteraction::Wheel(int keyState, int delta, double px, double py)
{
    if (delta == 0)
        return;
    switch (keyState) {
    // The plain wheel zooms. WheelZoomCentre returns the present centre when zooming about the
    // pointer is off or the pointer lies outside the picture, so Zoom can be called in the same
    // way in both cases.
    case 0: {
        const QSizeF size = pictureSize ? pictureSize() : QSizeF();
        const NewView t = WheelZoomCentre(m_engine.view(), m_params.get(IntKey::Mouse_wheel_behavior) == 1,
                                          m_params.get(SngKey::Zoom_factor), delta, px, py, float(size.width()),
                                          float(size.height()));
        m_engine.Zoom(delta > 0, t.ra, t.de);
        break;
    }
    case 4:
        // The shift state 1 is passed on purpose as Shift, so ArrowStepFactor halves the step: one
        // notch moves the chart by half of what a plain arrow key does.
        Form_KeyDown(delta > 0 ? 39 : 37, 1);
        break;
    case 8:
        Form_KeyDown(delta > 0 ? 40 : 38, 1);
        break;
    case 12:
        // Goes through the key handler, so it is subject to the FocusOwner test there and ends in
        // the otherCharacter hook.
        Form_KeyPress(delta > 0 ? QLatin1Char('-') : QLatin1Char('+'));
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- keys

void ChartInteraction::arrowKey(int key, int shift)
{
    // The field view moves in right ascension and declination, the horizon view in azimuth and
    // altitude. In any other mode the arrow keys do nothing.
    const std::int16_t mapField = m_params.get(IntKey::Map_field);
    const ChartView &v = m_engine.view();
    if (mapField == 1) {
        const NewView n =
            FieldViewArrow(v, key, shift, m_params.get(SngKey::Translation_factor),
                           m_params.get(SngKey::Map_field_rotation), m_params.get(IntKey::Map_symmetry_H) == 1,
                           m_params.get(IntKey::Map_symmetry_V) == 1);
        m_engine.SetViewOnPlane(n.ra, n.de, v.FieldWidth, v.FieldHeight);
    } else if (mapField == 0) {
        const bool horizontal = key == 37 || key == 39;
        // A 40° side with a translation factor of 0.25 and Ctrl gives 40 × 0.25 × 0.1 = 1°.
        const double step = (horizontal ? v.FieldWidth : v.FieldHeight) * m_params.get(SngKey::Translation_factor) *
                            ArrowStepFactor(shift);
        double az = m_params.get(DblKey::Az), alt = m_params.get(DblKey::Alt);
        const double tenth = 0.1 * kPi12 / 180.0;
        if (key == 39) {
            az += step;
            // Azimuth is cyclic and wraps round; altitude further down is held 0.1° short of
            // zenith and nadir, as in horizonViewPan.
            if (az >= kTwoPi12)
                az -= kTwoPi12;
        } else if (key == 37) {
            az -= step;
            if (az < 0)
                az += kTwoPi12;
        } else if (key == 38) {
            alt += step;
            if (alt > kHalfPi12)
                alt = kHalfPi12 - tenth;
        } else {
            alt -= step;
            if (alt < -kHalfPi12)
                alt = -kHalfPi12 + tenth;
        }
        // The new azimuth and altitude come first, since the equatorial centre that SetView takes
        // is read from the view afterwards.
        m_engine.UpdateHorizonCentre(az, alt);
        const ChartView &nv = m_engine.view();
        m_engine.SetView(nv.CentreRA, nv.CentreDE, nv.FieldWidth, nv.FieldHeight);
    }
}

void ChartInteraction::frameKey(bool forward, int shift)
{
    const bool ctrl = shift & 2, alt = shift & 4, sh = shift & 1;
    // Shift enlarges the step of the frame turns from 1° to 5°. When Shift is down alone, the keys
    // turn the whole field by 1° instead.
    const float step = sh ? 5.0f : 1.0f;
    auto turnFrame = [&](SngKey key, int statusCode) {
        float w = 0, h = 0;
        // A frame with no size can't be turned: without the hook, or with a zero width or height,
        // neither the angle nor the status changes.
        if (!hooks.firstFieldMarkerSize || !hooks.firstFieldMarkerSize(w, h) || !(w > 0 && h > 0))
            return;
        float value = m_params.get(key) + (forward ? step : -step);
        // Passing an end lands on a fixed value and drops the remainder: 357 + 5 gives 0, and 2 -
        // 5 gives 359.
        if (forward && value >= 360.0f)
            value = 0.0f;
        if (!forward && value < 0.0f)
            value = 359.0f;
        m_params.set(key, value);
        m_engine.RequestChartRedraw();
        status(statusCode);
    };
    if (ctrl) {
        turnFrame(SngKey::Fm_ccd_rot, 27);
    } else if (alt) {
        turnFrame(SngKey::Fm_ccd_g_angle, 28);
    } else if (shift == 1) {
        if (m_params.get(IntKey::Map_field) != 1)
            return;
        // Here the remainder is kept, so a fractional rotation survives the turn: 359.5 + 1 gives
        // 0.5.
        float r = m_params.get(SngKey::Map_field_rotation) + (forward ? 1.0f : -1.0f);
        if (forward && r >= 360.0f)
            r -= 360.0f;
        if (!forward && r < 0.0f)
            r += 360.0f;
        m_params.set(SngKey::Map_field_rotation, r);
        // With the hook, applying the stored rotation is left to it; otherwise the view is
        // validated and the chart refreshed here.
        if (hooks.applyRotationText)
            hooks.applyRotationText();
        else {
            m_engine.ValidateView();
            m_engine.RefreshChart(0, -1);
        }
        // Hands the keyboard back to the chart; Form_KeyPress ignores characters while another
        // value is there.
        FocusOwner = 1;
    }
}

void ChartInteraction::Form_KeyDown(int key, int shift)
{
    const bool ctrl = shift & 2, sh = shift & 1, alt = shift & 4;
    // The arrows (37 to 40) go first and take any shift state, which arrowKey turns into a step
    // size. The keys below are Windows virtual key codes, and many of them want an exact
    // combination.
    if (key >= 37 && key <= 40) {
        arrowKey(key, shift);
        return;
    }
    switch (key) {
    case 32:
    case 88:
        if (hooks.pressCentreOrClear)
            hooks.pressCentreOrClear(true);
        else if (hooks.centreOnCurrentObject)
            hooks.centreOnCurrentObject();
        return;
    case 73:
        if (hooks.pressCentreOrClear)
            hooks.pressCentreOrClear(false);
        else if (hooks.clearIdentificationTarget)
            hooks.clearIdentificationTarget();
        return;
    case 66:
        // Both hooks are needed, the one giving the text and the one taking it; if either is
        // missing, the user gets the notice.
        if (hooks.appendToTextBuffer && hooks.cursorReadoutText)
            hooks.appendToTextBuffer(hooks.cursorReadoutText());
        else
            unwired(5828);
        return;
    case 85:
        if (shift == 3) {
            // Any stored value other than 1 counts as off, so the toggle always leaves 0 or 1
            // behind.
            const bool on = m_params.get(IntKey::Tag_user_objects) != 1;
            m_params.set(IntKey::Tag_user_objects, std::int16_t(on ? 1 : 0));
            if (hooks.tagUserObjectsChecked)
                hooks.tagUserObjectsChecked(on);
            m_engine.RequestChartRedraw();
        }
        return;
    case 113:
        // F2 opens the search with any shift state that leaves out Ctrl.
        if (!ctrl)
            runOrUnwired(hooks.findCommand, 207);
        return;
    case 70:
        if (shift == 3)
            runOrUnwired(hooks.showFindWindow, 207);
        return;
    case 72:
        if (shift == 3)
            runOrUnwired(hooks.showFieldWindow, 214);
        return;
    case 69:
        if (shift == 7) {
            if (hooks.showElementUpdateWindow)
                hooks.showElementUpdateWindow();
            else
                unwired(11101);
        }
        return;
    case 45:
        if (shift == 7 && hooks.setMainWindowSize)
            hooks.setMainWindowSize(12075.0f, 8940.0f);
        return;
    // Page Up and the keypad plus turn forward; Page Down and the keypad minus below turn back.
    case 33:
    case 107:
        frameKey(true, shift);
        return;
    case 34:
    case 109:
        frameKey(false, shift);
        return;
    case 36:
        // Home loads and End saves the default configuration, both with Ctrl alone, so that the
        // bare keys or a wider combination can't trigger them.
        if (ctrl && !sh && !alt) {
            if (hooks.loadDefaultConfiguration)
                hooks.loadDefaultConfiguration();
            else
                unwired(8837);
        }
        return;
    case 35:
        if (ctrl && !sh && !alt) {
            if (hooks.saveDefaultConfiguration)
                hooks.saveDefaultConfiguration();
            else
                unwired(8836);
        }
        return;
    default:
        break;
    }
    // This test must stay ahead of the next block, which calls locationShortcuts without checking
    // it.
    if (ctrl && !sh && !alt && key >= 48 && key <= 57 && !hooks.locationShortcuts) {
        unwired(6137);
        return;
    }
    if (ctrl && !sh && !alt && key >= 48 && key <= 57) {
        // Entry n - 1 holds the location index for digit n; zero or less means that the digit is
        // free.
        const std::array<std::int16_t, 9> shortcuts = hooks.locationShortcuts();
        // Ctrl+0 lists the assigned digits and selects nothing.
        if (key == 48) {
            QStringList lines;
            for (int n = 1; n <= 9; ++n)
                if (shortcuts[std::size_t(n - 1)] > 0)
                    lines << QStringLiteral("Ctrl+%1   %2").arg(n).arg(
                                 hooks.locationName ? hooks.locationName(shortcuts[std::size_t(n - 1)]) : QString());
            // No place has a digit: an empty box would tell the user nothing.
            const QString list = lines.isEmpty() ? QStringLiteral("Aucun lieu pré-défini n'a de raccourci.\r\n"
                                                                  "Le chiffre 1 à 9 écrit en septième champ d'un lieu "
                                                                  "de votre fichier user.loc l'associe aux touches "
                                                                  "Ctrl+1 à Ctrl+9.")
                                                 : lines.join(QStringLiteral("\r\n"));
            if (hooks.titledInformation)
                hooks.titledInformation(text(6137), list);
            else if (hooks.information)
                hooks.information(list);
            return;
        }
        // Key code 49 is the digit 1, so Ctrl+1 reads entry 0 and Ctrl+9 entry 8. The digit 0 has
        // already returned above.
        const std::int16_t index = shortcuts[std::size_t(key - 49)];
        // A free digit and the location already in use are both ignored without a message.
        if (index < 1 || index == m_params.get(IntKey::Predef_loc))
            return;
        if (hooks.selectLocation)
            hooks.selectLocation(index);
        else
            unwired(6137);
    }
}

void ChartInteraction::horizonDirection(QChar c)
{
    // The letter gives the direction and its case the framing. O and W both mean west; a letter
    // not named below, such as A, takes the stored azimuth.
    const QChar l = c.toLower();
    std::int16_t dir = 0;
    if (l == QLatin1Char('s'))
        dir = HorizonSouth;
    else if (l == QLatin1Char('o') || l == QLatin1Char('w'))
        dir = HorizonWest;
    else if (l == QLatin1Char('e'))
        dir = HorizonEast;
    else if (l == QLatin1Char('n'))
        dir = HorizonNorth;
    else
        dir = HorizonAzimuthSetting;
    ChartViewController &vc = m_engine.viewController();
    // The history is cleared on leaving another mode and on switching to the stored azimuth from a
    // named direction. Going from south to north keeps it. Both tests need the old values, so they
    // come before the assignments.
    if (m_params.get(IntKey::Map_field) != 0 || (dir == HorizonAzimuthSetting && vc.HorizonDirection != 4))
        m_engine.ResetViewHistory();
    setMapField(0);
    vc.HorizonDirection = dir;
    // Lower case centres on the direction; upper case goes through CenterOnHorizonAt85 with the
    // global field value.
    if (c.isLower())
        vc.CenterOnHorizonDirection();
    else
        vc.CenterOnHorizonAt85(m_params.get(SngKey::Global_field_value));
}

void ChartInteraction::viewAtCurrentCentre(bool field)
{
    const std::int16_t target = field ? 1 : 0;
    // The comparison must come before setMapField, which overwrites the mode. The history is kept
    // when the mode is already the wanted one.
    if (m_params.get(IntKey::Map_field) != target)
        m_engine.ResetViewHistory();
    setMapField(target);
    m_engine.viewController().HorizonDirection = HorizonNone;
    m_engine.ValidateView();
    m_engine.ComputeChart(-1, 1);
    m_engine.RequestChartRedraw();
}

void ChartInteraction::Form_KeyPress(QChar c)
{
    // Characters count while the chart owns the keyboard (1). After a digit has started a field
    // value the owner is 2, and further characters stop here.
    if (FocusOwner != 1)
        return;
    const ushort u = c.unicode();
    // These characters, among them the superscript two (0x00B2), are passed to a hook as they are
    // and have no chart command here.
    if (u == 0x00B2 || u == '&' || u == '+' || u == '-' || u == '=') {
        if (hooks.otherCharacter)
            hooks.otherCharacter(c);
        return;
    }
    ChartViewController &vc = m_engine.viewController();
    switch (u) {
    case '$':
        runOrUnwired(hooks.referencePointsOn, 5676);
        return;
    case 's': case 'S': case 'o': case 'O': case 'w': case 'W':
    case 'e': case 'E': case 'n': case 'N': case 'a': case 'A':
        horizonDirection(c);
        return;
    case 'c': case 'C':
        viewAtCurrentCentre(true);
        return;
    case 'h': case 'H':
        viewAtCurrentCentre(false);
        return;
    case 'g': case 'G': {
        // Noted before setMapField changes the setting, since the test further down still needs to
        // know whether the mode was another.
        const bool changed = m_params.get(IntKey::Map_field) != 1;
        if (changed)
            m_engine.ResetViewHistory();
        setMapField(1);
        vc.HorizonDirection = HorizonNone;
        const float g = m_params.get(SngKey::Global_field_value);
        const ChartView &v = m_engine.view();
        // A field already within 0.00005 rad (about 10") of the global value needs no new view,
        // unless the mode has just changed.
        if (!changed && std::fabs(v.FieldWidth - g) <= 0.00005f && std::fabs(v.FieldHeight - g) <= 0.00005f)
            return;
        m_engine.SetView(v.CentreRA, v.CentreDE, g, g);
        return;
    }
    // The two cases differ: lower case z shows the zenith in the field view, while capital Z gives
    // the horizon view towards the south with the largest field side allowed.
    case 'z':
        if (m_params.get(IntKey::Map_field) != 1)
            m_engine.ResetViewHistory();
        setMapField(1);
        vc.HorizonDirection = HorizonNone;
        vc.CenterOnZenith();
        return;
    case 'Z':
        if (m_params.get(IntKey::Map_field) != 0)
            m_engine.ResetViewHistory();
        setMapField(0);
        vc.HorizonDirection = HorizonSouth;
        vc.CenterOnHorizonAt85(kMaxFieldSide);
        return;
    case ',':
        m_params.set(IntKey::High_contrast_stars, std::int16_t(m_params.get(IntKey::High_contrast_stars) == 1 ? 0 : 1));
        m_engine.RequestChartRedraw();
        return;
    case '*': {
        // The two arrays exist to satisfy the call and are dropped afterwards; what lasts is the
        // effect on the settings and on the program's own flags, reset through the hook.
        std::array<std::int16_t, 9> types{};
        std::array<std::int16_t, 8> classes{};
        ClearDeepSkyFilter(types, classes, m_params);
        // The program's flags: all on, the filter inactive.
        if (hooks.resetDeepSkyFilter)
            hooks.resetDeepSkyFilter();
        m_engine.RefreshChart(-1, 0);
        return;
    }
    default:
        break;
    }
    // isDigit also accepts digits of other scripts, hence the limit to ASCII. The keyboard passes
    // to the field box when the hook accepts the digit, and the chart's letters then rest until
    // FocusOwner is 1 again.
    if (c.isDigit() && u < 128 && m_params.get(IntKey::Toolbar_display_secondary) == 1 && hooks.startFieldValue &&
        hooks.startFieldValue(c))
        FocusOwner = 2;
}

// ---------------------------------------------------------------- read-out

void ChartInteraction::ShowCursorPosition(float x, float y)
{
    const ChartView &v = m_engine.view();
    const PointerPlane p = PlaneOfPointer(v, x, y);
    // Off the projection there is no sky place to show, so the last read-out stays on display.
    if (!p.onPlane() || !hooks.cursorReadout)
        return;
    const PointerSky sky = trueSkyOfPlane(p);
    if (m_params.get(IntKey::Legend_pos_RADE) == 1) {
        // The smaller side sets the rounding, so a narrow field still gets fine steps.
        hooks.cursorReadout(EquatorialReadout(sky, std::min(v.FieldWidth, v.FieldHeight)), kDarkGreen);
        return;
    }
    const SkyPoint date = m_sky.precessFromJ2000({sky.ra, sky.de}, m_instant.Date);
    double az = 0, alt = 0;
    vur::Equa2Horiz(m_params.get(IntKey::South_origin_az), date.first, date.second, m_instant.SiderealTime, m_site,
                    az, alt);
    hooks.cursorReadout(HorizontalReadout(az, alt, v.LargerField <= kFiveDegrees), kDarkRed);
}

// ---------------------------------------------------------------- chart actions

QString ChartInteraction::observationName(const vur::ChartObject &o) const
{
    // Catalogues 8 and 9 take their name from the element table through the object's number; the
    // others use the designation directly.
    if (o.Catalogue == 8 || o.Catalogue == 9) {
        QString name;
        std::int32_t number = 0;
        if (targets.elementRecord && targets.elementRecord(o.Number, name, number)) {
            QString t = number > 0 ? QStringLiteral("(%1) ").arg(number) : QString();
            // The name may carry a null character with padding after it, so it is cut there.
            // Number 433 with the name Eros gives "(433) Eros"; a number of zero gives the name
            // alone.
            const int nul = name.indexOf(QChar(0));
            return t + (nul >= 0 ? name.left(nul) : name);
        }
        // Deleted from the element table since it was drawn: an asteroid or comet keeps the
        // name it was drawn with; a point of its path (its designation is a date) has none.
        const QString d = o.Catalogue == 8 ? DesignationText(o) : QString();
        return d.isEmpty() ? text(7043) : d;
    }
    const QString d = DesignationText(o);
    return d.isEmpty() ? text(7043) : d;
}

void ChartInteraction::movementMeasurement(float a2, float d2)
{
    // Action 18 sets the start; without one there is nothing to measure, and the call ends
    // silently.
    if (!MovementStartSet)
        return;
    const float a1 = MovementStartRA, d1 = MovementStartDE;
    const double s = vur::AngularDistance(a1, d1, a2, d2);
    // Across 0h the shorter way is taken: from 6.2 to 0.1 the difference -6.1 becomes +0.18, a
    // move to the east.
    float dra = a2 - a1;
    if (dra < -3.1415927f)
        dra = float(dra + kTwoPi12);
    else if (dra > 3.1415927f)
        dra = float(dra - kTwoPi12);
    const float dde = d2 - d1;
    auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    auto dms = [&](double a) {
        vur::DEDetails d;
        d.Angle = a;
        vur::ComputeDEDetailsLp(d);
        return two(std::abs(d.Degrees)) + QStringLiteral("° ") + two(d.Minutes) + QStringLiteral("' ") +
               two(d.Seconds) + QLatin1Char('"');
    };
    // The whole angle in seconds of arc, rounded: one degree gives 3600".
    auto arcsec = [](double a) { return QString::number(std::llround(vur::R2D(a) * 3600.0)) + QLatin1Char('"'); };
    auto hms = [&](double a) {
        vur::RADetails d;
        d.Angle = a;
        vur::ComputeRADetailsLp(d);
        return two(d.Hours) + QStringLiteral("h ") + two(d.Minutes) + QStringLiteral("m ") + two(d.Seconds) +
               QLatin1Char('s');
    };
    // Signs are written apart because the formatted values are absolute. A difference of zero gets
    // a plus.
    const QString sa = dra >= 0 ? QStringLiteral("+") : QStringLiteral("-");
    const QString sd = dde >= 0 ? QStringLiteral("+") : QStringLiteral("-");
    const double ara = std::fabs(double(dra)), ade = std::fabs(double(dde));
    const QString sep = QStringLiteral("  /  ");
    // The right ascension line shows the bare coordinate difference, in time, degrees and seconds
    // of arc; the last line has the real angular distance, which shrinks towards the poles for the
    // same difference.
    const QStringList lines{text(8415), QString(),
                            text(8416) + sa + hms(ara) + sep + sa + dms(ara) + sep + sa + arcsec(ara),
                            text(8417) + sd + dms(ade) + sep + sd + arcsec(ade),
                            text(8418) + dms(s) + sep + arcsec(s)};
    if (hooks.information)
        hooks.information(lines.join(QStringLiteral("\r\n")));
}

void ChartInteraction::ExecuteChartAction(int action, float x, float y)
{
    status(4);
    if (hooks.busy)
        hooks.busy(true);
    // The excluded actions work from stored positions or measured values and don't need an object
    // under the point.
    const bool picks = !(action == 12 || action == 13 || action == 14 || action == 15 || action == 22 || action == 23);
    const bool found = picks && PickObjectAt(x, y);
    // A reference, not a copy: when this pick fails or is left out, o may still hold the object of
    // an earlier one, so cases that need an object must test found first.
    const vur::ChartObject &o = picker.PickedObject;
    const ChartView &v = m_engine.view();
    const float ora = float(o.RightAscension), ode = float(o.Declination);
    // The mount layer, the remote observatory, the hand controller's boxes and the movement
    // measure take J2000: a solar-system body computed of date goes back to J2000 (the mount
    // precesses it again).
    double raJ2000 = 0, deJ2000 = 0;
    core::StoredPlaceAtJ2000(o.Catalogue, m_params, vur::Date2JulianDay(m_instant.Date), o.RightAscension,
                             o.Declination, raJ2000, deJ2000);
    // For mount, hand controller and movement measure; ora and ode above stay as the object has
    // them and serve the recentring.
    const float mountRA = float(raJ2000), mountDE = float(deJ2000);
    const float mx = v.pictureX(o.X), my = v.pictureY(o.Y);
    // Set when nothing was found, so that the closing lines don't overwrite status 5 with the
    // ready status.
    bool keepStatus = false;
    const bool remote = m_params.get(IntKey::Telescope_type) == 3;
    auto marker = [this](float px, float py) {
        if (hooks.drawTargetMarker)
            hooks.drawTargetMarker(px, py, 1);
    };
    // Keeps the choice of target and the notice for a missing one in one place; the telescope
    // commands differ just in function, place and caption.
    auto call = [this](const std::function<void(float, float)> &f, float ra, float de, int caption) {
        if (f)
            f(ra, de);
        else
            unwired(caption);
    };
    auto notFound = [&] {
        status(5);
        keepStatus = true;
    };
    // The sky under the point: the place of what is drawn there (the chart's refraction
    // undone).
    auto skyUnderPoint = [&] {
        // A point outside the projection leaves the library's output as initialised: the
        // chart then does nothing.
        const PointerPlane p = PlaneOfPointer(v, x, y);
        if (!p.onPlane())
            return std::optional<PointerSky>();
        return std::optional<PointerSky>(trueSkyOfPlane(p));
    };
    const std::int16_t tt = m_params.get(IntKey::Telescope_type);
    // Tracking rates are accepted by telescope type 2, and by type 1 when its Lx200_type is 4.
    const bool rateAllowed = tt == 2 || (tt == 1 && m_params.get(IntKey::Lx200_type) == 4);
    // Cases leave with break, never with return: the busy state set above has to be taken back
    // after the switch.
    switch (action) {
    case 1:
        if (!found) {
            notFound();
            break;
        }
        picker.SelectPickedObject();
        if (hooks.showObjectInformation)
            hooks.showObjectInformation(picker.CurrentObject);
        marker(v.pictureX(picker.CurrentObject.X), v.pictureY(picker.CurrentObject.Y));
        break;
    case 2:
        if (!found)
            notFound();
        else if (targets.showObjectImage)
            targets.showObjectImage(o);
        else
            unwired(219);
        break;
    case 3: {
        if (found) {
            // A found object becomes the centre itself, not the point clicked, so a near miss
            // still centres exactly.
            m_engine.SetView(ora, ode, v.FieldWidth, v.FieldHeight);
        } else if (const auto s = skyUnderPoint()) {
            // The sky place drawn there becomes the centre, drawn there again.
            m_engine.SetView(s->ra, s->de, v.FieldWidth, v.FieldHeight);
        } else {
            break;
        }
        // The marker goes to the middle of the screen, where the new centre lies, so the view is
        // read after SetView.
        const ChartView &nv = m_engine.view();
        if (hooks.drawTargetMarker)
            hooks.drawTargetMarker(nv.ScreenCentreX, nv.ScreenCentreY, 2);
        break;
    }
    case 4:
    case 5:
        if (!found) {
            notFound();
            break;
        }
        marker(mx, my);
        // The same place goes to either mount: 4 calibrates and 5 slews, and the telescope type
        // decides between the remote and the local function.
        if (action == 4)
            call(remote ? targets.calibrateRemoteMount : targets.syncTelescope, mountRA, mountDE, 314);
        else
            call(remote ? targets.slewRemoteMount : targets.slewTelescope, mountRA, mountDE, 315);
        break;
    case 6:
        if (!found)
            notFound();
        else if (targets.showVisibility)
            targets.showVisibility(o);
        else
            unwired(896);
        break;
    case 7:
        // Nothing found: the place of the last successful pick (zero before any).
        call(targets.fillHandController, mountRA, mountDE, 5508);
        break;
    case 8:
        if (!found) {
            notFound();
            break;
        }
        status(14);
        if (targets.listUserFiles)
            targets.listUserFiles(2, 1);
        else
            unwired(6219);
        break;
    case 9: {
        if (found) {
            // The landmark takes the object's place in double as it is stored, or the sky place
            // under the point when nothing is there. If neither exists, the old landmark stays.
            m_params.set(DblKey::Target_ra, o.RightAscension);
            m_params.set(DblKey::Target_de, o.Declination);
        } else if (const auto s = skyUnderPoint()) {
            m_params.set(DblKey::Target_ra, double(s->ra));
            m_params.set(DblKey::Target_de, double(s->de));
        } else {
            break;
        }
        m_engine.RequestChartRedraw();
        if (targets.landmarkSet)
            targets.landmarkSet();
        break;
    }
    case 10:
        if (!found)
            notFound();
        else if (targets.addToPlanner)
            targets.addToPlanner(o);
        else
            unwired(7224);
        break;
    case 11: {
        if (!found) {
            notFound();
            break;
        }
        if (!targets.addToObservationList) {
            unwired(7042);
            break;
        }
        const vur::DateRecord &d = m_instant.Date;
        // Seconds of the day, rounded: 23:59:59.7 gives 86400, and the remainder brings it to 0.
        const std::int32_t start =
            std::int32_t(std::nearbyint(d.Hour * 3600.0 + d.Minute * 60.0 + d.Second)) % 86400; // 24 h is 0 h
        // The list holds J2000 places: a solar-system body computed of date goes back to J2000.
        double ra = 0, de = 0;
        core::StoredPlaceAtJ2000(o.Catalogue, m_params, vur::Date2JulianDay(m_instant.Date), o.RightAscension,
                                 o.Declination, ra, de);
        targets.addToObservationList(observationName(o), ra, de, core::SingleThroughText(o.Magnitude), start, -1,
                                     QString(), -1);
        break;
    }
    case 12:
    case 14:
    case 22:
    case 23: {
        marker(x, y);
        // 12 and 23 slew, 14 and 22 calibrate; 22 and 23 share the preset position, while 12 and
        // 14 have one each. The places are taken from targets and go to the mount without
        // conversion.
        const bool slew = action == 12 || action == 23;
        const float ra = action == 12 ? targets.SlewPositionRA
                         : action == 14 ? targets.CalibratePositionRA
                                        : targets.PresetPositionRA;
        const float de = action == 12 ? targets.SlewPositionDE
                         : action == 14 ? targets.CalibratePositionDE
                                        : targets.PresetPositionDE;
        const int caption = action == 12 ? 7293 : action == 14 ? 7335 : action == 22 ? 8772 : 8770;
        if (slew)
            call(remote ? targets.slewRemoteMount : targets.slewTelescope, ra, de, caption);
        else
            call(remote ? targets.calibrateRemoteMount : targets.syncTelescope, ra, de, caption);
        break;
    }
    case 13:
        // Radians to hours for the right ascension (π/2 gives 6) and to degrees for the
        // declination.
        m_params.set(DblKey::FITS_center_ra, double(targets.AstrometricCentreRA) * 12.0 / kPi12);
        m_params.set(DblKey::FITS_center_de, vur::R2D(targets.AstrometricCentreDE));
        if (targets.showAstrometricCentre)
            targets.showAstrometricCentre();
        else
            unwired(7336);
        break;
    case 15:
        // Kept to two decimals: 1.238 becomes 1.24.
        m_params.set(DblKey::FITS_scale_x, std::nearbyint(targets.AstrometricSamplingX * 100.0) / 100.0);
        m_params.set(DblKey::FITS_scale_y, std::nearbyint(targets.AstrometricSamplingY * 100.0) / 100.0);
        if (targets.showAstrometricCentre)
            targets.showAstrometricCentre();
        else
            unwired(7338);
        break;
    case 16: {
        if (!found) {
            notFound();
            break;
        }
        const QString name = DesignationText(o);
        QString size;
        if (o.Catalogue == 5 || o.Catalogue == 6 || o.Catalogue == 11 || o.Catalogue == 21 || o.Catalogue == 34) {
            // The attributes are tenths of a minute of arc: 125 and 80 give 12.5' x 8'.
            if (o.Attribute1 > 0)
                size = number(o.Attribute1 / 10.0);
            if (o.Attribute2 > 0)
                size += QStringLiteral("' x ") + number(o.Attribute2 / 10.0) + QLatin1Char('\'');
        }
        const QString second = targets.deepSkyName ? targets.deepSkyName(name) : QString();
        // Both functions are checked before the logbook is opened, so it isn't opened for an entry
        // that can't be added.
        if (!targets.openLogbook || !targets.addLogbookEntry) {
            unwired(7594);
            break;
        }
        // When the logbook doesn't open, the entry is dropped without a further message from here.
        if (targets.openLogbook())
            targets.addLogbookEntry(name, second, o, size, -1);
        break;
    }
    case 17: {
        if (!found) {
            notFound();
            break;
        }
        const QString name = DesignationText(o);
        // The entries are looked up by designation, so an object without one has nothing to show.
        if (name.isEmpty())
            break;
        if (!targets.openLogbook || !targets.showLogbookEntries) {
            unwired(7595);
            break;
        }
        if (targets.openLogbook())
            targets.showLogbookEntries(name);
        break;
    }
    case 18:
        if (!found) {
            notFound();
            break;
        }
        // Both ends of the measure at J2000: a body computed of date and a catalogue star
        // are then measured in one frame.
        MovementStartSet = -1;
        MovementStartRA = mountRA;
        MovementStartDE = mountDE;
        break;
    case 19:
        if (!found)
            notFound();
        else
            movementMeasurement(mountRA, mountDE);
        break;
    case 20:
    case 21:
    case 24: {
        if (!found) {
            notFound();
            break;
        }
        // Action 24 wants type 2 itself; 20 and 21 also accept the case covered by rateAllowed.
        const bool allowed = action == 24 ? tt == 2 : rateAllowed;
        if (!allowed) {
            if (hooks.warning)
                hooks.warning(action == 24 ? 8871 : 8655);
            break;
        }
        // Action 21 sets its rate without marking the object.
        if (action != 21)
            marker(mx, my);
        if (targets.setTrackingRate)
            targets.setTrackingRate(o, action == 24, action == 21);
        else
            unwired(action == 20 ? 8654 : action == 21 ? 8669 : 8865);
        break;
    }
    default:
        break;
    }
    // Reached by all cases, so the busy state ends whether the action ran, found nothing or had no
    // target.
    if (hooks.busy)
        hooks.busy(false);
    if (!keepStatus)
        status(1);
}

} // namespace qor::chart
