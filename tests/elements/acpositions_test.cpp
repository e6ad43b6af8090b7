// Positions of the displayed records: selection, bulk = one call per record, failures.
#include "elements/acpositions.h"

#include "core/messages.h"
#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "vur/acposition.h"

#include "elementsenv.h"
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using namespace qor;

// Reports the window as open and visible and keeps the last legend text. The legend callback holds
// this object's address, so the Env must stay where it was built.
struct Env : test::ElementsEnv {
    QString legend;
    elements::ElementProgress progress;
    Env()
    {
        progress.windowVisible = [] { return true; };
        progress.windowOpen = [] { return true; };
        progress.legend = [this](const QString &t) { legend = t; };
    }
};

// Only the semi-major axis and the mean anomaly in degrees vary between records. The perihelion
// distance is not set, so a test that turns the record into a comet has to supply it.
core::OrbitalElementRecord asteroid(double a, double m)
{
    core::OrbitalElementRecord r;
    r.InUse = 1;
    r.IsAsteroid = 1;
    r.ShowPosition = 1;
    r.Elements.SemiMajorAxis = a;
    r.Elements.Eccentricity = 0.12;
    r.Elements.Inclination = 7;
    r.Elements.AscendingNode = 40;
    r.Elements.ArgumentOfPerihelion = 100;
    r.Elements.MeanAnomaly = m;
    r.Elements.Epoch = 2460000.5;
    r.H = 8.0F;
    r.G = 0.15F;
    return r;
}

// The bulk computation agrees with one call per record within 1e-12 rad before rounding to
// the records' 32-bit reals, so a stored value is the same or one float step away.
::testing::AssertionResult sameFloat(float got, float want)
{
    // nextafter moves one representable value from want towards got, so the test passes for
    // neighbours on either side and fails from two steps on. A NaN fails as well.
    if (got == want || std::nextafter(want, got) == got)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " vs " << want;
}

TEST(ACPositions, SelectionBulkEqualsSingleAndFailuresGoOn)
{
    Env env;
    elements::ACComputeInputs in;
    in.julianDay = 2460400.5;
    in.site.Latitude = 0.8;
    in.centreRA = 1.0;
    in.field = 0.5;
    for (int i = 0; i < 6; ++i)
        env.table.append(asteroid(2.0 + 0.3 * i, 40.0 * i));
    env.table.record(3).Elements.SemiMajorAxis = -1.0; // no orbit
    env.table.record(3).Elements.Eccentricity = -0.5;
    env.table.record(4).InUse = 0;                     // deleted
    env.table.record(5).IsAsteroid = 0;                // a comet, kind 1 skips it
    env.table.record(5).Elements.PerihelionDistance = 1.0;
    env.table.record(6).ShowPosition = 0;
    const auto before5 = env.table.record(5);
    // Kind 1 takes asteroids only; 37 is the list total that the legend shows.
    const auto run = elements::UpdateAsteroidCometPositions(env.repo, env.params, env.messages, env.progress, 1, in, 37);
    // Computed counts the attempts, failures included: records 1, 2 and 3 are tried and 3 fails.
    // Record 4 is deleted, 5 is a comet and 6 is hidden.
    EXPECT_EQ(run.computed, 3);
    EXPECT_EQ(run.failed, 1);
    // One message, the others computed after the failure.
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    EXPECT_EQ(env.sink.boxes()[0].title, env.texts.text(573));
    EXPECT_EQ(env.table.record(3).RA, -1000.0F);
    EXPECT_EQ(env.table.record(4).RA, -1000.0F);
    // A record of the kind not asked for keeps its earlier position, whereas the deleted and the
    // hidden asteroid end up with -1000.
    EXPECT_EQ(env.table.record(5).RA, before5.RA);
    EXPECT_EQ(env.table.record(6).RA, -1000.0F);
    // The 6 is the whole table, with the deleted and hidden records and the comet, not the 3
    // computed.
    EXPECT_EQ(env.legend, QStringLiteral("Prêt - 6 objets chargés / 37 objets dans la liste"));
    for (int n : {1, 2}) {
        const auto &r = env.table.record(n);
        float ra, de, x, y, mag, dist;
        ASSERT_EQ(vur::ComputeACObjectPosition(1, 1, env.params.get(core::IntKey::Solsys_equinox_date),
                                               env.params.get(core::IntKey::Solsys_topo), r.Elements, r.H, r.G,
                                               r.MagnitudeLaw, in.julianDay, in.site, in.centreRA, in.centreDE,
                                               in.field, in.rotation, in.mirror, 1.0, "", ra, de, x, y, mag, dist),
                  0);
        EXPECT_TRUE(sameFloat(r.RA, ra)) << n;
        EXPECT_TRUE(sameFloat(r.DE, de)) << n;
        EXPECT_TRUE(sameFloat(r.X, x)) << n;
        EXPECT_TRUE(sameFloat(r.Y, y)) << n;
        EXPECT_TRUE(sameFloat(r.Magnitude, mag)) << n;
        // With H = 8 these orbits stay fainter than 5, so the check rules out two equal but
        // meaningless values, such as zero or the failure value.
        EXPECT_GT(mag, 5.0F);
    }
}

