// The automatic start-up and shut-down: step tables run on the console's clock against a
// link alone (states set by the test) and against the observatory simulator.
#include "observatory/console/consolecontroller.h"
#include "observatory/link/controllerlink.h"

#include "core/settings/paramstore.h"
#include "core/uitexts.h"
#include "observatorysim.h"
#include "recordingview.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>

using namespace qor;
using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::StrKey;

namespace {

// Plays the user for both fixtures. Scripted answers are used from the front, one per question,
// and everything the console says is kept for comparison. The tags tell the channels apart: " [E]"
// is an error message, " [I]" is information, and a message() call with error false stays bare,
// which is how 10454 and 10455 are expected.
class Asker : public ConsoleAsker {
public:
    Answer ask(const QString &title, const QString &text, bool) override
    {
        questions << title + u'|' + text;
        // An unscripted question is declined instead of blocking the test.
        // RefusedQuestionDoesNothing relies on this and sets no answers at all.
        if (answers.empty())
            return Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(const QString &text, bool error) override { messages << text + (error ? QStringLiteral(" [E]") : QString()); }
    void information(const QString &text) override { messages << text + QStringLiteral(" [I]"); }
    QString input(const QString &, const QString &) override { return {}; }
    int maintenanceTarget() override { return 3; }
    void setBusy(bool b) override { busy << b; }
    std::deque<Answer> answers;
    QStringList questions, messages;
    QList<bool> busy;
};

// A link that is not connected: every state comes from the test.
class Offline : public ::testing::Test {
public:
    Offline()
    {
        link = std::make_unique<ControllerLink>(params, texts, view);
        link->LoadConsole();
        // Time is the fixture's own member, read on every call, so no console wait can expire
        // until a test advances it.
        console = std::make_unique<ConsoleController>(*link, params, texts, asker, [this] { return clock; });
        // Tests compare view.lines as a whole or expect it empty, so set-up output must not remain
        // in it.
        view.clear();
    }
    // Writes lamps and cells straight into the link's state, giving a picture in which start-up
    // finds nothing left to switch. Tests call this first and then spoil single entries, so a
    // failure can be traced to the entry they changed.
    void setReadyObservatory()
    {
        auto &l = link->state().lamps;
        for (int n : {15, 16, 17, 18, 20, 23, 29, 11})
            l[std::size_t(n)] = LampGreen;
        l[8] = LampYellow;
        link->state().cells[QStringLiteral("lblPC")] = {QStringLiteral("En marche"), colours::LightGreen, colours::Black, {}, true};
        link->state().cells[QStringLiteral("lblRoof")] = {QStringLiteral("Fermé"), colours::Yellow, colours::Black, {}, true};
    }
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    Asker asker;
    // Milliseconds: adding 5000 lets a five-second wait expire.
    qint64 clock = 0;
    // Declared after params, texts and view, and before the console. Members are destroyed in
    // reverse, so the console goes before the link it was built on, and the link before the
    // objects it was given.
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<ConsoleController> console;
};

} // namespace

TEST_F(Offline, StartUpOfAReadyObservatoryLogsTwoLinesAndSucceeds)
{
    setReadyObservatory();
    asker.answers = {Answer::Yes};
    console->automaticStart();
    // No event loop has run since the call: with nothing to wait for, the whole table completes
    // inside automaticStart().
    EXPECT_FALSE(console->sequenceRunning());
    EXPECT_EQ(view.lines, (QStringList{texts(8167) + texts(8168), texts(8167) + texts(8190)}));
    EXPECT_EQ(asker.messages, QStringList{texts(8166) + QStringLiteral(" [I]")});
    EXPECT_EQ(asker.busy, (QList<bool>{true, false}));
}

TEST_F(Offline, RefusedQuestionDoesNothing)
{
    setReadyObservatory();
    console->automaticStop();
    EXPECT_EQ(asker.questions, QStringList{texts(8172) + u'|' + texts(8171)});
    EXPECT_TRUE(view.lines.isEmpty());
    EXPECT_TRUE(asker.messages.isEmpty());
}

TEST_F(Offline, StartUpFailsAtAStepWithoutItsController)
{
    setReadyObservatory();
    // One red lamp gives its step real work. With no connection the step cannot do it, so the
    // sequence stops there and the step's label is the last line logged.
    link->state().lamps[15] = LampRed; // PC not powered, no controller manages power_pc
    asker.answers = {Answer::Yes};
    console->automaticStart();
    EXPECT_EQ(view.lines.last(), texts(8167) + QStringLiteral("Alimentation PC"));
    EXPECT_EQ(asker.messages, QStringList{texts(8165) + QStringLiteral(" [E]")});
    EXPECT_FALSE(console->sequenceRunning());
    EXPECT_FALSE(link->state().isEnabled(QStringLiteral("MenuItemAutomaticStart"))); // not connected
}

TEST_F(Offline, ShutDownFailingBeforeTheRoofStillRunsTheRoofStepAndSaysItFailed)
{
    setReadyObservatory();
    link->state().cells[QStringLiteral("lblRoof")].caption = QStringLiteral("Ouvert");
    link->state().lamps[32] = LampGreen; // cap open: step 2 needs its controller
    link->state().lamps[30] = LampDarkGreen; // mount not parked
    params.set(IntKey::Tarv_startstop_close_roof, 1);
    asker.answers = {Answer::Yes};
    console->automaticStop();
    // Both lines are needed: the first shows the cap step was reached, the second that the roof
    // step was still attempted after the failure.
    EXPECT_TRUE(view.lines.contains(texts(8173) + QStringLiteral("Fermeture volet")));
    EXPECT_TRUE(view.lines.contains(texts(8173) + QStringLiteral("Fermeture du toit...")));
    // The failure is said alone: nothing claims the shut-down ended.
    EXPECT_EQ(asker.messages, (QStringList{texts(8450) + QStringLiteral(" [E]"), texts(8176) + QStringLiteral(" [E]")}));

    // Parked mount, the user declines the roof question: the shut-down "succeeds" with the
    // roof open, which is named, and 8175 is never shown.
    link->state().lamps[32] = LampDarkGreen;
    // Second run on the same fixture, with the roof caption still "Ouvert". The remaining lamps
    // are set so that no earlier step needs a controller; offline, such a step would fail and hide
    // the outcome being tested.
    link->state().lamps[30] = LampGreen;
    link->state().lamps[29] = LampDarkGreen;
    link->state().lamps[23] = LampGrey;
    link->state().lamps[11] = LampDarkGreen;
    link->state().lamps[8] = LampDarkGreen;
    for (int n : {15, 16, 17, 18, 20})
        link->state().lamps[std::size_t(n)] = LampRed;
    // Messages are compared as a complete list, so those of the first run must go. Questions are
    // kept, which is why only the last one is checked below.
    asker.messages.clear();
    // The first answer accepts the shut-down, the second declines closing the roof.
    asker.answers = {Answer::Yes, Answer::No};
    console->automaticStop();
    EXPECT_EQ(asker.questions.last(), texts(8172) + u'|' + texts(8449));
    EXPECT_EQ(asker.messages, QStringList{texts(10454)});
}

TEST_F(Offline, ASecondSequenceIsRefusedWhileOneRuns)
{
    setReadyObservatory();
    // Without this wait the start-up would finish inside the call, as in the first test, and there
    // would be no running sequence to collide with.
    params.set(IntKey::Tarv_startstop_poweron_roof, 1); // five seconds of roof power first
    asker.answers = {Answer::Yes};
    console->automaticStart();
    ASSERT_TRUE(console->sequenceRunning());
    console->automaticStop();
    EXPECT_EQ(asker.messages, QStringList{texts(10455)});
    // Still the single question of the start-up: the second request is turned down before the user
    // is asked anything.
    EXPECT_EQ(asker.questions.size(), 1);
    // Moves the console's clock past the wait at once; qWaitFor then runs the event loop so that
    // the console can notice and finish.
    clock += 5000;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console->sequenceRunning(); }, 5000));
    EXPECT_TRUE(view.lines.contains(texts(8167) + QStringLiteral("Alimentation du moteur du toit démarrée")));
    EXPECT_EQ(asker.messages.last(), texts(8166) + QStringLiteral(" [I]"));
}

