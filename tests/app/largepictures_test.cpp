// Pictures of the sizes cameras make, in the running program offscreen, through every way a user
// opens one: Picture window › Ouvrir (its file dialog answered), the program's start argument,
// the image analysis's Charger, Analyser and Voir l'image, and the other readers (the chart's
// background laid from the picture window, a sky-survey field, the user's image of a star, the
// logbook's picture, the atlas's GIF edition). Each shows the picture whole, its blocks'
// colours where they were written, in the picture and on the screen; a picture whose header
// declares more than the bound gives the box with its size, one shorter than its header needs
// the box with the file and the reason, and the picture shown stays.
// The pictures are written at test time into temporary folders (support/largepictures.h).
#include "focusseries.h"
#include "starcamera.h"
#include "support/childsteps.h"
#include "support/cutpictures.h"
#include "support/largepictures.h"
#include "support/runningprogram.h"
#include "support/surveyarchive.h"

#include "astrometry/windows/imageanalysiswindow.h"
#include "atlas/windows/atlasbrowser.h"
#include "atlas/windows/atlaspicturewindow.h"
#include "backimages/backgroundtable.h"
#include "backimages/wiring/backimagesservice.h"
#include "chart/interaction/picking.h"
#include "images/picturemodel.h"
#include "images/windows/cameratab.h"
#include "images/windows/picturewindow.h"
#include "images/wiring/pictureservice.h"
#include "logbook/windows/logbookwindow.h"
#include "logbook/wiring/logbookservice.h"
#include "observing/windows/focuswindow.h"
#include "surveys/windows/surveywindow.h"
#include "surveys/wiring/surveyservice.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

using namespace qor;
using namespace qor::test::pictures;
using core::IntKey;
using core::StrKey;

// The picture window shows the block picture of w x h: its picture holds every block's colour,
// and so does its view on the screen (the picture fitted to the window, smoothly reduced).
void expectPictureWindowShows(images::PictureWindow &pw, int w, int h, int tolerance)
{
    ASSERT_TRUE(pw.isVisible());
    const QImage &picture = pw.view()->picture();
    ASSERT_EQ(picture.size(), QSize(w, h));
    EXPECT_EQ(blocksSeen(picture, QRectF(0, 0, w, h), w, h, tolerance), kBlocks * kBlocks);
    images::PictureView *v = pw.view();
    const QImage screen = v->viewport()->grab().toImage();
    const double z = v->zoom();
    const double zw = w * z, zh = h * z;
    const double ox = zw < v->viewport()->width() ? (v->viewport()->width() - std::lround(zw)) / 2 : 0;
    const double oy = zh < v->viewport()->height() ? (v->viewport()->height() - std::lround(zh)) / 2 : 0;
    const QRectF area(ox - v->horizontalScrollBar()->value(), oy - v->verticalScrollBar()->value(), zw, zh);
    // Reduced smoothly, each block's centre keeps its colour; a block cut by the window's edge
    // is not looked at.
    int inside = 0;
    for (int j = 0; j < kBlocks; ++j)
        for (int i = 0; i < kBlocks; ++i)
            inside += screen.rect().contains(QPoint(int(area.left() + (i + 0.5) * area.width() / kBlocks),
                                                    int(area.top() + (j + 0.5) * area.height() / kBlocks)));
    ASSERT_GT(inside, kBlocks) << "the picture is on the screen";
    EXPECT_EQ(blocksSeen(screen, area, w, h, tolerance + 6), inside) << "zoom " << z;
}

