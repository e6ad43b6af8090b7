// The serial command queue on a fake port and a virtual clock.
#include "telescope/mount/commandqueue.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "libraries/vur/vur.h"
#include "support/fixedsettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

using namespace qor;
using namespace qor::telescope;

namespace {

class FakePort : public MountPort {
public:
    bool open = true;
    QList<QByteArray> sent;
    // Each send pops the next scripted reply into the input.
    std::deque<QByteArray> replies;
    QByteArray input;
    bool isOpen() const override { return open; }
    QByteArray takeInput() override { return std::exchange(input, {}); }
    void send(const QByteArray &b) override
    {
        sent << b;
        if (!replies.empty()) {
            input += replies.front();
            replies.pop_front();
        }
    }
};

class VirtualClock : public MonotonicClock {
public:
    qint64 now = 1000;
    qint64 nowMs() const override { return now; }
};

struct Rig {
    core::ParamStore params{test::fixedSettingsEnvironment()};
    core::UiTexts texts;
    core::RecordingMessageSink sink;
    core::Messages messages{texts, sink};
    FakePort port;
    VirtualClock clock;
    TelescopeState state;
    QList<bool> polling;
    QStringList traces;
    std::optional<NexStarVersion> version = NexStarVersion{1, 2};
    CommandQueue queue{context()};

    QueueContext context()
    {
        QueueContext c;
        c.params = &params;
        c.messages = &messages;
        c.texts = &texts;
        c.port = &port;
        c.clock = &clock;
        c.state = &state;
        c.nexStarVersion = [this] { return version; };
        c.setPolling = [this](bool on) { polling << on; };
        c.trace = [this](const QString &t) { traces << t; };
        return c;
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            queue.runStep();
    }
    QStringList sentTexts() const
    {
        QStringList out;
        for (const auto &b : port.sent)
            out << QString::fromLatin1(b);
        return out;
    }
};

MountFacts facts()
{
    MountFacts f;
    f.linkOpen = true;
    f.nexStar = NexStarVersion{4, 10};
    return f;
}

} // namespace

TEST(MountQueue, PositionPollParsesBothAxesOverThreeTicks)
{
    Rig r;
    r.port.replies = {"05:34:32#", "-05*23:10#"};
    r.queue.enqueueCall(BuildPositionRequest(301, r.params, facts()));
    r.queue.enqueueCall(BuildPositionRequest(302, r.params, facts()));
    r.ticks(1); // flush + send
    EXPECT_EQ(r.sentTexts(), QStringList{":GR#"});
    EXPECT_EQ(r.state.PolledRA, kNoPosition);
    r.ticks(2); // wait, then read + parse + flush + send
    EXPECT_NEAR(r.state.PolledRA, vur::Hms2R(5, 34, 32), 1e-12);
    EXPECT_EQ(r.sentTexts(), (QStringList{":GR#", ":GD#"}));
    r.ticks(2);
    EXPECT_NEAR(r.state.PolledDec, -vur::Dms2R(0, 5, 23, 10), 1e-12);
    EXPECT_TRUE(r.queue.empty());
}

TEST(MountQueue, RefusedGotoCoordinateSkipsToTheEndMarkerAndTurnsPollingBackOn)
{
    Rig r;
    r.params.set(core::IntKey::Slew_alpha_h, 2);
    r.port.replies = {"0"};
    r.queue.enqueueCall(BuildGotoEntries(r.params, facts()));
    r.ticks(10);
    EXPECT_EQ(r.sentTexts(), QStringList{":Sr 02:00:00#"}); // neither the declination nor :MS#
    ASSERT_EQ(r.sink.boxes().size(), 1u);
    EXPECT_TRUE(r.sink.boxes()[0].text.contains(r.texts.text(5181)));
    EXPECT_EQ(r.polling, (QList<bool>{false, true}));
    EXPECT_TRUE(r.queue.empty());
}

TEST(MountQueue, GotoWithoutAnswerToTheSlewIsReported)
{
    Rig r;
    r.port.replies = {"1", "1", ""};
    r.queue.enqueueCall(BuildGotoEntries(r.params, facts()));
    r.ticks(20);
    EXPECT_EQ(r.sentTexts().last(), ":MS#");
    ASSERT_EQ(r.sink.boxes().size(), 1u);
    EXPECT_TRUE(r.sink.boxes()[0].text.contains(r.texts.text(6721)));
    EXPECT_EQ(r.polling.last(), true);
}

