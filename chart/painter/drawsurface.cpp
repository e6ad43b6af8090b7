/*
 * Draws shapes, texts and pictures into a QImage, mostly through one QPainter opened in the
 * constructor and closed in the destructor. Drawing calls turn twips into pixels and the state
 * kept in the base class into a pen and brush. The pen is remembered between calls, so code that
 * gives the painter another pen must clear m_penValid. Flood fills, thin points and pasted
 * pictures bypass the painter and write 32-bit pixels themselves. Text sizes come from a
 * TextMetricsCache, which the caller may supply so that it serves more than one surface.
 */
#include "chart/painter/drawsurface.h"
#include "chart/painter/rounding.h"
#include "core/fonts.h"
#include "vur/projection.h"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace qor::chart {

namespace {
// Arial at 11 pixels in bold gives "Arial/11b". Fonts that differ only in some other property
// share a key, and so share cached widths.
QString fontKey(const QFont &f)
{
    return f.family() + QLatin1Char('/') + QString::number(f.pixelSize()) + (f.bold() ? QLatin1String("b") : QLatin1String(""))
        + (f.italic() ? QLatin1String("i") : QLatin1String(""));
}
} // namespace

// Holds the widths of one font at a time, in pixels. The twips factor is applied on return, so one
// entry serves surfaces with different pixel sizes.
float TextMetricsCache::width(const QFont &font, const QString &text, float twipsPerPixelX)
{
    const QString key = fontKey(font);
    // Another font drops every stored width, because the table is keyed by text alone. Alternating
    // between two fonts therefore measures afresh at each switch.
    if (key != m_fontKey || !m_metrics) {
        m_fontKey = key;
        m_widths.clear();
        m_metrics = std::make_unique<QFontMetrics>(font);
        m_height = m_metrics->height();
    }
    auto it = m_widths.constFind(text);
    if (it == m_widths.constEnd())
        it = m_widths.insert(text, m_metrics->horizontalAdvance(text));
    return float(it.value()) * twipsPerPixelX;
}

float TextMetricsCache::height(const QFont &font, float twipsPerPixelY)
{
    const QString key = fontKey(font);
    // The same reload as in width(): whichever is called first for a font prepares the metrics for
    // both. The widths must go too, or width() would find the key matching and return the old
    // font's values.
    if (key != m_fontKey || !m_metrics) {
        m_fontKey = key;
        m_widths.clear();
        m_metrics = std::make_unique<QFontMetrics>(font);
        m_height = m_metrics->height();
    }
    return float(m_height) * twipsPerPixelY;
}

void TextMetricsCache::clear()
{
    // Without metrics the next width() or height() reloads, whatever font it is given.
    m_fontKey.clear();
    m_widths.clear();
    m_metrics.reset();
}

DrawSurface::DrawSurface(QImage &image, float twipsPerPixelX, float twipsPerPixelY, TextMetricsCache *metrics)
    : ChartSurface(twipsPerPixelX, twipsPerPixelY), m_image(image), m_metrics(metrics)
{
    // The code that touches pixels directly treats each one as a 32-bit word, so any other format
    // is converted before the pointer and stride are taken.
    if (m_image.format() != QImage::Format_RGB32 && m_image.format() != QImage::Format_ARGB32
        && m_image.format() != QImage::Format_ARGB32_Premultiplied)
        m_image = m_image.convertToFormat(QImage::Format_RGB32);
    m_w = m_image.width();
    m_h = m_image.height();
    // bits() first separates the image from copies that share its data, so writes through this
    // pointer don't reach those copies.
    m_bits = m_image.bits();
    m_stride = m_image.bytesPerLine();
    if (!m_metrics) {
        m_ownMetrics = std::make_unique<TextMetricsCache>();
        m_metrics = m_ownMetrics.get();
    }
    m_font = core::ProgramFont(QStringLiteral("Arial"));
    m_font.setPixelSize(11);
    // An empty picture leaves the painter closed. The drawing methods test isActive() and do
    // nothing then, while text can still be measured.
    if (m_w > 0 && m_h > 0) {
        m_painter.begin(&m_image);
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    }
}