// ---- Against the simulator ------------------------------------------------------------------

namespace {

class Sequences : public ::testing::Test {
public:
    // Called by each test rather than from SetUp, so simulator arguments can be added per test. It
    // returns void because the ASSERT macros require that.
    void start(const QStringList &simArgs = {})
    {
        sim = std::make_unique<test::ObservatorySim>(QStringList{QStringLiteral("--time-scale"), QStringLiteral("50"),
                                                                 QStringLiteral("--cw-on-1")} + simArgs);
        ASSERT_TRUE(sim->started());
        sim->pointAt(params);
        params.set(IntKey::Tarv_time_out, 30);
        LinkServices s;
        s.connectPassword = [] { return QStringLiteral("secret"); };
        link = std::make_unique<ControllerLink>(params, texts, view, s);
        link->LoadConsole();
        // Must precede the console, whose clock reads this timer: elapsed() is undefined on a
        // timer that was never started.
        wall.start();
        // The console's waits run twice as fast as the wall clock.
        console = std::make_unique<ConsoleController>(*link, params, texts, asker, [this] { return wall.elapsed() * 2; });
        console->connectPassword = [] { return QStringLiteral("secret"); };
        console->Connect();
        // Availability alone is not enough; the two lamps must also have arrived, so that a
        // sequence starts from known state.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return console->available(Capability::cw) && console->available(Capability::mount) && link->state().lamps[29] == LampGreen
                   && link->state().lamps[8] == LampDarkGreen;
        }, 60000)) << view.lines.join('\n').toStdString();
    }
    // Returns the commands sent since the previous call, without polls and temperature traffic,
    // whose number depends on timing. A frame "1<tarv_cmd_cw_switch;1;$" becomes
    // "1tarv_cmd_cw_switch;1;$": controller digit, then body.
    QStringList commands()
    {
        QStringList out;
        const QStringList all = sim->frames();
        for (int i = seen; i < all.size(); ++i) {
            const QString body = all[i].mid(2);
            // The size test comes first because it guards the index into the frame; mid() itself
            // accepts short strings.
            if (all[i].size() > 2 && all[i][1] == u'<' && body.startsWith(u"tarv_cmd_") && !body.startsWith(u"tarv_cmd_poll")
                && !body.startsWith(u"tarv_cmd_temp"))
                out << all[i].left(1) + body;
        }
        // Taken from the copy just scanned, so frames arriving later are left for the next call.
        seen = all.size();
        return out;
    }
    core::ParamStore params;
    core::UiTexts texts;
    test::RecordingConsoleView view;
    Asker asker;
    QElapsedTimer wall;
    std::unique_ptr<test::ObservatorySim> sim;
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<ConsoleController> console;
    int seen = 0;
};

} // namespace

