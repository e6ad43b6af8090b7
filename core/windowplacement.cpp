#include "core/windowplacement.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>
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

// The gap (pixels) a window placed keeps from the other windows and from the screen's edges where
// that costs nothing: it keeps the frames apart and leaves room for a frame a little larger than
// expected. Where it would cost a control, the window goes flush against them.
constexpr int kGap = 8;

// The search of PlaceClearOfWindows(); `near`, when given, is the frame's own place, which the
// new window stays nearest to instead of the first window (which then counts as one of the
// others).
QPoint bestPlace(const QSize &frame, const std::vector<QRect> &windows, const std::vector<QRect> &controls,
                 const std::vector<QRect> &commands, const std::vector<QRect> &titles, const QRect &screen,
                 std::optional<QPoint> near)
{
    const int w = frame.width(), h = frame.height();
    // The gap, where the screen is wide and high enough for it on both sides.
    const int mx = std::clamp((screen.width() - w) / 2, 0, kGap);
    const int my = std::clamp((screen.height() - h) / 2, 0, kGap);
    // Every place, slid left and up as far as it goes without covering more, has its left edge at
    // the screen's or against a rectangle's right edge (its right edge at the screen's or against
    // a left edge when slid the other way), flush or at the gap; the same for the top. These
    // positions and their crossings are the candidates; beside a window, also its own top and
    // left lines.
    std::vector<int> xs = {screen.left(), screen.left() + mx, screen.right() + 1 - w, screen.right() + 1 - w - mx};
    std::vector<int> ys = {screen.top(), screen.top() + my, screen.bottom() + 1 - h, screen.bottom() + 1 - h - my};
    const auto add = [&](const QRect &r, bool window) {
        if (!r.isValid())
            return;
        xs.insert(xs.end(), {r.right() + 1, r.left() - w, r.right() + 1 + mx, r.left() - w - mx});
        ys.insert(ys.end(), {r.bottom() + 1, r.top() - h, r.bottom() + 1 + my, r.top() - h - my});
        if (window) {
            xs.insert(xs.end(), {r.left(), r.right() + 1 - w});
            ys.insert(ys.end(), {r.top(), r.bottom() + 1 - h});
        }
    };
    for (const QRect &r : windows)
        add(r, true);
    if (near) {
        xs.push_back(near->x());
        ys.push_back(near->y());
    }
    // A title bar is hidden by what covers its middle third (TitleBarHidden()).
    std::vector<QRect> thirds;
    for (const QRect &t : titles)
        thirds.push_back(t.adjusted(t.width() / 3, 0, -(t.width() / 3), 0));
    for (const std::vector<QRect> *rects : {&controls, &commands, static_cast<const std::vector<QRect> *>(&thirds)})
        for (const QRect &r : *rects)
            add(r, false);
    const auto inside = [](int v, int start, int length, int size) {
        return std::max(start, std::min(v, start + length - size));
    };
    for (int &x : xs)
        x = inside(x, screen.left(), screen.width(), w);
    for (int &y : ys)
        y = inside(y, screen.top(), screen.height(), h);
    sortUnique(xs);
    sortUnique(ys);

    const QRect owner = windows.empty() || near ? QRect() : windows.front();
    const std::vector<QRect> others(windows.begin() + (windows.empty() || near ? 0 : 1), windows.end());
    // In this order: clear of every window; then over the fewest command buttons and title bars
    // (what the user needs to work a window and to move it); then over the fewest controls; then
    // the gap kept; then over the least of the controls, of the window it belongs to, then of the
    // others; then nearest that window, then lined up with its top or left edge the closest.
    struct Score {
        bool clear = false;
        long long commands = 0, titles = 0, controls = 0;
        bool gapped = false;
        long long controlArea = 0, owner = 0, others = 0;
        int distance = 0, offset = 0;
    };
    const auto better = [](const Score &a, const Score &b) {
        return std::tuple(!a.clear, a.commands, a.titles, a.controls, !a.gapped, a.controlArea, a.owner, a.others, a.distance,
                          a.offset) <
               std::tuple(!b.clear, b.commands, b.titles, b.controls, !b.gapped, b.controlArea, b.owner, b.others, b.distance,
                          b.offset);
    };
    const auto overlap = [](const QRect &a, const QRect &b) {
        const QRect i = a.intersected(b);
        return i.isEmpty() ? 0LL : (long long)i.width() * i.height();
    };
    // The rows (of ys) at which a frame meets each rectangle: its top from the rectangle's top
    // less the frame's height to the rectangle's bottom; `grow`: the frame grown by that much
    // above and below.
    const auto rowsOf = [&](const std::vector<QRect> &rects, int grow) {
        std::vector<std::pair<int, int>> rows;
        rows.reserve(rects.size());
        for (const QRect &r : rects)
            rows.emplace_back(int(std::lower_bound(ys.begin(), ys.end(), r.top() - h - grow + 1) - ys.begin()),
                              int(std::upper_bound(ys.begin(), ys.end(), r.bottom() + grow) - ys.begin()));
        return rows;
    };
    // The frame and the frame with the gap around it.
    struct Counted {
        int grow;
        std::vector<std::pair<int, int>> commandRows, titleRows, controlRows;
        std::vector<int> commands, titles, controls;
    };
    const std::size_t ny = ys.size();
    Counted frameCounts{0, rowsOf(commands, 0), rowsOf(thirds, 0), rowsOf(controls, 0), {}, {}, {}};
    Counted spacedCounts{mx, rowsOf(commands, my), rowsOf(thirds, my), rowsOf(controls, my), {}, {}, {}};
    // How many of `rects` a frame at x (grown by `grow` left and right) meets at each row: a column
    // of the table of counts.
    const auto column = [&](int x, int grow, const std::vector<QRect> &rects, const std::vector<std::pair<int, int>> &rows,
                            std::vector<int> &count) {
        count.assign(ny + 1, 0);
        for (std::size_t i = 0; i < rects.size(); ++i)
            if (x - grow <= rects[i].right() && x + w + grow > rects[i].left() && rows[i].first < rows[i].second) {
                ++count[std::size_t(rows[i].first)];
                --count[std::size_t(rows[i].second)];
            }
        std::partial_sum(count.begin(), count.end(), count.begin());
    };
    QPoint best = screen.topLeft();
    Score top;
    bool found = false;
    for (const int x : xs) {
        for (Counted *c : {&frameCounts, &spacedCounts}) {
            column(x, c->grow, commands, c->commandRows, c->commands);
            column(x, c->grow, thirds, c->titleRows, c->titles);
            column(x, c->grow, controls, c->controlRows, c->controls);
        }
        for (std::size_t k = 0; k < ny; ++k) {
            const QRect r(x, ys[k], w, h);
            Score s;
            s.owner = owner.isValid() ? overlap(r, owner) : 0;
            s.others = coveredArea(r, others, std::numeric_limits<long long>::max());
            s.clear = s.owner == 0 && s.others == 0;
            if (found && top.clear && !s.clear)
                continue;
            s.commands = frameCounts.commands[k];
            s.titles = frameCounts.titles[k];
            s.controls = frameCounts.controls[k];
            if (found && std::tuple(!s.clear, s.commands, s.titles, s.controls) >
                             std::tuple(!top.clear, top.commands, top.titles, top.controls))
                continue;
            // The gap kept where it hides nothing more: on the screen, clear of the windows where the
            // frame is, over no more controls.
            const QRect spaced = r.adjusted(-mx, -my, mx, my);
            s.gapped = screen.contains(spaced) &&
                       (!s.clear || ((!owner.isValid() || !spaced.intersects(owner)) &&
                                     std::none_of(others.begin(), others.end(), [&](const QRect &o) { return spaced.intersects(o); }))) &&
                       spacedCounts.commands[k] == s.commands && spacedCounts.titles[k] == s.titles &&
                       spacedCounts.controls[k] == s.controls;
            s.controlArea = s.controls ? coveredArea(r, controls, std::numeric_limits<long long>::max()) : 0;
            s.distance = owner.isValid() ? distanceBetween(r, owner) : near ? (r.topLeft() - *near).manhattanLength() : 0;
            s.offset = owner.isValid() ? std::min(std::abs(r.top() - owner.top()), std::abs(r.left() - owner.left())) : 0;
            if (!found || better(s, top)) {
                best = r.topLeft();
                top = s;
                found = true;
            }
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
    if (std::none_of(windows.begin(), windows.end(), [&](const QRect &w) { return w.intersects(frame); }))
        return frame.topLeft();
    return bestPlace(frame.size(), windows, controls, commands, titles, screen, frame.topLeft());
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
    // from the screen's far edge), the opener itself kept on the screen; where the screen holds
    // both only without the gaps, the least step that leaves room flush.
    const auto within = [](int v, int low, int high) { return std::max(low, std::min(v, high)); };
    const auto nearest = [&](std::vector<QPoint> &places) {
        std::stable_sort(places.begin(), places.end(), [&](const QPoint &a, const QPoint &b) {
            return (a - opener.topLeft()).manhattanLength() < (b - opener.topLeft()).manhattanLength();
        });
    };
    std::vector<QPoint> steps;
    for (const int gap : {kGap, 0}) {
        const int wide = opener.width() + gap + frame.width() + gap, tall = opener.height() + gap + frame.height() + gap;
        std::vector<QPoint> some;
        if (wide <= screen.width()) {
            const int y = within(opener.top(), screen.top(), screen.bottom() + 1 - opener.height());
            some.push_back({std::min(opener.left(), screen.right() + 1 - wide), y});             // room on its right
            some.push_back({std::max(opener.left(), screen.left() + wide - opener.width()), y}); // on its left
        }
        if (tall <= screen.height()) {
            const int x = within(opener.left(), screen.left(), screen.right() + 1 - opener.width());
            some.push_back({x, std::min(opener.top(), screen.bottom() + 1 - tall)});              // below it
            some.push_back({x, std::max(opener.top(), screen.top() + tall - opener.height())});   // above it
        }
        nearest(some);
        steps.insert(steps.end(), some.begin(), some.end());
    }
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
    // (At the gap from the screen's edges, or flush where that hides less.)
    const int left = screen.left(), right = screen.right() + 1 - opener.width();
    const int top = screen.top(), bottom = screen.bottom() + 1 - opener.height();
    std::vector<QPoint> corners;
    for (const int x : {left + kGap, right - kGap, left, right, opener.left()})
        for (const int y : {top + kGap, bottom - kGap, top, bottom, opener.top()})
            if (const QPoint c(within(x, left, right), within(y, top, bottom));
                std::find(corners.begin(), corners.end(), c) == corners.end())
                corners.push_back(c);
    nearest(corners);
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

ControlsHidden HiddenBy(const QRect &cover, const std::vector<ShownWindow> &shown, const std::vector<QPoint> &at)
{
    ControlsHidden hidden{0, 0, 0};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ShownWindow &w = shown[i];
        const QPoint shift = i < at.size() ? at[i] - w.frame.topLeft() : QPoint();
        const auto count = [&](const std::vector<QRect> &rects) {
            return long(std::count_if(rects.begin(), rects.end(), [&](const QRect &c) { return c.translated(shift).intersects(cover); }));
        };
        std::get<0>(hidden) += count(w.commands);
        std::get<1>(hidden) += long(std::count_if(w.titles.begin(), w.titles.end(),
                                                  [&](const QRect &t) { return TitleBarHidden(cover, t.translated(shift)); }));
        std::get<2>(hidden) += count(w.controls);
    }
    return hidden;
}

namespace {

// Where each of `shown` stands in `arrangement`.
std::vector<QPoint> placesIn(const Arrangement &arrangement, const std::vector<ShownWindow> &shown)
{
    std::vector<QPoint> at;
    for (std::size_t i = 0; i < shown.size(); ++i)
        at.push_back(i < arrangement.shown.size() ? arrangement.shown[i] : shown[i].frame.topLeft());
    return at;
}

// How many windows of `shown` an arrangement moves, and how far (pixels, x plus y, all added).
std::pair<int, int> movesIn(const std::vector<QPoint> &at, const std::vector<ShownWindow> &shown)
{
    std::pair<int, int> moves{0, 0};
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (at[i] != shown[i].frame.topLeft()) {
            ++moves.first;
            moves.second += (at[i] - shown[i].frame.topLeft()).manhattanLength();
        }
    return moves;
}

// What the windows of `shown` (bottom first) that `at` moves hide of the others, or the others of
// them, where they overlap: the command buttons, the title bars and the controls of the lower
// one under the frame of the upper one.
ControlsHidden hiddenAmong(const std::vector<ShownWindow> &shown, const std::vector<QPoint> &at)
{
    ControlsHidden hidden{0, 0, 0};
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            if (at[i] == shown[i].frame.topLeft() && at[j] == shown[j].frame.topLeft())
                continue;
            const ControlsHidden h = HiddenBy(QRect(at[j], shown[j].frame.size()), {shown[i]}, {at[i]});
            std::get<0>(hidden) += std::get<0>(h);
            std::get<1>(hidden) += std::get<1>(h);
            std::get<2>(hidden) += std::get<2>(h);
        }
    return hidden;
}

ControlsHidden operator+(const ControlsHidden &a, const ControlsHidden &b)
{
    return {std::get<0>(a) + std::get<0>(b), std::get<1>(a) + std::get<1>(b), std::get<2>(a) + std::get<2>(b)};
}

} // namespace

Arrangement FewerHidden(const QSize &frame, const std::vector<ShownWindow> &shown, const QRect &screen, Arrangement best,
                        int stepped)
{
    best.shown = placesIn(best, shown);
    ControlsHidden fewest = HiddenBy(QRect(best.window, frame), shown, best.shown) + hiddenAmong(shown, best.shown);
    if (fewest == ControlsHidden(0, 0, 0))
        return best;
    // One window stepping aside as an opener does, the others where they stand.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ShownWindow &w = shown[i];
        if (!w.mayStep || int(i) == stepped)
            continue;
        std::vector<QRect> frames, controls, commands, titles;
        for (std::size_t j = 0; j < shown.size(); ++j) {
            if (j == i)
                continue;
            frames.push_back(shown[j].frame);
            controls.insert(controls.end(), shown[j].controls.begin(), shown[j].controls.end());
            commands.insert(commands.end(), shown[j].commands.begin(), shown[j].commands.end());
            titles.insert(titles.end(), shown[j].titles.begin(), shown[j].titles.end());
        }
        const BesideOpener b =
            PlaceBesideOpener(frame, w.frame, frames, controls, screen, w.controls, commands, w.commands, titles, w.titles);
        const QRect placed(b.window, frame);
        if (!screen.contains(placed) || !screen.contains(QRect(b.opener, w.frame.size())))
            continue;
        std::vector<QPoint> at = placesIn({}, shown);
        at[i] = b.opener;
        if (const ControlsHidden hidden = HiddenBy(placed, shown, at) + hiddenAmong(shown, at); hidden < fewest) {
            fewest = hidden;
            best = {b.window, at};
            if (fewest == ControlsHidden(0, 0, 0))
                return best;
        }
    }
    // One or two windows stepped into a corner of the screen or against one of its edges (what
    // they then hide of the others, or the others of them, counted); the window placed in a
    // corner or against an edge too, then, for the best few of those, wherever it hides the
    // fewest (the search of PlaceAwayFromWindows()).
    const auto edgePlaces = [&](const QRect &r, bool stand) {
        std::vector<QPoint> places;
        if (stand)
            places.push_back(r.topLeft());
        for (const int gap : {kGap, 0}) {
            const int left = screen.left() + gap, top = screen.top() + gap;
            const int right = std::max(screen.left(), screen.right() + 1 - gap - r.width());
            const int bottom = std::max(screen.top(), screen.bottom() + 1 - gap - r.height());
            const int x = std::clamp(r.left(), std::min(left, right), right), y = std::clamp(r.top(), std::min(top, bottom), bottom);
            for (const QPoint p : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom),
                                   QPoint(left, y), QPoint(right, y), QPoint(x, top), QPoint(x, bottom)})
                if (std::find(places.begin(), places.end(), p) == places.end())
                    places.push_back(p);
        }
        return places;
    };
    std::vector<QPoint> windowPlaces = edgePlaces(QRect(best.window, frame), true);
    std::vector<std::vector<QPoint>> places;
    for (const ShownWindow &w : shown)
        places.push_back(w.mayStep ? edgePlaces(w.frame, true) : std::vector<QPoint>{w.frame.topLeft()});
    // What the window placed hides of each window at each of its places.
    std::vector<std::vector<std::vector<ControlsHidden>>> under(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (const QPoint &q : places[i]) {
            std::vector<ControlsHidden> row;
            const std::vector<ShownWindow> one{shown[i]};
            for (const QPoint &p : windowPlaces)
                row.push_back(HiddenBy(QRect(p, frame), one, {q}));
            under[i].push_back(std::move(row));
        }
    struct Candidate {
        ControlsHidden hidden;
        std::pair<int, int> moves;
        std::vector<QPoint> at;
        QPoint window;
    };
    std::vector<Candidate> candidates;
    const auto consider = [&](const std::vector<std::size_t> &choice) {
        std::vector<QPoint> at;
        for (std::size_t i = 0; i < shown.size(); ++i)
            at.push_back(places[i][choice[i]]);
        const ControlsHidden among = hiddenAmong(shown, at);
        Candidate c{{LONG_MAX, LONG_MAX, LONG_MAX}, movesIn(at, shown), at, {}};
        for (std::size_t p = 0; p < windowPlaces.size(); ++p) {
            ControlsHidden hidden = among;
            for (std::size_t i = 0; i < shown.size(); ++i) {
                const ControlsHidden &h = under[i][choice[i]][p];
                std::get<0>(hidden) += std::get<0>(h);
                std::get<1>(hidden) += std::get<1>(h);
                std::get<2>(hidden) += std::get<2>(h);
            }
            if (hidden < c.hidden) {
                c.hidden = hidden;
                c.window = windowPlaces[p];
            }
        }
        candidates.push_back(std::move(c));
    };
    std::vector<std::size_t> choice(shown.size(), 0);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t qi = 1; qi < places[i].size(); ++qi) {
            choice[i] = qi;
            consider(choice);
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                for (std::size_t qj = 1; qj < places[j].size(); ++qj) {
                    choice[j] = qj;
                    consider(choice);
                    choice[j] = 0;
                }
            choice[i] = 0;
        }
    const auto order = [](const Candidate &a, const Candidate &b) {
        return std::tie(a.hidden, a.moves) < std::tie(b.hidden, b.moves);
    };
    std::sort(candidates.begin(), candidates.end(), order);
    // The best few arrangements of the windows shown, the window placed anywhere among them.
    candidates.resize(std::min<std::size_t>(candidates.size(), 3));
    for (const Candidate &c : candidates) {
        std::vector<QRect> frames, controls, commands, titles;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const QPoint shift = c.at[i] - shown[i].frame.topLeft();
            frames.push_back(shown[i].frame.translated(shift));
            for (const QRect &r : shown[i].controls)
                controls.push_back(r.translated(shift));
            for (const QRect &r : shown[i].commands)
                commands.push_back(r.translated(shift));
            for (const QRect &r : shown[i].titles)
                titles.push_back(r.translated(shift));
        }
        Candidate refined = c;
        refined.window = bestPlace(frame, frames, controls, commands, titles, screen, c.window);
        refined.hidden = HiddenBy(QRect(refined.window, frame), shown, c.at) + hiddenAmong(shown, c.at);
        const Candidate &better = order(refined, c) ? refined : c;
        if (better.hidden < fewest) {
            fewest = better.hidden;
            best = {better.window, better.at};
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

namespace {

// The program's connection to the X server, null on another platform.
xcb_connection_t *x11Connection()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t x11Atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return atom;
}

} // namespace

std::vector<WId> WindowManagerStacking()
{
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return {};
    // _NET_CLIENT_LIST_STACKING: the managed windows (WINDOW[]), bottom first, set by the window
    // manager on the root window.
    static const xcb_atom_t stacking = x11Atom(connection, "_NET_CLIENT_LIST_STACKING");
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (stacking == XCB_ATOM_NONE || !screen)
        return {};
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    std::vector<WId> out;
    if (r && r->type == XCB_ATOM_WINDOW && r->format == 32) {
        const auto *v = static_cast<const quint32 *>(xcb_get_property_value(r));
        out.assign(v, v + xcb_get_property_value_length(r) / 4);
    }
    std::free(r);
    return out;
}

QMargins CurrentFrameMargins(const QWindow *window)
{
    if (!window || !window->handle())
        return {};
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return window->frameMargins();
    // _NET_FRAME_EXTENTS: left, right, top, bottom (CARDINAL[4]), set by the window manager.
    static const xcb_atom_t extents = x11Atom(connection, "_NET_FRAME_EXTENTS");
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
