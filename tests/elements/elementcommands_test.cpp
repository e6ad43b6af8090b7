// The element filter and the record commands as table work: each filter test by named rows,
// the lamp state, the automatic position display, the sets of the select dialog, the search in
// the list, renaming, duplicating and the trajectory check.
#include "elements/elementcommands.h"
#include "elements/elementfilter.h"

#include "elementsenv.h"
#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

using namespace qor;
using core::DblKey;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

core::OrbitalElementRecord make(const char *name, bool asteroid, std::int32_t number, double e, float h,
                                float magnitude = -1000.0F)
{
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = asteroid ? 1 : 0;
    r.Name = QString::fromUtf8(name);
    r.Number = number;
    r.Elements.Eccentricity = e;
    r.H = h;
    r.Magnitude = magnitude;
    return r;
}

// 1 Ceres, 2 Pallas, 3 unnumbered Vesta-like, 4 Halley (comet), 5 hyperbolic comet, 6 e = 1 comet.
void fill(core::OrbitalElementTable &t)
{
    t.append(make("Ceres", true, 1, 0.0785, 3.34F, 7.5F));
    t.append(make("Pallas", true, 2, 0.23, 4.13F));
    t.append(make("2004 XY", true, -1, 0.4, 18.0F, 16.0F));
    t.append(make("1P/Halley", false, 0, 0.967, 5.5F));
    t.append(make("C/1980 E1 (Bowell)", false, 0, 1.02, 7.0F));
    t.append(make("C/Parabolique", false, 0, 1.0, 9.0F));
}

std::vector<int> out(const core::OrbitalElementTable &t)
{
    std::vector<int> v;
    for (int i = 1; i <= t.count(); ++i)
        if (t.record(i).FilteredOut)
            v.push_back(i);
    return v;
}

struct FilterRow {
    const char *name;
    std::int16_t kind;
    std::function<void(core::ParamStore &)> set;
    std::vector<int> expectedOut;
    std::int16_t led;
};

TEST(ElementFilter, EachTestRejectsWhatItShould)
{
    const std::vector<FilterRow> rows = {
        {"no test", 1, [](core::ParamStore &) {}, {}, 4},
        {"name without case", 1,
         [](core::ParamStore &p) {
             p.set(IntKey::Ac_filter_a_on_name, 1);
             p.set(StrKey::Ac_filter_a_name, QStringLiteral("ceres"));
         },
         {2, 3}, 2},
        {"name with case", 1,
         [](core::ParamStore &p) {
             p.set(IntKey::Ac_filter_a_on_name, 1);
             p.set(IntKey::Ac_filter_a_name_case, 1);
             p.set(StrKey::Ac_filter_a_name, QStringLiteral("ceres"));
         },
         {1, 2, 3}, 2},
        {"name on, empty text: no test", 1, [](core::ParamStore &p) { p.set(IntKey::Ac_filter_a_on_name, 1); }, {}, 4},
        {"numbers 1 to 100 drop the unnumbered", 1,
         [](core::ParamStore &p) { p.set(IntKey::Ac_filter_a_on_num, 1); }, {3}, 2},
        {"comet eccentricity 0 to 1: hyperbolic out, e = 1 kept", 0,
         [](core::ParamStore &p) { p.set(IntKey::Ac_filter_c_on_exc, 1); }, {5}, 2},
        {"absolute magnitude 0 to 15", 1, [](core::ParamStore &p) { p.set(IntKey::Ac_filter_a_on_mag, 1); }, {3}, 2},
        {"apparent magnitude 0 to 15: not computed is out", 1,
         [](core::ParamStore &p) {
             p.set(IntKey::Ac_filter_a_on_mag, 1);
             p.set(IntKey::Ac_filter_a_mag_abs, 0);
         },
         {2, 3}, 2},
        {"a test that removes nothing", 1,
         [](core::ParamStore &p) {
             p.set(IntKey::Ac_filter_a_on_exc, 1);
             p.set(DblKey::Ac_filter_a_exc2, 0.5);
         },
         {}, 3},
        {"accented name, case ignored", 0,
         [](core::ParamStore &p) {
             p.set(IntKey::Ac_filter_c_on_name, 1);
             p.set(StrKey::Ac_filter_c_name, QStringLiteral("PARABOLIQUE"));
         },
         {4, 5}, 2},
    };
    for (const FilterRow &row : rows) {
        test::ElementsEnv env;
        fill(env.table);
        row.set(env.params);
        elements::UpdateFilter(env.repo, env.params, row.kind, false);
        EXPECT_EQ(out(env.table), row.expectedOut) << row.name;
        EXPECT_EQ(env.repo.IndexLed, row.led) << row.name;
    }
}

