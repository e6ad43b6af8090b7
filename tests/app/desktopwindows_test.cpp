// The program's windows on a desktop, as a user's window manager frames, places and owns them
// (Xvfb with openbox; the offscreen platform has no frames and no window manager). Read from
// the X server itself: each window's client area (xwininfo), its frame (_NET_FRAME_EXTENTS)
// and its owner (WM_TRANSIENT_FOR).
//
// Every window the program's entries open, twice on one work folder. First run: each window
// lies wholly on the screen with its frame and is owned by the main window; it is moved to a
// place of its own, its check boxes, lists, text boxes, spin boxes and option buttons are
// changed as a user changes them, and it is closed; "quit;" on the command socket ends the
// program. qor.ini then holds each window's frame place (a window that keeps its place), and
// the second run opens each window at that place, within a pixel, with the values it
// stored; the second "quit;" writes the same places again (no window creeps by its title bar
// at each run).
#include "support/desktopdisplay.h"
#include "support/windowrestart.h"

#include "app/services.h"
#include "images/wiring/pictureservice.h"
#include "info/wiring/objectinformation.h"
#include "observatory/windows/tarvwindow.h"
#include "observatory/wiring/observatoryservice.h"

#include <QRegularExpression>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

using namespace qor;
using namespace qor::test;

namespace {

const bool kDesktop = StartDesktopDisplay();

// A window as the X server and the window manager show it (root coordinates, pixels).
struct OnDesktop {
    bool viewable = false;
    QRect client;
    QMargins frame; // left, top, right, bottom
    bool framed = false;
    quint64 owner = 0;

