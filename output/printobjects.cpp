// The object layers of the printed chart: the white margins and the field outline, the
// extended objects, the deep-sky objects with user frames and radiant marks, and the stars.
#include "chart/fieldmarkers/fieldmarkerdrawing.h"
#include "chart/painter/labellimits.h"
#include "chart/painter/printsymbols.h"
#include "chart/painter/rotatedellipse.h"
#include "chart/painter/rounding.h"
#include "chart/solarsystem/solsysdrawing.h"
#include "core/colourhelpers.h"
#include "output/printdrawing.h"
#include "vur/vur.h"

#include <QLocale>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace qor::output::detail {

using chart::DrawStyle;
using chart::FillStyle;

namespace {
// Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int nearest(double v)
{
    return chart::roundHalfEven(v);
}

QString localeNumber(double value, int significant)
{
    return QLocale().toString(value, 'g', significant);
}

// Angle of (dx, dy) counter-clockwise from +x, y upward, in [0, 2 pi).
double directionAngle(double dx, double dy)
{
    double a = std::atan2(dy, dx);
    // atan2 gives -pi to pi, so a direction straight down, -pi/2, becomes 3 pi/2.
    if (a < 0)
        a += 2.0 * Pi;
    return a;
}
} // namespace

// ---------------------------------------------------------------- margins, field, extended objects

void PrintDrawing::marginsAndField()
{
    // Opens a layer, unless the drawing surface has already failed; each caller below then leaves
    // the method, so no further layer is started.
    const auto begin = [this](PrintLayer l) {
        if (s.failed())
            return false;
        layer(l);
        return true;
    };
    // 11. The margins outside the frame, white: what the line layers drew there goes.
    if (!begin(PrintLayer::Margins))
        return;
    s.setDrawStyle(DrawStyle::Solid);
    // The frame on the page, from its centre and half sizes. The margins and the field rectangle
    // both use these edges and so meet exactly.
    const float left = g.CentreX - g.HalfWidth, right = g.CentreX + g.HalfWidth;
    const float top = g.CentreY - g.HalfHeight, bottom = g.CentreY + g.HalfHeight;
    // A strip is painted only where the frame stops short of the page edge. The strips overlap in
    // the corners, which does no harm as all are white.
    if (top > 0)
        s.filledBox(0, 0, W, top, paper::White);
    if (right < W)
        s.filledBox(right, 0, W, H, paper::White);
    if (bottom < H)
        s.filledBox(0, bottom, W, H, paper::White);
    if (left > 0)
        s.filledBox(0, 0, left, H, paper::White);
    // 12. The field rectangle, on the frame.
    if (!begin(PrintLayer::FieldRectangle))
        return;
    if (st.Field_border == 1) {
        // A transparent fill, so that the rectangle does not cover the chart inside it.
        s.setFillStyle(FillStyle::Transparent);
        s.setDrawStyle(DrawStyle::Solid);
        s.box(left, bottom, right, top, colourOrBlack(col[7]));
    }
    // 13. The field circle inscribed in a square frame.
    if (!begin(PrintLayer::FieldCircle))
        return;
    if (st.Field_square == 1 && st.Field_circle == 1) {
        s.setFillStyle(FillStyle::Transparent);
        s.setDrawStyle(DrawStyle::Solid);
        s.circle(g.CentreX, g.CentreY, g.Scale, colourOrBlack(col[6]));
    }
    // 14 and 15. Asterisms and artificial satellites, drawn by their owners.
    if (!begin(PrintLayer::Asterisms))
        return;
    // The hook may be unset, and calling an empty function object would throw, so it is tested
    // along with the setting.
    if (st.Display_asterisms == 1 && in.hooks.Asterisms)
        in.hooks.Asterisms(ctx);
    if (!begin(PrintLayer::ArtificialSatellites))
        return;
    if (st.Display_artificial_satellites == 1 && in.hooks.Satellites)
        in.hooks.Satellites(ctx);
    // The outlines above leave a transparent fill and the hooks may leave their own, so the fill
    // is set again for what follows.
    s.setFillStyle(FillStyle::Solid);

    // The symbol size class of every deep-sky object of the page, from the chart picture's
    // area and the larger field side.
    const float L = screen.LargerField;
    // A higher class means a smaller mark. The picture's area decides only for fields up to 20
    // degrees: wider fields overrule it with 1, above 50 degrees with 2 and above 90 degrees with
    // 3. A field of 60 degrees gives 2 whatever the picture's size.
    std::int16_t sizeClass = in.pictureWidth * in.pictureHeight < 30000000.0f ? 1 : 0;
    if (L > piOver(2)) sizeClass = 3;
    else if (L > float(5.0 * Pi / 18.0)) sizeClass = 2;
    else if (L > piOver(9)) sizeClass = 1;
    // deepSky passes this class on to printDeepSkyObject, and the bounds below are read by the
    // object methods too, so this method has to run before them.
    state.DeepSkySymbolSizeClass = sizeClass;
    // The narrower the field, the farther from the page an object's point may lie and
    // still reach into it.
    float k = 0;
    // The factor is 4 up to 1 degree, 3 up to 2 degrees, 2 up to 20 degrees and 0 beyond.
    if (L <= piOver(180)) k = 4;
    else if (L <= piOver(90)) k = 3;
    else if (L <= piOver(9)) k = 2;
    auto &b = state.PrintChartBounds;
    if (k > 0) {
        // The factor counts page sizes from the page's origin: with k = 2 and W = 10000, x may run
        // from -20000 to 20000.
        b.Left = -k * W;
        b.Right = k * W;
        b.Top = -k * H;
        b.Bottom = k * H;
    } else {
        // For wide fields the bounds are the page itself.
        b.Left = 0;
        b.Right = W;
        b.Top = 0;
        b.Bottom = H;
    }
    // 16. The extended objects near the page.
    if (!begin(PrintLayer::ExtendedObjects))
        return;
    if (st.Display_deepsky == 1)
        extendedObjects();
}

