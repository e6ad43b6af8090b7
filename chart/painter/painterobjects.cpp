// The object layers of the chart: deep-sky label set-up, extended objects, the non-star
// pass (radiants, user frames, deep-sky symbols, tags, labels) and the stars.
#include "chart/painter/labellimits.h"
#include "chart/painter/painterdrawing.h"
#include "chart/painter/rotatedellipse.h"
#include "chart/painter/rounding.h"
#include "chart/painter/shownobjects.h"
#include "vur/vur.h"

#include <QLocale>

#include <cmath>

namespace qor::chart::detail {

namespace {
constexpr double TwoPi = 6.28318530718;
// Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. Disc centres and radii in
// stars() go through this one function, which keeps a star and its label mark on the same pixel.
int nearestInt(double v)
{
    return roundHalfEven(v);
}
} // namespace

// Gives the base text of a label and passes a distance back through the reference. Deep-sky and
// star labels both call it.
QString Drawing::objectLabelText(const vur::ChartObject &o, double &distance) const
{
    // Preset to a negative value because callers print a distance only when it is above zero. The
    // fallbacks below set none, so their labels carry no distance.
    distance = -1.0;
    if (f.services.GetObjectLabelText)
        return f.services.GetObjectLabelText(o, distance);
    // For these two catalogues a positive Flags is the Messier number: Flags 31 gives "M 31", with
    // a space. tags() builds its alias without the space.
    if ((o.Catalogue == 6 || o.Catalogue == 11) && o.Flags > 0)
        return QStringLiteral("M ") + QString::number(o.Flags);
    return designationText(o);
}

// ---------------------------------------------------------------- deep-sky label font

void Drawing::deepSkyLabelFont()
{
    // deepSkyLabel() tests the same setting before it reads DeepSkyLabelLimit, so the limit may
    // stay unset here.
    if (st.Deepsky_label_names != 1)
        return;
    layer(PaintLayer::DeepSkyLabelFont);
    setObjectFont();
    auto onPic = [this](const vur::ChartObject &o) { return onPicture(picX(o.X), picY(o.Y)); };
    // Picks the objects that compete for the label quota. It applies the same filter as
    // nonStarPass() and drops objects with Flags 0 in Messier-only mode, so that objects left out
    // of the chart do not use up labels.
    auto counted = [this](const vur::ChartObject &o) {
        if (LeftOutByDeepSkyFilter(o, f.deepSkyFilterActive, f.services.PassesDeepSkyFilter))
            return false;
        return !(st.Deepsky_messier_only == 1 && o.Flags == 0);
    };
    // Must run before nonStarPass(), where deepSkyLabel() compares magnitudes with this limit.
    state.DeepSkyLabelLimit = ComputeDeepSkyLabelLimit(f.objects, st.Max_labels_value, onPic, counted);
}

// ---------------------------------------------------------------- extended objects

void Drawing::extendedObjects()
{
    // The window is kept in the shared state because drawDeepSkyObject() tests object centres
    // against it later. It is therefore set even when the layer below is not drawn.
    auto &w = state.ExtendedObjectWindow;
    const float F = v.LargerField;
    float k = 0;
    // On a narrow field a large object can reach into the picture although its centre lies
    // outside, so the window grows as the field shrinks. With k = 4 and W = 1000 it runs from
    // -4000 to 4000 across; on wider fields it is just the picture, 0 to 1000.
    if (F <= piOver(180)) k = 4;
    else if (F <= piOver(90)) k = 3;
    else if (F <= piOver(9)) k = 2;
    if (k > 0) {
        w.MinX = -k * W;
        w.MaxX = k * W;
        w.MinY = -k * H;
        w.MaxY = k * H;
    } else {
        w.MinX = 0;
        w.MaxX = W;
        w.MinY = 0;
        w.MaxY = H;
    }
    if (F <= piOver(2) && st.Display_deepsky == 1 && st.Deepsky_extobj == 1) {
        layer(PaintLayer::ExtendedObjects);
        if (f.hooks.ExtendedObjects)
            f.hooks.ExtendedObjects(ctx, w.MinX, w.MaxX, w.MinY, w.MaxY);
    }
}

// ---------------------------------------------------------------- deep-sky symbols

double Drawing::northAngleAtCentre()
{
    // The angle depends only on the view, so it is worked out for the first ellipse that has a
    // position angle and reused for the rest of this drawing.
    if (northAngleDone)
        return northAngle;
    northAngleDone = true;
    // The chart centre itself (the inverse of the projection at the plane's origin, without
    // rotation or mirror) and a point 10' north of it, projected without rotation or mirror.
    vur::ChartPointRecord r;
    r.CentreRA = v.CentreRA;
    r.CentreDE = v.CentreDE;
    r.Field = v.LargerField;
    vur::ComputeObjectCoordinates(r);
    double X = 0, Y = 0;
    vur::Equa2XY(r.RightAscension, double(r.Declination) + 0.00290888, v.CentreRA, v.CentreDE, v.LargerField, 0, 0, X, Y);
    const double sx = picX(float(X)), sy = picY(float(Y));
    // Screen y grows downwards, so dy is taken the other way round to make up positive.
    const double dx = sx - v.ScreenCentreX, dy = v.ScreenCentreY - sy;
    double a;
    // Full-circle angle, counted counter-clockwise from the right, with the axes handled first to
    // avoid dividing by zero. North straight up gives dx = 0, dy > 0 and a quarter turn; dx = -1,
    // dy = 1 gives atan(1) plus a quarter turn, which is 135 degrees.
    if (dy == 0) a = dx >= 0 ? 0.0 : Pi;
    else if (dx == 0) a = dy > 0 ? 1.570796326795 : 4.7123889803850005;
    else if (dx > 0 && dy > 0) a = std::atan(dy / dx);
    else if (dx < 0 && dy > 0) a = std::atan(-dx / dy) + 1.570796326795;
    else if (dx < 0 && dy < 0) a = std::atan(dy / dx) + Pi;
    else a = std::atan(dx / -dy) + 4.7123889803850005;
    northAngle = a;
    return a;
}

// Measures a radius on the screen by projecting a second point north of the centre and taking its
// distance from (x, y). The caller must pass the screen position that belongs to ra and de,
// otherwise the distance means nothing.
float Drawing::projectedRadius(float x, float y, double ra, double de, int size)
{
    double X = 0, Y = 0;
    // The size is in tenths of an arcminute across the whole object; dividing by 10 and by 120
    // halves it and turns it into degrees. A size of 600 is 60', so the point lies 0.5 degrees
    // north.
    toPlane(ra, de + (double(size) / 10.0 / 120.0) * Pi / 180.0, X, Y);
    const float px = picX(float(X)), py = picY(float(Y));
    return std::hypot(px - x, py - y);
}

// Draws one object and returns the form chosen: 1 icon, 2 circle, 3 ellipse, 4 dot, 5 extended
// outline. deepSkyLabel() picks its leader value from this number. The form is returned even when
// the object falls outside the bounds and nothing is painted.
int Drawing::drawDeepSkyObject(float x, float y, double ra, double de, int kind, int s1, int s2, int pa, int level,
                               const QString &designation, QRgb background)
{
    // A kind outside the tables falls back to entry 21, which keeps the colour, line style and
    // icon look-ups below within range.
    const int k = (kind >= 0 && kind < KindCount) ? kind : 21;
    const QRgb kc = kindColours()[std::size_t(k)];
    const auto &bounds = state.ExtendedObjectWindow;
    const bool inBounds = x >= bounds.MinX && x <= bounds.MaxX && y >= bounds.MinY && y <= bounds.MaxY;
    const bool labelsOn = state.LabelsActive == -1;

    auto centreCross = [&]() {
        s.setDrawStyle(DrawStyle::Solid);
        s.line(x - 4 * tx, y, x + 4 * tx, y, kc);
        s.line(x, y - 4 * ty, x, y + 4 * ty, kc);
    };
    // Also the fallback for circles and ellipses that come out too small. It returns 1 even if no
    // pixel is set, so the caller's label is handled as for an icon.
    auto icon = [&]() -> int {
        if (level < 0 || level > 2)
            return 1;
        const QImage &img = painter.deepSkyIcon(k, level);
        // Half the image in whole pixels, turned into drawing units by tx and ty. The test below
        // looks at the top left corner only: an icon whose corner is off the picture is left out
        // whole, while one running over the right or bottom edge is clipped pixel by pixel.
        const float hw = float(img.width() / 2) * tx, hh = float(img.height() / 2) * ty;
        const float lx = x - hw, ly = y - hh;
        if (!onPicture(lx, ly))
            return 1;
        const int x0 = nearestX(lx), y0 = nearestY(ly);
        for (int j = 0; j < img.height(); ++j) {
            const int py = y0 + j;
            if (py < 0 || py >= s.pixelHeight())
                continue;
            const auto *src = reinterpret_cast<const QRgb *>(img.constScanLine(j));
            std::uint32_t *dst = s.row(py);
            for (int i = 0; i < img.width(); ++i) {
                const int px = x0 + i;
                // Pixels are copied or skipped, without blending: alpha 128 and above is written
                // fully opaque, 127 and below leaves the background.
                if (px >= 0 && px < s.pixelWidth() && qAlpha(src[i]) > 127)
                    dst[px] = src[i] | 0xFF000000u;
            }
        }
        // Reports the occupied spot to the label placer in pixels, with a smaller extent for the
        // smaller detail icons.
        if (labelsOn) {
            const int h = level == 0 ? 6 : (level == 1 ? 5 : 4);
            labels.mark(nearestX(x), nearestY(y), h, h);
        }
        return 1;
    };

    // Form: dot on a very wide field, then the outline of an extended object, then by the sizes.
    if (level >= 3) {
        if (onPicture(x, y)) {
            const DiscShape &d = painter.discs().shape(tx, tx, ty);
            StarDiscWriter::writeSolid(s, nearestX(x), nearestY(y), d, kc);
            if (labelsOn)
                labels.mark(nearestX(x), nearestY(y), 1, 1);
        }
        return 4;
    }
    // Objects with a stored outline are taken before the size tests, so their sizes play no part
    // in the form.
    if (st.Deepsky_database == 11 && st.Deepsky_extobj == 1 && f.services.IsExtendedObjectName
        && f.services.IsExtendedObjectName(designation)) {
        if (inBounds) {
            if (f.services.ProjectExtendedObject)
                f.services.ProjectExtendedObject(ctx, designation, extendedOutlineColours()[std::size_t(k)],
                                                 extendedFillColours()[std::size_t(k)], background, designation, false);
            centreCross();
        }
        return 5;
    }
    if (s1 <= 0 && s2 <= 0)
        return icon();
    // An ellipse needs two positive, different sizes. Sizes 50 and 0, 0 and 50, or 50 and 50 all
    // become a circle of size 50.
    const bool isEllipse = s1 > 0 && s2 > 0 && s1 != s2;
    if (!isEllipse) {
        if (!inBounds)
            return 2;
        const float R = projectedRadius(x, y, ra, de, s1 > 0 ? s1 : s2);
        // A radius under five pixels is too small for outline and hatching, so the icon takes over
        // and the form becomes 1.
        if (5 * tx > R)
            return icon();
        constexpr QRgb darkGrey = qRgb(64, 64, 64);
        s.setDrawStyle(DrawStyle::Solid);
        s.setFillStyle(FillStyle::Transparent);
        // The solid grey circle is the border that stops the flood fill. The outline in the kind's
        // colour comes only afterwards, because it may be dotted and the fill would run out
        // through the gaps.
        s.circle(x, y, R, darkGrey);
        s.setFillStyle(FillStyle::DownwardDiagonal);
        s.setFillColour(darkGrey);
        s.floodFillBorder(nearestX(x), nearestY(y), darkGrey);
        s.setDrawStyle(kindLineStyles()[std::size_t(k)] == 2 ? DrawStyle::Dot : DrawStyle::Solid);
        s.setFillStyle(FillStyle::Transparent);
        s.circle(x, y, R, kc);
        centreCross();
        return 2;
    }
    if (!inBounds)
        return 3;
    const float a = projectedRadius(x, y, ra, de, s1);
    // Each half-axis is checked against five pixels, so a long but very thin ellipse also ends up
    // as an icon.
    if (5 * tx > a)
        return icon();
    const float b = projectedRadius(x, y, ra, de, s2);
    if (5 * ty > b)
        return icon();
    double phi = 0;
    QRgb hatch = qRgb(192, 192, 192);
    // A negative position angle means none is known: the ellipse then lies at angle 0 with a
    // lighter hatch, and neither rotation nor mirroring is applied.
    if (pa >= 0) {
        hatch = qRgb(64, 64, 64);
        // The north angle was found without rotation or mirror, so both are brought in here,
        // rotation first. With north up (90 degrees), position angle 30 and no rotation, phi is
        // 120 degrees.
        phi = northAngleAtCentre() + double(pa) * Pi / 180.0 + double(v.Rotation);
        // Bit 1 flips the angle's sign and bit 2 reflects it about the vertical. With both set,
        // 120 becomes -120 and then 300 degrees, which is a half turn.
        if (v.MirrorBits == 1 || v.MirrorBits == 3) phi = -phi;
        if (v.MirrorBits == 2 || v.MirrorBits == 3) phi = Pi - phi;
        while (phi >= TwoPi) phi -= TwoPi;
        while (phi < 0) phi += TwoPi;
    }
    s.setDrawStyle(DrawStyle::Solid);
    DrawRotatedEllipse(s, x, y, a, b, -phi, kc);
    s.setFillStyle(FillStyle::DownwardDiagonal);
    s.setFillColour(hatch);
    // The fill starts at the centre and stops at the outline's colour. The cross has that same
    // colour and passes through the centre, so it has to be drawn after the fill.
    s.floodFillBorder(nearestX(x), nearestY(y), kc);
    centreCross();
    return 3;
}

// ---------------------------------------------------------------- tags and labels

void Drawing::tags(const vur::ChartObject &o, float x, float y)
{
    const int cat = o.Catalogue;
    // The positions are only collected here. Beyond the list's capacity they are counted instead
    // of stored.
    if (st.Tag_messier == 1 && (cat == 6 || cat == 11 || cat == 5) && o.Flags != 0) {
        if (int(state.MessierTagList.size()) < PainterState::MessierTagCapacity)
            state.MessierTagList.emplace_back(x, y);
        else
            ++state.DroppedMessierTags;
    }
    if (st.Tag_user_objects == 1 && cat == 14)
        paintSymbolCentred(5, x, y, RasterOp::Or);
    // Only objects of these catalogues are looked up among the user's images and observations.
    const bool filed = cat == 14 || cat == 6 || cat == 11 || cat == 21 || cat == 34 || cat == 24 || cat == 25;
    if (!filed || !f.services.FindUserImage)
        return;
    const QString name = designationText(o);
    const QString alias = ((cat == 6 || cat == 11) && o.Flags > 0) ? QStringLiteral("M") + QString::number(o.Flags) : QString();
    // Tries the designation first and then the Messier alias, so an entry filed under "M31" is
    // found for an object with another designation. 1 asks for images, 2 for observations.
    auto found = [&](int which) {
        return f.services.FindUserImage(name, which) || (!alias.isEmpty() && f.services.FindUserImage(alias, which));
    };
    if (st.Tag_user_images == 1 && found(1))
        paintSymbolCentred(3, x, y, RasterOp::Or);
    if (st.Tag_user_observations == 1 && found(2))
        paintSymbolCentred(4, x, y, RasterOp::Or);
}

// Builds one label and queues it; the text is not painted here. It needs DeepSkyLabelLimit from
// deepSkyLabelFont() and the form from drawDeepSkyObject().
void Drawing::deepSkyLabel(const vur::ChartObject &o, float x, float y, int form)
{
    if (st.Deepsky_label_names != 1)
        return;
    const float limit = state.DeepSkyLabelLimit;
    // A limit of 30 or more labels everything, including objects without a magnitude, which carry
    // -1000 or less. With a limit of 9.5, magnitude 9.5 is labelled, while 9.6 and unknown are
    // not.
    if (!(limit >= 30.0f || (o.Magnitude > -1000.0f && o.Magnitude <= limit)))
        return;
    // Bit mask: 1 designation, 2 magnitude, 4 distance, 8 common name; 0 acts like 1. The default
    // 9 gives the designation followed by the common name in brackets.
    const int T = st.Deepsky_label_types;
    QString base;
    double distance = -1;
    // Also called for the distance bit alone, because the distance comes back from the same call.
    // The text itself is then left out.
    if (T == 0 || (T & 1) || (T & 4))
        base = objectLabelText(o, distance);
    QString label;
    if (T == 0 || (T & 1))
        label = base;
    if (T & 8) {
        const QString d = designationText(o);
        QString common;
        if (f.services.GetDeepSkyName) {
            // Catalogue 5 uses short designations, while the name service is asked with the long
            // form: "N224" becomes "NGC 224" and "I434" becomes "IC 434". Other spellings in this
            // catalogue get no common name.
            if (o.Catalogue == 5) {
                if (d.size() >= 2 && d[1].isDigit() && d[0] == QLatin1Char('N'))
                    common = f.services.GetDeepSkyName(QStringLiteral("NGC ") + d.mid(1));
                else if (d.size() >= 2 && d[1].isDigit() && d[0] == QLatin1Char('I'))
                    common = f.services.GetDeepSkyName(QStringLiteral("IC ") + d.mid(1));
            } else {
                common = f.services.GetDeepSkyName(d);
            }
        }
        if (!common.isEmpty())
            label = label.isEmpty() ? common : label + QStringLiteral(" (") + common + QLatin1Char(')');
    }
    auto sep = [&]() {
        if (!label.isEmpty())
            label += QStringLiteral(" / ");
    };
    if (T & 2) {
        if (o.Magnitude > -1000.0f) {
            sep();
            label += localeNumber(double(o.Magnitude), 7);
        } else if (st.Deepsky_label_mag_xx == 1) {
            sep();
            label += QStringLiteral("x.x");
        }
    }
    if ((T & 4) && distance > 0) {
        sep();
        // The distance is in light years and is scaled by size: 2500000 prints as 2.5 with the
        // mega unit, 2500 as 2.5 with the kilo unit.
        if (distance >= 1000000.0) label += localeNumber(distance / 1000000.0, 15) + f.textMegaLightYears;
        else if (distance >= 1000.0) label += localeNumber(distance / 1000.0, 15) + f.textKiloLightYears;
        else label += localeNumber(distance, 15) + f.textLightYears;
    }
    // Circles, ellipses and extended outlines get leader value 0; icons and dots get -1.
    const std::int16_t leader = (form == 2 || form == 3 || form == 5) ? 0 : -1;
    labels.queue(x, y, tx, ty, 10, -6, label, col[34], leader);
}

// ---------------------------------------------------------------- the non-star pass

void Drawing::nonStarPass()
{
    layer(PaintLayer::NonStarPass);
    // Runs before the loop because tags() asks FindUserImage for object after object.
    if (f.services.ScanUserImageFolders)
        f.services.ScanUserImageFolders();
    state.MessierTagList.clear();
    const QImage &radiant = symbol(6);
    const float w6 = float(radiant.width()) * tx, h6 = float(radiant.height()) * ty;
    for (const vur::ChartObject &o : f.objects) {
        // Kind 0 marks stars, which stars() draws in its own pass over the same list.
        if (o.Kind == 0)
            continue;
        const float x = picX(o.X), y = picY(o.Y);
        if (o.Kind == 24) {
            paintSymbolCentred(f.dynamicCatalogues[3].Highlight == -1 ? 7 : 6, x, y, RasterOp::Or);
            if (st.Dc_filter_ms_class == 1 && o.Flags != 0) {
                QRgb c = qRgb(0, 255, 0);
                if (o.Flags == 1) c = qRgb(255, 0, 0);
                else if (o.Flags == 2) c = qRgb(255, 128, 0);
                else if (o.Flags == 3) c = qRgb(255, 255, 0);
                // The symbol is centred on (x, y), so this point is its upper right corner. The
                // coloured box is centred there, with a black box of half the side inside it.
                const float cx = x + w6 / 2.0f, cy = y - h6 / 2.0f;
                s.setForeColour(c);
                s.setDrawStyle(DrawStyle::Solid);
                s.filledBox(cx - 30, cy - 30, cx + 30, cy + 30, c);
                s.filledBox(cx - 15, cy - 15, cx + 15, cy + 15, qRgb(0, 0, 0));
            }
            continue;
        }
        // User frames are handled before the deep-sky filter and are not subject to it.
        if (o.Kind == 25) {
            if (f.hooks.UserFrame)
                f.hooks.UserFrame(ctx, o, x, y);
            if (st.Tag_user_objects == 1 && o.Catalogue == 14)
                paintSymbolCentred(5, x, y, RasterOp::Or);
            continue;
        }
        if (LeftOutByDeepSkyFilter(o, f.deepSkyFilterActive, f.services.PassesDeepSkyFilter))
            continue;
        const QString designation = designationText(o);
        // In Messier-only mode an object may go undrawn and still receive its tags below; only the
        // symbol and the label depend on this flag.
        const bool drawn = DeepSkySymbolDrawn(o, st.Deepsky_messier_only == 1);
        int form = 0;
        if (drawn)
            form = drawDeepSkyObject(x, y, double(float(o.RightAscension)), double(float(o.Declination)), o.Kind,
                                     o.Attribute1, o.Attribute2, o.Attribute3, state.ChartDetailLevel, designation,
                                     state.ChartBackgroundColour);
        tags(o, x, y);
        if (drawn)
            deepSkyLabel(o, x, y, form);
    }
}

// ---------------------------------------------------------------- stars

void Drawing::stars()
{
    layer(PaintLayer::Stars);
    s.setFillStyle(FillStyle::Solid);
    s.setDrawStyle(DrawStyle::Solid);
    const bool starLabels = st.Stars_label_names == 1;
    if (starLabels) {
        setObjectFont();
        // Counts only stars on the picture, so the label quota is not spent on stars outside it.
        state.StarLabelLimit = ComputeStarLabelLimit(f.objects, st.Max_labels_value, [this](const vur::ChartObject &o) {
            return onPicture(picX(o.X), picY(o.Y));
        });
    }
    const bool highContrast = st.High_contrast_stars == 1;
    // Synthetic stars need both hooks and permission for this chart. High contrast rules them out,
    // since the hook receives a colour class and not a colour.
    const bool synthetic = !highContrast && f.hooks.SyntheticImagesAllowed && f.hooks.SyntheticStar
        && f.hooks.SyntheticImagesAllowed(ctx);
    const QRgb c12 = col[12], c13 = col[13];
    const QRgb hc = rgbFromWin(std::uint32_t(st.Color_high_contrast_stars));
    const auto &sizes = starDiscSizes();
    const auto &starCol = starColours();
    const bool labelsOn = state.LabelsActive == -1;
    const bool fallback = f.starCatalogueFallback == -1;
    const std::int16_t shift = state.StarSizeShift;
    StarDiscWriter &discs = painter.discs();
    // One shape per size class, looked up once before the loop. The pointers are used until the
    // loop ends while shape() is called again for other radii, so earlier references must remain
    // valid. Entry 0 stays null, which is why cls is held to 1 or more.
    const DiscShape *shapes[26] = {};
    for (int c = 1; c <= 25; ++c)
        shapes[c] = &discs.shape(sizes[std::size_t(c)], tx, ty);
    const float invTx = 1.0f / tx, invTy = 1.0f / ty;
    const int pw = s.pixelWidth(), ph = s.pixelHeight();
    (void)pw;
    (void)ph;

    // Declared outside the loop on purpose of the default case below, which leaves both values as
    // the previous star set them.
    QRgb fill = c12;
    int colourClass = 5;
    for (const vur::ChartObject &o : f.objects) {
        if (o.Kind != 0)
            continue;
        const float x = o.X * v.Scale + v.ScreenCentreX;
        const float y = v.ScreenCentreY - o.Y * v.Scale;
        // Written as a negated range test, so a coordinate that is not a number is skipped too.
        if (!(x >= 0 && x <= W && y >= 0 && y <= H))
            continue;
        const int cat = o.Catalogue;
        // Size class from the star's own class, the chart's shift and a boost for the two dynamic
        // catalogues. For catalogue 25, 20 with shift 0 gives 28, which is clamped to 25, the last
        // entry of the tables.
        int cls = int(o.Attribute1) + shift + (cat == 24 ? 2 : (cat == 25 ? 8 : 0));
        cls = std::clamp(cls, 1, 25);
        if (cat == 31 && o.Magnitude < 11.0f && cls < 13)
            cls = 13;
        const float r = sizes[std::size_t(cls)];
        // Unlike the fill, the outline starts again at black for each star.
        QRgb outline = qRgb(0, 0, 0);

        const int cv = o.Attribute2;
        // Attribute2 is used as an index into the colour table only from 0 to 10; other values
        // take the default colour and class 5.
        auto indexed = [&]() {
            if (cv >= 0 && cv <= 10) {
                fill = starCol[std::size_t(cv)];
                colourClass = cv;
            } else {
                fill = c12;
                colourClass = 5;
            }
        };
        auto byDefault = [&]() {
            fill = c12;
            colourClass = 5;
        };
        auto saoRule = [&]() {
            if (st.Colored_SAO_stars == 1) indexed();
            else byDefault();
        };
        auto set = [&](QRgb c, int k) {
            fill = c;
            colourClass = k;
        };
        const std::uint8_t fl = o.Flags;
        switch (cat) {
        case 1: saoRule(); break;
        case 2:
            // When the fallback catalogue is in use, the flags of the listed catalogue are not
            // consulted and the SAO rule decides the colour.
            if (fallback) saoRule();
            else if (cv == 1) set(c13, 5);
            else byDefault();
            break;
        case 3: case 12: case 27: case 32: case 33: case 36:
            if (fallback) saoRule();
            else byDefault();
            break;
        case 4:
            if (fallback) saoRule();
            else if (fl == 1) set(qRgb(0, 0, 255), 2);
            else if (fl == 2) set(qRgb(192, 192, 192), 3);
            else if (fl == 3) set(qRgb(255, 0, 0), 8);
            else if (fl == 4) set(qRgb(255, 128, 0), 6);
            else byDefault();
            break;
        case 14: {
            indexed();
            if (st.Tag_user_objects == 1)
                paintSymbolCentred(5, x, y, RasterOp::Or);
            break;
        }
        case 15:
            if (fallback) saoRule();
            else {
                byDefault();
                if (o.Attribute3 < 0)
                    outline = qRgb(255, 0, 0);
            }
            break;
        case 16:
            // Several bits can be set at once, so the order is the priority: flags 3 contains bits
            // 1 and 2 and gives blue, not red.
            if (fallback) saoRule();
            else if (fl & 2) set(qRgb(0, 0, 255), 2);
            else if (fl & 4) set(qRgb(255, 255, 255), 6);
            else if (fl & 1) set(qRgb(255, 0, 0), 8);
            else byDefault();
            break;
        case 17:
            if (st.Staradv_hipparcoscolor == 1 && cv > 0) indexed();
            else byDefault();
            break;
        case 18:
            if (fallback) saoRule();
            else if (fl & 1) set(qRgb(255, 255, 255), 6);
            else byDefault();
            break;
        case 19: case 20: byDefault(); break;
        case 22: case 28:
            if (fallback) saoRule();
            else if (fl & 1) { byDefault(); outline = qRgb(0, 0, 255); }
            else if (fl & 2) { byDefault(); outline = qRgb(255, 0, 0); }
            else if (fl & 4) set(qRgb(255, 255, 255), 6);
            else byDefault();
            break;
        case 23:
            if (st.Staradv_wdscolor == 1 && cv > 0) indexed();
            else byDefault();
            break;
        case 31:
            if (st.Staradv_gliesecolor == 1 && cv > 0) indexed();
            else byDefault();
            break;
        case 24:
        case 25: {
            const int e = cat == 24 ? 1 : 2;
            const DynamicCatalogueState &dc = f.dynamicCatalogues[std::size_t(e)];
            // The highlight is a larger disc painted first, so that the star's own disc lands on
            // top of it. Its radius is twice the star's, capped at 150 units.
            if (dc.Highlight == -1) {
                s.setDrawStyle(DrawStyle::Solid);
                QRgb hf;
                if (cat == 24) hf = (fl == 1 && dc.IgnoreMagFilter == -1) ? qRgb(72, 72, 72) : qRgb(192, 192, 192);
                else hf = (fl == 1 && dc.IgnoreMagFilter == -1) ? qRgb(0, 0, 128) : qRgb(0, 0, 255);
                const float hr = std::min(2.0f * r, 150.0f);
                StarDiscWriter::write(s, nearestX(x), nearestY(y), discs.shape(hr, tx, ty), hf, qRgb(192, 192, 192));
            }
            if (st.Tag_dynamiccatalogue_objects == 1) {
                const QString text = cat == 24 ? QString::number(o.Attribute3) : QLocale().toString(o.ThirdValue, 'f', 2);
                setObjectFont();
                const float w = s.textWidth(text), h = s.textHeight();
                // The text box sits up and to the left of the star; the line further down joins
                // its lower right corner to the star.
                const float x0 = x - 15 * tx - w, y0 = y - 5 * ty - h;
                const QRgb fore = cat == 24 ? qRgb(0, 160, 0) : qRgb(0, 192, 192);
                s.setForeColour(fore);
                s.setDrawStyle(DrawStyle::Solid);
                s.filledBox(x0 - 3 * tx, y0, x0 + w + 3 * tx, y0 + h, cat == 24 ? qRgb(0, 64, 0) : qRgb(64, 64, 64));
                s.setCurrentPosition(x0, y0);
                s.print(text);
                s.line(x0 + w + 3 * tx, y0 + h, x, y, fore);
            }
            if (cat == 24) {
                if (cv == 1) set(qRgb(255, 0, 0), 8);
                else if (cv == 2) set(qRgb(255, 255, 0), 5);
                else set(qRgb(0, 255, 0), 2);
            } else {
                const std::int32_t d = o.Number;
                // The bounds are inclusive: 5 is red, 6 to 15 yellow, 16 to 25 white, and above
                // that green.
                if (d <= 5) set(qRgb(255, 0, 0), 8);
                else if (d <= 15) set(qRgb(255, 255, 0), 5);
                else if (d <= 25) set(qRgb(255, 255, 255), 3);
                else set(qRgb(0, 255, 0), 2);
            }
            break;
        }
        default:
            break; // an unlisted code keeps the previous star's colour
        }
        const QRgb discFill = highContrast ? hc : fill;
        const int cx = nearestInt(double(x) * double(invTx)), cy = nearestInt(double(y) * double(invTy));
        if (labelsOn)
            labels.mark(cx, cy, nearestInt(double(r) * double(invTx)), nearestInt(double(r) * double(invTy)));
        if (synthetic) {
            f.hooks.SyntheticStar(ctx, x, y, cls, colourClass);
        } else {
            StarDiscWriter::write(s, cx, cy, *shapes[cls], discFill, outline);
            // A black disc of half the radius on top turns larger stars of this catalogue into
            // rings. Smaller classes leave too little room and stay plain.
            if (cat == 19 && cls > 15) {
                StarDiscWriter::write(s, cx, cy, discs.shape(r / 2.0f, tx, ty), qRgb(0, 0, 0), outline);
            } else if (st.Staradv_multstarsym == 1 && cat == 23 && cls > 15) {
                s.setDrawStyle(DrawStyle::Solid);
                s.line(x - r - 2 * tx, y, x + r + 3 * tx, y, discFill);
            }
        }
        // A limit of 1 labels all stars on the picture. Otherwise the magnitude must be known and
        // the raw Attribute1 must reach the limit; the shifted and clamped cls is not used.
        if (starLabels && (state.StarLabelLimit == 1 || (o.Magnitude > -1000.0f && o.Attribute1 >= state.StarLabelLimit))) {
            const int T = st.Stars_label_type;
            double distance = -1;
            QString name;
            if (T == 0 || (T & 1) || (T & 4))
                name = objectLabelText(o, distance);
            QString text;
            if (T == 0 || (T & 1))
                text = name;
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
                text += localeNumber(distance, 15) + f.textLightYears;
            }
            // The horizontal offset grows with the disc so the text clears it: radius 60 at 15
            // units per pixel is 4 pixels, plus 3 makes 7.
            labels.queue(x, y, tx, ty, std::int16_t(nearestInt(double(r) / double(tx)) + 3), -5, text, col[33], 0);
        }
    }
    // Leaves the surface with the last star's colour, or the default if none was drawn, and with a
    // transparent fill so later shapes are not filled in.
    s.setFillColour(highContrast ? hc : fill);
    s.setFillStyle(FillStyle::Transparent);
}

} // namespace qor::chart::detail