    QRect frameRect() const { return client.marginsAdded(frame); }
    bool operator==(const OnDesktop &) const = default;
};

qint64 number(const QByteArray &text, const char *label)
{
    const QRegularExpression re(QStringLiteral("%1\\s*(-?\\d+)").arg(QRegularExpression::escape(QLatin1String(label))));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(text));
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

OnDesktop readDesktop(WId id)
{
    OnDesktop d;
    const QByteArray info = DesktopDisplay::command(QStringLiteral("xwininfo -id %1").arg(id));
    d.viewable = info.contains("Map State: IsViewable");
    d.client = QRect(int(number(info, "Absolute upper-left X:")), int(number(info, "Absolute upper-left Y:")),
                     int(number(info, "Width:")), int(number(info, "Height:")));
    const QByteArray props =
        DesktopDisplay::command(QStringLiteral("xprop -id %1 _NET_FRAME_EXTENTS WM_TRANSIENT_FOR").arg(id));
    const QRegularExpressionMatch extents =
        QRegularExpression(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)"))
            .match(QString::fromLatin1(props));
    if (extents.hasMatch()) {
        d.framed = true;
        d.frame = QMargins(extents.captured(1).toInt(), extents.captured(3).toInt(), extents.captured(2).toInt(),
                           extents.captured(4).toInt());
    }
    const QRegularExpressionMatch owner =
        QRegularExpression(QStringLiteral("WM_TRANSIENT_FOR\\(WINDOW\\): window id # (0x[0-9a-f]+)"))
            .match(QString::fromLatin1(props));
    if (owner.hasMatch())
        d.owner = owner.captured(1).toULongLong(nullptr, 16);
    return d;
}

// The window once the window manager has framed it and nothing moves any more (two readings
// alike, the program's events run between them).
OnDesktop settled(QWidget *top)
{
    OnDesktop last;
    bool same = false;
    waitFor(
        [&] {
            const OnDesktop now = readDesktop(top->winId());
            same = now.viewable && now.framed && now == last;
            last = now;
            return same;
        },
        10000);
    return last;
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3 × %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What the first run left in a window.
struct WindowRecord {
    QString entry;
    bool hidden = false;
    QPoint place;                        // its frame's top left corner, as the X server had it
    std::map<QString, QString> controls; // the stored ones: name → state
};

class DesktopWindows : public WindowRestartProgram {
public:
    void SetUp() override
    {
        if (!kDesktop)
            GTEST_SKIP() << "no desktop for the windows: " << DesktopDisplay::instance().unavailable.toStdString();
        WindowRestartProgram::SetUp();
    }

    QRect screenArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

    // The window as the user sees it: whole on the screen with its frame, owned by the main
    // window (the window manager keeps it with the main window and above it).
    OnDesktop checkOnDesktop(QWidget *top, const QString &how)
    {
        const OnDesktop d = settled(top);
        const std::string name = QStringLiteral("%1 (%2, %3)").arg(top->objectName(), top->windowTitle(), how).toStdString();
        EXPECT_TRUE(d.viewable && d.framed) << name << " is not shown framed by the window manager";
        EXPECT_TRUE(screenArea().contains(d.frameRect()))
            << name << ": its frame " << text(d.frameRect()).toStdString() << " leaves the screen "
            << text(screenArea()).toStdString();
        EXPECT_TRUE(ownedBy(d, ownerWindow())) << name << " is not owned by " << ownerWindow()->objectName().toStdString();
        return d;
    }

    // The window the program shows as its own: the main window, or the one it runs alone as.
    virtual QWidget *ownerWindow() const { return w; }

    // Whether the window manager keeps `d` with `owner`: its owner, or its owner's owner.
    static bool ownedBy(const OnDesktop &d, const QWidget *owner)
    {
        quint64 id = d.owner;
        for (int depth = 0; id != 0 && depth < 4; ++depth) {
            if (id == quint64(owner->winId()))
                return true;
            id = readDesktop(WId(id)).owner;
        }
        return false;
    }

    // Moves the window's frame to `place` and returns where the X server has it then.
    QPoint moveFrameTo(QWidget *top, QPoint place)
    {
        top->move(place);
        OnDesktop d;
        waitFor(
            [&] {
                QCoreApplication::processEvents();
                d = readDesktop(top->winId());
                return d.frameRect().topLeft() == place;
            },
            5000);
        return settled(top).frameRect().topLeft();
    }

    // A place of its own for the n-th window, its frame whole on the screen and away from
    // where it stands.
    QPoint placeFor(int n, const OnDesktop &d) const
    {
        const QRect area = screenArea();
        const QSize frame = d.frameRect().size();
        QPoint p(area.left() + 23 + 29 * n, area.top() + 17 + 19 * n);
        p.setX(std::min(p.x(), area.right() + 1 - frame.width()));
        p.setY(std::min(p.y(), area.bottom() + 1 - frame.height()));
        if ((p - d.frameRect().topLeft()).manhattanLength() < 8)
            p += QPoint(31, 23);
        return p;
    }

    // The window's own Close command (its button), else its close box.
    static void closeWindow(QWidget *top)
    {
        QAbstractButton *button = nullptr;
        for (QAbstractButton *b : top->findChildren<QAbstractButton *>()) {
            if (!b->isVisibleTo(top) || !b->isEnabled() || b->window() != top)
                continue;
            const QString name = b->objectName();
            if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Fermer") || name == QLatin1String("cmdClose")
                || name == QLatin1String("cmdExit")) {
                button = b;
                break;
            }
        }
        if (button)
            button->click();
        else
            top->close();
        QCoreApplication::processEvents();
        if (top->isVisible())
            top->hide();
    }
};

} // namespace

