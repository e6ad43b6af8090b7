#pragma once
// The tool windows a user has open stay in sight when the main window opens another window or
// the program brings an open one forward: each window the main window's keys open, over each of
// a few large tool windows placed at that window's own place, near it (moved a little, as the
// user or the program moves a window) and away from it; and the picture window brought forward
// over the window the user works in. Read as a user sees them: the controls of the tool window
// (buttons, boxes, lists, labels, bars) and its title bar that the other window's frame hides.
#include "openedwindows.h"
#include "support/runningprogram.h"

#include "core/windowplacement.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <array>
#include <climits>
#include <iostream>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace qor::test {

// An entry of the main window reached by its key.
struct KeyEntry {
    const char *name;
    int key;
    Qt::KeyboardModifiers modifiers;
};

// The windows the main window's keys open (non-modal windows of their own).
inline const std::vector<KeyEntry> &MainWindowKeys()
{
    static const std::vector<KeyEntry> keys = {
        {"Maj+F9 (programme d'observations)", Qt::Key_F9, Qt::ShiftModifier},
        {"Ctrl+Q (visibilité des planètes)", Qt::Key_Q, Qt::ControlModifier},
        {"F12 (images de fond)", Qt::Key_F12, Qt::NoModifier},
        {"Maj+F8 (planificateur)", Qt::Key_F8, Qt::ShiftModifier},
        {"F8 (relevés du ciel)", Qt::Key_F8, Qt::NoModifier},
        {"F11 (traitement d'images)", Qt::Key_F11, Qt::NoModifier},
        {"Ctrl+E (éphémérides)", Qt::Key_E, Qt::ControlModifier},
        {"Ctrl+A (astéroïdes et comètes)", Qt::Key_A, Qt::ControlModifier},
        {"Ctrl+W (positions des planètes)", Qt::Key_W, Qt::ControlModifier},
        {"Ctrl+Z (phases de la Lune)", Qt::Key_Z, Qt::ControlModifier},
        {"Maj+Inser (journal)", Qt::Key_Insert, Qt::ShiftModifier},
        {"F9 (atlas)", Qt::Key_F9, Qt::NoModifier},
        {"Ctrl+Maj+F12 (lever et coucher)", Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier},
        {"Ctrl+Maj+F3 (vue de l'écliptique)", Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier},
        {"Ctrl+F11 (analyse d'images)", Qt::Key_F11, Qt::ControlModifier},
        {"Maj+F1 (raquette)", Qt::Key_F1, Qt::ShiftModifier},
    };
    return keys;
}

// The tool windows a user keeps open while working in the main window.
inline const std::vector<KeyEntry> &ToolWindowKeys()
{
    static const std::vector<KeyEntry> keys = {
        {"planner", Qt::Key_F8, Qt::ShiftModifier},
        {"manager", Qt::Key_F12, Qt::NoModifier},
        {"planets", Qt::Key_Q, Qt::ControlModifier},
    };
    return keys;
}

inline std::set<QWidget *> ShownWindows(QWidget *main)
{
    std::set<QWidget *> out;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != main && top->isVisible() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
            out.insert(top);
    return out;
}

// The key `k` typed in `window` (the user turns to it: the main window, or a tool window clicked
// in first); the window it showed. `busyMs`: the program busy that long once the key is typed.
inline QWidget *PressIn(RunningProgram &t, QWidget *window, const KeyEntry &k, int busyMs = 0)
{
    const std::set<QWidget *> before = ShownWindows(t.w);
    // (A tool window clicked in, which brings it up: the user's own doing, not the program's.)
    if (window != t.w)
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    activate(window);
    QWidget *typedIn = window != t.w && window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(typedIn, Qt::Key(k.key), k.modifiers);
    if (busyMs > 0)
        QThread::msleep(busyMs);
    QWidget *opened = nullptr;
    waitFor(
        [&] {
            for (QWidget *top : ShownWindows(t.w))
                if (!before.count(top) && !top->isModal())
                    opened = top;
            return opened != nullptr;
        },
        3000);
    if (opened && !QTest::qWaitForWindowExposed(opened))
        return nullptr;
    return opened;
}

// The key typed in the main window (the user turns to it): the window it showed.
inline QWidget *PressInMainWindow(RunningProgram &t, const KeyEntry &k, int busyMs = 0)
{
    return PressIn(t, t.w, k, busyMs);
}

inline void HideAll(RunningProgram &t)
{
    for (QWidget *top : ShownWindows(t.w))
        top->close();
    QCoreApplication::processEvents();
}

// What of `window` (its frame `frame`, client area's corner `client`) the frame `cover` hides:
// its controls by name and class, and its title bar.
struct Hidden {
    QStringList controls;  // every control hidden
    QStringList commands;  // of them, the push and tool-bar buttons and the title bar
};

