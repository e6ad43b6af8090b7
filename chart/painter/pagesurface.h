#pragma once
// PageSurface: a printed page, through a QPainter on a paged device (a printer reached through
// CUPS, a PDF writer). The page's origin is the top-left corner of the device's printable
// area; width() and height() are that area in twips, and nothing is drawn outside it.
//
// Twips become device dots here (dots = twips x dpi / 1440) and never through a painter
// transform, which would scale the fonts with the drawing: a font keeps its size in points at
// any resolution, and texts are measured with the device's own metrics. Pen widths are device
// dots, as a printer's are. Hatch patterns, drawn by Qt eight device pixels apart, are scaled
// by dpi / 96 so that their lines lie as far apart as on the screen.
#include "chart/painter/chartsurface.h"

#include <QPainter>
#include <memory>

class QPagedPaintDevice;
class QFontMetricsF;

namespace qor::chart {

class PageSurface : public ChartSurface {
public:
    // screenTwipsPerPixel: the screen's pair (ScreenTwipsPerPixel), the unit of the sizes the
    // chart counts in pixels and of the label grid's cells.
    PageSurface(QPagedPaintDevice &device, float screenTwipsPerPixelX, float screenTwipsPerPixelY);
    ~PageSurface() override;

    // Starts the document on the device (the first output of a job); false when the device
    // refuses. Drawing before begin() or after end() does nothing.
    bool begin();
    // Ends the document and hands it on; false when the device reports a failure.
    bool end();
    bool isActive() const { return m_painter.isActive(); }
    QPainter &painter() { return m_painter; }
    QPagedPaintDevice &device() { return m_device; }
    // Device dots per twip.
    double dotsPerTwip() const { return m_k; }

    // Transparent text (SetBkMode 1) or text on a box of the back colour (SetBkMode 2).
    void setTransparentText(bool transparent) override { m_transparentText = transparent; }
    bool transparentText() const { return m_transparentText; }

    float width() const override { return m_width; }
    float height() const override { return m_height; }
    int pixelWidth() const override;
    int pixelHeight() const override;
    void setFont(const QString &name, float sizePoints, bool bold, bool italic) override;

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
    bool failed() const override { return m_failed; }

    // Marks the page as failed (the device gave up; later drawing is ignored).
    void setFailed() { m_failed = true; }

private:
    QPointF dot(double x, double y) const { return {x * m_k, y * m_k}; }
    void applyPen(QRgb colour);
    QBrush fillBrush() const;
    const QFontMetricsF &metrics();
    // Radii of the ellipse of a circle call: horizontal and vertical, twips.
    static void radii(float r, float aspect, double &rx, double &ry);

    QPagedPaintDevice &m_device;
    QPainter m_painter;
    double m_k = 1.0;    // dots per twip
    double m_hatch = 1.0; // hatch scale: dpi / 96
    float m_width = 0, m_height = 0;
    bool m_transparentText = true;
    bool m_failed = false;
    std::unique_ptr<QFontMetricsF> m_metrics;
};

} // namespace qor::chart
