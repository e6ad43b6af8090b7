/*
 * Draws the Milky Way as smooth outlines and then floods the regions they enclose. The list holds
 * coordinate pairs, with values of -1000 or less separating the lines. While each segment is
 * drawn, a point just beside it may be kept as the seed of the current area. Filling waits until
 * the whole list is drawn, because a flood started earlier would run out through outlines still
 * open.
 */
#include "chart/painter/milkyway.h"

#include "chart/painter/drawsurface.h"

#include <array>
#include <cmath>

namespace qor::chart {

namespace {
constexpr double Pi = 3.14159265359;
float deg(double d)
{
    return float(Pi * d / 180.0);
}
} // namespace

// Each control point is halfway between a tangent point, set by the neighbouring point and k, and
// the middle of the segment. For values 0, 10, 20, 30 and k = 0.8 the middle is 15 and the tangent
// points 14 and 16, giving 14.5 and 15.5.
void BezierControlPoints(QPointF p0, QPointF p1, QPointF p2, QPointF p3, float k, QPointF &c1, QPointF &c2)
{
    auto ctl = [k](float a0, float a1, float a2, float a3, float &o1, float &o2) {
        const float m = (a1 + a2) / 2.0f;
        o1 = ((a1 + k * (a1 - a0) / 2.0f) + m) / 2.0f;
        o2 = ((a2 + k * (a2 - a3) / 2.0f) + m) / 2.0f;
    };
    float x1, x2, y1, y2;
    ctl(float(p0.x()), float(p1.x()), float(p2.x()), float(p3.x()), x1, x2);
    ctl(float(p0.y()), float(p1.y()), float(p2.y()), float(p3.y()), y1, y2);
    c1 = QPointF(x1, y1);
    c2 = QPointF(x2, y2);
}

// The cubic Bézier formula: t = 0 gives p1 and t = 1 gives p2, so neighbouring segments meet
// exactly.
QPointF BezierPoint(QPointF p1, QPointF p2, QPointF c1, QPointF c2, float t)
{
    const float u = 1.0f - t;
    auto f = [&](float a, float b, float c, float d) { return u * u * u * a + 3 * t * u * u * c + 3 * t * t * u * d + t * t * t * b; };
    return QPointF(f(float(p1.x()), float(p2.x()), float(c1.x()), float(c2.x())),
                   f(float(p1.y()), float(p2.y()), float(c1.y()), float(c2.y())));
}

QPointF DrawSmoothSegment(DrawSurface &s, QPointF p0, QPointF p1, QPointF p2, QPointF p3, int steps, QRgb colour)
{
    QPointF c1, c2;
    BezierControlPoints(p0, p1, p2, p3, 0.8f, c1, c2);
    QPointF cur = p1, mid = p1;
    bool midSet = false;
    for (int i = 1; i <= steps; ++i) {
        const float t = float(i) / float(steps);
        const QPointF b = BezierPoint(p1, p2, c1, c2, t);
        s.line(float(cur.x()), float(cur.y()), float(b.x()), float(b.y()), colour);
        cur = b;
        // The first point past half the steps is returned as the middle: with 5 steps it is the
        // third, at t = 0.6.
        if (!midSet && double(i) > steps / 2.0) {
            mid = b;
            midSet = true;
        }
    }
    return mid;
}

// Moves one pixel along each axis off the line, with y growing downwards. From (0, 0) to (300,
// 200) with the middle at (150, 100) and 15 twips per pixel, the right side gives (135, 115) and
// the left (165, 85).
QPointF SeedBeside(QPointF a, QPointF b, QPointF m, bool rightSide, float px, float py)
{
    const double sx = b.x() >= a.x() ? 1.0 : -1.0, sy = b.y() >= a.y() ? 1.0 : -1.0;
    if (rightSide)
        return QPointF(m.x() - sy * px, m.y() + sx * py);
    return QPointF(m.x() + sy * px, m.y() - sx * py);
}

// F is in radians, as the limits are converted from degrees. A narrower field stretches each
// segment over more of the picture and so needs more steps; 45 degrees gives 10.
int MilkyWaySteps(float F)
{
    if (F >= deg(60)) return 5;
    if (F >= deg(30)) return 10;
    if (F >= deg(10)) return 50;
    if (F >= deg(5)) return 100;
    if (F >= deg(1)) return 150;
    if (F >= deg(0.5)) return 200;
    return 300;
}

int DrawMilkyWay(DrawSurface &s, const PointList &list, const MilkyWayParams &p)
{
    if (!p.view)
        return 0;
    const ChartView &v = *p.view;
    const int S = MilkyWaySteps(v.LargerField);
    s.setFillStyle(FillStyle::Transparent);
    // The line must be solid, since gaps in it would let the flood through.
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(1);
    // A mirror in one axis exchanges left and right of a line; mirrors in both make a half turn
    // and leave the sides as they were.
    const bool swap = p.mapField == 1 && ((p.symmetryH != 0) != (p.symmetryV != 0));
    bool nominalRight = true;
    const float px = s.twipsPerPixelX(), py = s.twipsPerPixelY();
    const float W = s.width(), H = s.height();

    struct Area {
        bool seeded = false;
        QPointF seed;
        double best = -100000.0;
    };
    constexpr int MaxAreas = 64;
    std::array<Area, MaxAreas + 1> areas{};
    int area = 1;
    auto newArea = [&]() {
        // Areas past the 64th are still counted but get no slot, so every access to the array
        // needs the limit test.
        ++area;
        if (area <= MaxAreas)
            areas[std::size_t(area)] = Area{};
    };

    auto toPic = [&](double x, double y) { return QPointF(v.pictureX(x), v.pictureY(y)); };
    auto inFrame = [&](QPointF q) {
        return q.x() >= v.ScreenCentreX - v.RadiusX && q.x() <= v.ScreenCentreX + v.RadiusX
            && q.y() >= v.ScreenCentreY - v.RadiusY && q.y() <= v.ScreenCentreY + v.RadiusY;
    };

    const int n = list.count();
    int pos = 1;
    bool hasPrev = false;
    QPointF prev, prevPrev;
    int counter = 0;
    while (pos <= n) {
        const double value = list.at(pos);
        ++pos;
        if (value <= -1000.0) {
            if (pos > n)
                break;
            hasPrev = false;
            counter = 0;
            newArea();
            // Once such a marker is met, the seed side stays changed for the rest of the list.
            if (value <= -2000.0)
                nominalRight = false;
            continue;
        }
        const double yv = list.at(pos, 0.0);
        ++pos;
        ++counter;
        const QPointF p2 = toPic(value, yv);
        if (hasPrev) {
            const QPointF p1 = prev;
            // On the second point of a line prevPrev still belongs to the line before, so p1
            // stands in for it. At the other end p2 stands in for p3.
            const QPointF p0 = counter >= 3 ? prevPrev : p1;
            QPointF p3 = p2;
            if (pos + 1 <= n && list.at(pos) > -1000.0)
                p3 = toPic(list.at(pos), list.at(pos + 1, 0.0));
            const QPointF m = DrawSmoothSegment(s, p0, p1, p2, p3, S, p.outline);
            if (p.filled) {
                const bool p1InBox = p1.x() >= v.ScreenCentreX - 1.1 * v.RadiusX && p1.x() <= v.ScreenCentreX + 0.9 * v.RadiusX
                    && p1.y() >= v.ScreenCentreY - 1.1 * v.RadiusY && p1.y() <= v.ScreenCentreY + 0.9 * v.RadiusY;
                // The new area starts before this segment's own seed is considered, so that seed
                // already belongs to it.
                if (p1InBox && !inFrame(p2))
                    newArea();
                if (inFrame(m)) {
                    const bool right = swap ? !nominalRight : nominalRight;
                    const QPointF c = SeedBeside(p1, p2, m, right, px, py);
                    // Seeds keep 10 pixels away from the edge, either of the whole picture or of
                    // the field frame, depending on the aspect and on whether the full field is
                    // visible.
                    bool inside;
                    if (v.PictureAspect > 1.0f && p.fullFieldVisible != 1)
                        inside = 10 * px < c.x() && c.x() < W - 10 * px && 10 * py < c.y() && c.y() < H - 10 * py;
                    else
                        inside = v.ScreenCentreX - v.RadiusX + 10 * px < c.x() && c.x() < v.ScreenCentreX + v.RadiusX - 10 * px
                            && v.ScreenCentreY - v.RadiusY + 10 * py < c.y() && c.y() < v.ScreenCentreY + v.RadiusY - 10 * py;
                    const double L = std::hypot(p2.x() - p1.x(), p2.y() - p1.y());
                    // The longest segment supplies the seed of its area; those shorter than 10
                    // pixels are passed over.
                    if (inside && area <= MaxAreas && L >= 10.0 * px && L > areas[std::size_t(area)].best) {
                        const QRgb got = s.pixel(s.toPixelX(c.x()), s.toPixelY(c.y()));
                        // The seed must still show the background. A point off the picture reads
                        // as a colour with zero alpha and so cannot match.
                        if (got == (p.background | 0xFF000000u)) {
                            Area &a = areas[std::size_t(area)];
                            a.seed = c;
                            a.best = L;
                            a.seeded = true;
                        }
                    }
                }
            }
        }
        prevPrev = prev;
        prev = p2;
        hasPrev = true;
    }

    int filled = 0;
    if (p.filled) {
        s.setFillStyle(FillStyle::Solid);
        s.setFillColour(p.fill);
        for (int a = 1; a <= std::min(area, MaxAreas); ++a) {
            const Area &ar = areas[std::size_t(a)];
            if (!ar.seeded)
                continue;
            // Two seeds may lie in one region; the second then finds no background left, unless
            // the fill has that same colour, and is not counted.
            if (s.floodFillSurface(s.toPixelX(ar.seed.x()), s.toPixelY(ar.seed.y()), p.background))
                ++filled;
            s.circle(float(ar.seed.x()), float(ar.seed.y()), 10.0f, 0xFFFFFF00u);
        }
        s.setFillStyle(FillStyle::Transparent);
    }
    return filled;
}

} // namespace qor::chart
