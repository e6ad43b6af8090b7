#include "app/windoworder.h"

#include "core/windowplacement.h"
#include "core/windows/windowcontrols.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <tuple>

namespace qor::app {

namespace {

constexpr UnloadEntry kUnloadOrder[] = {
    {"fmFind", true},           {"fmToolAC", false},         {"fmField", true},
    {"fmInfo", true},           {"fmVisibility", true},      {"fmPlanetVisibility", true},
    {"fmPpos", true},           {"fmTextInformation", true}, {"fmEcliptic", true},
    {"fmBTpicture", false},     {"fmEphemeris", false},      {"fmSunRiseSet", false},
    {"fmThc", false},           {"fmPlanner", true},         {"fmScheduler", true},
    {"fmPicture", true},        {"fmTrackingTest", true},    {"fmTrackingTestFFT", true},
    {"fmMoonPhases", true},     {"fmFieldMarkers", true},    {"fmDSS", true},
    {"fmBrowseBT", true},       {"fmUserImaObs", true},      {"fmBackImages", true},
    {"fmRemoteCatalog", true},  {"fmImageAnalysis", true},   {"fmLogbookTool", true},
    {"fmTarv", true},
};

} // namespace

std::span<const UnloadEntry> toolWindowUnloadOrder()
{
    return kUnloadOrder;
}

void UnloadToolWindows(ToolWindowHost &host)
{
    for (const UnloadEntry &e : kUnloadOrder) {
        const QString name = QString::fromLatin1(e.window);
        if (!host.isLoaded(name))
            continue;
        if (e.onlyWhenVisible && !host.isVisible(name))
            continue;
        host.unload(name);
    }
}

void ToolWindowRegistry::registerWindow(const QString &name, QWidget *window, std::function<void()> unload)
{
    m_windows[name] = Entry{window, window != nullptr, std::move(unload)};
}

QWidget *ToolWindowRegistry::window(const QString &name) const
{
    const auto it = m_windows.find(name);
    return it == m_windows.end() ? nullptr : it->second.widget.data();
}

void ToolWindowRegistry::clearFlags()
{
    for (auto &[name, entry] : m_windows)
        entry.loaded = false;
}

bool ToolWindowRegistry::isLoaded(const QString &window) const
{
    const auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.loaded && it->second.widget;
}

bool ToolWindowRegistry::isVisible(const QString &window) const
{
    const auto it = m_windows.find(window);
    return it != m_windows.end() && it->second.widget && it->second.widget->isVisible();
}

void ToolWindowRegistry::unload(const QString &window)
{
    const auto it = m_windows.find(window);
    if (it == m_windows.end())
        return;
    QWidget *w = it->second.widget.data();
    const std::function<void()> ownUnload = std::move(it->second.unload);
    m_windows.erase(it);
    if (!w)
        return;
    if (ownUnload) {
        ownUnload();
    } else {
        w->close();
        delete w;
    }
}

MainVisibilityChange UpdateMainWindowVisibility(int mode, int n, int startMode,
                                                const std::array<bool, kStandAloneWindowCount + 1> &shown,
                                                bool mainVisible)
{
    MainVisibilityChange r;
    r.visible = mainVisible;
    r.shapeColour = mainVisible ? kMainVisibleShapeColour : kMainHiddenShapeColour;
    if (startMode != 0)
        return r;
    if (mode == -1) {
        for (int i = 1; i <= kStandAloneWindowCount; ++i)
            if (i != n && shown[i])
                return r;
        if (!mainVisible) {
            r.change = true;
            r.visible = true;
            r.shapeColour = kMainVisibleShapeColour;
        }
        return r;
    }
    r.change = true;
    r.visible = !mainVisible;
    r.shapeColour = r.visible ? kMainVisibleShapeColour : kMainHiddenShapeColour;
    r.paintShapes = true;
    return r;
}

void KeepWindowOnTop(QWidget *window, bool onTop)
{
    if (!window)
        return;
    const bool wasOnTop = window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    if (wasOnTop != onTop)
        window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->show();
    window->setAttribute(Qt::WA_ShowWithoutActivating, false);
}

void KeepFindOnTop(ToolWindowRegistry &windows, int flag)
{
    KeepWindowOnTop(windows.window(QStringLiteral("fmFind")), flag == 1);
}

void KeepFieldOnTop(ToolWindowRegistry &windows, int flag)
{
    KeepWindowOnTop(windows.window(QStringLiteral("fmField")), flag == 1);
}

void KeepInfoOnTop(ToolWindowRegistry &windows, int flag, int infoOnTopSetting)
{
    Q_UNUSED(flag);
    KeepWindowOnTop(windows.window(QStringLiteral("fmInfo")), infoOnTopSetting == 1);
}

void KeepHandControllerOnTop(ToolWindowRegistry &windows, int flag)
{
    KeepWindowOnTop(windows.window(QStringLiteral("fmThc")), flag == 1);
}

namespace {

// Windows a placement leaves alone: not windows, popups and tips, full-screen, maximised and
// minimised ones.
bool placedByItself(const QWidget *window)
{
    if (!window || !window->isWindow())
        return true;
    const Qt::WindowType type = window->windowType();
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop)
        return true;
    return window->windowState() & (Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized);
}

// The frame margins the window manager has given the window: none until it has framed it.
QMargins knownFrame(const QWidget *window)
{
    return window->testAttribute(Qt::WA_WState_Created) ? core::CurrentFrameMargins(window->windowHandle()) : QMargins();
}

// How long a window shown is looked at for its frame, and how often.
constexpr int kLookForFrameMs = 5000;
constexpr int kLookEveryMs = 25;

} // namespace