TEST_F(Sequences, StartUpThenShutDownInOrder)
{
    start();
    // The video server is powered and its feed is the console's own (no status from controller 2).
    sim->command(QStringLiteral("unset 2 ipvideo_state"));
    link->state().IppsRoleState[0] = 1;
    // Off, then on: the lamp may already be green, so waiting for green alone could pass on old
    // state. Seeing red first proves that fresh status came through.
    sim->command(QStringLiteral("state 1 power_camera_state=0"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->state().lamps[17] == LampRed; }, 10000));
    sim->command(QStringLiteral("state 1 power_camera_state=1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->state().lamps[17] == LampGreen; }, 10000));
    // Discards the frames sent while connecting, so the next call returns the sequence's commands
    // alone.
    commands();
    asker.answers = {Answer::Yes};
    console->automaticStart();
    EXPECT_FALSE(link->state().isEnabled(QStringLiteral("MenuItemAutomaticStart")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console->sequenceRunning(); }, 120000)) << view.lines.join('\n').toStdString();
    EXPECT_EQ(asker.messages, QStringList{texts(8166) + QStringLiteral(" [I]")}) << view.lines.join('\n').toStdString();
    // Order counts here. Camera power is already on, and no command is sent for it.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("1tarv_cmd_lights_switch;red;1;$"), QStringLiteral("1tarv_cmd_cw_switch;1;$"),
                                       QStringLiteral("1tarv_cmd_power_robofocus_switch;1;$")}));
    EXPECT_TRUE(link->state().isEnabled(QStringLiteral("MenuItemAutomaticStart")));

    // Shut-down: the camera's power stays on only while 30 s would pass; cut it first.
    sim->command(QStringLiteral("state 1 power_camera_state=0"));
    params.set(IntKey::Tarv_startstop_close_roof, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->state().lamps[17] == LampRed && link->state().lamps[23] == LampGreen; }, 10000));
    asker.messages.clear();
    asker.answers = {Answer::Yes};
    console->automaticStop();
    // The limit is real time, while console waits run at double speed: a 180 s step ends after 90
    // s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console->sequenceRunning(); }, 180000)) << view.lines.join('\n').toStdString();
    EXPECT_EQ(asker.messages, QStringList{texts(8175) + QStringLiteral(" [I]")}) << view.lines.join('\n').toStdString();
    // Tracking stops and the mount parks and disconnects before its power is cut; the red light
    // goes last. No roof command appears because the roof is already closed.
    EXPECT_EQ(commands(), (QStringList{QStringLiteral("3tarv_cmd_guiding_switch;0;0;0;$"), QStringLiteral("1tarv_cmd_power_robofocus_switch;0;$"),
                                       QStringLiteral("3tarv_cmd_mount_track_off;$"), QStringLiteral("3tarv_cmd_mount_park;$"),
                                       QStringLiteral("3tarv_cmd_mount_disconnect;$"), QStringLiteral("1tarv_cmd_power_mount_switch;0;$"),
                                       QStringLiteral("1tarv_cmd_cw_switch;0;$"), QStringLiteral("1tarv_cmd_lights_switch;red;0;$")}));
    EXPECT_TRUE(view.lines.contains(texts(8173) + QStringLiteral("Le toit est déjà fermé")));
}

