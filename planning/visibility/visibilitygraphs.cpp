/*
 * Paints two altitude graphs on a drawing surface: the course of one night from local noon to
 * local noon, and one point per night over three, six or twelve months. Both share a vertical
 * scale from +90 degrees at the top to -90 at the bottom, with the horizon at half height.
 * Painting order matters: background and grid come first, then curves, then labels whose filled
 * boxes cover what lies beneath them. Each drawing also returns a result that tells the caller
 * which bodies were shown and where marks or month starts were placed.
 */
#include "planning/visibility/visibilitygraphs.h"

#include "planning/visibility/nightsky.h"
#include "planning/visibility/visibilitytext.h"
#include "vur/nighttimes.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <cmath>
#include <map>

namespace qor::planning {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kTargetColour = 0xFFFF6464u; // 255, 100, 100

// Without a text source each label is an empty string, and the drawing goes on.
QString text(const VisibilityGraphInput &in, int n) { return in.texts ? in.texts(n) : QString(); }

// The frame and the altitude grid shared by both graphs.
void drawFrame(chart::DrawSurface &s, float W, float H)
{
    s.setFillStyle(chart::FillStyle::Transparent);
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setDrawWidth(1);
    s.filledBox(0, 0, W, H, kBlack);
    // The half below the horizon is dark grey; the upper half stays black until a sky band or
    // curves are drawn over it.
    s.filledBox(0, H / 2, W, H, qRgb(32, 32, 32));
}

void drawAltitudeGrid(chart::DrawSurface &s, float W, float H, const VisibilityGraphOptions &o)
{
    s.setDrawStyle(chart::DrawStyle::Dot);
    // Eighteen steps of 10 degrees cover the full height. Step 9 is the horizon and gets no line;
    // steps 3, 6, 12 and 15 are +60, +30, -30 and -60 degrees.
    for (int e = 1; e <= 17; ++e) {
        if (e == 9)
            continue;
        const float y = e * H / 18;
        const bool main = e == 3 || e == 6 || e == 12 || e == 15;
        if (main && o.mainAlt)
            s.line(0, y, W, y, qRgb(128, 128, 128));
        else if (o.secondaryAlt)
            s.line(0, y, W, y, qRgb(64, 64, 64));
    }
    s.setDrawStyle(chart::DrawStyle::Solid);
    if (!o.mainAlt)
        return;
    s.setFont(QStringLiteral("Arial"), 7, false, false);
    s.setForeColour(qRgb(255, 255, 100));
    const int values[] = {60, 30, 0, -30, -60};
    // Labels stand every 30 degrees, so i = 1 is 60 degrees at H / 6, the same height as grid step
    // 3. The horizon, i = 3, is left out.
    for (int i : {1, 2, 4, 5}) {
        const QString label = QString::number(values[i - 1]) + u'°';
        const float y = i * H / 6, tw = s.textWidth(label), th = s.textHeight();
        s.filledBox(25, y - th / 2, tw + 100, y + th / 2 - 25, kBlack);
        s.setCurrentPosition(75, y - th / 2);
        s.print(label);
    }
}

// Altitude in radians to a height on the graph: 90 degrees gives 0, 30 degrees gives H / 3, the
// horizon H / 2 and -90 degrees H.
float yOf(double altitude, float H) { return float((90.0 - float(altitude * 180.0 / kPi)) * H / 180.0); }

// An ephemeris that keeps what it computed: the graph over months asks the same days again
// for the Sun's night and the bodies.
BodyEphemeris memoised(const BodyEphemeris &e, std::shared_ptr<std::map<double, BodyArrays>> memo)
{
    // The returned function is never null, even around a null ephemeris, so it can be called
    // without a test; it then simply returns false. Its copies share one memo.
    return [e, memo](double jd, BodyArrays &out) {
        // The key is the exact double. That works for the searches because they ask for places at
        // 0 h UT, values that repeat bit for bit: the windows of two successive nights have three
        // of their four days in common. Failures are not stored and would be tried again.
        const auto it = memo->find(jd);
        if (it != memo->end()) {
            out = it->second;
            return true;
        }
        if (!e || !e(jd, out))
            return false;
        (*memo)[jd] = out;
        return true;
    };
}

} // namespace