void PrintDrawing::extendedObjects()
{
    // Without a loaded catalogue there is nothing to draw.
    if (!in.extendedObjects)
        return;
    const auto &b = state.PrintChartBounds;
    for (const chart::ExtendedObjectEntry &e : in.extendedObjects->entries) {
        double x = 0, y = 0;
        toPlane(e.RightAscension, e.Declination, x, y);
        const float X = pageX(x), Y = pageY(y);
        // Only the object's catalogue position is tested here; the outline itself is cut at the
        // frame in printExtendedObject. Id is the key for the lookup, DisplayName the text of the
        // label.
        if (X >= b.Left && X <= b.Right && Y >= b.Top && Y <= b.Bottom)
            printExtendedObject(e.Id, paper::Green, e.DisplayName);
    }
}

void PrintDrawing::printExtendedObject(const QString &name, QRgb outline, const QString &label)
{
    if (!in.extendedSource.getExtendedObject)
        return;
    // The source fills this buffer with contours in chart plane coordinates; its size must match
    // the 1024 passed in the call.
    std::vector<double> values(1024);
    std::int16_t count = 0;
    float ra = 0, de = 0;
    // -1000 stands for no label position and remains if the source sets none.
    double lx = -1000, ly = -1000;
    std::int32_t error = 0;
    // The identifier as a fixed text of 64 characters, blank-padded.
    QByteArray id = name.left(64).toLatin1();
    // left(64) and one byte per character in Latin-1 keep the padding length from going below
    // zero.
    id.append(QByteArray(64 - id.size(), ' '));
    const std::int16_t result =
        in.extendedSource.getExtendedObject(id, 1024, values.data(), count, ra, de, lx, ly, error);
    // One box per object and print: a page near many objects of a damaged file says it once.
    const auto report = [&](int first, int second) {
        if (extendedFailures.contains(name))
            return;
        extendedFailures.insert(name);
        if (extendedFailureMessage)
            extendedFailureMessage(first, second);
    };
    // A negative result is a failure of the source, reported with its error number.
    if (result < 0) {
        report(5846, int(error));
        return;
    }
    if (result == 1)
        return; // wholly outside the view
    // The count comes from the source, so it is limited to the buffer's size before it is used as
    // an index bound.
    const int n = std::min<int>(count, 1024);
    const int steps = ExtendedObjectSteps(v.LargerField);
    const QRgb c = colourOrBlack(outline);
    const auto inFrame = [this](const QPointF &p) { return g.inFrame(p.x(), p.y()); };
    int b = 0;
    // The values form a sequence of contours: a code from -1004 to -1000, then pairs of x and y up
    // to the next code. A malformed sequence ends the method, but contours already drawn stay on
    // the page.
    while (b < n) {
        const double code = values[std::size_t(b)];
        // Written as a negated range so that a NaN, for which both comparisons are false, is
        // refused as well.
        if (!(code >= -1004 && code <= -1000)) {
            report(5848, 0);
            return;
        }
        ++b;
        std::vector<QPointF> pts;
        // Any value at or below -1000 ends the contour, so coordinates have to lie above it.
        while (b < n && values[std::size_t(b)] > -1000) {
            const double x = values[std::size_t(b)];
            ++b;
            // An x whose y is missing, because the data ends or a code follows.
            if (b >= n || values[std::size_t(b)] <= -1000) {
                report(5848, 0);
                return;
            }
            pts.emplace_back(pageX(x), pageY(values[std::size_t(b)]));
            ++b;
        }
        const int m = int(pts.size());
        if (m < 4) {
            report(5849, 0);
            return;
        }
        // Treats the points as a ring. The remainder of a negative number is negative in C++,
        // hence the added m: with m = 5, k = -1 gives -1, then 4, then 4, the last point.
        const auto at = [&](int k) { return pts[std::size_t(((k % m) + m) % m)]; };
        // There are as many curves as points; the last one leads back to the first point and
        // closes the contour.
        for (int l = 0; l < m; ++l) {
            const QPointF p0 = at(l - 1), p1 = at(l), p2 = at(l + 1), p3 = at(l + 2);
            float c1x, c1y, c2x, c2y;
            core::BezierControlPoints(float(p0.x()), float(p0.y()), float(p1.x()), float(p1.y()), float(p2.x()),
                                      float(p2.y()), float(p3.x()), float(p3.y()), c1x, c1y, c2x, c2y, 0.8f);
            // Cut at the frame: a curve that leaves it comes back with a straight line from
            // its last point inside to its next point inside.
            bool penDown = inFrame(p1);
            QPointF cur = p1;
            for (int k = 1; k <= steps; ++k) {
                float qx, qy;
                core::BezierPoint(float(p1.x()), float(p1.y()), float(p2.x()), float(p2.y()), c1x, c1y, c2x, c2y,
                                  float(k) / float(steps), qx, qy);
                const QPointF q(qx, qy);
                if (!inFrame(q))
                    continue;
                // If the curve starts outside the frame, its first point inside only sets the
                // start of the next line.
                if (penDown)
                    s.line(float(cur.x()), float(cur.y()), qx, qy, c);
                cur = q;
                penDown = true;
            }
        }
    }
    s.setFont(st.Font_objects_name, st.Font_objects_size, st.Font_objects_bold == 1, false);
    // The label needs a position from the source; without one the outline stays unnamed.
    if (st.Deepsky_label_names != 1 || lx <= -1000 || ly <= -1000)
        return;
    const float X = pageX(lx), Y = pageY(ly);
    // The label is queued only if its own place is in the frame, wherever the outline lies.
    if (g.inFrame(X, Y))
        ctx.queueLabel(X, Y, 8, -6, label, colourOrBlack(col[34]), 0);
}

