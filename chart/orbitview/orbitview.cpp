/*
 * Computes, turns and draws a heliocentric picture of the planets with at most one asteroid and
 * one comet. ComputeOrbitViewPositions comes first: it settles the date, then fills an
 * OrbitViewPositions with current places and orbit samples in ecliptic coordinates. DrawOrbitView
 * and PickOrbitViewTarget read that result and project it through RotateEclipticVector, so a
 * change of angles or scale needs no new positions, while a change of date does. Date, scale,
 * angles and switches are kept in the ParamStore; the small bodies are chosen through lists built
 * by FillOrbitViewList. The remaining functions work out new dates, scales, angles and animation
 * states.
 */
#include "chart/orbitview/orbitview.h"

#include "core/fonts.h"
#include "core/settings/paramstore.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLineF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace qor::chart {

using core::DblKey;
using core::IntKey;
using core::SngKey;

namespace {
// The values of pi and of a full turn the view's formulas are stated with.
constexpr double ViewPi = 3.14159265359;
constexpr double FullTurn = 6.28318530718;
constexpr double DaysPerYear = 365.242191;
// Gauss' constant (radians per day) and the mean motion of 1 AU in degrees per day.
constexpr double GaussK = 0.01720209895;
constexpr double DegreesPerDayAt1AU = 0.9856076686;

EclipticVector fromSpherical(double latitude, double longitude, double radius)
{
    const double c = std::cos(latitude);
    return {radius * c * std::cos(longitude), radius * c * std::sin(longitude), radius * std::sin(latitude)};
}

// Position of a small body at jd, with its true anomaly returned in nu. The status of the
// calculation is not passed on; computeSmallBody has tested it for the view's date before any
// sampling starts.
EclipticVector smallBodyAt(std::int16_t kind, double jd, const vur::OrbitalElements &el, double &nu)
{
    EclipticVector v;
    vur::CometAsteroidEcliRect(kind, jd, el, v.x, v.y, v.z, nu);
    return v;
}

// Closed orbit: 100 points one period on from the current true anomaly nu0, each at the time
// its true anomaly is reached (Kepler's equation backwards: nu -> E -> M -> t).
void sampleClosedOrbit(std::int16_t kind, double jd, const vur::OrbitalElements &el, double a, double e, double nu0,
                       SmallBodyOrbit &orbit)
{
    // Kepler's third law: the motion falls with a to the power 3/2. For a = 4 AU the divisor is 8,
    // so n is about 0.1232 degrees a day and the period about 2922 days.
    const double n = DegreesPerDayAt1AU / (a * std::sqrt(a));
    const double period = 360.0 / n;
    const double f = std::sqrt((1.0 - e) / (1.0 + e));
    double t0 = 0.0;
    for (int i = 0; i <= SmallBodyOrbitPointCount; ++i) {
        const double nu = i * FullTurn / SmallBodyOrbitPointCount + nu0;
        const double E = 2.0 * std::atan(f * std::tan(nu / 2.0));
        const double M = E - e * std::sin(E);
        double t = period * M / FullTurn;
        // atan gives E between -pi and pi, so t counts from perihelion and is negative on the
        // inbound half; adding a period brings it into 0..period.
        if (t < 0.0)
            t += period;
        if (i == 0) {
            t0 = t;
            continue;
        }
        double unused = 0.0;
        // Past perihelion t starts again near 0 and t - t0 turns negative. On a closed orbit that
        // time, one period earlier, gives the same place, so the points still follow one another
        // in true anomaly.
        orbit.points[i] = smallBodyAt(kind, jd + t - t0, el, unused);
        orbit.above[i] = orbit.points[i].z >= 0.0;
    }
    orbit.hasOrbit = true;
    orbit.closed = true;
}

// Open orbit: 100 points evenly spaced in true anomaly between the anomalies 1,000 years
// before and after the date, each at its time from perihelion by Barker's equation extended
// to near-parabolic orbits (Meeus, Astronomical Algorithms, 2nd ed., ch. 35).
void sampleOpenOrbit(double jd, const vur::OrbitalElements &el, SmallBodyOrbit &orbit)
{
    const double q = el.PerihelionDistance, e = el.Eccentricity;
    double nu1 = 0.0, nu2 = 0.0;
    smallBodyAt(0, jd - 1000.0 * DaysPerYear, el, nu1);
    smallBodyAt(0, jd + 1000.0 * DaysPerYear, el, nu2);
    const double dnu = (nu2 - nu1) / SmallBodyOrbitPointCount;
    // At e = 1 lambda is 0 and the series below shrinks to s + s^3/3, the parabolic case. With q =
    // 1 AU, w is then about 0.012164, so a true anomaly of 90 degrees (s = 1) is reached 1.3333 /
    // 0.012164, about 109.6 days, after perihelion.
    const double lambda = (1.0 - e) / (1.0 + e);
    const double w = GaussK / (2.0 * q) * std::sqrt((1.0 + e) / q);
    for (int i = 1; i <= SmallBodyOrbitPointCount; ++i) {
        const double s = std::tan((nu1 + i * dnu) / 2.0);
        const double s3 = s * s * s, s5 = s3 * s * s, s7 = s5 * s * s;
        const double dt = (s + (1.0 - 2.0 * lambda) * s3 / 3.0 - lambda * (2.0 - 3.0 * lambda) * s5 / 5.0 +
                           lambda * lambda * (3.0 - 4.0 * lambda) * s7 / 7.0) /
                          w;
        double unused = 0.0;
        orbit.points[i] = smallBodyAt(0, el.PerihelionTime + dt, el, unused);
        orbit.above[i] = orbit.points[i].z >= 0.0;
    }
    orbit.hasOrbit = true;
    orbit.closed = false;
}

void computeSmallBody(bool asteroid, double jd, const core::OrbitalElementTable &table, std::int32_t record,
                      SmallBodyOrbit &orbit)
{
    // Clearing the flags first hides whatever an earlier date or body left in the arrays; a record
    // of 0 stands for nothing chosen.
    orbit.shown = orbit.hasOrbit = orbit.closed = false;
    if (record < 1)
        return;
    const vur::OrbitalElements &el = table.record(record).Elements;
    const std::int16_t kind = asteroid ? 1 : 0;
    double nu0 = 0.0;
    EclipticVector v;
    // A record that describes no orbit would otherwise be drawn at the Sun.
    if (vur::CometAsteroidEcliRect(kind, jd, el, v.x, v.y, v.z, nu0) != 0)
        return;
    orbit.current = v;
    orbit.shown = true;
    const double e = el.Eccentricity;
    if (asteroid) {
        // Without a positive a below e = 1 there is no period: the position alone is shown.
        if (el.SemiMajorAxis > 0.0 && e >= 0.0 && e < 1.0)
            sampleClosedOrbit(kind, jd, el, el.SemiMajorAxis, e, nu0, orbit);
    } else if (el.PerihelionDistance > 0.0 && e >= 0.0) {
        // Comet elements carry the perihelion distance, so a comes from q / (1 - e): q = 1 and e =
        // 0.5 give a = 2 AU. e = 1 would divide by zero and goes to the open form.
        if (e < 1.0)
            sampleClosedOrbit(kind, jd, el, el.PerihelionDistance / (1.0 - e), e, nu0, orbit);
        else
            sampleOpenOrbit(jd, el, orbit);
    }
}

QString cutAtNul(const QString &name)
{
    const qsizetype nul = name.indexOf(QChar(0));
    return nul < 0 ? name : name.left(nul);
}
} // namespace

