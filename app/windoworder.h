#pragma once
// Order and visibility of the tool windows that float beside the main window: keep on
// top, the fixed unload order at exit, and the switch by which the large tool windows
// hide the main window and bring it back.
#include "app/constants.h"
#include "core/windowplacement.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace qor::app {

struct UnloadEntry {
    const char *window;
    bool onlyWhenVisible; // unloaded only when shown at that moment
};

// The tool windows in the order in which the exit unloads them.
std::span<const UnloadEntry> toolWindowUnloadOrder();

// What the unload needs to know of the tool windows.
class ToolWindowHost {
public:
    virtual ~ToolWindowHost() = default;
    virtual bool isLoaded(const QString &window) const = 0;
    virtual bool isVisible(const QString &window) const = 0;
    // Runs the window's own close request and unload (it may store its position).
    virtual void unload(const QString &window) = 0;
};

// Unloads, in the fixed order, every loaded tool window (the "visible" ones only when
// shown).
void UnloadToolWindows(ToolWindowHost &host);

// The tool windows of the run, by their window names. A window registers itself when
// it loads (its loaded flag) and is forgotten when destroyed.
class ToolWindowRegistry : public ToolWindowHost {
public:
    // A window that another part of the program owns gives its own unload (it stores its
    // place and hides; the owner deletes it later); without one the unload closes and
    // deletes the window.
    void registerWindow(const QString &name, QWidget *window, std::function<void()> unload = {});
    QWidget *window(const QString &name) const;
    // Clears every loaded flag (launch preparation): the windows stay, the flags are reset.
    void clearFlags();

    bool isLoaded(const QString &window) const override;
    bool isVisible(const QString &window) const override;
    void unload(const QString &window) override;

private:
    struct Entry {
        QPointer<QWidget> widget;
        bool loaded = false;
        std::function<void()> unload;
    };
    std::map<QString, Entry> m_windows;
};

// Stand-alone windows, numbered 1 to 8: picture, ephemeris, hand controller, image
// analysis, logbook, observation list, asteroid and comet tool, observatory console.
inline constexpr int kStandAloneWindowCount = 8;
inline constexpr Colour kMainVisibleShapeColour = 8454016; // light green
inline constexpr Colour kMainHiddenShapeColour = 8421631;  // light red

struct MainVisibilityChange {
    bool change = false;          // the main window's visibility changes
    bool visible = true;          // its visibility afterwards
    bool paintShapes = false;     // the shapes of the shown stand-alone windows are repainted
    Colour shapeColour = kMainVisibleShapeColour;
};

// mode -1: window n is closing; any other mode: the switch of window n was clicked.
// `shown` is indexed 1..8 (index 0 unused).
MainVisibilityChange UpdateMainWindowVisibility(int mode, int n, int startMode,
                                                const std::array<bool, kStandAloneWindowCount + 1> &shown,
                                                bool mainVisible);

// Keeps a window above the others (or not) and shows it without giving it the focus.
void KeepWindowOnTop(QWidget *window, bool onTop);

// The keep-on-top family: topmost when the flag is 1 (callers pass Find_on_top,
// Field_on_top, Thc_on_top). The information window follows Info_on_top whatever its
// argument says.
void KeepFindOnTop(ToolWindowRegistry &windows, int flag);
void KeepFieldOnTop(ToolWindowRegistry &windows, int flag);
void KeepInfoOnTop(ToolWindowRegistry &windows, int flag, int infoOnTopSetting);
void KeepHandControllerOnTop(ToolWindowRegistry &windows, int flag);

