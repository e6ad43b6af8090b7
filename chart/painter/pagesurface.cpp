/*
 * Draws the chart's shapes and texts, given in twips, on a paged device: each coordinate is
 * multiplied by the dots per twip and handed to one QPainter. The drawing calls leave the page
 * untouched unless begin() has succeeded and end() has not yet been called, whereas fonts can be
 * set and texts measured at any time. Pen and brush are built afresh from the current draw and
 * fill settings, so those must be set before the shape they apply to. Texts start at a cursor that
 * pset(), print() and cls() move.
 */
#include "chart/painter/pagesurface.h"

#include "chart/painter/rounding.h"
#include "core/fonts.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace qor::chart {

namespace {
constexpr double kTwipsPerInch = 1440.0;

// Dash patterns of the line styles in screen pixels (Qt's own, in pen widths).
QList<qreal> dashPattern(DrawStyle s)
{
    switch (s) {
    case DrawStyle::Dash: return {4, 2};
    case DrawStyle::Dot: return {1, 2};
    case DrawStyle::DashDot: return {4, 2, 1, 2};
    case DrawStyle::DashDotDot: return {4, 2, 1, 2, 1, 2};
    default: return {};
    }
}
} // namespace

PageSurface::PageSurface(QPagedPaintDevice &device, float tx, float ty) : ChartSurface(tx, ty), m_device(device)
{
    // The floor of 1 keeps m_k above zero, because the page size is divided by it. At 720 dpi m_k
    // is 0.5, so a page 5760 dots wide measures 11520 twips.
    const int dpi = std::max(1, device.logicalDpiX());
    m_k = dpi / kTwipsPerInch;
    m_hatch = dpi / 96.0;
    m_width = float(std::floor(device.width() / m_k));
    m_height = float(std::floor(device.height() / m_k));
    setFont(QStringLiteral("Arial"), 8.0f, false, false);
    m_backColour = 0xFFFFFFFFu;
    m_foreColour = 0xFF000000u;
}

// Ends a document the caller left open while the device reference is still in use; the result of
// end() is not looked at here.
PageSurface::~PageSurface()
{
    if (m_painter.isActive())
        m_painter.end();
}

bool PageSurface::begin()
{
    // A repeated call neither restarts the document nor resets the scale.
    if (m_painter.isActive())
        return true;
    if (!m_painter.begin(&m_device)) {
        m_failed = true;
        return false;
    }
    // The device's page is known for sure once the document has started.
    const int dpi = std::max(1, m_device.logicalDpiX());
    m_k = dpi / kTwipsPerInch;
    m_hatch = dpi / 96.0;
    m_width = float(std::floor(m_device.width() / m_k));
    m_height = float(std::floor(m_device.height() / m_k));
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Nothing is drawn outside the printable area: a printer's page reaches beyond it (the
    // margins it cannot print), where the white bands that close the chart do not go.
    m_painter.setClipRect(QRectF(0, 0, m_device.width(), m_device.height()));
    // Metrics built before the document started may rest on another resolution, so the next
    // measurement builds them again.
    m_metrics.reset();
    return true;
}

bool PageSurface::end()
{
    // Ending a page that is not active returns false but does not mark the page as failed.
    if (!m_painter.isActive())
        return false;
    const bool ok = m_painter.end();
    if (!ok)
        m_failed = true;
    return ok;
}

// Counts screen pixels, not device dots: 11520 twips at 15 twips per pixel give 768, whatever the
// printer's resolution.
int PageSurface::pixelWidth() const
{
    return roundHalfEven(double(m_width) / double(m_tx));
}

int PageSurface::pixelHeight() const
{
    return roundHalfEven(double(m_height) / double(m_ty));
}

void PageSurface::setFont(const QString &name, float sizePoints, bool bold, bool italic)
{
    QFont f = core::ProgramFont(name);
    // Qt accepts only point sizes above zero, so zero or less becomes 1 point.
    f.setPointSizeF(sizePoints > 0 ? double(sizePoints) : 1.0);
    f.setBold(bold);
    f.setItalic(italic);
    m_font = f;
    m_metrics.reset();
}

// Built on first use and kept until setFont() or begin() drops it, so the returned reference must
// not be held across either call. The values are device dots; textWidth() and textHeight() divide
// by m_k to get twips.
const QFontMetricsF &PageSurface::metrics()
{
    if (!m_metrics)
        m_metrics = std::make_unique<QFontMetricsF>(m_font, &m_device);
    return *m_metrics;
}

