// The planner's and the observation list's hot paths on the real data (QOR_DATA_DIR): the
// RNGC/IC search at 12 hourly instants of one night, the comb sort of 2,000 entries by
// magnitude and by name, the refresh of 2,048 items and their ten-minute tracks.
#include "obslist/observationlist.h"
#include "obslist/tracks.h"
#include "planner/plannercompute.h"
#include "planner/plannergrid.h"
#include "vur/vur.h"
#include "benchmarks/referenceloop.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace qor;

namespace {

// Angles are in radians and east longitude is negative: Paris lies 2.3522 degrees east and is
// stored as -2.3522.
vur::ObserverSite paris()
{
    vur::ObserverSite s;
    s.Latitude = vur::D2R(48.8566);
    s.Longitude = vur::D2R(-2.3522);
    s.TimeZone = 1.0;
    return s;
}

vur::PlannerSky skyAt(int hour)
{
    vur::PlannerSky sky;
    sky.Site = paris();
    vur::DateRecord d;
    d.Day = 15;
    d.Month = 1;
    d.Year = 2024;
    d.Hour = std::int16_t(hour);
    sky.JulianDay = vur::Date2JulianDay(d);
    sky.SiderealTime = vur::SideralTime(d, sky.Site);
    return sky;
}

vur::PlannerCriteria criteria()
{
    vur::PlannerCriteria c = vur::EmptyPlannerCriteria();
    c.CentreRA = c.CentreDE = c.ZoneDiameter = c.ZoneWidthRA = c.ZoneHeightDE = -1000;
    c.MagPrimMin = 1000;
    c.MagPrimMax = 15;
    c.MagWithout = 1;
    c.AzMin = c.AzMax = c.AltMax = -1000;
    c.AltMin = float(vur::D2R(20));
    c.SizeMin = c.SizeMax = -1000;
    c.MaxEntries = 2000;
    const char *folder = std::getenv("QOR_DATA_DIR");
    // getenv gives null for an unset variable, which strncpy must not receive, so an empty path
    // takes its place.
    std::strncpy(c.CatalogueFolder, folder ? folder : "", 127);
    for (int k : {8, 10, 11, 12, 14, 16})
        c.Kinds[k] = 1;
    for (auto &g : c.GalaxyClasses)
        g = 1;
    return c;
}

void BM_RngcicSearchAnInstant(benchmark::State &state)
{
    const vur::PlannerCriteria c = criteria();
    planner::PlannerList list;
    std::vector<vur::PlannerSky> instants;
    // h runs from 18 to 29 and h % 24 turns that into 18 to 23, then 0 to 5: twelve instants,
    // built ahead so that the loop does not time them.
    for (int h = 18; h < 30; ++h)
        instants.push_back(skyAt(h % 24));
    std::size_t k = 0;
    for (auto _ : state) {
        std::int32_t error = 0;
        // k wraps round the twelve instants (the 13th pass takes 18 h again), so the result is a
        // mean over differing skies.
        planner::SearchRngcic(c, list, 0, error, instants[k++ % instants.size()]);
        benchmark::DoNotOptimize(list.count);
    }
}
BENCHMARK(BM_RngcicSearchAnInstant)->Unit(benchmark::kMillisecond);

// Each multiplier shares no factor with its modulus, so the order looks shuffled, repeats exactly
// from run to run and holds no magnitude or name twice. Entry 1 gets 7919 % 2000 = 1919, magnitude
// 19.19, and NGC 4721; entry 2 gets 18.38 and NGC 1602.
planner::PlannerList sample()
{
    planner::PlannerList l;
    l.count = 2000;
    for (int i = 0; i < 2000; ++i) {
        l.at(i).Magnitude = float((i * 7919) % 2000) / 100.0f;
        planner::SetEntryText(l.at(i).Name, 64, QStringLiteral("NGC %1").arg((i * 4721) % 7840));
    }
    return l;
}

void BM_CombSort(benchmark::State &state)
{
    const planner::PlannerList base = sample();
    planner::PlannerDisplay d;
    for (auto _ : state) {
        // The sort works in place, so each pass needs a fresh unsorted copy; without it later
        // passes would sort a sorted list. The copying is kept out of the time.
        state.PauseTiming();
        planner::PlannerList l = base;
        state.ResumeTiming();
        planner::SortPlannerList(l, int(state.range(0)), 0, d);
        benchmark::DoNotOptimize(l.count);
    }
}
BENCHMARK(BM_CombSort)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond);

obslist::ObservationList night()
{
    obslist::ObservationList l;
    for (int i = 0; i < 2048; ++i) {
        obslist::ObservationListItem it;
        it.Name = QStringLiteral("objet %1").arg(i);
        // Right ascension wraps at a full turn: item 17 gives 6.29 - 6.2832, about 0.007 radian.
        // Declination stays between -0.2 and 1.2 radians.
        it.RightAscension = std::fmod(i * 0.37, 2 * M_PI);
        it.Declination = std::fmod(i * 0.11, 1.4) - 0.2;
        // Seconds of the day from 18:00, one item every 20 seconds. Item 1080 reaches 86400, and
        // later ones count on past midnight without wrapping.
        it.StartTime = 64800 + i * 20;
        it.Duration = 600;
        l.items.push_back(it);
    }
    return l;
}

void BM_RefreshObservationList(benchmark::State &state)
{
    obslist::ObservationList l = night();
    obslist::RefreshContext ctx;
    ctx.site = paris();
    ctx.chartDate.Day = 15;
    ctx.chartDate.Month = 1;
    ctx.chartDate.Year = 2024;
    for (auto _ : state)
        benchmark::DoNotOptimize(obslist::RefreshObservationList(l, ctx));
}
BENCHMARK(BM_RefreshObservationList)->Unit(benchmark::kMillisecond);

void BM_ObservationTracks(benchmark::State &state)
{
    obslist::ObservationList l = night();
    obslist::RefreshContext ctx;
    ctx.site = paris();
    ctx.chartDate.Day = 15;
    ctx.chartDate.Month = 1;
    ctx.chartDate.Year = 2024;
    obslist::RefreshObservationList(l, ctx);
    const vur::PlannerSky sky = skyAt(21);
    std::size_t points = 0;
    for (auto _ : state) {
        const auto t = obslist::ComputeObservationTracks(l, sky.Site, sky.SiderealTime, sky.JulianDay);
        // Reset on each pass so that the counter reports the points of one pass, not the sum over
        // all.
        points = 0;
        for (const auto &x : t)
            points += x.points.size();
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = double(points);
}
BENCHMARK(BM_ObservationTracks)->Unit(benchmark::kMillisecond);

} // namespace
