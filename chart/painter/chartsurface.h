#pragma once
// ChartSurface: what the chart's layers draw on, whatever the device behind it (the chart
// picture or a printed page). Positions and lengths are in twips (1/1440 inch). The surface
// carries a drawing state from one call to the next, like a classic picture box: fill style
// and colour, line style and width, fore colour, font and the current text position.
//
// Sizes that the chart counts in screen pixels are `twipsPerPixelX/Y` twips each: on the
// chart picture one pixel of the picture, on a printed page one pixel of the screen, so that
// a symbol is as large on paper as on a screen of the same size in twips. The label grid
// counts cells of that size (pixelWidth, pixelHeight, toPixelX, toPixelY).
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRgb>
#include <QStaticText>
#include <QString>
#include <cstdint>

namespace qor::chart {

// Fill styles, numbered as the chart's layers name them.
enum class FillStyle : std::int16_t {
    Solid = 0,
    Transparent = 1,
    HorizontalLine = 2,
    VerticalLine = 3,
    UpwardDiagonal = 4,
    DownwardDiagonal = 5,
    Cross = 6,
    DiagonalCross = 7,
};

// Line styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 invisible.
enum class DrawStyle : std::int16_t { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4, Invisible = 5 };

enum class RasterOp { Copy, Or, Xor };

class DrawSurface;

class ChartSurface {
public:
    // twipsPerPixel: one screen pixel in twips (the screen's pair).
    ChartSurface(float twipsPerPixelX, float twipsPerPixelY);
    virtual ~ChartSurface();
    ChartSurface(const ChartSurface &) = delete;
    ChartSurface &operator=(const ChartSurface &) = delete;

    // Drawing area in twips, and in cells of one screen pixel.
    virtual float width() const = 0;
    virtual float height() const = 0;
    virtual int pixelWidth() const = 0;
    virtual int pixelHeight() const = 0;
    float twipsPerPixelX() const { return m_tx; }
    float twipsPerPixelY() const { return m_ty; }
    // Twips to a cell of one screen pixel, rounding halves to even.
    int toPixelX(double twips) const;
    int toPixelY(double twips) const;

    // Drawing state.
    void setFillStyle(FillStyle s) { m_fillStyle = s; }
    FillStyle fillStyle() const { return m_fillStyle; }
    void setFillColour(QRgb c) { m_fillColour = c | 0xFF000000u; }
    QRgb fillColour() const { return m_fillColour; }
    void setDrawStyle(DrawStyle s) { m_drawStyle = s; }
    DrawStyle drawStyle() const { return m_drawStyle; }
    // Pen width: pixels of the picture, dots of a printer.
    void setDrawWidth(int w) { m_drawWidth = w < 1 ? 1 : w; }
    int drawWidth() const { return m_drawWidth; }
    void setForeColour(QRgb c) { m_foreColour = c | 0xFF000000u; }
    QRgb foreColour() const { return m_foreColour; }
    void setBackColour(QRgb c) { m_backColour = c | 0xFF000000u; }
    QRgb backColour() const { return m_backColour; }
    // Font by name and size in points.
    virtual void setFont(const QString &name, float sizePoints, bool bold, bool italic) = 0;
    const QFont &font() const { return m_font; }
    void setCurrentPosition(float x, float y) { m_curX = x; m_curY = y; }
    float currentX() const { return m_curX; }
    float currentY() const { return m_curY; }

    // Clears the surface to the back colour.
    virtual void cls() = 0;
    // A line in the colour with the current line style and width.
    virtual void line(float x1, float y1, float x2, float y2, QRgb colour) = 0;
    // Lines joining the points (twips) in turn, as line() draws them, in one call.
    virtual void polyline(const QPointF *points, int count, QRgb colour) = 0;
    // A rectangle outlined in the colour and filled as the fill style says.
    virtual void box(float x1, float y1, float x2, float y2, QRgb colour) = 0;
    // A rectangle whose outline and inside both take the colour.
    virtual void filledBox(float x1, float y1, float x2, float y2, QRgb colour) = 0;
    // A polygon (twips) filled in the colour, without outline, whatever the fill style.
    virtual void filledPolygon(const QPolygonF &twips, QRgb colour) = 0;
    // The inside of a closed outline (twips) filled as the fill style says, without outline:
    // the fill of a figure drawn just before, in place of a flood from a point inside it.
    virtual void fillPath(const QPainterPath &twips) = 0;
    // A circle of radius r outlined in the colour, filled as the fill style says.
    virtual void circle(float x, float y, float r, QRgb colour) = 0;
    // An ellipse of aspect (vertical over horizontal radius) about (x, y): r is the
    // horizontal radius when the aspect is below 1, the vertical one otherwise.
    virtual void ellipse(float x, float y, float r, QRgb colour, float aspect) = 0;
    // The closed sector of that ellipse from angle `start` to `end` (radians, counter-clockwise
    // from the x axis, y upward as on the sky), outlined in the colour (its arc and its two
    // radii) and filled as the fill style says.
    virtual void sector(float x, float y, float r, QRgb colour, float aspect, double start, double end) = 0;
    // One point in the colour, one pen width across; it becomes the current position.
    virtual void pset(float x, float y, QRgb colour) = 0;
    // Writes the text in the fore colour, its top-left corner at the current position; the
    // current position moves to the start of the next line.
    virtual void print(const QString &text) = 0;
    // The same for a text laid out once and drawn many times (a label kept between drawings).
    virtual void printStatic(const QStaticText &text) = 0;
    // Size of a text in the current font, twips.
    virtual float textWidth(const QString &text) = 0;
    virtual float textHeight() = 0;

    // Texts on a transparent background (the picture's way), or on a box of the back colour.
    virtual void setTransparentText(bool transparent) { (void)transparent; }
    // Layer markers: the drawing announces each layer; a recording surface keeps them.
    virtual void beginLayer(int layer) { (void)layer; }
    // True once the device behind the surface has failed (a printer that gave up).
    virtual bool failed() const { return false; }
    // The raster picture behind the surface (pixel reads, flood fills, pasted pictures), or
    // null on a device that has no pixels to read (a printed page).
    virtual DrawSurface *raster() { return nullptr; }

protected:
    float m_tx = 15.0f, m_ty = 15.0f;
    FillStyle m_fillStyle = FillStyle::Transparent;
    QRgb m_fillColour = 0xFF000000u;
    DrawStyle m_drawStyle = DrawStyle::Solid;
    int m_drawWidth = 1;
    QRgb m_foreColour = 0xFFFFFFFFu;
    QRgb m_backColour = 0xFF000000u;
    QFont m_font;
    float m_curX = 0, m_curY = 0;
};

} // namespace qor::chart
