// Pictures of every size a camera makes, opened by the picture window's one loader: JPEG
// from 7200 x 4800 (34.6 megapixels) to 12000 x 9000 (108 megapixels), BMP, GIF, FITS, PGM
// and PIC at 7200 x 4800, each shown whole with its blocks' colours or values where they
// were written. A picture whose header declares more than any memory holds is refused with
// the box that says so and gives its size, and the shown image stays; small and damaged
// pictures keep their boxes. The pictures are written at test time into a temporary folder.
#include "images/picturemodel.h"
#include "picturemodelfixture.h"

#include "core/fileio.h"
#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "support/largepictures.h"
#include "support/testsupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace qor;
using namespace qor::images;
using namespace qor::test::pictures;

struct BigPictures : test::images::PictureModelFixture {};

// The colour of the picture's block centres, within `tolerance` on each channel.
void expectBlocks(const QImage &shown, int w, int h, int tolerance)
{
    ASSERT_EQ(shown.size(), QSize(w, h));
    for (auto [i, j] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}, {7, 9}, {12, 3}}) {
        const int x = blockCentre(i, w), y = blockCentre(j, h);
        const QRgb want = blockColour(blockOf(x, w), blockOf(y, h));
        const QRgb got = shown.pixel(x, y);
        EXPECT_LE(std::abs(qRed(got) - qRed(want)), tolerance) << "block " << i << "," << j;
        EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), tolerance) << "block " << i << "," << j;
        EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), tolerance) << "block " << i << "," << j;
    }
}

// One picture of the table below, written, opened and looked at.
struct Row {
    const char *name;
    int w, h;
    int type;
    int tolerance; // on a block's colour (JPEG is lossy)
};

// Every kind the picture window opens, at the sizes of today's cameras: each is shown whole,
// its blocks where they were written, and no box is shown. The 16-bit kinds keep their
// values (halved) with row 0 at the bottom.
void openEach(BigPictures &t, std::initializer_list<Row> rows)
{
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        t.sink.clear();
        const QString path = t.file(QString::fromLatin1(r.name));
        const bool written = r.type == FitsImage  ? writeBlockFits(path, r.w, r.h)
                             : r.type == PgmImage ? writeBlockPgm(path, r.w, r.h)
                                                  : writeBlockPicture(path, r.w, r.h);
        ASSERT_TRUE(written);
        PictureModel &model = *t.model;
        const bool opened = model.OpenFile(path);
        std::printf("%s: %s\n", r.name, opened ? "shown" : qPrintable(t.boxes().simplified()));
        EXPECT_TRUE(opened) << t.boxes().toStdString();
        EXPECT_TRUE(t.sink.boxes().empty()) << t.boxes().toStdString();
        EXPECT_EQ(model.state().CurrentImageType, r.type);
        EXPECT_EQ(model.image().Width, r.w);
        EXPECT_EQ(model.image().Height, r.h);
        EXPECT_EQ(model.title(), QString::fromLatin1(r.name));
        if (opened && (r.type == FitsImage || r.type == PgmImage)) {
            ASSERT_EQ(model.picture().size(), QSize(r.w, r.h));
            for (auto [i, j] : {std::pair{0, 0}, {15, 0}, {0, 15}, {15, 15}, {7, 9}}) {
                const int x = blockCentre(i, r.w), top = blockCentre(j, r.h);
                EXPECT_EQ(model.image().at(x, r.h - 1 - top), blockValue(i, j) / 2) << "block " << i << "," << j;
            }
            // The rendering keeps the order of the values: a brighter block is no darker.
            EXPECT_GE(qGray(model.picture().pixel(blockCentre(15, r.w), blockCentre(15, r.h))),
                      qGray(model.picture().pixel(blockCentre(0, r.w), blockCentre(0, r.h))));
        } else if (opened) {
            expectBlocks(model.picture(), r.w, r.h, r.tolerance);
        }
        QFile::remove(path);
    }
}

TEST_F(BigPictures, AJpegOfEverySizeCamerasMakeOpens)
{
    openEach(*this, {{"7200x4800.jpg", 7200, 4800, JpegImage, 4},
                     {"8256x5504.jpg", 8256, 5504, JpegImage, 4},
                     {"9504x6336.jpg", 9504, 6336, JpegImage, 4},
                     {"12000x9000.jpg", 12000, 9000, JpegImage, 4}});
    // The work picture of a JPEG (what a background laid from it copies) holds the picture.
    const QString jpeg = file(QStringLiteral("again.jpg"));
    ASSERT_TRUE(writeBlockPicture(jpeg, 7200, 4800));
    ASSERT_TRUE(model->OpenFile(jpeg)) << boxes().toStdString();
    ASSERT_TRUE(model->renderer().flush());
    EXPECT_EQ(params.get(core::StrKey::Image_path), file(QStringLiteral("_Qorw_tmp.bmp")));
    expectBlocks(core::ReadRegularImage(file(QStringLiteral("_Qorw_tmp.bmp"))), 7200, 4800, 4);
}

