#pragma once
// Where a window goes so that the user sees it whole on the screen's free area, and where it
// is kept between runs.
//
// One rule for every window: a window's place is the top left corner of its frame (the window
// manager's border and title included), the place QWidget::pos() reads and QWidget::move()
// sets, kept in the settings in twips. Reading the client area's corner (geometry()) on one
// side and setting the frame's on the other moves a window by its title bar at each run.
//
// The store and restore below are templates over the window class so that this library needs
// no widget library: any class with pos(), move(), screen() and windowState() (QWidget) fits.
#include "core/settings/paramstore.h"

#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <cmath>

class QWindow;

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

// The frame margins (pixels) that a window of `flags` (its type and hints, QWidget::windowFlags())
// has once the window manager has framed it: its own when the window manager has told them,
// else those of the program's framed windows already shown (one of the same type first: a
// desktop frames the windows of a type alike), else none (no window manager, a frameless
// window, or no framed window shown yet). A window manager tells a window's frame only after
// the window is shown: until then Qt reports no frame at all. `window` is its native window,
// null when it is not made yet.
QMargins ExpectedFrameMargins(const QWindow *window, Qt::WindowFlags flags);

// The frame position (pixels) of a place stored in twips on a screen of `screen` pixels: a
// left or top that is negative or beyond 95 % of the screen's width or height becomes the
// screen's edge (a place left by a larger screen).
QPoint WindowPlaceFromTwips(float leftTwips, float topTwips, double twipsPerPixel, const QRect &screen);

// Moves `window` to the place stored in `left` and `top` (twips).
template <class Window>
void RestoreWindowPlace(Window &window, const ParamStore &params, SngKey left, SngKey top, double twipsPerPixel)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    window.move(WindowPlaceFromTwips(params.get(left), params.get(top), twipsPerPixel, area));
}

// Stores the place of `window` in `left` and `top` (twips); a minimised, maximised or
// full-screen window keeps the place stored for its normal state.
template <class Window>
void StoreWindowPlace(const Window &window, ParamStore &params, SngKey left, SngKey top, double twipsPerPixel)
{
    if (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    params.set(left, float(window.pos().x() * twipsPerPixel));
    params.set(top, float(window.pos().y() * twipsPerPixel));
}

} // namespace qor::core
