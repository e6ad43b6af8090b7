// The atlas's files: hour folders, numbered images, INF texts (the PIC edition's file and the
// GIF edition's folder index), PIC reading and rendering, on fixture folders.
#include "atlasfixture.h"

#include "atlas/atlaslayout.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

using namespace qor;
using qor::atlas::AtlasHotSpot;
using qor::test::atlas::AtlasFixture;

// Joins the gtest fixture with AtlasFixture, so each TEST_F starts with its own temporary folders,
// settings and message sink. Table tests that need a clean folder for each row build a local
// AtlasFixture f inside the loop and leave the inherited one alone.
struct Files : ::testing::Test, AtlasFixture {
    qor::atlas::AtlasState &s() { return files->state(); }
    // Runs the display sequence and checks a rule along the way: the show callback runs exactly
    // once when the display succeeds and not at all when it fails. The tests that go through this
    // helper check that as well as the result.
    bool display(const QString &base, int hour)
    {
        int shows = 0;
        const bool r = files->DisplayAtlasObjectAtHour(QStringLiteral("M 42"), base, std::int16_t(hour),
                                                       [&] { ++shows; });
        EXPECT_EQ(shows, r ? 1 : 0);
        return r;
    }
};

TEST_F(Files, EditionFollowsTheSetting)
{
    // The setting and the state are separate: FormatCode and Extension change when
    // SetAtlasImageFormat reads Bt_format, so a test that changes the setting must call it again.
    params.set(core::IntKey::Bt_format, 0);
    files->SetAtlasImageFormat();
    EXPECT_EQ(s().FormatCode, 2);
    EXPECT_EQ(s().Extension, QStringLiteral(".GIF"));
    // 7 is neither of the two usual values 0 and 1; it shows that a value other than 0 can also
    // select the PIC edition.
    params.set(core::IntKey::Bt_format, 7);
    files->SetAtlasImageFormat();
    EXPECT_EQ(s().FormatCode, 1);
    EXPECT_EQ(s().Extension, QStringLiteral(".PIC"));
}

TEST_F(Files, ImagesFolderDefaultsToTheDataFoldersAtlas)
{
    params.set(core::StrKey::BT_images_path, QString());
    params.set(core::StrKey::Catalog_path, QStringLiteral("/data/catalog"));
    EXPECT_EQ(files->imagesFolder(), QStringLiteral("/data/catalog/atlas"));
    // The closing slash is dropped, so callers can add their own separator without doubling it.
    params.set(core::StrKey::BT_images_path, QStringLiteral("/media/cd/"));
    EXPECT_EQ(files->imagesFolder(), QStringLiteral("/media/cd"));
}

