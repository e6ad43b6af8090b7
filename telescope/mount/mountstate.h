#pragma once
// What the mount layer knows of the mount: polled position, focuser, park and rate replies,
// the controller's set-up values and the pad's motion flags. One instance, owned by the
// mount session (mountsession.h); windows read it.
#include "telescope/mount/mountprotocol.h"
#include "telescope/mount/pulsarsetup.h"

#include <QString>
#include <cstdint>

namespace qor::telescope {

// Polled coordinates before the first reply.
inline constexpr double kNoPosition = -1000.0;

struct TelescopeState {
    // Last polled position (radians, of the controller's equinox) and whether the display
    // values were derived from it since.
    double PolledRA = kNoPosition;
    double PolledDec = kNoPosition;
    bool RaPositionConverted = false;
    bool DecPositionConverted = false;
    std::int32_t FocuserPosition = 0;
    QString ParkStatus = QStringLiteral("-1");
    int TrackingRateReply = -1;
    // Pad: 0x01 hand tracking, 0x10 Alpha+ held, 0x20 Alpha- held, speed in the low bits.
    std::int32_t AlphaPadState = 0;
    // Flag 16: a move in the plus direction runs (east, north); 32: in the minus direction.
    std::int32_t AlphaMotion = 0;
    std::int32_t DeltaMotion = 0;
    ControllerValues Controller;
    PulsarParameterValues Pulsar;
    SetDateTime SetValues;

    // Split forms of the polled position (hours, minutes, whole seconds; sign flag 1 for a
    // negative declination, then unsigned degrees, minutes, seconds).
    int RaHms[3] = {0, 0, 0};
    int HourAngleHms[3] = {0, 0, 0};
    int DecDms[4] = {0, 0, 0, 0};
    double LocalSiderealTime = 0.0; // radians, refreshed by the hand controller's clock
    double HourAngleSiderealTime = 0.0;
    double TelescopeAzimuth = 0.0;  // radians, at the last display refresh
    double TelescopeAltitude = 0.0;
    int TelescopeAzimuthDegrees = 0;
    bool TelescopeConnected = false;
    bool TrackingManaged = false;   // the program switches sidereal tracking itself
    int LastShownPosition[7] = {-100, -100, -100, -100, -100, -100, -100};

    // Meridian-flip watch: -1 at load, 0 idle, 1 just entered the band, 2 inside, 3 flipping.
    int FlipState = -1;
    int FlipDirection = 0; // 1 towards the west, 2 towards the east
    int PierSide = 0;      // 1 west, 2 east, 0 not known
    bool PierSideKnown = false;
    double FlipTargetRa = 0.0, FlipTargetDec = 0.0;
    bool FlipRaDone = false, FlipDecDone = false, FlipRaAway = false, FlipDecAway = false;
    bool FlipDeltaReversed = false;
    double FlipRaLastGap = 0.0, FlipDecLastGap = 0.0;
    int FlipNewPierSide = 0;
    // Supervision of a running flip (monotonic milliseconds).
    qint64 FlipStartedMs = 0;
    qint64 FlipLastMoveMs = 0;
    double FlipLastRa = 0.0, FlipLastDec = 0.0;
};

} // namespace qor::telescope
