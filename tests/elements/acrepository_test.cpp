// The element table and its file: byte layout, growth, atomic save, add, import replacement.
#include "elements/acnamesearch.h"
#include "elements/acrepository.h"
#include "elements/elementcommands.h"
#include "elements/elementimport.h"
#include "elements/namematch.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/killedwrite.h"
#include "support/mpcorblines.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"
#include "vur/acparsers.h"

#include "elementsenv.h"
#include <QElapsedTimer>
#include <sys/resource.h>
#include <sys/stat.h>
#include <functional>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

using namespace qor;
using core::IntKey;

struct Env : test::ElementsEnv {
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    bool boxed(int text) const
    {
        for (const auto &b : sink.boxes())
            if (b.text.contains(texts.text(text)))
                return true;
        return false;
    }
};

core::OrbitalElementRecord record(bool asteroid, const char *name, double a = 2.5)
{
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.Name = QString::fromLatin1(name);
    r.Elements.SemiMajorAxis = a;
    r.Elements.Eccentricity = 0.1;
    r.Elements.PerihelionDistance = a * 0.9;
    r.Elements.Epoch = 2460000.5;
    r.Elements.PerihelionTime = 2460100.5;
    return r;
}

void writeRecords(const QString &path, const std::vector<core::OrbitalElementRecord> &records)
{
    QByteArray bytes(qsizetype(records.size()) * vur::ACRecordSize, 0);
    for (std::size_t i = 0; i < records.size(); ++i)
        vur::EncodeACRecord(records[i], reinterpret_cast<unsigned char *>(bytes.data()) + i * vur::ACRecordSize);
    test::writeFile(path, bytes);
}

TEST(ACFile, GoldenBytes)
{
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = 1;
    r.FilteredOut = 0;
    r.ShowPosition = 1;
    r.ShowTrajectory = 0;
    r.Name = QStringLiteral("Cérès");
    r.Number = 0x01020304;
    r.Elements.MeanAnomaly = 1.0;
    r.Elements.Epoch = -2.0;
    r.H = 3.5F;
    r.G = -1000.0F;
    r.MagnitudeLaw = 0x0506;
    r.TrajectoryFrom = 0.5;
    r.TrajectoryTo = 0.25;
    r.TrajectorySteps = 7;
    r.TrajectoryStepUnit = 3;
    r.Magnitude = 1.0F;
    r.RA = 2.0F;
    r.DE = -1000.0F;
    r.X = 0.5F;
    r.Y = -0.5F;
    unsigned char b[vur::ACRecordSize];
    std::memset(b, 0xEE, sizeof b);
    vur::EncodeACRecord(r, b);
    const auto hex = [&](int at, int n) { return QByteArray(reinterpret_cast<char *>(b) + at, n).toHex(); };
    EXPECT_EQ(hex(0, 5), "0101000100");
    EXPECT_EQ(hex(5, 6), "43e972e87300");          // Windows-1252 "Cérès", NUL padded
    EXPECT_EQ(hex(52, 1), "00");
    EXPECT_EQ(hex(53, 4), "04030201");             // Number, little-endian
    EXPECT_EQ(hex(57, 8), "000000000000f03f");     // MeanAnomaly 1.0
    EXPECT_EQ(hex(121, 8), "00000000000000c0");    // Epoch -2.0, the ninth element
    EXPECT_EQ(hex(129, 4), "00006040");            // H 3.5
    EXPECT_EQ(hex(133, 4), "00007ac4");            // G -1000
    EXPECT_EQ(hex(137, 2), "0605");
    EXPECT_EQ(hex(139, 8), "000000000000e03f");
    EXPECT_EQ(hex(147, 8), "000000000000d03f");
    EXPECT_EQ(hex(155, 4), "07000300");
    EXPECT_EQ(hex(159, 20), "0000803f000000400000" "7ac40000003f000000bf");
    core::OrbitalElementRecord back;
    vur::DecodeACRecord(b, back);
    EXPECT_EQ(QString(back.Name), QStringLiteral("Cérès"));
    EXPECT_EQ(back.MagnitudeLaw, 0x0506);
    EXPECT_EQ(back.Y, -0.5F);
}

