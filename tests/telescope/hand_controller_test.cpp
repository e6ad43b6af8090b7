// The hand controller window offscreen, driving the pty mount simulator: connect, pad presses
// and releases as bytes, locks, stop, speed changes, typed slew and calibration, OnStep park
// and home, the Gemini park toggle on a fake dispatcher, the emergency stop and disconnect.
#include "telescope/windows/handcontroller.h"

#include "core/messages.h"
#include "core/uitexts.h"
#include "support/mountenvironment.h"
#include "support/waitfor.h"
#include "support/fixedsettings.h"
#include "support/mountsimulatorprocess.h"
#include "telescope/mount/serialtelescope.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <random>

using namespace qor;
using namespace qor::telescope;
using core::IntKey;

namespace {

using qor::test::waitFor;

struct Rig : test::MountEnvironment {
    PadState pad;
    TelescopeTrace trace{params, messages};
    std::unique_ptr<SerialTelescope> serial;
    std::unique_ptr<MountControl> control;
    std::unique_ptr<HandController> window;
    QString pulsarReply;
    std::vector<std::pair<int, int>> pulsarSent;
    bool fakePulsar = false;
    std::function<void(const QString &)> onTrace; // the link's trace lines (Thc_debug_mode = 1)

    Rig(int type, const QString &device)
    {
        params.set(IntKey::Telescope_type, 1);
        serialController(type, device, 10, 200);
        serial = std::make_unique<SerialTelescope>(params, messages, texts, state);
        SerialTelescope::Hooks sh;
        sh.julianDayNow = [] { return 2461107.5; };
        sh.zoneHours = [] { return 0.0; };
        sh.showMessage = [this](const QString &t) { trace.ShowTelescopeMessage(t); };
        serial->setHooks(sh);
        MountLink::Hooks lh;
        lh.pollTick = [this] {
            control->TelescopeCommand(301, -1, -1);
            control->TelescopeCommand(302, -1, -1);
        };
        lh.showMessage = sh.showMessage;
        lh.trace = [this](const QString &line) {
            if (onTrace)
                onTrace(line);
        };
        serial->link().setHooks(lh);
        MountControlHooks ch;
        ch.serial = [this](int code, const TelescopeCommandArgs &a) { return serial->command(code, a); };
        ch.showMessage = sh.showMessage;
        ch.uiText = [this](int n) { return texts.text(n); };
        ch.nowMs = [] { return qint64(0); };
        control = std::make_unique<MountControl>(params, state, pad, ch);

        HandControllerHooks hh;
        hh.connectMount = [this] { serial->command(1101, {}); };
        hh.disconnectMount = [this] {
            control->StopAllPadMoves(params.get(IntKey::Thc_stop_track_on_disconnect) == 1);
            serial->command(1102, {});
        };
        hh.serialCommand = [this](int code, const TelescopeCommandArgs &a) {
            if (fakePulsar && code == 2005) {
                pulsarSent.emplace_back(a.Action, a.Value);
                if (a.Action == 2)
                    pulsarReply.clear();
                return 1;
            }
            return serial->command(code, a);
        };
        // A Gemini's park state as the command queue read it, or the test's own.
        hh.pulsarReply = [this] { return fakePulsar ? pulsarReply : state.ParkStatus; };
        hh.clearPulsarReply = [this] {
            if (!fakePulsar)
                state.ParkStatus.clear();
        };
        hh.now = [] { return QDateTime(QDate(2026, 3, 7), QTime(21, 45, 10)); };
        window = std::make_unique<HandController>(
            HandControllerParts{params, messages, texts, state, pad, *control, trace}, hh);
        QObject::connect(serial.get(), &SerialTelescope::connectFinished, window.get(),
                         [this](bool ok) { window->mountConnectionChanged(ok); });
    }
    template <class T> T *child(const char *name) { return window->findChild<T *>(QLatin1String(name)); }
    // A Gemini Pulsar whose park-state replies the test writes; the park button usable.
    void armFakePulsar()
    {
        fakePulsar = true;
        params.set(IntKey::Lx200_type, 4);
        window->ApplyAvailability();
        child<QWidget>("fraControl")->setEnabled(true);
        child<QPushButton>("cmdParkUnpark")->setEnabled(true);
    }
    void click(const char *name) { QTest::mouseClick(child<QWidget>(name), Qt::LeftButton); }
    bool connect()
    {
        window->show();
        child<QPushButton>("cmdConnect")->click();
        return waitFor([&] { return child<QPushButton>("cmdDisconnect")->isEnabled(); }, 8000);
    }
};

// Waits until the simulator has received `command` after the first `from` commands.
bool receivedAfter(const test::MountSimulatorProcess &sim, int from, const QString &command, int timeoutMs = 6000)
{
    return waitFor([&] { return sim.received().mid(from).contains(command); }, timeoutMs);
}

TEST(HandController, ConnectPadAndDisconnectOnLx200)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    ASSERT_FALSE(sim.path().isEmpty());
    Rig r(1, sim.path());
    r.params.set(IntKey::Date_format, 0); // as the launch leaves the default
    EXPECT_FALSE(r.child<QPushButton>("cmdEmergencyStop")->isEnabled());
    EXPECT_FALSE(r.child<QWidget>("picAlphaPlus")->isEnabled());
    ASSERT_TRUE(r.connect());
    EXPECT_TRUE(r.state.TelescopeConnected);
    EXPECT_TRUE(r.window->clockTimer().isActive());
    EXPECT_FALSE(r.child<QLabel>("lblTimeST")->text().isEmpty());
    // The PC's date in figures, day first (Date_format 0), whatever the machine's language.
    EXPECT_EQ(r.child<QLabel>("lblTrkDate")->text(), QStringLiteral("07/03/2026"));
    EXPECT_TRUE(r.child<QPushButton>("cmdSetup")->isEnabled());
    EXPECT_TRUE(r.child<QWidget>("picAlphaPlus")->isEnabled());

