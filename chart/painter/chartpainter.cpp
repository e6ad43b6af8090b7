/*
 * Draws one chart picture by running the layers in a fixed order on one surface, so that later
 * layers paint over earlier ones. DrawChart settles the background colour, the star size shift and
 * the label state, then a Drawing bound to the frame, view and settings carries out the layers.
 * Sky directions are refracted and projected first, while the points of the computed lists are
 * already in the chart plane and are only scaled to the picture. The order matters because flood
 * fills read pixels back and stop at line colours drawn before them. Results needed later, such as
 * cardinal positions and grid labels, wait in the painter's state.
 */
#include "chart/painter/chartpainter.h"

#include "chart/painter/gridlist.h"
#include "chart/painter/milkyway.h"
#include "chart/painter/painterdrawing.h"
#include "chart/painter/shownobjects.h"
#include "chart/painter/skycolours.h"
#include "core/textcodec.h"
#include "vur/vur.h"

#include <algorithm>
#include <QLocale>
#include <cmath>

namespace qor::chart {

using detail::Drawing;
using detail::Pi;
using detail::piOver;

// The lookup is by position, so the names must stand in the order of the PaintLayer values; a
// layer inserted in one place has to be inserted at the same place here. A value outside the table
// gives "?".
const char *paintLayerName(PaintLayer layer)
{
    static const char *const names[] = {
        "Clear", "FrameRectangle", "MilkyWay", "HorizonLine", "CardinalPositions", "GroundFill", "UserHorizonFill",
        "BackgroundImages", "FieldMarkers", "Grid", "GridHorizonLine", "ConstellationBoundaries", "BoundaryFill",
        "ConstellationLines", "Ecliptic", "Equator", "Meridian", "FieldRectangle", "FieldCircle", "Asterisms",
        "DeepSkyLabelFont", "ExtendedObjects", "NonStarPass", "Stars", "PlannerMarks", "AsteroidsAndComets",
        "Satellites", "Trajectories", "SunAnalemma", "LabelFlush", "GridLabels", "CardinalPoints",
        "ConstellationNames", "MessierTags", "ReferencePoints", "ObservationTracks", "PrepointTrack",
        "LandmarkCross", "FieldMask", "FieldBorder", "ViewIndicator", "DeepSkyLegend", "StarLegend",
        "DeepSkyFilterLabel", "StarFilterLabel", "IdentificationMarker"};
    const int i = int(layer);
    return i >= 0 && i < int(sizeof(names) / sizeof(names[0])) ? names[i] : "?";
}

QString designationText(const vur::ChartObject &o)
{
    return core::decodeCatalogueField(o.Designation, sizeof o.Designation);
}

namespace detail {

// The count covers all digits, not only decimals: 12.345 with 3 becomes 12.3 (or 12,3, by locale),
// and 12345 with 3 turns to exponent form.
QString localeNumber(double value, int significant)
{
    return QLocale().toString(value, 'g', significant);
}

namespace {
// Precession J2000 -> date as a matrix, and its use on (ra, dec).
struct Rotation3 {
    // Starts as the identity, so a rotation that was never filled leaves directions as they are.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Turns the direction into a unit vector, multiplies it and reads the angles back. The inverse
    // uses the transposed matrix, which undoes a pure rotation, so inverse = true goes from date
    // to J2000. The inputs are copies, so the results may be written over the caller's own ra and
    // de.
    void apply(double ra, double de, bool inverse, double &raOut, double &deOut) const
    {
        const double v[3] = {std::cos(de) * std::cos(ra), std::cos(de) * std::sin(ra), std::sin(de)};
        double w[3];
        for (int i = 0; i < 3; ++i)
            w[i] = inverse ? m[0][i] * v[0] + m[1][i] * v[1] + m[2][i] * v[2] : m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
        raOut = std::atan2(w[1], w[0]);
        // atan2 gives -pi to pi, while right ascension is kept from 0 to 2 pi: -0.5 becomes about
        // 5.783.
        if (raOut < 0)
            raOut += 2.0 * 3.141592653589793;
        // Rounding can push the component slightly past 1, where asin would give NaN.
        deOut = std::asin(std::clamp(w[2], -1.0, 1.0));
    }
};
} // namespace

// A direction given in horizontal coordinates (Horiz2Equa, then J2000), made ready for
// toPlane: when the library's switch left the refraction in it, it is already where the
// chart shows it (as the library's horizon line), so the chart's lift is taken out first.
static void asShownHorizontal(const ChartFrame &f, double &ra, double &de)
{
    if (vur::RefractionInDLL() == 0)
        f.refraction.unrefract(ra, de);
}

// The settings and the view are dereferenced in the initialiser list, so both pointers must be set
// before a Drawing is built; DrawChart checks them. The projection handed to the hooks keeps the
// view pointer but its own copy of the refraction.
Drawing::Drawing(ChartPainter &p, DrawSurface &surface, const ChartFrame &frame)
    : painter(p), s(surface), f(frame), st(*frame.settings), v(*frame.view), state(p.state()), labels(p.labels()),
      ctx{surface, *frame.view,
          LayerProjection{[view = frame.view, refraction = frame.refraction](double ra, double de) {
                              refraction.refract(ra, de);
                              double x = 0, y = 0;
                              vur::Equa2XY(ra, de, view->CentreRA, view->CentreDE, view->LargerField, view->Rotation,
                                           view->MirrorBits, x, y);
                              return PlanePoint{x, y};
                          },
                          [view = frame.view](double x, double y) {
                              // The record takes both plane coordinates with the opposite sign.
                              // Refraction is not taken out here, so with refraction active this
                              // is not the exact inverse of the forward projection.
                              vur::ChartPointRecord r;
                              r.X = float(-x);
                              r.Y = float(-y);
                              r.CentreRA = view->CentreRA;
                              r.CentreDE = view->CentreDE;
                              r.Field = view->LargerField;
                              r.Rotation = view->Rotation;
                              r.Mirror = view->MirrorBits;
                              vur::ComputeObjectCoordinates(r);
                              return SkyPoint{r.RightAscension, r.Declination};
                          }},
          frame.colours, &p.labels()},
      col(frame.colours)
{
    W = s.width();
    H = s.height();
    tx = s.twipsPerPixelX();
    ty = s.twipsPerPixelY();
    // True when both sides of the field exceed half a degree (pi / 360 radians). The Milky Way,
    // horizon, constellation, ecliptic, equator and meridian layers are left out below that.
    bigField = v.FieldWidth > piOver(360) && v.FieldHeight > piOver(360);
    julianDay = vur::Date2JulianDay(f.instant.Date);
}

// Refraction has to come before the projection because it moves the direction on the sky, not the
// point in the plane. ra and de are copies, so the caller's direction stays unrefracted. The
// result is true when Equa2XY returns 0.
bool Drawing::toPlane(double ra, double de, double &X, double &Y) const
{
    f.refraction.refract(ra, de);
    return vur::Equa2XY(ra, de, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, X, Y) == 0;
}

void Drawing::frameRectangle(QRgb colour)
{
    // The transparent fill leaves what is already drawn inside the rectangle untouched.
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(1);
    s.box(v.ScreenCentreX - v.RadiusX, v.ScreenCentreY + v.RadiusY / v.PictureAspect, v.ScreenCentreX + v.RadiusX,
          v.ScreenCentreY - v.RadiusY / v.PictureAspect, colour);
}

void Drawing::setObjectFont()
{
    s.setFont(st.Font_objects_name, st.Font_objects_size, st.Font_objects_bold == 1, st.Font_objects_italic == 1);
}

// ---------------------------------------------------------------- Milky Way

void Drawing::milkyWay()
{
    if (st.Milkyway_displayed == 0 || !bigField)
        return;
    layer(PaintLayer::MilkyWay);
    MilkyWayParams p;
    p.view = &v;
    p.outline = col[38];
    p.fill = col[39];
    // Taken from the state and not from colour 0, since DrawChart may have replaced the background
    // with a sky brightness colour.
    p.background = state.ChartBackgroundColour;
    p.filled = st.Milkyway_filled == 1;
    p.mapField = st.Map_field;
    p.symmetryH = st.Map_symmetry_H;
    p.symmetryV = st.Map_symmetry_V;
    p.fullFieldVisible = st.FullFieldVisible;
    DrawMilkyWay(s, f.milkyWayList, p);
}

// ---------------------------------------------------------------- horizon

namespace {
// One record of the horizon list: a point of the horizon line and, when the user's
// skyline stands above the horizon there, the skyline's point at the same azimuth.
struct HorizonRecord {
    double x = 0, y = 0, x2 = 0, y2 = 0;
    bool skyline = false;
    // Without a skyline the horizon point stands in for it, so a band or line between two records
    // closes onto the horizon where the skyline ends.
    double skyX() const { return skyline ? x2 : x; }
    double skyY() const { return skyline ? y2 : y; }
};

// Walks the records of the horizon list in order; `prev` is null at the start of each
// stretch of the line (after a single -1000). A record cut by the list's end is not read.
template <typename F>
void forEachHorizonRecord(const PointList &l, F &&f)
{
    const int n = l.count();
    bool hasPrev = false;
    HorizonRecord prev;
    int i = 1;
    while (i <= n) {
        const double x = l.at(i);
        // A separator takes one slot and a record four, and only the x slot is tested. In 0.1,
        // 0.2, -1000, -1000, 0.3, 0.4, 0.35, 0.5, -1000 the first record has no skyline, the
        // second at index 5 has one and gets the first as prev, and the value at index 9 ends the
        // stretch.
        if (x <= -1000.0) {
            hasPrev = false;
            ++i;
            continue;
        }
        if (i + 3 > n)
            break;
        HorizonRecord cur{x, l.at(i + 1), l.at(i + 2), l.at(i + 3), l.at(i + 2) > -1000.0};
        // prev is overwritten right after the call, so the callback must not keep the pointer.
        f(hasPrev ? &prev : nullptr, cur);
        prev = cur;
        hasPrev = true;
        i += 4;
    }
}
} // namespace

// With secondPoints false only the horizon itself is drawn; with true the uprights to the user's
// skyline and the skyline are added. Both use colour 23, the border colour at which the ground
// flood stops.
void Drawing::drawHorizonLine(bool secondPoints)
{
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_horizon);
    const QRgb c = col[23];
    forEachHorizonRecord(f.horizonList, [&](const HorizonRecord *prev, const HorizonRecord &cur) {
        const float sx = picX(cur.x), sy = picY(cur.y);
        if (prev)
            s.line(picX(prev->x), picY(prev->y), sx, sy, c);
        if (!secondPoints)
            return;
        if (cur.skyline) {
            float ex = picX(cur.x2), ey = picY(cur.y2);
            // An offset of up to one pixel is flattened so that the upright comes out straight: at
            // 15 twips per pixel, 12 twips snap to 0 and 20 stay.
            if (std::fabs(ex - sx) <= tx)
                ex = sx;
            if (std::fabs(ey - sy) <= ty)
                ey = sy;
            s.line(sx, sy, ex, ey, c);
        }
        // The user's skyline itself, down to the horizon where it sinks to it.
        if (prev && (prev->skyline || cur.skyline))
            s.line(picX(prev->skyX()), picY(prev->skyY()), picX(cur.skyX()), picY(cur.skyY()), c);
    });
    s.setDrawWidth(1);
}

void Drawing::horizonLayer()
{
    // Reset before the early return, so that positions from an earlier drawing do not survive when
    // the horizon is switched off. -1000 marks a direction with no place on the picture.
    state.CardinalX.fill(-1000.0);
    if (st.Display_horizon == 0 || !bigField)
        return;
    layer(PaintLayer::HorizonLine);
    drawHorizonLine(false);

    Rotation3 prec;
    vur::PrecessionMatrix(julianDay, prec.m);

    layer(PaintLayer::CardinalPositions);
    // The font must be set before the loop, because textWidth below measures the names to centre
    // them.
    s.setFont(st.Font_cardinal_name, st.Font_cardinal_size, st.Font_cardinal_bold == 1, st.Font_cardinal_italic == 1);
    double az = 0.0;
    for (int i = 0; i < 8; ++i) {
        double raD = 0, deD = 0, ra = 0, de = 0, X = 0, Y = 0;
        vur::Horiz2Equa(az, 0.0, f.instant.SiderealTime, f.site, raD, deD);
        // Horiz2Equa works at the chart instant, while toPlane expects J2000, hence the inverse
        // rotation.
        prec.apply(raD, deD, true, ra, de);
        asShownHorizontal(f, ra, de);
        toPlane(ra, de, X, Y);
        if (std::fabs(X) <= v.AspectX && std::fabs(Y) <= v.AspectY) {
            const float w = s.textWidth(f.compassNames[std::size_t(i)]);
            // One plane unit is Scale twips. Half the text width is taken off because x is the
            // left edge of the name; y is subtracted from the centre because picture y grows
            // downwards.
            const float x = float(X) * v.Scale + v.ScreenCentreX - w / 2.0f;
            const float y = v.ScreenCentreY - float(Y) * v.Scale;
            if (onPicture(x, y)) {
                state.CardinalX[std::size_t(i)] = x;
                state.CardinalY[std::size_t(i)] = y;
            }
        }
        az += Pi / 4.0;
    }
    // The frame is drawn again in the horizon colour, over whatever the Milky Way painted on it:
    // together with the horizon line it closes the area that the floods below fill.
    frameRectangle(col[23]);

    // The colour is brought to the form that pixel reads are compared with. When it equals the
    // background there is nothing to fill, and the pixel test below could not tell ground from
    // sky.
    const QRgb ground = DrawSurface::nearestColour(col[1]);
    if (ground != state.ChartBackgroundColour && f.dataFolderValid == -1) {
        layer(PaintLayer::GroundFill);
        // Seeds are tried on a grid of about 20 by 20 points, so that separate pieces of ground
        // can each be reached.
        const float stepX = W / 20.0f, stepY = H / 20.0f;
        // A seed lies below the drawn horizon, the library's line of altitude 0 drawn as it
        // stands: the altitude of the plane's own direction at the point (the plain inverse
        // projection), refraction neither added nor undone, whatever the library's switch.
        const double sinLat = std::sin(f.site.Latitude), cosLat = std::cos(f.site.Latitude);
        for (float x = 0; x < W; x += stepX) {
            for (float y = 0; y < H; y += stepY) {
                const SkyPoint sky = ctx.projection.toSky((x - v.ScreenCentreX) / v.Scale, (v.ScreenCentreY - y) / v.Scale);
                double raD = 0, deD = 0, X = 0, Y = 0;
                // The altitude formula uses the sidereal time of the chart instant, so the J2000
                // direction is first brought to the equator of date.
                prec.apply(sky.first, sky.second, false, raD, deD);
                // The sine of the altitude is sin(lat) sin(dec) + cos(lat) cos(dec) cos(hour
                // angle). At latitude 45 degrees, declination 0 and an hour angle of 180 degrees
                // it is -0.707, an altitude of -45 degrees, so the point can be a seed.
                const double alt = std::asin(std::clamp(
                    sinLat * std::sin(deD) + cosLat * std::cos(deD) * std::cos(f.instant.SiderealTime - raD), -1.0, 1.0));
                vur::Equa2XY(sky.first, sky.second, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, X,
                             Y);
                // The limit is about a quarter of a degree below the horizon, which keeps seeds
                // off the line itself, where a flood could start on the sky side. The direction
                // must also project back to within one plane unit of the centre on both axes.
                if (std::fabs(X) < 1.0 && std::fabs(Y) < 1.0 && alt < -0.0174528 / 4.0) {
                    const int px = nearestX(x), py = nearestY(y);
                    // A point already in the ground colour was reached by an earlier flood, so a
                    // connected area is normally filled once and the remaining seeds cost one
                    // pixel read each.
                    if (s.pixel(px, py) != ground) {
                        s.setFillStyle(FillStyle::Solid);
                        s.setFillColour(ground);
                        s.floodFillBorder(px, py, col[23]);
                    }
                }
                if (stepY <= 0)
                    break;
            }
            if (stepX <= 0)
                break;
        }
        if (f.userHorizonDrawn && st.User_horizon == 1) {
            // The ground the user's skyline hides: the band between the horizon and the
            // skyline, filled quadrilateral by quadrilateral between neighbouring records (a flood from the
            // skyline's points would start in open sky).
            layer(PaintLayer::UserHorizonFill);
            forEachHorizonRecord(f.horizonList, [&](const HorizonRecord *prev, const HorizonRecord &cur) {
                // Where neither record has a skyline the quadrilateral would have no height.
                if (!prev || !(prev->skyline || cur.skyline))
                    return;
                // The corners run along the horizon and back along the skyline; in another order
                // the outline would cross itself.
                const QPolygonF band{QPointF(picX(prev->x), picY(prev->y)), QPointF(picX(cur.x), picY(cur.y)),
                                     QPointF(picX(cur.skyX()), picY(cur.skyY())),
                                     QPointF(picX(prev->skyX()), picY(prev->skyY()))};
                s.filledPolygon(band, ground);
            });
        }
    }
    // Drawn once more after the fills, which paint over the edges of the lines, and now with the
    // skyline.
    drawHorizonLine(true);
}

// ---------------------------------------------------------------- grid

void Drawing::grid()
{
    if (st.Grid_displayed == 0)
        return;
    layer(PaintLayer::Grid);
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawWidth(st.Line_grid);
    GridWalkInput in;
    in.scale = v.Scale;
    in.centreX = v.ScreenCentreX;
    in.centreY = v.ScreenCentreY;
    in.width = W;
    in.height = H;
    // With this set, the grid's equator segments take colour 46, the same colour equator() uses
    // for its own curve.
    in.equatorColourOn = st.Solsys_equator == 1;
    // The labels stay inside the field frame: the mask drawn over the rest would cut them.
    const ShownFrame frame = ShownFrameOf(v, W, H, st.FullFieldVisible == 1);
    in.frame = QRectF(QPointF(frame.left, frame.top), QPointF(frame.right, frame.bottom));
    // Labels are placed with the font they are printed in, so that centred ones are centred.
    s.setFont(st.Font_grid_name, st.Font_grid_size, st.Font_grid_bold == 1, st.Font_grid_italic == 1);
    in.measure = [this](const QString &t) { return QSizeF(s.textWidth(t), s.textHeight()); };
    GridWalkResult r = InterpretGridList(f.gridList, in);
    for (const GridSegment &g : r.segments)
        s.line(g.x1, g.y1, g.x2, g.y2, g.equatorColour ? col[46] : col[8]);
    // The labels are not printed here but kept in the painter's state for later. DrawChart empties
    // the list before the layers run, so a hidden grid leaves no labels behind.
    state.GridLabelList = std::move(r.labels);
    state.DroppedGridLabels = r.droppedLabels;
    s.setDrawWidth(1);
    // The grid lines have just crossed the horizon, so for this grid type it is drawn again on top
    // of them.
    if (st.Grid_type == 1 && st.Display_horizon != 0 && bigField) {
        layer(PaintLayer::GridHorizonLine);
        drawHorizonLine(true);
    }
}

// ---------------------------------------------------------------- constellations

void Drawing::boundaries()
{
    if (st.Constellation_boundaries_displayed != 1 || !bigField)
        return;
    layer(PaintLayer::ConstellationBoundaries);
    const PointList &l = f.constellationList;
    const int n = l.count();
    int i = 1;
    // Skips the constellation figures, which end at -2000; constellationLines stops at the same
    // mark. Without the mark the index ends up past the list and no boundary is drawn.
    while (i <= n && l.at(i) != -2000.0)
        ++i;
    ++i;
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_constellation_limits);
    // -100000 means there is no previous point. It is restored at each separator, so separate
    // boundary pieces are not joined.
    float px = -100000.0f, py = -100000.0f;
    while (i <= n) {
        const double x = l.at(i);
        if (x <= -1000.0) {
            px = py = -100000.0f;
            ++i;
            continue;
        }
        const float sx = picX(x), sy = picY(l.at(i + 1, 0.0));
        i += 2;
        if (std::fabs(px) < 100000.0f && std::fabs(py) < 100000.0f)
            s.line(px, py, sx, sy, col[4]);
        px = sx;
        py = sy;
    }
    s.setDrawWidth(1);

