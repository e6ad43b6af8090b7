#pragma once
// Where a window goes so that the user sees it whole on the screen's free area.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace qor::core {

// The frame rectangle (window and desktop frame, pixels) moved into `available` and, when it
// is larger than `available` in one direction, shrunk to it there, never below
// `minimumFrame`. A frame that already lies inside is returned unchanged; one that cannot
// shrink enough keeps its size and its top left corner at the area's.
QRect FrameInsideArea(const QRect &frame, const QSize &minimumFrame, const QRect &available);

// The top-left corner for a new window of frame size `frame` on `screen` (frames, screen
// pixels) that covers none of `windows`, the frames of the program's windows shown, the first
// being the one the new window belongs to: of the places beside their edges and at the
// screen's corners, the free one nearest that first window. When the screen has no room for
// that, the place that covers none of `controls` (the buttons, boxes and bars of those
// windows) and the least of the windows, nearest the first; when even that cannot be, the
// place that covers the least of the controls. It keeps 8 pixels from the rectangles it
// clears and from the screen's edges, and lies within the screen whenever the frame fits.
QPoint PlaceClearOfWindows(const QSize &frame, const std::vector<QRect> &windows, const std::vector<QRect> &controls,
                           const QRect &screen);

} // namespace qor::core
