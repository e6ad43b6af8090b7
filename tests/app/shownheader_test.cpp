// The header of the image the picture window shows, in the running program: a solved FITS
// image (observed 2024-01-15) stays the one whose header the window's readers take, whatever
// other file comes in meanwhile, whole or cut short, and whether it is shown, laid under the
// chart or only listed. The other file is observed 1999-09-09 and carries another centre and
// scale. Read after each way in, with real clicks: the star-list export ("Exporter"), the
// astrometry information dialog, the solver's hints (the astrometry boxes and the settings
// they came from), "Fond de carte" (the picture and 16-bit source laid under the chart) and
// the header text in the work folder that the export reads.
#include "images/imagefixtures.h"
#include "support/runningprogram.h"
#include "support/surveyarchive.h"

#include "astrometry/pinpointprocess.h"
#include "astrometry/platesolver.h"
#include "astrometry/windows/astrometryinfodialog.h"
#include "astrometry/windows/imageanalysiswindow.h"
#include "backimages/backgroundtable.h"
#include "backimages/wiring/backimagesservice.h"
#include "images/fitsheader.h"
#include "images/picturemodel.h"
#include "images/wiring/pictureservice.h"
#include "images/windows/picturewindow.h"
#include "surveys/windows/surveywindow.h"
#include "surveys/wiring/surveyservice.h"
#include "voz/voz.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <fitsio.h>