class LargePictures : public test::RunningProgram {
protected:
    QTemporaryDir pictures, userImages, observations, atlasRoot;
    QString extraSettings() const override
    {
        // The Hipparcos catalogue for the stars of the chart (the user's image of one), the
        // atlas's GIF edition in a folder of the test.
        return QStringLiteral("Star_database=17\r\nUser_images_path=%1\r\nUser_obs_path=%2\r\nBT_images_path=%3\r\n"
                              "Bt_format=0\r\n")
            .arg(userImages.path(), observations.path(), atlasRoot.path());
    }
    QString pictureFile(const char *name) const { return pictures.filePath(QString::fromLatin1(name)); }
    QString boxes() const
    {
        QStringList all;
        for (const auto &b : sink.boxes())
            all << b.text.simplified();
        return all.join(QStringLiteral(" | "));
    }
    images::PictureWindow &pictureWindow()
    {
        app->services()->picture().ShowImageProcessing();
        return app->services()->picture().window();
    }
    images::PictureModel &model() { return app->services()->picture().model(); }
    // Picture window › Ouvrir, its file dialog answered with `path`.
    void ouvrir(const QString &path)
    {
        images::PictureWindow &pw = pictureWindow();
        pw.fileDialog = [path](const images::FileDialogRequest &r) {
            return r.save ? images::FileDialogAnswer{} : images::FileDialogAnswer{true, path, 1};
        };
        QTest::mouseClick(pw.button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    template <class T> T *topLevel(const char *name) const
    {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String(name))
                return qobject_cast<T *>(t);
        return nullptr;
    }
};

// Picture window › Ouvrir: every kind at the sizes of today's cameras is shown, whole, on the
// screen; a header beyond the bound gives the box with its size and the shown picture stays.
TEST_F(LargePictures, OuvrirShowsEveryCameraSizeAndRefusesAPictureBeyondTheBound)
{
    struct Row {
        const char *name;
        int w, h;
        int tolerance;
    } rows[] = {
        {"7200x4800.jpg", 7200, 4800, 4}, {"12000x9000.jpg", 12000, 9000, 4}, {"7200x4800.bmp", 7200, 4800, 0},
        {"7200x4800.gif", 7200, 4800, 0}, {"6000x4000.jpg", 6000, 4000, 4},
    };
    images::PictureWindow &pw = pictureWindow();
    pw.resize(1000, 760);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pw));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        sink.clear();
        const QString path = pictureFile(r.name);
        ASSERT_TRUE(writeBlockPicture(path, r.w, r.h));
        ouvrir(path);
        std::printf("Ouvrir %s: %s\n", r.name, sink.boxes().empty() ? "shown" : qPrintable(boxes()));
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        EXPECT_EQ(pw.windowTitle().contains(QString::fromLatin1(r.name)), true) << pw.windowTitle().toStdString();
        expectPictureWindowShows(pw, r.w, r.h, r.tolerance);
        QFile::remove(path);
    }

    // A FITS of the same size: its 16-bit values, row 0 at the bottom, and its rendering.
    const QString fits = pictureFile("7200x4800.fits");
    ASSERT_TRUE(writeBlockFits(fits, 7200, 4800));
    sink.clear();
    ouvrir(fits);
    EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
    ASSERT_EQ(pw.view()->picture().size(), QSize(7200, 4800));
    for (auto [i, j] : {std::pair{0, 0}, {15, 15}, {7, 9}})
        EXPECT_EQ(model().image().at(blockCentre(i, 7200), 4799 - blockCentre(j, 4800)), blockValue(i, j) / 2);

    // A picture beyond the bound, of each kind the window reads through its own decoder.
    const QImage shown = pw.view()->picture();
    struct Huge {
        const char *name;
        QByteArray bytes;
        qint64 w, h;
    } huge[] = {{"huge.jpg", jpegHeader(60000, 60000), 60000, 60000},
                {"huge.bmp", bmpHeader(100000, 100000), 100000, 100000},
                {"huge.gif", gifHeader(65000, 65000), 65000, 65000},
                {"huge.fits", fitsHeader(100000, 100000), 100000, 100000}};
    for (const Huge &r : huge) {
        SCOPED_TRACE(r.name);
        sink.clear();
        const QString path = pictureFile(r.name);
        test::writeFile(path, r.bytes);
        ouvrir(path);
        std::printf("Ouvrir %s: %s\n", r.name, qPrintable(boxes()));
        ASSERT_EQ(sink.boxes().size(), 1u) << boxes().toStdString();
        EXPECT_TRUE(saysTooLarge(app->texts(), sink.boxes().front().text, r.w, r.h));
        EXPECT_EQ(pw.view()->picture(), shown);
        EXPECT_TRUE(pw.windowTitle().contains(QStringLiteral("7200x4800.fits")));
    }
}

