#pragma once
// The Gemini Pulsar's own set-up commands (":YG..#" reads, ":YS..#" writes, firmware version,
// tube swap, park and unpark, tracking-rate status), as pure builders and reply parsers.
// The link carries out what these build (mountlink.h); the serial dispatcher
// (serialtelescope.h) ties them together.
#include "telescope/mount/mountprotocol.h"

#include <QString>
#include <cstdint>

namespace qor::telescope {

// The controller's last answers, -1 when the last exchange of that code gave no valid value.
// Two-axis values: right ascension first.
struct PulsarParameterValues {
    std::int16_t PulsarMountType = -1;        // 2001: 1 German, 2 fork
    QString PulsarMicrocodeVersion;           // 2002: as replied, without the final "#"
    std::int16_t PulsarHemisphere = -1;       // 2003: 0 north, 1 south
    std::int16_t PulsarMeridian = -1;         // 2004: 0 east, 1 west
    std::int16_t PulsarPoleCross = -1;        // 2007
    std::int16_t PulsarSwapTube = -1;         // 2008
    std::int16_t PulsarRefractionRa = -1, PulsarRefractionDe = -1;           // 2009
    std::int16_t PulsarRaSpeedRate = -1;      // 2010: 0 Stop .. 6 User 3
    std::int16_t PulsarPecRa = -1, PulsarPecDe = -1;                         // 2011
    std::int16_t PulsarGuidingSpeedRa = -1, PulsarGuidingSpeedDe = -1;       // 2012
    std::int16_t PulsarCenterSpeedRa = -1, PulsarCenterSpeedDe = -1;         // 2013
    std::int16_t PulsarFindSpeedRa = -1, PulsarFindSpeedDe = -1;             // 2014
    std::int16_t PulsarSlewSpeedRa = -1, PulsarSlewSpeedDe = -1;             // 2015
    std::int16_t PulsarGotoSpeedRa = -1, PulsarGotoSpeedDe = -1;             // 2016
    std::int16_t PulsarBacklashMinutes = -1, PulsarBacklashSeconds = -1;     // 2017
    std::int16_t PulsarRampRa = -1, PulsarRampDe = -1;                       // 2018
    std::int16_t PulsarMotorResolutionRa = -1, PulsarMotorResolutionDe = -1; // 2019
    std::int16_t PulsarMainGearRa = -1, PulsarMainGearDe = -1;               // 2020
    std::int16_t PulsarReductionRa = -1, PulsarReductionDe = -1;             // 2021
    std::int16_t PulsarTrackCurrentRa = -1, PulsarTrackCurrentDe = -1;       // 2022
    std::int16_t PulsarStopCurrentRa = -1, PulsarStopCurrentDe = -1;         // 2023
    std::int16_t PulsarGotoCurrentRa = -1, PulsarGotoCurrentDe = -1;         // 2024
    std::int16_t PulsarRotationRa = -1, PulsarRotationDe = -1;               // 2025
};

// The answer fields of a code (second null for one-value codes; both null for codes without
// numeric fields).
struct PulsarFields {
    std::int16_t *first = nullptr;
    std::int16_t *second = nullptr;
};
PulsarFields PulsarFieldsOf(int code, PulsarParameterValues &v);
// The accepted range of a code's values (both fields; 2017: the minutes, seconds 0..59).
struct PulsarRange {
    int lo = 0, hi = 0;
};
PulsarRange PulsarRangeOf(int code);
// The factor of a two-field write: Value = first * factor + second (1 for one-value codes).
int PulsarValueFactor(int code);

struct PulsarPlan {
    enum class Kind {
        Ignore,    // not a Gemini, or an action the code does not know: result 1, nothing else
        NoCommand, // fields cleared, link checked, nothing sent
        Exchange,  // one synchronous exchange
        Queue,     // queue entries
    };
    Kind kind = Kind::Ignore;
    DirectExchange exchange;
    QueueEntries entries;
};

// What code 2001..2025 or 703 with `args` becomes for `controller`. Texts of 703 writes come
// whole from args.Text.
PulsarPlan BuildPulsarCommand(int code, const TelescopeCommandArgs &args, Controller controller);
// Sets the code's fields to -1 (codes 2002, 2005, 2006 and 703 keep theirs).
void ClearPulsarFields(int code, PulsarParameterValues &v);
// Reads the reply of an exchange built above into the fields: a read's values when each is of
// the form and range of the code; a write's values when the reply begins with "1".
void ApplyPulsarReply(int code, const TelescopeCommandArgs &args, const QString &reply, PulsarParameterValues &v);

} // namespace qor::telescope
