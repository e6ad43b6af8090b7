/*
 * Works out where the Sun, Moon and planets stand in the sky at a chosen moment of each night of a
 * month, and draws the result as a chart of azimuth against altitude. The options come from the
 * stored settings, with values out of range replaced, while CheckPlanetPositionsOptions applies
 * the limits to typed texts. ComputePlanetPositions turns the options into marks and
 * DrawPlanetPositions paints them. Both must be given the same options, because the marks are
 * filtered by the ranges the drawing scales to. The slot number set by PlanetPositionsDateSlot
 * ties them together: it decides which days get a mark and which marks a link joins.
 */
#include "planning/ephemeris/planetpositions.h"

#include "core/settings/paramstore.h"
#include "core/texthelpers.h"
#include "vur/objectinfo.h"
#include "vur/vur.h"

#include <QStringList>
#include <cmath>
#include <limits>
#include <map>

namespace qor::planning {

using core::IntKey;
using core::StrKey;

namespace {

// Red sits in the lowest byte and blue in the third, so (0, 128, 128) is 0x808000. QRgb has the
// opposite order, which is why toQRgb takes the bytes apart instead of casting.
constexpr std::uint32_t winRgb(int r, int g, int b) { return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16; }

QRgb toQRgb(std::uint32_t c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

int roundHalfEven(double v) { return int(std::nearbyint(v)); } // default rounding mode: to even

constexpr double kTwoPi = 2.0 * M_PI;

// Colour index of a body's dots: the Sun black, Mercury..Pluto 10..17, the Moon 9.
QRgb bodyColour(int body, const PlanetPositionColourTable &colours)
{
    // The Sun needs its own case, since 9 + 0 would give it the Moon's entry.
    if (body == 0)
        return qRgb(0, 0, 0);
    if (body == 9)
        return toQRgb(colours[9]);
    return toQRgb(colours[std::size_t(9 + body)]);
}

} // namespace

PlanetPositionColourTable PlanetPositionDefaultColours()
{
    // The drawing reads the entries by position: 0 sky, 1 the band below the horizon, 2 altitude
    // lines, 3 their labels, 4 azimuth lines, 5 their labels, 6 names, 7 dates, 8 links, 9 the
    // Moon, 10 to 17 Mercury to Pluto. Changing the order changes what each colour is used for.
    return {winRgb(0, 0, 0),       winRgb(72, 72, 72),   winRgb(72, 72, 72),    winRgb(255, 255, 100),
            winRgb(72, 72, 72),    winRgb(255, 255, 255), winRgb(255, 255, 100), winRgb(0, 255, 0),
            winRgb(0, 128, 128),   winRgb(255, 255, 255), winRgb(192, 192, 192), winRgb(0, 128, 0),
            winRgb(255, 0, 0),     winRgb(128, 0, 0),    winRgb(255, 0, 255),   winRgb(0, 255, 0),
            winRgb(0, 0, 255),     winRgb(128, 128, 0)};
}

std::array<bool, 10> ParsePlanetPositionsBodies(const QString &text)
{
    std::array<bool, 10> selected{};
    const QStringList parts = text.split(QLatin1Char(','));
    // A list that does not have exactly ten entries selects no body at all, rather than shifting
    // the flags onto the wrong ones. Within a full list, an entry other than 1 counts as not
    // selected.
    if (parts.size() != 10)
        return selected;
    for (int i = 0; i < 10; ++i) {
        bool ok = false;
        const int v = parts[i].trimmed().toInt(&ok);
        selected[std::size_t(i)] = ok && v == 1;
    }
    return selected;
}

QString PlanetPositionsBodiesText(const std::array<bool, 10> &selected)
{
    // Writes the ten flags in the form ParsePlanetPositionsBodies reads, so a saved selection
    // comes back the same.
    QStringList parts;
    for (bool s : selected)
        parts << (s ? QStringLiteral("1") : QStringLiteral("0"));
    return parts.join(QLatin1Char(','));
}

PlanetPositionsOptions PlanetPositionsOptionsFromSettings(const core::ParamStore &p)
{
    PlanetPositionsOptions o;
    o.month = p.get(IntKey::Ppos_month);
    o.year = p.get(IntKey::Ppos_year);
    o.night = p.get(IntKey::Ppos_night_val);
    if (o.night < 0 || o.night > 2)
        o.night = 0;
    o.beginShift = p.get(IntKey::Ppos_night_begin_val);
    o.beginAfter = p.get(IntKey::Ppos_night_begin_set) != 0;
    o.endShift = p.get(IntKey::Ppos_night_end_val);
    o.endAfter = p.get(IntKey::Ppos_night_end_set) != 0;
    o.azimuthMin = p.get(IntKey::Ppos_azim_min);
    o.azimuthMax = p.get(IntKey::Ppos_azim_max);
    // The two azimuths are replaced as a pair, because one good limit beside a bad one could still
    // give an empty range. These limits and those of the altitude match
    // CheckPlanetPositionsOptions and should change together with it.
    if (o.azimuthMin < 0 || o.azimuthMax > 360 || o.azimuthMin >= o.azimuthMax) {
        o.azimuthMin = 0;
        o.azimuthMax = 360;
    }
    o.altitudeMax = p.get(IntKey::Ppos_alt_max);
    if (o.altitudeMax < 30 || o.altitudeMax > 90)
        o.altitudeMax = 90;
    // Flags compared with 1 are off for any other number, while those compared with 0, such as
    // sevenPositions and dots, are on for any other number.
    o.azimuthLabels = p.get(IntKey::Ppos_azimut_labels) == 1;
    o.mainAltitudes = p.get(IntKey::Ppos_alt_main) == 1;
    o.secondaryAltitudes = p.get(IntKey::Ppos_alt_secondary) == 1;
    o.sevenPositions = p.get(IntKey::Ppos_7pos) != 0;
    o.sevenDates = p.get(IntKey::Ppos_7dates) == 1;
    o.dates = p.get(IntKey::Ppos_display_dates) == 1;
    o.names = p.get(IntKey::Ppos_display_names) == 1;
    o.links = p.get(IntKey::Ppos_display_links) == 1;
    o.time = p.get(IntKey::Ppos_display_time) == 1;
    o.expand = p.get(IntKey::Ppos_expand) == 1;
    o.dots = p.get(IntKey::Ppos_display_dots) != 0;
    o.selected = ParsePlanetPositionsBodies(p.get(StrKey::Ppos_solar_system));
    o.southOrigin = p.get(IntKey::South_origin_az);
    return o;
}

AzimuthLabelStep PlanetPositionsAzimuthStep(int range)
{
    // Aims at about ten labels: the range divided by ten is moved to a convenient step. A range of
    // 360 gives 36, a step of 30 and 12 intervals; 90 gives 9, a step of 10 and 9 intervals.
    const int j = roundHalfEven(range / 10.0);
    int k;
    if (j <= 1)
        k = 1;
    else if (j == 2)
        k = 2;
    else if (j <= 7)
        k = 5;
    else if (j <= 12)
        k = 10;
    else if (j <= 17)
        k = 15;
    else if (j <= 25)
        k = 20;
    else if (j <= 36)
        k = 30;
    else
        k = j;
    AzimuthLabelStep s;
    s.step = k;
    // The lower limit of 1 keeps the division by the intervals in DrawPlanetPositions defined for
    // a range of 0.
    s.intervals = std::max(1, roundHalfEven(double(range) / k));
    return s;
}

int PlanetPositionsDateSlot(int day, int daysInMonth, bool sevenPositions)
{
    // Three positions are the first, middle and last day, as slots 0, 1 and 2. The middle is day
    // 16 in months of 30 or 31 days, otherwise day 15.
    if (!sevenPositions) {
        const int middle = (daysInMonth == 30 || daysInMonth == 31) ? 16 : 15;
        if (day == 1)
            return 0;
        if (day == middle)
            return 1;
        return day == daysInMonth ? 2 : -1;
    }
    // Six fixed days take slots 0 to 5 and the last day of the month slot 6. As no month ends by
    // day 26, the two tests cannot both match one day.
    static constexpr int kDays[6] = {1, 6, 11, 16, 21, 26};
    for (int i = 0; i < 6; ++i)
        if (day == kDays[i])
            return i;
    return day == daysInMonth ? 6 : -1;
}

std::vector<int> PlanetPositionsChosenDays(int daysInMonth, bool sevenPositions)
{
    std::vector<int> days;
    // Asks PlanetPositionsDateSlot for each day, so this list agrees with the days on which
    // ComputePlanetPositions makes marks for the Sun and planets.
    for (int d = 1; d <= daysInMonth; ++d)
        if (PlanetPositionsDateSlot(d, daysInMonth, sevenPositions) >= 0)
            days.push_back(d);
    return days;
}

PlanetPositionsMonth ComputePlanetPositions(const PlanetPositionsInputs &in)
{
    const PlanetPositionsOptions &o = in.options;
    PlanetPositionsMonth month;
    month.daysInMonth = vur::DaysInMonth(std::int16_t(o.month), std::int16_t(o.year));
    // Each day starts as NaN, which remains for a day that has no sunset or sunrise to go by.
    month.instants.assign(std::size_t(month.daysInMonth), std::numeric_limits<double>::quiet_NaN());
    if (month.daysInMonth <= 0 || !in.places)
        return month;

    // The Sun's J2000 place at 0 h UT of a day, shared by the three days that use it.
    std::map<double, std::pair<double, double>> sunAt;
    // Neighbouring days share two of their three Sun places, so a month of 30 days needs 32
    // computations instead of 90. Julian days at 0 h UT end in .5 and whole steps from them are
    // exact in a double, so the key is found again.
    auto sun = [&](double jd, double &ra, double &de) {
        auto it = sunAt.find(jd);
        if (it == sunAt.end()) {
            double r[10] = {}, d[10] = {}, dist[10] = {};
            in.places(jd, 0, false, r, d, dist);
            it = sunAt.emplace(jd, std::make_pair(r[0], d[0])).first;
        }
        ra = it->second.first;
        de = it->second.second;
    };

    bool anySelected = false;
    for (bool s : o.selected)
        anySelected = anySelected || s;

    for (int day = 1; day <= month.daysInMonth; ++day) {
        vur::DateRecord rec;
        rec.Day = std::int16_t(day);
        rec.Month = std::int16_t(o.month);
        rec.Year = std::int16_t(o.year);
        const double jd0 = vur::Date2JulianDay(rec); // 0 h UT of the day
        // The midnight at which the local date begins: in zone +2 it falls at 22 h UT of the day
        // before.
        const double localMidnightUT = jd0 - in.site.TimeZone / 24.0;

        // The Sun's rise, transit and set of the UT day (RiseSet wants the places at 0 h UT of
        // the day before, the day and the day after).
        double ra[3], de[3];
        for (int i = 0; i < 3; ++i)
            sun(jd0 + (i - 1), ra[i], de[i]);
        double rise = 0, transit = 0, set = 0;
        const std::int16_t status = vur::RiseSet(0, in.site, rec, ra, de, rise, transit, set);

        double jd;
        if (o.night == 1) {
            // Twelve hours after the Sun's transit; without a transit to go by (the library's
            // status says the Sun neither rises nor sets), local midnight. Past 24 h the date
            // carries to the next day.
            if (status == 0) {
                // A transit at 11h50m gives 23h50m of the same day. One at 12h10m gives 24h10m,
                // and the added 1.0 carries the date, which counts on R2Hms giving the hours
                // within one day. Fractions of a second are cut off, not rounded.
                const double angle = transit + M_PI;
                std::int16_t h = 0, m = 0;
                double s = 0;
                vur::R2Hms(angle, h, m, s);
                jd = jd0 + (angle >= kTwoPi ? 1.0 : 0.0) + (h * 3600.0 + m * 60.0 + std::floor(s)) / 86400.0;
            } else {
                jd = localMidnightUT;
            }
        } else {
            // Without a sunset or a sunrise that day, no beginning or end of the night.
            if (status != 0)
                continue;
            std::int16_t h = 0, m = 0;
            double s = 0;
            // Night 0 starts from the sunset and night 2 from the sunrise of the same UT day;
            // night 1 was handled above.
            vur::R2Hms(o.night == 0 ? set : rise, h, m, s);
            jd = jd0 + (h * 3600.0 + m * 60.0 + std::floor(s)) / 86400.0;
            const int shift = o.night == 0 ? o.beginShift : o.endShift;
            const bool after = o.night == 0 ? o.beginAfter : o.endAfter;
            if (shift != 0)
                jd += (after ? shift : -shift) / 1440.0;
        }
        month.instants[std::size_t(day - 1)] = jd;
        // Overwritten on each day with an instant, so after the loop it holds the last such day,
        // which the time label shows. The sidereal time below also reads it, so it must be set
        // before that.
        vur::JulianDay2Date(jd, 1, month.lastInstant);
        month.haveLastInstant = true;

        // With no body selected the instants and the time label are still filled; just the marks
        // are left out.
        if (!anySelected)
            continue;
        const int slot = PlanetPositionsDateSlot(day, month.daysInMonth, o.sevenPositions);
        // The Moon gets a mark on every day with an instant, the other bodies on slot days alone.
        // Deciding this first spares the places of ten bodies on a day that needs none.
        bool wanted = o.selected[9];
        for (int b = 0; b < 9 && !wanted; ++b)
            wanted = o.selected[std::size_t(b)] && slot >= 0;
        if (!wanted)
            continue;

        double r[10] = {}, d[10] = {}, dist[10] = {};
        if (!in.places(jd, -1, true, r, d, dist))
            continue;
        const double lst = vur::SideralTime(month.lastInstant, in.site);
        double observer[3];
        // The observer depends on the site and the sidereal time, not on the body, so it is worked
        // out once a day. If that fails, the places are used without the parallax correction.
        const bool haveObserver = vur::ParallaxObserver(in.site, lst, observer) == 0;
        for (int b = 0; b < 10; ++b) {
            if (!o.selected[std::size_t(b)] || (b != 9 && slot < 0))
                continue;
            double raDate = r[b], deDate = d[b];
            if (haveObserver)
                vur::ParallaxFromObserver(observer, dist[b], raDate, deDate, raDate, deDate);
            double az = 0, alt = 0;
            vur::Equa2Horiz(o.southOrigin, raDate, deDate, lst, in.site, az, alt);
            PlanetPositionMark mark;
            mark.day = day;
            mark.body = b;
            // The Moon's slot is its day, 1 to 31, and that of the other bodies is 0 to 6.
            // DrawPlanetPositions uses them as indexes into two separate arrays.
            mark.slot = b == 9 ? day : slot;
            mark.jdUT = jd;
            mark.azimuth = vur::R2D(az);
            mark.altitude = vur::R2D(alt);
            // Marks are kept down to 10 degrees below the horizon, though the picture reaches 20
            // below. A mark dropped here leaves its slot empty, and the link line breaks at that
            // place.
            if (mark.azimuth < o.azimuthMin || mark.azimuth > o.azimuthMax || mark.altitude < -10.0
                || mark.altitude > o.altitudeMax)
                continue;
            month.marks.push_back(mark);
        }
    }
    return month;
}

QPointF ProjectPlanetPosition(double azimuth, double altitude, const PlanetPositionsOptions &o, float w, float h)
{
    // The picture runs from altitudeMax at the top to -20 degrees at the bottom, with y growing
    // downwards. With a maximum of 90 and a height of 1100, altitude 45 lies at 450 and the
    // horizon at 900. The lower limit of 1 avoids dividing by an empty range.
    const double range = std::max(1, o.azimuthMax - o.azimuthMin);
    return QPointF((azimuth - o.azimuthMin) * w / range, (o.altitudeMax - altitude) * h / (o.altitudeMax + 20.0));
}

void DrawPlanetPositions(chart::DrawSurface &s, const PlanetPositionsMonth &month, const PlanetPositionsOptions &o,
                         const PlanetPositionColourTable &colours, const PlanetPositionsPicture &picture)
{
    using chart::DrawStyle;
    using chart::FillStyle;
    const float W = s.width() - 75.0f, H = s.height();
    const float tx = s.twipsPerPixelX(), ty = s.twipsPerPixelY();
    // The number of ten-degree bands, two of them below the horizon. A maximum of 90 gives 11
    // bands, and the darker ground then starts at 9/11 of the height, where ProjectPlanetPosition
    // puts altitude 0.
    const int M = roundHalfEven(o.altitudeMax / 10.0) + 2;
    const QRgb black = qRgb(0, 0, 0), lightGrey = qRgb(192, 192, 192);
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);