DrawSurface::~DrawSurface()
{
    // A painter has to be ended while the image it draws on still exists.
    if (m_painter.isActive())
        m_painter.end();
}

void DrawSurface::setFont(const QString &name, float sizePoints, bool bold, bool italic)
{
    QFont f = core::ProgramFont(name);
    // Points become pixels at 96 per inch: 8.25 points times 4/3 gives 11 pixels. The lower bound
    // of 1 is there because Qt refuses a pixel size of zero.
    f.setPixelSize(std::max(1, int(std::lround(double(sizePoints) * 4.0 / 3.0))));
    f.setBold(bold);
    f.setItalic(italic);
    // Only the state changes here; the painter receives the font when a text is written.
    m_font = f;
}

void DrawSurface::cls()
{
    if (m_w <= 0 || m_h <= 0)
        return;
    m_image.fill(m_backColour);
    // fill() can move the pixels to new memory if a copy shares them, so the pointer is fetched
    // again.
    m_bits = m_image.bits();
    m_curX = m_curY = 0;
}

void DrawSurface::applyPen(QRgb colour)
{
    // Runs of lines in one colour, width and style skip building a QPen. The comparison holds only
    // while the painter still has the pen set here, which is what m_penValid records.
    if (m_penValid && m_penColour == colour && m_penWidth == m_drawWidth && m_penStyle == m_drawStyle)
        return;
    m_penValid = true;
    m_penColour = colour;
    m_penWidth = m_drawWidth;
    m_penStyle = m_drawStyle;
    QPen pen{QColor::fromRgb(colour)};
    pen.setWidth(m_drawWidth);
    Qt::PenStyle st = Qt::SolidLine;
    // Dashes and dots apply to a width of 1 only. Wider pens draw solid, except that Invisible
    // still draws nothing.
    if (m_drawWidth == 1) {
        switch (m_drawStyle) {
        case DrawStyle::Dash: st = Qt::DashLine; break;
        case DrawStyle::Dot: st = Qt::DotLine; break;
        case DrawStyle::DashDot: st = Qt::DashDotLine; break;
        case DrawStyle::DashDotDot: st = Qt::DashDotDotLine; break;
        case DrawStyle::Invisible: st = Qt::NoPen; break;
        case DrawStyle::Solid: break;
        }
    } else if (m_drawStyle == DrawStyle::Invisible) {
        st = Qt::NoPen;
    }
    pen.setStyle(st);
    pen.setCapStyle(m_drawWidth > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(Qt::RoundJoin);
    m_painter.setPen(pen);
}

// The brush is set anew on each call, so other code may change the painter's brush without marking
// anything, unlike the pen.
void DrawSurface::applyBrush()
{
    Qt::BrushStyle bs = Qt::NoBrush;
    switch (m_fillStyle) {
    case FillStyle::Solid: bs = Qt::SolidPattern; break;
    case FillStyle::Transparent: bs = Qt::NoBrush; break;
    case FillStyle::HorizontalLine: bs = Qt::HorPattern; break;
    case FillStyle::VerticalLine: bs = Qt::VerPattern; break;
    // BDiagPattern rises to the right and FDiagPattern falls, the same directions that hatchHit()
    // gives for flood fills.
    case FillStyle::UpwardDiagonal: bs = Qt::BDiagPattern; break;
    case FillStyle::DownwardDiagonal: bs = Qt::FDiagPattern; break;
    case FillStyle::Cross: bs = Qt::CrossPattern; break;
    case FillStyle::DiagonalCross: bs = Qt::DiagCrossPattern; break;
    }
    m_painter.setBrush(QBrush(QColor::fromRgb(m_fillColour), bs));
}

void DrawSurface::line(float x1, float y1, float x2, float y2, QRgb colour)
{
    if (!m_painter.isActive())
        return;
    applyPen(colour);
    const QPoint a(toPixelX(x1), toPixelY(y1)), b(toPixelX(x2), toPixelY(y2));
    // Far-away ends (projected points near the back of the sphere) are clipped here so the
    // rasteriser never sees coordinates outside its integer range.
    constexpr int lim = 1 << 20;
    // Both ends are tested after rounding; a line within the limit goes to the painter whole and
    // is clipped there.
    if (std::abs(a.x()) > lim || std::abs(a.y()) > lim || std::abs(b.x()) > lim || std::abs(b.y()) > lim) {
        const QLineF l{QPointF(a), QPointF(b)};
        // The window reaches two picture sizes plus 16 pixels beyond each edge: for a width of 800
        // it runs from -1616 to 2416. Cut ends thus lie well outside the visible part.
        const QRectF clip(-2.0 * m_w - 16, -2.0 * m_h - 16, 5.0 * m_w + 32, 5.0 * m_h + 32);
        // Clipped to the widened picture.
        double t0 = 0, t1 = 1;
        const double dx = l.dx(), dy = l.dy();
        if (!vur::ClipSegment(l.x1(), l.y1(), l.x2(), l.y2(), clip.left(), clip.right(), clip.top(), clip.bottom(), t0,
                              t1))
            return;
        // t0 and t1 are fractions along the original line, so the shortened piece keeps its
        // direction.
        m_painter.drawLine(QPointF(l.x1() + t0 * dx, l.y1() + t0 * dy).toPoint(), QPointF(l.x1() + t1 * dx, l.y1() + t1 * dy).toPoint());
        return;
    }
    m_painter.drawLine(a, b);
}

void DrawSurface::polyline(const QPointF *points, int count, QRgb colour)
{
    if (!m_painter.isActive() || count < 2)
        return;
    constexpr int lim = 1 << 20;
    std::vector<QPoint> px(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const QPoint p(toPixelX(points[i].x()), toPixelY(points[i].y()));
        // Nothing has been painted at this point, so handing the whole chain to line() draws no
        // segment twice.
        if (std::abs(p.x()) > lim || std::abs(p.y()) > lim) {
            // Far-away ends: line() clips them.
            for (int j = 1; j < count; ++j)
                line(float(points[j - 1].x()), float(points[j - 1].y()), float(points[j].x()), float(points[j].y()),
                     colour);
            return;
        }
        px[std::size_t(i)] = p;
    }
    applyPen(colour);
    m_painter.drawPolyline(px.data(), count);
}

// Corners may come in either order. The inside is painted first and the outline over it, so the
// edge keeps its own colour.
void DrawSurface::box(float x1, float y1, float x2, float y2, QRgb colour)
{
    if (!m_painter.isActive())
        return;
    int l = toPixelX(x1), r = toPixelX(x2), t = toPixelY(y1), b = toPixelY(y2);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (m_fillStyle != FillStyle::Transparent) {
        applyBrush();
        m_painter.setPen(Qt::NoPen);
        m_penValid = false;
        // Without a pen, drawRect covers exactly its width, hence the + 1: edges at 10 and 14 need
        // 5 columns. The outline below leaves it out, since a one-pixel pen adds the last column
        // and row itself.
        m_painter.drawRect(QRect(l, t, r - l + 1, b - t + 1));
    }
    applyPen(colour);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(QRect(l, t, r - l, b - t));
}

// Both edges are included, so equal corners still paint one pixel. Fill style, line style and
// width play no part.
void DrawSurface::filledBox(float x1, float y1, float x2, float y2, QRgb colour)
{
    if (!m_painter.isActive())
        return;
    int l = toPixelX(x1), r = toPixelX(x2), t = toPixelY(y1), b = toPixelY(y2);
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    m_painter.fillRect(QRect(l, t, r - l + 1, b - t + 1), QColor::fromRgb(colour));
}

void DrawSurface::filledPolygon(const QPolygonF &twips, QRgb colour)
{
    if (!m_painter.isActive() || twips.size() < 3)
        return;
    // Corners are rounded but stay doubles, since a far-away one might not fit an int before the
    // clipping below.
    QPolygonF px;
    px.reserve(twips.size());
    for (const QPointF &p : twips)
        px << QPointF(std::nearbyint(p.x() / m_tx), std::nearbyint(p.y() / m_ty));
    // Far-away corners are cut off on a widened picture, as lines are, so that the
    // rasteriser never sees coordinates outside its integer range.
    const QRectF clip(-2.0 * m_w - 16, -2.0 * m_h - 16, 5.0 * m_w + 32, 5.0 * m_h + 32);
    if (!clip.contains(px.boundingRect()))
        px = px.intersected(QPolygonF(clip));
    // Clipping can leave nothing of a polygon that lies wholly outside the window.
    if (px.size() < 3)
        return;
    m_painter.setPen(Qt::NoPen);
    m_penValid = false;
    m_painter.setBrush(QColor::fromRgb(colour));
    m_painter.drawPolygon(px);
}

void DrawSurface::circle(float x, float y, float r, QRgb colour)
{
    if (!m_painter.isActive())
        return;
    // The radius is divided by each axis' own pixel size, so a circle in twips becomes an ellipse
    // in pixels when the two differ.
    const double cx = double(x) / m_tx, cy = double(y) / m_ty, rx = double(r) / m_tx, ry = double(r) / m_ty;
    // Wholly off the picture: nothing to draw.
    if (cx + rx < -1 || cx - rx > m_w || cy + ry < -1 || cy - ry > m_h)
        return;
    // A circle far larger than the picture around it: its outline never shows, and its
    // inside is the whole picture (a true-size object seen from within).
    const double fx = std::max(std::fabs(cx), std::fabs(cx - m_w)), fy = std::max(std::fabs(cy), std::fabs(cy - m_h));
    // fx and fy are the distances from the centre to the farther picture edges, so the sum is
    // below 1 when even the farthest corner lies inside. In an 800 by 600 picture with the centre
    // in the middle and a radius of 10000 pixels it is 0.0016 + 0.0009.
    if (rx > 8192 && (fx * fx) / (rx * rx) + (fy * fy) / (ry * ry) < 1.0) {
        if (m_fillStyle != FillStyle::Transparent) {
            applyBrush();
            m_painter.setPen(Qt::NoPen);
            m_penValid = false;
            m_painter.drawRect(QRect(0, 0, m_w, m_h));
        }
        return;
    }
    const int l = toPixelX(x - r), rr = toPixelX(x + r), t = toPixelY(y - r), b = toPixelY(y + r);
    applyPen(colour);
    if (m_fillStyle == FillStyle::Transparent) m_painter.setBrush(Qt::NoBrush);
    else applyBrush();
    // A tiny circle can round to an empty rectangle: at 15 twips per pixel, x = 150 and r = 5 put
    // both sides in column 10. A point keeps such a symbol visible.
    if (rr == l && b == t) {
        m_painter.drawPoint(l, t);
        return;
    }
    m_painter.drawEllipse(QRect(l, t, rr - l, b - t));
}

void DrawSurface::fillPath(const QPainterPath &twips)
{
    if (!m_painter.isActive() || m_fillStyle == FillStyle::Transparent)
        return;
    applyBrush();
    m_painter.setPen(Qt::NoPen);
    m_penValid = false;
    // The path is scaled without rounding to whole pixels, so its curves keep their shape.
    m_painter.drawPath(QTransform::fromScale(1.0 / m_tx, 1.0 / m_ty).map(twips));
}

namespace {
// Horizontal and vertical radii (twips) of an ellipse of aspect vertical / horizontal: r is
// the horizontal radius when the aspect is below 1, the vertical one otherwise.
void ellipseRadii(float r, float aspect, double &rx, double &ry)
{
    // Written as a negation so that NaN, as well as zero and negative aspects, falls back to a
    // circle.
    if (!(aspect > 0))
        aspect = 1.0f;
    // r is the longer radius either way: with r = 300, an aspect of 0.5 gives 300 by 150 and an
    // aspect of 2 gives 150 by 300.
    if (aspect < 1.0f) {
        rx = r;
        ry = double(r) * aspect;
    } else {
        ry = r;
        rx = double(r) / aspect;
    }
}
} // namespace

void DrawSurface::ellipse(float x, float y, float r, QRgb colour, float aspect)
{
    if (!m_painter.isActive())
        return;
    // A true circle takes the path that handles off-picture, huge and sub-pixel sizes.
    if (aspect == 1.0f) {
        circle(x, y, r, colour);
        return;
    }
    double rx = 0, ry = 0;
    ellipseRadii(r, aspect, rx, ry);
    applyPen(colour);
    if (m_fillStyle == FillStyle::Transparent) m_painter.setBrush(Qt::NoBrush);
    else applyBrush();
    // Each edge is rounded by itself and the size is their difference, so the right and bottom
    // edges don't drift by a pixel.
    m_painter.drawEllipse(QRect(toPixelX(x - rx), toPixelY(y - ry), toPixelX(x + rx) - toPixelX(x - rx),
                                toPixelY(y + ry) - toPixelY(y - ry)));
}

void DrawSurface::sector(float x, float y, float r, QRgb colour, float aspect, double start, double end)
{
    if (!m_painter.isActive())
        return;
    double rx = 0, ry = 0;
    ellipseRadii(r, aspect, rx, ry);
    constexpr double kDegrees = 180.0 / 3.14159265358979323846;
    double span = (end - start) * kDegrees;
    // Brings the angle to a positive turn: from 270 to 90 degrees the difference of -180 becomes
    // 180. Equal angles give a full 360.
    while (span <= 0)
        span += 360.0;
    applyPen(colour);
    if (m_fillStyle == FillStyle::Transparent) m_painter.setBrush(Qt::NoBrush);
    else applyBrush();
    const QRect box(toPixelX(x - rx), toPixelY(y - ry), toPixelX(x + rx) - toPixelX(x - rx),
                    toPixelY(y + ry) - toPixelY(y - ry));
    // drawPie counts in sixteenths of a degree, counter-clockwise from the x axis, so 90 degrees
    // is passed as 1440.
    m_painter.drawPie(box, int(std::lround(start * kDegrees * 16.0)), int(std::lround(span * 16.0)));
}

void DrawSurface::pset(float x, float y, QRgb colour)
{
    const int px = toPixelX(x), py = toPixelY(y);
    // A thin point is written straight into the row, which nothing clips, so the bounds are
    // checked here. A point off the picture still moves the current position below.
    if (m_drawWidth <= 1) {
        if (px >= 0 && py >= 0 && px < m_w && py < m_h)
            row(py)[px] = colour | 0xFF000000u;
    } else if (m_painter.isActive()) {
        // The square is centred as far as whole pixels allow: at column 10, a width of 3 covers 9
        // to 11 and a width of 4 covers 8 to 11.
        m_painter.fillRect(QRect(px - m_drawWidth / 2, py - m_drawWidth / 2, m_drawWidth, m_drawWidth),
                           QColor::fromRgb(colour));
    }
    m_curX = x;
    m_curY = y;
}

float DrawSurface::textWidth(const QString &text)
{
    return m_metrics->width(m_font, text, m_tx);
}

float DrawSurface::textHeight()
{
    return m_metrics->height(m_font, m_ty);
}

void DrawSurface::print(const QString &text)
{
    // An empty text returns before the position changes, so it doesn't advance a line.
    if (!m_painter.isActive() || text.isEmpty())
        return;
    m_painter.setFont(m_font);
    m_painter.setPen(QColor::fromRgb(m_foreColour));
    m_penValid = false;
    const int px = toPixelX(m_curX), py = toPixelY(m_curY);
    QFontMetrics fm(m_font);
    // drawText places the baseline, while the current position is the top of the text; the ascent
    // bridges the two.
    m_painter.drawText(QPoint(px, py + fm.ascent()), text);
    // The next line starts at the left edge of the surface, not under this text, so a column needs
    // its x set again.
    m_curX = 0;
    m_curY += textHeight();
}

void DrawSurface::printStatic(const QStaticText &text)
{
    if (!m_painter.isActive() || text.text().isEmpty())
        return;
    m_painter.setFont(m_font);
    m_painter.setPen(QColor::fromRgb(m_foreColour));
    m_penValid = false;
    // Static text is placed by its top-left corner, so no ascent is added as in print().
    m_painter.drawStaticText(QPoint(toPixelX(m_curX), toPixelY(m_curY)), text);
    m_curX = 0;
    m_curY += textHeight();
}

QRgb DrawSurface::pixel(int px, int py) const
{
    // Coordinates here are pixels, not twips. The alpha byte is forced to opaque on a valid read,
    // so results compare directly with the surface's colours.
    if (px < 0 || py < 0 || px >= m_w || py >= m_h)
        return InvalidColour;
    return reinterpret_cast<const std::uint32_t *>(m_bits + std::ptrdiff_t(py) * m_stride)[px] | 0xFF000000u;
}

bool DrawSurface::hatchHit(int x, int y) const
{
    // Hatch lines repeat every 8 pixels counted from the picture's origin, so regions filled
    // separately join without a shift. For example, (3, 5) sums to 8 and lies on an upward
    // diagonal.
    switch (m_fillStyle) {
    case FillStyle::Solid: return true;
    case FillStyle::Transparent: return false;
    case FillStyle::HorizontalLine: return (y & 7) == 0;
    case FillStyle::VerticalLine: return (x & 7) == 0;
    case FillStyle::UpwardDiagonal: return ((x + y) & 7) == 0;
    case FillStyle::DownwardDiagonal: return ((x - y) & 7) == 0;
    case FillStyle::Cross: return (x & 7) == 0 || (y & 7) == 0;
    case FillStyle::DiagonalCross: return ((x + y) & 7) == 0 || ((x - y) & 7) == 0;
    }
    return false;
}

bool DrawSurface::floodFillBorder(int px, int py, QRgb border)
{
    // Spreads over any colour until it meets the border colour.
    return flood(px, py, border | 0xFF000000u, true);
}

bool DrawSurface::floodFillSurface(int px, int py, QRgb surface)
{
    // Spreads only over pixels of the given colour and stops at any other.
    return flood(px, py, surface | 0xFF000000u, false);
}

// Scan-line flood fill. The region is found first as spans on a mask, then painted, so a
// fill colour equal to the region's own colour, or a hatch, never changes what is inside.
bool DrawSurface::flood(int px, int py, QRgb key, bool borderMode)
{
    if (px < 0 || py < 0 || px >= m_w || py >= m_h)
        return false;
    // The mask is allocated again only when its size doesn't fit. Between fills it is all zero,
    // because each fill clears the spans it marked.
    if (m_mask.size() != std::size_t(m_w) * std::size_t(m_h))
        m_mask.assign(std::size_t(m_w) * std::size_t(m_h), 0);
    const std::uint32_t k = key | 0xFF000000u;
    // A marked pixel counts as outside, which keeps the search from entering it twice and makes it
    // end.
    auto inside = [&](int x, int y) -> bool {
        if (m_mask[std::size_t(y) * std::size_t(m_w) + std::size_t(x)])
            return false;
        const std::uint32_t c = row(y)[x] | 0xFF000000u;
        return borderMode ? c != k : c == k;
    };
    if (!inside(px, py))
        return false;
    m_stack.clear();
    m_spans.clear();
    // x goes in before y, so y comes out first; the pushes in the loop keep the same order.
    m_stack.push_back(px);
    m_stack.push_back(py);
    while (!m_stack.empty()) {
        const int y = m_stack.back();
        m_stack.pop_back();
        const int x = m_stack.back();
        m_stack.pop_back();
        // A seed may have been covered by a span found since it was pushed.
        if (!inside(x, y))
            continue;
        int xl = x, xr = x;
        while (xl > 0 && inside(xl - 1, y)) --xl;
        while (xr < m_w - 1 && inside(xr + 1, y)) ++xr;
        // The span is marked before its neighbours are searched, so the rows above and below don't
        // lead back into it.
        std::memset(&m_mask[std::size_t(y) * std::size_t(m_w) + std::size_t(xl)], 1, std::size_t(xr - xl + 1));
        m_spans.push_back({y, xl, xr});
        // Only pixels directly above or below the span are tried, so the fill doesn't slip through
        // a diagonal gap in a border.
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= m_h)
                continue;
            bool run = false;
            for (int i = xl; i <= xr; ++i) {
                const bool in = inside(i, ny);
                // One seed per unbroken run is enough, since the seed widens to the whole run when
                // popped. A row reading in, in, out, in pushes two.
                if (in && !run) {
                    m_stack.push_back(i);
                    m_stack.push_back(ny);
                }
                run = in;
            }
        }
    }
    const std::uint32_t fill = m_fillColour;
    const bool solid = m_fillStyle == FillStyle::Solid;
    for (const Span &sp : m_spans) {
        std::uint32_t *r = row(sp.y);
        if (solid) {
            std::fill(r + sp.xl, r + sp.xr + 1, fill);
        } else {
            // Pixels between the hatch lines keep what was drawn there.
            for (int x = sp.xl; x <= sp.xr; ++x)
                if (hatchHit(x, sp.y))
                    r[x] = fill;
        }
        // Clearing just these spans restores the empty mask without touching the rest of it.
        std::memset(&m_mask[std::size_t(sp.y) * std::size_t(m_w) + std::size_t(sp.xl)], 0, std::size_t(sp.xr - sp.xl + 1));
    }
    // True means that a region was found, even if a transparent fill style painted nothing in it.
    return true;
}