TEST_F(Files, HourFolderSearchedInTheObjectsHourThenNextThenPrevious)
{
    // The search goes round the clock: after 23 comes 0 and before 0 comes 23. With objectHour 5
    // and the picture in 06H, chosenHour is 6; with no picture anywhere, the result falls back to
    // the object's own hour.
    struct Row {
        const char *name;
        int objectHour, fileHour; // -1: no file
        int chosenHour;
    } rows[] = {
        {"own hour", 5, 5, 5},
        {"next hour", 5, 6, 6},
        {"previous hour", 5, 4, 4},
        {"hour 23 found in 00H", 23, 0, 0},
        {"hour 0 found in 23H", 0, 23, 23},
        {"nowhere: the own hour", 12, -1, 12},
    };
    for (const Row &r : rows) {
        // A new root for each row, since a picture left by an earlier row could be found in a
        // neighbouring hour.
        AtlasFixture f;
        if (r.fileHour >= 0)
            f.writePic(r.fileHour, QStringLiteral("M42_1.PIC"));
        // The object's own folder exists even when the picture lies elsewhere. In the row "next
        // hour" 05H is there but empty, so the search must look for the picture and not just for
        // the folder.
        f.folder(r.objectHour);
        f.files->state().ImageBaseName = QStringLiteral("M42_1");
        std::int16_t hour = std::int16_t(r.objectHour);
        // -1 means success here and 0 failure, unlike RenderAtlasImage, which returns 0 on success
        // and -1 on failure.
        ASSERT_EQ(f.files->LocateAtlasIndexFile(hour), -1) << r.name;
        const QString chosen = QStringLiteral("%1H").arg(r.chosenHour, 2, 10, QLatin1Char('0'));
        const QString own = QStringLiteral("%1H").arg(r.objectHour, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(f.files->state().HourFolder, f.root.path() + QLatin1Char('/') + chosen + QLatin1Char('/')) << r.name;
        EXPECT_EQ(f.files->state().MainImagePath, f.files->state().HourFolder + QStringLiteral("M42_1.PIC")) << r.name;
        // The folder comes from the hour where the picture was found, the file name from the
        // object's hour: for object hour 5 and a picture in 06H the path ends in 06H/05H.IDX.
        EXPECT_EQ(f.files->state().IndexPath, f.files->state().HourFolder + own + QStringLiteral(".IDX"))
            << r.name << ": the index keeps the object's own hour";
    }
}

TEST_F(Files, MissingAtlasFolderSays158)
{
    // The path is under the temporary root but is never created, which stands for a disc that is
    // not there.
    params.set(core::StrKey::BT_images_path, root.filePath(QStringLiteral("not-mounted")));
    s().ImageBaseName = QStringLiteral("M42_1");
    // A marker value: if it is still there after the call, the failure left the index path of the
    // state untouched.
    s().IndexPath = QStringLiteral("kept");
    std::int16_t hour = 5;
    EXPECT_EQ(files->LocateAtlasIndexFile(hour), 0);
    EXPECT_EQ(boxes(), QStringList{QStringLiteral("Accès au CD-ROM impossible\nRemédiez au problème et essayez à nouveau")});
    EXPECT_EQ(s().IndexPath, QStringLiteral("kept"));
}

TEST_F(Files, NumberedVariantsListed)
{
    // The list starts with the main image, then takes the numbers from 1 upwards without the main
    // one, and stops at the first number with no file. For M42_2 with files 1, 2 and 3 this gives
    // 2, 1, 3; without file 1 it gives 2 alone, although 3 exists.
    struct Row {
        const char *name;
        const char *base;
        std::vector<const char *> files;
        std::vector<const char *> list;
    } rows[] = {
        {"no underscore: one image", "M42", {"M42.PIC", "M42_1.PIC"}, {"M42.PIC"}},
        {"main 2 of 1..3", "M42_2", {"M42_1.PIC", "M42_2.PIC", "M42_3.PIC"}, {"M42_2.PIC", "M42_1.PIC", "M42_3.PIC"}},
        {"missing 1 ends the search", "M42_2", {"M42_2.PIC", "M42_3.PIC"}, {"M42_2.PIC"}},
        {"numbers without leading zeros", "N7_1", {"N7_1.PIC", "N7_2.PIC", "N7_02.PIC"}, {"N7_1.PIC", "N7_2.PIC"}},
    };
    for (const Row &r : rows) {
        AtlasFixture f;
        // The content is one letter and no picture: the list is made from file names, and nothing
        // is decoded at this stage.
        for (const char *name : r.files)
            f.writeText(3, QLatin1String(name), "x");
        // Sets by hand what LocateAtlasIndexFile would have left in the state. The closing slash
        // matters, because the image paths are HourFolder and the name simply joined.
        f.files->state().HourFolder = f.folder(3) + QLatin1Char('/');
        f.files->state().ImageBaseName = QLatin1String(r.base);
        ASSERT_TRUE(f.files->BuildAtlasImageList()) << r.name;
        QStringList names;
        // ImageNames and ImagePaths count from 1, so the loop runs up to and including ImageCount,
        // and index 1 is the main image.
        for (int i = 1; i <= f.files->state().ImageCount; ++i)
            names << f.files->state().ImageNames[std::size_t(i)];
        QStringList want;
        for (const char *n : r.list)
            want << QLatin1String(n);
        EXPECT_EQ(names, want) << r.name;
        EXPECT_EQ(f.files->state().CurrentImage, 1) << r.name;
        EXPECT_EQ(f.files->state().ImagePaths[1], f.files->state().HourFolder + want[0]) << r.name;
    }
}

TEST_F(Files, MoreThanTwentyImagesIsAnErrorOfTheDisplay)
{
    // Numbers 1 to 21 give one image more than the list takes. The pictures are 8 x 8 to keep the
    // writing short.
    for (int n = 1; n <= 21; ++n)
        writePic(5, QStringLiteral("M42_%1.PIC").arg(n), 8, 8);
    EXPECT_FALSE(display(QStringLiteral("M42_1"), 5));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("Impossible d'accéder l'image:"))) << boxes()[0].toStdString();
    // The sink keeps its boxes until it is cleared; without this the message of the first part
    // would still be counted.
    sink.clear();
    // With number 21 gone exactly 20 images remain, so the second display checks that the limit
    // itself is still accepted.
    QFile::remove(QDir(folder(5)).filePath(QStringLiteral("M42_21.PIC")));
    EXPECT_TRUE(display(QStringLiteral("M42_1"), 5));
    EXPECT_EQ(s().ImageCount, 20);
}

