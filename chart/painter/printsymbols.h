#pragma once
// The printed chart's small symbols: the Sun, the Moon, the planets, asteroids, comets,
// artificial satellites and their trajectory points (mode 1), and one conventional sign per
// deep-sky object kind (mode 2). Sizes count screen pixels (one unit = the surface's
// horizontal twips per pixel, both ways), so a symbol is as large on paper as on a screen.
#include "chart/layers/layercontext.h"

#include <QRgb>
#include <array>
#include <cstdint>

namespace qor::chart {

// Draws the symbol centred on (x, y) page twips. mode 1: code = body index + 1 for the Sun,
// planets and Moon (1..10), 11 asteroid, 12 comet, 25 artificial satellite (a letter in a
// ring), 13, 14, 26 their trajectory points; size class 2 is the small trajectory form of
// codes 1..10. mode 2: code = the object kind; size class 4 the largest sign, 3 the middle
// one, any other the smallest. Any other mode or code draws nothing. The draw width is the
// caller's; the font, colours, fill and line style are left as the symbol set them.
void PrintSolarSystemSymbol(ChartSurface &surface, const PaperStyle &paper, int mode, int sizeClass, int code,
                            float x, float y);

// The primitives of a symbol, for the tables below.
enum class SymbolShape : std::uint8_t { None, Letter, Cross, Circle, DoubleDisc, Ellipse, Square };
// Fill of a primitive: none, solid in its fill colour, or vertical hatch lines in it.
enum class SymbolFill : std::uint8_t { None, Solid, VerticalHatch };

struct SymbolPrimitive {
    SymbolShape shape = SymbolShape::None;
    // Size factors (screen pixels) for size classes 4, 3 and any other; a double disc's
    // inner circle takes `inner`.
    std::array<float, 3> k{};
    std::array<float, 3> inner{};
    // Outline and fill colours in colour printing, with Color_max_contrast set, and with it 0.
    std::array<QRgb, 3> outline{};
    std::array<QRgb, 3> fill{};
    SymbolFill fillKind = SymbolFill::None;
    // A double disc's outer fill (the inner one takes `fill`).
    QRgb outerFill = 0;
};

// The deep-sky sign of an object kind (0..29): at most two primitives, in drawing order.
struct KindSymbol {
    SymbolPrimitive first, second;
};
const std::array<KindSymbol, 30> &PrintedKindSymbols();

// Mode 1: a body's letter and the inner disc's colour in colour printing (codes 1..10).
struct BodySymbol {
    char letter = 0;
    QRgb colour = 0;
};
const std::array<BodySymbol, 11> &PrintedBodySymbols(); // index = code, 0 unused

} // namespace qor::chart
