#pragma once
// The deep-sky object filter: object types, RNGC/IC galaxy classes, magnitude and size
// bounds. The chart drawing, the printing, the identification and the label counting hide
// an object exactly when it is deep sky (IsDeepSkyKind), the filter is active and
// PassesDeepSkyFilter is false.
#include "vur/chartrecords.h"

#include <QString>
#include <array>
#include <cstdint>

namespace qor::core {
class ParamStore;
}

namespace qor::chart {

struct DeepSkyFilterState {
    std::array<std::int16_t, 9> typeFlags{1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::array<std::int16_t, 8> galaxyClassFlags{1, 1, 1, 1, 1, 1, 1, 1};
    float magMin = 1000.0f, magMax = 1000.0f;   // 1000 or more: unset
    float sizeMin = -1000.0f, sizeMax = -1000.0f; // arcminutes; -1000 or less: unset
    std::int16_t magWithout = 0;  // 1: objects without magnitude hidden while a bound is set
    std::int16_t sizeWithout = 0; // 1: objects without size hidden while a bound is set

    // The bounds and the two "without" choices from the settings.
    static DeepSkyFilterState fromSettings(const std::array<std::int16_t, 9> &types,
                                           const std::array<std::int16_t, 8> &classes, const core::ParamStore &params);
};

// True when the filter lets the object through (kind 25, a frame, always does).
bool PassesDeepSkyFilter(const vur::ChartObject &o, const DeepSkyFilterState &f);

// What the filter window holds when its OK waits for the options dialog's Apply.
struct DeepSkyFilterWindowValues {
    std::array<bool, 9> types{true, true, true, true, true, true, true, true, true};
    std::array<bool, 8> classes{true, true, true, true, true, true, true, true};
    QString sizeMin, sizeMax, magMin, magMax; // as typed, in the user's locale
    bool sizeWithoutIgnored = false;          // option 1 of the "without size" pair
    bool magWithoutIgnored = false;
    bool messierOnly = false;
    bool messierMarks = false;
};

// Commits the window's values into the flags and the settings; returns the new active
// flag. A bound that is empty, not a number or out of range (sizes 0..10,000, magnitudes
// -2..30) is stored unset.
bool CommitDeepSkyFilter(const DeepSkyFilterWindowValues &w, std::array<std::int16_t, 9> &types,
                         std::array<std::int16_t, 8> &classes, core::ParamStore &params);
// After each Apply: a set magnitude bound excludes the automatic (UI text 6285) or the
// manual (6286) deep-sky magnitude limit; returns the UI text to show, 0 for none.
int ResolveDeepSkyMagnitudeConflict(core::ParamStore &params);
// The cleared state of the "*" key: every flag 1, no bound, no manual magnitude limit.
void ClearDeepSkyFilter(std::array<std::int16_t, 9> &types, std::array<std::int16_t, 8> &classes,
                        core::ParamStore &params);

} // namespace qor::chart