float PageSurface::textWidth(const QString &text)
{
    return float(metrics().horizontalAdvance(text) / m_k);
}

float PageSurface::textHeight()
{
    return float(metrics().height() / m_k);
}

void PageSurface::applyPen(QRgb colour)
{
    // The alpha of the colour is ignored by fromRgb(), so lines are opaque.
    QPen pen{QColor::fromRgb(colour)};
    pen.setWidthF(m_drawWidth);
    pen.setCapStyle(m_drawWidth > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (m_drawStyle == DrawStyle::Invisible) {
        pen.setStyle(Qt::NoPen);
    } else if (m_drawStyle != DrawStyle::Solid) {
        // The pattern in screen pixels, as long on paper as on the screen whatever the pen.
        const double unit = double(m_tx) * m_k / std::max(1, m_drawWidth);
        // Qt multiplies a pattern by the pen width, hence the division in unit. With m_tx 15, m_k
        // 0.5 and a pen of 3 dots, unit is 2.5 and {4, 2} becomes {10, 5}: 30 and 15 dots, which
        // are 4 and 2 screen pixels of 7.5 dots.
        QList<qreal> dashes = dashPattern(m_drawStyle);
        for (qreal &d : dashes)
            d *= unit;
        pen.setDashPattern(dashes);
    }
    m_painter.setPen(pen);
}

QBrush PageSurface::fillBrush() const
{
    Qt::BrushStyle bs = Qt::NoBrush;
    switch (m_fillStyle) {
    case FillStyle::Solid: bs = Qt::SolidPattern; break;
    case FillStyle::Transparent: bs = Qt::NoBrush; break;
    case FillStyle::HorizontalLine: bs = Qt::HorPattern; break;
    case FillStyle::VerticalLine: bs = Qt::VerPattern; break;
    case FillStyle::UpwardDiagonal: bs = Qt::BDiagPattern; break;
    case FillStyle::DownwardDiagonal: bs = Qt::FDiagPattern; break;
    case FillStyle::Cross: bs = Qt::CrossPattern; break;
    case FillStyle::DiagonalCross: bs = Qt::DiagCrossPattern; break;
    }
    QBrush b(QColor::fromRgb(m_fillColour), bs);
    // Only hatches have a spacing to scale; a solid or empty brush needs no transform.
    if (bs != Qt::NoBrush && bs != Qt::SolidPattern)
        b.setTransform(QTransform::fromScale(m_hatch, m_hatch));
    return b;
}

void PageSurface::cls()
{
    if (!m_painter.isActive())
        return;
    m_painter.fillRect(QRectF(0, 0, m_device.width(), m_device.height()), QColor::fromRgb(m_backColour));
    m_curX = m_curY = 0;
}

void PageSurface::line(float x1, float y1, float x2, float y2, QRgb colour)
{
    if (!m_painter.isActive())
        return;
    applyPen(colour);
    m_painter.drawLine(dot(x1, y1), dot(x2, y2));
}

void PageSurface::polyline(const QPointF *points, int count, QRgb colour)
{
    if (!m_painter.isActive() || count < 2)
        return;
    applyPen(colour);
    QPolygonF p;
    p.reserve(count);
    for (int i = 0; i < count; ++i)
        p << dot(points[i].x(), points[i].y());
    m_painter.drawPolyline(p);
}

void PageSurface::box(float x1, float y1, float x2, float y2, QRgb colour)
{
    if (!m_painter.isActive())
        return;
    // The corners may come in any order; normalizing gives the rectangle a positive width and
    // height.
    const QRectF r = QRectF(dot(x1, y1), dot(x2, y2)).normalized();
    if (m_fillStyle != FillStyle::Transparent)
        m_painter.fillRect(r, fillBrush());
    applyPen(colour);
    // The fill is already down. Without this reset drawRect() would fill again with whatever brush
    // an earlier call, such as ellipse(), left in the painter.
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(r);
}

void PageSurface::filledBox(float x1, float y1, float x2, float y2, QRgb colour)
{
    if (!m_painter.isActive())
        return;
    m_painter.fillRect(QRectF(dot(x1, y1), dot(x2, y2)).normalized(), QColor::fromRgb(colour));
}

void PageSurface::filledPolygon(const QPolygonF &twips, QRgb colour)
{
    if (!m_painter.isActive() || twips.size() < 3)
        return;
    QPolygonF p;
    p.reserve(twips.size());
    for (const QPointF &t : twips)
        p << dot(t.x(), t.y());
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(QColor::fromRgb(colour));
    m_painter.drawPolygon(p);
}

void PageSurface::fillPath(const QPainterPath &twips)
{
    if (!m_painter.isActive() || m_fillStyle == FillStyle::Transparent)
        return;
    // The path itself is scaled rather than the painter, so the hatch keeps the spacing set in
    // fillBrush().
    m_painter.fillPath(QTransform::fromScale(m_k, m_k).map(twips), fillBrush());
}

void PageSurface::radii(float r, float aspect, double &rx, double &ry)
{
    // Zero, negative and NaN aspects count as a circle. The given radius is the longer one: r 100
    // gives 100 by 50 at aspect 0.5 and 50 by 100 at aspect 2.
    if (!(aspect > 0))
        aspect = 1.0f;
    if (aspect < 1.0f) {
        rx = r;
        ry = double(r) * aspect;
    } else {
        ry = r;
        rx = double(r) / aspect;
    }
}

void PageSurface::circle(float x, float y, float r, QRgb colour)
{
    ellipse(x, y, r, colour, 1.0f);
}

void PageSurface::ellipse(float x, float y, float r, QRgb colour, float aspect)
{
    if (!m_painter.isActive())
        return;
    double rx = 0, ry = 0;
    radii(r, aspect, rx, ry);
    applyPen(colour);
    m_painter.setBrush(m_fillStyle == FillStyle::Transparent ? QBrush(Qt::NoBrush) : fillBrush());
    m_painter.drawEllipse(dot(x, y), rx * m_k, ry * m_k);
}

void PageSurface::sector(float x, float y, float r, QRgb colour, float aspect, double start, double end)
{
    if (!m_painter.isActive())
        return;
    double rx = 0, ry = 0;
    radii(r, aspect, rx, ry);
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    double span = (end - start) * kDegrees;
    // The sector runs counter-clockwise from start to end. From 270 to 90 degrees the difference
    // of -180 becomes 180, and equal angles give a full turn.
    while (span <= 0)
        span += 360.0;
    QPainterPath path;
    const QPointF c = dot(x, y);
    const QRectF box(c.x() - rx * m_k, c.y() - ry * m_k, 2 * rx * m_k, 2 * ry * m_k);
    path.moveTo(c);
    path.arcTo(box, start * kDegrees, span);
    path.closeSubpath();
    applyPen(colour);
    m_painter.setBrush(m_fillStyle == FillStyle::Transparent ? QBrush(Qt::NoBrush) : fillBrush());
    m_painter.drawPath(path);
}

void PageSurface::pset(float x, float y, QRgb colour)
{
    if (m_painter.isActive()) {
        QPen pen{QColor::fromRgb(colour)};
        pen.setWidthF(m_drawWidth);
        pen.setCapStyle(Qt::RoundCap);
        m_painter.setPen(pen);
        m_painter.drawPoint(dot(x, y));
    }
    // The cursor moves even when nothing can be drawn.
    m_curX = x;
    m_curY = y;
}

void PageSurface::print(const QString &text)
{
    if (m_painter.isActive() && !text.isEmpty()) {
        const QFontMetricsF &fm = metrics();
        m_painter.setFont(m_font);
        m_painter.setPen(QColor::fromRgb(m_foreColour));
        const QPointF at = dot(m_curX, m_curY);
        // The box goes down before the text, or it would cover it.
        if (!m_transparentText)
            m_painter.fillRect(QRectF(at, QSizeF(fm.horizontalAdvance(text), fm.height())),
                               QColor::fromRgb(m_backColour));
        // drawText() expects the baseline while the cursor marks the top of the line, so the
        // ascent is added.
        m_painter.drawText(QPointF(at.x(), at.y() + fm.ascent()), text);
    }
    // As after a printed line, the cursor returns to the left edge one line lower, also for an
    // empty text or an inactive painter.
    m_curX = 0;
    m_curY += textHeight();
}

void PageSurface::printStatic(const QStaticText &text)
{
    print(text.text());
}

} // namespace qor::chart