    // Press and release of Alpha + at the pointing speed: speed, move, stop.
    int from = int(sim.received().size());
    QElapsedTimer pressTimer;
    pressTimer.start();
    QTest::mousePress(r.child<QWidget>("picAlphaPlus"), Qt::LeftButton);
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Me#"))) << sim.received().join(' ').toStdString();
    const qint64 pressToByte = pressTimer.elapsed();
    std::printf("pad press to :Me# at the simulator: %lld ms (queue tick 10 ms)\n", static_cast<long long>(pressToByte));
    QStringList got = sim.received().mid(from);
    const int speed = int(got.indexOf(QStringLiteral(":RM#")));
    EXPECT_GE(speed, 0);
    EXPECT_LT(speed, int(got.indexOf(QStringLiteral(":Me#"))));
    EXPECT_TRUE(r.child<QWidget>("picAlphaPlus")->property("on").toBool());
    from = int(sim.received().size());
    QTest::mouseRelease(r.child<QWidget>("picAlphaPlus"), Qt::LeftButton);
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Qe#")));
    EXPECT_FALSE(r.child<QWidget>("picAlphaPlus")->property("on").toBool());

    // A lock holds the move until it is clicked again.
    from = int(sim.received().size());
    r.click("picAlphaPlusLock");
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Me#")));
    EXPECT_EQ(r.pad.requested[5], 1);
    from = int(sim.received().size());
    r.click("picAlphaPlusLock");
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Qe#")));
    EXPECT_EQ(r.pad.requested[5], 0);

    // The stop button releases a locked delta move.
    r.click("picDeltaPlusLock");
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Mn#")));
    from = int(sim.received().size());
    QTest::mousePress(r.child<QWidget>("picControlStop"), Qt::LeftButton);
    QTest::mouseRelease(r.child<QWidget>("picControlStop"), Qt::LeftButton);
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Qn#")));
    EXPECT_EQ(r.pad.requested[10], 0);

    // A speed change stops the running move of its axis; the new speed applies next press.
    QTest::mousePress(r.child<QWidget>("picDeltaMinus"), Qt::LeftButton);
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Ms#")));
    from = int(sim.received().size());
    r.child<QRadioButton>("optControlMovingDelta")->click();
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Qs#")));
    EXPECT_EQ(r.params.get(core::LngKey::Control_mode_delta), 8);
    QTest::mouseRelease(r.child<QWidget>("picDeltaMinus"), Qt::LeftButton);

    // Disconnect.
    r.child<QPushButton>("cmdDisconnect")->click();
    EXPECT_TRUE(r.child<QPushButton>("cmdConnect")->isEnabled());
    EXPECT_FALSE(r.child<QPushButton>("cmdEmergencyStop")->isEnabled());
    EXPECT_FALSE(r.state.TelescopeConnected);
    EXPECT_FALSE(r.window->clockTimer().isActive());
    EXPECT_TRUE(waitFor([&] { return !r.serial->link().linkOpen(); }, 3000));
}