// The image analysis: Charger lists a 34.6-megapixel star field and a header beyond the bound;
// Analyser measures the field's stars (a Gaussian of sigma 1.5 pixels has a FWHM of
// 2 sqrt(2 ln 2) x 1.5 = 3.53 pixels) and says the other is too large, with its size; Voir
// l'image shows the field in the picture window.
TEST_F(LargePictures, TheImageAnalysisMeasuresAndShowsALargeFieldAndRefusesAPictureBeyondTheBound)
{
    const QString field = pictureFile("field.fits");
    const QString huge = pictureFile("huge.fits");
    ASSERT_TRUE(writeStarFieldFits(field, 7200, 4800, 1.5));
    test::writeFile(huge, fitsHeader(100000, 100000));

    app->services()->picture().ShowImageAnalysis();
    astrometry::ImageAnalysisWindow *a = nullptr;
    for (QWidget *widget : QApplication::allWidgets())
        if (auto *found = qobject_cast<astrometry::ImageAnalysisWindow *>(widget))
            a = found;
    ASSERT_NE(a, nullptr);
    a->chooseFiles = [&](const QString &) { return QStringList{field, huge}; };
    QTest::mouseClick(a->button(QStringLiteral("cmdLoadImages")), Qt::LeftButton);
    ASSERT_EQ(a->list().entries.size(), 2u);
    sink.clear();
    QTest::mouseClick(a->button(QStringLiteral("cmdAnalyzeImages")), Qt::LeftButton);
    std::printf("Analyser: %s\n", qPrintable(boxes()));
    const int k = a->list().indexOf(QFileInfo(field).path(), QStringLiteral("field.fits"));
    ASSERT_GE(k, 0);
    const double fwhm = a->list().entries[std::size_t(k)].fwhm;
    std::printf("FWHM of the 7200 x 4800 field: %.3f (Gaussian: %.3f)\n", fwhm, 2 * std::sqrt(2 * std::log(2.0)) * 1.5);
    EXPECT_NEAR(fwhm, 2 * std::sqrt(2 * std::log(2.0)) * 1.5, 0.35);
    ASSERT_EQ(sink.boxes().size(), 1u) << boxes().toStdString();
    EXPECT_TRUE(saysTooLarge(app->texts(), sink.boxes().front().text, 100000, 100000));

    // Voir l'image on the field's row.
    sink.clear();
    QTableView *grid = a->grid();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(k, 1)).center());
    QTest::mouseClick(a->button(QStringLiteral("cmdImageAnalysisView")), Qt::LeftButton);
    EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
    EXPECT_EQ(model().image().Width, 7200);
    EXPECT_EQ(model().image().Height, 4800);
    EXPECT_EQ(app->services()->picture().window().view()->picture().size(), QSize(7200, 4800));
}

