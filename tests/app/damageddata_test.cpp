// Start-up on a data folder with one damaged file: the program, with its real message boxes,
// runs in a child process (this test program again, under a filter) so that a crash or a
// hang shows as such and the parent stays bounded in time. The child answers every box and
// writes its text to its standard output.
#include "app/application.h"
#include "app/mainwindow.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

using namespace qor::app;

namespace {

const char *kChildVariable = "QOR_DAMAGED_DATA_CHILD";

enum class Damage { Empty, Half, Fifo };

// A data folder whose files are links to the built data, except `name`, which is damaged.
bool makeDataFolder(const QString &source, const QString &target, const QString &name, Damage damage)
{
    QDir().mkpath(target);
    const QStringList files = QDir(source).entryList(QDir::Files);
    for (const QString &f : files) {
        if (f == name)
            continue;
        if (!QFile::link(QDir(source).filePath(f), QDir(target).filePath(f)))
            return false;
    }
    if (name.isEmpty())
        return true; // nothing damaged
    const QString path = QDir(target).filePath(name);
    switch (damage) {
    case Damage::Empty:
        return QFile(path).open(QIODevice::WriteOnly);
    case Damage::Half: {
        const QByteArray bytes = qor::test::readFile(QDir(source).filePath(name));
        QFile out(path);
        return out.open(QIODevice::WriteOnly) && out.write(bytes.left(bytes.size() / 2)) == bytes.size() / 2;
    }
    case Damage::Fifo:
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    }
    return false;
}

struct ChildRun {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QStringList boxes;
    QString output;
};

void startChild(QProcess &p, const QString &workFolder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), workFolder);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=DamagedDataChild.StartsAnswersTheBoxesAndCloses")});
}

ChildRun finishChild(QProcess &p, int timeoutMs)
{
    ChildRun r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished(5000);
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.exitCode = p.exitCode();
    r.output = QString::fromUtf8(p.readAll());
    const QStringList lines = r.output.split(u'\n');
    for (const QString &l : lines)
        if (l.startsWith(QStringLiteral("BOX:")))
            r.boxes << l.mid(4);
    return r;
}

} // namespace

// The child: the real start-up with real boxes, each answered as it appears.
TEST(DamagedDataChild, StartsAnswersTheBoxesAndCloses)
{
    const QString work = qEnvironmentVariable(kChildVariable);
    if (work.isEmpty())
        GTEST_SKIP() << "runs only as the child of DamagedData tests";
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box && modal && modal->isVisible()) {
            // Another window of the start-up (the first start's welcome window): closed.
            std::printf("WINDOW:%s\n", modal->objectName().toUtf8().constData());
            std::fflush(stdout);
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
            return;
        }
        if (!box || !box->isVisible())
            return;
        std::printf("BOX:%s\n", box->text().replace(u'\n', QStringLiteral(" | ")).toUtf8().constData());
        std::fflush(stdout);
        box->done(QMessageBox::Ok);
    });
    answer.start();

    AppEnvironment env;
    env.programFolder = work;
    env.workFolder = work;
    env.documentsFolder = work;
    Application app(QStringList{QStringLiteral("qor")}, nullptr, env);
    ASSERT_TRUE(app.start());
    // Let the queued boxes, the first paints and a few clock ticks run.
    QEventLoop loop;
    QTimer::singleShot(2500, &loop, &QEventLoop::quit);
    loop.exec();
    app.mainWindow()->close();
    std::printf("END\n");
    std::fflush(stdout);
}