// A pad press, falling at random phases of the queue and of the position poll (a fixed seed),
// goes out at the next tick of the command queue, also while a position request waits for its
// reply: not behind the exchange in progress nor behind the poll.
TEST(HandController, PadPressReachesTheSimulatorWithinAQueueTick)
{
    // Counted in the link's own queue ticks, not in milliseconds: a loaded machine delays the
    // ticks and the press alike, never their order. The link traces each command as it writes
    // it; a tick is counted once the link has run it.
    std::mt19937 random(34);
    for (int tick : {100, 10}) {
        SCOPED_TRACE(tick);
        test::MountSimulatorProcess sim({"--family", "lx200"});
        ASSERT_FALSE(sim.path().isEmpty());
        Rig r(1, sim.path());
        // The program's defaults (a 100 ms queue tick, a 500 ms poll), then a fast queue.
        r.params.set(IntKey::Thc_timer_value_tds, std::int16_t(tick));
        r.params.set(IntKey::Thc_timer_value_slow, std::int16_t(tick == 100 ? 500 : 200));
        ASSERT_TRUE(r.connect());
        auto *queueTick = r.serial->link().findChild<QTimer *>(QStringLiteral("queueTick"));
        ASSERT_NE(queueTick, nullptr);
        int ticks = 0;
        QObject::connect(queueTick, &QTimer::timeout, queueTick, [&ticks] { ++ticks; });
        // Each command written, with the number of ticks run before the one that wrote it.
        std::vector<std::pair<int, QString>> written;
        r.params.set(IntKey::Thc_debug_mode, 1);
        r.onTrace = [&](const QString &line) { written.emplace_back(ticks, line); };
        QWidget *pad = r.child<QWidget>("picAlphaPlus");
        const int presses = tick == 100 ? 30 : 12;
        std::uniform_int_distribution<int> phase(0, tick == 100 ? 1000 : 200);
        std::vector<double> firstByte;
        for (int i = 0; i < presses; ++i) {
            SCOPED_TRACE(i);
            // A random wait with the queue and the poll running.
            QElapsedTimer idle;
            idle.start();
            const int wait = phase(random);
            while (idle.elapsed() < wait)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            const int from = int(sim.received().size());
            const std::size_t traced = written.size();
            const int pressedAt = ticks;
            QElapsedTimer pressed;
            pressed.start();
            QTest::mousePress(pad, Qt::LeftButton);
            ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Me#")));
            firstByte.push_back(double(pressed.nsecsElapsed()) / 1e6);
            // The speed is written by the first tick after the press, whatever the poll was
            // doing; the move follows it one tick later.
            int speedTick = -1, moveTick = -1;
            for (std::size_t k = traced; k < written.size(); ++k) {
                const QString &line = written[k].second;
                if (speedTick < 0 && line.contains(QLatin1String(":R")))
                    speedTick = written[k].first;
                if (line.contains(QLatin1String(":Me#"))) {
                    moveTick = written[k].first;
                    break;
                }
            }
            EXPECT_EQ(speedTick, pressedAt) << "the speed went out " << speedTick - pressedAt << " ticks late";
            EXPECT_EQ(moveTick, pressedAt + 1) << "the move went out " << moveTick - pressedAt << " ticks late";
            // And the mount received them in that order.
            const QStringList got = sim.received().mid(from);
            const auto speedAt = std::find_if(got.begin(), got.end(), [](const QString &c) { return c.startsWith(":R"); });
            ASSERT_NE(speedAt, got.end());
            EXPECT_LT(speedAt - got.begin(), got.indexOf(QStringLiteral(":Me#")));
            const int released = int(sim.received().size());
            QTest::mouseRelease(pad, Qt::LeftButton);
            ASSERT_TRUE(receivedAfter(sim, released, QStringLiteral(":Qe#")));
        }
        std::sort(firstByte.begin(), firstByte.end());
        std::printf("queue tick %d ms, %d presses at random phases: pad press to :Me# seen at the simulator, "
                    "median %.1f ms, max %.1f ms (for information: it follows the machine's load)\n",
                    tick, presses, firstByte[std::size_t(presses / 2)], firstByte.back());
    }
}

TEST(HandController, ZeroTimerStopsPollingInsteadOfSpinning)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    r.params.set(IntKey::Thc_timer_value_slow, 0);
    ASSERT_TRUE(r.connect());
    EXPECT_FALSE(r.serial->link().polling());
    r.params.set(IntKey::Thc_timer_value_slow, 150);
    r.params.set(IntKey::Thc_timer_value_tds, 0);
    r.serial->link().applyTimerIntervals();
    EXPECT_TRUE(r.serial->link().polling());
    EXPECT_FALSE(r.serial->link().queueRunning());
}

