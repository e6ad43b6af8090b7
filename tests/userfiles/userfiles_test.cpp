// The user's image and observation files: the naming rule, the look-ups the chart makes for
// every object it draws, an object's files by number, and the folders listed again only when
// they change.
#include "support/testsupport.h"
#include "userfiles/userfiles.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

using namespace qor::userfiles;

TEST(UserFileNames, KindsAndPrefixes)
{
    struct Case {
        const char *name;
        int type, length;
        const char *object;
    } cases[] = {
        {"M31_1.jpg", 5, 3, "M31"},         {"NGC 7000_3.fits", 4, 4, "NGC 7000"}, {"NGC 224_12.JPG", 5, 3, "NGC 224"},
        {"Ring_2_3.gif", 2, 3, "Ring_2"},   {"M31_1.txt", 0, 0, ""},             {"M31_a.jpg", 5, 3, ""},
        {"M31_.jpg", 5, 3, ""},             {"M31.jpg", 5, 3, ""},               {"_1.jpg", 5, 3, ""},
        {"M 42_1.cr2", 8, 3, "M 42"},       {"M42_1.pgm", 7, 3, "M42"},          {"M42_1.fts", 4, 3, "M42"},
        {"M42_1.bits", 0, 0, ""},           {"M42_1.pic", 1, 3, "M42"},          {"M42_1x.jpg", 5, 3, ""},
        // Every extension the picture window opens, whole and in any case.
        {"M42_2.jpeg", 5, 4, "M42"},        {"M42_3.JPEG", 5, 4, "M42"},         {"M42_4.CPS", 1, 3, "M42"},
        {"M42_5.Fits", 4, 4, "M42"},        {"M42_6.dng", 8, 3, "M42"},          {"M42_7.fts2", 0, 0, ""},
        {"M42_8.its", 0, 0, ""},            {"M42_9.peg", 0, 0, ""},
    };
    for (const Case &c : cases) {
        const FileKind k = ClassifyUserFile(QString::fromUtf8(c.name));
        EXPECT_EQ(k.type, c.type) << c.name;
        EXPECT_EQ(k.extensionLength, c.length) << c.name;
        EXPECT_EQ(ExtractUserFilePrefix(QString::fromUtf8(c.name)), QString::fromUtf8(c.object)) << c.name;
    }
}

namespace {
struct Folders {
    QTemporaryDir images, observations;
    UserFiles files{[this](int kind) { return kind == 1 ? images.path() : observations.path(); }};
    void touch(QTemporaryDir &d, const char *name) { qor::test::writeFile(d.filePath(QString::fromUtf8(name)), "x"); }
};
} // namespace

TEST(UserFiles, LookUpsAndFilesByNumber)
{
    Folders f;
    for (const char *n : {"M31_1.jpg", "M31_1.txt", "M31_2.fits", "M31_10.gif", "M33_1.ppm", "m 81_1.jpg", "M*_1.jpg",
                          "NGC 7000_3.fits", "notes.txt"})
        f.touch(f.images, n);
    f.touch(f.observations, "M31_1.txt");
    f.touch(f.observations, "M31_1.bmp");
    f.files.ScanUserImageFolders();
    EXPECT_EQ(f.files.names(1), (QStringList{QStringLiteral("M*"), QStringLiteral("M31"), QStringLiteral("M33"),
                                             QStringLiteral("NGC 7000"), QStringLiteral("m 81")}));
    EXPECT_TRUE(f.files.FindUserImage(QStringLiteral("M31"), 1));
    EXPECT_EQ(f.files.foundName(1), QStringLiteral("M31"));
    // PPM, PGM and camera raw files are listed but do not make the object found.
    EXPECT_FALSE(f.files.FindUserImage(QStringLiteral("M33"), 1));
    EXPECT_TRUE(f.files.foundName(1).isEmpty());
    // Case counts.
    EXPECT_FALSE(f.files.FindUserImage(QStringLiteral("M 81"), 1));
    EXPECT_TRUE(f.files.FindUserImage(QStringLiteral("M31"), 2));

    // By number (10 after 2), comments beside, the text files no entries.
    const std::vector<UserFileEntry> m31 = f.files.FilesOfObject(1, QStringLiteral("M31"));
    ASSERT_EQ(m31.size(), 3u);
    EXPECT_EQ(m31[0].number, 1);
    EXPECT_EQ(m31[0].imageType, 5);
    EXPECT_EQ(m31[0].commentFile, f.images.filePath(QStringLiteral("M31_1.txt")));
    EXPECT_EQ(m31[1].number, 2);
    EXPECT_EQ(m31[1].commentFile, f.images.filePath(QStringLiteral("M31_2.txt")));
    EXPECT_EQ(m31[2].number, 10);
    // A name with wildcard characters matches only itself.
    const std::vector<UserFileEntry> star = f.files.FilesOfObject(1, QStringLiteral("M*"));
    ASSERT_EQ(star.size(), 1u);
    EXPECT_EQ(star[0].path, f.images.filePath(QStringLiteral("M*_1.jpg")));
    EXPECT_TRUE(f.files.FilesOfObject(1, QStringLiteral("M3?")).empty());

    const std::vector<UserFileEntry> all = f.files.ListAllUserFiles(1);
    EXPECT_EQ(all.size(), 7u);
}