const std::array<double, OrbitViewBodyCount> &PlanetPeriods()
{
    static const std::array<double, OrbitViewBodyCount> periods{
        -1, 0.240852, 0.615211, 1.00004, 1.880932, 11.863075, 29.471362, 84.039492, 164.79246, 246.77027, -1};
    return periods;
}

const std::array<QColor, OrbitViewBodyCount> &OrbitViewColours()
{
    static const std::array<QColor, OrbitViewBodyCount> colours{
        QColor(255, 255, 0), QColor(128, 128, 128), QColor(0, 128, 0),  QColor(0, 0, 128),
        QColor(255, 128, 0), QColor(128, 0, 0),     QColor(128, 0, 128), QColor(0, 255, 0),
        QColor(0, 0, 32),    QColor(48, 48, 48),    QColor(96, 96, 96)};
    return colours;
}

OrbitViewNames MakeOrbitViewNames(const QString &longText, const QString &shortText)
{
    OrbitViewNames names;
    // Each text is judged by itself: a bad long list leaves the short names usable. Empty parts
    // between commas count, and an empty name is simply not drawn.
    const auto split = [](const QString &text, std::array<QString, OrbitViewBodyCount> &out) {
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() != OrbitViewBodyCount)
            return;
        for (int i = 0; i < OrbitViewBodyCount; ++i)
            out[static_cast<std::size_t>(i)] = parts[i];
    };
    split(longText, names.longNames);
    split(shortText, names.shortNames);
    return names;
}

