// The line layers of the printed chart: the horizon with the cardinal points' places, the
// Milky Way's borders, the coordinate grid and its labels, the constellation figures and
// boundaries, the ecliptic, the equator and the meridian with the zenith cross.
#include "chart/painter/gridlist.h"
#include "core/colourhelpers.h"
#include "output/printdrawing.h"
#include "vur/vur.h"

#include <cmath>

namespace qor::output::detail {

using chart::DrawStyle;
using chart::FillStyle;

// ---------------------------------------------------------------- horizon

void PrintDrawing::printHorizonLine()
{
    // The horizon is black in black and white, whatever the contrast.
    const QRgb c = colourOrBlack(col[23]);
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_horizon);
    // The list is read with indexes from 1: a value of -1000 stands alone as a break in the line,
    // and any other value is an x followed by its y.
    const chart::PointList &l = f.horizonList;
    const int n = l.count();
    bool hasPrev = false;
    float px = 0, py = 0;
    int i = 1;
    while (i <= n) {
        const double x = l.at(i);
        ++i;
        if (x == -1000.0) {
            hasPrev = false;
            continue;
        }
        const double y = l.at(i, 0.0);
        ++i;
        const float X = pageX(x), Y = pageY(y);
        if (hasPrev)
            s.line(px, py, X, Y, c);
        const double x2 = l.at(i), y2 = l.at(i + 1, 0.0);
        if (x2 > -1000.0)
            s.line(X, Y, pageX(x2), pageY(y2), c);
        px = X;
        py = Y;
        hasPrev = true;
        i += 2;
    }
    s.setDrawWidth(1);
}

// Draws the horizon line and works out where the eight compass names go. The names are not printed
// here; their places are left in state.CardinalX and state.CardinalY.
void PrintDrawing::horizonStep()
{
    // The places are cleared before the early return, so a chart without a horizon keeps no places
    // from an earlier run; -1000 marks a name that has none.
    state.CardinalX.fill(-1000.0);
    state.CardinalY.fill(0.0);
    if (st.Display_horizon == 0 || !bigField)
        return;
    printHorizonLine();
    // The labels are centred with the cardinal font they are printed in.
    s.setFont(st.Font_cardinal_name, st.Font_cardinal_size, st.Font_cardinal_bold == 1, st.Font_cardinal_italic == 1);
    for (int i = 0; i < 8; ++i) {
        double ra = 0, de = 0, x = 0, y = 0;
        // The points lie at altitude 0 in steps of 45 degrees, so i = 2 gives an azimuth of Pi /
        // 2.
        horizonToJ2000(i * Pi / 4.0, 0.0, ra, de);
        toPlane(ra, de, x, y);
        if (std::fabs(x) > v.AspectX || std::fabs(y) > v.AspectY)
            continue;
        // Half the text width is taken off so that the name is centred on its point. The page test
        // below therefore applies to the left edge of the text, not to the horizon point itself.
        const double X = pageX(x) - s.textWidth(f.compassNames[std::size_t(i)]) / 2.0;
        const double Y = pageY(y);
        if (onPage(X, Y)) {
            state.CardinalX[std::size_t(i)] = X;
            state.CardinalY[std::size_t(i)] = Y;
        }
    }
}

// ---------------------------------------------------------------- Milky Way

namespace {
// Number of straight pieces per Milky Way curve. The tests run from the widest field down and the
// first match wins, so a field of 20 degrees passes over Pi/3 and Pi/6 and gets 50 at Pi/18.
int milkyWaySteps(float L)
{
    if (L >= piOver(3)) return 5;
    if (L >= piOver(6)) return 10;
    if (L >= piOver(18)) return 50;
    if (L >= piOver(36)) return 100;
    if (L >= piOver(180)) return 150;
    if (L >= piOver(360)) return 200;
    return 300;
}

// The same field classes for the extended objects, with fewer pieces in all but the widest: a
// field of 20 degrees gives 10 here, not 50.
int extendedSteps(float L)
{
    if (L >= piOver(3)) return 5;
    if (L >= piOver(6)) return 7;
    if (L >= piOver(18)) return 10;
    if (L >= piOver(36)) return 20;
    if (L >= piOver(180)) return 30;
    if (L >= piOver(360)) return 40;
    return 50;
}

// One smooth curve from p1 to p2. The neighbours p0 and p3 serve only to compute the two control
// points and are not kept.
struct Bezier {
    float c1x = 0, c1y = 0, c2x = 0, c2y = 0;
    QPointF p1, p2;
    Bezier(QPointF p0, QPointF a, QPointF b, QPointF p3) : p1(a), p2(b)
    {
        core::BezierControlPoints(float(p0.x()), float(p0.y()), float(a.x()), float(a.y()), float(b.x()), float(b.y()),
                                  float(p3.x()), float(p3.y()), c1x, c1y, c2x, c2y, 0.8f);
    }
    QPointF at(float u) const
    {
        float x = 0, y = 0;
        core::BezierPoint(float(p1.x()), float(p1.y()), float(p2.x()), float(p2.y()), c1x, c1y, c2x, c2y, u, x, y);
        return {x, y};
    }
};
} // namespace