TEST(MountQueue, NexStarBothAxes)
{
    Rig r;
    r.params.set(core::IntKey::Lx200_type, 7);
    r.port.replies = {"4000,E000#"};
    MountFacts f = facts();
    f.nexStar = NexStarVersion{1, 2};
    r.queue.enqueueCall(BuildPositionRequest(306, r.params, f));
    r.ticks(3);
    EXPECT_EQ(r.sentTexts(), QStringList{"E"});
    EXPECT_NEAR(r.state.PolledRA, M_PI / 2, 1e-12);
    EXPECT_NEAR(r.state.PolledDec, -M_PI / 4, 1e-12);
}

TEST(MountQueue, ACallThatDoesNotFitIsDroppedWholeAndReportedOnce)
{
    Rig r;
    QueueEntries one{{OpWaitTick, {}, false, false}};
    for (int i = 0; i < 250; ++i)
        r.queue.enqueueCall(one);
    const QueueEntries gotoRun = BuildGotoEntries(r.params, facts());
    ASSERT_GT(gotoRun.size(), 6u);
    EXPECT_FALSE(r.queue.enqueueCall(gotoRun));
    EXPECT_EQ(r.queue.size(), 250); // nothing of the goto, so no polling-off without its polling-on
    EXPECT_FALSE(r.queue.enqueueCall(gotoRun));
    EXPECT_EQ(r.sink.boxes().size(), 1u);
    r.queue.reset();
    for (int i = 0; i < 256; ++i)
        r.queue.enqueueCall(one);
    EXPECT_FALSE(r.queue.enqueueCall(one));
    EXPECT_EQ(r.sink.boxes().size(), 2u);
}

TEST(MountQueue, ClosedPortDiscardsOneEntryPerTick)
{
    Rig r;
    r.port.open = false;
    for (int i = 0; i < 10; ++i)
        r.queue.enqueueCall({{OpSend, "x", true, false}});
    r.ticks(9);
    EXPECT_EQ(r.queue.size(), 1);
    r.ticks(1);
    EXPECT_TRUE(r.queue.empty());
    EXPECT_TRUE(r.port.sent.isEmpty());
}

TEST(MountQueue, HoldWaitsOnTheMonotonicClock)
{
    Rig r;
    r.queue.enqueueCall({{OpHold, "250", true, false}, {OpSend, ":A#", false, false}});
    r.ticks(1);
    EXPECT_TRUE(r.port.sent.isEmpty());
    r.clock.now += 249;
    r.ticks(1);
    EXPECT_TRUE(r.port.sent.isEmpty());
    r.clock.now += 1;
    r.ticks(1);
    EXPECT_EQ(r.sentTexts(), QStringList{":A#"});
}

TEST(MountQueue, LampColoursAndAudeNativeCarriageReturn)
{
    EXPECT_EQ(QueueLampColour(16), QColor(0, 255, 0));
    EXPECT_EQ(QueueLampColour(17), QColor(255, 255, 0));
    EXPECT_EQ(QueueLampColour(27), QColor(255, 128, 0));
    EXPECT_EQ(QueueLampColour(52), QColor(255, 0, 0));
    Rig r;
    r.params.set(core::IntKey::Lx200_type, 3);
    r.params.set(core::IntKey::Audecom_mode, 1);
    r.queue.enqueueCall(AudeMoveModeEntries(true, -1));
    r.ticks(1);
    EXPECT_EQ(r.port.sent, QList<QByteArray>{QByteArray("x\r\r")});
}

TEST(MountQueue, SkysensorReplyAfterOk)
{
    Rig r;
    r.params.set(core::IntKey::Lx200_type, 2);
    r.port.replies = {"<ok>05:34:32#"};
    r.queue.enqueueCall(BuildPositionRequest(301, r.params, facts()));
    r.ticks(3);
    EXPECT_NEAR(r.state.PolledRA, vur::Hms2R(5, 34, 32), 1e-12);
}

TEST(MountQueue, TraceLinesOnlyInDebugMode)
{
    Rig r;
    r.queue.enqueueCall({{OpSend, ":Q#", false, true}});
    r.ticks(1);
    EXPECT_TRUE(r.traces.isEmpty());
    r.params.set(core::IntKey::Thc_debug_mode, 1);
    r.queue.enqueueCall({{OpSend, ":Q#", false, true}});
    r.ticks(1);
    EXPECT_EQ(r.traces, QStringList{"TELESCOPE ****** :Q#"});
}

