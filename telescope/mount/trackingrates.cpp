/*
 * Makes the mount follow a moving body by sending it tracking rates. Two places of the body, half
 * an hour either side of the chart instant, are corrected for the observer's parallax and
 * differenced into hourly motion, which is then formatted for INDI or for the serial protocol.
 * TrackingRateRequest drives this for one object at a time: it confirms with the user, connects if
 * needed, sends the command and polls for the reply on a timer. Its step is the guard that keeps a
 * second request from overwriting the first.
 */
#include "telescope/mount/trackingrates.h"

#include "core/messages.h"
#include "core/textcodec.h"
#include "core/uitexts.h"
#include "libraries/vur/acposition.h"
#include "libraries/vur/vur.h"

#include <cmath>

namespace qor::telescope {

using core::IntKey;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = 180.0 / kPi;
// Sidereal seconds per solar second.
constexpr double kSiderealRatio = 0.9972695677;

// The sign is put on by hand so that a zero can carry a plus: with two decimals and alwaysSign, 0
// gives +0.00 and -0.5 gives -0.50.
QString fixed(double v, int decimals, bool alwaysSign)
{
    const QString n = QString::number(std::fabs(v), 'f', decimals);
    if (v < 0)
        return QLatin1Char('-') + n;
    return alwaysSign ? QLatin1Char('+') + n : n;
}

QString designation(const vur::ChartObject &o)
{
    return core::decodeCatalogueField(o.Designation, sizeof o.Designation);
}

} // namespace

// Takes the shorter way round in right ascension. From 6.27 to 0.01 rad the plain difference is
// -6.26, which becomes about +0.023 after adding a full turn; without this a body crossing 0h
// would seem to race backwards. The wrap must come before the scaling, as it holds for the raw
// difference only.
void BodyMotionPerHour(const BodyPositions &p, double &dRa, double &dDec)
{
    dRa = p.ra2 - p.ra1;
    if (dRa < -kPi)
        dRa += 2 * kPi;
    else if (dRa > kPi)
        dRa -= 2 * kPi;
    dDec = p.dec2 - p.dec1;
    dRa *= p.perHour;
    dDec *= p.perHour;
}

BodyPositions SiteBodyPositions(const GeocentricPlace &place, double julianDay, const vur::ObserverSite &site,
                                bool placesOfDate)
{
    BodyPositions p;
    double *out[2][2] = {{&p.ra1, &p.dec1}, {&p.ra2, &p.dec2}};
    for (int k = 0; k < 2; ++k) {
        // 1/48 of a day is 30 minutes, so the two places lie one hour apart and are centred on the
        // given instant.
        const double t = julianDay + (k == 0 ? -1.0 : 1.0) / 48.0;
        double ra = 0.0, dec = 0.0, distance = 0.0;
        if (!place || !place(t, ra, dec, distance)) {
            // The first place may already be filled when the second fails, so callers must look at
            // kind before using the coordinates.
            p.kind = BodyPositions::Kind::Failed;
            return p;
        }
        double raDate = ra, decDate = dec;
        // Parallax is worked out with the local sidereal time of t, which goes with coordinates of
        // date, so J2000 places are precessed to t first.
        if (!placesOfDate)
            vur::Precession(t, 1, ra, dec, raDate, decDate);
        double raSite = raDate, decSite = decDate;
        vur::Parallax(site, distance, vur::SideralTime2(t, site.Longitude), raDate, decDate, raSite, decSite);
        if (placesOfDate) {
            *out[k][0] = raSite;
            *out[k][1] = decSite;
        } else {
            // The same t undoes the step above, so that parallax is the only change left in the
            // J2000 place.
            vur::Precession(t, -1, raSite, decSite, *out[k][0], *out[k][1]);
        }
    }
    p.kind = BodyPositions::Kind::Moving;
    return p;
}

BodyPositions AsteroidCometPositions(std::int16_t theory, std::int16_t isAsteroid, const vur::OrbitalElements &elements,
                                     float h, float g, std::int16_t magnitudeLaw, double julianDay,
                                     const vur::ObserverSite &site, const char *theoryPath)
{
    const auto geocentric = [&](double t, double &ra, double &dec, double &distanceAU) {
        float r = 0, d = 0, x = 0, y = 0, magnitude = 0, distance = 0;
        // Geocentric, J2000; the chart view only places x and y, unused here.
        if (vur::ComputeACObjectPosition(theory, isAsteroid, 0, 0, elements, h, g, magnitudeLaw, t, site, 0.0, 0.0,
                                         1.0, 0.0, 0, 1.0, theoryPath, r, d, x, y, magnitude, distance) != 0)
            return false;
        ra = r;
        dec = d;
        distanceAU = distance;
        return true;
    };
    return SiteBodyPositions(geocentric, julianDay, site, false);
}

// For INDI, radians per hour become degrees per hour, which is the same number as arcseconds per
// second; right ascension is then divided by 15 to give seconds of time and scaled by the sidereal
// ratio. An hourly 0.01 rad gives about 0.573, and about 0.0381 in right ascension. The other form
// divides the hourly value by 60 and always shows a sign.
TrackingRateTexts FormatTrackingRates(double dRa, double dDec, bool indi)
{
    if (indi)
        return {fixed(std::copysign(std::fabs(dRa) * kDeg * kSiderealRatio / 15.0, dRa), 10, false),
                fixed(std::copysign(std::fabs(dDec) * kDeg, dDec), 10, false)};
    return {fixed(dRa / 60.0, 7, true), fixed(dDec / 60.0, 7, true)};
}