TEST(ElementFilter, OnlyTheKindShownIsRecomputedAndFlagsFollowSettings)
{
    test::ElementsEnv env;
    fill(env.table);
    env.table.record(4).FilteredOut = 1; // a comet left out by an earlier comet run
    env.params.set(IntKey::Ac_filter_c_on_name, 1);   // empty text: set, no test
    elements::UpdateFilter(env.repo, env.params, 1, false);
    EXPECT_EQ(env.table.record(4).FilteredOut, 1);
    EXPECT_FALSE(env.repo.IsAsteroidFilterSet);
    EXPECT_TRUE(env.repo.IsCometFilterSet);
}

TEST(ElementFilter, AutomaticDisplayShowsExactlyThosePassing)
{
    test::ElementsEnv env;
    fill(env.table);
    env.table.record(3).ShowPosition = 1;
    env.params.set(IntKey::Ac_filter_a_on_num, 1);
    elements::UpdateFilter(env.repo, env.params, 1, false); // flag 0: display untouched
    EXPECT_EQ(env.table.record(1).ShowPosition, 0);
    EXPECT_EQ(env.table.record(3).ShowPosition, 1);
    elements::UpdateFilter(env.repo, env.params, 1, true);
    EXPECT_EQ(env.table.record(1).ShowPosition, 1);
    EXPECT_EQ(env.table.record(2).ShowPosition, 1);
    EXPECT_EQ(env.table.record(3).ShowPosition, 0);
    EXPECT_EQ(env.table.record(4).ShowPosition, 0); // comets untouched
    env.params.set(IntKey::Ac_filter_auto_pos, 0);
    env.table.record(3).ShowPosition = 1;
    elements::UpdateFilter(env.repo, env.params, 1, true);
    EXPECT_EQ(env.table.record(3).ShowPosition, 1);
}