TEST(HandController, TypedSlewAndCalibration)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    r.params.set(IntKey::Thc_send_J2000, 1);
    // The program's timers: a goto reads each reply one queue tick after its command, which a
    // loaded machine can miss at a 10 ms tick (the goto is then rightly abandoned).
    r.params.set(IntKey::Thc_timer_value_tds, 100);
    r.params.set(IntKey::Thc_timer_value_slow, 500);
    ASSERT_TRUE(r.connect());
    r.child<QRadioButton>("optCalibrAlpha1")->click();
    const char *names[6] = {"txtCalibrRAh", "txtCalibrRAm", "txtCalibrRAs",
                            "txtCalibrDEd", "txtCalibrDEm", "txtCalibrDEs"};
    const char *values[6] = {"6", "45", "9", "-16", "42", "58"};
    for (int i = 0; i < 6; ++i)
        r.child<QLineEdit>(names[i])->setText(QLatin1String(values[i]));
    int from = int(sim.received().size());
    r.sink.presetAnswer(core::Yes);
    r.child<QPushButton>("cmdSlew")->click();
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":MS#"))) << sim.received().mid(from).join(' ').toStdString();
    QStringList got = sim.received().mid(from);
    EXPECT_TRUE(got.filter(QStringLiteral(":Sr")).join(QString()).contains(QStringLiteral("06:45:09"))) << got.join(' ').toStdString();
    EXPECT_TRUE(got.filter(QStringLiteral(":Sd")).join(QString()).contains(QStringLiteral("-16"))) << got.join(' ').toStdString();
    EXPECT_EQ(r.params.get(core::StrKey::Thc_calibr_alpha_text_h), QStringLiteral("6"));

    from = int(sim.received().size());
    r.sink.presetAnswer(core::Yes);
    r.child<QPushButton>("cmdCalib")->click();
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":CM#")));

    // A refused entry sends nothing and restores the group.
    r.child<QLineEdit>("txtCalibrRAh")->setText(QStringLiteral("24"));
    from = int(sim.received().size());
    r.sink.clear();
    r.sink.presetAnswer(core::Yes);
    r.child<QPushButton>("cmdSlew")->click();
    QTest::qWait(200);
    EXPECT_FALSE(sim.received().mid(from).contains(QStringLiteral(":MS#")));
    EXPECT_EQ(r.child<QLineEdit>("txtCalibrRAh")->text(), QStringLiteral("6"));
    ASSERT_FALSE(r.sink.boxes().empty());
    EXPECT_EQ(r.sink.boxes().back().text, r.texts.text(5326));

    // "No" to the confirmation sends nothing.
    from = int(sim.received().size());
    r.sink.presetAnswer(core::No);
    r.child<QPushButton>("cmdSlew")->click();
    QTest::qWait(200);
    EXPECT_FALSE(sim.received().mid(from).contains(QStringLiteral(":MS#")));
}

TEST(HandController, OnStepParkAndHome)
{
    test::MountSimulatorProcess sim({"--family", "onstep"});
    Rig r(8, sim.path());
    ASSERT_TRUE(r.connect());
    EXPECT_TRUE(r.child<QPushButton>("cmdHome")->isVisible());
    EXPECT_FALSE(r.child<QPushButton>("cmdParkUnpark")->isVisible());
    struct Row {
        const char *button;
        const char *command;
    } rows[] = {{"cmdPark", ":hP#"}, {"cmdUnpark", ":hR#"}, {"cmdSetPark", ":hQ#"}, {"cmdHome", ":hC#"}, {"cmdSetHome", ":hF#"}};
    for (const Row &row : rows) {
        const int from = int(sim.received().size());
        r.sink.presetAnswer(core::Yes);
        r.child<QPushButton>(row.button)->click();
        EXPECT_TRUE(receivedAfter(sim, from, QLatin1String(row.command))) << row.button;
        // One exchange at a time: the next button waits for the reply of this one.
        EXPECT_TRUE(waitFor([&] { return !r.serial->link().busy(); }, 3000)) << row.button;
    }
}