// ---------------------------------------------------------------- deep-sky symbols

int PrintDrawing::printDeepSkyObject(float X, float Y, double ra, double de, int kind, int s1, int s2, int pa,
                                     int sizeClass, const QString &designation)
{
    // Draws one object and returns the form used: 1 for a symbol, 2 for a circle, 3 for an
    // ellipse, 4 for a dot and 5 for a catalogue outline. deepSky needs the form for the label. A
    // kind outside the 30 table entries takes the colour and line style of kind 21, while the
    // symbol still receives the original kind.
    const int k = kind >= 0 && kind < 30 ? kind : 21;
    const QRgb kindColour = PrintKindColours()[std::size_t(k)];
    const QRgb c = colourOrBlack(kindColour);
    const auto &b = state.PrintChartBounds;
    // Shapes with a true size are tested against the wide bounds; symbols and dots have to lie in
    // the frame.
    const bool inBounds = X >= b.Left && X <= b.Right && Y >= b.Top && Y <= b.Bottom;
    const bool inFrame = g.inFrame(X, Y);
    const bool marks = state.LabelEngineActive;
    const auto centreCross = [&](QRgb colour) {
        s.setDrawStyle(DrawStyle::Solid);
        s.line(X - 4 * tx, Y, X + 4 * tx, Y, colour);
        s.line(X, Y - 4 * ty, X, Y + 4 * ty, colour);
    };
    // The fallback for objects without a usable size. Even when it draws nothing, because the
    // point is outside the frame, it returns form 1.
    const auto symbol = [&]() {
        if (!inFrame)
            return 1;
        // Class 0 gives a symbol size of 4 with a mark of 6, class 1 gives 3 and 5, class 2 gives
        // 2 and 4.
        const int size = sizeClass == 0 ? 4 : (sizeClass == 1 ? 3 : 2);
        const int mark = sizeClass == 0 ? 6 : (sizeClass == 1 ? 5 : 4);
        chart::PrintSolarSystemSymbol(s, paperStyle, 2, size, kind, X, Y);
        // The label engine works in screen pixels, so page units are divided by tx and ty.
        if (marks)
            labels.mark(nearest(X / tx), nearest(Y / ty), mark, mark);
        return 1;
    };
    // Radius on the page of a true size d arcminutes: the distance to the point d/120 degree north.
    const auto trueRadius = [&](double arcmin) {
        double x = 0, y = 0;
        toPlane(ra, de + arcmin / 120.0 * Pi / 180.0, x, y);
        return std::hypot(double(pageX(x)) - X, double(pageY(y)) - Y);
    };

    // Comes before all size tests: in the widest fields each object is a dot one screen pixel in
    // radius, however large it is.
    if (sizeClass >= 3) {
        if (!inFrame)
            return 4;
        s.setFillStyle(FillStyle::Solid);
        s.setDrawStyle(DrawStyle::Solid);
        QRgb fill, line;
        if (colour) fill = line = kindColour;
        else if (ps.Color_max_contrast == 0) fill = line = paper::LightGrey;
        else {
            fill = paper::DarkGrey;
            line = paper::Black;
        }
        s.setFillColour(fill);
        s.circle(X, Y, tx, line);
        if (marks)
            labels.mark(nearest(X / tx), nearest(Y / ty), 1, 1);
        return 4;
    }
    // Outlines replace the size-based shapes here. printExtendedObject may draw nothing, but the
    // cross still marks the place and the form is 5.
    if (st.Deepsky_database == 11 && f.services.IsExtendedObjectName && f.services.IsExtendedObjectName(designation)) {
        if (!inBounds)
            return 5;
        printExtendedObject(designation, kindColour, designation);
        centreCross(c);
        return 5;
    }
    if (s1 <= 0 && s2 <= 0)
        return symbol();
    // True when just one size is positive or both are equal, so the object is drawn as a circle.
    if (!(s1 > 0 && s2 > 0 && s1 != s2)) {
        if (!inBounds)
            return 2;
        // The sizes are in tenths of an arcminute: 300 is 30 arcminutes. If s1 is not positive, s2
        // is used.
        const double r = trueRadius((s1 > 0 ? s1 : s2) / 10.0);
        // A circle under five screen pixels in radius gives way to the symbol.
        if (r < 5 * tx)
            return symbol();
        s.setDrawStyle(DrawStyle::Solid);
        s.setFillStyle(FillStyle::Transparent);
        s.circle(X, Y, float(r), paper::Grey64);
        // The hatch inside the circle just drawn (a flood from its centre on a screen).
        s.setFillStyle(FillStyle::DownwardDiagonal);
        s.setFillColour(paper::Grey64);
        QPainterPath circle;
        circle.addEllipse(QPointF(X, Y), r, r);
        s.fillPath(circle);
        // The outline again over the hatch, without filling it a second time.
        s.setFillStyle(FillStyle::Transparent);
        s.setDrawStyle(PrintKindDotted()[std::size_t(k)] ? DrawStyle::Dot : DrawStyle::Solid);
        s.circle(X, Y, float(r), c);
        s.setFillStyle(FillStyle::DownwardDiagonal);
        centreCross(c);
        return 2;
    }
    if (!inBounds)
        return 3;
    // s1 gives the half axis that lies along the ellipse's own x axis, s2 the other one.
    const double a = trueRadius(s1 / 10.0);
    if (a < 5 * tx)
        return symbol();
    const double bb = trueRadius(s2 / 10.0);
    // One short axis is enough to fall back to the symbol, so a long thin object may lose its
    // ellipse.
    if (bb < 5 * ty)
        return symbol();
    // A negative position angle counts as unknown: the ellipse then lies along the page's x axis
    // and has a lighter hatch.
    double theta = 0;
    QRgb hatch = paper::LightGrey;
    if (pa >= 0) {
        hatch = paper::Grey64;
        double x = 0, y = 0;
        toPlane(ra, de + 0.00290888, x, y);
        // The direction of north at the object comes from projecting a point slightly north of it,
        // with y reversed because page y grows downward. The position angle is added
        // counter-clockwise: with north straight up, pi/2, an angle of 90 gives pi, and the long
        // axis lies level.
        theta = directionAngle(double(pageX(x)) - X, double(Y) - pageY(y)) + pa * Pi / 180.0;
        while (theta >= 2 * Pi)
            theta -= 2 * Pi;
        while (theta < 0)
            theta += 2 * Pi;
    }
    // theta is counted with y upward, while the page has y downward, so its sign changes here and
    // in the hatch below.
    chart::DrawRotatedEllipse(s, X, Y, float(a), float(bb), -theta, c);
    s.setFillStyle(FillStyle::DownwardDiagonal);
    s.setFillColour(hatch);
    QPainterPath ellipse;
    ellipse.addEllipse(QPointF(0, 0), a, bb);
    // The path is turned about its own centre first and then moved to the object; the other order
    // would swing it round the page's origin.
    s.fillPath(QTransform().translate(X, Y).rotateRadians(-theta).map(ellipse));
    centreCross(c);
    return 3;
}

