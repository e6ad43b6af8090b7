#include "chart/windows/chartpicture.h"

#include "core/messagequeue.h"

#include <QPainter>
#include <QResizeEvent>

namespace qor::chart {

ChartPicture::ChartPicture(std::int16_t &redrawPending, QWidget *parent) : QWidget(parent), m_pending(redrawPending)
{
    setObjectName(QStringLiteral("picMap"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ChartPicture::requestRedraw()
{
    m_pending = -1;
    update();
}

void ChartPicture::ensureBuffer()
{
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (m_buffer.size() == size)
        return;
    QImage next(size, QImage::Format_RGB32);
    const std::uint32_t bg = background ? background() : 0;
    next.fill(QColor(bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF));
    if (!m_buffer.isNull()) {
        QPainter p(&next);
        p.drawImage(0, 0, m_buffer);
    }
    m_buffer = std::move(next);
}

void ChartPicture::clearBuffer()
{
    ensureBuffer();
    const std::uint32_t bg = background ? background() : 0;
    m_buffer.fill(QColor(bg & 0xFF, (bg >> 8) & 0xFF, (bg >> 16) & 0xFF));
}

void ChartPicture::paintEvent(QPaintEvent *)
{
    core::MessageQueue::Hold hold(messageQueue);
    ensureBuffer();
    if (m_pending == -1 && !(drawingHeld && drawingHeld())) {
        if (beforeDrawing)
            beforeDrawing();
        // Cleared before the drawing: a request made while drawing gives one more drawing.
        m_pending = 0;
        if (drawChart)
            drawChart(m_buffer);
        else
            clearBuffer();
        ++m_drawings;
        if (afterDrawing)
            afterDrawing();
    }
    QPainter p(this);
    if (hasOverlay && paintOverlay && hasOverlay()) {
        QImage screen = m_buffer.copy();
        paintOverlay(screen);
        p.drawImage(0, 0, screen);
    } else {
        p.drawImage(0, 0, m_buffer);
    }
}

void ChartPicture::resizeEvent(QResizeEvent *event)
{
    core::MessageQueue::Hold hold(messageQueue);
    QWidget::resizeEvent(event);
    ensureBuffer();
    if (resized && event->size() != event->oldSize())
        resized();
}

} // namespace qor::chart