// Gives code outside this file access to the local step table; printExtendedObject takes its step
// count from here.
int ExtendedObjectSteps(float largerField)
{
    return extendedSteps(largerField);
}

// Draws each run of border points as a chain of curves, one between each pair of neighbours, and
// each curve as short straight lines.
void PrintDrawing::milkyWay()
{
    const int steps = milkyWaySteps(v.LargerField);
    const QRgb c = colourOrBlack(col[38]);
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);
    const chart::PointList &l = f.milkyWayList;
    const int n = l.count();
    const auto page = [&](int i) { return QPointF(pageX(l.at(i)), pageY(l.at(i + 1, 0.0))); };
    // i is the next list index to read and k the number of points read in the current run; a break
    // resets k so that no curve takes its shape from the run before.
    int i = 1, k = 0;
    bool hasPrev = false;
    QPointF p1;
    while (i <= n) {
        const double x = l.at(i);
        ++i;
        if (x <= -1000.0) {
            hasPrev = false;
            k = 0;
            continue;
        }
        const double y = l.at(i, 0.0);
        ++i;
        ++k;
        const QPointF p2(pageX(x), pageY(y));
        if (hasPrev) {
            // At this point p2 starts at index i - 2, p1 at i - 4 and the point before them at i -
            // 6. With points at 1, 3 and 5, i is 7 after the third, so p0 is read from index 1. At
            // k = 2 there is no earlier point and p1 is used twice.
            const QPointF p0 = k == 2 ? p1 : page(i - 6);
            // The following point is only looked at, not consumed. At the end of the list or
            // before a break p2 stands in for it.
            const QPointF p3 = (i <= n && l.at(i) > -1000.0) ? page(i) : p2;
            const Bezier b(p0, p1, p2, p3);
            s.pset(float(p1.x()), float(p1.y()), s.foreColour());
            QPointF cur = p1;
            // The last step has a parameter of exactly 1, which brings the chain to p2, where the
            // next curve begins.
            for (int j = 1; j <= steps; ++j) {
                const QPointF q = b.at(float(j) / float(steps));
                s.line(float(cur.x()), float(cur.y()), float(q.x()), float(q.y()), c);
                cur = q;
            }
        }
        p1 = p2;
        hasPrev = true;
    }
}

// ---------------------------------------------------------------- grid

void PrintDrawing::grid()
{
    // The label queue is emptied before the early return, so gridLabels finds nothing left from an
    // earlier run when the grid is off.
    state.GridLabelQueue.clear();
    state.DroppedGridLabels = 0;
    // The grid's colour: light grey under automatic colours, else colour 8; in black and
    // white black with maximum contrast, else a very dark grey.
    const QRgb base = colour ? (ps.Color_autocolor == 1 ? paper::LightGrey : col[8])
                             : (ps.Color_max_contrast != 0 ? paper::Black : paper::VeryDarkGrey);
    const QRgb equatorColour = colour && ps.Color_autocolor != 1 ? col[46] : base;
    state.GridPrintColour = base;
    if (st.Grid_displayed == 0)
        return;
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_grid);
    chart::GridWalkInput walk;
    walk.scale = g.Scale;
    walk.centreX = g.CentreX;
    walk.centreY = g.CentreY;
    walk.width = W;
    walk.height = H;
    walk.equatorColourOn = st.Solsys_equator == 1;
    // The labels are placed with the grid font they are printed in.
    s.setFont(st.Font_grid_name, st.Font_grid_size + (paperStyle.highResolution ? 1.0f : 0.0f),
              st.Font_grid_bold == 1, st.Font_grid_italic == 1);
    // The walk measures its labels through this function, so the grid font has to be set before
    // InterpretGridList runs.
    walk.measure = [this](const QString &t) { return QSizeF(s.textWidth(t), s.textHeight()); };
    chart::GridWalkResult r = chart::InterpretGridList(f.gridList, walk);
    for (const chart::GridSegment &seg : r.segments)
        s.line(seg.x1, seg.y1, seg.x2, seg.y2, seg.equatorColour ? equatorColour : base);
    // The labels are kept for gridLabels, which prints them in a later step over the lines drawn
    // by then.
    state.GridLabelQueue = std::move(r.labels);
    state.DroppedGridLabels = r.droppedLabels;
    s.setDrawWidth(1);
    // Here the horizon goes over the grid lines just drawn. printHorizonLine sets its own width
    // and resets it to 1.
    if (st.Grid_type == 1 && st.Display_horizon != 0 && bigField)
        printHorizonLine();
}