inline Hidden HiddenOf(QWidget *window, const QRect &frame, const QPoint &client, const QRect &cover)
{
    Hidden h;
    // (A title bar where the frame's top is thicker than its sides, hidden when its middle third is.)
    if (client.y() - frame.top() > client.x() - frame.left() &&
        core::TitleBarHidden(cover, QRect(frame.left(), frame.top(), frame.width(), client.y() - frame.top()))) {
        h.controls << QStringLiteral("barre de titre");
        h.commands << QStringLiteral("barre de titre");
    }
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (!c->isVisibleTo(window) || c->window() != window)
            continue;
        const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) ||
                             qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSlider *>(c) ||
                             qobject_cast<QAbstractSpinBox *>(c) || qobject_cast<QLabel *>(c) ||
                             qobject_cast<QAbstractItemView *>(c);
        if (!control || !QRect(c->mapTo(window, QPoint(0, 0)) + client, c->size()).intersects(cover))
            continue;
        const QString name = c->objectName() + QLatin1Char(' ') + QString::fromLatin1(c->metaObject()->className());
        h.controls << name;
        if (qobject_cast<QPushButton *>(c) || qobject_cast<QToolButton *>(c))
            h.commands << name;
    }
    return h;
}

// Where a title bar is hidden: under its middle third, where its caption stands and what a user
// takes it by.
inline bool TitleUnder(const QRect &cover, const QRect &title)
{
    const int third = title.width() / 3;
    return title.isValid() && cover.intersects(title.adjusted(third, 0, -third, 0));
}

// What of a window another one above it can hide, read as the user sees the window: its push
// buttons, all its controls (the push buttons among them) and its title bar, each relative to the
// corner of its frame `frame`.
struct Hideable {
    QRect frame;
    std::vector<QRect> buttons, controls;
    QRect title;
};

inline Hideable HideableOf(QWidget *window, const QRect &frame, const QPoint &client)
{
    Hideable h;
    h.frame = frame;
    const QPoint offset = client - frame.topLeft();
    if (offset.y() > offset.x())
        h.title = QRect(0, 0, frame.width(), offset.y());
    for (QWidget *c : window->findChildren<QWidget *>()) {
        if (!c->isVisibleTo(window) || c->window() != window)
            continue;
        const bool control = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) ||
                             qobject_cast<QComboBox *>(c) || qobject_cast<QAbstractSlider *>(c) ||
                             qobject_cast<QAbstractSpinBox *>(c) || qobject_cast<QLabel *>(c) ||
                             qobject_cast<QAbstractItemView *>(c);
        if (!control)
            continue;
        const QRect r(c->mapTo(window, QPoint(0, 0)) + offset, c->size());
        h.controls.push_back(r);
        if (qobject_cast<QPushButton *>(c))
            h.buttons.push_back(r);
    }
    return h;
}

// Push buttons, title bars and controls hidden, in the order a user needs them.
using HiddenCount = std::tuple<long, long, long>;

// What the frame `cover` hides of `below` standing with its frame's corner at `at`.
inline HiddenCount HiddenUnder(const Hideable &below, QPoint at, const QRect &cover)
{
    const auto count = [&](const std::vector<QRect> &rects) {
        return long(std::count_if(rects.begin(), rects.end(), [&](const QRect &r) { return r.translated(at).intersects(cover); }));
    };
    return {count(below.buttons), TitleUnder(cover, below.title.translated(at)) ? 1 : 0, count(below.controls)};
}

inline HiddenCount &operator+=(HiddenCount &a, const HiddenCount &b)
{
    std::get<0>(a) += std::get<0>(b);
    std::get<1>(a) += std::get<1>(b);
    std::get<2>(a) += std::get<2>(b);
    return a;
}

