// Ctrl+End and Ctrl+Home in a temporary work folder: nothing of the user's is lost when a
// step fails.
#include "app/defaultconfiguration.h"
#include "core/fileio.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace qor;
using namespace qor::app;

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct DefaultConfiguration : ::testing::Test {
    QTemporaryDir dir;
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    QString path(const char *name) const { return QDir(dir.path()).filePath(QString::fromLatin1(name)); }
};

TEST_F(DefaultConfiguration, LoadKeepsTheReplacedElementFile)
{
    write(path("qor_default.ccf"), "Map_field 1\n$\n");
    write(path("qor_default.acf"), "default elements");
    write(path("vur.ac"), "user's elements");
    QString loaded, reloaded;
    DefaultConfigurationHooks h;
    h.load = [&](const QString &p) { loaded = p; };
    h.reloadElements = [&](const QString &p) { reloaded = p; };
    ASSERT_TRUE(LoadDefaultConfiguration(dir.path(), messages, h));
    EXPECT_EQ(loaded, path("qor_default.ccf"));
    EXPECT_EQ(read(path("vur.ac")), "default elements");
    EXPECT_EQ(read(path("vur.ac.bak")), "user's elements");
    EXPECT_EQ(reloaded, path("vur.ac"));
}

// Ctrl+Home again and again: the user's database replaced by the default one is never lost.
// A second Ctrl+Home finds vur.ac equal to the default (nothing new to keep) and leaves the
// backup alone; after the user has changed vur.ac once more, the next Ctrl+Home keeps that
// too, the older backup moving to a numbered name beside it.
TEST_F(DefaultConfiguration, RepeatedLoadsNeverDeleteTheUsersDatabase)
{
    write(path("qor_default.ccf"), "Map_field 1\n$\n");
    write(path("qor_default.acf"), "default elements");
    write(path("vur.ac"), "user's newer elements");
    DefaultConfigurationHooks h;
    ASSERT_TRUE(LoadDefaultConfiguration(dir.path(), messages, h));
    ASSERT_TRUE(LoadDefaultConfiguration(dir.path(), messages, h));
    EXPECT_EQ(read(path("vur.ac")), "default elements");
    EXPECT_EQ(read(path("vur.ac.bak")), "user's newer elements");

    write(path("vur.ac"), "user's second set");
    ASSERT_TRUE(LoadDefaultConfiguration(dir.path(), messages, h));
    EXPECT_EQ(read(path("vur.ac")), "default elements");
    EXPECT_EQ(read(path("vur.ac.bak")), "user's second set");
    EXPECT_EQ(read(path("vur.ac.bak.1")), "user's newer elements");
    ASSERT_TRUE(LoadDefaultConfiguration(dir.path(), messages, h));
    EXPECT_EQ(read(path("vur.ac.bak")), "user's second set");
    EXPECT_EQ(read(path("vur.ac.bak.1")), "user's newer elements");
    EXPECT_FALSE(QFile::exists(path("vur.ac.bak.2")));
}

TEST_F(DefaultConfiguration, LoadWithoutADefaultSaysSo)
{
    DefaultConfigurationHooks h;
    EXPECT_FALSE(LoadDefaultConfiguration(dir.path(), messages, h));
    ASSERT_EQ(sink.boxes().size(), 1u);
}

// Ctrl+End's default configuration replaced by something that cannot be read: said with
// box 950, the file and the reason (not as a configuration never saved), never waited on,
// and the element database is left as it is.
TEST_F(DefaultConfiguration, ADefaultConfigurationThatCannotBeReadIsSaidWithTheReason)
{
    const QString ccf = path("qor_default.ccf");
    const struct {
        const char *name;
        std::function<void()> prepare;
        int reason;
    } rows[] = {
        {"a folder", [&] { QDir().mkpath(ccf); }, 9340},
        {"a FIFO", [&] { test::makeSpecial(test::Special::Fifo, ccf); }, 9340},
        {"a loop of links", [&] { QFile::link(ccf, ccf); }, 9384},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(ccf);
        QDir().rmdir(ccf);
        row.prepare();
        write(path("qor_default.acf"), "default elements");
        write(path("vur.ac"), "user's elements");
        sink.clear();
        int loads = 0;
        DefaultConfigurationHooks h;
        h.load = [&](const QString &) { ++loads; };
        {
            const test::FifoWatchdog watchdog(ccf, 5000);
            EXPECT_FALSE(LoadDefaultConfiguration(dir.path(), messages, h));
            EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        }
        EXPECT_EQ(loads, 0);
        ASSERT_EQ(sink.boxes().size(), 1u);
        const QString said = sink.boxes()[0].text;
        EXPECT_TRUE(said.startsWith(texts.text(950))) << said.toStdString();
        EXPECT_TRUE(said.contains(ccf)) << said.toStdString();
        EXPECT_TRUE(said.contains(texts.text(row.reason))) << "the box does not say why: " << said.toStdString();
        EXPECT_EQ(read(path("vur.ac")), "user's elements");
    }
}

