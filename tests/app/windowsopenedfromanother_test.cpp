// Windows opened from another window, on a 1600 × 1000 screen, as the program's placement puts
// them: every kind of window (tool window, dialog, plain window), opened from a tool window by
// every way a user has (a button clicked, a list row double-clicked, a key the window handles, a
// key the front window's shortcut takes while the tool window is active), and opened from the
// front window's menu beside an open tool window. Where the screen holds both windows they
// stand clear of each other; where it does not, the new one leaves every button, box and label
// of its opener in sight. The windows' sizes are fixed here, so that the rows hold whatever
// fonts the machine has.
#include "app/windoworder.h"
#include "support/screenconfig.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <functional>
#include <memory>

using namespace qor;

namespace {

const bool kScreen = qor::test::ChooseTestScreen();

enum class WayIn { Click, DoubleClick, OwnKey, FrontShortcut };
const char *name(WayIn w)
{
    switch (w) {
    case WayIn::Click: return "a button clicked";
    case WayIn::DoubleClick: return "a row double-clicked";
    case WayIn::OwnKey: return "a key the window handles";
    case WayIn::FrontShortcut: return "the front window's shortcut";
    }
    return "";
}

// Where an opener keeps its controls around the picture that fills the rest of it.
enum class Controls { BottomAndRight, TopAndLeft, AllAround };

// A tool window with a picture (no control) and its buttons, boxes, a list and labels placed
// around it, the way the drift plot, the image manager and the planner lay theirs out.
class Opener : public QWidget {
public:
    Opener(QWidget *front, QSize size, Controls where) : QWidget(front, Qt::Tool)
    {
        setObjectName(QStringLiteral("opener"));
        setFixedSize(size);
        auto *grid = new QGridLayout(this);
        auto *picture = new QWidget(this);
        picture->setMinimumSize(80, 80);
        picture->setObjectName(QStringLiteral("picture"));
        m_list = new QListWidget(this);
        m_list->addItems({QStringLiteral("M 42"), QStringLiteral("M 31")});
        m_list->setFixedHeight(60);
        m_button = new QPushButton(QStringLiteral("Ouvrir..."), this);
        auto *box = new QLineEdit(this);
        auto *label = new QLabel(QStringLiteral("Mesure : 12,3"), this);
        auto *close = new QPushButton(QStringLiteral("Fermer"), this);
        m_button->setObjectName(QStringLiteral("open"));
        close->setObjectName(QStringLiteral("close"));
        box->setObjectName(QStringLiteral("box"));
        label->setObjectName(QStringLiteral("label"));
        m_list->setObjectName(QStringLiteral("list"));
        switch (where) {
        case Controls::BottomAndRight:
            grid->addWidget(picture, 0, 0, 3, 3);
            grid->addWidget(m_button, 3, 0);
            grid->addWidget(box, 3, 1);
            grid->addWidget(label, 3, 2);
            grid->addWidget(m_list, 0, 3);
            grid->addWidget(close, 3, 3);
            break;
        case Controls::TopAndLeft:
            grid->addWidget(m_button, 0, 0);
            grid->addWidget(box, 0, 1);
            grid->addWidget(label, 0, 2);
            grid->addWidget(m_list, 1, 0);
            grid->addWidget(close, 2, 0);
            grid->addWidget(picture, 1, 1, 3, 3);
            break;
        case Controls::AllAround:
            grid->addWidget(m_button, 0, 0);
            grid->addWidget(box, 0, 2);
            grid->addWidget(picture, 1, 1);
            grid->addWidget(m_list, 1, 0);
            grid->addWidget(label, 2, 0);
            grid->addWidget(close, 2, 2);
            grid->setColumnStretch(1, 1);
            grid->setRowStretch(1, 1);
            break;
        }
        connect(m_button, &QPushButton::clicked, this, [this] { open(); });
        connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { open(); });
    }
    std::function<void()> open;
    QPushButton *m_button;
    QListWidget *m_list;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F11)
            open();
        else
            QWidget::keyPressEvent(event);
    }
};

struct Row {
    const char *name;
    QRect opener;        // its place and size
    Controls controls;
    QSize window;        // the size of the window it opens
    Qt::WindowType type; // that window's kind
};

