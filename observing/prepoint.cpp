/*
 * Works out which J2000 sky positions pass through one fixed horizontal direction in the minutes
 * before a target instant, then draws them and follows the current one. ComputePrepointTrack turns
 * the target into an azimuth and altitude, evaluates precession-nutation at a few nodes, and
 * converts the pointing back to the sky for each minute. It must run first: DrawPrepointTrack
 * reads the stored points, and UpdatePrepointCurrentTarget reuses the stored pointing and nodes
 * for the present instant. Chart-plane positions belong to the view given to the computation, so a
 * changed view needs a new computation.
 */
#include "observing/prepoint.h"

#include "core/anglehelpers.h"
#include "core/numbertext.h"
#include "vur/vur.h"

#include <erfa.h>

#include <algorithm>
#include <cmath>

namespace qor::observing {

using core::IntKey;

namespace {

// One minute in days, the unit of every Julian day difference here.
constexpr double kMinute = 1.0 / 1440.0;
// Longest stretch of track between two precession-nutation evaluations, days.
constexpr double kNodeSpacing = 2.0 / 24.0;

// Brings an angle into -π..π. Sidereal angles near the 0/2π seam need it: 0.001 - 6.282 gives
// -6.281, which becomes about 0.002, the true small difference.
double wrapPi(double a)
{
    a = std::remainder(a, 2.0 * M_PI);
    return a;
}

// The matrix has to be filled before the sidereal time is taken, because SideralTime2 reads it.
// Longitude 0 gives the Greenwich value, so the node serves any site.
PrepointNode makeNode(double jd)
{
    PrepointNode n;
    n.jd = jd;
    vur::PrecessionMatrix(jd, n.m);
    const double gast = vur::SideralTime2(jd, 0.0, n.m);
    n.eo = wrapPi(eraEra00(jd, 0.0) - gast);
    return n;
}

// Matrix and equation of the origins at jd, linear between the two nodes around it.
void interpolate(const std::vector<PrepointNode> &nodes, double jd, double m[3][3], double &eo)
{
    // Stops at the last pair of nodes at the latest, so an instant outside the range is
    // extrapolated from the nearest pair instead of reading past the end. The list must hold at
    // least one node.
    std::size_t i = 0;
    while (i + 2 < nodes.size() && jd > nodes[i + 1].jd)
        ++i;
    const PrepointNode &a = nodes[i];
    const PrepointNode &b = nodes.size() > 1 ? nodes[i + 1] : nodes[i];
    const double span = b.jd - a.jd;
    // Two nodes at the same instant, as a one-point track has, would divide by zero; the first
    // node is then used as it is.
    const double f = span != 0.0 ? (jd - a.jd) / span : 0.0;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m[r][c] = a.m[r][c] + f * (b.m[r][c] - a.m[r][c]);
    // The difference is wrapped so that the interpolation takes the short way round if the two
    // values lie on either side of a full turn.
    eo = a.eo + f * wrapPi(b.eo - a.eo);
}

// Only ratios of the components enter, so the vector need not have unit length. That matters
// because a matrix interpolated element by element is not exactly a rotation. Right ascension
// comes out in 0..2π.
void toSpherical(const double v[3], double &ra, double &de)
{
    ra = std::atan2(v[1], v[0]);
    if (ra < 0)
        ra += 2.0 * M_PI;
    de = std::atan2(v[2], std::hypot(v[0], v[1]));
}

// Date → J2000 with the transpose of the J2000 → date matrix.
void dateToJ2000(const double m[3][3], double ra, double de, double &raOut, double &deOut)
{
    const double v[3] = {std::cos(de) * std::cos(ra), std::cos(de) * std::sin(ra), std::sin(de)};
    double w[3];
    // Summing over the first index of m applies the transpose, which for a rotation is its
    // inverse.
    for (int c = 0; c < 3; ++c)
        w[c] = m[0][c] * v[0] + m[1][c] * v[1] + m[2][c] * v[2];
    toSpherical(w, raOut, deOut);
}

// Since eo is ERA - GAST, ERA - eo gives back Greenwich sidereal time. Longitude is subtracted, so
// it counts positive towards the west. fmod keeps the sign of its argument, hence the correction
// of negative results.
double localSiderealTime(double jd, double eo, const vur::ObserverSite &site)
{
    double lst = std::fmod(eraEra00(jd, 0.0) - eo - site.Longitude, 2.0 * M_PI);
    if (lst < 0)
        lst += 2.0 * M_PI;
    return lst;
}

QString two(int v) { return core::ZeroPadded(v, 2); }

// ra and de are copies: refraction shifts them for the drawing only, and the caller's J2000
// position stays unrefracted.
void planeOf(const PrepointProjection &v, double ra, double de, float &x, float &y)
{
    double px = 0, py = 0;
    v.refraction.refract(ra, de);
    vur::Equa2XY(ra, de, v.centreRA, v.centreDE, v.field, v.rotation, v.mirror, px, py);
    x = float(px);
    y = float(py);
}

} // namespace

// Values are copied without range tests; ComputePrepointTrack checks the right ascension, the
// declination and the duration.
PrepointSettings PrepointSettings::fromStore(const core::ParamStore &p)
{
    PrepointSettings s;
    s.raH = p.get(IntKey::Prepoint_target_ra_h);
    s.raM = p.get(IntKey::Prepoint_target_ra_m);
    s.raS = p.get(IntKey::Prepoint_target_ra_s);
    s.deD = p.get(IntKey::Prepoint_target_de_d);
    s.deM = p.get(IntKey::Prepoint_target_de_m);
    s.deS = p.get(IntKey::Prepoint_target_de_s);
    s.deNegZero = p.get(IntKey::Prepoint_target_de_neg_zero);
    s.day = p.get(IntKey::Prepoint_target_date_day);
    s.month = p.get(IntKey::Prepoint_target_date_month);
    s.year = p.get(IntKey::Prepoint_target_date_year);
    s.hour = p.get(IntKey::Prepoint_target_time_h);
    s.minute = p.get(IntKey::Prepoint_target_time_m);
    s.second = p.get(IntKey::Prepoint_target_time_s);
    s.durationH = p.get(IntKey::Prepoint_duration_h);
    s.durationM = p.get(IntKey::Prepoint_duration_m);
    s.timeDisplayLocal = p.get(IntKey::Time_display_local_time);
    s.dateFormat = p.get(IntKey::Date_format);
    return s;
}

// Clearing the seconds of the right minute keeps point 2 at least 30 s before the target. For
// 12:34:45 it is 12:34:00, 45 s earlier; for 12:34:20 that would be too close, so a minute is
// taken off first, giving 12:33:00. A target on a whole minute simply goes back one minute.
double PrepointStartInstant(double jdTarget, int seconds)
{
    if (seconds == 0)
        return jdTarget - kMinute;
    vur::DateRecord d;
    vur::JulianDay2Date(seconds < 30 ? jdTarget - kMinute : jdTarget, 1, d);
    d.Second = 0.0;
    return vur::Date2JulianDay(d);
}

// Results are built in local variables and moved into the state at the end, so every early return
// leaves the previous track intact.
bool ComputePrepointTrack(const PrepointSettings &s, const vur::ObserverSite &site, const PrepointProjection &view,
                          const QString &localWord, const QString &utWord, PrepointState &state)
{
    // The seconds factor is the decimal 0.004166667 degrees, as the settings were always read.
    const double ra = vur::D2R(s.raH * 15.0 + s.raM * 0.25 + s.raS * 0.004166667);
    // The limit is 2π rounded slightly up, so exactly 24 h still passes. The -1000 defaults of an
    // unset target give a negative angle and are refused here.
    if (ra < 0.0 || ra > 6.28318530718)
        return false;
    // Minutes and seconds take the sign of the degrees: -5 and 30 give -5.5. An integer cannot
    // hold minus zero, so a declination such as -0° 30' arrives as 0 and 30 with deNegZero at 1
    // and is negated below.
    double deDeg = s.deD < 0 ? s.deD - s.deM / 60.0 - s.deS / 3600.0 : s.deD + s.deM / 60.0 + s.deS / 3600.0;
    double de = vur::D2R(deDeg);
    if (s.deNegZero == 1)
        de = -de;
    if (de < -1.570796326795 || de > 1.570796326795)
        return false;
    // One point per minute of duration, the target included: 1 h 30 min gives 90 points, the
    // target and 89 whole minutes.
    const int n = s.durationH * 60 + s.durationM;
    if (n < 1)
        return false;

    vur::DateRecord target;
    target.Day = s.day;
    target.Month = s.month;
    target.Year = s.year;
    target.Hour = s.hour;
    target.Minute = s.minute;
    target.Second = s.second;
    const double jdTarget = vur::Date2JulianDay(target);
    const double start = PrepointStartInstant(jdTarget, s.second);
    // The instant of the last point: point index i lies i - 1 minutes before start, and the
    // highest index is n - 1.
    const double earliest = n >= 2 ? start - (n - 2) * kMinute : jdTarget;

    // Nodes from the earliest instant to the target, evenly spaced, at most kNodeSpacing apart.
    std::vector<PrepointNode> nodes;
    const double span = jdTarget - earliest;
    // A 5 h track to a whole minute spans 299 minutes, 2.49 node spacings, so it gets 3 intervals
    // and 4 nodes. At least one interval is kept, even for a zero span.
    const int intervals = std::max(1, int(std::ceil(span / kNodeSpacing)));
    nodes.reserve(std::size_t(intervals) + 1);
    // The last node takes jdTarget itself, not a computed sum, so that nodes.back() below belongs
    // to exactly the target instant.
    for (int k = 0; k <= intervals; ++k)
        nodes.push_back(makeNode(k == intervals ? jdTarget : earliest + span * k / intervals));

    // The fixed pointing: the target of date at the target instant, with the library's
    // own precession and sidereal time at that instant.
    double raDate = 0, deDate = 0;
    vur::Precession(jdTarget, 0, ra, de, raDate, deDate);
    // The end node holds the target instant's precession-nutation matrix: its sidereal time
    // comes from that matrix instead of a second nutation series (identical result).
    const double lstTarget = vur::SideralTime2(jdTarget, site.Longitude, nodes.back().m);
    double az = 0, alt = 0;
    vur::Equa2Horiz(0, raDate, deDate, lstTarget, site, az, alt);

    std::vector<PrepointPoint> points(static_cast<std::size_t>(n));
    {
        // The target keeps its given coordinates instead of going through the pointing and back.
        // Its minute flags stay 0, since PrepointMarkLevel treats it separately.
        PrepointPoint &p = points[0];
        p.RA = ra;
        p.Dec = de;
        p.JD = jdTarget;
        vur::DateRecord shown = target;
        QString word = utWord;
        if (s.timeDisplayLocal == 1) {
            vur::Legal2UT(shown, target, site.TimeZone, 0, 1);
            word = localWord;
        }
        // Halves to even, then 60 carried into the minute, the hour and the date.
        shown.Second = std::nearbyint(shown.Second);
        shown = core::RoundDateTimeSeconds(shown, 0);
        p.Label = core::FormatDate(shown.Day, shown.Month, shown.Year, s.dateFormat) + QLatin1Char(' ') +
                  two(shown.Hour) + QLatin1Char(':') + two(shown.Minute) + QLatin1Char(':') +
                  two(int(shown.Second)) + QLatin1Char(' ') + word;
        planeOf(view, p.RA, p.Dec, p.X, p.Y);
    }
    // Each step goes one minute further back, so Points runs from latest to earliest while Nodes
    // runs the other way.
    for (int i = 1; i < n; ++i) {
        PrepointPoint &p = points[std::size_t(i)];
        const double jd = start - (i - 1) * kMinute;
        vur::DateRecord ut;
        vur::JulianDay2Date(jd, 1, ut);
        double m[3][3];
        double eo = 0;
        interpolate(nodes, jd, m, eo);
        double r = 0, d = 0;
        // Azimuth and altitude stay fixed while sidereal time changes, which is what makes the
        // positions move across the sky. The result is of date and still needs the matrix to reach
        // J2000.
        vur::Horiz2Equa(az, alt, localSiderealTime(jd, eo, site), site, r, d);
        dateToJ2000(m, r, d, p.RA, p.Dec);
        p.JD = jd;
        vur::DateRecord shown = ut;
        if (s.timeDisplayLocal == 1)
            vur::Legal2UT(shown, ut, site.TimeZone, 0, 1);
        p.Label = two(shown.Hour) + QLatin1Char(':') + two(shown.Minute);
        planeOf(view, p.RA, p.Dec, p.X, p.Y);
        // The flags follow the UT minute even when labels show legal time: with an offset of 5 h
        // 45 min, a half-hour mark at 12:30 UT is labelled 18:15.
        p.IsFiveMinute = ut.Minute % 5 == 0 ? -1 : 0;
        p.IsTenMinute = ut.Minute % 10 == 0 ? -1 : 0;
        p.IsHalfHour = ut.Minute % 30 == 0 ? -1 : 0;
    }
    state.PointingAzimuth = az;
    state.PointingAltitude = alt;
    state.PointCount = std::int16_t(n);
    state.Points = std::move(points);
    state.Nodes = std::move(nodes);
    return true;
}

// Wider fields get sparser marks, and both sides must exceed a limit. A field of 30° by 25° marks
// every ten minutes; 30° by 15° fails the 20° test on its height and marks every five.
int PrepointMarkLevel(const PrepointPoint &p, bool isTarget, float fieldWidth, float fieldHeight)
{
    if (isTarget)
        return 1;
    const float deg60 = float(M_PI / 3.0), deg20 = float(M_PI / 9.0), deg6 = float(6.0 * M_PI / 180.0);
    if (fieldWidth > deg60 && fieldHeight > deg60)
        return p.IsHalfHour ? 2 : 0;
    if (fieldWidth > deg20 && fieldHeight > deg20)
        return p.IsTenMinute ? 2 : 0;
    if (fieldWidth > deg6 && fieldHeight > deg6)
        return p.IsFiveMinute ? 2 : 0;
    // In small fields every minute is marked. The coarsest flag is tested first because a
    // half-hour minute also carries the ten- and five-minute flags.
    return p.IsHalfHour ? 4 : p.IsTenMinute ? 3 : p.IsFiveMinute ? 2 : 1;
}

// For dx = 10, a dy of 20 is Steep, 5 is Level, 10 is Falling and -10 is Rising. The test for dx =
// 0 comes first to avoid the division, and also puts a zero-length segment in Steep.
SegmentClass ClassifySegment(float dx, float dy)
{
    if (dx == 0.0f || std::fabs(dy) / std::fabs(dx) >= 2.0f)
        return SegmentClass::Steep;
    if (std::fabs(dy) / std::fabs(dx) <= 0.5f)
        return SegmentClass::Level;
    return (dx > 0) == (dy > 0) ? SegmentClass::Falling : SegmentClass::Rising;
}

SegmentClass WinningClass(const int counts[4])
{
    int best = 0;
    // The strict comparison lets the earlier class win a tie: counts 3, 3, 1, 0 give Steep. So do
    // four zeros, when no segment was drawn.
    for (int c = 1; c < 4; ++c)
        if (counts[c] > counts[best])
            best = c;
    return SegmentClass(best);
}

SegmentClass DrawPrepointTrack(const chart::LayerContext &ctx, const PrepointState &state,
                               const PrepointDrawOptions &options)
{
    const int n = std::min<int>(state.PointCount, int(state.Points.size()));
    if (n < 1)
        return SegmentClass::Steep;
    chart::ChartSurface &s = ctx.surface;
    const chart::ChartView &v = ctx.view;
    QRgb lineColour = ctx.colours[40], textColour = ctx.colours[41], discColour = ctx.colours[42];
    // On paper the chart colours survive only with colour printing and no automatic colours; the
    // other cases replace them with greys or black.
    if (ctx.paper) {
        const QRgb light = qRgb(192, 192, 192), grey = qRgb(128, 128, 128), black = qRgb(0, 0, 0);
        if (ctx.paper->colourPrinting) {
            if (ctx.paper->autoColour) {
                lineColour = light;
                textColour = discColour = grey;
            }
        } else if (ctx.paper->maxContrast) {
            lineColour = textColour = discColour = black;
        } else {
            lineColour = light;
            textColour = discColour = grey;
        }
    }
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setFillStyle(chart::FillStyle::Solid);
    s.setFillColour(discColour);
    s.setForeColour(textColour);
    s.setFont(options.fontName, options.fontSize, options.bold, options.italic);

    auto onChart = [&v](const PrepointPoint &p) { return std::fabs(p.X) <= v.AspectX && std::fabs(p.Y) <= v.AspectY; };
    int counts[4] = {0, 0, 0, 0};
    bool havePrevious = false;
    float px = 0, py = 0;
    // The lines need a first pass of their own: the label direction depends on the class counts of
    // the whole track, and discs drawn later lie on top of the line.
    for (int i = 0; i < n; ++i) {
        const PrepointPoint &p = state.Points[std::size_t(i)];
        if (!onChart(p)) {
            // Forgetting the previous point breaks the line where the track leaves the chart, so
            // no segment joins two parts across the gap.
            havePrevious = false;
            continue;
        }
        const float x = v.pictureX(p.X), y = v.pictureY(p.Y);
        if (havePrevious) {
            s.line(px, py, x, y, lineColour);
            ++counts[int(ClassifySegment(x - px, y - py))];
        }
        px = x;
        py = y;
        havePrevious = true;
    }

    const SegmentClass winner = WinningClass(counts);
    const float th = s.textHeight();
    const float tw = s.textWidth(state.Points[0].Label);
    // Ticks and labels are led away from the track: to the right of a steep one, upwards from a
    // level one, up and right from a falling one, down and right from a rising one. These initial
    // values are the steep case.
    float dirX = 1, dirY = 0, yOffset = -th / 2, targetX = 0, targetY = -th / 2;
    // The target's label, with its date, is much longer than the others, so it is moved left by
    // its full width when point 2 has an X equal to or greater than the target's.
    const float levelX = n >= 2 && state.Points[1].X >= state.Points[0].X ? -tw : 0.0f;
    switch (winner) {
    case SegmentClass::Steep:
        break;
    case SegmentClass::Level:
        dirX = 0;
        dirY = -1;
        yOffset = -th;
        targetX = levelX;
        targetY = -th;
        break;
    case SegmentClass::Falling:
        dirY = -1;
        targetX = levelX;
        break;
    case SegmentClass::Rising:
        dirY = 1;
        targetX = levelX;
        targetY = 0;
        break;
    }

    const float tx = s.twipsPerPixelX(), ty = s.twipsPerPixelY();
    for (int i = 0; i < n; ++i) {
        const PrepointPoint &p = state.Points[std::size_t(i)];
        if (!onChart(p))
            continue;
        const int level = PrepointMarkLevel(p, i == 0, v.FieldWidth, v.FieldHeight);
        if (level <= 0 && !options.allMinuteMarks)
            continue;
        const float x = v.pictureX(p.X), y = v.pictureY(p.Y);
        // An unmarked minute gets a one-pixel disc with neither tick nor label.
        if (level <= 0) {
            s.circle(x, y, tx, discColour);
            continue;
        }
        s.line(x, y, x + dirX * 15 * tx, y + dirY * 15 * ty, lineColour);
        // The text starts one pixel beyond the end of the 15-pixel tick. The target has its own
        // offsets because of its longer label.
        s.setCurrentPosition(x + dirX * 16 * tx + (i == 0 ? targetX : 0.0f),
                             y + dirY * 16 * ty + (i == 0 ? targetY : yOffset));
        s.print(p.Label);
        s.circle(x, y, level * tx, discColour);
    }
    return winner;
}

// Meant for repeated calls: the last picture position is kept in the state, so an unchanged
// position causes no repainting.
void UpdatePrepointCurrentTarget(PrepointState &state, const PrepointTargetInputs &in, std::int16_t markerShown,
                                 const std::function<void(std::int16_t mode, float x, float y)> &drawMarker)
{
    const int n = std::min<int>(state.PointCount, int(state.Points.size()));
    if (n < 1 || state.Nodes.empty())
        return;
    const double now = vur::Date2JulianDay(in.instant.Date);
    auto takeAway = [&] {
        if (markerShown == -1 && drawMarker)
            drawMarker(-1, -1000.0f, -1000.0f);
    };
    // The last point holds the earliest instant and Points[0] the latest, hence the order of the
    // comparison.
    if (!(state.Points[std::size_t(n - 1)].JD <= now && now <= state.Points[0].JD)) {
        takeAway();
        return;
    }
    double r = 0, d = 0;
    vur::Horiz2Equa(state.PointingAzimuth, state.PointingAltitude, in.instant.SiderealTime, in.site, r, d);
    double m[3][3];
    double eo = 0;
    interpolate(state.Nodes, now, m, eo);
    double ra = 0, de = 0;
    dateToJ2000(m, r, d, ra, de);
    float X = 0, Y = 0;
    planeOf(in.projection, ra, de, X, Y);
    if (!(std::fabs(X) <= in.view.AspectX && std::fabs(Y) <= in.view.AspectY)) {
        takeAway();
        // Resetting to -1000 makes the marker count as moved when it comes back on the chart, even
        // to the same place.
        state.TargetLastX = state.TargetLastY = -1000.0f;
        return;
    }
    const float x = in.view.pictureX(X), y = in.view.pictureY(Y);
    if (x == state.TargetLastX && y == state.TargetLastY)
        return;
    if (x >= 0 && x <= in.pictureWidth && y >= 0 && y <= in.pictureHeight) {
        if (drawMarker)
            drawMarker(0, x, y);
    } else {
        takeAway();
    }
    // Stored for positions outside the picture too, so a marker that stays at the same place there
    // is not taken away again on each call.
    state.TargetLastX = x;
    state.TargetLastY = y;
}

} // namespace qor::observing
