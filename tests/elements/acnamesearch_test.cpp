// Asteroids and comets by name for the quick search: equal then contained names in table
// order, positions computed on demand in memory only, and the packed index against a plain
// scan of the records.
#include "elements/acnamesearch.h"

#include "core/settings/paramstore.h"
#include "vur/acposition.h"

#include "elementsenv.h"
#include <gtest/gtest.h>

#include <QFile>

#include <random>

namespace {

using namespace qor;

// Fills both the asteroid fields (axis, mean anomaly) and the comet fields (perihelion distance
// and time), so the flag alone decides the kind of the record. RA and DE are already set and
// ShowPosition is 1, so a search can return the record without computing its place.
core::OrbitalElementRecord body(const char *name, bool asteroid = true)
{
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.ShowPosition = 1;
    // Copies the characters without a closing zero: the bytes after them are those the fresh
    // record starts with. The length is not checked, so the name has to fit the field.
    std::memcpy(r.Name.Bytes, name, std::strlen(name));
    r.Elements.SemiMajorAxis = 2.77;
    r.Elements.PerihelionDistance = 1.0;
    r.Elements.Eccentricity = asteroid ? 0.08 : 0.99;
    r.Elements.Inclination = 10.6;
    r.Elements.AscendingNode = 80.3;
    r.Elements.ArgumentOfPerihelion = 73.6;
    r.Elements.MeanAnomaly = 60.0;
    r.Elements.PerihelionTime = 2460500.5;
    r.Elements.Epoch = 2460400.5;
    r.H = 3.3F;
    r.G = 0.12F;
    r.RA = 1.0F;
    r.DE = 0.25F;
    return r;
}

// One index lives as long as the Env, so successive searches in a test share it and show whether
// it follows changes to the table.
struct Env : test::ElementsEnv {
    elements::ACNameIndex index;
    elements::ACComputeInputs inputs;
    Env()
    {
        // The epoch body() gives its records, so no time has passed and the mean anomaly of 60
        // applies as it stands.
        inputs.julianDay = 2460400.5;
        inputs.site.Latitude = 0.8;
    }
    // The text is lowered here, before the search sees it. Pass 0 asks for equal names, pass 1 for
    // contained ones. The inputs go in as a callback that reads them when called.
    bool search(const QString &text, int pass, std::int32_t &record, double &ra, double &dec)
    {
        return elements::SearchAsteroidComet(repo, index, params, [this] { return inputs; }, text.toLower(), pass, ra,
                                             dec, &record);
    }
    // Drops the found flag and returns the record number. Records count from 1, so 0 stands for
    // nothing found.
    std::int32_t search(const QString &text, int pass)
    {
        std::int32_t record = 0;
        double ra = 0, dec = 0;
        search(text, pass, record, ra, dec);
        return record;
    }
};

TEST(ACNameSearch, EqualThenContainedInTableOrder)
{
    Env env;
    env.table.append(body("(2) Pallas"));
    env.table.append(body("Ceres"));
    env.table.append(body("C/2023 A3 (Tsuchinshan-ATLAS)", false));
    env.table.append(body("CERES"));
    // The hex escape ends at 'r', which is no hex digit; a letter from a to f in that place would
    // be read as part of the escape.
    env.table.append(body("\xC9ros")); // Éros in Windows-1252
    env.table.append(body("Ceres   ")); // a name padded with blanks is no equal name

    // The expected records are table positions from 1. "eres" is contained in records 2, 4 and 6
    // once case is folded, and 2 comes first; "pallas" is not equal to "(2) Pallas", so pass 0
    // gives 0 and pass 1 gives 1.
    struct Row {
        const char *name;
        QString text;
        int pass;
        std::int32_t record;
    } rows[] = {
        {"equal, case ignored", QStringLiteral("CeReS"), 0, 2},
        {"contained, first in order", QStringLiteral("eres"), 1, 2},
        {"comet contained", QStringLiteral("tsuchinshan"), 1, 3},
        {"equal needs the whole name", QStringLiteral("pallas"), 0, 0},
        {"contained finds it", QStringLiteral("pallas"), 1, 1},
        {"accented capital folded", QStringLiteral("\u00c9ROS"), 0, 5},
        {"no such name", QStringLiteral("vesta"), 1, 0},
        {"a character outside the code page", QStringLiteral("cer\u0113s"), 1, 0},
        {"a text longer than every name", QStringLiteral("c/2023 a3 (tsuchinshan-atlas) and more"), 1, 0},
    };
    for (const Row &row : rows)
        EXPECT_EQ(env.search(row.text, row.pass), row.record) << row.name;
}

TEST(ACNameSearch, RecordWithoutPositionIsPassedOverAndTheNextMatchTaken)
{
    Env env;
    env.table.append(body("Ceres"));
    env.table.append(body("Ceres"));
    env.table.record(1).RA = vur::ACNotComputed;
    // Record 1 is still an equal match, but without a right ascension it does not end the pass:
    // the next equal name is taken.
    EXPECT_EQ(env.search(QStringLiteral("ceres"), 0), 2);
    // Neither has a position: not found, the quick search goes on.
    env.table.record(2).DE = -1200.0F;
    // Record 2 keeps a valid RA, so one unusable coordinate is enough to pass it over. Its -1200
    // is not the ACNotComputed value either, so comparing with that value alone would let it
    // through.
    EXPECT_EQ(env.search(QStringLiteral("ceres"), 0), 0);
    EXPECT_EQ(env.search(QStringLiteral("ceres"), 1), 0);
}

TEST(ACNameSearch, HiddenRecordGetsItsPositionInMemoryOnly)
{
    Env env;
    env.table.append(body("Broken"));
    env.table.append(body("Vesta"));
    env.table.record(1).ShowPosition = 0;
    env.table.record(1).Elements.SemiMajorAxis = -1; // no orbit
    env.table.record(1).Elements.Eccentricity = -0.5;
    env.table.record(2).ShowPosition = 0;
    std::int32_t record = 0;
    double ra = 0, dec = 0;
    // "e" is contained in both names, so record 1 is tried first. Being hidden, it has its
    // position computed, which fails, and the search goes on to record 2.
    ASSERT_TRUE(env.search(QStringLiteral("e"), 1, record, ra, dec));
    EXPECT_EQ(record, 2);
    const auto &failed = env.table.record(1);
    // The failure replaces the 1.0 and 0.25 set by body(), so no stale place is left behind, and
    // the record stays hidden.
    EXPECT_EQ(failed.RA, vur::ACNotComputed);
    EXPECT_EQ(failed.DE, vur::ACNotComputed);
    EXPECT_EQ(failed.Magnitude, vur::ACNotComputed);
    EXPECT_EQ(failed.ShowPosition, 0);
    const auto &r = env.table.record(2);
    EXPECT_EQ(r.ShowPosition, 1);
    // The same place as the single-object computation at that instant.
    float sRA = 0, sDE = 0, x = 0, y = 0, magnitude = 0, distance = 0;
    const auto equinox = env.params.get(core::IntKey::Solsys_equinox_date);
    const auto topo = env.params.get(core::IntKey::Solsys_topo);
    // The chart centre, field and rotation given here are arbitrary: x and y depend on them and
    // are not compared below, only RA, DE and magnitude are.
    ASSERT_EQ(vur::ComputeACObjectPosition(0, 1, equinox, topo, r.Elements, r.H, r.G, r.MagnitudeLaw, env.inputs.julianDay,
                                           env.inputs.site, 0, 0, 1, 0, 0, 1, "", sRA, sDE, x, y, magnitude, distance),
              0);
    EXPECT_EQ(r.RA, sRA);
    EXPECT_EQ(r.DE, sDE);
    EXPECT_EQ(r.Magnitude, magnitude);
    // The search hands back the record's 32-bit values widened to double, so exact equality is
    // expected.
    EXPECT_EQ(ra, double(sRA));
    EXPECT_EQ(dec, double(sDE));
    // Nothing written, nothing marked for saving.
    EXPECT_FALSE(env.repo.HasChanged);
    EXPECT_FALSE(QFile::exists(env.repo.acPath()));
}

TEST(ACNameSearch, IndexFollowsTheRepository)
{
    Env env;
    const double elements[9] = {60, 2.36, 0, 0.09, 150, 103, 7.1, 0, 2460400.5};
    env.repo.Add(true, QStringLiteral("Vesta"), 4, elements, 3.2F, 0.32F, 0, 0, 0, 0, 0);
    // A position set by hand and the shown flag let the search accept the record without computing
    // anything.
    env.table.record(1).RA = env.table.record(1).DE = 0.5F;
    env.table.record(1).ShowPosition = 1;
    EXPECT_EQ(env.search(QStringLiteral("vesta"), 1), 1);
    // Renamed in place: found under the new name once the repository is told.
    std::memcpy(env.table.record(1).Name.Bytes, "Hygiea", 6);
    // The bytes were overwritten directly in the table, which bypasses the repository; this call
    // is what makes the index take up the new name.
    env.repo.NamesChanged();
    EXPECT_EQ(env.search(QStringLiteral("hygiea"), 1), 1);
    // Reloaded from a missing file: empty, nothing found.
    env.repo.Load(env.dir.filePath(QStringLiteral("missing")));
    EXPECT_EQ(env.search(QStringLiteral("hygiea"), 1), 0);
}

// The packed index against the plain scan of LowerNameKey over every record, for needles of
// every length around the 16-byte blocks and names touching the buffer's end.
TEST(ACNameSearch, IndexAgreesWithPlainScan)
{
    // A fixed seed, with plain remainders instead of a library distribution, gives the same names
    // and keys on every platform, so a failure can be repeated.
    std::mt19937 random(17);
    // Few distinct characters make short keys recur in many names; both cases and an accented pair
    // exercise the folding.
    const char letters[] = "abcAB\xC9\xE9 -/()0123";
    core::OrbitalElementTable table;
    for (int i = 0; i < 3000; ++i) {
        core::OrbitalElementRecord r;
        const int length = int(random() % 49);
        // sizeof counts the closing zero: 17 bytes less one leaves the 16 characters to draw from.
        // Lengths run from 0 to 48.
        for (int c = 0; c < length; ++c)
            r.Name.Bytes[c] = letters[random() % (sizeof letters - 1)];
        table.append(r);
    }
    elements::ACNameIndex index;
    index.Build(table);
    for (int trial = 0; trial < 400; ++trial) {
        const std::int32_t source = std::int32_t(random() % 3000) + 1;
        const std::string name = elements::LowerNameKey(table.record(source).Name.Bytes);
        // An empty name would mean a remainder by zero, so it starts at 0.
        const std::size_t from = name.empty() ? 0 : random() % name.size();
        // Asks for 0 to 19 characters, cut short at the end of the name. An empty key can occur:
        // it is contained in every name and equal only to empty ones.
        const std::string key = name.substr(from, random() % 20);
        std::vector<std::int32_t> scanEqual, scanContained, gotEqual, gotContained;
        for (std::int32_t n = 1; n <= table.count(); ++n) {
            const std::string folded = elements::LowerNameKey(table.record(n).Name.Bytes);
            if (folded == key)
                scanEqual.push_back(n);
            if (folded.find(key) != std::string::npos)
                scanContained.push_back(n);
        }
        // Returning false refuses the match and makes the index go on, so the callback collects
        // every match in the order visited, and that order is compared too.
        index.FirstEqual(key, [&](std::int32_t n) {
            gotEqual.push_back(n);
            return false;
        });
        index.FirstContaining(key, [&](std::int32_t n) {
            gotContained.push_back(n);
            return false;
        });
        ASSERT_EQ(gotEqual, scanEqual) << "key '" << key << "'";
        ASSERT_EQ(gotContained, scanContained) << "key '" << key << "'";
    }
}

} // namespace