namespace {

// Windows that open from another one and are placed clear of it: tool windows, dialogs and
// plain windows that do not block the one they come from.
bool opensBesideItsOpener(const QWidget *window)
{
    if (placedByItself(window) || window->isModal() || window->windowModality() != Qt::NonModal ||
        window->property(core::kPlacesItselfProperty).toBool())
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Tool || type == Qt::Dialog || type == Qt::Window;
}

} // namespace

QPoint KeepWindowsOnScreen::fit(QWidget *window)
{
    return placeFrame(window, window ? core::FramePlace(*window) : QPoint()).place;
}

KeepWindowsOnScreen::Placed KeepWindowsOnScreen::placeFrame(QWidget *window, QPoint place)
{
    if (placedByItself(window))
        return {place, {}};
    const QMargins known = knownFrame(window);
    // (Its own frame when the window manager has given it one.)
    const QMargins margins = core::ExpectedFrameMargins(window->windowHandle(), window->windowFlags());
    const QRect frame(place, window->size().grownBy(margins));
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || ((window->windowFlags() & Qt::FramelessWindowHint) && window->geometry().contains(screen->geometry())))
        return {place, {}};
    // A window whose least size is larger than the free area is shrunk to the area all the
    // same: the whole window on the screen, its controls closer together.
    const QRect area = screen->availableGeometry();
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect placed = core::FrameInsideArea(frame, least.grownBy(margins).boundedTo(area.size()), area);
    if (placed.size() != frame.size()) {
        const QSize client = placed.size().shrunkBy(margins);
        // Only the direction that does not fit gets a least size of its own: the other one
        // still follows the window's contents.
        // (Tool windows only: the main window's own least size governs its chart.)
        if (window->parentWidget() && client.width() < least.width())
            window->setMinimumWidth(client.width());
        if (window->parentWidget() && client.height() < least.height())
            window->setMinimumHeight(client.height());
        window->resize(client);
    }
    // A window the window manager places itself stays where it puts it unless it leaves the
    // screen.
    if (!window->testAttribute(Qt::WA_Moved) && placed.topLeft() == frame.topLeft())
        return {placed.topLeft(), {}};
    // Until the window manager has framed it, the window is always put by its client area (as
    // its frame's place would be taken for the client area's by a window shown again).
    if (known.isNull() || core::FramePlace(*window) != placed.topLeft())
        core::MoveFrameTo(*window, placed.topLeft());

    return {placed.topLeft(), window->pos() - placed.topLeft()};
}

