/*
 * Keeps a graph's picture in an image that callers draw into, paints it unscaled and converts
 * mouse positions from pixels to twips for optional handlers.
 */
#include "planning/visibility/windows/graphpicture.h"

#include "planning/visibility/windows/windowplace.h"

#include <QMouseEvent>
#include <QPainter>

namespace qor::planning {

GraphPicture::GraphPicture(int widthTwips, int heightTwips, QWidget *parent) : QWidget(parent)
{
    setSizeTwips(widthTwips, heightTwips);
}

void GraphPicture::setSizeTwips(int widthTwips, int heightTwips)
{
    // The casts cut off a fractional pixel; widget and image share the resulting size.
    const QSize size(int(widthTwips / kTwipsPerPixel), int(heightTwips / kTwipsPerPixel));
    setFixedSize(size);
    // A new QImage holds undefined pixels until it is filled. The earlier drawing is lost here, so
    // the graph has to be drawn again after a resize.
    m_image = QImage(size, QImage::Format_RGB32);
    m_image.fill(Qt::black);
}

void GraphPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_image);
}

void GraphPicture::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (doubleClicked)
        doubleClicked(float(event->position().x() * kTwipsPerPixel), float(event->position().y() * kTwipsPerPixel));
}

void GraphPicture::mouseReleaseEvent(QMouseEvent *event)
{
    if (mouseReleased)
        mouseReleased(float(event->position().x() * kTwipsPerPixel), float(event->position().y() * kTwipsPerPixel));
}

} // namespace qor::planning
