// The hand controller and the main window's visibility in the running program: its
// main-window switch hides and shows the main window, and closing it brings a hidden main
// window back unless another stand-alone window is still shown. Opening it turns the
// chart's continuous tracking off, and its message list shows long messages whole.
#include "app/application.h"
#include "app/commands/maincommands.h"
#include "telescope/wiring/mountsession.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "telescope/wiring/telescopewindows.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor::app;

namespace {

// Every test starts its own program on its own temporary folder, so settings and window states
// don't carry over from one test to the next. The members are destroyed in reverse order of
// declaration: the program first, then the message sink whose address it was given, then the
// folder it works in. Keep m_app declared last.
class HandControllerVisibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString data = qor::test::dataDir();
        // Skipping returns from SetUp at once: the test body doesn't run, but TearDown still does,
        // with m_app null.
        if (!QFileInfo::exists(data + QStringLiteral("/vur.b98")))
            GTEST_SKIP() << "no catalogue data";
        AppEnvironment env;
        env.programFolder = m_dir.path();
        env.workFolder = m_dir.path();
        env.documentsFolder = m_dir.path();
        env.interactive = false;
        QFile ini(QDir(m_dir.path()).filePath(QStringLiteral("qor.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nCatalog_path=%1\r\n")
                      .arg(data)
                      .toUtf8());
        // Closing flushes the settings to disk, so the whole text is in the folder before the
        // program is made on it.
        ini.close();
        m_app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &m_sink, env);
        ASSERT_TRUE(m_app->start());
        m_app->mainWindow()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The pointer is null when SetUp was skipped or stopped before making the program.
        if (m_app && m_app->mainWindow())
            m_app->mainWindow()->close();
    }

    // Finds the switch by its object name among all descendants of the hand controller; the result
    // is null when none has that name.
    QWidget *windowSwitch(qor::telescope::HandController &hand)
    {
        return hand.findChild<QWidget *>(QStringLiteral("imgWindowAlone"));
    }

    QTemporaryDir m_dir;
    qor::core::RecordingMessageSink m_sink;
    std::unique_ptr<Application> m_app;
};

} // namespace

TEST_F(HandControllerVisibility, SwitchTogglesTheMainWindowAndClosingBringsItBack)
{
    qor::telescope::TelescopeWindows &windows = m_app->services()->telescopeWindows();
    windows.ShowHandController();
    auto &hand = windows.handController();
    QCoreApplication::processEvents();
    QWidget *sw = windowSwitch(hand);
    ASSERT_NE(sw, nullptr);
    ASSERT_TRUE(m_app->mainWindow()->isVisible());

    // The clicks alternate: the first hides the main window, the second shows it, and the third
    // below hides it again so that closing starts from the hidden state.
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_FALSE(m_app->mainWindow()->isVisible());
    QTest::mouseClick(sw, Qt::LeftButton);
    EXPECT_TRUE(m_app->mainWindow()->isVisible());

    // Hidden main window, Escape closes the hand controller: the main window comes back.
    QTest::mouseClick(sw, Qt::LeftButton);
    ASSERT_FALSE(m_app->mainWindow()->isVisible());
    QTest::keyClick(&hand, Qt::Key_Escape);
    EXPECT_FALSE(hand.isVisible());
    EXPECT_TRUE(m_app->mainWindow()->isVisible());
}

TEST_F(HandControllerVisibility, ClosingLeavesTheMainWindowHiddenWhileAnotherStandAloneWindowIsShown)
{
    qor::telescope::TelescopeWindows &windows = m_app->services()->telescopeWindows();
    // Answers true for window number 5 and false for any other. It has to be set before the hand
    // controller closes, since closing is when it decides whether the main window comes back.
    windows.otherStandAloneShown = [](int n) { return n == 5; }; // the logbook
    windows.ShowHandController();
    auto &hand = windows.handController();
    QCoreApplication::processEvents();
    QTest::mouseClick(windowSwitch(hand), Qt::LeftButton);
    ASSERT_FALSE(m_app->mainWindow()->isVisible());
    hand.close(); // the title bar's close box hides the window
    EXPECT_FALSE(hand.isVisible());
    EXPECT_FALSE(m_app->mainWindow()->isVisible());
}

TEST_F(HandControllerVisibility, OtherStartModesLeaveTheMainWindowAlone)
{
    // Set after the program has started and before the hand controller opens, so the same click
    // that hides the main window in the other tests must here leave it shown.
    m_app->state().StartMode = 2;
    qor::telescope::TelescopeWindows &windows = m_app->services()->telescopeWindows();
    windows.ShowHandController();
    auto &hand = windows.handController();
    QCoreApplication::processEvents();
    QTest::mouseClick(windowSwitch(hand), Qt::LeftButton);
    EXPECT_TRUE(m_app->mainWindow()->isVisible());
}

