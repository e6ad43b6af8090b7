// The one road of every image into the picture window: FITS, PGM, PIC, JPEG, BMP and camera
// raw (through stub converters) written by the tests, the controls each kind enables, and the
// failures that must leave the displayed image as it was.
#include "images/picturemodel.h"

#include "images/fitsheader.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "imagefixtures.h"
#include "picturemodelfixture.h"
#include "support/specialfiles.h"
#include "support/starfields.h"
#include "support/testsupport.h"
#include "voz/voz.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstring>
#include <limits>

namespace {

using namespace qor;
using namespace qor::images;
using namespace qor::test::images;

struct Loader : PictureModelFixture {
    void make(int rawTimeoutMs)
    {
        model = std::make_unique<PictureModel>(messages, params,
                                               PictureEnvironment{work.path(), program.path(), 0, rawTimeoutMs});
    }
    QString file(const char *name) const { return work.filePath(QString::fromLatin1(name)); }
    // The text of the only box shown, empty when none was.
    QString onlyBox() const
    {
        if (sink.boxes().size() != 1)
            return QStringLiteral("<%1 boxes>").arg(sink.boxes().size());
        return sink.boxes().front().text;
    }
    bool open(const QString &path) { return model->OpenFile(path); }
    // A stub converter in the program folder: a shell script.
    void stubConverter(const QByteArray &body)
    {
        const QString path = program.filePath(QStringLiteral("qor_raw2pgm"));
        test::writeFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST(PictureControlsTable, EachKindEnablesItsControls)
{
    struct Case {
        int type;
        bool commentEmpty;
        int backgroundIndex;
        int startMode;
        bool thresholds, info, imageBack, updateBack, zoom, astrometry;
    } cases[] = {
        {FitsImage, true, -1, 0, true, true, true, false, true, true},
        {FitsImage, true, 2, 0, true, true, false, true, true, true},
        {PicImage, true, -1, 1, true, true, false, false, true, false},
        {RawImage, true, -1, 0, true, true, true, false, true, false},
        {JpegImage, true, -1, 0, false, false, true, false, true, false},
        {GifImage, false, -1, 1, false, true, false, false, true, false},
        {NoImage, true, -1, 0, false, false, false, false, false, false},
        {NoImage, false, -1, 0, false, true, false, false, false, false},
    };
    for (const Case &c : cases) {
        const PictureControls p = ControlsForKind(c.type, c.commentEmpty, c.backgroundIndex, c.startMode);
        SCOPED_TRACE(testing::Message() << "type " << c.type << " start mode " << c.startMode);
        EXPECT_EQ(p.thresholds, c.thresholds);
        EXPECT_EQ(p.palettes, c.thresholds);
        EXPECT_EQ(p.starProfile, c.thresholds);
        EXPECT_EQ(p.info, c.info);
        EXPECT_EQ(p.imageBack, c.imageBack);
        EXPECT_EQ(p.updateImageBack, c.updateBack);
        EXPECT_EQ(p.zoom, c.zoom);
        EXPECT_EQ(p.print, c.zoom);
        EXPECT_EQ(p.astrometry, c.astrometry);
        EXPECT_FALSE(p.astrometryExport);
        EXPECT_TRUE(p.load);
    }
}

TEST_F(Loader, FitsIsConvertedShownWithAutomaticThresholdsAndItsOwnKeywordsRead)
{
    const int w = 64, h = 48;
    auto values = skyImage(w, h, 1000, {{20, 30, 2.0, 20000}});
    values[0] = 4000;                  // bottom-left corner
    values[std::size_t(h - 1) * w] = 6000; // top-left corner
    ASSERT_TRUE(writeFits16(file("m42.fits"), w, h, values, "QORCTRRA", 5.58811));
    params.set(core::DblKey::FITS_center_de, -5.25); // no QORCTRDE: kept

    ASSERT_TRUE(open(file("m42.fits"))) << onlyBox().toStdString();
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(model->state().CurrentImageType, FitsImage);
    EXPECT_EQ(model->title(), QStringLiteral("m42.fits"));
    EXPECT_EQ(model->image().Width, w);
    EXPECT_EQ(model->image().Height, h);
    // Row 0 is the bottom row; pixels are the unsigned values halved.
    EXPECT_EQ(model->image().at(0, 0), 2000);
    EXPECT_EQ(model->image().at(0, h - 1), 3000);
    EXPECT_EQ(model->image().at(20, 30), (values[30 * w + 20]) / 2);
    // The picture shows the top row first.
    ASSERT_EQ(model->picture().size(), QSize(w, h));
    EXPECT_GT(qGray(model->picture().pixel(0, 0)), qGray(model->picture().pixel(5, h / 2)));
    // Automatic level 4: background .. background + 1 sigma around the sky of 500.
    EXPECT_NEAR(model->low(), 500, 5);
    EXPECT_GT(model->high(), model->low());
    EXPECT_LT(model->high(), 540);
    EXPECT_EQ(model->state().LowThreshold, model->low());
    EXPECT_EQ(model->state().PicFilePath, file("_Qorw_tmp.pic"));
    EXPECT_EQ(params.get(core::StrKey::Image_path), file("_Qorw_tmp.bmp"));
    EXPECT_NEAR(params.get(core::DblKey::FITS_center_ra), 5.58811, 1e-9);
    EXPECT_EQ(params.get(core::DblKey::FITS_center_de), -5.25);
    EXPECT_TRUE(model->controls().astrometry);
    EXPECT_TRUE(QFile::exists(file("_Qorw_tmp.fti")));
    // The rendered picture is on disk once pending writes are done.
    model->renderer().flush();
    EXPECT_EQ(QImage(file("_Qorw_tmp.bmp")).size(), QSize(w, h));
}

TEST_F(Loader, PgmPicRoundTripKeepsPixelsAndThresholds)
{
    const int w = 5, h = 3;
    std::vector<std::uint16_t> top = {0, 2, 4, 6, 8, 100, 200, 300, 400, 500, 65535, 65534, 1000, 1001, 1002};
    test::writeFile(file("a.pgm"), pgm16(w, h, top));
    ASSERT_TRUE(open(file("a.pgm"))) << onlyBox().toStdString();
    EXPECT_EQ(model->state().CurrentImageType, PgmImage);
    // The file's first row is the image's top row.
    EXPECT_EQ(model->image().at(0, h - 1), 0);
    EXPECT_EQ(model->image().at(4, h - 1), 4);
    EXPECT_EQ(model->image().at(0, 0), 32767);
    ASSERT_TRUE(model->Render(10, 400));
    ASSERT_TRUE(model->SavePic(file("saved.pic")));

    ASSERT_TRUE(open(file("saved.pic")));
    EXPECT_TRUE(sink.boxes().empty());
    EXPECT_EQ(model->state().CurrentImageType, PicImage);
    EXPECT_EQ(model->state().PicFilePath, file("saved.pic"));
    EXPECT_EQ(model->low(), 10);
    EXPECT_EQ(model->high(), 400);
    EXPECT_EQ(model->image().at(4, h - 1), 4);
    EXPECT_EQ(model->image().at(2, 1), 150);
}

TEST_F(Loader, GivenThresholdsReplaceTheHeadersAndZeroGivesAutomatic)
{
    const int w = 32, h = 32;
    ASSERT_TRUE(writeFits16(file("s.fit"), w, h, skyImage(w, h, 2000, {})));
    ASSERT_TRUE(model->LoadImageFile(FitsImage, file("s.fit"), QStringLiteral("s"), 0, -1, 0, {}, -1, 300, 1200));
    EXPECT_EQ(model->low(), 300);
    EXPECT_EQ(model->high(), 1200);
    ASSERT_TRUE(model->LoadImageFile(FitsImage, file("s.fit"), QStringLiteral("s"), 0, -1, 0, {}, -1, 0, 0));
    EXPECT_NEAR(model->low(), 1000, 5);
}

TEST_F(Loader, PictureKindsLoadAsPicturesOnly)
{
    QImage rgb(40, 30, QImage::Format_RGB32);
    rgb.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(rgb.save(file("p.jpg"), "JPG"));
    ASSERT_TRUE(rgb.save(file("p.bmp"), "BMP"));
    ASSERT_TRUE(rgb.save(file("p.gif"), "GIF") || true);
    struct Case {
        const char *name;
        int type;
        QString imagePath;
    } cases[] = {{"p.jpg", JpegImage, file("_Qorw_tmp.bmp")}, {"p.bmp", BmpImage, file("p.bmp")}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(open(file(c.name))) << onlyBox().toStdString();
        EXPECT_EQ(model->state().CurrentImageType, c.type);
        EXPECT_EQ(model->picture().size(), QSize(40, 30));
        EXPECT_EQ(model->image().Width, 40);
        EXPECT_FALSE(model->controls().thresholds);
        EXPECT_TRUE(model->controls().zoom);
        EXPECT_FALSE(model->controls().info); // no comment
        EXPECT_EQ(params.get(core::StrKey::Image_path), c.imagePath);
    }
    EXPECT_TRUE(sink.boxes().empty());
}

// Open finds the kind from the whole extension in any case: ".jpeg" is a JPEG, ".cps" a PIC,
// ".DNG" a camera raw; "its" (the end of ".fits") and ".fts2" are no extension of an image.
TEST_F(Loader, EveryExtensionOfAKindOpensAsThatKind)
{
    const int w = 24, h = 16;
    const auto sky = skyImage(w, h, 1000, {{10, 8, 1.5, 9000}});
    ASSERT_TRUE(writeFits16(file("source.fits"), w, h, sky));
    QImage rgb(w, h, QImage::Format_RGB32);
    rgb.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(rgb.save(file("source.jpg"), "JPG"));
    ASSERT_TRUE(rgb.save(file("source.bmp"), "BMP"));
    test::writeFile(file("source.pgm"), pgm16(w, h, sky));
    QByteArray ppm = QByteArray("P6\n") + QByteArray::number(w) + ' ' + QByteArray::number(h) + "\n255\n";
    ppm.append(QByteArray(w * h * 3, char(90)));
    test::writeFile(file("source.ppm"), ppm);
    ASSERT_TRUE(open(file("source.fits")));
    ASSERT_TRUE(model->SavePic(file("source.pic")));
    // The raw converter's stand-in writes the sky as its 16-bit PGM.
    stubConverter("cp '" + file("source.pgm").toUtf8() + "' \"$2\"\n");
    test::writeFile(file("source.raw"), "raw");

    struct Row {
        const char *name;
        const char *source;
        int type; // -1: refused with "Type de fichier inconnu"
    } rows[] = {
        {"m.fits", "source.fits", FitsImage},  {"M.FITS", "source.fits", FitsImage}, {"m.Fit", "source.fits", FitsImage},
        {"m.FTS", "source.fits", FitsImage},   {"p.jpeg", "source.jpg", JpegImage},  {"P.JPEG", "source.jpg", JpegImage},
        {"p.JPG", "source.jpg", JpegImage},    {"b.Bmp", "source.bmp", BmpImage},    {"s.pic", "source.pic", PicImage},
        {"s.cps", "source.pic", PicImage},     {"S.PIC", "source.pic", PicImage},    {"a.PGM", "source.pgm", PgmImage},
        {"c.ppm", "source.ppm", PpmImage},     {"r.DNG", "source.raw", RawImage},    {"r.cr2", "source.raw", RawImage},
        {"r.NEF", "source.raw", RawImage},     {"m.fts2", "source.fits", -1},        {"m.its", "source.fits", -1},
        {"p.peg", "source.jpg", -1},           {"m.png", "source.bmp", -1},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        sink.clear();
        const QString path = work.filePath(QStringLiteral("kinds/") + QString::fromLatin1(r.name));
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(file(r.source), path));
        const bool opened = open(path);
        if (r.type < 0) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(onlyBox(), texts.text(5079) + core::kCrLf + QString::fromLatin1(r.name));
            continue;
        }
        EXPECT_TRUE(opened) << onlyBox().toStdString();
        EXPECT_TRUE(sink.boxes().empty()) << onlyBox().toStdString();
        EXPECT_EQ(model->state().CurrentImageType, r.type);
        EXPECT_EQ(model->picture().size(), QSize(w, h));
    }
}

TEST_F(Loader, FailuresAreReportedAndLeaveTheDisplayedImageAsItWas)
{
    const int w = 16, h = 12;
    ASSERT_TRUE(writeFits16(file("good.fits"), w, h, skyImage(w, h, 800, {})));
    ASSERT_TRUE(open(file("good.fits")));
    const int low = model->low();
    const QImage picture = model->picture();

    test::writeFile(file("bad.fits"), QByteArray("SIMPLE  =                    T").leftJustified(2880, ' '));
    // Cut short (a PGM beyond the bound says so instead: bigpictures_test).
    test::writeFile(file("bad.pgm"), "P5\n70 70\n65535\n");
    test::writeFile(file("bad.jpg"), "not a jpeg");
    test::writeFile(file("bad.bmp"), "BMnot a bitmap");
    test::writeFile(file("bad.pic"), "QORPIC");
    struct Case {
        const char *name;
        int text;
    } cases[] = {{"bad.fits", 6098}, {"bad.pgm", 93}, {"bad.jpg", 5719}, {"missing.jpg", 5718},
                 {"bad.bmp", 5080},  {"bad.pic", 95}, {"photo.xyz", 5079}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        EXPECT_FALSE(open(file(c.name)));
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_TRUE(sink.boxes().front().text.startsWith(texts.text(c.text).trimmed()))
            << sink.boxes().front().text.toStdString();
        EXPECT_EQ(model->state().CurrentImageType, FitsImage);
        EXPECT_EQ(model->image().Width, w);
        EXPECT_EQ(model->image().Height, h);
        EXPECT_EQ(model->low(), low);
        EXPECT_EQ(model->picture(), picture);
        EXPECT_EQ(model->title(), QStringLiteral("good.fits"));
    }
}

// Every way a load can fail leaves the model under the shown picture as it was, whichever way
// the load came in (Open, the loader's own call, the focus tool's reading of a frame, Next)
// and whether the shown image's work files were still to be written or already on disk: its
// solved stars, Previous/Next, the remembered request and background entry, the chart-match
// status, and the work files a background laid from it records (its rendered picture and
// its 16-bit PIC source).
TEST_F(Loader, EveryFailedLoadLeavesTheShownImageAndItsWorkFilesAsTheyWere)
{
    const int w = 40, h = 30;
    ASSERT_TRUE(writeFits16(file("shown.fits"), w, h, skyImage(w, h, 1200, {{12, 20, 1.8, 15000}})));
    ASSERT_TRUE(writeFits16(file("whole.fits"), 64, 48, skyImage(64, 48, 900, {})));
    test::writeFile(file("shown.txt"), "Nuit du 3 mars\nSeeing 2\"\n");
    test::writeFile(file("damaged.fits"), QByteArray("SIMPLE  =                    T").leftJustified(2880, ' '));
    test::writeFile(file("cut.fits"), test::readFile(file("whole.fits")).left(2880 + 100));
    ASSERT_TRUE(QDir(work.path()).mkdir(QStringLiteral("folder.fits")));
    test::writeFile(file("bad.pic"), "QORPIC");
    test::writeFile(file("bad.pgm"), "P5\n8 8\n65535\n\x01\x02");
    test::writeFile(file("bad.jpg"), "not a jpeg");
    test::writeFile(file("bad.bmp"), "BMnot a bitmap");
    test::writeFile(file("raw.cr2"), "raw bytes"); // no converter in the program folder
    test::writeFile(file("photo.xyz"), "?");

    struct Failure {
        const char *name;
        const char *file;
        int type;
    } failures[] = {
        {"damaged FITS", "damaged.fits", FitsImage},
        {"FITS cut short", "cut.fits", FitsImage},
        {"missing file", "absent.fits", FitsImage},
        {"folder in place of the file", "folder.fits", FitsImage},
        {"PIC of no known variant", "bad.pic", PicImage},
        {"kind the loader does not know", "photo.xyz", 9},
        {"damaged PGM", "bad.pgm", PgmImage},
        {"damaged JPEG", "bad.jpg", JpegImage},
        {"damaged BMP", "bad.bmp", BmpImage},
        {"camera raw without its converter", "raw.cr2", RawImage},
    };
    enum Way { Open, Loader, FocusFrame, Next };
    const char *wayNames[] = {"Open", "the loader", "the focus tool's frame", "Next"};

    const auto picOf = [](const QString &path, std::vector<std::int16_t> &pixels) {
        voz::PixelImageInfo info;
        info.FileName = QFile::encodeName(path).toStdString();
        const int variant = voz::GetPicImageInfo(info);
        pixels.clear();
        if (variant < 0 || variant > 3 || voz::ReadPicPixels(info, variant, pixels) != voz::kOk)
            return QSize();
        return QSize(info.Width, info.Height);
    };

    for (const bool written : {false, true}) {
        for (int way = Open; way <= Next; ++way) {
            for (const Failure &f : failures) {
                SCOPED_TRACE(std::string(f.name) + " through " + wayNames[way] +
                             (written ? ", work files written" : ", work files pending"));
                // The shown image: a FITS opened from the object's list to update background
                // entry 2, laid over a survey field that did not match the chart, then solved.
                model->userFiles.objectName = QStringLiteral("M 42");
                model->userFiles.entries = {{file("whole.fits"), FitsImage, QString()},
                                            {file("shown.fits"), FitsImage, QString()},
                                            {file(f.file), f.type, QString()}};
                model->userFiles.index = 2;
                model->state().ChartMatchStatus = 1;
                ASSERT_TRUE(model->LoadImageFile(FitsImage, file("shown.fits"), QStringLiteral("M 42"), 0, 2, -1,
                                                 file("shown.txt"), 0, 0, 0))
                    << onlyBox().toStdString();
                model->solvedStars() = {SolvedStar{12, 20, 5.5, -5.4, -1, 7.5f, 0, QStringLiteral("HIP 1"), {}},
                                        SolvedStar{30, 8, 5.51, -5.38, 0, 11.2f, 0, {}, {}}};
                if (written) {
                    ASSERT_TRUE(model->renderer().flush());
                }
                ASSERT_TRUE(model->previousEnabled() && model->nextEnabled());
                const DisplayedImageState before = model->state();
                const std::vector<std::int16_t> pixels = model->image().Pixels;
                const QImage picture = model->picture();
                const QString imagePath = params.get(core::StrKey::Image_path);
                const int low = model->low(), high = model->high();
                const QByteArray header = test::readFile(file("_Qorw_tmp.fti"));
                ASSERT_FALSE(header.isEmpty());
                sink.clear();

                bool loaded = true;
                std::vector<core::RecordingMessageSink::Box> failure;
                switch (way) {
                case Open: loaded = open(file(f.file)); break;
                case Loader:
                    model->state().ChartMatchStatus = 0;
                    loaded = model->LoadImageFile(f.type, file(f.file), QString::fromLatin1(f.file), 0, -1, 0,
                                                  QString(), 0, 0, 0);
                    break;
                case FocusFrame:
                    model->state().ChartMatchStatus = 0;
                    loaded = model->TryLoadImageFile(f.type, file(f.file), failure);
                    break;
                case Next: loaded = model->StepUserFiles(+1); break;
                }
                EXPECT_FALSE(loaded);
                // A kind code the loader does not know is the caller's to report (Open does).
                const std::size_t said = f.type == 9 && way != Open ? 0u : 1u;
                EXPECT_EQ(sink.boxes().size() + failure.size(), said) << "one message says why";

                const DisplayedImageState &after = model->state();
                EXPECT_EQ(model->solvedStars().size(), 2u) << "the solved stars stay drawn and exported";
                EXPECT_TRUE(model->previousEnabled());
                EXPECT_TRUE(model->nextEnabled());
                EXPECT_EQ(model->userFiles.index, 2);
                EXPECT_EQ(after.LastLoadType, before.LastLoadType);
                EXPECT_EQ(after.LastLoadPath, before.LastLoadPath);
                EXPECT_EQ(after.LastLoadTitle, before.LastLoadTitle);
                EXPECT_EQ(after.LastLoadToBackground, before.LastLoadToBackground);
                EXPECT_EQ(after.BackgroundEntryIndex, 2);
                EXPECT_EQ(after.CurrentImageType, FitsImage);
                EXPECT_EQ(after.PicFilePath, before.PicFilePath);
                EXPECT_EQ(after.DisplayedPath, before.DisplayedPath);
                EXPECT_EQ(after.ImageTitle, QStringLiteral("M 42"));
                EXPECT_EQ(after.ImageCommentText, before.ImageCommentText);
                EXPECT_EQ(after.ChartMatchStatus, 1) << "the shown field's match with the chart";
                EXPECT_TRUE(model->controls().updateImageBack);
                EXPECT_EQ(model->low(), low);
                EXPECT_EQ(model->high(), high);
                EXPECT_TRUE(model->image().Pixels == pixels);
                EXPECT_EQ(model->picture(), picture);
                EXPECT_EQ(params.get(core::StrKey::Image_path), imagePath);
                EXPECT_TRUE(test::readFile(file("_Qorw_tmp.fti")) == header) << "the header text of the shown image";

                // What "Fond de carte" and "Editer..." would read: the shown image's rendered
                // picture and its 16-bit source, whole.
                ASSERT_TRUE(model->renderer().flush());
                std::vector<std::int16_t> source;
                EXPECT_EQ(picOf(after.PicFilePath, source), QSize(w, h)) << "the PIC source of the shown image";
                EXPECT_TRUE(source == pixels) << "the PIC source holds the shown pixels";
                const QImage rendered(imagePath);
                EXPECT_EQ(rendered.convertToFormat(QImage::Format_RGB32), picture.convertToFormat(QImage::Format_RGB32))
                    << "the rendered picture is the shown one";
            }
        }
    }
}

// An image loaded for the chart's background (a sky-survey field laid under the chart) goes
// to the chart alone: the picture window's image, its pixels, thresholds, controls, solved
// stars and work files stay those of the picture it shows, whatever the kind of either.
TEST_F(Loader, AnImageForTheChartsBackgroundLeavesTheShownImageAsItWas)
{
    const int w = 64, h = 48;
    ASSERT_TRUE(writeFits16(file("shown.fits"), w, h, skyImage(w, h, 1000, {{20, 30, 2.0, 20000}})));
    ASSERT_TRUE(writeFits16(file("field.fits"), 30, 20, skyImage(30, 20, 3000, {{10, 10, 1.5, 9000}})));
    test::writeFile(file("field.pgm"), pgm16(6, 4, std::vector<std::uint16_t>(24, 4000)));
    QImage rgb(36, 22, QImage::Format_RGB32);
    rgb.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(rgb.save(file("field.jpg"), "JPG"));
    ASSERT_TRUE(rgb.save(file("field.bmp"), "BMP"));
    QImage plain(40, 30, QImage::Format_RGB32);
    plain.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(plain.save(file("shown.jpg"), "JPG"));

    // What the table keeps, read when the picture is handed over (it copies both files then).
    struct Registered {
        QString title;
        QSize picture;
        int picWidth = -1;
    };
    std::vector<Registered> registered;
    model->addBackgroundImage = [&](const QString &title, const QString &picture, const QString &source) {
        Registered r{title, QImage(picture).size(), -1};
        if (!source.isEmpty()) {
            voz::PixelImageInfo info;
            info.FileName = QFile::encodeName(source).toStdString();
            if (voz::GetPicImageInfo(info) >= 0)
                r.picWidth = info.Width;
        }
        registered.push_back(r);
    };
    const auto picWidth = [](const QString &path) {
        voz::PixelImageInfo info;
        info.FileName = QFile::encodeName(path).toStdString();
        return voz::GetPicImageInfo(info) >= 0 ? int(info.Width) : -1;
    };

    struct Row {
        const char *shown;
        int shownType;
        const char *field;
        int fieldType;
        QSize fieldSize;
        int fieldPicWidth; // -1: no PIC source
    } rows[] = {
        {"shown.fits", FitsImage, "field.fits", FitsImage, {30, 20}, 30},
        {"shown.fits", FitsImage, "field.pgm", PgmImage, {6, 4}, 6},
        {"shown.fits", FitsImage, "field.jpg", JpegImage, {36, 22}, -1},
        {"shown.fits", FitsImage, "field.bmp", BmpImage, {36, 22}, -1},
        {"shown.jpg", JpegImage, "field.fits", FitsImage, {30, 20}, 30},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.shown) + " shown, " + r.field + " for the chart");
        ASSERT_TRUE(open(file(r.shown))) << onlyBox().toStdString();
        model->solvedStars().push_back({});
        const std::vector<std::int16_t> pixels = model->image().Pixels;
        const QImage picture = model->picture();
        const int low = model->low(), high = model->high();
        const PictureControls controls = model->controls();
        const QString imagePath = params.get(core::StrKey::Image_path);
        const QString picPath = model->state().PicFilePath;
        const QSize shownSize(model->image().Width, model->image().Height);
        registered.clear();

