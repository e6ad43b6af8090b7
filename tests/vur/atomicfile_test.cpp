// The one writer of files by name, with real files, child processes and FIFOs: a killed
// write's temporary file is removed by the next write into its folder, a live writer's never
// (not even one of another process), nor a file of the user's; a FIFO, a device or a folder
// in a file's place is neither written into nor replaced, without waiting.
#include "vur/atomicfile.h"

#include "support/killedwrite.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qor;
using vur::files::AtomicFile;

namespace {

std::string local(const QString &path) { return QFile::encodeName(path).toStdString(); }

bool writeWhole(const QString &path, const QByteArray &bytes, int *error = nullptr)
{
    return vur::files::WriteFileWhole(local(path), bytes.constData(), std::size_t(bytes.size()), error);
}

TEST(AtomicFile, ItsTemporaryNamesAreTheWritersOwnAndNoUsersName)
{
    QTemporaryDir dir;
    // Names of real temporaries, of writes in progress.
    for (const char *file : {"qor.ini", "liste.cos", ".cachée", "a", "nuit d'été.tarv"}) {
        AtomicFile f;
        ASSERT_TRUE(f.Open(local(dir.filePath(QString::fromUtf8(file)))));
        const std::string name = f.TemporaryPath().substr(f.TemporaryPath().find_last_of('/') + 1);
        EXPECT_TRUE(vur::files::IsWriterTemporaryName(name)) << name;
        EXPECT_EQ(name.rfind(vur::files::TemporaryPrefix(f.TargetPath()), 0), 0u) << name;
        EXPECT_EQ(test::WriterTemporaries(dir.path()).size(), 1) << name;
    }
    struct Row {
        const char *name;
    } users[] = {{".notes.tmp-backup"}, {".qor.ini.tmp-Run123"}, {".qor.ini.tmp-abcdef"}, {"qor.ini.tmp-ABC123"},
                 {".tmp-abcdef"},      {".x.tmp-abc12"},         {".x.tmp-abc1234"},      {".x.tmp-abc_12"},
                 {"qor.ini"},          {".qor.ini.swp"}};
    for (const Row &r : users)
        EXPECT_FALSE(vur::files::IsWriterTemporaryName(r.name)) << r.name;
}

TEST(AtomicFile, AKilledWritesTemporaryGoesAtTheNextWriteThereALiveOnesNever)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("liste.cos"));
    ASSERT_TRUE(writeWhole(list, "ancienne\r\n"));
    // A user's files that look like temporaries, and one of the writer's names that is a
    // link or a folder.
    const QStringList users = {QStringLiteral(".liste.cos.tmp-abcdef"), QStringLiteral(".notes.tmp-backup"),
                               QStringLiteral("liste.cos.tmp-AbC123")};
    for (const QString &name : users)
        test::writeFile(dir.filePath(name), "the user's");

    // A write killed in its middle leaves its temporary file and the old file whole.
    ASSERT_TRUE(test::KillWriteMidway([&] { writeWhole(list, QByteArray(100000, 'x')); }, 4096));
    EXPECT_EQ(test::readFile(list), QByteArray("ancienne\r\n"));
    QStringList left = test::WriterTemporaries(dir.path());
    for (const QString &name : users)
        left.removeAll(name);
    ASSERT_EQ(left.size(), 1);

    // Another process writing into the same folder at this moment: its temporary file is
    // held by a lock and stays while the next write of this one cleans the folder.
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        AtomicFile f;
        const bool opened = f.Open(local(dir.filePath(QStringLiteral("autre.cos")))) && f.Write("en cours");
        char c = opened ? 'o' : 'x';
        (void)!::write(fromChild[1], &c, 1);
        (void)!::read(toChild[0], &c, 1); // until the parent says
        ::_exit(f.Commit() ? 0 : 1);
    }
    char c = 0;
    ASSERT_EQ(::read(fromChild[0], &c, 1), 1);
    ASSERT_EQ(c, 'o');
    QStringList live = test::WriterTemporaries(dir.path());
    for (const QString &name : users + left)
        live.removeAll(name);
    ASSERT_EQ(live.size(), 1);

    ASSERT_TRUE(writeWhole(dir.filePath(QStringLiteral("troisième.cos")), "x"));
    QStringList now = test::WriterTemporaries(dir.path());
    EXPECT_FALSE(now.contains(left[0])) << "the killed write's temporary file went";
    EXPECT_TRUE(now.contains(live[0])) << "the live writer's stayed";
    for (const QString &name : users)
        EXPECT_EQ(test::readFile(dir.filePath(name)), QByteArray("the user's")) << name.toStdString();

    // The live writer ends as it would have.
    ASSERT_EQ(::write(toChild[1], "g", 1), 1);
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("autre.cos"))), QByteArray("en cours"));
    now = test::WriterTemporaries(dir.path());
    for (const QString &name : users)
        now.removeAll(name);
    EXPECT_TRUE(now.isEmpty()) << now.join(u' ').toStdString();
    for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
        ::close(fd);
}

