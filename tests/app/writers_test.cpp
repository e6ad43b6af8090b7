// The program's writers killed half-way through a file: the old file stays whole, and the
// temporary file the kill left is removed by the next run's first write into that folder,
// while the user's files that only look like temporaries stay. What the user keeps is flushed
// to the disk (file and folder); the scratch files the program remakes never are.
#include "core/settings/inifile.h"
#include "core/settings/paramstore.h"
#include "obslist/observationlist.h"
#include "observatory/programs/programfile.h"
#include "planner/plannerfiles.h"
#include "support/killedwrite.h"
#include "support/specialfiles.h"
#include "support/synccounter.h"
#include "support/testsupport.h"
#include "vur/acparsers.h"
#include "vur/acrecord.h"
#include "vur/logbookstore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace qor;

namespace {

// A write of `bulk` units of content into `path`, made ready (files opened) before it runs.
using MakeWrite = std::function<std::function<void()>(const QString &path, int bulk)>;

struct Writer {
    const char *name;
    const char *file;
    long long limit; // bytes at which the write is killed
    int small;       // bulk that stays below the limit
    int large;       // bulk that passes it
    MakeWrite make;
};

// Files a user may keep beside the program's, whose names look like temporaries.
const QStringList kUsersLookAlikes = {QStringLiteral(".notes.tmp-backup"), QStringLiteral(".qor.ini.tmp-Run123"),
                                      QStringLiteral(".list.cos.tmp-abcdef"), QStringLiteral("list.cos.tmp-Xy12Zw"),
                                      QStringLiteral("list.cos.AbC123")};

class Writers : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        // The element file read by the element export: 400 asteroids.
        QByteArray ac;
        for (int i = 0; i < 400; ++i) {
            vur::ACRecord r;
            r.InUse = 1;
            r.IsAsteroid = 1;
            r.Number = i + 1;
            const QByteArray name = "Asteroid " + QByteArray::number(i + 1);
            std::memset(r.Name.Bytes, ' ', sizeof r.Name.Bytes);
            std::memcpy(r.Name.Bytes, name.constData(), std::size_t(name.size()));
            r.Elements.SemiMajorAxis = 2.5;
            r.Elements.Eccentricity = 0.1;
            r.Elements.Epoch = 2460000.5;
            r.H = 10.0F;
            r.G = 0.15F;
            QByteArray bytes(vur::ACRecordSize, '\0');
            vur::EncodeACRecord(r, reinterpret_cast<unsigned char *>(bytes.data()));
            ac += bytes;
        }
        acPath = data.filePath(QStringLiteral("vur.ac"));
        test::writeFile(acPath, ac);
        // The logbook exported: 300 entries with notes.
        logbookPath = data.filePath(QStringLiteral("Logbook.sqlite")).toStdString();
        vur::LogbookStore store;
        ASSERT_EQ(store.LogbookOpen(logbookPath), 0);
        for (int i = 0; i < 300; ++i) {
            vur::LogbookEntry e;
            e.obsStart = 2460000.5 + i;
            e.obsType = 1;
            vur::SetLogbookFieldText(e.observerName, "Observer " + std::to_string(i));
            vur::SetLogbookFieldText(e.targetObject, "NGC " + std::to_string(i));
            std::vector<char> notes(vur::kLogbookNotesSize);
            vur::SetLogbookFieldText(notes.data(), notes.size(), std::string(300, 'n'));
            std::int32_t id = 0;
            ASSERT_EQ(store.LogbookAddEntry(e, notes.data(), id), 0);
            ids.push_back(id);
        }
    }

    std::vector<Writer> writers()
    {
        std::vector<Writer> w;
        w.push_back({"settingsFile", "qor.ini", 4096, 0, 0, [](const QString &path, int) {
                         return std::function<void()>([path] {
                             core::ParamStore store;
                             core::WriteParams(store, core::kSettingsSection, path, u'.');
                         });
                     }});
        w.push_back({"observationList", "list.cos", 4096, 5, 500, [](const QString &path, int bulk) {
                         return std::function<void()>([path, bulk] {
                             obslist::ObservationList list;
                             for (int i = 0; i < bulk; ++i) {
                                 obslist::ObservationListItem item;
                                 item.Name = QStringLiteral("NGC %1").arg(i + 1);
                                 item.Comment = QStringLiteral("Galaxie à observer");
                                 list.items.push_back(item);
                             }
                             obslist::SaveObservationList(path, list, nullptr, QLocale::c());
                         });
                     }});
        w.push_back({"plannerList", "planner.qor", 4096, 5, 500, [](const QString &path, int bulk) {
                         return std::function<void()>([path, bulk] {
                             QStringList lines;
                             for (int i = 0; i < bulk; ++i)
                                 lines << QStringLiteral("M %1;1;2;3;Objet du planificateur").arg(i + 1);
                             planner::WritePlannerLines(path, lines);
                         });
                     }});
        w.push_back({"tarvProgram", "nuit.tarv", 4096, 5, 20000, [](const QString &path, int bulk) {
                         return std::function<void()>([path, bulk] {
                             observatory::ObservationProgram program;
                             program.description = QString(bulk, u'd');
                             observatory::WriteProgramFile(path, program, 0.0F, 0.0F);
                         });
                     }});
        w.push_back({"elementExport", "export.qor", 4096, 0, 0, [this](const QString &path, int) {
                         const QByteArray ac = QFile::encodeName(acPath), out = QFile::encodeName(path);
                         return std::function<void()>(
                             [ac, out] { vur::ExportACQor(ac.constData(), 1, 0, 0, out.constData()); });
                     }});
        w.push_back({"logbookExport", "carnet.lgb", 16384, 3, 300, [this](const QString &path, int bulk) {
                         auto store = std::make_shared<vur::LogbookStore>();
                         store->LogbookOpen(logbookPath);
                         const std::string out = QFile::encodeName(path).toStdString();
                         const std::vector<std::int32_t> chosen(ids.begin(), ids.begin() + bulk);
                         return std::function<void()>([store, out, chosen] {
                             store->LogbookExportOpen(std::int32_t(chosen.size()), out);
                             for (std::int32_t id : chosen)
                                 store->LogbookExportEntry(id);
                             store->LogbookExportClose();
                         });
                     }});
        return w;
    }

    QTemporaryDir data;
    QString acPath;
    std::string logbookPath;
    std::vector<std::int32_t> ids;
};

