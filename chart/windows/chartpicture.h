#pragma once
// picMap: the chart picture. What is drawn goes into a persistent back buffer that every
// paint shows; a chart drawing is only ever requested, and happens once at the next paint
// however many requests came before it.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace qor::core {
class MessageQueue;
}

namespace qor::chart {

class ChartPicture : public QWidget {
    Q_OBJECT
public:
    // `redrawPending` is the program-wide flag (-1: draw at the next paint).
    ChartPicture(std::int16_t &redrawPending, QWidget *parent = nullptr);

    // Sets the flag and schedules a paint.
    void requestRedraw();

    // The back buffer, the size of the widget.
    QImage &buffer() { return m_buffer; }
    // Clears the back buffer to the chart background now (the resize clears it).
    void clearBuffer();

    // Draws the whole chart into the buffer; when unset the buffer takes `background`.
    std::function<void(QImage &)> drawChart;
    std::function<std::uint32_t()> background;
    // Around each drawing: status text, busy pointer, marker resets, filter pictures.
    std::function<void()> beforeDrawing;
    std::function<void()> afterDrawing;
    // What the screen shows over the back buffer without it becoming part of the chart
    // (a legend block, the blink of a marker): painted on a copy at each paint.
    std::function<bool()> hasOverlay;
    // The picture took a new size (the window, a tool bar or a panel moved its edges).
    std::function<void()> resized;
    std::function<void(QImage &)> paintOverlay;
    // While it holds, a paint shows the buffer as it is and a pending drawing waits: another
    // picture (the full screen) has the chart computed for its own size.
    std::function<bool()> drawingHeld;

    int drawingCount() const { return m_drawings; }

    // Boxes raised while the picture paints or resizes wait here for the end of the event.
    core::MessageQueue *messageQueue = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ensureBuffer();

    std::int16_t &m_pending;
    QImage m_buffer;
    int m_drawings = 0;
};

} // namespace qor::chart
