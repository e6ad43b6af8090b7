/*
 * Draws one night's visibility chart: a bar per body for the time it stands above the horizon,
 * over the sky band, with an hour scale and dates below. The night's local midnight fixes
 * everything: the span runs from 12 hours before it to 12 hours after, and x is proportional to
 * that time. Layers are painted from back to front, so the order of the blocks matters. The result
 * carries what was laid out, such as row extents and date boxes, plus a table of rise, transit and
 * set times. The colour functions convert the eight row colours to and from their setting text.
 */
#include "planning/visibility/planetchart.h"

#include "planning/visibility/nightsky.h"
#include "planning/visibility/visibilitytext.h"
#include "vur/vur.h"

#include <QStringList>
#include <cmath>

namespace qor::planning {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr QRgb kBlack = 0xFF000000u;

// Row order: Mercury .. Neptune, then the Moon.
constexpr int kRowBody[8] = {1, 2, 3, 4, 5, 6, 7, 9};

// The darkening of a row near the horizon: the first altitude limit (degrees) the body is
// below gives the amount taken off each colour component.
int gradation(double altitudeDegrees)
{
    // The limits must stay in ascending order because the first match wins: 4 degrees is not below
    // 2 but is below 5, so it gives 55. From 30 degrees up nothing is taken off.
    static const struct {
        double below;
        int amount;
    } table[] = {{1, 65}, {2, 60}, {5, 55}, {7, 50}, {9, 45}, {11, 40}, {13, 35},
                 {15, 30}, {17, 25}, {20, 20}, {24, 15}, {27, 10}, {30, 8}};
    for (const auto &r : table)
        if (altitudeDegrees < r.below)
            return r.amount;
    return 0;
}

QRgb darker(QRgb c, int d)
{
    // Components stop at 0 instead of wrapping: (128, 0, 0) darkened by 55 becomes (73, 0, 0).
    return qRgb(std::max(0, qRed(c) - d), std::max(0, qGreen(c) - d), std::max(0, qBlue(c) - d));
}

QRgb contrasting(QRgb c)
{
    // The weighted sum is the colour's luminance. Pure green gives about 182 and gets black text;
    // pure red gives about 54 and gets white.
    return 0.2125 * qRed(c) + 0.7154 * qGreen(c) + 0.0721 * qBlue(c) > 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

} // namespace

// Colours are in row order, Mercury to Neptune and then the Moon, with red in the lowest byte as
// ColourFromSetting expects.
std::array<std::int32_t, 8> PlanetVisibilityDefaultColours()
{
    auto c = [](int r, int g, int b) { return std::int32_t(r | (g << 8) | (b << 16)); };
    return {c(192, 192, 192), c(0, 128, 0),   c(255, 0, 0),   c(128, 0, 0),
            c(255, 0, 255),   c(0, 255, 0),   c(0, 255, 255), c(255, 255, 255)};
}

std::array<std::int32_t, 8> PlanetVisibilityColoursFromSetting(const QString &text)
{
    const QStringList parts = text.split(u',');
    // Any count other than eight discards the whole text, since a partial list could not be
    // matched to the rows.
    if (parts.size() != 8)
        return PlanetVisibilityDefaultColours();
    std::array<std::int32_t, 8> c{};
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        const qint64 v = parts[i].trimmed().toLongLong(&ok);
        // One unreadable entry turns only its own row black; the mask keeps the three colour bytes
        // and drops higher bits.
        c[std::size_t(i)] = ok ? std::int32_t(v & 0xFFFFFF) : 0;
    }
    return c;
}

QString PlanetVisibilityColoursToSetting(const std::array<std::int32_t, 8> &colours)
{
    QStringList parts;
    for (std::int32_t c : colours)
        parts << QString::number(c);
    return parts.join(u',');
}