TEST(HandController, EmergencyStopKeyAndTextBoxes)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    ASSERT_TRUE(r.connect());
    r.click("picAlphaMinusLock");
    ASSERT_TRUE(receivedAfter(sim, 0, QStringLiteral(":Mw#")));
    // Typing an "s" in a text box is typing.
    QLineEdit *box = r.child<QLineEdit>("txtCalibrRAh");
    box->setFocus();
    int from = int(sim.received().size());
    QTest::keyClick(box, Qt::Key_S);
    QTest::qWait(200);
    EXPECT_FALSE(sim.received().mid(from).contains(QStringLiteral(":Qw#")));
    // Anywhere else it stops the mount.
    r.child<QPushButton>("cmdClose")->setFocus();
    QTest::keyClick(r.child<QPushButton>("cmdClose"), Qt::Key_S);
    ASSERT_TRUE(receivedAfter(sim, from, QStringLiteral(":Qw#")));
    EXPECT_EQ(r.pad.requested[4], 0);
}

TEST(HandController, PulsarParkToggleOnlyDoneOnTheStateAsked)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    r.armFakePulsar();
    // Not parked: park, then the state query keeps answering "0" until the reply stops.
    r.sink.presetAnswer(core::Yes);
    r.child<QPushButton>("cmdParkUnpark")->click();
    r.pulsarReply = QStringLiteral("0");
    ASSERT_TRUE(waitFor([&] { return r.pulsarSent.size() >= 2; }, 2000));
    EXPECT_EQ(r.pulsarSent[1].first, 1); // park
    EXPECT_TRUE(r.window->busyFlow());
    // The emergency stop stays live during the wait.
    r.child<QPushButton>("cmdEmergencyStop")->setEnabled(true);
    r.child<QPushButton>("cmdEmergencyStop")->click();
    EXPECT_TRUE(r.window->busyFlow());
    r.pulsarReply = QStringLiteral("1");
    ASSERT_TRUE(waitFor([&] { return !r.window->busyFlow(); }, 5000));
    EXPECT_TRUE(r.trace.lines().contains(r.texts.text(8592)));
}

TEST(HandController, PulsarSilentStatusFails)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    r.armFakePulsar();
    r.child<QPushButton>("cmdParkUnpark")->click();
    ASSERT_TRUE(waitFor([&] { return !r.window->busyFlow(); }, 7000));
    ASSERT_FALSE(r.sink.boxes().empty());
    // Nothing came: the controller does not answer, not a state that could not be read.
    EXPECT_EQ(r.sink.boxes().back().text.toStdString(), r.texts.text(8659).toStdString());
}

