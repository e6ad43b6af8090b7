// What holds on to an element record (a pick of the chart, the selection, another window's
// list) holds its key: after every way the element database changes its table, a key held
// from before finds the same body, wherever it now stands, or nothing once the body has left
// the table; never the body that took its place.
#include "elements/acrepository.h"
#include "elements/elementcommands.h"

#include "support/testsupport.h"
#include "vur/acrecord.h"

#include "elementsenv.h"

#include <QDir>
#include <QFile>

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace qor;
using core::IntKey;

core::OrbitalElementRecord body(bool asteroid, const char *name, double a)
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

struct Env : test::ElementsEnv {
    // vur.ac of Ceres, Vesta and 2P/Encke, loaded.
    Env()
    {
        writeRecords(repo.acPath(), {body(true, "Ceres", 2.77), body(true, "Vesta", 2.36), body(false, "2P/Encke", 2.22)});
        repo.Load(repo.acPath());
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    std::int32_t placeOf(const char *name) const
    {
        for (std::int32_t n = 1; n <= table.count(); ++n)
            if (table.record(n).Name.text() == QLatin1String(name))
                return n;
        return 0;
    }
    void remove(const char *name) { table.record(placeOf(name)).InUse = 0; }
};

// One way the table changes, and which of the three bodies leave it.
struct Way {
    const char *name;
    std::function<void(Env &)> change;
    std::vector<const char *> gone;
};

} // namespace

TEST(RecordKeys, AKeyFindsItsOwnBodyAfterEveryWayTheTableChanges)
{
    const Way ways[] = {
        {"a record deleted (pack)", [](Env &e) { e.remove("Ceres"); ASSERT_TRUE(e.repo.Pack()); }, {"Ceres"}},
        {"the last record deleted (pack)", [](Env &e) { e.remove("2P/Encke"); ASSERT_TRUE(e.repo.Pack()); }, {"2P/Encke"}},
        {"every asteroid deleted (a set, pack)",
         [](Env &e) {
             elements::DeleteSet(e.table, elements::RecordSet::Asteroids, {}, 1);
             ASSERT_TRUE(e.repo.Pack());
         },
         {"Ceres", "Vesta"}},
        {"a pack deleting nothing", [](Env &e) { ASSERT_TRUE(e.repo.Pack()); }, {}},
        // A record in use whose values no orbit has is written, and left out when read back:
        // the records after it keep their keys.
        {"a pack reading back without a damaged record",
         [](Env &e) {
             e.table.record(e.placeOf("Ceres")).Elements.Eccentricity = -1.0;
             ASSERT_TRUE(e.repo.Pack());
         },
         {"Ceres"}},
        // The save cannot be written (its folder is a file): nothing moves.
        {"a pack whose save fails",
         [](Env &e) {
             e.remove("Ceres");
             e.repo.setWorkFolder(e.path("vur.ac"));
             EXPECT_FALSE(e.repo.Pack());
             e.table.record(1).InUse = 1;
         },
         {}},
        {"an import appending",
         [](Env &e) {
             writeRecords(e.path("vur.act"), {body(true, "Pallas", 2.77), body(true, "Juno", 2.67)});
             EXPECT_EQ(e.repo.Import(e.path("vur.act"), 1), elements::ImportOutcome::Imported);
         },
         {}},
        // Vesta's new elements replace its record in its place: the same body.
        {"an import replacing by name",
         [](Env &e) {
             e.params.set(IntKey::Ac_mem_imp_overwrite, 1);
             writeRecords(e.path("vur.act"), {body(true, "VESTA", 2.3615), body(true, "Pallas", 2.77)});
             EXPECT_EQ(e.repo.Import(e.path("vur.act"), 1), elements::ImportOutcome::Imported);
         },
         {}},
        // An import read where the table is while a record was added meanwhile: the records
        // are appended to the table as it has become.
        {"an import read while a record was added",
         [](Env &e) {
             writeRecords(e.path("vur.act"), {body(true, "Pallas", 2.77)});
             elements::ImportRecords read = elements::ACrepository::ReadImport(e.path("vur.act"), e.repo.importPlan());
             const double elements[9] = {0, 2.67, 2.4, 0.1, 0, 0, 0, 2460000.5, 2460000.5};
             e.repo.Add(true, QStringLiteral("Juno"), 3, elements, -1000, -1000, 0, 0, 0, 0, 3);
             EXPECT_EQ(e.repo.Import(read, 1), elements::ImportOutcome::Imported);
         },
         {}},
        {"a record added", [](Env &e) { elements::DuplicateRecord(e.repo, e.placeOf("Ceres"), QStringLiteral(" - Copie")); }, {}},
        // The file read again (the default configuration's element list): a table of its own.
        {"the table read again", [](Env &e) { e.repo.Load(e.repo.acPath()); }, {"Ceres", "Vesta", "2P/Encke"}},
    };
    for (const Way &w : ways) {
        SCOPED_TRACE(w.name);
        Env e;
        std::map<std::string, std::int32_t> held;
        for (const char *name : {"Ceres", "Vesta", "2P/Encke"})
            held[name] = e.table.record(e.placeOf(name)).Key;
        w.change(e);
        if (HasFatalFailure())
            return;
        for (const auto &[name, key] : held) {
            const bool gone = std::find(w.gone.begin(), w.gone.end(), name) != w.gone.end();
            const core::OrbitalElementRecord *found = e.table.find(key);
            if (gone) {
                EXPECT_EQ(found, nullptr) << name << " has left the table, its key finds "
                                          << (found ? found->Name.text().toStdString() : std::string());
                continue;
            }
            ASSERT_NE(found, nullptr) << name << " is still in the table";
            EXPECT_EQ(found->Name.text().toLower().toStdString(), QString::fromStdString(name).toLower().toStdString());
            EXPECT_EQ(e.table.indexOf(key), e.placeOf(found->Name.text().toLatin1().constData()));
        }
        // Every record of the table is found by its own key at its place.
        for (std::int32_t n = 1; n <= e.table.count(); ++n)
            EXPECT_EQ(e.table.indexOf(e.table.record(n).Key), n) << "record " << n;
    }
}

