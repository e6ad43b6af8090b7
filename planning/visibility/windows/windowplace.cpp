/*
 * Moves a window to a place given in twips; a coordinate below 0 or beyond 95 % of the screen's
 * size becomes 0, each axis by itself.
 */
#include "planning/visibility/windows/windowplace.h"

#include <QScreen>

namespace qor::planning {

void PlaceFromTwips(QWidget *window, float leftTwips, float topTwips)
{
    const QRect screen = window->screen() ? window->screen()->geometry() : QRect(0, 0, 1600, 900);
    int left = int(leftTwips / kTwipsPerPixel), top = int(topTwips / kTwipsPerPixel);
    if (left < 0 || left > 0.95 * screen.width())
        left = 0;
    if (top < 0 || top > 0.95 * screen.height())
        top = 0;
    window->move(left, top);
}

} // namespace qor::planning
