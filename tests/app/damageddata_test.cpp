// Start-up on a data folder with one damaged file: the program, with its real message boxes,
// runs in a child process (this test program again, under a filter) so that a crash or a
// hang shows as such and the parent stays bounded in time. The child answers every box and
// writes its text to its standard output.
#include "app/application.h"
#include "app/mainwindow.h"
#include "support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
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
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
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
