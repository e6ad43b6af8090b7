#include "core/windowplacement.h"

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

} // namespace qor::core