// Depth is dropped, so only two rows of the rotation are worked out. With ax = 0 and ay = az =
// pi/2 the result is X = v.y, Y = -v.x: the ecliptic seen face-on from +z.
QPointF RotateEclipticVector(const EclipticVector &v, const EclipticVector &angles)
{
    const double cx = std::cos(angles.x), sx = std::sin(angles.x);
    const double cy = std::cos(angles.y), sy = std::sin(angles.y);
    const double cz = std::cos(angles.z), sz = std::sin(angles.z);
    const double X = cy * cz * v.x + (cx * sz - sy * cz * sx) * v.y + (sy * cz * cx + sx * sz) * v.z;
    const double Y = -sy * v.x - cy * sx * v.y + cx * cy * v.z;
    return {X, Y};
}

OrbitViewList FillOrbitViewList(const core::OrbitalElementTable &table, bool asteroids, int acDisplayNum)
{
    OrbitViewList list;
    for (std::int32_t n = 1; n <= table.count(); ++n) {
        const core::OrbitalElementRecord &r = table.record(n);
        if (r.InUse != 1 || r.FilteredOut != 0 || (r.IsAsteroid == 1) != asteroids)
            continue;
        // Tested after the filter, so exactly 3,000 matching records leave overflow false and the
        // next match sets it.
        if (static_cast<int>(list.records.size()) == OrbitViewListLimit) {
            list.overflow = true;
            break;
        }
        const QString name = cutAtNul(r.Name);
        const QString number = QStringLiteral("(%1)").arg(r.Number);
        QString text = name;
        // Asteroids only: no name gives "(4)", display 1 gives "(4) Vesta", and any other display
        // or a number below 1 gives the name alone. A comet keeps its name even when empty.
        if (asteroids) {
            if (name.isEmpty())
                text = number;
            else if (acDisplayNum == 1 && r.Number >= 1)
                text = number + QLatin1Char(' ') + name;
        }
        list.texts << text;
        // The key, not the walk position n, is kept, because OrbitViewRecord looks the record up
        // again through indexOf. texts and records grow together, so one index serves both.
        list.records.push_back(r.Key);
    }
    return list;
}

std::int32_t OrbitViewRecord(const core::OrbitalElementTable &table, const OrbitViewList &list, int index,
                             bool asteroids)
{
    if (index < 0 || index >= static_cast<int>(list.records.size()))
        return 0;
    const std::int32_t n = table.indexOf(list.records[static_cast<std::size_t>(index)]);
    if (n == 0)
        return 0;
    return (table.record(n).IsAsteroid == 1) == asteroids ? n : 0;
}