        model->state().ChartMatchStatus = 0;
        EXPECT_FALSE(model->LoadImageFile(r.fieldType, file(r.field), QStringLiteral("DSS"), -1, -1, 0, QString(), 0,
                                          0, 0));
        EXPECT_TRUE(sink.boxes().empty()) << onlyBox().toStdString();
        ASSERT_EQ(registered.size(), 1u);
        EXPECT_EQ(registered[0].title, QStringLiteral("DSS"));
        EXPECT_EQ(registered[0].picture, r.fieldSize);
        EXPECT_EQ(registered[0].picWidth, r.fieldPicWidth);

        EXPECT_EQ(model->state().CurrentImageType, r.shownType);
        EXPECT_EQ(model->title(), QString::fromLatin1(r.shown));
        EXPECT_EQ(QSize(model->image().Width, model->image().Height), shownSize);
        EXPECT_TRUE(model->image().Pixels == pixels) << "the pixels under the shown picture";
        EXPECT_EQ(model->picture(), picture);
        EXPECT_EQ(model->low(), low);
        EXPECT_EQ(model->high(), high);
        EXPECT_EQ(model->controls().thresholds, controls.thresholds);
        EXPECT_EQ(model->controls().astrometry, controls.astrometry);
        EXPECT_EQ(model->solvedStars().size(), 1u);
        EXPECT_EQ(params.get(core::StrKey::Image_path), imagePath);
        EXPECT_EQ(model->state().PicFilePath, picPath);
        // The work files the window's commands read are the shown image's again.
        ASSERT_TRUE(model->renderer().flush());
        EXPECT_EQ(QImage(imagePath).size(), shownSize);
        if (r.shownType == FitsImage) {
            EXPECT_EQ(picWidth(picPath), shownSize.width());
        }
    }
}