QWidget *KeepWindowsOnScreen::opener(const QWidget *shown) const
{
    QWidget *o = m_lastInput;
    if (!o || o == shown || !o->isWindow() || (frontWindow && o == frontWindow()) || placedByItself(o) || o->isModal())
        return nullptr;
    return o;
}

QScreen *KeepWindowsOnScreen::screenOf(const QRect &frame, const QWidget *window)
{
    if (QScreen *screen = QGuiApplication::screenAt(frame.center()))
        return screen;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

void KeepWindowsOnScreen::otherWindows(const QWidget *window, const QWidget *opener, std::vector<QRect> &frames,
                                       std::vector<QRect> &controls, std::vector<QRect> &commands,
                                       std::vector<QRect> &titles) const
{
    const QWidget *front = frontWindow ? frontWindow() : nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == window || w == opener || w == front || !w->isVisible() || placedByItself(w))
            continue;
        frames.push_back(core::FrameGeometry(*w));
        core::CollectControls(*w, controls, &commands, &titles);
    }
}

namespace {

// Whether a frame hides one of `controls` or of the title bars `titles`.
bool hidesAny(const QRect &frame, const std::vector<QRect> &controls, const std::vector<QRect> &titles, QPoint shift = {})
{
    return std::any_of(controls.begin(), controls.end(), [&](const QRect &c) { return c.translated(shift).intersects(frame); }) ||
           std::any_of(titles.begin(), titles.end(), [&](const QRect &t) { return core::TitleBarHidden(frame, t.translated(shift)); });
}

} // namespace

bool KeepWindowsOnScreen::hidesControls(const QWidget *window, QPoint place) const
{
    const QMargins margins = core::ExpectedFrameMargins(window->windowHandle(), window->windowFlags());
    const QRect frame(place, window->size().grownBy(margins));
    std::vector<QRect> frames, controls, commands, titles;
    otherWindows(window, nullptr, frames, controls, commands, titles);
    return hidesAny(frame, controls, titles);
}