    if (st.Constellation_fill_boundaries != 1 || st.Constellation_boundaries_name_index < 0 || !f.services.SaoConstellation)
        return;
    layer(PaintLayer::BoundaryFill);
    s.setDrawStyle(DrawStyle::Solid);
    s.setFillStyle(FillStyle::Solid);
    s.setFillColour(col[37]);
    const QRgb fill = DrawSurface::nearestColour(col[37]);
    // Each bright star on the picture serves as a seed for the constellation it lies in. Stars of
    // the chosen constellation are passed over, so that one keeps the background while the others
    // that have a seed are filled. The floods stop at the boundary lines drawn just above.
    for (const vur::ChartObject &o : f.objects) {
        const float x = picX(o.X), y = picY(o.Y);
        // The magnitude test is written in the negative so that a NaN magnitude is rejected too.
        if (!onPicture(x, y) || o.Catalogue != 1 || o.Kind != 0 || !(o.Magnitude <= 5.0f))
            continue;
        bool ok = false;
        // The first four characters are a prefix: "SAO 308" gives 308. Text that is not a number
        // clears ok and the star is skipped.
        const std::int32_t sao = designationText(o).mid(4).trimmed().toInt(&ok);
        std::int16_t cons = -1;
        if (!ok || !f.services.SaoConstellation(sao, cons))
            continue;
        if (cons == st.Constellation_boundaries_name_index)
            continue;
        const int ppx = nearestX(x), ppy = nearestY(y);
        if (s.pixel(ppx, ppy) != fill)
            s.floodFillBorder(ppx, ppy, col[4]);
    }
}