TEST_F(Files, DisplaySequenceMessages)
{
    // Records the status codes in the order they are sent, so that the test can check the last one
    // and look for one in between.
    std::vector<int> statuses;
    files->status = [&](int c) { statuses.push_back(c); };
    EXPECT_FALSE(display(QString(), 5));
    EXPECT_EQ(statuses, std::vector<int>{9}) << "no image: the status legend only";
    EXPECT_TRUE(boxes().isEmpty());
    statuses.clear();
    // Creates the hour folder without a picture, so the failure concerns the missing image; the
    // box then names the path in the object's own hour.
    folder(5);
    EXPECT_FALSE(display(QStringLiteral("M42_1"), 5));
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0], QStringLiteral("Impossible de localiser l'image:\r\n") + folder(5) +
                              QStringLiteral("/M42_1.PIC"));
    sink.clear();
    writePic(5, QStringLiteral("M42_1.PIC"));
    EXPECT_TRUE(display(QStringLiteral("M42_1"), 5));
    // Status 1 must come last after a success, and 7 must appear somewhere before it. The codes
    // between are left open.
    EXPECT_EQ(statuses.back(), 1);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), 7), statuses.end());
}

TEST(AtlasInf, DescriptionAndHotSpots)
{
    // A row with ok false also says what must survive the error: the description and hot spots
    // read before the bad line are kept, and later lines are not read. In "two blanks between
    // numbers" the correct line #5 6 7 8 b therefore gives no hot spot.
    struct Row {
        const char *name;
        const char *text;
        bool ok;
        const char *description;
        std::vector<AtlasHotSpot> spots; // in pixels; the parse multiplies by 15 and 12
    } rows[] = {
        {"description on two lines", "ignored\r\n{Nebula\r\nof Orion}\r\n", true, "Nebula\r\nof Orion", {}},
        {"description on one line", "{M 42}\n", true, "M 42", {}},
        {"hot spot with following lines", "#10 20 110 80 M 43\nfirst\nsecond\n@\nignored\n", true, "",
         {{10, 20, 110, 80, "M 43\r\nfirst\r\nsecond"}}},
        {"empty label", "#1 2 3 4 \n", true, "", {{1, 2, 3, 4, ""}}},
        {"a second description replaces the first", "{one}\n{two}\n", true, "two", {}},
        {"hot spot lines stop at a description", "#1 2 3 4 a\n{d\nmore}\nafter\n", true, "d\r\nmore",
         {{1, 2, 3, 4, "a"}}},
        {"two blanks between numbers", "{kept}\n#1  2 3 4 a\n#5 6 7 8 b\n", false, "kept", {}},
        {"no blank after the fourth number", "#1 2 3 4 a\n#5 6 7 8\n", false, "", {{1, 2, 3, 4, "a"}}},
        {"a field that is not a number", "#1 x 3 4 a\n", false, "", {}},
        {"Windows-1252 text", "{T\xeate de cheval}\n", true, "T\u00eate de cheval", {}},
    };
    for (const Row &r : rows) {
        QString description;
        QVector<AtlasHotSpot> spots;
        // The two factors differ on purpose of the check: 10 20 110 80 must become 150 240 1650
        // 960, and a mix-up of the X and Y factors would show.
        EXPECT_EQ(qor::atlas::ParseAtlasInf(QByteArray(r.text), 15, 12, description, spots), r.ok) << r.name;
        // The input is Windows-1252 and the expected text UTF-8: the single byte 0xEA of the last
        // row must come out as the letter U+00EA.
        EXPECT_EQ(description, QString::fromUtf8(r.description)) << r.name;
        // Must stop the test on a mismatch, because the loop below uses the same index in both
        // lists.
        ASSERT_EQ(spots.size(), qsizetype(r.spots.size())) << r.name;
        for (qsizetype i = 0; i < spots.size(); ++i) {
            const AtlasHotSpot &w = r.spots[std::size_t(i)];
            EXPECT_FLOAT_EQ(spots[i].X1, w.X1 * 15) << r.name;
            EXPECT_FLOAT_EQ(spots[i].Y1, w.Y1 * 12) << r.name;
            EXPECT_FLOAT_EQ(spots[i].X2, w.X2 * 15) << r.name;
            EXPECT_FLOAT_EQ(spots[i].Y2, w.Y2 * 12) << r.name;
            EXPECT_EQ(spots[i].Text, w.Text) << r.name;
        }
    }
}