PlanetChartResult DrawPlanetVisibilityChart(chart::DrawSurface &s, const PlanetChartInput &in)
{
    PlanetChartResult r;
    const PlanetChartOptions &o = in.options;
    const float tx = s.twipsPerPixelX(), ty = s.twipsPerPixelY();
    const float W = s.width() - 75, H = s.height();
    // The upper 83 percent holds the sky and the bars; the strip below it holds the hour labels
    // and dates.
    const float Hc = 0.83f * H;
    const double tz = in.site.TimeZone;

    // The night: its evening date E and the UT Julian day of the local midnight.
    const NightOf night = NightOfInstant(in.instant, in.site);
    const double Jm = night.midnightJd;
    const NightSun sun = ComputeNightSun(Jm, in.site, in.ephemeris);

    s.setFillStyle(chart::FillStyle::Transparent);
    s.setDrawStyle(chart::DrawStyle::Solid);
    s.setDrawWidth(1);
    s.filledBox(0, 0, W, H, kBlack);
    s.filledBox(0, Hc, W, H, qRgb(32, 32, 32));
    // No moonBlue is given, so the columns between dusk and dawn stay black.
    const BandMarks marks = DrawSkyBand(s, sun, W, Hc);

    int firstHour = 13;
    float x0 = 0;
    HourGrid(o.localTime, tz, W, firstHour, x0);
    if (o.displayTime)
        for (int k = 1; k <= 23; ++k) {
            // Line k stands k hours after the grid's offset. The label loop further down uses the
            // same formula, so the two must change together.
            const float x = x0 + k * W / 24;
            s.line(x, 0, x, Hc, qRgb(96, 96, 96));
        }

    if (o.sunMarks && sun.status == 0) {
        s.setDrawWidth(o.thick ? 2 : 1);
        auto mark = [&](int x, QRgb c) {
            // A mark at either edge is not drawn: x stays 0 when the band starts after sunset, for
            // example.
            if (x > 0 && x < W)
                s.line(float(x), 0, float(x), Hc, c);
        };
        mark(marks.set, qRgb(255, 255, 0));
        mark(marks.rise, qRgb(255, 255, 0));
        // The twilight marks are drawn only when the Sun's data report darkness.
        if (sun.darkness) {
            mark(marks.dusk, qRgb(0, 255, 0));
            mark(marks.dawn, qRgb(0, 255, 0));
        }
        s.setDrawWidth(1);
    }

    if (o.mapTime) {
        vur::DateRecord local, ut = in.instant;
        vur::Legal2UT(local, ut, tz, 0, 0);
        // Hours since local noon, the chart's left edge: 22:30 gives 10.5, while 3:00 gives -9 and
        // wraps to 15.
        double t = local.Hour + local.Minute / 60.0 + local.Second / 3600.0 - 12.0;
        while (t < 0)
            t += 24;
        while (t > 24)
            t -= 24;
        const float x = float(t * W / 24);
        const float radius = 3 * tx;
        s.line(x, H / 30, x, Hc, qRgb(0, 255, 255));
        s.setFillStyle(chart::FillStyle::Solid);
        s.setFillColour(qRgb(0, 255, 255));
        // The centre lies one radius above the line's top, so the dot sits on its end.
        s.circle(x, H / 30 - radius, radius, qRgb(0, 255, 255));
        s.setFillStyle(chart::FillStyle::Transparent);
    }

    // Rows: the planets keep their place at the central midnight; the Moon is computed again
    // every half hour, seen from the site.
    r.rowTop.fill(10000.0f);
    r.rowBottom.fill(-10000.0f);
    s.setFont(QStringLiteral("Arial"), 8, false, false);
    const NightAltitudes altitudes(Jm, in.site);
    BodyArrays atMidnight;
    // Without bodies at midnight no row is drawn, but the scale, the dates and the table still
    // follow.
    const bool haveBodies = in.ephemeris && in.ephemeris(Jm, atMidnight);
    float spanStart[8];
    const float cell = W / 480;
    for (int row = 0; row < 8 && haveBodies; ++row) {
        const int body = kRowBody[row];
        const float y = 12 * ty + row * (14 + 10) * ty;
        const QRgb colour = ColourFromSetting(in.colours[std::size_t(row)]);
        const float nameWidth = s.textWidth(in.bodyNames[std::size_t(body)]);
        float start = -1;
        bool placed = false;
        double ra = atMidnight.ra[std::size_t(body)], dec = atMidnight.dec[std::size_t(body)];
        int sample = 0;
        // Steps of 0.05 h are 3 minutes, so 24 hours make 480 cells of width W / 480. The integer
        // sample counter keeps the Moon's schedule independent of rounding in t.
        for (float t = -12.0f; t < 12.0f; t += 0.05f, ++sample) {
            const double jd = Jm + double(t) / 24.0;
            // Ten samples are half an hour. Sample 0 already qualifies, so the Moon's midnight
            // place is used only if that first call fails; a later failure keeps the last place
            // found.
            if (body == 9 && sample % 10 == 0) {
                BodyArrays a;
                if (in.ephemeris(jd, a))
                    altitudes.topocentric(a.ra[9], a.dec[9], a.distance[9], jd, ra, dec);
            }
            const double altitude = altitudes.altitude(ra, dec, jd);
            const float x = (t + 12.0f) * W / 24.0f;
            if (altitude >= 0) {
                const double degrees = altitude * 180.0 / kPi;
                const QRgb c = o.gradation && degrees < 30 ? darker(colour, gradation(degrees)) : colour;
                s.filledBox(x, y, x + cell, y + 14 * ty, c);
                if (start < 0)
                    start = x;
                r.rowTop[std::size_t(body)] = std::min(r.rowTop[std::size_t(body)], y);
                r.rowBottom[std::size_t(body)] = std::max(r.rowBottom[std::size_t(body)], y + 14 * ty);
            } else if (start >= 0 && !placed) {
                if (nameWidth * 1.2f > x - start)
                    start = -1; // too short a span for the name
                else
                    placed = true;
            }
        }
        spanStart[row] = start;
    }
    // The row loop did not run, so the starts are still unset; -1 makes the name pass skip every
    // row.
    if (!haveBodies)
        std::fill(std::begin(spanStart), std::end(spanStart), -1.0f);

    // The Moon's phase: in the window's own box on the screen, in the picture for a file.
    if (o.moonPhase && !in.moonPicture.isNull()) {
        if (in.forExport) {
            const float px = s.width() / 2 - in.moonPicture.width() * tx / 2;
            const float py = float(in.moonBox.top()) - (float(in.moonBox.height()) - in.moonPicture.height() * ty);
            s.painter().drawImage(QPointF(s.toPixelX(px), s.toPixelY(py)), in.moonPicture);
        } else {
            r.showMoonBox = true;
        }
    }

    if (o.names)
        for (int row = 0; row < 8; ++row)
            if (spanStart[row] >= 0) {
                const float y = 12 * ty + row * (14 + 10) * ty;
                // The name lies on the bar itself, so its colour is chosen against the row's full
                // colour, before any darkening near the horizon.
                s.setForeColour(contrasting(ColourFromSetting(in.colours[std::size_t(row)])));
                s.setCurrentPosition(spanStart[row] + 75, y);
                s.print(in.bodyNames[std::size_t(kRowBody[row])]);
            }

    if (o.displayTime) {
        s.setFont(QStringLiteral("Arial"), 8, false, false);
        s.setForeColour(qRgb(255, 255, 255));
        const QString caption = o.localTime ? in.localCaption : in.utCaption;
        s.setCurrentPosition(float(3 * in.moonBox.width()) + W / 2, Hc + 1.5f * s.textHeight());
        s.print(caption);
        s.setFont(QStringLiteral("Arial"), 7, false, false);
        s.setForeColour(qRgb(192, 192, 192));
        // Label k belongs to grid line k. From 13 in local time, k = 11 is 23 and k = 12 wraps to
        // 0 at the middle of the chart, which is local midnight.
        int hour = firstHour;
        for (int k = 1; k <= 23; ++k) {
            const float x = x0 + k * W / 24;
            const QString label = QString::number(hour);
            const float tw = s.textWidth(label), th = s.textHeight();
            s.filledBox(x - tw / 2 - 25, Hc + 100, x + tw / 2, Hc + 100 + th - 25, kBlack);
            s.setCurrentPosition(x - tw / 2, Hc + 100);
            s.print(label);
            hour = hour == 23 ? 0 : hour + 1;
        }
    }

    if (o.date) {
        s.setFont(QStringLiteral("Arial"), 8, false, false);
        s.setForeColour(qRgb(255, 255, 100));
        const QString morning = FormatDate(night.morning.Day, night.morning.Month, night.morning.Year, o.dateFormat);
        float tw = s.textWidth(morning), th = s.textHeight();
        // The boxes go back to the caller in twips and match the filled rectangles. They are set
        // only here, and datesDrawn tells that they are.
        r.morningBox = QRectF(QPointF(W - tw - 120, H - th - 100), QPointF(W - 50, H - 50));
        s.filledBox(W - tw - 120, H - th - 100, W - 50, H - 50, qRgb(64, 64, 64));
        s.setCurrentPosition(W - tw - 75, H - th - 75);
        s.print(morning);
        const QString evening = FormatDate(night.evening.Day, night.evening.Month, night.evening.Year, o.dateFormat);
        // Only the width is measured again; the font is unchanged, so the height still holds.
        tw = s.textWidth(evening);
        r.eveningBox = QRectF(QPointF(25, H - th - 100), QPointF(tw + 100, H - 50));
        s.filledBox(25, H - th - 100, tw + 100, H - 50, qRgb(64, 64, 64));
        s.setCurrentPosition(75, H - th - 75);
        s.print(evening);
        r.datesDrawn = true;
    }

    // The table: the events of the evening date's day, local or UT as the hour labels.
    r.table[0][0] = QStringLiteral("%1/%2").arg(night.evening.Day).arg(night.evening.Month);
    // In local time the day starts at local midnight, so zone +2 moves the start to 22:00 UT of
    // the day before. Otherwise it is 0 h UT.
    const double dayStart = vur::Date2JulianDay(night.evening) - (o.localTime ? tz / 24.0 : 0.0);
    // Maps a table column to a body number: column 2 is body 9, the Moon, and columns 3 to 9 are
    // Mercury to Neptune. Entry 0 is a filler, as column 0 is not computed here.
    static const int columnBody[10] = {-1, 0, 9, 1, 2, 3, 4, 5, 6, 7};
    for (int column = 1; column <= 9; ++column) {
        const WindowEvents e = BodyEventsInWindow(std::int16_t(columnBody[column]), dayStart, in.site, in.ephemeris);
        // A negative Julian day means no such event and is passed on as -1. Otherwise a full day
        // is 2 pi, so an event 6 hours after dayStart gives pi / 2.
        auto angle = [dayStart](double jd) { return jd < 0 ? -1.0 : (jd - dayStart) * kTwoPi; };
        r.table[1][column] = TableTimeText(angle(e.rise));
        r.table[2][column] = TableTimeText(angle(e.transit));
        r.table[3][column] = TableTimeText(angle(e.set));
    }
    return r;
}

} // namespace qor::planning