namespace {

using namespace qor;
using core::DblKey;
using core::IntKey;
using core::StrKey;

constexpr const char *kShownDate = "2024-01-15T21:00:00";
constexpr const char *kOtherDate = "1999-09-09T09:09:09";

// A 16-bit FITS image of w x h with a few stars, observed at `date`, carrying the
// application's own centre (hours, degrees) and scale (arc seconds per pixel).
bool writeDatedFits(const QString &path, int w, int h, const char *date, double ra, double de, double scale)
{
    QFile::remove(path);
    const std::vector<std::uint16_t> values = test::images::skyImage(
        w, h, 1000, {{w * 0.3, h * 0.4, 1.8, 20000}, {w * 0.7, h * 0.6, 2.2, 15000}, {w * 0.5, h * 0.8, 1.6, 9000}});
    fitsfile *f = nullptr;
    int status = 0;
    const QByteArray p = QFile::encodeName(path);
    fits_create_diskfile(&f, p.constData(), &status);
    long naxes[2] = {w, h};
    fits_create_img(f, USHORT_IMG, 2, naxes, &status);
    fits_write_key_str(f, "DATE-OBS", date, "start of the exposure", &status);
    fits_write_key_fixdbl(f, "QORCTRRA", ra, 8, "Field Center RA", &status);
    fits_write_key_fixdbl(f, "QORCTRDE", de, 8, "Field Center DE", &status);
    fits_write_key_fixdbl(f, "QORSCLX", scale, 2, "Scale horizontal axis", &status);
    fits_write_key_fixdbl(f, "QORSCLY", scale, 2, "Scale vertical axis", &status);
    fits_write_img(f, TUSHORT, 1, LONGLONG(values.size()), const_cast<std::uint16_t *>(values.data()), &status);
    fits_close_file(f, &status);
    return status == 0;
}

QSize picSize(const QString &path)
{
    voz::PixelImageInfo info;
    info.FileName = QFile::encodeName(path).toStdString();
    const int variant = voz::GetPicImageInfo(info);
    return variant >= 0 && variant <= 3 ? QSize(info.Width, info.Height) : QSize();
}

class ShownHeader : public test::RunningProgram {
protected:
    // The loopback archive started in `server` on the files of `folder`, and the survey asking it
    // by hand (no update as the chart moves) for the chart's own field (5 h 35 min, +2°,
    // 60° x 60°), a field fit to lie under the chart; the archive's port, 0 when it did not start.
    int startArchive(QProcess &server, const QString &folder)
    {
        const int port = test::startSurveyArchive(server, folder);
        test::askForTheChartsField(app->params());
        app->params().set(IntKey::ODSS_auto_update, 0);
        return port;
    }
};

TEST_F(ShownHeader, TheSolvedImagesReadersKeepItsOwnHeaderWhateverFileComesIn)
{
    QLocale::setDefault(QLocale(QLocale::C));
    const int W = 64, H = 48; // the shown image; the other one is 40 x 30
    const QString field = dir.filePath(QStringLiteral("field.fits"));
    const QString other = dir.filePath(QStringLiteral("other.fits"));
    const QString otherCut = dir.filePath(QStringLiteral("other-cut.fits"));
    ASSERT_TRUE(writeDatedFits(field, W, H, kShownDate, 5.5, -5.25, 1.5));
    ASSERT_TRUE(writeDatedFits(other, 40, 30, kOtherDate, 12.75, 40.5, 7.25));
    // Cut inside its pixels: the header reads, the image does not.
    const QByteArray whole = test::readFile(other);
    test::writeFile(otherCut, whole.left(2880 + 600));

    // The archive's server: it sends what lies in `served` as "fits".
    QTemporaryDir served;
    ASSERT_TRUE(served.isValid());
    const QString reply = served.filePath(QStringLiteral("fits"));
    QProcess server;
    const int port = startArchive(server, served.path());
    ASSERT_GT(port, 0) << "the archive did not start";
    core::ParamStore &p = app->params();
    p.set(StrKey::Dss_eso_url, QStringLiteral("http://127.0.0.1:%1/fits").arg(port));
    p.set(IntKey::FITS_export_formatted_text, 1);

    app::ProgramServices &services = *app->services();
    services.picture().ShowImageProcessing();
    images::PictureWindow &picture = services.picture().window();
    images::PictureModel &model = services.picture().model();
    QString nextOpen;
    QString exportFile = dir.filePath(QStringLiteral("stars.txt"));
    picture.fileDialog = [&](const images::FileDialogRequest &r) {
        return r.save ? images::FileDialogAnswer{true, exportFile, 1} : images::FileDialogAnswer{true, nextOpen, 3};
    };
    const auto openInPicture = [&](const QString &path) {
        nextOpen = path;
        QTest::mouseClick(picture.button(QStringLiteral("cmdPictureLoad")), Qt::LeftButton);
    };
    // The solve as it leaves the window: solved stars drawn, "Exporter" enabled.
    const auto solved = [&] {
        images::SolvedStar a, b;
        a.X = 19, a.Y = 19, a.CatalogueStar = -1, a.Name = QStringLiteral("HIP 26311"), a.RA = 5.5, a.Dec = -5.2;
        b.X = 45, b.Y = 29, b.RA = 5.51, b.Dec = -5.3, b.Magnitude = 9.5f;
        model.solvedStars() = {a, b};
        model.plateSolution().CatalogueName = QStringLiteral("Tycho-2");
        picture.pinPoint()->exportEnabled(true);
        picture.updateSolvedStarMarks();
    };

    surveys::SurveyWindow &survey = services.surveys().window();
    const auto sendSurvey = [&](const QByteArray &body, bool underChart) {
        test::writeFile(reply, body);
        services.surveys().ShowSurvey(0);
        QRadioButton *destination =
            survey.findChild<QRadioButton *>(QStringLiteral("optImageBack(%1)").arg(underChart ? 1 : 0));
        ASSERT_NE(destination, nullptr);
        QTest::mouseClick(destination, Qt::LeftButton, {}, QPoint(5, destination->height() / 2));
        ASSERT_EQ(destination->isChecked(), true);
        QTest::mouseClick(survey.button(QStringLiteral("cmdODSSSend")), Qt::LeftButton);
    };
    const auto analysisWindow = [&]() -> astrometry::ImageAnalysisWindow * {
        services.picture().ShowImageAnalysis();
        for (QWidget *widget : QApplication::allWidgets())
            if (auto *a = qobject_cast<astrometry::ImageAnalysisWindow *>(widget))
                return a;
        return nullptr;
    };

    struct Way {
        const char *name;
        std::function<void()> run;
        const char *date;    // the DATE-OBS of the image shown afterwards
        int messages;        // boxes the way in shows
        QSize shownSize;
    } ways[] = {
        {"the survey's FITS cut short, for the picture window",
         [&] { sendSurvey(test::readFile(otherCut), false); }, kShownDate, 1, {W, H}},
        {"the survey's FITS cut short, for the chart's field",
         [&] { sendSurvey(test::readFile(otherCut), true); }, kShownDate, 1, {W, H}},
        {"the survey's FITS laid under the chart", [&] { sendSurvey(whole, true); }, kShownDate, 0, {W, H}},
        {"\"Charger...\" of the image analysis",
         [&] {
             astrometry::ImageAnalysisWindow *a = analysisWindow();
             ASSERT_NE(a, nullptr);
             a->chooseFiles = [&](const QString &) { return QStringList{other}; };
             QTest::mouseClick(a->button(QStringLiteral("cmdLoadImages")), Qt::LeftButton);
             ASSERT_FALSE(a->list().entries.empty());
             a->clearList();
             a->hide();
         },
         kShownDate, 0, {W, H}},
        {"\"Charger\" of a FITS cut short", [&] { openInPicture(otherCut); }, kShownDate, 1, {W, H}},
        {"\"Charger\" of another FITS, shown", [&] { openInPicture(other); }, kOtherDate, 0, {40, 30}},
        {"\"Voir\" of the image analysis on another FITS",
         [&] {
             astrometry::ImageAnalysisWindow *a = analysisWindow();
             ASSERT_NE(a, nullptr);
             a->chooseFiles = [&](const QString &) { return QStringList{other}; };
             QTest::mouseClick(a->button(QStringLiteral("cmdLoadImages")), Qt::LeftButton);
             ASSERT_EQ(a->list().entries.size(), 1u);
             QTableView *grid = a->grid();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                               grid->visualRect(grid->model()->index(0, 1)).center());
             QTest::mouseClick(a->button(QStringLiteral("cmdImageAnalysisView")), Qt::LeftButton);
             a->clearList();
             a->hide();
         },
         kOtherDate, 0, {40, 30}},
        // A PIC image, converted from the field: it has no FITS header of its own.
        {"the survey's FITS shown in the picture window", [&] { sendSurvey(whole, false); }, nullptr, 0, {40, 30}},
    };