TEST_F(Files, InfTextOfEachEdition)
{
    // PIC edition: NAME.INF beside the image.
    writePic(5, QStringLiteral("M42_1.PIC"));
    writeText(5, QStringLiteral("M42_1.INF"), "{Orion}\r\n#10 20 30 40 M 43\r\n");
    s().ImageBaseName = QStringLiteral("M42_1");
    std::int16_t hour = 5;
    // The order counts: LocateAtlasIndexFile sets HourFolder from the base name,
    // BuildAtlasImageList makes the image list from that folder, and ReadAtlasImageInfo then reads
    // the text for the current image.
    files->LocateAtlasIndexFile(hour);
    files->BuildAtlasImageList();
    files->ReadAtlasImageInfo();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s().Description, QStringLiteral("Orion"));
    ASSERT_EQ(s().HotSpotCount, 1);
    EXPECT_EQ(s().HotSpots[0].Text, QStringLiteral("M 43"));
    // A damaged line: message 107, what was read stays.
    writeText(5, QStringLiteral("M42_1.INF"), "{Orion}\r\n#10 20 30 40 M 43\r\n#1 2\r\n");
    // The line "#1 2" lacks two of its four numbers and a label, so the parse stops there. The
    // call reads the file afresh; the lists made before it are still valid.
    files->ReadAtlasImageInfo();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("Problème lors de la lecture du fichier d'information:")));
    // One and not two: a second reading replaces the hot spots of the first instead of adding to
    // them.
    EXPECT_EQ(s().HotSpotCount, 1);
    sink.clear();
    // A missing INF file has its own message, different from the one for a damaged file.
    QFile::remove(QDir(folder(5)).filePath(QStringLiteral("M42_1.INF")));
    files->ReadAtlasImageInfo();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].startsWith(QStringLiteral("Impossible d'accéder au fichier d'information:")));
    sink.clear();

    // GIF edition: the folder's index of the object's own hour.
    params.set(core::IntKey::Bt_format, 0);
    // Brings the new edition into the state before the search. From here .GIF files are looked
    // for, so M42_1.PIC still lying in 05H no longer ends the search in the object's own hour.
    files->SetAtlasImageFormat();
    writeGif(6, QStringLiteral("M42_1.GIF"));
    // An index entry is a line with a star, the image name and a byte count, followed by the text
    // itself. The 4 after M41_1 covers "{41}", and the next entry starts directly behind it with
    // no line break.
    writeText(6, QStringLiteral("05H.IDX"), "*M41_1 4\n{41}*M42_1 10\n{Orion GIF}");
    hour = 5;
    files->LocateAtlasIndexFile(hour);
    EXPECT_EQ(s().IndexPath, folder(6) + QStringLiteral("/05H.IDX"));
    files->BuildAtlasImageList();
    files->ReadAtlasImageInfo();
    EXPECT_TRUE(boxes().isEmpty()) << boxes().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(s().Description, QStringLiteral("Orion GIF"));
    // The index file is still there but has no entry for M42_1. A missing entry gives the same
    // kind of box as an index that can't be read, and it names the index, not the picture.
    writeText(6, QStringLiteral("05H.IDX"), "*M41_1 4\n{41}");
    files->ReadAtlasImageInfo();
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0], QStringLiteral("Impossible d'accéder au fichier index:\r\n") + s().IndexPath);
}