const Row kRows[] = {
    // The drift plot and its spectrum, too wide and too tall to stand side by side or stacked.
    {"a large opener, controls below and right", {160, 100, 985, 674}, Controls::BottomAndRight, {664, 375}, Qt::Tool},
    {"a large opener, controls above and left", {160, 100, 985, 674}, Controls::TopAndLeft, {664, 375}, Qt::Dialog},
    {"a large opener, controls all around", {300, 200, 1100, 700}, Controls::AllAround, {520, 300}, Qt::Window},
    // The picture window from the image manager: the new window larger than its opener.
    {"a picture window over a small opener", {160, 100, 640, 330}, Controls::BottomAndRight, {1200, 775}, Qt::Tool},
    {"a picture window over an opener in the corner", {950, 640, 640, 350}, Controls::BottomAndRight, {1200, 775}, Qt::Window},
    {"a picture window over an opener with its controls above", {160, 100, 640, 330}, Controls::TopAndLeft, {1200, 775}, Qt::Dialog},
    // Room for both: clear of each other.
    {"room for both", {160, 100, 600, 400}, Controls::BottomAndRight, {500, 300}, Qt::Tool},
};

class WindowsOpenedFromAnother : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kScreen);
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        front = std::make_unique<QWidget>();
        front->setObjectName(QStringLiteral("front"));
        front->setGeometry(screen);
        keep = std::make_unique<app::KeepWindowsOnScreen>();
        keep->frontWindow = [this]() -> QWidget * { return front.get(); };
        qApp->installEventFilter(keep.get());
        front->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(front.get()));
    }
    void TearDown() override
    {
        qApp->removeEventFilter(keep.get());
        delete opened.data();
        front.reset();
    }
    QWidget *newWindow(QWidget *owner, QSize size, Qt::WindowType type, QPoint place)
    {
        auto *w = new QWidget(owner, type);
        w->setObjectName(QStringLiteral("opened"));
        w->setFixedSize(size);
        w->move(place);
        return w;
    }
    std::unique_ptr<QWidget> front;
    std::unique_ptr<app::KeepWindowsOnScreen> keep;
    QPointer<QWidget> opened;
    QRect screen;
};

// The opener's controls (screen rectangles) that `cover` hides, by name.
QStringList ControlsHidden(const QWidget &opener, const QRect &cover)
{
    QStringList out;
    for (const QWidget *c : opener.findChildren<QWidget *>()) {
        if (c->window() != &opener || !c->isVisibleTo(&opener) || c->objectName() == QLatin1String("picture"))
            continue;
        if (QRect(c->mapToGlobal(QPoint(0, 0)), c->size()).intersects(cover))
            out << c->objectName();
    }
    return out;
}

TEST_F(WindowsOpenedFromAnother, TheOpenersControlsStayInSight)
{
    for (const Row &r : kRows) {
        for (const WayIn way : {WayIn::Click, WayIn::DoubleClick, WayIn::OwnKey, WayIn::FrontShortcut}) {
            SCOPED_TRACE(std::string(r.name) + ", " + name(way));
            Opener opener(front.get(), r.opener.size(), r.controls);
            opener.move(r.opener.topLeft());
            // A window the user has not opened yet stands where a first start puts every window:
            // the opener's own place.
            const auto open = [&] {
                opened = newWindow(front.get(), r.window, r.type, r.opener.topLeft());
                opened->show();
            };
            opener.open = open;
            auto *shortcut = new QAction(front.get());
            shortcut->setShortcut(QKeySequence(Qt::Key_F8));
            front->addAction(shortcut);
            QObject::connect(shortcut, &QAction::triggered, front.get(), open);
            opener.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&opener));
            opener.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
            // The user clicked the front window last: the opener is the window the key or the
            // click goes to, nothing else.
            QTest::mouseClick(front.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
            opener.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&opener));
            switch (way) {
            case WayIn::Click:
                QTest::mouseClick(opener.m_button, Qt::LeftButton);
                break;
            case WayIn::DoubleClick: {
                const QRect row = opener.m_list->visualItemRect(opener.m_list->item(0));
                QTest::mouseClick(opener.m_list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
                QTest::mouseDClick(opener.m_list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
                break;
            }
            case WayIn::OwnKey:
                QTest::keyClick(&opener, Qt::Key_F11);
                break;
            case WayIn::FrontShortcut:
                QTest::keyClick(opener.m_list, Qt::Key_F8);
                break;
            }
            ASSERT_FALSE(opened.isNull()) << "nothing opened";
            ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.data()));
            QCoreApplication::processEvents();
            const QRect window = opened->frameGeometry(), from = opener.frameGeometry();
            const std::string where = QStringLiteral("window %1,%2 %3×%4, opener %5,%6 %7×%8")
                                          .arg(window.x()).arg(window.y()).arg(window.width()).arg(window.height())
                                          .arg(from.x()).arg(from.y()).arg(from.width()).arg(from.height())
                                          .toStdString();
            EXPECT_TRUE(screen.contains(window)) << where;
            EXPECT_TRUE(screen.contains(from)) << where;
            const bool room = from.width() + window.width() + 3 * 8 <= screen.width() ||
                              from.height() + window.height() + 3 * 8 <= screen.height();
            if (room) {
                EXPECT_FALSE(window.intersects(from)) << where;
            }
            EXPECT_EQ(ControlsHidden(opener, window).join(QStringLiteral(", ")).toStdString(), "") << where;
            delete opened.data();
            delete shortcut;
        }
    }
}

