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
#include <QWindow>
#include <QSize>
#include <cmath>
#include <tuple>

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
// place that covers the fewest of `commands` (the command buttons and title bars among the
// controls: what a user needs to work a window), then the fewest of the title bars `titles`
// (TitleBarHidden()), then the least of the controls. It keeps 8 pixels from the rectangles it
// clears and from the screen's edges where that hides no more of them, and goes flush against
// them where the gap would hide a control; it lies within the screen whenever the frame fits.
QPoint PlaceClearOfWindows(const QSize &frame, const std::vector<QRect> &windows, const std::vector<QRect> &controls,
                           const QRect &screen, const std::vector<QRect> &commands = {},
                           const std::vector<QRect> &titles = {});

// The frame places (top left corners, screen pixels) of a window opened from another one and of
// that window, its opener.
struct BesideOpener {
    QPoint window;
    QPoint opener;
};

// Where a new window of frame size `frame` goes, opened from the window whose frame is `opener`
// (frames, screen pixels; `others` the frames of the program's other windows shown, `controls`
// their buttons, boxes and bars, `openerControls` those of the opener): PlaceClearOfWindows()
// with the opener first, the opener where it stands. When that place covers part of the opener
// although the screen holds both frames side by side or one above the other (with the 8-pixel
// gaps, else flush), the opener steps aside, as little as it takes without landing on any of `others`, and
// the new window goes clear of it: both frames whole on the screen, neither over the other.
// Where no such step is left, the new window covers none of the opener's controls (nor the
// others') if any place on the screen allows it, with the opener where it stands or stepped
// into a corner or along an edge of the screen (onto none of `others`); else as few of them as
// it can, the fewest of the command buttons first, then of the title bars (`commands` and
// `titles` those of the others, `openerCommands` and `openerTitle` the opener's; each also among
// the controls).
BesideOpener PlaceBesideOpener(const QSize &frame, const QRect &opener, const std::vector<QRect> &others,
                               const std::vector<QRect> &controls, const QRect &screen,
                               const std::vector<QRect> &openerControls = {}, const std::vector<QRect> &commands = {},
                               const std::vector<QRect> &openerCommands = {}, const std::vector<QRect> &titles = {},
                               const std::vector<QRect> &openerTitle = {});

// Where a window whose frame stands at `frame` goes so that it covers none of `windows` (frames,
// screen pixels): its own place when it covers none already, else the free place nearest it (of
// the places beside the windows' edges and at the screen's corners). When the screen has no room
// for that, the place over none of `controls`, or the fewest of them (the fewest of `commands`,
// then of `titles`, first, as PlaceClearOfWindows()), and the least of the windows, nearest its own. The same
// gaps as PlaceClearOfWindows(), kept only where they cost nothing.
QPoint PlaceAwayFromWindows(const QRect &frame, const std::vector<QRect> &windows, const std::vector<QRect> &controls,
                            const QRect &screen, const std::vector<QRect> &commands = {},
                            const std::vector<QRect> &titles = {});

// Whether a window whose frame is `cover` hides the title bar `title` (screen pixels) from the
// user: it covers the bar's middle third, where its caption stands and what a user takes it by.
bool TitleBarHidden(const QRect &cover, const QRect &title);

// One of the program's windows shown, as a window placed among them sees it (screen pixels): its
// frame, its controls, the command buttons among them and its title bar (not among the
// controls; see core::CollectControls), and whether it may step aside for the window placed.
struct ShownWindow {
    QRect frame;
    std::vector<QRect> controls, commands, titles;
    bool mayStep = true;
};

// The command buttons, the title bars and the controls of `shown` that a frame `cover` hides,
// each window of `shown` standing with its frame's corner at `at` (in their order; empty: where
// they stand).
using ControlsHidden = std::tuple<long, long, long>;
ControlsHidden HiddenBy(const QRect &cover, const std::vector<ShownWindow> &shown, const std::vector<QPoint> &at = {});

// A place for a window among the windows shown: its frame's place, and where each of those
// stands then (their frames' corners, in their order; empty: where they stand).
struct Arrangement {
    QPoint window;
    std::vector<QPoint> shown;
};

// `best`, the place of a window of frame size `frame` among the windows `shown` (bottom first as
// the screen stacks them; the window placed above them all), those stepping aside for it there,
// or one that hides fewer of their command buttons, then title bars, then controls (HiddenBy(),
// and what a window that steps hides of those under it where it lands): with one of those that
// may step standing aside for it as an opener does (PlaceBesideOpener() with that window as the
// opener: onto none of the others, both whole on `screen`); where some are hidden still, with
// one or two of them stepped into a corner of the screen or against one of its edges (flush, or
// at the gap). Of places that hide as few, the one that moves the fewest windows, then the
// least. `stepped`: the window whose step aside as an opener `best` holds already (-1 none).
Arrangement FewerHidden(const QSize &frame, const std::vector<ShownWindow> &shown, const QRect &screen, Arrangement best,
                        int stepped = -1);

// The property (bool) of a window that chooses its own place clear of the program's windows:
// the placement of windows opened from another one leaves it where it put itself.
inline constexpr char kPlacesItselfProperty[] = "qorPlacesItself";

