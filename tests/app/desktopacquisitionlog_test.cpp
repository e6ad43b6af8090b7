// The acquisition log on a desktop (Xvfb with openbox, whose frames the offscreen platform has
// none of): opened during a focus series, with the picture window where a first start puts
// it and the focus tool where its first start puts it, the log's frame covers no button, box,
// read-out or thumbnail of either (it used to open over the picture window's X and Y read-out
// and the focus tool's first thumbnails).
#include "support/desktopdisplay.h"
#include "support/desktopframes.h"

#include "core/windowplacement.h"
#include "support/runningprogram.h"

#include "app/services.h"
#include "app/focusseries.h"
#include "images/wiring/pictureservice.h"
#include "images/windows/cameratab.h"
#include "images/windows/picturewindow.h"
#include "observing/windows/acquisitionwindows.h"
#include "observing/wiring/observingservice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qor;
using namespace qor::test;

namespace {

const bool kDesktop = StartDesktopDisplay();

class DesktopLog : public RunningProgram {
public:
    void SetUp() override
    {
        if (!kDesktop)
            GTEST_SKIP() << "no desktop for the windows: " << DesktopDisplay::instance().unavailable.toStdString();
        RunningProgram::SetUp();
    }
};

TEST_F(DesktopLog, TheLogHidesNeitherThePictureReadOutNorTheFocusThumbnails)
{
    action(QStringLiteral("ImageProcessingMenuItem"))->trigger();
    app::ProgramServices &services = *app->services();
    qor::images::PictureWindow *pw = &services.picture().window();
    ASSERT_TRUE(waitFor([&] { return pw->isVisible(); }));
    pw->resize(1200, 750);
    pw->move(322, 140);
    QTemporaryDir folder;
    QWidget *focus = StartFocusSeries(services, folder.path());
    ASSERT_NE(focus, nullptr);
    // The focus tool where the user keeps it, over the picture's image (the program shows it clear
    // of the picture window's controls, which leaves the log no room on this screen).
    ASSERT_TRUE(SettledFrame(focus).isValid());
    core::MoveFrameTo(*focus, QPoint(320, 320));
    auto *tabs = pw->findChild<QTabWidget *>(QStringLiteral("SSTabPicFeatures"));
    ASSERT_NE(tabs, nullptr);
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
    // The user opens the log once the window manager has framed and placed both windows.
    ASSERT_TRUE(SettledFrame(pw).isValid()) << "the picture window was not framed";
    ASSERT_TRUE(SettledFrame(focus).isValid()) << "the focus tool was not framed";
    observing::AcquisitionLogWindow &log = services.observing().acquisitionWindow();
    QTest::mouseClick(qobject_cast<QPushButton *>(pw->cameraTab()->control(QStringLiteral("cmdShowLog"))), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&log));
    const QRect frame = SettledFrame(&log);
    ASSERT_TRUE(frame.isValid()) << "the log was not framed";
    EXPECT_TRUE(log.screen()->availableGeometry().contains(frame));
    int checked = 0;
    for (QWidget *w : {static_cast<QWidget *>(pw), focus})
        for (QWidget *c : w->findChildren<QWidget *>()) {
            const bool kept = qobject_cast<QAbstractButton *>(c) || qobject_cast<QLineEdit *>(c) ||
                              qobject_cast<QTabBar *>(c) || qobject_cast<QLabel *>(c);
            if (!kept || !c->isVisible() || c->window() != w)
                continue;
            ++checked;
            const QRect at(c->mapToGlobal(QPoint(0, 0)), c->size());
            EXPECT_FALSE(frame.intersects(at)) << "the log's frame over " << c->objectName().toStdString() << " of "
                                               << w->objectName().toStdString();
        }
    EXPECT_GT(checked, 30);
    if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty())
        log.screen()->grabWindow(0).save(dir + QStringLiteral("/desktop-acquisition-log.png"));
}

} // namespace
