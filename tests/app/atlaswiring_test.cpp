// The image atlas in the running program: the Images menu's browser finds M 42 in the data
// folder's index and shows its picture from an atlas folder written here; the chart's image
// action on an atlas object shows the same picture; on another object it shows the user's
// picture of it.
#include "atlaspicture.h"
#include "support/runningprogram.h"

#include "atlas/windows/atlasbrowser.h"
#include "atlas/windows/atlaspicturewindow.h"
#include "info/wiring/objectinformation.h"
#include "images/wiring/pictureservice.h"
#include "app/services.h"
#include "userfiles/wiring/userfilesservice.h"
#include "images/windows/picturewindow.h"
#include "chart/interaction/chartinteraction.h"
#include "info/windows/infowindow.h"
#include "voz/voz.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace qor;
using qor::test::RunningProgram;

namespace {

class AtlasWiring : public RunningProgram {
protected:
    QTemporaryDir atlasRoot;
    QString extraSettings() const override
    {
        return QStringLiteral("BT_images_path=%1\r\nBt_format=1\r\nBT_hot_spots_display=1\r\n").arg(atlasRoot.path());
    }
    void SetUp() override
    {
        ASSERT_TRUE(test::WriteM42Picture(atlasRoot.path()));
        QFile inf(atlasRoot.filePath(QStringLiteral("05H/M42_1.INF")));
        ASSERT_TRUE(inf.open(QIODevice::WriteOnly));
        inf.write("{M 42\r\nOrion}\r\n#90 100 120 130 M 43\r\n");
        inf.close();
        RunningProgram::SetUp();
    }
    template <class T> T *topLevel(const char *name) const
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String(name))
                return qobject_cast<T *>(t);
        return nullptr;
    }
};

} // namespace

TEST_F(AtlasWiring, BrowserShowsThePictureOfM42)
{
    if (!QFileInfo::exists(data + QStringLiteral("/vur.bti")))
        GTEST_SKIP() << "no atlas index in the data folder";
    action(QStringLiteral("BrowseBTMenuItem"))->trigger();
    auto *b = topLevel<atlas::AtlasBrowser>("fmBrowseBT");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible());
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Images du DE-Zuziv"));
    b->catalogues()->setCurrentItem(b->catalogues()->findItems(QStringLiteral("Messier"), Qt::MatchExactly).value(0));
    const auto m42 = b->objects()->findItems(QStringLiteral("42"), Qt::MatchExactly);
    ASSERT_EQ(m42.size(), 1);
    b->objects()->setCurrentItem(m42[0]);
    QTest::mouseClick(b->imageButton(), Qt::LeftButton);
    auto *p = topLevel<atlas::AtlasPictureWindow>("fmBTpicture");
    ASSERT_NE(p, nullptr) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Image du DE-Zuziv - M42 [M42_1.PIC]"));
    EXPECT_EQ(p->picture()->picture().size(), QSize(200, 150));
    EXPECT_EQ(p->picture()->rendered().pixelColor(90, 150 - 115), QColor(255, 255, 0)) << "the hot spot of M 43";
    EXPECT_TRUE(sink.boxes().empty());
    const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        p->grab().save(dir + QStringLiteral("/atlas-running.png"));
    p->hide();

    // The chart's image entry on the atlas object at M 42's place.
    vur::ChartObject o;
    o.Catalogue = 5;
    o.RightAscension = 83.8221 * M_PI / 180;
    o.Declination = -5.3911 * M_PI / 180;
    ASSERT_TRUE(mouse().interaction().targets.showObjectImage);
    mouse().interaction().targets.showObjectImage(o);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(sink.boxes().empty());
    p->hide();

    // The information window's image button on the same object.
    app->services()->objectInformation().ShowObjectInformation(o);
    const info::ObjectInfo &i = app->services()->objectInformation().current();
    EXPECT_EQ(i.ObjectImageSource, 1);
    EXPECT_EQ(i.AtlasImageName, QStringLiteral("M42_1"));
    auto *image = app->services()->objectInformation().infoWindow().findChild<QPushButton *>(QStringLiteral("cmdInfoImage"));
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isEnabled());
    QTest::mouseClick(image, Qt::LeftButton);
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(sink.boxes().empty()) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
}

namespace {

// The atlas tier of the data build, found through an empty BT_images_path.
class InstalledAtlas : public RunningProgram {
protected:
    QString extraSettings() const override { return QStringLiteral("Bt_format=1\r\nBT_hot_spots_display=1\r\n"); }
};

} // namespace

