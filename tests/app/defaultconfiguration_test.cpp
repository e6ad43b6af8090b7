// Ctrl+End and Ctrl+Home in a temporary work folder: nothing of the user's is lost when a
// step fails.
#include "app/defaultconfiguration.h"
#include "core/fileio.h"
#include "core/messages.h"
#include "core/uitexts.h"
#include "support/ordinaryrights.h"
#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <sys/stat.h>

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

// What may stand where the default configuration's element files are read: the shapes that
// cannot be read, and a good file of `good` (reason 0).
std::vector<test::FileShape> elementFileShapes(const QByteArray &good)
{
    std::vector<test::FileShape> shapes = test::unreadableFileShapes(good);
    shapes.push_back({"a good file", [good](const QString &p) { write(p, good); }, 0});
    return shapes;
}

bool isMissing(const test::FileShape &shape) { return std::strcmp(shape.name, "missing") == 0; }

// Ctrl+Home with the default configuration's element file in every shape: a missing one is
// the normal case of a configuration saved without elements (nothing said, nothing changed);
// one that cannot be read is said with box 11120, the file and the reason, never waited on,
// and the user's database stays; a good one replaces it without a word.
TEST_F(DefaultConfiguration, TheDefaultElementFileIsReadOrSaidWithTheReason)
{
    int round = 0;
    for (const test::FileShape &shape : elementFileShapes("default elements")) {
        SCOPED_TRACE(shape.name);
        QTemporaryDir work;
        const QDir w(work.path());
        const QString acf = w.filePath(QStringLiteral("qor_default.acf"));
        write(w.filePath(QStringLiteral("qor_default.ccf")), "Map_field 1\n$\n");
        write(w.filePath(QStringLiteral("vur.ac")), "user's elements");
        shape.make(acf);
        sink.clear();
        int loads = 0, reloads = 0;
        QString status;
        DefaultConfigurationHooks h;
        h.load = [&](const QString &) { ++loads; };
        h.reloadElements = [&](const QString &) { ++reloads; };
        h.status = [&](const QString &s) { status = s; };
        const test::FifoWatchdog watchdog(acf, 5000);
        if (!test::runWithRights(shape.ordinary, work.path(),
                                 [&] { EXPECT_TRUE(LoadDefaultConfiguration(work.path(), messages, h)); }))
            continue;
        EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        EXPECT_EQ(loads, 1);
        ++round;
        if (shape.reason == 0) {
            EXPECT_TRUE(sink.boxes().empty());
            EXPECT_EQ(read(w.filePath(QStringLiteral("vur.ac"))), "default elements");
            EXPECT_EQ(reloads, 1);
            EXPECT_EQ(status, texts.text(8843));
            continue;
        }
        EXPECT_EQ(read(w.filePath(QStringLiteral("vur.ac"))), "user's elements");
        EXPECT_EQ(reloads, 0);
        EXPECT_FALSE(QFile::exists(w.filePath(QStringLiteral("vur.ac.bak"))));
        if (isMissing(shape)) {
            EXPECT_TRUE(sink.boxes().empty());
            EXPECT_EQ(status, texts.text(8843));
            continue;
        }
        ASSERT_EQ(sink.boxes().size(), 1u);
        EXPECT_TRUE(test::saysWhy(sink.boxes()[0].text, texts.text(11120), acf, texts.text(shape.reason)));
        EXPECT_EQ(sink.boxes()[0].icon, core::MessageIcon::Error);
    }
    EXPECT_GE(round, 6) << "rows run";
}

