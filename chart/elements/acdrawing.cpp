#include "chart/elements/acdrawing.h"

#include "chart/solarsystem/trajectories.h"
#include "core/anglehelpers.h"
#include "vur/acposition.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QPainter>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace qor::chart {

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr double TwoPi = 2.0 * Pi;
constexpr QRgb TailRed = 0xFFFF0000u;
constexpr double TailStep = 1e-3; // radians toward the Sun (about 3.4')

int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

QString labelText(const core::OrbitalElementRecord &r)
{
    const QString name = r.Name.text();
    if (!name.isEmpty())
        return name;
    return r.Number >= 1 ? QString::number(r.Number) : QString();
}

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
    DrawSurface &surface = c.surface;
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
        const QString text = labelText(r);
        if (!text.isEmpty())
            c.queueLabel(x, y, w - 2, -roundHalfEven(h / 2.0), text, colour, 0);
    }
}

// The instants of one drawing (Earth, velocity, rotation to the date, site), each prepared
// once and shared by every trajectory sampled at that date.
class InstantCache
{
public:
    explicit InstantCache(const LayerContext &c, const ACDrawSettings &s) : m_c(c), m_s(s) {}
    // The theory file is checked once per drawing, before the first instant.
    const vur::ACPositionContext &at(double jd)
    {
        auto [it, added] = m_instants.try_emplace(jd);
        if (added) {
            const ChartView &v = m_c.view;
            if (!m_theoryReady) {
                if (m_s.theoryPath.isEmpty())
                    vur::InitP1901();
                else
                    vur::InitP1901(m_s.theoryPath.constData());
                m_theoryReady = true;
            }
            vur::PrepareACPositionInstant(m_s.equinoxOfDate, m_s.topocentric, jd, m_s.site, v.CentreRA, v.CentreDE,
                                          v.LargerField, v.Rotation, v.MirrorBits, it->second);
        }
        return it->second;
    }

private:
    const LayerContext &m_c;
    const ACDrawSettings &m_s;
    std::unordered_map<double, vur::ACPositionContext> m_instants;
    bool m_theoryReady = false;
};

