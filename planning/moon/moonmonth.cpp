/*
 * Builds the data of a Moon calendar month and draws small pictures of the Moon's phase.
 * ComputeMoonMonth walks the cells of a seven-column grid and gives each day its illumination,
 * picture number, tooltip and a strip of grey levels for the moonlight through the night; on the
 * way it notes the days nearest to the four phases, which then seed the search for their exact
 * instants. The astronomy that depends on the caller comes through the callbacks in
 * MoonMonthInputs, and an unset callback is treated like a failed one or, for the night times,
 * like a day without night. MoonPictureNumber links the two halves: it turns a signed percentage
 * into the number that MoonPicture draws.
 */
#include "planning/moon/moonmonth.h"

#include "core/anglehelpers.h"
#include "core/fonts.h"
#include "core/numbertext.h"
#include "core/uitexts.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QFont>
#include <QPainter>
#include <cmath>

namespace qor::planning {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Below these margins a night strip's step is computed exactly: an altitude within 2" of the
// horizon (radians), a grey level within 0.01 of a rounding boundary (5" of altitude). The
// interpolated matrices are good to 0.05".
constexpr double kExactAltitude = 1e-5;
constexpr double kExactGrey = 0.01;

QString two(int v) { return core::ZeroPadded(v, 2); }

vur::DateRecord dateAt(int day, int month, int year, int hour = 0, int minute = 0, double second = 0)
{
    vur::DateRecord d;
    d.Day = std::int16_t(day);
    d.Month = std::int16_t(month);
    d.Year = std::int16_t(year);
    d.Hour = std::int16_t(hour);
    d.Minute = std::int16_t(minute);
    d.Second = second;
    return d;
}

bool sameDay(const vur::DateRecord &a, int day, int month, int year)
{
    return a.Day == day && a.Month == month && a.Year == year;
}

// Hours and minutes with seconds above 30 rounded up (hours wrap at 24, the date stays).
void roundToMinutes(int &h, int &m, int s)
{
    // Exactly 30 seconds leave the minute alone. 23:59:40 becomes 00:00.
    if (s > 30) {
        if (++m >= 60) {
            m = 0;
            if (++h > 23)
                h = 0;
        }
    }
}

} // namespace

// Picture 1 is new, 7 half lit and growing, 13 full, 19 half lit and shrinking. The sign of the
// percentage tells growing from shrinking: 50 gives 6 + 1 = 7 and -50 gives -6 + 25 = 19. For a
// southern latitude the sign is flipped, which selects the mirrored picture.
int MoonPictureNumber(float percentage, int wholePercent, bool latitudeSouth)
{
    double s = percentage;
    int whole = wholePercent;
    if (latitudeSouth) {
        s = -s;
        whole = -whole;
    }
    const int base = whole < 0 ? 25 : 1;
    const int n = int(vur::NearestInt(s / 25.0 * 3.0 + base));
    // A thin shrinking Moon rounds past the end: -1 gives 24.88, so 25, which wraps to picture 1.
    return n > 24 || n < 1 ? 1 : n;
}

double MoonLightFactorOf(double fraction, double altitude)
{
    double a = altitude, f = fraction;
    return vur::MoonLightFactor(f, a);
}

