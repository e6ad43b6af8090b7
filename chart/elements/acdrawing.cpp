#include "chart/elements/acdrawing.h"
#include "chart/elements/actrajectory.h"

#include "chart/solarsystem/trajectories.h"
#include "core/anglehelpers.h"
#include "core/fonts.h"
#include "vur/acposition.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <vector>

namespace qor::chart {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
constexpr QRgb TailRed = 0xFFFF0000u;
constexpr double TailStep = 1e-3; // radians toward the Sun (about 3.4')

int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The point displaced from (ra, de) toward the Sun, in the sky.
void tailPoint(double ra, double de, double sunRA, double sunDE, double &tRA, double &tDE)
{
    double dRA = std::remainder(sunRA - ra, TwoPi);
    const double dDE = sunDE - de;
    if (dRA != 0.0) {
        tRA = std::fmod(ra + (dRA > 0 ? TailStep : -TailStep) + TwoPi, TwoPi);
        tDE = de + TailStep * dDE / std::fabs(dRA);
        if (tDE > Pi / 2)
            tDE = Pi / 2 - Pi / 100;
        else if (tDE < -Pi / 2)
            tDE = -Pi / 2 + Pi / 100;
    } else {
        tRA = ra;
        tDE = de + (dDE >= 0 ? TailStep : -TailStep);
    }
}

// Direction from (x, y) to (tx, ty) counter-clockwise from the picture's x axis, y down.
double tailAngle(double x, double y, double tx, double ty)
{
    if (tx == x && ty == y)
        return 0.0;
    double a = std::atan2(y - ty, tx - x);
    if (a < 0)
        a += TwoPi;
    return a;
}

void drawTail(DrawSurface &s, float x, float y, double theta)
{
    const float tx = s.twipsPerPixelX(), ty = s.twipsPerPixelY();
    s.setDrawStyle(DrawStyle::Solid);
    s.line(float(x - 5 * tx * std::cos(theta)), float(y + 5 * ty * std::sin(theta)),
           float(x - 25 * tx * std::cos(theta)), float(y + 25 * ty * std::sin(theta)), TailRed);
}

QPointF projectPoint(const LayerContext &c, double ra, double de)
{
    const PlanePoint p = c.projection.toPlane(ra, de);
    return {c.view.pictureX(float(p.x)), c.view.pictureY(float(p.y))};
}

void drawPosition(LayerContext &c, const core::OrbitalElementRecord &r, const ACDrawSettings &s,
                  const QImage &asteroid, const QImage &comet)
{
    const ChartView &v = c.view;
    if (std::fabs(r.X) > v.AspectX || std::fabs(r.Y) > v.AspectY)
        return;
    DrawSurface &surface = *c.picture();
    const float tx = surface.twipsPerPixelX(), ty = surface.twipsPerPixelY();
    const float x = v.pictureX(r.X), y = v.pictureY(r.Y);
    const bool isAsteroid = r.IsAsteroid == 1;
    const QImage &img = isAsteroid ? asteroid : comet;
    const int w = img.width(), h = img.height();
    const QRgb colour = c.colours[isAsteroid ? 27 : 28];
    surface.paintImage(img, x - w * tx / 2, y - h * ty / 2, RasterOp::Xor);
    const int px = roundHalfEven(x / tx), py = roundHalfEven(y / ty);
    if (s.labelNames && c.labels)
        c.labels->mark(px, py, roundHalfEven(w / 2.0), roundHalfEven(h / 2.0));
    if (!isAsteroid && s.cometTail) {
        double tRA = 0, tDE = 0;
        tailPoint(r.RA, r.DE, s.sunRA, s.sunDE, tRA, tDE);
        const QPointF t = projectPoint(c, tRA, tDE);
        const double theta = tailAngle(x, y, t.x(), t.y());
        drawTail(surface, x, y, theta);
        if (s.labelNames && c.labels)
            c.labels->mark(roundHalfEven(px - 15 * std::cos(theta)), roundHalfEven(py + 15 * std::sin(theta)), 10, 10);
    }
    if (s.labelNames) {
        const QString text = ACLabelText(r);
        if (!text.isEmpty())
            c.queueLabel(x, y, w - 2, -roundHalfEven(h / 2.0), text, colour, 0);
    }
}

void drawTrajectory(LayerContext &c, const core::OrbitalElementTable &table, std::int32_t index,
                    const ACDrawSettings &s, const QImage &asteroidPoint, const QImage &cometPoint,
                    ACTrajectoryPointTable &points, const std::function<void()> &overflow, ACInstantCache &instants)
{
    const core::OrbitalElementRecord &r = table.record(index);
    ACTrajectory path;
    if (!s.paths || !SampleACTrajectory(r, s, c.view, path, &instants))
        return;
    const bool isAsteroid = r.IsAsteroid == 1;
    const QImage &img = isAsteroid ? asteroidPoint : cometPoint;
    const QRgb labelColour = c.colours[isAsteroid ? 27 : 28];
    const QRgb lineColour = c.colours[isAsteroid ? 28 : 27];
    const QRgb dateColour = c.colours[29];
    DrawSurface &surface = *c.picture();
    const ChartView &v = c.view;
    const float tx = surface.twipsPerPixelX(), ty = surface.twipsPerPixelY();
    const int w = img.width(), h = img.height();
    struct Drawn {
        QPointF at, tail;
    };
    std::vector<Drawn> drawn;
    bool previousVisible = false;
    QPointF previous;
    bool firstVisible = true;
    const float dateWidth = s.labelDates ? surface.textWidth(QStringLiteral("xx/xx/xxxx")) : 0.0F;
    const float dateHeight = s.labelDates ? surface.textHeight() : 0.0F;
    ACDateLabelRule dateRule(s.dateSteps, path.Step, r.TrajectoryTo, dateWidth, dateHeight);
    for (const ACTrajectorySample &p : path.Samples) {
        if (!p.Visible) {
            previousVisible = false;
            continue;
        }
        const QPointF at(v.pictureX(p.X), v.pictureY(p.Y));
        if (previousVisible) {
            surface.setDrawStyle(DrawStyle::Solid);
            surface.line(float(previous.x()), float(previous.y()), float(at.x()), float(at.y()), lineColour);
        }
        previous = at;
        previousVisible = true;
        Drawn d{at, at};
        if (!isAsteroid && s.cometTail) {
            double tRA = 0, tDE = 0;
            tailPoint(p.RA, p.DE, p.SunRA, p.SunDE, tRA, tDE);
            d.tail = projectPoint(c, tRA, tDE);
        }
        drawn.push_back(d);
        if (points.Count < ACTrajectoryPointTable::Capacity) {
            points.Points[std::size_t(points.Count++)] = {r.Key, p.JulianDay, p.Magnitude, p.RA, p.DE, p.X, p.Y};
        } else if (!points.OverflowShown) {
            points.OverflowShown = true;
            if (overflow)
                overflow();
        }
        if (s.labelDates && dateRule.take(at, p.JulianDay)) {
            QString dateText, timeText;
            ACDateTexts(p.JulianDay, s.dateFormat, dateText, timeText);
            surface.setForeColour(dateColour);
            const float lx = float(at.x()) + w * tx, ly = float(at.y()) - h * ty / 2;
            surface.setCurrentPosition(lx, ly);
            surface.print(dateText);
            if (!timeText.isEmpty()) {
                surface.setCurrentPosition(lx, ly + surface.textHeight());
                surface.print(timeText);
            }
        }
        if (s.labelNames && firstVisible) {
            const QString text = ACLabelText(r);
            if (!text.isEmpty()) {
                const float lx = s.labelDates ? float(at.x()) - w * tx - surface.textWidth(text) : float(at.x()) + w * tx;
                surface.setForeColour(labelColour);
                surface.setCurrentPosition(lx, float(at.y()) - h * ty / 2);
                surface.print(text);
            }
        }
        firstVisible = false;
    }
    for (const Drawn &d : drawn) {
        surface.paintImage(img, float(d.at.x()) - w * tx / 2, float(d.at.y()) - h * ty / 2, RasterOp::Xor);
        if (!isAsteroid && s.cometTail)
            drawTail(surface, float(d.at.x()), float(d.at.y()), tailAngle(d.at.x(), d.at.y(), d.tail.x(), d.tail.y()));
    }
}

} // namespace

