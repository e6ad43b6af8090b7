// The element database's own repairs: a record whose place cannot be computed is named once per
// run, a big import reports its progress between slices, a save killed before its rename
// leaves nothing behind at the next start.
#include "elements/acpositions.h"
#include "elements/acrepository.h"

#include "support/testsupport.h"
#include "vur/acrecord.h"

#include "elementsenv.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using namespace qor;

core::OrbitalElementRecord asteroid(const QString &name, double a, double e)
{
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = 1;
    r.ShowPosition = 1;
    r.Name = name;
    r.Elements.SemiMajorAxis = a;
    r.Elements.Eccentricity = e;
    r.Elements.Epoch = 2460600.5;
    r.H = 3.3F;
    r.G = 0.15F;
    return r;
}

TEST(PositionFailures, NamedOncePerRunNotAtEveryRefresh)
{
    test::ElementsEnv env;
    env.table.append(asteroid(QStringLiteral("Ceres"), 2.77, 0.08));
    env.table.append(asteroid(QStringLiteral("Abîmé"), 2.5, -3.0)); // e below 0: no orbit
    env.table.append(asteroid(QString(), 2.0, -1.0));               // nameless, no orbit
    elements::ACComputeInputs in;
    in.julianDay = 2460800.5;
    elements::PositionFailureReport report;
    for (int refresh = 0; refresh < 3; ++refresh) {
        const auto run =
            elements::UpdateAsteroidCometPositions(env.repo, env.params, env.messages, {}, 2, in, 0, &report);
        EXPECT_EQ(run.failed, 2);
        EXPECT_EQ(run.failedRecords, (std::vector<std::int32_t>{2, 3}));
    }
    ASSERT_EQ(env.sink.boxes().size(), 1u); // not one box per refresh
    const auto &box = env.sink.boxes()[0];
    EXPECT_EQ(box.title, env.texts.text(573));
    EXPECT_EQ(box.text, env.texts.text(891) + QStringLiteral("\r\n") + env.texts.text(9252) +
                            QStringLiteral("\r\nAbîmé, (0)"));
    EXPECT_GT(env.table.record(1).RA, -1000.0F);
    // A record damaged later in the run is named then, the others not again.
    env.table.record(1).Elements.Eccentricity = -0.5;
    elements::UpdateAsteroidCometPositions(env.repo, env.params, env.messages, {}, 2, in, 0, &report);
    ASSERT_EQ(env.sink.boxes().size(), 2u);
    EXPECT_TRUE(env.sink.boxes()[1].text.endsWith(QStringLiteral("\r\nCeres")));
}

// A big import keeps the window alive: into an empty table the records are read beside the
// window and swapped in at once, reported at the end; into a table that already holds more,
// they are appended on the window's thread in slices of 8,192 records, between which the
// window's events run on a whole table.
TEST(ImportProgress, BigImportsReportBetweenSlices)
{
    constexpr int Records = 150000;
    struct Row {
        const char *name;
        int held;      // records in the table before the import
        std::size_t steps;
    } rows[] = {{"into an empty table, one swap", 0, 1u},
                {"into a table holding more, 19 slices then the end", Records + 1, 20u}};
    for (const Row &row : rows) {
        test::ElementsEnv env;
        for (int i = 0; i < row.held; ++i)
            env.table.append(asteroid(QStringLiteral("Held %1").arg(i), 2.5, 0.1));
        std::vector<std::pair<std::int64_t, std::int64_t>> steps;
        elements::ElementProgress progress;
        progress.step = [&](std::int64_t done, std::int64_t total) {
            // The table is whole whenever the window's events run.
            EXPECT_EQ(env.repo.ElementCount(), std::int32_t(row.held + done)) << row.name;
            steps.emplace_back(done, total);
        };
        env.repo.setProgress(progress);
        QByteArray bytes(Records * vur::ACRecordSize, '\0');
        vur::ACRecord r;
        r.InUse = 1;
        r.IsAsteroid = 1;
        for (int i = 0; i < Records; ++i)
            vur::EncodeACRecord(r, reinterpret_cast<unsigned char *>(bytes.data()) + std::size_t(i) * vur::ACRecordSize);
        const QString act = env.dir.filePath(QStringLiteral("vur.act"));
        test::writeFile(act, bytes);
        env.repo.Import(act, 1);
        EXPECT_EQ(env.repo.ElementCount(), row.held + Records) << row.name;
        ASSERT_EQ(steps.size(), row.steps) << row.name;
        if (row.steps > 1) {
            EXPECT_EQ(steps.front(), (std::pair<std::int64_t, std::int64_t>{8192, Records})) << row.name;
        }
        EXPECT_EQ(steps.back(), (std::pair<std::int64_t, std::int64_t>{Records, Records})) << row.name;
    }
}

TEST(ElementFile, ATemporaryFileLeftByAKilledSaveIsRemovedAtTheNextStart)
{
    test::ElementsEnv env;
    env.table.append(asteroid(QStringLiteral("Ceres"), 2.77, 0.08));
    ASSERT_TRUE(env.repo.Save(env.repo.acPath()));
    // What a kill between the write and the rename leaves: the whole new file beside the old.
    env.table.append(asteroid(QStringLiteral("Pallas"), 2.77, 0.23));
    ASSERT_TRUE(QFile::copy(env.repo.acPath(), env.repo.acPath() + QStringLiteral(".tmp")));
    core::OrbitalElementTable table;
    elements::ACrepository next(table, env.params, env.messages);
    next.Load(env.repo.acPath());
    EXPECT_EQ(next.ElementCount(), 1);
    EXPECT_FALSE(QFile::exists(env.repo.acPath() + QStringLiteral(".tmp")));
    EXPECT_EQ(QDir(env.dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("vur.ac")}));
}

} // namespace