// The other readers of a picture a user opens, each with a picture of 7200 x 4800 (34.6
// megapixels): each shows it whole.
TEST_F(LargePictures, EveryOtherReaderTakesACameraSizedPicture)
{
    constexpr int W = 7200, H = 4800;
    app::ProgramServices &services = *app->services();

    // The chart's background, laid from the picture window showing a JPEG: the chart draws it
    // over its whole field.
    {
        SCOPED_TRACE("the chart's background");
        const QString jpeg = pictureFile("background.jpg");
        ASSERT_TRUE(writeBlockPicture(jpeg, W, H));
        ouvrir(jpeg);
        ASSERT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        backimages::BackgroundTable &table = services.backImages().table();
        const int before = table.count();
        app->params().set(IntKey::Map_field, 1);
        drawn();
        const auto found = [](const std::vector<QPointF> &places) {
            return int(std::count_if(places.begin(), places.end(), [](const QPointF &p) { return p.x() >= 0; }));
        };
        // A block shows as a patch of a few hundred pixels; a star or a line's pixel of the same
        // colour by chance is no block.
        const int least = 100;
        EXPECT_LT(found(blockPlaces(picture().buffer(), 6, least)), 4) << "the chart without the picture";
        QTest::mouseClick(pictureWindow().button(QStringLiteral("cmdImageBack")), Qt::LeftButton);
        ASSERT_EQ(table.count(), before + 1) << boxes().toStdString();
        drawn();
        const std::vector<QPointF> places = blockPlaces(picture().buffer(), 6, least);
        std::printf("the chart's background: %d of %d blocks seen\n", found(places), kBlocks * kBlocks);
        // Every block under the chart's stars and lines, upright and in its order.
        EXPECT_GE(found(places), kBlocks * kBlocks * 9 / 10);
        int ordered = 0, pairs = 0;
        for (int j = 0; j < kBlocks; ++j)
            for (int i = 0; i + 1 < kBlocks; ++i) {
                const QPointF a = places[std::size_t(j * kBlocks + i)], b = places[std::size_t(j * kBlocks + i + 1)];
                const QPointF c = places[std::size_t(i * kBlocks + j)], d = places[std::size_t((i + 1) * kBlocks + j)];
                if (a.x() >= 0 && b.x() >= 0) {
                    ++pairs;
                    ordered += b.x() > a.x();
                }
                if (c.x() >= 0 && d.x() >= 0) {
                    ++pairs;
                    ordered += d.y() > c.y();
                }
            }
        EXPECT_EQ(ordered, pairs) << "each block right of its left neighbour, below the one above";
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
    }

    // A sky-survey field of that size, as a GIF for the picture window.
    {
        SCOPED_TRACE("a sky-survey field");
        QTemporaryDir served;
        ASSERT_TRUE(writeBlockPicture(served.filePath(QStringLiteral("gif.gif")), W, H));
        ASSERT_TRUE(QFile::rename(served.filePath(QStringLiteral("gif.gif")), served.filePath(QStringLiteral("gif"))));
        QProcess server;
        const int port = test::startSurveyArchive(server, served.path());
        ASSERT_GT(port, 0) << "the archive did not start";
        core::ParamStore &p = app->params();
        test::askForTheChartsField(p);
        p.set(IntKey::ODSS_format, 0);
        p.set(IntKey::ODSS_image_back, 0);
        p.set(StrKey::Dss_eso_url, QStringLiteral("http://127.0.0.1:%1/gif").arg(port));
        sink.clear();
        services.surveys().window().download().Send();
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        EXPECT_EQ(model().state().CurrentImageType, images::GifImage);
        expectPictureWindowShows(pictureWindow(), W, H, 0);
        server.kill();
        server.waitForFinished(3000);
    }

    // The user's image of the chart's brightest star, from the chart's context menu.
    {
        SCOPED_TRACE("the user's image of a star");
        test::ModalCloser closer;
        drawn();
        const vur::ChartObject *found = brightest(false);
        ASSERT_NE(found, nullptr);
        const vur::ChartObject star = *found;
        ASSERT_EQ(star.Catalogue, 17) << "a star of the Hipparcos catalogue";
        const QString filed = QStringLiteral("Hipparcos ") + chart::DesignationText(star);
        ASSERT_TRUE(writeBlockPicture(userImages.filePath(filed + QStringLiteral("_1.jpg")), W, H));
        drawn(); // each drawing scans the folder
        pictureWindow().hide();
        sink.clear();
        openContextMenu(closer);
        QAction *entry = action(QStringLiteral("PopupImageMenuItem"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled());
        entry->trigger();
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        EXPECT_EQ(model().userFiles.objectName, filed);
        expectPictureWindowShows(services.picture().window(), W, H, 4);
    }

    // The logbook's picture of a new entry: Ajouter, its file chosen, Voir.
    {
        SCOPED_TRACE("the logbook's picture");
        // The logbook's pictures lie in the observations' folder.
        const QString bmp = observations.filePath(QStringLiteral("logbook.bmp"));
        ASSERT_TRUE(writeBlockPicture(bmp, W, H));
        action(QStringLiteral("LogbookMenuItem"))->trigger();
        auto *logbook = topLevel<logbook::LogbookWindow>("fmLogbookTool");
        ASSERT_NE(logbook, nullptr);
        ASSERT_TRUE(test::waitFor([&] { return logbook->isVisible(); }));
        QTest::mouseClick(logbook->findChild<QPushButton *>(QStringLiteral("cmdAdd")), Qt::LeftButton);
        logbook->hooks.chooseImage = [&](const QString &, int &) { return bmp; };
        QTest::mouseClick(logbook->findChild<QPushButton *>(QStringLiteral("cmdImageAdd")), Qt::LeftButton);
        sink.clear();
        QPushButton *view = logbook->findChild<QPushButton *>(QStringLiteral("cmdImageView"));
        ASSERT_TRUE(view && view->isEnabled());
        QTest::mouseClick(view, Qt::LeftButton);
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        EXPECT_EQ(model().state().CurrentImageType, images::BmpImage);
        expectPictureWindowShows(services.picture().window(), W, H, 0);
        logbook->hide();
    }

    // The atlas's GIF edition: the browser's M 42, its picture in the hour's folder.
    if (QFileInfo::exists(data + QStringLiteral("/vur.bti"))) {
        SCOPED_TRACE("the atlas's GIF edition");
        QDir().mkpath(atlasRoot.filePath(QStringLiteral("05H")));
        ASSERT_TRUE(writeBlockPicture(atlasRoot.filePath(QStringLiteral("05H/M42_1.GIF.gif")), W, H));
        ASSERT_TRUE(QFile::rename(atlasRoot.filePath(QStringLiteral("05H/M42_1.GIF.gif")),
                                  atlasRoot.filePath(QStringLiteral("05H/M42_1.GIF"))));
        test::writeFile(atlasRoot.filePath(QStringLiteral("05H/05H.IDX")), "*M42_1 9\n{Orion}\r\n");
        sink.clear();
        action(QStringLiteral("BrowseBTMenuItem"))->trigger();
        auto *b = topLevel<atlas::AtlasBrowser>("fmBrowseBT");
        ASSERT_NE(b, nullptr);
        b->catalogues()->setCurrentItem(b->catalogues()->findItems(QStringLiteral("Messier"), Qt::MatchExactly).value(0));
        const auto m42 = b->objects()->findItems(QStringLiteral("42"), Qt::MatchExactly);
        ASSERT_EQ(m42.size(), 1);
        b->objects()->setCurrentItem(m42[0]);
        QTest::mouseClick(b->imageButton(), Qt::LeftButton);
        auto *p = topLevel<atlas::AtlasPictureWindow>("fmBTpicture");
        ASSERT_NE(p, nullptr) << boxes().toStdString();
        EXPECT_TRUE(p->isVisible());
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        const QImage &shown = p->picture()->picture();
        ASSERT_EQ(shown.size(), QSize(W, H));
        EXPECT_EQ(blocksSeen(shown, QRectF(0, 0, W, H), W, H, 0), kBlocks * kBlocks);
        p->hide();
    }
}

// The camera tab's exposure of a sensor of 7200 x 4800 and the focus tool's frame of that size:
// each is shown whole in the picture window, the focus tool measuring its star (FWHM 4 pixels:
// the tool's figure sqrt(FWHMx FWHMy + FWHMx^2) = 4 sqrt 2).
TEST_F(LargePictures, TheCamerasExposureAndTheFocusToolsFrameOfACameraSize)
{
    constexpr int W = 7200, H = 4800;
    app::ProgramServices &services = *app->services();
    {
        SCOPED_TRACE("the camera's exposure");
        action(QStringLiteral("ImageProcessingMenuItem"))->trigger();
        images::PictureWindow &pw = services.picture().window();
        ASSERT_TRUE(test::waitFor([&] { return pw.isVisible(); }));
        images::CameraTab *tab = pw.cameraTab();
        ASSERT_NE(tab, nullptr);
        test::StarCamera *camera = nullptr;
        tab->makeCamera = [&camera] {
            auto c = std::make_unique<test::StarCamera>();
            c->setSensor(W, H);
            c->starX = 3600;
            c->starY = 2400;
            camera = c.get();
            return c;
        };
        auto *tabs = pw.findChild<QTabWidget *>(QStringLiteral("SSTabPicFeatures"));
        ASSERT_NE(tabs, nullptr);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
        QTest::mouseClick(qobject_cast<QPushButton *>(tab->control(QStringLiteral("cmdAcqConnect"))), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return tab->cameraConnected(); }));
        auto *seconds = qobject_cast<QLineEdit *>(tab->control(QStringLiteral("txtAcqSeconds")));
        seconds->selectAll();
        QTest::keyClicks(seconds, QLocale().toString(0.1));
        sink.clear();
        QTest::mouseClick(qobject_cast<QPushButton *>(tab->control(QStringLiteral("cmdAcqAcquire"))), Qt::LeftButton);
        ASSERT_TRUE(test::waitFor([&] { return camera && camera->exposures == 1 && !tab->busy(); }, 60000));
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        EXPECT_EQ(model().image().Width, W);
        EXPECT_EQ(model().image().Height, H);
        ASSERT_EQ(pw.view()->picture().size(), QSize(W, H));
        // The star where the camera put it, on the sky of 1000 (pixels halved).
        EXPECT_GT(model().image().at(3600, 2400), 10000);
        EXPECT_LT(model().image().at(100, 100), 600);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(0).center());
    }
    {
        SCOPED_TRACE("the focus tool's frame");
        QTemporaryDir folder;
        services.picture().ShowImageProcessing();
        auto *tool = qobject_cast<observing::FocusWindow *>(test::StartFocusSeries(services, folder.path()));
        ASSERT_NE(tool, nullptr);
        QTest::mouseClick(tool->findChild<QPushButton *>(QStringLiteral("cmdAcquisition")), Qt::LeftButton);
        sink.clear();
        // Stars 64 pixels apart: one in the series' window (20..44 both ways), at 32.25.
        const QString part = folder.filePath(QStringLiteral("focus0002.fit.part"));
        ASSERT_TRUE(writeStarFieldFits(part, W, H, 4.0 / (2 * std::sqrt(2 * std::log(2.0))), 64));
        ASSERT_TRUE(QFile::rename(part, folder.filePath(QStringLiteral("focus0002.fit"))));
        const observing::FocusSession &session = tool->session();
        ASSERT_TRUE(test::waitFor([&] { return session.ImageCount == 2 && tool->lamp() == "green"; }, 60000));
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        EXPECT_EQ(services.picture().window().view()->picture().size(), QSize(W, H));
        bool ok = false;
        const double figure = QLocale().toDouble(tool->slotLabel(1)->text(), &ok);
        ASSERT_TRUE(ok) << tool->slotLabel(1)->text().toStdString();
        std::printf("the focus tool's figure of a 7200 x 4800 frame: %.3f (4 sqrt 2 = %.3f)\n", figure, 4 * std::sqrt(2.0));
        EXPECT_NEAR(figure, 4 * std::sqrt(2.0), 0.03 * 4 * std::sqrt(2.0));
        tool->StopFocusSession();
        tool->hide();
    }
}

