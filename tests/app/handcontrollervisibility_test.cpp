// The hand controller and the main window's visibility in the running program: its
// main-window switch hides and shows the main window, and closing it brings a hidden main
// window back unless another stand-alone window is still shown.
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/services.h"
#include "app/telescopewindows.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor::app;

namespace {

class HandControllerVisibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString data = qor::test::dataDir();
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
        ini.close();
        m_app = std::make_unique<Application>(QStringList{QStringLiteral("qor")}, &m_sink, env);
        ASSERT_TRUE(m_app->start());
        m_app->mainWindow()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (m_app && m_app->mainWindow())
            m_app->mainWindow()->close();
    }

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
    TelescopeWindows &windows = m_app->services()->telescopeWindows();
    windows.ShowHandController();
    auto &hand = windows.handController();
    QCoreApplication::processEvents();
    QWidget *sw = windowSwitch(hand);
    ASSERT_NE(sw, nullptr);
    ASSERT_TRUE(m_app->mainWindow()->isVisible());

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
    TelescopeWindows &windows = m_app->services()->telescopeWindows();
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
    m_app->state().StartMode = 2;
    TelescopeWindows &windows = m_app->services()->telescopeWindows();
    windows.ShowHandController();
    auto &hand = windows.handController();
    QCoreApplication::processEvents();
    QTest::mouseClick(windowSwitch(hand), Qt::LeftButton);
    EXPECT_TRUE(m_app->mainWindow()->isVisible());
}