// ---------------------------------------------------------------- deep-sky pass

void PrintDrawing::deepSky()
{
    const bool labelsOn = st.Deepsky_label_names == 1;
    // 30 stands for no limit, as the label test further down shows.
    float limit = 30.0f;
    if (labelsOn) {
        setObjectFont();
        // The label limit counts what the chart picture shows, as on the screen.
        const auto onPicture = [this](const vur::ChartObject &o) {
            const float x = screen.pictureX(o.X), y = screen.pictureY(o.Y);
            return x >= 0 && x <= in.pictureWidth && y >= 0 && y <= in.pictureHeight;
        };
        // The count leaves out what the loop below does not draw because of the filter or the
        // Messier setting, so hidden objects do not use up the label allowance.
        const auto counted = [this](const vur::ChartObject &o) {
            if (f.deepSkyFilterActive && f.services.PassesDeepSkyFilter && !f.services.PassesDeepSkyFilter(o))
                return false;
            return !(st.Deepsky_messier_only == 1 && o.Flags == 0);
        };
        limit = chart::ComputeDeepSkyLabelLimit(f.objects, st.Max_labels_value, onPicture, counted);
    }
    const float p = tx, q = ty;
    const auto tagCircle = [&](float x, float y) {
        s.setFillStyle(FillStyle::Transparent);
        s.circle(x, y, 12 * p, paper::LightGrey);
    };
    const QRgb radiantColour = colour ? (f.dynamicCatalogues[3].Highlight == -1 ? qRgb(128, 0, 0) : paper::VeryDarkGrey)
                                      : (ps.Color_max_contrast == 0 ? paper::DarkGrey : paper::Black);
    for (const vur::ChartObject &o : f.objects) {
        // Kind 0 is a star; stars() draws these from the same list.
        if (o.Kind == 0)
            continue;
        const float x = pageX(o.X), y = pageY(o.Y);
        const bool insidePage = onPage(x, y);
        // A radiant is a ring with a cross, twelve screen pixels each way, and gets no label here.
        if (o.Kind == 24) {
            if (!insidePage)
                continue;
            s.setFillStyle(FillStyle::Transparent);
            s.circle(x, y, 12 * p, radiantColour);
            s.line(x, y - 12 * q, x, y + 12 * q, radiantColour);
            s.line(x - 12 * p, y, x + 12 * p, y, radiantColour);
            continue;
        }
        // User frames come before the page test, because a frame whose centre is off the page can
        // still reach into it.
        if (o.Kind == 25) {
            // The three attributes are the red, green and blue parts; the mask keeps each within 0
            // to 255.
            const QRgb frameColour =
                colour ? qRgb(o.Attribute1 & 255, o.Attribute2 & 255, o.Attribute3 & 255) : paper::Black;
            const auto &b = state.PrintChartBounds;
            if (x >= b.Left && y >= b.Top && x <= b.Right && y <= b.Bottom) {
                // North is taken at the chart's centre, not at the frame's own position.
                const chart::PlanePoint n = chart::NorthOfChartCentre(screen, 0.00290888);
                chart::DrawUserFrame(ctx, x, y, o.Magnitude, o.SecondValue, o.ThirdValue, frameColour, o.Attribute4,
                                     chart::designationText(o), directionAngle(n.x, n.y),
                                     {st.Frames_label_names == 1,
                                      {st.Font_objects_name, st.Font_objects_size, st.Font_objects_bold == 1,
                                       st.Font_objects_italic == 1}});
            }
            if (st.Tag_user_objects == 1 && o.Catalogue == 14)
                tagCircle(x, y);
            continue;
        }
        // From here on an object has to have its own point on the page.
        if (!insidePage)
            continue;
        if (chart::IsDeepSkyKind(o) && f.deepSkyFilterActive && f.services.PassesDeepSkyFilter
            && !f.services.PassesDeepSkyFilter(o))
            continue;
        const QString designation = chart::designationText(o);
        // Under the Messier setting only objects with a nonzero Flags are drawn.
        bool drawn = st.Deepsky_messier_only == 1 ? o.Flags != 0 : true;
        // This one entry is neither drawn nor labelled. It is skipped through drawn, not with
        // continue, so the tags below still apply to it.
        if (designation == QLatin1String("NGC 1909"))
            drawn = false;
        int form = 0;
        if (drawn)
            form = printDeepSkyObject(x, y, double(float(o.RightAscension)), double(float(o.Declination)), o.Kind,
                                      o.Attribute1, o.Attribute2, o.Attribute3, state.DeepSkySymbolSizeClass,
                                      designation);
        // The rings do not depend on drawn: a user object hidden by the Messier setting still gets
        // its ring.
        if (st.Tag_messier == 1 && (o.Catalogue == 5 || o.Catalogue == 6 || o.Catalogue == 11) && o.Flags != 0)
            tagCircle(x, y);
        if (st.Tag_user_objects == 1 && o.Catalogue == 14)
            tagCircle(x, y);
        if (!labelsOn || !drawn || !g.inFrame(x, y))
            continue;
        // Below 30 the limit also shuts out objects of unknown magnitude, which are stored as
        // -1000 or less.
        if (!(limit >= 30.0f || (o.Magnitude > -1000.0f && o.Magnitude <= limit)))
            continue;
        // The label parts are bits: 1 is the name, 2 the magnitude, 4 the distance and 8 the
        // common name. 0 means the name alone.
        const int T = st.Deepsky_label_types;
        double distance = -1;
        QString name;
        // The service delivers name and distance together, so it is also called when only the
        // distance is wanted; the next statement then drops the name.
        if (T == 0 || (T & 1) || (T & 4)) {
            if (f.services.GetObjectLabelText)
                name = f.services.GetObjectLabelText(o, distance);
            else
                name = designation;
        }
        QString text = (T == 0 || (T & 1)) ? name : QString();
        if (T & 8) {
            QString common;
            if (f.services.GetDeepSkyName) {
                if (o.Catalogue == 5) {
                    // Image-atlas names: N224 is NGC 224 and I342 IC 342.
                    if (designation.size() >= 2 && designation[1].isDigit() && designation[0] == QLatin1Char('N'))
                        common = f.services.GetDeepSkyName(QStringLiteral("NGC ") + designation.mid(1));
                    else if (designation.size() >= 2 && designation[1].isDigit()
                             && designation[0] == QLatin1Char('I'))
                        common = f.services.GetDeepSkyName(QStringLiteral("IC ") + designation.mid(1));
                } else {
                    common = f.services.GetDeepSkyName(designation);
                }
            }
            // The common name goes in brackets after the name, or stands alone if the name was not
            // asked for.
            if (!common.isEmpty())
                text = text.isEmpty() ? common : text + QStringLiteral(" (") + common + QLatin1Char(')');
        }
        // Puts the separator only between parts. With T = 6 the label starts with the magnitude,
        // and " / " comes before the distance.
        const auto sep = [&]() {
            if (!text.isEmpty())
                text += QStringLiteral(" / ");
        };
        if (T & 2) {
            if (o.Magnitude > -1000.0f) {
                sep();
                text += localeNumber(double(o.Magnitude), 7);
            } else if (st.Deepsky_label_mag_xx == 1) {
                sep();
                text += QStringLiteral("x.x");
            }
        }
        // The distance stays at -1, and is left out, unless the service has set it.
        if ((T & 4) && distance > 0) {
            sep();
            // The unit follows the size: 2500000 light years print as 2.5 with the mega unit, 2500
            // as 2.5 with the kilo unit.
            if (distance >= 1000000.0) text += localeNumber(distance / 1000000.0, 15) + f.textMegaLightYears;
            else if (distance >= 1000.0) text += localeNumber(distance / 1000.0, 15) + f.textKiloLightYears;
            else text += localeNumber(distance, 15) + f.textLightYears;
        }
        QRgb labelColour = paper::Black;
        if (colour)
            labelColour = chart::PaperLabelColour(col[34], paperStyle, qRgb(0, 255, 0));
        // The circle, the ellipse and the outline pass 0, the symbol and the dot -1.
        const int leader = (form == 2 || form == 3 || form == 5) ? 0 : -1;
        ctx.queueLabel(x, y, 8, -6, text, labelColour, leader);
    }
}

