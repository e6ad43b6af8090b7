// The late layers of the printed chart: the queued labels, the cardinal points, the
// constellation names, the Sun, the Moon and the planets, the target cross and the legend.
#include "chart/painter/printsymbols.h"
#include "chart/painter/rounding.h"
#include "output/printdrawing.h"
#include "output/satelliteanswer.h"
#include "vur/solarsystem.h"
#include "vur/vur.h"

#include <QLocale>
#include <cmath>

namespace qor::output::detail {

using chart::DrawStyle;
using chart::FillStyle;

namespace {
int nearest(double v)
{
    return chart::roundHalfEven(v);
}

// Pads with zeros to at least two digits: 7 gives "07", while 12 stays "12".
QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
} // namespace

// ---------------------------------------------------------------- labels, cardinal points, names

void PrintDrawing::queuedLabels()
{
    s.setTransparentText(true);
    labels.drawQueued(s);
}

void PrintDrawing::cardinalLabels()
{
    const QRgb fore = colourOrBlack(col[23]);
    s.setFillColour(paper::White);
    s.setForeColour(fore);
    s.setFillStyle(FillStyle::Solid);
    s.setDrawStyle(DrawStyle::Solid);
    s.setFont(st.Font_cardinal_name, st.Font_cardinal_size, st.Font_cardinal_bold == 1, st.Font_cardinal_italic == 1);
    for (int k = 0; k < 8; ++k) {
        const double X = state.CardinalX[std::size_t(k)], Y = state.CardinalY[std::size_t(k)];
        // A horizontal place of -1000 or less marks a point that has no place to print, so its
        // name and box are both left out.
        if (X <= -1000)
            continue;
        const QString &text = f.compassNames[std::size_t(k)];
        const float w = s.textWidth(text), h = s.textHeight();
        // The filled box must come before the text it would otherwise cover. Text 300 wide and 200
        // high at (1000, 2000) gets a box from 950 to 1350 across and about 1967 to 2233 down.
        s.box(float(X - 50), float(Y - 100.0 / 3.0), float(X + w + 50), float(Y + h + 100.0 / 3.0), fore);
        s.setForeColour(fore);
        s.setCurrentPosition(float(X), float(Y));
        s.print(text);
    }
}

void PrintDrawing::constellationNames()
{
    const float extra = paperStyle.highResolution ? 1.0f : 0.0f;
    // Fields whose larger side exceeds 50 degrees take the first constellation font, narrower ones
    // and exactly 50 the second. The side is that of the screen view, not of the page's view.
    if (screen.LargerField > float(50.0 * Pi / 180.0))
        s.setFont(st.Font_const1_name, st.Font_const1_size + extra, st.Font_const1_bold == 1, st.Font_const1_italic == 1);
    else
        s.setFont(st.Font_const2_name, st.Font_const2_size + extra, st.Font_const2_bold == 1, st.Font_const2_italic == 1);
    s.setForeColour(colourOrBlack(col[5]));
    for (int i = 0; i < 88; ++i) {
        const float ax = f.constellationNameX[std::size_t(i)], ay = f.constellationNameY[std::size_t(i)];
        // Either coordinate at -1000 or below means the name has no place in this chart. The test
        // must stay ahead of the conversion to page points, where the mark would be lost.
        if (ax <= -1000 || ay <= -1000)
            continue;
        const float X = pageX(ax), Y = pageY(ay);
        // Only the point where the name starts is tested, not its width.
        if (!g.inFrame(X, Y))
            continue;
        s.setCurrentPosition(X, Y);
        s.print(f.constellationNames[std::size_t(i)]);
    }
}

// ---------------------------------------------------------------- Sun, Moon and planets

void PrintDrawing::solarSystem()
{
    const PrintSolarSystemInput &sol = in.solarSystem;
    // printPlanetDisc and printPlanetSymbol use the positions without testing the pointer, so they
    // rely on this return.
    if (!sol.positions)
        return;
    if (st.Solsys_label_names == 1)
        setObjectFont();
    for (int i = 0; i < chart::SolarBodyCount; ++i) {
        double x = 0, y = 0;
        toPlane(sol.positions->RightAscension[std::size_t(i)], sol.positions->Declination[std::size_t(i)], x, y);
        // This test is in the chart plane, against the limits of the page's view; the one below is
        // in twips, against the whole page rather than the chart frame.
        if (std::fabs(x) > v.AspectX || std::fabs(y) > v.AspectY)
            continue;
        const float X = pageX(x), Y = pageY(y);
        if (!onPage(X, Y))
            continue;
        if (printPlanetDisc(i, X, Y)) {
            // The field markers again, over the disc.
            if (in.hooks.FieldMarkers)
                in.hooks.FieldMarkers(ctx);
        } else {
            printPlanetSymbol(i, X, Y);
        }
    }
}

// Returns false only before anything is drawn, so that solarSystem can print the symbol instead.
// Once the disc is drawn the result is true on every path, even when the satellites cannot be had.
bool PrintDrawing::printPlanetDisc(int body, float X, float Y)
{
    const PrintSolarSystemInput &sol = in.solarSystem;
    const chart::SolarSystemPositions &pos = *sol.positions;
    const std::size_t b = std::size_t(body);
    if (sol.style.DiscFieldLimit[b] < screen.FieldWidth)
        return false;
    double x = 0, y = 0;
    // The radius is measured, not computed from the scale: a second point half the apparent
    // diameter further north is projected, and its distance on the page from the centre (X, Y) is
    // taken.
    toPlane(pos.RightAscension[b], pos.Declination[b] + pos.ApparentDiameter[b] / 2.0, x, y);
    const float r = float(std::hypot(double(pageX(x)) - X, double(pageY(y)) - Y));
    s.setDrawStyle(DrawStyle::Solid);
    s.setFillStyle(FillStyle::Solid);
    if (body == vur::Moon) {
        const QRgb dark = colour ? sol.style.BodyColour[b] : (ps.Color_max_contrast == 0 ? paper::LightGrey : paper::Black);
        const bool litRight = chart::MoonLitOnRight(ps.Latitude_south == 1, pos.MoonWaxing == -1);
        // From here to the end of the block f is the Moon's phase as a fraction and hides the
        // member f, the chart frame.
        const double f = pos.Phase[b];
        const double k = std::fabs(f - 0.5);
        // Half figures as closed sectors from the top to the bottom on one side.
        const double halfPi = Pi / 2.0;
        const auto half = [&](bool right, float aspect, QRgb fill, QRgb line) {
            s.setFillColour(fill);
            if (right)
                s.sector(X, Y, r, line, aspect, -halfPi, halfPi);
            else
                s.sector(X, Y, r, line, aspect, halfPi, 3.0 * halfPi);
        };
        // The edge between light and dark is half an ellipse whose half-width is 2k times the
        // radius. Phase 0.75 gives k = 0.25 and aspect 2, an ellipse twice as high as wide; phase
        // 1 gives aspect 1, the full half disc. At phase 0.5 the edge is straight: the 1.0 only
        // avoids a division by zero, as the ellipse is then skipped.
        const float ellipseAspect = k > 0 ? float(1.0 / (2.0 * k)) : 1.0f;
        if (f > 0.5) {
            // More than half lit: a dark disc, a white half ellipse reaching into the dark side,
            // then the whole lit half in white. At phase 0.75 the white passes the centre by half
            // a radius.
            s.setFillColour(dark);
            s.circle(X, Y, r, paper::Black);
            if (k > 0)
                half(!litRight, ellipseAspect, paper::White, paper::White);
            half(litRight, 1.0f, paper::White, paper::White);
        } else {
            // Half lit or less, the reverse: a white disc, a dark half ellipse reaching into the
            // lit side, then the whole other half in dark. At phase 0.25 a crescent half a radius
            // wide stays white at mid-height.
            s.setFillColour(paper::White);
            s.circle(X, Y, r, paper::Black);
            if (k > 0)
                half(litRight, ellipseAspect, dark, dark);
            half(!litRight, 1.0f, dark, dark);
        }
        // The sectors draw their curved edges in their own fill colour over the black rim, so the
        // rim is drawn once more, unfilled to keep the phase.
        s.setFillStyle(FillStyle::Transparent);
        s.circle(X, Y, r, paper::Black);
        return true;
    }
    s.setFillColour(colour ? sol.style.BodyColour[b] : (ps.Color_max_contrast != 0 ? paper::DarkGrey : paper::LightGrey));
    s.circle(X, Y, r, paper::Black);

    // The natural satellites of Mars, Jupiter, Saturn and Uranus around their disc.
    int code = -1;
    // Turns the body index into the satellite code 0 to 3, which also indexes the counts: body 4
    // gives code 1 and four satellites.
    if (body >= 3 && body <= 6)
        code = body - 3;
    if (code < 0 || !in.hooks.NaturalSatellites)
        return true;
    // The largest count, 8, is also the length of ra and de below; a higher one would need longer
    // arrays.
    static constexpr int counts[4] = {2, 4, 8, 5};
    const int count = counts[code];
    double ra[8] = {}, de[8] = {};
    const vur::DateRecord &d = sol.instant;
    // The library answers for the years 1995 to 2020, both included; other years go to the script.
    if (d.Year >= 1995 && d.Year <= 2020) {
        std::int16_t error = 0;
        const std::int16_t result = sol.librarySatellites
                                        ? sol.librarySatellites(d, std::int16_t(code), ra, de, error)
                                        : vur::SatellitePositionsIMCCE(d, std::int16_t(code), ra, de, error);
        if (result != 1) {
            // A failed look-up costs only the satellites: the planet's disc is already on the page
            // and stays.
            if (message)
                message(int(error)); // the library's error is a UI text
            return true;
        }
    } else {
        // Outside those years only Jupiter and Saturn have satellites drawn, and only when a
        // script function is set.
        if ((body != vur::Jupiter && body != vur::Saturn) || !sol.satelliteScript)
            return true;
        // The script's date has fixed widths, as in "2024/03/07 21:05:09"; the seconds are cut,
        // not rounded, so 59.9 gives "59" and never "60".
        const QString dateText = QStringLiteral("%1/%2/%3 %4:%5:%6")
                                     .arg(d.Year, 4, 10, QLatin1Char('0'))
                                     .arg(twoDigits(d.Month), twoDigits(d.Day), twoDigits(d.Hour),
                                          twoDigits(d.Minute), twoDigits(int(d.Second)));
        if (!ParseNaturalSatelliteAnswer(sol.satelliteScript(body, dateText), count, pos.RightAscension[b],
                                         pos.Declination[b], ra, de))
            return true;
    }
    in.hooks.NaturalSatellites(ctx, body, pos.RightAscension[b], pos.Declination[b], count, ra, de);
    return true;
}

void PrintDrawing::printPlanetSymbol(int body, float X, float Y)
{
    const PrintSolarSystemInput &sol = in.solarSystem;
    chart::PrintSolarSystemSymbol(s, paperStyle, 1, 1, body + 1, X, Y);
    if (st.Solsys_label_names != 1)
        return;
    // The symbol's letter took the font: the name prints in the object-label font.
    setObjectFont();
    const int w = sol.symbolWidth, h = sol.symbolHeight;
    // The label engine is given places in steps of tx and ty, not in twips: with tx = 15, X = 3000
    // becomes 200.
    const int cx = nearest(X / tx), cy = nearest(Y / ty);
    labels.mark(cx, cy, nearest(w / 2.0), nearest(h / 2.0));
    const QRgb c = colour ? chart::PaperLabelColour(col[24], paperStyle, qRgb(255, 255, 0)) : paper::Black;
    labels.placeAndDraw(s, cx, cy, w - 2, -nearest(h / 2.0), sol.positions->BodyName[std::size_t(body)], c, 0);
}

// ---------------------------------------------------------------- target

void PrintDrawing::targetCross()
{
    double x = 0, y = 0;
    toPlane(st.Target_ra, st.Target_de, x, y);
    if (std::fabs(x) > v.AspectX || std::fabs(y) > v.AspectY)
        return;
    const float X = pageX(x), Y = pageY(y);
    if (!g.inFrame(X, Y))
        return;
    const QRgb c = colour ? col[43] : (ps.Color_max_contrast != 0 ? paper::Black : paper::VeryDarkGrey);
    // The four arms run from 6 to 18 steps out, leaving the middle open so that the target itself
    // stays visible. With tx = 15 that is 90 to 270 twips. The horizontal step serves both
    // directions, which keeps the arms equally long.
    const float p = tx;
    s.setDrawStyle(DrawStyle::Solid);
    s.line(X, Y - 6 * p, X, Y - 18 * p, c);
    s.line(X, Y + 6 * p, X, Y + 18 * p, c);
    s.line(X - 6 * p, Y, X - 18 * p, Y, c);
    s.line(X + 6 * p, Y, X + 18 * p, Y, c);
}

// ---------------------------------------------------------------- legend

namespace {
// Gives the deep-sky catalogue's name for the legend. Number 21 takes the RNGC/IC text when the
// chart fell back from it (-1), and an unlisted number gives an empty text.
QString deepSkyCatalogueName(const chart::ChartFrame &f, std::int16_t database)
{
    switch (database) {
    case 5: return f.textImageAtlas;
    case 6: return f.textDeepSky;
    case 11: return f.textRngcIc;
    case 21: return f.deepSkyCatalogueFallback == -1 ? f.textRngcIc : f.textPgc;
    case 34: return f.textSac;
    default: return {};
    }
}

// Names the catalogue the stars really came from: with the fallback flag at -1, names passed
// through orSao become "SAO". GCVS, Loneos, WDS and Gliese keep their own name whatever the flag
// says.
QString starCatalogueName(const chart::ChartFrame &f, std::int16_t database, const QString &nomadPath)
{
    const bool fallback = f.starCatalogueFallback == -1;
    const auto orSao = [&](const char *name) { return fallback ? QStringLiteral("SAO") : QString::fromLatin1(name); };
    switch (database) {
    case 1: return QStringLiteral("SAO");
    case 2: return orSao("GSC");
    case 3: return orSao("USNO-A");
    case 4: return orSao("Tycho-2");
    case 12: return orSao("UCAC1");
    case 15: return orSao("UCAC2");
    case 16: return orSao("USNO-B");
    case 17: return orSao("Hipparcos");
    case 18:
        if (fallback)
            return QStringLiteral("SAO");
        // Type 2 at the given path selects the short text; without the service the ordinary one is
        // used.
        return f.services.NomadCatalogType && f.services.NomadCatalogType(nomadPath) == 2 ? f.textNomadShort
                                                                                           : f.textNomad;
    case 19: return QStringLiteral("GCVS");
    case 20: return QStringLiteral("Loneos");
    case 22: return orSao("UCAC3");
    case 23: return QStringLiteral("WDS");
    case 27: return orSao("PPMXL");
    case 28: return orSao("UCAC4");
    case 31: return QStringLiteral("Gliese");
    case 32: return orSao("CMC15");
    case 33: return orSao("URAT1");
    case 36: return orSao("Gaia");
    default: return {};
    }
}
} // namespace

void PrintDrawing::legend()
{
    const float p = tx, q = ty;
    const float left = g.CentreX - g.HalfWidth, right = g.CentreX + g.HalfWidth;
    const float top = g.CentreY - g.HalfHeight, bottom = g.CentreY + g.HalfHeight;
    s.setForeColour(paper::Black);
    const auto printAt = [&](float x, float y, const QString &t) {
        s.setForeColour(paper::Black);
        s.setCurrentPosition(x, y);
        s.print(t);
    };
    // 1 and 2. The catalogues, in the upper right corner of the page.
    float R = W - 40 * p;
    if (st.Dso_database_name == 1 && st.Display_deepsky != 0) {
        s.setFont(QStringLiteral("Arial"), 8, true, false);
        const QString t = deepSkyCatalogueName(f, st.Deepsky_database);
        // R is where this name starts, and the star catalogue's name is set to the left of it.
        // With W = 12000, p = 15 and a width of 900, R is 10500, and a star name 600 wide starts
        // at 9600. Without a deep-sky name R keeps its starting value near the page edge.
        R = W - s.textWidth(t) - 40 * p;
        printAt(R, 16 * q, t);
    }
    if (st.Star_database_name == 1 && st.Display_stars != 0) {
        s.setFont(QStringLiteral("Arial"), 8, true, false);
        const QString t = starCatalogueName(f, st.Star_database, st.Nomad_path);
        printAt(R - s.textWidth(t) - 20 * p, 16 * q, t);
    }
    // 3 and 4. The magnitude filters under the frame.
    const float dsoLimit = f.services.AutoDeepSkyMagnitudeLimit ? f.services.AutoDeepSkyMagnitudeLimit(screen.FieldWidth)
                                                                : 1000.0f;
    float R2 = W - 40 * p;
    // A limit of 1000 stands for no magnitude limit, which is also the value when the service is
    // not set; the label then appears only for an active object filter.
    if (st.Dso_filter_label == 1 && st.Display_deepsky != 0 && (dsoLimit < 1000.0f || f.deepSkyFilterActive)) {
        s.setFont(QStringLiteral("Arial"), 8, false, false);
        const QString t = f.deepSkyFilterActive ? f.textDeepSkyObjectFilter
                                                : f.textDeepSkyMagFilter + QLocale().toString(double(dsoLimit), 'g', 7);
        printAt(W - s.textWidth(t) - 40 * p, bottom + 5 * q, t);
        // R2 lies 20 steps left of the label just printed, so that the star filter's label, which
        // ends 2 steps before R2, cannot run into it.
        R2 = W - s.textWidth(t) - 60 * p;
    }
    const float starLimit = f.services.AutoStarMagnitudeLimit ? f.services.AutoStarMagnitudeLimit(screen.FieldWidth)
                                                              : 1000.0f;
    if (starLimit < 1000.0f && st.Star_mag_filter_label == 1 && st.Display_stars != 0) {
        s.setFont(QStringLiteral("Arial"), 8, false, false);
        const QString t = f.textStarMagFilter + QLocale().toString(double(starLimit), 'g', 7);
        printAt(R2 - s.textWidth(t) - 2 * p, bottom + 5 * q, t);
    }
    // 5. The date in a box in the lower right corner of the chart.
    constexpr float third = 100.0f / 3.0f;
    if (ps.Print_datetime == 1) {
        s.setFillColour(paper::White);
        s.setFillStyle(FillStyle::Solid);
        s.setDrawStyle(DrawStyle::Solid);
        s.setFont(QStringLiteral("Arial"), 10, true, false);
        const QString &t = in.dateCaption;
        const float w = s.textWidth(t), h = s.textHeight();
        // Text place and box margin are both a third of 100 twips, so the box's right and bottom
        // edges fall exactly on those of the chart frame.
        const float x = right - w - third, y = bottom - h - third;
        s.box(x - third, y - third, x + w + third, y + h + third, paper::Black);
        printAt(x, y, t);
    }
    // 6. The page texts in a box at their corner.
    QStringList texts;
    for (const QString &t : ps.Page_setup_text)
        if (!t.isEmpty())
            texts << t;
    // This return ends the whole legend, so a part added below would not print when there are no
    // page texts.
    if (texts.isEmpty())
        return;
    s.setFillColour(paper::White);
    s.setFillStyle(FillStyle::Solid);
    s.setDrawStyle(DrawStyle::Solid);
    s.setFont(QStringLiteral("Arial"), 9, true, false);
    float w = 0;
    for (const QString &t : texts)
        w = std::max(w, s.textWidth(t));
    const float h = s.textHeight();
    const int n = int(texts.size());
    const float boxHeight = n > 1 ? n * h + (n - 1) * third : h;
    float x, y;
    // Position 0 is the lower left corner, 1 the upper left, and any other value the upper right.
    // The text stands 100 twips inside the frame and its box about 67.
    if (ps.Page_setup_text_pos == 0) {
        x = left + 100;
        y = bottom - boxHeight - 100;
    } else if (ps.Page_setup_text_pos == 1) {
        x = left + 100;
        y = top + 100;
    } else {
        x = right - w - 100;
        y = top + 100;
    }
    s.box(x - third, y - third, x + w + third, y + boxHeight + third, paper::Black);
    for (const QString &t : texts) {
        printAt(x, y, t);
        // The step must match the gaps counted in boxHeight, or the last line would not end at the
        // box's margin.
        y += h + third;
    }
}

} // namespace qor::output::detail
