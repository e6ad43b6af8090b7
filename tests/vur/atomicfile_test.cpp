// The one writer of files by name, with real files, child processes and FIFOs: a killed
// write's temporary file (and the files SQLite left beside it) is removed by the first write
// of a run into its folder, a live writer's never (not even one of another process), nor a
// file of the user's; a FIFO, a device, a folder or a file the user made read-only in a
// file's place is neither written into nor replaced, without waiting; every legal name can be
// written, its temporary's name fitting the folder's limit.
#include "vur/atomicfile.h"
#include "vur/logbookstore.h"
#include "vur/chartrecords.h"
#include "vur/objectinfo.h"

#include "support/killedwrite.h"
#include "support/specialfiles.h"
#include "support/synccounter.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace qor;
using vur::files::AtomicFile;
using vur::files::Durability;

namespace {

std::string local(const QString &path) { return QFile::encodeName(path).toStdString(); }

bool writeWhole(const QString &path, const QByteArray &bytes, int *error = nullptr)
{
    return vur::files::WriteFileWhole(local(path), bytes.constData(), std::size_t(bytes.size()), Durability::Kept, error);
}

std::string nameOf(const std::string &path)
{
    return path.substr(path.find_last_of('/') + 1);
}

TEST(AtomicFile, ItsTemporaryNamesAreTheWritersOwnAndNoUsersName)
{
    QTemporaryDir dir;
    // Names of real temporaries, of writes in progress.
    for (const char *file : {"qor.ini", "liste.cos", ".cachée", "a", "nuit d'été.tarv"}) {
        AtomicFile f(Durability::Scratch);
        ASSERT_TRUE(f.Open(local(dir.filePath(QString::fromUtf8(file)))));
        const std::string name = nameOf(f.TemporaryPath());
        EXPECT_TRUE(vur::files::IsWriterTemporaryName(name)) << name;
        EXPECT_EQ(name.rfind(vur::files::TemporaryPrefix(file), 0), 0u) << name;
        EXPECT_EQ(test::WriterTemporaries(dir.path()).size(), 1) << name;
    }
    // Names earlier versions gave their temporary files are told the same way.
    for (const char *old : {".qor.ini.tmp-k9A2cD", ".liste.cos.tmp-Zz0HlJ", ".Logbook.sqlite.tmp-a1BABG"})
        EXPECT_TRUE(vur::files::IsWriterTemporaryName(old)) << old;
    struct Row {
        const char *name;
    } users[] = {{".notes.tmp-backup"}, {".qor.ini.tmp-Run123"}, {".qor.ini.tmp-abcdef"}, {"qor.ini.tmp-ABC123"},
                 {".tmp-abcdef"},      {".x.tmp-abc12"},         {".x.tmp-abc1234"},      {".x.tmp-abc_12"},
                 {"qor.ini"},          {".qor.ini.swp"},         {".qor.ini.~abcdef"},    {".~abcdef"},
                 {".x.~abc12"},        {".x.~abc1234"},          {"qor.ini.~k9A2cD"},     {".qor.ini.tmp-k9A2cE"}};
    for (const Row &r : users)
        EXPECT_FALSE(vur::files::IsWriterTemporaryName(r.name)) << r.name;
}

// Every name a folder takes can be written: a temporary whose name would pass the limit of
// 255 bytes carries only the beginning of the file's name (cut at a character's start), and
// is still told from the user's files by its check characters. Names of 244 bytes and more
// could not be saved before ("erreur système n° 36").
TEST(AtomicFile, EveryLegalNameIsWrittenItsTemporaryFittingTheFolder)
{
    QTemporaryDir dir;
    struct Row {
        const char *name;
        std::string file;
    } rows[] = {
        {"1 byte", "a"},
        {"243 bytes", std::string(240, 'n') + ".fit"},
        {"244 bytes", std::string(241, 'n') + ".fit"},
        {"246 bytes", std::string(243, 'n') + ".fit"},
        {"247 bytes", std::string(244, 'n') + ".fit"},
        {"255 bytes", std::string(251, 'n') + ".fit"},
        {"255 bytes of two-byte characters and a dot", "." + [] {
             std::string s;
             for (int i = 0; i < 127; ++i)
                 s += "\xC3\xA9"; // é
             return s;
         }()},
        {"254 bytes of three-byte characters", [] {
             std::string s;
             for (int i = 0; i < 84; ++i)
                 s += "\xE2\x82\xAC"; // €
             return s + "ab";
         }()},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_LE(r.file.size(), 255u);
        const std::string path = local(dir.path()) + "/" + r.file;
        AtomicFile f(Durability::Scratch);
        ASSERT_TRUE(f.Open(path)) << std::strerror(f.Error());
        const std::string temporary = nameOf(f.TemporaryPath());
        EXPECT_LE(temporary.size(), 255u);
        EXPECT_TRUE(vur::files::IsWriterTemporaryName(temporary)) << temporary;
        // Cut only at a character's start: the name reads back as text.
        EXPECT_TRUE(QString::fromUtf8(temporary.c_str()).toUtf8() == QByteArray::fromStdString(temporary));
        ASSERT_TRUE(f.Write("image") && f.Commit());
        EXPECT_EQ(test::readFile(QFile::decodeName(QByteArray::fromStdString(path))), QByteArray("image"));
        int error = 0;
        EXPECT_TRUE(vur::files::WriteFileWhole(path, "encore", 6, Durability::Kept, &error)) << std::strerror(error);
    }
    EXPECT_TRUE(test::WriterTemporaries(dir.path()).isEmpty());
    // A name beyond the limit is refused as the system refuses it.
    int error = 0;
    EXPECT_FALSE(vur::files::WriteFileWhole(local(dir.path()) + "/" + std::string(256, 'n'), "x", 1, Durability::Kept, &error));
    EXPECT_EQ(error, ENAMETOOLONG);
}

// A file the user made read-only is not replaced, whatever the folder allows: the write is
// refused as a plain write would be, named as read-only (ReadOnlyError), the file and its
// rights stay, nothing is left.
// This holds for the administrator too, who may write anywhere: nobody may write into a file
// with no write right.
TEST(AtomicFile, AFileTheUserMadeReadOnlyIsNotReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qor.ini"));
    test::writeFile(path, "[qor]\r\nRa_h=12\r\n");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    struct Row {
        const char *name;
        std::function<int()> write;
    } rows[] = {
        {"whole, kept", [&] { int e = 0; return writeWhole(path, "[qor]\r\nRa_h=7\r\n", &e) ? 0 : e; }},
        {"whole, scratch", [&] {
             int e = 0;
             return vur::files::WriteFileWhole(local(path), "x", 1, Durability::Scratch, &e) ? 0 : e;
         }},
        {"appended", [&] {
             AtomicFile f(Durability::Kept);
             return f.Open(local(path), true) && f.Write("Ra_h=7\r\n") && f.Commit() ? 0 : f.Error();
         }},
        {"a log opened to be appended to", [&] {
             int e = 0;
             const int fd = vur::files::OpenRegularForWriting(local(path), vur::files::WriteMode::Append, &e);
             if (fd >= 0)
                 ::close(fd);
             return fd >= 0 ? 0 : e;
         }},
        {"a written file renamed over it", [&] {
             const std::string written = local(dir.filePath(QStringLiteral("qor.ini.part")));
             test::writeFile(dir.filePath(QStringLiteral("qor.ini.part")), "x");
             int e = 0;
             return vur::files::ReplaceWithWritten(written, local(path), Durability::Scratch, &e) ? 0 : e;
         }},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(r.write(), vur::files::ReadOnlyError) << r.name;
        EXPECT_EQ(test::readFile(path), QByteArray("[qor]\r\nRa_h=12\r\n")) << r.name;
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0444u) << r.name;
        EXPECT_TRUE(test::WriterTemporaries(dir.path()).isEmpty()) << r.name;
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("qor.ini.part"))));
    // Given back its write right, it is replaced as any file.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
    EXPECT_TRUE(writeWhole(path, "[qor]\r\nRa_h=7\r\n"));
    EXPECT_EQ(test::readFile(path), QByteArray("[qor]\r\nRa_h=7\r\n"));
}