TEST(ACPositions, ADamagedRecordIsNamedOncePerRun)
{
    Env env;
    elements::ACComputeInputs in;
    in.julianDay = 2460400.5;
    in.field = 0.5;
    for (int i = 0; i < 4; ++i)
        env.table.append(asteroid(2.0 + 0.3 * i, 40.0 * i));
    env.table.record(2).Elements.SemiMajorAxis = -1.0; // no orbit
    env.table.record(2).Elements.Eccentricity = -0.5;
    env.table.record(2).Name = QStringLiteral("Cassé");
    env.table.record(2).Number = 4242;
    // The chart's refreshes every 30 s and its zooms: one box, naming the record. The program
    // keeps one report for its whole run.
    elements::PositionFailureReport report;
    // Time and field change on each turn, so each is a genuine new computation: 150 seconds later
    // in all, with the field down from 0.5 to about 0.16.
    for (int refresh = 0; refresh < 5; ++refresh) {
        in.julianDay += 30.0 / 86400.0;
        in.field *= 0.8;
        const auto run = elements::UpdateAsteroidCometPositions(env.repo, env.params, env.messages, env.progress, 2, in, 0, &report);
        // The record is tried and counted as failed on every refresh; the report holds back the
        // repeated box, not the count.
        EXPECT_EQ(run.failed, 1);
    }
    ASSERT_EQ(env.sink.boxes().size(), 1u);
    const QString text = env.sink.boxes()[0].text;
    EXPECT_TRUE(text.startsWith(env.texts.text(891))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cassé"))) << text.toStdString();
    // A second damaged record is named when it first fails, alone.
    env.table.record(4).Elements.SemiMajorAxis = -2.0;
    env.table.record(4).Elements.Eccentricity = -0.5;
    env.table.record(4).Name = QStringLiteral("Autre");
    // Record 2 fails again in this run, but the report already knows it, so the new box names
    // record 4 alone.
    elements::UpdateAsteroidCometPositions(env.repo, env.params, env.messages, env.progress, 2, in, 0, &report);
    ASSERT_EQ(env.sink.boxes().size(), 2u);
    EXPECT_TRUE(env.sink.boxes()[1].text.contains(QStringLiteral("Autre")));
    EXPECT_FALSE(env.sink.boxes()[1].text.contains(QStringLiteral("Cassé")));
}

TEST(ACPositions, BulkOverManyThreadsEqualsOneRecordAtATime)
{
    // Enough records for the table to be cut into slices computed on several threads,
    // with elliptic orbits of all eccentricities, comets and records without an orbit
    // spread over the slices.
    Env env;
    elements::ACComputeInputs in;
    in.julianDay = 2460812.25;
    in.site.Latitude = 0.75;
    in.site.Longitude = -0.04;
    in.centreRA = 2.0;
    in.centreDE = 0.3;
    in.field = 0.8;
    constexpr int Count = 100000;
    for (int i = 0; i < Count; ++i) {
        // Axes run from 1.2 to 41.19. The multipliers 37, 7 and 11 spread the angles, so
        // neighbouring records have unrelated orbits.
        auto r = asteroid(1.2 + (i % 4000) * 0.01, (i * 37) % 360);
        r.Elements.Eccentricity = (i % 997) / 1000.0;
        r.Elements.Inclination = (i * 7) % 180;
        r.Elements.AscendingNode = (i * 11) % 360;
        if (i % 5 == 0) {
            r.IsAsteroid = 0;
            r.MagnitudeLaw = vur::MagnitudeLawComet;
            r.Elements.PerihelionDistance = 0.3 + (i % 50) * 0.05;
            // For multiples of 5, i % 80 goes from 0 to 75 in steps of 5, so eccentricities run
            // from 0.5 to 1.25 and include the parabola at 1.0 (i % 80 = 50).
            r.Elements.Eccentricity = 0.5 + (i % 80) * 0.01; // up to hyperbolic
            r.Elements.PerihelionTime = 2460700.5 + i % 300;
        }
        // Has to come after the comet branch, which would otherwise overwrite the eccentricity for
        // i = 0, 49865 and 99730, multiples of both 5 and 9973.
        if (i % 9973 == 0)
            r.Elements.Eccentricity = -1.0; // no orbit
        env.table.append(r);
    }
    const auto run = elements::UpdateAsteroidCometPositions(env.repo, env.params, env.messages, env.progress, 2, in, 0);
    EXPECT_EQ(run.computed, Count);
    // The division rounds up because i = 0 counts too: 109972 / 9973 gives 11, for i = 0, 9973 and
    // so on up to 99730.
    EXPECT_EQ(run.failed, (Count + 9972) / 9973);
    vur::ACPositionContext context;
    // The values common to all records are prepared once and reused for each single computation;
    // they must match the inputs of the bulk run.
    vur::PrepareACPositionContext(env.params.get(core::IntKey::Solsys_equinox_date),
                                  env.params.get(core::IntKey::Solsys_topo), in.julianDay, in.site, in.centreRA,
                                  in.centreDE, in.field, in.rotation, in.mirror, "", context);
    // A step of 13 samples about 7700 records and, having no factor in common with 5, meets
    // asteroids and comets alike.
    for (int n = 1; n <= Count; n += 13) {
        const auto &r = env.table.record(n);
        float ra = 0, de = 0, x = 0, y = 0, mag = 0, dist = 0;
        // Among the sampled records only n = 1 (i = 0) has no orbit, since 13 * 9973 is beyond the
        // table. Its outputs are not compared, only the failure value in the record.
        if (vur::ComputeACObjectPositionAt(context, r.IsAsteroid, r.Elements, r.H, r.G, r.MagnitudeLaw, ra, de, x, y,
                                           mag, dist) < 0) {
            EXPECT_EQ(r.RA, vur::ACNotComputed) << n;
            continue;
        }
        ASSERT_TRUE(sameFloat(r.RA, ra)) << n;
        ASSERT_TRUE(sameFloat(r.DE, de)) << n;
        ASSERT_TRUE(sameFloat(r.X, x)) << n;
        ASSERT_TRUE(sameFloat(r.Y, y)) << n;
        ASSERT_TRUE(sameFloat(r.Magnitude, mag)) << n;
    }
    // The same table on one thread gives the same bits: how records fall into slices and
    // batches does not matter.
    std::vector<std::array<float, 5>> threaded;
    for (const auto &r : env.table.records())
        threaded.push_back({r.RA, r.DE, r.X, r.Y, r.Magnitude});
    // Clears the results of the first run, so values the second run failed to write could not pass
    // as equal.
    for (auto &r : env.table.records())
        r.RA = r.DE = r.X = r.Y = r.Magnitude = 0.0F;
    in.threads = 1;
    elements::UpdateAsteroidCometPositions(env.repo, env.params, env.messages, env.progress, 2, in, 0);
    for (int n = 1; n <= Count; ++n) {
        const auto &r = env.table.record(n);
        const std::array<float, 5> single = {r.RA, r.DE, r.X, r.Y, r.Magnitude};
        // Compared exactly, without the one-step tolerance of sameFloat, because both runs go
        // through the same bulk computation. The failed records take part with their failure
        // values.
        ASSERT_EQ(single, threaded[static_cast<std::size_t>(n - 1)]) << n;
    }
}

TEST(ACPositions, EmptyTableTouchesNothing)
{
    Env env;
    env.legend = QStringLiteral("before");
    const auto run =
        elements::UpdateAsteroidCometPositions(env.repo, env.params, env.messages, env.progress, 2, {}, 0);
    // With no records the run reports that it did not take place, and the legend set beforehand
    // shows that no progress text was sent.
    EXPECT_FALSE(run.ran);
    EXPECT_EQ(env.legend, QStringLiteral("before"));
}

} // namespace