TEST(ACFile, LoadSizes)
{
    Env env;
    const QString ac = env.path("vur.ac");
    env.repo.Load(ac); // missing
    EXPECT_EQ(env.repo.ElementCount(), 0);
    test::writeFile(ac, {});
    env.repo.Load(ac);
    EXPECT_EQ(env.repo.ElementCount(), 0);
    // 179 n + 100 bytes: n records, the partial one dropped and said, naming the file.
    writeRecords(ac, {record(true, "A"), record(false, "B"), record(true, "C")});
    {
        QFile f(ac);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(100, 'x'));
    }
    env.repo.Load(ac);
    EXPECT_EQ(env.repo.ElementCount(), 3);
    EXPECT_EQ(env.table.record(2).Name.text(), QStringLiteral("B"));
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_TRUE(env.boxed(9309));
    EXPECT_TRUE(env.sink.boxes()[0].text.contains(QDir::toNativeSeparators(ac)));
    env.sink.clear();
    // 100,001 records: one growth.
    ASSERT_EQ(::truncate(QFile::encodeName(ac).constData(), off_t(100001) * vur::ACRecordSize), 0);
    env.repo.Load(ac);
    EXPECT_EQ(env.repo.ElementCount(), 100001);
    EXPECT_EQ(env.repo.capacity(), 1600000);
    EXPECT_TRUE(env.sink.boxes().empty());
}

// Records of vur.ac that no orbit has (the values the element editor refuses) are left out
// when the file is read, and said once, with the file and their record numbers.
TEST(ACFile, RecordsTheEditorWouldRefuseAreLeftOutAndSaidOnce)
{
    Env env;
    const QString ac = env.path("vur.ac");
    auto inclined = record(true, "Incl 500");
    inclined.Elements.Inclination = 500;
    auto hyperbolic = record(true, "Asteroid e 5");
    hyperbolic.Elements.Eccentricity = 5;
    auto far = record(false, "Comet T 1e300");
    far.Elements.PerihelionTime = 1e300;
    auto steps = record(true, "Steps");
    steps.TrajectorySteps = -4;
    writeRecords(ac, {record(true, "Ceres"), inclined, hyperbolic, far, record(false, "Encke"), steps});
    env.repo.Load(ac);
    ASSERT_EQ(env.repo.ElementCount(), 2);
    EXPECT_EQ(env.table.record(1).Name.text(), QStringLiteral("Ceres"));
    EXPECT_EQ(env.table.record(2).Name.text(), QStringLiteral("Encke"));
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    const QString text = env.sink.boxes()[0].text;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(ac))) << text.toStdString();
    EXPECT_TRUE(text.contains(env.texts.text(9318) + QStringLiteral(" 2, 3, 4, 6"))) << text.toStdString();
    // Read again: said again (one box a reading, not one a record).
    env.sink.clear();
    env.repo.Load(ac);
    EXPECT_EQ(env.sink.boxes().size(), 1u);
}

