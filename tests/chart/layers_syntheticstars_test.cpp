// Synthetic star pictures: the store's fixed index, a store written by the data-build code
// read back picture by picture, the permission by field size, and the drawing with its
// fallback when the store is missing.
#include "chart/layers/syntheticstars.h"
#include "core/messages.h"
#include "layers_testchart.h"

#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QDir>
#include <sys/stat.h>

using namespace qor::chart;
using namespace qor::chart::test;

namespace {

struct Boxes {
    qor::core::UiTexts texts = qor::core::UiTexts::fromTsv(
        QStringLiteral("3\tQor\n5722\tFichier des étoiles synthétiques colorées non trouvé :\n"));
    qor::core::RecordingMessageSink sink;
    qor::core::Messages messages{texts, sink};
};

bool writeStore(const QString &folder)
{
    QSaveFile f(folder + QStringLiteral("/vur.csy"));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (int k = 0; k < kSyntheticPictures; ++k) {
        const int set = k / 225, n = k % 225 + 1;
        const QByteArray b = EncodeSyntheticPicture(SyntheticColourImage(set, (n - 1) / 9 + 1, (n - 1) % 9 + 1),
                                                    SyntheticStoreSize(k));
        if (b.isEmpty())
            return false;
        f.write(b);
    }
    return f.commit();
}

} // namespace

TEST(SyntheticStars, StoreIndex)
{
    struct Row {
        const char *name;
        int set, n;
        qint64 offset;
        int size;
    } rows[] = {
        {"set 0 picture 1", 0, 1, 0, 843},
        {"set 1 picture 1", 1, 1, 197100, 851},
        {"set 2 picture 1", 2, 1, 402957, 863},
        {"set 2 picture 225", 2, 225, 616042, 1196},
        {"set 3 picture 1", 3, 1, 617238, 903},
        {"set 3 picture 225", 3, 225, 834676, 1154},
    };
    for (const Row &r : rows) {
        const int k = r.set * 225 + r.n - 1;
        EXPECT_EQ(SyntheticStoreOffset(k), r.offset) << r.name;
        EXPECT_EQ(SyntheticStoreSize(k), r.size) << r.name;
    }
    EXPECT_EQ(SyntheticStoreOffset(900), 835830);
    EXPECT_EQ(SyntheticPictureNumber(3, 9), 27);
    EXPECT_EQ(SyntheticPictureNumber(25, 9), 225);
    EXPECT_EQ(SyntheticPictureNumber(1, 1), 1);
}

TEST(SyntheticStars, PicturesFollowTheirProfiles)
{
    // Set 0, faint classes: one pixel of grey 195 and nothing around it.
    const QImage faint = SyntheticGreyImage(0, 1);
    EXPECT_EQ(faint.size(), QSize(27, 27));
    EXPECT_EQ(qRed(faint.pixel(13, 13)), 195);
    EXPECT_EQ(qRed(faint.pixel(14, 13)), 0);
    EXPECT_EQ(SyntheticGreyImage(0, 12), faint) << "classes 1 to 12 share one image";
    EXPECT_NE(SyntheticGreyImage(0, 13), faint);
    // Set 3: a soft spot of peak 78 gone within five pixels; classes up to 13 share it.
    const QImage soft = SyntheticGreyImage(3, 13);
    EXPECT_EQ(qRed(soft.pixel(13, 13)), 78);
    EXPECT_GT(qRed(soft.pixel(15, 13)), 0);
    EXPECT_EQ(qRed(soft.pixel(18, 13)), 0);
    // The brightest class: white core, light out to about eleven pixels in set 0.
    const QImage bright = SyntheticGreyImage(0, 25);
    EXPECT_EQ(bright.pixel(13, 13) | 0xFF000000u, qRgb(255, 255, 255));
    EXPECT_GT(qRed(bright.pixel(13 + 10, 13)), 0);
    // Colour classes tint the same profile: blue-white first, red last.
    const QImage blue = SyntheticColourImage(1, 20, 1), red = SyntheticColourImage(1, 20, 9);
    EXPECT_GT(qBlue(blue.pixel(13, 18)), qRed(blue.pixel(13, 18)));
    EXPECT_GT(qRed(red.pixel(13, 18)), qBlue(red.pixel(13, 18)));
}

TEST(SyntheticStars, StoreWrittenAndReadBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeStore(dir.path()));
    EXPECT_EQ(QFile(dir.filePath(QStringLiteral("vur.csy"))).size(), 835830);
    Boxes b;
    SyntheticStarStore store;
    ASSERT_TRUE(store.Open(dir.path(), b.messages));
    for (const auto &[set, n] : {std::pair{0, 1}, std::pair{2, 225}, std::pair{3, 225}, std::pair{1, 100}}) {
        const QByteArray bytes = store.Extract(set, n);
        EXPECT_EQ(bytes.size(), SyntheticStoreSize(set * 225 + n - 1));
        const QImage img = QImage::fromData(bytes);
        ASSERT_FALSE(img.isNull()) << set << "/" << n;
        EXPECT_EQ(img.convertToFormat(QImage::Format_RGB32),
                  SyntheticColourImage(set, (n - 1) / 9 + 1, (n - 1) % 9 + 1).convertToFormat(QImage::Format_RGB32))
            << set << "/" << n;
    }
    store.Close();
    EXPECT_TRUE(b.sink.boxes().empty());
}