// The header text in the work folder (what the star-list export reads) is the shown image's,
// load after load: a load that fails or goes under the chart leaves it, a FITS image shown
// brings its own, an image shown without a FITS header leaves none behind.
TEST_F(Loader, TheHeaderTextIsTheShownImagesOwnLoadAfterLoad)
{
    ASSERT_TRUE(writeDatedFits16(file("a.fits"), 30, 20, skyImage(30, 20, 1000, {{10, 10, 1.5, 9000}}),
                                 "2024-01-15T21:00:00"));
    ASSERT_TRUE(writeDatedFits16(file("b.fits"), 40, 30, skyImage(40, 30, 2000, {{20, 12, 2.0, 8000}}),
                                 "1999-09-09T09:09:09"));
    test::writeFile(file("b-cut.fits"), test::readFile(file("b.fits")).left(2880 + 300));
    test::writeFile(file("damaged.fits"), QByteArray("SIMPLE  =                    T").leftJustified(2880, ' '));
    test::writeFile(file("bad.pic"), "QORPIC");
    test::writeFile(file("bad.jpg"), "not a jpeg");
    test::writeFile(file("c.pgm"), pgm16(6, 4, std::vector<std::uint16_t>(24, 4000)));
    QImage rgb(36, 22, QImage::Format_RGB32);
    rgb.fill(qRgb(200, 100, 50));
    ASSERT_TRUE(rgb.save(file("c.jpg"), "JPG"));
    ASSERT_TRUE(rgb.save(file("c.bmp"), "BMP"));

    enum How { Show, Fail, UnderChart };
    struct Step {
        const char *name;
        const char *file;
        int type;
        How how;
        const char *date; // DATE-OBS of the header text afterwards; none: no header text
    } steps[] = {
        {"a FITS shown", "a.fits", FitsImage, Show, "2024-01-15T21:00:00"},
        {"a FITS cut inside its pixels", "b-cut.fits", FitsImage, Fail, "2024-01-15T21:00:00"},
        {"a damaged FITS", "damaged.fits", FitsImage, Fail, "2024-01-15T21:00:00"},
        {"a missing FITS", "absent.fits", FitsImage, Fail, "2024-01-15T21:00:00"},
        {"a PIC of no known variant", "bad.pic", PicImage, Fail, "2024-01-15T21:00:00"},
        {"a damaged JPEG", "bad.jpg", JpegImage, Fail, "2024-01-15T21:00:00"},
        {"another FITS under the chart", "b.fits", FitsImage, UnderChart, "2024-01-15T21:00:00"},
        {"a PGM under the chart", "c.pgm", PgmImage, UnderChart, "2024-01-15T21:00:00"},
        {"another FITS shown", "b.fits", FitsImage, Show, "1999-09-09T09:09:09"},
        {"a JPEG shown", "c.jpg", JpegImage, Show, nullptr},
        {"the first FITS shown again", "a.fits", FitsImage, Show, "2024-01-15T21:00:00"},
        {"a PGM shown", "c.pgm", PgmImage, Show, nullptr},
        {"another FITS cut short after a PGM", "b-cut.fits", FitsImage, Fail, nullptr},
        {"another FITS under the chart after a PGM", "b.fits", FitsImage, UnderChart, nullptr},
        {"the first FITS shown after a PGM", "a.fits", FitsImage, Show, "2024-01-15T21:00:00"},
        {"a BMP shown", "c.bmp", BmpImage, Show, nullptr},
        {"the other FITS shown after a BMP", "b.fits", FitsImage, Show, "1999-09-09T09:09:09"},
        {"no image", "", NoImage, Show, nullptr},
    };
    int registered = 0;
    model->addBackgroundImage = [&](const QString &, const QString &, const QString &) { ++registered; };
    const QString header = file("_Qorw_tmp.fti");
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        sink.clear();
        const int before = registered;
        model->state().ChartMatchStatus = 0;
        const bool shown = model->LoadImageFile(s.type, *s.file ? file(s.file) : QString(), QString::fromLatin1(s.file),
                                                s.how == UnderChart ? -1 : 0, -1, 0, QString(), 0, 0, 0);
        EXPECT_EQ(shown, s.how == Show) << onlyBox().toStdString();
        EXPECT_EQ(registered - before, s.how == UnderChart ? 1 : 0);
        EXPECT_EQ(sink.boxes().size(), s.how == Fail ? 1u : 0u) << onlyBox().toStdString();
        QString date;
        const bool dated = QFile::exists(header) && GetFitsStringKeyword(header, QStringLiteral("DATE-OBS"), date, nullptr);
        if (s.date) {
            EXPECT_TRUE(dated);
            EXPECT_EQ(date, QLatin1String(s.date));
        } else {
            EXPECT_FALSE(dated) << "a header text left for an image without one: " << date.toStdString();
        }
    }
}