// Pictures whose header lies, through Picture window › Ouvrir: the 690-byte JPEG that declares
// 16000 x 16000, the 1-KB BMP that declares 10000 x 10000 and a camera's JPEG cut in its middle
// are refused with the file and the reason, nothing taken for the lies' pixels (their open runs
// with the process's address space limited to 256 MB more than it maps, where their pixels need
// 400 MB to 1 GB), and the picture shown before stays; a GIF whose screen declares 65535 x 65535
// says it is too large, with its size.
TEST_F(LargePictures, OuvrirRefusesAPictureShorterThanItsHeaderWithItsReason)
{
    images::PictureWindow &pw = pictureWindow();
    pw.resize(1000, 760);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pw));
    const QString shownFile = pictureFile("shown.jpg");
    ASSERT_TRUE(writeBlockPicture(shownFile, 640, 480));
    ouvrir(shownFile);
    ASSERT_TRUE(sink.boxes().empty()) << boxes().toStdString();
    const QImage shown = pw.view()->picture();
    ASSERT_EQ(shown.size(), QSize(640, 480));

    const QByteArray camera = wholePicture(Kind::Jpeg, 4000, 3000);
    struct Row {
        const char *name;
        QByteArray bytes;
        qint64 w, h;
        int text; // the kind's box of a file it cannot read
        bool lie; // opened with the address space limited
    } rows[] = {
        {"lying.jpg", declaring(Kind::Jpeg, wholePicture(Kind::Jpeg, 16, 16), 16000, 16000), 16000, 16000, 5719, true},
        {"lying.bmp", declaring(Kind::Bmp24, wholePicture(Kind::Bmp24, 16, 16), 10000, 10000), 10000, 10000, 5080, true},
        {"camera-cut.jpg", camera.left(camera.size() / 2), 4000, 3000, 5719, false},
    };
    const core::UiTexts &texts = app->texts();
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        sink.clear();
        const QString path = pictureFile(r.name);
        test::writeFile(path, r.bytes);
        {
            std::unique_ptr<AddressSpaceLimit> limit;
            if (r.lie) {
                limit = std::make_unique<AddressSpaceLimit>();
                ASSERT_TRUE(limit->set());
            }
            ouvrir(path);
        }
        std::printf("Ouvrir %s (%lld bytes): %s\n", r.name, qlonglong(r.bytes.size()), qPrintable(boxes()));
        if (sink.boxes().size() != 1u) {
            ADD_FAILURE() << "expected one box, got: " << boxes().toStdString();
            continue;
        }
        const QString box = sink.boxes().front().text;
        const QString reasonA = texts.text(11082).section(QLatin1Char('%'), 0, 0).trimmed();
        const QString reasonB = texts.text(11083).section(QLatin1Char('%'), 0, 0).trimmed();
        EXPECT_TRUE(box.startsWith(texts.text(r.text).trimmed())) << box.toStdString();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(path))) << box.toStdString();
        EXPECT_FALSE(reasonA.isEmpty());
        EXPECT_FALSE(reasonB.isEmpty());
        EXPECT_TRUE((!reasonA.isEmpty() && box.contains(reasonA)) || (!reasonB.isEmpty() && box.contains(reasonB)))
            << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("%1 × %2 pixels").arg(r.w).arg(r.h))) << box.toStdString();
        EXPECT_EQ(pw.view()->picture(), shown);
        EXPECT_TRUE(pw.windowTitle().contains(QStringLiteral("shown.jpg"))) << pw.windowTitle().toStdString();
    }

    // A GIF's screen of 65535 x 65535 (its first image of 16 x 16): beyond the bound, said with
    // its size.
    sink.clear();
    const QString gif = pictureFile("screen.gif");
    QByteArray screen = gifHeader(16, 16);
    qToLittleEndian<std::uint16_t>(65535, screen.data() + 6);
    qToLittleEndian<std::uint16_t>(65535, screen.data() + 8);
    test::writeFile(gif, screen);
    ouvrir(gif);
    std::printf("Ouvrir screen.gif: %s\n", qPrintable(boxes()));
    ASSERT_EQ(sink.boxes().size(), 1u) << boxes().toStdString();
    EXPECT_TRUE(saysTooLarge(texts, sink.boxes().front().text, 65535, 65535));
    EXPECT_EQ(pw.view()->picture(), shown);
}

} // namespace