TEST(SyntheticStars, ImagesAllowedByField)
{
    struct Row {
        const char *name;
        SyntheticStarSettings s;
        double fieldDeg;
        std::int16_t allowed;
    } rows[] = {
        {"display off", {0, 0, 2, 0, 1}, 1, 0},
        {"every zoom", {1, 0, 2, 0, 1}, 120, -1},
        {"10 degrees limit, 10 degrees", {1, 1, 2, 0, 1}, 10, -1},
        {"10 degrees limit, 10.1 degrees", {1, 1, 2, 0, 1}, 10.1, 0},
        {"unknown limit", {1, 1, 6, 0, 1}, 0.1, 0},
        {"0.5 degree limit", {1, 1, 5, 0, 1}, 0.5, -1},
    };
    for (const Row &r : rows)
        EXPECT_EQ(SyntheticImagesAllowed(r.s, float(r.fieldDeg * 3.14159265359 / 180.0)), r.allowed) << r.name;
}

TEST(SyntheticStars, DamagedStoreIsNamedOnceAndNeverWaitedFor)
{
    struct Row {
        const char *name;
        int damage; // 0 half the store, 1 a FIFO, 2 a folder
    } rows[] = {{"cut in half", 0}, {"fifo", 1}, {"folder", 2}};
    for (const Row &r : rows) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vur.csy"));
        if (r.damage == 0) {
            ASSERT_TRUE(writeStore(dir.path()));
            QFile f(path);
            ASSERT_TRUE(f.resize(f.size() / 2));
        } else if (r.damage == 1) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(QDir().mkpath(path));
        }
        Boxes b;
        SyntheticStars stars;
        TestChart c(60, 60, 1.0);
        SyntheticStarSettings s;
        s.SynthGaussian = 3; // the last set: its pictures lie in the lost half
        s.SynthColor = 1;
        for (int i = 0; i < 3; ++i)
            stars.DrawStar(*c.surface, 450, 450, 20, 5, s, dir.path(), b.messages);
        ASSERT_EQ(b.sink.boxes().size(), 1u) << r.name;
        EXPECT_TRUE(b.sink.boxes()[0].text.contains(QDir::toNativeSeparators(path))) << r.name;
    }
}

TEST(SyntheticStars, DrawingGreyColouredAndMissingStore)
{
    QTemporaryDir dir;
    Boxes b;
    SyntheticStars stars;
    TestChart c(60, 60, 1.0);
    SyntheticStarSettings s;
    s.SynthGaussian = 0;
    // Grey picture: OR'ed onto the chart, centred on the star.
    EXPECT_EQ(stars.DrawStar(*c.surface, 450, 450, 25, 1, s, dir.path(), b.messages), SyntheticStars::Result::Drawn);
    EXPECT_EQ(c.px(30, 30), qRgb(255, 255, 255));
    s.SynthGaussian = 4;
    EXPECT_EQ(stars.DrawStar(*c.surface, 450, 450, 25, 1, s, dir.path(), b.messages), SyntheticStars::Result::NoSymbol);

    // Coloured pictures without a store: one message, that star blank, the next ones grey.
    s.SynthGaussian = 1;
    s.SynthColor = 1;
    EXPECT_EQ(stars.DrawStar(*c.surface, 450, 450, 20, 5, s, dir.path(), b.messages), SyntheticStars::Result::NoSymbol);
    EXPECT_EQ(stars.DrawStar(*c.surface, 450, 450, 20, 5, s, dir.path(), b.messages), SyntheticStars::Result::Drawn);
    EXPECT_EQ(stars.DrawStar(*c.surface, 450, 450, 20, 5, s, dir.path(), b.messages), SyntheticStars::Result::Drawn);
    ASSERT_EQ(b.sink.boxes().size(), 1u);
    EXPECT_TRUE(b.sink.boxes()[0].text.contains(QStringLiteral("vur.csy")));
    EXPECT_EQ(s.SynthColor, 1) << "the user's setting is not switched off";

    // With a store: the set is loaded once and a colour class beyond 9 counts as 9.
    ASSERT_TRUE(writeStore(dir.path()));
    SyntheticStars fresh;
    TestChart d(60, 60, 1.0);
    EXPECT_EQ(fresh.DrawStar(*d.surface, 450, 450, 25, 12, s, dir.path(), b.messages), SyntheticStars::Result::Drawn);
    EXPECT_EQ(fresh.LoadedSyntheticSet(), 1);
    EXPECT_EQ(fresh.colourImage(225).convertToFormat(QImage::Format_RGB32),
              SyntheticColourImage(1, 25, 9).convertToFormat(QImage::Format_RGB32));
    const QRgb centre = d.px(30, 40);
    EXPECT_GT(qRed(centre), qBlue(centre)) << "a red star";
    EXPECT_EQ(b.sink.boxes().size(), 1u);
}
