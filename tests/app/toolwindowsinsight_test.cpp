// The tool windows a user has open stay in sight, offscreen on 1600 × 1000 and 1280 × 800
// (QOR_TEST_SCREEN; CTest runs both), driven with the real keys: every window the main window's
// keys open, over the planner, the image manager and the planets' window standing at that
// window's place, near it and away from it; and the picture window brought forward from the
// image manager's "Editer..." and by F11 typed in the planner, open already or not, from the
// list of the user's images by "Afficher" and from the atlas browser by its image button, shown
// again from there; and a window opened from a tool window with a third window standing where
// it would go.
#include "toolwindowsinsight.h"
#include "support/screenconfig.h"

#include "atlas/windows/atlasbrowser.h"
#include "userfiles/wiring/userfilesservice.h"
#include "voz/voz.h"

#include <QTableWidget>
#include <QTemporaryDir>

#include <QImage>
#include <algorithm>
#include <climits>
#include <iostream>

using namespace qor;
using namespace qor::test;

namespace {

const bool kScreen = ChooseTestScreen();

const Frames kOffscreen{
    [](QWidget *w) { return w->frameGeometry(); },
    [](QWidget *w) { return w->geometry().topLeft(); },
    [](QWidget *w, QPoint p) {
        w->move(p);
        QCoreApplication::processEvents();
    },
};

class ToolWindowsInSight : public RunningProgram {
public:
    void SetUp() override
    {
        ASSERT_TRUE(kScreen);
        RunningProgram::SetUp();
    }
    QSize mainWindowSize() const override { return {}; }
    ModalCloser closer;
};

class EveryWindowOfTheMainWindow : public ToolWindowsInSight, public ::testing::WithParamInterface<int> {};

TEST_P(EveryWindowOfTheMainWindow, LeavesTheToolWindowInSight)
{
    const KeyEntry &tool = ToolWindowKeys()[std::size_t(GetParam())];
    // (About 80 s a tool window: sampled on a CI machine of two cores, see SampledOnCi().)
    const std::vector<Outcome> outcomes = CheckEveryWindowOver(*this, kOffscreen, tool, MainWindowKeys(), SampledOnCi());
    EXPECT_FALSE(outcomes.empty());
    for (const Outcome &o : outcomes)
        if (!o.room)
            std::cout << "[no room for both] " << o.what << ": " << o.hidden.controls.size() << " controls hidden"
                      << (o.hidden.controls.isEmpty() ? "" : " (") << o.hidden.controls.join(QStringLiteral(", ")).toStdString()
                      << (o.hidden.controls.isEmpty() ? "" : ")") << "\n";
}

INSTANTIATE_TEST_SUITE_P(ToolWindows, EveryWindowOfTheMainWindow, ::testing::Range(0, int(ToolWindowKeys().size())),
                         [](const ::testing::TestParamInfo<int> &i) { return std::string(ToolWindowKeys()[std::size_t(i.param)].name); });

// The planner, the image manager and the planets' window opened one after the other, in every
// order, each by its key typed in the main window or in a tool window opened before: every
// window's controls in sight wherever a place leaves them so, the windows with nothing in their
// way where they stand.
TEST_F(ToolWindowsInSight, TheThreeToolWindowsOpenedFromEachOtherLeaveEachOtherInSight)
{
    // (Two minutes; on a CI machine of two cores, the ways in with a window typed in a tool window
    // first: the third window in the way, and the second typed in the first.)
    const bool sampled = SampledOnCi();
    CheckEveryThreeWindows(*this, kOffscreen, [sampled](std::size_t, std::size_t way) { return !sampled || way == 1 || way == 3; });
}

// The image manager's "Editer..." brings the picture window forward with the image: open
// already (where the user left it, over the manager) or not.
TEST_F(ToolWindowsInSight, ThePictureWindowFromTheManagersEditLeavesItsButtonsInSight)
{
    CheckPictureFromTheManagersEdit(*this, kOffscreen);
}

// F11 typed in the planner: the picture window, open already over the planner or not.
TEST_F(ToolWindowsInSight, ThePictureWindowByF11InThePlannerLeavesItsButtonsInSight)
{
    CheckPictureByF11InThePlanner(*this, kOffscreen);
}

// A window's frame moved by the user over `over` (both on the screen), and `widget` then
// clicked in (the user turns back to the window under it).
void ClickIn(QWidget *widget, QPoint at)
{
    activate(widget->window());
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
}

// The user's pictures: one of an object in the images folder, large enough that the picture
// window showing it covers most of the list's window; and the atlas of M 42 in a folder of its
// own (the atlas index comes with the data folder).
class PicturesInSight : public ToolWindowsInSight {
protected:
    QTemporaryDir images, atlasRoot;
    QString extraSettings() const override
    {
        return QStringLiteral("User_images_path=%1\r\nBT_images_path=%2\r\nBt_format=1\r\n")
            .arg(images.path(), atlasRoot.path());
    }
    void SetUp() override
    {
        QImage picture(900, 640, QImage::Format_RGB32);
        picture.fill(qRgb(200, 120, 40));
        ASSERT_TRUE(picture.save(images.filePath(QStringLiteral("M31_1.bmp"))));
        QDir().mkpath(atlasRoot.filePath(QStringLiteral("05H")));
        voz::PixelImageInfo info;
        info.FileName = QFile::encodeName(atlasRoot.filePath(QStringLiteral("05H/M42_1.PIC"))).toStdString();
        info.Width = 900;
        info.Height = 640;
        info.LowThreshold = 0;
        info.HighThreshold = 20000;
        std::vector<std::int16_t> pixels(std::size_t(info.Width) * std::size_t(info.Height));
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = std::int16_t((i % 900) * 20);
        ASSERT_EQ(voz::WriteCps(info, pixels.data(), 2, voz::Durability::Scratch), 0);
        ToolWindowsInSight::SetUp();
    }
};

// "Afficher" in the list of the user's images shows the picture window, the first time and
// again once the user has moved it over the list and clicked the list's row.
TEST_F(PicturesInSight, ThePictureWindowFromTheUsersImagesLeavesTheListInSight)
{
    app->services()->userFiles().files().ScanUserImageFolders();
    action(QStringLiteral("ImaObsMenuItem"))->trigger();
    QWidget *list = waitForWindow("fmUserImaObs");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    auto *grid = list->findChild<QTableWidget *>(QStringLiteral("fgImaObs"));
    auto *display = list->findChild<QPushButton *>(QStringLiteral("cmdDisplay"));
    ASSERT_TRUE(grid && display);
    ASSERT_GT(grid->rowCount(), 0) << "the user's picture is listed";
    for (const bool openAlready : {false, true}) {
        SCOPED_TRACE(openAlready ? "the picture window open already over the list" : "the picture window not open yet");
        if (openAlready) {
            QWidget *picture = waitForWindow("fmPicture");
            ASSERT_NE(picture, nullptr);
            MoveOver(kOffscreen, picture, list->frameGeometry());
        }
        ClickIn(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
        QTest::mouseClick(display, Qt::LeftButton);
        ExpectInSight(kOffscreen, list, waitForWindow("fmPicture"), "Afficher");
    }
}

// The atlas browser's image button shows the atlas picture, the first time and again once the
// user has moved it over the browser and clicked the browser's list.
TEST_F(PicturesInSight, TheAtlasPictureFromTheBrowserLeavesTheBrowserInSight)
{
    if (!QFileInfo::exists(data + QStringLiteral("/vur.bti")))
        GTEST_SKIP() << "no atlas index in the data folder";
    activate(w);
    QTest::keyClick(w, Qt::Key_F9);
    auto *browser = qobject_cast<atlas::AtlasBrowser *>(waitForWindow("fmBrowseBT"));
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(browser));
    const auto messier = browser->catalogues()->findItems(QStringLiteral("Messier"), Qt::MatchExactly);
    ASSERT_EQ(messier.size(), 1);
    ClickIn(browser->catalogues()->viewport(), browser->catalogues()->visualItemRect(messier[0]).center());
    const auto m42 = browser->objects()->findItems(QStringLiteral("42"), Qt::MatchExactly);
    ASSERT_EQ(m42.size(), 1);
    for (const bool openAlready : {false, true}) {
        SCOPED_TRACE(openAlready ? "the atlas picture open already over the browser" : "the atlas picture not open yet");
        if (openAlready) {
            QWidget *picture = waitForWindow("fmBTpicture");
            ASSERT_NE(picture, nullptr);
            MoveOver(kOffscreen, picture, browser->frameGeometry());
        }
        browser->objects()->scrollToItem(m42[0]);
        ClickIn(browser->objects()->viewport(), browser->objects()->visualItemRect(m42[0]).center());
        QTest::mouseClick(browser->imageButton(), Qt::LeftButton);
        ExpectInSight(kOffscreen, browser, waitForWindow("fmBTpicture"), "the atlas browser's image button");
    }
}

// A window opened from a tool window (F8 typed in the image manager) with a third window, the
// planets' window, moved by the user to where that window goes without it: the new window
// leaves both in sight where the screen holds the three, and otherwise their push buttons and
// title bars as far as any place does.
TEST_F(ToolWindowsInSight, AWindowOpenedFromAToolWindowLeavesAThirdWindowInSight)
{
    CheckAThirdWindowWhereAWindowOfAToolWindowGoes(*this, kOffscreen);
}

} // namespace