// An image that lies among the work folder's temporary files (a sky-survey field, which the
// next request rewrites or removes, failed or not) is shown from a copy in the shown image's
// own work files: the picture, the 16-bit source and the path the readers take keep the shown
// image's bytes whatever becomes of the file it came from. An image of the user's is still
// shown from its own file, and one laid under the chart is not copied.
TEST_F(Loader, AnImageOfTheWorkFoldersTemporaryFilesIsShownFromItsOwnCopy)
{
    // Two pictures and two 16-bit images of different contents, each kind.
    const auto gif = [](const char *colour) {
        return QByteArray::fromHex(QByteArray("47494638396101000100800000") + colour +
                                   "ffffff21f90400000000002c00000000010001000002024401003b");
    };
    const QByteArray gifA = gif("000000"), gifB = gif("ff0000");
    const auto bmp = [](QRgb colour) {
        QImage i(6, 4, QImage::Format_RGB32);
        i.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        i.save(&buffer, "BMP");
        return bytes;
    };
    const QByteArray bmpA = bmp(qRgb(200, 100, 50)), bmpB = bmp(qRgb(10, 20, 30));
    test::writeFile(file("a.pgm"), pgm16(5, 3, std::vector<std::uint16_t>(15, 4000)));
    ASSERT_TRUE(open(file("a.pgm")));
    ASSERT_TRUE(model->SavePic(file("a.pic")));
    test::writeFile(file("b.pgm"), pgm16(7, 2, std::vector<std::uint16_t>(14, 9000)));
    ASSERT_TRUE(open(file("b.pgm")));
    ASSERT_TRUE(model->SavePic(file("b.pic")));
    const QByteArray picA = test::readFile(file("a.pic")), picB = test::readFile(file("b.pic"));
    ASSERT_TRUE(writeDatedFits16(file("a.fits"), 30, 20, skyImage(30, 20, 1000, {{10, 10, 1.5, 9000}}),
                                 "2024-01-15T21:00:00"));
    ASSERT_TRUE(writeDatedFits16(file("b.fits"), 40, 30, skyImage(40, 30, 2000, {{20, 12, 2.0, 8000}}),
                                 "1999-09-09T09:09:09"));
    const QByteArray fitsA = test::readFile(file("a.fits")), fitsB = test::readFile(file("b.fits"));

    enum Then { Rewritten, Removed };
    struct Case {
        const char *name;
        int type;
        const char *source;
        QByteArray first, next;
        Then then;
        bool copied; // shown from a copy of its own
    } cases[] = {
        {"a survey GIF, rewritten", GifImage, "_Qorw_tmp_dss.gif", gifA, gifB, Rewritten, true},
        {"a survey GIF, removed", GifImage, "_Qorw_tmp_dss.gif", gifA, gifB, Removed, true},
        {"a survey PIC, rewritten", PicImage, "_Qorw_tmp_dss.pic", picA, picB, Rewritten, true},
        {"a survey PIC, removed", PicImage, "_Qorw_tmp_dss.pic", picA, picB, Removed, true},
        {"a BMP of the work folder", BmpImage, "_Qorw_tmp_x.bmp", bmpA, bmpB, Removed, true},
        {"a camera FITS, rewritten", FitsImage, "_Qorw_tmp_acq.fit", fitsA, fitsB, Rewritten, true},
        {"a camera FITS, cut short", FitsImage, "_Qorw_tmp_acq.fit", fitsA, fitsB.left(2880 + 100), Rewritten, true},
        {"a user's FITS", FitsImage, "user.fits", fitsA, fitsB, Rewritten, false},
        {"a user's GIF", GifImage, "user.gif", gifA, gifB, Rewritten, false},
        {"a user's PIC", PicImage, "user.pic", picA, picB, Rewritten, false},
        {"a user's BMP", BmpImage, "user.bmp", bmpA, bmpB, Rewritten, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        // A FITS image shown before, its work files pending.
        ASSERT_TRUE(writeFits16(file("f.fits"), 9, 9, skyImage(9, 9, 1000, {})));
        ASSERT_TRUE(open(file("f.fits")));
        const QString source = file(c.source);
        test::writeFile(source, c.first);
        ASSERT_TRUE(model->LoadImageFile(c.type, source, QStringLiteral("DSS"), 0, -1, 0, QString(), 0, 0, 0))
            << onlyBox().toStdString();
        EXPECT_TRUE(sink.boxes().empty()) << onlyBox().toStdString();
        const QImage shown = model->picture();
        const bool is16Bit = c.type == PicImage || c.type == FitsImage;
        // What the readers take: the rendered picture or the picture file ("Fond de carte"),
        // the 16-bit source, the displayed path (the information, the focus tool).
        const QString picture = params.get(core::StrKey::Image_path);
        const QString pic = model->state().PicFilePath;
        const QString displayed = model->state().DisplayedPath;
        if (c.copied) {
            EXPECT_NE(picture, source);
            EXPECT_NE(displayed, source);
            if (is16Bit) {
                EXPECT_NE(pic, source);
            }
        } else {
            EXPECT_EQ(displayed, source);
            if (c.type != FitsImage) {
                EXPECT_EQ(is16Bit ? pic : picture, source);
            }
            continue; // the user's own file: shown from it, as it stands
        }
        if (c.then == Removed)
            QFile::remove(source);
        else
            test::writeFile(source, c.next);
        model->renderer().flush();
        EXPECT_EQ(QImage(picture).convertToFormat(QImage::Format_ARGB32), shown.convertToFormat(QImage::Format_ARGB32));
        EXPECT_TRUE(test::readFile(displayed) == c.first) << "the displayed file";
        if (c.type == PicImage) {
            EXPECT_TRUE(test::readFile(pic) == c.first) << "the 16-bit source";
        } else if (c.type == FitsImage) {
            // The converted source holds the shown pixels; the header text is the shown file's.
            voz::PixelImageInfo info;
            info.FileName = QFile::encodeName(pic).toStdString();
            std::vector<std::int16_t> pixels;
            const int variant = voz::GetPicImageInfo(info);
            ASSERT_TRUE(variant >= 0 && variant <= 3) << variant;
            ASSERT_EQ(voz::ReadPicPixels(info, variant, pixels), voz::kOk);
            EXPECT_EQ(QSize(info.Width, info.Height), QSize(30, 20));
            QString date;
            EXPECT_TRUE(GetFitsStringKeyword(file("_Qorw_tmp.fti"), QStringLiteral("DATE-OBS"), date, nullptr));
            EXPECT_EQ(date.toStdString(), "2024-01-15T21:00:00");
        }
        // Loading the rewritten source again shows what it now holds, or says it cannot.
        sink.clear();
        if (c.then == Rewritten && model->LoadImageFile(c.type, source, QStringLiteral("DSS"), 0, -1, 0, QString(), 0, 0, 0)) {
            EXPECT_TRUE(test::readFile(model->state().DisplayedPath) == c.next);
        }
    }

    // Laid under the chart, a survey field is registered from its own file, as it stands; the
    // shown image's files stay as they were.
    sink.clear();
    ASSERT_TRUE(open(file("f.fits")));
    model->renderer().flush();
    const QByteArray shownPic = test::readFile(file("_Qorw_tmp.pic"));
    test::writeFile(file("_Qorw_tmp.gif"), gifB);
    QString registeredPicture;
    model->addBackgroundImage = [&](const QString &, const QString &picture, const QString &) { registeredPicture = picture; };
    test::writeFile(file("_Qorw_tmp_dss.gif"), gifA);
    model->state().ChartMatchStatus = 0;
    EXPECT_FALSE(model->LoadImageFile(GifImage, file("_Qorw_tmp_dss.gif"), QStringLiteral("DSS"), -1, -1, 0, QString(), 0, 0, 0));
    EXPECT_EQ(registeredPicture, file("_Qorw_tmp_dss.gif"));
    EXPECT_TRUE(test::readFile(file("_Qorw_tmp.gif")) == gifB);
    model->renderer().flush();
    EXPECT_TRUE(test::readFile(file("_Qorw_tmp.pic")) == shownPic);
    EXPECT_EQ(model->state().DisplayedPath, file("f.fits"));
    EXPECT_TRUE(sink.boxes().empty()) << onlyBox().toStdString();
}

// A FITS image shown whose header cannot be dumped (the header text is a file the program may
// not write): the load says so, and the header text of the image shown before does not stay
// to be taken for the new one's.
TEST_F(Loader, AFitsShownWithoutItsHeaderLeavesNoOtherImagesHeader)
{
    ASSERT_TRUE(writeDatedFits16(file("a.fits"), 30, 20, skyImage(30, 20, 1000, {{10, 10, 1.5, 9000}}),
                                 "2024-01-15T21:00:00"));
    ASSERT_TRUE(writeDatedFits16(file("b.fits"), 40, 30, skyImage(40, 30, 2000, {{20, 12, 2.0, 8000}}),
                                 "1999-09-09T09:09:09"));
    const QString header = file("_Qorw_tmp.fti");
    ASSERT_TRUE(open(file("a.fits"))) << onlyBox().toStdString();
    ASSERT_TRUE(QFile::setPermissions(header, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ASSERT_TRUE(open(file("b.fits"))) << onlyBox().toStdString();
    EXPECT_EQ(onlyBox(), texts.text(5061));
    EXPECT_EQ(model->state().DisplayedPath, file("b.fits"));
    QString date;
    EXPECT_FALSE(QFile::exists(header) && GetFitsStringKeyword(header, QStringLiteral("DATE-OBS"), date, nullptr))
        << "the header of the image shown before: " << date.toStdString();
    // The next FITS image brings its own again.
    sink.clear();
    ASSERT_TRUE(open(file("a.fits"))) << onlyBox().toStdString();
    EXPECT_TRUE(sink.boxes().empty()) << onlyBox().toStdString();
    EXPECT_TRUE(GetFitsStringKeyword(header, QStringLiteral("DATE-OBS"), date, nullptr));
    EXPECT_EQ(date.toStdString(), "2024-01-15T21:00:00");
}

// A FIFO, a device or a folder under an image's name, and a missing image, of every kind:
// one box that names the file and says what stands there (never a library's error code),
// without waiting on the FIFO.
TEST_F(Loader, ASpecialOrMissingFileIsNamedAndSaysWhatItIs)
{
    const char *const names[] = {"x.fits", "x.fit", "x.pic", "x.pgm", "x.ppm", "x.jpg", "x.bmp", "x.gif"};
    for (const char *name : names) {
        for (test::Special kind : test::kSpecialKinds) {
            SCOPED_TRACE(std::string(name) + " as a " + test::specialName(kind));
            QTemporaryDir dir;
            const QString path = dir.filePath(QString::fromLatin1(name));
            ASSERT_TRUE(test::makeSpecial(kind, path));
            sink.clear();
            test::FifoWatchdog watchdog(path, 5000);
            EXPECT_FALSE(open(path));
            EXPECT_FALSE(watchdog.released()) << "the load waited on the FIFO";
            const QString box = onlyBox();
            EXPECT_TRUE(box.contains(QDir::toNativeSeparators(path))) << box.toStdString();
            EXPECT_TRUE(box.contains(texts.text(9340))) << box.toStdString();
            EXPECT_FALSE(box.contains(QStringLiteral("104"))) << box.toStdString();
        }
        SCOPED_TRACE(std::string(name) + " missing");
        sink.clear();
        const QString missing = work.filePath(QStringLiteral("missing-") + QString::fromLatin1(name));
        EXPECT_FALSE(open(missing));
        const QString box = onlyBox();
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(missing))) << box.toStdString();
        EXPECT_TRUE(box.contains(texts.text(9341))) << box.toStdString();
        EXPECT_FALSE(box.contains(QStringLiteral("104"))) << box.toStdString();
    }
}

TEST_F(Loader, AStaleTemporaryPicIsNeverReadForAFailedConversion)
{
    const int w = 8, h = 8;
    ASSERT_TRUE(writeFits16(file("first.fits"), w, h, skyImage(w, h, 800, {})));
    ASSERT_TRUE(open(file("first.fits")));
    model->renderer().flush(); // the work files follow the frame
    ASSERT_TRUE(QFile::exists(file("_Qorw_tmp.pic")));
    test::writeFile(file("broken.pgm"), "P5\n8 8\n65535\n\x01\x02");
    EXPECT_FALSE(open(file("broken.pgm")));
    EXPECT_TRUE(onlyBox().startsWith(texts.text(93))) << onlyBox().toStdString();
    EXPECT_EQ(model->state().CurrentImageType, FitsImage);
}

TEST_F(Loader, SaveFailureNamesThePath)
{
    const int w = 8, h = 8;
    ASSERT_TRUE(writeFits16(file("s.fits"), w, h, skyImage(w, h, 800, {})));
    ASSERT_TRUE(open(file("s.fits")));
    const QString target = file("no-such-folder/out.pic");
    EXPECT_FALSE(model->SavePic(target));
    EXPECT_TRUE(onlyBox().startsWith(texts.text(5113))) << onlyBox().toStdString();
    EXPECT_TRUE(onlyBox().contains(QDir::toNativeSeparators(target)));
}

TEST_F(Loader, RawGoesThroughTheConverterWithThePathAsOneArgument)
{
    // The stub writes its arguments and a 16-bit PGM to its second argument.
    const int w = 4, h = 2;
    test::writeFile(file("sensor.pgm"), pgm16(w, h, {10, 20, 30, 40, 50, 60, 70, 80}));
    stubConverter("printf '%s\\n' \"$@\" > '" + file("args.txt").toUtf8() + "'\ncp '" +
                  file("sensor.pgm").toUtf8() + "' \"$2\"\n");
    const QString raw = file("it's \"my\" $(touch pwned) photo.nef");
    test::writeFile(raw, "raw");
    ASSERT_TRUE(open(raw)) << onlyBox().toStdString();
    EXPECT_EQ(model->state().CurrentImageType, RawImage);
    EXPECT_EQ(model->image().at(0, h - 1), 5);
    EXPECT_EQ(model->image().at(3, 0), 40);
    const QStringList args = QString::fromUtf8(test::readFile(file("args.txt"))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], raw);
    EXPECT_EQ(args[1], file("_Qorw_tmp.pgm"));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("pwned"))));
}