    // The background has to come first, because each later step paints over what is there.
    s.filledBox(0, 0, W, H, toQRgb(colours[0]));
    s.filledBox(0, (M - 2) * H / M, W, H, toQRgb(colours[1]));

    if (o.azimuthLabels) {
        const int range = std::max(1, o.azimuthMax - o.azimuthMin);
        const AzimuthLabelStep step = PlanetPositionsAzimuthStep(range);
        const float spacing = W / float(step.intervals);
        s.setFont(QStringLiteral("Arial"), 7, false, false);
        s.setForeColour(toQRgb(colours[5]));
        float x = 0;
        // Neither edge gets a line or a label. From 0 to 360 with a step of 30 the lines stand at
        // 30 to 330, eleven in all.
        for (int k = 1; o.azimuthMin + k * step.step < o.azimuthMax; ++k) {
            x += spacing;
            s.line(x, 0, x, H, toQRgb(colours[4]));
            const QString t = QString::number(o.azimuthMin + k * step.step) + QStringLiteral("°");
            const float tw = s.textWidth(t), th = s.textHeight();
            // A black box is laid under the label so that the grid line just drawn does not run
            // through the digits.
            s.filledBox(x - tw / 2 - 25, H - 1.5f * th, x + tw / 2, H - 100, black);
            s.setCurrentPosition(x - tw / 2, H - 1.5f * th);
            s.print(t);
        }
    }

