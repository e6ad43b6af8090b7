#include "core/windowplacement.h"

#include <QWindow>
#include <algorithm>

namespace qor::core {

namespace {

// One direction: the length kept within the area's (not below the minimum) and the start
// moved so that the whole length lies inside, its start first.
void fit(int &start, int &length, int minimum, int areaStart, int areaLength)
{
    length = std::max(std::min(length, areaLength), minimum);
    start = std::max(std::min(start, areaStart + areaLength - length), areaStart);
}

// Windows the window manager draws a frame around.
bool framed(Qt::WindowFlags flags)
{
    switch (flags & Qt::WindowType_Mask) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow:
    case Qt::Widget:
        return false;
    default:
        return !(flags & Qt::FramelessWindowHint);
    }
}

} // namespace

QRect FrameInsideArea(const QRect &frame, const QSize &minimumFrame, const QRect &available)
{
    if (!available.isValid() || available.contains(frame))
        return frame;
    int x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    fit(x, w, minimumFrame.width(), available.x(), available.width());
    fit(y, h, minimumFrame.height(), available.y(), available.height());
    return {x, y, w, h};
}

QMargins ExpectedFrameMargins(const QWindow *window, Qt::WindowFlags flags)
{
    if (!framed(flags))
        return {};
    if (window)
        if (const QMargins own = window->frameMargins(); !own.isNull())
            return own;
    const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    QMargins other;
    for (const QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w == window || !w->isVisible() || !framed(w->flags()))
            continue;
        const QMargins m = w->frameMargins();
        if (m.isNull())
            continue;
        if ((w->flags() & Qt::WindowType_Mask) == type)
            return m;
        if (other.isNull())
            other = m;
    }
    return other;
}

QPoint WindowPlaceFromTwips(float leftTwips, float topTwips, double twipsPerPixel, const QRect &screen)
{
    const double perPixel = twipsPerPixel > 0 ? twipsPerPixel : 15.0;
    long left = std::lround(leftTwips / perPixel), top = std::lround(topTwips / perPixel);
    if (left < 0 || left > 0.95 * screen.width())
        left = 0;
    if (top < 0 || top > 0.95 * screen.height())
        top = 0;
    return {screen.left() + int(left), screen.top() + int(top)};
}

} // namespace qor::core