    const QString header = model.workFile(images::kFitsHeaderText);
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // The solved image in the picture window, with its own centre and scale in the boxes.
        sink.clear();
        openInPicture(field);
        ASSERT_EQ(model.state().DisplayedPath, field) << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
        ASSERT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
        solved();

        way.run();
        EXPECT_EQ(int(sink.boxes().size()), way.messages)
            << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
        sink.clear();
        backimages::BackgroundTable &table = services.backImages().table();
        if (!way.date) {
            // Another image shown, without a header: none of the solved image's stays behind.
            QString date;
            EXPECT_FALSE(QFile::exists(header) && images::GetFitsStringKeyword(header, QStringLiteral("DATE-OBS"), date, nullptr))
                << date.toStdString();
            EXPECT_FALSE(picture.button(QStringLiteral("cmdAstrometryExport"))->isEnabled());
            EXPECT_FALSE(picture.button(QStringLiteral("cmdAstrometryInfo"))->isEnabled());
            const int entries = table.count();
            QTest::mouseClick(picture.button(QStringLiteral("cmdImageBack")), Qt::LeftButton);
            ASSERT_EQ(table.count(), entries + 1) << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
            EXPECT_EQ(picSize(table.entries().back().SourceFile), way.shownSize);
            continue;
        }
        if (way.date == kOtherDate)
            solved(); // the newly shown image solved in turn
        const QString otherDate = QLatin1String(way.date == kShownDate ? kOtherDate : kShownDate);

        // The header text the export reads.
        QString date;
        EXPECT_TRUE(images::GetFitsStringKeyword(header, QStringLiteral("DATE-OBS"), date, nullptr));
        EXPECT_EQ(date.toStdString(), way.date) << "the header text in the work folder";

        // "Exporter".
        ASSERT_TRUE(picture.button(QStringLiteral("cmdAstrometryExport"))->isEnabled());
        QFile::remove(exportFile);
        QTest::mouseClick(picture.button(QStringLiteral("cmdAstrometryExport")), Qt::LeftButton);
        const QString written = QString::fromLatin1(test::readFile(exportFile));
        EXPECT_TRUE(written.startsWith(QStringLiteral("Date observation : ") + QLatin1String(way.date) +
                                       QStringLiteral("\r\n")))
            << written.toStdString();
        EXPECT_FALSE(written.contains(otherDate)) << written.toStdString();
        EXPECT_TRUE(written.contains(QStringLiteral("HIP 26311"))) << written.toStdString();

        // The astrometry information dialog (when the engine that measures the image is here).
        if (astrometry::IsSolverInstalled()) {
            QString shownInDialog;
            test::ModalCloser closer;
            closer.beforeClose = [&](QWidget *m) {
                if (auto *d = qobject_cast<astrometry::AstrometryInfoDialog *>(m)) {
                    for (int r = 0; r < d->grid()->rowCount(); ++r)
                        for (int c = 0; c < d->grid()->columnCount(); ++c)
                            if (QTableWidgetItem *item = d->grid()->item(r, c))
                                shownInDialog += item->text() + QLatin1Char('\n');
                }
            };
            QTest::mouseClick(picture.button(QStringLiteral("cmdAstrometryInfo")), Qt::LeftButton);
            EXPECT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
            EXPECT_TRUE(shownInDialog.contains(QLatin1String(way.date))) << shownInDialog.toStdString();
            EXPECT_FALSE(shownInDialog.contains(otherDate)) << shownInDialog.toStdString();
        }