TEST_F(DesktopWindows, EveryWindowKeepsItsPlaceAndItsValuesAcrossAQuitOnTheCommandSocket)
{
    ModalCloser closer;
    contextEntries = contextEntryNames();
    const QString iniPath = dir.filePath(QStringLiteral("qor.ini"));

    // First run: each window once, through the first entry that shows it; the console through
    // its key (its menu entry is hidden).
    std::map<QString, WindowRecord> windows;
    int n = 0;
    openEachWindowOnce(closer, {QStringLiteral("tarvMenuItem")}, [&](QWidget *top, const QString &entry, bool hidden) {
        WindowRecord &r = windows[top->objectName()];
        r.entry = entry;
        r.hidden = hidden;
        const OnDesktop d = checkOnDesktop(top, entry);
        r.place = moveFrameTo(top, placeFor(n++, d));
        for (QWidget *c : changeable(top, ControlKinds::Typed)) {
            if (!c->isVisibleTo(top) || !c->isEnabled())
                continue;
            const SettingValues before = settingsOf(app->params());
            change(c);
            if (!differences(before, settingsOf(app->params())).isEmpty())
                r.controls[controlName(top, c)] = stateOf(c);
        }
        // An option button stored checked may have been unchecked by the next one of its group.
        for (auto &[control, state] : r.controls)
            state = stateOf(controlOf(top, control));
        // A value a window stores only when it closes: a text it shows.
        const SettingValues open = settingsOf(app->params());
        std::map<QString, QString> shown;
        for (QWidget *c : changeable(top, ControlKinds::Typed))
            shown[controlName(top, c)] = stateOf(c);
        closeWindow(top);
        for (const auto &[key, value] : changedValues(open, settingsOf(app->params())))
            for (const auto &[control, state] : shown)
                if (!state.isEmpty() && (state == value || QString(state).replace(QLatin1Char(','), QLatin1Char('.')) == value))
                    r.controls[control] = state;
    });
    if (!qEnvironmentVariableIsSet("QOR_TEST_ENTRIES")) {
        ASSERT_GE(windows.size(), 20u) << "the entries opened too few windows";
    }
    for (const PlaceKeys &k : kWindowPlaces)
        if (qEnvironmentVariableIsSet("QOR_TEST_VERBOSE") && !windows.count(QLatin1String(k.window)))
            qWarning() << "not opened:" << k.window;
    // The main window too.
    const QPoint mainPlace = moveFrameTo(w, placeFor(n++, settled(w)));
    quitThroughTheSocket();

    // qor.ini holds each window's frame place.
    const SettingValues first = fileValues(iniPath);
    for (const auto &[window, r] : windows) {
        const PlaceKeys *keys = placeKeysOf(window);
        if (!keys)
            continue;
        const auto at = [&](const char *key) {
            const auto it = first.find(QLatin1String(key));
            return it == first.end() ? -100000.0 : it->second.toDouble() / 15.0;
        };
        EXPECT_NEAR(at(keys->left), r.place.x(), 1.0) << window.toStdString() << ": " << keys->left;
        EXPECT_NEAR(at(keys->top), r.place.y(), 1.0) << window.toStdString() << ": " << keys->top;
    }

    // Second run: each window as the first run left it.
    startProgram();
    const QPoint mainAt = settled(w).frameRect().topLeft();
    EXPECT_LE((mainAt - mainPlace).manhattanLength(), 1) << "the main window left at " << mainPlace.x() << ","
                                                         << mainPlace.y() << " opens again at " << mainAt.x() << ","
                                                         << mainAt.y();
    contextEntries = contextEntryNames();
    for (const auto &[window, r] : windows) {
        QWidget *top = openAgain(window, r.entry, closer, r.hidden);
        if (!top)
            continue;
        const OnDesktop d = checkOnDesktop(top, r.entry);
        if (placeKeysOf(window)) {
            const QPoint at = d.frameRect().topLeft();
            EXPECT_LE((at - r.place).manhattanLength(), 1)
                << window.toStdString() << " left at " << r.place.x() << "," << r.place.y() << " opens again at "
                << at.x() << "," << at.y();
        }
        for (const auto &[control, state] : r.controls) {
            QWidget *c = controlOf(top, control);
            ASSERT_TRUE(c) << window.toStdString() << " " << control.toStdString();
            EXPECT_EQ(stateOf(c), state) << window.toStdString() << ": " << control.toStdString()
                                         << " does not show its stored value";
        }
        closeWindow(top);
    }
    quitThroughTheSocket();
    SettingValues second = fileValues(iniPath);
    for (const auto &[window, r] : windows) {
        if (const PlaceKeys *keys = placeKeysOf(window)) {
            for (const char *key : {keys->left, keys->top})
                EXPECT_EQ(second[QLatin1String(key)], first.at(QLatin1String(key)))
                    << window.toStdString() << ": the second run moved " << key;
        }
    }
}