void DrawSurface::paintImage(const QImage &src, float x, float y, RasterOp op)
{
    if (src.isNull())
        return;
    // Pasted once per trajectory point: no copy of the picture unless it needs converting.
    QImage converted;
    const QImage *s = &src;
    if (src.format() != QImage::Format_RGB32 && src.format() != QImage::Format_ARGB32) {
        converted = src.convertToFormat(QImage::Format_RGB32);
        s = &converted;
    }
    const int x0 = toPixelX(x), y0 = toPixelY(y);
    // The part of the image inside the picture, clipped once (64-bit: x0 may be far away).
    const auto clip = [](int origin, int size, int limit, int &first, int &end) {
        // Gives the range of source columns or rows that fall inside the picture. With origin -3,
        // size 10 and limit 5, first is 3 and end is 8, so five remain.
        first = int(std::max<std::int64_t>(0, -std::int64_t(origin)));
        end = int(std::min<std::int64_t>(size, std::int64_t(limit) - origin));
    };
    int sxFirst = 0, sxEnd = 0, syFirst = 0, syEnd = 0;
    clip(x0, s->width(), m_w, sxFirst, sxEnd);
    clip(y0, s->height(), m_h, syFirst, syEnd);
    const uchar *bits = s->constBits();
    const qsizetype stride = s->bytesPerLine();
    const int n = sxEnd - sxFirst;
    // An image wholly beside the picture gives zero or a negative count; one wholly above or below
    // leaves the row loop empty.
    if (n <= 0)
        return;
    for (int sy = syFirst; sy < syEnd; ++sy) {
        const auto *from = reinterpret_cast<const std::uint32_t *>(bits + std::ptrdiff_t(sy) * stride) + sxFirst;
        std::uint32_t *to = row(y0 + sy) + (x0 + sxFirst);
        switch (op) {
        case RasterOp::Copy:
            // Source alpha is ignored: even transparent pixels are copied, as opaque ones.
            for (int i = 0; i < n; ++i)
                to[i] = (from[i] & 0x00FFFFFFu) | 0xFF000000u;
            break;
        case RasterOp::Or:
            // Black source pixels leave the picture as it is, so a symbol on black shows without
            // its background.
            for (int i = 0; i < n; ++i)
                to[i] = (to[i] | (from[i] & 0x00FFFFFFu)) | 0xFF000000u;
            break;
        case RasterOp::Xor:
            // Pasting the same image again at the same place restores the colours that were there.
            for (int i = 0; i < n; ++i)
                to[i] = (to[i] ^ (from[i] & 0x00FFFFFFu)) | 0xFF000000u;
            break;
        }
    }
}

} // namespace qor::chart
