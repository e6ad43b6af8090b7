#include "core/folders.h"

#include "support/currentfolder.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace qor::core;

using qor::test::writeFile;

namespace {

// A program folder, a data home and an existing folder that qor.store can name.
class WorkFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath("program");
        QDir(m_root.path()).mkpath("chosen folder");
        QDir(m_root.path()).mkpath("data");
    }
    QString path(const QString &name) const { return m_root.filePath(name); }
    QString program() const { return path("program"); }
    QString dataHome() const { return path("data"); }
    void writeStore(const QByteArray &bytes) { writeFile(program() + "/qor.store", bytes); }

    QTemporaryDir m_root;
};

TEST_F(WorkFolder, DataHomeFolderIsCreatedWhenMissing)
{
    const QString result = GetWorkFolder(program(), dataHome());
    EXPECT_EQ(result, dataHome() + "/Qorw");
    EXPECT_TRUE(QFileInfo(result).isDir());
}

TEST_F(WorkFolder, MissingParentsOfTheDataHomeAreCreatedToo)
{
    const QString home = path("fresh/.local/share");
    EXPECT_EQ(GetWorkFolder(program(), home), home + "/Qorw");
    EXPECT_TRUE(QFileInfo(home + "/Qorw").isDir());
}

TEST_F(WorkFolder, StoreNamingAnExistingFolderWinsEvenOverAnExistingDataFolder)
{
    QDir(dataHome()).mkpath("Qorw");
    writeStore(path("chosen folder").toUtf8() + "\r\nsecond line ignored\r\n");
    EXPECT_EQ(GetWorkFolder(program(), dataHome()), path("chosen folder"));
}

TEST_F(WorkFolder, StoreIgnoredWhenMissingFolderEmptyOrBlankPadded)
{
    const struct {
        const char *name;
        QByteArray content;
    } cases[] = {
        {"MissingFolder", path("nowhere").toUtf8() + "\n"},
        {"EmptyFile", ""},
        {"EmptyFirstLine", "\n" + path("chosen folder").toUtf8()},
        {"TrailingBlankKept", path("chosen folder").toUtf8() + "  \n"},
    };
    for (const auto &c : cases) {
        writeStore(c.content);
        EXPECT_EQ(GetWorkFolder(program(), dataHome()), dataHome() + "/Qorw") << c.name;
    }
}

// A store written by hand may name the work folder relative to the folder the program is
// started in: the work folder is that folder's whole path, which still names it once the
// current folder has moved on (the scripts and the solver run in folders of their own).
TEST_F(WorkFolder, StoreNamingAFolderRelativeGivesItsWholePath)
{
    const QByteArray lines[] = {"chosen folder\r\n", "./chosen folder/\r\n", "program/../chosen folder\n"};
    for (const QByteArray &line : lines) {
        writeStore(line);
        QTemporaryDir later;
        QString result, whole;
        {
            qor::test::CurrentFolder here(m_root.path());
            whole = qor::test::CurrentFolder::here() + "/chosen folder";
            result = GetWorkFolder(program(), dataHome());
            qor::test::CurrentFolder::moveTo(later.path());
        }
        EXPECT_EQ(result.toStdString(), whole.toStdString()) << line.constData();
        EXPECT_TRUE(QFileInfo(result).isDir()) << line.constData();
    }
}

TEST_F(WorkFolder, StoreReadAsWindows1252WhenNotUtf8)
{
    QDir(m_root.path()).mkpath(QString::fromUtf8("Données"));
    QByteArray line = m_root.path().toUtf8() + "/Donn\xe9" "es";
    writeStore(line);
    EXPECT_EQ(GetWorkFolder(program(), dataHome()), path(QString::fromUtf8("Données")));
}

TEST_F(WorkFolder, ProgramFolderWhenNoDataFolderCanBeMade)
{
    writeFile(path("afile"), "x");
    EXPECT_EQ(GetWorkFolder(program(), path("afile")), program()) << "data home is a file";
    EXPECT_EQ(GetWorkFolder(program(), QString()), program());
}

