// What the program sizes in twips follows the screen it starts on, from the start: the twips a
// pixel are 1,440 over the screen's logical dots per inch (15 at 96, 12 at 120, the run of
// QOR_TEST_DPI=120). The side panel is its 2,700 twips wide; a double-click in the chart's top
// left 32 by 32 pixels asks for the field's rotation, one beyond it does not; the atlas
// picture window opens at the place in twips its settings keep.
#include "atlaspicture.h"
#include "support/runningprogram.h"
#include "support/screenconfig.h"

#include "chart/windows/sidepanel.h"
#include "core/windowplacement.h"

#include <QInputDialog>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace {

using namespace qor;
using test::waitFor;

const bool kScreen = test::ChooseTestScreen();

// Twips a pixel of the screen, as the screen reports its logical dots per inch.
double screenTwips()
{
    return 1440.0 / QGuiApplication::primaryScreen()->logicalDotsPerInchX();
}

class ScreenTwips : public test::RunningProgram {
protected:
    QTemporaryDir atlasRoot;
    QString extraSettings() const override
    {
        // The atlas picture window's place: 2,400 and 1,800 twips from the screen's corner.
        return QStringLiteral("BT_images_path=%1\r\nBt_format=1\r\nBt_picture_left=2400\r\nBt_picture_top=1800\r\n")
            .arg(atlasRoot.path());
    }
    void SetUp() override
    {
        ASSERT_TRUE(kScreen);
        ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), double(test::TestScreenDpi()))
            << "the screen's dots per inch";
        ASSERT_TRUE(test::WriteM42Picture(atlasRoot.path()));
        RunningProgram::SetUp();
    }
    QSize mainWindowSize() const override { return {1200, 800}; }
};

TEST_F(ScreenTwips, TheSidePanelIsItsWidthInTwips)
{
    chart::SidePanel *panel = app->services()->sidePanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible()) << "the default integrates the tools into the panel";
    EXPECT_EQ(panel->width(), int(2700.0 / screenTwips())) << screenTwips() << " twips a pixel";
}

// The chart's top-left corner by its pixels: whether a double-click there asks for the rotation.
TEST_F(ScreenTwips, TheRotationCornerIsThirtyTwoPixels)
{
    const struct {
        int x, y;
        bool asks;
    } points[] = {{4, 4, true}, {20, 28, true}, {31, 31, true}, {31, 33, false}, {33, 20, false},
                  {36, 36, false}, {39, 10, false}, {10, 39, false}};
    const QString title = app->texts().text(941);
    for (const auto &p : points) {
        drawn();
        test::ModalCloser closer;
        bool asked = false;
        closer.beforeClose = [&](QWidget *m) {
            if (qobject_cast<QInputDialog *>(m) && m->windowTitle() == title)
                asked = true;
        };
        QTest::mouseClick(&picture(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        QTest::mouseDClick(&picture(), Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, p.asks) << "double-click at pixel " << p.x << "," << p.y << " (" << screenTwips()
                                 << " twips a pixel)";
    }
}

TEST_F(ScreenTwips, TheAtlasPictureOpensAtItsPlaceInTwips)
{
    if (!QFileInfo::exists(data + QStringLiteral("/vur.bti")))
        GTEST_SKIP() << "no atlas index in the data folder";
    atlas::AtlasPictureWindow *p = test::ShowM42Picture(mouse().interaction().targets);
    ASSERT_NE(p, nullptr) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
    ASSERT_TRUE(waitFor([&] { return p->isVisible(); }));
    const QPoint at = core::FramePlace(*p);
    EXPECT_EQ(at, QPoint(int(std::lround(2400 / screenTwips())), int(std::lround(1800 / screenTwips()))))
        << "the window at " << at.x() << "," << at.y() << " (" << screenTwips() << " twips a pixel)";
}

} // namespace