void PrintDrawing::gridLabels()
{
    s.setFillColour(paper::White);
    s.setFillStyle(FillStyle::Solid);
    s.setDrawStyle(DrawStyle::Solid);
    // The same choice of colour as in grid(), made before the early return so that the state holds
    // it even when no label is printed.
    state.GridPrintColour = colour ? (ps.Color_autocolor == 1 ? paper::LightGrey : col[8])
                                   : (ps.Color_max_contrast == 0 ? paper::VeryDarkGrey : paper::Black);
    if (st.Grid_displayed == 0 || state.GridLabelQueue.empty())
        return;
    // This must stay the font that grid() measured with, or the boxes would no longer fit the
    // places chosen there.
    s.setFont(st.Font_grid_name, st.Font_grid_size + (paperStyle.highResolution ? 1.0f : 0.0f),
              st.Font_grid_bold == 1, st.Font_grid_italic == 1);
    for (const chart::GridLabel &label : state.GridLabelQueue) {
        const float w = s.textWidth(label.text), h = s.textHeight();
        const float x = float(label.x), y = float(label.y);
        // The box leaves 25 page units round the text: a label 300 wide at x = 1000 gets a box
        // from 975 to 1325. Its white fill covers the lines behind the text.
        s.box(x - 25, y - 25, x + w + 25, y + h + 25, state.GridPrintColour);
        s.setCurrentPosition(x, y);
        QRgb text = paper::Black;
        // Only a colour print without automatic colours tells the two kinds of label apart;
        // otherwise the text stays black.
        if (colour && ps.Color_autocolor != 1)
            text = label.kind == -1 ? col[11] : col[10];
        s.setForeColour(text);
        s.print(label.text);
    }
}

// ---------------------------------------------------------------- constellations

void PrintDrawing::constellationFigures()
{
    // The list holds the figures, then a single -2000, then the boundaries. This method must run
    // before constellationBoundaries, because it leaves the start of the second part in
    // constellationListPosition, whether or not it draws.
    const chart::PointList &l = f.constellationList;
    const int n = l.count();
    int i = 1;
    if (st.Constellation_displayed == 0 || !bigField) {
        // Without the figures the boundaries start after the -2000 value.
        while (i <= n && l.at(i) != -2000.0)
            ++i;
        // Without a -2000 the loop stops at n + 1 and the position becomes n + 2, so the boundary
        // loop does not run.
        constellationListPosition = i + 1;
        return;
    }
    const QRgb c = colourOrBlack(col[3]);
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_constellation_lines);
    bool penDown = false;
    float px = 0, py = 0;
    while (i <= n) {
        const double x = l.at(i);
        ++i;
        // This test has to come before the next one, since -2000 is also below -1000. The index
        // has already moved past the separator.
        if (x == -2000.0)
            break;
        if (x <= -1000.0) {
            penDown = false;
            continue;
        }
        const double y = l.at(i, 0.0);
        ++i;
        const float X = pageX(x), Y = pageY(y);
        if (penDown)
            s.line(px, py, X, Y, c);
        px = X;
        py = Y;
        penDown = true;
    }
    constellationListPosition = i;
    s.setDrawWidth(1);
}

void PrintDrawing::constellationBoundaries()
{
    const chart::PointList &l = f.constellationList;
    const int n = l.count();
    const QRgb c = colourOrBlack(col[4]);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_constellation_limits);
    // Set by constellationFigures; the index is the first value after the -2000.
    int i = constellationListPosition;
    // -100000 means that there is no previous point: its absolute value is not below 100000, so
    // the distance test also holds back the line at the start of a run.
    float px = -100000.0f, py = -100000.0f;
    while (i <= n) {
        const double x = l.at(i);
        ++i;
        if (x <= -1000.0) {
            px = py = -100000.0f;
            continue;
        }
        const double y = l.at(i, 0.0);
        ++i;
        const float X = pageX(x), Y = pageY(y);
        // A segment leaves only a point within 100,000 twips of the page's origin.
        if (std::fabs(px) < 100000.0f && std::fabs(py) < 100000.0f)
            s.line(px, py, X, Y, c);
        px = X;
        py = Y;
    }
    s.setDrawWidth(1);
}