TEST_F(Loader, RawConverterFailuresTakeTheirTexts)
{
    test::writeFile(file("x.cr2"), "raw");
    struct Case {
        const char *body; // empty: no converter
        int timeoutMs;
        int text;
    } cases[] = {{nullptr, 20000, 5888}, {"exit 3\n", 20000, 5890}, {"exit 2\n", 20000, 5889},
                 {"sleep 5\n", 300, 5889}, {"exit 0\n", 20000, 93}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QFile::remove(program.filePath(QStringLiteral("qor_raw2pgm")));
        if (c.body)
            stubConverter(c.body);
        make(c.timeoutMs);
        sink.clear();
        QElapsedTimer t;
        t.start();
        EXPECT_FALSE(open(file("x.cr2")));
        EXPECT_LT(t.elapsed(), 4000);
        EXPECT_TRUE(onlyBox().startsWith(texts.text(c.text).left(20))) << onlyBox().toStdString();
    }
}

TEST_F(Loader, StarProfileOfASyntheticStarGivesItsWidthAndCentre)
{
    const int w = 60, h = 60;
    ASSERT_TRUE(writeFits16(file("star.fits"), w, h, skyImage(w, h, 2000, {{30.3, 24.6, 2.5, 30000}}, 0)));
    ASSERT_TRUE(open(file("star.fits")));
    const auto p = model->Profile(15, 10, 45, 40);
    ASSERT_TRUE(p.found);
    EXPECT_NEAR(p.fwhmX, 2.5 * 2.354820045, 0.01 * 2.5 * 2.354820045);
    EXPECT_NEAR(p.fwhmY, 2.5 * 2.354820045, 0.01 * 2.5 * 2.354820045);
    EXPECT_NEAR(p.x, 31.3, 0.05); // 1-based
    EXPECT_NEAR(p.y, 25.6, 0.05);
    EXPECT_NEAR(p.background, 1000, 2);
    EXPECT_FALSE(model->Profile(1, 50, 10, 60).found);
}

