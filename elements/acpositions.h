#pragma once
// Positions and magnitudes of the displayed asteroids and comets at the chart instant.
#include "elements/acrepository.h"
#include "vur/refraction.h"
#include "vur/vurtypes.h"

#include <QByteArray>

#include <cstdint>
#include <unordered_set>
#include <vector>

namespace qor::elements {

// What the chart gives for one computation: instant, site, view and theory.
struct ACComputeInputs {
    double julianDay = 0.0; // UT
    vur::ObserverSite site;
    double centreRA = 0.0, centreDE = 0.0, field = 1.0, rotation = 0.0;
    std::int16_t mirror = 0;
    // The refraction of the chart the places are drawn on (ChartEngine::drawnRefraction): the
    // records' X and Y are where that chart shows them.
    vur::SkyRefraction refraction;
    QByteArray theoryPath; // Catalog_path / PlanetaryTheoryFile
    unsigned threads = 0;  // threads sharing the table; 0: one per core
};

struct ACPositionRun {
    bool ran = false;            // false: empty table, nothing touched
    std::int32_t computed = 0;   // records whose computation was attempted (ComputedElementCount)
    std::int32_t failed = 0;     // records without a position (set to -1000)
    std::vector<std::int32_t> failedRecords; // their table indexes, in table order
};

// The records whose position cannot be computed, each named once per run of the program: the
// chart computes positions at every refresh, and a damaged record would otherwise open the
// same box every time. A record is known by its kind and its 48 name bytes.
class PositionFailureReport {
public:
    // Shows UI text 891 (title 573) followed by the names of the failed records not named
    // before (the first five, then their count); nothing when every one was named already.
    // Returns true when a box was shown.
    bool report(const core::OrbitalElementTable &table, const std::vector<std::int32_t> &failed,
                core::Messages &messages);

private:
    std::unordered_set<std::uint64_t> m_named;
};

// kind 1 asteroids, 0 comets, 2 both: every record in use, of that kind, with ShowPosition 1
// gets Magnitude, RA, DE, X, Y (settings Solsys_equinox_date, Solsys_topo). The Earth and the
// precession are computed once for the instant. A record whose elements give no orbit gets
// -1000 everywhere and the others go on; the failed records are named through `failures` (once
// per program run when the caller keeps one report), or in a box of this run alone when it is
// null.
// listRows: the element window's row count, for the closing legend.
ACPositionRun UpdateAsteroidCometPositions(ACrepository &repository, const core::ParamStore &params,
                                           core::Messages &messages, const ElementProgress &progress,
                                           std::int16_t kind, const ACComputeInputs &inputs, std::int32_t listRows,
                                           PositionFailureReport *failures = nullptr);

} // namespace qor::elements