// The Gemini's park button against the simulated controller, with the three answers of its
// park-state request ":YGk#": the state it answers asks the question of that state; another
// answer says that the state could not be obtained; no answer says that the controller does
// not answer.
TEST(HandController, PulsarParkStateAnswers)
{
    struct Row {
        const char *name;
        const char *answer; // --answer of the simulator; null: as the controller answers
        int question;       // the question asked, 0 for none
        QString said;       // the box that ends the request, empty for none
    };
    const core::UiTexts texts;
    const Row rows[] = {
        {"unparked", nullptr, 8072, {}},
        {"another reply", "YGk=x#", 0, texts.text(8586) + QStringLiteral("\r\nReturn value: '-1'")},
        {"no reply", "YGk=", 0, texts.text(8659)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QStringList args{"--family", "gemini"};
        if (row.answer)
            args << "--answer" << QLatin1String(row.answer);
        test::MountSimulatorProcess sim(args);
        Rig r(4, sim.path());
        ASSERT_TRUE(r.connect()) << sim.log().toStdString();
        r.child<QWidget>("fraControl")->setEnabled(true);
        r.child<QPushButton>("cmdParkUnpark")->setEnabled(true);
        const int from = int(sim.received().size());
        r.sink.presetAnswer(core::No);
        r.click("cmdParkUnpark");
        ASSERT_TRUE(waitFor([&] { return !r.window->busyFlow(); }, 8000));
        EXPECT_TRUE(sim.received().mid(from).contains(QStringLiteral(":YGk#"))) << sim.log().toStdString();
        QStringList questions, said;
        for (const auto &b : r.sink.boxes())
            (b.buttons == core::Ok ? said : questions) << b.text;
        EXPECT_EQ(questions.join(QLatin1Char('|')).toStdString(), row.question ? texts.text(row.question).toStdString() : "");
        EXPECT_EQ(said.join(QLatin1Char('|')).toStdString(), row.said.toStdString());
        r.sink.dropAnswers();
        r.child<QPushButton>("cmdDisconnect")->click();
    }
}

TEST(HandController, FormFactorsAndClose)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    r.window->show();
    struct Row {
        int f, widthTwips;
        bool calibration, control;
    } rows[] = {{0, 6480, true, true}, {1, 5175, false, true}, {2, 2655, false, false}};
    for (const Row &row : rows) {
        r.child<QRadioButton>(row.f == 0 ? "optFormFactor0" : row.f == 1 ? "optFormFactor1" : "optFormFactor2")->click();
        EXPECT_EQ(r.params.get(IntKey::Thc_form_factor), row.f);
        // The twips width, or wider where the French captions need more room at our font.
        EXPECT_GE(r.window->width(), row.widthTwips / 15);
        EXPECT_LE(r.window->width(), row.widthTwips / 15 * 5 / 4);
        // No visible caption is clipped, and no control sticks out of its frame.
        for (QWidget *w : r.window->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(r.window.get()) || w->objectName().isEmpty())
                continue;
            const QFontMetrics fm = w->fontMetrics();
            int text = 0;
            if (auto *g = qobject_cast<QGroupBox *>(w))
                text = fm.horizontalAdvance(g->title());
            else if (auto *l = qobject_cast<QLabel *>(w); l && l->pixmap().isNull())
                text = fm.horizontalAdvance(l->text()) + 2 * l->margin();
            else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
                text = fm.horizontalAdvance(static_cast<QAbstractButton *>(w)->text()) +
                       w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
            else if (auto *b = qobject_cast<QPushButton *>(w))
                text = fm.horizontalAdvance(b->text());
            EXPECT_LE(text, w->width()) << row.f << " " << w->objectName().toStdString();
            EXPECT_LE(w->geometry().right(), w->parentWidget()->width()) << row.f << " " << w->objectName().toStdString();
        }
        EXPECT_EQ(r.child<QWidget>("fraCalibration")->isVisible(), row.calibration) << row.f;
        EXPECT_EQ(r.child<QWidget>("fraControl")->isVisible(), row.control) << row.f;
        EXPECT_TRUE(r.child<QWidget>("cmdClose")->isVisible());
        const QWidget *close = r.child<QWidget>("cmdClose");
        EXPECT_GE(r.window->height(), close->y() + close->height());
        // Pictures of the three layouts for a look by eye, when asked for.
        const QString shots = qEnvironmentVariable("QOR_HAND_CONTROLLER_SHOTS");
        if (!shots.isEmpty())
            r.window->grab().save(QStringLiteral("%1/hand-controller-%2.png").arg(shots).arg(row.f));
    }
    // The close box hides; the window (and a connection) stays.
    r.window->close();
    EXPECT_FALSE(r.window->isVisible());
    EXPECT_NE(r.child<QWidget>("cmdConnect"), nullptr);
}

TEST(HandController, StartUpClampsPositionAndFormFactor)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    r.params.set(IntKey::Thc_form_factor, 5);
    r.params.set(core::SngKey::Thc_left, 1e7f);
    r.params.set(core::SngKey::Thc_top, -10.0f);
    HandControllerHooks hh;
    HandController w(HandControllerParts{r.params, r.messages, r.texts, r.state, r.pad, *r.control, r.trace}, hh);
    EXPECT_EQ(w.pos(), QPoint(0, 0));
    EXPECT_TRUE(w.findChild<QRadioButton *>(QStringLiteral("optFormFactor0"))->isChecked());
}

// The program's wiring connects the options, set-up and tracking buttons. One left unconnected
// says so as a fault of the program (error icon, "Erreur interne"), never as a feature to come;
// connected, the click opens its window and shows nothing.
TEST(HandController, AnUnconnectedButtonIsAFaultOfTheProgram)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    for (const bool connected : {false, true}) {
        HandControllerHooks hh;
        int opened = 0;
        if (connected) {
            hh.openOptions = [&] { ++opened; };
            hh.openSetup = [&] { ++opened; };
            hh.openTracking = [&] { ++opened; };
        }
        HandController w(HandControllerParts{r.params, r.messages, r.texts, r.state, r.pad, *r.control, r.trace}, hh);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        for (const char *name : {"cmdOptions", "cmdSetup", "cmdTracking"}) {
            SCOPED_TRACE(std::string(name) + (connected ? ", connected" : ", unconnected"));
            auto *b = w.findChild<QPushButton *>(QLatin1String(name));
            ASSERT_NE(b, nullptr);
            b->setEnabled(true); // as a connected mount that has these windows makes it
            ASSERT_TRUE(b->isEnabled());
            r.sink.clear();
            const int before = opened;
            QTest::mouseClick(b, Qt::LeftButton);
            if (connected) {
                EXPECT_EQ(opened, before + 1);
                EXPECT_TRUE(r.sink.boxes().empty());
            } else {
                ASSERT_EQ(r.sink.boxes().size(), 1u);
                EXPECT_EQ(r.sink.boxes()[0].icon, core::MessageIcon::Error);
                QString caption = b->text();
                caption.remove(QLatin1Char('&'));
                EXPECT_EQ(r.sink.boxes()[0].text,
                          QStringLiteral("Erreur interne\r\n« %1 » n'est relié à aucune commande du programme.").arg(caption));
            }
        }
    }
}