// Grey levels of one night in half-hour steps, from sunset to sunrise. The kind becomes Steps only
// once a night and a place of the Moon are known; before that an early return leaves the strip's
// default kind.
MoonNightStrip ComputeMoonNightStrip(const MoonMonthInputs &in, const vur::DateRecord &date, double midnightUT,
                                     int wholePercent)
{
    MoonNightStrip strip;
    double rise = 0, set = 0;
    // Status 0 gives a set and a rise, -1 a night that lasts the whole day; anything else, or no
    // callback, means no night.
    const std::int16_t status = in.nightTimes ? in.nightTimes(midnightUT, rise, set) : 1;
    double start = 0;
    int n = 0;
    if (status == 0) {
        auto jdOf = [&date](double angle) {
            std::int16_t h = 0, m = 0;
            double s = 0;
            vur::R2Hms(angle, h, m, s);
            return vur::Date2JulianDay(dateAt(date.Day, date.Month, date.Year, h, m, s));
        };
        start = jdOf(set);
        double end = jdOf(rise);
        // Both times were put on the same date, so a sunrise earlier in the day than the sunset
        // belongs to the next day. Set at 18:00 and rise at 6:00 differ by -0.5, which becomes 0.5
        // day and 24 steps.
        if (end < start)
            end += 1.0;
        n = int(vur::NearestInt((end - start) * 48.0));
    } else if (status == -1) {
        start = midnightUT;
        n = 48;
    } else {
        strip.kind = MoonNightStrip::NoNight;
        return strip;
    }
    if (n <= 0)
        return strip;
    double ra = 0, de = 0;
    // The Moon's place is taken once, at the start of the night, and used for all steps; only the
    // sky's rotation and the precession matrix change from step to step.
    if (!in.moonJ2000 || !in.moonJ2000(start, ra, de))
        return strip;
    strip.kind = MoonNightStrip::Steps;
    const double fraction = wholePercent / 100.0;
    strip.grey.reserve(std::size_t(n));
    // A new Moon lights nothing, wherever it stands.
    if (fraction == 0.0) {
        strip.grey.assign(std::size_t(n), 0);
        return strip;
    }
    // The step's altitude needs the precession-nutation matrix of its instant twice (the place
    // and the sidereal time): about 60 us, most of the month's time. The matrices of the night's
    // first and last steps, interpolated, give the altitude within 0.05" (the nutation's
    // curvature over a day); a step whose grey level that could change (near the horizon, where
    // the light jumps from 0, or near a rounding boundary) is computed exactly.
    const double last = start + (n - 1) / 48.0;
    double first[3][3], end[3][3];
    vur::PrecessionMatrix(start, first);
    vur::PrecessionMatrix(last, end);
    double v[3];
    v[0] = std::cos(de) * std::cos(ra);
    v[1] = std::cos(de) * std::sin(ra);
    v[2] = std::sin(de);
    for (int i = 0; i < n; ++i) {
        const double t = start + i / 48.0;
        // With a single step, last equals start and the division would be 0/0.
        const double s = n > 1 ? (t - start) / (last - start) : 0.0;
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m[r][c] = first[r][c] + s * (end[r][c] - first[r][c]);
        vur::DateRecord d;
        vur::JulianDay2Date(t, 1, d);
        // The instant goes through a date record and back, because MoonStripAltitude also takes
        // its sidereal time from such a record.
        const double lst = vur::SideralTime2(vur::Date2JulianDay(d), in.site.Longitude, m);
        double w[3];
        for (int r = 0; r < 3; ++r)
            w[r] = m[r][0] * v[0] + m[r][1] * v[1] + m[r][2] * v[2];
        double az = 0, alt = 0;
        // Interpolating a matrix element by element does not keep lengths exactly, so the
        // declination comes from atan2 and hypot, which do not need a unit vector as asin would.
        vur::Equa2Horiz(0, std::atan2(w[1], w[0]), std::atan2(w[2], std::hypot(w[0], w[1])), lst, in.site, az, alt);
        double f = MoonLightFactorOf(fraction, alt);
        const double g = f * 255.0;
        // For example, f = 0.49215 gives g = 125.49825, only 0.00175 from the boundary between 125
        // and 126, so this step is computed again exactly. Factors of exactly 0 or 1 need this
        // only near the horizon.
        if (std::abs(alt) < kExactAltitude || (f > 0.0 && f < 1.0 && std::abs(g - std::floor(g) - 0.5) < kExactGrey))
            f = MoonLightFactorOf(fraction, MoonStripAltitude(in.site, ra, de, t));
        strip.grey.push_back(MoonStripGrey(f));
    }
    return strip;
}

// The exact altitude, without interpolated matrices, for the steps that ComputeMoonNightStrip
// cannot settle. Both must treat the place and the sidereal time alike, or neighbouring steps
// would not match.
double MoonStripAltitude(const vur::ObserverSite &site, double ra, double de, double t)
{
    vur::DateRecord d;
    vur::JulianDay2Date(t, 1, d);
    double r = 0, e = 0, az = 0, alt = 0;
    vur::Precession(t, 1, ra, de, r, e);
    vur::Equa2Horiz(0, r, e, vur::SideralTime(d, site), site, az, alt);
    return alt;
}

int MoonStripGrey(double factor)
{
    // A factor of 0.4 gives 102; 1 and above give 255.
    return factor >= 1 ? 255 : std::min(255, int(vur::NearestInt(factor * 255.0)));
}