TEST_F(HandControllerVisibility, OpeningItTurnsContinuousTrackingOff)
{
    MainWindow &main = *m_app->mainWindow();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QAction *tracking = main.entry(QStringLiteral("TelescopeTrackingMenuItem"));
    ASSERT_NE(tracking, nullptr);
    // Sends Shift plus the key to the widget that has the focus at that moment, or to the main
    // window when none has. The target is looked up at each press because opening the hand
    // controller can move the focus. Events are then processed so that queued effects are done
    // before the checks.
    auto keyToMain = [&main](Qt::Key k) {
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
        QTest::keyClick(target, k, Qt::ShiftModifier);
        QCoreApplication::processEvents();
    };

    keyToMain(Qt::Key_F4);
    ASSERT_TRUE(tracking->isChecked());
    // The state is held in three places that must agree: the menu item's check mark, the commands'
    // flag and the engine markers' flag. On is -1 in both flags, not 1, and off is 0.
    ASSERT_EQ(main.commands().ContinuousTracking, -1);
    ASSERT_EQ(m_app->services()->engine().markers().ContinuousTargetTracking, -1);

    // Shift+F1: the Telescope menu's hand controller entry.
    keyToMain(Qt::Key_F1);
    qor::telescope::TelescopeWindows &windows = m_app->services()->telescopeWindows();
    ASSERT_TRUE(windows.handControllerShown());
    EXPECT_FALSE(tracking->isChecked());
    EXPECT_EQ(main.commands().ContinuousTracking, 0);
    EXPECT_EQ(m_app->services()->engine().markers().ContinuousTargetTracking, 0);

    // The menu item still switches it on afterwards.
    main.activateWindow();
    // Activation is asynchronous, and the key goes to whatever has the focus, so the main window
    // must be active again before the next press.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    keyToMain(Qt::Key_F4);
    EXPECT_TRUE(tracking->isChecked());
    EXPECT_EQ(main.commands().ContinuousTracking, -1);
}

TEST_F(HandControllerVisibility, MessageListShowsTheLostLinkMessageWhole)
{
    qor::telescope::TelescopeWindows &windows = m_app->services()->telescopeWindows();
    windows.ShowHandController();
    auto &hand = windows.handController();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&hand));
    // Noted before the message arrives, to show at the end that a long text wraps in the list
    // instead of enlarging the window.
    const QSize before = hand.size();
    const QString lost = m_app->texts().text(9200);
    ASSERT_EQ(lost, QStringLiteral("Le télescope ne répond plus : la position affichée n'est plus à jour."));
    m_app->services()->mount().trace().ShowTelescopeMessage(lost);
    QCoreApplication::processEvents();

    auto *list = hand.findChild<QListWidget *>(QStringLiteral("lstMessages"));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->isVisible());
    ASSERT_GE(list->count(), 1);
    // New messages are expected at the end of the list, so the last row is the one just shown.
    QListWidgetItem *item = list->item(list->count() - 1);
    ASSERT_EQ(item->text(), lost);
    list->scrollToItem(item);
    QCoreApplication::processEvents();

    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // A maximum of 0 means there is nothing to scroll to sideways. This also catches a row that is
    // too wide when the bar is merely hidden.
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    // The rectangle is in viewport coordinates and follows the scroll position, hence the
    // scrolling to the item first.
    const QRect rect = list->visualItemRect(item);
    EXPECT_TRUE(list->viewport()->rect().contains(rect))
        << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height() << " in "
        << list->viewport()->width() << "x" << list->viewport()->height();
    // The text fits the item's width once wrapped: no line is wider than the item.
    const QFontMetrics fm(list->font());
    // The height of 10000 leaves room for any number of lines, so only the item's width limits the
    // layout. Wrapping breaks between words, so a single word wider than the item would still give
    // a larger width. For example, text that needs three lines of 15 pixels calls for an item at
    // least 45 high.
    const QRect needed = fm.boundingRect(QRect(0, 0, rect.width(), 10000), Qt::TextWordWrap, lost);
    EXPECT_LE(needed.width(), rect.width());
    EXPECT_LE(needed.height(), rect.height());
    EXPECT_EQ(hand.size(), before);
    if (!qEnvironmentVariableIsEmpty("QOR_SCREENSHOT"))
        hand.grab().save(qEnvironmentVariable("QOR_SCREENSHOT"));
}