// The fewest push buttons, then title bars, then controls of the windows `below` (bottom first;
// each hides what it covers of those under it, once one of the two has moved) that a frame of
// `size` above them all hides anywhere on `screen`, each window of `below` where it stands or,
// when `stepping`, flush in a corner of the screen or against one of its edges. Every place of the frame on the screen is
// tried, pixel by pixel, flush with the edges as well: a gap kept from the screen's edge that
// hides a control is no place of the fewest.
inline HiddenCount FewestHidden(const std::vector<Hideable> &below, const QSize &size, const QRect &screen, bool stepping = true,
                                std::string *arrangement = nullptr)
{
    // Where a window of `below` may stand.
    const auto placesOf = [&](const Hideable &h) {
        std::vector<QPoint> places{h.frame.topLeft()};
        if (!stepping)
            return places;
        const int left = screen.left(), top = screen.top();
        const int right = std::max(left, screen.right() + 1 - h.frame.width());
        const int bottom = std::max(top, screen.bottom() + 1 - h.frame.height());
        const int x = std::clamp(h.frame.left(), left, right), y = std::clamp(h.frame.top(), top, bottom);
        for (const QPoint p : {QPoint(left, top), QPoint(right, top), QPoint(left, bottom), QPoint(right, bottom),
                               QPoint(left, y), QPoint(right, y), QPoint(x, top), QPoint(x, bottom)})
            if (std::find(places.begin(), places.end(), p) == places.end())
                places.push_back(p);
        return places;
    };
    std::vector<std::vector<QPoint>> places;
    for (const Hideable &h : below)
        places.push_back(placesOf(h));
    // Every corner of the frame that keeps it on the screen (or at the screen's corner when it is
    // larger): a count per corner, added up from a difference table where each control marks the
    // corners from which the frame covers it.
    const int nx = std::max(1, screen.width() - size.width() + 1), ny = std::max(1, screen.height() - size.height() + 1);
    constexpr int kButton = 40, kTitle = 20; // bits: the push buttons above the title bars above the controls
    std::vector<long long> table(std::size_t(nx + 1) * std::size_t(ny + 1));
    HiddenCount fewest(LONG_MAX, LONG_MAX, LONG_MAX);
    std::vector<std::size_t> choice(below.size(), 0);
    for (;;) {
        std::fill(table.begin(), table.end(), 0);
        const auto mark = [&](const QRect &r, long long weight) {
            // The frame's corners (x, y) with [x, x + w) meeting [r.left, r.right] and the same in y.
            const int x0 = std::max(0, r.left() - size.width() + 1 - screen.left());
            const int x1 = std::min(nx - 1, r.right() - screen.left());
            const int y0 = std::max(0, r.top() - size.height() + 1 - screen.top());
            const int y1 = std::min(ny - 1, r.bottom() - screen.top());
            if (x0 > x1 || y0 > y1)
                return;
            const auto at = [&](int x, int y) -> long long & { return table[std::size_t(y) * std::size_t(nx + 1) + std::size_t(x)]; };
            at(x0, y0) += weight;
            at(x1 + 1, y0) -= weight;
            at(x0, y1 + 1) -= weight;
            at(x1 + 1, y1 + 1) += weight;
        };
        HiddenCount among(0, 0, 0);
        for (std::size_t i = 0; i < below.size(); ++i) {
            const QPoint at = places[i][choice[i]];
            // (Where two stand as the user left them, what one hides of the other is the user's.)
            for (std::size_t j = i + 1; j < below.size(); ++j)
                if (choice[i] != 0 || choice[j] != 0)
                    among += HiddenUnder(below[i], at, QRect(places[j][choice[j]], below[j].frame.size()));
            for (const QRect &b : below[i].buttons)
                mark(b.translated(at), 1LL << kButton);
            for (const QRect &c : below[i].controls)
                mark(c.translated(at), 1);
            if (below[i].title.isValid()) {
                const int third = below[i].title.width() / 3;
                mark(below[i].title.translated(at).adjusted(third, 0, -third, 0), 1LL << kTitle);
            }
        }
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                long long &v = table[std::size_t(y) * std::size_t(nx + 1) + std::size_t(x)];
                if (x > 0)
                    v += table[std::size_t(y) * std::size_t(nx + 1) + std::size_t(x - 1)];
                if (y > 0)
                    v += table[std::size_t(y - 1) * std::size_t(nx + 1) + std::size_t(x)];
                if (x > 0 && y > 0)
                    v -= table[std::size_t(y - 1) * std::size_t(nx + 1) + std::size_t(x - 1)];
                HiddenCount here(long(v >> kButton), long((v >> kTitle) & ((1 << (kButton - kTitle)) - 1)),
                                 long(v & ((1 << kTitle) - 1)));
                here += among;
                if (here < fewest) {
                    fewest = here;
                    if (arrangement) {
                        *arrangement = "the windows below at";
                        for (std::size_t i = 0; i < below.size(); ++i)
                            *arrangement += " " + std::to_string(places[i][choice[i]].x()) + "," +
                                            std::to_string(places[i][choice[i]].y());
                        *arrangement += ", the window over them at " + std::to_string(screen.left() + x) + "," +
                                        std::to_string(screen.top() + y);
                    }
                }
            }
        std::size_t k = 0;
        while (k < below.size() && ++choice[k] == places[k].size())
            choice[k++] = 0;
        if (k == below.size())
            break;
    }
    return fewest;
}

inline long PushButtonsIn(const QStringList &names)
{
    return std::count_if(names.begin(), names.end(), [](const QString &c) { return c.endsWith(QLatin1String(" QPushButton")); });
}

// Where a tool window stands against the window about to open (its frame `own`).
struct Offset {
    const char *name;
    QPoint by;     // from the other window's own place
    bool away = false;
};

inline const std::vector<Offset> &Offsets()
{
    static const std::vector<Offset> offsets = {
        {"at its place", {0, 0}},
        {"30 px right", {30, 0}},
        {"11 px up", {0, -11}},
        {"100 px left", {-100, 0}},
        {"40 px right and down", {40, 40}},
        {"away", {}, true},
    };
    return offsets;
}

// The matrix sampled (CheckEveryWindowOver()): on a CI machine of two cores (CI=true), where each
// tool window's whole matrix takes one and a half to two minutes; any other run, the whole.
inline bool SampledOnCi()
{
    return qEnvironmentVariable("CI") == QLatin1String("true") && QThread::idealThreadCount() <= 2;
}