// Ctrl+Home when the user's database cannot be replaced (a folder stands at vur.ac): said with
// box 11121, the file and the reason, and nothing else changes.
TEST_F(DefaultConfiguration, AnElementDatabaseThatCannotBeReplacedIsSaid)
{
    write(path("qor_default.ccf"), "Map_field 1\n$\n");
    write(path("qor_default.acf"), "default elements");
    QDir().mkpath(path("vur.ac"));
    int reloads = 0;
    QString status;
    DefaultConfigurationHooks h;
    h.load = [](const QString &) {};
    h.reloadElements = [&](const QString &) { ++reloads; };
    h.status = [&](const QString &s) { status = s; };
    EXPECT_TRUE(LoadDefaultConfiguration(dir.path(), messages, h));
    ASSERT_EQ(sink.boxes().size(), 1u);
    const QString said = sink.boxes()[0].text;
    EXPECT_TRUE(said.startsWith(texts.text(11121))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path("vur.ac")))) << said.toStdString();
    EXPECT_TRUE(said.contains(texts.text(9340))) << said.toStdString();
    EXPECT_TRUE(QFileInfo(path("vur.ac")).isDir());
    EXPECT_EQ(reloads, 0);
    EXPECT_NE(status, texts.text(8843)) << "a failure reported as success";
}

// Ctrl+End with the user's database in every shape: a missing one leaves the default's element
// file as it was, without a word; one that cannot be read is said with box 11122, the file and
// the reason, never waited on, and the default's element file of an earlier save stays; a good
// one is copied. A default element file that cannot be written (a folder in its place) is
// said too.
TEST_F(DefaultConfiguration, TheElementDatabaseIsSavedOrSaidWithTheReason)
{
    int round = 0;
    for (const test::FileShape &shape : elementFileShapes("user's elements")) {
        SCOPED_TRACE(shape.name);
        QTemporaryDir work;
        const QDir w(work.path());
        const QString elements = w.filePath(QStringLiteral("vur.ac"));
        const QString acf = w.filePath(QStringLiteral("qor_default.acf"));
        write(acf, "earlier default");
        shape.make(elements);
        sink.clear();
        sink.presetAnswer(core::Yes);
        QString status;
        int settingsSaved = 0;
        DefaultConfigurationHooks h;
        h.save = [&](const QString &) { ++settingsSaved; return true; };
        h.status = [&](const QString &s) { status = s; };
        bool saved = false;
        const test::FifoWatchdog watchdog(elements, 5000);
        if (!test::runWithRights(shape.ordinary, work.path(),
                                 [&] { saved = SaveDefaultConfiguration(work.path(), messages, h); }))
            continue;
        EXPECT_FALSE(watchdog.released()) << "waited on the FIFO";
        ++round;
        // The question, then what was said.
        ASSERT_GE(sink.boxes().size(), 1u);
        EXPECT_EQ(sink.boxes()[0].text, texts.text(8833));
        if (shape.reason == 0 || isMissing(shape)) {
            EXPECT_TRUE(saved);
            EXPECT_EQ(sink.boxes().size(), 1u);
            EXPECT_EQ(read(acf), shape.reason == 0 ? "user's elements" : "earlier default");
            EXPECT_EQ(status, texts.text(8842));
            continue;
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(read(acf), "earlier default");
        EXPECT_EQ(settingsSaved, 0) << "the default's settings replaced beside the earlier element file";
        ASSERT_EQ(sink.boxes().size(), 2u);
        EXPECT_TRUE(test::saysWhy(sink.boxes()[1].text, texts.text(11122), elements, texts.text(shape.reason)));
        EXPECT_NE(status, texts.text(8842)) << "a failure reported as success";
    }
    EXPECT_GE(round, 6) << "rows run";

    // The default's element file cannot be written: a folder in its place.
    write(path("vur.ac"), "user's elements");
    QDir().mkpath(path("qor_default.acf"));
    sink.clear();
    sink.presetAnswer(core::Yes);
    DefaultConfigurationHooks h;
    h.save = [](const QString &) { return true; };
    EXPECT_FALSE(SaveDefaultConfiguration(dir.path(), messages, h));
    ASSERT_EQ(sink.boxes().size(), 2u);
    const QString said = sink.boxes()[1].text;
    EXPECT_TRUE(said.startsWith(texts.text(11122))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path("qor_default.acf")))) << said.toStdString();
    EXPECT_TRUE(said.contains(texts.text(9340))) << said.toStdString();
    EXPECT_TRUE(QFileInfo(path("qor_default.acf")).isDir());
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
