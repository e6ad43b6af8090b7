#pragma once
// Marks drawn over the chart: the rings of the observation planner's objects and the
// telescope-alignment reference points.
#include "chart/fieldmarkers/fieldmarkerdrawing.h"
#include "chart/layers/layercontext.h"

#include <QImage>
#include <functional>
#include <vector>

namespace qor::chart {

struct PlannerEntryPosition {
    float RightAscension = 0; // radians
    float Declination = 0;
};

// Mark radius in pixels for the drawing's detail level 0..3.
int PlannerMarkRadius(int detailLevel);

// A yellow ring around each planner entry (nothing when `display` is false or the list is
// empty). Marks outside the picture are simply clipped.
void DrawPlannerMarks(const LayerContext &ctx, const std::vector<PlannerEntryPosition> &entries, int detailLevel,
                      bool display);

struct ReferencePoint {
    QString name;
    double ra = 0; // J2000, radians
    double de = 0;
};

// What the reference points are drawn from. The painter itself draws the other overlays
// (Messier tags, observation and pre-pointing tracks) in their order around them.
struct OverlayInputs {
    std::vector<ReferencePoint> referenceStars;
    // Mercury, Venus, Mars, Jupiter, Saturn and the Moon with their names (UI texts 386-390,
    // 394), added to the all-sky reference list when the solar system is shown.
    std::vector<ReferencePoint> bodies;
    LabelFont font;                 // Font_objects_name and size (never bold nor italic here)
    std::int16_t refStarType = 0;   // Thc_ref_star_type
    std::int16_t solsysDisplay = 1; // Solsys_display
    std::int16_t mapField = 0;      // Map_field
    AltitudeFunction altitudeDeg;
};

// The reference points alone (with the planets and the Moon for the all-sky list); nothing
// when the reference list is empty.
void DrawReferencePoints(const LayerContext &ctx, const OverlayInputs &in);

} // namespace qor::chart
