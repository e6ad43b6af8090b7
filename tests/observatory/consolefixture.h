#pragma once
// The console's commands against the observatory simulator: a scripted asker and a fixture
// that connects a console to the simulator (time-scaled) and reads back the frames it got.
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
#include <functional>
#include <memory>

namespace qor::test {

using namespace qor::observatory;
using core::IntKey;
using core::LngKey;
using core::SngKey;
using core::StrKey;

inline constexpr int kConsoleWait = 60000; // bounded, generous: the machine may be loaded

// Answers the console's questions from a script (No when the script is empty) and keeps
// every question and message as "title|text" and "text".
class ScriptedAsker : public ConsoleAsker {
public:
    Answer ask(const QString &title, const QString &text, bool withCancel) override
    {
        questions << title + u'|' + text;
        cancels << withCancel;
        if (onAsk)
            onAsk();
        if (answers.empty())
            return Answer::No;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(const QString &text, bool error) override { messages << text + (error ? QStringLiteral(" [E]") : QString()); }
    void information(const QString &text) override { messages << text + QStringLiteral(" [I]"); }
    QString input(const QString &, const QString &) override { return typed; }
    int maintenanceTarget() override { return target; }
    void setBusy(bool b) override { busyLog << b; }
    void openUrl(const QString &url) override { opened << url; }

    std::deque<Answer> answers;
    std::function<void()> onAsk;
    QStringList questions, messages, opened;
    QList<bool> cancels, busyLog;
    QString typed;
    int target = 3;
};

class ConsoleFixture : public ::testing::Test {
public:
    // The simulator, the link and the console, not connected yet.
    void prepare(const QStringList &simArgs = {})
    {
        sim = std::make_unique<ObservatorySim>(QStringList{QStringLiteral("--time-scale"), QStringLiteral("50")} + simArgs);
        ASSERT_TRUE(sim->started());
        sim->pointAt(params);
        params.set(IntKey::Tarv_time_out, 30);
        params.set(StrKey::Tarv_connect_password, QStringLiteral("x"));
        LinkServices s;
        s.connectPassword = [] { return QStringLiteral("secret"); };
        // The power switch's requests, recorded (it never answers).
        s.httpGet = [this](const QString &url, int) {
            if (url.contains(u"cmd=setpower"))
                switchRequests << url.section(QStringLiteral("cmd=setpower"), 1);
            return QString();
        };
        s.ippsUser = [] { return QStringLiteral("u"); };
        s.ippsPassword = [] { return QStringLiteral("p"); };
        params.set(LngKey::Tarv_ipps_port, 9);
        link = std::make_unique<ControllerLink>(params, texts, view, s);
        link->LoadConsole();
        // Waits run 5 times faster than the wall clock (the poll stays at one a second).
        wall.start();
        console = std::make_unique<ConsoleController>(*link, params, texts, asker, [this] { return wall.elapsed() * 5 + jump; });
        console->connectPassword = [] { return QStringLiteral("secret"); };
    }
    // Prepared and connected: roof, mount and video reachable, the mount connected.
    void start(const QStringList &simArgs = {})
    {
        prepare(simArgs);
        if (HasFatalFailure())
            return;
        console->Connect();
        ASSERT_TRUE(waitFor([&] {
            return console->available(Capability::roof) && console->available(Capability::mount)
                   && console->available(Capability::ipvideo) && link->state().lamps[29] == LampGreen;
        })) << view.lines.join('\n').toStdString();
    }
    bool waitFor(const std::function<bool()> &condition, int ms = kConsoleWait) { return QTest::qWaitFor(condition, ms); }
    // Frames the simulator received from us since the last call, as "n<frame" without the
    // login and the routine poll and climate requests.
    QStringList received()
    {
        QStringList out;
        const QStringList all = sim->frames();
        for (int i = seen; i < all.size(); ++i) {
            const QString f = all[i];
            if (f.size() < 3 || f[1] != u'<')
                continue;
            const QString body = f.mid(2);
            if (body.startsWith(u"tarv_cmd_poll") || body.startsWith(u"tarv_cmd_temp") || body.startsWith(u"tarv_cmd_ard_temp")
                || body.startsWith(u"tarv_connect_auth"))
                continue;
            out << f.left(1) + body;
        }
        seen = all.size();
        return out;
    }
    // Waits until the simulator logged the frames (in order), then returns what came.
    QStringList expectFrames(const QStringList &frames)
    {
        QStringList got;
        (void)waitFor([&] {
            got += received();
            return got.size() >= frames.size();
        }, 10000);
        return got;
    }
    void settle(int ms = 300) { QTest::qWait(ms); }

    core::ParamStore params;
    core::UiTexts texts;
    RecordingConsoleView view;
    ScriptedAsker asker;
    QElapsedTimer wall;
    qint64 jump = 0; // added to the console's clock by a test
    QStringList switchRequests;
    std::unique_ptr<ObservatorySim> sim;
    std::unique_ptr<ControllerLink> link;
    std::unique_ptr<ConsoleController> console;
    int seen = 0;
};

} // namespace qor::test