// A camera frame opened in the picture window whose rectangle holds no star gives no profile,
// over 200 noise draws of each kind; the frame's star beside it is found in each of them.
TEST_F(Loader, AStarProfileOnlyForAStarOverTwoHundredDrawsOfEachStarlessKind)
{
    namespace sf = test::starfields;
    for (const sf::Starless kind : sf::kStarlessKinds) {
        int profiles = 0, starsFound = 0;
        for (int k = 0; k < 200; ++k) {
            sf::Frame f = sf::starlessFrame(kind, 5000u + 1000u * std::uint32_t(kind) + std::uint32_t(k), 31, 120, 90);
            // A star of FWHM 4 in the far corner, as a frame of the sky holds one.
            sf::addStar(f, 8, 82, 4, 4, 40 * f.noise + 2000);
            ASSERT_TRUE(writeFits16(file("frame.fits"), f.width, f.height, f.cameraValues()));
            ASSERT_TRUE(open(file("frame.fits")));
            const auto none = model->Profile(f.x1, f.y1, f.x2, f.y2);
            if (none.found || none.fwhmX != 0 || none.fwhmY != 0)
                ++profiles;
            const auto star = model->Profile(3, 77, 15, 89);
            if (star.found && std::abs(star.x - 9) < 0.1 && std::abs(star.fwhmX - 4) < 0.2)
                ++starsFound;
        }
        EXPECT_EQ(profiles, 0) << test::starfields::name(kind);
        EXPECT_EQ(starsFound, 200) << test::starfields::name(kind);
    }
}

} // namespace

