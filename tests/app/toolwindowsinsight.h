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
#include <climits>
#include <iostream>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>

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

// The key typed in the main window (the user turns to it): the window it showed.
inline QWidget *PressInMainWindow(RunningProgram &t, const KeyEntry &k, int busyMs = 0)
{
    const std::set<QWidget *> before = ShownWindows(t.w);
    activate(t.w);
    QTest::keyClick(t.w, Qt::Key(k.key), k.modifiers);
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

// The fewest push buttons of `window` (its frame `frame`, client area's corner `client`) that a
// frame of `size` can hide on `screen`, then the fewest title bars (0 or 1: its middle third),
// wherever it stands, the window where it stands or in a
// corner of the screen (every place 4 pixels apart tried; a button less than 8 pixels from the
// frame counts as hidden, and the frame keeps 8 pixels from the screen's edges where it can, as
// the program places windows: a frame may be a little larger than the program expects).
inline std::pair<long, long> FewestButtonsHidden(QWidget *window, const QRect &frame, const QPoint &client,
                                                  const QSize &size, const QRect &screen)
{
    const QRect title = client.y() - frame.top() > client.x() - frame.left()
                            ? QRect(0, 0, frame.width(), client.y() - frame.top())
                            : QRect();
    std::vector<QRect> commands;
    for (QPushButton *b : window->findChildren<QPushButton *>())
        if (b->isVisibleTo(window) && b->window() == window)
            commands.emplace_back(b->mapTo(window, QPoint(0, 0)) + (client - frame.topLeft()), b->size());
    std::pair<long, long> fewest(LONG_MAX, LONG_MAX);
    const int mx = std::clamp((screen.width() - size.width()) / 2, 0, 8);
    const int my = std::clamp((screen.height() - size.height()) / 2, 0, 8);
    for (const QPoint at : {frame.topLeft(), QPoint(8, 8), QPoint(screen.right() - 7 - frame.width(), 8),
                            QPoint(8, screen.bottom() - 7 - frame.height()),
                            QPoint(screen.right() - 7 - frame.width(), screen.bottom() - 7 - frame.height())})
        for (int y = screen.top() + my; y + size.height() + my <= screen.bottom() + 1; y += 4)
            for (int x = screen.left() + mx; x + size.width() + mx <= screen.right() + 1; x += 4) {
                const QRect place = QRect(QPoint(x, y), size).adjusted(-mx, -my, mx, my);
                const long buttons = std::count_if(commands.begin(), commands.end(),
                                                   [&](const QRect &c) { return c.translated(at).intersects(place); });
                const long bar = title.isValid() && core::TitleBarHidden(place, title.translated(at)) ? 1 : 0;
                fewest = std::min(fewest, std::pair(buttons, bar));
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
    out.room = RoomForBoth(toolFrame.size(), frame.size(), screen);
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
            << where << ": hides " << out.hidden.controls.size() << " of the tool window's controls";
    } else {
        // No room for both whole: no more of its push buttons hidden than the fewest any place
        // hides, and among those places, its title bar in sight where one leaves it.
        const std::pair<long, long> fewest = FewestButtonsHidden(tool, toolFrame, f.client(tool), frame.size(), screen);
        const std::pair<long, long> got(PushButtonsIn(out.hidden.commands),
                                        out.hidden.commands.contains(QStringLiteral("barre de titre")) ? 1 : 0);
        EXPECT_LE(got, fewest) << where << ": hides " << out.hidden.commands.join(QStringLiteral(", ")).toStdString() << " ("
                               << out.hidden.controls.size() << " controls hidden; fewest possible " << fewest.first
                               << " push buttons, " << fewest.second << " title bar)";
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
    if (RoomForBoth(fr.size(), o.size(), screen)) {
        EXPECT_EQ(h.controls.join(QStringLiteral(", ")).toStdString(), "") << where;
        return;
    }
    // No room for both whole: no more of its push buttons hidden than the fewest any place hides,
    // and its title bar in sight where a place with that few leaves it.
    const std::pair<long, long> fewest = FewestButtonsHidden(from, fr, f.client(from), o.size(), screen);
    const std::pair<long, long> got(PushButtonsIn(h.commands), h.commands.contains(QStringLiteral("barre de titre")) ? 1 : 0);
    std::cout << "[no room for both] " << where << ": " << got.first << " push buttons hidden (fewest possible "
              << fewest.first << "), title bar " << (got.second ? "hidden" : "in sight") << ", " << h.controls.size()
              << " controls hidden (" << h.controls.join(QStringLiteral(", ")).toStdString() << ")\n";
    EXPECT_LE(got, fewest) << where << ": " << h.commands.join(QStringLiteral(", ")).toStdString();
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

} // namespace qor::test