// Zero rates in the serial form give :YSZ+0.0000000,+0.0000000# while INDI gets the bare pair.
QString TrackingRateCommand(const TrackingRateTexts &t, bool indi)
{
    const QString pair = t.ra + QLatin1Char(',') + t.dec;
    return indi ? pair : QStringLiteral(":YSZ") + pair + QLatin1Char('#');
}

TrackingRateTexts ResetTrackingRates(bool indi)
{
    return indi ? TrackingRateTexts{QStringLiteral("0"), QStringLiteral("0")} : FormatTrackingRates(0.0, 0.0, false);
}

TrackingRateRequest::TrackingRateRequest(core::ParamStore &params, core::Messages &messages,
                                         const core::UiTexts &texts, TelescopeState &state, Hooks hooks,
                                         QObject *parent)
    : QObject(parent), m_params(params), m_messages(messages), m_texts(texts), m_state(state),
      m_hooks(std::move(hooks))
{
    connect(&m_timer, &QTimer::timeout, this, &TrackingRateRequest::tick);
}

QString TrackingRateRequest::ui(int n) const
{
    return m_texts.text(n);
}

// Returns true once the command has been handed on or waits for the connection, which does not yet
// mean that the mount took it. False means that a request is running, no rates could be had, or
// the user declined.
bool TrackingRateRequest::SetTrackingRateForObject(const vur::ChartObject &object, bool manual, bool reset)
{
    if (m_step != Step::Idle)
        return false;
    const bool indi = m_params.get(IntKey::Telescope_type) == 2;
    TrackingRateTexts rates;
    QString message;
    const QString crlf = QStringLiteral("\r\n");
    if (reset) {
        rates = ResetTrackingRates(indi);
    } else if (manual) {
        rates = {QString::number(m_params.get(core::DblKey::Thc_manual_trk_ra), 'g', 15),
                 QString::number(m_params.get(core::DblKey::Thc_manual_trk_dec), 'g', 15)};
        message = ui(8870) + crlf + ui(8664) + rates.ra + ui(8830) + crlf + ui(8665) + rates.dec + ui(8678) + crlf +
                  crlf + ui(8668);
    } else {
        // No chart instant or no computation: no rates, rather than a fixed object's zero rates
        // computed for a date that is not the chart's.
        if (!m_hooks.chartJulianDay || !m_hooks.positions)
            return false;
        const BodyPositions p = m_hooks.positions(object, m_hooks.chartJulianDay());
        if (p.kind == BodyPositions::Kind::Failed)
            return false;
        if (p.kind == BodyPositions::Kind::Unavailable) {
            m_messages.MsgText(ui(9492).arg(designation(object)), 0);
            return false;
        }
        double dRa = 0.0, dDec = 0.0;
        // Any other kind that gets this far keeps zero motion, and so asks for zero rates.
        if (p.kind == BodyPositions::Kind::Moving)
            BodyMotionPerHour(p, dRa, dDec);
        rates = FormatTrackingRates(dRa, dDec, indi);
        const QString raUnit = indi ? ui(8830) : ui(8667), decUnit = indi ? ui(8678) : ui(8667);
        message = ui(8662) + designation(object) + ui(8663) + crlf + ui(8664) + rates.ra + raUnit + crlf + ui(8665) +
                  rates.dec + decUnit + crlf + crlf + ui(8668);
    }
    // A reset goes out without a question; other rates need an explicit Yes, with No as the
    // default answer.
    if (!reset) {
        if (m_messages.sink().ask(core::MessageIcon::Warning, ui(8666), message, core::Yes | core::No, core::No) !=
            core::Yes)
            return false;
    }
    // Kept in a member because tick() may send it only later, when the link is up.
    m_command = TrackingRateCommand(rates, indi);
    if (m_hooks.connected && !m_hooks.connected()) {
        if (m_hooks.connect)
            m_hooks.connect();
        // The connection ends later: wait for it on the timer.
        m_step = Step::Connecting;
        m_clock.start();
        m_timer.start(100);
        return true;
    }
    send();
    return true;
}

void TrackingRateRequest::send()
{
    const bool indi = m_params.get(IntKey::Telescope_type) == 2;
    // -2 marks that no reply has come yet. It must be set before the command goes out, or a reply
    // left from an earlier request would be taken for this one.
    m_state.TrackingRateReply = -2;
    const int result = m_hooks.command ? m_hooks.command(703, {4, 0, m_command}) : 0;
    if (indi || result == 0) {
        // The INDI layer reports its own refusals; a closed link sends nothing.
        m_step = Step::Idle;
        m_timer.stop();
        return;
    }
    m_step = Step::Reply;
    m_clock.start();
    m_timer.start(100);
}

// Runs every 100 ms while a request waits. In the connecting step it sends as soon as the link is
// up, or gives up without a message at the deadline; in the reply step it watches the shared
// state.
void TrackingRateRequest::tick()
{
    if (m_step == Step::Connecting) {
        if (m_hooks.connected && m_hooks.connected()) {
            send();
        } else if (m_clock.elapsed() >= kConnectDeadlineMs) {
            m_step = Step::Idle;
            m_timer.stop();
        }
        return;
    }
    if (m_step != Step::Reply)
        return;
    const int reply = m_state.TrackingRateReply;
    if (reply == -2 && m_clock.elapsed() < kReplyDeadlineMs)
        return;
    // Back to idle with the timer stopped before a message is shown, so that a tick arriving while
    // the box is open cannot handle the same reply twice.
    m_step = Step::Idle;
    m_timer.stop();
    if (reply == -2)
        m_messages.MsgRes(8659, -1);
    else if (reply == 1)
        m_messages.MsgInfoRes(8658);
    else if (reply == 0)
        m_messages.MsgRes(8660, 0);
    else
        m_messages.MsgRes(8661, 0);
}

} // namespace qor::telescope