TEST_F(DefaultConfiguration, AFailedSaveKeepsTheOldImagesAndANewOneReplacesThem)
{
    write(path("backimg/qor_default/Img1.png"), "old image");
    write(path("vur.ac"), "elements");
    DefaultConfigurationHooks h;
    h.save = [&](const QString &) {
        write(path("backimg/qor_default/Img9.png"), "half written");
        return false;
    };
    sink.presetAnswer(core::Yes);
    EXPECT_FALSE(SaveDefaultConfiguration(dir.path(), messages, h));
    EXPECT_EQ(read(path("backimg/qor_default/Img1.png")), "old image");
    EXPECT_FALSE(QFile::exists(path("backimg/qor_default/Img9.png")));
    EXPECT_FALSE(QFile::exists(path("qor_default.acf")));

    h.save = [&](const QString &) {
        write(path("backimg/qor_default/Img2.png"), "new image");
        return true;
    };
    sink.presetAnswer(core::Yes);
    EXPECT_TRUE(SaveDefaultConfiguration(dir.path(), messages, h));
    EXPECT_FALSE(QFile::exists(path("backimg/qor_default/Img1.png")));
    EXPECT_EQ(read(path("backimg/qor_default/Img2.png")), "new image");
    EXPECT_EQ(read(path("qor_default.acf")), "elements");
}

// Ctrl+Home with vur.ac kept as a link into another folder: the default elements go where the
// link points, whether that file is there yet or not, the link stays a link, and the elements
// it replaced are kept as vur.ac.bak.
TEST_F(DefaultConfiguration, ALinkedElementFileIsReplacedWhereTheLinkPoints)
{
    for (bool there : {true, false}) {
        SCOPED_TRACE(there ? "the linked file there" : "the linked file not made yet");
        QTemporaryDir work;
        const QDir w(work.path());
        w.mkpath(QStringLiteral("dot"));
        write(w.filePath(QStringLiteral("qor_default.ccf")), "Map_field 1\n$\n");
        write(w.filePath(QStringLiteral("qor_default.acf")), "default elements");
        if (there)
            write(w.filePath(QStringLiteral("dot/vur.ac")), "user's elements");
        ASSERT_TRUE(QFile::link(QStringLiteral("dot/vur.ac"), w.filePath(QStringLiteral("vur.ac"))));
        DefaultConfigurationHooks h;
        h.load = [](const QString &) {};
        h.reloadElements = [](const QString &) {};
        EXPECT_TRUE(LoadDefaultConfiguration(work.path(), messages, h));
        EXPECT_TRUE(QFileInfo(w.filePath(QStringLiteral("vur.ac"))).isSymLink());
        EXPECT_EQ(read(w.filePath(QStringLiteral("dot/vur.ac"))), "default elements");
        // The user's elements replaced are kept, not a second name of the link.
        EXPECT_EQ(read(w.filePath(QStringLiteral("vur.ac.bak"))), there ? "user's elements" : "<missing>");
    }
}

TEST_F(DefaultConfiguration, AnUnwritableTargetIsLeftAsItWas)
{
    write(path("source"), "new");
    QDir().mkpath(path("target")); // a folder where the file should go
    EXPECT_FALSE(core::ReplaceFileKeepingBackup(path("source"), path("target"), path("target.bak"), core::Durability::Kept));
    EXPECT_TRUE(QFileInfo(path("target")).isDir());
    EXPECT_FALSE(QFile::exists(path("target.tmp")));
}

} // namespace