TEST(ACFile, SpecialFilesInTheTablesPlaceAreRefusedAtOnce)
{
    struct Row {
        const char *name;
        std::function<bool(const QString &)> make;
    };
    const Row rows[] = {
        {"fifo", [](const QString &p) { return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        {"deviceLink", [](const QString &p) { return QFile::link(QStringLiteral("/dev/zero"), p); }},
        {"folder", [](const QString &p) { return QDir().mkpath(p); }},
    };
    for (const Row &row : rows) {
        Env env;
        const QString ac = env.path("vur.ac");
        ASSERT_TRUE(row.make(ac)) << row.name;
        QElapsedTimer t;
        t.start();
        env.repo.Load(ac);
        EXPECT_LT(t.elapsed(), 2000) << row.name;
        EXPECT_EQ(env.repo.ElementCount(), 0) << row.name;
        EXPECT_TRUE(env.boxed(485)) << row.name;
    }
}

TEST(ACFile, MoreThanTheTableHoldsLoadsTheFirstAndSaysSo)
{
    Env env;
    const QString ac = env.path("vur.ac");
    test::writeFile(ac, {});
    ASSERT_EQ(::truncate(QFile::encodeName(ac).constData(), off_t(1600005) * vur::ACRecordSize), 0);
    env.repo.Load(ac);
    EXPECT_EQ(env.repo.ElementCount(), 1600000);
    EXPECT_TRUE(env.boxed(8897));
    // Add on a full table: message, nothing changes.
    env.sink.clear();
    env.repo.ReachObject = 17;
    const double el[9] = {0, 1, 1, 0.5, 0, 0, 0, 2460000.5, 2460000.5};
    env.repo.Add(true, QStringLiteral("X"), 1, el, -1000, -1000, 0, 0, 0, 0, 3);
    EXPECT_EQ(env.repo.ElementCount(), 1600000);
    EXPECT_EQ(env.repo.ReachObject, 17);
    EXPECT_TRUE(env.boxed(8897));
}

TEST(ACFile, SaveWritesRecordsInUseAndKeepsThePrevious)
{
    Env env;
    const QString ac = env.path("vur.ac");
    writeRecords(ac, {record(true, "Old")});
    const QByteArray first = test::readFile(ac);
    env.repo.Load(ac);
    env.table.append(record(true, "Gone"));
    env.table.records().back().InUse = 0;
    env.table.append(record(false, "Comet"));
    env.repo.HasChanged = true;
    ASSERT_TRUE(env.repo.Save(ac));
    EXPECT_FALSE(env.repo.HasChanged);
    EXPECT_EQ(test::readFile(ac).size(), 2 * vur::ACRecordSize);
    EXPECT_EQ(test::readFile(ac + ".sav"), first);
    const QByteArray second = test::readFile(ac);
    ASSERT_TRUE(env.repo.Save(ac));
    EXPECT_EQ(test::readFile(ac + ".sav"), second); // only the last previous file is kept
    EXPECT_FALSE(QFile::exists(ac + ".tmp"));
    // Pack drops the deleted record, order kept.
    EXPECT_TRUE(env.repo.Pack());
    ASSERT_EQ(env.repo.ElementCount(), 2);
    EXPECT_EQ(env.table.record(1).Name.text(), QStringLiteral("Old"));
    EXPECT_EQ(env.table.record(2).Name.text(), QStringLiteral("Comet"));
}

TEST(ACFile, FailedWriteLeavesTheFileAndItsPreviousCopy)
{
    Env env;
    const QString ac = env.path("vur.ac");
    writeRecords(ac, {record(true, "One")});
    env.repo.Load(ac);
    ASSERT_TRUE(env.repo.Save(ac)); // makes a .sav
    const QByteArray file = test::readFile(ac), sav = test::readFile(ac + ".sav");
    for (int i = 0; i < 200; ++i)
        env.table.append(record(true, "Many"));
    env.repo.HasChanged = true;
    {
        test::ScopedFileSizeLimit full(1000); // the disk is full after 1000 bytes
        EXPECT_FALSE(env.repo.Save(ac));
    }
    EXPECT_TRUE(env.boxed(8632));
    EXPECT_TRUE(env.repo.HasChanged);
    EXPECT_EQ(test::readFile(ac), file);
    EXPECT_EQ(test::readFile(ac + ".sav"), sav);
    EXPECT_FALSE(QFile::exists(ac + ".tmp"));
    // Pack after a failed save keeps the table in memory.
    {
        test::ScopedFileSizeLimit full(1000);
        EXPECT_FALSE(env.repo.Pack());
    }
    EXPECT_EQ(env.repo.ElementCount(), 201);
}

// The save's failure box says what happened, as the settings file's does: a full disk (the
// file may not grow: RLIMIT_FSIZE), a FIFO or a folder in the file's place.
TEST(ACFile, AFailedSaveNamesTheFileAndTheReason)
{
    Env env;
    const QString ac = env.path("vur.ac");
    writeRecords(ac, {record(true, "One")});
    env.repo.Load(ac);
    for (int i = 0; i < 200; ++i)
        env.table.append(record(true, "Many"));
    {
        test::ScopedFileSizeLimit full(1000);
        EXPECT_FALSE(env.repo.Save(ac));
    }
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    QString box = env.sink.boxes().back().text;
    EXPECT_TRUE(box.startsWith(env.texts.text(8632).left(20))) << box.toStdString();
    EXPECT_TRUE(box.contains(QDir::toNativeSeparators(ac))) << box.toStdString();
    EXPECT_TRUE(box.contains(env.texts.text(9307))) << box.toStdString();

    for (test::Special kind : {test::Special::Fifo, test::Special::Folder}) {
        SCOPED_TRACE(test::specialName(kind));
        const QString other = env.path(kind == test::Special::Fifo ? "fifo.ac" : "folder.ac");
        ASSERT_TRUE(test::makeSpecial(kind, other));
        env.sink.clear();
        EXPECT_FALSE(env.repo.Save(other));
        ASSERT_EQ(env.sink.boxes().size(), 1u);
        box = env.sink.boxes().back().text;
        EXPECT_TRUE(box.contains(QDir::toNativeSeparators(other))) << box.toStdString();
        EXPECT_TRUE(box.contains(env.texts.text(9340))) << box.toStdString();
        EXPECT_TRUE(test::WriterTemporaries(env.dir.path()).isEmpty());
    }
}

TEST(ACFile, AddPadsTheNameAndSelectsTheRecord)
{
    Env env;
    const double el[9] = {1, 2, 3, 0.5, 5, 6, 7, 8, 9};
    env.repo.Add(false, QStringLiteral("C/2020 F3"), 0, el, 7.0F, 4.0F, 1, 10, 20, 5, 3);
    ASSERT_EQ(env.repo.ElementCount(), 1);
    const auto &r = env.table.record(1);
    EXPECT_EQ(QByteArray(r.Name.Bytes, 48), QByteArray("C/2020 F3").leftJustified(48, ' '));
    EXPECT_EQ(r.IsAsteroid, 0);
    EXPECT_EQ(r.Elements.Epoch, 9.0);
    EXPECT_EQ(r.RA, -1000.0F);
    EXPECT_EQ(env.repo.ReachObject, 1);
}

// ---------------------------------------------------------------- import replacement
struct ImportCase {
    const char *name;
    std::vector<std::pair<bool, const char *>> before; // (asteroid, name)
    std::vector<const char *> imported;                // names of the imported file
    std::int16_t kind;
    int overwrite;
    std::vector<const char *> after; // names in table order
    std::vector<double> axes;        // a of each record after, to see which copy stayed
};

TEST(ACImport, SameNameReplacement)
{
    const ImportCase cases[] = {
        {"no comet yet: duplicates kept", {{true, "Ceres"}}, {"Halley", "halley"}, 0, 1, {"Ceres", "Halley", "halley"},
         {1, 2, 3}},
        {"overwrite 1 replaces in place, case ignored", {{true, "Ceres"}, {true, "Vesta"}}, {"CERES"}, 1, 1,
         {"CERES", "Vesta"}, {3, 2}},
        {"overwrite 0 appends", {{true, "Ceres"}}, {"CERES"}, 1, 0, {"Ceres", "CERES"}, {1, 2}},
        {"the last of several in the file is kept", {{true, "Ceres"}}, {"ceres", "Pallas", "Ceres"}, 1, 1,
         {"Ceres", "Pallas"}, {4, 3}},
        {"empty names never replace", {{true, ""}}, {"", ""}, 1, 1, {"", "", ""}, {1, 2, 3}},
        {"kind of the earlier record does not matter", {{false, "Ceres"}, {true, "Vesta"}}, {"Ceres"}, 1, 1,
         {"Ceres", "Vesta"}, {3, 2}},
        {"first of earlier duplicates is replaced", {{true, "Juno"}, {true, "Juno"}}, {"JUNO"}, 1, 1,
         {"JUNO", "Juno"}, {3, 2}},
    };
    // The file read in line, or read elsewhere while a record was added to the table (the
    // records read are then appended to the table as it has become).
    for (const bool addedWhileRead : {false, true})
        for (const ImportCase &c : cases) {
            const std::string name = std::string(c.name) + (addedWhileRead ? " (record added while read)" : "");
            Env env;
            env.params.set(IntKey::Ac_mem_imp_overwrite, static_cast<std::int16_t>(c.overwrite));
            double a = 1;
            for (std::size_t i = 0; i + (addedWhileRead ? 1 : 0) < c.before.size(); ++i)
                env.table.append(record(c.before[i].first, c.before[i].second, a++));
            const double lastA = addedWhileRead ? a++ : 0;
            std::vector<core::OrbitalElementRecord> file;
            for (const char *n : c.imported)
                file.push_back(record(c.kind == 1, n, a++));
            writeRecords(env.path("vur.act"), file);
            if (addedWhileRead) {
                elements::ImportRecords read = elements::ACrepository::ReadImport(env.path("vur.act"), env.repo.importPlan());
                env.table.append(record(c.before.back().first, c.before.back().second, lastA));
                EXPECT_EQ(env.repo.Import(read, c.kind), elements::ImportOutcome::Imported) << name;
            } else {
                EXPECT_EQ(env.repo.Import(env.path("vur.act"), c.kind), elements::ImportOutcome::Imported) << name;
            }
            ASSERT_EQ(env.repo.ElementCount(), std::int32_t(c.after.size())) << name;
            for (std::size_t i = 0; i < c.after.size(); ++i) {
                EXPECT_EQ(env.table.record(std::int32_t(i + 1)).Name.text(), QString::fromLatin1(c.after[i]))
                    << name << " row " << i;
                EXPECT_EQ(env.table.record(std::int32_t(i + 1)).Elements.SemiMajorAxis, c.axes[i]) << name << " row " << i;
            }
        }
}

TEST(ACImport, LargeTableQuestion)
{
    Env env;
    env.params.set(IntKey::Ac_mem_imp_overwrite, 1);
    for (int i = 0; i < 10001; ++i)
        env.table.append(record(true, "A"));
    env.table.append(record(false, "Comet"));
    const QString act = env.path("vur.act");
    // Comets into a table with few comets: no question.
    writeRecords(act, {record(false, "comet")});
    EXPECT_EQ(env.repo.Import(act, 0), elements::ImportOutcome::Imported);
    EXPECT_EQ(env.repo.ElementCount(), 10002);
    EXPECT_TRUE(env.sink.boxes().empty());
    // Asteroids: asked; Cancel imports nothing and the wrapper answers 0.
    elements::ElementImport import(env.repo, env.params, env.messages, {env.dir.path(), [] { return 2460000.5; }, {}});
    const QString qor = env.path("list.qor");
    test::writeFile(qor, "QOR-ELEMENTS 1\n1;5;Astraea;0;2.57;2.3;0.19;358;141;5.4;2460000;2460000;8.7;0.15;0;0;0;0;3\n");
    env.sink.presetAnswer(core::Cancel);
    EXPECT_EQ(import.ImportQorElements(1, qor), 0);
    EXPECT_EQ(env.repo.ElementCount(), 10002);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(7204));
    EXPECT_FALSE(QFile::exists(act));
    // Yes: replacement off, appended.
    env.sink.presetAnswer(core::Yes);
    EXPECT_EQ(import.ImportQorElements(1, qor), 1);
    EXPECT_EQ(env.repo.ElementCount(), 10003);
    EXPECT_EQ(env.table.record(10003).Name.text(), QStringLiteral("Astraea"));
}

TEST(ACImport, WrapperMessages)
{
    Env env;
    elements::ElementImport import(env.repo, env.params, env.messages, {env.dir.path(), [] { return 2460000.5; }, {}});
    const QString mpc = env.path("bad.txt");
    std::string text;
    const std::string ceres =
        "00001    3.34  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0794013  0.21424651   2.7660512  0 "
        "E2024-V47  7686 125 1801-2024 0.80 M-v 30l MPCLINUX   4000 (1) Ceres                   20241101\n";
    for (int i = 0; i < 11; ++i)
        text += ceres;
    text += "00002 nonsense\n";
    test::writeFile(mpc, QByteArray::fromStdString(text));
    env.params.set(IntKey::Ac_mem_imp_ignore_errors, 0);
    EXPECT_EQ(import.ImportMpcElements(1, mpc), 0);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].title, env.texts.text(550));
    EXPECT_EQ(env.sink.boxes()[0].text, QStringLiteral("Erreur durant l'importation.\r\n") + env.texts.text(561) +
                                            QStringLiteral("12\r\n") + env.texts.text(795));
    EXPECT_EQ(env.repo.ElementCount(), 0);
    env.sink.clear();
    env.params.set(IntKey::Ac_mem_imp_ignore_errors, 1);
    EXPECT_EQ(import.ImportMpcElements(1, mpc), 1);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    // The skipped line is named, and the file it is in.
    EXPECT_EQ(env.sink.boxes()[0].text, QStringLiteral("1 ") + env.texts.text(6281) + QStringLiteral("\r\n") +
                                            env.texts.text(9251) + QStringLiteral(" 12\r\n") + env.texts.text(548) +
                                            QLatin1Char(' ') + QDir::toNativeSeparators(mpc));
    EXPECT_EQ(env.repo.ElementCount(), 11);
    EXPECT_FALSE(QFile::exists(env.path("vur.act")));
    env.sink.clear();
    EXPECT_EQ(import.ImportMpcElements(0, env.path("none.txt")), 0);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].text, env.texts.text(552));
}