// The pad as drawn in the full and the intermediate layouts: every label stands nearer to its
// own control than to any other pad button (the "Delta +" label sat in the east arrow's row),
// no two buttons overlap, and tracking, the arrows, the stop and the locks have looks of
// their own, on and off told apart.
TEST(HandController, PadControlsAreToldApart)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    r.window->show();
    const struct {
        const char *label;
        std::vector<const char *> own;
    } labels[] = {
        {"lblControlAlphaP", {"picAlphaPlus", "picAlphaPlusLock"}},
        {"lblControlAlphaM", {"picAlphaMinus", "picAlphaMinusLock"}},
        {"lblControlDeltaP", {"picDeltaPlus", "picDeltaPlusLock"}},
        {"lblControlDeltaM", {"picDeltaMinus", "picDeltaMinusLock"}},
        {"lblControlTracking", {"picControlTracking"}},
    };
    const char *pads[] = {"picControlTracking", "picControlStop",    "picAlphaMinus", "picAlphaMinusLock",
                          "picAlphaPlus",       "picAlphaPlusLock",  "picDeltaMinus", "picDeltaMinusLock",
                          "picDeltaPlus",       "picDeltaPlusLock"};
    auto distance = [](const QRect &a, const QRect &b) {
        const int dx = std::max({0, a.left() - b.right(), b.left() - a.right()});
        const int dy = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
        return std::hypot(double(dx), double(dy));
    };
    for (const char *layout : {"optFormFactor0", "optFormFactor1"}) {
        SCOPED_TRACE(layout);
        r.child<QRadioButton>(layout)->click();
        QCoreApplication::processEvents();
        for (const auto &l : labels) {
            SCOPED_TRACE(l.label);
            QLabel *label = r.child<QLabel>(l.label);
            ASSERT_TRUE(label->isVisible());
            // The text's own box: where the label draws it inside its rectangle.
            const QRect g = label->geometry();
            const int w = label->fontMetrics().horizontalAdvance(label->text());
            const QRect text = (label->alignment() & Qt::AlignRight) ? QRect(g.right() - w, g.top(), w, g.height())
                                                                      : QRect(g.left(), g.top(), w, g.height());
            QString nearest;
            double best = 1e9;
            for (const char *pad : pads) {
                const double d = distance(text, r.child<QWidget>(pad)->geometry());
                if (d < best) {
                    best = d;
                    nearest = QLatin1String(pad);
                }
            }
            bool own = false;
            for (const char *o : l.own)
                own = own || nearest == QLatin1String(o);
            EXPECT_TRUE(own) << "nearest " << nearest.toStdString();
            // And clearly so: every other button stands at least twice as far.
            for (const char *pad : pads) {
                bool mine = false;
                for (const char *o : l.own)
                    mine = mine || !std::strcmp(o, pad);
                if (!mine) {
                    EXPECT_GE(distance(text, r.child<QWidget>(pad)->geometry()), 2 * best + 2) << pad;
                }
            }
        }
        for (const char *a : pads)
            for (const char *b : pads)
                if (a != b) {
                    EXPECT_FALSE(r.child<QWidget>(a)->geometry().intersects(r.child<QWidget>(b)->geometry()))
                        << a << " " << b;
                }
    }
    // A picture of the lit pad for a look by eye, when asked for.
    const QString shots = qEnvironmentVariable("QOR_HAND_CONTROLLER_SHOTS");
    if (!shots.isEmpty()) {
        r.window->EnableHandControllerControls(false, true);
        for (int b : {1, 4, 5, 9})
            r.control->SetControlPadPicture(b, true);
        r.child<QRadioButton>("optFormFactor0")->click();
        r.window->grab().save(shots + QStringLiteral("/hand-controller-pad-lit.png"));
        r.child<QWidget>("fraControl")->grab().save(shots + QStringLiteral("/hand-controller-pad-zoom.png"));
        // Every look, off then on, four times the pad's size.
        QImage strip(9 * 100, 2 * 100, QImage::Format_RGB32);
        strip.fill(Qt::white);
        QPainter painter(&strip);
        for (int look = 0; look <= 8; ++look)
            for (int on = 0; on < 2; ++on)
                painter.drawPixmap(look * 100 + 2, on * 100 + 2, PadLook(look, on == 1, 96));
        painter.end();
        strip.save(shots + QStringLiteral("/hand-controller-pad-looks.png"));
    }
    // The looks: ink of one against the ink of another, as sets of pixels.
    auto ink = [](int look, bool on) {
        const QImage img = PadLook(look, on, 48).toImage().convertToFormat(QImage::Format_RGB32);
        std::vector<bool> mask(std::size_t(img.width() * img.height()));
        for (int y = 2; y < img.height() - 2; ++y)
            for (int x = 2; x < img.width() - 2; ++x)
                mask[std::size_t(y * img.width() + x)] = qGray(img.pixel(x, y)) < 140;
        return mask;
    };
    auto overlap = [](const std::vector<bool> &a, const std::vector<bool> &b) {
        int both = 0, either = 0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            both += a[i] && b[i];
            either += a[i] || b[i];
        }
        return either ? double(both) / either : 1.0;
    };
    // 0..3 arrows, 4 lock, 6 tracking, 7 stop.
    for (int a : {0, 1, 2, 3, 4, 6, 7})
        for (int b : {0, 1, 2, 3, 4, 6, 7})
            if (a < b) {
                EXPECT_LT(overlap(ink(a, false), ink(b, false)), 0.5) << a << " " << b;
            }
    // A lock on (closed) and off (open) differ in more than their colour.
    EXPECT_LT(overlap(ink(4, true), ink(4, false)), 0.85);
}