QPoint KeepWindowsOnScreen::clearOfOpener(QWidget *window, QPoint place, QWidget *opener, std::optional<QPoint> stood)
{
    const QMargins margins = core::ExpectedFrameMargins(window->windowHandle(), window->windowFlags());
    const QSize frame = window->size().grownBy(margins);
    // The opener's frame; one hidden for a moment (a window that steps back while it opens
    // another, and comes back) where it was hidden.
    QRect owner = opener->isVisible() ? core::FrameGeometry(*opener) : QRect();
    if (!opener->isVisible()) {
        const auto h = std::find_if(m_hidden.begin(), m_hidden.end(), [opener](const Hidden &h) { return h.window == opener; });
        const QMargins m = core::ExpectedFrameMargins(opener->windowHandle(), opener->windowFlags());
        owner = QRect(h != m_hidden.end() ? h->frame : opener->pos(), opener->size().grownBy(m));
    }
    const QPoint openerNow = owner.topLeft();
    if (stood && opener->isVisible())
        owner.moveTopLeft(*stood);
    const auto moveOpener = [&](QPoint to) {
        if (to != openerNow)
            moveFrame(opener, to);
    };
    // The program's windows on the screen, the opener first; the front window is none of them
    // (the windows float over its chart). Where the screen has no room clear of them all, the
    // window covers the least of its opener, none of the others' controls if it can.
    std::vector<QRect> others, controls, commands, titles;
    otherWindows(window, opener, others, controls, commands, titles);
    if (!QRect(place, frame).intersects(owner) && !hidesAny(QRect(place, frame), controls, titles)) {
        moveOpener(owner.topLeft());
        return place;
    }
    QScreen *screen = screenOf(owner, opener);
    if (!screen)
        return place;
    // The opener's own buttons and boxes, where its frame is counted (the place it steps from,
    // or where it was hidden): what the user worked with stays in sight when the window cannot
    // stand clear of it.
    std::vector<QRect> openerControls, openerCommands, openerTitle;
    core::CollectControls(*opener, openerControls, &openerCommands, &openerTitle);
    const QPoint shift = owner.topLeft() - (opener->isVisible() ? openerNow : core::FramePlace(*opener));
    for (std::vector<QRect> *rects : {&openerControls, &openerCommands, &openerTitle})
        for (QRect &c : *rects)
            c.translate(shift);
    const QRect area = screen->availableGeometry();
    core::Arrangement best;
    int stepped = -1;
    QPoint openerStep;
    if (!opener->isVisible()) {
        others.insert(others.begin(), owner);
        controls.insert(controls.end(), openerControls.begin(), openerControls.end());
        commands.insert(commands.end(), openerCommands.begin(), openerCommands.end());
        titles.insert(titles.end(), openerTitle.begin(), openerTitle.end());
        best.window = core::PlaceClearOfWindows(frame, others, controls, area, commands, titles);
    } else {
        // Where the screen holds both but not where the opener stands, the opener steps aside.
        const core::BesideOpener places =
            core::PlaceBesideOpener(frame, owner, others, controls, area, openerControls, commands, openerCommands, titles, openerTitle);
        best.window = places.window;
        openerStep = places.opener;
        stepped = 0;
    }
    // Where that hides a control still, a third window steps aside instead, or with it, when that
    // hides fewer (the opener, shown, where it is counted or stepped).
    std::vector<QWidget *> widgets;
    std::vector<core::ShownWindow> shown = shownWindows(window, widgets);
    std::size_t at = std::find(widgets.begin(), widgets.end(), opener) - widgets.begin();
    if (at == widgets.size()) {
        // (Hidden for a moment, where it was hidden: it comes back above the others.)
        widgets.push_back(opener);
        shown.emplace_back();
    }
    shown[at] = core::ShownWindow{owner, openerControls, openerCommands, openerTitle, opener->isVisible()};
    if (stepped == 0) {
        stepped = int(at);
        best.shown = {};
        for (const core::ShownWindow &s : shown)
            best.shown.push_back(s.frame.topLeft());
        best.shown[at] = openerStep;
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (i != at)
            shown[i].mayStep = widgets[i] != m_lastInput;
    const core::Arrangement got = core::FewerHidden(frame, shown, area, best, stepped);
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (i == at) {
            if (opener->isVisible())
                moveOpener(got.shown[i]);
        } else if (got.shown[i] != shown[i].frame.topLeft()) {
            moveFrame(widgets[i], got.shown[i]);
        }
    }
    return got.window;
}

QPoint KeepWindowsOnScreen::putAt(QWidget *window, QPoint place)
{
    const bool moving = m_moving;
    m_moving = true;
    const QPoint placed = placeFrame(window, place).place;
    m_moving = moving;
    if (window->testAttribute(Qt::WA_Moved))
        placedAt(window, placed);
    return placed;
}

void KeepWindowsOnScreen::moveFrame(QWidget *window, QPoint place)
{
    const bool moving = m_moving;
    m_moving = true;
    core::MoveFrameTo(*window, place);
    m_moving = moving;
    placedAt(window, place);
}

void KeepWindowsOnScreen::placedAt(QWidget *window, QPoint place)
{
    // A window the window manager has not framed yet goes back to this place once it has, not to
    // the one it was given as it showed.
    const auto it = std::find_if(m_awaiting.begin(), m_awaiting.end(), [window](const Awaiting &a) { return a.window == window; });
    if (it == m_awaiting.end())
        return;
    it->place = place;
    it->shift = window->pos() - place;
}