        // The solver's hints: the shown image's centre and scale, in the boxes and settings.
        const bool shownIsField = way.date == kShownDate;
        EXPECT_EQ(picture.astrometryBox("txtRaH")->text(), shownIsField ? QStringLiteral("5") : QStringLiteral("12"));
        EXPECT_EQ(picture.astrometryBox("txtXscale")->text(),
                  shownIsField ? QStringLiteral("1.5") : QStringLiteral("7.25"));
        EXPECT_DOUBLE_EQ(p.get(DblKey::FITS_center_ra), shownIsField ? 5.5 : 12.75);
        EXPECT_DOUBLE_EQ(p.get(DblKey::FITS_center_de), shownIsField ? -5.25 : 40.5);
        EXPECT_DOUBLE_EQ(p.get(DblKey::FITS_scale_x), shownIsField ? 1.5 : 7.25);

        // "Fond de carte": the shown picture and its 16-bit source go under the chart.
        const int entries = table.count();
        QTest::mouseClick(picture.button(QStringLiteral("cmdImageBack")), Qt::LeftButton);
        ASSERT_EQ(table.count(), entries + 1) << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
        const chart::BackgroundImageEntry &laid = table.entries().back();
        EXPECT_EQ(QImage(laid.CachedFile).size(), way.shownSize);
        EXPECT_EQ(picSize(laid.SourceFile), way.shownSize);
        EXPECT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
    }

    server.kill();
    server.waitForFinished(3000);
}


