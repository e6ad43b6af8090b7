// The user's images and observation notes of a chart object are filed under one name, which the
// chart's context menu and the information window both look for: for a star of the Hipparcos
// catalogue it is "Hipparcos " followed by the star's designation. With such files in the two
// folders, both ways in enable their entries and open the object's files in the picture window.
#include "support/runningprogram.h"

#include "app/services.h"
#include "chart/interaction/picking.h"
#include "images/picturemodel.h"
#include "images/windows/picturewindow.h"
#include "images/wiring/pictureservice.h"
#include "info/windows/infowindow.h"
#include "info/wiring/objectinformation.h"
#include "userfiles/wiring/userfilesservice.h"

#include <QPushButton>
#include <QTest>

using namespace qor;
using qor::test::ModalCloser;
using qor::test::RunningProgram;

namespace {

class UserFileNames : public RunningProgram {
protected:
    QTemporaryDir images, observations;
    QString extraSettings() const override
    {
        // The Hipparcos catalogue for the stars of the chart.
        return QStringLiteral("Star_database=17\r\nUser_images_path=%1\r\nUser_obs_path=%2\r\n")
            .arg(images.path(), observations.path());
    }
    static QImage picture(int width, int height)
    {
        QImage p(width, height, QImage::Format_RGB32);
        p.fill(QColor(40, 120, 200));
        return p;
    }
};

} // namespace

TEST_F(UserFileNames, TheContextMenuAndTheInformationFindTheFilesOfAHipparcosStar)
{
    ModalCloser closer;
    app->params().set(core::IntKey::Map_field, 1);
    drawn();
    const vur::ChartObject *found = brightest(false);
    ASSERT_NE(found, nullptr);
    const vur::ChartObject star = *found;
    ASSERT_EQ(star.Catalogue, 17) << "a star of the Hipparcos catalogue";
    const QString filed = QStringLiteral("Hipparcos ") + chart::DesignationText(star);
    ASSERT_TRUE(picture(64, 48).save(images.filePath(filed + QStringLiteral("_1.bmp"))));
    ASSERT_TRUE(picture(80, 60).save(observations.filePath(filed + QStringLiteral("_1.bmp"))));
    drawn(); // each drawing scans the two folders

    images::PictureService &pictures = app->services()->picture();
    const struct {
        const char *entry;
        int width;
    } rows[] = {{"PopupImageMenuItem", 64}, {"PopupObservationMenuItem", 80}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.entry);
        pictures.window().hide();
        openContextMenu(closer);
        QAction *entry = action(QString::fromLatin1(row.entry));
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(entry->isEnabled()) << "the star has a file of that kind, filed as " << filed.toStdString();
        if (!entry->isEnabled())
            continue;
        entry->trigger();
        EXPECT_TRUE(pictures.window().isVisible());
        EXPECT_EQ(pictures.model().image().Width, row.width);
        EXPECT_EQ(pictures.model().userFiles.objectName, filed);
    }

    // The information window of the same star looks for the same name.
    app->services()->objectInformation().ShowObjectInformation(star);
    info::InfoWindow &window = app->services()->objectInformation().infoWindow();
    for (const char *button : {"cmdInfoImage", "cmdInfoObs"}) {
        auto *b = window.findChild<QPushButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->isEnabled()) << button;
    }
}
