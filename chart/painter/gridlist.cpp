/*
 * Turns the coded grid list into line segments in twips and placed label texts, in one pass and
 * without drawing anything. The walk carries a small state: pen up or down, line colour, a pending
 * label request and an anchor, the latest grid point that fell on the picture. Coordinate pairs
 * advance this state and markers change it. A label request takes the value after it as the number
 * to write, formatted as hours or degrees.
 */
#include "chart/painter/gridlist.h"

#include "chart/painter/chartpainter.h"
#include "vur/vur.h"

namespace qor::chart {

QString GridHoursText(double ra)
{
    vur::RADetails d;
    d.Angle = ra;
    vur::ComputeRADetailsLp(d);
    QString t = QString::number(d.Hours) + QLatin1Char('h');
    // Minutes are written even when they are zero if seconds follow, as in "6h0m15s".
    if (d.Seconds != 0)
        t += QString::number(d.Minutes) + QLatin1Char('m') + QString::number(d.Seconds) + QLatin1Char('s');
    else if (d.Minutes != 0)
        t += QString::number(d.Minutes) + QLatin1Char('m');
    return t;
}

QString GridDegreesText(double angle)
{
    vur::DEDetails d;
    d.Angle = angle;
    vur::ComputeDEDetailsLp(d);
    const QString deg = QString::number(d.Degrees) + QChar(0x00B0);
    // The sign is kept apart from the number because zero degrees cannot carry one: -0.5 degrees
    // must read "-0°30'".
    const QString sign = d.Sign == 1 ? QStringLiteral("-") : QString();
    if (d.Seconds != 0)
        return sign + deg + QString::number(d.Minutes) + QLatin1Char('\'') + QString::number(d.Seconds) + QLatin1Char('"');
    if (d.Minutes != 0)
        return sign + deg + QString::number(d.Minutes) + QLatin1Char('\'');
    return sign + deg;
}

namespace {
bool insideUnitSquare(double x, double y)
{
    return x >= -1.0 && x <= 1.0 && y >= -1.0 && y <= 1.0;
}
} // namespace

GridWalkResult InterpretGridList(const PointList &list, const GridWalkInput &in)
{
    GridWalkResult out;
    bool penDown = false;
    double prevX = 0, prevY = 0;
    float prevPx = 0, prevPy = 0;
    bool equator = false;
    float anchorX = -1, anchorY = 0;
    int centred = 0; // pending centred request: -1001 or -1003
    int beside = 0;  // pending beside request: -1002 or -1004
    const QRectF frame = in.frame.isEmpty() ? QRectF(0, 0, in.width, in.height) : in.frame;

    // Serving a label uses up the anchor, so a second request writes nothing until another point
    // falls on the picture.
    auto serve = [&](double v, bool hours, bool isCentred) {
        if (anchorX < 0)
            return;
        const QString text = hours ? GridHoursText(v) : GridDegreesText(v);
        const QSizeF size = in.measure ? in.measure(text) : QSizeF(0, 0);
        const float w = float(size.width()), t = float(size.height());
        float x, y;
        if (isCentred) {
            x = anchorX - w / 2.0f;
            y = anchorY;
        } else {
            y = anchorY - t / 2.0f;
            x = anchorX + 100.0f;
        }
        const float left = float(frame.left()), right = float(frame.right());
        const float top = float(frame.top()), bottom = float(frame.bottom());
        // Keeps two text heights free below y and one above. With bottom 6000 and t 200, y = 5700
        // would reach 6100 and is moved to 5600.
        if (2.0f * t + y > bottom)
            y = bottom - 2.0f * t;
        else if (y < top + t)
            y = top + t;
        if (x < left)
            x = left;
        if (x + w > right)
            x = isCentred ? right - w : right - w - 200.0f;
        if (int(out.labels.size()) < PainterState::GridLabelCapacity)
            out.labels.push_back({text, double(x), double(y), std::int16_t(isCentred ? 0 : -1)});
        else
            ++out.droppedLabels;
        anchorX = -1;
    };

    const int n = list.count();
    int i = 1;
    while (i <= n) {
        const double v = list.at(i);
        // Pending requests are tested before the markers, because the value after a request is an
        // angle and must not be read as a marker or an X.
        if (centred != 0) {
            const bool hours = centred == -1001;
            centred = 0;
            serve(v, hours, true);
            ++i;
            continue;
        }
        if (beside != 0) {
            beside = 0;
            serve(v, false, false);
            ++i;
            continue;
        }
        // Lifting the pen also drops the anchor, so a label cannot attach to a point of the line
        // before.
        if (v == -1000.0) {
            penDown = false;
            anchorX = -1;
            ++i;
            continue;
        }
        if (v == -1001.0 || v == -1003.0) {
            centred = int(v);
            ++i;
            continue;
        }
        if (v == -1002.0 || v == -1004.0) {
            beside = int(v);
            ++i;
            continue;
        }
        if (v == -1010.0) {
            equator = false;
            ++i;
            continue;
        }
        if (v == -1011.0) {
            equator = in.equatorColourOn;
            ++i;
            continue;
        }
        const double X = v, Y = list.at(i + 1, 0.0);
        i += 2;
        const float px = float(X) * in.scale + in.centreX;
        const float py = in.centreY - float(Y) * in.scale;
        // One end inside the unit square is enough; the part outside is not cut off here.
        if (penDown && (insideUnitSquare(prevX, prevY) || insideUnitSquare(X, Y)))
            out.segments.push_back({prevPx, prevPy, px, py, equator});
        prevX = X;
        prevY = Y;
        prevPx = px;
        prevPy = py;
        if (px >= 0 && px <= in.width && py >= 0 && py <= in.height) {
            anchorX = px;
            anchorY = py;
        }
        penDown = true;
    }
    return out;
}

} // namespace qor::chart