    if (o.mainAltitudes) {
        s.setDrawStyle(DrawStyle::Solid);
        s.setFont(QStringLiteral("Arial"), 7, false, false);
        s.setForeColour(toQRgb(colours[3]));
        float y = 0;
        // With a maximum of 90 the ten lines run from 80 down to -10, one band apart; the top and
        // bottom edges have none.
        for (int k = 1; k <= M - 1; ++k) {
            y += H / M;
            s.line(0, y, W, y, toQRgb(colours[2]));
            const QString t = QString::number(o.altitudeMax - 10 * k) + QStringLiteral("°");
            const float tw = s.textWidth(t), th = s.textHeight();
            s.filledBox(25, y - th / 2, tw + 100, y + th / 2 - 25, black);
            s.setCurrentPosition(75, y - th / 2);
            s.print(t);
        }
    }

    if (o.secondaryAltitudes) {
        s.setDrawStyle(DrawStyle::Dot);
        // Starts half a band down, so these dotted lines fall midway between the main ones: 85, 75
        // and so on to -5 for a maximum of 90.
        float y = H / (2.0f * M);
        for (int v = o.altitudeMax - 5; v > -10; v -= 10) {
            s.line(0, y, W, y, toQRgb(colours[2]));
            y += H / M;
        }
    }

