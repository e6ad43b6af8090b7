// The watch over a serial link's position replies: waiting, fresh, stale and lost by the time
// the position poll has run without a reply it understood.
#include "telescope/mount/linkwatch.h"

#include <gtest/gtest.h>

#include <string>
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

// What each change of health does, in order: the lamp first, then the marker and the
// message list; the lost link's box queued once per connection.
TEST(LinkHealthReport, LampFirstAndTheLostBoxQueuedOncePerConnection)
{
    std::vector<std::string> events;
    LinkHealthReport report;
    LinkHealthReport::Hooks hooks;
    const char *names[] = {"waiting", "fresh", "stale", "lost"};
    hooks.lamp = [&](LinkHealth h) { events.push_back(std::string("lamp ") + names[int(h)]); };
    hooks.eraseMarker = [&] { events.push_back("erase marker"); };
    hooks.markerAgain = [&] { events.push_back("marker again"); };
    hooks.message = [&](int text) { events.push_back("message " + std::to_string(text)); };
    hooks.queueBox = [&](int text) { events.push_back("box " + std::to_string(text)); };
    report.setHooks(hooks);
    const struct {
        const char *step;
        LinkHealth health; // Waiting: restart()
        std::vector<std::string> events;
    } rows[] = {
        {"first position", H::Fresh, {"lamp fresh"}},
        {"same again", H::Fresh, {}},
        {"stale", H::Stale, {"lamp stale"}},
        {"lost", H::Lost, {"lamp lost", "erase marker", "message 9200", "box 9200"}},
        {"answers again", H::Fresh, {"lamp fresh", "message 9201", "marker again"}},
        {"lost again: no second box", H::Lost, {"lamp lost", "erase marker", "message 9200"}},
        {"new connection", H::Waiting, {"lamp waiting"}},
        {"lost on the new connection", H::Lost, {"lamp lost", "erase marker", "message 9200", "box 9200"}},
    };
    for (const auto &row : rows) {
        events.clear();
        if (row.health == H::Waiting)
            report.restart();
        else
            report.update(row.health);
        EXPECT_EQ(events, row.events) << row.step;
        EXPECT_EQ(report.health(), row.health) << row.step;
    }
}

} // namespace