TEST(AtomicFile, AKilledWritesTemporaryGoesAtTheFirstWriteOfARunThereALiveOnesNever)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("liste.cos"));
    // Written by an earlier run: this one has not written into the folder yet.
    ASSERT_TRUE(test::RunInChild([&] { writeWhole(list, "ancienne\r\n"); }));
    // A user's files that look like temporaries, and one of the writer's names that is a
    // link or a folder.
    const QStringList users = {QStringLiteral(".liste.cos.tmp-abcdef"), QStringLiteral(".notes.tmp-backup"),
                               QStringLiteral("liste.cos.tmp-AbC123")};
    for (const QString &name : users)
        test::writeFile(dir.filePath(name), "the user's");

    // Another process writing into the same folder at this moment: its temporary file is
    // held by a lock and stays while others clean the folder (the killed write's below, this
    // run's first write).
    int toChild[2], fromChild[2];
    ASSERT_EQ(::pipe(toChild), 0);
    ASSERT_EQ(::pipe(fromChild), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        AtomicFile f(Durability::Kept);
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
    for (const QString &name : users)
        live.removeAll(name);
    ASSERT_EQ(live.size(), 1);

    // A write killed in its middle leaves its temporary file and the old file whole.
    ASSERT_TRUE(test::KillWriteMidway([&] { writeWhole(list, QByteArray(100000, 'x')); }, 4096));
    EXPECT_EQ(test::readFile(list), QByteArray("ancienne\r\n"));
    QStringList left = test::WriterTemporaries(dir.path());
    for (const QString &name : users + live)
        left.removeAll(name);
    ASSERT_EQ(left.size(), 1);

    // This run's first write into the folder.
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
                AtomicFile f(Durability::Kept);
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

// A link is written through wherever its chain of links ends, whether the file is there yet
// or not (a settings file kept as a link into a dotfiles folder, before the first start), as
// a shell's redirection into it would: the links stay links and the file they name holds the
// new bytes. A chain that never ends, or one into a missing folder, is refused and nothing
// changes. The program's writer and the ephemeris helper script's follow the same rule.
TEST(AtomicFile, ALinkIsWrittenThroughWhereverItsChainEnds)
{
    struct Row {
        const char *name;
        // Links made in the folder, in order: name -> target (relative to the folder unless
        // absolute, "@" standing for the folder's path).
        std::vector<std::pair<QString, QString>> links;
        bool fileThere; // "dot/real.ini" exists before the write
        int error;      // 0: written into "dot/real.ini"
    };
    const Row rows[] = {
        {"link to a file", {{"qor.ini", "dot/real.ini"}}, true, 0},
        {"link to a missing file", {{"qor.ini", "dot/real.ini"}}, false, 0},
        {"absolute link to a missing file", {{"qor.ini", "@/dot/real.ini"}}, false, 0},
        {"chain to a file", {{"dot/step.ini", "real.ini"}, {"qor.ini", "dot/step.ini"}}, true, 0},
        {"dangling chain", {{"dot/step.ini", "real.ini"}, {"qor.ini", "dot/step.ini"}}, false, 0},
        {"link into a missing folder", {{"qor.ini", "nowhere/real.ini"}}, false, ENOENT},
        {"loop", {{"qor.ini", "other.ini"}, {"other.ini", "qor.ini"}}, false, ELOOP},
    };
    enum Writer { Program, HelperScript };
    for (Writer writer : {Program, HelperScript}) {
        for (const Row &r : rows) {
            SCOPED_TRACE(std::string(writer == Program ? "program: " : "helper script: ") + r.name);
            QTemporaryDir dir;
            const QDir folder(dir.path());
            ASSERT_TRUE(folder.mkpath(QStringLiteral("dot")));
            const QString real = folder.filePath(QStringLiteral("dot/real.ini"));
            if (r.fileThere)
                test::writeFile(real, "old");
            for (const auto &[name, target] : r.links) {
                QString to = target;
                to.replace(QLatin1Char('@'), dir.path());
                ASSERT_EQ(::symlink(QFile::encodeName(to).constData(),
                                    QFile::encodeName(folder.filePath(name)).constData()),
                          0);
            }
            const QString path = folder.filePath(QStringLiteral("qor.ini"));
            int error = 0;
            if (writer == Program) {
                if (!writeWhole(path, "new", &error)) {
                    EXPECT_NE(error, 0);
                }
            } else {
                QProcess python;
                python.start(QStringLiteral("python3"),
                             {QStringLiteral("-c"),
                              QStringLiteral("import os, sys; sys.path.insert(0, sys.argv[1]); import qor_ephem\n"
                                             "try:\n    qor_ephem.write_replacing(sys.argv[2], b'new')\n"
                                             "except OSError as e:\n    print(e.errno)\nelse:\n    print(0)"),
                              test::sourceDir() + QStringLiteral("/tools/ephem"), path});
                ASSERT_TRUE(python.waitForFinished(60000));
                bool ok = false;
                error = python.readAllStandardOutput().trimmed().toInt(&ok);
                ASSERT_TRUE(ok) << python.readAllStandardError().toStdString();
            }
            EXPECT_EQ(error, r.error);
            for (const auto &link : r.links)
                EXPECT_TRUE(QFileInfo(folder.filePath(link.first)).isSymLink()) << link.first.toStdString();
            if (r.error == 0)
                EXPECT_EQ(test::readFile(real), QByteArray("new"));
            else
                EXPECT_FALSE(QFileInfo::exists(real));
            EXPECT_TRUE(test::WriterTemporaries(dir.path()).isEmpty());
            EXPECT_TRUE(test::WriterTemporaries(folder.filePath(QStringLiteral("dot"))).isEmpty());
        }
    }
}

TEST(AtomicFile, AppendKeepsTheOldBytesAndTheFileItsAccessRights)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.qor"));
    test::writeFile(path, "first\r\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    AtomicFile f(Durability::Kept);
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

// The clean-up is made once per folder in a run: the first write there, or the start-up's
// (the work folder and the lists folder). A later write of the run does not look again, so
// that its cost does not grow with the folder; what a write killed meanwhile left goes at the
// next run's.
TEST(AtomicFile, TheFirstWriteOfARunCleansItsFolderLaterOnesDoNotLookAgain)
{
    QTemporaryDir dir;
    ASSERT_TRUE(writeWhole(dir.filePath(QStringLiteral("a.txt")), "1"));
    ASSERT_TRUE(test::KillWriteMidway([&] { writeWhole(dir.filePath(QStringLiteral("b.txt")), QByteArray(100000, 'x')); }, 4096));
    const QStringList left = test::WriterTemporaries(dir.path());
    ASSERT_EQ(left.size(), 1);
    ASSERT_TRUE(writeWhole(dir.filePath(QStringLiteral("c.txt")), "3"));
    EXPECT_EQ(test::WriterTemporaries(dir.path()), left) << "a later write of the run left it";
    const std::vector<std::string> removed = vur::files::RemoveLeftTemporaries(local(dir.path()));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(QString::fromStdString(removed[0]), left[0]);
    EXPECT_TRUE(test::WriterTemporaries(dir.path()).isEmpty());
}

// A logbook backup killed in its middle leaves SQLite's journal beside the writer's temporary
// file: both go at the clean-up, and so do the side files whose temporary an earlier version
// removed alone; a live writer's, and the user's files that only look like them, stay.
TEST(AtomicFile, TheFilesSQLiteLeftBesideAKilledBackupGoWithItsTemporary)
{
    QTemporaryDir data, dir, names;
    const std::string logbook = local(data.filePath(QStringLiteral("Logbook.sqlite")));
    {
        vur::LogbookStore store;
        ASSERT_EQ(store.LogbookOpen(logbook), 0);
        for (int i = 0; i < 200; ++i) {
            vur::LogbookEntry e;
            e.obsStart = 2460000.5 + i;
            e.obsType = 1;
            vur::SetLogbookFieldText(e.targetObject, "NGC " + std::to_string(i));
            std::vector<char> notes(vur::kLogbookNotesSize);
            vur::SetLogbookFieldText(notes.data(), notes.size(), std::string(500, 'n'));
            std::int32_t id = 0;
            ASSERT_EQ(store.LogbookAddEntry(e, notes.data(), id), 0);
        }
    }
    const QString target = dir.filePath(QStringLiteral("carnet.sqlite"));
    auto store = std::make_shared<vur::LogbookStore>();
    ASSERT_TRUE(test::KillWriteMidway([&] { store->LogbookBackup(local(target)); }, 32768,
                                      [&] { store->LogbookOpen(logbook); }));
    const QStringList killed = test::WriterTemporaries(dir.path());
    ASSERT_EQ(killed.size(), 1);
    QStringList sides;
    for (const char *suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(dir.filePath(killed[0] + QLatin1String(suffix))))
            sides << killed[0] + QLatin1String(suffix);
    ASSERT_FALSE(sides.isEmpty()) << "the kill left SQLite's files beside the temporary";

    // Two more names of the writer's (made in another folder): one whose temporary is gone
    // and left its side file, one a live writer holds locked, with its journal.
    std::string orphan, live;
    for (std::string *name : {&orphan, &live}) {
        AtomicFile f(Durability::Scratch);
        ASSERT_TRUE(f.Open(local(names.filePath(QStringLiteral("carnet.sqlite")))));
        *name = nameOf(f.TemporaryPath());
    }
    const QString orphanSide = QString::fromStdString(orphan) + QStringLiteral("-wal");
    test::writeFile(dir.filePath(orphanSide), "wal");
    const QString liveName = QString::fromStdString(live);
    test::writeFile(dir.filePath(liveName), "copie");
    test::writeFile(dir.filePath(liveName + QStringLiteral("-journal")), "journal");
    const int held = ::open(QFile::encodeName(dir.filePath(liveName)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    const QStringList users = {QStringLiteral("notes.sqlite-journal"), QStringLiteral(".carnet.sqlite.~abc123-journal"),
                               QStringLiteral("carnet.sqlite-wal"), QStringLiteral(".carnet.sqlite-shm")};
    for (const QString &name : users)
        test::writeFile(dir.filePath(name), "the user's");

    // This run's first write into the folder.
    ASSERT_TRUE(writeWhole(dir.filePath(QStringLiteral("autre.txt")), "x"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(killed[0])));
    for (const QString &side : sides)
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(side))) << side.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(orphanSide)));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QString::fromStdString(orphan)))) << "the name taken meanwhile is free again";
    EXPECT_EQ(test::readFile(dir.filePath(liveName)), QByteArray("copie"));
    EXPECT_EQ(test::readFile(dir.filePath(liveName + QStringLiteral("-journal"))), QByteArray("journal"));
    for (const QString &name : users)
        EXPECT_EQ(test::readFile(dir.filePath(name)), QByteArray("the user's")) << name.toStdString();
    ::close(held);
}