// A frame place for `tool` (frame size) clear of `own` on `screen`, or none.
inline std::optional<QPoint> AwayFrom(const QRect &own, const QSize &tool, const QRect &screen)
{
    for (const QPoint p : {QPoint(own.right() + 9, own.top()), QPoint(own.left(), own.bottom() + 9),
                           QPoint(own.left() - 9 - tool.width(), own.top()), QPoint(own.left(), own.top() - 9 - tool.height()),
                           QPoint(screen.right() + 1 - tool.width(), screen.bottom() + 1 - tool.height()),
                           QPoint(screen.right() + 1 - tool.width(), screen.top()), QPoint(screen.left(), screen.bottom() + 1 - tool.height())}) {
        const QRect r(p, tool);
        if (screen.contains(r) && !r.intersects(own))
            return p;
    }
    return std::nullopt;
}

// The frame reader and the mover of the platform the test runs on.
struct Frames {
    std::function<QRect(QWidget *)> frame;     // a window's frame as the screen shows it
    std::function<QPoint(QWidget *)> client;   // its client area's corner
    std::function<void(QWidget *, QPoint)> moveFrame; // puts its frame's corner there, as a user's drag
    std::function<void(const std::string &)> shot = {}; // keeps a picture of the screen, when set
    // The windows given, bottom first as the screen stacks them; unset: as the test raised them.
    std::function<std::vector<QWidget *>(const std::vector<QWidget *> &)> stacking = {};
};

// One case's outcome, for the summary the test prints.
struct Outcome {
    std::string what;
    bool room = true;  // the screen holds both side by side or stacked
    Hidden hidden;
};

// The tool window opened by its key and its frame put at `place`; the window the key `entry`
// then opens from the main window; whether the tool's controls (every one where the screen holds
// both, else its push buttons and title bar) stay in sight, both windows on the screen; `stays`:
// the window opened must keep its own place `own`.
inline Outcome CheckOver(RunningProgram &t, const Frames &f, const KeyEntry &toolKey, QPoint place, const KeyEntry &entry,
                         const QRect &own, bool stays, const std::string &what, int busyMs = 0)
{
    Outcome out;
    out.what = what;
    QWidget *tool = PressInMainWindow(t, toolKey);
    EXPECT_NE(tool, nullptr) << what << ": the tool window did not open";
    if (!tool)
        return out;
    f.moveFrame(tool, place);
    QWidget *opened = PressInMainWindow(t, entry, busyMs);
    EXPECT_NE(opened, nullptr) << what << ": nothing opened";
    if (!opened || opened == tool)
        return out;
    // (The program looks at a window again while it takes its size, up to 800 ms after it shows.)
    QTest::qWait(850);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect toolFrame = f.frame(tool), frame = f.frame(opened);
    std::string best;
    const HiddenCount fewestHidden = FewestHidden({HideableOf(tool, toolFrame, f.client(tool))}, frame.size(), screen, true, &best);
    out.room = fewestHidden == HiddenCount(0, 0, 0);
    out.hidden = HiddenOf(tool, toolFrame, f.client(tool), frame);
    if (f.shot)
        f.shot(what);
    const std::string where = what + QStringLiteral(": %1 at %2,%3 %4×%5 over %6 at %7,%8 %9×%10")
                                         .arg(opened->objectName())
                                         .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                                         .arg(tool->objectName())
                                         .arg(toolFrame.x()).arg(toolFrame.y()).arg(toolFrame.width()).arg(toolFrame.height())
                                         .toStdString();
    EXPECT_TRUE(screen.contains(frame)) << where << ": off the screen";
    EXPECT_TRUE(screen.contains(toolFrame)) << where << ": the tool window off the screen";
    if (stays) {
        EXPECT_EQ(frame.topLeft(), own.topLeft()) << where << ": not at its own place";
    }
    if (out.room) {
        EXPECT_EQ(out.hidden.controls.join(QStringLiteral(", ")).toStdString(), "")
            << where << ": hides " << out.hidden.controls.size() << " of the tool window's controls where none need be (" << best
            << ")";
    } else {
        // No place leaves every control in sight: no more of its push buttons hidden than the
        // fewest any place hides, and among those places, its title bar in sight where one leaves it.
        const std::pair<long, long> fewest(std::get<0>(fewestHidden), std::get<1>(fewestHidden));
        const std::pair<long, long> got(PushButtonsIn(out.hidden.commands),
                                        out.hidden.commands.contains(QStringLiteral("barre de titre")) ? 1 : 0);
        EXPECT_LE(got, fewest) << where << ": hides " << out.hidden.commands.join(QStringLiteral(", ")).toStdString() << " ("
                               << out.hidden.controls.size() << " controls hidden; fewest possible " << fewest.first
                               << " push buttons, " << fewest.second << " title bar: " << best << ")";
        out.what += " — " + std::to_string(got.first) + " push buttons hidden (fewest possible " + std::to_string(fewest.first) +
                    "), title bar " + (got.second ? "hidden" : "in sight") + " (" +
                    (fewest.second ? "no place leaves it" : "a place leaves it") + ")";
    }
    return out;
}