// Position requests are sent again at every poll: a pad move or any other call goes ahead of
// those not yet begun, but never into the middle of the call in progress nor ahead of a call
// queued before it. Requests keep their own order.
TEST(MountQueue, CallsGoAheadOfPositionRequestsNotYetBegun)
{
    Rig r;
    r.params.set(core::IntKey::Lx200_type, 1);
    MountFacts facts;
    auto poll = [&](int code) { return BuildPositionRequest(code, r.params, facts); };
    auto send = [](const char *text) { return QueueEntries{QueueEntry{OpSend, QString::fromLatin1(text), false, false}}; };
    ASSERT_TRUE(r.queue.enqueueCall(poll(301), CallKind::PositionRequest));
    ASSERT_TRUE(r.queue.enqueueCall(poll(302), CallKind::PositionRequest));
    r.ticks(1); // :GR# sent, its read pending
    ASSERT_EQ(r.sentTexts(), QStringList{":GR#"});
    ASSERT_TRUE(r.queue.enqueueCall(send(":RM#")));
    ASSERT_TRUE(r.queue.enqueueCall(send(":Me#")));
    ASSERT_TRUE(r.queue.enqueueCall(poll(301), CallKind::PositionRequest));
    ASSERT_TRUE(r.queue.enqueueCall(send(":Qe#")));
    r.ticks(40);
    EXPECT_EQ(r.sentTexts(), (QStringList{":GR#", ":RM#", ":Me#", ":Qe#", ":GD#", ":GR#"}));
    EXPECT_TRUE(r.queue.empty());
}

// A pad press while a position request waits for its reply: on the LX200 family the press's
// sends go out at the very next tick (the pad's commands have no reply, so the pending reply
// is read intact afterwards); on NexStar, or behind another call, it waits for the exchange.
TEST(MountQueue, PadPressGoesOutAtTheNextTick)
{
    struct Row {
        const char *name;
        int type;
        int ticksBefore;        // queue ticks run between the poll and the press
        bool gotoPending;       // a goto queued before the press
        QStringList afterOneTick; // what the port received once the press had one tick
    } rows[] = {
        {"lx200, reply awaited", 1, 1, false, {":GR#", ":RM#"}},
        {"lx200, reply due this tick", 1, 2, false, {":GR#", ":RM#"}},
        {"onstep, reply awaited", 8, 1, false, {":GR#", ":RM#"}},
        {"lx200 behind a goto", 1, 1, true, {":GR#"}},
        {"nexstar waits for the reply", 7, 1, false, {"e"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Rig r;
        r.params.set(core::IntKey::Lx200_type, std::int16_t(row.type));
        r.params.set(core::IntKey::Thc_send_J2000, 1);
        r.version = NexStarVersion{4, 10};
        const bool nexstar = row.type == 7;
        // Replies in the order of the sends: the position, nothing to the pad's commands.
        if (nexstar)
            r.port.replies = {"40000000,20000000#", "", ""};
        else if (row.gotoPending)
            r.port.replies = {"05:34:32#", "1", "1", "0", "", "", "+22*01:03#"};
        else
            r.port.replies = {"05:34:32#", "", "", "+22*01:03#"};
        if (nexstar) {
            r.queue.enqueueCall(BuildPositionRequest(306, r.params, facts()), CallKind::PositionRequest);
        } else {
            r.queue.enqueueCall(BuildPositionRequest(301, r.params, facts()), CallKind::PositionRequest);
            r.queue.enqueueCall(BuildPositionRequest(302, r.params, facts()), CallKind::PositionRequest);
        }
        r.ticks(row.ticksBefore);
        if (row.gotoPending)
            r.queue.enqueueCall(BuildGotoEntries(r.params, facts()));
        const QueueEntries press{{OpSend, ":RM#", false, true}, {OpSend, ":Me#", false, true}};
        r.queue.enqueueCall(press, CallKind::Pad);
        r.ticks(1);
        EXPECT_EQ(r.sentTexts(), row.afterOneTick);
        r.ticks(60);
        EXPECT_TRUE(r.queue.empty());
        if (nexstar) {
            EXPECT_NEAR(r.state.PolledRA, M_PI / 2, 1e-9);
        } else {
            // The reply that waited behind the press is read whole.
            EXPECT_NEAR(r.state.PolledRA, vur::Hms2R(5, 34, 32), 1e-12);
            EXPECT_NEAR(r.state.PolledDec, vur::Dms2R(0, 22, 1, 3), 1e-12);
        }
        const QStringList sent = r.sentTexts();
        if (row.gotoPending) {
            const qsizetype move = sent.indexOf(":RM#");
            ASSERT_GE(move, 0);
            // The goto's last command went before the press.
            ASSERT_GE(sent.indexOf(":MS#"), 0);
            EXPECT_LT(sent.indexOf(":MS#"), move);
            EXPECT_TRUE(r.sink.boxes().empty());
        }
    }
}
