/*
 * Draws the chart's field markers (circles, rectangles and guide-sensor outlines), user-defined
 * frames and reference marks on a screen or paper surface. Angular sizes become twips through
 * HalfWidthAngle, which measures how much sky half of a given width covers at the current
 * projection. DrawFieldMarkers handles each marker in turn: outline, optional painting of
 * everything around the largest one, then its label, with one centre cross at the end. The
 * painting works on a separate mask that replays the same outline code, so both must keep
 * identical geometry and line width.
 */
#include "chart/fieldmarkers/fieldmarkerdrawing.h"

#include "chart/painter/chartframe.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <functional>

namespace qor::chart {

namespace {

double degToRad(double d) { return d * 3.14159265358979323846 / 180.0; }

int roundPixel(double v) { return int(std::lround(v)); }

// Corners (-w,-h), (-w,+h), (+w,+h), (+w,-h) turned by `angle` about (cx, cy), joined.
void rotatedBox(ChartSurface &s, double cx, double cy, double w, double h, double angle, QRgb c)
{
    // Surface y grows downwards, so a positive angle turns the box clockwise to the eye; callers
    // negate their angles to turn it counter-clockwise.
    const double ca = std::cos(angle), sa = std::sin(angle);
    const double u[4] = {-w, -w, w, w};
    const double v[4] = {-h, h, h, -h};
    QPointF p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = QPointF(cx + u[i] * ca - v[i] * sa, cy + u[i] * sa + v[i] * ca);
    for (int i = 0; i < 4; ++i)
        s.line(float(p[i].x()), float(p[i].y()), float(p[(i + 1) % 4].x()), float(p[(i + 1) % 4].y()), c);
}

void diagonalCross(ChartSurface &s, double x, double y, double armPixels, QRgb c)
{
    // The arms are scaled per axis, so the cross spans the same number of pixels both ways even
    // when a pixel is not square in twips.
    const double ax = armPixels * s.twipsPerPixelX(), ay = armPixels * s.twipsPerPixelY();
    s.line(float(x - ax), float(y + ay), float(x + ax), float(y - ay), c);
    s.line(float(x + ax), float(y + ay), float(x - ax), float(y - ay), c);
}

// The label centred on cx, its bottom `lift` text heights above `top`.
void printLabel(ChartSurface &s, const QString &text, double cx, double top, const LabelFont &font, QRgb colour,
                double lift = 1.0)
{
    // The font has to be set before the text is measured, since width and height depend on it. A
    // `lift` of 1.2 moves the text up a fifth of a text height more than 1.0.
    s.setFont(font.name, font.size, font.bold, font.italic);
    s.setForeColour(colour);
    const float w = s.textWidth(text);
    const float h = s.textHeight();
    s.setCurrentPosition(float(cx - w / 2.0), float(top - lift * h));
    s.print(text);
}

// Paints, in `fill`, the region around a marker that the seeds reach. The region is found
// on a picture of its own that holds only the marker's shapes (drawn there by `shapes` in
// the marker colour `border`, with the chart's line width), so that nothing else on the
// chart (a label, a line in another colour across the outline) can open a way into the
// marker. Seeds for which `insideMarker` is true are not used.
void paintAround(DrawSurface &s, const std::array<QPoint, 4> &seeds, QRgb border, QRgb fill,
                 const std::function<void(ChartSurface &)> &shapes,
                 const std::function<bool(const QPoint &)> &insideMarker)
{
    // Three colours that cannot coincide: `empty` inverts every channel of the border and
    // `reached` only its blue. A red border FF0000 gives 00FFFF for empty and FF00FF for reached.
    const QRgb b = border | 0xFF000000u;
    const QRgb empty = (b ^ 0x00FFFFFFu) | 0xFF000000u;
    const QRgb reached = (b ^ 0x000000FFu) | 0xFF000000u; // differs from both
    QImage maskImage(s.pixelWidth(), s.pixelHeight(), QImage::Format_RGB32);
    maskImage.fill(empty);
    {
        // The mask has the same pixel size and twips per pixel as the chart, so each mask pixel
        // stands for the chart pixel at the same place. The surface ends with this block, before
        // the image is read.
        DrawSurface mask(maskImage, s.twipsPerPixelX(), s.twipsPerPixelY());
        mask.setDrawWidth(s.drawWidth());
        mask.setFillStyle(FillStyle::Transparent);
        mask.setDrawStyle(DrawStyle::Solid);
        shapes(mask);
        mask.setFillStyle(FillStyle::Solid);
        mask.setFillColour(reached);
        // The flood stops at border pixels, so the outline and whatever it encloses never take the
        // `reached` colour and keep their chart content.
        for (const QPoint &p : seeds)
            if (!insideMarker(p))
                mask.floodFillBorder(p.x(), p.y(), b);
    }
    // Whatever the chart already shows in the reached region is overwritten, which is why labels
    // must be drawn after this call.
    const std::uint32_t paint = fill | 0xFF000000u;
    for (int y = 0; y < s.pixelHeight(); ++y) {
        const auto *m = reinterpret_cast<const std::uint32_t *>(maskImage.constScanLine(y));
        std::uint32_t *r = s.row(y);
        for (int x = 0; x < s.pixelWidth(); ++x)
            if ((m[x] | 0xFF000000u) == reached)
                r[x] = paint;
    }
}

} // namespace

double HalfWidthAngle(const LayerContext &ctx)
{
    return HalfWidthAngle(ctx, ctx.surface.width());
}

// Measures between the quarter points of `w`, at plane ordinate 0, so the result is the angle
// covered by w / 2. Screen positions are first brought to the chart plane by removing the centre
// and the scale.
double HalfWidthAngle(const LayerContext &ctx, double w)
{
    const double cx = ctx.view.ScreenCentreX;
    const double scale = ctx.view.Scale;
    const SkyPoint a = ctx.projection.toSky((w / 4.0 - cx) / scale, 0.0);
    const SkyPoint b = ctx.projection.toSky((3.0 * w / 4.0 - cx) / scale, 0.0);
    return AngularDistance(a.first, a.second, b.first, b.second);
}

// Returns the state of the related commands along with the drawing. A marker's button is enabled
// as soon as its width is positive, before the size tests, so one that is too large or too small
// to draw still has its button.
FieldMarkerCommandState DrawFieldMarkers(const LayerContext &ctx, const FieldMarkerSizes &sizes,
                                         const FieldMarkerSettings &fm, const FieldMarkerDrawOptions &options)
{
    ChartSurface &s = ctx.surface;
    const ChartView &view = ctx.view;
    const double tpx = s.twipsPerPixelX(), tpy = s.twipsPerPixelY();
    // The span the scale is measured over: the picture's width, the printed frame's half width.
    const double W = ctx.paper ? double(view.RadiusX) : double(s.width());
    const double cx = view.ScreenCentreX, cy = view.ScreenCentreY;
    // Printed in black and white: black with maximum contrast, else dark grey.
    const PaperStyle *paper = ctx.paper;
    const QRgb paperGrey = paper && paper->maxContrast ? colour::Black : colour::DarkGrey;
    const auto paperColour = [&](QRgb c) { return !paper || paper->colourPrinting ? c : paperGrey; };
    const QRgb nameColour = paperColour(ctx.colours[35]);

    FieldMarkerCommandState state;
    state.exportEnabled = fm.Fm_ccd_foc > 0 && fm.Fm_ccd_x > 0 && fm.Fm_ccd_y > 0 && fm.Fm_type == 2 && fm.Fm_ccd_0 == 1;
    state.buttonsUpdated = options.toolbarDisplaySecondary;

    // Colour of the centre cross. A drawn rectangle sets it to its own colour and a labelled
    // circle to the name colour; an unlabelled circle leaves it alone, so the cross stays silver
    // if nothing else was drawn.
    QRgb lastColour = colour::Silver;
    bool anyDefined = false;
    double d = -1.0; // computed on the first marker that needs it

    // Same order as the markers, so the loop index selects the rotation belonging to its
    // rectangle.
    const float rotations[3] = {fm.Fm_ccd_rot, fm.Fm_ccd_dms_rota, fm.Fm_ccd_dms_rotb};

    for (int i = 0; i < 3; ++i) {
        const float width = sizes.Width[i];
        const float height = sizes.Height[i];
        if (width <= 0)
            continue;
        anyDefined = true;
        state.buttonEnabled[i] = true;
        // A height of zero or less means a circle whose diameter is the width.
        const bool circle = height <= 0;
        // A rectangle is skipped only when both sides exceed the field; one that is wider but
        // lower still has its long edges in view.
        if (width > view.FieldWidth && (circle || height > view.FieldHeight))
            continue; // larger than the field: nothing of it would show
        if (d < 0)
            d = HalfWidthAngle(ctx, W);
        // `d` covers W / 2, so the full width is W / 2 * width / d and its half has the divisor 4.
        // With W 12000 twips, d 0.02 and width 0.01, the half width is 1500 twips.
        const double rw = W * width / d / 4.0;
        // A half size below two pixels is not worth an outline. With 15 twips per pixel the limit
        // is 30 twips, and the label and painting are skipped too.
        if (2.0 * tpx > rw)
            continue;
        const double rh = circle ? rw : W * height / d / 4.0;
        if (!circle && 2.0 * tpy > rh)
            continue;
        s.setFillStyle(FillStyle::Transparent);
        s.setDrawStyle(DrawStyle::Solid);
        const QRgb c = paperColour(ctx.colours[30 + i]);
        const bool label = !sizes.Label[i].isEmpty() && fm.Fm_display_fm_label != 0;
        // Circles are never turned, and a negative rotation, the stored form of "not set", counts
        // as 0.
        const double rho = !circle && rotations[i] > 0 ? rotations[i] : 0.0;

        // Everything of the marker drawn in its colour (the outline that bounds the painting
        // around it); the guide sensor's sweep circles only on the chart itself.
        auto drawShapes = [&](ChartSurface &t, bool sweepCircles) {
            if (circle) {
                t.circle(float(cx), float(cy), float(rw), c);
                return;
            }
            if (rho == 0.0)
                t.box(float(cx - rw), float(cy + rh), float(cx + rw), float(cy - rh), c);
            else
                rotatedBox(t, cx, cy, rw, rh, -degToRad(rho), c);
            // Guide sensors belong to the first marker only, and only when the guide option is 1.
            if (i != 0 || fm.Fm_ccd_guide != 1)
                return;
            // Off-axis guide sensor, kept as half-angles: the full offset in twips.
            if (sizes.GuiderShiftX > -1000 && sizes.GuiderShiftY > -1000) {
                const double gx = W * sizes.GuiderShiftX / d;
                const double gy = W * sizes.GuiderShiftY / d;
                const double gw = W * sizes.GuiderWidth / d / 4.0;
                const double gh = W * sizes.GuiderHeight / d / 4.0;
                if (!(2.0 * tpx > gw || 2.0 * tpy > gh)) {
                    double gcx, gcy;
                    if (!(fm.Fm_ccd_rot > 0 || fm.Fm_ccd_g_rot > 0 || fm.Fm_ccd_g_angle > 0)) {
                        // Positive gy is upwards, hence the subtraction from cy.
                        t.box(float(cx + gx - gw), float(cy - gy + gh), float(cx + gx + gw), float(cy - gy - gh), c);
                        gcx = cx + gx;
                        gcy = cy - gy;
                    } else {
                        // The camera rotation and the guide angle swing the sensor around the
                        // marker's centre, whereas the sensor's own rotation turns it in place.
                        // That is why Fm_ccd_g_rot joins psi only after ux and uy are known. With
                        // gx 300, gy 0 and psi 90 degrees, the sensor lands 300 twips above the
                        // centre.
                        double psi = 0.0, ux = gx, uy = gy;
                        if (fm.Fm_ccd_rot > 0 || fm.Fm_ccd_g_angle > 0) {
                            psi = degToRad(fm.Fm_ccd_g_angle) + degToRad(fm.Fm_ccd_rot);
                            ux = gx * std::cos(psi) - gy * std::sin(psi);
                            uy = gx * std::sin(psi) + gy * std::cos(psi);
                        }
                        gcx = cx + ux;
                        gcy = cy - uy;
                        if (fm.Fm_ccd_g_rot > 0)
                            psi += degToRad(fm.Fm_ccd_g_rot);
                        rotatedBox(t, gcx, gcy, gw, gh, -psi, c);
                    }
                    if (fm.Fm_show_gc_center == 1)
                        diagonalCross(t, gcx, gcy, 4, c);
                    if (sweepCircles && fm.Fm_display_gc_circles == 1) {
                        // The circles the guide sensor sweeps when the camera turns.
                        const double minX = std::abs(gx) <= gw ? 0.0 : std::min(std::abs(gx - gw), std::abs(gx + gw));
                        const double minY = std::min(std::abs(gy - gh), std::abs(gy + gh));
                        // The outer circle passes through the farthest corner. With gx 0, gw 100,
                        // gy 400 and gh 50 the radii are 350 and about 461 twips.
                        const double maxX = std::max(std::abs(gx - gw), std::abs(gx + gw));
                        const double maxY = std::max(std::abs(gy - gh), std::abs(gy + gh));
                        // Seventy percent of each channel, so 200 becomes 140; a black and white
                        // print uses its single grey undimmed.
                        const QRgb dim = paper && !paper->colourPrinting
                                             ? paperGrey
                                             : qRgb(roundPixel(qRed(c) * 0.7), roundPixel(qGreen(c) * 0.7),
                                                    roundPixel(qBlue(c) * 0.7));
                        t.setDrawStyle(DrawStyle::Dot);
                        t.circle(float(cx), float(cy), float(std::sqrt(minY * minY + minX * minX)), dim);
                        t.circle(float(cx), float(cy), float(std::sqrt(maxY * maxY + maxX * maxX)), dim);
                        // The guide telescope's box may follow on the same surface and has to be
                        // solid.
                        t.setDrawStyle(DrawStyle::Solid);
                    }
                }
            }
            // A separate guide telescope: its field centre is shifted in RA and Dec.
            if (sizes.GuideScopeRaShift > -1000 && sizes.GuideScopeDeShift > -1000) {
                // This box is placed by its sky position through the projection, not by an offset
                // in twips, so the camera's rotation does not move it; only Fm_ccd_g_rot turns it.
                // The size is scaled like the markers'.
                const double gw = W * sizes.GuiderWidth / d / 4.0;
                const double gh = W * sizes.GuiderHeight / d / 4.0;
                if (!(2.0 * tpx > gw || 2.0 * tpy > gh)) {
                    const float ra = view.CentreRA + sizes.GuideScopeRaShift;
                    const float de = view.CentreDE + sizes.GuideScopeDeShift;
                    const QPointF g = ctx.project(ra, de);
                    if (fm.Fm_ccd_g_rot > 0)
                        rotatedBox(t, g.x(), g.y(), gw, gh, -degToRad(fm.Fm_ccd_g_rot), c);
                    else
                        t.box(float(g.x() - gw), float(g.y() + gh), float(g.x() + gw), float(g.y() - gh), c);
                    if (fm.Fm_show_gc_center == 1)
                        diagonalCross(t, g.x(), g.y(), 4, c);
                }
            }
        };
        drawShapes(s, true);
        if (!circle)
            lastColour = c;

        if (fm.Fm_fill_around == 1 && ctx.picture()) {
            // Painting around a smaller marker would cover the parts of a larger one outside it,
            // so only the largest paints. Circles compare widths and rectangles areas with the
            // other defined markers, drawn or not. The test is strict, so two equal markers both
            // qualify.
            bool largest = true;
            for (int j = 0; j < 3; ++j) {
                if (j == i || sizes.Width[j] <= 0)
                    continue;
                if (circle ? sizes.Width[j] > width : sizes.Width[j] * sizes.Height[j] > width * height)
                    largest = false;
            }
            if (largest) {
                std::array<QPoint, 4> seeds;
                // Seeds start just inside the four corners of the chart's frame, or five pixels
                // inside the picture's corners when the picture is wider than high and the full
                // field is not shown. With cx and rx both 6000 and 15 twips per pixel, the left
                // seeds are at pixel 1 and the right ones at 799.
                if (view.PictureAspect <= 1.0f || options.fullFieldVisible) {
                    const double rx = view.RadiusX, ry = view.RadiusY;
                    seeds = {QPoint(roundPixel((cx - rx) / tpx + 1), roundPixel((cy + ry) / tpy - 1)),
                             QPoint(roundPixel((cx - rx) / tpx + 1), roundPixel((cy - ry) / tpy + 1)),
                             QPoint(roundPixel((cx + rx) / tpx - 1), roundPixel((cy + ry) / tpy - 1)),
                             QPoint(roundPixel((cx + rx) / tpx - 1), roundPixel((cy - ry) / tpy + 1))};
                } else {
                    const int pw = roundPixel(W / tpx), ph = roundPixel(s.height() / tpy);
                    seeds = {QPoint(5, 5), QPoint(5, ph - 5), QPoint(pw - 5, ph - 5), QPoint(pw - 5, 5)};
                }
                paintAround(*ctx.picture(), seeds, c, ctx.colours[2], [&](ChartSurface &t) { drawShapes(t, false); },
                            [&](const QPoint &p) {
                                // A seed inside the marker (a marker over a picture corner)
                                // would paint the marker itself.
                                const double u0 = p.x() * tpx - cx, v0 = p.y() * tpy - cy;
                                if (circle)
                                    return std::hypot(u0, v0) < rw;
                                // The outline was drawn turned by -rho, so turning the seed by
                                // +rho brings it into the marker's own axes, where plain half-size
                                // tests apply. At 90 degrees a seed 300 twips above the centre
                                // becomes u = 300 and is compared with the half width.
                                const double a = degToRad(rho);
                                const double u = u0 * std::cos(a) - v0 * std::sin(a);
                                const double v = u0 * std::sin(a) + v0 * std::cos(a);
                                return std::abs(u) < rw && std::abs(v) < rh;
                            });
            }
        }

        // Labels last, so that the painting around never covers them.
        if (label) {
            // A circle's label keeps colour 35 in every print mode; a rectangle's label and the
            // centre cross after a circle's label take the print mode's colour.
            if (circle)
                printLabel(s, sizes.Label[i], cx, cy - rh, options.font, ctx.colours[35]);
            else
                printLabel(s, sizes.Label[i], cx, cy - rh, options.font, nameColour, paper ? 1.2 : 1.0);
            if (circle)
                lastColour = nameColour;
        }
    }

    // Drawn once for all markers, even when each defined one was skipped for its size.
    if (anyDefined && fm.Fm_show_fm_center == 1)
        diagonalCross(s, cx, cy, 5, lastColour);
    return state;
}

// Draws a frame centred on (x, y), with a small cross at its centre, and returns 1, or 0 with
// nothing drawn when a half side is under two pixels. The label does not affect the result.
int DrawUserFrame(const LayerContext &ctx, float x, float y, float width, float height, double frameRotation,
                  QRgb colour, std::int16_t lineStyle, const QString &label, double northAngle,
                  const UserFrameOptions &options)
{
    ChartSurface &s = ctx.surface;
    const float d = float(HalfWidthAngle(ctx));
    // The angle and the twips both refer to the surface's full width here, on paper as well, so
    // their ratio is still the chart's scale.
    const double hw = width / d * s.width() / 4.0;
    const double hh = height / d * s.width() / 4.0; // the chart's scale is the same both ways
    if (2.0 * s.twipsPerPixelX() > hw || 2.0 * s.twipsPerPixelY() > hh)
        return 0;

    constexpr double halfPi = 1.570796326795, pi = 3.14159265359, twoPi = 6.28318530718;
    double phi = northAngle - halfPi - frameRotation - ctx.view.Rotation;
    // Value 1 reverses the angle, 2 reflects it about the other axis, and 3 does both, which adds
    // half a turn and leaves a rectangle looking the same. An angle of 0.3 becomes 5.983, 2.842 or
    // 3.442 once brought into 0 to 2 pi.
    const int mirror = ctx.view.MirrorBits;
    if (mirror == 1 || mirror == 3)
        phi = -phi;
    if (mirror == 2 || mirror == 3)
        phi = pi - phi;
    while (phi >= twoPi)
        phi -= twoPi;
    while (phi < 0)
        phi += twoPi;

    s.setFillStyle(FillStyle::Transparent);
    // Style 4 and every unlisted value give dash-dot-dot.
    switch (lineStyle) {
    case 0: s.setDrawStyle(DrawStyle::Solid); break;
    case 1: s.setDrawStyle(DrawStyle::Dot); break;
    case 2: s.setDrawStyle(DrawStyle::Dash); break;
    case 3: s.setDrawStyle(DrawStyle::DashDot); break;
    default: s.setDrawStyle(DrawStyle::DashDotDot); break;
    }
    // On paper a solid frame is four dots wide, the others one; the cross keeps the width.
    if (ctx.paper)
        s.setDrawWidth(lineStyle == 0 ? 4 : 1);
    rotatedBox(s, x, y, hw, hh, phi, colour);
    // The centre cross stays solid whatever the frame's style, and its arms follow the surface's
    // axes, not the frame's rotation.
    s.setDrawStyle(DrawStyle::Solid);
    const float ax = 8 * s.twipsPerPixelX(), ay = 8 * s.twipsPerPixelY();
    s.line(x - ax, y, x + ax, y, colour);
    s.line(x, y - ay, x, y + ay, colour);
    // Later drawing on the page would otherwise inherit the four-dot width of a solid frame.
    if (ctx.paper)
        s.setDrawWidth(1);
    if (options.labelNames) {
        s.setFont(options.font.name, options.font.size, options.font.bold, options.font.italic);
        if (!ctx.paper) {
            ctx.queueLabel(x, y, 12, -5, label, colour, 0);
        } else {
            // On paper only a frame centred inside the printed chart is labelled.
            const ChartView &v = ctx.view;
            // Only the label depends on this test; the frame itself has already been drawn.
            if (x >= v.ScreenCentreX - v.RadiusX && x <= v.ScreenCentreX + v.RadiusX
                && y >= v.ScreenCentreY - v.RadiusY && y <= v.ScreenCentreY + v.RadiusY)
                ctx.queueLabel(x, y, 8, -6, label, colour, 0);
        }
    }
    return 1;
}

// The record's general fields carry the frame: attributes 1 to 3 are red, green and blue,
// attribute 4 the line style, Magnitude the width, SecondValue the height and ThirdValue the
// rotation. Masking keeps the low byte of each colour, so 300 would give 44.
int DrawUserFrameRecord(const LayerContext &ctx, const vur::ChartObject &frame, float x, float y,
                        double northAngle, const UserFrameOptions &options)
{
    const QRgb colour = qRgb(frame.Attribute1 & 255, frame.Attribute2 & 255, frame.Attribute3 & 255);
    return DrawUserFrame(ctx, x, y, frame.Magnitude, frame.SecondValue, frame.ThirdValue, colour, frame.Attribute4,
                         designationText(frame), northAngle, options);
}

// The fill style and font are not set here, so those already in force on the surface apply.
void DrawReferenceMark(const LayerContext &ctx, double ra, double de, const QString &label,
                       const AltitudeFunction &altitudeDeg)
{
    ChartSurface &s = ctx.surface;
    const QPointF p = ctx.project(ra, de);
    const double sx = p.x(), sy = p.y();
    // Tested before the altitude is asked for, so the callback is not run for a mark whose centre
    // is off the surface.
    if (sx < 0 || sy < 0 || sx > s.width() || sy > s.height())
        return;
    const double h = altitudeDeg(ra, de);
    QRgb c;
    // Exactly 20 degrees falls in the yellow band and exactly 0 in the dark one, as both tests are
    // strict.
    if (h > 20)
        c = colour::Lime;
    else if (h > 0)
        c = colour::PaleYellow;
    else
        c = qRgb(128, 128, 0);
    s.setFillColour(c);
    s.setForeColour(c);
    s.circle(float(sx), float(sy), 14 * s.twipsPerPixelX(), c);
    s.setCurrentPosition(float(sx + 18 * s.twipsPerPixelX()), float(sy - 2 * s.textHeight()));
    s.print(label);
}

} // namespace qor::chart