// Every window of the main window's keys over the tool window `toolKey`, at, near and away from
// the place it opens at. `sampled`: each window at its place and at one of the other offsets
// only, the offsets taken in turn from one window to the next so that the matrix still runs
// every one of them (a third of the time).
inline std::vector<Outcome> CheckEveryWindowOver(RunningProgram &t, const Frames &f, const KeyEntry &toolKey,
                                                 const std::vector<KeyEntry> &entries = MainWindowKeys(),
                                                 bool sampled = false, int busyMs = 0)
{
    std::vector<Outcome> out;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::size_t turn = 0;
    for (const KeyEntry &entry : entries) {
        if (qEnvironmentVariableIsSet("QOR_ENTRY") && !QString::fromUtf8(entry.name).startsWith(qEnvironmentVariable("QOR_ENTRY"))) continue;
        const std::size_t sampledOffset = 1 + turn++ % (Offsets().size() - 1);
        HideAll(t);
        // Where the window opens alone (and its size), and the tool's size.
        QWidget *alone = PressInMainWindow(t, entry);
        if (!alone) {
            ADD_FAILURE() << entry.name << ": nothing opened";
            continue;
        }
        const QString ownName = alone->objectName();
        HideAll(t);
        QWidget *tool = PressInMainWindow(t, toolKey);
        if (!tool)
            continue;
        const QSize toolSize = f.frame(tool).size();
        const bool same = tool->objectName() == ownName;
        HideAll(t);
        if (same)
            continue;
        for (std::size_t k = 0; k < Offsets().size(); ++k) {
            const Offset &o = Offsets()[k];
            if (sampled && k != 0 && k != sampledOffset)
                continue;
            HideAll(t);
            // The window reopens where it was closed: its own place, measured again.
            if (QWidget *again = PressInMainWindow(t, entry)) {
                QTest::qWait(20);
                const QRect ownNow = f.frame(again);
                HideAll(t);
                std::optional<QPoint> place = o.away ? AwayFrom(ownNow, toolSize, screen) : std::optional(ownNow.topLeft() + o.by);
                if (!place)
                    continue;
                // A window the user moves stays on the screen.
                place->setX(std::clamp(place->x(), screen.left(), std::max(screen.left(), screen.right() + 1 - toolSize.width())));
                place->setY(std::clamp(place->y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - toolSize.height())));
                const std::string what = std::string(entry.name) + " over the " + toolKey.name + " " + o.name;
                out.push_back(CheckOver(t, f, toolKey, *place, entry, ownNow, o.away, what, busyMs));
            }
        }
    }
    HideAll(t);
    return out;
}

// The window `from` (the one the user works in) and the window `opened` the program brought
// forward from it: its controls in sight where the screen holds both, its buttons and title bar
// where it does not.
inline void ExpectInSight(const Frames &f, QWidget *from, QWidget *opened, const std::string &what)
{
    ASSERT_NE(from, nullptr) << what;
    ASSERT_NE(opened, nullptr) << what;
    // (The program looks at a window again while it takes its size, up to 800 ms after it shows.)
    QTest::qWait(850);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect fr = f.frame(from), o = f.frame(opened);
    const Hidden h = HiddenOf(from, fr, f.client(from), o);
    if (f.shot)
        f.shot(what);
    const std::string where = what + QStringLiteral(": %1 at %2,%3 %4×%5 over %6 at %7,%8 %9×%10")
                                         .arg(opened->objectName()).arg(o.x()).arg(o.y()).arg(o.width()).arg(o.height())
                                         .arg(from->objectName()).arg(fr.x()).arg(fr.y()).arg(fr.width()).arg(fr.height())
                                         .toStdString();
    EXPECT_TRUE(screen.contains(o)) << where;
    EXPECT_TRUE(screen.contains(fr)) << where;
    std::string best;
    const HiddenCount fewestHidden = FewestHidden({HideableOf(from, fr, f.client(from))}, o.size(), screen, true, &best);
    if (fewestHidden == HiddenCount(0, 0, 0)) {
        EXPECT_EQ(h.controls.join(QStringLiteral(", ")).toStdString(), "") << where << " (none need be: " << best << ")";
        return;
    }
    // No place leaves every control in sight: no more of its push buttons hidden than the fewest
    // any place hides, and its title bar in sight where a place with that few leaves it.
    const std::pair<long, long> fewest(std::get<0>(fewestHidden), std::get<1>(fewestHidden));
    const std::pair<long, long> got(PushButtonsIn(h.commands), h.commands.contains(QStringLiteral("barre de titre")) ? 1 : 0);
    std::cout << "[no room for both] " << where << ": " << got.first << " push buttons hidden (fewest possible "
              << fewest.first << "), title bar " << (got.second ? "hidden" : "in sight") << ", " << h.controls.size()
              << " controls hidden (" << h.controls.join(QStringLiteral(", ")).toStdString() << ")\n";
    EXPECT_LE(got, fewest) << where << ": " << h.commands.join(QStringLiteral(", ")).toStdString() << " (fewest: " << best << ")";
}