QImage ACSymbol(int entry)
{
    QImage img(11, 11, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    const bool asteroid = entry == 11 || entry == 13;
    const QColor ring = asteroid ? QColor(0, 255, 0) : QColor(255, 0, 0);
    if (entry == 11 || entry == 12) {
        p.setPen(ring);
        p.drawEllipse(0, 0, 10, 10);
        p.setPen(QColor(255, 255, 0));
        QFont f = core::ProgramFont(QStringLiteral("Arial"));
        f.setPixelSize(8);
        p.setFont(f);
        p.drawText(QRect(0, 0, 11, 10), Qt::AlignCenter, asteroid ? QStringLiteral("a") : QStringLiteral("c"));
    } else {
        p.setPen(ring);
        p.drawEllipse(2, 2, 6, 6);
        p.end();
        const QRgb yellow = qRgb(255, 255, 0);
        img.setPixel(5, 4, yellow);
        img.setPixel(4, 5, yellow);
        img.setPixel(6, 5, yellow);
        img.setPixel(5, 6, yellow);
    }
    return img;
}

void DrawAsteroidsAndComets(LayerContext &c, const core::OrbitalElementTable &table, const ACDrawSettings &s,
                            ACTrajectoryPointTable &points, const std::function<void()> &overflow)
{
    points.clear();
    if (!c.picture())
        return; // the printed chart has its own pass (PrintAsteroidsAndComets)
    static const QImage symbols[4] = {ACSymbol(11), ACSymbol(12), ACSymbol(13), ACSymbol(14)};
    if (s.labelNames)
        c.surface.setFont(s.font.name, s.font.size, s.font.bold, s.font.italic);
    ACInstantCache instants(c.view, s);
    for (std::int32_t i = 1; i <= table.count(); ++i) {
        const core::OrbitalElementRecord &r = table.record(i);
        if (r.ShowPosition == 1 && s.positions)
            drawPosition(c, r, s, symbols[0], symbols[1]);
        if (r.ShowTrajectory == 1 && s.paths)
            drawTrajectory(c, table, i, s, symbols[2], symbols[3], points, overflow, instants);
    }
}

QString ACLabelText(const core::OrbitalElementRecord &r)
{
    const QString name = r.Name.text();
    if (!name.isEmpty())
        return name;
    return r.Number >= 1 ? QString::number(r.Number) : QString();
}

const vur::ACPositionContext &ACInstantCache::at(double jd)
{
    auto [it, added] = m_instants.try_emplace(jd);
    if (added) {
        if (!m_theoryReady) {
            if (m_s.theoryPath.isEmpty())
                vur::InitP1901();
            else
                vur::InitP1901(m_s.theoryPath.constData());
            m_theoryReady = true;
        }
        vur::PrepareACPositionInstant(m_s.equinoxOfDate, m_s.topocentric, jd, m_s.site, m_v.CentreRA, m_v.CentreDE,
                                      m_v.LargerField, m_v.Rotation, m_v.MirrorBits, it->second, m_s.refraction);
    }
    return it->second;
}

bool SampleACTrajectory(const core::OrbitalElementRecord &r, const ACDrawSettings &s, const ChartView &v,
                        ACTrajectory &out, ACInstantCache *instants)
{
    out.Samples.clear();
    if (r.ShowTrajectory != 1 || !(r.TrajectoryFrom > 0) || !(r.TrajectoryTo > 0) || r.TrajectorySteps < 1 ||
        r.TrajectoryTo < r.TrajectoryFrom)
        return false;
    out.Step = TrajectoryStepDays(r.TrajectorySteps, r.TrajectoryStepUnit);
    if (!(out.Step > 0))
        return false; // a unit outside 0..6 (no unit chosen in the editor): nothing to draw
    std::optional<ACInstantCache> own;
    if (!instants)
        instants = &own.emplace(v, s);
    const bool comet = r.IsAsteroid != 1;
    // The dates first (the sum of steps, as the samples are taken), then the places, one
    // track of up to ACTrack::Capacity dates at a time.
    std::vector<double> dates;
    double jd = r.TrajectoryFrom;
    for (int n = 0; n < ACTrajectoryPointTable::Capacity; ++n) {
        if (n > 0 && !(jd < r.TrajectoryTo))
            break;
        dates.push_back(jd);
        jd += out.Step;
    }
    out.Samples.reserve(dates.size());
    vur::ACTrack track;
    for (std::size_t first = 0; first < dates.size(); first += vur::ACTrack::Capacity) {
        const std::size_t last = std::min(dates.size(), first + vur::ACTrack::Capacity);
        for (std::size_t n = first; n < last; ++n)
            track.add(instants->at(dates[n]));
        vur::ComputeACObjectTrack(r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, track);
        for (std::size_t n = first; n < last; ++n) {
            const int k = int(n - first);
            const vur::ACPositionContext &ctx = *track.Instants[k];
            ACTrajectorySample p;
            p.JulianDay = dates[n];
            float ra = vur::ACNotComputed, de = vur::ACNotComputed, x = vur::ACNotComputed, y = vur::ACNotComputed;
            float mag = vur::ACNotComputed;
            if (track.Result[k] == 0) {
                // Rounded to 32-bit reals as ComputeACObjectPositionAt does.
                ra = float(track.RA[k]);
                de = float(track.DE[k]);
                x = float(track.X[k]);
                y = float(track.Y[k]);
                mag = float(track.Magnitude[k]);
            }
            p.RA = ra;
            p.DE = de;
            p.X = x;
            p.Y = y;
            p.Magnitude = mag;
            p.Visible = !(std::fabs(x) > v.AspectX || std::fabs(y) > v.AspectY);
            if (comet && p.Visible) {
                // The Sun seen from the Earth is the Earth's heliocentric direction reversed.
                p.SunRA = std::fmod(std::atan2(-ctx.Earth[1], -ctx.Earth[0]) + TwoPi, TwoPi);
                const double er = std::sqrt(ctx.Earth[0] * ctx.Earth[0] + ctx.Earth[1] * ctx.Earth[1] +
                                            ctx.Earth[2] * ctx.Earth[2]);
                p.SunDE = std::asin(-ctx.Earth[2] / er);
            }
            out.Samples.push_back(p);
        }
    }
    return true;
}

bool ACDateLabelRule::take(QPointF at, double julianDay)
{
    bool label;
    if (m_steps != 0) {
        label = m_counter < 0 || m_counter >= m_steps || !(julianDay + m_step < m_to);
        m_counter = label ? 1 : m_counter + 1;
    } else {
        label = !m_have || std::fabs(at.x() - m_last.x()) > 1.5 * m_width ||
                std::fabs(at.y() - m_last.y()) > 2.0 * m_height;
    }
    if (label) {
        m_have = true;
        m_last = at;
    }
    return label;
}

void ACDateTexts(double julianDay, std::int16_t dateFormat, QString &date, QString &time)
{
    vur::DateRecord d;
    vur::JulianDay2Date(julianDay, 1, d);
    // Halves to even, then 60 carried into the minute, the hour and the date.
    d.Second = roundHalfEven(d.Second);
    d = core::RoundDateTimeSeconds(d, 0);
    date = core::FormatDate(d.Day, d.Month, d.Year, dateFormat);
    const int sec = int(d.Second);
    time = QStringLiteral("%1:%2:%3")
               .arg(d.Hour, 2, 10, QLatin1Char('0'))
               .arg(d.Minute, 2, 10, QLatin1Char('0'))
               .arg(sec, 2, 10, QLatin1Char('0'));
    if (time == QLatin1String("00:00:00"))
        time.clear();
}

} // namespace qor::chart