TEST_F(Writers, AKilledWriteLeavesTheOldFileAndItsTemporaryGoesAtTheNextRunsFirstWriteThere)
{
    for (const Writer &w : writers()) {
        QTemporaryDir dir;
        for (const QString &name : kUsersLookAlikes)
            test::writeFile(dir.filePath(name), "the user's");
        const QString path = dir.filePath(QString::fromLatin1(w.file));
        // Written by an earlier run: this one has not written into the folder yet.
        ASSERT_TRUE(test::RunInChild([&] { w.make(path, w.small)(); })) << w.name;
        const QByteArray before = test::readFile(path);
        ASSERT_FALSE(before.isEmpty()) << w.name;

        std::function<void()> write;
        ASSERT_TRUE(test::KillWriteMidway([&] { write(); }, w.limit, [&] { write = w.make(path, w.large); }))
            << w.name << ": the write was to be killed";
        EXPECT_EQ(test::readFile(path), before) << w.name << ": the old file stays whole";
        QStringList left = test::WriterTemporaries(dir.path());
        for (const QString &name : kUsersLookAlikes)
            left.removeAll(name);
        EXPECT_EQ(left.size(), 1) << w.name << ": " << left.join(u' ').toStdString();

        // This run's first write into that folder, of another file.
        const QString other = dir.filePath(QStringLiteral("other-") + QString::fromLatin1(w.file));
        w.make(other, w.small)();
        EXPECT_FALSE(test::readFile(other).isEmpty()) << w.name;
        QStringList after = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QStringList expected = kUsersLookAlikes;
        expected << QString::fromLatin1(w.file) << QStringLiteral("other-") + QString::fromLatin1(w.file);
        after.sort();
        expected.sort();
        EXPECT_EQ(after, expected) << w.name;
        for (const QString &name : kUsersLookAlikes)
            EXPECT_EQ(test::readFile(dir.filePath(name)), QByteArray("the user's")) << w.name << ' ' << name.toStdString();
    }
}

// A FIFO, a device or a folder where a writer is told to write: the writer returns at once
// (a FIFO opened for writing holds the open until a reader comes) and leaves it as it was.
TEST_F(Writers, NoWriterWritesIntoOrReplacesAFifoADeviceOrAFolder)
{
    for (const Writer &w : writers()) {
        for (test::Special kind : test::kSpecialKinds) {
            QTemporaryDir dir;
            const QString path = dir.filePath(QString::fromLatin1(w.file));
            ASSERT_TRUE(test::makeSpecial(kind, path));
            std::function<void()> write = w.make(path, w.small);
            auto done = std::async(std::launch::async, write);
            const bool returned = done.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
            if (!returned) {
                // A reader lets the blocked writer go, so that the test ends.
                const int reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
                done.wait();
                if (reader >= 0)
                    ::close(reader);
            }
            EXPECT_TRUE(returned) << w.name << " into a " << test::specialName(kind) << ": the writer waited";
            struct stat st {};
            ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << w.name;
            switch (kind) {
            case test::Special::Fifo: EXPECT_TRUE(S_ISFIFO(st.st_mode)) << w.name; break;
            case test::Special::DevZero: EXPECT_TRUE(S_ISLNK(st.st_mode)) << w.name; break;
            case test::Special::Folder:
                EXPECT_TRUE(S_ISDIR(st.st_mode)) << w.name;
                EXPECT_TRUE(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) << w.name;
                break;
            }
            EXPECT_TRUE(test::WriterTemporaries(dir.path()).isEmpty()) << w.name << " " << test::specialName(kind);
        }
    }
}

// Every writer of what the user keeps flushes the file and its folder before it answers; a
// crash after a save loses nothing.
TEST_F(Writers, WhatTheUserKeepsIsFlushedToTheDisk)
{
    for (const Writer &w : writers()) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(w.file));
        const std::function<void()> write = w.make(path, w.small);
        const long before = test::SyncCalls();
        write();
        ASSERT_FALSE(test::readFile(path).isEmpty()) << w.name;
        EXPECT_GE(test::SyncCalls() - before, 2) << w.name << ": the file and its folder";
    }
}

} // namespace