TEST_F(Files, PicReadAndRendered)
{
    // The size written and the size expected from the reader are kept apart because variant 3 has
    // a fixed size that does not come from the header.
    struct Row {
        const char *name;
        int variant;
        int w, h;     // as written
        int readW, readH;
    } rows[] = {
        {"plain", 0, 64, 48, 64, 48},
        {"compressed", 1, 64, 48, 64, 48},
        {"compressed with row deltas", 2, 30, 20, 30, 20},
        {"variant 3 is always 146 x 221", 3, 146, 221, 146, 221},
    };
    for (const Row &r : rows) {
        AtlasFixture f;
        if (r.variant == 3) {
            // Variant 3: plain pixels under a header that says another size.
            f.writePic(2, QStringLiteral("A_1.PIC"), 146, 221, 0);
            QFile file(QDir(f.folder(2)).filePath(QStringLiteral("A_1.PIC")));
            // ReadWrite keeps the pixels already written; opening with WriteOnly would cut the
            // file to nothing.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            // Byte 7 is the variant, bytes 8-9 the width and 10-11 the height, low byte first. The
            // patch writes variant 3 and 16 x 16, and the reader must still return 146 x 221.
            file.seek(7);
            // The length 5 is given because the bytes contain zeros, at which a plain C string
            // would end.
            file.write(QByteArray("\x03\x10\x00\x10\x00", 5));
            // Closing flushes the patch to disk before the reader opens the same file.
            file.close();
        } else {
            f.writePic(2, QStringLiteral("A_1.PIC"), r.w, r.h, r.variant);
        }
        // The callback is empty, so no window reads the picture here; the sequence only fills the
        // state, and ReadCurrentPic is called by hand below.
        ASSERT_TRUE(f.files->DisplayAtlasObjectAtHour(QStringLiteral("A"), QStringLiteral("A_1"), 2, {})) << r.name;
        ASSERT_TRUE(f.files->ReadCurrentPic()) << r.name << f.boxes().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(f.files->image().Width, r.readW) << r.name;
        EXPECT_EQ(f.files->image().Height, r.readH) << r.name;
        EXPECT_EQ(f.files->state().Palette, 1);
        // 100 and 3000 are the default thresholds of writePic, so this shows that they pass
        // through the header. They are not checked for variant 3.
        if (r.variant != 3) {
            EXPECT_EQ(f.files->state().DefaultLowThreshold, 100) << r.name;
            EXPECT_EQ(f.files->state().DefaultHighThreshold, 3000) << r.name;
        }
        // ReadCurrentPic also renders: the file named by DisplayedFile is a BMP of the same size
        // as the picture.
        const QImage bmp(f.files->state().DisplayedFile, "BMP");
        ASSERT_FALSE(bmp.isNull()) << r.name;
        EXPECT_EQ(bmp.size(), QSize(r.readW, r.readH)) << r.name;
    }
}