std::array<QRgb, 10> VisibilityBodyColours()
{
    // Indexed by body number, Sun 0 to Moon 9; the legend and the curves both read this table, so
    // a name always matches its line.
    return {qRgb(255, 255, 0), qRgb(160, 160, 160), qRgb(0, 160, 0),   qRgb(255, 128, 0),   qRgb(180, 0, 0),
            qRgb(255, 51, 153), qRgb(0, 255, 0),    qRgb(0, 255, 255), qRgb(80, 80, 80),    qRgb(200, 200, 200)};
}

void DrawVisibilityTitle(chart::DrawSurface &s, const QString &title, QRgb colour, float left, bool expand)
{
    if (title.isEmpty())
        return;
    const float H = s.height();
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setFont(QStringLiteral("Arial"), expand ? 8 : 7, false, false);
    const float tw = s.textWidth(title), th = s.textHeight();
    // The black box wipes the curves behind the title; the text then sits 50 twips inside its left
    // edge.
    s.filledBox(left, H - th - 100, left + tw + 50, H - 50, kBlack);
    s.setForeColour(colour);
    s.setCurrentPosition(left + 50, H - th - 75);
    s.print(title);
}

void DrawBodyLegend(chart::DrawSurface &s, const std::array<bool, 10> &shown, const std::array<QString, 10> &names,
                    bool expand)
{
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setFont(QStringLiteral("Arial"), expand ? 8 : 7, false, false);
    const std::array<QRgb, 10> colours = VisibilityBodyColours();
    float x = 25;
    for (int i = 0; i < 10; ++i) {
        if (!shown[std::size_t(i)])
            continue;
        const QString &name = names[std::size_t(i)];
        const float tw = s.textWidth(name), th = s.textHeight();
        s.filledBox(x, 25, x + tw + 50, th + 50, qRgb(16, 16, 16));
        s.setForeColour(colours[std::size_t(i)]);
        s.setCurrentPosition(x + 100.0f / 3, 50);
        s.print(name);
        // The step is 50 twips wider than the box, which leaves a gap: a 300-twip name at x = 25
        // fills 25 to 375, and the next box starts at 425.
        x += tw + 100;
    }
}