void Drawing::constellationLines()
{
    if (st.Constellation_displayed == 0 || !bigField)
        return;
    layer(PaintLayer::ConstellationLines);
    s.setFillStyle(FillStyle::Transparent);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_constellation_lines);
    const QRgb c = col[3];
    const PointList &l = f.constellationList;
    const int n = l.count();
    int i = 1;
    bool hasPrev = false;
    float px = 0, py = 0;
    while (i <= n) {
        const double x = l.at(i);
        ++i;
        // -2000 ends the figures, and other values from -1000 down lift the pen. The list 0.1,
        // 0.2, 0.3, 0.4, -1000, 0.5, 0.6, -2000 draws one line, from (0.1, 0.2) to (0.3, 0.4); the
        // single point after the separator draws nothing.
        if (x <= -1000.0) {
            if (x == -2000.0)
                break;
            hasPrev = false;
            continue;
        }
        if (i > n)
            break;
        const double y = l.at(i);
        ++i;
        const float sx = picX(float(x)), sy = picY(float(y));
        if (hasPrev)
            s.line(px, py, sx, sy, c);
        px = sx;
        py = sy;
        hasPrev = true;
    }
    s.setDrawWidth(1);
}

namespace {
// Plots a curve point by point: a line from every point inside the widened box to the next.
struct CurvePlotter {
    Drawing &d;
    float m;
    QRgb colour;
    bool hasPrev = false;
    float px = 0, py = 0;
    bool lastInside = false;
    // A point outside the widened box can end a line but not start one, which avoids strokes
    // across the picture when a curve comes back from far away. With W = 1000 and m = 0.25 the box
    // runs from -250 to 1250 in x. px, py and lastInside keep the last point for the caller.
    void plot(float x, float y)
    {
        if (hasPrev)
            d.s.line(px, py, x, y, colour);
        lastInside = x >= -m * d.W && x <= (m + 1) * d.W && y >= -m * d.H && y <= (m + 1) * d.H;
        hasPrev = lastInside;
        px = x;
        py = y;
    }
};
// The curves are sampled at steps of up to about a degree, which cover more of the picture as the
// field shrinks, so the margin grows: 1/8 above 30 degrees, 1/4 above 5 degrees, a whole picture
// below. A 10 degree field gives 1/4.
float curveMargin(float fieldX)
{
    if (fieldX > piOver(6)) return 1.0f / 8.0f;
    if (fieldX > piOver(36)) return 1.0f / 4.0f;
    return 1.0f;
}
} // namespace