TEST_F(BigPictures, EveryOtherKindOpensAtACameraSize)
{
    openEach(*this, {{"7200x4800.bmp", 7200, 4800, BmpImage, 0},
                     {"7200x4800.gif", 7200, 4800, GifImage, 0},
                     {"7200x4800.fits", 7200, 4800, FitsImage, 0},
                     {"7200x4800.pgm", 7200, 4800, PgmImage, 0},
                     {"12000x9000.fits", 12000, 9000, FitsImage, 0}});
}

// A header that declares a picture beyond the bound, in every kind: the box says the picture
// is too large and gives its size, never that the file cannot be read, and the picture shown
// before stays with its work files.
TEST_F(BigPictures, APictureBeyondMemoryIsRefusedWithItsSize)
{
    const QString shown = file(QStringLiteral("shown.jpg"));
    ASSERT_TRUE(writeBlockPicture(shown, 640, 480));
    ASSERT_TRUE(model->OpenFile(shown)) << boxes().toStdString();
    model->renderer().flush();
    const QImage before = model->picture();

    struct Row {
        const char *name;
        QByteArray bytes;
        qint64 w, h;
    } rows[] = {
        {"huge.bmp", bmpHeader(100000, 100000), 100000, 100000},
        {"wide.bmp", bmpHeader(40000, 100), 40000, 100},
        {"huge.gif", gifHeader(65000, 65000), 65000, 65000},
        {"huge.jpg", jpegHeader(60000, 60000), 60000, 60000},
        {"huge.fits", fitsHeader(100000, 100000), 100000, 100000},
        {"wide.fits", fitsHeader(40000, 10), 40000, 10},
        {"huge.pgm", pgmHeader(100000, 100000), 100000, 100000},
        {"huge.ppm", QByteArray(pgmHeader(70000, 70000)).replace(1, 1, "6"), 70000, 70000},
        {"huge.pic", picHeader(32767, 32767), 32767, 32767},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        sink.clear();
        const QString path = file(QString::fromLatin1(r.name));
        test::writeFile(path, r.bytes);
        EXPECT_FALSE(model->OpenFile(path));
        std::printf("%s: %s\n", r.name, qPrintable(boxes().simplified()));
        ASSERT_EQ(sink.boxes().size(), 1u) << boxes().toStdString();
        EXPECT_TRUE(saysTooLarge(texts, sink.boxes().front().text, r.w, r.h));
        EXPECT_EQ(sink.boxes().front().icon, core::MessageIcon::Error);
        EXPECT_EQ(model->title(), QStringLiteral("shown.jpg"));
        EXPECT_EQ(model->picture(), before);
        EXPECT_EQ(model->state().CurrentImageType, JpegImage);
    }
    // The shown picture's work file is still its own.
    model->renderer().flush();
    EXPECT_EQ(core::ReadRegularImage(file(QStringLiteral("_Qorw_tmp.bmp"))).size(), QSize(640, 480));
}

// The other side: small and odd pictures open as before, damaged ones keep the box that says
// the file cannot be read (not the too-large one).
TEST_F(BigPictures, SmallOddAndDamagedPicturesBehaveAsBefore)
{
    struct Good {
        const char *name;
        int w, h;
        int tolerance; // on the blocks' colours; -1: blocks too small for JPEG's to be kept
    } good[] = {{"one.jpg", 1, 1, -1},      {"one.bmp", 1, 1, 0},        {"one.gif", 1, 1, 0},
                {"thin.jpg", 3000, 2, -1},  {"tall.bmp", 2, 3000, 0},    {"small.gif", 40, 30, 0},
                {"sides.jpg", 32767, 16, -1}, {"small.jpg", 640, 480, 4}};
    for (const Good &g : good) {
        SCOPED_TRACE(g.name);
        sink.clear();
        const QString path = file(QString::fromLatin1(g.name));
        ASSERT_TRUE(writeBlockPicture(path, g.w, g.h));
        EXPECT_TRUE(model->OpenFile(path)) << boxes().toStdString();
        EXPECT_TRUE(sink.boxes().empty()) << boxes().toStdString();
        EXPECT_EQ(model->picture().size(), QSize(g.w, g.h));
        if (g.tolerance >= 0)
            expectBlocks(model->picture(), g.w, g.h, g.tolerance);
    }

    // A whole JPEG cut after its header, and one cut in its data.
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    ASSERT_TRUE(blockPicture(640, 480).save(&whole, "JPEG", 90));
    const QByteArray jpeg = whole.data();
    struct Bad {
        const char *name;
        QByteArray bytes;
        int text;
    } bad[] = {
        {"text.jpg", "not a jpeg", 5719},           {"header.jpg", jpeg.left(20), 5719},
        {"text.bmp", "BMnot a bitmap", 5080},        {"text.gif", "GIF89a not a gif", 223},
        {"cut.pgm", "P5\n70 70\n65535\n\1\2", 93},  {"empty.pgm", "P5\n0 0\n65535\n", 93},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.name);
        sink.clear();
        const QString path = file(QString::fromLatin1(b.name));
        test::writeFile(path, b.bytes);
        EXPECT_FALSE(model->OpenFile(path));
        ASSERT_EQ(sink.boxes().size(), 1u) << boxes().toStdString();
        EXPECT_TRUE(sink.boxes().front().text.startsWith(texts.text(b.text).trimmed())) << boxes().toStdString();
        EXPECT_EQ(model->title(), QStringLiteral("small.jpg"));
    }
}

} // namespace