    const bool pictures = o.expand && !o.dots;
    std::array<bool, 10> named{};
    // Marks an empty slot. A kept mark lies within the azimuth range, so its x is not negative and
    // cannot be mistaken for this value.
    constexpr float kNone = -1000.0f;
    std::array<std::array<QPointF, 7>, 9> planetSlots;
    std::array<QPointF, 32> moonSlots;
    for (auto &row : planetSlots)
        row.fill(QPointF(kNone, 0));
    moonSlots.fill(QPointF(kNone, 0));

    for (const PlanetPositionMark &m : month.marks) {
        const QPointF p = ProjectPlanetPosition(m.azimuth, m.altitude, o, W, H);
        const float x = float(p.x()), y = float(p.y());
        // The clamps keep the index inside the arrays even if a mark carries a slot outside its
        // range.
        if (m.body == 9)
            moonSlots[std::size_t(std::clamp(m.slot, 1, 31))] = p;
        else
            planetSlots[std::size_t(m.body)][std::size_t(std::clamp(m.slot, 0, 6))] = p;
        const QImage &img = picture.pictures[std::size_t(m.body)];
        // The picture's size in pixels is converted to the surface's units. A missing picture has
        // size 0, and then the name starts at the mark itself.
        const float iw = float(img.width()) * tx, ih = float(img.height()) * ty;
        if (!pictures) {
            const QRgb c = bodyColour(m.body, colours);
            s.setDrawStyle(DrawStyle::Solid);
            s.setFillStyle(FillStyle::Solid);
            s.setFillColour(c);
            s.circle(x, y, 2 * tx, c);
        } else if (!img.isNull()) {
            s.paintImage(img, x - iw / 2, y - ih / 2, chart::RasterOp::Xor);
        }
        // A name is written once, at the body's first mark. As the marks are added day by day,
        // that is the earliest day on which the body is inside the picture.
        if (!named[std::size_t(m.body)] && o.names) {
            s.setForeColour(toQRgb(colours[6]));
            s.setCurrentPosition(x + iw, y - ih / 2);
            s.print(picture.names[std::size_t(m.body)]);
        }
        // With seven positions but not seven dates, the Sun and planets show the date at even
        // slots: days 1, 11, 21 and the last. The Moon's dates are not thinned out.
        if (o.dates && (o.sevenDates || m.body == 9 || !o.sevenPositions || m.slot % 2 == 0)) {
            const QString t = QString::number(m.day);
            s.setForeColour(toQRgb(colours[7]));
            s.setCurrentPosition(x - s.textWidth(t) - 100, y - ih / 2);
            s.print(t);
        }
        named[std::size_t(m.body)] = true;
    }

