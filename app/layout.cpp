#include "app/layout.h"

#include <cmath>

namespace qor::app {

QRect boundedWindowGeometry(float leftTwips, float topTwips, float widthTwips, float heightTwips, float twipsX,
                            float twipsY, QSize screenPixels)
{
    const auto px = [](float twips, float perPixel) { return static_cast<int>(std::lround(twips / perPixel)); };
    int width = px(widthTwips, twipsX);
    int height = px(heightTwips, twipsY);
    int left = px(leftTwips, twipsX);
    int top = px(topTwips, twipsY);
    if (width < 200)
        width = 100;
    if (height < 200)
        height = 100;
    if (left < 0 || left > 0.95 * screenPixels.width())
        left = 0;
    if (top < 0 || top > 0.95 * screenPixels.height())
        top = 0;
    return {left, top, width, height};
}

float chartPictureHeight(float twipsY, int clientHeightPixels, bool mainToolBar, bool secondaryToolBar,
                         float fallback)
{
    float offset = 0;
    if (mainToolBar)
        offset -= 360;
    if (secondaryToolBar)
        offset -= 360;
    const float h = twipsY * static_cast<float>(clientHeightPixels) - 315.0f + offset;
    return h >= 0 ? h : fallback;
}

int timeIncrementSelection(int stored)
{
    return stored < 0 || stored > 7 ? 2 : stored;
}

} // namespace qor::app