// The focuser's zero/stop button reads "0" for a serial controller and "Stop" for INDI, as
// soon as the interface changes (the options' OK lays the window out again), without the
// window being shown again.
TEST(HandController, FocuserButtonFollowsTheInterface)
{
    test::MountSimulatorProcess sim({"--family", "lx200"});
    Rig r(1, sim.path());
    r.params.set(IntKey::Lx200_type, 3);
    r.params.set(IntKey::Audecom_mode, 1); // Aude native: the focuser's position set
    r.window->ApplyAvailability();
    r.window->show();
    auto *button = r.child<QPushButton>("cmdFocusZeroOrStop");
    EXPECT_EQ(button->text(), r.texts.text(5811));
    r.params.set(IntKey::Telescope_type, 2);
    r.window->ApplyAvailability();
    EXPECT_TRUE(button->isVisibleTo(r.window.get()));
    EXPECT_EQ(button->text(), r.texts.text(5812));
    EXPECT_EQ(button->toolTip(), r.texts.text(1796));
    r.params.set(IntKey::Telescope_type, 1);
    r.window->ApplyAvailability();
    EXPECT_EQ(button->text(), r.texts.text(5811));
}

} // namespace

// The clock read-out rounds the PC clock's seconds once and carries them into the minute,
// the hour and the date shown beside it.
TEST(HandController, ClockSecondsRoundOnceAndCarryIntoTheDate)
{
    struct Row {
        const char *name;
        QDateTime now;
        const char *time, *date;
    };
    const Row rows[] = {
        {"10.4 s stays", QDateTime(QDate(2026, 3, 7), QTime(21, 45, 10, 400)), "21:45:10", "07/03/2026"},
        {"59.6 s carries into the minute", QDateTime(QDate(2026, 3, 7), QTime(21, 45, 59, 600)), "21:46:00", "07/03/2026"},
        {"59.6 s carries into the year", QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 600)), "00:00:00", "01/01/2027"},
    };
    Rig rig(0, QString());
    rig.params.set(IntKey::Thc_display_TU, 0);
    rig.params.set(IntKey::Date_format, 0);
    for (const Row &r : rows) {
        HandControllerHooks hh;
        hh.now = [&r] { return r.now; };
        HandController w(HandControllerParts{rig.params, rig.messages, rig.texts, rig.state, rig.pad, *rig.control, rig.trace},
                         hh);
        w.clockTick();
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblTimeUT"))->text().toStdString(), r.time) << r.name;
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lblTrkDate"))->text().toStdString(), r.date) << r.name;
    }
}