void Drawing::ecliptic()
{
    if (st.Solsys_ecliptic != 1 || !bigField || f.eclipticRA.size() < 365 || f.eclipticDE.size() < 365)
        return;
    layer(PaintLayer::Ecliptic);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_ecliptic);
    CurvePlotter c{*this, curveMargin(v.FieldWidth), col[21]};
    for (int a = 0; a <= 365; ++a) {
        // Step 365 goes back to the first point to close the curve.
        const std::size_t k = std::size_t(a == 365 ? 0 : a);
        double X = 0, Y = 0;
        toPlane(f.eclipticRA[k], f.eclipticDE[k], X, Y);
        c.plot(picX(X), picY(Y));
    }
    s.setDrawWidth(1);
}

void Drawing::equator()
{
    // With a grid type other than 1 a displayed grid already colours its own equator, so the
    // separate curve is left out.
    if (st.Solsys_equator != 1 || !(st.Grid_type == 1 || st.Grid_displayed == 0) || !bigField)
        return;
    layer(PaintLayer::Equator);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_equator);
    CurvePlotter c{*this, curveMargin(v.FieldWidth), col[46]};
    for (int a = 0; a <= 365; ++a) {
        const double ra = a == 365 ? 0.0 : a * 6.28318530718 / 365.0;
        double X = 0, Y = 0;
        toPlane(ra, 0.0, X, Y);
        c.plot(picX(X), picY(Y));
    }
    s.setDrawWidth(1);
}

