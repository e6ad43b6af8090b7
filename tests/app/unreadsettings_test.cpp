// A settings file that is there but that the start could not read (larger than the reader's
// bound) is never lost to the defaults written at the exit: the start sets it aside under
// the backup name, says so in its box, and the exit writes the defaults in its place. A file
// the user made read-only stays as it is. The whole program runs in this test program
// (offscreen, every box recorded) on a work folder of its own.
#include "app/application.h"
#include "app/mainwindow.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/fulldisk.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace qor;

namespace {

// The reader's bound on a settings file, 64 MiB, and one byte more.
constexpr qint64 kBound = qint64(64) * 1024 * 1024;

// A settings file of `size` bytes whose every line is a setting: only its size keeps it from
// being read.
void writeLargeSettings(const QString &path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray head = "[qor]\r\nLatitude_d=12\r\n";
    ASSERT_EQ(f.write(head), head.size());
    const QByteArray line = "Comment_line=" + QByteArray(1009, 'x') + "\r\n";
    qint64 left = size - head.size();
    while (left > 0) {
        const QByteArray piece = line.left(int(std::min<qint64>(left, line.size())));
        ASSERT_EQ(f.write(piece), piece.size());
        left -= piece.size();
    }
}

} // namespace

TEST(UnreadSettings, AFileTooLargeToReadIsSetAsideAndTheExitWritesTheDefaultsInItsPlace)
{
    if (!QFileInfo::exists(test::dataDir() + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data in " << test::dataDir().toStdString();
    const struct {
        const char *name;
        bool link;     // qor.ini a link into another folder (a dotfiles folder)
        bool readOnly; // the file made read-only by its user
    } rows[] = {{"regular file", false, false}, {"link into a dotfiles folder", true, false},
                {"read-only file", false, true}};
    core::UiTexts texts;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QDir work(dir.path());
        work.mkpath(QStringLiteral("dotfiles"));
        const QString ini = work.filePath(QStringLiteral("qor.ini"));
        const QString file = row.link ? work.filePath(QStringLiteral("dotfiles/qor.ini")) : ini;
        writeLargeSettings(file, kBound + 1);
        if (row.link) {
            ASSERT_TRUE(QFile::link(file, ini));
        }
        if (row.readOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
        }
        core::RecordingMessageSink sink;
        app::AppEnvironment env;
        env.programFolder = env.workFolder = env.documentsFolder = work.path();
        env.interactive = false;
        std::size_t shownAtStart = 0;
        {
            app::Application program({QStringLiteral("qor")}, &sink, env);
            program.onUnload = [] {};
            ASSERT_TRUE(program.start());
            shownAtStart = sink.boxes().size();
            // The read-only file's failed save at the exit: quit without it.
            sink.presetAnswer(core::Cancel);
            program.mainWindow()->close();
        }
        const QString backup = file + QStringLiteral(".bak");
        QStringList startBoxes;
        for (std::size_t i = 0; i < shownAtStart; ++i)
            startBoxes << sink.boxes()[i].text;
        const QString said = startBoxes.join(QLatin1Char('\n'));
        EXPECT_TRUE(said.contains(texts.text(9534))) << said.toStdString();
        if (row.readOnly) {
            EXPECT_FALSE(QFileInfo::exists(backup));
            EXPECT_EQ(QFileInfo(file).size(), kBound + 1) << "the user's read-only file was replaced";
            EXPECT_FALSE(said.contains(backup)) << said.toStdString();
            continue;
        }
        EXPECT_TRUE(said.contains(backup)) << "the box does not name the file set aside:\n" << said.toStdString();
        ASSERT_TRUE(QFileInfo::exists(backup)) << "the unread file was not kept";
        EXPECT_EQ(QFileInfo(backup).size(), kBound + 1);
        QFile kept(backup);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_TRUE(kept.read(22) == "[qor]\r\nLatitude_d=12\r\n");
        // The exit wrote the run's settings where the file was, through the link when there
        // was one.
        EXPECT_EQ(QFileInfo(ini).isSymLink(), row.link);
        const QByteArray written = test::readFile(file);
        EXPECT_TRUE(written.contains("Version_product=")) << written.left(200).toStdString();
        EXPECT_LT(written.size(), kBound);
    }
}

// A settings file from which no setting can be read, in a work folder whose disk is full:
// the start cannot write a copy of it. It is kept all the same (under the backup name) and
// said at the start; space freed during the run, the exit writes the run's settings and the
// unread file is still there.
TEST(UnreadSettings, OnAFullDiskTheUnreadFileIsKeptAndSaidAndTheExitNeverLosesIt)
{
    if (!QFileInfo::exists(test::dataDir() + QStringLiteral("/vur.b98")))
        GTEST_SKIP() << "no catalogue data in " << test::dataDir().toStdString();
    QTemporaryDir dir;
    const QString workPath = dir.filePath(QStringLiteral("work"));
    test::FullDisk disk(workPath, 512);
    if (!disk.held())
        GTEST_SKIP() << "no file system can be mounted here";
    const QDir work(workPath);
    const QString ini = work.filePath(QStringLiteral("qor.ini"));
    QByteArray original = "[autre]\r\n";
    for (int i = 0; original.size() < 16 * 1024; ++i)
        original += "Cle_" + QByteArray::number(i) + "=" + QByteArray(40, 'v') + "\r\n";
    test::writeFile(ini, original);
    ASSERT_TRUE(disk.fill());
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    app::AppEnvironment env;
    // The program's folder holds the catalogue data, which the defaults lead to.
    env.programFolder = test::dataDir();
    env.workFolder = env.documentsFolder = work.path();
    env.interactive = false;
    std::size_t shownAtStart = 0;
    {
        app::Application program({QStringLiteral("qor")}, &sink, env);
        program.onUnload = [] {};
        ASSERT_TRUE(program.start());
        shownAtStart = sink.boxes().size();
        disk.free();
        sink.presetAnswer(core::Cancel);
        if (program.mainWindow())
            program.mainWindow()->close();
    }
    QStringList startBoxes;
    for (std::size_t i = 0; i < shownAtStart; ++i)
        startBoxes << sink.boxes()[i].text;
    const QString said = startBoxes.join(QLatin1Char('\n'));
    EXPECT_TRUE(said.contains(texts.text(9533).section(QLatin1Char('\n'), 0, 0)))
        << "nothing said of the settings that could not be read:\n" << said.toStdString();
    QStringList holding;
    for (const QString &name : work.entryList(QDir::Files | QDir::Hidden))
        if (test::readFile(work.filePath(name)) == original)
            holding << name;
    ASSERT_EQ(holding.size(), 1) << "the unread settings were lost";
    EXPECT_TRUE(said.contains(work.filePath(holding[0]))) << said.toStdString();
    EXPECT_TRUE(test::readFile(ini).contains("Version_product=")) << "the exit did not write the run's settings";
}