QPoint KeepWindowsOnScreen::awayFromToolWindows(QWidget *window, QPoint place)
{
    const QMargins margins = core::ExpectedFrameMargins(window->windowHandle(), window->windowFlags());
    const QRect frame(place, window->size().grownBy(margins));
    QScreen *screen = screenOf(frame, window);
    if (!screen)
        return place;
    std::vector<QRect> windows, controls, commands, titles;
    otherWindows(window, nullptr, windows, controls, commands, titles);
    // A place of the window's own that covers only the pictures and the empty parts of other
    // windows is kept (the user's choice); one that hides a control or a title bar of another
    // open window (near the place a first start gives every window, or where the user or the
    // program moved that window since) would leave the user without it.
    const auto hides = [&](const QRect &f) { return hidesAny(f, controls, titles); };
    if (!hides(frame))
        return place;
    const QRect area = screen->availableGeometry();
    const QPoint away = core::PlaceAwayFromWindows(frame, windows, controls, area, commands, titles);
    if (!hides(QRect(away, frame.size())))
        return away;
    // No place left clear where the windows stand, though the screen may hold them: a window it
    // would stand over steps aside as an opener does, onto none of the other windows, where that
    // hides fewer command buttons and title bars, then fewer controls.
    std::vector<QWidget *> widgets;
    std::vector<core::ShownWindow> shown = shownWindows(window, widgets);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i].mayStep = widgets[i] != m_lastInput;
    const core::Arrangement got = core::FewerHidden(frame.size(), shown, area, {away, {}});
    for (std::size_t i = 0; i < widgets.size(); ++i)
        if (got.shown[i] != shown[i].frame.topLeft())
            moveFrame(widgets[i], got.shown[i]);
    return got.window;
}

std::vector<core::ShownWindow> KeepWindowsOnScreen::shownWindows(const QWidget *window, std::vector<QWidget *> &widgets) const
{
    const QWidget *front = frontWindow ? frontWindow() : nullptr;
    widgets.clear();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != window && w != front && w->isVisible() && !placedByItself(w))
            widgets.push_back(w);
    // Bottom first: as the window manager stacks them where it tells, else as the program last
    // showed, raised or activated them (a window it has not told of yet is above the others).
    const std::vector<WId> stacking = core::WindowManagerStacking();
    const auto rank = [&](QWidget *w) {
        const auto told = std::find(stacking.begin(), stacking.end(), w->winId());
        const auto raised = std::find(m_raised.begin(), m_raised.end(), w);
        return std::pair(told - stacking.begin(), raised - m_raised.begin());
    };
    std::stable_sort(widgets.begin(), widgets.end(), [&](QWidget *a, QWidget *b) { return rank(a) < rank(b); });
    std::vector<core::ShownWindow> shown;
    for (QWidget *w : widgets) {
        core::ShownWindow s;
        s.frame = core::FrameGeometry(*w);
        core::CollectControls(*w, s.controls, &s.commands, &s.titles);
        shown.push_back(std::move(s));
    }
    return shown;
}

void KeepWindowsOnScreen::raised(QWidget *window)
{
    std::erase_if(m_raised, [window](const QPointer<QWidget> &w) { return !w || w == window; });
    m_raised.push_back(window);
}

void KeepWindowsOnScreen::broughtForward(QWidget *window)
{
    const QWidget *front = frontWindow ? frontWindow() : nullptr;
    // The window the user works in raises itself for the user: it stays where the user has it.
    if (window == front || window == m_lastInput || !window->isVisible() || !opensBesideItsOpener(window))
        return;
    // A window being shown (Qt may raise it before it tells the showing) is placed as it shows.
    std::erase_if(m_shownNow, [](const QPointer<QWidget> &w) { return !w; });
    std::erase_if(m_placed, [](const QPointer<QWidget> &w) { return !w; });
    if (std::find(m_shownNow.begin(), m_shownNow.end(), window) != m_shownNow.end() ||
        std::find(m_placed.begin(), m_placed.end(), window) == m_placed.end())
        return;
    QWidget *from = opener(window);
    // Its place afterwards.
    const auto keepInSight = [this](QWidget *shown, QWidget *from) {
        const QPoint at = core::FramePlace(*shown);
        // Where it stands it hides nothing of the windows open: it stays there.
        if (!hidesControls(shown, at))
            return at;
        const bool moving = m_moving;
        m_moving = true;
        const QPoint to = from ? clearOfOpener(shown, at, from) : awayFromToolWindows(shown, at);
        m_moving = moving;
        return putAt(shown, to);
    };
    // Looked at again once its new contents have given it another size (a picture loaded into the
    // picture window as it comes forward), while it stands where it was left.
    auto given = std::make_shared<std::pair<QPoint, QSize>>(keepInSight(window, from), window->size());
    for (const int delayMs : {0, 300, 800})
        QTimer::singleShot(delayMs, this, [this, keepInSight, given, shown = QPointer<QWidget>(window), from = QPointer<QWidget>(from)] {
            if (shown && shown->isVisible() && shown != m_lastInput && core::FramePlace(*shown) == given->first &&
                shown->size() != given->second)
                *given = {keepInSight(shown, from), shown->size()};
        });
}

