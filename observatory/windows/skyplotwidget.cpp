/*
 * Paints the sky diagram from the widget's current size and the last stored dot. One scale from
 * twips to pixels serves both grid and dot, so they stay aligned when the widget is resized.
 */
#include "observatory/windows/skyplotwidget.h"

#include <QPainter>

namespace qor::observatory {

namespace {
constexpr double kZenithX = 1560, kZenithY = 930, kHorizon = 750; // twips
} // namespace

SkyPlotWidget::SkyPlotWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("shpScopePos"));
    setMinimumSize(150, 150);
}

void SkyPlotWidget::setDot(const SkyPlotDot &dot)
{
    // An equal dot schedules no repaint.
    if (dot == m_dot)
        return;
    m_dot = dot;
    update();
}

void SkyPlotWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics fm(font());
    // Room for the cardinal letters outside the horizon circle.
    const double margin = std::max(fm.horizontalAdvance(QStringLiteral("O")), fm.height()) + 8;
    // The floor of 10 keeps the scale positive when the margins exceed the widget. At 150 × 150
    // pixels with a margin of 24, side is 102 and scale 0.068 pixels per twip.
    const double side = std::max(10.0, std::min(width(), height()) - 2 * margin);
    const double scale = side / (2 * kHorizon);
    const QPointF centre(width() / 2.0, height() / 2.0);
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // Radius is linear in zenith distance: k = 1 is 60° at 250 twips, k = 2 is 30° at 500.
    for (int k = 1; k <= 3; ++k) // horizon, 30° and 60°
        p.drawEllipse(centre, kHorizon * scale * k / 3, kHorizon * scale * k / 3);
    p.drawLine(centre + QPointF(0, -kHorizon * scale), centre + QPointF(0, kHorizon * scale));
    p.drawLine(centre + QPointF(-kHorizon * scale, 0), centre + QPointF(kHorizon * scale, 0));
    const double r = kHorizon * scale + 2;
    // North up, east to the left, as the sky is seen from below.
    const struct {
        const char *text;
        QPointF at;
    } cardinals[] = {{"N", {0, -r - 2}}, {"S", {0, r + fm.ascent() + 2}}, {"E", {-r - 4 - fm.horizontalAdvance(QStringLiteral("E")) / 2.0, fm.ascent() / 2.0}},
                         {"O", {r + 4 + fm.horizontalAdvance(QStringLiteral("O")) / 2.0, fm.ascent() / 2.0}}};
    for (const auto &c : cardinals) {
        const QString t = QString::fromLatin1(c.text);
        p.drawText(centre + c.at - QPointF(fm.horizontalAdvance(t) / 2.0, 0), t);
    }
    if (!m_dot.visible)
        return;
    // At scale 0.068 a dot at (1560, 555) is 375 twips above the zenith point, so 25.5 pixels up.
    const QPointF at = centre + (m_dot.centre - QPointF(kZenithX, kZenithY)) * scale;
    p.setBrush(QColor::fromRgb(m_dot.colour));
    p.setPen(Qt::black);
    p.drawEllipse(at, 5, 5);
}

} // namespace qor::observatory
