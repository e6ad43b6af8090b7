// The late layers of the chart: moving bodies and the label flush, grid labels and
// cardinal points, constellation names, overlay marks, landmark, field mask, the view
// indicator, the corner legends and the end of the drawing.
#include "chart/painter/painterdrawing.h"
#include "chart/painter/shownobjects.h"
#include "vur/vur.h"

#include <QLocale>

#include <cmath>

namespace qor::chart::detail {

const QImage &Drawing::symbol(int i)
{
    // A picture of the frame wins if it is there. A null one, or an index outside 0 to 7, leads to
    // the painter's own set, with the index clamped: 9 gives picture 7.
    if (i >= 0 && i < 8 && !f.symbols[std::size_t(i)].isNull())
        return f.symbols[std::size_t(i)];
    return painter.builtInSymbols()[std::size_t(std::clamp(i, 0, 7))];
}

void Drawing::paintSymbolCentred(int i, float x, float y, RasterOp op)
{
    const QImage &img = symbol(i);
    // Image sizes are pixels and positions twips: a 16 pixel wide image at 15 twips per pixel is
    // 240 twips wide, so its left edge lies 120 twips left of x.
    const float w = float(img.width()) * tx, h = float(img.height()) * ty;
    s.paintImage(img, x - w / 2.0f, y - h / 2.0f, op);
}

// ---------------------------------------------------------------- moving bodies, label flush

void Drawing::movingBodiesAndFlush()
{
    // The layer is begun even if no hook is installed; the test is needed because calling an empty
    // std::function throws.
    auto call = [&](PaintLayer id, const std::function<void(LayerContext &)> &hook) {
        layer(id);
        if (hook)
            hook(ctx);
    };
    if (st.Solsys_paths == 1 || st.Solsys_ac == 1)
        call(PaintLayer::AsteroidsAndComets, f.hooks.AsteroidsAndComets);
    if (st.Display_artificial_satellites == 1)
        call(PaintLayer::Satellites, f.hooks.Satellites);
    if (st.Solsys_paths == 1)
        call(PaintLayer::Trajectories, f.hooks.Trajectories);
    if (st.Solsys_display == 1 && st.Solsys_analemma_sun == 1)
        call(PaintLayer::SunAnalemma, f.hooks.SunAnalemma);
    // The queued labels are drawn after the hooks above, so they lie on top of what those drew.
    // Integer flags of the state and the frame count as set at -1, whereas the settings use 1.
    if (state.LabelsActive == -1) {
        layer(PaintLayer::LabelFlush);
        labels.drawQueued(s);
    }
    // Hooks and labels may have changed the fill and line settings, so a known state is put back
    // for what is drawn next.
    s.setFillColour(col[9]);
    s.setFillStyle(FillStyle::Solid);
    s.setDrawStyle(DrawStyle::Solid);
}

// ---------------------------------------------------------------- grid labels, cardinal points

void Drawing::gridLabelsAndCardinals()
{
    if (st.Grid_displayed != 0 && !state.GridLabelList.empty()) {
        layer(PaintLayer::GridLabels);
        s.setFont(st.Font_grid_name, st.Font_grid_size, st.Font_grid_bold == 1, st.Font_grid_italic == 1);
        for (const GridLabel &g : state.GridLabelList) {
            const float w = s.textWidth(g.text), h = s.textHeight();
            const float x = float(g.x), y = float(g.y);
            // The box is filled with the fill settings in force, which are not set in this block;
            // movingBodiesAndFlush() ends by setting col[9] and solid. It starts 25 twips left of
            // the text and ends 25 twips short of the line height.
            s.box(x - 25, y, x + w, y + h - 25, col[8]);
            s.setCurrentPosition(x, y);
            s.setForeColour(g.kind == -1 ? col[11] : col[10]);
            s.print(g.text);
        }
    }
    layer(PaintLayer::CardinalPoints);
    s.setFillColour(col[9]);
    s.setFillStyle(FillStyle::Solid);
    s.setDrawStyle(DrawStyle::Solid);
    s.setFont(st.Font_cardinal_name, st.Font_cardinal_size, st.Font_cardinal_bold == 1, st.Font_cardinal_italic == 1);
    s.setForeColour(col[23]);
    for (int i = 0; i < 8; ++i) {
        const double cx = state.CardinalX[std::size_t(i)];
        // A value of -1000 or less marks a cardinal point without a place on the chart; written
        // this way, the test skips NaN too.
        if (!(cx > -1000.0))
            continue;
        const QString &name = f.compassNames[std::size_t(i)];
        const float w = s.textWidth(name), h = s.textHeight();
        const float x = float(cx), y = float(state.CardinalY[std::size_t(i)]);
        s.box(x - 50, y, x + w + 25, y + h - 25, col[23]);
        s.setForeColour(col[23]);
        s.setCurrentPosition(x, y);
        s.print(name);
    }
}

// ---------------------------------------------------------------- constellation names

void Drawing::constellationNames()
{
    if (st.Constellation_names_displayed != 1)
        return;
    layer(PaintLayer::ConstellationNames);
    // The limit is 0.8727 radians, or 50 degrees: fields up to that size take the second font,
    // wider ones the first.
    if (float(15.70796326795 / 18.0) >= v.LargerField)
        s.setFont(st.Font_const2_name, st.Font_const2_size, st.Font_const2_bold == 1, st.Font_const2_italic == 1);
    else
        s.setFont(st.Font_const1_name, st.Font_const1_size, st.Font_const1_bold == 1, st.Font_const1_italic == 1);
    s.setForeColour(col[5]);
    const float left = v.ScreenCentreX - v.RadiusX, right = v.ScreenCentreX + v.RadiusX;
    const float top = v.ScreenCentreY - v.RadiusY, bottom = v.ScreenCentreY + v.RadiusY;
    for (std::size_t k = 0; k < 88; ++k) {
        const float x = v.Scale * f.constellationNameX[k] + v.ScreenCentreX;
        const float y = v.ScreenCentreY - v.Scale * f.constellationNameY[k];
        // Only the anchor, the top-left corner of the name, is tested, so a name near the right or
        // bottom edge can run beyond the field.
        if (x < left || x > right || y < top || y > bottom)
            continue;
        s.setForeColour(col[5]);
        s.setCurrentPosition(x, y);
        s.print(f.constellationNames[k]);
    }
}

// ---------------------------------------------------------------- overlays

void Drawing::overlays()
{
    if (!state.MessierTagList.empty()) {
        layer(PaintLayer::MessierTags);
        for (const QPointF &p : state.MessierTagList)
            paintSymbolCentred(2, float(p.x()), float(p.y()), RasterOp::Or);
    }
    // Font and styles are set before the hook runs, so it can draw with them at once.
    if (f.referenceStarCount >= 1) {
        layer(PaintLayer::ReferencePoints);
        s.setFont(st.Font_objects_name, st.Font_objects_size, false, false);
        s.setDrawStyle(DrawStyle::Solid);
        s.setFillStyle(FillStyle::Transparent);
        if (f.hooks.ReferencePoints)
            f.hooks.ReferencePoints(ctx);
    }
    // Tracks need a refreshed, non-empty observation list, and they appear only when Map_field is
    // 0.
    if (st.Map_field == 0 && f.observationListRefreshed == -1 && f.observationListCount >= 1 && st.Scheduler_plot_path == 1) {
        layer(PaintLayer::ObservationTracks);
        if (f.hooks.ObservationTracks)
            f.hooks.ObservationTracks(ctx);
    }
    if (st.Prepoint_set == 1) {
        layer(PaintLayer::PrepointTrack);
        if (f.hooks.PrepointTrack)
            f.hooks.PrepointTrack(ctx);
    }
}

// ---------------------------------------------------------------- landmark, mask, frame

float Drawing::frameHalfHeight() const
{
    return FrameHalfHeight(v, st.FullFieldVisible == 1);
}

void Drawing::landmarkMaskFrame()
{
    // Coordinates of -1000 or less mean that no target is set.
    if (st.Target_ra > -1000.0 && st.Target_de > -1000.0) {
        double X = 0, Y = 0;
        toPlane(st.Target_ra, st.Target_de, X, Y);
        // The plane limits are checked before the position is turned into twips. A NaN gets
        // through this test but is stopped by onPicture().
        if (!(std::fabs(float(X)) > v.AspectX || std::fabs(float(Y)) > v.AspectY)) {
            const float x = v.Scale * float(X) + v.ScreenCentreX, y = v.ScreenCentreY - v.Scale * float(Y);
            if (onPicture(x, y)) {
                layer(PaintLayer::LandmarkCross);
                // The four arms run from 6 to 18 pixels off the position, 90 to 270 twips at 15
                // per pixel, which leaves the target itself uncovered. Both directions use tx, so
                // the arms are equally long.
                const float a = 6 * tx, b = 18 * tx;
                s.line(x, y - a, x, y - b, col[43]);
                s.line(x, y + a, x, y + b, col[43]);
                s.line(x - a, y, x - b, y, col[43]);
                s.line(x + a, y, x + b, y, col[43]);
            }
        }
    }
    layer(PaintLayer::FieldMask);
    s.setDrawStyle(DrawStyle::Solid);
    const QRgb black = qRgb(0, 0, 0);
    const float cx = v.ScreenCentreX, cy = v.ScreenCentreY;
    // Mask and border share this half height, so the border runs exactly along the edge of the
    // black bands.
    const float ry = frameHalfHeight();
    if (v.PictureAspect > 1.0f && st.FullFieldVisible != 1) {
        s.filledBox(0, 0, W, cy - ry, black);
        s.filledBox(cx + v.RadiusX, 0, W, H, black);
        s.filledBox(0, cy + ry, W, H, black);
        s.filledBox(0, 0, cx - v.RadiusX, H, black);
    } else {
        // Here a band is painted only if the field's edge lies inside the picture: with W 9000, cx
        // 4500 and RadiusX 4500 there are no side bands.
        if (cy - ry > 0) s.filledBox(0, 0, W, cy - ry, black);
        if (cx + v.RadiusX < W) s.filledBox(cx + v.RadiusX, 0, W, H, black);
        if (cy + ry < H) s.filledBox(0, cy + ry, W, H, black);
        if (cx - v.RadiusX > 0) s.filledBox(0, 0, cx - v.RadiusX, H, black);
    }
    // The border follows the mask, because the bands would otherwise cover the outer half of its
    // line.
    if (st.Field_border == 1) {
        layer(PaintLayer::FieldBorder);
        s.setFillStyle(FillStyle::Transparent);
        s.setDrawStyle(DrawStyle::Solid);
        s.box(cx - v.RadiusX, cy + ry, cx + v.RadiusX, cy - ry, col[7]);
    }
}

// ---------------------------------------------------------------- view-type indicator

void Drawing::viewIndicator()
{
    if (st.Display_map_type == 0)
        return;
    layer(PaintLayer::ViewIndicator);
    if (st.Map_field == 0) {
        // Az is in radians. Rounding can reach 360, as 359.6 degrees does, which is shown as 0.
        // With the south origin, 270 becomes 450 and then 90.
        int a = int(std::nearbyint(st.Az * 180.0 / 3.141592653589793));
        if (a >= 360) a = 0;
        if (st.South_origin_az == 1) {
            a += 180;
            if (a >= 360) a -= 360;
        }
        const QString text = QString::number(a) + QChar(0x00B0);
        s.setFillColour(qRgb(192, 192, 192));
        s.setFillStyle(FillStyle::Solid);
        s.setDrawStyle(DrawStyle::Solid);
        s.setFont(st.Font_azimut_name, st.Font_azimut_size, st.Font_azimut_bold == 1, st.Font_azimut_italic == 1);
        s.setForeColour(qRgb(0, 0, 0));
        const float th = s.textHeight();
        s.filledBox(3 * tx, 2 * ty, 32 * tx, 1 * ty + th, qRgb(192, 192, 192));
        const float tw = s.textWidth(text);
        // Centres the number 18 pixels from the left edge; its width can only be measured once the
        // font is set.
        s.setCurrentPosition(18 * tx - tw / 2.0f, 2 * ty);
        s.print(text);
        // Xor combines the symbol with the pixels already there, so it has to come after the grey
        // box and the number.
        s.paintImage(symbol(0), 30, 15, RasterOp::Xor);
        if (f.hooks.ViewTypeLabels)
            f.hooks.ViewTypeLabels(true, st.Map_type_toggle == 1);
        return;
    }
    // Field projection: a compass whose strokes point to north and east.
    const double d = double(v.CentreDE) + double(v.FieldWidth) / 10.0;
    // North is found by projecting a second point, a tenth of the field width north of the centre:
    // a centre at 0.5 radians with a field of 0.1 is tested at 0.51.
    double testDe = d;
    bool pole = false;
    // No declination lies beyond the pole, so the test point is held just short of it. If the
    // centre is already that close, no point further north is left and the strokes are omitted.
    if (!(1.5707964f > float(d))) {
        testDe = 1.570791326795;
        if (float(1.570791326795) <= v.CentreDE)
            pole = true;
    }
    // The orientation of the plane itself: projected without refraction.
    double X = 0, Y = 0;
    vur::Equa2XY(v.CentreRA, testDe, v.CentreRA, v.CentreDE, v.LargerField, v.Rotation, v.MirrorBits, X, Y);
    const float px = v.Scale * float(X) + v.ScreenCentreX, py = v.ScreenCentreY - v.Scale * float(Y);
    const float cx = v.ScreenCentreX, cy = v.ScreenCentreY;
    float th;
    // Turns the offset from the centre into an angle counter-clockwise from the right, with y
    // growing downwards. The cases keep the divisor from being zero. A point 10 left and 10 above
    // gives atan(1) plus a quarter turn, 135 degrees.
    if (py < cy) {
        if (px > cx) th = std::atan((cy - py) / (px - cx));
        else if (px == cx) th = float(Pi / 2.0);
        else th = std::atan((cx - px) / (cy - py)) + 1.570796326795f;
    } else if (py == cy) {
        th = px < cx ? float(Pi) : 0.0f;
    } else {
        if (px < cx) th = float(std::atan((py - cy) / (cx - px)) + 3.14159265359);
        else if (px == cx) th = 4.7123889803850005f;
        else th = float(std::atan((px - cx) / (py - cy)) + 4.7123889803850005);
    }
    // Brings an angle into the range from 0 up to, but not including, a full turn; adding or
    // taking off the quarter turn for east can leave that range.
    auto norm = [](float a) {
        while (6.2831855f <= a) a -= 6.28318530718f;
        while (a < 0) a += 6.28318530718f;
        return a;
    };
    th = norm(th);
    // The compass picture is copied first so that the strokes lie on top of it.
    s.paintImage(symbol(1), 0, 0, RasterOp::Copy);
    if (f.hooks.ViewTypeLabels)
        f.hooks.ViewTypeLabels(false, st.Map_type_toggle == 1);
    if (!pole) {
        s.setDrawWidth(1);
        s.setDrawStyle(DrawStyle::Solid);
        // Strokes start at pixel (15, 15) and are 13 pixels long. The sine is subtracted because y
        // grows downwards: at 90 degrees the end is (15, 2).
        s.line(15 * tx, 15 * ty, (15 + 13 * std::cos(th)) * tx, (15 - 13 * std::sin(th)) * ty, qRgb(255, 255, 100));
        // On the sky, east lies a quarter turn counter-clockwise from north, to the left when
        // north is up. MirrorBits 1 or 2 reverses the sense, which puts east on the right.
        float east = (v.MirrorBits == 1 || v.MirrorBits == 2) ? th - 1.570796326795f : th + 1.570796326795f;
        east = norm(east);
        s.line(15 * tx, 15 * ty, (15 + 13 * std::cos(east)) * tx, (15 - 13 * std::sin(east)) * ty, qRgb(255, 100, 100));
    }
}

// ---------------------------------------------------------------- legends

void Drawing::catalogueLegend()
{
    auto legendStyle = [&]() {
        s.setFillColour(qRgb(0, 0, 0));
        s.setFillStyle(FillStyle::Solid);
        s.setDrawStyle(DrawStyle::Solid);
        s.setFont(QStringLiteral("Arial"), 7.0f, false, false);
        s.setForeColour(qRgb(255, 255, 100));
    };
    if (st.Dso_database_name == 1 && st.Display_deepsky != 0) {
        layer(PaintLayer::DeepSkyLegend);
        legendStyle();
        QString text;
        QRgb box = qRgb(0, 128, 0);
        switch (st.Deepsky_database) {
        case 6: text = f.textDeepSky; break;
        case 11: text = f.textRngcIc; break;
        case 34: text = f.textSac; break;
        case 21:
            // When the fallback is in use, the legend names the catalogue that replaces the chosen
            // one and changes its box colour to show it.
            if (f.deepSkyCatalogueFallback == -1) {
                text = f.textRngcIc;
                box = qRgb(128, 0, 128);
            } else {
                text = f.textPgc;
            }
            break;
        case 5: text = f.textImageAtlas; break;
        default: break;
        }
        const float tw = s.textWidth(text), th = s.textHeight();
        // The box leaves 2 pixels on either side of the text and ends 8 pixels from the picture's
        // right edge.
        s.filledBox(W - tw - 12 * tx, 3 * ty, W - 8 * tx, 2 * ty + th, box);
        s.setForeColour(qRgb(255, 255, 100));
        s.setCurrentPosition(W - tw - 10 * tx, 3 * ty);
        s.print(text);
        // Tells the star legend where to end, 2 pixels left of this box. With W 9000, tx 15 and a
        // text of 600 twips, the box starts at 8220 and the edge is 8190. Without a deep-sky
        // legend the star legend moves into the corner.
        state.LegendRightEdge = W - tw - 14 * tx;
    } else {
        state.LegendRightEdge = W - 8 * tx;
    }
    if (st.Star_database_name == 1 && st.Display_stars != 0) {
        layer(PaintLayer::StarLegend);
        legendStyle();
        const float R = state.LegendRightEdge;
        QString text;
        // Stays true only for catalogues whose name may give way to SAO below.
        bool canFallBack = true;
        switch (st.Star_database) {
        case 1: text = QStringLiteral("SAO"); canFallBack = false; break;
        case 2: text = QStringLiteral("GSC"); break;
        case 3: text = QStringLiteral("USNO-A"); break;
        case 4: text = QStringLiteral("Tycho-2"); break;
        case 12: text = QStringLiteral("UCAC1"); break;
        case 15: text = QStringLiteral("UCAC2"); break;
        case 16: text = QStringLiteral("USNO-B"); break;
        case 17: text = QStringLiteral("Hipparcos"); break;
        case 18:
            // With the fallback active the text stays empty here, since SAO replaces it below, and
            // the catalogue type need not be asked for. Type 2 selects the short edition's text.
            if (f.starCatalogueFallback != -1) {
                const bool shortEdition = f.services.NomadCatalogType && f.services.NomadCatalogType(st.Nomad_path) == 2;
                text = shortEdition ? f.textNomadShort : f.textNomad;
            }
            break;
        case 19: text = QStringLiteral("GCVS"); canFallBack = false; break;
        case 20: text = QStringLiteral("Loneos"); canFallBack = false; break;
        case 22: text = QStringLiteral("UCAC3"); break;
        case 23: text = QStringLiteral("WDS"); canFallBack = false; break;
        case 27: text = QStringLiteral("PPMXL"); break;
        case 28: text = QStringLiteral("UCAC4"); break;
        case 31: text = QStringLiteral("Gliese"); canFallBack = false; break;
        case 32: text = QStringLiteral("CMC15"); break;
        case 33: text = QStringLiteral("URAT1"); break;
        case 36: text = QStringLiteral("Gaia"); break;
        default: canFallBack = false; break;
        }
        QRgb box = qRgb(128, 128, 128);
        if (canFallBack && f.starCatalogueFallback == -1) {
            text = QStringLiteral("SAO");
            box = qRgb(128, 0, 0);
        }
        const float tw = s.textWidth(text), th = s.textHeight();
        s.filledBox(R - tw - 4 * tx, 3 * ty, R, 2 * ty + th, box);
        s.setForeColour(qRgb(255, 255, 100));
        s.setCurrentPosition(R - tw - 2 * tx, 3 * ty);
        s.print(text);
    }
}

void Drawing::filterLabelsAndEnd()
{
    auto labelStyle = [&]() {
        s.setFillColour(qRgb(0, 0, 0));
        s.setFillStyle(FillStyle::Solid);
        s.setDrawStyle(DrawStyle::Solid);
        s.setFont(QStringLiteral("Arial"), 8.0f, false, false);
        s.setForeColour(qRgb(255, 255, 255));
    };
    // At most seven significant digits without trailing zeros, with the locale's decimal
    // separator: 12.5 stays 12.5.
    auto limitText = [](float m) { return QLocale().toString(double(m), 'g', 7); };
    // 1000 stands for no limit, so a missing service suppresses the magnitude label just as an
    // unlimited field does.
    const float dm = f.services.AutoDeepSkyMagnitudeLimit ? f.services.AutoDeepSkyMagnitudeLimit(v.FieldWidth) : 1000.0f;
    const bool u = f.userCatalogueDisplayed;
    if ((u || st.Display_deepsky == 1) && (dm < 1000.0f || f.deepSkyFilterActive) && st.Dso_filter_label == 1) {
        layer(PaintLayer::DeepSkyFilterLabel);
        labelStyle();
        // An active object filter takes precedence: its text is shown even if a magnitude limit
        // applies as well.
        const QString text = f.deepSkyFilterActive ? f.textDeepSkyObjectFilter : f.textDeepSkyMagFilter + limitText(dm);
        const float tw = s.textWidth(text), th = s.textHeight();
        s.filledBox(W - tw - 12 * tx, H - th - 7 * ty, W - 8 * tx, H - 7 * ty, qRgb(0, 64, 0));
        s.setForeColour(qRgb(255, 255, 255));
        s.setCurrentPosition(W - tw - 10 * tx, H - th - 7 * ty);
        s.print(text);
        // The frame is drawn over the finished label, so its fill must be transparent or it would
        // hide the text; solid is restored afterwards.
        s.setFillStyle(FillStyle::Transparent);
        s.box(W - tw - 12 * tx, H - th - 7 * ty, W - 8 * tx, H - 7 * ty, qRgb(128, 128, 128));
        s.setFillStyle(FillStyle::Solid);
        // The field that served the upper legends is overwritten here for the bottom row, so
        // catalogueLegend() must be done with it. The star label ends 3 pixels left of this box.
        state.LegendRightEdge = W - tw - 15 * tx;
    } else {
        state.LegendRightEdge = W - 9 * tx;
    }
    const float sm = f.services.AutoStarMagnitudeLimit ? f.services.AutoStarMagnitudeLimit(v.FieldWidth) : 1000.0f;
    // The star limit is of interest only if stars, a user catalogue or a dynamic catalogue are
    // displayed.
    const bool nothingStarLike = !f.dynamicCatalogueDisplayed && !u && st.Display_stars != 1;
    if (!nothingStarLike && sm < 1000.0f && st.Star_mag_filter_label == 1) {
        layer(PaintLayer::StarFilterLabel);
        labelStyle();
        const float R = state.LegendRightEdge;
        const QString text = f.textStarMagFilter + limitText(sm);
        const float tw = s.textWidth(text), th = s.textHeight();
        s.filledBox(R - tw - 4 * tx, H - th - 7 * ty, R, H - 7 * ty, qRgb(64, 64, 64));
        s.setForeColour(qRgb(255, 255, 255));
        s.setCurrentPosition(R - tw - 2 * tx, H - th - 7 * ty);
        s.print(text);
        s.setFillStyle(FillStyle::Transparent);
        s.box(R - tw - 4 * tx, H - th - 7 * ty, R, H - 7 * ty, qRgb(128, 128, 128));
        s.setFillStyle(FillStyle::Solid);
    }
    // A right ascension of -1000 or less means there is no current object. The marker is left to
    // the hook, which receives the object's position.
    if (f.currentObjectRA > -1000.0 && st.Identification_target == 1 && f.identificationTargetShown == -1) {
        layer(PaintLayer::IdentificationMarker);
        if (f.hooks.EnsureVisible)
            f.hooks.EnsureVisible(f.currentObjectRA, f.currentObjectDE);
    }
}

} // namespace qor::chart::detail