// A survey field shown in the picture window keeps its own files: the next request, failed or
// good, laid under the chart or refused, downloads and converts into files of its own, so that
// "Fond de carte" on the field still shown lays that field's picture and 16-bit source under
// the chart, the same pixels as right after it was shown.
TEST_F(ShownHeader, TheShownSurveyFieldKeepsItsOwnFilesWhateverTheNextRequestGives)
{
    QLocale::setDefault(QLocale(QLocale::C));
    QTemporaryDir served;
    ASSERT_TRUE(served.isValid());
    // Two FITS fields of different sizes, one cut inside its pixels, two GIF pictures of
    // different colours (1 x 1: a black pixel, a red one) and an error page.
    const QString fitsA = served.filePath(QStringLiteral("fits"));
    ASSERT_TRUE(writeDatedFits(fitsA, 64, 48, kShownDate, 5.6, 2.0, 1.5));
    const QByteArray fieldB = test::readFile(fitsA);
    ASSERT_TRUE(writeDatedFits(fitsA, 40, 30, kOtherDate, 5.6, 2.0, 7.25));
    const QByteArray fieldA = test::readFile(fitsA);
    const QByteArray gifA =
        QByteArray::fromHex("47494638396101000100800000000000ffffff21f90400000000002c00000000010001000002024401003b");
    const QByteArray gifB =
        QByteArray::fromHex("47494638396101000100800000ff0000ffffff21f90400000000002c00000000010001000002024401003b");
    ASSERT_NE(QImage::fromData(gifA).pixel(0, 0), QImage::fromData(gifB).pixel(0, 0));
    test::writeFile(served.filePath(QStringLiteral("html")), "<html><body>Error: no plate covers this field</body></html>");
    const QString reply = served.filePath(QStringLiteral("fits0"));
    QProcess server;
    const int port = startArchive(server, served.path());
    ASSERT_GT(port, 0) << "the archive did not start";
    core::ParamStore &p = app->params();

    app::ProgramServices &services = *app->services();
    services.picture().ShowImageProcessing();
    images::PictureWindow &picture = services.picture().window();
    images::PictureModel &model = services.picture().model();
    backimages::BackgroundTable &table = services.backImages().table();
    surveys::SurveyWindow &survey = services.surveys().window();

    enum Format { Gif = 0, Fits = 1 };
    // One request from the survey window: the format chosen in its list with the keyboard, the
    // destination clicked, "Envoyer" clicked; the server sends its file `served`.
    const auto sendSurvey = [&](Format format, const char *served, bool underChart) {
        p.set(StrKey::Dss_eso_url, QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(QLatin1String(served)));
        services.surveys().ShowSurvey(0);
        auto *formats = survey.findChild<QComboBox *>(QStringLiteral("cmbODSSFormat"));
        ASSERT_NE(formats, nullptr);
        formats->setFocus();
        QTest::keyClick(formats, format == Gif ? Qt::Key_Up : Qt::Key_Down);
        ASSERT_EQ(formats->currentIndex(), int(format));
        QRadioButton *destination =
            survey.findChild<QRadioButton *>(QStringLiteral("optImageBack(%1)").arg(underChart ? 1 : 0));
        ASSERT_NE(destination, nullptr);
        QTest::mouseClick(destination, Qt::LeftButton, {}, QPoint(5, destination->height() / 2));
        ASSERT_TRUE(destination->isChecked());
        QTest::mouseClick(survey.button(QStringLiteral("cmdODSSSend")), Qt::LeftButton);
    };
    // "Fond de carte" on the shown image: the picture and the 16-bit source laid under the chart.
    struct Laid {
        QImage picture;
        QByteArray source;
    };
    const auto layUnderChart = [&]() -> Laid {
        const int entries = table.count();
        QTest::mouseClick(picture.button(QStringLiteral("cmdImageBack")), Qt::LeftButton);
        if (table.count() != entries + 1) {
            ADD_FAILURE() << "nothing laid under the chart: "
                          << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
            return {};
        }
        const chart::BackgroundImageEntry &e = table.entries().back();
        return {QImage(e.CachedFile), e.SourceFile.isEmpty() ? QByteArray() : test::readFile(e.SourceFile)};
    };

    struct Way {
        const char *name;
        Format shown;      // the field shown in the window first
        Format next;       // the next request
        const char *reply; // what the server sends it
        bool underChart;
        int messages;      // boxes the next request shows
    } ways[] = {
        {"a GIF shown, then an error page for a GIF", Gif, Gif, "html", false, 1},
        {"a GIF shown, then a GIF transfer cut short", Gif, Gif, "truncated", false, 1},
        {"a GIF shown, then a GIF cut short for the chart", Gif, Gif, "truncated", true, 1},
        {"a GIF shown, then another GIF laid under the chart", Gif, Gif, "gif", true, 0},
        {"a GIF shown, then a FITS laid under the chart", Gif, Fits, "fits", true, 0},
        {"a FITS shown, then a FITS cut short", Fits, Fits, "fits0", false, 1},
        {"a FITS shown, then a FITS cut short for the chart", Fits, Fits, "fits0", true, 1},
        {"a FITS shown, then an error page for a FITS", Fits, Fits, "html", false, 1},
        {"a FITS shown, then another FITS laid under the chart", Fits, Fits, "fits", true, 0},
        {"a FITS shown, then a GIF laid under the chart", Fits, Gif, "gif", true, 0},
        {"a FITS shown, then a GIF transfer cut short", Fits, Gif, "truncated", false, 1},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        test::writeFile(served.filePath(QStringLiteral("gif")), gifA);
        test::writeFile(fitsA, fieldA);
        // fits0: the other field cut inside its pixels (its header reads, its pixels do not).
        test::writeFile(reply, fieldB.left(2880 + 600));

        sink.clear();
        sendSurvey(way.shown, way.shown == Gif ? "gif" : "fits", false);
        ASSERT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
        const QSize shownSize = way.shown == Gif ? QSize(1, 1) : QSize(40, 30);
        ASSERT_EQ(model.picture().size(), shownSize);
        const Laid before = layUnderChart();
        ASSERT_FALSE(before.picture.isNull());
        ASSERT_EQ(before.picture.size(), shownSize);
        ASSERT_EQ(before.source.isEmpty(), way.shown == Gif);

        // The server's next field is another one.
        test::writeFile(served.filePath(QStringLiteral("gif")), gifB);
        test::writeFile(fitsA, fieldB);
        sendSurvey(way.next, way.reply, way.underChart);
        EXPECT_EQ(int(sink.boxes().size()), way.messages)
            << (sink.boxes().empty() ? "" : sink.boxes()[0].text.toStdString());
        sink.clear();
        // The window still shows the first field, and lays that one under the chart.
        EXPECT_EQ(model.picture().size(), shownSize);
        const Laid after = layUnderChart();
        EXPECT_TRUE(sink.boxes().empty()) << sink.boxes()[0].text.toStdString();
        EXPECT_EQ(after.picture.size(), shownSize);
        if (after.picture.size() == shownSize) {
            EXPECT_EQ(after.picture.convertToFormat(QImage::Format_ARGB32), before.picture.convertToFormat(QImage::Format_ARGB32))
                << "the shown field's picture";
        }
        EXPECT_EQ(after.source.size(), before.source.size()) << "the shown field's 16-bit source";
        EXPECT_TRUE(after.source == before.source) << "the shown field's 16-bit source";
    }

    server.kill();
    server.waitForFinished(3000);
}

} // namespace