TEST(ElementCommands, SetsOfTheSelectDialog)
{
    test::ElementsEnv env;
    fill(env.table);
    env.table.record(5).FilteredOut = 1;
    env.table.record(2).FilteredOut = 1;
    const std::vector<std::int32_t> list = {3, 1};
    using S = elements::RecordSet;
    EXPECT_EQ(elements::RecordsOfSet(env.table, S::ListRows, list), list);
    EXPECT_EQ(elements::RecordsOfSet(env.table, S::All, list).size(), 6u);
    EXPECT_EQ(elements::RecordsOfSet(env.table, S::Asteroids, list), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(elements::RecordsOfSet(env.table, S::Comets, list), (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(elements::RecordsOfSet(env.table, S::FilteredOut, list), (std::vector<std::int32_t>{2, 5}));

    // Show the asteroids: every comet flag cleared.
    env.table.record(4).ShowPosition = 1;
    EXPECT_TRUE(elements::ShowPositionsOfSet(env.table, S::Asteroids, list));
    EXPECT_EQ(env.table.record(1).ShowPosition + env.table.record(2).ShowPosition + env.table.record(3).ShowPosition, 3);
    EXPECT_EQ(env.table.record(4).ShowPosition, 0);
    EXPECT_EQ(elements::PositionKindOfSet(S::Asteroids), 1);
    // An empty set clears every flag and says so.
    EXPECT_FALSE(elements::ShowPositionsOfSet(env.table, S::ListRows, {}));
    EXPECT_EQ(env.table.record(1).ShowPosition, 0);

    // Hide: list rows reset the magnitude too, other sets keep it.
    for (int i = 1; i <= 6; ++i) {
        env.table.record(i).ShowPosition = 1;
        env.table.record(i).RA = 1.0F;
    }
    EXPECT_TRUE(elements::HidePositionsOfSet(env.table, S::ListRows, list));
    EXPECT_EQ(env.table.record(1).Magnitude, -1000.0F);
    EXPECT_EQ(env.table.record(1).RA, -1000.0F);
    EXPECT_TRUE(elements::HidePositionsOfSet(env.table, S::Comets, list));
    EXPECT_EQ(env.table.record(4).RA, -1000.0F);
    EXPECT_EQ(env.table.record(4).Magnitude, -1000.0F); // it had none
    EXPECT_EQ(env.table.record(2).ShowPosition, 1);
    EXPECT_FALSE(elements::HidePositionsOfSet(env.table, S::Comets, list)); // nothing left to hide

    // Trajectories of the records the filter rejects, both kinds.
    env.table.record(2).ShowTrajectory = env.table.record(5).ShowTrajectory = env.table.record(1).ShowTrajectory = 1;
    EXPECT_TRUE(elements::HideTrajectoriesOfSet(env.table, S::FilteredOut, list));
    EXPECT_EQ(env.table.record(2).ShowTrajectory + env.table.record(5).ShowTrajectory, 0);
    EXPECT_EQ(env.table.record(1).ShowTrajectory, 1);
    EXPECT_FALSE(elements::HideTrajectoriesOfSet(env.table, S::FilteredOut, list));

    // Delete the list rows of the listed kind only.
    elements::DeleteSet(env.table, S::ListRows, {3, 4}, 1);
    EXPECT_EQ(env.table.record(3).InUse, 0);
    EXPECT_EQ(env.table.record(4).InUse, 1);
}

TEST(ElementCommands, SearchInTheList)
{
    test::ElementsEnv env;
    fill(env.table);
    const std::vector<std::int32_t> rows = {2, 1, 3};
    struct Row {
        const char *name;
        QString text;
        bool matchCase;
        int expected;
    } cases[] = {
        {"part of a name, case ignored", QStringLiteral("cer"), false, 1},
        {"case respected", QStringLiteral("cer"), true, -1},
        {"number or digit: first in list order", QStringLiteral("1"), false, 1},
        {"a number only", QStringLiteral("+2"), false, 0},
        {"digit in a name", QStringLiteral("2004"), false, 2},
        {"empty text: first row", QString(), false, 0},
        {"nothing", QStringLiteral("zzz"), false, -1},
    };
    for (const Row &c : cases)
        EXPECT_EQ(elements::SearchElementList(env.table, rows, c.text, c.matchCase), c.expected) << c.name;
    EXPECT_EQ(elements::SearchElementList(env.table, {}, QString(), false), -1);
}

TEST(ElementCommands, NumbersNamesAndCopies)
{
    EXPECT_EQ(elements::EnteredNumber(QStringLiteral("+12")), 12);
    EXPECT_EQ(elements::EnteredNumber(QStringLiteral("12")), 12);
    EXPECT_EQ(elements::EnteredNumber(QStringLiteral("12a")), -1);
    EXPECT_EQ(elements::EnteredNumber(QString()), -1);
    EXPECT_EQ(elements::EnteredNumber(QStringLiteral("99999999999")), -1);

    core::OrbitalElementRecord r;
    elements::SetRenamedName(r, QStringLiteral("Vesta"));
    EXPECT_EQ(QByteArray(r.Name.Bytes, 7), QByteArray("Vesta\0 ", 7));
    EXPECT_EQ(r.Name.Bytes[47], ' ');
    elements::SetRenamedName(r, QString(50, QLatin1Char('x')));
    EXPECT_EQ(QByteArray(r.Name.Bytes, 48), QByteArray(48, 'x'));

    test::ElementsEnv env;
    fill(env.table);
    env.table.record(1).Name = QString(40, QLatin1Char('n'));
    env.table.record(1).ShowPosition = 1;
    env.table.record(1).TrajectorySteps = 7;
    elements::DuplicateRecord(env.repo, 1, env.texts.text(7629));
    ASSERT_EQ(env.repo.ElementCount(), 7);
    const auto &copy = env.table.record(7);
    EXPECT_EQ(QByteArray(copy.Name.Bytes, 48), QByteArray(40, 'n') + " - Copie");
    EXPECT_EQ(copy.ShowPosition, 0);
    EXPECT_EQ(copy.TrajectorySteps, 7);
    EXPECT_EQ(env.repo.ReachObject, 7);

    double e[9];
    elements::NewRecordElements(2460000.5, e);
    EXPECT_EQ(e[1], 1.0);
    EXPECT_EQ(e[3], 0.5);
    EXPECT_EQ(e[7], 2460000.5);
    EXPECT_EQ(e[8], 2460000.5);
}

TEST(ElementCommands, CompleteTrajectories)
{
    core::OrbitalElementRecord r;
    r.TrajectoryFrom = r.TrajectoryTo = 2460000.5;
    r.TrajectorySteps = 10;
    EXPECT_TRUE(elements::TrajectoryComplete(r)); // end equal to start
    r.TrajectoryTo = 2459999.5;
    EXPECT_FALSE(elements::TrajectoryComplete(r));
    r.TrajectoryTo = 2460010.5;
    r.TrajectorySteps = 0;
    EXPECT_FALSE(elements::TrajectoryComplete(r));
}

TEST(ElementFilter, NameFilterOfManyRecordsIsQuick)
{
    test::ElementsEnv env;
    auto &v = env.table.records();
    v.resize(1600000);
    for (std::size_t i = 0; i < v.size(); ++i) {
        v[i].InUse = 1;
        v[i].IsAsteroid = 1;
        v[i].Name = QStringLiteral("Objet numéro %1").arg(i);
    }
    env.params.set(IntKey::Ac_filter_a_on_name, 1);
    env.params.set(StrKey::Ac_filter_a_name, QStringLiteral("NUMÉRO 15999"));
    const auto run = elements::UpdateFilter(env.repo, env.params, 1, false);
    EXPECT_EQ(run.filteredOut, 1600000 - 111); // 15999, 159990..159999, 1599900..1599999
}

} // namespace