// A window the front window opens (its menu) keeps its own place unless it hides there a control
// of a tool window the user has open: at that window's very place (a first start gives every
// window the same), near it (the user or the program moved the tool window a little), or far
// from it over its buttons; then it goes clear of it, on the screen. A place of its own that
// covers only the tool window's picture is the user's and is kept.
TEST_F(WindowsOpenedFromAnother, AWindowOfTheFrontWindowLeavesTheOpenToolWindowsInSight)
{
    const struct {
        const char *name;
        QRect tool;
        QSize window;
        bool moves;
    } rows[] = {
        {"at the tool window's place", {160, 100, 700, 500}, {600, 400}, true},
        {"beside the tool window", {900, 100, 600, 500}, {600, 400}, false},
        {"over the tool window's controls, its own place", {120, 60, 700, 500}, {600, 400}, true},
        {"over the tool window's picture only, its own place", {120, 60, 1200, 800}, {600, 400}, false},
        {"at a wide tool window's place", {160, 100, 1400, 300}, {600, 400}, true},
        {"the tool window moved 30 pixels right", {190, 100, 700, 500}, {600, 400}, true},
        {"the tool window moved 11 pixels up", {160, 89, 700, 500}, {600, 400}, true},
        {"the tool window moved 100 pixels left", {60, 100, 700, 500}, {600, 400}, true},
        {"the tool window moved 40 pixels right and down", {200, 140, 700, 500}, {600, 400}, true},
        {"the tool window above and left, its controls under it", {8, 8, 500, 400}, {600, 400}, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        Opener tool(front.get(), r.tool.size(), Controls::BottomAndRight);
        tool.move(r.tool.topLeft());
        tool.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
        // Through the front window's key, as its menu entries are reached.
        auto *entry = new QAction(front.get());
        entry->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
        front->addAction(entry);
        QObject::connect(entry, &QAction::triggered, front.get(), [&] {
            opened = newWindow(front.get(), r.window, Qt::Tool, QPoint(160, 100));
            opened->show();
        });
        front->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(front.get()));
        QTest::mouseClick(front.get(), Qt::LeftButton, Qt::NoModifier, QPoint(800, 900));
        QTest::keyClick(front.get(), Qt::Key_F9, Qt::ShiftModifier);
        ASSERT_FALSE(opened.isNull()) << "nothing opened";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.data()));
        QCoreApplication::processEvents();
        const QRect window = opened->frameGeometry();
        EXPECT_TRUE(screen.contains(window));
        if (r.moves) {
            EXPECT_FALSE(window.intersects(tool.frameGeometry())) << window.x() << "," << window.y();
        }
        EXPECT_EQ(ControlsHidden(tool, window).join(QStringLiteral(", ")).toStdString(), "")
            << window.x() << "," << window.y();
        EXPECT_EQ(window.topLeft() != QPoint(160, 100), r.moves) << window.x() << "," << window.y();
        delete opened.data();
        delete entry;
    }
}

// A window shown with no window to come from (a start argument, a timer: nothing clicked yet)
// leaves the tool windows shown in sight as one the front window opens.
TEST_F(WindowsOpenedFromAnother, AWindowShownBeforeAnyClickLeavesTheToolWindowsInSight)
{
    for (const QPoint tool : {QPoint(160, 100), QPoint(190, 100), QPoint(160, 89), QPoint(60, 100)}) {
        SCOPED_TRACE(QStringLiteral("tool window at %1,%2").arg(tool.x()).arg(tool.y()).toStdString());
        // A filter that has seen no click nor key.
        qApp->removeEventFilter(keep.get());
        keep = std::make_unique<app::KeepWindowsOnScreen>();
        keep->frontWindow = [this]() -> QWidget * { return front.get(); };
        qApp->installEventFilter(keep.get());
        Opener opener(front.get(), {700, 500}, Controls::BottomAndRight);
        opener.move(tool);
        opener.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&opener));
        opened = newWindow(front.get(), {600, 400}, Qt::Tool, QPoint(160, 100));
        opened->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.data()));
        QCoreApplication::processEvents();
        const QRect window = opened->frameGeometry();
        EXPECT_TRUE(screen.contains(window));
        EXPECT_FALSE(window.intersects(opener.frameGeometry())) << window.x() << "," << window.y();
        delete opened.data();
    }
}