TEST_F(InstalledAtlas, M42FromTheDataFoldersAtlas)
{
    if (!QFileInfo::exists(data + QStringLiteral("/atlas/05H/M42_1.PIC")))
        GTEST_SKIP() << "the atlas tier (QOR_DATA_ATLAS=1) is not installed";
    atlas::AtlasPictureWindow *p = test::ShowM42Picture(mouse().interaction().targets);
    ASSERT_NE(p, nullptr) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
    EXPECT_TRUE(p->isVisible());
    EXPECT_TRUE(sink.boxes().empty()) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
    EXPECT_TRUE(p->windowTitle().endsWith(QStringLiteral("[M42_1.PIC]")));
    EXPECT_GT(p->picture()->picture().width(), 100);
    const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        p->grab().save(dir + QStringLiteral("/atlas-m42.png"));
}

namespace {

// An object with a picture in the user's images folder and no atlas entry.
class UserImageWiring : public RunningProgram {
protected:
    QTemporaryDir images;
    QString extraSettings() const override
    {
        return QStringLiteral("User_images_path=%1\r\n").arg(images.path());
    }
    void SetUp() override
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(QColor(200, 120, 40));
        ASSERT_TRUE(picture.save(images.filePath(QStringLiteral("Mars_1.bmp"))));
        RunningProgram::SetUp();
    }
};

} // namespace

TEST_F(UserImageWiring, ImageEntriesOpenTheUsersPictureOfAnObjectWithoutAtlasEntry)
{
    userfiles::UserFilesService &files = app->services()->userFiles();
    files.files().ScanUserImageFolders();
    ASSERT_TRUE(files.files().FindUserImage(QStringLiteral("Mars"), 1));

    // The chart's "Image..." entry on an object of another catalogue than the atlas.
    vur::ChartObject o;
    o.Catalogue = 7;
    ASSERT_TRUE(mouse().interaction().targets.showObjectImage);
    mouse().interaction().targets.showObjectImage(o);
    images::PictureWindow &w = app->services()->picture().window();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(app->services()->picture().model().image().Width, 64);
    EXPECT_EQ(app->services()->picture().model().userFiles.objectName, QStringLiteral("Mars"));
    EXPECT_TRUE(sink.boxes().empty()) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
}

namespace {

// An object with one picture in the user's images folder and one, of another size, in the
// observations folder: each button of the information window opens its own kind.
class UserFilesFromInformation : public RunningProgram {
protected:
    QTemporaryDir images, observations;
    QString extraSettings() const override
    {
        return QStringLiteral("User_images_path=%1\r\nUser_obs_path=%2\r\n").arg(images.path(), observations.path());
    }
    void SetUp() override
    {
        ASSERT_TRUE(picture(64, 48).save(images.filePath(QStringLiteral("M31_1.bmp"))));
        ASSERT_TRUE(picture(80, 60).save(observations.filePath(QStringLiteral("M31_1.bmp"))));
        RunningProgram::SetUp();
    }
    static QImage picture(int width, int height)
    {
        QImage p(width, height, QImage::Format_RGB32);
        p.fill(QColor(200, 120, 40));
        return p;
    }
};

} // namespace

TEST_F(UserFilesFromInformation, ImageAndObservationButtonsOpenTheObjectsFilesOfTheirKind)
{
    userfiles::UserFilesService &files = app->services()->userFiles();
    files.files().ScanUserImageFolders();
    vur::ChartObject m31;
    m31.Catalogue = 6;
    std::strncpy(m31.Designation, "M31", sizeof m31.Designation - 1);
    m31.RightAscension = 10.6847 * M_PI / 180;
    m31.Declination = 41.2690 * M_PI / 180;

    const struct {
        const char *button;
        int width;
        QString folder;
    } rows[] = {
        {"cmdInfoImage", 64, images.path()},
        {"cmdInfoObs", 80, observations.path()},
    };
    images::PictureService &pictures = app->services()->picture();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.button);
        pictures.window().hide();
        app->services()->objectInformation().ShowObjectInformation(m31);
        sink.clear();
        auto *button =
            app->services()->objectInformation().infoWindow().findChild<QPushButton *>(QString::fromLatin1(row.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << "the object has a file of that kind";
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(pictures.window().isVisible());
        EXPECT_EQ(pictures.model().image().Width, row.width);
        const images::UserFileList &shown = pictures.model().userFiles;
        EXPECT_EQ(shown.objectName, QStringLiteral("M31"));
        ASSERT_TRUE(shown.active());
        EXPECT_EQ(QFileInfo(shown.entries[std::size_t(shown.index - 1)].path).absolutePath().toStdString(),
                  QDir(row.folder).absolutePath().toStdString());
        EXPECT_TRUE(sink.boxes().empty()) << (sink.boxes().empty() ? "" : sink.boxes().back().text.toStdString());
        if (const QString dir = qEnvironmentVariable("QOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
            app->services()->objectInformation().infoWindow().grab().save(dir + QStringLiteral("/information-%1.png").arg(QLatin1String(row.button)));
            pictures.window().grab().save(dir + QStringLiteral("/picture-%1.png").arg(QLatin1String(row.button)));
        }
    }
}