namespace {

const char *kStartChildVariable = "QOR_LARGE_START_ARGUMENT";

// The program started with a picture as its argument ("qor photo.jpg").
class LargeStartArgument : public test::RunningProgram {
protected:
    QStringList arguments() const override { return {QStringLiteral("qor"), qEnvironmentVariable(kStartChildVariable)}; }
};

} // namespace

// The child: the start-up with the argument, then what it showed: its boxes, the picture
// window's picture size and the colours of its blocks' centres.
TEST_F(LargeStartArgument, StartsWithThePictureAndSaysWhatItShowed)
{
    if (qEnvironmentVariable(kStartChildVariable).isEmpty())
        GTEST_SKIP() << "runs only as the child of LargePicturesAsStartArgument";
    for (const auto &b : sink.boxes())
        std::printf("BOX:%s\n", b.text.simplified().toUtf8().constData());
    const images::PictureWindow &pw = app->services()->picture().window();
    const QImage &shown = pw.view()->picture();
    std::printf("SHOWN %d %d %d\n", pw.isVisible() ? 1 : 0, shown.width(), shown.height());
    if (!shown.isNull())
        std::printf("BLOCKS %d\n", blocksSeen(shown, QRectF(0, 0, shown.width(), shown.height()), shown.width(),
                                               shown.height(), 4));
    std::printf("STARTED\n");
    std::fflush(stdout);
}