void Drawing::meridian()
{
    if (st.Meridian_displayed != 1 || !bigField)
        return;
    layer(PaintLayer::Meridian);
    s.setDrawStyle(DrawStyle::Solid);
    s.setDrawWidth(st.Line_meridian);
    Rotation3 prec;
    vur::PrecessionMatrix(julianDay, prec.m);
    // Side 0 climbs from the horizon at azimuth 0 and side 1 from azimuth pi, both to the zenith
    // in half-degree steps (a = 180 gives pi / 2). Each side has a new plotter, so no line joins
    // the zenith to the start of the other side.
    for (int side = 0; side <= 1; ++side) {
        CurvePlotter c{*this, curveMargin(v.FieldWidth), col[22]};
        for (int a = 0; a <= 180; ++a) {
            double raD = 0, deD = 0, ra = 0, de = 0, X = 0, Y = 0;
            vur::Horiz2Equa(side * Pi, a * Pi / 360.0, f.instant.SiderealTime, f.site, raD, deD);
            prec.apply(raD, deD, true, ra, de);
            asShownHorizontal(f, ra, de);
            toPlane(ra, de, X, Y);
            c.plot(picX(X), picY(Y));
        }
        // Both halves end at the zenith, so its cross is drawn for the first one only. The arms
        // reach 6 pixels, which is 90 twips at 15 twips per pixel.
        if (side == 0 && c.lastInside) {
            const float ctx6 = 6 * tx, cty6 = 6 * ty;
            s.line(c.px - ctx6, c.py - cty6, c.px + ctx6, c.py + cty6, col[22]);
            s.line(c.px + ctx6, c.py - cty6, c.px - ctx6, c.py + cty6, col[22]);
        }
    }
    s.setDrawWidth(1);
}