// A window moved by the user over another, kept on the screen.
inline void MoveOver(const Frames &f, QWidget *window, const QRect &over)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size = f.frame(window).size();
    f.moveFrame(window, QPoint(std::clamp(over.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())),
                               std::clamp(over.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()))));
}

// The picture window brought forward from the window the key `from` opens by `bring` (typed or
// clicked there): open already (where the user left it, over that window) or not. `busyMs`: the
// program busy that long once it is asked for.
inline void CheckPictureBroughtForward(RunningProgram &t, const Frames &f, const KeyEntry &from,
                                       const std::function<void(QWidget *)> &bring, const std::string &what, int busyMs)
{
    for (const bool openAlready : {false, true}) {
        SCOPED_TRACE(openAlready ? "the picture window open already" : "the picture window not open yet");
        HideAll(t);
        QWidget *picture = nullptr;
        if (openAlready)
            picture = PressInMainWindow(t, {"F11", Qt::Key_F11, Qt::NoModifier});
        QWidget *window = PressInMainWindow(t, from);
        ASSERT_NE(window, nullptr);
        if (picture)
            MoveOver(f, picture, f.frame(window));
        activate(window);
        bring(window);
        if (busyMs > 0)
            QThread::msleep(busyMs);
        ExpectInSight(f, window, waitForWindow("fmPicture"), what + (openAlready ? ", the picture window open over it" : ""));
    }
}

