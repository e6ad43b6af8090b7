#pragma once
// Custom tracking rates for a body that moves against the stars: its motion from two
// positions, the rate texts of each interface, and the request that asks the user, connects
// the mount if needed, sends the rates and reports the controller's answer.
//
// Rate units sent (ΔRA, ΔDec: the body's motion in radians per hour):
//   INDI: right ascension in seconds of time per sidereal second,
//         deg(|ΔRA|) × 0.9972695677 / 15; declination in arcseconds per second, deg(|ΔDec|)
//         (1° per hour = 1″ per second); ten decimals, "-" when negative; "ra,dec".
//   Gemini Pulsar: radians per minute, |Δ| / 60, seven decimals, sign always written;
//         ":YSZ<ra>,<dec>#".
#include "core/settings/paramstore.h"
#include "libraries/vur/acrecord.h"
#include "libraries/vur/chartrecords.h"
#include "libraries/vur/vurtypes.h"
#include "telescope/mount/mountstate.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

namespace qor::core {
class Messages;
class UiTexts;
} // namespace qor::core

namespace qor::telescope {

// Two places of the body and the factor that makes their difference a motion per hour.
struct BodyPositions {
    enum class Kind {
        Fixed,       // does not move: zero rates
        Moving,      // ra1/dec1 then ra2/dec2 (radians)
        Failed,      // the computation failed and said so
        Unavailable, // its orbital elements are no longer in the element database
    };
    Kind kind = Kind::Fixed;
    double ra1 = 0.0, dec1 = 0.0, ra2 = 0.0, dec2 = 0.0;
    double perHour = 1.0; // 1: positions an hour apart; 60: a minute apart
};

// ΔRA wrapped into (-π, π], then both times `perHour` (radians per hour).
void BodyMotionPerHour(const BodyPositions &p, double &dRa, double &dDec);

// A body's place from the Earth's centre at a UT Julian day: right ascension and declination
// (radians) and distance from the Earth's centre (AU); false when it cannot be computed.
using GeocentricPlace = std::function<bool(double julianDay, double &ra, double &dec, double &distanceAU)>;

// A body's two places for its rates, as the site sees them: its places half an hour each side
// of julianDay (UT), each moved by the site's parallax at its own instant. The mount stands on
// the ground: in the hour between the two places the Earth turns the site by 15 degrees, which
// turns the Moon's parallax (up to a degree) enough to make its rate in right ascension 30 to
// 50 % lower near the meridian than from the Earth's centre; a comet 0.5 AU away moves 0.4 %
// differently at its transit, Jupiter 4 %.
// placesOfDate: the places are of the true equator and equinox of date; else J2000, taken to
// the date for the parallax and back. Parallax: vur::Parallax (the site on the WGS84
// ellipsoid at its height) at the local apparent sidereal time of each instant
// (vur::SideralTime2). Accuracy: that of the places; the difference over the hour departs from
// the motion at julianDay by up to 1.5e-5 rad per hour for the Moon (the curvature of its
// parallax over the hour: parallax x turn rate^3 x (half hour)^2 / 6), 0.2 % of its rate.
// Failed when either place cannot be computed.
BodyPositions SiteBodyPositions(const GeocentricPlace &place, double julianDay, const vur::ObserverSite &site,
                                bool placesOfDate);

// An asteroid's or a comet's two places for its rates: ComputeACObjectPosition's geocentric
// J2000 places through SiteBodyPositions. theoryPath: the planetary-theory file (the full
// series when unreadable). Failed when the elements give no orbit.
BodyPositions AsteroidCometPositions(std::int16_t theory, std::int16_t isAsteroid,
                                     const vur::OrbitalElements &elements, float h, float g,
                                     std::int16_t magnitudeLaw, double julianDay, const vur::ObserverSite &site,
                                     const char *theoryPath);

struct TrackingRateTexts {
    QString ra, dec;
};
TrackingRateTexts FormatTrackingRates(double dRaPerHour, double dDecPerHour, bool indi);
// What code 703 sends: "ra,dec" (INDI) or ":YSZra,dec#" (Gemini).
QString TrackingRateCommand(const TrackingRateTexts &t, bool indi);
// The rates of a reset: "0" and "0" (INDI), "+0.0000000" twice (Gemini).
TrackingRateTexts ResetTrackingRates(bool indi);

class TrackingRateRequest : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        std::function<BodyPositions(const vur::ChartObject &, double julianDay)> positions;
        std::function<double()> chartJulianDay;     // UT of the chart instant
        std::function<bool()> connected;
        std::function<void()> connect;              // the hand controller's Connect
        std::function<int(int code, const TelescopeCommandArgs &)> command; // Telescope_type's dispatcher
    };

    TrackingRateRequest(core::ParamStore &params, core::Messages &messages, const core::UiTexts &texts,
                        TelescopeState &state, Hooks hooks, QObject *parent = nullptr);

    // Computes (or takes the manual or reset rates), asks, connects and sends; the Gemini's
    // answer is awaited on a timer. False when nothing was sent or is being sent.
    bool SetTrackingRateForObject(const vur::ChartObject &object, bool manual, bool reset);
    bool waiting() const { return m_step != Step::Idle; }

    static constexpr int kConnectDeadlineMs = 10000;
    static constexpr int kReplyDeadlineMs = 5000;

private:
    enum class Step { Idle, Connecting, Reply };
    void tick();
    void send();
    QString ui(int n) const;

    core::ParamStore &m_params;
    core::Messages &m_messages;
    const core::UiTexts &m_texts;
    TelescopeState &m_state;
    Hooks m_hooks;
    QTimer m_timer;
    QElapsedTimer m_clock;
    Step m_step = Step::Idle;
    QString m_command;
};

} // namespace qor::telescope
