#pragma once
// The tracks of the observation list on a horizon chart: for each planned observation the
// sky positions the object passes through, one a minute from its start to the end of its
// duration, seen from the site and placed on the chart of the chart's instant (the horizon
// position at start + t turned back into the J2000 position that stands there at the chart's
// instant).
#include "obslist/observationlist.h"

#include <vector>

namespace qor::obslist {

struct TrackPoint {
    double ra = 0, de = 0; // J2000 of the chart's instant, radians
    bool above = false;     // altitude above 0 at start + t
};

struct ItemTrack {
    int number = 0;          // list number (1-based)
    std::int32_t start = 0;  // StartTime, for the link rule
    std::vector<TrackPoint> points;
};

// Items without a computed start, without a start time or without a duration give no track
// (an empty points list breaks the grey link). One precession per item and one per call;
// four library-free rotations per point otherwise.
std::vector<ItemTrack> ComputeObservationTracks(const ObservationList &list, const vur::ObserverSite &site,
                                                double chartSiderealTime, double chartJulianDay);

} // namespace qor::obslist