TEST(DamagedData, StartUpWithADamagedDataFileNeitherCrashesNorHangsAndNamesTheFile)
{
    const QString data = qor::test::dataDir();
    if (data.isEmpty() || !QFile::exists(QDir(data).filePath(QStringLiteral("vur.hip"))))
        GTEST_SKIP() << "no catalogue data built";
    if (!qEnvironmentVariable(kChildVariable).isEmpty())
        GTEST_SKIP();

    // The files a start-up reads (with the sky colour following the Sun and the Moon, and
    // the asterisms shown); each must be named when it is damaged. The user's asterism list
    // may be empty, and a FIFO does not count as one of its files.
    const struct {
        const char *name;
        bool emptyIsDamage;
        bool fifoIsDamage;
    } files[] = {{"vur.hip", true, true}, {"vur.ngc", true, true}, {"vur.cst", true, true},
                 {"vur.cbd", true, true}, {"vur.cnp", true, true}, {"vur.mkw", true, true},
                 {"vur.sai", true, true}, {"vur.b98", true, true}, {"vur.loc", true, true},
                 {"vur.ext", true, true}, {"asterisms.txt", false, false}};
    const struct {
        const char *name;
        Damage damage;
    } damages[] = {{"empty", Damage::Empty}, {"half", Damage::Half}, {"fifo", Damage::Fifo}};

    struct Case {
        QString label;
        QString file;
        int boxes = 1;
        std::unique_ptr<QTemporaryDir> dir;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Case> cases;
    for (const auto &file : files)
        for (const auto &d : damages) {
            Case c;
            c.label = QString::fromLatin1(file.name) + u'/' + QString::fromLatin1(d.name);
            c.file = QString::fromLatin1(file.name);
            if ((d.damage == Damage::Empty && !file.emptyIsDamage) || (d.damage == Damage::Fifo && !file.fifoIsDamage))
                c.boxes = 0;
            c.dir = std::make_unique<QTemporaryDir>();
            const QString catalog = c.dir->filePath(QStringLiteral("catalog"));
            ASSERT_TRUE(makeDataFolder(data, catalog, c.file, d.damage)) << c.label.toStdString();
            qor::test::writeFile(c.dir->filePath(QStringLiteral("qor.ini")),
                                 QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\n"
                                                "Bcm_active=1\r\nDisplay_asterisms=1\r\n"
                                                "Catalog_path=%1\r\n")
                                     .arg(catalog)
                                     .toUtf8());
            cases.push_back(std::move(c));
        }

    // Four children at a time.
    constexpr std::size_t kParallel = 4;
    for (std::size_t first = 0; first < cases.size(); first += kParallel) {
        const std::size_t last = std::min(cases.size(), first + kParallel);
        for (std::size_t i = first; i < last; ++i) {
            cases[i].process = std::make_unique<QProcess>();
            startChild(*cases[i].process, cases[i].dir->path());
        }
        for (std::size_t i = first; i < last; ++i) {
            Case &c = cases[i];
            const ChildRun r = finishChild(*c.process, 60000);
            const std::string label = c.label.toStdString();
            EXPECT_TRUE(r.finished) << label << ": the start-up hangs\n" << r.output.toStdString();
            EXPECT_FALSE(r.crashed) << label << ": the program crashed\n" << r.output.toStdString();
            EXPECT_TRUE(r.output.contains(QStringLiteral("\nEND"))) << label << "\n" << r.output.toStdString();
            EXPECT_EQ(r.boxes.size(), c.boxes) << label << "\n" << r.boxes.join(u'\n').toStdString();
            if (!r.boxes.isEmpty()) {
                EXPECT_TRUE(r.boxes[0].contains(c.file)) << label << ": " << r.boxes[0].toStdString();
            }
        }
    }
}