// The frame margins (pixels) that a window of `flags` (its type and hints, QWidget::windowFlags())
// has once the window manager has framed it: its own when the window manager has told them,
// else those of the program's framed windows already shown (one of the same type first: a
// desktop frames the windows of a type alike), else none (no window manager, a frameless
// window, or no framed window shown yet). A window manager tells a window's frame only after
// the window is shown: until then Qt reports no frame at all. `window` is its native window,
// null when it is not made yet.
QMargins ExpectedFrameMargins(const QWindow *window, Qt::WindowFlags flags);

// The windows the window manager shows (their native windows), bottom first as it stacks them;
// empty where it does not tell (no X11 window manager that does, or another platform).
std::vector<WId> WindowManagerStacking();

// The frame margins the window manager gives `window` now (pixels), null when it has not framed
// it (or frames nothing). On X11 they are read from the X server each time: Qt reads them once
// after each configure event and, when it reads before the window manager has framed the
// window, keeps none until the next one, so that its pos() and move() then take the client
// area's corner for the frame's. Elsewhere, Qt's own.
QMargins CurrentFrameMargins(const QWindow *window);

// The frame position (pixels) of a place stored in twips on a screen of `screen` pixels: a
// left or top that is negative or beyond 95 % of the screen's width or height becomes the
// screen's edge (a place left by a larger screen).
QPoint WindowPlaceFromTwips(float leftTwips, float topTwips, double twipsPerPixel, const QRect &screen);

// A window whose native window and frame the program can read (a QWidget).
template <class Window>
concept NativeWindow = requires(const Window &w) {
    w.windowHandle();
    w.geometry();
    w.frameGeometry();
    w.windowFlags();
    w.testAttribute(Qt::WA_WState_Created);
};

// The top left corner of the window's frame: the client area's corner less the margins the
// window manager gives it; for a window shown that it has not framed yet while Qt counts no
// frame (its client area was put where it is), less those it gives the program's other
// windows; else pos().
template <class Window>
QPoint FramePlace(const Window &window)
{
    if constexpr (NativeWindow<Window>) {
        // A place given before the native window was made is the frame's until the window
        // shows: pos() gives it, though Qt already counts a frame.
        const bool placeAwaitsShowing =
            window.geometry().topLeft() == window.pos() && window.frameGeometry().topLeft() != window.pos();
        if (window.testAttribute(Qt::WA_WState_Created) && !placeAwaitsShowing) {
            const QWindow *handle = window.windowHandle();
            QMargins m = CurrentFrameMargins(handle);
            // (Its native window shown: until then, a window moved before it was made has its
            // frame's place as its client area's.)
            if (m.isNull() && handle && handle->isVisible() && window.geometry().topLeft() == window.pos())
                m = ExpectedFrameMargins(handle, window.windowFlags());
            if (!m.isNull())
                return window.geometry().topLeft() - QPoint(m.left(), m.top());
        }
    }
    return window.pos();
}

// The window's frame rectangle: its place (FramePlace()) and its size with the frame the window
// manager gives it, or Qt's frameGeometry() where the program reads no frame of its own.
template <class Window>
QRect FrameGeometry(const Window &window)
{
    if constexpr (NativeWindow<Window>) {
        // (Its own frame when the window manager has given it one.)
        const QMargins m = ExpectedFrameMargins(window.windowHandle(), window.windowFlags());
        if (!m.isNull())
            return {FramePlace(window), window.geometry().size().grownBy(m)};
        return window.frameGeometry();
    } else {
        return {window.pos(), window.size()};
    }
}

// Puts the top left corner of the window's frame at `place`. Before its native window exists,
// move() places the frame; afterwards it places the frame by the margins Qt knows, which may be
// none yet: the client area then goes below and right of `place` by the margins the window
// manager gives it, or those of the program's windows it has framed.
template <class Window>
void MoveFrameTo(Window &window, QPoint place)
{
    if constexpr (NativeWindow<Window>) {
        if (window.testAttribute(Qt::WA_WState_Created)) {
            // (Its own frame when the window manager has given it one.)
            const QMargins m = ExpectedFrameMargins(window.windowHandle(), window.windowFlags());
            // What move() adds to reach the client area's corner: the frame Qt counts.
            const QPoint counted = window.geometry().topLeft() - window.frameGeometry().topLeft();
            window.move(place + QPoint(m.left(), m.top()) - counted);
            return;
        }
    }
    window.move(place);
}

// Moves `window` to the place stored in `left` and `top` (twips).
template <class Window>
void RestoreWindowPlace(Window &window, const ParamStore &params, SngKey left, SngKey top, double twipsPerPixel)
{
    const QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    MoveFrameTo(window, WindowPlaceFromTwips(params.get(left), params.get(top), twipsPerPixel, area));
}

// Stores the place of `window` in `left` and `top` (twips); a minimised, maximised or
// full-screen window keeps the place stored for its normal state, and a hidden one the place
// stored when it was hidden (a window manager may have unframed it since: its position is
// then its client area's).
template <class Window>
void StoreWindowPlace(const Window &window, ParamStore &params, SngKey left, SngKey top, double twipsPerPixel)
{
    if (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    if constexpr (NativeWindow<Window>) {
        if (!window.isVisible())
            return;
    }
    const QPoint place = FramePlace(window);
    params.set(left, float(place.x() * twipsPerPixel));
    params.set(top, float(place.y() * twipsPerPixel));
}

} // namespace qor::core