// Each window on new settings (its default place, never moved by the user), opened through its
// entry, closed (its own Close, Escape or its close box), then opened again in the same run
// through its entry: it comes back where it was and stores the place it was shown at, twice
// the same (no window moves by its frame at its second showing).
TEST_F(DesktopWindows, EveryWindowOpenedAgainInOneRunComesBackWhereItWas)
{
    ModalCloser closer;
    contextEntries = contextEntryNames();
    struct Shown {
        QString entry;
        bool hidden = false;
        QPoint place;        // its frame at the first showing, as the X server had it
        QString left, top;   // its stored place after the first close (twips)
        bool escape = false; // closed with Escape (the orbit view, as a user closes it)
    };
    std::map<QString, Shown> windows;
    const auto stored = [this](const char *key) { return settingsOf(app->params())[QLatin1String(key)]; };
    const auto close = [](QWidget *top, bool escape) {
        if (escape) {
            QTest::keyClick(top, Qt::Key_Escape);
            QCoreApplication::processEvents();
            if (top->isVisible())
                top->hide();
        } else {
            closeWindow(top);
        }
    };
    openEachWindowOnce(closer, {QStringLiteral("tarvMenuItem")}, [&](QWidget *top, const QString &entry, bool hidden) {
        const PlaceKeys *keys = placeKeysOf(top->objectName());
        if (!keys)
            return;
        Shown &s = windows[top->objectName()];
        s.entry = entry;
        s.hidden = hidden;
        s.place = checkOnDesktop(top, entry).frameRect().topLeft();
        s.escape = top->objectName() == QLatin1String("fmEcliptic");
        close(top, s.escape);
        // The window manager's answer to the closing (it unframes the window) has come in.
        waitFor([] { return false; }, 300);
        s.left = stored(keys->left);
        s.top = stored(keys->top);
        EXPECT_NEAR(s.left.toDouble() / 15.0, s.place.x(), 1.0) << top->objectName().toStdString() << " stored elsewhere";
        EXPECT_NEAR(s.top.toDouble() / 15.0, s.place.y(), 1.0) << top->objectName().toStdString() << " stored elsewhere";
    });
    if (!qEnvironmentVariableIsSet("QOR_TEST_ENTRIES")) {
        ASSERT_GE(windows.size(), 15u) << "the entries opened too few windows";
    }
    ASSERT_TRUE(windows.count(QStringLiteral("fmEcliptic")) || qEnvironmentVariableIsSet("QOR_TEST_ENTRIES"));
    for (const auto &[window, s] : windows) {
        SCOPED_TRACE(window.toStdString() + " through " + s.entry.toStdString());
        QWidget *top = openAgain(window, s.entry, closer, s.hidden);
        if (!top)
            continue;
        const QPoint at = checkOnDesktop(top, s.entry).frameRect().topLeft();
        EXPECT_LE((at - s.place).manhattanLength(), 1) << "shown at " << s.place.x() << "," << s.place.y()
                                                       << ", opened again at " << at.x() << "," << at.y();
        close(top, s.escape);
        const PlaceKeys *keys = placeKeysOf(window);
        EXPECT_EQ(stored(keys->left), s.left) << "the place stored moved without the user";
        EXPECT_EQ(stored(keys->top), s.top) << "the place stored moved without the user";
    }
}

// The orbit view as the first window of a run on new settings: Ctrl+Shift+F3 opens it, Escape
// closes it, its entry chosen in the Outils menu opens it again, a few times over: at the same
// place each time, and the place stored is the one it was shown at. Whether Qt had learnt the
// window's frame before it was hidden depends on when the window manager framed it (when it
// had not, it takes the client area's corner for the window's place, and a window shown again
// there comes back lower and to the right by its frame): the run is made three times, each on
// new settings, and the cycles give the window more chances.
namespace {
class OrbitViewReopened : public DesktopWindows, public ::testing::WithParamInterface<int> {};
} // namespace

