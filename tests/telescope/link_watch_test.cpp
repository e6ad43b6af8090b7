// The watch over a serial link's position replies: waiting, fresh, stale and lost by the time
// the position poll has run without a reply it understood.
#include "telescope/mount/linkwatch.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qor::telescope;

namespace {

// The poll ticks every interval up to `at` (none between when `paused`); a reply, when
// given, is read just before the tick at `at`, after which the health is `expected`.
struct Step {
    qint64 at; // ms
    bool reply;
    LinkHealth expected;
    bool paused = false;
};

struct WatchCase {
    const char *name;
    int pollMs;
    std::vector<Step> steps;
};

class WatchTable : public ::testing::TestWithParam<WatchCase> {};

TEST_P(WatchTable, HealthByTheTimeThePollRanSilent)
{
    const WatchCase &c = GetParam();
    LinkWatch w;
    w.start(0);
    qint64 t = 0;
    for (const Step &s : c.steps) {
        for (t += c.pollMs; !s.paused && t < s.at; t += c.pollMs)
            w.pollTick(t, c.pollMs);
        t = s.at;
        if (s.reply)
            w.positionRead(s.at);
        EXPECT_EQ(w.pollTick(s.at, c.pollMs), s.expected) << "at " << s.at;
    }
}

using H = LinkHealth;
INSTANTIATE_TEST_SUITE_P(
    LinkWatch, WatchTable,
    ::testing::Values(
        // The default poll: stale after 2 s (four polls), lost after 10 s without a reply.
        WatchCase{"SilentFromTheStart", 500,
                  {{1500, false, H::Waiting}, {2000, false, H::Stale}, {9500, false, H::Stale},
                   {10000, false, H::Lost}}},
        WatchCase{"RepliesKeepItFreshAndBringItBack", 500,
                  {{500, true, H::Fresh}, {2000, false, H::Fresh}, {2500, false, H::Stale},
                   {3000, true, H::Fresh}, {12500, false, H::Stale}, {13000, false, H::Lost},
                   {13500, true, H::Fresh}}},
        // A paused poll (a goto, an exchange) does not age the position: a gap counts as two
        // intervals at most.
        WatchCase{"PausedPollDoesNotAge", 500,
                  {{500, true, H::Fresh}, {60000, false, H::Fresh, true}, {60500, false, H::Fresh},
                   {61000, false, H::Stale}}},
        // A slow poll: four intervals before stale, twenty before lost.
        WatchCase{"SlowPoll", 2000,
                  {{2000, false, H::Waiting}, {6000, false, H::Waiting}, {8000, false, H::Stale},
                   {38000, false, H::Stale}, {40000, false, H::Lost}}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