TEST_F(Sequences, LinkCutMidStepFailsAtOnceAndSoundsTheAlarmWithTheRoofOpen)
{
    start();
    sim->command(QStringLiteral("state 1 roof_state=010100"));
    sim->command(QStringLiteral("mount stuck=1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->state().cell(QStringLiteral("lblRoof")).caption == u"Ouvert"; }, 10000));
    int alarms = 0;
    QObject::connect(console.get(), &ConsoleController::linkAlarm, [&] { ++alarms; });
    asker.answers = {Answer::Yes};
    // The park step waits up to 180 s for the mount; the PC controller drops meanwhile.
    sim->command(QStringLiteral("mount park=2"));
    // The mount must be seen as unparked first, otherwise the park step would have nothing to wait
    // for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return link->state().lamps[30] == LampDarkGreen; }, 10000));
    sim->command(QStringLiteral("mount block_park=1"));
    console->automaticStop();
    // Cutting the link only after this line is logged makes sure the loss falls inside the park
    // step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.lines.contains(texts(8173) + QStringLiteral("Mise en parking monture")); }, 60000))
        << view.lines.join('\n').toStdString();
    QElapsedTimer cut;
    cut.start();
    sim->command(QStringLiteral("close 3"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !console->sequenceRunning(); }, 20000));
    // Left to its timeout, the step would last about 90 s of real time, so ending within 10 s
    // shows that the lost link stopped it.
    EXPECT_LT(cut.elapsed(), 10000);
    EXPECT_EQ(alarms, 1);
    EXPECT_TRUE(view.lines.contains(texts(10453)));
    EXPECT_EQ(asker.messages, (QStringList{texts(8176) + QStringLiteral(" [E]")}));
}