namespace {

TEST_F(Loader, PreviousAndNextWalkTheObjectsFilesWithoutWrap)
{
    const auto fits = [&](const char *name, double sky) {
        EXPECT_TRUE(writeFits16(file(name), 40, 30, skyImage(40, 30, sky, {{20, 15, 2.0, 20000}})));
        return file(name);
    };
    UserFileList &l = model->userFiles;
    l.objectName = QStringLiteral("M 42");
    l.entries = {{fits("a.fits", 1000), FitsImage, file("a.txt")},
                 {fits("b.fits", 2000), FitsImage, file("b.txt")},
                 {file("missing.fits"), FitsImage, QString()},
                 {fits("d.fits", 4000), FitsImage, file("d.txt")}};
    test::writeFile(file("a.txt"), "premier\nfichier");
    test::writeFile(file("d.txt"), "dernier");
    l.index = 1;
    ASSERT_TRUE(model->LoadImageFile(FitsImage, l.entries[0].path, l.objectName, 0, -1, -1, file("a.txt"), 0, 0, 0));
    EXPECT_FALSE(model->previousEnabled());
    EXPECT_TRUE(model->nextEnabled());
    EXPECT_EQ(model->state().ImageCommentText, QStringLiteral("premier\r\nfichier"));

    EXPECT_FALSE(model->StepUserFiles(-1)); // first: nothing, no message
    EXPECT_EQ(l.index, 1);
    EXPECT_TRUE(sink.boxes().empty());

    ASSERT_TRUE(model->StepUserFiles(+1));
    EXPECT_EQ(l.index, 2);
    EXPECT_EQ(model->state().LastLoadPath, l.entries[1].path);
    EXPECT_EQ(model->title(), QStringLiteral("M 42"));
    EXPECT_TRUE(model->state().ImageCommentText.isEmpty()); // its comment file does not exist
    EXPECT_TRUE(model->previousEnabled());
    EXPECT_TRUE(model->nextEnabled());
    const auto shown = model->image().Pixels;

    // A file that fails: reported, the shown image, its place and buttons stay.
    EXPECT_FALSE(model->StepUserFiles(+1));
    EXPECT_EQ(sink.boxes().size(), 1u);
    EXPECT_EQ(l.index, 2);
    EXPECT_EQ(model->image().Pixels, shown);
    EXPECT_TRUE(model->previousEnabled());
    EXPECT_TRUE(model->nextEnabled());

    l.index = 3; // as if the failing entry were skipped by the list's owner
    ASSERT_TRUE(model->StepUserFiles(+1));
    EXPECT_EQ(l.index, 4);
    EXPECT_EQ(model->state().ImageCommentText, QStringLiteral("dernier"));
    EXPECT_FALSE(model->nextEnabled());
    EXPECT_FALSE(model->StepUserFiles(+1)); // last: no wrap
    EXPECT_EQ(l.index, 4);
}

TEST_F(Loader, ResetGivesTheGreyPaletteAndTheLoadThresholds)
{
    ASSERT_TRUE(writeFits16(file("r.fits"), 40, 30, skyImage(40, 30, 1000, {{20, 15, 2.0, 20000}})));
    ASSERT_TRUE(open(file("r.fits")));
    const QImage first = model->picture().copy();
    ASSERT_TRUE(model->SetPalette(3));
    ASSERT_TRUE(model->Render(10, 20));
    ASSERT_TRUE(model->ResetThresholds());
    EXPECT_EQ(model->state().PaletteCode, 1);
    EXPECT_EQ(model->low(), model->state().LowThreshold);
    EXPECT_EQ(model->high(), model->state().HighThreshold);
    EXPECT_EQ(model->picture(), first);
    // Negative twice gives the first rendering again.
    ASSERT_TRUE(model->Render(model->high(), model->low()));
    EXPECT_NE(model->picture(), first);
    ASSERT_TRUE(model->Render(model->high(), model->low()));
    EXPECT_EQ(model->picture(), first);
}

TEST_F(Loader, SaveFormatFollowsTheChosenFilterNotTheName)
{
    ASSERT_TRUE(writeFits16(file("s.fits"), 40, 30, skyImage(40, 30, 1000, {{20, 15, 2.0, 20000}})));
    ASSERT_TRUE(open(file("s.fits")));
    ASSERT_TRUE(model->SaveAs(file("as-pic.bmp"), 2));
    QFile pic(file("as-pic.bmp"));
    ASSERT_TRUE(pic.open(QIODevice::ReadOnly));
    EXPECT_FALSE(pic.peek(2) == "BM");
    PictureModel reread(messages, params, PictureEnvironment{work.path(), work.path(), 0, 20000});
    ASSERT_TRUE(reread.LoadImageFile(PicImage, file("as-pic.bmp"), QStringLiteral("x"), 0, -1, 0, QString(), 0, 0, 0));
    EXPECT_EQ(reread.image().Pixels, model->image().Pixels);

    ASSERT_TRUE(model->SaveAs(file("as-bmp.pic"), 1));
    const QImage bmp(file("as-bmp.pic"), "BMP");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(40, 30));
    EXPECT_TRUE(sink.boxes().empty());
}

} // namespace