// A slice in the MPCORB layout imported into the table, empty or not: every field of every
// record stored as the readers made it when the slice was written (tests/vur/data, the reader's
// record-for-record file), after the records already there, which stay as they were.
TEST(ACImport, MpcorbSliceStoredFieldForField)
{
    const QString data = test::sourceDir() + QStringLiteral("/tests/vur/data/");
    QList<QByteArray> expected = test::readFile(data + QStringLiteral("mpcorb-slice.records")).split('\n');
    expected.removeFirst(); // the reader's result and its ignored lines
    while (!expected.isEmpty() && expected.last().isEmpty())
        expected.removeLast();
    ASSERT_GT(expected.size(), 100);
    // Read in line, and as the program reads it: on a thread of its own.
    const std::function<void(const std::function<void()> &)> runners[] = {
        {}, [](const std::function<void()> &work) { std::thread(work).join(); }};
    for (const auto &runner : runners)
    for (const int before : {0, 3, 200}) {
        Env env;
        elements::ElementImport import(env.repo, env.params, env.messages,
                                       {env.dir.path(), [] { return 2460000.5; }, runner});
        env.params.set(IntKey::Ac_mem_imp_ignore_errors, 1);
        // More records than the slice holds, added as the element editor adds them: they go on
        // in the table's own storage.
        for (int i = 0; i < before; ++i) {
            ASSERT_TRUE(env.repo.IncrementTable());
            env.table.record(i + 1) = record(i != 1, i == 0 ? "Ceres" : "Halley", 1.0 + i);
        }
        EXPECT_EQ(import.ImportMpcElements(1, data + QStringLiteral("mpcorb-slice.txt")), 1);
        ASSERT_EQ(env.repo.ElementCount(), before + expected.size());
        for (int i = 0; i < before; ++i)
            EXPECT_EQ(env.table.record(i + 1).Elements.SemiMajorAxis, 1.0 + i);
        for (int i = 0; i < expected.size(); ++i) {
            unsigned char bytes[vur::ACRecordSize];
            vur::EncodeACRecord(env.table.record(before + i + 1), bytes);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex(), expected[i])
                << "record " << i + 1 << " after " << before << " (" << env.table.record(before + i + 1).Name.text().toStdString()
                << ")";
        }
    }
}