// Keeps every window the program shows inside the free area of its screen, frame included:
// installed on the application, it moves each window as it is shown (and shrinks one larger
// than the area, as far as the window's minimum size allows), wherever its own placement or its
// stored position put it. Full-screen, maximised and minimised windows, popups and the
// frameless view that covers the whole screen (the full-screen chart) are left as they are.
//
// A window manager tells a window's frame only once the window is on the screen; until then
// Qt counts no frame, and a place given to a window made earlier lands on its client area,
// the title bar above it. So a window being shown is placed with the frame margins of the
// windows already framed, its client area where that puts the frame at its place; once the
// window manager has framed it (its first exposure), it is put back at its place if the
// frame landed elsewhere and fitted again with its real frame.
//
// A window opened from another one (the window the user last clicked or typed in, other than
// the program's front window) is placed clear of it: shown where its frame would cover any of
// that window's frame, it goes where it covers none of the program's tool windows, nearest that
// one; when the screen has no room for that, where it covers none of the buttons, boxes and
// bars of its opener and of the others and the least of its opener (core::PlaceClearOfWindows).
// Where the screen holds both windows but the opener stands so that no place clear of it is
// left, the opener steps aside by the least that makes room, onto none of the other windows
// (core::PlaceBesideOpener). A window opened from the front window (or shown by the program
// with no window to come from: a start argument, a modal dialog, a timer) keeps its own place
// unless it hides there a control or the title bar of a window shown (near the place a first
// start gives every window, or where it was moved since): it then goes clear of the windows
// shown (core::PlaceAwayFromWindows). A window already shown that the program brings forward
// (raise()) is placed by the same rules, its opener the window the user works in, where it
// stands hiding a control or a title bar; the window the user works in is never moved for
// raising itself. Whichever way it came, where it still hides a control or a title bar, any
// other window shown steps aside for it, or two of them, when that hides fewer
// (core::FewerHidden). The front window counts for none: the windows float over its chart. Where no
// place leaves every control in sight, the command buttons and the title bars stay in sight
// first (core::CollectControls). Modal dialogs stay over the window they answer for.
class KeepWindowsOnScreen : public QObject {
public:
    using QObject::QObject;
    // Moves (and shrinks) one window into its screen's free area; the frame place it gets.
    static QPoint fit(QWidget *window);
    // The program's front window (the main window, or the window it runs alone as), which no
    // window is kept clear of: the windows it opens float over its chart. Unset: none.
    std::function<QWidget *()> frontWindow;
    // The window a window shown now is opened from: the last one the user clicked or typed in,
    // when still there; null for the front window or none.
    QWidget *opener(const QWidget *shown) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Placed {
        QPoint place; // the frame's top left corner
        QPoint shift; // how far right and down of it the client area was put (no frame known)
    };
    // Moves (and shrinks) the window so that its frame, its top left corner at `place`, lies in
    // the screen's free area.
    static Placed placeFrame(QWidget *window, QPoint place);