// Prepares the night's midnight, Sun and sky band, then draws the bodies, the target, the Sun
// marks, the hour labels, the time mark and the texts in that order. Bodies other than the Moon
// keep their midnight place for the whole night, so their curves come from the turning sky alone.
VisibilityGraphResult DrawNightAltitudeGraph(chart::DrawSurface &s, const VisibilityGraphInput &in)
{
    VisibilityGraphResult r;
    const VisibilityGraphOptions &o = in.options;
    const VisibilityTarget &target = in.target;
    const float tx = s.twipsPerPixelX(), ty = s.twipsPerPixelY();
    const float W = s.width() - 75, H = s.height();
    const double tz = in.site.TimeZone;
    // When Jupiter is the target, its body curve with the Great Red Spot replaces the ordinary
    // target curve; the two conditions further down that test this flag must agree, or Jupiter
    // would be drawn twice or not at all.
    const bool spotMode = target.Name == QStringLiteral("Jupiter") && o.curve && target.drawable();

    drawFrame(s, W, H);
    const NightOf night = NightOfInstant(in.instant, in.site);
    const double Jm = night.midnightJd;
    const NightSun sun = ComputeNightSun(Jm, in.site, in.ephemeris);
    const NightAltitudes altitudes(Jm, in.site);
    BodyArrays mid;
    // Filled arrays in mid are guaranteed only when this is true; each use of mid below depends on
    // it.
    const bool haveBodies = in.ephemeris && in.ephemeris(Jm, mid);

    // The sky band, brightened by the Moon where it stands above the horizon.
    std::function<int(float)> moonBlue;
    // Gives the blue level for a fraction f of the night, with the Moon held at its midnight
    // place. A light factor of 0.5 gives 80, and the level is capped at 160. If the option is off
    // or no bodies are available the function stays empty.
    if (o.moonDisturbance && haveBodies)
        moonBlue = [&](float f) {
            const double a = altitudes.altitude(mid.ra[9], mid.dec[9], Jm - 0.5 + f);
            double p = in.moonPhase, alt = a;
            const double factor = vur::MoonLightFactor(p, alt);
            return factor >= 1 ? 160 : std::min(160, int(std::lround(factor * 160)));
        };
    const BandMarks marks = DrawSkyBand(s, sun, W, H / 2, moonBlue);

    int firstHour = 13;
    float x0 = 0;
    // Both firstHour and x0 are reused by the hour labels below, so that the numbers stand on
    // these lines.
    HourGrid(o.localTime, tz, W, firstHour, x0);
    if (o.displayTime)
        for (int k = 1; k <= 23; ++k)
            s.line(x0 + k * W / 24, 0, x0 + k * W / 24, H, qRgb(64, 64, 64));
    drawAltitudeGrid(s, W, H, o);

    r.bodyShown = BodiesFromSetting(in.solarSystem);
    const std::array<QRgb, 10> colours = VisibilityBodyColours();
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setFont(QStringLiteral("Arial"), 7, false, false);

    // One curve: 240 samples from local noon, every 0.1 h; the Moon is computed again every
    // whole hour, seen from the site. `spot` adds the Great Red Spot's colours and marks.
    auto curve = [&](double ra, double dec, bool moon, bool skipClose, bool spot, QRgb colour) {
        float px = 0, py = 0;
        bool first = true;
        int hour = -12;
        double previousOffset = 0;
        bool visible = false, counted = false, wasVisible = false;
        std::vector<QPointF> transits;
        // Hours from local midnight: -12 at the left edge up to 11.9 for the last sample.
        float t = -12.0f;
        for (int sample = 0; sample < 240; ++sample, t += 0.1f) {
            const double jd = Jm + double(t) / 24.0;
            // The steps of 0.1 add up in float and may land just short of a whole hour; the small
            // tolerance keeps the update on that sample. If the ephemeris fails, the previous
            // place serves until the next hour.
            if (moon && int(std::floor(t + 1e-4f)) >= hour) {
                ++hour;
                BodyArrays a;
                if (in.ephemeris(jd, a))
                    altitudes.topocentric(a.ra[9], a.dec[9], a.distance[9], jd, ra, dec);
            }
            bool transitHere = false, comesIntoView = false, leavesView = false;
            if (spot) {
                const double v = vur::GreatRedSpotOffset(jd, o.grsLongitude);
                // The offset is an angle in degrees, and the spot faces the observer within 90
                // degrees of 0, on either side of the wrap at 360.
                if (v <= 90 || v >= 270) {
                    colour = qRgb(255, 0, 0);
                    // A transit is the wrap from near 360 to near 0 between two samples, such as
                    // 358 to 2. The counted flag admits one per passage and is cleared once the
                    // spot has gone out of view.
                    if (previousOffset > 300 && v < 10 && !counted) {
                        transitHere = true;
                        counted = true;
                    }
                    if (!first && !wasVisible)
                        comesIntoView = true;
                    visible = true;
                } else {
                    colour = qRgb(180, 0, 0);
                    counted = false;
                    if (wasVisible)
                        leavesView = true;
                    visible = false;
                }
                previousOffset = v;
            }
            const float x = (t + 12.0f) * W / 24.0f;
            const float y = yOf(altitudes.altitude(ra, dec, jd), H);
            if (first) {
                px = x;
                py = y;
                first = false;
                // A spot already in view at the first sample is the starting state, so it gets no
                // coming-into-view mark.
                wasVisible = visible;
                continue;
            }
            // Samples within two pixels of the last drawn point are dropped. That point stays
            // where it is, so the next segment starts from it and the curve has no gap. A transit
            // sample is drawn regardless, since its position is stored with the segment.
            if (skipClose && std::abs(x - px) < 2 * tx && std::abs(y - py) < 2 * ty && !transitHere) {
                wasVisible = visible;
                continue;
            }
            s.line(px, py, x, y, colour);
            if (transitHere && transits.size() < 10)
                transits.emplace_back(x, y);
            if (comesIntoView || leavesView) {
                s.line(px, py - 5 * ty, px, py + 5 * ty, qRgb(255, 0, 0));
                const QString label = text(in, comesIntoView ? 7650 : 7651);
                const float th = s.textHeight(), tw = s.textWidth(label);
                s.setForeColour(qRgb(224, 224, 224));
                // The label goes above the curve in the upper half of the graph and below it in
                // the lower half.
                s.setCurrentPosition(px - tw / 2, py + th * (py <= H / 2 ? -1.7f : 0.7f));
                s.print(label);
            }
            wasVisible = visible;
            px = x;
            py = y;
        }
        if (spot) {
            s.setFillStyle(chart::FillStyle::Solid);
            s.setFillColour(qRgb(255, 0, 0));
            // The transit dots come after the whole curve so that no later segment runs over them.
            for (const QPointF &p : transits)
                s.circle(float(p.x()), float(p.y()), 3 * tx, qRgb(255, 0, 0));
            s.setFillStyle(chart::FillStyle::Transparent);
            r.transits += int(transits.size());
        }
    };

    for (int i = 0; i < 10 && haveBodies; ++i) {
        // Jupiter is let through in spot mode even if it is not ticked; bodyShown is left
        // unchanged, so the legend lists ticked bodies only.
        if (!r.bodyShown[std::size_t(i)] && !(i == 4 && spotMode))
            continue;
        if (i == 4)
            r.jupiterDrawn = true;
        curve(mid.ra[std::size_t(i)], mid.dec[std::size_t(i)], i == 9, true, i == 4, colours[std::size_t(i)]);
    }

    if (r.bodyShown[9] && !in.moonPicture.isNull()) {
        // An export has no window to hold the picture box, so the Moon is painted into the image;
        // on screen the caller is told to show the box instead.
        if (in.forExport)
            s.painter().drawImage(QPointF(s.toPixelX(in.moonBoxTopLeft.x()), s.toPixelY(in.moonBoxTopLeft.y())),
                                  in.moonPicture);
        else
            r.showMoonBox = true;
    }

    if (o.curve && target.drawable() && !spotMode && in.ephemeris) {
        // A Moon target must be recomputed hourly like the Moon's own curve; any other target
        // keeps its fixed place. The curve calls the ephemeris without a test, which is why the
        // condition above requires one.
        const bool moonTarget = target.Catalogue == 7 && target.BodyIndex == 9;
        curve(target.RightAscension, target.Declination, moonTarget, false, false, kTargetColour);
    }

    if (o.sunMarks && sun.status == 0) {
        auto zone = [&](SunMarkZone &z, int x, double fraction, float top, float bottom, QRgb colour) {
            // A mark at or beyond either edge is not drawn, and its zone stays unplaced.
            if (!(x > 0 && x < W))
                return;
            s.line(float(x), top, float(x), bottom, colour);
            z.placed = true;
            z.left = x - 195.0f / 2;
            z.top = top;
            z.height = bottom - top;
            // Fraction 0 is local noon, hence the added half turn: 0.25 gives 3 pi / 2, which is
            // 18 h. For UT the time zone is taken off, and the result is brought back into one
            // turn.
            double angle = fraction * kTwoPi + kPi;
            if (!o.localTime)
                angle -= tz * kPi / 12.0;
            angle = std::fmod(angle, kTwoPi);
            if (angle < 0)
                angle += kTwoPi;
            // Rounding can reach 86400 just before midnight; the remainder turns that into
            // 00:00:00 instead of 24:00:00.
            const long seconds = std::lround(angle * 86400.0 / kTwoPi) % 86400;
            z.toolTip = QStringLiteral("%1:%2:%3")
                            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                            .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                            .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                        + text(in, o.localTime ? 7318 : 7319);
        };
        zone(r.zones[0], marks.set, sun.setFraction, H / 3, H / 2, qRgb(255, 255, 0));
        zone(r.zones[1], marks.rise, sun.riseFraction, H / 3, H / 2, qRgb(255, 255, 0));
        // Without darkness the dusk and dawn fractions are just the midpoint between set and rise,
        // not real events, so they get no marks.
        if (sun.darkness) {
            zone(r.zones[2], marks.dusk, sun.duskFraction, 2 * H / 5, H / 2, qRgb(0, 255, 0));
            zone(r.zones[3], marks.dawn, sun.dawnFraction, 2 * H / 5, H / 2, qRgb(0, 255, 0));
        }
    }

    if (o.displayTime) {
        s.setFont(QStringLiteral("Arial"), 7, false, false);
        s.setForeColour(qRgb(192, 192, 192));
        int hour = firstHour;
        for (int k = 1; k <= 23; ++k) {
            const float x = x0 + k * W / 24;
            const QString label = QString::number(hour);
            const float tw = s.textWidth(label), th = s.textHeight();
            s.filledBox(x - tw / 2 - 25, H / 2 + 100, x + tw / 2, H / 2 + 100 + th - 25, kBlack);
            s.setCurrentPosition(x - tw / 2, H / 2 + 100);
            s.print(label);
            hour = hour == 23 ? 0 : hour + 1;
        }
    }

    if (o.mapTime) {
        double h = 0;
        if (o.localTime) {
            vur::DateRecord local, ut = in.instant;
            vur::Legal2UT(local, ut, tz, 0, 0);
            // Hours since local noon, the graph's left edge: 21:30 gives 9.5 and lands at 9.5 / 24
            // of the width.
            h = local.Hour + local.Minute / 60.0 + local.Second / 3600.0 - 12.0;
        } else {
            // Local noon falls at 12 - tz hours UT. With tz = 2 that is 10 h, so 19:30 UT gives
            // the same 9.5 as 21:30 local time.
            h = in.instant.Hour + in.instant.Minute / 60.0 + in.instant.Second / 3600.0 - (12.0 - tz);
        }
        // Times before noon belong to the right-hand part: 3 h local gives -9, which becomes 15.
        while (h < 0)
            h += 24;
        while (h > 24)
            h -= 24;
        // The mark starts lower when the legend is shown, at H / 10 instead of H / 20, to stay
        // clear of the names along the top.
        const float x = float(h * W / 24), k = o.solsysLabel ? 10.0f : 20.0f, radius = H * 0.01f;
        s.line(x, H / k, x, H / 2, qRgb(0, 255, 255));
        s.setFillStyle(chart::FillStyle::Transparent);
        s.circle(x, H / k - radius, radius, qRgb(0, 255, 255));
    }

    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setFont(QStringLiteral("Arial"), 8, false, false);
    s.setForeColour(qRgb(255, 255, 100));
    const QString first = FormatDate(night.evening.Day, night.evening.Month, night.evening.Year, o.dateFormat);
    const float tw = s.textWidth(first), th = s.textHeight();
    s.filledBox(100, H - th - 100, tw + 100, H - 50, kBlack);
    s.setCurrentPosition(25, H - th - 75);
    s.print(first);
    const QString second = FormatDate(night.morning.Day, night.morning.Month, night.morning.Year, o.dateFormat);
    const float tw2 = s.textWidth(second);
    s.filledBox(W - tw2 - 100, H - th - 100, W - 50, H - 50, kBlack);
    s.setForeColour(qRgb(255, 255, 100));
    s.setCurrentPosition(W - tw2 - 75, H - th - 75);
    s.print(second);

    // The title starts 100 twips after the right edge of the evening date's box, which ends at tw
    // + 100.
    if (o.curve)
        DrawVisibilityTitle(s, in.title, kTargetColour, tw + 200, o.expand);
    if (o.solsysLabel)
        DrawBodyLegend(s, r.bodyShown, in.bodyNames, o.expand);
    if (r.jupiterDrawn) {
        s.setFont(QStringLiteral("Arial"), 8, false, false);
        const QString spot = text(in, 7652) + QString::number(o.grsLongitude) + u'°';
        const float w = s.textWidth(spot), h = s.textHeight();
        s.setForeColour(qRgb(255, 0, 0));
        s.setCurrentPosition(W / 2 - w / 2, H - h - 75);
        s.print(spot);
    }
    return r;
}