// "qor 7200x4800.jpg" opens the picture window alone on the picture; "qor huge.jpg" (a header
// of 60000 x 60000) says it is too large, with its size, and the start-up ends as usual.
TEST(LargePicturesAsStartArgument, TheStartUpShowsThePictureOrSaysItIsTooLarge)
{
    if (!QFileInfo::exists(test::dataDir() + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data";
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("7200x4800.jpg"));
    ASSERT_TRUE(writeBlockPicture(photo, 7200, 4800));
    const QString huge = dir.filePath(QStringLiteral("huge.jpg"));
    test::writeFile(huge, jpegHeader(60000, 60000));
    const core::UiTexts texts;
    for (const QString &path : {photo, huge}) {
        SCOPED_TRACE(path.toStdString());
        // A bound for a frozen start-up, not a measure of its speed.
        const test::ChildRun child = test::RunTestChild(
            QStringLiteral("LargeStartArgument.StartsWithThePictureAndSaysWhatItShowed"), kStartChildVariable, path, 180000);
        const QString &output = child.output;
        ASSERT_TRUE(child.finished) << "the start-up froze:\n" << output.toStdString();
        EXPECT_EQ(child.exitCode, 0) << output.toStdString();
        ASSERT_TRUE(output.contains(QLatin1String("STARTED"))) << output.toStdString();
        QStringList said;
        for (const QString &line : output.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("BOX:")))
                said << line.mid(4);
        std::printf("qor %s: %s\n", qPrintable(QFileInfo(path).fileName()),
                    said.isEmpty() ? "shown" : qPrintable(said.join(QStringLiteral(" | "))));
        if (path == photo) {
            EXPECT_TRUE(said.isEmpty()) << said.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(output.contains(QLatin1String("SHOWN 1 7200 4800"))) << output.toStdString();
            EXPECT_TRUE(output.contains(QStringLiteral("BLOCKS %1").arg(kBlocks * kBlocks))) << output.toStdString();
        } else {
            ASSERT_EQ(said.size(), 1) << output.toStdString();
            EXPECT_TRUE(saysTooLarge(texts, said.front(), 60000, 60000));
        }
    }
}
