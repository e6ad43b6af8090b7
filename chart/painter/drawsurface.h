#pragma once
// DrawSurface: the chart's picture, a ChartSurface over a QImage. Positions and lengths are
// in twips (1/1440 inch) as the chart's projection gives them; the surface turns them into
// pixels by dividing by the twips per pixel and rounding halves to even. Besides the drawing
// of every surface it offers the pixel-level operations the screen's layers rely on: pixel
// reads, border and surface flood fills, pictures pasted by copy, OR or exclusive OR, and
// its rows of pixels for the fast symbol writers.
//
// Lines and shapes are drawn without anti-aliasing so that a flood fill that follows
// stops exactly at its border.
#include "chart/painter/chartsurface.h"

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

class DrawSurface : public ChartSurface {
public:
    // The image must be Format_RGB32 or Format_ARGB32(_Premultiplied); it stays owned by
    // the caller and must outlive the surface. twipsPerPixel: the screen's pair.
    DrawSurface(QImage &image, float twipsPerPixelX, float twipsPerPixelY, TextMetricsCache *metrics = nullptr);
    ~DrawSurface() override;

    // Picture size in twips and pixels (final: the symbol writers read them per symbol).
    float width() const final { return float(m_w) * m_tx; }
    float height() const final { return float(m_h) * m_ty; }
    int pixelWidth() const final { return m_w; }
    int pixelHeight() const final { return m_h; }
    // Font by name and size in points (one point = 4/3 screen pixel at 96 dots per inch).
    void setFont(const QString &name, float sizePoints, bool bold, bool italic) override;

    // The nearest colour the picture can show: a true-colour picture shows every colour.
    static QRgb nearestColour(QRgb c) { return c | 0xFF000000u; }

    void cls() override;
    void line(float x1, float y1, float x2, float y2, QRgb colour) override;
    void polyline(const QPointF *points, int count, QRgb colour) override;
    void box(float x1, float y1, float x2, float y2, QRgb colour) override;
    void filledBox(float x1, float y1, float x2, float y2, QRgb colour) override;
    void filledPolygon(const QPolygonF &twips, QRgb colour) override;
    void fillPath(const QPainterPath &twips) override;
    void circle(float x, float y, float r, QRgb colour) override;
    void ellipse(float x, float y, float r, QRgb colour, float aspect) override;
    void sector(float x, float y, float r, QRgb colour, float aspect, double start, double end) override;
    void pset(float x, float y, QRgb colour) override;
    void print(const QString &text) override;
    void printStatic(const QStaticText &text) override;
    float textWidth(const QString &text) override;
    float textHeight() override;
    DrawSurface *raster() override { return this; }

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
    QPainter m_painter;
    TextMetricsCache *m_metrics = nullptr;
    std::unique_ptr<TextMetricsCache> m_ownMetrics;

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
