#pragma once
// Positions and magnitudes of the displayed asteroids and comets at the chart instant.
#include "elements/acrepository.h"
#include "vur/vurtypes.h"

#include <QByteArray>

#include <cstdint>

namespace qor::elements {

// What the chart gives for one computation: instant, site, view and theory.
struct ACComputeInputs {
    double julianDay = 0.0; // UT
    vur::ObserverSite site;
    double centreRA = 0.0, centreDE = 0.0, field = 1.0, rotation = 0.0;
    std::int16_t mirror = 0;
    QByteArray theoryPath; // Catalog_path / PlanetaryTheoryFile
    unsigned threads = 0;  // threads sharing the table; 0: one per core
};

struct ACPositionRun {
    bool ran = false;            // false: empty table, nothing touched
    std::int32_t computed = 0;   // records whose computation was attempted (ComputedElementCount)
    std::int32_t failed = 0;     // records without a position (set to -1000)
};

// kind 1 asteroids, 0 comets, 2 both: every record in use, of that kind, with ShowPosition 1
// gets Magnitude, RA, DE, X, Y (settings Solsys_equinox_date, Solsys_topo). The Earth and the
// precession are computed once for the instant. A record whose elements give no orbit gets
// -1000 everywhere and the others go on; UI text 891 (title 573) is shown when showFailure
// is true, naming the failing records not named before in this run (the repository keeps
// them), else left to the caller (drawing code shows it after painting).
// listRows: the element window's row count, for the closing legend.
ACPositionRun UpdateAsteroidCometPositions(ACrepository &repository, const core::ParamStore &params,
                                           core::Messages &messages, const ElementProgress &progress,
                                           std::int16_t kind, const ACComputeInputs &inputs, std::int32_t listRows,
                                           bool showFailure = true);

} // namespace qor::elements