void drawTrajectory(LayerContext &c, const core::OrbitalElementTable &table, std::int32_t index,
                    const ACDrawSettings &s, const QImage &asteroidPoint, const QImage &cometPoint,
                    ACTrajectoryPointTable &points, const std::function<void()> &overflow, InstantCache &instants)
{
    const core::OrbitalElementRecord &r = table.record(index);
    if (r.ShowTrajectory != 1 || !s.paths || !(r.TrajectoryFrom > 0) || !(r.TrajectoryTo > 0) ||
        r.TrajectorySteps < 1 || r.TrajectoryTo < r.TrajectoryFrom)
        return;
    const double step = TrajectoryStepDays(r.TrajectorySteps, r.TrajectoryStepUnit);
    if (!(step > 0))
        return; // a unit outside 0..6 (no unit chosen in the editor): nothing to draw
    const bool isAsteroid = r.IsAsteroid == 1;
    const QImage &img = isAsteroid ? asteroidPoint : cometPoint;
    const QRgb labelColour = c.colours[isAsteroid ? 27 : 28];
    const QRgb lineColour = c.colours[isAsteroid ? 28 : 27];
    const QRgb dateColour = c.colours[29];
    DrawSurface &surface = c.surface;
    const ChartView &v = c.view;
    const float tx = surface.twipsPerPixelX(), ty = surface.twipsPerPixelY();
    const int w = img.width(), h = img.height();
    struct Drawn {
        QPointF at, tail;
    };
    std::vector<Drawn> drawn;
    bool previousVisible = false;
    QPointF previous;
    bool haveDateLabel = false;
    QPointF lastDate;
    int counter = -1;
    bool firstVisible = true;
    const float dateWidth = s.labelDates ? surface.textWidth(QStringLiteral("xx/xx/xxxx")) : 0.0F;
    const float dateHeight = s.labelDates ? surface.textHeight() : 0.0F;
    const vur::OrbitOrientation orientation = vur::OrientationOf(r.Elements);
    double jd = r.TrajectoryFrom;
    for (int n = 0; n < ACTrajectoryPointTable::Capacity; ++n) {
        if (n > 0 && !(jd < r.TrajectoryTo))
            break;
        const vur::ACPositionContext &ctx = instants.at(jd);
        float ra = vur::ACNotComputed, de = vur::ACNotComputed, x = vur::ACNotComputed, y = vur::ACNotComputed;
        float mag = vur::ACNotComputed;
        vur::ACPlace place;
        if (vur::ComputeACPlaceAt(ctx, r.IsAsteroid, r.Elements, orientation, r.H, r.G, r.MagnitudeLaw, place) == 0) {
            // Rounded to 32-bit reals as ComputeACObjectPositionAt does.
            ra = float(place.RA);
            de = float(place.DE);
            x = float(place.X);
            y = float(place.Y);
            mag = float(place.Magnitude);
        }
        const double sample = jd;
        jd += step;
        if (std::fabs(x) > v.AspectX || std::fabs(y) > v.AspectY) {
            previousVisible = false;
            continue;
        }
        const QPointF at(v.pictureX(x), v.pictureY(y));
        if (previousVisible) {
            surface.setDrawStyle(DrawStyle::Solid);
            surface.line(float(previous.x()), float(previous.y()), float(at.x()), float(at.y()), lineColour);
        }
        previous = at;
        previousVisible = true;
        Drawn d{at, at};
        if (!isAsteroid && s.cometTail) {
            // The Sun seen from the Earth is the Earth's heliocentric direction reversed.
            const double sunRA = std::fmod(std::atan2(-ctx.Earth[1], -ctx.Earth[0]) + TwoPi, TwoPi);
            const double er = std::sqrt(ctx.Earth[0] * ctx.Earth[0] + ctx.Earth[1] * ctx.Earth[1] +
                                        ctx.Earth[2] * ctx.Earth[2]);
            const double sunDE = std::asin(-ctx.Earth[2] / er);
            double tRA = 0, tDE = 0;
            tailPoint(ra, de, sunRA, sunDE, tRA, tDE);
            d.tail = projectPoint(c, tRA, tDE);
        }
        drawn.push_back(d);
        if (points.Count < ACTrajectoryPointTable::Capacity) {
            points.Points[std::size_t(points.Count++)] = {index, sample, mag, ra, de, x, y};
        } else if (!points.OverflowShown) {
            points.OverflowShown = true;
            if (overflow)
                overflow();
        }
        if (s.labelDates) {
            bool label;
            if (s.dateSteps != 0) {
                label = counter < 0 || counter >= s.dateSteps || !(sample + step < r.TrajectoryTo);
                counter = label ? 1 : counter + 1;
            } else {
                label = !haveDateLabel || std::fabs(at.x() - lastDate.x()) > 1.5 * dateWidth ||
                        std::fabs(at.y() - lastDate.y()) > 2.0 * dateHeight;
            }
            if (label) {
                haveDateLabel = true;
                lastDate = at;
                vur::DateRecord date;
                vur::JulianDay2Date(sample, 1, date);
                const QString dateText = core::FormatDate(date.Day, date.Month, date.Year, s.dateFormat);
                const int sec = roundHalfEven(date.Second);
                const QString timeText = QStringLiteral("%1:%2:%3")
                                             .arg(date.Hour, 2, 10, QLatin1Char('0'))
                                             .arg(date.Minute, 2, 10, QLatin1Char('0'))
                                             .arg(sec, 2, 10, QLatin1Char('0'));
                surface.setForeColour(dateColour);
                const float lx = float(at.x()) + w * tx, ly = float(at.y()) - h * ty / 2;
                surface.setCurrentPosition(lx, ly);
                surface.print(dateText);
                if (timeText != QLatin1String("00:00:00")) {
                    surface.setCurrentPosition(lx, ly + surface.textHeight());
                    surface.print(timeText);
                }
            }
        }
        if (s.labelNames && firstVisible) {
            const QString text = labelText(r);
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
        QFont f(QStringLiteral("Arial"));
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
    static const QImage symbols[4] = {ACSymbol(11), ACSymbol(12), ACSymbol(13), ACSymbol(14)};
    if (s.labelNames)
        c.surface.setFont(s.font.name, s.font.size, s.font.bold, s.font.italic);
    InstantCache instants(c, s);
    for (std::int32_t i = 1; i <= table.count(); ++i) {
        const core::OrbitalElementRecord &r = table.record(i);
        if (r.ShowPosition == 1 && s.positions)
            drawPosition(c, r, s, symbols[0], symbols[1]);
        if (r.ShowTrajectory == 1 && s.paths)
            drawTrajectory(c, table, i, s, symbols[2], symbols[3], points, overflow, instants);
    }
}

} // namespace qor::chart