// Chooses one moment per night and joins the altitudes at those moments from night to night.
// Calendar lines are drawn in the same loop as the curves, and the month starts collected there
// are labelled afterwards.
VisibilityGraphResult DrawMonthsVisibilityGraph(chart::DrawSurface &s, const VisibilityGraphInput &in)
{
    VisibilityGraphResult r;
    const VisibilityGraphOptions &o = in.options;
    const VisibilityTarget &target = in.target;
    const float ty = s.twipsPerPixelY();
    const float W = s.width() - 75, H = s.height();
    // Any setting other than 0 or 1 means the full year. D is the span in days and M the most
    // month labels drawn.
    const int D = o.months == 0 ? 91 : o.months == 1 ? 182 : 365;
    const int M = o.months == 0 ? 3 : o.months == 1 ? 6 : 12;

    drawFrame(s, W, H);
    drawAltitudeGrid(s, W, H, o);

    std::array<bool, 10> shown = BodiesFromSetting(in.solarSystem);
    bool anyBody = std::any_of(shown.begin(), shown.end(), [](bool b) { return b; });
    int targetBody = -1;
    bool targetBodyTicked = false;
    QRgb titleColour = kTargetColour;
    if (target.Catalogue == 7 && target.BodyIndex >= 0 && target.BodyIndex <= 9) {
        targetBody = target.BodyIndex;
        targetBodyTicked = shown[std::size_t(targetBody)];
        // A solar system target is drawn through the body loop, so it is switched on here;
        // targetBodyTicked remembers whether the user had chosen it anyway. The forced entry also
        // reaches the legend through bodyShown.
        shown[std::size_t(targetBody)] = true;
        anyBody = true;
    }
    r.bodyShown = shown;
    // Solar system targets are excluded because the body loop already draws them with their
    // changing place.
    const bool targetDrawable = o.curve && target.drawable() && target.Catalogue != 7;
    const std::array<QRgb, 10> colours = VisibilityBodyColours();

    vur::DateRecord nightDate;
    vur::GetNightDate(in.instant, in.site, nightDate);
    const double q = vur::Date2JulianDay(nightDate);
    const auto memo = std::make_shared<std::map<double, BodyArrays>>();
    const BodyEphemeris ephemeris = memoised(in.ephemeris, memo);
    // A single instance set up for the middle of the span serves all nights.
    const NightAltitudes altitudes(q + D / 2.0, in.site);
    int monthCount = 0;

    if ((o.curve && target.drawable()) || anyBody) {
        // An x of -1000 means there is no previous point, so the next night starts a new line
        // instead of joining one.
        float targetX = -1000, targetY = 0;
        std::array<float, 10> bx, by;
        bx.fill(-1000);
        by.fill(0);
        for (int n = 0; n <= D; ++n) {
            const float x = W / D * n;
            vur::DateRecord P;
            vur::JulianDay2Date(q + n, 0, P);
            if (o.displayTime) {
                const int d = P.Day, rest = d % 5;
                auto tick = [&] { s.line(x, H / 2, x, H / 2 + 5 * ty, qRgb(96, 96, 96)); };
                auto fiveDay = [&] {
                    s.setDrawStyle(chart::DrawStyle::Dot);
                    s.line(x, 0, x, H, qRgb(64, 64, 64));
                    s.setDrawStyle(chart::DrawStyle::Solid);
                };
                if (d == 1) {
                    s.line(x, 0, x, H, qRgb(128, 128, 128));
                    // A month starting on the very first night is not recorded. The first recorded
                    // start is therefore always the month after the starting one, which the
                    // numbering below relies on.
                    if (n > 0 && monthCount < 12)
                        r.monthStarts[std::size_t(monthCount++)] = x;
                } else if (M == 3) {
                    // Over three months each day gets at least a tick, and multiples of five a
                    // dotted line if wanted.
                    if (rest == 0 && o.fiveDayLines)
                        fiveDay();
                    else
                        tick();
                } else if (rest == 0 && (M == 6 || d != vur::DaysInMonth(P.Month, P.Year))) {
                    // Longer spans mark multiples of five only. Over a year, a 30th that ends its
                    // month is also left out, since it would stand one day from the next month's
                    // line.
                    if (o.fiveDayLines)
                        fiveDay();
                    else
                        tick();
                }
            }
            // The moment of this night, from the Sun's set and rise of the night itself.
            const double midnight = q + n - in.site.TimeZone / 24.0;
            // The window runs from noon to noon around this midnight, so the set found is the
            // evening's and the rise the following morning's.
            const WindowEvents sun = BodyEventsInWindow(0, midnight - 0.5, in.site, ephemeris);
            double K = midnight;
            bool white = false;
            if (sun.status == 0) {
                // Setting 0 takes 1.5 hours after sunset and setting 2 takes 1.5 hours before
                // sunrise; any other value keeps midnight.
                if (o.night == 0)
                    K = sun.set + 1.5 / 24.0;
                else if (o.night == 2)
                    K = sun.rise - 1.5 / 24.0;
            } else if (sun.status == -1) {
                // The Sun stays down all night, so midnight is used and the target's segment is
                // drawn white to set it apart.
                white = true;
            } else {
                // With no usable night, both the target's and the bodies' lines are broken here,
                // so no segment bridges the gap.
                targetX = -1000;
                bx.fill(-1000);
                continue;
            }
            if (targetDrawable) {
                double ra = target.RightAscension, dec = target.Declination;
                // Targets of this catalogue have a place that changes with time, so it is asked
                // for at the chosen moment; others keep their stored place.
                if (target.Catalogue == 8 && in.targetAt)
                    in.targetAt(K, ra, dec);
                const float y = yOf(altitudes.altitude(ra, dec, K), H);
                if (targetX > -1000)
                    s.line(targetX, targetY, x, y, white ? qRgb(255, 255, 255) : kTargetColour);
                targetX = x;
                targetY = y;
            }
            BodyArrays a;
            if (!anyBody || !ephemeris(K, a))
                continue;
            for (int i = 0; i < 10; ++i) {
                // The Moon may have widened the pen on the previous night's pass, so each body
                // starts again from width 1.
                s.setDrawWidth(1);
                // A target body that was not ticked appears only because it is the target, so it
                // disappears when the target curve is switched off.
                if (!shown[std::size_t(i)] || (i == targetBody && !targetBodyTicked && !o.curve))
                    continue;
                QRgb c = colours[std::size_t(i)];
                if (i == 9) {
                    if (o.colouredMoon) {
                        s.setDrawWidth(o.expand ? 2 : 1);
                        const double p = a.phase[9];
                        if (p > 0.99)
                            c = qRgb(255, 0, 0);
                        else if (p > 0.9)
                            c = qRgb(255, 255, 0);
                        else if (p < 0.3)
                            c = qRgb(0, 192, 0);
                        else {
                            // Between 0.3 and 0.9 the grey brightens with the illuminated
                            // fraction: 0.3 gives 80 and 0.75 gives 167.
                            const int g = int((p - 0.3) / 0.9 * 175 + 80);
                            c = qRgb(g, g, g);
                        }
                    } else {
                        c = qRgb(255, 255, 255);
                    }
                }
                const float y = yOf(altitudes.altitude(a.ra[std::size_t(i)], a.dec[std::size_t(i)], K), H);
                if (bx[std::size_t(i)] > -1000)
                    s.line(bx[std::size_t(i)], by[std::size_t(i)], x, y, c);
                bx[std::size_t(i)] = x;
                by[std::size_t(i)] = y;
                // The title takes the colour the target body was last drawn with; for a coloured
                // Moon that is the colour of its last night.
                if (i == targetBody)
                    titleColour = c;
            }
            s.setDrawWidth(1);
        }
    }

    if (o.displayTime) {
        s.setFont(QStringLiteral("Arial"), 7, false, false);
        s.setForeColour(qRgb(192, 192, 192));
        // Numbering starts with the month after the first night's, matching the first recorded
        // start, and wraps from 12 to 1.
        int m = nightDate.Month + 1;
        if (m == 13)
            m = 1;
        for (int k = 0; k < monthCount && k < M; ++k) {
            const float x = r.monthStarts[std::size_t(k)];
            const QString label = QString::number(m);
            const float tw = s.textWidth(label), th = s.textHeight();
            s.filledBox(x - tw / 2 - 25, H / 2 + 100, x + tw / 2, H / 2 + 100 + th - 25, kBlack);
            s.setCurrentPosition(x - tw / 2, H / 2 + 100);
            s.print(label);
            m = m == 12 ? 1 : m + 1;
            ++r.monthNumbers;
        }
    }

    vur::DateRecord last, lastInstant;
    // The closing date comes from moving the chart instant D - 1 days on, 90 for the three-month
    // graph, and asking again which night contains it.
    vur::JulianDay2Date(vur::Date2JulianDay(in.instant) + D - 1, 1, lastInstant);
    vur::GetNightDate(lastInstant, in.site, last);
    const QString span = text(in, 921) + u' ' + FormatDate(nightDate.Day, nightDate.Month, nightDate.Year, o.dateFormat)
                         + u' ' + text(in, 922) + u' ' + FormatDate(last.Day, last.Month, last.Year, o.dateFormat);
    s.setFont(QStringLiteral("Arial"), 8, false, false);
    const float tw = s.textWidth(span), th = s.textHeight();
    s.filledBox(W - tw - 100, H - th - 100, W - 50, H - 50, kBlack);
    s.setForeColour(qRgb(255, 255, 100));
    s.setCurrentPosition(W - tw - 75, H - th - 75);
    s.print(span);

    // The dates stand at the right in this graph, so the title can start at the left edge.
    if (o.curve)
        DrawVisibilityTitle(s, in.title, titleColour, 0, o.expand);
    if (o.solsysLabel)
        DrawBodyLegend(s, r.bodyShown, in.bodyNames, o.expand);
    return r;
}

} // namespace qor::planning
