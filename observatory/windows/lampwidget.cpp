/*
 * Draws a lamp from the last state set: setState stores the number and schedules a repaint, which
 * paintEvent carries out later.
 */
#include "observatory/windows/lampwidget.h"

#include <QPainter>
#include <QRadialGradient>

namespace qor::observatory {

LampWidget::LampWidget(QWidget *parent) : QWidget(parent) { setFixedSize(15, 15); }

QColor LampWidget::colourOf(int state)
{
    switch (state) {
    case LampGreen: return QColor(0, 255, 0);
    case LampRed: return QColor(255, 0, 0);
    case LampYellow: return QColor(255, 255, 0);
    case LampDarkRed: return QColor(128, 0, 0);
    case LampDarkGreen: return QColor(0, 128, 0);
    // Grey also covers numbers without a case above.
    default: return QColor(192, 192, 192);
    }
}

void LampWidget::setState(int state)
{
    m_state = state;
    update();
}

void LampWidget::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF lamp(1, 1, 13, 13);
    const QColor c = colourOf(m_state);
    // The lamp's centre is (7.5, 7.5) and the gradient's (5, 5), which puts the highlight up and
    // to the left.
    QRadialGradient g(lamp.center() + QPointF(-2.5, -2.5), 7);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.35, c);
    g.setColorAt(1, c.darker(130));
    p.setBrush(g);
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawEllipse(lamp.adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace qor::observatory