// The image manager's "Editer..." brings the picture window forward with the image.
inline void CheckPictureFromTheManagersEdit(RunningProgram &t, const Frames &f, int busyMs = 0)
{
    // An image whose source picture is there to edit.
    const QString png = t.dir.filePath(QStringLiteral("m42.png"));
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(qRgb(90, 40, 40));
    ASSERT_TRUE(image.save(png));
    // (The source the picture window edits: a picture of the program's own format, by its name.)
    const QString source = t.dir.filePath(QStringLiteral("m42.pic"));
    writeFile(source, "PIC");
    t.app->services()->backImages().AddFromPicture(QStringLiteral("M 42"), png, source, 2.0f, 1.5f);
    const auto edit = [](QWidget *manager) {
        auto *list = manager->findChild<QListWidget *>();
        ASSERT_TRUE(list && list->count() > 0);
        const QRect row = list->visualItemRect(list->item(0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        auto *button = manager->findChild<QPushButton *>(QStringLiteral("cmdEdit"));
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    };
    CheckPictureBroughtForward(t, f, {"F12", Qt::Key_F12, Qt::NoModifier}, edit, "Editer... in the manager", busyMs);
}

// F11 typed in the planner: the picture window, open already over the planner or not.
inline void CheckPictureByF11InThePlanner(RunningProgram &t, const Frames &f, int busyMs = 0)
{
    const auto f11 = [](QWidget *planner) {
        QTest::keyClick(planner->focusWidget() ? planner->focusWidget() : planner, Qt::Key_F11);
    };
    CheckPictureBroughtForward(t, f, {"Maj+F8", Qt::Key_F8, Qt::ShiftModifier}, f11, "F11 in the planner", busyMs);
}

// A window opened from a tool window (F8 typed in the image manager) with a third window, the
// planets' window, moved by the user to where that window goes without it: the new window
// leaves both in sight where the screen holds the three, and otherwise their push buttons and
// title bars as far as any place does.
inline void CheckAThirdWindowWhereAWindowOfAToolWindowGoes(RunningProgram &t, const Frames &f, int busyMs = 0)
{
    const Opened first = OpenFromManagerByKey(t, Qt::Key_F8, "fmDSS", f.frame);
    ASSERT_TRUE(first.from && first.window);
    QTest::qWait(850);
    const QRect alone = f.frame(first.window);
    HideAll(t);
    QWidget *third = PressInMainWindow(t, {"Ctrl+Q", Qt::Key_Q, Qt::ControlModifier});
    ASSERT_NE(third, nullptr);
    MoveOver(f, third, alone);
    const Opened o = OpenFromManagerByKey(t, Qt::Key_F8, "fmDSS", f.frame, busyMs);
    ASSERT_TRUE(o.from && o.window);
    ASSERT_TRUE(third->isVisible());
    ExpectInSight(f, o.from, o.window, "F8 in the manager, over the manager");
    ExpectInSight(f, third, o.window, "F8 in the manager, over the planets' window standing where it goes");
}

// The three tool windows a user keeps open, opened one after the other: each typed in the main
// window or, the user having clicked in it first, in one of the tool windows opened before it.
struct ThreeWindows {
    std::array<std::size_t, 3> order;  // of ToolWindowKeys()
    std::array<int, 3> typedIn;        // -1: in the main window; k: in the k-th window opened
    bool secondMoved = false;          // the second window moved by the user into the screen's far corner

    std::string name() const
    {
        std::string out;
        for (std::size_t k = 0; k < order.size(); ++k) {
            out += std::string(k ? ", then the " : "the ") + ToolWindowKeys()[order[k]].name + " typed in the " +
                   (typedIn[k] < 0 ? std::string("main window") : ToolWindowKeys()[order[std::size_t(typedIn[k])]].name);
            if (k == 1 && secondMoved)
                out += " and moved into the far corner";
        }
        return out;
    }
};

// The ways in of ThreeWindowsCases() for each order, in their order there: the second window typed
// in the main window (0: the third too, 1: the third in the first, 2: in the second), or in the
// first (3, 4, 5 alike), and 6: the second moved, the third typed in the first. The issue of a
// third window in the way is way 1: its cases of the planner, the manager and the planets'
// window (order 0) and of the manager, the planets' window and the planner (order 3).
inline constexpr std::size_t kWaysIn = 7;

// Both orders of every pair and every way in: the three windows in each of their orders, the
// second typed in the main window or in the first, the third in the main window, the first or
// the second; and, in each order, the second moved by the user into the screen's bottom right
// corner before the third is typed in the first.
inline std::vector<ThreeWindows> ThreeWindowsCases()
{
    std::vector<ThreeWindows> out;
    std::array<std::size_t, 3> order{0, 1, 2};
    do {
        for (const int second : {-1, 0})
            for (const int third : {-1, 0, 1})
                out.push_back({order, {-1, second, third}});
        out.push_back({order, {-1, -1, 0}, true});
    } while (std::next_permutation(order.begin(), order.end()));
    Q_ASSERT(out.size() == 6 * kWaysIn);
    return out;
}

// The window `opened` has just opened over the windows `earlier` (bottom first; `before`: their
// frames and controls as they stood before it opened), typed in `from` (null: the main window).
// Every window on the screen; where some place of `opened` on the screen, the earlier windows
// where they stood or stepped into a corner or against an edge, hides nothing of any of them
// (nor a window stepped aside of another), nothing hidden; else no more push buttons, then title
// bars, hidden than the fewest of those places. And nothing moved that need not: `opened` at its
// own place `own` when that hides nothing, and the earlier windows where they stood when a place
// hides nothing with them there (the window typed in may step beside it, by no more than the
// least step that leaves room for both side by side or stacked).
inline void ExpectAllInSight(const Frames &f, const std::vector<QWidget *> &earlier, const std::vector<Hideable> &before,
                             QWidget *opened, const QWidget *from, const QRect &own, const std::string &what)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    std::vector<QWidget *> stack = earlier;
    stack.push_back(opened);
    if (f.stacking)
        stack = f.stacking(stack);
    // (Each frame read once: on a desktop, from the X server.)
    std::vector<Hideable> now;
    std::vector<QPoint> clients;
    const auto frameNow = [&](const QWidget *w) {
        return now[std::size_t(std::find(stack.begin(), stack.end(), w) - stack.begin())].frame;
    };
    std::string where = what + ":";
    for (QWidget *w : stack) {
        clients.push_back(f.client(w));
        now.push_back(HideableOf(w, f.frame(w), clients.back()));
        const QRect &r = now.back().frame;
        where += QStringLiteral(" %1 at %2,%3 %4×%5;").arg(w->objectName()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                     .toStdString();
        EXPECT_TRUE(screen.contains(r)) << where << " " << w->objectName().toStdString() << " off the screen";
    }
    HiddenCount hidden(0, 0, 0);
    QStringList names;
    const auto stoodAt = [&](QWidget *w) {
        const auto e = std::find(earlier.begin(), earlier.end(), w);
        return e == earlier.end() ? std::optional<QPoint>() : std::optional(before[std::size_t(e - earlier.begin())].frame.topLeft());
    };
    for (std::size_t i = 0; i < stack.size(); ++i)
        for (std::size_t j = i + 1; j < stack.size(); ++j) {
            // (Two earlier windows where the user left them: what one hides of the other is the user's.)
            if (stoodAt(stack[i]) == now[i].frame.topLeft() && stoodAt(stack[j]) == now[j].frame.topLeft())
                continue;
            hidden += HiddenUnder(now[i], now[i].frame.topLeft(), now[j].frame);
            for (const QString &c : HiddenOf(stack[i], now[i].frame, clients[i], now[j].frame).controls)
                names << stack[i]->objectName() + QStringLiteral(": ") + c + QStringLiteral(" under ") + stack[j]->objectName();
        }
    const QSize size = frameNow(opened).size();
    std::string best;
    const HiddenCount fewest = FewestHidden(before, size, screen, true, &best);
    const auto text = [](const HiddenCount &c) {
        return std::to_string(std::get<0>(c)) + " push buttons, " + std::to_string(std::get<1>(c)) + " title bars, " +
               std::to_string(std::get<2>(c)) + " controls";
    };
    if (f.shot)
        f.shot(what);
    if (fewest == HiddenCount(0, 0, 0)) {
        EXPECT_EQ(names.join(QStringLiteral(", ")).toStdString(), "") << where << " hides " << text(hidden) << " where none need be ("
                                                                     << best << ")";
    } else {
        std::cout << "[no place hides nothing] " << where << " hides " << text(hidden) << " (fewest possible " << text(fewest)
                  << ")\n";
        EXPECT_LE(std::pair(std::get<0>(hidden), std::get<1>(hidden)), std::pair(std::get<0>(fewest), std::get<1>(fewest)))
            << where << " hides " << text(hidden) << ": " << names.join(QStringLiteral(", ")).toStdString()
            << "; fewest possible " << text(fewest) << " (" << best << ")";
    }
    // The other side: what has nothing in its way stays where it is.
    const QRect ownNow(own.topLeft(), size);
    HiddenCount atOwn(0, 0, 0);
    for (const Hideable &h : before)
        atOwn += HiddenUnder(h, h.frame.topLeft(), ownNow);
    if (atOwn == HiddenCount(0, 0, 0) && screen.contains(ownNow)) {
        EXPECT_EQ(frameNow(opened).topLeft(), own.topLeft()) << where << " not at its own place, where it hides nothing";
    }
    if (FewestHidden(before, size, screen, false) == HiddenCount(0, 0, 0)) {
        for (std::size_t i = 0; i < earlier.size(); ++i) {
            const QPoint step = frameNow(earlier[i]).topLeft() - before[i].frame.topLeft();
            if (earlier[i] != from) {
                EXPECT_EQ(step, QPoint()) << where << " " << earlier[i]->objectName().toStdString()
                                          << " moved, though a place hides nothing with it where it stood";
            } else if (RoomForBoth(before[i].frame.size(), size, screen)) {
                EXPECT_LE(step.manhattanLength(), LeastStep(before[i].frame, size, screen))
                    << where << " " << earlier[i]->objectName().toStdString() << " stepped further than it takes";
            } else {
                EXPECT_EQ(step, QPoint()) << where << " " << earlier[i]->objectName().toStdString()
                                          << " moved, though a place hides nothing with it where it stood";
            }
        }
    }
}

// The three tool windows opened as `c` says, each window's own place `own` (by its key), checked
// once each opens (ExpectAllInSight()). The windows end where they were opened alone.
inline void CheckThreeWindows(RunningProgram &t, const Frames &f, const ThreeWindows &c, std::map<int, QRect> &own,
                              int busyMs = 0)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    HideAll(t);
    std::vector<QWidget *> opened, stack;
    for (std::size_t k = 0; k < c.order.size(); ++k) {
        const KeyEntry &key = ToolWindowKeys()[c.order[k]];
        if (k == 2 && c.secondMoved) {
            const QRect second = f.frame(opened[1]);
            f.moveFrame(opened[1], QPoint(screen.right() + 1 - second.width(), screen.bottom() + 1 - second.height()));
        }
        QWidget *in = c.typedIn[k] < 0 ? t.w : opened[std::size_t(c.typedIn[k])];
        // The earlier windows as they stand, bottom first (the window typed in comes up).
        if (in != t.w) {
            std::erase(stack, in);
            stack.push_back(in);
        }
        const std::vector<QWidget *> earlier = stack;
        std::vector<Hideable> before;
        for (QWidget *w : earlier)
            before.push_back(HideableOf(w, f.frame(w), f.client(w)));
        const std::string what = c.name() + " [" + std::to_string(k + 1) + " open]";
        QWidget *window = PressIn(t, in, key, busyMs);
        ASSERT_NE(window, nullptr) << what << ": nothing opened";
        ASSERT_EQ(std::find(opened.begin(), opened.end(), window), opened.end()) << what << ": opened no new window";
        // (The program looks at a window again while it takes its size, up to 800 ms after it shows.)
        QTest::qWait(850);
        ExpectAllInSight(f, earlier, before, window, in == t.w ? nullptr : in, own[int(c.order[k])], what);
        opened.push_back(window);
        stack.push_back(window);
    }
    // Back where each opens alone.
    for (std::size_t k = 0; k < opened.size(); ++k)
        if (opened[k]->isVisible() && f.frame(opened[k]).topLeft() != own[int(c.order[k])].topLeft())
            f.moveFrame(opened[k], own[int(c.order[k])].topLeft());
    HideAll(t);
}


// The cases of ThreeWindowsCases() that `pick` takes (by their order's number and their way in),
// at each window's own place, that is where each opens alone.
inline void CheckEveryThreeWindows(RunningProgram &t, const Frames &f,
                                   const std::function<bool(std::size_t order, std::size_t way)> &pick, int busyMs = 0)
{
    std::map<int, QRect> own;
    HideAll(t);
    for (std::size_t i = 0; i < ToolWindowKeys().size(); ++i) {
        QWidget *alone = PressInMainWindow(t, ToolWindowKeys()[i]);
        ASSERT_NE(alone, nullptr) << ToolWindowKeys()[i].name << ": nothing opened";
        QTest::qWait(20);
        own[int(i)] = f.frame(alone);
        HideAll(t);
    }
    const std::vector<ThreeWindows> cases = ThreeWindowsCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!pick(i / kWaysIn, i % kWaysIn))
            continue;
        SCOPED_TRACE(cases[i].name());
        CheckThreeWindows(t, f, cases[i], own, busyMs);
    }
}

} // namespace qor::test