void KeepWindowsOnScreen::settle(std::vector<Awaiting>::iterator it)
{
    // Framed at last: the frame back at its place if it landed elsewhere, and fitted with its
    // real margins.
    const Awaiting a = *it;
    m_awaiting.erase(it);
    m_moving = true;
    if (a.place && core::FramePlace(*a.window) != *a.place)
        core::MoveFrameTo(*a.window, *a.place);
    // (A frame larger than expected that no longer fits where it stood is pushed back onto the
    // screen: that is the program's place for it too.)
    const QPoint fitted = fit(a.window);
    m_moving = false;
    // Placed with the frame it was expected to have: looked at again with its own.
    std::erase_if(m_lookAgain, [](const auto &l) { return !l.first; });
    if (const auto l = std::find_if(m_lookAgain.begin(), m_lookAgain.end(), [&a](const auto &l) { return l.first == a.window; });
        l != m_lookAgain.end()) {
        const std::function<void(std::optional<QPoint>)> lookAgain = l->second;
        lookAgain(fitted);
    }
}

void KeepWindowsOnScreen::settleFramed()
{
    std::erase_if(m_awaiting, [](const Awaiting &a) { return !a.window; });
    for (auto it = m_awaiting.begin(); it != m_awaiting.end();) {
        if (it->window->isVisible() && !knownFrame(it->window).isNull()) {
            settle(it);
            it = m_awaiting.begin();
        } else {
            ++it;
        }
    }
    if (m_look && (m_awaiting.empty() || m_lookingSince.elapsed() > kLookForFrameMs))
        m_look->stop();
}