namespace {

// A FITS image of any BITPIX with its raw values (no scaling applied by CFITSIO), BZERO and
// BSCALE written as cards, and BLANK for integer images when given.
struct FitsFixture {
    const char *name;
    int bitpix;
    int w, h;
    double bzero, bscale;
    bool blank;
    std::vector<double> raw; // the stored values, row 0 (the bottom) first
};

bool writeRawFits(const QString &path, const FitsFixture &c)
{
    QFile::remove(path);
    fitsfile *f = nullptr;
    int status = 0;
    const QByteArray p = QFile::encodeName(path);
    fits_create_diskfile(&f, p.constData(), &status);
    long naxes[2] = {c.w, c.h};
    fits_create_img(f, c.bitpix, 2, naxes, &status);
    if (c.bzero != 0.0)
        fits_write_key_dbl(f, "BZERO", c.bzero, 12, "test", &status);
    if (c.bscale != 1.0)
        fits_write_key_dbl(f, "BSCALE", c.bscale, 12, "test", &status);
    if (c.blank) {
        long blank = c.bitpix == 8 ? 255 : -7;
        fits_write_key_lng(f, "BLANK", blank, "test", &status);
    }
    fits_set_bscale(f, 1.0, 0.0, &status); // the values below are the stored ones
    std::vector<double> values = c.raw;
    fits_write_img(f, TDOUBLE, 1, LONGLONG(values.size()), values.data(), &status);
    fits_close_file(f, &status);
    return status == 0;
}

std::vector<double> pattern(int n, double first, double step, int period)
{
    std::vector<double> v(std::size_t(n), 0.0);
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = first + step * double((i * 7919) % period);
    return v;
}

} // namespace

// The FITS road decodes in memory and writes its work files after the frame; what it shows
// and writes must be the bytes of the file road (the FITS converted to a PIC file, the PIC
// read back and rendered), which is what loading that PIC file still does.
TEST_F(Loader, FitsInMemoryGivesTheBytesOfTheFileRoad)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<FitsFixture> cases = {
        {"bytes 7x5", BYTE_IMG, 7, 5, 0, 1, false, pattern(35, 0, 1, 256)},
        {"unsigned 33x17", SHORT_IMG, 33, 17, 32768, 1, false, pattern(33 * 17, -32000, 37, 1700)},
        {"signed with negatives 1x9", SHORT_IMG, 1, 9, 0, 1, false, {-300, -2, 0, 5, 9000, 17, -1, 3, 4}},
        {"unsigned with BLANK 6x6", SHORT_IMG, 6, 6, 32768, 1, true, pattern(36, -40, 1, 13)},
        {"signed with BLANK 5x4", SHORT_IMG, 5, 4, 0, 1, true, pattern(20, -9, 3, 11)},
        {"long scaled 13x11", LONG_IMG, 13, 11, 100, 0.5, false, pattern(143, -70000, 1001, 140)},
        {"float with NaN and infinity 10x7", FLOAT_IMG, 10, 7, 0, 1, false, pattern(70, 0.25, 0.37, 50)},
        {"double integers 5x3", DOUBLE_IMG, 5, 3, 0, 1, false, pattern(15, 100, 1000, 15)},
        {"constant 4x4", SHORT_IMG, 4, 4, 32768, 1, false, std::vector<double>(16, 1000.0)},
    };
    cases[6].raw[3] = nan;
    cases[6].raw[11] = inf;
    cases[6].raw[12] = -inf;
    for (std::size_t i : {3u, 4u})
        cases[i].raw[5] = -7; // the BLANK value

    for (const FitsFixture &c : cases) {
        SCOPED_TRACE(c.name);
        sink.clear();
        QTemporaryDir roadWork;
        const QString fits = file("case.fits");
        ASSERT_TRUE(writeRawFits(fits, c));

        // The file road: conversion to a PIC file, then that file loaded.
        const QString referencePic = roadWork.filePath(QStringLiteral("reference.pic"));
        ASSERT_EQ(voz::Fits2pic(QFile::encodeName(fits).toStdString(),
                                QFile::encodeName(referencePic).toStdString(), 0.0, 0, 0, voz::Durability::Scratch),
                  0);
        PictureModel road(messages, params, PictureEnvironment{roadWork.path(), program.path(), 0, 20000});
        ASSERT_TRUE(road.LoadImageFile(PicImage, referencePic, QStringLiteral("r"), 0, -1, 0, QString(), 0, 0, 0));
        road.renderer().flush();

        ASSERT_TRUE(open(fits)) << onlyBox().toStdString();
        EXPECT_TRUE(sink.boxes().empty());
        EXPECT_EQ(model->image().Width, c.w);
        EXPECT_EQ(model->image().Height, c.h);
        EXPECT_EQ(model->image().Pixels, road.image().Pixels);
        EXPECT_EQ(model->low(), road.low());
        EXPECT_EQ(model->high(), road.high());
        ASSERT_EQ(model->picture().size(), road.picture().size());
        for (int y = 0; y < c.h; ++y)
            ASSERT_EQ(0, std::memcmp(model->picture().constScanLine(y), road.picture().constScanLine(y), std::size_t(c.w)))
                << "row " << y;
        EXPECT_EQ(model->picture().colorTable(), road.picture().colorTable());

        model->renderer().flush();
        const QByteArray pic = test::readFile(file("_Qorw_tmp.pic"));
        EXPECT_FALSE(pic.isEmpty());
        EXPECT_EQ(pic, test::readFile(referencePic));
        const QByteArray bmp = test::readFile(file("_Qorw_tmp.bmp"));
        EXPECT_FALSE(bmp.isEmpty());
        EXPECT_EQ(bmp, test::readFile(roadWork.filePath(QStringLiteral("_Qorw_tmp.bmp"))));
    }
}

// The decoding buffers are reused: a smaller image after a larger one, then a failed load,
// then a PIC load must each show their own pixels, and the pending PIC of a conversion is
// never written from a buffer that a later load decoded into.
TEST_F(Loader, ReusedBuffersNeverMixTwoImages)
{
    const auto big = skyImage(40, 30, 3000, {{10, 10, 2.0, 9000}});
    const auto small = skyImage(9, 7, 500, {});
    ASSERT_TRUE(writeFits16(file("big.fits"), 40, 30, big));
    ASSERT_TRUE(writeFits16(file("small.fits"), 9, 7, small));
    ASSERT_TRUE(open(file("big.fits")));
    ASSERT_TRUE(open(file("small.fits")));
    ASSERT_TRUE(open(file("big.fits")));
    ASSERT_TRUE(open(file("small.fits"))); // into the buffer that held the first big image
    ASSERT_EQ(model->image().Pixels.size(), small.size());
    for (std::size_t i = 0; i < small.size(); ++i)
        ASSERT_EQ(model->image().Pixels[i], std::int16_t(small[i] / 2)) << i;

    // A PIC load writes the conversion still pending, as it stood, before reusing a buffer.
    ASSERT_TRUE(model->SavePic(file("copy.pic")));
    ASSERT_TRUE(model->LoadImageFile(PicImage, file("copy.pic"), QStringLiteral("c"), 0, -1, 0, QString(), 0, 0, 0));
    voz::PixelImageInfo info;
    info.FileName = QFile::encodeName(file("_Qorw_tmp.pic")).toStdString();
    ASSERT_EQ(voz::GetPicImageInfo(info), 0);
    std::vector<std::int16_t> written;
    ASSERT_EQ(voz::ReadPicPixels(info, 0, written), 0);
    EXPECT_EQ(info.Width, 9);
    EXPECT_EQ(written, model->image().Pixels);

    // A failed FITS load leaves the shown pixels and picture as they were.
    const QImage shown = model->picture();
    const auto pixels = model->image().Pixels;
    test::writeFile(file("short.fits"), test::readFile(file("big.fits")).left(2880 + 100));
    EXPECT_FALSE(open(file("short.fits")));
    EXPECT_EQ(model->image().Pixels, pixels);
    EXPECT_EQ(model->picture(), shown);
}
