#pragma once
// Where a window goes so that the user sees it whole on the screen's free area.
#include <QRect>
#include <QSize>

namespace qor::core {

// The frame rectangle (window and desktop frame, pixels) moved into `available` and, when it
// is larger than `available` in one direction, shrunk to it there, never below
// `minimumFrame`. A frame that already lies inside is returned unchanged; one that cannot
// shrink enough keeps its size and its top left corner at the area's.
QRect FrameInsideArea(const QRect &frame, const QSize &minimumFrame, const QRect &available);

} // namespace qor::core