void ComputeOrbitViewPositions(core::ParamStore &params, const vur::ChartInstant &chartInstant,
                               const core::OrbitalElementTable &table, const OrbitViewList &asteroids,
                               const OrbitViewList &comets, OrbitViewPositions &out)
{
    double jd = params.get(DblKey::Ecliptic_date_jd);
    // A negative stored date means none is chosen yet. Only day, month and year are copied, which
    // leaves the time fields at their defaults, and the result is written back so that later steps
    // start from it.
    if (jd < 0.0) {
        vur::DateRecord midnight;
        midnight.Day = chartInstant.Date.Day;
        midnight.Month = chartInstant.Date.Month;
        midnight.Year = chartInstant.Date.Year;
        jd = vur::Date2JulianDay(midnight);
        params.set(DblKey::Ecliptic_date_jd, jd);
    }
    out.julianDay = jd;
    out.date = vur::DateRecord();
    vur::JulianDay2Date(jd, 0, out.date);

    vur::InitP1901();
    const double days = jd - vur::P1901Origin;
    double latitude = 0.0, longitude = 0.0, radius = 0.0;
    for (std::int16_t b = 0; b <= 9; ++b) {
        vur::HelioCoordinatesP1901(b, days, latitude, longitude, radius);
        out.bodies[b] = fromSpherical(latitude, longitude, radius);
    }
    for (std::int16_t p = 1; p <= 9; ++p) {
        // One period cut into 50 equal times. For the Earth a step is 1.00004 * 365.242191 / 50,
        // about 7.3 days; sample 1 lies one step after the date and sample 50 a full period after
        // it.
        const double step = PlanetPeriods()[p] * DaysPerYear / PlanetOrbitSampleCount;
        double t = days;
        for (int k = 1; k <= PlanetOrbitSampleCount; ++k) {
            t += step;
            vur::HelioCoordinatesP1901(p, t, latitude, longitude, radius);
            out.samples[p][k] = fromSpherical(latitude, longitude, radius);
            out.sampleAbove[p][k] = latitude >= 0.0;
        }
    }

    // Gives 0 when the display is off, the index is negative or the entry no longer holds, and
    // computeSmallBody then shows nothing.
    const auto record = [&](IntKey display, IntKey index, const OrbitViewList &list, bool isAsteroid) {
        if (params.get(display) != 1 || params.get(index) < 0)
            return std::int32_t(0);
        return OrbitViewRecord(table, list, params.get(index), isAsteroid);
    };
    computeSmallBody(true, jd, table, record(IntKey::Ecliptic_asteroid_display, IntKey::Ecliptic_asteroid_index,
                                             asteroids, true),
                     out.asteroid);
    computeSmallBody(false, jd, table,
                     record(IntKey::Ecliptic_comet_display, IntKey::Ecliptic_comet_index, comets, false), out.comet);
}

double OrbitViewDateStep(double julianDay, int increment)
{
    vur::DateRecord d;
    vur::JulianDay2Date(julianDay, 1, d);
    switch (increment) {
    case 0: return 1.0;
    case 1: return 7.0;
    // The month containing the given date sets the length in both directions: 10 February of a
    // common year goes forward 28 days to 10 March, and 10 March goes back 31 days to 7 February.
    case 2: return vur::DaysInMonth(d.Month, d.Year);
    case 3: return vur::DaysInYear(d.Year);
    default: return 0.0;
    }
}

void StepOrbitViewDate(core::ParamStore &params, bool forward)
{
    const double jd = params.get(DblKey::Ecliptic_date_jd);
    // Written as a negated comparison so that a NaN date is refused as well as zero and negative
    // ones.
    if (!(jd > 0.0))
        return;
    const double step = OrbitViewDateStep(jd, params.get(IntKey::Ecliptic_incr));
    params.set(DblKey::Ecliptic_date_jd, forward ? jd + step : jd - step);
}

double ZoomedOrbitViewScale(double scale, bool zoomIn)
{
    // Zooming in and out are not inverse steps: 9 goes in to 6 and back out to 8.
    if (zoomIn)
        return std::max(scale - scale / 3.0, OrbitViewMinScale);
    return std::min(scale + scale / 3.0, OrbitViewMaxScale);
}

double UsableOrbitViewScale(double scale)
{
    // clamp would hand a NaN straight back. Infinities also take the default here instead of the
    // nearer limit.
    if (!std::isfinite(scale))
        return OrbitViewDefaultScale;
    return std::clamp(scale, OrbitViewMinScale, OrbitViewMaxScale);
}

bool OrbitViewPresetAngles(int k, EclipticVector &angles)
{
    // These are 90, 22.5 and 117 degrees. View 0 looks along the ecliptic plane, view 1 straight
    // down on it, and views 2 and 3 tilt it by 22.5 degrees. Another k leaves angles as they were.
    constexpr double quarter = 1.570796326795, eighth = 0.39269908169875, az117 = 2.0420352248335;
    switch (k) {
    case 0: angles = {0.0, 0.0, quarter}; return true;
    case 1: angles = {0.0, quarter, quarter}; return true;
    case 2: angles = {0.0, eighth, quarter}; return true;
    case 3: angles = {0.0, eighth, az117}; return true;
    default: return false;
    }
}

