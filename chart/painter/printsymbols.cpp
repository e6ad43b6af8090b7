/*
 * Draws the small symbols of the printed chart on a ChartSurface. In mode 1 PrintSolarSystemSymbol
 * itself chooses between a ringed letter and two nested discs; in mode 2 it looks the kind up in a
 * table and passes both of its primitives to drawPrimitive. The table's arrays are indexed by size
 * or by print style, so the builder functions must fill them in the order that column() and the
 * size choice read them. Later shapes paint over earlier ones, which makes the drawing order part
 * of each sign.
 */
#include "chart/painter/printsymbols.h"

#include "chart/painter/chartsurface.h"

namespace qor::chart {

namespace {

constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Yellow = qRgb(255, 255, 0);
constexpr QRgb LightGrey = qRgb(192, 192, 192);
constexpr QRgb Green = qRgb(0, 128, 0);
constexpr QRgb Red = qRgb(255, 0, 0);
constexpr QRgb DarkRed = qRgb(128, 0, 0);
constexpr QRgb Magenta = qRgb(255, 0, 255);
constexpr QRgb DarkMagenta = qRgb(128, 0, 128);
constexpr QRgb LightGreen = qRgb(0, 255, 0);
constexpr QRgb DarkBlue = qRgb(0, 0, 128);
constexpr QRgb Olive = qRgb(128, 128, 0);
constexpr QRgb Orange = qRgb(255, 128, 0);
// Slightly lighter than colour::DarkGrey of the palette, which is 64, so the two are not
// interchangeable.
constexpr QRgb DarkGrey = qRgb(72, 72, 72);

// The factors come largest first because size class 4 reads index 0. The outline order is that of
// column(): the given colour, Black for maximum contrast, DarkGrey otherwise.
SymbolPrimitive cross(float k4, float k3, float k, QRgb colour)
{
    SymbolPrimitive p;
    p.shape = SymbolShape::Cross;
    p.k = {k4, k3, k};
    p.outline = {colour, Black, DarkGrey};
    return p;
}

// Leaves inner and outerFill at 0, so a double disc must have them set afterwards, as kind 9 does.
SymbolPrimitive shape(SymbolShape s, float k4, float k3, float k, QRgb colour, SymbolFill fill,
                      std::array<QRgb, 3> fillColours)
{
    SymbolPrimitive p;
    p.shape = s;
    p.k = {k4, k3, k};
    p.outline = {colour, Black, DarkGrey};
    p.fillKind = fill;
    p.fill = fillColours;
    return p;
}

std::array<KindSymbol, 30> makeKindSymbols()
{
    // Kinds 0, 22 to 25, 28 and 29 are not assigned below; their shapes stay None and they print
    // nothing.
    std::array<KindSymbol, 30> t{};
    const std::array<QRgb, 3> white{White, White, White};
    for (int k : {1, 2, 3, 4, 5, 6, 7, 17, 18, 19, 20, 21})
        t[std::size_t(k)].first = cross(4, 3, 2, DarkBlue);
    t[8].first = shape(SymbolShape::Ellipse, 6, 4, 3, Red, SymbolFill::Solid, white);
    SymbolPrimitive cluster = shape(SymbolShape::DoubleDisc, 8, 6, 4, Red, SymbolFill::Solid, {Red, DarkGrey, LightGrey});
    cluster.inner = {6, 4, 2};
    cluster.outerFill = White;
    t[9].first = cluster;
    for (int k : {10, 27})
        t[std::size_t(k)].first = shape(SymbolShape::Circle, 7, 5, 3, Magenta, SymbolFill::Solid, white);
    for (int k : {11, 26})
        t[std::size_t(k)].first =
            shape(SymbolShape::Circle, 7, 5, 3, DarkMagenta, SymbolFill::VerticalHatch, {Magenta, DarkGrey, LightGrey});
    t[12].first = shape(SymbolShape::Square, 6, 4, 3, Green, SymbolFill::Solid, white);
    t[13].first = shape(SymbolShape::Square, 6, 4, 3, Green, SymbolFill::Solid, {LightGrey, LightGrey, LightGrey});
    t[14].first = cross(7, 5, 4, Green);
    // Drawn second so that its white fill hides the middle of the cross and only the four arm ends
    // show.
    t[14].second = shape(SymbolShape::Circle, 5, 3, 2, Green, SymbolFill::Solid, white);
    t[15].first = shape(SymbolShape::Circle, 5, 3, 2, Magenta, SymbolFill::Solid, white);
    // SymbolFill::None keeps the square see-through; a filled one, drawn second with half side 6,
    // would cover the circle of radius 5.
    t[15].second = shape(SymbolShape::Square, 6, 4, 3, Green, SymbolFill::None, white);
    t[16].first = shape(SymbolShape::Ellipse, 5, 3, 2, Red, SymbolFill::Solid, white);
    t[16].second = shape(SymbolShape::Square, 6, 4, 3, Green, SymbolFill::None, white);
    return t;
}

// Column of a three-way table: colour printing, maximum contrast, dark grey.
int column(const PaperStyle &paper)
{
    return paper.colourPrinting ? 0 : (paper.maxContrast ? 1 : 2);
}

// The font is set before the text is measured, since the offsets that centre the letter depend on
// it. The letter is black in every case; only the ring takes the colour passed in.
void letter(ChartSurface &s, const PaperStyle &paper, char c, float x, float y, float unit, QRgb ring)
{
    s.setFont(QStringLiteral("Arial"), paper.highResolution ? 9.0f : 7.0f, true, false);
    s.setForeColour(Black);
    const QString text = QString(QLatin1Char(c));
    s.setCurrentPosition(x - s.textWidth(text) / 2, y - s.textHeight() / 2);
    s.print(text);
    // Without this the ring, drawn after the letter, could be filled over it.
    s.setFillStyle(FillStyle::Transparent);
    s.circle(x, y, 6 * unit, ring);
}

// The outer disc must come first, or its fill would cover the inner one.
void doubleDisc(ChartSurface &s, float x, float y, float outer, float inner, QRgb outerLine, QRgb outerFill,
                QRgb innerLine, QRgb innerFill)
{
    s.setFillStyle(FillStyle::Solid);
    s.setFillColour(outerFill);
    s.circle(x, y, outer, outerLine);
    s.setFillColour(innerFill);
    s.circle(x, y, inner, innerLine);
}

// Both indices run from 0 to 2. Kind 12 in size class 3 with colour printing takes factor 4 and
// the green outline; at 15 twips per pixel k is 60, so the square is 120 twips wide.
void drawPrimitive(ChartSurface &s, const SymbolPrimitive &p, int sizeColumn, int colourColumn, float x, float y,
                   float unit)
{
    const float k = p.k[std::size_t(sizeColumn)] * unit;
    const QRgb line = p.outline[std::size_t(colourColumn)];
    const QRgb fill = p.fill[std::size_t(colourColumn)];
    switch (p.shape) {
    // Reached in ordinary use, because a kind with a single primitive has None as its second.
    case SymbolShape::None:
    case SymbolShape::Letter:
        break;
    case SymbolShape::Cross:
        s.setFillStyle(FillStyle::Solid);
        s.line(x - k, y - k, x + k, y + k, line);
        s.line(x + k, y - k, x - k, y + k, line);
        break;
    case SymbolShape::Circle:
        s.setFillStyle(p.fillKind == SymbolFill::VerticalHatch ? FillStyle::VerticalLine : FillStyle::Solid);
        s.setFillColour(fill);
        s.circle(x, y, k, line);
        break;
    case SymbolShape::DoubleDisc:
        doubleDisc(s, x, y, k, p.inner[std::size_t(sizeColumn)] * unit, line, p.outerFill, line, fill);
        break;
    case SymbolShape::Ellipse:
        s.setFillStyle(FillStyle::Solid);
        s.setFillColour(White);
        s.ellipse(x, y, k, line, 0.6f);
        break;
    case SymbolShape::Square:
        s.setFillStyle(p.fillKind == SymbolFill::None ? FillStyle::Transparent : FillStyle::Solid);
        s.setFillColour(fill);
        s.box(x - k, y - k, x + k, y + k, line);
        break;
    }
}

} // namespace

const std::array<KindSymbol, 30> &PrintedKindSymbols()
{
    static const std::array<KindSymbol, 30> t = makeKindSymbols();
    return t;
}

const std::array<BodySymbol, 11> &PrintedBodySymbols()
{
    // Case matters: 'M' and 'm', like 'S' and 's', are different bodies. The colour serves colour
    // printing, the letter the full-size form without it.
    static const std::array<BodySymbol, 11> t = {{{0, 0},
                                                  {'S', Yellow},
                                                  {'m', LightGrey},
                                                  {'v', Green},
                                                  {'M', Red},
                                                  {'j', DarkRed},
                                                  {'s', Magenta},
                                                  {'u', LightGreen},
                                                  {'n', DarkBlue},
                                                  {'p', Olive},
                                                  {'L', White}}};
    return t;
}

void PrintSolarSystemSymbol(ChartSurface &s, const PaperStyle &paper, int mode, int sizeClass, int code, float x,
                            float y)
{
    // Clears any dash pattern left by earlier drawing, which would otherwise break up the
    // outlines.
    s.setDrawStyle(DrawStyle::Solid);
    const float unit = s.twipsPerPixelX();
    if (mode == 1) {
        const bool colour = paper.colourPrinting;
        if (code >= 1 && code <= 10) {
            const BodySymbol &b = PrintedBodySymbols()[std::size_t(code)];
            if (colour) {
                // These are radii in pixels: at 15 twips per pixel the full form is 90 and 45
                // twips, the small one 60 and 30.
                const float outer = sizeClass == 2 ? 4 : 6, inner = sizeClass == 2 ? 2 : 3;
                doubleDisc(s, x, y, outer * unit, inner * unit, Black, White, Black, b.colour);
            } else if (sizeClass != 2) {
                letter(s, paper, b.letter, x, y, unit, Black);
            } else {
                // The small form without colour has no letter, so the bodies all look alike here,
                // with maximum contrast or not.
                doubleDisc(s, x, y, 4 * unit, 2 * unit, Black, White, Black, DarkGrey);
            }
            return;
        }
        // The size class plays no part for these codes, nor for the trajectory points below.
        if (code == 11 || code == 12 || code == 25) {
            const QRgb ring = !colour ? Black : (code == 11 ? Green : (code == 12 ? DarkRed : DarkMagenta));
            letter(s, paper, code == 11 ? 'a' : (code == 12 ? 'c' : 's'), x, y, unit, ring);
            return;
        }
        if (code == 13 || code == 14 || code == 26) {
            const QRgb outer = !colour ? Black : (code == 13 ? Green : (code == 14 ? DarkRed : DarkMagenta));
            // Both discs are filled white, so the two outlines alone carry the colours.
            const QRgb inner = colour ? Orange : (paper.maxContrast ? Black : DarkGrey);
            doubleDisc(s, x, y, 4 * unit, 2 * unit, outer, White, inner, White);
        }
        return;
    }
    // Also guards the table lookup below, which does no bounds check of its own.
    if (mode != 2 || code < 0 || code >= 30)
        return;
    const KindSymbol &k = PrintedKindSymbols()[std::size_t(code)];
    const int size = sizeClass == 4 ? 0 : (sizeClass == 3 ? 1 : 2);
    const int col = column(paper);
    // The order matters: the second primitive is meant to lie on top of the first.
    drawPrimitive(s, k.first, size, col, x, y, unit);
    drawPrimitive(s, k.second, size, col, x, y, unit);
}

} // namespace qor::chart