TEST_F(Files, PicReadingFailuresSayWhichFile)
{
    // The contents carry explicit lengths because of their zero bytes. The first is longer than
    // the 32-byte header, so it fails for its first bytes and not for being short; the second is a
    // bare header with width and height 0; the third has a full header and two bytes of pixels.
    struct Row {
        const char *name;
        QByteArray content;
        const char *message;
        bool reason; // a file shorter than its header: the reason follows on a line of its own
    } rows[] = {
        {"not a PIC file", QByteArray("GIF89a and more bytes than a header of thirty-two"), "Format PIC non supporté:", false},
        {"empty image", QByteArray("QORPIC\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 32), "Image de taille nulle:", false},
        {"pixels missing", QByteArray("QORPIC\0\0\x10\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0xx", 34),
         "Problème lors de la lecture de l'image:", true},
    };
    for (const Row &r : rows) {
        AtlasFixture f;
        f.writeText(2, QStringLiteral("A_1.PIC"), r.content);
        // Succeeds even for a bad picture: the display sequence finds the file by name, and the
        // content is judged in ReadCurrentPic.
        ASSERT_TRUE(f.files->DisplayAtlasObjectAtHour(QStringLiteral("A"), QStringLiteral("A_1"), 2, {})) << r.name;
        EXPECT_FALSE(f.files->ReadCurrentPic()) << r.name;
        ASSERT_EQ(f.boxes().size(), 1) << r.name;
        const QString said = QString::fromUtf8(r.message) + QStringLiteral("\r\n") + f.files->state().ImagePaths[1];
        if (!r.reason) {
            EXPECT_EQ(f.boxes()[0], said) << r.name;
            continue;
        }
        // 16 x 16 plain pixels need 512 bytes; the file gives them 2.
        const QString reason = f.texts.text(11082).arg(16).arg(16).arg(512).arg(2);
        // Guards the comparison below: with an empty text the expected reason would be empty too,
        // and a box without a reason could match.
        EXPECT_FALSE(f.texts.text(11082).isEmpty());
        EXPECT_EQ(f.boxes()[0], said + QStringLiteral("\r\n") + reason) << r.name;
    }
    // The state is filled by hand because the display sequence would refuse a picture that does
    // not exist. This is the case of a file that vanishes after the list was made.
    AtlasFixture f;
    f.folder(2);
    f.files->state().ImagePaths[1] = QDir(f.folder(2)).filePath(QStringLiteral("gone.PIC"));
    f.files->state().CurrentImage = 1;
    EXPECT_FALSE(f.files->ReadCurrentPic());
    ASSERT_EQ(f.boxes().size(), 1);
    EXPECT_TRUE(f.boxes()[0].startsWith(QStringLiteral("Impossible d'ouvrir le fichier image:")));
}

// An atlas picture shorter than its header needs (a copy cut short): the PIC edition's plain
// and compressed pictures, and the GIF edition's picture (read by its content), each cut in its
// middle and one byte before the end of its data. The box names the file and says it is cut;
// nothing is shown.
TEST_F(Files, CutPicturesSayTheFileAndTheReason)
{
    // 0 is the plain picture, 1 the compressed one and 2 the compressed one with row deltas.
    // Cutting one byte is the hardest case, since nearly the whole picture can still be read.
    for (int variant : {0, 1, 2}) {
        for (const bool half : {true, false}) {
            SCOPED_TRACE("variant " + std::to_string(variant) + (half ? ", cut in its middle" : ", one byte short"));
            AtlasFixture f;
            f.writePic(2, QStringLiteral("A_1.PIC"), 64, 48, variant);
            const QString path = QDir(f.folder(2)).filePath(QStringLiteral("A_1.PIC"));
            QByteArray bytes;
            {
                // The inner block closes the file before writeText opens the same path and
                // replaces its content.
                QFile in(path);
                ASSERT_TRUE(in.open(QIODevice::ReadOnly));
                bytes = in.readAll();
            }
            f.writeText(2, QStringLiteral("A_1.PIC"), bytes.left(half ? bytes.size() / 2 : bytes.size() - 1));
            ASSERT_TRUE(f.files->DisplayAtlasObjectAtHour(QStringLiteral("A"), QStringLiteral("A_1"), 2, {}));
            EXPECT_FALSE(f.files->ReadCurrentPic());
            ASSERT_EQ(f.boxes().size(), 1);
            const QString box = f.boxes()[0];
            EXPECT_TRUE(box.startsWith(f.texts.text(96) + QStringLiteral("\r\n") + path)) << box.toStdString();
            // Takes the fixed words of the text before its first placeholder, so the check does
            // not depend on the byte counts filled in. Either reason will do, as the place where a
            // cut shows depends on the format.
            const QString a = f.texts.text(11082).section(QLatin1Char('%'), 0, 0).trimmed();
            const QString b = f.texts.text(11083).section(QLatin1Char('%'), 0, 0).trimmed();
            // The checks for empty strings are needed: contains() is true for an empty string, and
            // a missing text would pass unnoticed.
            EXPECT_TRUE(!a.isEmpty() && !b.isEmpty() && (box.contains(a) || box.contains(b))) << box.toStdString();
            // The size in the box is the one the header announces, not what could be read.
            EXPECT_TRUE(box.contains(QStringLiteral("64 × 48 pixels"))) << box.toStdString();
        }
    }
    // The GIF edition's picture: decoded by Qt from its content (a PNG here).
    AtlasFixture f;
    f.writeGif(2, QStringLiteral("A_1.GIF"), 80, 60);
    const QString path = QDir(f.folder(2)).filePath(QStringLiteral("A_1.GIF"));
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    in.close();
    f.writeText(2, QStringLiteral("A_1.GIF"), bytes.left(bytes.size() / 2));
    // Called directly with the message number to use: 223 is the text the box starts with. A null
    // image tells the caller that nothing may be shown.
    EXPECT_TRUE(f.files->ReadAtlasPicture(path, 223).isNull());
    ASSERT_EQ(f.boxes().size(), 1);
    const QString box = f.boxes()[0];
    EXPECT_TRUE(box.startsWith(f.texts.text(223) + QStringLiteral("\r\n") + path)) << box.toStdString();
    const QString b = f.texts.text(11083).section(QLatin1Char('%'), 0, 0).trimmed();
    EXPECT_TRUE(!b.isEmpty() && box.contains(b)) << box.toStdString();
    // The size can still be named because a PNG carries it in its first chunk, which is in the
    // half that was kept.
    EXPECT_TRUE(box.contains(QStringLiteral("80 × 60 pixels"))) << box.toStdString();
}

TEST_F(Files, EqualThresholdsAreNudgedApart)
{
    writePic(2, QStringLiteral("A_1.PIC"));
    ASSERT_TRUE(files->DisplayAtlasObjectAtHour(QStringLiteral("A"), QStringLiteral("A_1"), 2, {}));
    ASSERT_TRUE(files->ReadCurrentPic());
    // Both at 32767: the low one goes to 32766, so that only the square (30000) is below.
    ASSERT_EQ(files->RenderAtlasImage(32767, 32767, 1, QString()), 0);
    // An empty target name renders into DisplayedFile. The image must be loaded again after each
    // rendering, since the QImage holds the earlier content.
    QImage bmp(s().DisplayedFile, "BMP");
    // PIC rows count from the bottom and QImage rows from the top: row 15 of 48 is 48 - 1 - 15 =
    // 32. Column 45, row 15 lies within the square.
    EXPECT_EQ(qGray(bmp.pixel(45, 48 - 1 - 15)), 0) << "the square, below the low threshold";
    // Both at 100: high becomes 101; every pixel but those at 100 is white.
    ASSERT_EQ(files->RenderAtlasImage(100, 100, 1, QString()), 0);
    bmp = QImage(s().DisplayedFile, "BMP");
    EXPECT_EQ(qGray(bmp.pixel(0, 47)), 0) << "pixel (0, 0) = 100";
    // Column 5 of the bottom row holds 100 + 20 * 5 = 200, above the raised high threshold of 101.
    EXPECT_EQ(qGray(bmp.pixel(5, 47)), 255);
    EXPECT_TRUE(boxes().isEmpty());
    // Low above high: the negative.
    ASSERT_EQ(files->RenderAtlasImage(3000, 100, 1, QString()), 0);
    bmp = QImage(s().DisplayedFile, "BMP");
    // With the thresholds reversed the scale runs backwards: 30000 lies beyond 3000 and turns
    // black, while the corner pixel of 100 turns white.
    EXPECT_EQ(qGray(bmp.pixel(45, 48 - 1 - 15)), 0);
    EXPECT_EQ(qGray(bmp.pixel(0, 47)), 255);
    // An unwritable target: 99.
    EXPECT_EQ(files->RenderAtlasImage(100, 3000, 1, root.filePath(QStringLiteral("no/folder/x.bmp"))), -1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0], QStringLiteral("Problème lors de l'écriture du fichier image temporaire"));
}

TEST(AtlasControls, ThresholdTextsStepsAndNames)
{
    // Numbers are held within 0 to 32767, the greatest 16-bit signed value, and the text shown is
    // corrected with them. A text that is no number is shown as typed; its value is not compared.
    struct Row {
        const char *text;
        bool number;
        const char *shown;
        int value;
    } rows[] = {{"40000", true, "32767", 32767}, {"-5", true, "0", 0}, {"1234", true, "1234", 1234},
                {"abc", false, "abc", -1},       {"", false, "", -1}};
    for (const Row &r : rows) {
        QString shown;
        int v = -1;
        EXPECT_EQ(qor::atlas::ThresholdText(QLatin1String(r.text), shown, v), r.number) << r.text;
        EXPECT_EQ(shown, QLatin1String(r.shown)) << r.text;
        if (r.number) {
            EXPECT_EQ(v, r.value) << r.text;
        }
    }
    // One sample for each of the three steps 1, 5 and 10; the exact bounds between them are not
    // checked here.
    EXPECT_EQ(qor::atlas::UpDownIncrement(0.5), 1);
    EXPECT_EQ(qor::atlas::UpDownIncrement(1.5), 5);
    EXPECT_EQ(qor::atlas::UpDownIncrement(2.5), 10);
    // The slider gives multiples of 100. 12345 becomes 12300 whether it is rounded or cut, so this
    // value does not tell the two apart.
    EXPECT_EQ(qor::atlas::SliderToUpDown(12345), 12300);
    EXPECT_EQ(qor::atlas::SuggestedBmpName(QStringLiteral("M42_1.PIC")), QStringLiteral("M42_1.BMP"));
    // The name is cut at the first dot, not the last; without a dot there is no suggestion at all.
    EXPECT_EQ(qor::atlas::SuggestedBmpName(QStringLiteral("a.b.PIC")), QStringLiteral("a.BMP"));
    EXPECT_EQ(qor::atlas::SuggestedBmpName(QStringLiteral("noext")), QString());
}

TEST(AtlasLayout, WindowFitsTheImageWithinLimits)
{
    qor::atlas::AtlasFrame f;
    f.minimumWidth = 6000;
    f.maxWidth = 15000;
    f.maxHeight = 10000;
    f.picLeft = 60;
    f.picTop = 1200;
    // Small image: no bars, the least width.
    f.memWidth = 3000;
    f.memHeight = 2000;
    qor::atlas::AtlasLayout l = qor::atlas::FitAtlasWindowToImage(f);
    EXPECT_FALSE(l.h.visible);
    EXPECT_FALSE(l.v.visible);
    // The least width applies to the picture area: 6000, plus 60 on the left and a margin of 120,
    // gives 6180. The picture itself keeps its 3000.
    EXPECT_DOUBLE_EQ(l.windowWidth, 6000 + 60 + 120);
    EXPECT_DOUBLE_EQ(l.windowHeight, 1200 + 2000 + 120 + 300);
    EXPECT_DOUBLE_EQ(l.picWidth, 3000);
    // Large image: both bars, one step a pixel, large a tenth, small a fiftieth.
    f.memWidth = 15000 + 15 * 1000;
    f.memHeight = 10000 + 15 * 40;
    l = qor::atlas::FitAtlasWindowToImage(f);
    EXPECT_TRUE(l.h.visible);
    EXPECT_TRUE(l.v.visible);
    // Sizes are in units of 15 a pixel: 15 * 1000 too wide gives 1000 steps.
    EXPECT_EQ(l.h.maximum, 1000);
    EXPECT_EQ(l.h.largeChange, 100);
    EXPECT_EQ(l.h.smallChange, 20);
    EXPECT_EQ(l.v.maximum, 40);
    EXPECT_EQ(l.v.largeChange, 4);
    // A fiftieth of 40 is below one, so the step is held at 1; a step of 0 would leave the arrows
    // without effect.
    EXPECT_EQ(l.v.smallChange, 1);
    // The picture area stops at maxWidth and the other bar adds 240: 60 + 15000 + 240 + 120 =
    // 15420.
    EXPECT_DOUBLE_EQ(l.windowWidth, 60 + 15000 + 240 + 120);
    EXPECT_DOUBLE_EQ(l.windowHeight, 1200 + 10000 + 240 + 120 + 300);
    // A resize below the least size snaps back.
    double w = 1000, h = 500;
    // Changes w and h in place. Its least width is 6120, without the picLeft that the fit above
    // adds.
    qor::atlas::SnapAtlasWindowSize(f, w, h);
    EXPECT_DOUBLE_EQ(w, 6120);
    EXPECT_DOUBLE_EQ(h, 2000);
    // After a resize: only the bars the room needs.
    f.memWidth = 8000;
    f.memHeight = 3000;
    // The width leaves 7000 - 60 - 120 = 6820, less than 8000, so a horizontal bar is needed. The
    // height leaves 6000 - 1200 - 240 - 120 - 300 = 4140 even with that bar, enough for 3000.
    l = qor::atlas::LayoutAtlasWindow(f, 7000, 6000);
    EXPECT_TRUE(l.h.visible);
    EXPECT_FALSE(l.v.visible);
    EXPECT_DOUBLE_EQ(l.picWidth, 7000 - 60 - 120);
    EXPECT_DOUBLE_EQ(l.picHeight, 3000);
}

} // namespace