QByteArray mpcorbLines(int count) { return test::MpcorbLines(count); }

std::int64_t minorFaultsOfThisThread()
{
    rusage u{};
    ::getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

// A big import into an empty table: the records (60 MB here, a quarter of a gigabyte for a full
// MPCORB) land in memory the program has not used before, whose pages the kernel zeroes as they
// are first touched. That happens where the file is read, off the window's thread: the window's
// thread faults in none of the new pages (counted by the kernel for that thread; a 2 MiB page
// at the fewest), and the records are all there, in order.
TEST(ACImport, TheWindowsThreadFaultsInNoneOfTheNewTablesPages)
{
    constexpr int Lines = 330000;
    Env env;
    const QString mpc = env.path("MPCORB.DAT");
    test::writeFile(mpc, mpcorbLines(Lines));
    elements::ElementImport import(env.repo, env.params, env.messages,
                                   {env.dir.path(), [] { return 2460000.5; },
                                    [](const std::function<void()> &work) { std::thread(work).join(); }});
    const std::int64_t before = minorFaultsOfThisThread();
    EXPECT_EQ(import.ImportMpcElements(1, mpc), 1);
    const std::int64_t faults = minorFaultsOfThisThread() - before;
    ASSERT_EQ(env.repo.ElementCount(), Lines);
    EXPECT_EQ(env.table.record(1).Name.text(), QStringLiteral("Object1"));
    EXPECT_EQ(env.table.record(Lines).Name.text(), QStringLiteral("Object%1").arg(Lines));
    const std::int64_t hugePages = std::int64_t(Lines) * std::int64_t(sizeof(core::OrbitalElementRecord)) / (2 << 20);
    EXPECT_LT(faults, hugePages / 3) << "pages of the records: " << hugePages << " of 2 MiB";
    // The table grows on as before.
    ASSERT_TRUE(env.repo.IncrementTable());
    EXPECT_EQ(env.repo.ElementCount(), Lines + 1);
    EXPECT_EQ(env.repo.capacity(), elements::ACrepository::FirstCapacity + elements::ACrepository::Growth);
}

// An import past the table's 1,600,000 records keeps the first that fit and says so, into an
// empty table as into a table already holding records, and into a table emptied after holding
// many (its memory kept for the next records).
TEST(ACImport, PastTheTableLimitTheFirstRecordsAreKeptAndTheBoxSaysSo)
{
    struct Row {
        const char *name;
        std::int64_t held, inTable, inFile;
    } rows[] = {{"empty table", 0, 0, 1600005},
                {"table nearly full", 1599990, 1599990, 15},
                {"table emptied", 1600000, 0, 1600005}};
    for (const Row &row : rows) {
        Env env;
        if (row.held > 0) {
            test::writeFile(env.path("vur.ac"), {});
            ASSERT_EQ(::truncate(QFile::encodeName(env.path("vur.ac")).constData(), off_t(row.held) * vur::ACRecordSize), 0);
            env.repo.Load(env.path("vur.ac"));
            ASSERT_EQ(env.repo.ElementCount(), row.held) << row.name;
            if (row.inTable == 0)
                env.repo.Load(env.path("none"));
            ASSERT_EQ(env.repo.ElementCount(), row.inTable) << row.name;
        }
        // The file's records numbered by their semi-major axis.
        const QString act = env.path("vur.act");
        {
            QFile f(act);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray block;
            core::OrbitalElementRecord r = record(true, "X");
            for (std::int64_t i = 0; i < row.inFile; ++i) {
                r.Elements.SemiMajorAxis = double(i + 1);
                QByteArray bytes(vur::ACRecordSize, 0);
                vur::EncodeACRecord(r, reinterpret_cast<unsigned char *>(bytes.data()));
                block += bytes;
                if (block.size() > (1 << 20) || i + 1 == row.inFile) {
                    ASSERT_EQ(f.write(block), block.size());
                    block.clear();
                }
            }
        }
        env.sink.clear();
        EXPECT_EQ(env.repo.Import(act, 1), elements::ImportOutcome::Imported) << row.name;
        ASSERT_EQ(env.repo.ElementCount(), 1600000) << row.name;
        EXPECT_EQ(env.table.record(1600000).Elements.SemiMajorAxis, double(1600000 - row.inTable)) << row.name;
        EXPECT_TRUE(env.boxed(8897)) << row.name;
    }
}

// A full MPCORB leaves a quarter of a gigabyte in vur.act: removing it drops that many pages
// from the cache, a tenth of a second or more. The reading of the file and its removal both
// run where the window's events go on (the environment's hook), the table's filling between.
TEST(ACImport, ScratchFileRemovedWhileTheWindowRuns)
{
    Env env;
    const QString act = env.path("vur.act");
    std::vector<bool> actBefore, actAfter;
    elements::ElementImport import(env.repo, env.params, env.messages,
                                   {env.dir.path(), [] { return 2460000.5; },
                                    [&](const std::function<void()> &work) {
                                        actBefore.push_back(QFile::exists(act));
                                        work();
                                        actAfter.push_back(QFile::exists(act));
                                    }});
    const QString mpc = env.path("mpc.txt");
    test::writeFile(mpc, "00001    3.34  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0794013  0.21424651"
                         "   2.7660512  0 E2024-V47  7686 125 1801-2024 0.80 M-v 30l MPCLINUX   4000 (1) Ceres       "
                         "            20241101\n");
    EXPECT_EQ(import.ImportMpcElements(1, mpc), 1);
    EXPECT_EQ(env.repo.ElementCount(), 1);
    // The parser wrote it; the second hooked work removed it.
    EXPECT_EQ(actBefore, (std::vector<bool>{false, true}));
    EXPECT_EQ(actAfter, (std::vector<bool>{true, false}));
}

// Thirteen bad lines among good ones: the count, the first five line numbers and the source as
// the import dialog names it (here a web address).
TEST(ACImport, ManyBadLinesAreNamed)
{
    Env env;
    elements::ElementImport import(env.repo, env.params, env.messages, {env.dir.path(), [] { return 2460000.5; }, {}});
    const QString mpc = env.path("many.txt");
    const std::string ceres =
        "00001    3.34  0.15 K2555 188.70269   73.27343   80.25221   10.58780  0.0794013  0.21424651   2.7660512  0 "
        "E2024-V47  7686 125 1801-2024 0.80 M-v 30l MPCLINUX   4000 (1) Ceres                   20241101\n";
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += i % 3 == 0 ? std::string("garbage line\n") : ceres;
    test::writeFile(mpc, QByteArray::fromStdString(text));
    env.params.set(IntKey::Ac_mem_imp_ignore_errors, 1);
    import.setSourceName(QStringLiteral("https://example.org/NEA.txt"));
    EXPECT_EQ(import.ImportMpcElements(1, mpc), 1);
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].text, QStringLiteral("13 ") + env.texts.text(6280) + QStringLiteral("\r\n") +
                                            env.texts.text(9250) + QStringLiteral(" 3, 6, 9, 12, 15, …\r\n") +
                                            env.texts.text(548) + QStringLiteral(" https://example.org/NEA.txt"));
    EXPECT_EQ(env.repo.ElementCount(), 27);
}

} // namespace