// The ephemeris helper script writes its output by the same rules and names its temporary
// file as this writer does, so that the program's clean-up tells one a killed run left.
TEST(AtomicFile, TheHelperScriptNamesItsTemporaryAsThisWriterDoes)
{
    const QString script = test::sourceDir() + QStringLiteral("/tools/ephem");
    struct Row {
        const char *name;
        std::string file;
    } rows[] = {{"short", "vur.jpo"}, {"255 bytes", std::string(255, 'j')}, {"accented", "\xC3\xA9ph\xC3\xA9m\xC3\xA9rides"}};
    QStringList arguments = {QStringLiteral("-c"),
                             QStringLiteral("import os, sys; sys.path.insert(0, sys.argv[1]); import qor_ephem; "
                                            "sys.stdout.buffer.write(b'\\0'.join(qor_ephem.temporary_name("
                                            "os.fsencode(a), b'Qx7') for a in sys.argv[2:]))"),
                             script};
    for (const Row &r : rows)
        arguments << QFile::decodeName(QByteArray::fromStdString(r.file));
    QProcess python;
    python.start(QStringLiteral("python3"), arguments);
    ASSERT_TRUE(python.waitForFinished(60000));
    const QList<QByteArray> names = python.readAllStandardOutput().split('\0');
    ASSERT_EQ(names.size(), qsizetype(std::size(rows))) << python.readAllStandardError().toStdString();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const std::string name = names[qsizetype(i)].toStdString();
        EXPECT_TRUE(vur::files::IsWriterTemporaryName(name)) << rows[i].name << ": " << name;
        EXPECT_LE(name.size(), 255u) << rows[i].name;
        EXPECT_EQ(name.rfind(vur::files::TemporaryPrefix(rows[i].file), 0), 0u) << rows[i].name << ": " << name;
    }
}

