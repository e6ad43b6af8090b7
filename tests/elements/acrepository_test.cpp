// The element table and its file: byte layout, growth, atomic save, add, import replacement.
#include "elements/acrepository.h"
#include "elements/elementimport.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/killedwrite.h"
#include "support/specialfiles.h"
#include "support/testsupport.h"
#include "vur/acparsers.h"

#include "elementsenv.h"
#include <QElapsedTimer>
#include <sys/stat.h>
#include <functional>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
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
    for (const ImportCase &c : cases) {
        Env env;
        env.params.set(IntKey::Ac_mem_imp_overwrite, static_cast<std::int16_t>(c.overwrite));
        double a = 1;
        for (const auto &[asteroid, name] : c.before)
            env.table.append(record(asteroid, name, a++));
        std::vector<core::OrbitalElementRecord> file;
        for (const char *name : c.imported)
            file.push_back(record(c.kind == 1, name, a++));
        writeRecords(env.path("vur.act"), file);
        EXPECT_EQ(env.repo.Import(env.path("vur.act"), c.kind), elements::ImportOutcome::Imported) << c.name;
        ASSERT_EQ(env.repo.ElementCount(), std::int32_t(c.after.size())) << c.name;
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(env.table.record(std::int32_t(i + 1)).Name.text(), QString::fromLatin1(c.after[i]))
                << c.name << " row " << i;
            EXPECT_EQ(env.table.record(std::int32_t(i + 1)).Elements.SemiMajorAxis, c.axes[i]) << c.name << " row " << i;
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
    elements::ElementImport import(env.repo, env.params, env.messages, {env.dir.path(), [] { return 2460000.5; }, {}, {}});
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
    elements::ElementImport import(env.repo, env.params, env.messages, {env.dir.path(), [] { return 2460000.5; }, {}, {}});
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
    for (const int before : {0, 3}) {
        Env env;
        elements::ElementImport import(env.repo, env.params, env.messages,
                                       {env.dir.path(), [] { return 2460000.5; }, {}, {}});
        env.params.set(IntKey::Ac_mem_imp_ignore_errors, 1);
        for (int i = 0; i < before; ++i)
            env.table.append(record(i != 1, i == 0 ? "Ceres" : "Halley", 1.0 + i));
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

// A full MPCORB leaves a quarter of a gigabyte in vur.act: removing it drops that many pages
// from the cache, a tenth of a second or more. The reading of the file and its removal both
// run where the window's events go on (the environment's hook), the table's filling between.
TEST(ACImport, ScratchFileRemovedWhileTheWindowRuns)
{
    Env env;
    const QString act = env.path("vur.act");
    std::vector<bool> actBefore, actAfter;
    elements::ElementImport import(env.repo, env.params, env.messages,
                                   {env.dir.path(), [] { return 2460000.5; }, {},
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
    elements::ElementImport import(env.repo, env.params, env.messages, {env.dir.path(), [] { return 2460000.5; }, {}, {}});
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