namespace {

// A name added by hand is padded with blanks to the field's 48 bytes; one read from a file
// ends at a NUL. Every comparison of names takes the name alone.
TEST(ACNames, AHandAddedNameIsTheSameNameAsAnImportedOne)
{
    Env env;
    const double el[9] = {1, 2.77, 2.5, 0.08, 73, 80, 10.6, 2460100.5, 2460000.5};
    env.repo.Add(true, QStringLiteral("Ceres"), 1, el, 3.33F, 0.12F, 0, 0, 0, 0, 0);
    env.table.append(record(true, "Vesta", 2.36));
    const char *padded = env.table.record(1).Name.Bytes;
    ASSERT_EQ(QByteArray(padded, 48), QByteArray("Ceres").leftJustified(48, ' '));
    const char *ended = env.table.record(2).Name.Bytes;
    ASSERT_EQ(ended[5], '\0');

    // The import's same-name key, the quick search's equal names, the filter's contained
    // text and the list's search: the blanks that pad a name are no part of it.
    EXPECT_EQ(elements::LowerNameKey(padded), "ceres");
    char folded[48];
    EXPECT_EQ(elements::FoldStoredName(padded, folded), 5);
    elements::ACNameIndex index;
    index.Refresh(env.repo);
    std::int32_t found = 0;
    index.FirstEqual("ceres", [&found](std::int32_t n) {
        found = n;
        return true;
    });
    EXPECT_EQ(found, 1);
    for (const char *text : {"ceres ", "s  ", "vesta "}) {
        SCOPED_TRACE(text);
        const elements::StoredNameMatcher m(text, false);
        EXPECT_FALSE(m.matches(padded));
        EXPECT_FALSE(m.matches(ended));
        EXPECT_EQ(elements::SearchElementList(env.table, {1, 2}, QString::fromLatin1(text), false), -1);
    }
    EXPECT_TRUE(elements::StoredNameMatcher("ERES", false).matches(padded));
    EXPECT_EQ(elements::SearchElementList(env.table, {2, 1}, QStringLiteral("eres"), false), 1);

    // "Remplacer les objets existants": the imported Ceres replaces the one added by hand
    // instead of adding a second copy.
    env.params.set(IntKey::Ac_mem_imp_overwrite, 1);
    writeRecords(env.path("vur.act"), {record(true, "CERES", 2.7675)});
    EXPECT_EQ(env.repo.Import(env.path("vur.act"), 1), elements::ImportOutcome::Imported);
    ASSERT_EQ(env.repo.ElementCount(), 2);
    EXPECT_EQ(env.table.record(1).Name.text(), QStringLiteral("CERES"));
    EXPECT_EQ(env.table.record(1).Elements.SemiMajorAxis, 2.7675);
    EXPECT_EQ(env.table.record(2).Name.text(), QStringLiteral("Vesta"));
}

// The Qor export writes H and G as the user typed them, the shortest text that reads back to
// the stored single (3.33, not 3.3299999237060547), and reads them back equal.
TEST(ACNames, TheQorExportWritesHAndGAsTyped)
{
    Env env;
    const double el[9] = {1, 2.77, 2.5, 0.08, 73, 80, 10.6, 2460100.5, 2460000.5};
    const struct {
        float h, g;
        const char *text;
    } rows[] = {{3.33F, 0.12F, ";3.33;0.12;"}, {15.7F, 0.15F, ";15.7;0.15;"}, {-1000.0F, -1000.0F, ";-1000;-1000;"}};
    for (const auto &row : rows)
        env.repo.Add(true, QStringLiteral("Ceres"), 1, el, row.h, row.g, 0, 0, 0, 0, 0);
    ASSERT_TRUE(env.repo.Save(env.path("vur.ac")));
    const std::string ac = env.path("vur.ac").toStdString(), out = env.path("out.qor").toStdString();
    ASSERT_EQ(vur::ExportACQor(ac.c_str(), 1, 0, 0, out.c_str()), 3);
    QFile f(QString::fromStdString(out));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_GE(lines.size(), 4);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(lines[qsizetype(i) + 1].contains(rows[i].text)) << lines[qsizetype(i) + 1].toStdString();
        EXPECT_FALSE(lines[qsizetype(i) + 1].contains("99999")) << lines[qsizetype(i) + 1].toStdString();
    }
    std::int32_t line = 0, ignored = 0;
    const std::string back = env.path("back.act").toStdString();
    ASSERT_EQ(vur::ParseACQor(1, 0, out.c_str(), back.c_str(), line, ignored), 1);
    QFile b(QString::fromStdString(back));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    const QByteArray bytes = b.readAll();
    ASSERT_EQ(bytes.size(), 3 * vur::ACRecordSize);
    for (std::size_t i = 0; i < 3; ++i) {
        vur::ACRecord r;
        vur::DecodeACRecord(reinterpret_cast<const unsigned char *>(bytes.constData()) + i * vur::ACRecordSize, r);
        EXPECT_EQ(r.H, rows[i].h);
        EXPECT_EQ(r.G, rows[i].g);
    }
}

} // namespace