TEST(UserFiles, FoldersAreListedAgainOnlyWhenTheyChange)
{
    Folders f;
    f.touch(f.images, "M31_1.jpg");
    f.files.ScanUserImageFolders();
    const int first = f.files.listings();
    for (int i = 0; i < 10; ++i)
        f.files.ScanUserImageFolders();
    EXPECT_EQ(f.files.listings(), first);
    // A file removed after a pass is still listed until the folder is seen to change.
    QThread::msleep(20);
    QFile::remove(f.images.filePath(QStringLiteral("M31_1.jpg")));
    EXPECT_TRUE(f.files.FindUserImage(QStringLiteral("M31"), 1));
    f.files.ScanUserImageFolders();
    EXPECT_GT(f.files.listings(), first);
    EXPECT_FALSE(f.files.FindUserImage(QStringLiteral("M31"), 1));
    // A missing folder: empty lists, no failure.
    UserFiles none([](int) { return QStringLiteral("/nonexistent/qor-user-files"); });
    none.ScanUserImageFolders();
    EXPECT_TRUE(none.names(1).isEmpty());
    EXPECT_FALSE(none.FindUserImage(QStringLiteral("M31"), 1));
}

// The listing reads the folder itself: it must keep what a listing of the folder's files keeps
// (files and links to files; not folders, broken links, links to folders or hidden names),
// with the same paths and comment paths.
TEST(UserFiles, ListingKeepsTheFolderFilesOnly)
{
    Folders f;
    for (const char *n : {"M31_1.jpg", "M31_2.fits", ".M31_3.jpg", "NGC 7000_3.fits", "Caf\xc3\xa9_1.gif", "notes.txt"})
        f.touch(f.images, n);
    QDir(f.images.path()).mkdir(QStringLiteral("M31_4.jpg"));
    QFile::link(f.images.filePath(QStringLiteral("M31_1.jpg")), f.images.filePath(QStringLiteral("M31_5.jpg")));
    QFile::link(f.images.filePath(QStringLiteral("gone.jpg")), f.images.filePath(QStringLiteral("M31_6.jpg")));
    QFile::link(f.images.filePath(QStringLiteral("M31_4.jpg")), f.images.filePath(QStringLiteral("M31_7.jpg")));
    QStringList expected;
    const QDir dir(f.images.path());
    for (const QString &name : dir.entryList(QDir::Files))
        if (!ExtractUserFilePrefix(name).isEmpty())
            expected << dir.filePath(name);
    expected.sort();
    ASSERT_EQ(expected.size(), 5);
    QStringList listed;
    for (const UserFileEntry &e : f.files.ListAllUserFiles(1)) {
        listed << e.path;
        EXPECT_EQ(e.commentFile, e.path.left(e.path.lastIndexOf(QLatin1Char('.')) + 1) + QStringLiteral("txt"));
    }
    listed.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(f.files.FindUserImage(QString::fromUtf8("Caf\xc3\xa9"), 1));
}
