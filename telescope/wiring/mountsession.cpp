#include "telescope/wiring/mountsession.h"

#include "chart/compute/chartengine.h"
#include "core/messages.h"
#include "libraries/vur/vur.h"

#include <QDateTime>

#include <algorithm>

namespace qor::telescope {

using core::IntKey;

MountSession::MountSession(const core::ServiceContext &context, chart::ChartEngine &engine, const core::Clock &clock,
                           Links links)
    : QObject(nullptr), m_ctx(context), m_links(std::move(links)), m_engine(engine), m_pcClock(clock),
      m_trace(context.params, context.messages),
      m_serial(context.params, context.messages, context.texts, m_state, this),
      m_indi(context.params, context.messages, context.texts, m_state, this),
      m_control(context.params, m_state, m_pad, {})
{
    m_clock.start();
    telescope::SerialTelescope::Hooks sh;
    sh.julianDayNow = [this] { return julianDayNow(); };
    sh.zoneHours = [this] { return m_ctx.site.TimeZone; };
    sh.showMessage = [this](const QString &t) { m_trace.ShowTelescopeMessage(t); };
    m_serial.setHooks(sh);
    telescope::MountLink::Hooks lh;
    lh.pollTick = [this] { pollTick(); };
    lh.trace = [this](const QString &t) { m_trace.ShowTelescopeTrace(t); };
    lh.showMessage = sh.showMessage;
    lh.queueLamp = [this](QColor colour) {
        if (hooks.queueLamp)
            hooks.queueLamp(colour);
    };
    lh.parkLamp = [this](QColor colour) {
        if (hooks.parkLamp)
            hooks.parkLamp(colour);
    };
    // With Thc_get_J2000 = 1 the read-outs' split forms follow each reply at once.
    lh.raParsed = [this] { m_control.SplitTelescopeRA(); };
    lh.decParsed = [this] { m_control.SplitTelescopeDec(); };
    lh.positionParsed = [this] {
        m_watch.positionRead(m_clock.elapsed());
        m_health.update(telescope::LinkHealth::Fresh);
    };
    m_serial.link().setHooks(lh);

    telescope::LinkHealthReport::Hooks rh;
    rh.lamp = [this](telescope::LinkHealth health) {
        if (hooks.linkHealthChanged)
            hooks.linkHealthChanged(health);
    };
    rh.eraseMarker = [this] { m_engine.markers().EraseTelescopeMarker(); };
    rh.markerAgain = [this] { m_markerDrawnCount = -1; };
    rh.message = [this](int text) { m_trace.ShowTelescopeMessage(m_ctx.texts.text(text)); };
    rh.queueBox = [this](int text) {
        // Held, the box waits until the poll has returned.
        if (m_links.heldBox)
            m_links.heldBox(text);
    };
    m_health.setHooks(rh);

    telescope::IndiMount::Hooks ih;
    ih.julianDayNow = sh.julianDayNow;
    ih.showMessage = sh.showMessage;
    ih.trace = lh.trace;
    ih.site = [this] { return m_ctx.site; };
    ih.pollTick = [this] { pollTick(); };
    ih.emergencyStop = [this] { m_control.EmergencyStopTelescope(true); };
    m_indi.setHooks(ih);

    telescope::MountControlHooks ch;
    ch.serial = [this](int code, const telescope::TelescopeCommandArgs &a) { return m_serial.command(code, a); };
    ch.indi = [this](int code, const telescope::TelescopeCommandArgs &a) { return m_indi.command(code, a); };
    ch.showMessage = sh.showMessage;
    ch.uiText = [this](int n) { return m_ctx.texts.text(n); };
    ch.ensureConnected = [this] {
        connectMount();
        return m_state.TelescopeConnected;
    };
    ch.connecting = [this] { return m_connecting; };
    ch.isParked = [this] { return m_indi.parked(); };
    ch.messageBox = [this](int n) { m_ctx.messages.MsgRes(n, 0); };
    ch.confirmStopMotion = [this] {
        return m_ctx.messages.sink().ask(core::MessageIcon::Warning, m_ctx.texts.text(5349), m_ctx.texts.text(5350),
                                         core::Yes | core::No, core::No) == core::Yes;
    };
    ch.audeReversalPrompt = [this] {
        const core::UiTexts &t = m_ctx.texts;
        return m_ctx.messages.sink().ask(core::MessageIcon::Warning, t.text(5448),
                                           t.text(5455) + core::kCrLf + t.text(5456), core::Ok | core::Cancel,
                                           core::Ok) == core::Ok;
    };
    ch.refreshDisplay = [this] { refreshDisplay(); };
    ch.nowMs = [this] { return m_clock.elapsed(); };
    m_control.setHooks(ch);

    connect(&m_indi, &telescope::IndiMount::trackingReported, this,
            [this](bool on) { m_control.ShowMountTracking(on); });
    connect(&m_serial, &telescope::SerialTelescope::connectFinished, this, &MountSession::finishConnect);
    connect(&m_indi, &telescope::IndiMount::connectFinished, this, &MountSession::finishConnect);
    auto lost = [this] {
        m_state.TelescopeConnected = false;
        m_trace.CloseTelescopeTraceFile();
        // The marker would otherwise stay where the mount was last seen.
        m_engine.markers().EraseTelescopeMarker();
        emit connectionChanged(false);
        if (hooks.connectionChanged)
            hooks.connectionChanged(false);
    };
    connect(&m_serial.link(), &telescope::MountLink::portLost, this, lost);
    connect(&m_serial, &telescope::SerialTelescope::disconnectFinished, this, lost);
    connect(&m_indi, &telescope::IndiMount::disconnected, this, lost);
}

vur::DateRecord MountSession::utNow() const
{
    return core::PcClockUt(m_ctx.params, m_pcClock);
}

double MountSession::julianDayNow() const
{
    vur::DateRecord ut = utNow();
    return vur::Date2JulianDay(ut);
}

void MountSession::connectMount()
{
    if (m_state.TelescopeConnected)
        return;
    m_trace.OpenTelescopeTraceFile();
    const int type = m_ctx.params.get(IntKey::Telescope_type);
    // Set before the command: a link that fails at once answers within it.
    m_connecting = type == 1 || type == 2;
    if (type == 1)
        m_serial.command(1101, {});
    else if (type == 2)
        m_indi.command(1101, {});
}

void MountSession::disconnectMount()
{
    const int type = m_ctx.params.get(IntKey::Telescope_type);
    m_control.StopAllPadMoves(m_ctx.params.get(IntKey::Thc_stop_track_on_disconnect) == 1);
    if (type == 1)
        m_serial.command(1102, {});
    else if (type == 2)
        m_indi.command(1102, {});
    m_state.TelescopeConnected = false;
    m_connecting = false;
    m_control.ConnectionFinished(false);
    m_trace.CloseTelescopeTraceFile();
}

void MountSession::finishConnect(bool ok)
{
    m_connecting = false;
    m_state.TelescopeConnected = ok;
    if (ok) {
        // The position of an earlier session is no position of this one: the display waits
        // (greyed) for the first reply, and the marker with it.
        m_state.PolledRA = m_state.PolledDec = telescope::kNoPosition;
        std::fill(std::begin(m_state.LastShownPosition), std::end(m_state.LastShownPosition), -100);
        m_watch.start(m_clock.elapsed());
        m_markerDrawnCount = -1;
        m_health.restart();
    }
    if (!ok) {
        m_trace.CloseTelescopeTraceFile();
        if (m_ctx.params.get(IntKey::Telescope_type) == 1)
            m_serial.command(1102, {});
    } else {
        m_state.PierSideKnown = false;
        m_state.FlipState = -1;
    }
    emit connectionChanged(ok);
    if (hooks.connectionChanged)
        hooks.connectionChanged(ok);
    m_control.ConnectionFinished(ok);
}

void MountSession::pollTick()
{
    const core::ParamStore &p = m_ctx.params;
    vur::DateRecord ut = utNow();
    m_state.LocalSiderealTime = vur::SideralTime(ut, m_ctx.site);
    const int type = p.get(IntKey::Telescope_type);
    if (type == 1 && p.get(IntKey::Lx200_type) == 7) {
        m_control.TelescopeCommand(306, -1, -1);
    } else {
        m_control.TelescopeCommand(301, -1, -1);
        m_control.TelescopeCommand(302, -1, -1);
    }
    if (type == 1) {
        // The serial replies come through the queue; the watch ages the last one.
        m_health.update(m_watch.pollTick(m_clock.elapsed(), p.get(IntKey::Thc_timer_value_slow)));
    } else if (m_state.PolledRA > telescope::kNoPosition && m_state.PolledDec > telescope::kNoPosition) {
        // INDI reads the server's last report at once; the server's loss ends the connection.
        m_health.update(telescope::LinkHealth::Fresh);
    }
    if (p.get(IntKey::Telescope_type) == 1 && telescope::IsAudeNative(p)) {
        if (++m_pollCount % 3 == 0)
            m_control.TelescopeCommand(305, -1, -1);
    }
    if (p.get(IntKey::Thc_get_J2000) == 0 && !m_state.RaPositionConverted && !m_state.DecPositionConverted &&
        m_state.PolledRA > telescope::kNoPosition && m_state.PolledDec > telescope::kNoPosition) {
        double ra = m_state.PolledRA, dec = m_state.PolledDec;
        vur::Precession(julianDayNow(), -1, m_state.PolledRA, m_state.PolledDec, ra, dec);
        m_state.PolledRA = ra;
        m_state.PolledDec = dec;
        m_state.RaPositionConverted = m_state.DecPositionConverted = true;
    }
    m_control.TelescopeCommand(304, -1, -1);
}

void MountSession::refreshDisplay()
{
    if (m_state.PolledRA > telescope::kNoPosition)
        m_control.SplitTelescopeRA();
    if (m_state.PolledDec > telescope::kNoPosition)
        m_control.SplitTelescopeDec();
    if (m_state.PolledRA <= telescope::kNoPosition || m_state.PolledDec <= telescope::kNoPosition) {
        // No position of this connection yet: empty read-outs, neither an earlier session's
        // position nor places worked out from the missing one; no marker, no flip watch.
        if (hooks.positionDisplayed)
            hooks.positionDisplayed(telescope::PositionDisplay{});
        return;
    }
    const core::ParamStore &p = m_ctx.params;
    const telescope::PositionDisplay d = telescope::ComputePositionDisplay(p, m_state, m_ctx.site, julianDayNow());
    if (hooks.positionDisplayed)
        hooks.positionDisplayed(d);
    // The chart drawn since the marker was painted has no marker: paint it again even when
    // the mount stands still.
    chart::ChartMarkers &markers = m_engine.markers();
    if (!d.positionChanged && markers.drawnCount() == m_markerDrawnCount)
        return;
    if (m_state.PolledRA > telescope::kNoPosition && m_state.PolledDec > telescope::kNoPosition &&
        m_health.health() != telescope::LinkHealth::Lost) {
        m_markerDrawnCount = markers.drawnCount();
        const chart::ChartView &v = m_engine.view();
        // Where the chart draws the mount's place (raised by the chart's refraction, as the stars).
        const chart::PlanePoint xy = m_engine.skyToPlane(m_state.PolledRA, m_state.PolledDec);
        float px = v.pictureX(xy.x), py = v.pictureY(xy.y);
        const float width = 2.0f * v.ScreenCentreX, height = 2.0f * v.ScreenCentreY;
        const bool outside = px < 0 || py < 0 || px > width || py > height;
        if (outside && p.get(IntKey::Thc_auto_tracking) == 1) {
            m_engine.SetView(static_cast<float>(m_state.PolledRA), static_cast<float>(m_state.PolledDec), v.FieldWidth,
                             v.FieldHeight);
        } else {
            markers.DrawTelescopeMarker(outside ? -1 : 0, px, py, 0);
        }
    }
    m_control.ApplyFlipActions(telescope::WatchMeridianFlip(p, m_state, telescope::DisplayedHourAngle(m_state),
                                                            m_clock.elapsed()));
}

} // namespace qor::telescope