bool KeepWindowsOnScreen::eventFilter(QObject *watched, QEvent *event)
{
    const auto awaiting = [this](const QObject *window) {
        return std::find_if(m_awaiting.begin(), m_awaiting.end(), [window](const Awaiting &a) { return a.window == window; });
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    // A key that a shortcut takes reaches the window typed in only as this question.
    case QEvent::ShortcutOverride:
        // The window the user works in: the one the windows it opens come from (a window
        // the program activates is none: the user has not turned to it).
        if (watched->isWidgetType()) {
            QWidget *window = static_cast<QWidget *>(watched)->window();
            if (window && !placedByItself(window))
                m_lastInput = window;
        }
        break;
    case QEvent::Show:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            raised(static_cast<QWidget *>(watched));
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow() && !m_moving) {
            auto *window = static_cast<QWidget *>(watched);
            std::erase_if(m_awaiting, [](const Awaiting &a) { return !a.window; });
            // The frame's place: the one given at its last showing while the frame is still not
            // known and the program has not moved it since, else where it stands.
            auto it = awaiting(window);
            QPoint place = core::FramePlace(*window);
            if (it != m_awaiting.end() && it->place && window->pos() == *it->place + it->shift)
                place = *it->place;
            // Shown again where it was hidden (the program has not moved it since): the frame's
            // place of then, whatever the window manager's unframing made of pos().
            std::erase_if(m_hidden, [](const Hidden &h) { return !h.window; });
            if (const auto h = std::find_if(m_hidden.begin(), m_hidden.end(), [window](const Hidden &h) { return h.window == window; });
                h != m_hidden.end()) {
                if (window->pos() == h->pos || window->pos() == h->client)
                    place = h->frame;
                m_hidden.erase(h);
            }
            // Brought forward by the program in this same turn (a raise() after the show()): placed
            // here already.
            m_shownNow.push_back(window);
            if (std::find(m_placed.begin(), m_placed.end(), window) == m_placed.end())
                m_placed.push_back(window);
            if (m_shownNow.size() == 1)
                QTimer::singleShot(0, this, [this] { m_shownNow.clear(); });
            m_moving = true;
            const QWidget *front = frontWindow ? frontWindow() : nullptr;
            if (QWidget *from = opener(window); from && opensBesideItsOpener(window)) {
                const QPoint stood = core::FramePlace(*from);
                if (const QPoint clear = clearOfOpener(window, place, from); clear != place) {
                    place = clear;
                    core::MoveFrameTo(*window, place);
                }
                // A window that takes its size once shown (its contents filled by its own
                // showing) is looked at again with it; an opener that stepped aside for the size
                // it had then steps from where it stood as far as the size it took needs. It is
                // looked at twice more while it opens: a window manager that gets the move to
                // the new place before the new size keeps the window on the screen by its old
                // size and pushes it up over its opener once it is framed.
                // Looked at once more when the window manager tells its frame, which may be
                // larger than the one it was placed with.
                const std::optional<QPoint> stepped =
                    from->isVisible() && core::FramePlace(*from) != stood ? std::optional(core::FramePlace(*from)) : std::nullopt;
                const auto look = [this, shown = QPointer<QWidget>(window), from = QPointer<QWidget>(from), stood,
                                   stepped](std::optional<QPoint>) {
                    if (!shown || !from || !shown->isVisible())
                        return;
                    const QPoint at = core::FramePlace(*shown);
                    const bool again = stepped && from->isVisible() && core::FramePlace(*from) == *stepped;
                    // (Fitted to the screen again with the size it has taken.)
                    putAt(shown, clearOfOpener(shown, at, from, again ? std::optional(stood) : std::nullopt));
                };
                for (const int delayMs : {0, 300, 800})
                    QTimer::singleShot(delayMs, this, [look] { look(std::nullopt); });
                std::erase_if(m_lookAgain, [window](const auto &l) { return !l.first || l.first == window; });
                m_lookAgain.emplace_back(window, look);
            }
            else if (window != front && window != m_lastInput && opensBesideItsOpener(window)) {
                // Opened from the front window (its menu, keys or chart), from a modal dialog, at
                // start-up (a start argument) or by the program on its own: its own place unless
                // that hides a control or the title bar of a window the user has open, looked at
                // again as it opens (it may take its size once shown).
                if (const QPoint away = awayFromToolWindows(window, place); away != place) {
                    place = away;
                    core::MoveFrameTo(*window, place);
                }
                // (Only while it stands where it was put: a place given since, by the user or the
                // program, is kept.)
                // (Looked at again only once its frame's size has changed, its contents' or its
                // frame's once the window manager has framed it: a window placed for the frame it
                // has stays, and a window stepped aside for it is not moved again.)
                // (`fitted`: where the program has just pushed it back onto the screen, its frame
                // told larger than expected.)
                auto given = std::make_shared<std::pair<QPoint, QSize>>(place, core::FrameGeometry(*window).size());
                const auto lookAgain = [this, given, shown = QPointer<QWidget>(window)](std::optional<QPoint> fitted) {
                    if (shown && fitted && core::FramePlace(*shown) == *fitted)
                        given->first = *fitted;
                    if (!shown || !shown->isVisible() || core::FramePlace(*shown) != given->first ||
                        core::FrameGeometry(*shown).size() == given->second)
                        return;
                    const QPoint to = putAt(shown, awayFromToolWindows(shown, given->first));
                    *given = {to, core::FrameGeometry(*shown).size()};
                };
                for (const int delayMs : {0, 300, 800})
                    QTimer::singleShot(delayMs, this, [lookAgain] { lookAgain(std::nullopt); });
                std::erase_if(m_lookAgain, [window](const auto &l) { return !l.first || l.first == window; });
                m_lookAgain.emplace_back(window, lookAgain);
            }
            const Placed placed = placeFrame(window, place);
            m_moving = false;
            if (placedByItself(window) || !knownFrame(window).isNull()) {
                if (it != m_awaiting.end())
                    m_awaiting.erase(it);
                break;
            }
            if (it == m_awaiting.end())
                it = m_awaiting.insert(m_awaiting.end(), Awaiting{window, {}, {}});
            it->place = window->testAttribute(Qt::WA_Moved) ? std::optional(placed.place) : std::nullopt;
            it->shift = placed.shift;
            // Some window managers frame a window without a configure event Qt passes on as a
            // move: the window is looked at until its frame is there.
            if (!m_look) {
                m_look = new QTimer(this);
                m_look->setInterval(kLookEveryMs);
                connect(m_look, &QTimer::timeout, this, [this] { settleFramed(); });
            }
            m_lookingSince.start();
            m_look->start();
        }
        break;
    case QEvent::ZOrderChange:
        // raise() on a window already shown: the program brings it forward (its menu entry or
        // button used again).
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            raised(static_cast<QWidget *>(watched));
            if (!m_moving)
                broughtForward(static_cast<QWidget *>(watched));
        }
        break;
    case QEvent::WindowActivate:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            raised(static_cast<QWidget *>(watched));
        break;
    case QEvent::Hide:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            auto *window = static_cast<QWidget *>(watched);
            // A window the user closed is no longer the one others open from; one that steps
            // back while it opens another (and comes back in the same turn) still is.
            if (window == m_lastInput)
                QTimer::singleShot(0, this, [this, hidden = QPointer<QWidget>(window)] {
                    if (hidden == m_lastInput && (!hidden || !hidden->isVisible()))
                        m_lastInput = nullptr;
                });
            std::erase_if(m_placed, [window](const QPointer<QWidget> &w) { return !w || w == window; });
            std::erase_if(m_lookAgain, [window](const auto &l) { return !l.first || l.first == window; });
            std::erase_if(m_hidden, [window](const Hidden &h) { return !h.window || h.window == window; });
            const QMargins margins = core::ExpectedFrameMargins(window->windowHandle(), window->windowFlags());
            if (placedByItself(window) || margins.isNull())
                break;
            // The window manager may have unframed it already when Qt tells the hiding (its
            // native window is no longer shown): while Qt counts no frame, the frame stood by
            // the client area's corner with the margins the window manager gives its windows.
            QPoint frame = core::FramePlace(*window);
            if (knownFrame(window).isNull() && window->geometry().topLeft() == window->pos())
                frame = window->pos() - QPoint(margins.left(), margins.top());
            m_hidden.push_back({window, frame, window->pos(), window->geometry().topLeft()});
        }
        break;
    case QEvent::Move:
        if (!watched->isWidgetType() || m_moving)
            break;
        if (const auto it = awaiting(watched); it != m_awaiting.end() && it->window) {
            QWidget *window = it->window;
            if (event->spontaneous()) {
                // The window manager has framed it (Qt learns the frame with a move of its own).
                if (window->isVisible() && !knownFrame(window).isNull())
                    settle(it);
                break;
            }
            // The program moved a window whose frame is not known yet: that is its frame's place.
            Placed placed{core::FramePlace(*window), {}};
            if (window->isVisible()) {
                m_moving = true;
                placed = placeFrame(window, placed.place);
                m_moving = false;
            }
            it->place = placed.place;
            it->shift = placed.shift;
        }
        break;
    case QEvent::Expose:
        if (auto *handle = qobject_cast<QWindow *>(watched); handle && handle->isExposed()) {
            const auto it = std::find_if(m_awaiting.begin(), m_awaiting.end(), [handle](const Awaiting &a) {
                return a.window && a.window->isVisible() && a.window->windowHandle() == handle;
            });
            if (it != m_awaiting.end() && !knownFrame(it->window).isNull())
                settle(it);
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool KeepToolWindowsOwned::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Show || !watched->isWidgetType() || !m_owner)
        return QObject::eventFilter(watched, event);
    auto *window = static_cast<QWidget *>(watched);
    QWidget *owner = m_owner();
    QWindow *handle = window->isWindow() ? window->windowHandle() : nullptr;
    // Dialogs and tool windows only: the window manager reads no owner of a plain window.
    const Qt::WindowType type = window->windowType();
    if (handle && owner && owner != window && (type == Qt::Dialog || type == Qt::Tool)) {
        const QWindow *current = handle->transientParent();
        if (!current || !current->isVisible()) {
            owner->winId();
            handle->setTransientParent(owner->windowHandle());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qor::app