    if (o.links) {
        const QRgb c = toQRgb(colours[8]);
        // Joins a point to the one in the slot directly before it. An empty slot resets the chain,
        // so no line crosses a day on which the body was outside the picture.
        auto walk = [&](const QPointF *points, int count) {
            bool havePrevious = false;
            QPointF previous;
            for (int i = 0; i < count; ++i) {
                if (points[i].x() > kNone) {
                    if (havePrevious)
                        s.line(float(previous.x()), float(previous.y()), float(points[i].x()), float(points[i].y()), c);
                    previous = points[i];
                    havePrevious = true;
                } else {
                    havePrevious = false;
                }
            }
        };
        for (const auto &row : planetSlots)
            walk(row.data(), 7);
        // Index 0 of the Moon's slots is unused because its slots are days, so the walk starts at
        // 1 and covers 31.
        walk(moonSlots.data() + 1, 31);
    }

    if (o.time && month.haveLastInstant) {
        const QString t = PlanetPositionsTimeLabel(month.lastInstant, picture.utText);
        s.setDrawStyle(DrawStyle::Solid);
        s.setFont(QStringLiteral("Arial"), 7, false, false);
        s.setForeColour(black);
        const float tw = s.textWidth(t), th = s.textHeight();
        s.filledBox(W - tw - 50, 0, W, th, lightGrey);
        s.setCurrentPosition(W - tw, ty);
        s.print(t);
    }
    // The dots switch the surface to solid filling, so the transparent style is set again for
    // whatever is drawn next.
    s.setFillStyle(FillStyle::Transparent);
}

QString PlanetPositionsTimeLabel(const vur::DateRecord &instant, const QString &ut)
{
    return QString::number(instant.Hour) + QLatin1Char(':') + QString::number(instant.Minute) + QLatin1Char(' ') + ut;
}

PlanetPositionsOptionCheck CheckPlanetPositionsOptions(const PlanetPositionsOptionFields &f)
{
    PlanetPositionsOptionCheck r;
    // A text IsSignedInteger accepts but too long for 16 bits is refused as out of range.
    auto read = [](const QString &t, int &v) {
        if (!core::IsSignedInteger(t))
            return false;
        bool ok = false;
        const long long n = t.toLongLong(&ok);
        // "40000" becomes 32767 and "-99999" becomes -32768. Both lie outside every range tested
        // below, so such a text gets the out-of-range message and not the one for a text that is
        // no number.
        v = !ok || n > 32767 ? 32767 : n < -32768 ? -32768 : int(n);
        return true;
    };
    int lo = 0, hi = 0;
    // Both texts are read before either is judged, and the chain of tests then adds at most one
    // message for the pair. The values are handed back just when both limits and their order are
    // right.
    const bool loOk = read(f.azimuthMin, lo), hiOk = read(f.azimuthMax, hi);
    if (!loOk || !hiOk)
        r.messages.push_back(5155);
    else if (lo < 0 || lo > 359)
        r.messages.push_back(5156);
    else if (hi < 1 || hi > 360)
        r.messages.push_back(5157);
    else if (hi <= lo)
        r.messages.push_back(5158);
    else {
        r.azimuthsOk = true;
        r.azimuthMin = lo;
        r.azimuthMax = hi;
    }
    int alt = 0;
    if (!read(f.altitudeMax, alt))
        r.messages.push_back(5160);
    else if (alt < 30 || alt > 90)
        r.messages.push_back(5161);
    else {
        r.altitudeOk = true;
        r.altitudeMax = alt;
    }
    // Shared by the two shifts, which differ in their message numbers and targets. 0 to 120
    // minutes are accepted, both ends included; on a refusal the flag and the value stay
    // untouched.
    auto shift = [&](const QString &t, int notNumber, int outside, bool &ok, int &value) {
        int v = 0;
        if (!read(t, v))
            r.messages.push_back(notNumber);
        else if (v < 0 || v > 120)
            r.messages.push_back(outside);
        else {
            ok = true;
            value = v;
        }
    };
    shift(f.beginShift, 5162, 5163, r.beginOk, r.beginShift);
    shift(f.endShift, 5164, 5165, r.endOk, r.endShift);
    return r;
}

} // namespace qor::planning
