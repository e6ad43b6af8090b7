// Every way the start can fail to read the settings file loses none of the user's settings:
// a file the user may not read, a loop of links, a link through a file, a file that yields no
// setting (the NUL bytes a crash can leave, random bytes), each with older backups beside it.
// Only a file that does not exist is read silently as the defaults; any other is said with
// its reason, and the user's file (or link) is kept under the first free backup name: an
// older backup is never replaced, and the settings the exit writes never go over the user's
// file. The whole program starts in this test program (offscreen, every box recorded) on a
// work folder of its own.
#include "app/application.h"
#include "app/mainwindow.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/ordinaryrights.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace qor;

namespace {

// The user's settings: what must survive the run, under some name.
const QByteArray kUsersSettings = "[qor]\r\nLatitude_d=12\r\nDisplay_welcome_window=0\r\n";
// An older backup of the user's, from an earlier start.
const QByteArray kOlderBackup = "[qor]\r\nLatitude_d=5\r\n";
const QByteArray kOlderBackup1 = "[qor]\r\nLatitude_d=6\r\n";

QByteArray randomBytes()
{
    QRandomGenerator random(20261217);
    QByteArray bytes(4096, '\0');
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

struct Row {
    const char *name;
    // Puts the user's qor.ini in place in the work folder.
    std::function<void(const QDir &work)> prepare;
    // The older backups already there: qor.ini.bak, qor.ini.bak.1...
    QList<QByteArray> older;
    int reason;     // the UI text of the reason the box gives, 0 for a file that yields no setting
    int box;        // the box that names the file
    bool link;      // what the user kept is a link (its target text kept), else the file's bytes
    QByteArray kept; // the bytes or the link's target that must survive
    // Set aside under the next backup name; else (a file the user made read-only, which the
    // exit's writer does not replace either) left where it is.
    bool moved = true;
};

const QString kIni = QStringLiteral("qor.ini");

} // namespace

TEST(UnopenedSettings, EveryWayTheStartFailsToReadTheSettingsKeepsThemAndAnOlderBackup)
{
    if (!QFileInfo::exists(test::dataDir() + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data in " << test::dataDir().toStdString();
    const QByteArray nul(8192, '\0');
    const QByteArray random = randomBytes();
    const Row rows[] = {
        {"a file its user may not read",
         [](const QDir &w) {
             test::writeFile(w.filePath(kIni), kUsersSettings);
             QFile::setPermissions(w.filePath(kIni), QFileDevice::WriteOwner);
         },
         {kOlderBackup}, 9303, 9534, false, kUsersSettings},
        {"a loop of links",
         [](const QDir &w) { QFile::link(QStringLiteral("qor.ini"), w.filePath(kIni)); },
         {kOlderBackup}, 9384, 9534, true, "qor.ini"},
        {"a link through a file",
         [](const QDir &w) {
             test::writeFile(w.filePath(QStringLiteral("reglages")), kUsersSettings);
             QFile::link(QStringLiteral("reglages/qor.ini"), w.filePath(kIni));
         },
         {kOlderBackup, kOlderBackup1}, 9385, 9534, true, "reglages/qor.ini"},
        {"a file without any right",
         [](const QDir &w) {
             test::writeFile(w.filePath(kIni), kUsersSettings);
             QFile::setPermissions(w.filePath(kIni), QFileDevice::Permissions());
         },
         {kOlderBackup}, 9303, 9534, false, kUsersSettings, false},
        {"NUL bytes a crash left",
         [nul](const QDir &w) { test::writeFile(w.filePath(kIni), nul); },
         {kOlderBackup}, 0, 9533, false, nul},
        {"random bytes",
         [random](const QDir &w) { test::writeFile(w.filePath(kIni), random); },
         {kOlderBackup, kOlderBackup1}, 0, 9533, false, random},
        {"NUL bytes, no older backup",
         [nul](const QDir &w) { test::writeFile(w.filePath(kIni), nul); },
         {}, 0, 9533, false, nul},
    };
    core::UiTexts texts;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QDir work(dir.path());
        row.prepare(work);
        for (int n = 0; n < row.older.size(); ++n)
            test::writeFile(work.filePath(kIni + QStringLiteral(".bak") + (n ? QStringLiteral(".%1").arg(n) : QString())),
                            row.older[n]);
        const QString expected =
            row.moved ? work.filePath(kIni + QStringLiteral(".bak")
                                      + (row.older.size() ? QStringLiteral(".%1").arg(row.older.size()) : QString()))
                      : work.filePath(kIni);
        core::RecordingMessageSink sink;
        app::AppEnvironment env;
        env.programFolder = env.workFolder = env.documentsFolder = work.path();
        env.interactive = false;
        std::size_t shownAtStart = 0;
        {
            const test::OrdinaryRights rights(work.path());
            if (!rights.held())
                GTEST_SKIP() << "no ordinary user's rights can be taken";
            app::Application program({QStringLiteral("qor")}, &sink, env);
            program.onUnload = [] {};
            ASSERT_TRUE(program.start());
            shownAtStart = sink.boxes().size();
            // A file left in place refuses the exit's save: quit without it.
            sink.presetAnswer(core::Cancel);
            program.mainWindow()->close();
        }
        QStringList naming;
        for (std::size_t i = 0; i < shownAtStart; ++i)
            if (sink.boxes()[i].text.contains(texts.text(row.box).section(QLatin1Char('\n'), 0, 0)))
                naming << sink.boxes()[i].text;
        ASSERT_EQ(naming.size(), 1) << "the start did not say it could not read the settings";
        if (row.reason) {
            EXPECT_TRUE(naming[0].contains(texts.text(row.reason))) << "without the reason: " << naming[0].toStdString();
        }
        if (row.moved) {
            EXPECT_TRUE(naming[0].contains(QDir::toNativeSeparators(expected)))
                << "the box does not name the file kept:\n" << naming[0].toStdString();
        } else {
            EXPECT_FALSE(naming[0].contains(QStringLiteral(".bak"))) << naming[0].toStdString();
        }

        // The older backups are as they were; the user's file is kept under the next name.
        for (int n = 0; n < row.older.size(); ++n)
            EXPECT_EQ(test::readFile(work.filePath(kIni + QStringLiteral(".bak") + (n ? QStringLiteral(".%1").arg(n) : QString()))),
                      row.older[n])
                << "an older backup was replaced (" << n << ")";
        const QFileInfo kept(expected);
        if (row.link) {
            EXPECT_TRUE(kept.isSymLink());
            char target[4096] = {};
            const ssize_t n = ::readlink(QFile::encodeName(expected).constData(), target, sizeof target - 1);
            EXPECT_EQ(QByteArray(target, n > 0 ? int(n) : 0), row.kept) << "the user's link was not kept";
        } else {
            ::chmod(QFile::encodeName(expected).constData(), 0600);
            EXPECT_EQ(test::readFile(expected), row.kept) << "the user's file was not kept whole";
        }
        if (!row.moved)
            continue;
        // The exit wrote the run's settings in a file of their own, over nothing of the user's.
        const QByteArray written = test::readFile(work.filePath(kIni));
        EXPECT_TRUE(written.contains("Version_product=")) << written.left(200).toStdString();
        EXPECT_FALSE(QFileInfo(work.filePath(kIni)).isSymLink());
    }
}