// ---------------------------------------------------------------- ecliptic, equator, meridian

namespace {
// Margin factor of the curve window by the field width: 1/8 above 30 degrees, 1/4 above 5.
float curveMargin(float fieldWidth)
{
    // The limits themselves belong to the narrower class: a field of exactly 30 degrees gets 1/4.
    if (fieldWidth > piOver(6)) return 1.0f / 8.0f;
    if (fieldWidth > piOver(36)) return 1.0f / 4.0f;
    return 1.0f;
}

// Plots a curve point by point: a line from every point inside the widened page to the next.
struct CurvePlotter {
    // These three fields are filled by position in the braces of ecliptic, equator and meridian,
    // so their order matters.
    PrintDrawing &d;
    float m;
    QRgb colour;
    bool penDown = false;
    float px = 0, py = 0;
    bool lastInside = false;
    void plot(float x, float y)
    {
        if (penDown)
            d.s.line(px, py, x, y, colour);
        // With m = 1/8 and a page 8000 wide, x may run from -1000 to 9000.
        lastInside = x >= -m * d.W && x <= (1 + m) * d.W && y >= -m * d.H && y <= (1 + m) * d.H;
        // The line to the next point depends only on this point being inside. A curve that leaves
        // is drawn to its first point outside; one that enters starts at its first point inside.
        penDown = lastInside;
        px = x;
        py = y;
    }
};
} // namespace

void PrintDrawing::ecliptic()
{
    // The loop reads indexes 0 to 364 of both lists, so shorter ones draw nothing.
    if (f.eclipticRA.size() < 365 || f.eclipticDE.size() < 365)
        return;
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_ecliptic);
    CurvePlotter c{*this, curveMargin(screen.FieldWidth), colourOrBlack(col[21])};
    for (int i = 0; i <= 365; ++i) {
        // The 366th step returns to the first point and closes the curve.
        const std::size_t k = std::size_t(i == 365 ? 0 : i);
        double x = 0, y = 0;
        toPlane(f.eclipticRA[k], f.eclipticDE[k], x, y);
        c.plot(pageX(x), pageY(y));
    }
    s.setDrawWidth(1);
}

void PrintDrawing::equator()
{
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_equator);
    CurvePlotter c{*this, curveMargin(screen.FieldWidth), colourOrBlack(col[46])};
    for (int i = 0; i <= 365; ++i) {
        // 365 equal steps of right ascension at declination 0; the last goes back to 0 to close
        // the circle.
        const double ra = i == 365 ? 0.0 : i * 2.0 * Pi / 365.0;
        double x = 0, y = 0;
        toPlane(ra, 0.0, x, y);
        c.plot(pageX(x), pageY(y));
    }
    s.setDrawWidth(1);
}

void PrintDrawing::meridian()
{
    const QRgb c = colourOrBlack(col[22]);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_meridian);
    for (int side = 0; side <= 1; ++side) {
        // Each half gets a new plotter. With a shared one, a line would run from the zenith at the
        // end of the first half to the horizon at the start of the second.
        CurvePlotter plot{*this, curveMargin(screen.FieldWidth), c};
        for (int j = 0; j <= 180; ++j) {
            double ra = 0, de = 0, x = 0, y = 0;
            // Altitude rises in half degrees from the horizon to the zenith at j = 180; side picks
            // azimuth 0 or Pi.
            horizonToJ2000(side * Pi, j * Pi / 360.0, ra, de);
            toPlane(ra, de, x, y);
            plot.plot(pageX(x), pageY(y));
        }
        // The zenith cross, six screen pixels each way, after the half of azimuth 0.
        if (side == 0 && plot.lastInside) {
            // The plotter still holds its last point, which is the zenith.
            const float X = plot.px, Y = plot.py;
            s.line(X - 6 * tx, Y - 6 * ty, X + 6 * tx, Y + 6 * ty, c);
            s.line(X + 6 * tx, Y - 6 * ty, X - 6 * tx, Y + 6 * ty, c);
        }
    }
    s.setDrawWidth(1);
}

} // namespace qor::output::detail