// A record marked deleted (not packed yet) is no longer found; a key never given finds nothing.
TEST(RecordKeys, ADeletedRecordAndAnUnknownKeyFindNothing)
{
    Env e;
    const std::int32_t vesta = e.table.record(e.placeOf("Vesta")).Key;
    e.remove("Vesta");
    EXPECT_EQ(e.table.find(vesta), nullptr);
    EXPECT_EQ(e.table.indexOf(0), 0);
    EXPECT_EQ(e.table.indexOf(-1), 0);
    EXPECT_EQ(e.table.indexOf(1 << 30), 0);
    core::OrbitalElementTable empty;
    EXPECT_EQ(empty.indexOf(1), 0);
}

// An import long enough to run in slices lets the windows' events run between them (a pick,
// a list, the chart): at every one of those moments every record of the table, the ones
// already appended included, is found by its key at its place.
TEST(RecordKeys, EveryRecordIsFoundByItsKeyBetweenTheSlicesOfALongImport)
{
    Env e;
    const std::int32_t encke = e.table.record(e.placeOf("2P/Encke")).Key;
    std::vector<core::OrbitalElementRecord> file;
    for (int i = 0; i < 20000; ++i)
        file.push_back(body(true, QStringLiteral("A%1").arg(i).toLatin1().constData(), 2.0 + i * 1e-5));
    writeRecords(e.path("vur.act"), file);
    int steps = 0;
    elements::ElementProgress progress;
    progress.step = [&](std::int64_t, std::int64_t) {
        ++steps;
        for (std::int32_t n = 1; n <= e.table.count(); ++n)
            ASSERT_EQ(e.table.indexOf(e.table.record(n).Key), n) << "step " << steps << ", record " << n;
        EXPECT_EQ(e.table.find(encke)->Name.text(), QStringLiteral("2P/Encke"));
    };
    e.repo.setProgress(progress);
    // A record added after the file was read: the records go into the table in slices.
    elements::ImportRecords read = elements::ACrepository::ReadImport(e.path("vur.act"), e.repo.importPlan());
    const double elements[9] = {0, 2.67, 2.4, 0.1, 0, 0, 0, 2460000.5, 2460000.5};
    e.repo.Add(true, QStringLiteral("Juno"), 3, elements, -1000, -1000, 0, 0, 0, 0, 3);
    EXPECT_EQ(e.repo.Import(read, 1), elements::ImportOutcome::Imported);
    EXPECT_GE(steps, 3);
    EXPECT_EQ(e.table.count(), 20004);
}

// An import whose file was read elsewhere into storage the table then takes (a large file, a
// table with few records) keys the records as they are read: the table takes those keys when
// it has handed out none since the plan, and keys them afresh when it has (the table read
// again meanwhile, as many records as before).
TEST(RecordKeys, AnImportIntoTheStorageItReadKeysEveryRecordOnce)
{
    for (const bool readAgainMeanwhile : {false, true}) {
        SCOPED_TRACE(readAgainMeanwhile ? "the table read again meanwhile" : "nothing meanwhile");
        Env e;
        std::vector<core::OrbitalElementRecord> file;
        for (int i = 0; i < 5000; ++i)
            file.push_back(body(true, QStringLiteral("A%1").arg(i).toLatin1().constData(), 2.0 + i * 1e-5));
        writeRecords(e.path("vur.act"), file);
        elements::ImportRecords read = elements::ACrepository::ReadImport(e.path("vur.act"), e.repo.importPlan());
        ASSERT_TRUE(read.swap) << "read into storage of its own";
        if (readAgainMeanwhile)
            e.repo.Load(e.repo.acPath());
        const std::int32_t vesta = e.table.record(e.placeOf("Vesta")).Key;
        EXPECT_EQ(e.repo.Import(read, 1), elements::ImportOutcome::Imported);
        ASSERT_EQ(e.table.count(), 5003);
        for (std::int32_t n = 1; n <= e.table.count(); ++n)
            ASSERT_EQ(e.table.indexOf(e.table.record(n).Key), n) << "record " << n;
        EXPECT_EQ(e.table.find(vesta)->Name.text(), QStringLiteral("Vesta"));
        // A record added afterwards takes a key of its own, after them all.
        elements::DuplicateRecord(e.repo, 1, QStringLiteral(" - Copie"));
        EXPECT_EQ(e.table.indexOf(e.table.record(e.table.count()).Key), e.table.count());
        EXPECT_GT(e.table.record(e.table.count()).Key, e.table.record(e.table.count() - 1).Key);
    }
}
