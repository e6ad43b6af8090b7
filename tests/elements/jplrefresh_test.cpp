// Elements refreshed from the small-body database: vur.jpi, vur.jpo, limits and failures.
#include "elements/jplrefresh.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "support/testsupport.h"

#include "elementsenv.h"
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace {

using namespace qor;

struct Env : test::ElementsEnv {
    QByteArray answer;
    QString status = QStringLiteral("1");
    QStringList arguments;
    elements::JplRefreshHooks hooks{[this](const QStringList &a) {
                                        arguments = a;
                                        test::writeFile(a[2], answer);
                                        return status;
                                    },
                                    {}, {}};
    Env()
    {
        core::OrbitalElementRecord eros;
        eros.InUse = eros.IsAsteroid = 1;
        eros.Number = 433;
        eros.Name = QStringLiteral("Eros");
        eros.H = 10.4F;
        table.append(eros);
        core::OrbitalElementRecord comet;
        comet.InUse = 1;
        comet.Name = QStringLiteral("C/2020 F3");
        table.append(comet);
    }
};

const QByteArray ErosLine = "433,433 Eros,310.5,1.458,1.133,0.2228,178.9,304.3,10.83,2460700.25,2460600.5,10.38,,,,";

TEST(JplRefresh, InputAndAnswer)
{
    Env env;
    env.answer = ErosLine + "\r\nC/2020 F3,x,0,358.4,0.2947,0.9992,37.28,61.01,128.9,2459034.18,2459036.5,,,,,";
    const auto out = elements::RefreshFromJpl(env.repo, env.messages, env.dir.path(), {1, 2}, env.hooks);
    EXPECT_EQ(out.state, elements::JplRefreshState::Done);
    EXPECT_EQ(test::readFile(env.dir.filePath(QStringLiteral("vur.jpi"))), QByteArray(" 433 \r\nC/2020 F3\r\n"));
    EXPECT_EQ(env.arguments.value(0), QStringLiteral("jpl_sbdb_multiple"));
    EXPECT_EQ(env.table.record(1).Elements.Epoch, 2460600.5);
    EXPECT_EQ(env.table.record(1).Elements.Eccentricity, 0.2228);
    EXPECT_EQ(env.table.record(1).H, 10.4F); // H is not touched
    EXPECT_EQ(env.table.record(2).Elements.PerihelionDistance, 0.2947);
    EXPECT_TRUE(env.repo.HasChanged);
}

TEST(JplRefresh, Failures)
{
    struct Case {
        const char *name;
        QByteArray answer;
        elements::JplRefreshState state;
        int box;
        std::int32_t applied;
    } cases[] = {
        {"trailing CR LF: the empty last line has no 16 fields", ErosLine + "\r\n", elements::JplRefreshState::BadFields,
         8879, 1},
        {"unknown designation", "999," + ErosLine.mid(4), elements::JplRefreshState::Unknown, 8880, 0},
        {"impossible elements refused", "433,x,0,1,0,0.1,0,0,0,0,0,,,,,", elements::JplRefreshState::Impossible, 8880, 0},
    };
    for (const Case &c : cases) {
        Env env;
        env.answer = c.answer;
        const auto out = elements::RefreshFromJpl(env.repo, env.messages, env.dir.path(), {1, 2}, env.hooks);
        EXPECT_EQ(out.state, c.state) << c.name;
        EXPECT_EQ(out.applied, c.applied) << c.name;
        ASSERT_EQ(env.sink.boxes().size(), 1u) << c.name;
        EXPECT_TRUE(env.sink.boxes()[0].text.startsWith(env.texts.text(c.box))) << c.name;
        // Applied lines are kept and the table is marked changed.
        EXPECT_EQ(env.repo.HasChanged, c.applied > 0) << c.name;
    }
}

TEST(JplRefresh, Limits)
{
    Env env;
    for (int i = 0; i < 100; ++i)
        env.table.append(env.table.record(1));
    std::vector<std::int32_t> rows;
    for (int i = 1; i <= 101; ++i)
        rows.push_back(i);
    EXPECT_EQ(elements::RefreshFromJpl(env.repo, env.messages, env.dir.path(), rows, env.hooks).state,
              elements::JplRefreshState::TooMany);
    rows.resize(21);
    env.sink.presetAnswer(core::No);
    EXPECT_EQ(elements::RefreshFromJpl(env.repo, env.messages, env.dir.path(), rows, env.hooks).state,
              elements::JplRefreshState::Declined);
    rows.resize(20);
    env.answer = ErosLine;
    env.sink.clear();
    EXPECT_EQ(elements::RefreshFromJpl(env.repo, env.messages, env.dir.path(), rows, env.hooks).state,
              elements::JplRefreshState::Done);
    EXPECT_TRUE(env.sink.boxes().empty());
    env.status = QString();
    EXPECT_EQ(elements::RefreshFromJpl(env.repo, env.messages, env.dir.path(), rows, env.hooks).state,
              elements::JplRefreshState::ScriptFailed);
}

} // namespace
