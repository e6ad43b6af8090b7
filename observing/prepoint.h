#pragma once
// The pre-pointing track of an undriven telescope: the horizontal position (the fixed
// pointing) that the target occupies at the target instant, and the J2000 sky positions that
// this fixed pointing looks at minute by minute before that instant, with their labels and
// minute marks; its drawing on the chart or a printed page, and the marker of the position
// looked at now.
#include "chart/layers/layercontext.h"
#include "core/settings/paramstore.h"
#include "vur/refraction.h"
#include "vur/vurtypes.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qor::observing {

struct PrepointPoint {
    double RA = 0;  // J2000, radians
    double Dec = 0; // J2000, radians
    float X = 0;    // chart plane (Equa2XY for the view of the computation)
    float Y = 0;
    double JD = 0;  // UT Julian day of the point's instant
    QString Label;  // point 1: date, time and time-scale word; others: hh:mm
    std::int16_t IsFiveMinute = 0; // -1 when the UT minute is divisible by 5
    std::int16_t IsTenMinute = 0;
    std::int16_t IsHalfHour = 0;
};

// The Prepoint_ settings that define a track (16-bit settings, UT date and time).
struct PrepointSettings {
    std::int16_t raH = -1000, raM = -1000, raS = -1000;
    std::int16_t deD = -1000, deM = -1000, deS = -1000;
    std::int16_t deNegZero = 0;
    std::int16_t day = 1, month = 1, year = 2009;
    std::int16_t hour = 0, minute = 0, second = 0;
    std::int16_t durationH = 1, durationM = 0;
    std::int16_t timeDisplayLocal = 0; // Time_display_local_time: labels in legal time
    std::int16_t dateFormat = 0;       // Date_format

    static PrepointSettings fromStore(const core::ParamStore &p);
};

// The projection of the view the chart-plane positions are computed for.
struct PrepointProjection {
    double centreRA = 0, centreDE = 0; // J2000, radians
    double field = 1;                  // larger field side, radians
    double rotation = 0;               // radians
    std::int16_t mirror = 0;           // mirror bits of Equa2XY
    vur::SkyRefraction refraction;     // the chart's: places raised as its stars are
};

// Precession-nutation matrix (J2000 → true equator and equinox of date) and the equation of
// the origins (ERA − GAST, radians) at one instant of the track.
struct PrepointNode {
    double jd = 0;
    double m[3][3] = {};
    double eo = 0;
};

struct PrepointState {
    double PointingAzimuth = 0;  // radians, from the north through the east
    double PointingAltitude = 0; // radians
    std::int16_t PointCount = 0;
    std::vector<PrepointPoint> Points; // Points[0] is point 1, the target itself
    float TargetLastX = -1000.0f;      // picture position of the last current-time target
    float TargetLastY = -1000.0f;
    std::vector<PrepointNode> Nodes; // ascending JD, covering the track's span
};

// Computes the fixed pointing and the track: point 1 the target at the target instant,
// points 2..N whole UT minutes going back from the latest minute at least 30 s before it.
// `localWord` and `utWord` are the time-scale words of point 1's label (UI texts 6500 and
// 6501). Returns false, leaving `state` untouched, for a right ascension outside 0..2π, a
// declination beyond ±π/2 or a duration under one minute.
//
// Precession, nutation and the equation of the equinoxes (IAU 2006/2000A, as the library's
// Precession and SideralTime) are evaluated at nodes at most two hours apart along the track
// and interpolated linearly between them: the largest short-period nutation term (13.66 d,
// 0.23") leaves below 0.1 mas over two hours, where a fresh evaluation per point costs some
// 30 µs. Sidereal time keeps the Earth rotation angle of each point exactly.
bool ComputePrepointTrack(const PrepointSettings &s, const vur::ObserverSite &site, const PrepointProjection &view,
                          const QString &localWord, const QString &utWord, PrepointState &state);

// Mark level of a point for the view's field (radians): 0 unmarked, 1..4 the disc radius in
// pixels of a labelled mark. Point 1 (index 0) is always 1.
int PrepointMarkLevel(const PrepointPoint &p, bool isTarget, float fieldWidth, float fieldHeight);

enum class SegmentClass { Steep = 0, Level = 1, Falling = 2, Rising = 3 };
// Class of a drawn segment from its screen differences (y down).
SegmentClass ClassifySegment(float dx, float dy);
// The winning class of the counts (steep, level, falling, rising); ties go in that order.
SegmentClass WinningClass(const int counts[4]);

struct PrepointDrawOptions {
    bool allMinuteMarks = false; // Prepoint_display_all_minute_marks
    QString fontName = QStringLiteral("Arial");
    float fontSize = 8.0f;
    bool bold = true;
    bool italic = false;
};

// Draws the track on the surface of `ctx` (the chart picture, or a printed page when
// ctx.paper is set: grey or black as the paper's colour rules say, colours 40-42 else).
// Returns the winning segment class (for tests).
SegmentClass DrawPrepointTrack(const chart::LayerContext &ctx, const PrepointState &state,
                               const PrepointDrawOptions &options);

// Where the fixed pointing looks at the chart instant, as the marker needs it.
struct PrepointTargetInputs {
    vur::ChartInstant instant; // UT date and local sidereal time
    vur::ObserverSite site;
    PrepointProjection projection;
    chart::ChartView view;    // aspect, scale and screen centre of the chart picture
    float pictureWidth = 0;   // picMap, twips
    float pictureHeight = 0;
};

// The one-second update of the current-time target: moves the marker through `drawMarker`
// (mode 0 paint at x, y; -1 take away) as the chart instant walks along the track.
void UpdatePrepointCurrentTarget(PrepointState &state, const PrepointTargetInputs &in, std::int16_t markerShown,
                                 const std::function<void(std::int16_t mode, float x, float y)> &drawMarker);

// The track's start instant (point 2) for a target Julian day with whole seconds `seconds`.
double PrepointStartInstant(double jdTarget, int seconds);

} // namespace qor::observing