// ---------------------------------------------------------------- stars

void PrintDrawing::stars()
{
    s.setFillStyle(FillStyle::Solid);
    s.setDrawStyle(DrawStyle::Solid);
    // In black and white all discs take this one grey, because the colour rules below run only for
    // a colour print.
    const QRgb defaultColour = colour ? col[12] : contrastGrey();
    const QRgb gscColour = colour ? col[13] : defaultColour;
    const bool labelsOn = st.Stars_label_names == 1;
    // 1 stands for no limit, and every star on the page may then be labelled.
    std::int16_t limit = 1;
    if (labelsOn) {
        setObjectFont();
        limit = chart::ComputeStarLabelLimit(f.objects, st.Max_labels_value, [this](const vur::ChartObject &o) {
            const float x = screen.pictureX(o.X), y = screen.pictureY(o.Y);
            return x >= 0 && x <= in.pictureWidth && y >= 0 && y <= in.pictureHeight;
        });
    }
    const bool fallback = f.starCatalogueFallback == -1;
    const auto &classColours = StarColourClassColours();
    const float p = tx, q = ty;
    for (const vur::ChartObject &o : f.objects) {
        if (o.Kind != 0)
            continue;
        const float x = pageX(o.X), y = pageY(o.Y);
        if (!onPage(x, y))
            continue;
        const int cat = o.Catalogue;
        // The size class indexes the radius table, so it is clamped to 1 to 25 after the shifts:
        // an Attribute1 of 21 in catalogue 25 with no general shift gives 27 and becomes 25.
        const int cls = std::clamp(int(o.Attribute1) + int(state.PrintStarSizeShift) + (cat == 24 ? 2 : (cat == 25 ? 6 : 0)),
                                   1, 25);
        const int cv = o.Attribute2;
        // A colour class outside the table takes the default colour.
        const QRgb classColour = cv >= 0 && cv <= 10 ? classColours[std::size_t(cv)] : defaultColour;
        // The rule shared by several catalogues: the star's class colour if that setting is on,
        // else the default.
        const QRgb saoRule = colour && st.Colored_SAO_stars == 1 ? classColour : defaultColour;
        const std::uint8_t fl = o.Flags;
        QRgb fill = defaultColour;
        if (colour) {
            // The catalogue decides what colours the disc. With the fallback on, many catalogues
            // drop their own flags and use the shared rule.
            switch (cat) {
            case 1: fill = saoRule; break;
            case 2: fill = fallback ? saoRule : (cv == 1 ? gscColour : defaultColour); break;
            case 3: case 12: case 15: case 27: case 32: case 33: case 36: fill = fallback ? saoRule : defaultColour; break;
            case 4:
                if (fallback) fill = saoRule;
                else if (fl == 1) fill = qRgb(0, 0, 255);
                else if (fl == 2) fill = qRgb(192, 192, 192);
                break;
            case 14: fill = classColour; break;
            case 16:
                // The order of the tests sets the priority when several bits are set: flags of 3
                // contain bits 2 and 1 and give blue.
                if (fallback) fill = saoRule;
                else if (fl & 2) fill = qRgb(0, 0, 255);
                else if (fl & 4) fill = qRgb(255, 255, 255);
                else if (fl & 1) fill = qRgb(255, 0, 0);
                break;
            // Here, and for catalogues 23 and 31, class 0 counts as no colour, although the table
            // has an entry for it; catalogue 14 does use that entry.
            case 17: fill = st.Staradv_hipparcoscolor == 1 && cv > 0 ? classColour : defaultColour; break;
            case 18:
                if (fallback) fill = saoRule;
                else if (fl & 1) fill = qRgb(0, 0, 255);
                break;
            case 22: case 28:
                // Bit 1 is tested first here, unlike in catalogue 16, so the two chains cannot be
                // merged.
                if (fallback) fill = saoRule;
                else if (fl & 1) fill = qRgb(0, 0, 255);
                else if (fl & 2) fill = qRgb(255, 0, 0);
                else if (fl & 4) fill = qRgb(192, 192, 192);
                break;
            case 23: fill = st.Staradv_wdscolor == 1 && cv > 0 ? classColour : defaultColour; break;
            case 24: fill = cv == 1 ? qRgb(255, 0, 0) : (cv == 2 ? qRgb(255, 255, 0) : qRgb(0, 255, 0)); break;
            case 25:
                if (o.Number <= 5) fill = qRgb(255, 0, 0);
                else if (o.Number <= 15) fill = qRgb(255, 255, 0);
                else if (o.Number <= 25) fill = qRgb(192, 192, 192);
                else fill = qRgb(0, 255, 0);
                break;
            case 31: fill = st.Staradv_gliesecolor == 1 && cv > 0 ? classColour : defaultColour; break;
            default: break;
            }
        }
        s.setFillColour(fill);
        // Tags before the disc: the number of a Be star or an exoplanet host, a ring round a
        // user-catalogue star.
        if ((cat == 24 || cat == 25) && st.Tag_dynamiccatalogue_objects == 1) {
            const QString t = cat == 24 ? QString::number(o.Attribute3) : QLocale().toString(o.ThirdValue, 'f', 2);
            const float w = s.textWidth(t), h = s.textHeight();
            // The text ends 15 screen pixels left of the star and 5 above it: with p = 15, x =
            // 3000 and a width of 200 it starts at 2575.
            const float tx0 = x - 15 * p - w, ty0 = y - 5 * q - h;
            s.setForeColour(paper::Black);
            s.setDrawStyle(DrawStyle::Solid);
            s.filledBox(tx0 - 3 * p, ty0, tx0 + 3 * p + w, ty0 + h, paper::LightGrey);
            s.setCurrentPosition(tx0, ty0);
            s.print(t);
            // The line runs from the box's lower right corner to the star's centre; the disc drawn
            // afterwards covers its end.
            s.line(tx0 + 3 * p + w, ty0 + h, x, y, paper::LightGrey);
        }
        if (cat == 14 && st.Tag_user_objects == 1) {
            s.setFillStyle(FillStyle::Transparent);
            s.circle(x, y, 12 * p, paper::LightGrey);
        }
        // Needed after the ring, whose transparent fill would otherwise leave the disc hollow.
        s.setFillStyle(FillStyle::Solid);
        s.setDrawStyle(DrawStyle::Solid);
        const float r = PrintStarRadii()[std::size_t(cls)];
        s.circle(x, y, r, paper::Black);
        if (state.LabelEngineActive)
            labels.mark(nearest(x / p), nearest(y / q), nearest(r / p), nearest(r / q));
        // With a limit, the star needs a known magnitude and an Attribute1 of at least the limit.
        // The catalogue's stored value counts here, not the shifted class.
        if (!labelsOn || !(limit == 1 || (o.Magnitude > -1000.0f && o.Attribute1 >= limit)))
            continue;
        // The same bits as for deep-sky labels, but without the common name.
        const int T = st.Stars_label_type;
        double distance = -1;
        QString name;
        if (T == 0 || (T & 1) || (T & 4)) {
            if (f.services.GetObjectLabelText)
                name = f.services.GetObjectLabelText(o, distance);
            else
                name = chart::designationText(o);
        }
        QString text = (T == 0 || (T & 1)) ? name : QString();
        if (T & 2) {
            if (o.Magnitude > -1000.0f) {
                if (!text.isEmpty()) text += QStringLiteral(" / ");
                text += localeNumber(double(o.Magnitude), 7);
            } else if (st.Stars_label_mag_xx == 1) {
                if (!text.isEmpty()) text += QStringLiteral(" / ");
                text += QStringLiteral("x.x");
            }
        }
        if ((T & 4) && distance > 0) {
            if (!text.isEmpty()) text += QStringLiteral(" / ");
            // Star distances are always written in plain light years, without the larger units.
            text += localeNumber(distance, 15) + f.textLightYears;
        }
        const QRgb labelColour = colour ? chart::PaperLabelColour(col[33], paperStyle, qRgb(128, 128, 128)) : paper::Black;
        // The label starts three screen pixels beyond the disc: a radius of four pixels gives an
        // offset of 7.
        ctx.queueLabel(x, y, nearest(r / p) + 3, -5, text, labelColour, 0);
    }
}

} // namespace qor::output::detail
