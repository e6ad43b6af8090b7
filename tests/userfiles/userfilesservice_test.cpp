// The user's files as the running program wires them, made from the service's interfaces
// alone: the chart's tags find an object's picture in the user's folder, the chart's "Image"
// entry opens its files in the picture window with Previous and Next over them, and an
// object without files says so.
#include <gtest/gtest.h>

#include "support/recordingpictures.h"
#include "support/servicefixture.h"
#include "userfiles/windows/userfileswindow.h"
#include "userfiles/wiring/userfilesservice.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace qor;

namespace {

class UserFilesServiceTest : public ::testing::Test, public test::ServiceFixture {
protected:
    void SetUp() override
    {
        for (auto [name, width] : {std::pair{"Mars_1.bmp", 64}, std::pair{"Mars_2.bmp", 32}}) {
            QImage picture(width, 16, QImage::Format_RGB32);
            picture.fill(QColor(200, 120, 40));
            ASSERT_TRUE(picture.save(QDir(images.path()).filePath(QString::fromLatin1(name))));
        }
        params.set(core::StrKey::User_images_path, images.path());
    }

    QTemporaryDir images;
    test::RecordingPictures pictures{messages, params, workFolder};
    // The hooks the service answers, as the main window, the chart drawing and the chart's
    // context menu hold them.
    std::function<void()> menuEntry, scan;
    std::function<bool(const QString &, int)> findImage;
    std::function<void(int, int)> listFiles;
};

} // namespace

TEST_F(UserFilesServiceTest, TagsFindThePictureAndTheImageEntryOpensTheChosenFile)
{
    int earlier = 0;
    menuEntry = [&] { ++earlier; };
    userfiles::UserFilesService service(context, {.pictures = pictures, .quickSearch = {}});
    service.wire({menuEntry, scan, findImage, listFiles, {}});
    menuEntry();
    EXPECT_EQ(earlier, 1) << "an entry set before the wiring is kept";
    ASSERT_TRUE(scan && findImage && listFiles);

    scan();
    EXPECT_TRUE(findImage(QStringLiteral("Mars"), 1));
    EXPECT_FALSE(findImage(QStringLiteral("Jupiter"), 1));
    EXPECT_TRUE(findImage(QStringLiteral("Mars"), 1)) << "the last name found is the chart menu's";
    listFiles(1, 2);
    EXPECT_EQ(pictures.shown, 1);
    EXPECT_EQ(pictures.refreshed, 1);
    EXPECT_EQ(pictures.model().image().Width, 32) << "the second file by number";
    const images::UserFileList &list = pictures.model().userFiles;
    EXPECT_EQ(list.objectName, QStringLiteral("Mars"));
    EXPECT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.index, 2);
    EXPECT_TRUE(sink.boxes().empty());
}

TEST_F(UserFilesServiceTest, AnObjectWithoutThatFileSaysSo)
{
    userfiles::UserFilesService service(context, {.pictures = pictures, .quickSearch = {}});
    service.wire({menuEntry, scan, findImage, listFiles, {}});
    scan();
    ASSERT_TRUE(findImage(QStringLiteral("Mars"), 1));
    listFiles(1, 3);
    EXPECT_EQ(pictures.shown, 0);
    ASSERT_EQ(sink.boxes().size(), 1u);
    EXPECT_TRUE(sink.boxes()[0].text.contains(texts.text(5859)));
}

// The Images menu's window floats above the main window; its "go to" is the Find window's
// quick search.
TEST_F(UserFilesServiceTest, MenuEntryShowsTheWindowAboveTheMainWindow)
{
    QString searched;
    userfiles::UserFilesService service(
        context, {.pictures = pictures, .quickSearch = [&](const QString &text) { searched = text; }});
    service.wire({menuEntry, scan, findImage, listFiles, {}});
    ASSERT_TRUE(menuEntry);
    menuEntry();
    ASSERT_NE(service.window(), nullptr);
    EXPECT_TRUE(service.window()->isVisible());
    EXPECT_EQ(service.window()->parentWidget(), windows.mainWindow());
    QTableWidget *grid = service.window()->grid();
    ASSERT_EQ(grid->rowCount(), 2);
    grid->setCurrentCell(0, 0);
    QTest::mouseClick(service.window()->button(QStringLiteral("cmdGoto")), Qt::LeftButton);
    EXPECT_EQ(searched, QStringLiteral("Mars"));
}