    // A window shown whose frame the window manager has not told yet, with the frame place the
    // program gave it (none: the window manager places it) and the shift of its client area.
    struct Awaiting {
        QPointer<QWidget> window;
        std::optional<QPoint> place;
        QPoint shift;
    };
    std::vector<Awaiting> m_awaiting;
    // A window hidden under a window manager: its frame's place, its pos() and its client
    // area's corner then. The window manager unframes a window it no longer shows; once Qt has
    // heard of it (or when Qt never learnt the frame), pos() reads the client area's corner,
    // which a second showing would take for the frame's place (the window would come back lower
    // and to the right by its frame).
    struct Hidden {
        QPointer<QWidget> window;
        QPoint frame, pos, client;
    };
    std::vector<Hidden> m_hidden;
    // Once the window manager has told the frame of an awaited window (its exposure, the move
    // Qt makes when it learns the frame, or a look at the window a few times a second while it
    // is awaited, whichever comes first).
    void settle(std::vector<Awaiting>::iterator it);
    void settleFramed();
    // The frame place clear of `opener` for `window` whose frame would stand at `place`, or
    // `place` itself when its frame covers none of the opener's. A shown opener that stands
    // where the screen leaves no such place, though it holds both, is moved aside
    // (core::PlaceBesideOpener). `stood`: where an opener that has stepped aside already stood
    // before, the place it steps from (it comes back there when the window no longer needs it
    // to step).
    QPoint clearOfOpener(QWidget *window, QPoint place, QWidget *opener, std::optional<QPoint> stood = std::nullopt);
    // The frame place for `window`, opened from the front window, whose frame would stand at
    // `place`: there unless it hides a control or the title bar of a window shown, else the
    // nearest place clear of the windows shown (core::PlaceAwayFromWindows).
    // Where no place clear of them is left, a window shown that it would stand over steps aside
    // for it (core::PlaceBesideOpener) when that leaves every window whole.
    QPoint awayFromToolWindows(QWidget *window, QPoint place);
    // Puts the window's frame at `place`, fitted into its screen's free area with the size it has
    // now; the place it gets.
    QPoint putAt(QWidget *window, QPoint place);
    // Puts the window's frame at `place` as it is.
    void moveFrame(QWidget *window, QPoint place);
    // The program has put the window's frame at `place` (a window awaiting its frame keeps it).
    void placedAt(QWidget *window, QPoint place);
    // Whether `window`, its frame at `place`, hides a control or the title bar of a window shown
    // (its opener among them), the front window apart.
    bool hidesControls(const QWidget *window, QPoint place) const;
    // A window shown that the program brought forward: moved where it hides none of the windows
    // shown, as a window opened then.
    void broughtForward(QWidget *window);
    // The windows shown in this turn of the event loop (their raise() is part of the showing).
    std::vector<QPointer<QWidget>> m_shownNow;
    // The look again at a window placed as it shows, run once more when the window manager tells
    // its frame: the frame it was placed with was the one of the program's other windows, and a
    // window manager may frame windows of another kind with a taller title bar. Its argument:
    // where the program has just put the window back onto the screen, when it did.
    std::vector<std::pair<QPointer<QWidget>, std::function<void(std::optional<QPoint>)>>> m_lookAgain;
    // The windows shown whose showing was placed (until they are hidden).
    std::vector<QPointer<QWidget>> m_placed;
    // The screen a frame stands on (the window's own, or the first, when its centre is off
    // every screen).
    static QScreen *screenOf(const QRect &frame, const QWidget *window);
    // The frames and controls of the program's shown windows a placement keeps clear of: all
    // but `window`, `opener`, the front window and the windows that place themselves.
    // `commands`: their command buttons (also among `controls`); `titles`: their title bars.
    void otherWindows(const QWidget *window, const QWidget *opener, std::vector<QRect> &frames,
                      std::vector<QRect> &controls, std::vector<QRect> &commands, std::vector<QRect> &titles) const;
    // The program's windows shown as a placement of `window` sees them, bottom first as the
    // screen stacks them: all but `window`, the front window and the windows placed by
    // themselves; `widgets` receives them, in the same order.
    std::vector<core::ShownWindow> shownWindows(const QWidget *window, std::vector<QWidget *> &widgets) const;
    // The windows in the order the program last showed, raised or activated them (the last on
    // top), for a desktop that does not tell its stacking.
    std::vector<QPointer<QWidget>> m_raised;
    void raised(QWidget *window);
    QPointer<QWidget> m_lastInput;
    bool m_moving = false;
    QTimer *m_look = nullptr;
    QElapsedTimer m_lookingSince;
};

// Keeps every tool window owned by the program's front window as the window manager sees it
// (WM_TRANSIENT_FOR), so that it stays with that window and above it: installed on the
// application, it gives each tool window shown without a shown owner the window `owner`
// names (the main window; in the stand-alone start modes, where the main window stays
// hidden, the picture window or the console the program runs as).
class KeepToolWindowsOwned : public QObject {
public:
    explicit KeepToolWindowsOwned(std::function<QWidget *()> owner) : m_owner(std::move(owner)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QWidget *()> m_owner;
};

} // namespace qor::app