// With datesOnly, the strips and phase labels are taken from `previous` instead of being computed.
// Strips are copied by cell index, so `previous` must hold the same month and year.
MoonMonth ComputeMoonMonth(const MoonMonthInputs &in, const core::UiTexts &texts, bool datesOnly,
                           const MoonMonth *previous)
{
    MoonMonth mm;
    mm.month = in.month;
    mm.year = in.year;
    const double zone = in.site.TimeZone;
    const int days = vur::DaysInMonth(std::int16_t(in.month), std::int16_t(in.year));
    const int firstColumn = core::DayOfWeekFromJd(vur::Date2JulianDay(dateAt(1, in.month, in.year)));
    // The starting scores lie above any score a percentage can reach. A phase for which no day
    // counts keeps day 15.
    std::array<double, 4> bestScore{10000.0, 10000.0, 10000.0, 10000.0};
    std::array<int, 4> bestDay{15, 15, 15, 15};
    int day = 1;
    bool started = false;
    for (int cell = 0; cell < MoonCellCount; ++cell) {
        MoonCell &c = mm.cells[std::size_t(cell)];
        // Columns count from 1. If the month begins in column 3, day 1 goes into cell 2 and day 31
        // into cell 32; cells before and after the month keep their defaults.
        if (!started && cell % 7 + 1 == firstColumn)
            started = true;
        if (!started || day > days)
            continue;
        const int d = day++;
        c.day = d;
        c.dayText = QString::number(d);
        const bool isToday = sameDay(in.today, d, in.month, in.year);
        const bool isChart = sameDay(in.chartDate, d, in.month, in.year);
        c.dayColour = isToday && isChart ? QColor(0, 255, 0)
                      : isToday          ? QColor(255, 0, 0)
                      : isChart          ? QColor(255, 128, 0)
                                         : QColor(255, 255, 192);
        if (datesOnly && previous)
            c.strip = previous->cells[std::size_t(cell)].strip;
        // The zone is in hours and is subtracted to reach UT: at zone +2, local noon is 10 h UT.
        const double noonUT = vur::Date2JulianDay(dateAt(d, in.month, in.year, 12)) - zone / 24.0;
        const double midnightUT = vur::Date2JulianDay(dateAt(d, in.month, in.year)) - zone / 24.0;
        float pct = 0;
        std::int16_t waxing = 0;
        const std::int16_t whole = in.illumination ? in.illumination(noonUT, pct, waxing) : std::int16_t(-1000);
        c.wholePercent = whole;
        // A failed illumination shows neither percentage nor picture and scores nothing.
        if (whole == -1000)
            continue;
        c.percentText = QString::number(std::abs(whole)) + QLatin1Char('%');
        if (!datesOnly)
            c.strip = ComputeMoonNightStrip(in, dateAt(d, in.month, in.year), midnightUT, whole);
        c.picture = MoonPictureNumber(pct, whole, in.latitudeSouth);
        if (in.tooltips) {
            QString tip = core::FormatDate(std::int16_t(d), std::int16_t(in.month), std::int16_t(in.year),
                                           in.dateFormat)
                          + QStringLiteral(" : ") + QString::number(std::abs(whole)) + QStringLiteral("% (")
                          + texts(waxing == -1 ? 5110 : 5111) + QLatin1Char(')');
            double rts[3] = {-1, -1, -1};
            const std::int16_t status =
                in.moonRiseTransitSet
                    ? in.moonRiseTransitSet(vur::Date2JulianDay(dateAt(d, in.month, in.year)), rts[0], rts[1], rts[2])
                    : std::int16_t(-1);
            const int eventText[3] = {7324, 8617, 7325};
            for (int k = 0; k < 3 && status == 0; ++k) {
                // An event that does not happen on this day is not positive and is left out, while
                // the others are still listed.
                if (!(rts[k] > 0))
                    continue;
                vur::DateRecord e;
                vur::JulianDay2Date(rts[k], 1, e);
                if (in.localTime) {
                    vur::DateRecord legal;
                    // The local record is filled from the UT one here, the reverse of the
                    // conversion made in SharedRiseTransitSet::events.
                    vur::Legal2UT(legal, e, zone, 0, 1);
                    e = legal;
                }
                int h = e.Hour, m = e.Minute;
                roundToMinutes(h, m, int(std::nearbyint(e.Second)));
                tip += texts(eventText[k]) + two(h) + QLatin1Char('h') + two(m) + QLatin1Char('m');
                if (!in.localTime)
                    tip += texts(7326);
            }
            c.tooltip = tip;
        }
        const double q = pct;
        // Distances from new, growing half, full and shrinking half. q = 48 scores 48, 2, 52 and
        // 2, but the last does not count because q is positive. The strict comparison below keeps
        // the earlier day on a tie.
        const double scores[4] = {std::abs(q), std::abs(std::abs(q) - 50.0), std::abs(std::abs(q) - 100.0),
                                  std::abs(std::abs(q) - 50.0)};
        const bool counts[4] = {true, q > 0, true, q < 0};
        for (int k = 0; k < 4; ++k)
            if (counts[k] && scores[k] < bestScore[std::size_t(k)]) {
                bestScore[std::size_t(k)] = scores[k];
                bestDay[std::size_t(k)] = d;
            }
    }
    if (datesOnly) {
        if (previous) {
            mm.first = previous->first;
            mm.second = previous->second;
        }
        return mm;
    }
    std::array<vur::DateRecord, 4> first, second;
    bool useSecond = false;
    for (int k = 0; k < 4; ++k) {
        const int b = bestDay[std::size_t(k)];
        first[std::size_t(k)] = dateAt(b, in.month, in.year);
        int other = b;
        // A lunation lasts about 29.5 days, so a phase near one end of the month can return near
        // the other: in a month of 31 days, day 1 also tries day 30, and day 30 tries day 1.
        // Otherwise the second estimate equals the first.
        if (b + 29 <= days) {
            other = b + 29;
            useSecond = true;
        } else if (b - 29 >= 1) {
            other = b - 29;
            useSecond = true;
        }
        second[std::size_t(k)] = dateAt(other, in.month, in.year);
    }
    // The four records go in as estimated days and come back as the instants of the phases, whose
    // hours and minutes the labels use.
    vur::MoonPhasesMeeus(first[0], first[1], first[2], first[3]);
    if (useSecond)
        vur::MoonPhasesMeeus(second[0], second[1], second[2], second[3]);
    // The conversion can move a phase to another day, so it must come before the search for its
    // cell.
    if (in.localTime)
        for (int k = 0; k < 4; ++k) {
            vur::Legal2UT(first[std::size_t(k)], first[std::size_t(k)], zone, 0, 0);
            if (useSecond)
                vur::Legal2UT(second[std::size_t(k)], second[std::size_t(k)], zone, 0, 0);
        }
    if (!in.phaseDates)
        return mm;
    for (int k = 0; k < 4; ++k) {
        auto label = [&](const vur::DateRecord &r) {
            return texts(5102 + k) + QLatin1Char(' ') + two(r.Hour) + QLatin1Char(':') + two(r.Minute);
        };
        bool firstPlaced = false;
        for (int cell = 0; cell < MoonCellCount; ++cell) {
            const int d = mm.cells[std::size_t(cell)].day;
            if (d < 0)
                continue;
            const vur::DateRecord &a = first[std::size_t(k)];
            // An instant may fall in a neighbouring month, so the month is compared as well as the
            // day.
            if (!firstPlaced && d == a.Day && in.month == a.Month) {
                mm.first[std::size_t(k)] = {cell, label(a)};
                firstPlaced = true;
                if (!useSecond)
                    break;
            }
            if (useSecond) {
                const vur::DateRecord &b = second[std::size_t(k)];
                // useSecond covers all four phases as soon as one needs it. A phase whose second
                // search found the same day again is dropped here instead of being labelled twice.
                if (d == b.Day && b.Day != a.Day && in.month == b.Month)
                    mm.second[std::size_t(k)] = {cell, label(b)};
            }
        }
    }
    return mm;
}