// A window already open that the program brings forward (shown and raised again: its menu entry,
// key or button used again) leaves the windows shown in sight as a window opened then: from the
// front window's entry over a tool window, from a tool window's button over that tool window (its
// opener), from a tool window's button over a third window. One the user works in that raises
// itself stays where it is.
TEST_F(WindowsOpenedFromAnother, AWindowBroughtForwardLeavesTheWindowsShownInSight)
{
    enum class From { FrontEntry, OpenersButton, OpenersButtonOverAThird, ItsOwnButton };
    const struct {
        const char *name;
        From from;
        QRect tool;      // the tool window shown over the open window
        QPoint window;   // where the open window stands (600 × 400)
        bool moves;
    } rows[] = {
        {"the front window's entry, over the tool window's controls", From::FrontEntry, {190, 100, 700, 500}, {160, 100}, true},
        {"the front window's entry, beside the tool window", From::FrontEntry, {900, 100, 600, 500}, {160, 100}, false},
        {"the tool window's button, over its controls", From::OpenersButton, {160, 130, 700, 500}, {160, 100}, true},
        {"the tool window's button, over a third window's controls", From::OpenersButtonOverAThird, {900, 500, 600, 450}, {160, 100}, true},
        {"its own button", From::ItsOwnButton, {190, 100, 700, 500}, {160, 100}, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        opened = newWindow(front.get(), {600, 400}, Qt::Tool, r.window);
        auto *own = new QPushButton(QStringLiteral("Actualiser"), opened.data());
        own->move(250, 180);
        QObject::connect(own, &QPushButton::clicked, opened.data(), [w = opened.data()] {
            w->show();
            w->raise();
            w->activateWindow();
        });
        opened->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(opened.data()));
        // A third window with controls under the open window, shown before it.
        std::unique_ptr<Opener> third;
        if (r.from == From::OpenersButtonOverAThird) {
            third = std::make_unique<Opener>(front.get(), QSize(700, 500), Controls::BottomAndRight);
            third->move(r.window - QPoint(100, 100));
            third->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(third.get()));
        }
        Opener tool(front.get(), r.tool.size(), Controls::BottomAndRight);
        tool.move(r.tool.topLeft());
        tool.open = [w = opened.data()] {
            w->show();
            w->raise();
            w->activateWindow();
        };
        tool.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tool));
        // The windows as the user left them: the open window's place is the user's.
        opened->move(r.window);
        if (third)
            third->move(r.window - QPoint(100, 100));
        tool.move(r.tool.topLeft());
        QCoreApplication::processEvents();
        auto *entry = new QAction(front.get());
        entry->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F9));
        front->addAction(entry);
        QObject::connect(entry, &QAction::triggered, front.get(), tool.open);
        switch (r.from) {
        case From::FrontEntry:
            front->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(front.get()));
            QTest::mouseClick(front.get(), Qt::LeftButton, Qt::NoModifier, QPoint(800, 990));
            QTest::keyClick(front.get(), Qt::Key_F9, Qt::ShiftModifier);
            break;
        case From::OpenersButton:
        case From::OpenersButtonOverAThird:
            tool.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
            QTest::mouseClick(tool.m_button, Qt::LeftButton);
            break;
        case From::ItsOwnButton:
            QTest::mouseClick(own, Qt::LeftButton);
            break;
        }
        QTest::qWait(50);
        const QRect window = opened->frameGeometry();
        const std::string where = QStringLiteral("window %1,%2").arg(window.x()).arg(window.y()).toStdString();
        EXPECT_TRUE(screen.contains(window)) << where;
        EXPECT_EQ(window.topLeft() != r.window, r.moves) << where;
        if (r.from != From::ItsOwnButton) {
            EXPECT_TRUE(screen.contains(tool.frameGeometry())) << where;
            EXPECT_EQ(ControlsHidden(tool, window).join(QStringLiteral(", ")).toStdString(), "") << where;
            if (third) {
                EXPECT_EQ(ControlsHidden(*third, window).join(QStringLiteral(", ")).toStdString(), "") << where;
            }
        }
        delete entry;
        delete opened.data();
    }
}

} // namespace
