// The console's main-window switch in the running program: a click on imgWindowAlone hides
// the main window and the next one shows it again, the switch painted light red while the main
// window is hidden; the console started alone ("/tarv") has no switch.
#include "observatory/wiring/observatoryservice.h"
#include "observatory/windows/tarvwindow.h"
#include "support/runningprogram.h"

#include <QFrame>
#include <QLabel>
#include <QTest>

using namespace qor;
using qor::test::RunningProgram;

namespace {

class ConsoleWindowAlone : public RunningProgram {};

QColor shapeColour(const QFrame *shape) { return shape->palette().color(QPalette::Window); }

} // namespace

TEST_F(ConsoleWindowAlone, ClickHidesAndShowsTheMainWindow)
{
    observatory::ObservatoryService &observatory = app->services()->observatory();
    observatory.ShowConsole();
    observatory::TarvWindow &console = observatory.window();
    ASSERT_TRUE(test::waitFor([&] { return console.isVisible(); }));
    QLabel *image = console.windowAloneImage();
    QFrame *shape = console.windowAloneShape();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->objectName(), QStringLiteral("imgWindowAlone"));
    EXPECT_EQ(shape->objectName(), QStringLiteral("shpWindowAlone"));
    ASSERT_TRUE(image->isVisible());
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(shapeColour(shape), QColor(128, 255, 128));

    QTest::mouseClick(image, Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return !w->isVisible(); }));
    EXPECT_TRUE(console.isVisible()) << "the console stays";
    EXPECT_EQ(shapeColour(shape), QColor(255, 128, 128));
    console.grab().save(QStringLiteral("/tmp/qor-tarv-window-alone.png"));

    QTest::mouseClick(image, Qt::LeftButton);
    EXPECT_TRUE(test::waitFor([&] { return w->isVisible(); }));
    EXPECT_EQ(shapeColour(shape), QColor(128, 255, 128));

    // Another button does nothing.
    QTest::mouseClick(image, Qt::RightButton);
    QTest::qWait(100);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ConsoleWindowAlone, StartedAloneTheConsoleHasNoSwitch)
{
    // As the start argument "/tarv" leaves it when the console is made.
    const std::int16_t mode = app->state().StartMode;
    app->state().StartMode = 2;
    observatory::TarvWindow &console = app->services()->observatory().window();
    app->state().StartMode = mode;
    console.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&console));
    EXPECT_FALSE(console.windowAloneShape()->isVisible());
    EXPECT_FALSE(console.windowAloneImage()->isVisible());
    console.hide();
}