QImage MoonPicture(int number)
{
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(Qt::black);
    const int n = std::clamp(number, 1, 24);
    // Phase angle from new (0) to full (pi); lit on the right while it grows.
    const bool growing = n <= 13;
    // Pictures 1 to 13 run from 0 to pi in steps of 15 degrees, and 14 to 24 run back from 165 to
    // 15 degrees.
    const double theta = growing ? (n - 1) * kPi / 12.0 : (25 - n) * kPi / 12.0;
    const double r = 23.0, cx = 24.5, cy = 24.5;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            const double dx = (x - cx) / r, dy = (y - cy) / r;
            // Skipping pixels outside the disc also keeps the square root below from getting a
            // negative argument.
            if (dx * dx + dy * dy > 1.0)
                continue;
            const double w = std::sqrt(1.0 - dy * dy);
            const double side = growing ? dx : -dx;
            // w is the disc's half width on this row, and the edge of the light is an ellipse at
            // cos(theta) * w. Picture 4 has theta = 45 degrees, so its middle row is lit from
            // 0.707 of the radius to the right edge; a shrinking Moon uses the mirrored dx.
            const bool lit = side > std::cos(theta) * w;
            image.setPixel(x, y, lit ? qRgb(235, 235, 220) : qRgb(45, 45, 50));
        }
    return image;
}

QImage MoonThumbnail(int picture, const QString &caption)
{
    QImage image(62, 92, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // The picture is ORed onto a black canvas: it stands as it is.
    p.drawImage(5, 5, MoonPicture(picture));
    QFont font = core::ProgramFont(QStringLiteral("Arial"));
    // A size in pixels keeps the caption's height independent of the resolution, to suit the fixed
    // canvas.
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    const int width = p.fontMetrics().horizontalAdvance(caption);
    // drawText takes the baseline, so adding the ascent puts the top of the text at row 70; 31 is
    // the middle of the 62 pixel width.
    p.drawText(31 - width / 2, 70 + p.fontMetrics().ascent(), caption);
    return image;
}

QString MoonThumbnailCaption(const core::UiTexts &texts, int day, int month, int year)
{
    const int w = core::DayOfWeekFromJd(vur::Date2JulianDay(dateAt(day, month, year)));
    // Weekdays and months both count from 1, so weekday 7 is text 7129 and month 1 follows it as
    // 7130.
    return texts(7122 + w) + QLatin1Char(' ') + QString::number(day) + QLatin1Char(' ') + texts(7129 + month);
}

} // namespace qor::planning