TEST_F(WorkFolder, DocumentsFolderIsQorInTheDocumentsOrTheWorkFolder)
{
    const QString work = path("chosen folder");
    QDir(m_root.path()).mkpath("Documents");
    EXPECT_EQ(GetDocumentsFolder(work, path("Documents")), path("Documents/Qor"));
    EXPECT_TRUE(QFileInfo(path("Documents/Qor")).isDir());
    EXPECT_EQ(GetDocumentsFolder(work, path("Documents")), path("Documents/Qor")) << "exists";
    EXPECT_EQ(GetDocumentsFolder(work, QString()), work) << "no documents folder";
    EXPECT_EQ(GetDocumentsFolder(work, path("NoDocuments")), work) << "documents never created";
    EXPECT_FALSE(QFileInfo(path("NoDocuments")).exists());
}

TEST(SpecialFolders, OnlyTheDocumentsNumberIsKnown)
{
    EXPECT_FALSE(GetSpecialFolderPath(kSpecialFolderDocuments).isEmpty());
    EXPECT_TRUE(GetSpecialFolderPath(26).isEmpty());
}

TEST(FileLookUp, FilesFoldersAndWildcards)
{
    QTemporaryDir root;
    const QString dir = root.path();
    QDir(dir).mkpath("sub.d");
    writeFile(dir + "/b.fit", "x");
    writeFile(dir + "/a.fit", "x");
    writeFile(dir + "/Readme", "x");
    writeFile(dir + "/img[1].fit", "x");

    const struct {
        const char *name;
        QString path;
        int flag;
        QString expected;
    } cases[] = {
        {"FolderWithFileFlag", dir + "/sub.d", 0, ""},
        {"FolderWithFolderFlag", dir + "/sub.d", -1, "sub.d"},
        {"File", dir + "/a.fit", 0, "a.fit"},
        {"CaseMatters", dir + "/readme", 0, ""},
        {"FirstMatchInNameOrder", dir + "/*.fit", 0, "a.fit"},
        {"QuestionMark", dir + "/?.fit", 0, "a.fit"},
        {"BracketsAreLiteral", dir + "/img[1].fit", 0, "img[1].fit"},
        {"StarDotStarMatchesNoExtension", dir + "/R*.*", 0, "Readme"},
        {"WildcardSkipsFolders", dir + "/sub*", 0, ""},
        {"WildcardFindsFolders", dir + "/sub*", -1, "sub.d"},
        {"NoMatch", dir + "/*.txt", 0, ""},
        {"MissingFolder", dir + "/nowhere/*.fit", 0, ""},
        {"TrailingSlash", dir + "/", -1, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileExists(c.path, c.flag), c.expected) << c.name;
}

TEST(Paths, SplitAtTheLastSeparator)
{
    EXPECT_EQ(FileNameOf("/data/qor/vur.loc"), "vur.loc");
    EXPECT_EQ(FileNameOf("vur.loc"), "vur.loc");
    EXPECT_EQ(FileNameOf("/data/qor/"), "");
    EXPECT_EQ(FolderOf("/data/qor/vur.loc"), "/data/qor");
    EXPECT_EQ(FolderOf("/data/qor/"), "/data/qor");
    EXPECT_EQ(BaseNameOf("archive.tar.gz"), "archive.tar");
    EXPECT_EQ(BaseNameOf("Makefile"), "Makefile");
}

TEST(Drives, LettersAndExistingPathsAreReady)
{
    EXPECT_EQ(CheckDrive("Q"), 3);
    EXPECT_EQ(CheckDrive("Q:"), 3);
    EXPECT_EQ(CheckDrive("Q:\\"), 3);
    EXPECT_EQ(CheckDrive("/"), 3);
    QTemporaryDir dir;
    EXPECT_EQ(CheckDrive(dir.path()), 3);
    EXPECT_EQ(CheckDrive(dir.path() + "/missing/catalogue"), 3) << "the caller's look-up decides";
}

TEST(Printers, ExactNameOrSystemDefault)
{
    const QStringList installed{"Laser", "Jet"};
    EXPECT_EQ(SelectDefaultPrinter("Jet", installed, "Laser"), "Jet");
    EXPECT_EQ(SelectDefaultPrinter("jet", installed, "Laser"), "Laser") << "case-sensitive";
    EXPECT_EQ(SelectDefaultPrinter("", installed, "Laser"), "Laser");
}

TEST(SerialPorts, NaturalOrder)
{
    const QStringList sorted = SortNaturally({"/dev/ttyUSB10", "/dev/ttyS10", "/dev/ttyUSB2",
                                              "/dev/ttyS2", "/dev/ttyACM0", "/dev/ttyS1"});
    EXPECT_EQ(sorted, (QStringList{"/dev/ttyACM0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS10",
                                   "/dev/ttyUSB2", "/dev/ttyUSB10"}));
    EXPECT_EQ(SortNaturally({"COM10", "COM3", "COM1"}), (QStringList{"COM1", "COM3", "COM10"}));
    EXPECT_TRUE(NaturalLess("a02", "a3"));
    EXPECT_FALSE(NaturalLess("a3", "a3"));
    EXPECT_TRUE(NaturalLess("a3", "a03") != NaturalLess("a03", "a3")) << "total order";
}

TEST(SerialPorts, ListedPortsAreDevicePathsInNaturalOrder)
{
    const QStringList ports = ListSerialPorts();
    EXPECT_LE(ports.size(), 128);
    EXPECT_EQ(ports, SortNaturally(ports));
    for (const QString &port : ports)
        EXPECT_TRUE(port.startsWith('/')) << port.toStdString();
}

TEST(System, UserNameFromTheEnvironment)
{
    const QByteArray user = qgetenv("USER");
    const QByteArray logname = qgetenv("LOGNAME");
    qputenv("USER", "astronome");
    EXPECT_EQ(GetWindowsUserName(), "astronome");
    qunsetenv("USER");
    qputenv("LOGNAME", "observateur");
    EXPECT_EQ(GetWindowsUserName(), "observateur");
    qunsetenv("LOGNAME");
    EXPECT_EQ(GetWindowsUserName(), "");
    if (!user.isNull())
        qputenv("USER", user);
    if (!logname.isNull())
        qputenv("LOGNAME", logname);
}

TEST(System, VersionNameNumberAndText)
{
    const SystemVersion version = GetWindowsVersionName();
    EXPECT_FALSE(version.name.isEmpty());
    EXPECT_FALSE(version.number.isEmpty());
    const QString text = GetWindowsVersionText();
    EXPECT_TRUE(text.startsWith(version.name + " (v")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(')'));
}

// A file dialog opens where its caller points when that place exists, else in the documents
// folder given, else the desktop's documents or the home folder; never in the process's
// working folder, which a dialog with an empty or relative start would show.
TEST(FileDialogs, StartAtTheGivenPlaceOrTheDocumentsNeverTheWorkingFolder)
{
    QTemporaryDir working, documents, chosen;
    const QString savedCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    writeFile(chosen.filePath(QStringLiteral("plan.tarv")), "x");
    QDir(working.path()).mkdir(QStringLiteral("sub"));
    const QString docs = QDir::cleanPath(documents.path());
    struct Row {
        const char *what;
        QString start, fallback, expected;
    } rows[] = {
        {"an existing folder", chosen.path(), docs, QDir::cleanPath(chosen.path())},
        {"an existing file", chosen.filePath(QStringLiteral("plan.tarv")), docs, chosen.filePath(QStringLiteral("plan.tarv"))},
        {"a new file in an existing folder", chosen.filePath(QStringLiteral("new.tarv")), docs, chosen.filePath(QStringLiteral("new.tarv"))},
        {"nothing", QString(), docs, docs},
        {"a bare name", QStringLiteral("carte.bmp"), docs, docs + QStringLiteral("/carte.bmp")},
        {"a relative folder that exists here", QStringLiteral("sub"), docs, docs + QStringLiteral("/sub")},
        {"a relative path", QStringLiteral("sub/x.txt"), docs, docs},
        {"a folder that is gone", QStringLiteral("/nonexistent/qor/programs"), docs, docs},
        {"a file in a folder that is gone", QStringLiteral("/nonexistent/qor/plan.tarv"), docs, docs},
        {"a fallback that is gone", QString(), QStringLiteral("/nonexistent/qor"), QString()},
        {"a relative fallback", QString(), QStringLiteral("sub"), QString()},
    };
    for (const Row &r : rows) {
        const QString got = FileDialogStart(r.start, r.fallback);
        if (r.expected.isEmpty()) {
            // The desktop's documents folder or the home folder, absolute.
            EXPECT_TRUE(QFileInfo(got).isAbsolute() && QFileInfo(got).isDir()) << r.what << ": " << got.toStdString();
        } else {
            EXPECT_EQ(got, r.expected) << r.what;
        }
        EXPECT_FALSE(got == QDir::cleanPath(working.path()) || got.startsWith(working.path() + u'/'))
            << r.what << ": the working folder " << got.toStdString();
    }
    QDir::setCurrent(savedCurrent);
}

} // namespace