// A FIFO, a device or a folder where a file is to be written: refused at once with its own
// error, left as it was, no temporary file left; a link to a regular file is followed.
TEST(AtomicFile, SpecialFilesAreNeitherWrittenIntoNorReplaced)
{
    for (test::Special kind : test::kSpecialKinds) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sortie.txt"));
        ASSERT_TRUE(test::makeSpecial(kind, path));
        for (bool append : {false, true}) {
            SCOPED_TRACE(std::string(test::specialName(kind)) + (append ? " appended" : " replaced"));
            auto whole = std::async(std::launch::async, [&] {
                AtomicFile f;
                const bool ok = f.Open(local(path), append) && f.Write("x") && f.Commit();
                return ok ? 0 : f.Error();
            });
            auto logged = std::async(std::launch::async, [&] {
                int error = 0;
                const int fd = vur::files::OpenRegularForWriting(
                    local(path), append ? vur::files::WriteMode::Append : vur::files::WriteMode::Truncate, &error);
                if (fd >= 0)
                    ::close(fd);
                return fd >= 0 ? 0 : error;
            });
            for (auto *f : {&whole, &logged}) {
                ASSERT_EQ(f->wait_for(std::chrono::seconds(10)), std::future_status::ready) << "waited";
                EXPECT_EQ(f->get(), vur::files::NotRegularError);
            }
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0);
            EXPECT_TRUE(kind == test::Special::Fifo     ? S_ISFIFO(st.st_mode)
                        : kind == test::Special::Folder ? S_ISDIR(st.st_mode)
                                                        : S_ISLNK(st.st_mode));
            EXPECT_TRUE(test::WriterTemporaries(dir.path()).isEmpty());
        }
    }
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("vrai.txt")), link = dir.filePath(QStringLiteral("lien.txt"));
    test::writeFile(real, "old");
    ASSERT_TRUE(QFile::link(real, link));
    ASSERT_TRUE(writeWhole(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays a link";
    EXPECT_EQ(test::readFile(real), QByteArray("new"));
}

TEST(AtomicFile, AppendKeepsTheOldBytesAndTheFileItsAccessRights)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.qor"));
    test::writeFile(path, "first\r\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    AtomicFile f;
    ASSERT_TRUE(f.Open(local(path), true));
    ASSERT_TRUE(f.Write("second\r\n"));
    EXPECT_EQ(test::readFile(path), QByteArray("first\r\n")) << "nothing changes before the commit";
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(test::readFile(path), QByteArray("first\r\nsecond\r\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A full disk: the old file whole, the temporary file gone, the system's reason.
    int error = 0;
    {
        test::ScopedFileSizeLimit full(20);
        EXPECT_FALSE(writeWhole(path, QByteArray(1000, 'x'), &error));
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(test::readFile(path), QByteArray("first\r\nsecond\r\n"));
    EXPECT_TRUE(test::WriterTemporaries(dir.path()).isEmpty());
}

TEST(AtomicFile, LogsAreOpenedAsTheyAreAppendedOrEmptied)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.log"));
    struct Row {
        const char *name;
        vur::files::WriteMode mode;
        const char *written;
        const char *expected;
    } rows[] = {
        {"append", vur::files::WriteMode::Append, "b", "0123456789b"},
        {"truncate", vur::files::WriteMode::Truncate, "b", "b"},
        {"update", vur::files::WriteMode::Update, "b", "b123456789"},
    };
    for (const Row &r : rows) {
        test::writeFile(path, "0123456789");
        const int fd = vur::files::OpenRegularForWriting(local(path), r.mode);
        ASSERT_GE(fd, 0) << r.name;
        ASSERT_EQ(::write(fd, r.written, 1), 1) << r.name;
        ::close(fd);
        EXPECT_EQ(test::readFile(path), QByteArray(r.expected)) << r.name;
    }
    const QString fresh = dir.filePath(QStringLiteral("nouveau.log"));
    const int fd = vur::files::OpenRegularForWriting(local(fresh), vur::files::WriteMode::Append);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(QFileInfo(fresh).isFile());
}

} // namespace