// ---------------------------------------------------------------- field outline

void Drawing::fieldOutline()
{
    if (st.Field_border == 1) {
        layer(PaintLayer::FieldRectangle);
        s.setFillStyle(FillStyle::Transparent);
        s.setDrawStyle(DrawStyle::Solid);
        const float h = frameHalfHeight();
        s.box(v.ScreenCentreX - v.RadiusX, v.ScreenCentreY + h, v.ScreenCentreX + v.RadiusX, v.ScreenCentreY - h, col[7]);
    }
    if (st.Field_square == 1 && st.Field_circle == 1) {
        layer(PaintLayer::FieldCircle);
        s.setFillStyle(FillStyle::Transparent);
        s.setDrawStyle(DrawStyle::Solid);
        // Scale is the length of one plane unit in twips, so this is the circle of radius 1 around
        // the centre.
        s.circle(v.ScreenCentreX, v.ScreenCentreY, v.Scale, col[6]);
    }
    // Set whether or not an outline is drawn, because DrawChart later passes it to the planner
    // marks.
    state.ChartDetailLevel = ChartDetailLevel(W, H, v.LargerField);
    if (st.Display_asterisms == 1) {
        layer(PaintLayer::Asterisms);
        if (f.hooks.Asterisms)
            f.hooks.Asterisms(ctx);
    }
    s.setFillStyle(FillStyle::Solid);
}

} // namespace detail

