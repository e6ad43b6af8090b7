#include "core/windowplacement.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <limits>
#include <optional>
#include <tuple>

namespace qor::core {

namespace {

// One direction: the length kept within the area's (not below the minimum) and the start
// moved so that the whole length lies inside, its start first.
void fit(int &start, int &length, int minimum, int areaStart, int areaLength)
{
    length = std::max(std::min(length, areaLength), minimum);
    start = std::max(std::min(start, areaStart + areaLength - length), areaStart);
}

// The sum of the areas of `r` that each rectangle covers (where two of them overlap, that
// part counts twice); the sum stops growing once past `enough`.
long long coveredArea(const QRect &r, const std::vector<QRect> &rects, long long enough)
{
    long long area = 0;
    for (const QRect &c : rects) {
        const QRect i = r.intersected(c);
        if (!i.isEmpty() && (area += (long long)i.width() * i.height()) > enough)
            break;
    }
    return area;
}

// The gap between two rectangles along x plus the gap along y (0 when they touch or meet).
int distanceBetween(const QRect &a, const QRect &b)
{
    const int dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const int dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx + dy;
}

void sortUnique(std::vector<int> &v)
{
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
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

namespace {

// The search of PlaceClearOfWindows(); `near`, when given, is the frame's own place, which the
// new window stays nearest to instead of the first window (which then counts as one of the
// others).
QPoint bestPlace(const QSize &frame, const std::vector<QRect> &windows, const std::vector<QRect> &controls,
                 const std::vector<QRect> &commands, const std::vector<QRect> &titles, const QRect &screen,
                 std::optional<QPoint> near, int gap = 8)
{
    // The new window keeps a margin from every rectangle and from the screen's edges: a gap
    // that keeps the frames apart and leaves room for a frame a little larger than expected.
    const int mx = std::clamp((screen.width() - frame.width()) / 2, 0, gap);
    const int my = std::clamp((screen.height() - frame.height()) / 2, 0, gap);
    const int w = frame.width() + 2 * mx, h = frame.height() + 2 * my;
    const QRect &area = screen;
    const auto inside = [](int v, int start, int length, int size) {
        return std::max(start, std::min(v, start + length - size));
    };
    // Every free place, slid left and up as far as it goes, has its left edge at the screen's
    // or against a rectangle's right edge (its right edge at the screen's or against a left
    // edge when slid the other way); the same for the top. These positions and their
    // crossings are the candidates; beside a window, also its own top and left lines.
    std::vector<int> xs = {area.left(), area.right() + 1 - w};
    std::vector<int> ys = {area.top(), area.bottom() + 1 - h};
    const auto add = [&](const QRect &r, bool aligned) {
        if (!r.isValid())
            return;
        xs.insert(xs.end(), {r.right() + 1, r.left() - w});
        ys.insert(ys.end(), {r.bottom() + 1, r.top() - h});
        if (aligned) {
            xs.insert(xs.end(), {r.left() - mx, r.right() + 1 + mx - w});
            ys.insert(ys.end(), {r.top() - my, r.bottom() + 1 + my - h});
        }
    };
    for (const QRect &r : windows)
        add(r, true);
    if (near) {
        xs.push_back(near->x() - mx);
        ys.push_back(near->y() - my);
    }
    for (const QRect &r : controls)
        add(r, false);
    for (const QRect &r : commands)
        add(r, false);
    for (const QRect &r : titles)
        add(r, false);
    for (int &x : xs)
        x = inside(x, area.left(), area.width(), w);
    for (int &y : ys)
        y = inside(y, area.top(), area.height(), h);
    sortUnique(xs);
    sortUnique(ys);

    const QRect owner = windows.empty() || near ? QRect() : windows.front();
    const std::vector<QRect> others(windows.begin() + (windows.empty() || near ? 0 : 1), windows.end());
    // In this order: clear of every window; then over the fewest command buttons and title bars
    // (what the user needs to work a window and to move it); then over the fewest controls; then
    // over the least of the window it belongs to, then of the others; then nearest that window,
    // then lined up with its top or left edge the closest.
    struct Score {
        bool clear = false;
        long long commands = 0, titles = 0, controls = 0, owner = 0, others = 0;
        int distance = 0, offset = 0;
    };
    const auto better = [](const Score &a, const Score &b) {
        if (a.clear != b.clear)
            return a.clear;
        if (a.commands != b.commands)
            return a.commands < b.commands;
        if (a.titles != b.titles)
            return a.titles < b.titles;
        if (a.controls != b.controls)
            return a.controls < b.controls;
        if (a.owner != b.owner)
            return a.owner < b.owner;
        if (a.others != b.others)
            return a.others < b.others;
        if (a.distance != b.distance)
            return a.distance < b.distance;
        return a.offset < b.offset;
    };
    const auto overlap = [](const QRect &a, const QRect &b) {
        const QRect i = a.intersected(b);
        return i.isEmpty() ? 0LL : (long long)i.width() * i.height();
    };
    QPoint best = screen.topLeft();
    Score top;
    bool found = false;
    for (const int x : xs)
        for (const int y : ys) {
            const QRect r(x, y, w, h);
            Score s;
            s.owner = owner.isValid() ? overlap(r, owner) : 0;
            s.others = coveredArea(r, others, std::numeric_limits<long long>::max());
            s.clear = s.owner == 0 && s.others == 0;
            s.distance = owner.isValid() ? distanceBetween(r, owner)
                         : near        ? (r.topLeft() + QPoint(mx, my) - *near).manhattanLength()
                                       : 0;
            s.offset = owner.isValid() ? std::min(std::abs(y + my - owner.top()), std::abs(x + mx - owner.left())) : 0;
            if (found && top.clear && !s.clear)
                continue;
            // Counted only as far as it decides against the best so far.
            if (!s.clear) {
                s.commands = std::count_if(commands.begin(), commands.end(), [&r](const QRect &c) { return r.intersects(c); });
                if (found && !top.clear && s.commands > top.commands)
                    continue;
                s.titles = std::count_if(titles.begin(), titles.end(), [&r](const QRect &t) { return TitleBarHidden(r, t); });
                if (found && !top.clear && s.commands == top.commands && s.titles > top.titles)
                    continue;
                s.controls = coveredArea(r, controls,
                                         found && !top.clear && s.commands == top.commands && s.titles == top.titles
                                             ? top.controls
                                             : LLONG_MAX);
            }
            if (!found || better(s, top)) {
                best = r.topLeft() + QPoint(mx, my);
                top = s;
                found = true;
            }
        }
    return best;
}

} // namespace

QPoint PlaceClearOfWindows(const QSize &frame, const std::vector<QRect> &windows, const std::vector<QRect> &controls,
                           const QRect &screen, const std::vector<QRect> &commands, const std::vector<QRect> &titles)
{
    return bestPlace(frame, windows, controls, commands, titles, screen, std::nullopt);
}

QPoint PlaceAwayFromWindows(const QRect &frame, const std::vector<QRect> &windows, const std::vector<QRect> &controls,
                            const QRect &screen, const std::vector<QRect> &commands, const std::vector<QRect> &titles)
{
    const auto over = [&](const QRect &f) {
        return std::any_of(windows.begin(), windows.end(), [&](const QRect &w) { return w.intersects(f); });
    };
    if (!over(frame))
        return frame.topLeft();
    const QPoint place = bestPlace(frame.size(), windows, controls, commands, titles, screen, frame.topLeft());
    if (!over(QRect(place, frame.size())))
        return place;
    // No room with the gaps: flush against the windows' edges and the screen's, if that clears them.
    const QPoint flush = bestPlace(frame.size(), windows, controls, commands, titles, screen, frame.topLeft(), 0);
    return over(QRect(flush, frame.size())) ? place : flush;
}

BesideOpener PlaceBesideOpener(const QSize &frame, const QRect &opener, const std::vector<QRect> &others,
                               const std::vector<QRect> &controls, const QRect &screen,
                               const std::vector<QRect> &openerControls, const std::vector<QRect> &commands,
                               const std::vector<QRect> &openerCommands, const std::vector<QRect> &titles,
                               const std::vector<QRect> &openerTitle)
{
    std::vector<QRect> windows{opener};
    windows.insert(windows.end(), others.begin(), others.end());
    // The opener's controls (and its command buttons and title bar) where it stands, or moved with
    // it by `step`.
    const auto allControls = [&](QPoint step) {
        std::vector<QRect> all = controls;
        for (const QRect &c : openerControls)
            all.push_back(c.translated(step));
        return all;
    };
    const auto allCommands = [&](QPoint step) {
        std::vector<QRect> all = commands;
        for (const QRect &c : openerCommands)
            all.push_back(c.translated(step));
        return all;
    };
    const auto allTitles = [&](QPoint step) {
        std::vector<QRect> all = titles;
        for (const QRect &c : openerTitle)
            all.push_back(c.translated(step));
        return all;
    };
    const QPoint place = PlaceClearOfWindows(frame, windows, allControls({}), screen, allCommands({}), allTitles({}));
    if (!opener.isValid() || !QRect(place, frame).intersects(opener))
        return {place, opener.topLeft()};
    // No room beside the opener where it stands. The places it could step to, each the least
    // step that leaves room on one side for the new window and the gaps (between the two and
    // from the screen's far edge), the opener itself kept on the screen.
    constexpr int gap = 8;
    const int wide = opener.width() + gap + frame.width() + gap, tall = opener.height() + gap + frame.height() + gap;
    const auto within = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
    std::vector<QPoint> steps;
    if (wide <= screen.width()) {
        const int y = within(opener.top(), screen.top(), screen.bottom() + 1 - opener.height());
        steps.push_back({std::min(opener.left(), screen.right() + 1 - wide), y});        // room on its right
        steps.push_back({std::max(opener.left(), screen.left() + wide - opener.width()), y}); // on its left
    }
    if (tall <= screen.height()) {
        const int x = within(opener.left(), screen.left(), screen.right() + 1 - opener.width());
        steps.push_back({x, std::min(opener.top(), screen.bottom() + 1 - tall)});          // below it
        steps.push_back({x, std::max(opener.top(), screen.top() + tall - opener.height())}); // above it
    }
    std::stable_sort(steps.begin(), steps.end(), [&](const QPoint &a, const QPoint &b) {
        return (a - opener.topLeft()).manhattanLength() < (b - opener.topLeft()).manhattanLength();
    });
    for (const QPoint &step : steps) {
        // An opener never steps onto another of the program's windows: the user would lose
        // that one under it.
        const QRect moved(step, opener.size());
        if (std::any_of(others.begin(), others.end(), [&](const QRect &o) { return o.intersects(moved); }))
            continue;
        windows.front() = moved;
        const QRect placed(PlaceClearOfWindows(frame, windows, allControls(step - opener.topLeft()), screen,
                                               allCommands(step - opener.topLeft()), allTitles(step - opener.topLeft())),
                           frame);
        // (Clear of the opener, and of the other windows' controls and title bars.)
        const bool othersInSight =
            std::none_of(controls.begin(), controls.end(), [&](const QRect &c) { return c.intersects(placed); }) &&
            std::none_of(titles.begin(), titles.end(), [&](const QRect &t) { return TitleBarHidden(placed, t); });
        if (!placed.intersects(moved) && screen.contains(placed) && othersInSight)
            return {placed.topLeft(), step};
    }
    // No room for both whole: the new window covers part of the opener, none of its controls nor
    // the other windows'. Where it cannot from where the opener stands, the opener steps into a
    // corner of the screen or along its edges, the least way that leaves those controls in sight,
    // onto none of the other windows; where no place leaves them all, the one that hides the fewest.
    // (Its command buttons and title bar hidden first, then its controls.)
    // (The other windows' count too: the opener's steps leave them where they stand.)
    const auto hides = [&](const QRect &window, QPoint step) {
        const auto count = [&](const std::vector<QRect> &rects, QPoint by) {
            return std::count_if(rects.begin(), rects.end(), [&](const QRect &c) { return c.translated(by).intersects(window); });
        };
        const auto titlesHidden = [&](const std::vector<QRect> &rects, QPoint by) {
            return std::count_if(rects.begin(), rects.end(), [&](const QRect &t) { return TitleBarHidden(window, t.translated(by)); });
        };
        return std::tuple(count(openerCommands, step) + count(commands, {}),
                          titlesHidden(openerTitle, step) + titlesHidden(titles, {}),
                          count(openerControls, step) + count(controls, {}));
    };
    BesideOpener best{place, opener.topLeft()};
    auto fewest = hides(QRect(place, frame), {});
    if (fewest == decltype(fewest)(0, 0, 0))
        return best;
    const int left = screen.left() + gap, right = screen.right() + 1 - gap - opener.width();
    const int top = screen.top() + gap, bottom = screen.bottom() + 1 - gap - opener.height();
    std::vector<QPoint> corners;
    for (const int x : {left, right, opener.left()})
        for (const int y : {top, bottom, opener.top()})
            corners.push_back({within(x, screen.left(), screen.right() + 1 - opener.width()),
                               within(y, screen.top(), screen.bottom() + 1 - opener.height())});
    std::stable_sort(corners.begin(), corners.end(), [&](const QPoint &a, const QPoint &b) {
        return (a - opener.topLeft()).manhattanLength() < (b - opener.topLeft()).manhattanLength();
    });
    for (const QPoint &step : corners) {
        const QRect moved(step, opener.size());
        if (step == opener.topLeft() ||
            std::any_of(others.begin(), others.end(), [&](const QRect &o) { return o.intersects(moved); }))
            continue;
        windows.front() = moved;
        const QPoint shift = step - opener.topLeft();
        const QRect placed(PlaceClearOfWindows(frame, windows, allControls(shift), screen, allCommands(shift), allTitles(shift)), frame);
        if (!screen.contains(placed))
            continue;
        if (const auto hidden = hides(placed, shift); hidden < fewest) {
            best = {placed.topLeft(), step};
            if ((fewest = hidden) == decltype(fewest)(0, 0, 0))
                break;
        }
    }
    return best;
}

bool TitleBarHidden(const QRect &cover, const QRect &title)
{
    // Its middle third: where its caption stands, and what a user takes it by.
    const int third = title.width() / 3;
    return cover.intersects(title.adjusted(third, 0, -third, 0));
}

QRect FrameInsideArea(const QRect &frame, const QSize &minimumFrame, const QRect &available)
{
    if (!available.isValid() || available.contains(frame))
        return frame;
    int x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    fit(x, w, minimumFrame.width(), available.x(), available.width());
    fit(y, h, minimumFrame.height(), available.y(), available.height());
    return {x, y, w, h};
}

QMargins CurrentFrameMargins(const QWindow *window)
{
    if (!window || !window->handle())
        return {};
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return window->frameMargins();
    // _NET_FRAME_EXTENTS: left, right, top, bottom (CARDINAL[4]), set by the window manager.
    static const xcb_atom_t extents = [connection] {
        static const char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return atom;
    }();
    if (extents == XCB_ATOM_NONE)
        return window->frameMargins();
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(window->winId()), extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    QMargins m;
    if (r && r->type == XCB_ATOM_CARDINAL && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r));
        // Device pixels to the program's own (a scale factor set for the screen).
        const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
        m = QMargins(qRound(v[0] / ratio), qRound(v[2] / ratio), qRound(v[1] / ratio), qRound(v[3] / ratio));
    }
    std::free(r);
    return m;
}

QMargins ExpectedFrameMargins(const QWindow *window, Qt::WindowFlags flags)
{
    if (!framed(flags))
        return {};
    if (window)
        if (const QMargins own = CurrentFrameMargins(window); !own.isNull())
            return own;
    const Qt::WindowFlags type = flags & Qt::WindowType_Mask;
    QMargins other;
    for (const QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w == window || !w->isVisible() || !framed(w->flags()))
            continue;
        const QMargins m = CurrentFrameMargins(w);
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