// Every other file a start-up may read, in the data folder and in the work folder (which is
// also the program and documents folder of these runs), empty, cut in half or a FIFO: the
// program neither hangs nor crashes, and every box it shows says something. The element
// table cut in the middle of a record, or replaced by a FIFO, is named.
// Every file of the data folder (but those of the test above) and of the work folder, damaged
// one at a time in the way given, under a program start each.
void startWithEachFileDamaged(const char *damageName, Damage damage)
{
    const QString data = qor::test::dataDir();
    if (data.isEmpty() || !QFile::exists(QDir(data).filePath(QStringLiteral("vur.hip"))))
        GTEST_SKIP() << "no catalogue data built";
    if (!qEnvironmentVariable(kChildVariable).isEmpty())
        GTEST_SKIP();

    // The files of the first test are left to it.
    const QStringList firstTest = {"vur.hip", "vur.ngc", "vur.cst", "vur.cbd", "vur.cnp", "vur.mkw",
                                   "vur.sai", "vur.b98", "vur.loc", "vur.ext", "asterisms.txt"};
    // Work-folder files with a small sound content to damage (the element table: three
    // records of 179 bytes, the second one displayed; its half ends inside a record).
    QByteArray elements(3 * 179, '\0');
    for (int r = 0; r < 3; ++r)
        elements[r * 179] = 1;
    elements[179 + 3] = 1;
    const struct {
        const char *name;
        QByteArray content;
    } workFiles[] = {
        {"qor.ini", QByteArray()}, // written per case below
        {"vur.ac", elements},
        {"vur.ref", "AFIL 0 /tmp/a.txt\r\nAURL 1 http://127.0.0.1/x\r\n"},
        {"vur.sat", "1 /nowhere/stations.tle\r\n"},
        {"vur.bil", "0\r\n"},
        {"user.loc", "Mon jardin,France,45 30 0 N,1 15 0 W,120,gmt+1\r\n"},
        {"legends.txt", "Légende\r\n"},
    };
    const struct {
        const char *name;
        Damage damage;
    } damages[] = {{damageName, damage}};

    struct Case {
        QString label;
        QString file;
        bool work = false;
        Damage damage = Damage::Empty;
        std::unique_ptr<QTemporaryDir> dir;
        std::unique_ptr<QProcess> process;
    };
    std::vector<Case> cases;
    auto settings = [](const QString &catalog) {
        return QStringLiteral("[qor]\r\nVersion_product=2115\r\nDisplay_welcome_window=0\r\nBcm_active=1\r\n"
                              "Display_asterisms=1\r\nDisplay_artificial_satellites=1\r\nSolsys_ac=1\r\n"
                              "Catalog_path=%1\r\n")
            .arg(catalog)
            .toUtf8();
    };
    QStringList dataFiles = QDir(data).entryList(QDir::Files);
    for (const QString &f : firstTest)
        dataFiles.removeAll(f);
    for (const auto &d : damages) {
        for (const QString &file : dataFiles) {
            Case c;
            c.label = file + u'/' + QString::fromLatin1(d.name);
            c.file = file;
            c.damage = d.damage;
            c.dir = std::make_unique<QTemporaryDir>();
            const QString catalog = c.dir->filePath(QStringLiteral("catalog"));
            ASSERT_TRUE(makeDataFolder(data, catalog, file, d.damage)) << c.label.toStdString();
            qor::test::writeFile(c.dir->filePath(QStringLiteral("qor.ini")), settings(catalog));
            cases.push_back(std::move(c));
        }
        for (const auto &w : workFiles) {
            Case c;
            c.label = QStringLiteral("work/") + QString::fromLatin1(w.name) + u'/' + QString::fromLatin1(d.name);
            c.file = QString::fromLatin1(w.name);
            c.work = true;
            c.damage = d.damage;
            c.dir = std::make_unique<QTemporaryDir>();
            const QString catalog = c.dir->filePath(QStringLiteral("catalog"));
            ASSERT_TRUE(makeDataFolder(data, catalog, QString(), Damage::Empty));
            // The sound files, then the damaged one in their place.
            const QString source = c.dir->filePath(QStringLiteral("sound"));
            QDir().mkpath(source);
            for (const auto &other : workFiles) {
                const QByteArray content =
                    QByteArray(other.name) == "qor.ini" ? settings(catalog) : other.content;
                qor::test::writeFile(QDir(source).filePath(QString::fromLatin1(other.name)), content);
            }
            ASSERT_TRUE(makeDataFolder(source, c.dir->path(), c.file, d.damage)) << c.label.toStdString();
            cases.push_back(std::move(c));
        }
    }

    int hangs = 0, crashes = 0, boxes = 0;
    constexpr std::size_t kParallel = 4;
    for (std::size_t first = 0; first < cases.size(); first += kParallel) {
        const std::size_t last = std::min(cases.size(), first + kParallel);
        for (std::size_t i = first; i < last; ++i) {
            cases[i].process = std::make_unique<QProcess>();
            startChild(*cases[i].process, cases[i].dir->path());
        }
        for (std::size_t i = first; i < last; ++i) {
            Case &c = cases[i];
            const ChildRun r = finishChild(*c.process, 60000);
            const std::string label = c.label.toStdString();
            hangs += r.finished ? 0 : 1;
            crashes += r.crashed ? 1 : 0;
            boxes += int(r.boxes.size());
            EXPECT_TRUE(r.finished) << label << ": the start-up hangs\n" << r.output.toStdString();
            EXPECT_FALSE(r.crashed) << label << ": the program crashed\n" << r.output.toStdString();
            EXPECT_TRUE(r.output.contains(QStringLiteral("\nEND"))) << label << "\n" << r.output.toStdString();
            for (const QString &box : r.boxes)
                EXPECT_FALSE(box.trimmed().isEmpty()) << label << ": an empty box";
            if (qEnvironmentVariableIsSet("QOR_TEST_SHOW_BOXES"))
                std::printf("%s: %s\n", label.c_str(), r.boxes.join(QStringLiteral(" || ")).toUtf8().constData());
            if (c.work && c.file == QLatin1String("vur.ac") && c.damage != Damage::Empty) {
                bool named = false;
                for (const QString &box : r.boxes)
                    named = named || box.contains(QStringLiteral("vur.ac"));
                EXPECT_TRUE(named) << label << ": the element table is not named\n"
                                   << r.boxes.join(u'\n').toStdString();
            }
        }
    }
    std::printf("%s: %zu cases, %d hangs, %d crashes, %d boxes\n", damageName, cases.size(), hangs, crashes, boxes);
}

// One test per damage, each within the time one test is given.
TEST(DamagedData, AnyEmptiedFileOfTheDataOrWorkFolderNeitherHangsNorCrashes)
{
    startWithEachFileDamaged("empty", Damage::Empty);
}

TEST(DamagedData, AnyFileCutInHalfInTheDataOrWorkFolderNeitherHangsNorCrashes)
{
    startWithEachFileDamaged("half", Damage::Half);
}

TEST(DamagedData, AnyFileReplacedByAFifoInTheDataOrWorkFolderNeitherHangsNorCrashes)
{
    startWithEachFileDamaged("fifo", Damage::Fifo);
}
