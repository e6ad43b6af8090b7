#pragma once
// DrawSurface: the chart's picture. Positions and lengths are in twips (1/1440 inch) as
// the chart's projection gives them; the surface turns them into device pixels by
// dividing by the twips per pixel and rounding halves to even. It carries a drawing
// state (fill style and colour, line style and width, fore colour, font, current text
// position) from one call to the next, like a classic picture box, and offers the
// pixel-level operations the chart layers rely on: pixel reads, border and surface
// flood fills, and pictures pasted by copy, OR or exclusive OR.
//
// Lines and shapes are drawn without anti-aliasing so that a flood fill that follows
// stops exactly at its border.
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRgb>
#include <QStaticText>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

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

// Measures texts in twips for the current font. Widths are cached per font and text,
// so a label measured once costs a hash look-up afterwards.
class TextMetricsCache {
public:
    float width(const QFont &font, const QString &text, float twipsPerPixelX);
    float height(const QFont &font, float twipsPerPixelY);
    void clear();

private:
    QString m_fontKey;
    QHash<QString, int> m_widths;
    int m_height = -1;
    std::unique_ptr<class QFontMetrics> m_metrics;
};

class DrawSurface {
public:
    // The image must be Format_RGB32 or Format_ARGB32(_Premultiplied); it stays owned by
    // the caller and must outlive the surface. twipsPerPixel: the screen's pair.
    DrawSurface(QImage &image, float twipsPerPixelX, float twipsPerPixelY, TextMetricsCache *metrics = nullptr);
    virtual ~DrawSurface();
    DrawSurface(const DrawSurface &) = delete;
    DrawSurface &operator=(const DrawSurface &) = delete;

    // Picture size in twips and pixels.
    float width() const { return float(m_w) * m_tx; }
    float height() const { return float(m_h) * m_ty; }
    int pixelWidth() const { return m_w; }
    int pixelHeight() const { return m_h; }
    float twipsPerPixelX() const { return m_tx; }
    float twipsPerPixelY() const { return m_ty; }
    // Twips to device pixel, rounding halves to even.
    int toPixelX(double twips) const;
    int toPixelY(double twips) const;

    // Drawing state.
    void setFillStyle(FillStyle s) { m_fillStyle = s; }
    FillStyle fillStyle() const { return m_fillStyle; }
    void setFillColour(QRgb c) { m_fillColour = c | 0xFF000000u; }
    QRgb fillColour() const { return m_fillColour; }
    void setDrawStyle(DrawStyle s) { m_drawStyle = s; }
    DrawStyle drawStyle() const { return m_drawStyle; }
    void setDrawWidth(int w) { m_drawWidth = w < 1 ? 1 : w; }
    int drawWidth() const { return m_drawWidth; }
    void setForeColour(QRgb c) { m_foreColour = c | 0xFF000000u; }
    QRgb foreColour() const { return m_foreColour; }
    void setBackColour(QRgb c) { m_backColour = c | 0xFF000000u; }
    QRgb backColour() const { return m_backColour; }
    // Font by name and size in points (one point = 4/3 screen pixel at 96 dots per inch).
    void setFont(const QString &name, float sizePoints, bool bold, bool italic);
    const QFont &font() const { return m_font; }
    void setCurrentPosition(float x, float y) { m_curX = x; m_curY = y; }

    // The nearest colour the picture can show: a true-colour picture shows every colour.
    static QRgb nearestColour(QRgb c) { return c | 0xFF000000u; }

    // Clears the picture to the back colour.
    void cls();
    // A line in the colour with the current line style and width.
    virtual void line(float x1, float y1, float x2, float y2, QRgb colour);
    // Lines joining the points (twips) in turn, as line() draws them, in one call.
    virtual void polyline(const QPointF *points, int count, QRgb colour);
    // A rectangle outlined in the colour and filled as the fill style says.
    virtual void box(float x1, float y1, float x2, float y2, QRgb colour);
    // A rectangle whose outline and inside both take the colour.
    virtual void filledBox(float x1, float y1, float x2, float y2, QRgb colour);
    // A polygon (twips) filled in the colour, without outline, whatever the fill style.
    virtual void filledPolygon(const QPolygonF &twips, QRgb colour);
    // A circle of radius r outlined in the colour, filled as the fill style says.
    virtual void circle(float x, float y, float r, QRgb colour);
    // Writes the text in the fore colour, its top-left corner at the current position.
    virtual void print(const QString &text);
    // The same for a text laid out once and drawn many times (a label kept between drawings).
    virtual void printStatic(const QStaticText &text);
    float textWidth(const QString &text);
    float textHeight();

    // Pixel reads; a point off the picture gives InvalidColour.
    static constexpr QRgb InvalidColour = 0x00FFFFFFu;
    QRgb pixel(int px, int py) const;
    // Flood fills from a pixel with the current fill style and colour: border mode spreads
    // over every pixel that is not of the border colour; surface mode over the pixels of
    // the surface colour. Return false when nothing was filled.
    bool floodFillBorder(int px, int py, QRgb border);
    bool floodFillSurface(int px, int py, QRgb surface);
    // Pastes a picture at its own size with its top-left corner at (x, y) twips.
    virtual void paintImage(const QImage &image, float x, float y, RasterOp op);

    // Layer markers: the painter announces each layer it draws; a recording surface
    // keeps them, the screen surface ignores them.
    virtual void beginLayer(int layer) { (void)layer; }

    // Direct access for the fast symbol writers (32-bit pixels, rows of pixelWidth()).
    std::uint32_t *row(int py) { return reinterpret_cast<std::uint32_t *>(m_bits + std::ptrdiff_t(py) * m_stride); }
    QImage &image() { return m_image; }
    QPainter &painter() { return m_painter; }

protected:
    void applyPen(QRgb colour);
    void applyBrush();
    bool hatchHit(int x, int y) const;
    bool flood(int px, int py, QRgb key, bool borderMode);

    QImage &m_image;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    int m_w = 0, m_h = 0;
    float m_tx = 15.0f, m_ty = 15.0f;
    QPainter m_painter;
    TextMetricsCache *m_metrics = nullptr;
    std::unique_ptr<TextMetricsCache> m_ownMetrics;

    FillStyle m_fillStyle = FillStyle::Transparent;
    QRgb m_fillColour = 0xFF000000u;
    DrawStyle m_drawStyle = DrawStyle::Solid;
    int m_drawWidth = 1;
    QRgb m_foreColour = 0xFFFFFFFFu;
    QRgb m_backColour = 0xFF000000u;
    QFont m_font;
    float m_curX = 0, m_curY = 0;
    std::vector<std::uint8_t> m_mask;
    std::vector<std::int32_t> m_stack;
    struct Span {
        int y, xl, xr;
    };
    std::vector<Span> m_spans;
    // The pen last handed to the painter, so that runs of lines in one style set it once.
    bool m_penValid = false;
    QRgb m_penColour = 0;
    int m_penWidth = 1;
    DrawStyle m_penStyle = DrawStyle::Solid;
};

} // namespace qor::chart
