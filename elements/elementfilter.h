#pragma once
// The element filter: which records of a kind the element window lists. Each kind has its own
// settings (a text in the name, an asteroid-number range, an eccentricity range, an absolute
// or apparent magnitude range); UpdateFilter sets the records' FilteredOut flags from them.
#include "elements/acrepository.h"

#include <QString>

#include <cstdint>

namespace qor::elements {

// One kind's filter settings, as stored (Ac_filter_a_* for asteroids, Ac_filter_c_* for comets).
struct ElementFilterSettings {
    bool onName = false, nameCase = false, onNumber = false, onEccentricity = false, onMagnitude = false;
    bool absoluteMagnitude = true;
    QString name;
    std::int32_t number1 = 1, number2 = 100;
    double eccentricity1 = 0.0, eccentricity2 = 1.0;
    float magnitude1 = 0.0F, magnitude2 = 15.0F;

    // kind 1 asteroids, 0 comets (comets have no number test).
    static ElementFilterSettings read(const core::ParamStore &params, std::int16_t kind);
    void write(core::ParamStore &params, std::int16_t kind) const;
    bool operator==(const ElementFilterSettings &) const = default;
    // Any test of the kind switched on (even a name test with an empty text).
    bool anyOn() const { return onName || onNumber || onEccentricity || onMagnitude; }
};

struct FilterRun {
    bool anyTestRan = false;
    std::int32_t filteredOut = 0; // records of the kind that some test rejected
};

// Clears then sets FilteredOut of every record whose asteroid flag equals kind (in use or not):
// a record is out when any active test rejects it (name: substring, case as set; ranges
// inclusive; an apparent magnitude of -1000, not computed, fails any range above -1000).
// Sets IndexLed (2 some record out, 3 a test ran, 4 none ran), IsAsteroidFilterSet and
// IsCometFilterSet. With autoDisplay true, Ac_filter_auto_pos 1 and some record out, every
// in-use record of the kind shows its position exactly when it passed. The window shows its
// legends 588/589 around the call.
FilterRun UpdateFilter(ACrepository &repository, const core::ParamStore &params, std::int16_t kind, bool autoDisplay);

} // namespace qor::elements