TEST_P(OrbitViewReopened, ByItsKeyThenItsMenuEntryItStaysPut)
{
    QAction *entry = w->entry(QStringLiteral("EclipticViewMenuItem"));
    ASSERT_NE(entry, nullptr);
    w->activateWindow();
    waitFor([this] { return QApplication::activeWindow() == w; }, 5000);
    QTest::keyClick(w, Qt::Key_F3, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    QWidget *view = app->toolWindows().window(QStringLiteral("fmEcliptic"));
    if (!view || !view->isVisible()) {
        // The key reaches the menu's shortcut only when the desktop gave the main window the
        // keyboard: the entry's own command then.
        entry->trigger();
        view = app->toolWindows().window(QStringLiteral("fmEcliptic"));
    }
    ASSERT_NE(view, nullptr);
    const QPoint first = checkOnDesktop(view, QStringLiteral("Ctrl+Shift+F3")).frameRect().topLeft();
    // Escape, then the window manager's answer as a user's pause lets it in: it unframes the
    // window, which Qt may hear as a move of the hidden window (within a bound: most often
    // nothing moves).
    const auto escape = [view] {
        const QPoint shown = view->pos();
        QTest::keyClick(view, Qt::Key_Escape);
        QCoreApplication::processEvents();
        waitFor([view, shown] { return view->pos() != shown; }, 1000);
    };
    escape();
    ASSERT_FALSE(view->isVisible());
    const double left = app->params().get(core::SngKey::Ecliptic_left);
    const double top = app->params().get(core::SngKey::Ecliptic_top);
    EXPECT_NEAR(left / 15.0, first.x(), 1.0);
    EXPECT_NEAR(top / 15.0, first.y(), 1.0);
    // The entry chosen in its menu, opened from the menu bar, as a user chooses it.
    QMenu *menu = nullptr;
    for (QObject *o : entry->associatedObjects())
        if (auto *m = qobject_cast<QMenu *>(o))
            menu = m;
    auto *bar = w->findChild<QMenuBar *>();
    ASSERT_TRUE(menu && bar);
    for (int cycle = 1; cycle <= 4; ++cycle) {
        SCOPED_TRACE(cycle);
        w->activateWindow();
        bar->setActiveAction(menu->menuAction());
        ASSERT_TRUE(waitFor([menu] { return menu->isVisible(); }, 5000)) << "the menu did not open";
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        ASSERT_TRUE(waitFor([view] { return view->isVisible(); }, 5000)) << "the entry did not open the window";
        const QPoint again = checkOnDesktop(view, QStringLiteral("EclipticViewMenuItem")).frameRect().topLeft();
        EXPECT_LE((again - first).manhattanLength(), 1)
            << "shown at " << first.x() << "," << first.y() << ", opened again at " << again.x() << "," << again.y();
        escape();
        EXPECT_EQ(app->params().get(core::SngKey::Ecliptic_left), left) << "the place stored moved without the user";
        EXPECT_EQ(app->params().get(core::SngKey::Ecliptic_top), top) << "the place stored moved without the user";
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopWindows, OrbitViewReopened, ::testing::Range(1, 4));

namespace {

// Every place setting of the settings table near the screen's right and bottom edges (as a
// larger screen left them), within the 95 % the windows accept: their frames past the edges.
class DesktopWindowsNearTheEdges : public DesktopWindows {
public:
    QString extraSettings() const override
    {
        QString lines = DesktopWindows::extraSettings();
        for (int i = 0; i < core::kSngKeyCount; ++i) {
            const QString key = QString::fromLatin1(core::paramKey(core::SngKey(i)));
            if (key.endsWith(QLatin1String("_left")))
                lines += QStringLiteral("%1=%2\r\n").arg(key).arg(1500 * 15);
            else if (key.endsWith(QLatin1String("_top")))
                lines += QStringLiteral("%1=%2\r\n").arg(key).arg(940 * 15);
        }
        return lines;
    }
};

} // namespace

TEST_F(DesktopWindowsNearTheEdges, EveryWindowOpensWhollyOnTheScreenWithItsFrame)
{
    ModalCloser closer;
    contextEntries = contextEntryNames();
    int seen = 0;
    openEachWindowOnce(closer, {QStringLiteral("tarvMenuItem")}, [&](QWidget *top, const QString &entry, bool) {
        ++seen;
        checkOnDesktop(top, entry);
        top->hide();
    });
    EXPECT_GE(seen, 20);
}

namespace {

// The information window follows the object it shows.
class InformationBesideTheObject : public DesktopWindows {
public:
    QString extraSettings() const override
    {
        return DesktopWindows::extraSettings().replace(QStringLiteral("Info_auto_place=0"),
                                                       QStringLiteral("Info_auto_place=1"));
    }
};

} // namespace

// Beside an object of a main window that reaches the screen's bottom edge, and of one that goes
// past the screen's right and bottom edges, the information window lies wholly on the screen
// with its frame, whichever quarter of the chart the object is in.
TEST_F(InformationBesideTheObject, TheWindowStaysWhollyOnTheScreenWithItsFrame)
{
    const vur::ChartObject *star = brightest(false);
    ASSERT_TRUE(star);
    const QRect area = screenArea();
    const OnDesktop main = settled(w);
    const QSize mainFrame = main.frameRect().size();
    for (const QPoint corner : {QPoint(area.left(), area.bottom() + 1 - mainFrame.height()),
                                QPoint(area.right() - 300, area.bottom() - 200)}) {
        w->move(corner);
        settled(w);
        for (const QPointF quarter : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1)}) {
            vur::ChartObject object = *star;
            object.X = float(quarter.x()) * std::max(1.0f, std::abs(star->X));
            object.Y = float(quarter.y()) * std::max(1.0f, std::abs(star->Y));
            app->services()->objectInformation().ShowObjectInformation(object);
            QWidget *info = nullptr;
            for (QWidget *top : toolWindowsShown())
                if (top->objectName() == QLatin1String("fmInfo"))
                    info = top;
            ASSERT_TRUE(info) << "no information window";
            checkOnDesktop(info, QStringLiteral("object at %1,%2 of a main window at %3,%4")
                                     .arg(quarter.x())
                                     .arg(quarter.y())
                                     .arg(corner.x())
                                     .arg(corner.y()));
            // The whole screen as the user sees it, frames included, to look at.
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QDir::temp().filePath(QStringLiteral("qor-info-beside-%1-%2-%3.png")
                                          .arg(corner.x())
                                          .arg(quarter.x() > 0 ? QStringLiteral("right") : QStringLiteral("left"))
                                          .arg(quarter.y() > 0 ? QStringLiteral("up") : QStringLiteral("down"))));
        }
    }
}