// Each write says its class: what the user keeps is flushed to the disk, file then folder;
// what the program remakes (here the chart's distance list, rewritten at each chart) is
// written whole and renamed, never flushed.
TEST(AtomicFile, KeptFilesAreFlushedScratchFilesNever)
{
    QTemporaryDir dir;
    std::vector<vur::ChartObject> objects(2);
    std::strncpy(objects[0].Designation, "HIP 2", sizeof objects[0].Designation);
    objects[0].Catalogue = vur::CatalogueCode::Hipparcos;
    objects[0].Number = 500000;
    std::strncpy(objects[1].Designation, "HIP 1", sizeof objects[1].Designation);
    objects[1].Catalogue = vur::CatalogueCode::Hipparcos;
    objects[1].Number = 10000;
    const std::string part = local(dir.filePath(QStringLiteral("index.part")));
    struct Row {
        const char *name;
        std::function<bool()> write;
        bool flushed;
    } rows[] = {
        {"the chart's distance list", [&] {
             return vur::WriteDistanceInformation(local(dir.filePath(QStringLiteral("vur.adi"))), objects.data(), 2) == 0;
         }, false},
        {"a scratch file", [&] { return vur::files::WriteFileWhole(local(dir.filePath(QStringLiteral("a.tmp"))), "x", 1, Durability::Scratch); }, false},
        {"a kept file", [&] { return vur::files::WriteFileWhole(local(dir.filePath(QStringLiteral("a.cos"))), "x", 1, Durability::Kept); }, true},
        {"a scratch index renamed", [&] {
             test::writeFile(QFile::decodeName(QByteArray::fromStdString(part)), "index");
             return vur::files::ReplaceWithWritten(part, local(dir.filePath(QStringLiteral("a.idx"))), Durability::Scratch);
         }, false},
        {"a kept file renamed", [&] {
             test::writeFile(QFile::decodeName(QByteArray::fromStdString(part)), "index");
             return vur::files::ReplaceWithWritten(part, local(dir.filePath(QStringLiteral("b.idx"))), Durability::Kept);
         }, true},
    };
    for (const Row &r : rows) {
        const long before = test::SyncCalls();
        ASSERT_TRUE(r.write()) << r.name;
        if (r.flushed)
            EXPECT_GE(test::SyncCalls() - before, 2) << r.name << ": the file and its folder";
        else
            EXPECT_EQ(test::SyncCalls() - before, 0) << r.name;
    }
}

} // namespace