// ---------------------------------------------------------------- the drawing

ChartPainter::ChartPainter() = default;

void ChartPainter::DrawChart(QImage &image, const ChartFrame &frame)
{
    DrawSurface surface(image, frame.twipsPerPixelX, frame.twipsPerPixelY, &m_text);
    DrawChart(surface, frame);
}

void ChartPainter::DrawChart(DrawSurface &surface, const ChartFrame &frame)
{
    // Without a view or settings the picture and the painter's state stay as they were.
    if (!frame.view || !frame.settings)
        return;
    const PainterSettings &st = *frame.settings;
    // This setting only clears the surface; the state of the previous drawing is kept.
    if (st.Map_field == 2) {
        surface.beginLayer(int(PaintLayer::Clear));
        surface.cls();
        return;
    }
    Drawing d(*this, surface, frame);
    const ChartView &v = *frame.view;

    m_state.ChartDrawTime = frame.services.SystemTimer ? frame.services.SystemTimer() : 0.0f;

    // The sky brightness colour is used only for fields wider than one degree.
    if (st.Bcm_active == 1 && v.LargerField > piOver(180)) {
        double sunAlt = 0, moonAlt = 0, phase = 0;
        if (frame.services.SunMoon)
            frame.services.SunMoon(sunAlt, moonAlt, phase);
        m_state.ChartBackgroundColour = SkyBrightnessColour(sunAlt, moonAlt, phase, st.Bcm_color_index_day,
                                                            st.Bcm_color_index_night, st.Bcm_moon == 1);
    } else {
        m_state.ChartBackgroundColour = DrawSurface::nearestColour(frame.colours[0]);
    }
    // Forces full opacity, so that later comparisons with other colours do not fail on the alpha
    // byte alone.
    m_state.ChartBackgroundColour |= 0xFF000000u;

    surface.beginLayer(int(PaintLayer::Clear));
    surface.setBackColour(m_state.ChartBackgroundColour);
    surface.cls();

    StarSizeShiftInput sz;
    sz.width = d.W;
    sz.height = d.H;
    sz.displayStars = st.Display_stars;
    sz.starDatabase = st.Star_database;
    sz.fullFieldVisible = st.FullFieldVisible;
    sz.fieldMax = v.LargerField;
    sz.picAspect = v.PictureAspect;
    sz.starCatalogueFallback = frame.starCatalogueFallback;
    sz.chartStarCount = std::max<std::int32_t>(frame.chartStarCount, 1);
    // The sum is formed as an int and then limited, so a large user shift stops at the 16-bit
    // range instead of wrapping: 3 + 32766 gives 32767.
    m_state.StarSizeShift = std::int16_t(std::clamp(int(AutoStarSizeShift(sz)) + int(st.SizeShift), -32768, 32767));

    surface.beginLayer(int(PaintLayer::FrameRectangle));
    d.frameRectangle(frame.colours[23]);

    // The label engine is prepared only when at least one kind of label is switched on.
    if (st.Stars_label_names == 1 || st.Solsys_label_names == 1 || st.Frames_label_names == 1
        || st.Deepsky_label_names == 1 || st.Artsat_label_names == 1 || st.Asterisms_label_names != 0) {
        m_state.LabelsActive = -1;
        m_labels.init(surface);
    } else {
        m_state.LabelsActive = 0;
    }
    // The state outlives a drawing, and layers that return early would otherwise leave the
    // previous picture's values in it.
    m_state.GridLabelList.clear();
    m_state.DroppedGridLabels = 0;
    m_state.DroppedMessierTags = 0;

    d.milkyWay();
    d.horizonLayer();
    // Background images come after the ground fill but before the grid, lines and stars, so these
    // stay visible on top of them.
    if (st.Map_field == 1) {
        surface.beginLayer(int(PaintLayer::BackgroundImages));
        if (frame.hooks.BackgroundImages)
            frame.hooks.BackgroundImages(d.ctx);
    }
    surface.beginLayer(int(PaintLayer::FieldMarkers));
    if (frame.hooks.FieldMarkers)
        frame.hooks.FieldMarkers(d.ctx);
    d.grid();
    d.boundaries();
    d.constellationLines();
    d.ecliptic();
    d.equator();
    d.meridian();
    d.fieldOutline();
    d.deepSkyLabelFont();
    d.extendedObjects();
    d.nonStarPass();
    d.stars();
    if (st.Plnr_display == 1 && frame.plannerCount > 0) {
        surface.beginLayer(int(PaintLayer::PlannerMarks));
        if (frame.hooks.PlannerMarks)
            frame.hooks.PlannerMarks(d.ctx, m_state.ChartDetailLevel);
    }
    d.movingBodiesAndFlush();
    // The positions that horizonLayer() and grid() stored have waited until here, after the lines
    // and stars.
    d.gridLabelsAndCardinals();
    d.constellationNames();
    d.overlays();
    d.landmarkMaskFrame();
    d.viewIndicator();
    d.catalogueLegend();
    d.filterLabelsAndEnd();
}

} // namespace qor::chart