EclipticVector DraggedOrbitViewAngles(const EclipticVector &atPress, double x0, double y0, double x, double y,
                                      double scale, bool modifier)
{
    EclipticVector a = atPress;
    // Moving by scale, half the area's width, turns the view by pi: at scale 10 a drag of 5 to the
    // right lowers az by pi/2. The turn is taken from the angles at the press, so returning to the
    // start point restores them and rounding errors do not add up.
    a.z = atPress.z - ViewPi * (x - x0) / scale;
    if (modifier)
        a.x = atPress.x - ViewPi * (y - y0) / scale;
    else
        a.y = atPress.y - ViewPi * (y - y0) / scale;
    return a;
}

int PickOrbitViewTarget(const OrbitViewPositions &pos, const EclipticVector &angles, double x, double y, double c)
{
    // The hit zone is a square of half-side c around the projected point. Depth and distance play
    // no part: where two bodies overlap, the one tested first wins.
    const auto near = [&](const EclipticVector &v) {
        const QPointF p = RotateEclipticVector(v, angles);
        return std::abs(p.x() - x) < c && std::abs(p.y() - y) < c;
    };
    for (int p = 1; p <= 9; ++p)
        if (near(pos.bodies[static_cast<std::size_t>(p)]))
            return p;
    if (pos.asteroid.shown && near(pos.asteroid.current))
        return 10;
    if (pos.comet.shown && near(pos.comet.current))
        return 11;
    return 0;
}

int NextOrbitViewAnimation(int state, int button)
{
    // Pressing the button of the direction already running stops it; the other direction's button
    // switches over at once.
    switch (button) {
    case 0: return state == 1 ? 0 : 1;
    case 1: return state == 2 ? 0 : 2;
    default: return 0;
    }
}

int OrbitViewTimerInterval(int speed)
{
    static constexpr int intervals[] = {1000, 500, 100, 50, 20, 5};
    return speed >= 0 && speed <= 5 ? intervals[speed] : -1;
}

