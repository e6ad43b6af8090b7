#pragma once
// What the mount layer knows of the mount: polled position, focuser, park and rate replies,
// the controller's set-up values and the pad's motion flags. One instance, owned by the
// mount session (mountsession.h); windows read it.
#include "telescope/mount/mountprotocol.h"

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
    bool PierSideKnown = false;
    ControllerValues Controller;
    SetDateTime SetValues;
};

} // namespace qor::telescope