namespace {

// The program started alone as the console ("/tarv") or the picture window
// ("/image_processing"): its main window stays hidden.
struct AloneStart {
    const char *name;
    const char *argument;
    const char *front; // the window the program shows as its own
};

class AloneOnTheDesktop : public DesktopWindows, public ::testing::WithParamInterface<AloneStart> {
public:
    QStringList arguments() const override
    {
        return {QStringLiteral("qor"), QString::fromLatin1(GetParam().argument)};
    }
    QWidget *front() const
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String(GetParam().front))
                return top;
        return nullptr;
    }
    QWidget *ownerWindow() const override { return front(); }
};

} // namespace

// The window the program runs as lies wholly on the screen with its frame, its bottom row of
// buttons too, and the windows opened from it are owned by it.
TEST_P(AloneOnTheDesktop, TheFrontWindowFitsTheScreenAndOwnsTheToolWindows)
{
    ASSERT_TRUE(waitFor([&] { return front() && front()->isVisible(); }, 20000)) << GetParam().front << " is not shown";
    QWidget *shown = front();
    EXPECT_FALSE(w->isVisible()) << "the main window shows";
    const OnDesktop d = settled(shown);
    EXPECT_TRUE(screenArea().contains(d.frameRect()))
        << GetParam().front << ": its frame " << text(d.frameRect()).toStdString() << " leaves the screen";
    for (QAbstractButton *b : shown->findChildren<QAbstractButton *>()) {
        if (!b->isVisibleTo(shown) || b->text().isEmpty())
            continue;
        // A button the window shows without scrolling.
        const QRect inWindow(b->mapTo(shown, QPoint(0, 0)), b->size());
        if (!shown->rect().contains(inWindow))
            continue;
        const QRect onScreen = inWindow.translated(d.client.topLeft());
        EXPECT_TRUE(screenArea().contains(onScreen)) << GetParam().front << ": button \"" << b->text().toStdString()
                                                    << "\" at " << text(onScreen).toStdString();
    }

    // A tool window opened from it.
    ModalCloser closer;
    closer.beforeClose = [&](QWidget *modal) {
        const OnDesktop m = settled(modal);
        EXPECT_TRUE(ownedBy(m, shown)) << modal->objectName().toStdString() << " is not owned by " << GetParam().front;
    };
    if (std::string(GetParam().front) == "fmTarv") {
        observatory::TarvWindow &console = app->services()->observatory().window();
        emit console.programEditorRequested();
        emit console.optionsRequested(-1);
    } else {
        app->services()->picture().ShowImageAnalysis();
    }
    QCoreApplication::processEvents();
    int opened = 0;
    for (QWidget *top : toolWindowsShown())
        if (top != shown) {
            ++opened;
            checkOnDesktop(top, QString::fromLatin1(GetParam().argument));
        }
    EXPECT_GE(opened + closer.closed, 1) << "no window opened from " << GetParam().front;
}

INSTANTIATE_TEST_SUITE_P(StartModes, AloneOnTheDesktop,
                         ::testing::Values(AloneStart{"Console", "/tarv", "fmTarv"},
                                           AloneStart{"Picture", "/image_processing", "fmPicture"}),
                         [](const ::testing::TestParamInfo<AloneStart> &info) { return std::string(info.param.name); });