namespace {
// The area's user frame (-s..+s both ways, y up) in pixels of the image.
struct AreaFrame {
    // s is the half-width in AU, w and h the image size in pixels. With s = 10 and 400 by 400
    // pixels, (5, 5) goes to (300, 100), since pixel rows count downwards. s must not be 0.
    double s, w, h;
    QPointF px(QPointF p) const { return {(p.x() + s) * w / (2.0 * s), (s - p.y()) * h / (2.0 * s)}; }
};

struct OrbitColours {
    QColor above, below;
};

// Segments of one orbit, split by colour so each colour is drawn in one call.
void addSegments(std::vector<QLineF> &aboveLines, std::vector<QLineF> &belowLines, const AreaFrame &f,
                 const EclipticVector &angles, const EclipticVector &current, const EclipticVector *points,
                 const bool *above, int last, bool closed, int closingFlagIndex)
{
    // A closed orbit runs from the current position through points 1..last and back; an open
    // one through points 1..last only.
    QPointF prev = f.px(RotateEclipticVector(closed ? current : points[1], angles));
    // A segment takes its colour from the flag of its end point. An open orbit starts at
    // points[1], so its first segment ends at point 2.
    for (int k = closed ? 1 : 2; k <= last; ++k) {
        const QPointF next = f.px(RotateEclipticVector(points[k], angles));
        (above[k] ? aboveLines : belowLines).emplace_back(prev, next);
        prev = next;
    }
    if (closed) {
        // The last stretch ends on the exact current position. For closed orbits the callers pass
        // the full count as closingFlagIndex: that sample lies one turn on, and only its flag is
        // used.
        const QPointF back = f.px(RotateEclipticVector(current, angles));
        (above[closingFlagIndex] ? aboveLines : belowLines).emplace_back(prev, back);
    }
}

void drawSegments(QPainter &painter, const std::vector<QLineF> &lines, const QColor &colour)
{
    if (lines.empty())
        return;
    painter.setPen(QPen(colour, 1, Qt::SolidLine));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// Text with its top-left corner at p (pixels).
void textAt(QPainter &painter, const QFontMetricsF &fm, QPointF p, const QString &text)
{
    // drawText places the baseline at its point, so the ascent moves the text down until its top
    // is at p.
    if (!text.isEmpty())
        painter.drawText(p + QPointF(0.0, fm.ascent()), text);
}
} // namespace

void DrawOrbitView(QImage &image, const OrbitViewPositions &pos, const core::ParamStore &params,
                   const OrbitViewDrawing &texts)
{
    image.fill(QColor(224, 224, 224));
    if (image.width() <= 0 || image.height() <= 0)
        return;
    // The repaired scale keeps s at 0.1 or more, so the divisions in AreaFrame hold even for a
    // stored 0.
    const double s = UsableOrbitViewScale(params.get(SngKey::Ecliptic_scale));
    const AreaFrame f{s, double(image.width()), double(image.height())};
    const EclipticVector angles{params.get(DblKey::Ecliptic_angle_x), params.get(DblKey::Ecliptic_angle_y),
                                params.get(DblKey::Ecliptic_angle_z)};
    const auto at = [&](const EclipticVector &v) { return RotateEclipticVector(v, angles); };
    const auto on = [&](IntKey k) { return params.get(k) == 1; };

    QPainter painter(&image);
    QFont font = core::ProgramFont(QStringLiteral("Arial"));
    font.setPointSize(6);
    font.setBold(false);
    painter.setFont(font);
    const QFontMetricsF fm(font);

    // Axes and their texts.
    if (on(IntKey::Ecliptic_axes)) {
        const QColor purple(128, 0, 128);
        painter.setPen(QPen(purple, 1, Qt::DotLine));
        const double h = s / 2.0;
        const EclipticVector ends[6] = {{h, 0, 0}, {-h, 0, 0}, {0, h, 0}, {0, -h, 0}, {0, 0, h}, {0, 0, -h}};
        for (int i = 0; i < 6; i += 2)
            painter.drawLine(f.px(at(ends[i])), f.px(at(ends[i + 1])));
        if (on(IntKey::Ecliptic_labels)) {
            const bool abbreviated = on(IntKey::Ecliptic_labels_abrev);
            // +x, -x, +y, -y: offsets (user units) and the long / short text numbers - 6070.
            const struct {
                int end;
                double dx, dy;
                int longText, shortText;
            } labels[] = {{0, s / 50, s / 50, 0, 4}, {1, s / 50, s / 50, 1, 5}, {2, s / 50, s / 30, 3, 7},
                          {3, -s / 50, s / 30, 2, 6}};
            painter.setPen(purple);
            for (const auto &l : labels) {
                const int n = abbreviated ? l.shortText : l.longText;
                const QPointF p = at(ends[l.end]) + QPointF(l.dx, l.dy);
                textAt(painter, fm, f.px(p), n < texts.axisTexts.size() ? texts.axisTexts[n] : QString());
            }
            textAt(painter, fm, f.px(at(ends[4]) + QPointF(-2 * s / 50, s / 50)), QStringLiteral("Z"));
        }
    }

    // Orbits.
    const auto inside = [&](const EclipticVector &v) {
        // The test is on the body's present place, with a margin of a fifth beyond the edge: at s
        // = 10 an orbit is drawn while its body lies within 12 AU of the centre in both
        // directions, wherever the rest of the curve runs.
        const QPointF p = at(v);
        return std::abs(p.x()) < 1.2 * s && std::abs(p.y()) < 1.2 * s;
    };
    if (on(IntKey::Ecliptic_orbits)) {
        const bool sides = on(IntKey::Ecliptic_colors);
        const auto colours = [sides](QColor above, QColor below, QColor both) {
            return sides ? OrbitColours{above, below} : OrbitColours{both, both};
        };
        const OrbitColours planet = colours({0, 0, 255}, {192, 192, 192}, {0, 0, 255});
        const OrbitColours asteroid = colours({0, 128, 128}, {128, 128, 255}, {128, 128, 255});
        const OrbitColours comet = colours({128, 0, 0}, {255, 64, 64}, {255, 64, 64});
        std::vector<QLineF> up, down;
        up.reserve(9 * PlanetOrbitSampleCount);
        down.reserve(9 * PlanetOrbitSampleCount);
        for (int p = 1; p <= 9; ++p) {
            const EclipticVector &current = pos.bodies[static_cast<std::size_t>(p)];
            if (inside(current))
                addSegments(up, down, f, angles, current, pos.samples[p].data(), pos.sampleAbove[p].data(),
                            PlanetOrbitSampleCount - 1, true, PlanetOrbitSampleCount);
        }
        drawSegments(painter, up, planet.above);
        drawSegments(painter, down, planet.below);
        const auto smallBody = [&](const SmallBodyOrbit &o, const OrbitColours &c) {
            if (!o.shown || !o.hasOrbit || !inside(o.current))
                return;
            // The lists still hold the segments of the orbits drawn before; without clearing,
            // these would be painted again in this body's colours.
            up.clear();
            down.clear();
            if (o.closed)
                addSegments(up, down, f, angles, o.current, o.points.data(), o.above.data(),
                            SmallBodyOrbitPointCount - 1, true, SmallBodyOrbitPointCount);
            else
                addSegments(up, down, f, angles, o.current, o.points.data(), o.above.data(),
                            SmallBodyOrbitPointCount, false, 0);
            drawSegments(painter, up, c.above);
            drawSegments(painter, down, c.below);
        };
        smallBody(pos.asteroid, asteroid);
        smallBody(pos.comet, comet);
    }

    // Bodies.
    const int d = s <= 3 ? 9 : s <= 7 ? 7 : s <= 10 ? 5 : 3;
    const bool names = on(IntKey::Ecliptic_names);
    const QColor nameColour(64, 64, 64);
    const auto dot = [&](const QPointF &p, const QColor &c) {
        // A single point under a round-capped pen of width d comes out as a filled disc d pixels
        // across.
        painter.setPen(QPen(c, d, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoint(f.px(p));
    };
    const auto name = [&](const QPointF &p, const QString &text) {
        painter.setPen(nameColour);
        textAt(painter, fm, f.px(p + QPointF(s / 40, s / 40)), text);
    };
    for (int b = 0; b <= 9; ++b) {
        const std::size_t i = static_cast<std::size_t>(b);
        const QPointF p = at(pos.bodies[i]);
        dot(p, OrbitViewColours()[i]);
        if (b == 0) {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(f.px(p), d / 2.0, d / 2.0);
        }
        if (!names)
            continue;
        // Sun to Mars: long names up to s = 4, short ones up to 10, none beyond. Jupiter to Pluto:
        // long names up to 40, short ones beyond.
        const bool inner = b <= 4;
        if (inner ? s <= 4 : s <= 40)
            name(p, texts.names.longNames[i]);
        else if (!inner || s <= 10)
            name(p, texts.names.shortNames[i]);
    }
    const auto smallBodyDot = [&](const SmallBodyOrbit &o, const QColor &c, const QString &text) {
        if (!o.shown)
            return;
        const QPointF p = at(o.current);
        dot(p, c);
        if (names)
            name(p, text);
    };
    smallBodyDot(pos.asteroid, QColor(128, 128, 255), texts.asteroidName);
    smallBodyDot(pos.comet, QColor(255, 64, 64), texts.cometName);

    // Elongation lines from the Earth.
    if (on(IntKey::Ecliptic_display_elongation)) {
        const int target = params.get(IntKey::Ecliptic_elongation);
        const EclipticVector *to = nullptr;
        // A small body that is not shown leaves the pointer null, and then the line to the Sun is
        // left out too.
        if (target >= 1 && target <= 9)
            to = &pos.bodies[static_cast<std::size_t>(target)];
        else if (target == 10 && pos.asteroid.shown)
            to = &pos.asteroid.current;
        else if (target == 11 && pos.comet.shown)
            to = &pos.comet.current;
        if (to) {
            painter.setPen(QPen(QColor(0, 128, 0), 1, Qt::SolidLine));
            // The angle at the Earth between the two lines is the elongation as projected in this
            // view, not its true size in space.
            const QPointF earth = f.px(at(pos.bodies[3]));
            painter.drawLine(earth, f.px(at(pos.bodies[0])));
            painter.drawLine(earth, f.px(at(*to)));
        }
    }
}

} // namespace qor::chart
